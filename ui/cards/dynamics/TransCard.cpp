/*
 * Shows what the transient shaper did to the last few seconds of audio, as levels before and after
 * and as a gain lane. Each timer tick that beginTick lets through runs refresh, which pulls the
 * tap and hands its columns to addScopeColumn. That writes one column into the signal scope and
 * one into the gain scope, so both pictures scroll in step. Painting draws these stored images
 * over cached plates and computes no levels itself. The scopes get their size in resized, and the
 * free functions work out geometry, gain and colour from their arguments alone.
 */
#include "ui/cards/dynamics/TransCard.h"

#include "ui/cards/dynamics/EnvelopeScope.h"
#include "ui/toolkit/look/Look.h"

#include <algorithm>
#include <cmath>

namespace kolvaray::ui
{

namespace
{
    const juce::Colour dimGrey{0xFF949DAB};

    // The gain clamp, the bar height and the lane's scale labels all use this one limit, so a bar
    // at full height agrees with its label.
    constexpr float laneRangeDb = 15.0f;

    // One legend item from the right end of what is left: its label, then its swatch box and a gap left of it.
    void placeLegendItem (juce::Rectangle<float> header, float lx, float& left, float textWidth,
                          juce::Rectangle<float>& label, juce::Rectangle<float>& swatch) noexcept
    {
        // With lx at 80, 120 px left and a 46 px text, the label takes 150..200, the 14 px swatch
        // box 136..150 and the gap 10 more, leaving 46 px for the next item. Each step is cut to
        // what is left, so no width goes negative in a narrow header.
        const auto tw = std::min (textWidth + 4.0f, left);
        label = {lx + left - tw, header.getY(), tw, header.getHeight()};
        left -= tw;

        // A box narrower than the swatch cuts it.
        const auto sw = std::min (left, 14.0f);
        swatch = juce::Rectangle<float> (lx + left - sw + (sw - 9.0f) / 2.0f,
                                         header.getY() + (header.getHeight() - 9.0f) / 2.0f, 9.0f, 9.0f)
                     .getIntersection ({lx + left - sw, header.getY(), sw, header.getHeight()});
        left -= sw;
        left -= std::min (left, 10.0f);
    }
} // namespace

TransLayout transLayoutFor (juce::Rectangle<float> area) noexcept
{
    const auto frame = envelopeFrameFor (area);
    const auto ih = frame.interior.getHeight();
    // The lane takes 30 % of the interior up to 46 px: 30 px of a 100 px interior, 46 px from
    // about 153 px on.
    const auto rows = envelopeRowsFor (frame.interior, std::min (0.3f * ih, 46.0f), 13.0f);
    return {frame.header, frame.plot, rows.scale, rows.scope, rows.laneLabel, rows.lane};
}

juce::String transientPercentText (float value)
{
    // The plus is added by hand, while a minus comes with the integer: 0.3 gives "+30%", -0.25
    // gives "-25%".
    return (value > 0.0f ? "+" : "") + juce::String ((int) std::lround (value * 100.0f)) + "%";
}

TransLegend transLegendFor (juce::Rectangle<float> header, float sustainTextWidth, float attackTextWidth) noexcept
{
    const auto lx = header.getX() + 0.4f * header.getWidth();
    // A header without width leaves 0 here, and both legend items then collapse to empty
    // rectangles.
    auto left = std::max (header.getRight() - lx, 0.0f);

    TransLegend legend;
    placeLegendItem (header, lx, left, sustainTextWidth, legend.sustainLabel, legend.sustainSwatch);
    placeLegendItem (header, lx, left, attackTextWidth, legend.attackLabel, legend.attackSwatch);
    return legend;
}

float transColumnGainDb (float in, float out) noexcept
{
    // An input at or below 0.0001 (-80 dB) has no meaningful ratio, so the bar stays on the centre
    // line.
    if (in <= 0.0001f)
        return 0.0f;

    return std::clamp (envelopePeakRatioDb (out, in), -laneRangeDb, laneRangeDb);
}

float TransGainHistory::push (float gainDb) noexcept
{
    // The count modulo three picks the oldest slot to overwrite. Three pushes of 6 dB return 2, 4
    // and 6, so a bar grows over three columns instead of jumping.
    gains[count % gains.size()] = gainDb;
    ++count;
    return (gains[0] + gains[1] + gains[2]) / 3.0f;
}

TransBar transBarFor (float gainDb, int height) noexcept
{
    const auto half = height / 2;
    // Rows count downwards, so a positive gain moves the tip up. For a height of 40, +7.5 dB gives
    // tip 10 and rows 10..20. At 0 dB top and tip are both 20 and the bar is one row high.
    const auto p = (int) std::lround ((float) half - gainDb / laneRangeDb * (float) half);
    return {std::min (p, half), std::max (p, half) + 1, p};
}

juce::Colour transBarColour (float in, float shaperDb, juce::Colour accent)
{
    // The input must exceed 0.001 (-60 dB) before a bar is coloured, a higher limit than the one
    // for the gain, so a very quiet input can still draw a bar, but in the neutral grey.
    if (in > 0.001f && shaperDb > 1.0f)
        return look::accentShades (accent).light.withAlpha ((juce::uint8) 0xC7);

    if (in > 0.001f && shaperDb < -1.0f)
        return juce::Colour (0xB2BABABA);

    return juce::Colour (0x4C949DAB);
}

TransCard::TransCard (const Palette* p, LiveSource source, juce::String slot)
    : ScopeCard (p, std::move (source), std::move (slot)), attackKnob (p), sustainKnob (p), mixKnob (p)
{
    attackKnob.setup ("ATTACK", paramIdentifier ("Atk"), -1.0f, 1.0f, 0.3f, 1.0f, "", 1);
    sustainKnob.setup ("SUSTAIN", paramIdentifier ("Sus"), -1.0f, 1.0f, 0.0f, 1.0f, "", 1);
    mixKnob.setup ("MIX", paramIdentifier ("Mix"), 0.0f, 1.0f, 1.0f, 1.0f, "", 1);

    // ATTACK and SUSTAIN run from -1 to 1 and need a signed text; MIX starts at 0 and takes the
    // plain percentage.
    attackKnob.textFromValue = transientPercentText;
    sustainKnob.textFromValue = transientPercentText;
    mixKnob.textFromValue = percentText;

    for (auto* knob : {&attackKnob, &sustainKnob, &mixKnob})
        addAndMakeVisible (*knob);

    startLiveTimer();
}

TransCard::~TransCard() = default;

void TransCard::setSlotState (juce::ValueTree channel)
{
    slotState = std::move (channel);

    // The knobs are given the member, because the parameter has been moved from by now.
    for (auto* knob : {&attackKnob, &sustainKnob, &mixKnob})
        knob->setState (slotState);

    repaint();
}

juce::String TransCard::tipTextAt (juce::Point<float> point)
{
    if (scopeArea.contains (point))
        return "The audio before (dim) and after the shaper over the last 4 seconds, on one dB scale.";

    if (gainArea.contains (point))
        return "The shaper's gain, +-15 dB about the centre line: bright where ATTACK is acting on an onset, darker "
               "where SUSTAIN is acting on a tail.";

    return {};
}

void TransCard::resized()
{
    auto area = getLocalBounds();
    layoutKnobGrid (area, std::vector<Knob*>{&attackKnob, &sustainKnob, &mixKnob}, 0, 0);

    // The knob grid is laid out first, as the plots share the area that remains above the knobs.
    const auto layout = transLayoutFor (area.toFloat());
    headerArea = layout.header;
    plotArea = layout.plot;
    scaleArea = layout.scale;
    scopeArea = layout.scope;
    gainLabelArea = layout.gainLabel;
    gainArea = layout.gain;

    // At least one pixel each way keeps the images valid while the card has no size yet.
    scope.setSize (std::max (1, (int) scopeArea.getWidth()), std::max (1, (int) scopeArea.getHeight()));
    gainScope.setSize (std::max (1, (int) gainArea.getWidth()), std::max (1, (int) gainArea.getHeight()));
    // Read from the image just resized, so this has to follow setSize; otherwise the history would
    // span the wrong time.
    framesPerColumn = envelopeFramesPerColumn (scope.image.getWidth());
}

juce::Colour TransCard::accent() const
{
    return palette != nullptr ? palette->ice : Palette{}.ice;
}

void TransCard::paint (juce::Graphics& g)
{
    drawEnvelopeTitle (g, headerArea, "SIGNAL  /  GAIN");

    const auto font = labelFont();
    const auto legend =
        transLegendFor (headerArea, font.getStringWidthFloat ("SUSTAIN"), font.getStringWidthFloat ("ATTACK"));
    drawSmallText (g, legend.sustainLabel, "SUSTAIN", juce::Justification::centredRight, dimGrey);
    drawSmallText (g, legend.attackLabel, "ATTACK", juce::Justification::centredRight, dimGrey);
    g.setColour (juce::Colour (0xD9BABABA));
    g.fillRoundedRectangle (legend.sustainSwatch, 2.0f);
    g.setColour (look::accentShades (accent()).light.withAlpha ((juce::uint8) 0xE6));
    g.fillRoundedRectangle (legend.attackSwatch, 2.0f);

    drawCachedPlate (plotPlate, g, plotArea, 6.0f);
    drawEnvelopeGrid (scopeArea, g, scaleArea);
    scope.draw (g, scopeArea);

    drawCachedPlate (gainPlate, g, gainArea, 3.0f);

    // A card too narrow for the lane gets no centre line.
    if (gainArea.getWidth() > 0.0f)
    {
        g.setColour (juce::Colour (0x17FFFFFF));
        g.fillRect (gainArea.getX(), (float) std::lround (gainArea.getY() + gainArea.getHeight() / 2.0f),
                    gainArea.getWidth(), 1.0f);
    }

    gainScope.draw (g, gainArea);

    const DbAxis laneAxis{laneRangeDb, -laneRangeDb, gainArea.getY(), gainArea.getBottom(), 0.0f, 0.0f};
    drawDbScaleLabels (g, gainLabelArea, laneAxis, laneRangeDb, dimGrey, juce::Justification::right, 12.0f, {});

    paintPassThroughNote (g, plotArea);
}

void TransCard::addScopeColumn (const TapColumn& column)
{
    const auto in = column[ScopeTap::inputPeakLane];
    const auto out = column[ScopeTap::outputPeakLane];

    ScopeSpans spans;
    addEnvelopeSpans (spans, column, scope.image.getHeight());
    scope.pushColumn (spans);

    // The bar's height is the smoothed ratio of output to input, but its colour comes from the
    // shaper's own signal in this column, unsmoothed. The two can therefore differ for a column or
    // two around an onset.
    shownGainDb = gainHistory.push (transColumnGainDb (in, out));
    shownColour = transBarColour (in, column[ScopeTap::auxiliaryLane], accent());

    const auto bar = transBarFor (shownGainDb, gainScope.image.getHeight());
    ScopeSpan span;
    span.top = bar.top;
    span.bottom = bar.bottom;
    span.fill = shownColour.getARGB();
    // A tip above the last row marks an upward bar, with edge 1; a downward bar and the single row
    // at 0 dB take edge 2.
    span.edge = bar.tip < bar.bottom - 1 ? 1 : 2;
    span.edgeColour = shownColour.withAlpha (1.0f).getARGB();
    gainScope.pushColumn (&span, 1);
}

void TransCard::timerCallback()
{
    if (beginTick())
        refresh();
}

bool TransCard::refresh()
{
    const auto frames = pullTap ([this] (const TapColumn& column) { addScopeColumn (column); });

    // Zero frames count as an idle tick. A negative result does not raise the count, yet it is
    // treated like an idle tick once the count has passed two.
    if (frames == 0)
        ++idleTicks;

    // Idle ticks repaint only at first; the count runs over the card's life. The header holds nothing live.
    if (frames <= 0 && idleTicks > 2)
        return false;

    repaint (plotArea.toNearestInt());
    return true;
}

} // namespace kolvaray::ui
