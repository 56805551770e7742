#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <vector>

namespace kolvaray::coretest
{

constexpr double pi = 3.14159265358979323846;

inline std::vector<float> sine (int length, double frequency, double rate, double amplitude)
{
    std::vector<float> s ((size_t) length);
    for (int n = 0; n < length; ++n)
        s[(size_t) n] = (float) (amplitude * std::sin (2.0 * pi * frequency * n / rate));
    return s;
}

inline std::vector<float> whiteNoise (int length, double rms, std::uint32_t seed)
{
    std::vector<float> s ((size_t) length);
    const double amplitude = rms * std::sqrt (3.0);
    for (auto& v : s)
    {
        seed = seed * 1664525u + 1013904223u;
        v = (float) (amplitude * ((double) (seed >> 8) * (2.0 / 16777216.0) - 1.0));
    }
    return s;
}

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

inline double rms (const std::vector<float>& x, int start, int length)
{
    double sum = 0.0;
    for (int n = start; n < start + length; ++n)
        sum += (double) x[(size_t) n] * x[(size_t) n];
    return std::sqrt (sum / std::max (length, 1));
}

inline double peak (const std::vector<float>& x, int start, int length)
{
    double p = 0.0;
    for (int n = start; n < start + length; ++n)
        p = std::max (p, (double) std::abs (x[(size_t) n]));
    return p;
}

inline bool allFinite (const std::vector<float>& x)
{
    return std::all_of (x.begin(), x.end(), [] (float v) { return std::isfinite (v); });
}

// Equal to the bit, or both NaN (a NaN's payload is not part of the sound).
inline bool sameSample (float a, float b) noexcept
{
    if (std::isnan (a) || std::isnan (b))
        return std::isnan (a) && std::isnan (b);

    return std::memcmp (&a, &b, sizeof (float)) == 0;
}

inline double toDb (double ratio)
{
    return 20.0 * std::log10 (std::max (ratio, 1e-30));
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
