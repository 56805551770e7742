#pragma once

// The SPREADER card's impulse plot, computed from the settings alone: what one hit through the spreader
// becomes in each channel over the first 32 ms, the dry hit at 0 ms in both lanes and the delayed copy, up in
// one lane and down in the other (so left plus right stays the dry hit). The layout and picture are pure; the
// card renders them into a cached image (SpaceCardKit.h).

#include "engine/model/SlotRecords.h"
#include "ui/cards/framework/CardAxes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <vector>

namespace kolvaray::ui
{

struct SpreadImpulseModel
{
    float delayMs = 10.0f; // "Delay"
    float amount = 1.0f;   // WIDTH times MIX, each clamped to 0..1
    float sign = 1.0f;     // -1 with INVERT
};

SpreadImpulseModel spreadImpulseModel (const SlotRecord& record) noexcept;

// The display side of the card: the panel under the header strips, the impulse plot on its left 60 %, the
// stereo image on the rest.
struct SpreaderAreas
{
    juce::Rectangle<float> bodyArea, impulsePanel, imagePanel, impulseHeader, imageHeader, impulsePlot, imageArea,
        timeCaption, laneLabels, copyReadout, peakReadout;
};

SpreaderAreas spreaderAreasFor (juce::Rectangle<float> display) noexcept;

constexpr float spreadPlotSpanMs = 32.0f;

// The time grid's step for a plot of that width: 1-2-5 steps, at least two across the 32 ms.
float spreadTimeStep (float plotWidth) noexcept;
float spreadTimeX (juce::Rectangle<float> plot, float ms) noexcept;

// One channel's lane: its label box, baseline, dry hit and copy (empty when under a pixel high).
struct SpreadLane
{
    juce::String label;
    juce::Rectangle<float> labelBox, baseline, dry, copy;
    bool copyUp = true;
};

struct SpreadImpulsePicture
{
    float stepMs = 10.0f;
    std::vector<GridLine> grid; // vertical, whole-pixel columns over the plot's height
    std::array<SpreadLane, 2> lanes;
};

SpreadImpulsePicture spreadImpulsePicture (const SpreadImpulseModel& model, juce::Rectangle<float> plot,
                                           juce::Rectangle<float> laneLabels);

// "COPY AT 10.0 ms".
juce::String spreadCopyText (const SpreadImpulseModel& model);

// The "OUT PK" value and its colour: "-inf" while the hold is at its floor, red above 0 dB.
struct PeakReadoutText
{
    juce::String text;
    juce::uint32 colour = 0xFFF2F4F7;
};

PeakReadoutText spreadPeakReadout (float peakHold, float peakFloor);

std::uint64_t spreadImpulseKey (const SpreadImpulseModel& model, juce::Colour light,
                                juce::Rectangle<float> impulsePanel) noexcept;

// The plot, its time labels and lane labels, in the card's coordinates.
void renderSpreadImpulse (juce::Graphics& g, const SpreadImpulseModel& model, const SpreaderAreas& areas,
                          juce::Colour light);

} // namespace kolvaray::ui
