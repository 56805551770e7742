#pragma once

// What the GATE and TRANSIENT cards share: the frame of their plot (a title row over a plate), the split of the
// plate's interior into the mirrored signal scope with its scale column above a lane of the card's own, the 4 s
// span of the scope and the dB ratio of two peaks.

#include <juce_gui_basics/juce_gui_basics.h>

namespace kolvaray::ui
{

// The title row (at most 18 px), the plate below it and the plate's interior (8 px in at the sides, 6 px at top
// and bottom, never negative).
struct EnvelopeFrame
{
    juce::Rectangle<float> header, plot, interior;
};

EnvelopeFrame envelopeFrameFor (juce::Rectangle<float> area) noexcept;

// The interior from the top: the 30 px scale column and the scope right of it (4 px apart), then a gap of at most
// maxGap px, then the lane row of laneHeight px at the bottom: its label cell under the scale column and the lane
// under the scope, as wide as the scope.
struct EnvelopeRows
{
    juce::Rectangle<float> scale, scope, laneRow, laneLabel, lane;
};

EnvelopeRows envelopeRowsFor (juce::Rectangle<float> interior, float laneHeight, float maxGap) noexcept;

// Frames a scope column takes so that an image of this width spans 4 s of 4 ms frames; at least one.
float envelopeFramesPerColumn (int imageWidth) noexcept;

// 20 log10 (out / in), floored at -90 dB; -90 when the ratio is not positive.
float envelopePeakRatioDb (float out, float in) noexcept;

// The card's title, left in the header in the small mono face, dim grey.
void drawEnvelopeTitle (juce::Graphics& g, juce::Rectangle<float> header, const juce::String& title);

} // namespace kolvaray::ui
