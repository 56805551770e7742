#pragma once

#include "engine/runtime/BandSumming.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

namespace kolvaray
{

constexpr int kMaxRegions = kMaxCrossovers + 1;
constexpr int kAllpassLanes = 44; // the dry copy and every region below a crossover, padded

// One crossover: four lanes (channel 0 low-pass, channel 1 low-pass, channel 0 high-pass,
// channel 1 high-pass) of one biquad run twice in series, a fourth-order Linkwitz-Riley pair. Each
// pass's two channels sit side by side, so that both run in one register.
struct CrossoverFilter
{
    double b0[4] = {}, b1[4] = {}, b2[4] = {}, a1[4] = {}, a2[4] = {};
    double z1[2][4] = {}, z2[2][4] = {}; // [section][lane]; double, since the crossovers sit far below the rate
};

// The second-order allpass equal to the sum of a crossover's two outputs, on all four lanes.
struct CrossoverAllpass
{
    double b0[4] = {}, b1[4] = {}, b2[4] = {}, a1[4] = {}, a2[4] = {};
};

// Splits a scene's signal into the regions between its band edges, with every region and the
// dry copy brought to the phase of the regions' sum, so that the regions add back flat. The
// sections are designed and run in double precision: an edge at 30 Hz in the 8x engine sits at
// 1/12800 of the rate, where single-precision coefficients and states no longer sum flat.
struct BandSplitter
{
    double sampleRate = 96000.0;
    CrossoverPlan plan; // a count of -1: the next multiband block plans afresh
    CrossoverFilter crossovers[kMaxCrossovers];
    CrossoverAllpass allpass[kMaxCrossovers];
    // [crossover][lane][z1, z2][channel]: the two channels of a state side by side, as the crossovers'.
    double allpassState[kMaxCrossovers][kAllpassLanes][2][2] = {};
};

void designCrossover (BandSplitter& splitter, int index, float frequency, double sampleRate) noexcept;
void clearCrossoverStates (BandSplitter& splitter) noexcept;

// Audio thread, once per multiband block: plans the crossovers for the scene's bands and clears or
// redesigns the filters the plan moved. Returns the crossover count.
int planCrossovers (BandSplitter& splitter, const SceneRecord& scene) noexcept;

// c channels (1 or 2) of the input into the K + 1 region buffers; dry, when not null, receives
// the input through all K allpasses, in phase with the regions' sum.
void splitBands (BandSplitter& splitter, int channels, int numSamples, int crossoverCount,
                 const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>* regions,
                 juce::AudioBuffer<float>* dry) noexcept;

} // namespace kolvaray
