#pragma once

// The axes of the cards' plots: a dB axis (linear, or with the range below a knee compressed logarithmically),
// frequency and time axes, their grid lines and labels. The make... functions are the pure layouts the draw...
// functions paint; tests and hit-testing use them directly.
//
//   const DbAxis axis{0.0f, -60.0f, plot.getY(), plot.getBottom(), 0.0f, 0.0f};  // 0 dB on top, linear
//   drawDbGridLines (g, plot.getX(), plot.getRight(), axis, 6.0f, 24.0f);
//   drawDbScaleLabels (g, labels, axis, 12.0f, dimGrey, juce::Justification::right, 14.0f, {});
//   const auto thresholdY = dbToPixel (axis, threshold);
//   // in mouseDrag: the dB under the pointer, on a 0.1 dB step, within the parameter's range
//   knob.setValue (pixelToDb (axis, (float) e.y, 0.1f, -60.0f, 0.0f));

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace kolvaray::ui
{

// dB values from topDb (at pixel topPx) to bottomDb (at bottomPx); pixels may run either way. With curve > 0
// the range below kneeDb is compressed logarithmically: more room just below the knee, less near the floor.
struct DbAxis
{
    float topDb = 0.0f;
    float bottomDb = -60.0f;
    float topPx = 0.0f;
    float bottomPx = 1.0f;
    float curve = 0.0f;
    float kneeDb = 0.0f;
};

// 0 at topDb .. 1 at bottomDb; the value is clamped to the axis.
float axisFraction (const DbAxis& axis, float db) noexcept;
float dbToPixel (const DbAxis& axis, float db) noexcept;
// The inverse for drags: the dB at a pixel, on a multiple of step (none when step <= 0), within lo..hi.
float pixelToDb (const DbAxis& axis, float pixel, float step, float lo, float hi) noexcept;
// The point lies within tolerance of the value's line and inside the area widened by it above and below.
bool hitMarkerLine (const DbAxis& axis, float db, juce::Point<float> point, juce::Rectangle<float> area,
                    float tolerance) noexcept;

// A grid line: its whole-pixel position and its alpha over white.
struct GridLine
{
    int position = 0;
    float alpha = 0.0f;
};

// Horizontal lines every step dB from the top, brighter on multiples of majorStep.
std::vector<GridLine> dbGridLines (const DbAxis& axis, float step, float majorStep);
void drawDbGridLines (juce::Graphics& g, float x0, float x1, const DbAxis& axis, float step, float majorStep);

// Vertical lines of a linear axis from lo to hi across the area.
std::vector<GridLine> linearGridX (juce::Rectangle<float> area, float lo, float hi, float step, float majorStep);
void drawLinearGridX (juce::Graphics& g, juce::Rectangle<float> area, float lo, float hi, float step, float majorStep);

// A logarithmic frequency axis from loHz at x0 to hiHz at x1.
struct FreqAxis
{
    float loHz = 20.0f;
    float hiHz = 20000.0f;
    float x0 = 0.0f;
    float x1 = 1.0f;
};

float freqToX (const FreqAxis& axis, float hz) noexcept;

// Lines at 1..9 times each decade inside the axis, brighter on the decades.
std::vector<GridLine> freqGridLines (const FreqAxis& axis);
void drawFreqGridLines (juce::Graphics& g, juce::Rectangle<float> area, const FreqAxis& axis);

// The font of every axis label and small readout: the mono readout face at 11 pt.
juce::Font labelFont();
float labelWidth (const juce::String& text);

// A label: its text, the value it marks and its box.
struct DbLabel
{
    juce::String text;
    float value = 0.0f;
    juce::Rectangle<float> bounds;
};

// "440", "1.5k", "2k", "12k". The ENGINE page's spectrum labels its axis the same way and holds the definition
// (ui/engine/spectrum/SpectrumPaint.cpp).
juce::String formatFreqShort (float frequency);
// 20 Hz .. 20 kHz on a 1-2-5 scale, each at least minGap right of the last one shown.
std::vector<DbLabel> makeFreqAxisLabels (juce::Rectangle<float> labelArea, const FreqAxis& axis, float minGap);
void drawFreqAxisLabels (juce::Graphics& g, juce::Rectangle<float> labelArea, const FreqAxis& axis, float minGap);

// "50 ms", "250", "1 s", "1.5 s".
juce::String formatTimeLabel (float ms);

struct TimeRange
{
    float spanMs = 1000.0f;
    float xStart = 0.0f;
    float xEnd = 1.0f;
};

std::vector<DbLabel> makeTimeAxisLabels (juce::Rectangle<float> area, const TimeRange& range, float stepMs);
void drawTimeAxisLabels (juce::Graphics& g, juce::Rectangle<float> area, const TimeRange& range, float stepMs);

// One dB label 11 px high centred on its value's pixel, placed in the area by the justification's left or
// right flag (centred without either).
DbLabel makeDbLabel (juce::Rectangle<float> area, const DbAxis& axis, float db, juce::Justification justification);

// The labels of a dB scale every step (widened on a linear axis, chosen in two passes on a curved one) that
// keep minGap px apart, leaving out those over the avoid rectangle.
std::vector<DbLabel> dbLabelsFor (juce::Rectangle<float> area, const DbAxis& axis, float step,
                                  juce::Justification justification, float minGap, juce::Rectangle<float> avoid);
std::vector<DbLabel> layoutDbLabelsCurved (juce::Rectangle<float> area, const DbAxis& axis, float step,
                                           juce::Justification justification, float minGap);
void drawDbScaleLabels (juce::Graphics& g, juce::Rectangle<float> area, const DbAxis& axis, float step,
                        juce::Colour colour, juce::Justification justification, float minGap,
                        juce::Rectangle<float> avoid);

// Labels under a horizontal linear axis of the plot, every step from lo to hi (without lo when skipLo).
std::vector<DbLabel> makeLinearXLabels (juce::Rectangle<float> labelArea, juce::Rectangle<float> plotArea, float lo,
                                        float hi, float step, bool skipLo);
void drawLinearXLabels (juce::Graphics& g, juce::Rectangle<float> labelArea, juce::Rectangle<float> plotArea, float lo,
                        float hi, float step, bool skipLo);

// Labels under a horizontal dB axis (topDb at the plot's right), left to right, none overlapping.
std::vector<DbLabel> makeInputAxisLabelsOnAxis (juce::Rectangle<float> labelArea, juce::Rectangle<float> plotArea,
                                                const DbAxis& axis, float step);
void drawInputAxisLabelsOnAxis (juce::Graphics& g, juce::Rectangle<float> labelArea, juce::Rectangle<float> plotArea,
                                const DbAxis& axis, float step);

// Text in the label font, shortened with an ellipsis when too long.
void drawSmallText (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& text,
                    juce::Justification justification, juce::Colour colour);

} // namespace kolvaray::ui
