/*
 * Shows the level going in and coming out as a scrolling scope, two meter rails and two peak
 * holds, next to the stereo image. On each tick pullTap hands columns to the scope, while the
 * folds over the whole pull feed the meters, the holds and the image; paint then draws what they
 * hold. Scope rows, grid lines, dB labels and rails all take their scale from utilityLevelAxis, so
 * a change of range there moves them together. layoutAreas must size the scope before its columns
 * mean anything, since spans are counted in image rows.
 */
#include "ui/cards/space/UtilityCard.h"

#include "ui/cards/space/SpaceCardKit.h"

#include "ui/toolkit/paint/PaintKit.h"

#include <algorithm>
#include <cmath>

namespace kolvaray::ui
{

namespace
{
    const juce::Colour dimGrey{0xFF949DAB};

    constexpr int idleTickLimit = 40;

    // A peak of 0 or a NaN goes straight to -90 and never reaches the logarithm; very small peaks
    // are clamped to the same value. A peak of 0.5 gives about -6 dB.
    float levelOf (float peak) noexcept
    {
        return peak > 0.0f ? std::max (20.0f * std::log10 (peak), -90.0f) : -90.0f;
    }

    // The scope's rows run from +12 dB at row 0 to -60 dB at the image's height.
    int rowOf (float db, int height) noexcept
    {
        // The axis is asked for edges 0 and 1, which makes its position a fraction of the height.
        // 0 dB lies 12 of 72 dB down, so in an image 120 px high it falls on row 20.
        return juce::roundToInt ((float) height * axisFraction (utilityLevelAxis (0.0f, 1.0f), db));
    }

    // Forgets the rows seen so far, with -1 standing for no row yet. Rows counted in an image of
    // another height would otherwise mix with the new ones and pull the line to a wrong place.
    void restart (SlidingMin& smoother) noexcept
    {
        smoother.position = 0;
        smoother.filled = 0;
        smoother.previous = -1;
        smoother.current = -1;
    }
} // namespace

juce::String formatPan (float value)
{
    const int r = juce::roundToInt (std::abs (value) * 100.0f);

    if (r == 0)
        return "C";

    return juce::String (value < 0.0f ? "L" : "R") + juce::String (r);
}

// The limit is the low end of the MONO BASS knob's range, so it has to move with the range given
// in the constructor.
juce::String monoBassText (float hz)
{
    return hz <= 20.0f ? juce::String ("OFF") : juce::String (juce::roundToInt (hz)) + " Hz";
}

// Reads OFF at the top of the LPF knob's range, whereas the HPF text does so at the bottom of its
// own. Both limits repeat the ranges set in the constructor.
juce::String lowPassText (float hz)
{
    return hz >= 20000.0f ? juce::String ("OFF") : formatHz (hz);
}

juce::String highPassText (float hz)
{
    return hz <= 20.0f ? juce::String ("OFF") : formatHz (hz);
}

DbAxis utilityLevelAxis (float topPx, float bottomPx) noexcept
{
    return {12.0f, -60.0f, topPx, bottomPx, 3.0f, 0.0f};
}

// Each width or height is taken out of what is left, capped by std::min, so a small display
// shrinks boxes to nothing and does not turn them negative. For a display 600 px wide, W is 584,
// the image gets 198, and the scope ends up with 302 after the gaps, rails and labels.
UtilityAreas layoutUtilityAreas (juce::Rectangle<int> display)
{
    UtilityAreas a;
    const int x = display.getX(), y = display.getY(), w = display.getWidth(), h = display.getHeight();

    const int hh = std::min (h, 18);
    a.body = juce::Rectangle<int> (x, y + hh, w, h - hh).toFloat();
    const int X = x + 8, Y = y + hh + 6;
    const int W = std::max (w - 16, 0), H = std::max (h - hh - 12, 0);
    const int s = std::min (H, 24);
    const int H2 = H - s;
    const int Hp = H2 - std::min (H2, 14); // the rails' captions sit in the line under the scope

    const int sw = std::min (W, std::min ((int) (0.34f * (float) W), 214));
    a.image = juce::Rectangle<int> (X + W - sw, Y, sw, Hp + 14).toFloat();

    // Right to left from the image: a gap, the output rail, the input rail, then the scope and its dB labels.
    int v = W - sw;
    v -= std::min (v, 10);
    // Takes the next strip off the right end of the free width v, so the order of the calls is the
    // order on screen from right to left. A call whose result is dropped makes a gap.
    const auto fromRight = [&] (int width)
    {
        const int taken = std::min (v, width);
        v -= taken;
        return juce::Rectangle<int> (X + v, Y, taken, std::max (Hp, 0)).toFloat();
    };

    a.outRail = fromRight (16);
    fromRight (4);
    a.inRail = fromRight (16);
    fromRight (6);
    const int labels = std::min (v, 28);
    a.dbColumn = juce::Rectangle<int> (X, Y, labels, std::max (Hp, 0)).toFloat();
    v -= labels;
    const int gap = std::min (v, 4);
    a.scope = juce::Rectangle<int> (X + labels + gap, Y, v - gap, std::max (Hp, 0)).toFloat();

    const float e = a.scope.getRight();
    a.scopeHeader = {std::min (e, (float) x), (float) y, std::max (e - (float) x, 0.0f), (float) hh};
    a.imageHeader = {a.image.getX(), (float) y, std::max ((float) (x + w) - a.image.getX(), 0.0f), (float) hh};

    const auto inside = panelInside (a.body);
    a.outPeak = inside.readoutAt ((float) (X + W), (float) W, 136.0f);
    // Leaves room for the output readout, 136 px, and a 6 px gap, then ends the input readout
    // there. With W at 584, its right edge is at X + 442.
    const int v2 = W - std::min (W, 136);
    const int v3 = v2 - std::min (v2, 6);
    a.inPeak = inside.readoutAt ((float) (X + v3), (float) v3, 136.0f);
    return a;
}

// Call once per column and in order, as both smoothers advance with each call. Rows count
// downward, so the smallest row in a smoother's window is the loudest level. The louder output
// channel stands for the output.
ScopeSpans utilityColumnSpans (const StereoFold& column, int imageHeight, SlidingMin& inRows, SlidingMin& outRows)
{
    const float inDb = levelOf (column[0]);
    const float outDb = levelOf (std::max (column[1], column[2]));
    const int inRow = inRows.push (rowOf (inDb, imageHeight));
    const int outRow = outRows.push (rowOf (outDb, imageHeight));

    ScopeSpans spans;
    ScopeSpan fill;
    fill.top = outRow;
    fill.bottom = imageHeight;
    fill.fill = 0x529C9C9Cu;
    fill.fillEnd = 0x339C9C9Cu;
    fill.fillRows = imageHeight;
    spans.add (fill);

    // A line on a span's top row, joined to the row the line had in the previous column.
    const auto line = [imageHeight] (int top, juce::uint32 colour, int previousRow)
    {
        ScopeSpan span;
        span.top = top;
        span.bottom = imageHeight;
        span.edge = 1;
        span.edgeColour = colour;
        span.edgeTo = previousRow;
        return span;
    };

    // Both lines go in after the fill, and the output's comes last. Each needs its own smoother's
    // previous row to join up with the column before.
    spans.add (line (inRow, 0x6BB8B8B8u, inRows.previous));
    spans.add (line (outRow, 0xF2D6D6D6u, outRows.previous));
    return spans;
}

UtilityCard::UtilityCard (const Palette* p, LiveSource source, juce::String slot)
    : SpaceTapCard (p, std::move (source), std::move (slot)), gainKnob (p), panKnob (p), monoKnob (p), lpfKnob (p),
      hpfKnob (p), mixKnob (p), invertLeftToggle (p), invertRightToggle (p)
{
    gainKnob.setup ("GAIN", paramIdentifier ("Gain"), -40.0f, 40.0f, 0.0f, 1.0f, " dB", 1);
    panKnob.setup ("PAN", paramIdentifier ("Pan"), -1.0f, 1.0f, 0.0f, 1.0f, {}, 1);
    panKnob.textFromValue = formatPan;
    monoKnob.setup ("MONO BASS", paramIdentifier ("Mono"), 20.0f, 500.0f, 20.0f, 0.4f, " Hz", 0);
    monoKnob.textFromValue = monoBassText;
    monoKnob.useParameterSpec();
    lpfKnob.setup ("LPF", paramIdentifier ("Lpf"), 20.0f, 20000.0f, 20000.0f, 0.18f, {}, 1);
    lpfKnob.textFromValue = lowPassText;
    lpfKnob.useParameterSpec();
    // This knob rests at its upper end, 20 kHz, so its fill is measured from there and grows as
    // the cutoff is turned down.
    lpfKnob.setFillFromEnd (true);
    hpfKnob.setup ("HPF", paramIdentifier ("Hpf"), 20.0f, 20000.0f, 20.0f, 0.18f, {}, 1);
    hpfKnob.textFromValue = highPassText;
    hpfKnob.useParameterSpec();
    mixKnob.setup ("MIX", paramIdentifier ("Mix"), 0.0f, 1.0f, 1.0f, 1.0f, {}, 1);
    mixKnob.textFromValue = percentText;

    invertLeftToggle.setup ("INVERT L", paramIdentifier ("PolL"), false);
    invertRightToggle.setup ("INVERT R", paramIdentifier ("PolR"), false);

    for (auto* k : knobs())
        addAndMakeVisible (*k);
    addAndMakeVisible (invertLeftToggle);
    addAndMakeVisible (invertRightToggle);

    startLiveTimer();
}

UtilityCard::~UtilityCard() = default;

// Needs no watch on the settings, because paint reads none of them; the knobs and toggles get the
// tree themselves.
void UtilityCard::setSlotState (juce::ValueTree tree)
{
    slotState = std::move (tree);

    for (auto* k : knobs())
        k->setState (slotState);
    invertLeftToggle.setState (slotState);
    invertRightToggle.setState (slotState);
    repaint();
}

void UtilityCard::resized()
{
    auto area = getLocalBounds();
    layoutKnobGrid (area, knobs(), 0, 0);

    const int x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const int r = std::min (h, 26);
    const int t = cardToggleWidth ("INVERT L");
    const int left = std::min (w, t);
    invertLeftToggle.setBounds (x, y, left, r);
    // The second toggle gets only the width the first one and the gap leave, so the two never
    // overlap on a narrow card.
    const int rest = w - left;
    const int gap = std::min (rest, 8);
    invertRightToggle.setBounds (x + left + gap, y, std::min (rest - gap, t), r);

    const int below = std::min (h - r, 8);
    layoutAreas ({x, y + r + below, w, h - r - below});
}

void UtilityCard::layoutAreas (juce::Rectangle<int> display)
{
    const auto a = layoutUtilityAreas (display);
    bodyArea = a.body;
    scopePlot = a.scope;
    imageArea = a.image;
    dbColumn = a.dbColumn;
    inRail = a.inRail;
    outRail = a.outRail;
    scopeHeader = a.scopeHeader;
    imageHeader = a.imageHeader;
    inPeakReadout = a.inPeak;
    outPeakReadout = a.outPeak;

    // The size comes first because the column rate below divides by the image's width. 4 s are
    // 1000 frames, so an image 250 px wide takes 4 frames per column; above 1000 px the rate stays
    // at 1. The minimum of 1 px keeps the image from being asked for at zero size.
    levelScope.setSize (std::max (1, (int) scopePlot.getWidth()), std::max (1, (int) scopePlot.getHeight()));
    // 4 s of 4 ms frames across the image.
    framesPerColumn = std::max (1.0f, 999.99994f / (float) std::max (1, levelScope.image.getWidth()));
    restart (inRowSmoother);
    restart (outRowSmoother);
}

// The height is read for each column, so the spans match the image as it is now. Without a valid
// image it is 0.
void UtilityCard::pushScopeColumn (const TapColumn& column)
{
    const int height = levelScope.image.isValid() ? levelScope.image.getHeight() : 0;
    levelScope.pushColumn (utilityColumnSpans (column, height, inRowSmoother, outRowSmoother));
}

void UtilityCard::timerCallback()
{
    if (const auto now = beginTick())
        updateLive (*now);
}

void UtilityCard::updateLive (double nowMs)
{
    const int n = pullTap ([this] (const TapColumn& column) { pushScopeColumn (column); });

    // A tick without frames feeds -90 dB to the meters, which lets them fall back instead of
    // freezing at the last level. The holds below take only measured levels.
    const float inDb = n >= 1 ? levelOf (pulled[0]) : -90.0f;
    const float outDb = n >= 1 ? levelOf (std::max (pulled[1], pulled[2])) : -90.0f;
    inMeter.update (inDb, nowMs);
    outMeter.update (outDb, nowMs);

    if (n > 0)
    {
        inPeakHold = std::max (inPeakHold, inDb);
        outPeakHold = std::max (outPeakHold, outDb);
    }

    const double dt = lastTickMs < 0.0 ? 0.0 : (nowMs - lastTickMs) * 0.001;
    lastTickMs = nowMs;
    // The copy is taken before the update so that a moved figure can be told apart from one that
    // stayed.
    const auto before = stereo;
    updateStereoImage (stereo, pulled, framesRead, dt);
    const bool changed = stereo.heardWidth != before.heardWidth || stereo.correlation != before.correlation ||
                         stereo.balanceDb != before.balanceDb;

    if (n < 1 && !changed)
    {
        ++idleTicks;

        // Quiet for a while with both rails at rest: nothing to draw.
        if (idleTicks > (std::uint32_t) idleTickLimit && !(inMeter.shownDb > inMeter.floorDb) &&
            !(outMeter.shownDb > outMeter.floorDb))
            return;
    }

    repaint (bodyArea.getSmallestIntegerContainer());
}

void UtilityCard::paint (juce::Graphics& g)
{
    drawSmallText (g, scopeHeader, "LEVEL  IN / OUT", juce::Justification::centredLeft, dimGrey);
    drawSmallText (g, scopeHeader, "4 s", juce::Justification::centredRight, dimGrey);
    drawSmallText (g, imageHeader, "STEREO IMAGE", juce::Justification::centredLeft, dimGrey);

    drawCachedPlate (plotPlate, g, bodyArea, 6.0f);

    const auto axis = utilityLevelAxis (scopePlot.getY(), scopePlot.getBottom());
    drawDbGridLines (g, scopePlot.getX(), scopePlot.getRight(), axis, 6.0f, 12.0f);
    levelScope.draw (g, scopePlot);
    drawDbScaleLabels (g, dbColumn, axis, 12.0f, dimGrey, juce::Justification::right, 13.0f, {});

    // The meters are passed by pointer so the loop reads the live ones. Rails and captions are
    // small enough to copy.
    for (const auto& [rail, meter, caption] :
         {std::tuple{inRail, &inMeter, "IN"}, std::tuple{outRail, &outMeter, "OUT"}})
    {
        // The scale is inset 1.5 px at both ends of the rail: a rail from 20 to 120 maps its
        // levels onto 21.5 to 118.5.
        const float top = rail.getY() + 1.5f;
        const auto railAxis = utilityLevelAxis (top, top + std::max (rail.getHeight() - 3.0f, 0.0f));
        drawMeterBarOnAxis (g, rail, meter->shownDb, meter->holdDb, -60.0f, 12.0f, railAxis, railAxis);
        // The caption box is 6 px wider than the rail on both sides, since a 16 px rail leaves
        // little room for text.
        drawSmallText (
            g, {rail.getX() - 6.0f, scopePlot.getBottom() + 2.0f, std::max (rail.getWidth() + 12.0f, 0.0f), 12.0f},
            caption, juce::Justification::centred, dimGrey);
    }

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 32));
    // The half pixel inset puts the 1 px outline on whole pixels, inside the box.
    g.drawRoundedRectangle (imageArea.reduced (0.5f), 4.0f, 1.0f);
    paintStereoImage (g, imageArea, stereo);

    const auto in = spreadPeakReadout (inPeakHold, inPeakFloor);
    const auto out = spreadPeakReadout (outPeakHold, outPeakFloor);
    drawPlotFrame (g, inPeakReadout, "IN PK", in.text, juce::Colour (in.colour), false);
    drawPlotFrame (g, outPeakReadout, "OUT PK", out.text, juce::Colour (out.colour), false);
}

// Each hold is reset on its own and climbs again from its floor with the next frames. A click
// elsewhere returns early and repaints nothing.
void UtilityCard::mouseDown (const juce::MouseEvent& e)
{
    if (inPeakReadout.contains (e.position))
        inPeakHold = inPeakFloor;
    else if (outPeakReadout.contains (e.position))
        outPeakHold = outPeakFloor;
    else
        return;

    repaint (bodyArea.getSmallestIntegerContainer());
}

juce::String UtilityCard::tipTextAt (juce::Point<float> point)
{
    if (inPeakReadout.contains (point) || outPeakReadout.contains (point))
        return "The highest level since you last clicked here. Click to reset.";
    if (imageArea.contains (point))
        return "Width: how much of the sound is side against middle (the tick is the input's). Correlation: +1 is "
               "mono, 0 is unrelated, below zero the channels fight each other. Balance: which side is louder.";
    if (scopePlot.contains (point) || inRail.contains (point) || outRail.contains (point))
        return "Level going in (dark) and coming out (light) over the last 4 seconds. The rails show the same, with "
               "the highest peak held.";
    return {};
}

} // namespace kolvaray::ui
