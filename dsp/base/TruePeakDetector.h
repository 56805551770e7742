#pragma once

#include <cstdint>

namespace kolvaray
{

// Modified Bessel function of the first kind, order 0 (series, at most 39 terms).
double besselI0 (double x) noexcept;

// Inter-sample peak of one channel: seven points between window positions 15 and 16
// of a 32-sample window, interpolated by an 8-phase Kaiser-windowed sinc. The estimate
// lags the input by 16 samples and holds each peak for one extra sample.
struct TruePeakDetector
{
    static constexpr int taps = 32;
    static constexpr int phases = 8;

    // Aligned for the vector loads of the interpolation: a tap's 8 phases fill one AVX register.
    alignas (32) float coefficients[taps * phases] = {}; // tap by tap: the 8 phases of tap 0, then tap 1, ...
    float history[2 * taps] = {};                        // every sample written twice, so the window never wraps
    std::int32_t writeIndex = 0;
    float previousEstimate = 0.0f;
    float samplePeakFactor = 1.0f;
    // The largest magnitude of each run of 4 history places, so a new sample rescans only its own run.
    float groupPeaks[taps / 4] = {};
    float otherRunsPeak = 0.0f; // the largest of groupPeaks but the new sample's own run

    // Each interpolated sample also adds its products to the windows that end 8, 16 and 24 samples later, so
    // the sums of a window are three quarters done when it arrives and four short runs of sums replace one
    // long one. Slot (writeIndex + d) & 31 holds the window d samples ahead, phase by phase; they are only
    // read after 24 interpolated samples in a row.
    alignas (32) float partialSums[taps * phases] = {};
    std::int32_t interpolatedRun = 0;

    // Whether process sums all 8 phases in one AVX register; the result is the same bit for bit either way.
    bool useAvx = false;

    // allowAvx false keeps the SSE path (for comparing the two). Call it from a constructor or prepare: the
    // first look at the processor's features initialises a static.
    void design (double beta, bool allowAvx = true) noexcept;

    // Coefficients and factor stay.
    void reset() noexcept;

    // Below threshold (> 0) the window's sample peak stands in for the true peak.
    float process (float x, float threshold) noexcept;
};

} // namespace kolvaray
