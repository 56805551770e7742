#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <random>

// What the processor benchmarks play: a 110 Hz sine at 0.3 with white noise under it, stereo, the same
// samples on every run.
inline juce::AudioBuffer<float> makeProcessorBenchInput (int numSamples, double rate)
{
    juce::AudioBuffer<float> input (2, numSamples);
    std::mt19937 rng (3u);
    std::normal_distribution<float> noise (0.0f, 0.1f);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < numSamples; ++i)
            input.setSample (c, i, 0.3f * (float) std::sin (2.0 * 3.14159265358979 * 110.0 * i / rate) + noise (rng));

    return input;
}
