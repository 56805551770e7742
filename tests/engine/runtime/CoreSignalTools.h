#pragma once

#include "TestSignals.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <vector>

namespace kolvaray::coretest
{
using testsig::allFinite;
using testsig::lcgNoiseRms;
using testsig::peak;
using testsig::pi;
using testsig::rms;
using testsig::sine;
using testsig::toDb;

// Amplitude of the component at frequency over [start, start + length), by projection onto a
// Hann-windowed sine and cosine (leakage from other components stays small over long windows).
inline double amplitudeAt (const std::vector<float>& x, double frequency, double rate, int start, int length)
{
    double re = 0.0, im = 0.0, windowSum = 0.0;
    for (int n = 0; n < length; ++n)
    {
        const double w = 0.5 - 0.5 * std::cos (2.0 * pi * (n + 0.5) / length);
        const double phase = 2.0 * pi * frequency * (start + n) / rate;
        re += w * x[(size_t) (start + n)] * std::cos (phase);
        im += w * x[(size_t) (start + n)] * std::sin (phase);
        windowSum += w;
    }
    return 2.0 * std::sqrt (re * re + im * im) / windowSum;
}

// Equal to the bit, or both NaN (a NaN's payload is not part of the sound).
inline bool sameSample (float a, float b) noexcept
{
    if (std::isnan (a) || std::isnan (b))
        return std::isnan (a) && std::isnan (b);

    return std::memcmp (&a, &b, sizeof (float)) == 0;
}

// Power at each bin of a rectangular DFT of length n (n a power of two), bins 0..n/2.
inline std::vector<double> powerSpectrum (const std::vector<float>& x, int start, int n)
{
    std::vector<std::complex<double>> a ((size_t) n);
    for (int i = 0; i < n; ++i)
        a[(size_t) i] = x[(size_t) (start + i)];

    for (int i = 1, j = 0; i < n; ++i)
    {
        int bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (a[(size_t) i], a[(size_t) j]);
    }
    for (int len = 2; len <= n; len <<= 1)
    {
        const std::complex<double> wl = std::polar (1.0, -2.0 * pi / len);
        for (int i = 0; i < n; i += len)
        {
            std::complex<double> w (1.0);
            for (int k = 0; k < len / 2; ++k)
            {
                const auto u = a[(size_t) (i + k)];
                const auto v = a[(size_t) (i + k + len / 2)] * w;
                a[(size_t) (i + k)] = u + v;
                a[(size_t) (i + k + len / 2)] = u - v;
                w *= wl;
            }
        }
    }

    std::vector<double> p ((size_t) n / 2 + 1);
    for (int k = 0; k <= n / 2; ++k)
        p[(size_t) k] = std::norm (a[(size_t) k]);
    return p;
}

} // namespace kolvaray::coretest
