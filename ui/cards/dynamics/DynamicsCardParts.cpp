/*
 * Shared drawing and scaling for dynamics cards: scope columns, the hanging reduction meter,
 * transfer-curve strokes and the draggable marker line. A tap column becomes dB, then pixel rows,
 * then ScopeTraces pairs each row with the one before it, and the span builders turn the pairs
 * into fills and joined edges for the scope. Rows count downward from 0 dB, so a smaller row is a
 * louder level, while a larger reduction row is more reduction. ScopeTraces and MarkerDrag keep
 * state between calls; the other functions work from their arguments.
 */
#include "ui/cards/dynamics/DynamicsCardParts.h"

#include "dsp/modules/DynamicsTaps.h"
#include "ui/cards/LiveSnapshot.h"
#include "ui/toolkit/knob/Knob.h"
#include "ui/toolkit/look/Look.h"
#include "ui/toolkit/paint/PaintKit.h"

#include <algorithm>
#include <cmath>

namespace kolvaray::ui
{

namespace
{
    const juce::Colour dimGrey{0xFF949DAB};
    const juce::Colour reductionGrey{0xFF9B9B9B};

    // Replaces the alpha rather than scaling it: 0xFF9C9C9C at 0.2 becomes 0x339C9C9C.
    std::uint32_t withAlpha (std::uint32_t rgb, float alpha) noexcept
    {
        return juce::Colour (rgb).withAlpha (alpha).getARGB();
    }

    // Rows start at 0, so -1 can stand for no earlier row and a fresh trace has nothing to join
    // to.
    void restartTrace (SlidingMin& trace, int window) noexcept
    {
        trace = SlidingMin{};
        trace.window = window;
        trace.previous = -1;
        trace.current = -1;
    }
} // namespace

// Cuts a column off the right edge and moves right to its left side, so successive calls pack
// leftwards. The width shrinks to what remains: with right 100, left 90 and size 16 it returns 10
// px, and the next call gets an empty column.
juce::Rectangle<float> takeFromRight (float& right, float left, float size, float top, float height) noexcept
{
    const auto width = std::clamp (size, 0.0f, std::max (right - left, 0.0f));
    right -= width;
    return {right, top, width, height};
}

// The 3.0 is the same bend that curvedScopeRow() uses; change both together or grid lines and
// labels drift away from the scope's traces.
DbAxis curvedLevelAxis (juce::Rectangle<float> area, float bottomDb) noexcept
{
    return {0.0f, bottomDb, area.getY(), area.getBottom(), 3.0f, 0.0f};
}

// Gives the upper part of the range more room: with a range of 60 and height 100, 0 dB is row 0,
// -30 is row 66 and -60 is row 100, one past the last pixel. NaN is treated as the bottom of the
// range, because clamp would let it through.
int curvedScopeRow (float db, float rangeDb, int height) noexcept
{
    const auto v = std::clamp (std::isnan (db) ? -rangeDb : db, -rangeDb, 0.0f);
    return (int) std::lround ((float) height * std::log (1.0f + 3.0f * -v / rangeDb) / std::log (4.0f));
}

void ScopeTraces::restart() noexcept
{
    restartTrace (input, 3);
    restartTrace (output, 3);
    restartTrace (reduction, 1);
}

// Each previous is read after that trace's own push, so the pair describes this column and the one
// before. Call it once per column, in order.
ScopeRows ScopeTraces::push (int inputRow, int outputRow, int reductionRow) noexcept
{
    ScopeRows rows;
    rows.input = input.push (inputRow);
    rows.lastInput = input.previous;
    rows.output = output.push (outputRow);
    rows.lastOutput = output.previous;
    rows.reduction = reduction.push (reductionRow);
    rows.lastReduction = reduction.previous;
    return rows;
}

void addLevelSpans (ScopeSpans& spans, const ScopeRows& rows, int height, int ceilingRow)
{
    ScopeSpan body;
    body.top = rows.output;
    body.bottom = height;
    body.fill = withAlpha (0xFF9C9C9C, 0.32f);
    body.fillEnd = withAlpha (0xFF9C9C9C, 0.2f);
    body.fillRows = height;
    spans.add (body);

    // A smaller row is louder, so with the ceiling at row 20 an input at row 12 is over and rows
    // 12 to 20 turn red. A negative ceilingRow switches the marking off.
    const bool over = ceilingRow >= 0 && rows.input < ceilingRow;

    if (over)
    {
        ScopeSpan aboveCeiling;
        aboveCeiling.top = rows.input;
        aboveCeiling.bottom = std::min (ceilingRow, height);
        aboveCeiling.fill = 0x66E4595B;
        spans.add (aboveCeiling);
    }

    ScopeSpan inputLine;
    inputLine.top = rows.input;
    inputLine.bottom = height;
    inputLine.edge = 1;
    inputLine.edgeColour = over ? 0xFFE4595B : 0x6BB8B8B8;
    inputLine.edgeTo = rows.lastInput;
    spans.add (inputLine);

    ScopeSpan outputEdge;
    outputEdge.top = rows.output;
    outputEdge.bottom = height;
    outputEdge.edge = 1;
    outputEdge.edgeColour = withAlpha (0xFFD6D6D6, 0.95f);
    outputEdge.edgeTo = rows.lastOutput;
    spans.add (outputEdge);
}

// A row count of 0 means no reduction and adds nothing. The count is an exclusive bottom, so a
// last column of 9 rows had its lowest pixel at row 8, and a last column without reduction gives
// -1.
void addReductionSpan (ScopeSpans& spans, const ScopeRows& rows, int gradientRows)
{
    if (rows.reduction <= 0)
        return;

    ScopeSpan reduction;
    reduction.top = 0;
    reduction.bottom = rows.reduction;
    reduction.fill = withAlpha (0xFF676767, 0.2f);
    reduction.fillEnd = withAlpha (0xFFA5A5A5, 0.34f);
    reduction.fillRows = std::max (1, gradientRows);
    reduction.edge = 2;
    reduction.edgeColour = 0xFF9C9C9C;
    // The line runs to the last column's bottom row, so steps in the reduction stay joined.
    reduction.edgeTo = rows.lastReduction > 0 ? rows.lastReduction - 1 : -1;
    reduction.haloColour = withAlpha (0xFF9C9C9C, 0.45f);
    spans.add (reduction);
}

// Output is the louder of the two channels. A reduction that reaches shownFromDb gets at least one
// row: 0.05 dB on a 24 dB range at height 100 rounds to row 0 and would otherwise vanish. The
// traces are pushed even without reduction, so the next column knows there was none.
void pushReductionColumn (ScrollingScope& scope, ScopeTraces& traces, const TapFold<6>& column,
                          const ReductionScopeScale& scale)
{
    const auto height = scope.image.getHeight();
    const auto levelRow = [&] (float peak) { return curvedScopeRow (levelDb (peak), scale.levelRangeDb, height); };
    const auto reduction = column[DynTap::gainReductionLane];
    const auto rows = traces.push (
        levelRow (column[DynTap::inputPeakLane]),
        levelRow (std::max (column[DynTap::outputPeakLeftLane], column[DynTap::outputPeakRightLane])),
        reduction >= scale.shownFromDb ? std::max (curvedScopeRow (-reduction, scale.reductionRangeDb, height), 1) : 0);

    ScopeSpans spans;
    addLevelSpans (spans, rows, height);
    addReductionSpan (spans, rows, scale.gradientRows);
    scope.pushColumn (spans);
}

// Reductions are positive numbers on an axis running from 0 down to -rangeDb, hence the sign flip
// in depth. A bar of half a pixel or less stays empty, and so does the tick for a hold of 0.3 dB
// or less.
ReductionBar reductionBarLayout (juce::Rectangle<float> bounds, const CardMeterBallistics& meter, float rangeDb)
{
    ReductionBar bar;
    bar.inner = {bounds.getX() + 1.5f, bounds.getY() + 1.5f, std::max (bounds.getWidth() - 3.0f, 0.0f),
                 std::max (bounds.getHeight() - 3.0f, 0.0f)};
    const auto& inner = bar.inner;
    const DbAxis axis{0.0f, -rangeDb, inner.getY(), inner.getBottom(), meter.curve, meter.kneeDb};
    const auto depth = [&] (float reduction) { return inner.getHeight() * axisFraction (axis, -reduction); };

    if (const auto end = inner.getY() + depth (meter.shownDb); end > inner.getY() + 0.5f)
        bar.lit = juce::Rectangle<float> (inner.getX(), std::min (end, inner.getY()), inner.getWidth(),
                                          std::max (end - inner.getY(), 0.0f))
                      .toNearestInt();

    if (meter.holdDb > 0.3f)
        bar.holdTick = {inner.getX(), inner.getY() + depth (meter.holdDb) - 1.0f, inner.getWidth(), 2.0f};

    return bar;
}

void drawGainReductionMeter (juce::Graphics& g, juce::Rectangle<float> bounds, const CardMeterBallistics& meter,
                             float rangeDb)
{
    drawWell (g, bounds, 2.0f);
    const auto bar = reductionBarLayout (bounds, meter, rangeDb);

    if (!bar.lit.isEmpty())
    {
        const juce::Graphics::ScopedSaveState saved (g);
        // Clipping to the lit part and filling the whole well ties the gradient to the meter, so a
        // given depth keeps its colour as the bar moves.
        g.reduceClipRegion (bar.lit);
        g.setGradientFill (juce::ColourGradient (juce::Colour (0xB8676767), 0.0f, bar.inner.getY(),
                                                 juce::Colour (0xF5A5A5A5), 0.0f, bar.inner.getBottom(), false));
        g.fillRect (bar.inner);
    }

    if (!bar.holdTick.isEmpty())
    {
        g.setColour (juce::Colour (0xFF9C9C9C));
        g.fillRect (bar.holdTick);
    }
}

Readout reductionReadout (float shownDb)
{
    // Below 0.05 dB one decimal would round to "-0.0", so a plain dimmed zero is shown.
    if (shownDb >= 0.05f)
        return {"-" + juce::String (shownDb, 1), reductionGrey};

    return {"0.0", dimGrey};
}

void drawReductionReadout (juce::Graphics& g, juce::Rectangle<float> meterArea, juce::Rectangle<float> scopeArea,
                           float shownDb)
{
    const auto readout = reductionReadout (shownDb);
    // The box ends 2 px inside the meter's right edge and reaches 30 px to its left, since the
    // number is wider than a narrow meter.
    drawSmallText (g, {meterArea.getX() - 30.0f, scopeArea.getY() - 15.0f, meterArea.getWidth() + 28.0f, 14.0f},
                   readout.text, juce::Justification::centredRight, readout.colour);
}

void drawMeterCaption (juce::Graphics& g, const juce::String& caption, float left, float right, float top)
{
    // Sized from the text, not the meter, so the caption may overhang a narrow meter evenly on
    // both sides.
    const auto width = std::ceil (labelFont().getStringWidthFloat (caption)) + 2.0f + 12.0f;
    const auto centre = (left + right) * 0.5f;
    drawSmallText (g, {centre - width * 0.5f, top, width, 12.0f}, caption, juce::Justification::centred, dimGrey);
}

void strokeTransferCurve (juce::Graphics& g, const juce::Path& curve, juce::Colour colour)
{
    // The wide, quarter-opaque stroke goes down first as a glow under the sharp 2 px line.
    g.setColour (colour.withAlpha ((juce::uint8) 0x40));
    g.strokePath (curve, juce::PathStrokeType (6.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (colour);
    g.strokePath (curve, juce::PathStrokeType (2.0f));
}

void drawUnityLine (juce::Graphics& g, juce::Point<float> from, juce::Point<float> to)
{
    const float dashes[] = {3.0f, 4.0f};
    g.setColour (juce::Colour (0x80949DAB));
    g.drawDashedLine ({from, to}, dashes, 2, 1.0f);
}

void drawTransferDot (juce::Graphics& g, juce::Point<float> dot, float plotBottom, juce::Colour colour, bool hot)
{
    // The stem to the plot's bottom is skipped when the dot is at or below it, where its height
    // would be zero or negative.
    if (dot.y < plotBottom)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x38));
        g.fillRect ((float) std::lround (dot.x), dot.y, 1.0f, plotBottom - dot.y);
    }

    drawCurveDot (g, dot, colour, hot);
}

// Without a palette the colour comes from a default-constructed one.
juce::Colour curveColour (const Palette* palette)
{
    return look::accentShades (palette != nullptr ? palette->ice : Palette{}.ice).light;
}

float MarkerDrag::valueAt (const DbAxis& axis, float y) const noexcept
{
    return pixelToDb (axis, y, rule.step, rule.lo, rule.hi);
}

// Returns whether the state changed, not whether the pointer is on the line, so callers can
// repaint on true alone.
bool MarkerDrag::hover (bool hit) noexcept
{
    if (state.hovered == hit)
        return false;

    state.hovered = hit;
    return true;
}

// The value jumps to the pointer at once, even when the press lands a few pixels off the line.
bool MarkerDrag::press (bool hit, const DbAxis& axis, float y)
{
    if (!hit)
        return false;

    state.dragging = true;
    knob.setValue (valueAt (axis, y));
    return true;
}

// Only a press that hit starts a drag; after that the pointer may leave the line and the value
// still follows, within the rule's limits.
bool MarkerDrag::drag (const DbAxis& axis, float y)
{
    if (!state.dragging)
        return false;

    knob.setValue (valueAt (axis, y));
    return true;
}

// Returns true even when no drag was under way.
bool MarkerDrag::release() noexcept
{
    state.dragging = false;
    return true;
}

// The presses of the double-click have already set the value under the pointer; the default then
// replaces it.
bool MarkerDrag::doubleClick (bool hit)
{
    if (!hit)
        return false;

    knob.setValue (rule.defaultDb);
    return true;
}

} // namespace kolvaray::ui
