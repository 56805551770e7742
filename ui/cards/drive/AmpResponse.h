#pragma once

#include "dsp/base/BiquadCascade.h"
#include "dsp/drive/AmpControls.h"
#include "ui/cards/framework/CardAxes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

namespace kolvaray
{
struct AmpVoicing;
}

// The AMP card's response plot as numbers: the amp model's voicing with the cabinet, 20 Hz .. 20 kHz, its
// frequency labels and the dot at the note being played. Message thread only.
namespace kolvaray::ui
{

// The curve's points, log-spaced from 20 Hz to 20 kHz.
constexpr int ampResponsePoints = 96;
// The plot's dB axis, +6 dB at the top, -42 dB at the bottom.
constexpr float ampPlotTopDb = 6.0f;
constexpr float ampPlotBottomDb = -42.0f;

using AmpCurve = std::array<float, ampResponsePoints>;

// Point i's frequency: 20 x 1000^(i / 95).
float ampResponseFrequency (int point) noexcept;

// What the curve depends on: model, cabinet, CHARACTER, BASS, MID, TREBLE and the slot's newer-model mark.
using AmpResponseKey = std::array<float, 7>;

// A NaN in either counts as a difference.
bool sameResponseKey (const AmpResponseKey& a, const AmpResponseKey& b) noexcept;

// The product of the sections' magnitudes at a frequency; a cascade without sections gives 1.
double cascadeMagnitude (const BiquadCascade& cascade, double hz, double sampleRate) noexcept;

// The amp model's voicing in dB at a frequency, floored at -120. Designs the voicing for models 1 to 14.
float modelResponseDb (AmpVoicing& voicing, const AmpControls& settings, double hz);

// The cabinet's 96-point response in dB (floored at -90), measured once per cabinet and mark and kept for the
// process. The index is clamped to the cabinets.
const AmpCurve& cabinetCurve (int cabinet, bool newerMark);

// Model plus cabinet, shifted so that the largest point is 0 dB.
AmpCurve ampResponseCurve (AmpVoicing& voicing, const AmpControls& settings, int cabinet, bool newerMark);

// The x of a frequency in the plot (clamped to 20 Hz .. 20 kHz).
float ampFreqToX (juce::Rectangle<float> plot, float hz) noexcept;

// The curve's dB at a frequency, interpolated between its points.
float ampCurveDbAt (const AmpCurve& curve, float hz) noexcept;

// The vertical lines at 20, 50, 100 .. 20k Hz, brighter on the decades.
std::vector<GridLine> ampFrequencyGrid (juce::Rectangle<float> plot);

// The labels under the plot, those that would overlap left out.
std::vector<DbLabel> ampFrequencyLabels (juce::Rectangle<float> plot, juce::Rectangle<float> labelArea);

// The live dot on the curve at the note being played.
struct AmpLiveDot
{
    bool shown = false;
    float hz = 0.0f;
    float db = ampPlotBottomDb;
    juce::Point<float> centre;
    juce::Rectangle<float> labelBox;
    juce::String label;
};

AmpLiveDot ampLiveDot (juce::Rectangle<float> plot, const AmpCurve* curve, bool noteValid, float hz);

} // namespace kolvaray::ui
