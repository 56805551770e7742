#include "TruePeakDetector.h"
#include "dsp/base/DspMath.h"

#include "dsp/base/CpuFeatures.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#if defined(__GNUC__) && defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__))
#define KOLVARAY_TRUE_PEAK_AVX 1
#include <immintrin.h>
#else
#define KOLVARAY_TRUE_PEAK_AVX 0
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

void TruePeakDetector::design (double beta, bool allowAvx) noexcept
{
    useAvx = KOLVARAY_TRUE_PEAK_AVX != 0 && allowAvx && cpuHasAvx();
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

    // Sums begun with the old coefficients must not be finished with the new ones.
    interpolatedRun = 0;
}

void TruePeakDetector::reset() noexcept
{
    std::fill (std::begin (history), std::end (history), 0.0f);
    std::fill (std::begin (groupPeaks), std::end (groupPeaks), 0.0f);
    otherRunsPeak = 0.0f;
    writeIndex = 0;
    previousEstimate = 0.0f;
    interpolatedRun = 0;
}

namespace
{
    constexpr int taps = TruePeakDetector::taps;
    constexpr int phases = TruePeakDetector::phases;

    struct Pushed
    {
        const float* window; // oldest sample first
        float runPeak;       // the largest magnitude of the new sample's run of 4
    };

    // Writes x twice and refreshes the peak of its run of 4. Inlined into both paths, the AVX one included.
    [[gnu::always_inline]] inline Pushed push (TruePeakDetector& d, float x) noexcept
    {
        const int index = d.writeIndex;
        d.history[index] = x;
        d.history[index + taps] = x;

        // The window is the whole history, so its sample peak is the largest of the runs' peaks and only the
        // new sample's run needs a new look; a NaN sample is passed over, as std::max passes it.
        const float* run = d.history + (index & ~3);
        // Scalar: a vector load of the run just after the store of x would wait for the store to land.
        float runPeak = 0.0f;
        for (int k = 0; k < 4; ++k)
            runPeak = std::max (runPeak, std::abs (run[k]));

        const int group = index >> 2;
        d.groupPeaks[group] = runPeak;

        // The other seven runs stay as they are until the next run begins, so their peak is taken once per
        // run. The peaks are never NaN, so the order of the std::max calls does not matter.
        if ((index & 3) == 0)
        {
            float others = 0.0f;
            for (int k = 1; k < taps / 4; ++k)
                others = std::max (others, d.groupPeaks[(group + k) & (taps / 4 - 1)]);
            d.otherRunsPeak = others;
        }

        d.writeIndex = (index + 1) & (taps - 1);
        return {d.history + d.writeIndex, runPeak};
    }

    // Below the threshold the window's sample peak is the result.
    [[gnu::always_inline]] inline bool samplePeakStandsIn (TruePeakDetector& d, float threshold, float runPeak,
                                                           float& result) noexcept
    {
        if (!(threshold > 0.0f))
            return false;

        const float m = std::max (d.otherRunsPeak, runPeak) * d.samplePeakFactor;

        if (!(m < threshold))
            return false;

        result = std::max (d.previousEstimate, m);
        d.previousEstimate = m;
        d.interpolatedRun = 0;
        return true;
    }

    [[gnu::always_inline]] inline float settle (TruePeakDetector& d, float estimate) noexcept
    {
        const float result = std::max (d.previousEstimate, estimate);
        d.previousEstimate = estimate;
        return result;
    }

#if defined(__SSE2__)
    struct PhaseSums
    {
        __m128 low = _mm_setzero_ps();  // phases 0..3
        __m128 high = _mm_setzero_ps(); // phases 4..7
    };

    constexpr int segmentTaps = 8;
    constexpr int pipelineDepth = taps - segmentTaps;

    // Every phase adds its products in tap order, so the lanes give what a plain loop gives.
    inline void addTap (PhaseSums& sums, const float* h, __m128 sample) noexcept
    {
        sums.low = _mm_add_ps (sums.low, _mm_mul_ps (_mm_load_ps (h), sample));
        sums.high = _mm_add_ps (sums.high, _mm_mul_ps (_mm_load_ps (h + 4), sample));
    }

    PhaseSums loadSums (const TruePeakDetector& d, int slot) noexcept
    {
        const float* p = d.partialSums + (slot & (taps - 1)) * phases;
        return {_mm_load_ps (p), _mm_load_ps (p + 4)};
    }

    void storeSums (TruePeakDetector& d, int slot, const PhaseSums& sums) noexcept
    {
        float* p = d.partialSums + (slot & (taps - 1)) * phases;
        _mm_store_ps (p, sums.low);
        _mm_store_ps (p + 4, sums.high);
    }

    // The window read whole up to the last segment, for the samples right after a reset or a quiet run.
    // One sample per tap, spread over the lanes: a wider load that covered the newest sample would wait
    // for its store to land. Rolled, since unrolled the spread samples are hoisted and spilled.
    PhaseSums leadingTaps (const TruePeakDetector& d, const float* w) noexcept
    {
        PhaseSums sums;
#pragma GCC unroll 1
        for (int k = 0; k < pipelineDepth; ++k)
            addTap (sums, d.coefficients + k * phases, _mm_set1_ps (w[k]));
        return sums;
    }

    // The newest 8 samples are the last segment of this window, the third of the one 8 samples ahead, the
    // second of the one 16 ahead and the first of the one 24 ahead: four independent runs of sums.
    PhaseSums interpolate (TruePeakDetector& d, const float* w) noexcept
    {
        const int slot = d.writeIndex;
        PhaseSums now = d.interpolatedRun >= pipelineDepth ? loadSums (d, slot) : leadingTaps (d, w);
        PhaseSums ahead8 = loadSums (d, slot + 8);
        PhaseSums ahead16 = loadSums (d, slot + 16);
        PhaseSums ahead24;
        const float* h = d.coefficients;

#pragma GCC unroll 1
        for (int j = 0; j < segmentTaps; ++j)
        {
            const __m128 sample = _mm_set1_ps (w[pipelineDepth + j]);
            addTap (ahead24, h + j * phases, sample);
            addTap (ahead16, h + (segmentTaps + j) * phases, sample);
            addTap (ahead8, h + (2 * segmentTaps + j) * phases, sample);
            addTap (now, h + (3 * segmentTaps + j) * phases, sample);
        }

        storeSums (d, slot + 8, ahead8);
        storeSums (d, slot + 16, ahead16);
        storeSums (d, slot + 24, ahead24);
        d.interpolatedRun = std::min (d.interpolatedRun + 1, pipelineDepth);
        return now;
    }

    // The largest of |w[15]|, |w[16]| and phases 1..7, as the chain of std::max gives it: max (a, b) keeps
    // b where a is NaN and also where b is NaN, so a NaN phase is passed over and a NaN w[15] comes through.
    inline float largest (const float* w, const PhaseSums& sums) noexcept
    {
        const __m128 absMask = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
        const __m128 absWithoutPhaseZero = _mm_castsi128_ps (_mm_set_epi32 (0x7fffffff, 0x7fffffff, 0x7fffffff, 0));
        __m128 m = _mm_set1_ps (std::max (std::abs (w[15]), std::abs (w[16])));
        m = _mm_max_ps (_mm_and_ps (sums.low, absWithoutPhaseZero), m);
        m = _mm_max_ps (_mm_and_ps (sums.high, absMask), m);
        m = _mm_max_ps (m, _mm_movehl_ps (m, m));
        m = _mm_max_ss (m, _mm_shuffle_ps (m, m, 1));
        return _mm_cvtss_f32 (m);
    }
#endif

#if KOLVARAY_TRUE_PEAK_AVX
    // All 8 phases in one register: each lane adds the same products in the same tap order as a half of the
    // SSE path, so the sums and the peak are bit for bit the same. No fused multiply-add: it rounds once.
    // Unaligned loads: as fast on the 32-byte aligned members, and safe where an owner sits at 16 bytes.
    __attribute__ ((target ("avx"))) inline void addTapAvx (__m256& sum, const float* h, const float* sample) noexcept
    {
        sum = _mm256_add_ps (sum, _mm256_mul_ps (_mm256_loadu_ps (h), _mm256_broadcast_ss (sample)));
    }

    __attribute__ ((target ("avx"))) inline float* sumsAt (TruePeakDetector& d, int slot) noexcept
    {
        return d.partialSums + (slot & (taps - 1)) * phases;
    }

    __attribute__ ((target ("avx"))) float interpolatedPeakAvx (TruePeakDetector& d, const float* w) noexcept
    {
        const int slot = d.writeIndex;
        const float* h = d.coefficients;
        __m256 now = _mm256_setzero_ps();

        if (d.interpolatedRun >= pipelineDepth)
        {
            now = _mm256_loadu_ps (sumsAt (d, slot));
        }
        else
        {
#pragma GCC unroll 1
            for (int k = 0; k < pipelineDepth; ++k)
                addTapAvx (now, h + k * phases, w + k);
        }

        __m256 ahead8 = _mm256_loadu_ps (sumsAt (d, slot + 8));
        __m256 ahead16 = _mm256_loadu_ps (sumsAt (d, slot + 16));
        __m256 ahead24 = _mm256_setzero_ps();

        for (int j = 0; j < segmentTaps; ++j)
        {
            const float* sample = w + pipelineDepth + j;
            addTapAvx (ahead24, h + j * phases, sample);
            addTapAvx (ahead16, h + (segmentTaps + j) * phases, sample);
            addTapAvx (ahead8, h + (2 * segmentTaps + j) * phases, sample);
            addTapAvx (now, h + (3 * segmentTaps + j) * phases, sample);
        }

        _mm256_storeu_ps (sumsAt (d, slot + 8), ahead8);
        _mm256_storeu_ps (sumsAt (d, slot + 16), ahead16);
        _mm256_storeu_ps (sumsAt (d, slot + 24), ahead24);
        d.interpolatedRun = std::min (d.interpolatedRun + 1, pipelineDepth);

        const PhaseSums halves{_mm256_castps256_ps128 (now), _mm256_extractf128_ps (now, 1)};
        return settle (d, largest (w, halves));
    }

    __attribute__ ((target ("avx"))) float processAvx (TruePeakDetector& d, float x, float threshold) noexcept
    {
        const auto pushed = push (d, x);
        float result = 0.0f;

        if (samplePeakStandsIn (d, threshold, pushed.runPeak, result))
            return result;

        return interpolatedPeakAvx (d, pushed.window);
    }
#endif

    float interpolatedPeak (TruePeakDetector& d, const float* w) noexcept
    {
#if defined(__SSE2__)
        return settle (d, largest (w, interpolate (d, w)));
#else
        float y[phases] = {};
        for (int k = 0; k < taps; ++k)
        {
            const float* h = d.coefficients + k * phases;
            for (int p = 0; p < phases; ++p)
                y[p] += h[p] * w[k];
        }

        float estimate = std::max (std::abs (w[15]), std::abs (w[16]));
        for (int p = 1; p < phases; ++p)
            estimate = std::max (estimate, std::abs (y[p]));

        return settle (d, estimate);
#endif
    }
} // namespace

float TruePeakDetector::process (float x, float threshold) noexcept
{
    static_assert (taps % 4 == 0 && phases == 8);

#if KOLVARAY_TRUE_PEAK_AVX
    if (useAvx)
        return processAvx (*this, x, threshold);
#endif

    const auto pushed = push (*this, x);
    float result = 0.0f;

    if (samplePeakStandsIn (*this, threshold, pushed.runPeak, result))
        return result;

    return interpolatedPeak (*this, pushed.window);
}

} // namespace kolvaray
