#pragma once

// What the COMP, LIMITER and CLIP cards share: their scopes' row maths and columns, the transfer plot's
// curve, the hanging gain-reduction meter with its readout, and the threshold or ceiling drag.

#include "ui/cards/framework/CardKit.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kolvaray::ui
{

class Knob;

// Takes up to `size` px (never more than is left) off the right end of the span from left to right, which
// shrinks; returns the piece with the given top and height.
juce::Rectangle<float> takeFromRight (float& right, float left, float size, float top, float height) noexcept;

// A level axis over the area: 0 dB on top, bottomDb at the bottom, with more room near the top (curve 3).
DbAxis curvedLevelAxis (juce::Rectangle<float> area, float bottomDb) noexcept;

// The row of a level on a curved scope image of the height: row 0 at 0 dB, the bottom at -range.
int curvedScopeRow (float db, float rangeDb, int height) noexcept;

// The top rows of one scope column.
struct ScopeRows
{
    int input = 0, output = 0, reduction = 0;                // this column's
    int lastInput = -1, lastOutput = -1, lastReduction = -1; // the previous column's; -1 none
};

// The three traces that smooth a scope's top rows from column to column: input and output over 3 columns,
// reduction over 1.
struct ScopeTraces
{
    SlidingMin input, output, reduction;

    ScopeTraces() { restart(); }

    void restart() noexcept;
    ScopeRows push (int inputRow, int outputRow, int reductionRow) noexcept;
};

// The shaded output body and its bright edge, the grey input line over them. With a ceiling row (0 or more)
// the input above it is shaded red down to the ceiling and its line turns red.
void addLevelSpans (ScopeSpans& spans, const ScopeRows& rows, int height, int ceilingRow = -1);
// The gain reduction hanging from the top, its gradient reaching full strength after gradientRows rows; nothing
// while the reduction row is 0.
void addReductionSpan (ScopeSpans& spans, const ScopeRows& rows, int gradientRows);

// How a COMP or LIMITER scope shows its column: levels down to -levelRange dB, the reduction from `shownFrom`
// dB on a 0 .. reductionRange dB scale, its gradient full after gradientRows rows.
struct ReductionScopeScale
{
    float levelRangeDb, reductionRangeDb, shownFromDb;
    int gradientRows;
};

// Pushes the column of a DynTap fold (input, output and reduction lanes) into the scope through the traces.
void pushReductionColumn (ScrollingScope& scope, ScopeTraces& traces, const TapFold<6>& column,
                          const ReductionScopeScale& scale);

// The hanging gain-reduction bar over bounds, for a reduction of 0 .. range dB.
struct ReductionBar
{
    juce::Rectangle<float> inner;
    juce::Rectangle<int> lit;        // empty while nothing hangs
    juce::Rectangle<float> holdTick; // empty without a hold to show
};

ReductionBar reductionBarLayout (juce::Rectangle<float> bounds, const CardMeterBallistics& meter, float rangeDb);
void drawGainReductionMeter (juce::Graphics& g, juce::Rectangle<float> bounds, const CardMeterBallistics& meter,
                             float rangeDb);

// The number over a gain-reduction meter.
struct Readout
{
    juce::String text;
    juce::Colour colour;
};

Readout reductionReadout (float shownDb);
// The readout right-aligned above the meter, the caption centred under it (or under two meters).
void drawReductionReadout (juce::Graphics& g, juce::Rectangle<float> meterArea, juce::Rectangle<float> scopeArea,
                           float shownDb);
void drawMeterCaption (juce::Graphics& g, const juce::String& caption, float left, float right, float top);

// A transfer curve in dB through points, stroked as a glow and a line in the colour.
void strokeTransferCurve (juce::Graphics& g, const juce::Path& curve, juce::Colour colour);
// The dashed unity line of a transfer plot from one corner point to the other.
void drawUnityLine (juce::Graphics& g, juce::Point<float> from, juce::Point<float> to);
// The live dot with its drop line to the plot's bottom.
void drawTransferDot (juce::Graphics& g, juce::Point<float> dot, float plotBottom, juce::Colour colour, bool hot);

// The light shade of the palette's accent of the moment.
juce::Colour curveColour (const Palette* palette);

// A draggable line of dB values, written through its knob: a press on it starts one gesture, a drag follows
// the pointer's height on the axis, a double-click restores the default. The owner says where the line is.
class MarkerDrag
{
public:
    struct Rule
    {
        float step, lo, hi, defaultDb;
    };

    MarkerDrag (Knob& knob, Rule rule) noexcept : knob (knob), rule (rule) {}

    // The value a press or drag at this height writes.
    float valueAt (const DbAxis& axis, float y) const noexcept;

    // Mouse handling; hit says whether the pointer is over the line; each returns whether to repaint.
    bool hover (bool hit) noexcept;
    bool press (bool hit, const DbAxis& axis, float y);
    bool drag (const DbAxis& axis, float y);
    bool release() noexcept;
    bool doubleClick (bool hit);

    HandleState state;

private:
    Knob& knob;
    Rule rule;
};

} // namespace kolvaray::ui
