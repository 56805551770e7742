#pragma once

#include "TestSignals.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace reverbtest
{
using kolvaray::testsig::allFinite;
using kolvaray::testsig::peakOf;

// Energy of both channels per sample.
inline std::vector<double> energyOf (const juce::AudioBuffer<float>& block, int from = 0)
{
    std::vector<double> energy ((size_t) std::max (0, block.getNumSamples() - from), 0.0);
    for (int ch = 0; ch < block.getNumChannels(); ++ch)
        for (int i = from; i < block.getNumSamples(); ++i)
            energy[(size_t) (i - from)] += (double) block.getSample (ch, i) * block.getSample (ch, i);
    return energy;
}

// RT60 from the energy decay curve (backward integration) of an impulse response: the time the
// curve takes from -5 dB to -35 dB, times two.
inline double rt60Of (const juce::AudioBuffer<float>& response, double sampleRate, int from = 0)
{
    const auto energy = energyOf (response, from);
    std::vector<double> curve (energy.size() + 1, 0.0);
    for (size_t i = energy.size(); i-- > 0;)
        curve[i] = curve[i + 1] + energy[i];
    if (curve[0] <= 0.0)
        return 0.0;

    auto timeAt = [&] (double dB)
    {
        const double level = curve[0] * std::pow (10.0, dB / 10.0);
        for (size_t i = 0; i < curve.size(); ++i)
            if (curve[i] <= level)
                return (double) i / sampleRate;
        return (double) curve.size() / sampleRate;
    };

    return 2.0 * (timeAt (-35.0) - timeAt (-5.0));
}

// First sample whose magnitude on either channel exceeds threshold, -1 when none.
inline int onsetOf (const juce::AudioBuffer<float>& block, float threshold)
{
    for (int i = 0; i < block.getNumSamples(); ++i)
        for (int ch = 0; ch < block.getNumChannels(); ++ch)
            if (std::abs (block.getSample (ch, i)) > threshold)
                return i;
    return -1;
}

// Last sample whose magnitude on either channel exceeds threshold, -1 when none.
inline int lastAbove (const juce::AudioBuffer<float>& block, float threshold)
{
    for (int i = block.getNumSamples(); i-- > 0;)
        for (int ch = 0; ch < block.getNumChannels(); ++ch)
            if (std::abs (block.getSample (ch, i)) > threshold)
                return i;
    return -1;
}

// Share of the energy in the sample-to-sample differences: rises with the brightness of a signal.
inline double brightnessOf (const juce::AudioBuffer<float>& block, int from, int to)
{
    double total = 0.0, diff = 0.0;
    for (int ch = 0; ch < block.getNumChannels(); ++ch)
    {
        const float* x = block.getReadPointer (ch);
        for (int i = std::max (from, 1); i < to; ++i)
        {
            total += (double) x[i] * x[i];
            diff += (double) (x[i] - x[i - 1]) * (x[i] - x[i - 1]);
        }
    }
    return total > 0.0 ? diff / total : 0.0;
}
} // namespace reverbtest
