#pragma once

#include "TestSignals.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

namespace kolvaray::shapertest
{
using testsig::pi;
using testsig::sine;
using testsig::uniformNoiseDoubleDraws;

/** Energy split of a Hann-windowed spectrum of a sine sitting exactly on FFT bin `bin`: energy within two bins
    of the harmonics below Nyquist against everything else above DC. */
struct HarmonicSplit
{
    double harmonic = 0.0;
    double other = 0.0;

    double otherToHarmonicDb() const { return 10.0 * std::log10 ((other + 1e-30) / (harmonic + 1e-30)); }
};

inline HarmonicSplit splitHarmonics (const std::vector<float>& signal, int order, int bin)
{
    const int size = 1 << order;
    juce::dsp::FFT fft (order);
    std::vector<float> data ((size_t) (2 * size), 0.0f);
    const size_t start = signal.size() - (size_t) size;

    for (int n = 0; n < size; ++n)
        data[(size_t) n] = signal[start + (size_t) n] * (float) (0.5 - 0.5 * std::cos (2.0 * pi * n / size));

    fft.performFrequencyOnlyForwardTransform (data.data());

    std::vector<bool> isHarmonic ((size_t) size / 2 + 1, false);

    for (int h = bin; h <= size / 2; h += bin)
        for (int k = std::max (0, h - 2); k <= std::min (size / 2, h + 2); ++k)
            isHarmonic[(size_t) k] = true;

    HarmonicSplit split;

    for (int k = 3; k <= size / 2; ++k)
    {
        const double e = (double) data[(size_t) k] * (double) data[(size_t) k];
        (isHarmonic[(size_t) k] ? split.harmonic : split.other) += e;
    }

    return split;
}

/** The complex amplitude of one frequency over the given range (a single-bin DFT). */
inline std::complex<double> toneAt (const std::vector<float>& signal, size_t start, size_t length, double frequency,
                                    double rate)
{
    std::complex<double> sum = 0.0;

    for (size_t n = start; n < start + length; ++n)
        sum += (double) signal[n] * std::polar (1.0, -2.0 * pi * frequency * (double) n / rate);

    return sum * (2.0 / (double) length);
}

/** How many samples later than `reference` the tone of `delayed` arrives, taking the phase difference
    into (-period/2, period/2]. */
inline double delayBetween (std::complex<double> reference, std::complex<double> delayed, double frequency, double rate)
{
    const double phase = std::arg (reference / delayed);
    return phase / (2.0 * pi * frequency / rate);
}

} // namespace kolvaray::shapertest
