/*
 * Turns a slot's settings into a static compressor curve, lays out the card and draws it from live
 * levels. Two flows meet in paint(): settings, read from the slot record on each call, and levels,
 * which tickAt() pulls into the scope, the reduction meter and the falling input dot. A dragged
 * threshold goes from the mouse handlers through marker to thresholdKnob, while the plots read it
 * from the record. Painting and hit tests share layout, which resized() fills, so a change to
 * compLayout() moves both.
 */
#include "ui/cards/dynamics/CompCard.h"

#include "engine/model/ModuleKinds.h"

#include <algorithm>
#include <cmath>

namespace kolvaray::ui
{

namespace
{
    const juce::Colour dimGrey{0xFF949DAB};
    const juce::Colour reductionGrey{0xFF9B9B9B};

    using enum CompDsp::Param;

    // Serves as the selector's position, its default and the mode value in the record, so it must
    // stay in step with the segment order given to modeSelector.setup() and with the cases in
    // compCurveFor().
    constexpr int glueMode = 1;
    // Ascending, and indexed by glueRatioIndex(), whose limits of 3 and 7 lie midway between
    // neighbours; another ratio here needs another limit there.
    constexpr float glueRatios[] = {2.0f, 4.0f, 10.0f};
} // namespace

// GLUE snaps the stored ratio to a step, and mode 2 ignores it for a fixed 3:1, so there the ratio
// knob leaves the curve as it is.
CompCurve compCurveFor (const SlotRecord& record) noexcept
{
    CompCurve curve;
    curve.threshold = record.params[thresholdParam];
    curve.makeup = record.params[makeupParam];
    const auto stored = record.params[ratioParam];

    switch ((int) record.params[modeParam])
    {
        case 0:
            curve.knee = 2.0f;
            curve.ratio = std::max (stored, 1.0f);
            break;
        case glueMode:
            curve.knee = 10.0f;
            curve.ratio = glueRatios[glueRatioIndex (stored)];
            break;
        case 2:
            curve.knee = 16.0f;
            curve.ratio = 3.0f;
            break;
        // Mode values outside 0 to 2 end up here and keep the stored ratio with the widest knee.
        default:
            curve.knee = 16.0f;
            curve.ratio = std::max (stored, 1.0f);
            break;
    }

    return curve;
}

// Works in dB in three parts: unity below the knee, a quadratic inside it, a straight line above.
// With threshold -18, ratio 4, knee 10 and no makeup, -30 stays -30, -6 is 12 over and becomes
// -15, and -18 sits mid-knee and becomes about -18.9.
float compTransferDb (const CompCurve& curve, float inputDb) noexcept
{
    const auto ratio = std::max (curve.ratio, 1.0f);
    const auto knee = curve.knee;
    const auto over = inputDb - curve.threshold;
    // The share of each dB over the threshold that is taken off: 0.75 at 4:1, 0 at 1:1.
    const auto slope = 1.0f - 1.0f / ratio;

    // The quadratic meets both straight parts without a step: 5 dB over with a 10 dB knee at 4:1
    // it takes off 100 * 0.75 / 20 = 3.75 dB, the same as slope * over. Testing knee > 0 first
    // keeps a hard knee away from the division.
    if (knee > 0.0f && over > -knee * 0.5f && over < knee * 0.5f)
        return inputDb - (over + knee * 0.5f) * (over + knee * 0.5f) * slope / (2.0f * knee) + curve.makeup;

    if (over > 0.0f)
        return inputDb - slope * over + curve.makeup;

    return inputDb + curve.makeup;
}

// Picks the nearest step, with ties going up: 2.9 gives 0, 3 gives 1, 7 gives 2. The result is a
// valid index into glueRatios for any input.
int glueRatioIndex (float ratio) noexcept
{
    return ratio < 3.0f ? 0 : ratio < 7.0f ? 1 : 2;
}

// Shows the snapped ratio rather than the given one, so 5.0 reads "4:1".
juce::String glueRatioText (float ratio)
{
    return juce::String ((int) glueRatios[glueRatioIndex (ratio)]) + ":1";
}

// Fixed-width columns are cut from the right edge inwards and the scope takes what is left. For a
// display 600 wide the transfer plot gets 158.4 and the scope 299.6. The min and max calls keep
// sizes from going negative when the card is very small.
CompLayout compLayout (juce::Rectangle<float> display) noexcept
{
    CompLayout l;
    const auto x = display.getX(), y = display.getY(), w = display.getWidth(), h = display.getHeight();
    const auto headerHeight = std::min (h, 18.0f);
    l.header = {x, y, w, headerHeight};
    l.plot = {x, y + headerHeight, w, h - headerHeight};

    const auto ix = x + 8.0f, iw = std::max (w - 16.0f, 0.0f);
    const auto iy = l.plot.getY() + 6.0f, ih = std::max (l.plot.getHeight() - 12.0f, 0.0f);
    const auto labelRow = std::min (ih, 16.0f);
    const auto topGap = std::min (ih - labelRow, 16.0f);
    const auto top = iy + topGap;
    const auto height = std::max (ih - labelRow - topGap, 0.0f);

    l.grScale = {ix, top, std::min (iw, 28.0f), height};

    auto right = ix + iw;
    const auto left = l.grScale.getRight();
    l.grMeter = takeFromRight (right, left, 12.0f, top, height);
    // The returned rectangle is dropped on purpose: the call only moves right, which leaves a 16
    // px gap between the transfer plot and the meter.
    takeFromRight (right, left, 16.0f, top, height);
    // The 28, 12 and 16 repeat the widths of the reduction scale, the meter and the gap, so they
    // have to change together.
    const auto avail = std::max (iw - 28.0f - 12.0f - 16.0f, 0.0f);
    l.transfer = takeFromRight (right, left, std::min (avail, std::clamp (0.3f * avail, 100.0f, 220.0f)), top, height);
    l.thresholdTag = takeFromRight (right, left, 38.0f, top, height);
    l.levelScale = takeFromRight (right, left, 28.0f, top, height);

    const auto gap = std::min (4.0f, std::max (right - left, 0.0f));
    l.scope = {left + gap, top, std::max (right - left - gap, 0.0f), height};
    l.transferAxis = {l.transfer.getX(), l.scope.getBottom() + 2.0f, l.transfer.getWidth(), 13.0f};
    return l;
}

// The marker's rule repeats thresholdKnob's range and default (-60 to 0, -18) and adds a 0.5 dB
// step for dragging the line. Change the rule and the knob's setup together.
CompCard::CompCard (const Palette* p, LiveSource source, juce::String slot)
    : DynTapCard (p, std::move (source), std::move (slot)), modeSelector (p), thresholdKnob (p), ratioKnob (p),
      attackKnob (p), releaseKnob (p), makeupKnob (p), mixKnob (p), marker (thresholdKnob, {0.5f, -60.0f, 0.0f, -18.0f})
{
    modeSelector.setup (paramIdentifier ("Mode"), {"DRUM", "GLUE", "VOCAL"}, glueMode);
    thresholdKnob.setup ("THRESH", paramIdentifier ("Thr"), -60.0f, 0.0f, -18.0f, 1.0f, " dB", 1);
    ratioKnob.setup ("RATIO", paramIdentifier ("Ratio"), 1.0f, 20.0f, 4.0f, 0.5f, ":1", 1);
    attackKnob.setup ("ATTACK", paramIdentifier ("Atk"), 0.1f, 100.0f, 10.0f, 0.4f, " ms", 1);
    releaseKnob.setup ("RELEASE", paramIdentifier ("Rel"), 10.0f, 1000.0f, 150.0f, 0.4f, " ms", 0);
    makeupKnob.setup ("MAKEUP", paramIdentifier ("Makeup"), 0.0f, 24.0f, 0.0f, 1.0f, " dB", 1);
    mixKnob.setup ("MIX", paramIdentifier ("Mix"), 0.0f, 1.0f, 1.0f, 1.0f, "", 1);
    mixKnob.textFromValue = percentText;

    addAndMakeVisible (modeSelector);

    for (auto* knob : knobs())
        addAndMakeVisible (knob);

    modeSelector.onChange = [this] { applyMode(); };

    // The curve and the threshold line follow the knobs.
    for (auto* knob : {&makeupKnob, &ratioKnob, &thresholdKnob})
        knob->onChange = [this] { repaint (layout.plot.getSmallestIntegerContainer()); };

    startLiveTimer();
}

CompCard::~CompCard() = default;

std::vector<Knob*> CompCard::knobs()
{
    return {&thresholdKnob, &ratioKnob, &attackKnob, &releaseKnob, &makeupKnob, &mixKnob};
}

// The selector gets the new tree before applyMode(), which reads its index to decide how the ratio
// knob behaves.
void CompCard::setSlotState (juce::ValueTree channel)
{
    slotState = std::move (channel);
    modeSelector.setState (slotState);

    for (auto* knob : knobs())
        knob->setState (slotState);

    applyMode();
}

// Runs on a selector change, on a new tree and from tickAt(). Storing lastMode is what stops the
// tick from applying the same mode again.
void CompCard::applyMode()
{
    lastMode = modeSelector.getIndex();
    updateKnobRelevance (currentSlotRecord(), knobs());

    if (lastMode == glueMode)
    {
        ratioKnob.setDiscreteValues ({glueRatios[0], glueRatios[1], glueRatios[2]}, glueRatioIndex);
        ratioKnob.textFromValue = glueRatioText;
    }
    else
    {
        // Undoes the GLUE setup; otherwise the knob would keep its three steps and snapped text in
        // modes that take ratios in between.
        ratioKnob.clearDiscreteValues();
        ratioKnob.textFromValue = nullptr;
    }

    ratioKnob.repaint();
    repaint();
}

CompCurve CompCard::curveParams() const
{
    return compCurveFor (currentSlotRecord());
}

void CompCard::resized()
{
    auto area = getLocalBounds();
    layoutKnobGrid (area, knobs(), 0, 0);

    const auto selectorHeight = std::min (area.getHeight(), 26);
    modeSelector.setBounds (area.getX(), area.getY(), std::min (area.getWidth(), 260), selectorHeight);
    const auto gap = std::min (area.getHeight() - selectorHeight, 8);
    layout = compLayout (area.withTrimmedTop (selectorHeight + gap).toFloat());

    scope.setSize (std::max (1, (int) layout.scope.getWidth()), std::max (1, (int) layout.scope.getHeight()));
    // Spreads about 1000 tap frames over the strip: 500 columns take 2 frames each. Strips wider
    // than that stay at one frame per column and so cover more frames.
    framesPerColumn = std::max (999.99994f / (float) std::max (1, scope.image.getWidth()), 1.0f);
    // Rows kept from the old height would join the next column to the wrong place.
    traces.restart();
}

// Uses the vertical axis turned on its side, so both directions bend alike and equal input and
// output fall on a straight diagonal.
float CompCard::inputX (float db) const noexcept
{
    return layout.transfer.getX() + (1.0f - axisFraction (levelAxis(), db)) * layout.transfer.getWidth();
}

// Samples the curve at 121 points, 0.5 dB apart, which is close enough for the knee and the bent
// axis to look smooth.
void CompCard::paintTransfer (juce::Graphics& g)
{
    const auto p = curveParams();
    const auto axis = levelAxis();
    const auto pointOf = [&] (float in) { return juce::Point<float> (inputX (in), dbToPixel (axis, in)); };

    drawUnityLine (g, pointOf (levelFloorDb), pointOf (0.0f));

    juce::Path curve;

    for (int i = 0; i <= 120; ++i)
    {
        const auto in = levelFloorDb + 60.0f * (float) i / 120.0f;
        const juce::Point<float> point (inputX (in), dbToPixel (axis, compTransferDb (p, in)));

        if (i == 0)
            curve.startNewSubPath (point);
        else
            curve.lineTo (point);
    }

    const auto colour = curveColour (palette);
    strokeTransferCurve (g, curve, colour);

    // tickAt() rests the dot at -60 dB, so this test hides it in silence. Above 0 dB it stays at
    // the right edge and is drawn hot instead.
    if (inputDotDb > -59.0f)
    {
        const auto c = std::min (inputDotDb, 0.0f);
        drawTransferDot (g, {inputX (c), dbToPixel (axis, compTransferDb (p, c))}, layout.transfer.getBottom(), colour,
                         inputDotDb > 0.0f);
    }
}

void CompCard::paint (juce::Graphics& g)
{
    const auto& l = layout;
    const auto axis = levelAxis();

    drawSmallText (g, l.header, "LEVEL  /  GAIN REDUCTION", juce::Justification::centredLeft, dimGrey);
    drawSmallText (g,
                   {l.transfer.getX(), l.header.getY(), std::max (l.header.getRight() - l.transfer.getX(), 0.0f),
                    l.header.getHeight()},
                   "TRANSFER  IN / OUT dB", juce::Justification::centredLeft, dimGrey);
    drawCachedPlate (plotPlate, g, l.plot, 6.0f);

    drawDbGridLines (g, l.scope.getX(), l.scope.getRight(), axis, 6.0f, 12.0f);
    drawDbGridLines (g, l.transfer.getX(), l.transfer.getRight(), axis, 6.0f, 12.0f);

    if (l.transfer.getHeight() > 0.0f)
        for (auto v = std::ceil (levelFloorDb / 6.0f) * 6.0f; v <= 0.01f; v += 6.0f)
        {
            const bool major = std::abs (std::fmod (v, 12.0f)) < 0.01f;
            // The uint8 cast selects the 0 to 255 alpha overload; 0.09 becomes 23 and 0.045
            // becomes 11.
            g.setColour (
                juce::Colours::white.withAlpha ((juce::uint8) std::lround ((major ? 0.09f : 0.045f) * 255.0f)));
            g.fillRect ((float) std::lround (inputX (v)), l.transfer.getY(), 1.0f, l.transfer.getHeight());
        }

    scope.draw (g, l.scope);

    drawDbScaleLabels (g, l.levelScale, axis, 6.0f, dimGrey, juce::Justification::centred, 13.0f, {});
    // Built on the scope's rectangle with the reduction range, so the labels line up with the
    // reduction trace in the scope.
    drawDbScaleLabels (g, l.grScale, curvedLevelAxis (l.scope, -reductionRangeDb), 12.0f, reductionGrey,
                       juce::Justification::right, 13.0f, {});

    paintTransfer (g);

    const auto threshold = currentSlotRecord().params[thresholdParam];
    // One y serves both plots because compLayout() gives the scope and the transfer plot the same
    // top and height.
    const auto y = dbToPixel (axis, threshold);
    drawMarkerLine (marker.state, g, l.scope, y);
    drawMarkerLine (marker.state, g, l.transfer, y);
    drawValueTag (marker.state, g, l.thresholdTag, y, juce::String (threshold));

    drawGainReductionMeter (g, l.grMeter, grMeter, reductionRangeDb);
    drawReductionReadout (g, l.grMeter, l.scope, grMeter.shownDb);
    drawMeterCaption (g, "GR", l.grMeter.getX(), l.grMeter.getRight(), l.scope.getBottom() + 2.0f);
    drawInputAxisLabelsOnAxis (g, l.transferAxis, l.transfer, axis, 12.0f);

    paintPassThroughNote (g, l.plot);
}

// The level range is passed as a positive 60, and reductions under 0.05 dB leave no trace.
void CompCard::pushScopeColumn (const TapColumn& column)
{
    pushReductionColumn (
        scope, traces, column,
        {-levelFloorDb, reductionRangeDb, 0.05f, (int) std::lround (0.6f * (float) scope.image.getHeight())});
}

void CompCard::timerCallback()
{
    if (const auto now = beginTick())
        tickAt (*now);
}

// Order matters: the tap is pulled first, since the meter and the dot read the lanes it fills.
void CompCard::tickAt (double nowMs)
{

    // Catches a mode change that did not come through the selector's onChange.
    if (slotState.isValid() && modeSelector.getIndex() != lastMode)
        applyMode();

    const auto frames = pullTap ([this] (const TapColumn& column) { pushScopeColumn (column); });
    grMeter.update (pulled[DynTap::gainReductionLane], nowMs);

    const auto in = levelDb (pulled[DynTap::inputPeakLane]);

    // The dot falls 30 dB per second by elapsed time, not per tick: a 40 ms tick lowers it 1.2 dB.
    // The first tick has no earlier time and skips this.
    if (lastTickMs >= 0.0)
        inputDotDb -= 30.0f * (float) (nowMs - lastTickMs) / 1000.0f;

    // Rises are immediate, but only with new frames; without them the old peak lane must not hold
    // the dot up.
    if (frames > 0 && in > inputDotDb)
        inputDotDb = in;

    inputDotDb = std::max (inputDotDb, levelFloorDb);
    lastTickMs = nowMs;

    if (frames < 1)
        ++idleTicks;

    // Repainting stops only when this tick brought no frames, idleTicks is past 40 and the meter
    // is back at zero, so a falling meter is still drawn to its end.
    if (!(frames < 1 && idleTicks > 40 && !(grMeter.shownDb > 0.0f)))
        repaint (layout.plot.getSmallestIntegerContainer());
}

// Accepts 6 px either side of the line, from the scope's left edge to the transfer plot's right,
// including the scale and tag between them. Without a tree nothing can be grabbed.
bool CompCard::isOverThreshold (juce::Point<float> p) const
{
    if (!slotState.isValid())
        return false;

    const auto y = dbToPixel (levelAxis(), currentSlotRecord().params[thresholdParam]);
    return std::abs (p.y - y) <= 6.0f && p.x >= layout.scope.getX() && p.x <= layout.transfer.getRight();
}

// Cursor and repaint change only when the hover state flips, not on each mouse move.
void CompCard::setThresholdHot (bool hot)
{
    if (marker.hover (hot))
    {
        setMouseCursor (hot ? juce::MouseCursor::UpDownResizeCursor : juce::MouseCursor::NormalCursor);
        repaint (layout.plot.getSmallestIntegerContainer());
    }
}

void CompCard::mouseMove (const juce::MouseEvent& e)
{
    setThresholdHot (isOverThreshold (e.position));
}

void CompCard::mouseExit (const juce::MouseEvent&)
{
    setThresholdHot (false);
}

void CompCard::mouseDown (const juce::MouseEvent& e)
{
    if (marker.press (isOverThreshold (e.position), levelAxis(), e.position.y))
        repaint (layout.plot.getSmallestIntegerContainer());
}

void CompCard::mouseDrag (const juce::MouseEvent& e)
{
    marker.drag (levelAxis(), e.position.y);
}

void CompCard::mouseUp (const juce::MouseEvent&)
{
    marker.release();
    repaint (layout.plot.getSmallestIntegerContainer());
}

void CompCard::mouseDoubleClick (const juce::MouseEvent& e)
{
    marker.doubleClick (isOverThreshold (e.position));
}

juce::String CompCard::tipTextAt (juce::Point<float> point)
{
    // Tested before the plots, since the line lies inside both and their texts would otherwise
    // win.
    if (isOverThreshold (point))
        return "THRESH: drag up and down to set it (double-click for -18 dB).";

    if (layout.scope.contains (point))
        return "Input (thin line) and output (shaded, bright edge) over the last 4 seconds. The coloured line and "
               "its shading are gain reduction, hanging from the top on its own 0 to 24 dB scale (left).";

    if (layout.transfer.contains (point))
        return "The compressor's transfer curve on the same dB scale. The dot is the level right now.";

    return {};
}

std::vector<juce::Rectangle<float>> CompCard::resetAreas()
{
    return {layout.header};
}

juce::Rectangle<float> CompCard::mainPlotArea()
{
    return layout.plot;
}

} // namespace kolvaray::ui
