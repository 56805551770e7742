/*
 * Copies filter coefficients into repeated lanes, so that one SIMD load serves both channels, and
 * runs the quadrature splitter on those lanes. Preparing the splitter fixes its section counts,
 * its coefficients and the choice of AVX, then clears its memories. Each split then sends the
 * current sample down path A and the one before it down path B. The one-channel and stereo splits
 * share the same memories, so a channel must go through just one of them per sample.
 */
#include "EnhanceLanes.h"
#include "dsp/base/CpuFeatures.h"

#include <algorithm>

#if defined(__GNUC__) && defined(__SSE2__) && (defined(__x86_64__) || defined(__i386__))
// Says only that the AVX code can be built; whether it runs is decided at run time by useAvx.
#define KOLVARAY_ENHANCE_AVX 1
#include <immintrin.h>
#else
#define KOLVARAY_ENHANCE_AVX 0
#endif

namespace kolvaray
{

// Leaves s1 and s2 as they are, so new coefficients carry on from the old state until clear is
// called.
void EnhanceSection::setCoefficients (double nb0, double nb1, double nb2, double na1, double na2) noexcept
{
    const double values[5] = {nb0, nb1, nb2, na1, na2};
    for (int k = 0; k < 5; ++k)
        coefficients[k][0] = coefficients[k][1] = values[k];
}

void EnhanceFloatSection::designButterworth (double sampleRate, double frequency, bool highPass) noexcept
{
    FloatSection design;
    design.designButterworth (sampleRate, frequency, highPass);
    // This order matches the indices 0 to 4 that process and processPair read.
    const float values[5] = {design.b0, design.b1, design.b2, design.a1, design.a2};
    for (int k = 0; k < 5; ++k)
        for (auto& lane : coefficients[k])
            lane = values[k];
}

// Copies coefficients only: tickCascadePair keeps using the cascade's own s1 and s2, so load must
// run again whenever the cascade is redesigned.
void CascadeLanes::load (const BiquadCascade& cascade) noexcept
{
    for (int i = 0; i < BiquadCascade::maxSections; ++i)
    {
        const auto& s = cascade.sections[i];
        const float values[5] = {s.b0, s.b1, s.b2, s.a1, s.a2};
        for (int k = 0; k < 5; ++k)
            for (auto& lane : coefficients[i][k])
                lane = values[k];
    }
}

void EnhanceQuadrature::prepare (double sampleRate, double transitionHz)
{
    PolyphaseHalfband design;
    design.prepare (sampleRate, transitionHz);
    // The cap keeps the section loops inside the fixed arrays.
    countA = std::min (design.getCountA(), maxSections);
    countB = std::min (design.getCountB(), maxSections);
    for (int i = 0; i < maxSections; ++i)
    {
        coefficients[i][pathA] = coefficients[i][pathA + 1] = design.getCoefficientA (i);
        coefficients[i][pathB] = coefficients[i][pathB + 1] = design.getCoefficientB (i);
    }
    useAvx = KOLVARAY_ENHANCE_AVX != 0 && cpuHasAvx();
    reset();
}

void EnhanceQuadrature::reset() noexcept
{
    previousInput[0] = previousInput[1] = 0.0;
    for (auto* w : {w1, w2})
        for (int i = 0; i < maxSections; ++i)
            for (auto& lane : w[i])
                lane = 0.0;
}

namespace
{
    // One path's allpass sections on the memories of one lane.
    double runPath (double x, EnhanceQuadrature& q, int n, int lane) noexcept
    {
        // Each section is (z^-2 - a) / (1 - a z^-2). With a = 0.5 and cleared memories, an input
        // of 1, 0, 0 gives -0.5, 0, 0.75.
        for (int i = 0; i < n; ++i)
        {
            const double a = q.coefficients[i][lane];
            const double w = x + a * q.w2[i][lane];
            // Needs the old w2, so the memories shift only afterwards, w2 taking w1 before w1 is
            // overwritten.
            x = q.w2[i][lane] - a * w;
            q.w2[i][lane] = q.w1[i][lane];
            q.w1[i][lane] = w;
        }
        return x;
    }

#if defined(__SSE2__)
    // The same on a path's two channel lanes, sections from to n.
    __m128d runPath (__m128d x, EnhanceQuadrature& q, int from, int n, int lane) noexcept
    {
        // With from equal to n, x comes back unchanged.
        for (int i = from; i < n; ++i)
        {
            const __m128d a = _mm_load_pd (q.coefficients[i] + lane);
            const __m128d previous = _mm_load_pd (q.w2[i] + lane);
            const __m128d w = _mm_add_pd (x, _mm_mul_pd (a, previous));
            x = _mm_sub_pd (previous, _mm_mul_pd (a, w));
            _mm_store_pd (q.w2[i] + lane, _mm_load_pd (q.w1[i] + lane));
            _mm_store_pd (q.w1[i] + lane, w);
        }
        return x;
    }
#endif

#if KOLVARAY_ENHANCE_AVX
    // Both paths side by side, path A in the low half, for the sections they have in common; the longer path
    // finishes on its own. Each lane sees the operations of the two-lane form in the same order.
    __attribute__ ((target ("avx"))) void splitAvx (EnhanceQuadrature& q, __m128d x, __m128d& a, __m128d& b) noexcept
    {
        const int common = std::min (q.countA, q.countB);
        // The upper half starts from the previous input, which gives path B its one-sample delay.
        __m256d v = _mm256_insertf128_pd (_mm256_castpd128_pd256 (x), _mm_load_pd (q.previousInput), 1);
        for (int i = 0; i < common; ++i)
        {
            const __m256d k = _mm256_load_pd (q.coefficients[i]);
            const __m256d previous = _mm256_load_pd (q.w2[i]);
            const __m256d w = _mm256_add_pd (v, _mm256_mul_pd (k, previous));
            v = _mm256_sub_pd (previous, _mm256_mul_pd (k, w));
            _mm256_store_pd (q.w2[i], _mm256_load_pd (q.w1[i]));
            _mm256_store_pd (q.w1[i], w);
        }
        // At most one of these two calls has sections left: with countA 3 and countB 2, path A
        // runs section 2 and path B passes straight through.
        a = runPath (_mm256_castpd256_pd128 (v), q, common, q.countA, EnhanceQuadrature::pathA);
        b = runPath (_mm256_extractf128_pd (v, 1), q, common, q.countB, EnhanceQuadrature::pathB);
    }
#endif
} // namespace

void EnhanceQuadrature::split (int channel, double x, double& a, double& b) noexcept
{
    a = runPath (x, *this, countA, pathA + channel);
    b = runPath (previousInput[channel], *this, countB, pathB + channel);
    // Stored last, since path B has to read the old value first.
    previousInput[channel] = x;
}

#if defined(__SSE2__)
void EnhanceQuadrature::split (__m128d x, __m128d& a, __m128d& b) noexcept
{
#if KOLVARAY_ENHANCE_AVX
    // Without this check, a processor lacking AVX would meet instructions it can't execute.
    if (useAvx)
    {
        splitAvx (*this, x, a, b);
        _mm_store_pd (previousInput, x);
        return;
    }
#endif
    a = runPath (x, *this, 0, countA, pathA);
    b = runPath (_mm_load_pd (previousInput), *this, 0, countB, pathB);
    _mm_store_pd (previousInput, x);
}
#endif

} // namespace kolvaray
