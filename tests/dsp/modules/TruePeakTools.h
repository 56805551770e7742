#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace kolvaray::peaktest
{

// True peak as a meter reads it: the signal upsampled 4x by a 64-tap Kaiser-windowed sinc per phase, in
// double precision, and the largest magnitude of the result over [from, to).
inline double truePeak4x (const std::vector<float>& x, int from, int to)
{
    constexpr double pi = 3.14159265358979323846;
    constexpr int half = 32;
    constexpr int factor = 4;
    constexpr double beta = 10.0;

    const auto bessel = [] (double v)
    {
        double sum = 1.0, term = 1.0;
        for (int k = 1; k < 60; ++k)
        {
            term *= (v * v / 4.0) / ((double) k * k);
            sum += term;
        }
        return sum;
    };

    std::vector<double> kernel ((size_t) (factor * 2 * half));
    for (int p = 0; p < factor; ++p)
        for (int k = -half + 1; k <= half; ++k)
        {
            const double t = (double) k - (double) p / factor;
            const double u = t / (double) half;
            const double window = std::abs (u) >= 1.0 ? 0.0 : bessel (beta * std::sqrt (1.0 - u * u)) / bessel (beta);
            const double sinc = std::abs (t) < 1e-12 ? 1.0 : std::sin (pi * t) / (pi * t);
            kernel[(size_t) (p * 2 * half + k + half - 1)] = window * sinc;
        }

    double largest = 0.0;
    const int n = (int) x.size();
    for (int i = std::max (from, half); i < std::min (to, n - half); ++i)
        for (int p = 0; p < factor; ++p)
        {
            double y = 0.0;
            for (int k = -half + 1; k <= half; ++k)
                y += kernel[(size_t) (p * 2 * half + k + half - 1)] * x[(size_t) (i + k)];
            largest = std::max (largest, std::abs (y));
        }
    return largest;
}

// The signal through a linear-phase low-pass at cutoff x the rate (401-tap Blackman-windowed sinc), as audio
// leaves an anti-aliasing filter; the first and last 200 samples are zero.
inline std::vector<float> bandLimited (const std::vector<float>& x, double cutoff)
{
    constexpr double pi = 3.14159265358979323846;
    constexpr int half = 200;

    std::vector<double> h ((size_t) (2 * half + 1));
    for (int k = -half; k <= half; ++k)
    {
        const double sinc = k == 0 ? 2.0 * cutoff : std::sin (2.0 * pi * cutoff * k) / (pi * k);
        const double window = 0.42 + 0.5 * std::cos (pi * k / half) + 0.08 * std::cos (2.0 * pi * k / half);
        h[(size_t) (k + half)] = sinc * window;
    }

    std::vector<float> y (x.size(), 0.0f);
    for (int i = half; i < (int) x.size() - half; ++i)
    {
        double sum = 0.0;
        for (int k = -half; k <= half; ++k)
            sum += h[(size_t) (k + half)] * x[(size_t) (i - k)];
        y[(size_t) i] = (float) sum;
    }
    return y;
}

} // namespace kolvaray::peaktest
