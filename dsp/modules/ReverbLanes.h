#pragma once

#include "dsp/modules/ReverbEngines.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

// Lane helpers the reverb networks share: the algorithmic engine and the room engine run their
// eight lines and their two channels side by side with the same per-lane operations.
namespace kolvaray::reverblanes
{
// Four floats with the per-lane IEEE operations of plain float code: each lane is computed
// exactly as the one-value form computes it, so running lines or channels side by side leaves
// the output unchanged.
#if defined(__SSE2__)
struct Lanes
{
    __m128 v;

    static Lanes load (const float* p) noexcept { return {_mm_loadu_ps (p)}; }
    static Lanes fill (float x) noexcept { return {_mm_set1_ps (x)}; }
    static Lanes of (float a, float b, float c, float d) noexcept { return {_mm_setr_ps (a, b, c, d)}; }
    static Lanes pair (float a, float b) noexcept { return {_mm_unpacklo_ps (_mm_set_ss (a), _mm_set_ss (b))}; }

    static Lanes loadPair (const float* p) noexcept
    {
        return {_mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (p)))};
    }

    void store (float* p) const noexcept { _mm_storeu_ps (p, v); }
    void storePair (float* p) const noexcept
    {
        _mm_storel_epi64 (reinterpret_cast<__m128i*> (p), _mm_castps_si128 (v));
    }
    float first() const noexcept { return _mm_cvtss_f32 (v); }
    float second() const noexcept { return _mm_cvtss_f32 (_mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 1, 1, 1))); }

    friend Lanes operator+ (Lanes a, Lanes b) noexcept { return {_mm_add_ps (a.v, b.v)}; }
    friend Lanes operator- (Lanes a, Lanes b) noexcept { return {_mm_sub_ps (a.v, b.v)}; }
    friend Lanes operator* (Lanes a, Lanes b) noexcept { return {_mm_mul_ps (a.v, b.v)}; }

    // std::max (a, b), which keeps a unless a < b.
    friend Lanes maxOf (Lanes a, Lanes b) noexcept { return {_mm_max_ps (b.v, a.v)}; }

    // juce::jlimit (lo, hi, x).
    friend Lanes limitTo (Lanes lo, Lanes hi, Lanes x) noexcept { return {_mm_min_ps (hi.v, _mm_max_ps (lo.v, x.v))}; }

    friend Lanes absOf (Lanes a) noexcept { return {_mm_andnot_ps (_mm_set1_ps (-0.0f), a.v)}; }

    // A phase past 1 less 2, any other less 0, which leaves it as it is.
    friend Lanes wrapPhase (Lanes x) noexcept
    {
        return {_mm_sub_ps (x.v, _mm_and_ps (_mm_cmpgt_ps (x.v, _mm_set1_ps (1.0f)), _mm_set1_ps (2.0f)))};
    }
    // Rows a..d become the columns: a holds every row's first value afterwards, d every last.
    static void transpose (Lanes& a, Lanes& b, Lanes& c, Lanes& d) noexcept { _MM_TRANSPOSE4_PS (a.v, b.v, c.v, d.v); }

    // The whole part of a non-negative x below 2^31 as (std::uint32_t) x does it, into `whole`,
    // and back as a float.
    friend Lanes truncated (Lanes x, std::uint32_t* whole) noexcept
    {
        const __m128i i = _mm_cvttps_epi32 (x.v);
        _mm_storeu_si128 (reinterpret_cast<__m128i*> (whole), i);
        return {_mm_cvtepi32_ps (i)};
    }
};

// hadamard8 on lines 0-3 in a and 4-7 in b: x + (-y) is x - y bit for bit, so the butterflies
// of one register are a shuffle and an add with the lower partners' signs flipped.
inline void hadamardLanes (Lanes& a, Lanes& b) noexcept
{
    const __m128 oddSign = _mm_setr_ps (0.0f, -0.0f, 0.0f, -0.0f);
    const __m128 upperSign = _mm_setr_ps (0.0f, 0.0f, -0.0f, -0.0f);

    const auto spanOne = [oddSign] (__m128 x)
    {
        return _mm_add_ps (_mm_shuffle_ps (x, x, _MM_SHUFFLE (2, 2, 0, 0)),
                           _mm_xor_ps (_mm_shuffle_ps (x, x, _MM_SHUFFLE (3, 3, 1, 1)), oddSign));
    };
    const auto spanTwo = [upperSign] (__m128 x)
    {
        return _mm_add_ps (_mm_shuffle_ps (x, x, _MM_SHUFFLE (1, 0, 1, 0)),
                           _mm_xor_ps (_mm_shuffle_ps (x, x, _MM_SHUFFLE (3, 2, 3, 2)), upperSign));
    };

    const __m128 x = spanTwo (spanOne (a.v));
    const __m128 y = spanTwo (spanOne (b.v));
    const __m128 scale = _mm_set1_ps (0.35355338f);
    a.v = _mm_mul_ps (_mm_add_ps (x, y), scale);
    b.v = _mm_mul_ps (_mm_sub_ps (x, y), scale);
}
#else
struct Lanes
{
    float v[4];

    static Lanes load (const float* p) noexcept { return {{p[0], p[1], p[2], p[3]}}; }
    static Lanes fill (float x) noexcept { return {{x, x, x, x}}; }
    static Lanes of (float a, float b, float c, float d) noexcept { return {{a, b, c, d}}; }
    static Lanes pair (float a, float b) noexcept { return {{a, b, 0.0f, 0.0f}}; }
    static Lanes loadPair (const float* p) noexcept { return {{p[0], p[1], 0.0f, 0.0f}}; }

    void store (float* p) const noexcept { std::copy (v, v + 4, p); }
    void storePair (float* p) const noexcept { std::copy (v, v + 2, p); }
    float first() const noexcept { return v[0]; }
    float second() const noexcept { return v[1]; }

    template <typename Op> static Lanes each (Lanes a, Lanes b, Op op) noexcept
    {
        return {{op (a.v[0], b.v[0]), op (a.v[1], b.v[1]), op (a.v[2], b.v[2]), op (a.v[3], b.v[3])}};
    }

    friend Lanes operator+ (Lanes a, Lanes b) noexcept
    {
        return each (a, b, [] (float x, float y) { return x + y; });
    }
    friend Lanes operator- (Lanes a, Lanes b) noexcept
    {
        return each (a, b, [] (float x, float y) { return x - y; });
    }
    friend Lanes operator* (Lanes a, Lanes b) noexcept
    {
        return each (a, b, [] (float x, float y) { return x * y; });
    }
    friend Lanes maxOf (Lanes a, Lanes b) noexcept
    {
        return each (a, b, [] (float x, float y) { return std::max (x, y); });
    }

    friend Lanes limitTo (Lanes lo, Lanes hi, Lanes x) noexcept
    {
        return {{juce::jlimit (lo.v[0], hi.v[0], x.v[0]), juce::jlimit (lo.v[1], hi.v[1], x.v[1]),
                 juce::jlimit (lo.v[2], hi.v[2], x.v[2]), juce::jlimit (lo.v[3], hi.v[3], x.v[3])}};
    }

    friend Lanes absOf (Lanes a) noexcept
    {
        return each (a, a, [] (float x, float) { return std::abs (x); });
    }
    friend Lanes wrapPhase (Lanes a) noexcept
    {
        return each (a, a, [] (float x, float) { return x > 1.0f ? x - 2.0f : x; });
    }
    static void transpose (Lanes& a, Lanes& b, Lanes& c, Lanes& d) noexcept
    {
        Lanes* rows[4] = {&a, &b, &c, &d};
        for (int r = 0; r < 4; ++r)
            for (int k = r + 1; k < 4; ++k)
                std::swap (rows[r]->v[k], rows[k]->v[r]);
    }

    friend Lanes truncated (Lanes x, std::uint32_t* whole) noexcept
    {
        Lanes r;
        for (int k = 0; k < 4; ++k)
        {
            whole[k] = (std::uint32_t) x.v[k];
            r.v[k] = (float) whole[k];
        }
        return r;
    }
};

inline void hadamardLanes (Lanes& a, Lanes& b) noexcept
{
    float v[8];
    a.store (v);
    b.store (v + 4);
    hadamard8 (v);
    a = Lanes::load (v);
    b = Lanes::load (v + 4);
}
#endif

// One bank of eight allpasses on an interleaved ring: the read of the plain allpass (a linear
// read at a whole-sample delay, so its fraction is 0) and its step, lane by lane.
inline void allpassBank (float* ring, std::uint32_t mask, std::uint32_t writeIndex, const std::uint32_t* offset,
                         const float* frac, float gain, Lanes& low, Lanes& high) noexcept
{
    alignas (16) float a[8];
    alignas (16) float b[8];
    const std::uint32_t newest = writeIndex - 1u;
    for (int k = 0; k < 8; ++k)
    {
        const std::uint32_t idx = (newest - offset[k]) & mask;
        a[k] = ring[idx * 8u + (std::uint32_t) k];
        b[k] = ring[((idx - 1u) & mask) * 8u + (std::uint32_t) k];
    }

    float* slot = ring + (writeIndex & mask) * 8u;
    const Lanes g = Lanes::fill (gain);
    Lanes* x[2] = {&low, &high};
    for (int h = 0; h < 2; ++h)
    {
        const Lanes av = Lanes::load (a + 4 * h);
        const Lanes d = av + (Lanes::load (b + 4 * h) - av) * Lanes::load (frac + 4 * h);
        const Lanes v = *x[h] + g * d;
        v.store (slot + 4 * h);
        *x[h] = d - g * v;
    }
}

// The read position and fraction of DelayLine::readFrac at a delay that holds for a block.
inline void fixedRead (float delay, float limit, std::uint32_t& offset, float& frac) noexcept
{
    const float d = juce::jlimit (0.0f, limit, delay);
    offset = (std::uint32_t) d;
    frac = d - (float) offset;
}

// The largest delay DelayLine::readFrac reads from a ring of this size.
inline float readLimit (std::uint32_t size) noexcept
{
    return (float) (size - 1u - 2u);
}

} // namespace kolvaray::reverblanes
