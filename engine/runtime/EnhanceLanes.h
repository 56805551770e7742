#pragma once

#include "dsp/drive/HalfbandFilters.h"
#include "engine/runtime/BiquadCascade.h"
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
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    alignas (16) double s1[2] = {};
    alignas (16) double s2[2] = {};

    double process (int channel, double x) noexcept
    {
        const double y = b0 * x + s1[channel];
        s1[channel] = b1 * x - a1 * y + s2[channel];
        s2[channel] = b2 * x - a2 * y;
        return y;
    }

    // Single-precision in and out, the state in double.
    float processSample (int channel, float x) noexcept { return (float) process (channel, x); }

    void clear() noexcept { s1[0] = s1[1] = s2[0] = s2[1] = 0.0; }

#if defined(__SSE2__)
    __m128d process (__m128d x) noexcept
    {
        const __m128d y = _mm_add_pd (_mm_mul_pd (_mm_set1_pd (b0), x), _mm_loadu_pd (s1));
        _mm_storeu_pd (s1, _mm_add_pd (_mm_sub_pd (_mm_mul_pd (_mm_set1_pd (b1), x), _mm_mul_pd (_mm_set1_pd (a1), y)),
                                       _mm_loadu_pd (s2)));
        _mm_storeu_pd (s2, _mm_sub_pd (_mm_mul_pd (_mm_set1_pd (b2), x), _mm_mul_pd (_mm_set1_pd (a2), y)));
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

// 2x interpolator and decimator with the coefficients of HalfbandFir23. The histories are rings of twice their
// length, so the newest samples are always contiguous and nothing is shifted.
class EnhanceHalfband
{
public:
    static constexpr int evenTaps = HalfbandFir23::evenTaps;
    static constexpr int oddDelay = HalfbandFir23::oddHistory - 1;

    EnhanceHalfband() noexcept;

    void reset() noexcept;

    HalfbandFir23::Pair upsample (int channel, float x) noexcept;
    float downsample (int channel, float a, float b) noexcept;

    float getCoefficient (int index) const noexcept { return coefficients[index]; }

#if defined(__SSE2__)
    // Both channels in lanes 0 and 1.
    void upsample (__m128 x, __m128& y0, __m128& y1) noexcept;
    __m128 downsample (__m128 a, __m128 b) noexcept;
#endif

private:
    struct Ring
    {
        static constexpr int length = 2 * evenTaps;
        alignas (16) float values[length][4] = {};
        std::int32_t position[2] = {};

        // Writes the newest sample; values[position + j] is then the sample j steps back.
        void push (int channel, float x) noexcept;
        void alignChannels() noexcept;
#if defined(__SSE2__)
        void push (__m128 x) noexcept;
#endif
    };

    float coefficients[evenTaps + 1]{};
    Ring interpolator, even, odd;
};

// The quadrature splitter of PolyphaseHalfband (two allpass chains in z^-2) with two channels' memories.
struct EnhanceQuadrature
{
    static constexpr int maxSections = PolyphaseHalfband::maxSectionsPerPath;

    std::int32_t countA = 0, countB = 0;
    double coefficientsA[maxSections]{};
    double coefficientsB[maxSections]{};
    alignas (16) double previousInput[2] = {};
    alignas (16) double wA[maxSections][2]{};
    alignas (16) double wA1[maxSections][2]{};
    alignas (16) double wB[maxSections][2]{};
    alignas (16) double wB1[maxSections][2]{};

    void prepare (double sampleRate, double transitionHz);
    void reset() noexcept;

    void split (int channel, double x, double& a, double& b) noexcept;
#if defined(__SSE2__)
    void split (__m128d x, __m128d& a, __m128d& b) noexcept;
#endif
};

// Single-precision section and cascade on both channels.
#if defined(__SSE2__)
inline __m128 loadPair (const float* p) noexcept
{
    return _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (p)));
}

inline void storePair (float* p, __m128 v) noexcept
{
    _mm_storel_epi64 (reinterpret_cast<__m128i*> (p), _mm_castps_si128 (v));
}

// Rounds both lanes to single precision and back, as a (float) cast does.
inline __m128d roundToFloat (__m128d v) noexcept
{
    return _mm_cvtps_pd (_mm_cvtpd_ps (v));
}

inline __m128 processPair (FloatSection& s, __m128 x) noexcept
{
    const __m128 y = _mm_add_ps (_mm_mul_ps (_mm_set1_ps (s.b0), x), loadPair (s.s1));
    storePair (s.s1, _mm_add_ps (_mm_sub_ps (_mm_mul_ps (_mm_set1_ps (s.b1), x), _mm_mul_ps (_mm_set1_ps (s.a1), y)),
                                 loadPair (s.s2)));
    storePair (s.s2, _mm_sub_ps (_mm_mul_ps (_mm_set1_ps (s.b2), x), _mm_mul_ps (_mm_set1_ps (s.a2), y)));
    return y;
}

inline __m128 tickCascadePair (BiquadCascade& cascade, __m128 x) noexcept
{
    for (int i = 0; i < cascade.count; ++i)
    {
        auto& s = cascade.sections[i];
        const __m128 y = _mm_add_ps (_mm_mul_ps (_mm_set1_ps (s.b0), x), loadPair (s.s1));
        storePair (s.s1,
                   _mm_add_ps (_mm_sub_ps (_mm_mul_ps (_mm_set1_ps (s.b1), x), _mm_mul_ps (_mm_set1_ps (s.a1), y)),
                               loadPair (s.s2)));
        storePair (s.s2, _mm_sub_ps (_mm_mul_ps (_mm_set1_ps (s.b2), x), _mm_mul_ps (_mm_set1_ps (s.a2), y)));
        x = y;
    }
    return x;
}

inline __m128d processPair (EnhanceFourthOrder& filter, __m128d x) noexcept
{
    return roundToFloat (filter.second.process (roundToFloat (filter.first.process (x))));
}
#endif

} // namespace kolvaray
