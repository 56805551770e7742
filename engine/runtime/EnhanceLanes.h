#pragma once

#include "dsp/base/BiquadCascade.h"
#include "dsp/base/SimdLanes.h"
#include "dsp/drive/HalfbandFilters.h"
#include "engine/runtime/DrivePrimitives.h"

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kolvaray
{

// The ENHANCE engine's filters with both channels' memories side by side, so that a stereo sample runs both
// channels in one register. Each lane does the same operations in the same order as the one-channel form, so
// the two forms give the same result bit for bit.

// Double-precision transposed direct form II section.
struct EnhanceSection
{
    enum Coefficient
    {
        b0,
        b1,
        b2,
        a1,
        a2
    };

    // Each coefficient held twice, so that one load fills both lanes.
    alignas (16) double coefficients[5][2] = {{1.0, 1.0}, {}, {}, {}, {}};
    alignas (16) double s1[2] = {};
    alignas (16) double s2[2] = {};

    void setCoefficients (double nb0, double nb1, double nb2, double na1, double na2) noexcept;
    double coefficient (Coefficient which) const noexcept { return coefficients[which][0]; }

    double process (int channel, double x) noexcept
    {
        const auto& k = coefficients;
        const double y = k[b0][0] * x + s1[channel];
        s1[channel] = k[b1][0] * x - k[a1][0] * y + s2[channel];
        s2[channel] = k[b2][0] * x - k[a2][0] * y;
        return y;
    }

    // Single-precision in and out, the state in double.
    float processSample (int channel, float x) noexcept { return (float) process (channel, x); }

    void clear() noexcept { s1[0] = s1[1] = s2[0] = s2[1] = 0.0; }

#if defined(__SSE2__)
    __m128d process (__m128d x) noexcept
    {
        const auto& k = coefficients;
        const __m128d y = _mm_add_pd (_mm_mul_pd (_mm_loadu_pd (k[b0]), x), _mm_loadu_pd (s1));
        _mm_storeu_pd (
            s1, _mm_add_pd (_mm_sub_pd (_mm_mul_pd (_mm_loadu_pd (k[b1]), x), _mm_mul_pd (_mm_loadu_pd (k[a1]), y)),
                            _mm_loadu_pd (s2)));
        _mm_storeu_pd (s2, _mm_sub_pd (_mm_mul_pd (_mm_loadu_pd (k[b2]), x), _mm_mul_pd (_mm_loadu_pd (k[a2]), y)));
        return y;
    }
#endif
};

// Two sections in series with their own coefficients, rounded to single precision after each.
struct EnhanceFourthOrder
{
    EnhanceSection first, second;

    float process (int channel, float x) noexcept
    {
        return second.processSample (channel, first.processSample (channel, x));
    }

    void clear() noexcept
    {
        first.clear();
        second.clear();
    }
};

// Single-precision transposed direct form II section, a FloatSection with its coefficients held four times.
struct EnhanceFloatSection
{
    alignas (16) float coefficients[5][4] = {{1.0f, 1.0f, 1.0f, 1.0f}, {}, {}, {}, {}};
    float s1[2] = {};
    float s2[2] = {};

    void designButterworth (double sampleRate, double frequency, bool highPass) noexcept;
    void clear() noexcept { s1[0] = s1[1] = s2[0] = s2[1] = 0.0f; }

    float process (int channel, float x) noexcept
    {
        const auto& k = coefficients;
        const float y = k[0][0] * x + s1[channel];
        s1[channel] = k[1][0] * x - k[3][0] * y + s2[channel];
        s2[channel] = k[2][0] * x - k[4][0] * y;
        return y;
    }
};

// A cascade's float coefficients, each held four times.
struct CascadeLanes
{
    alignas (16) float coefficients[BiquadCascade::maxSections][5][4] = {};

    void load (const BiquadCascade& cascade) noexcept;
};

// The quadrature splitter of PolyphaseHalfband (two allpass chains in z^-2) with two channels' memories.
struct EnhanceQuadrature
{
    static constexpr int maxSections = PolyphaseHalfband::maxSectionsPerPath;

    // The lanes of coefficients and memories: path A's two channels, then path B's.
    enum Lane
    {
        pathA = 0,
        pathB = 2
    };

    std::int32_t countA = 0, countB = 0;
    alignas (32) double coefficients[maxSections][4]{};
    alignas (16) double previousInput[2] = {};
    alignas (32) double w1[maxSections][4]{};
    alignas (32) double w2[maxSections][4]{};

    // The stereo split runs both paths in one AVX register where the processor has it; set by prepare from
    // cpuHasAvx and left to tests to clear.
    bool useAvx = false;

    void prepare (double sampleRate, double transitionHz);
    void reset() noexcept;

    void split (int channel, double x, double& a, double& b) noexcept;
#if defined(__SSE2__)
    void split (__m128d x, __m128d& a, __m128d& b) noexcept;
#endif
};

#if defined(__SSE2__)
// Rounds both lanes to single precision and back, as a (float) cast does.
inline __m128d roundToFloat (__m128d v) noexcept
{
    return _mm_cvtps_pd (_mm_cvtpd_ps (v));
}

// One single-precision section on both channels: k its five coefficients, each four times.
inline __m128 processPair (const float (&k)[5][4], float* s1, float* s2, __m128 x) noexcept
{
    const __m128 y = _mm_add_ps (_mm_mul_ps (_mm_loadu_ps (k[0]), x), loadPair (s1));
    storePair (s1, _mm_add_ps (_mm_sub_ps (_mm_mul_ps (_mm_loadu_ps (k[1]), x), _mm_mul_ps (_mm_loadu_ps (k[3]), y)),
                               loadPair (s2)));
    storePair (s2, _mm_sub_ps (_mm_mul_ps (_mm_loadu_ps (k[2]), x), _mm_mul_ps (_mm_loadu_ps (k[4]), y)));
    return y;
}

inline __m128 processPair (EnhanceFloatSection& s, __m128 x) noexcept
{
    return processPair (s.coefficients, s.s1, s.s2, x);
}

// The cascade's memories with the coefficients of lanes, which was loaded from it.
inline __m128 tickCascadePair (BiquadCascade& cascade, const CascadeLanes& lanes, __m128 x) noexcept
{
    const int count = cascade.count < BiquadCascade::maxSections ? cascade.count : BiquadCascade::maxSections;
    for (int i = 0; i < count; ++i)
        x = processPair (lanes.coefficients[i], cascade.sections[i].s1, cascade.sections[i].s2, x);
    return x;
}

inline __m128d processPair (EnhanceFourthOrder& filter, __m128d x) noexcept
{
    return roundToFloat (filter.second.process (roundToFloat (filter.first.process (x))));
}
#endif

} // namespace kolvaray
