/*
 * Turns the peaks going into and out of a gate into a scrolling picture, and mouse drags on that
 * picture into threshold values. On a tick, refresh pulls the tap's new frames; addScopeColumn
 * turns each column into a gain and an open state and pushes one column into both scopes, while
 * the chip is worked out from the peaks of the whole pull. The free functions hold the layout,
 * text and level maths and depend on their arguments alone. The threshold is read from the slot's
 * record but written through its knob, so line and knob work on one stored value.
 */
#include "ui/cards/dynamics/GateCard.h"

#include "ui/cards/dynamics/EnvelopeScope.h"
#include "ui/toolkit/look/Look.h"

#include <algorithm>
#include <cmath>

namespace kolvaray::ui
{

namespace
{
    const juce::Colour dimGrey{0xFF949DAB};

    constexpr float offDb = -80.0f;
    constexpr float defaultThresholdDb = -50.0f;
    constexpr float markerTolerance = 6.0f;

    // How far a level v opens the mirrored scale, 0 at -60 dB and below, 1 at 0 dB.
    float openingOf (float db) noexcept
    {
        return std::clamp ((db + 60.0f) / 60.0f, 0.0f, 1.0f);
    }
} // namespace

GateLayout gateLayoutFor (juce::Rectangle<float> area) noexcept
{
    const auto frame = envelopeFrameFor (area);
    const auto rows = envelopeRowsFor (frame.interior, 10.0f, 9.0f);

    GateLayout layout;
    layout.header = frame.header;
    layout.plot = frame.plot;
    layout.scale = rows.scale;
    layout.scope = rows.scope;
    layout.stateRow = rows.laneRow;
    layout.state = rows.lane;

    // A header narrower than the chip keeps the chip centred on it, overhanging both sides.
    const auto w = area.getWidth();
    const auto cw = std::min (w, 132.0f);
    // In an area 100 px wide cw is 100, so the chip starts 16 px left of the area and ends 16 px
    // right of it.
    layout.chip = {area.getX() + w - cw + (cw - 132.0f) / 2.0f, area.getY() + (frame.header.getHeight() - 18.0f) / 2.0f,
                   132.0f, 18.0f};
    return layout;
}

juce::String gateThresholdText (float db)
{
    return db <= offDb ? juce::String ("OFF") : juce::String (db, 1) + " dB";
}

juce::String gateRangeText (float db)
{
    return juce::String (std::round (db), 0) + " dB";
}

juce::String gateThresholdTag (float db)
{
    return "THRESH " + juce::String (db);
}

GateColumn gateColumnFor (float in, float out, float previousGainDb) noexcept
{
    GateColumn column;
    column.gainDb = previousGainDb;

    // At or below 0.0001 (-80 dB) the ratio is not worked out and the gain handed in stands.
    if (in > 0.0001f)
        column.gainDb = std::clamp (envelopePeakRatioDb (out, in), offDb, 0.0f);

    // A carried gain may still be near 0 dB when the sound stops, so the input must also be above
    // 0.001 (-60 dB); without this, silence after an open stretch would go on showing as open.
    const auto audible = in > 0.001f;
    column.open = column.gainDb > -6.0f && audible;

    // The strip brightens over the top 30 dB of gain. An input of 0.5 with an output of 0.25 is
    // -6.02 dB: o is about 0.8 and the alpha 213, yet the column is not tinted, as that needs more
    // than -6 dB.
    const auto o = audible ? std::clamp ((column.gainDb + 30.0f) / 30.0f, 0.0f, 1.0f) : 0.0f;
    column.lit = o > 0.0f;
    column.stateAlpha =
        column.lit ? (std::uint8_t) std::lround (255.0f * std::clamp (0.18f + 0.82f * o, 0.0f, 1.0f)) : 0x29;
    return column;
}

float gateReductionDb (float maxIn, float maxOut) noexcept
{
    if (maxIn <= 0.001f)
        return 0.0f;

    // The sign turns, so a peak cut from 0.5 to 0.05 reads 20 dB. An output louder than its input
    // is held at 0, and a silent output at 80.
    return std::clamp (-envelopePeakRatioDb (maxOut, maxIn), 0.0f, 80.0f);
}

GateChip gateChipFor (float reduction, juce::Colour accent)
{
    return {formatGainReduction (reduction), reduction > 0.5f ? look::accentShades (accent).light : dimGrey};
}

bool hitGateThreshold (juce::Rectangle<float> scope, float thresholdDb, juce::Point<float> point) noexcept
{
    if (thresholdDb <= offDb || !scope.contains (point))
        return false;

    const auto half = scope.getHeight() / 2.0f;
    const auto centre = scope.getY() + half;
    // The outer distance folds both lines into one test. In a scope 120 px high a threshold of -30
    // dB opens halfway, so the lines lie 30 px from the centre and a point 33 px above or below it
    // hits.
    return std::abs (std::abs (point.y - centre) - half * openingOf (thresholdDb)) <= markerTolerance;
}

float gateThresholdAt (juce::Rectangle<float> scope, float y) noexcept
{
    const auto half = scope.getHeight() / 2.0f;
    const auto d = std::abs (y - (scope.getY() + half));

    // The OFF zone is tested before the division below, which also keeps an empty scope from
    // dividing by zero.
    if (d < 2.0f || half <= 0.0f)
        return offDb;

    // With a half height of 60 px, 30 px from the centre gives -30 dB. The scale starts at -60, so
    // a drag yields OFF or -60 to 0 and nothing between -80 and -60.
    return std::clamp (std::round (-60.0f + 60.0f * std::clamp (d / half, 0.0f, 1.0f)), offDb, 0.0f);
}

GateCard::GateCard (const Palette* p, LiveSource source, juce::String slot)
    : ScopeCard (p, std::move (source), std::move (slot)), thresholdKnob (p), rangeKnob (p), attackKnob (p),
      holdKnob (p), releaseKnob (p), mixKnob (p)
{
    thresholdKnob.setup ("THRESH", paramIdentifier ("Thr"), -80.0f, 0.0f, -50.0f, 1.0f, " dB", 1);
    rangeKnob.setup ("RANGE", paramIdentifier ("Range"), 0.0f, 80.0f, 40.0f, 1.0f, " dB", 0);
    attackKnob.setup ("ATTACK", paramIdentifier ("Atk"), 0.1f, 50.0f, 0.5f, 0.4f, " ms", 1);
    holdKnob.setup ("HOLD", paramIdentifier ("Hold"), 0.0f, 500.0f, 20.0f, 0.5f, " ms", 0);
    releaseKnob.setup ("RELEASE", paramIdentifier ("Rel"), 5.0f, 2000.0f, 120.0f, 0.4f, " ms", 0);
    mixKnob.setup ("MIX", paramIdentifier ("Mix"), 0.0f, 1.0f, 1.0f, 1.0f, "", 1);

    thresholdKnob.textFromValue = gateThresholdText;
    rangeKnob.textFromValue = gateRangeText;
    mixKnob.textFromValue = percentText;
    // The threshold lines are drawn in the plot, so a change made at the knob has to redraw it.
    thresholdKnob.onChange = [this] { repaint (plotArea.toNearestInt()); };

    for (auto* knob : {&thresholdKnob, &rangeKnob, &attackKnob, &holdKnob, &releaseKnob, &mixKnob})
        addAndMakeVisible (*knob);

    startLiveTimer();
}

GateCard::~GateCard() = default;

// Gives the card and its six knobs the same tree. A ValueTree is a shared handle, so they all
// refer to the same data, not to copies.
void GateCard::setSlotState (juce::ValueTree channel)
{
    slotState = std::move (channel);

    for (auto* knob : {&thresholdKnob, &rangeKnob, &attackKnob, &holdKnob, &releaseKnob, &mixKnob})
        knob->setState (slotState);

    repaint();
}

float GateCard::thresholdDb() const
{
    if (!slotState.isValid())
        return defaultThresholdDb;

    return currentSlotRecord().params[GateDsp::thresholdParam];
}

bool GateCard::hitsThreshold (juce::Point<float> point) const
{
    return slotState.isValid() && hitGateThreshold (scopeArea, thresholdDb(), point);
}

juce::String GateCard::tipTextAt (juce::Point<float> point)
{
    // The line lies inside the scope, so it is asked first; the scope's own tip would otherwise
    // hide this one.
    if (hitsThreshold (point))
        return "THRESH: drag up and down to set it (double-click for -50 dB). Drag it to the centre line for OFF.";

    if (scopeArea.contains (point))
        return "The audio through the gate over the last 4 seconds on one dB scale: what arrived (dim) and what the "
               "gate let through. Tinted stretches are where the gate is open.";

    if (stateArea.contains (point))
        return "The gate's state: lit where it is open, dark where it is shut.";

    return {};
}

void GateCard::resized()
{
    auto area = getLocalBounds();
    // The grid takes its rows out of area first, and the layout below uses what remains above
    // them.
    layoutKnobGrid (
        area, std::vector<Knob*>{&thresholdKnob, &rangeKnob, &attackKnob, &holdKnob, &releaseKnob, &mixKnob}, 0, 0);

    const auto layout = gateLayoutFor (area.toFloat());
    headerArea = layout.header;
    gateChipArea = layout.chip;
    plotArea = layout.plot;
    scaleArea = layout.scale;
    scopeArea = layout.scope;
    stateRow = layout.stateRow;
    stateArea = layout.state;

    // Images are kept at 1 px or more even when the card has no room. Both scopes have the same
    // width and get a column at the same time, so the strip stays lined up with the signal above
    // it.
    scope.setSize (std::max (1, (int) scopeArea.getWidth()), std::max (1, (int) scopeArea.getHeight()));
    stateScope.setSize (std::max (1, (int) stateArea.getWidth()), std::max (1, (int) stateArea.getHeight()));
    // Reads the image's width, so it has to follow setSize.
    framesPerColumn = envelopeFramesPerColumn (scope.image.getWidth());
}

juce::Colour GateCard::accent() const
{
    return palette != nullptr ? palette->ice : Palette{}.ice;
}

void GateCard::paint (juce::Graphics& g)
{
    drawEnvelopeTitle (g, headerArea, "SIGNAL  /  GATE");
    drawCachedPlate (plotPlate, g, plotArea, 6.0f);
    drawEnvelopeGrid (scopeArea, g, scaleArea);
    scope.draw (g, scopeArea);

    // An OFF threshold has no place on the scale, so no line is drawn for it.
    if (const auto threshold = thresholdDb(); threshold > offDb)
        drawEnvelopeThreshold (scopeArea, g, threshold, HandleState{thresholdHot, dragging},
                               gateThresholdTag (threshold));

    drawCachedPlate (statePlate, g, stateArea, 2.0f);
    stateScope.draw (g, stateArea);

    // The label ends 4 px left of the scope. When the row is too narrow for that, its width falls
    // to 0 instead of going negative.
    const auto labelX = std::min (scopeArea.getX() - 4.0f, stateRow.getX());
    drawSmallText (
        g, {labelX, stateRow.getY(), std::max (scopeArea.getX() - 4.0f - stateRow.getX(), 0.0f), stateRow.getHeight()},
        "OPEN", juce::Justification::centredRight, dimGrey);

    const auto chip = gateChipFor (reductionDb, accent());
    drawPlotFrame (g, gateChipArea, "GATE", chip.text, chip.colour, false);

    paintPassThroughNote (g, plotArea);
}

void GateCard::addScopeColumn (const TapColumn& column)
{
    const auto in = column[ScopeTap::inputPeakLane];
    const auto out = column[ScopeTap::outputPeakLane];
    // gainDb goes in as the previous gain and takes the result back, so columns must come in time
    // order.
    lastColumn = gateColumnFor (in, out, gainDb);
    gainDb = lastColumn.gainDb;

    const auto shades = look::accentShades (accent());
    ScopeSpans spans;

    if (lastColumn.open)
    {
        ScopeSpan tint;
        tint.bottom = scope.image.getHeight();
        tint.fill = shades.base.withAlpha ((juce::uint8) 0x1A).getARGB();
        spans.add (tint);
    }

    addEnvelopeSpans (spans, column, scope.image.getHeight());
    scope.pushColumn (spans);

    ScopeSpan state;
    state.bottom = stateScope.image.getHeight();
    state.fill = (lastColumn.lit ? shades.light : dimGrey).withAlpha (lastColumn.stateAlpha).getARGB();
    stateScope.pushColumn (&state, 1);
}

void GateCard::timerCallback()
{
    if (beginTick())
        refresh();
}

bool GateCard::refresh()
{
    const auto frames = pullTap ([this] (const TapColumn& column) { addScopeColumn (column); });

    // Without new frames reductionDb keeps its last value, so the chip does not drop to zero on a
    // tick that brought nothing.
    if (frames > 0)
        reductionDb = gateReductionDb (pulled[ScopeTap::inputPeakLane], pulled[ScopeTap::outputPeakLane]);
    else
        ++idleTicks;

    // Idle ticks repaint only at first; the count runs over the card's life.
    if (frames <= 0 && idleTicks > 2)
        return false;

    repaint (plotArea.toNearestInt());
    repaint (gateChipArea.toNearestInt());
    return true;
}

void GateCard::setThresholdHot (bool hot)
{
    // Mouse moves arrive in a stream; the cursor and the scope are touched only when the state
    // changes.
    if (hot == thresholdHot)
        return;

    thresholdHot = hot;
    setMouseCursor (hot ? juce::MouseCursor::UpDownResizeCursor : juce::MouseCursor::NormalCursor);
    repaint (scopeArea.toNearestInt());
}

void GateCard::dragThresholdTo (float y)
{
    thresholdKnob.setValue (gateThresholdAt (scopeArea, y));
}

void GateCard::mouseMove (const juce::MouseEvent& e)
{
    setThresholdHot (hitsThreshold (e.position));
}

void GateCard::mouseExit (const juce::MouseEvent&)
{
    setThresholdHot (false);
}

void GateCard::mouseDown (const juce::MouseEvent& e)
{
    if (!hitsThreshold (e.position))
        return;

    // The press itself already writes a value, so grabbing the line a few pixels off moves it to
    // the pointer.
    dragging = true;
    dragThresholdTo (e.position.y);
}

void GateCard::mouseDrag (const juce::MouseEvent& e)
{
    // No hit test here: a drag goes on when the pointer leaves the line or the scope, and
    // gateThresholdAt holds the value in range.
    if (dragging)
        dragThresholdTo (e.position.y);
}

void GateCard::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
    // The threshold is painted with the dragging state, so its end needs a redraw.
    repaint (plotArea.toNearestInt());
}

void GateCard::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (hitsThreshold (e.position))
        thresholdKnob.setValue (defaultThresholdDb);
}

} // namespace kolvaray::ui
