#include "TruePeakDetector.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <iterator>

namespace kolvaray
{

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
            const double t = (double) (k - 15) - (double) p / (double) phases;
            const double u = 2.0 * (double) k / (double) (taps - 1) - 1.0;
            const double window = besselI0 (beta * std::sqrt (std::max (0.0, 1.0 - u * u))) / norm;
            const double sinc = std::abs (t) < 1.0e-9 ? 1.0 : std::sin (pi * t) / (pi * t);
            values[k] = window * sinc;
            sum += values[k];
        }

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

const float* TruePeakDetector::push (float x) noexcept
{
    history[writeIndex] = x;
    history[writeIndex + taps] = x;

    // A NaN sample is passed over, as std::max passes it.
    const float* run = history + (writeIndex & ~3);
    float m = 0.0f;
    for (int k = 0; k < 4; ++k)
        m = std::max (m, std::abs (run[k]));
    groupPeaks[writeIndex >> 2] = m;

    writeIndex = (writeIndex + 1) & (taps - 1);
    return history + writeIndex;
}

bool TruePeakDetector::quickPath (float threshold, float& samplePeak) const noexcept
{
    if (!(threshold > 0.0f))
        return false;

    // The window is the whole history, so its peak is the largest of the runs'.
    float m = 0.0f;
    for (float peak : groupPeaks)
        m = std::max (m, peak);

    samplePeak = m * samplePeakFactor;
    return samplePeak < threshold;
}

float TruePeakDetector::interpolatedPeak (const float* w, const float* y) noexcept
{
    float estimate = std::max (std::abs (w[15]), std::abs (w[16]));
    for (int p = 1; p < phases; ++p)
        estimate = std::max (estimate, std::abs (y[p]));
    return estimate;
}

float TruePeakDetector::hold (float estimate) noexcept
{
    const float result = std::max (previousEstimate, estimate);
    previousEstimate = estimate;
    return result;
}

namespace
{
    // Every phase adds its products in tap order, so the lanes give what a plain loop gives; y is aligned.
    void interpolate (const float* coefficients, const float* w, float* y) noexcept
    {
        constexpr int taps = TruePeakDetector::taps;
        constexpr int phases = TruePeakDetector::phases;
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
        std::fill (y, y + phases, 0.0f);
        for (int k = 0; k < taps; ++k)
        {
            const float* h = coefficients + k * phases;
            for (int p = 0; p < phases; ++p)
                y[p] += h[p] * w[k];
        }
#endif
    }
} // namespace

float TruePeakDetector::process (float x, float threshold) noexcept
{
    static_assert (taps % 4 == 0 && phases == 8);

    const float* w = push (x);

    float samplePeak = 0.0f;
    if (quickPath (threshold, samplePeak))
        return hold (samplePeak);

    alignas (16) float y[phases];
    interpolate (coefficients, w, y);
    return hold (interpolatedPeak (w, y));
}

} // namespace kolvaray
