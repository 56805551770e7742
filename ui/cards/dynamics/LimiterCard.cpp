/*
 * Shows what a limiter does: a scrolling scope of levels and gain reduction, true-peak and
 * reduction meters, two held maxima and a ceiling line that can be dragged. A tick with a time
 * from beginTick runs tickAt, which pulls the tap's new frames, pushes scope columns and feeds the
 * meters and maxima; paint then draws from that state. resized must have filled the layout first,
 * since painting, hit tests and tips all read the same rectangles. The ceiling is read from the
 * slot's record and written through its knob, which marker drives.
 */
#include "ui/cards/dynamics/LimiterCard.h"

#include "engine/model/ModuleKinds.h"
#include "engine/model/ModuleTypes.h"
#include "ui/toolkit/look/Look.h"
#include "ui/toolkit/look/Tokens.h"
#include "ui/toolkit/paint/PaintKit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kolvaray::ui
{

namespace
{
    const juce::Colour dimGrey{0xFF949DAB};
    const juce::Colour reductionGrey{0xFF9B9B9B};
    const juce::Colour valueWhite{0xFFF2F4F7};
    const juce::Colour overRed{0xFFE4595B};

    using enum LimiterDsp::Param;

    constexpr float readoutWidth = 122.0f, readoutHeight = 20.0f;

    // A readout centred on the slot of the rightmost min(width, 122) px of [left, right).
    juce::Rectangle<float> readoutInSlot (float left, float right, float top) noexcept
    {
        // The box keeps its full size when the slot is smaller: between 0 and 100 the slot is 100,
        // the centre 50, and the readout runs from -11 to 111.
        const auto slot = std::min (std::max (right - left, 0.0f), readoutWidth);
        const auto centre = right - slot * 0.5f;
        return {centre - readoutWidth * 0.5f, top, readoutWidth, readoutHeight};
    }
} // namespace

// Searches the limiter's parameter table by name. The constructor and laidOutKnobs both ask here,
// so the input knob is visible exactly when it gets a place in the grid.
bool limiterHasInputParam() noexcept
{
    const auto& info = getModuleTypeInfo (ModuleType::limiter);

    for (int i = 0; i < info.paramCount; ++i)
        if (std::strcmp (info.params[i].name, "In") == 0)
            return true;

    return false;
}

LimiterLayout limiterLayout (juce::Rectangle<float> display) noexcept
{
    LimiterLayout l;
    const auto x = display.getX(), y = display.getY(), w = display.getWidth(), h = display.getHeight();
    const auto headerHeight = std::min (h, 18.0f);
    l.header = {x, y, w, headerHeight};
    l.plot = {x, y + headerHeight, w, h - headerHeight};

    const auto x0 = x + 8.0f, iw = std::max (w - 16.0f, 0.0f);
    const auto y0 = l.plot.getY() + 6.0f, ih = std::max (l.plot.getHeight() - 12.0f, 0.0f);
    // Height goes to the readout row first, then to the gap on top, where the reduction number
    // stands, and last to the scope and meters. A 200 px display leaves them 130 px, from 40 to
    // 170.
    const auto readoutRow = std::min (ih, 24.0f);
    const auto topGap = std::min (ih - readoutRow, 16.0f);
    const auto top = y0 + topGap;
    const auto height = std::max (ih - readoutRow - topGap, 0.0f);

    l.grScale = {x0, top, std::min (iw, 28.0f), height};

    // right is the running edge: each call moves it left, and calls whose result is dropped are
    // spacers. The order is also the priority, so in a narrow card the level scale runs out of
    // room first. From x = 0 and 400 px wide, the reduction meter gets 380 to 392, the output bars
    // 358 to 372 and 341 to 355, the tag 299 to 337, the level scale 273 to 299 and the scope 40
    // to 273.
    auto right = x0 + iw;
    const auto left = l.grScale.getRight();
    l.grMeter = takeFromRight (right, left, 12.0f, top, height);
    takeFromRight (right, left, 8.0f, top, height);
    l.outRight = takeFromRight (right, left, 14.0f, top, height);
    takeFromRight (right, left, 3.0f, top, height);
    l.outLeft = takeFromRight (right, left, 14.0f, top, height);
    takeFromRight (right, left, 4.0f, top, height);
    l.ceilingTag = takeFromRight (right, left, 38.0f, top, height);
    l.levelScale = takeFromRight (right, left, 26.0f, top, height);

    const auto gap = std::min (4.0f, std::max (right - left, 0.0f));
    l.scope = {left + gap, top, std::max (right - left - gap, 0.0f), height};

    const auto readoutTop = (y0 + ih - readoutRow) + (readoutRow - readoutHeight) * 0.5f;
    const auto span = std::max (l.scope.getRight() - x0, 0.0f);
    l.grMax = readoutInSlot (x0, l.scope.getRight(), readoutTop);

    // The true-peak readout gets what the other one leaves, less a 6 px gap. With the scope ending
    // at 273 and x0 at 8, GR MAX takes 151 to 273 and this one 23 to 145.
    const auto rest = span - std::min (span, readoutWidth);
    const auto restEnd = x0 + rest - std::min (6.0f, rest);
    l.truePeak = readoutInSlot (x0, restEnd, readoutTop);
    return l;
}

Readout truePeakReadout (float truePeakMaxDb, float resetDb, float ceilingDb)
{
    // The 0.05 dB margins are half of the last printed digit. Against a ceiling of -1.0, a peak of
    // -0.96 prints as -1.0 and stays white, while -0.94 prints as -0.9 and turns red.
    if (truePeakMaxDb > resetDb + 0.05f)
        return {(truePeakMaxDb <= -89.0f ? juce::String ("-inf") : juce::String (truePeakMaxDb, 1)) + " dBTP",
                truePeakMaxDb > ceilingDb + 0.05f ? overRed : valueWhite};

    return {"-inf", valueWhite};
}

Readout grMaxReadout (float grMaxDb, float resetDb)
{
    // A maximum still at its reset value falls through to the dim zero below.
    if (grMaxDb > resetDb + 0.05f)
        return {formatGainReduction (grMaxDb), reductionGrey};

    return {"0.0 dB", dimGrey};
}

LimiterCard::LimiterCard (const Palette* p, LiveSource source, juce::String slot)
    : DynTapCard (p, std::move (source), std::move (slot)), inputKnob (p), ceilingKnob (p), releaseKnob (p),
      mixKnob (p), marker (ceilingKnob, {0.1f, -12.0f, 0.0f, defaultCeilingDb})
{
    inputKnob.setup ("INPUT", paramIdentifier ("In"), 0.0f, 36.0f, 0.0f, 1.0f, " dB", 1);
    ceilingKnob.setup ("CEILING", paramIdentifier ("Ceil"), -12.0f, 0.0f, -1.0f, 1.0f, " dB", 1);
    releaseKnob.setup ("RELEASE", paramIdentifier ("Rel"), 1.0f, 1000.0f, 100.0f, 0.3f, " ms", 0);
    mixKnob.setup ("MIX", paramIdentifier ("Mix"), 0.0f, 1.0f, 1.0f, 1.0f, "", 1);
    mixKnob.textFromValue = percentText;

    // Added without being shown, because whether it is visible depends on the parameter table.
    addChildComponent (inputKnob);
    inputKnob.setVisible (limiterHasInputParam());

    for (auto* knob : {&ceilingKnob, &releaseKnob, &mixKnob})
        addAndMakeVisible (knob);

    // The ceiling line follows the knob.
    ceilingKnob.onChange = [this] { repaint (layout.plot.getSmallestIntegerContainer()); };

    startLiveTimer();
}

LimiterCard::~LimiterCard() = default;

// Lists the knobs that get a cell in the grid; a hidden input knob would otherwise leave a hole.
std::vector<juce::Component*> LimiterCard::laidOutKnobs()
{
    if (limiterHasInputParam())
        return {&inputKnob, &ceilingKnob, &releaseKnob, &mixKnob};

    return {&ceilingKnob, &releaseKnob, &mixKnob};
}

void LimiterCard::setSlotState (juce::ValueTree channel)
{
    // Stored before the rest, because isLegacyClip below reads the mode from slotState.
    slotState = std::move (channel);

    for (auto* knob : {&inputKnob, &ceilingKnob, &releaseKnob, &mixKnob})
        knob->setState (slotState);

    // The legacy clipper has no release.
    releaseKnob.setRelevant (!isLegacyClip());
    repaint();
}

bool LimiterCard::isLegacyClip() const
{
    // The tree is checked first, so no record is read without a slot. Parameters are compared here
    // as whole numbers, and 1 selects the clipper.
    return slotState.isValid() && (int) currentSlotRecord().params[modeParam] == 1;
}

float LimiterCard::ceilingDb() const
{
    return slotState.isValid() ? currentSlotRecord().params[ceilingParam] : defaultCeilingDb;
}

void LimiterCard::resized()
{
    auto area = getLocalBounds();
    // The knob rows come off area first; the display is laid out in the remainder.
    layoutKnobGrid (area, laidOutKnobs(), 0, 0);
    layout = limiterLayout (area.toFloat());

    scope.setSize (std::max (1, (int) layout.scope.getWidth()), std::max (1, (int) layout.scope.getHeight()));
    // Depends on the image's new width, so it follows setSize. At 250 px a column takes about 4
    // frames.
    framesPerColumn = std::max (999.99994f / (float) std::max (1, scope.image.getWidth()), 1.0f);
    // The traces hold rows of the old image, which stand for other levels at a new height, so
    // smoothing starts again.
    traces.restart();
}

void LimiterCard::paintMeterCaptions (juce::Graphics& g)
{
    // The captions share the row of the readouts, but sit to the right of them, under the meters.
    const auto captionTop = layout.scope.getBottom() + 2.0f;
    drawMeterCaption (g, "TP", layout.outLeft.getX(), layout.outRight.getRight(), captionTop);
    drawMeterCaption (g, "GR", layout.grMeter.getX(), layout.grMeter.getRight(), captionTop);
    drawReductionReadout (g, layout.grMeter, layout.scope, grMeter.shownDb);
}

void LimiterCard::paintLegacyBadge (juce::Graphics& g)
{
    // Sits 8 px in from the scope's left edge and 8 px above its bottom.
    const juce::Rectangle<float> plate (layout.scope.getX() + 8.0f, layout.scope.getBottom() - 26.0f, 112.0f, 18.0f);
    drawButtonPlate (g, plate, {}, 4.0f, juce::Colours::white.withAlpha ((juce::uint8) 0x14));
    g.setColour (juce::Colour (0xFFC3C9D2));
    g.setFont (look::font (house::tokens::buttonCaption, 0.0f));
    g.drawText ("CLIP (LEGACY)", plate, juce::Justification::centred, true);
}

void LimiterCard::paint (juce::Graphics& g)
{
    const auto& l = layout;
    const auto axis = levelAxis();

    drawSmallText (g, l.header, "OUTPUT  /  GAIN REDUCTION", juce::Justification::centredLeft, dimGrey);
    drawSmallText (g, l.header, "4 s", juce::Justification::centredRight, dimGrey);
    drawCachedPlate (plotPlate, g, l.plot, 6.0f);

    drawDbGridLines (g, l.scope.getX(), l.scope.getRight(), axis, 3.0f, 12.0f);
    scope.draw (g, l.scope);
    drawDbScaleLabels (g, l.levelScale, axis, 3.0f, dimGrey, juce::Justification::left, 14.0f, {});
    // The reduction has its own scale over the same height as the levels: 0 dB is on top in both,
    // but the bottom stands for a different value.
    drawDbScaleLabels (g, l.grScale, curvedLevelAxis (l.scope, -reductionRangeDb), 3.0f, reductionGrey,
                       juce::Justification::right, 13.0f, {});

    const auto ceiling = ceilingDb();
    // One y serves both the line and its tag, so they stay at the same height.
    const auto y = dbToPixel (axis, ceiling);
    drawMarkerLine (marker.state, g, l.scope, y);
    drawValueTag (marker.state, g, l.ceilingTag, y, juce::String (ceiling, 1));

    for (const auto& [area, meter] : {std::pair (l.outLeft, &outLeftMeter), std::pair (l.outRight, &outRightMeter)})
    {
        // The bar's scale is inset by 1.5 px at each end, so a 130 px meter has 127 px of travel;
        // the lower limit of 0 keeps a tiny meter from turning upside down.
        const DbAxis meterAxis{
            0.0f, levelFloorDb, area.getY() + 1.5f, area.getY() + 1.5f + std::max (area.getHeight() - 3.0f, 0.0f),
            3.0f, 0.0f};
        drawMeterBarOnAxis (g, area, meter->shownDb, meter->holdDb, levelFloorDb, 0.0f, meterAxis, meterAxis);
    }

    drawGainReductionMeter (g, l.grMeter, grMeter, reductionRangeDb);
    paintMeterCaptions (g);

    const auto truePeak = truePeakReadout (truePeakMaxDb, truePeakReset, ceiling);
    drawPlotFrame (g, l.truePeak, "TP", truePeak.text, truePeak.colour, false);
    const auto deepest = grMaxReadout (grMaxDb, grMaxReset);
    drawPlotFrame (g, l.grMax, "GR MAX", deepest.text, deepest.colour, false);

    paintPassThroughNote (g, l.plot);

    if (isLegacyClip())
        paintLegacyBadge (g);
}

void LimiterCard::pushScopeColumn (const TapColumn& column)
{
    // The level floor is negative and the scale wants a positive range, hence the sign. Reductions
    // start to show at 0.02 dB, and the gradient runs over the whole image height.
    pushReductionColumn (scope, traces, column, {-levelFloorDb, reductionRangeDb, 0.02f, scope.image.getHeight()});
}

void LimiterCard::timerCallback()
{
    if (const auto now = beginTick())
        tickAt (*now);
}

void LimiterCard::tickAt (double nowMs)
{

    const auto frames = pullTap ([this] (const TapColumn& column) { pushScopeColumn (column); });

    // Every meter gets the tick's time, so all of them fall at their rate whether frames came or not.
    grMeter.update (pulled[DynTap::gainReductionLane], nowMs);

    // The true-peak lanes are linear and go through levelDb, while the reduction lane is already
    // in dB. The maximum takes the louder side: 0.5 and 0.8 give about -1.9 dB. Both maxima only
    // grow here, until a click on their readout resets them.
    if (frames >= 1)
    {
        const auto left = pulled[DynTap::truePeakLeftLane], right = pulled[DynTap::truePeakRightLane];
        outLeftMeter.update (levelDb (left), nowMs);
        outRightMeter.update (levelDb (right), nowMs);
        grMaxDb = std::max (grMaxDb, pulled[DynTap::gainReductionLane]);
        truePeakMaxDb = std::max (truePeakMaxDb, levelDb (std::max (left, right)));
        repaint (layout.plot.getSmallestIntegerContainer());
        return;
    }

    // Without frames the output meters are fed silence, so that they fall instead of freezing at
    // the last level.
    outLeftMeter.update (-90.0f, nowMs);
    outRightMeter.update (-90.0f, nowMs);
    ++idleTicks;

    // After 40 idle ticks a repaint needs one of the bars tested here to be above its rest value,
    // so the card does not redraw for ever without a signal.
    if (idleTicks <= 40 || grMeter.shownDb > 0.0f || outLeftMeter.shownDb > outLeftMeter.floorDb)
        repaint (layout.plot.getSmallestIntegerContainer());
}

bool LimiterCard::isOverCeiling (juce::Point<float> p) const
{
    // Without a slot there is nothing to write to, so the line cannot be grabbed although it is
    // still drawn at the default.
    return slotState.isValid() && hitMarkerLine (levelAxis(), ceilingDb(), p, layout.scope, 6.0f);
}

void LimiterCard::setCeilingHot (bool hot)
{
    // hover reports a change of state, so the cursor is not set again on each mouse move.
    if (marker.hover (hot))
    {
        setMouseCursor (hot ? juce::MouseCursor::UpDownResizeCursor : juce::MouseCursor::NormalCursor);
        repaint (layout.scope.getSmallestIntegerContainer());
    }
}

void LimiterCard::mouseMove (const juce::MouseEvent& e)
{
    setCeilingHot (isOverCeiling (e.position));
}

void LimiterCard::mouseExit (const juce::MouseEvent&)
{
    setCeilingHot (false);
}

void LimiterCard::mouseDown (const juce::MouseEvent& e)
{
    // The readouts are asked first and the branches exclude each other, so a click that resets a
    // maximum does not also start a ceiling drag.
    if (layout.truePeak.contains (e.position))
    {
        truePeakMaxDb = truePeakReset;
        repaint (layout.plot.getSmallestIntegerContainer());
    }
    else if (layout.grMax.contains (e.position))
    {
        grMaxDb = grMaxReset;
        repaint (layout.plot.getSmallestIntegerContainer());
    }
    else if (marker.press (isOverCeiling (e.position), levelAxis(), e.position.y))
    {
        repaint (layout.plot.getSmallestIntegerContainer());
    }
}

void LimiterCard::mouseDrag (const juce::MouseEvent& e)
{
    // Passed on without a hit test, so the ceiling follows the pointer even after it has left the
    // line. The plot's redraw hangs on the ceiling knob's onChange.
    marker.drag (levelAxis(), e.position.y);
}

void LimiterCard::mouseUp (const juce::MouseEvent&)
{
    marker.release();
    repaint (layout.plot.getSmallestIntegerContainer());
}

void LimiterCard::mouseDoubleClick (const juce::MouseEvent& e)
{
    marker.doubleClick (isOverCeiling (e.position));
}

juce::String LimiterCard::tipTextAt (juce::Point<float> point)
{
    if (layout.truePeak.contains (point))
        return "The highest inter-sample (true) peak since you last clicked here. Click to reset.";

    if (layout.grMax.contains (point))
        return "The deepest gain reduction since you last clicked here. Click to reset.";

    // The tag moves with the ceiling, so its tip area is worked out from the current value: a line
    // at y = 100 gives 92 to 108. It comes before the scope, whose area contains the line.
    const auto y = dbToPixel (levelAxis(), ceilingDb());
    const juce::Rectangle<float> tag (layout.ceilingTag.getX(), y - 8.0f,
                                      std::min (layout.ceilingTag.getWidth(), 38.0f), 16.0f);

    if (isOverCeiling (point) || tag.contains (point))
        return "CEILING: drag the dashed line up and down to set it (double-click for -1.0 dB).";

    if (layout.scope.contains (point))
        return "Input (thin line) and output (shaded, bright edge) over the last 4 seconds. The coloured line and "
               "its shading are gain reduction, hanging from the top on its own 0 to 12 dB scale (left).";

    return {};
}

std::vector<juce::Rectangle<float>> LimiterCard::resetAreas()
{
    return {layout.header};
}

juce::Rectangle<float> LimiterCard::mainPlotArea()
{
    return layout.plot;
}

} // namespace kolvaray::ui
