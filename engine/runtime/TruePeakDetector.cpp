/*
 * Estimates the peak between samples by interpolating the recent history with a bank of
 * windowed-sinc filters and taking the largest magnitude. design fills the coefficients and has to
 * run before process; reset clears the history and the estimates but keeps the coefficients.
 * process takes one sample per call and leaves the filters out when the recent samples are too
 * small for the given threshold.
 */
#include "TruePeakDetector.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <iterator>

namespace kolvaray
{

// Sums the power series, making each term from the one before: x = 2 adds 1, 1, 1/4, 1/36 and so
// on towards 2.2796, and x = 0 leaves after one step with 1.
double besselI0 (double x) noexcept
{
    const double quarterSquare = x * x / 4.0;
    double sum = 1.0;
    double term = 1.0;
    for (int k = 1; k <= 39; ++k)
    {
        term *= quarterSquare / ((double) k * (double) k);
        sum += term;
        if (term < 1.0e-14 * sum)
            break;
    }
    return sum;
}

void TruePeakDetector::design (double beta) noexcept
{
    constexpr double pi = 3.14159265358979323846;
    const double norm = besselI0 (beta);

    for (int p = 0; p < phases; ++p)
    {
        double values[taps];
        double sum = 0.0;
        for (int k = 0; k < taps; ++k)
        {
            // Phase p lies p/8 of a sample past tap 15, so phase 4 is halfway to tap 16. Phase 0
            // falls on tap 15 itself, which is why process reads w[15] directly and starts its
            // last loop at phase 1.
            const double t = (double) (k - 15) - (double) p / (double) phases;
            const double u = 2.0 * (double) k / (double) (taps - 1) - 1.0;
            const double window = besselI0 (beta * std::sqrt (std::max (0.0, 1.0 - u * u))) / norm;
            const double sinc = std::abs (t) < 1.0e-9 ? 1.0 : std::sin (pi * t) / (pi * t);
            values[k] = window * sinc;
            sum += values[k];
        }

        // Scales each phase to a sum of 1 so that a constant signal keeps its level.
        const double scale = sum == 0.0 ? 1.0 : 1.0 / sum;
        for (int k = 0; k < taps; ++k)
            coefficients[k * phases + p] = (float) (values[k] * scale);
    }
}

void TruePeakDetector::reset() noexcept
{
    std::fill (std::begin (history), std::end (history), 0.0f);
    std::fill (std::begin (groupPeaks), std::end (groupPeaks), 0.0f);
    writeIndex = 0;
    previousEstimate = 0.0f;
}

float TruePeakDetector::process (float x, float threshold) noexcept
{
    static_assert (taps % 4 == 0 && phases == 8);

    history[writeIndex] = x;
    // The second copy lets the last taps samples be read in one piece, oldest first, from wherever
    // writeIndex stands.
    history[writeIndex + taps] = x;

    // The window is the whole history, so its sample peak is the largest of the runs' peaks and only the
    // new sample's run needs a new look; a NaN sample is passed over, as std::max passes it.
    const float* run = history + (writeIndex & ~3);
    float runPeak = 0.0f;
    for (int k = 0; k < 4; ++k)
        runPeak = std::max (runPeak, std::abs (run[k]));
    groupPeaks[writeIndex >> 2] = runPeak;

    // Masking with taps - 1 wraps the index properly only while taps is a power of two.
    writeIndex = (writeIndex + 1) & (taps - 1);

    const float* w = history + writeIndex;

    if (threshold > 0.0f)
    {
        float m = 0.0f;
        for (float peak : groupPeaks)
            m = std::max (m, peak);
        m *= samplePeakFactor;

        // The scaled sample peak takes the place of the filtered estimate, and it is stored as
        // well so that the next call compares with this sample.
        if (m < threshold)
        {
            const float result = std::max (previousEstimate, m);
            previousEstimate = m;
            return result;
        }
    }

    // Every phase adds its products in tap order, so the lanes give what a plain loop gives.
    alignas (16) float y[phases];
#if defined(__SSE2__)
    __m128 low = _mm_setzero_ps(), high = _mm_setzero_ps();

    for (int k = 0; k < taps; ++k)
    {
        const float* h = coefficients + k * phases;
        const __m128 sample = _mm_set1_ps (w[k]);
        low = _mm_add_ps (low, _mm_mul_ps (_mm_load_ps (h), sample));
        high = _mm_add_ps (high, _mm_mul_ps (_mm_load_ps (h + 4), sample));
    }

    _mm_store_ps (y, low);
    _mm_store_ps (y + 4, high);
#else
    std::fill (std::begin (y), std::end (y), 0.0f);
    for (int k = 0; k < taps; ++k)
    {
        const float* h = coefficients + k * phases;
        for (int p = 0; p < phases; ++p)
            y[p] += h[p] * w[k];
    }
#endif

    float estimate = std::max (std::abs (w[15]), std::abs (w[16]));
    for (int p = 1; p < phases; ++p)
        estimate = std::max (estimate, std::abs (y[p]));

    // Each estimate counts for two calls: estimates of 0.2, 0.9 and 0.3 return 0.2, 0.9 and 0.9.
    const float result = std::max (previousEstimate, estimate);
    previousEstimate = estimate;
    return result;
}

} // namespace kolvaray
