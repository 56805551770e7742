/*
 * Shows a clipper slot as a transfer plot, a scrolling signal strip and two meters, and lets the
 * ceiling be dragged on the strip. A timer tick pulls tap columns: one by one they become strip
 * columns, and the pulled levels then move the meters, the live dot and the peak tick. Painting
 * reads that state and computes the curve afresh from the slot's settings. The areas made in
 * resized are shared by painting, hit tests, tips and repaints, so a change to the layout moves
 * all of them together. Without a valid slot state, default settings are drawn.
 */
#include "ui/cards/dynamics/ClipCard.h"

#include "dsp/modules/DynamicsBlocks.h"

#include <algorithm>
#include <cmath>

namespace kolvaray::ui
{

namespace
{
    const juce::Colour dimGrey{0xFF949DAB};
    const juce::Colour valueWhite{0xFFF2F4F7};

    // The lower end of both transfer axes. The input axis ends at 0 dB, so -inputLoDb also serves
    // as its 48 dB span.
    constexpr float inputLoDb = -48.0f;
    constexpr float outputTopDb = 3.0f;
    constexpr float stripTopDb = 12.0f, stripBottomDb = -36.0f;

    float linearOf (float db) noexcept
    {
        return db > -100.0f ? std::pow (10.0f, db / 20.0f) : 0.0f;
    }

    // Takes up to `size` px (never more than is left) off the bottom of the area.
    juce::Rectangle<float> takeBottom (juce::Rectangle<float>& area, float size) noexcept
    {
        return area.removeFromBottom (std::clamp (size, 0.0f, area.getHeight()));
    }
} // namespace

ClipSettings clipSettingsFor (const SlotRecord& record) noexcept
{
    // Filled by position: input, ceiling and knee must stay in the order of the struct's members.
    return {record.params[ClipDsp::inputParam], record.params[ClipDsp::ceilingParam],
            record.params[ClipDsp::kneeParam]};
}

float clipCurveDb (const ClipSettings& settings, float inputDb) noexcept
{
    // The INPUT gain is added in dB before the conversion: -12 dB with 6 dB of INPUT reaches the
    // clipper at -6 dB, about 0.5 linear. Changing INPUT therefore shifts the curve sideways and
    // leaves the ceiling where it is.
    const auto y = softKneeClip (linearOf (inputDb + settings.inputDb), linearOf (settings.ceilingDb), settings.knee);
    // Zero output takes the -90 dB floor directly and never reaches the logarithm.
    return y > 0.0f ? std::max (20.0f * std::log10 (y), -90.0f) : -90.0f;
}

// Cuts the areas off step by step and limits the sizes to what is left, so a very small display
// gives empty areas and not negative ones.
ClipLayout clipLayout (juce::Rectangle<float> display) noexcept
{
    ClipLayout l;
    const auto x = display.getX(), y = display.getY(), w = display.getWidth(), h = display.getHeight();
    const auto headerHeight = std::min (h, 18.0f);
    l.header = {x, y, w, headerHeight};
    l.plot = {x, y + headerHeight, w, h - headerHeight};

    const auto x0 = x + 8.0f, iw = std::max (w - 16.0f, 0.0f);
    const auto y0 = l.plot.getY() + 6.0f, ih = std::max (l.plot.getHeight() - 12.0f, 0.0f);

    // The right edge of what is still free. Meters and gaps are taken from right to left, the
    // calls with an unused result being the gaps. At a width of 400, right goes from 392 to 322,
    // which leaves 314 px for the plot and the strip.
    auto right = x0 + iw;
    l.outMeter = takeFromRight (right, x0, 24.0f, y0, ih);
    takeFromRight (right, x0, 12.0f, y0, ih);
    l.inMeter = takeFromRight (right, x0, 24.0f, y0, ih);
    takeFromRight (right, x0, 10.0f, y0, ih);

    juce::Rectangle<float> left (x0, y0, right - x0, ih);
    // The strip gets 35 % of the inner height, at most 64 px. With 270 px that is 64, and after
    // the title, gap and axis rows 171 px remain for the transfer plot.
    l.scope = takeBottom (left, std::min ({0.35f * ih, 64.0f, ih}));
    l.scopeTitle = takeBottom (left, 18.0f);
    takeBottom (left, 4.0f);
    l.transferAxis = takeBottom (left, 13.0f);

    l.transferScale = left.removeFromLeft (std::min (28.0f, left.getWidth()));
    left.removeFromLeft (std::min (4.0f, left.getWidth()));
    l.transfer = left;

    // Needs the finished transfer area: the strip takes over its left edge and width so that the
    // two line up.
    l.scope = l.scope.withX (l.transfer.getX()).withWidth (std::max (l.transfer.getWidth(), 0.0f));
    // 28 px of scale and a 4 px gap, the same columns that the transfer scale uses above.
    l.scopeScale = {l.transfer.getX() - 32.0f, l.scope.getY(), 28.0f, l.scope.getHeight()};
    return l;
}

DbAxis clipOutputAxis (juce::Rectangle<float> transfer) noexcept
{
    return {outputTopDb, inputLoDb, transfer.getY(), transfer.getBottom(), 0.0f, 0.0f};
}

float clipInputX (juce::Rectangle<float> transfer, float inputDb) noexcept
{
    // -12 dB is 36 of the 48 dB, so it lies at 75 % of the width; levels beyond the ends stay on
    // the edges.
    return transfer.getX() + transfer.getWidth() * std::clamp ((inputDb - inputLoDb) / -inputLoDb, 0.0f, 1.0f);
}

DbAxis clipStripAxis (juce::Rectangle<float> strip) noexcept
{
    return {stripTopDb, stripBottomDb, strip.getY(), strip.getBottom(), 0.0f, 0.0f};
}

int clipStripRow (float db, int height) noexcept
{
    // 0 dB in a strip 64 px high is 12 / 48 = 0.25, row 16. The result runs from 0 to height
    // inclusive, so at the bottom it is one past the last pixel row.
    const auto f = std::clamp ((stripTopDb - db) / (stripTopDb - stripBottomDb), 0.0f, 1.0f);
    // The clamp lets a NaN through; it is sent to the bottom because converting it to a row number
    // would be meaningless.
    return (int) std::lround ((float) height * (std::isnan (f) ? 1.0f : f));
}

juce::String clipPeakText (float peakDb)
{
    // Rounds to whole dB, in the default rounding mode with halves going to the even number: -2.5
    // reads -2.
    return "PEAK " + juce::String ((int) std::nearbyint (peakDb));
}

juce::Rectangle<float> clipPeakLabelArea (juce::Rectangle<float> transfer, const ClipSettings& settings, float peakDb,
                                          float inputDotDb)
{
    // The dot rests at -48 dB, so up to -47 counts as no signal. paintTransfer hides the dot and
    // the tick with the same test; keep the two equal or the label could appear without its tick.
    // The negated form also rejects NaN.
    if (!(inputDotDb > -47.0f))
        return {};

    const auto width = labelFont().getStringWidthFloat (clipPeakText (peakDb)) + 2.0f;
    const auto tick = clipInputX (transfer, peakDb);
    // The label prefers the left of the tick. With a 50 px label and the tick 40 px into the plot
    // it would start at -16, so it moves to 46, right of the tick. If it does not fit there
    // either, there is no label.
    auto x = tick - 6.0f - width;

    if (x < transfer.getX() + 3.0f)
        x = tick + 6.0f;

    if (x + width > transfer.getRight() - 2.0f)
        return {};

    // The label sits in the plot's bottom corner; the curve must not run through it.
    for (auto sx = x; sx <= x + width; sx += 2.0f)
    {
        // The inverse of clipInputX: it turns a pixel back into an input level to find the curve's
        // height there. The lower limit on the width prevents a division by zero.
        const auto in = inputLoDb + -inputLoDb * (sx - transfer.getX()) / std::max (transfer.getWidth(), 0.001f);
        const auto out = clipCurveDb (settings, in);
        const auto y = transfer.getY() +
                       transfer.getHeight() * std::clamp ((outputTopDb - out) / (outputTopDb - inputLoDb), 0.0f, 1.0f);

        // The label's top is 16 px above the bottom, which leaves the curve 3 px of clearance.
        if (y > transfer.getBottom() - 19.0f)
            return {};
    }

    return {x, transfer.getBottom() - 16.0f, width, 11.0f};
}

ClipCard::ClipCard (const Palette* p, LiveSource source, juce::String slot)
    : DynTapCard (p, std::move (source), std::move (slot)), inputKnob (p), ceilingKnob (p), kneeKnob (p), mixKnob (p),
      marker (ceilingKnob, {0.1f, -24.0f, 0.0f, defaultCeilingDb})
{
    inputKnob.setup ("INPUT", paramIdentifier ("Input"), 0.0f, 36.0f, 0.0f, 1.0f, " dB", 1);
    ceilingKnob.setup ("CEILING", paramIdentifier ("Ceil"), -24.0f, 0.0f, -0.3f, 1.0f, " dB", 1);
    kneeKnob.setup ("KNEE", paramIdentifier ("Knee"), 0.0f, 1.0f, 0.35f, 1.0f, "", 1);
    mixKnob.setup ("MIX", paramIdentifier ("Mix"), 0.0f, 1.0f, 1.0f, 1.0f, "", 1);
    kneeKnob.textFromValue = percentText;
    mixKnob.textFromValue = percentText;

    for (auto* knob : {&inputKnob, &ceilingKnob, &kneeKnob, &mixKnob})
        addAndMakeVisible (knob);

    // The curve and the ceiling line follow the knobs.
    for (auto* knob : {&kneeKnob, &ceilingKnob, &inputKnob})
        knob->onChange = [this] { repaint (layout.plot.getSmallestIntegerContainer()); };

    startLiveTimer();
}

ClipCard::~ClipCard() = default;

void ClipCard::setSlotState (juce::ValueTree channel)
{
    // A ValueTree is a handle to shared data, so the card and its four knobs work on the same slot
    // and see each other's changes.
    slotState = std::move (channel);

    for (auto* knob : {&inputKnob, &ceilingKnob, &kneeKnob, &mixKnob})
        knob->setState (slotState);

    repaint();
}

float ClipCard::clipOutputDb (float inputDb) const
{
    return clipCurveDb (clipSettingsFor (currentSlotRecord()), inputDb);
}

float ClipCard::ceilingDb() const
{
    return slotState.isValid() ? currentSlotRecord().params[ClipDsp::ceilingParam] : defaultCeilingDb;
}

juce::Rectangle<float> ClipCard::ceilingChipArea() const noexcept
{
    const auto& title = layout.scopeTitle;
    return {title.getRight() - 118.0f, title.getY(), 118.0f, title.getHeight()};
}

ClipCard::Chip ClipCard::ceilingChip() const
{
    return {juce::String (ceilingDb(), 1), marker.state.isActive()};
}

void ClipCard::resized()
{
    auto area = getLocalBounds();
    layoutKnobGrid (area, std::vector<juce::Component*>{&inputKnob, &ceilingKnob, &kneeKnob, &mixKnob}, 0, 0);
    layout = clipLayout (area.toFloat());

    // At least 1 x 1, because the strip can be empty in a small card and an image needs some size.
    scope.setSize (std::max (1, (int) layout.scope.getWidth()), std::max (1, (int) layout.scope.getHeight()));
    // Uses the image's width and so has to follow setSize. About 1000 frames are spread over the
    // strip: 250 px gives 4 frames a column, and above 1000 px it stays at 1.
    framesPerColumn = std::max (999.99994f / (float) std::max (1, scope.image.getWidth()), 1.0f);
    // The traces work in pixel rows, which mean other levels once the height has changed, so they
    // must not be joined across a resize.
    traces.restart();
}

void ClipCard::paintTransfer (juce::Graphics& g, const ClipSettings& settings)
{
    const auto& t = layout.transfer;
    const auto axis = clipOutputAxis (t);

    drawDbGridLines (g, t.getX(), t.getRight(), axis, 6.0f, 12.0f);
    drawLinearGridX (g, t, inputLoDb, 0.0f, 6.0f, 12.0f);
    drawDbScaleLabels (g, layout.transferScale, axis, 6.0f, dimGrey, juce::Justification::right, 13.0f, {});
    drawLinearXLabels (g, layout.transferAxis, t, inputLoDb, 0.0f, 12.0f, true);

    // The output axis goes up to +3 dB, so the line ends a little below the plot's top right
    // corner.
    drawUnityLine (g, {clipInputX (t, inputLoDb), dbToPixel (axis, inputLoDb)},
                   {clipInputX (t, 0.0f), dbToPixel (axis, 0.0f)});

    juce::Path curve;

    // 161 points, 0.3 dB apart at any plot width.
    for (int i = 0; i <= 160; ++i)
    {
        const auto in = inputLoDb + -inputLoDb * (float) i / 160.0f;
        const juce::Point<float> point (clipInputX (t, in), dbToPixel (axis, clipCurveDb (settings, in)));

        if (i == 0)
            curve.startNewSubPath (point);
        else
            curve.lineTo (point);
    }

    const auto colour = curveColour (palette);
    strokeTransferCurve (g, curve, colour);

    if (!(inputDotDb > -47.0f))
        return;

    // The dot's height is computed from the curve and not from the measured output, so it sits on
    // the line even while the output differs, for instance through MIX.
    drawTransferDot (g, {clipInputX (t, inputDotDb), dbToPixel (axis, clipCurveDb (settings, inputDotDb))},
                     t.getBottom(), colour, inputDotDb > 0.0f);

    g.setColour (valueWhite);
    // 2 px wide and centred on the peak. It stands at the plot's bottom because it marks an input
    // level only.
    g.fillRect (clipInputX (t, peakDb) - 1.0f, t.getBottom() - 5.0f, 2.0f, 5.0f);

    if (const auto r = clipPeakLabelArea (t, settings, peakDb, inputDotDb); !r.isEmpty())
        drawSmallText (g, {r.getX(), r.getY() - 1.5f, r.getWidth(), r.getHeight() + 3.0f}, clipPeakText (peakDb),
                       juce::Justification::centred, dimGrey);
}

void ClipCard::paintScopeStrip (juce::Graphics& g, float ceiling)
{
    const auto& s = layout.scope;
    const auto axis = stripAxis();

    // Back to front: the plate and grid lie under the signal, and the ceiling line comes last so
    // that the signal cannot cover it.
    drawCachedPlate (scopePlate, g, s, 3.0f);
    drawDbGridLines (g, s.getX(), s.getRight(), axis, 12.0f, 12.0f);
    scope.draw (g, s);
    drawDbScaleLabels (g, layout.scopeScale, axis, 12.0f, dimGrey, juce::Justification::right, 12.0f, {});
    drawMarkerLine (marker.state, g, s, dbToPixel (axis, ceiling));
}

void ClipCard::paint (juce::Graphics& g)
{
    const auto& l = layout;
    const auto settings = slotState.isValid() ? clipSettingsFor (currentSlotRecord()) : ClipSettings{};
    const auto ceiling = ceilingDb();

    drawSmallText (g, l.header, "TRANSFER", juce::Justification::centredLeft, dimGrey);
    drawCachedPlate (plotPlate, g, l.plot, 6.0f);
    paintTransfer (g, settings);
    paintScopeStrip (g, ceiling);

    drawSmallText (g,
                   {l.scope.getX(), l.scopeTitle.getY(), std::max (l.scopeTitle.getRight() - l.scope.getX(), 0.0f),
                    l.scopeTitle.getHeight()},
                   "SIGNAL AT THE CLIPPER", juce::Justification::centredLeft, dimGrey);
    const auto chip = ceilingChip();
    drawPlotFrame (g, ceilingChipArea(), "CEILING", chip.text, valueWhite, chip.highlighted);

    // The caption is placed by its right end, 6 px past the IN meter, and grows to the left with
    // the font. The extra 2 px leave room for the text after rounding up.
    const auto afterWidth = std::ceil (labelFont().getStringWidthFloat ("AFTER INPUT")) + 2.0f;
    drawSmallText (g, {l.inMeter.getRight() + 6.0f - afterWidth, l.header.getY(), afterWidth, l.header.getHeight()},
                   "AFTER INPUT", juce::Justification::centredLeft, dimGrey);

    drawMeterColumn (g, l.inMeter, inMeter, 12.0f, "IN", valueWhite, true);
    drawMeterColumn (g, l.outMeter, outMeter, 3.0f, "OUT", valueWhite, true);

    paintPassThroughNote (g, l.plot);
}

void ClipCard::pushScopeColumn (const TapColumn& column)
{
    const auto height = scope.image.getHeight();
    // The louder of the two output channels stands for the output, as it does for the OUT meter.
    const auto rows = traces.push (
        clipStripRow (levelDb (column[DynTap::inputPeakLane]), height),
        clipStripRow (levelDb (std::max (column[DynTap::outputPeakLeftLane], column[DynTap::outputPeakRightLane])),
                      height),
        0);

    ScopeSpans spans;
    // The ceiling's row goes into the column as it is pushed. Columns already in the image keep
    // the ceiling of their own time, so moving it does not recolour the past.
    addLevelSpans (spans, rows, height, clipStripRow (columnCeilingDb, height));
    scope.pushColumn (spans);
}

void ClipCard::timerCallback()
{
    if (const auto now = beginTick())
        tickAt (*now);
}

// The clock is a parameter, so falls and holds depend on the times passed in and not on how
// regularly the timer fires.
void ClipCard::tickAt (double nowMs)
{

    // Must be set before pullTap, whose callback reads it for the columns. One value serves the
    // whole tick, however many columns arrive.
    columnCeilingDb = ceilingDb();
    const auto frames = pullTap ([this] (const TapColumn& column) { pushScopeColumn (column); });
    const auto input = slotState.isValid() ? currentSlotRecord().params[ClipDsp::inputParam] : 0.0f;
    const auto inDb = levelDb (pulled[DynTap::inputPeakLane]);

    if (frames >= 1)
    {
        inMeter.update (inDb, nowMs);
        outMeter.update (levelDb (std::max (pulled[DynTap::outputPeakLeftLane], pulled[DynTap::outputPeakRightLane])),
                         nowMs);
    }
    else
    {
        // With no new frames the meters are still updated, at a level of -90 dB, so they do not
        // stay at the last signal.
        inMeter.update (-90.0f, nowMs);
        outMeter.update (-90.0f, nowMs);
    }

    // The curve, the dot and the PEAK tick are before the INPUT gain.
    const auto pre = inDb - input;
    // The first tick has no predecessor and gets 0 seconds, so nothing falls yet. Later the dot
    // loses 30 dB a second, 1.2 dB over a 40 ms tick.
    const auto elapsed = lastTickMs >= 0.0 ? (float) (nowMs - lastTickMs) / 1000.0f : 0.0f;
    inputDotDb -= 30.0f * elapsed;

    // Compared after the fall: a louder input lifts the dot at once, and a quieter one lets it
    // sink at the fixed rate.
    if (frames >= 1 && pre >= inputDotDb)
        inputDotDb = pre;

    inputDotDb = std::max (inputDotDb, -48.0f);
    lastTickMs = nowMs;

    // A higher level moves the peak at once and restarts the 2 second hold; an equal one does not.
    // After the hold the peak falls 20 dB a second, 0.8 dB over a 40 ms tick, but never below the
    // dot.
    if (frames >= 1 && pre > peakDb)
    {
        peakDb = pre;
        peakTimeMs = nowMs;
    }
    else if (nowMs - peakTimeMs > 2000.0)
    {
        peakDb = std::max (peakDb - 20.0f * elapsed, inputDotDb);
    }

    if (frames < 1)
        ++idleTicks;

    // Painting pauses only when no frames came, more than 40 idle ticks have passed and the IN
    // meter has reached its floor, so the last fall is still seen. The strip and both meters lie
    // inside the plot area, so this one repaint covers them.
    if (!(frames < 1 && idleTicks > 40 && !(inMeter.shownDb > inMeter.floorDb)))
        repaint (layout.plot.getSmallestIntegerContainer());
}

bool ClipCard::isOverCeiling (juce::Point<float> p) const
{
    // Without a slot this is false, which also turns off hover, press, double-click and the
    // ceiling tip, as they all ask here first.
    return slotState.isValid() && hitMarkerLine (stripAxis(), ceilingDb(), p, layout.scope, 6.0f);
}

void ClipCard::setCeilingHot (bool hot)
{
    // Mouse moves arrive constantly; the cursor and the repaint are touched only when hover
    // returns true.
    if (marker.hover (hot))
    {
        setMouseCursor (hot ? juce::MouseCursor::UpDownResizeCursor : juce::MouseCursor::NormalCursor);
        // The CEILING readout lights with the line.
        repaint (layout.scope.getUnion (layout.scopeTitle).getSmallestIntegerContainer());
    }
}

void ClipCard::mouseMove (const juce::MouseEvent& e)
{
    setCeilingHot (isOverCeiling (e.position));
}

void ClipCard::mouseExit (const juce::MouseEvent&)
{
    setCeilingHot (false);
}

void ClipCard::mouseDown (const juce::MouseEvent& e)
{
    if (marker.press (isOverCeiling (e.position), stripAxis(), e.position.y))
        repaint (layout.plot.getSmallestIntegerContainer());
}

void ClipCard::mouseDrag (const juce::MouseEvent& e)
{
    // No hit test here: the pointer may leave the line, or the strip, and the drag carries on.
    marker.drag (stripAxis(), e.position.y);
}

void ClipCard::mouseUp (const juce::MouseEvent&)
{
    marker.release();
    // The line and its readout are drawn from the marker's state, so they are repainted after the
    // release has changed it.
    repaint (layout.plot.getSmallestIntegerContainer());
}

void ClipCard::mouseDoubleClick (const juce::MouseEvent& e)
{
    marker.doubleClick (isOverCeiling (e.position));
}

juce::String ClipCard::tipTextAt (juce::Point<float> point)
{
    // Asked first because the line lies inside the strip, whose own tip would otherwise win.
    if (isOverCeiling (point))
        return "CEILING: drag up and down to set it (double-click for -0.3 dB).";

    if (layout.inMeter.contains (point))
        return "IN: the level AFTER the INPUT knob (the transfer curve and the PEAK tick are before it). Holds 2 "
               "seconds.";

    if (layout.transfer.contains (point))
        return "The clipper's transfer curve in dBFS. INPUT slides the curve left; the dot is the level right now, "
               "the PEAK tick its highest in the last 2 seconds.";

    if (layout.scope.contains (point))
        return "The signal at the clipper over the last 4 seconds. Red is the part of the input that went over the "
               "CEILING.";

    return {};
}

std::vector<juce::Rectangle<float>> ClipCard::resetAreas()
{
    return {layout.header, layout.scopeTitle};
}

juce::Rectangle<float> ClipCard::mainPlotArea()
{
    return layout.plot;
}

std::vector<juce::Rectangle<float>> ClipCard::plotAreas()
{
    // The inner areas with the curve and the signal, while mainPlotArea gives the whole plate
    // around them, scales and meters included.
    return {layout.transfer, layout.scope};
}

} // namespace kolvaray::ui
