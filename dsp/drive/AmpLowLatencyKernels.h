#pragma once

#include "AmpControls.h"
#include "AmpVoicing.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace kolvaray
{

// The amp models at the module rate with no oversampling and no delay. Each turns one
// block of one or two channels (numChannels 1 or 2) into the amp sound, in place, from
// the voicing that AmpVoicing::design has just filled; model 0 builds its own tone
// stack from the controls instead.

void lowLatencyClassicTriode (AmpVoicing& voicing, juce::AudioBuffer<float>& block, int numChannels, int numSamples,
                              const AmpControls& controls) noexcept;

void lowLatencyCleanTwoStage (AmpVoicing&, juce::AudioBuffer<float>& block, int numChannels, int numSamples) noexcept;
void lowLatencyBritClassA (AmpVoicing&, juce::AudioBuffer<float>& block, int numChannels, int numSamples) noexcept;
void lowLatencyBritStack (AmpVoicing&, juce::AudioBuffer<float>& block, int numChannels, int numSamples) noexcept;
void lowLatencyModernHighGain (AmpVoicing&, juce::AudioBuffer<float>& block, int numChannels, int numSamples) noexcept;
void lowLatencyTweedBreakup (AmpVoicing&, juce::AudioBuffer<float>& block, int numChannels, int numSamples) noexcept;
void lowLatencyPushPullPower (AmpVoicing&, juce::AudioBuffer<float>& block, int numChannels, int numSamples) noexcept;
void lowLatencyStarvedPlate (AmpVoicing&, juce::AudioBuffer<float>& block, int numChannels, int numSamples) noexcept;
void lowLatencyBassTube (AmpVoicing&, juce::AudioBuffer<float>& block, int numChannels, int numSamples) noexcept;
void lowLatencySolidState (AmpVoicing&, juce::AudioBuffer<float>& block, int numChannels, int numSamples) noexcept;
void lowLatencyGermaniumPre (AmpVoicing&, juce::AudioBuffer<float>& block, int numChannels, int numSamples) noexcept;
void lowLatencyConsolePre (AmpVoicing&, juce::AudioBuffer<float>& block, int numChannels, int numSamples) noexcept;
void lowLatencyPracticeAmp (AmpVoicing&, juce::AudioBuffer<float>& block, int numChannels, int numSamples) noexcept;

} // namespace kolvaray
