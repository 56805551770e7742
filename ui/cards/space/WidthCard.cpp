/*
 * Shows the width setting as a fan and, beside it, a stereo image fed with the output's frames.
 * The free functions work out layout, texts and fan geometry from plain numbers; the card's
 * methods call them with its stored areas and the slot's settings. resized fills the areas that
 * paint, the tips and the partial repaints share, so it has to run before any of them shows
 * something useful. Knob changes repaint the fan's panel, while the timer tick pulls the tap and
 * repaints the image box.
 */
#include "ui/cards/space/WidthCard.h"

#include <algorithm>
#include <cmath>

namespace kolvaray::ui
{

namespace
{
    const juce::Colour dimGrey{0xFF949DAB};
} // namespace

// Takes the header row off the top, at most 18 px, then gives the fan 55 % of the body's width. An
// area of 400 x 200 at the origin gives a body from y 18, a 220 px fan panel, a 204 px fan box and
// an image from x 228 to 392. The max calls stop widths and heights from going negative in a tiny
// card.
WidthLayout widthLayoutFor (juce::Rectangle<float> area) noexcept
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth();
    const auto h = std::max (0.0f, area.getHeight());
    const auto hh = std::min (h, 18.0f);

    WidthLayout l;
    l.body = {x, y + hh, w, h - hh};
    l.fanPanel = {l.body.getX(), l.body.getY(), std::max (std::floor (l.body.getWidth() * 0.55f), 0.0f),
                  l.body.getHeight()};

    const auto fanRight = l.fanPanel.getRight();
    l.fanBox = {l.fanPanel.getX() + 8.0f, l.fanPanel.getY() + 6.0f, std::max (l.fanPanel.getWidth() - 16.0f, 0.0f),
                std::max (l.fanPanel.getHeight() - 12.0f, 0.0f)};
    l.image = {fanRight + 8.0f, l.body.getY() + 6.0f,
               std::max (std::max (l.body.getRight() - fanRight, 0.0f) - 16.0f, 0.0f),
               std::max (l.body.getHeight() - 12.0f, 0.0f)};

    // The fan's header ends level with the fan box, 8 px short of the panel's edge: 212 for a 220
    // px panel at x 0. In a panel under 8 px wide its width falls to 0.
    const auto e = fanRight - 8.0f;
    l.fanHeader = {std::min (e, x), y, std::max (e - x, 0.0f), hh};
    l.imageHeader = {l.image.getX(), y, std::max (x + w - l.image.getX(), 0.0f), hh};
    return l;
}

juce::String widthHeaderText (float width, float monoHz)
{
    auto text = "WIDTH SETTING " + juce::String ((int) std::lround (width * 100.0f)) + "%";

    if (monoHz > 20.0f)
        text << "  -  MONO BELOW " << juce::String ((int) monoHz) << " Hz";

    return text;
}

juce::String widthMonoText (float hz)
{
    return hz <= 20.0f ? juce::String ("OFF") : juce::String ((int) std::lround (hz)) + " Hz";
}

// The baseline lies 12 px above the box's bottom and the radius leaves 12 px free at the sides and
// the top. A 204 x 170 box gets the smaller of 90 and 146, so 90.
WidthFan widthFanFor (juce::Rectangle<float> area, float halfAngle, float centreAngle) noexcept
{
    WidthFan fan;
    fan.centre = {area.getX() + area.getWidth() / 2.0f, area.getBottom() - 12.0f};
    // A box less than 24 px across or high has no room for the fan.
    fan.radius = std::max (0.0f, std::min (area.getWidth() / 2.0f - 12.0f, area.getHeight() - 24.0f));
    fan.fromAngle = centreAngle - halfAngle;
    fan.toAngle = centreAngle + halfAngle;
    return fan;
}

float widthFanHalfAngle (float width) noexcept
{
    // The clamp comes before the scaling, so a setting above 2 opens the fan no further than 1.2
    // rad. The lower limit leaves a thin wedge to draw at 0.
    return std::max (std::clamp (width, 0.0f, 2.0f) * 0.6f, 0.02f);
}

void drawWidthFan (juce::Graphics& g, juce::Rectangle<float> area, float halfAngle, float centreAngle,
                   const look::Shades& shades)
{
    const auto fan = widthFanFor (area, halfAngle, centreAngle);

    if (!fan.isVisible() || g.getClipBounds().isEmpty())
        return;

    juce::Path path;
    // The last argument is the size of the hole in the middle; at 0 the segment is a full wedge
    // down to the centre.
    path.addPieSegment (fan.centre.x - fan.radius, fan.centre.y - fan.radius, 2.0f * fan.radius, 2.0f * fan.radius,
                        fan.fromAngle, fan.toAngle, 0.0f);

    if (path.isEmpty())
        return;

    g.setColour (juce::Colour (0x5D9C9C9C));
    g.fillPath (path);
    g.setColour (shades.light);
    g.strokePath (path, juce::PathStrokeType (1.6f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

WidthCard::WidthCard (const Palette* p, LiveSource source, juce::String slot)
    : SpaceTapCard (p, std::move (source), std::move (slot)), widthKnob (p), monoKnob (p), mixKnob (p),
      stereo (makeStereoImagePanel())
{
    widthKnob.setup ("WIDTH", paramIdentifier ("Width"), 0.0f, 2.0f, 1.0f, 1.0f, "", 1);
    monoKnob.setup ("MONO BELOW", paramIdentifier ("Mono"), 20.0f, 500.0f, 20.0f, 0.4f, " Hz", 0);
    mixKnob.setup ("MIX", paramIdentifier ("Mix"), 0.0f, 1.0f, 1.0f, 1.0f, "", 1);

    widthKnob.textFromValue = percentText;
    monoKnob.textFromValue = widthMonoText;
    monoKnob.useParameterSpec();
    mixKnob.textFromValue = percentText;

    for (auto* knob : {&widthKnob, &monoKnob, &mixKnob})
    {
        knob->onChange = [this] { repaint (fanPanel.getSmallestIntegerContainer()); };
        addAndMakeVisible (*knob);
    }

    // Started last, once the knobs are set up and added.
    startLiveTimer();
}

WidthCard::~WidthCard() = default;

void WidthCard::setSlotState (juce::ValueTree channel)
{
    // A ValueTree is a handle to shared data, so the card and its knobs all work on the same slot.
    slotState = std::move (channel);

    for (auto* knob : {&widthKnob, &monoKnob, &mixKnob})
        knob->setState (slotState);

    repaint();
}

juce::String WidthCard::tipTextAt (juce::Point<float> point)
{
    if (imageArea.contains (point))
        return "What comes out: width (side against middle), correlation (+1 is mono) and which side is louder.";

    if (fanPanel.contains (point))
        return "The stereo image as a fan: it opens with WIDTH. 100% is the source's own image.";

    return {};
}

std::vector<juce::Rectangle<float>> WidthCard::plotAreas()
{
    return {fanBox, imageArea};
}

void WidthCard::resized()
{
    auto area = getLocalBounds();
    // The knob grid takes its share out of area, so it has to come before the layout of what is
    // left.
    layoutKnobGrid (area, std::vector<Knob*>{&widthKnob, &monoKnob, &mixKnob}, 0, 0);

    const auto layout = widthLayoutFor (area.toFloat());
    bodyArea = layout.body;
    fanPanel = layout.fanPanel;
    fanBox = layout.fanBox;
    imageArea = layout.image;
    fanHeader = layout.fanHeader;
    imageHeader = layout.imageHeader;
}

juce::Colour WidthCard::accent() const
{
    return palette != nullptr ? palette->ice : Palette{}.ice;
}

juce::String WidthCard::headerText() const
{
    const auto record = currentSlotRecord();
    // The same 0 to 2 limit as in widthFanHalfAngle, so text and fan agree on a value outside the
    // range.
    return widthHeaderText (std::clamp (record.params[WidthDsp::widthParam], 0.0f, 2.0f),
                            record.params[WidthDsp::monoParam]);
}

float WidthCard::fanHalfAngle() const
{
    return widthFanHalfAngle (currentSlotRecord().params[WidthDsp::widthParam]);
}

void WidthCard::paint (juce::Graphics& g)
{
    drawSmallText (g, fanHeader, headerText(), juce::Justification::centredLeft, dimGrey);
    drawSmallText (g, imageHeader, "STEREO IMAGE", juce::Justification::centredLeft, dimGrey);
    // The plate lies under both the fan and the image box, so it is drawn before them.
    drawCachedPlate (plotPlate, g, bodyArea, 6.0f);

    drawWidthFan (g, fanBox, fanHalfAngle(), 0.0f, look::accentShades (accent()));

    g.setColour (juce::Colour (0x20FFFFFF));
    g.drawRoundedRectangle (imageArea.reduced (0.5f), 4.0f, 1.0f);

    if (stereo != nullptr)
        stereo->paint (g, imageArea);
}

void WidthCard::timerCallback()
{
    if (const auto now = beginTick())
        refresh (*now);
}

bool WidthCard::refresh (double nowMs)
{
    // The tap is pulled and the time noted even without a panel, so a panel set later starts with
    // one tick's interval and not a long gap. The first tick has no predecessor (lastTickMs is -1)
    // and counts as 0 s; after that 33 ms becomes 0.033.
    const auto frames = pullTap();
    const auto dt = lastTickMs < 0.0 ? 0.0 : (nowMs - lastTickMs) * 0.001;
    lastTickMs = nowMs;

    if (stereo == nullptr)
        return false;

    const auto moved = stereo->update (pulled, framesRead, dt);

    // The fan follows the knobs; only the image moves with the sound.
    if (frames <= 0 || !moved)
        return false;

    repaint (imageArea.getSmallestIntegerContainer());
    return true;
}

} // namespace kolvaray::ui
