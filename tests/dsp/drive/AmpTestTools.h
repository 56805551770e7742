#pragma once

#include "TestSignals.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

// Signals and measurements shared by the AMP kernel and voicing tests.
namespace kolvaray::amptest
{
using testsig::allFinite;
using testsig::peakOf;
using testsig::pi;
using testsig::sine;
using testsig::uniformNoiseDoubleDraws;

// Renders a stereo signal (the same on both channels unless `right` is given) in blocks of blockSize;
// processBlock (block, numSamples) runs the code under test on each block.
template <typename ProcessBlock>
juce::AudioBuffer<float> renderInBlocks (const std::vector<float>& left, int blockSize, const std::vector<float>* right,
                                         ProcessBlock&& processBlock)
{
    const int length = (int) left.size();
    juce::AudioBuffer<float> out (2, length);
    juce::AudioBuffer<float> block (2, blockSize);

    for (int start = 0; start < length; start += blockSize)
    {
        const int n = std::min (blockSize, length - start);
        for (int i = 0; i < n; ++i)
        {
            block.setSample (0, i, left[(size_t) (start + i)]);
            block.setSample (1, i, (right != nullptr ? *right : left)[(size_t) (start + i)]);
        }
        processBlock (block, n);
        for (int ch = 0; ch < 2; ++ch)
            out.copyFrom (ch, start, block, ch, 0, n);
    }
    return out;
}

// Level in dB of one frequency over the last `length` samples of a channel.
inline double levelDbAt (const juce::AudioBuffer<float>& out, int length, double frequency, double rate,
                         int channel = 0)
{
    const int start = out.getNumSamples() - length;
    double re = 0.0, im = 0.0;
    for (int n = 0; n < length; ++n)
    {
        const double v = out.getSample (channel, start + n);
        re += v * std::cos (2.0 * pi * frequency * n / rate);
        im -= v * std::sin (2.0 * pi * frequency * n / rate);
    }
    return 20.0 * std::log10 (std::max (2.0 * std::hypot (re, im) / length, 1e-20));
}

// Harmonics 2 to 10 against the fundamental in dB, from a Hann-windowed FFT of the last 2^order
// samples; the fundamental sits exactly on `bin`.
inline double thdDb (const juce::AudioBuffer<float>& out, int order, int bin)
{
    const int size = 1 << order;
    juce::dsp::FFT fft (order);
    std::vector<float> data ((size_t) (2 * size), 0.0f);
    const int start = out.getNumSamples() - size;
    for (int n = 0; n < size; ++n)
        data[(size_t) n] = out.getSample (0, start + n) * (float) (0.5 - 0.5 * std::cos (2.0 * pi * n / size));
    fft.performFrequencyOnlyForwardTransform (data.data());

    const auto energyAround = [&] (int centre)
    {
        double e = 0.0;
        for (int k = centre - 2; k <= centre + 2; ++k)
            if (k > 0 && k < size / 2)
                e += (double) data[(size_t) k] * data[(size_t) k];
        return e;
    };

    double harmonics = 0.0;
    for (int h = 2; h <= 10 && h * bin < size / 2 - 2; ++h)
        harmonics += energyAround (h * bin);
    return 10.0 * std::log10 ((harmonics + 1e-30) / (energyAround (bin) + 1e-30));
}
} // namespace kolvaray::amptest
