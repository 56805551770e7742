#pragma once

// The pure parts of the room REVERB card's two plots (drawn by RoomCard::paint, RoomPlots.cpp): the response
// plot's time and metres axes and the decay plot's frequency and ratio axes, the decay time the room core gives
// at a frequency, the chip and label placements and the readout texts.

#include "dsp/modules/RoomModel.h"
#include "dsp/modules/RoomNetwork.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace kolvaray::ui
{

// Metres of travel per ms of sound.
inline constexpr float metresPerMs = 0.343f;

// "250", "1.0k", "12.5k".
juce::String formatFreqCompact (float f);

// The decay plot's 20 Hz .. 20 kHz logarithmic axis; an empty plot counts as 1 px wide.
float freqToX (juce::Rectangle<float> plot, float f) noexcept;
float xToFreq (juce::Rectangle<float> plot, float x) noexcept;

// The decay plot's y of a decay time over the RT60: 0 at the bottom, 2.2 at the top.
float roomRatioY (juce::Rectangle<float> plot, float ratio) noexcept;

// The tail's decay time (s) at a frequency: the mean over the core's eight lines of the time each takes to
// fall 60 dB at its loop gain there.
float roomDecayAt (const RoomCore& core, float f) noexcept;

// The response plot's time range (ms): the room, the source and the reflections with room to spare, 60..360.
float roomResponseSpan (const RoomParams& p, const RoomTankState& t) noexcept;

// The response plot's linear time axis.
float roomTimeToX (juce::Rectangle<float> plot, float ms, float spanMs) noexcept;

// The steps of the time grid (ms) and of the metres labels (m) for a span.
float roomTimeStep (float spanMs) noexcept;
float roomMetresStep (float spanMs) noexcept;

// The labelled times (ms) and distances (m): each at least 40 px right of the last one and 16 px left of the
// plot's right edge.
std::vector<float> roomTimeLabels (juce::Rectangle<float> plot, float spanMs);
std::vector<float> roomMetresLabels (juce::Rectangle<float> plot, float spanMs);

// The ratio line's label: rt60 x r seconds, "0.4", "12".
juce::String roomRatioLabel (float rt60, float ratio);

// The "DIRECT" readout: "OFF" for no direct sound, else its level.
juce::String roomDirectText (float directGain);

// Where a distance marker's chip goes: centred on x at the metres axis, inside the plot's width (6 px to
// spare each side), moved off the avoid rectangle when the two overlap.
juce::Rectangle<float> distanceChipRect (juce::Rectangle<float> plot, juce::Rectangle<float> metresAxis, float x,
                                         float chipWidth, juce::Rectangle<float> avoid) noexcept;

// A crosshair's label: right of the ring at or left of the plot's centre, left of it beyond.
struct CrosshairLabel
{
    juce::Rectangle<float> box;
    juce::Justification justification{juce::Justification::centredLeft};
};

CrosshairLabel crosshairLabel (juce::Rectangle<float> plot, juce::Point<float> centre) noexcept;

// The y of a shelf's level (dB from the top: 0 at the top, -24 at the bottom).
float shelfLevelY (juce::Rectangle<float> plot, float db) noexcept;

// A high shelf's response across the decay plot, as the wet path at 48 kHz would have it.
juce::Path shelfResponsePath (juce::Rectangle<float> plot, float shelfHz, float gainDb);

// The distance marker in the accent's light shade while the source stands inside the room, amber beyond.
juce::Colour distanceMarkerColour (float distance, float roomSide, juce::Colour light) noexcept;

// The texts of the five readout chips under the plots.
struct RoomReadouts
{
    juce::String direct, pre, rt60, lf, hf;
};

RoomReadouts roomReadouts (const RoomParams& p, const RoomTankState& t);

} // namespace kolvaray::ui
