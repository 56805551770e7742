#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

// The lane helpers every side-by-side kernel shares. Each operation is the same IEEE operation per lane as the
// one-value form, so running channels, bands or lines side by side leaves the output unchanged bit for bit.
namespace kolvaray
{

#if defined(__SSE2__)
// A pair of floats (left, right) in the two low lanes of a register, the upper lanes zero.
inline __m128 loadPair (const float* p) noexcept
{
    return _mm_castsi128_ps (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (p)));
}

inline void storePair (float* p, __m128 v) noexcept
{
    _mm_storel_epi64 (reinterpret_cast<__m128i*> (p), _mm_castps_si128 (v));
}

// The same from two separately written floats: one 8-byte load of two 4-byte stores would stall.
inline __m128 loadScalars (const float* p) noexcept
{
    return _mm_unpacklo_ps (_mm_load_ss (p), _mm_load_ss (p + 1));
}

inline __m128 pairOf (float first, float second) noexcept
{
    return _mm_unpacklo_ps (_mm_set_ss (first), _mm_set_ss (second));
}

inline float firstOf (__m128 v) noexcept
{
    return _mm_cvtss_f32 (v);
}

inline float secondOf (__m128 v) noexcept
{
    return _mm_cvtss_f32 (_mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 1, 1, 1)));
}

inline __m128 absOf (__m128 v) noexcept
{
    return _mm_andnot_ps (_mm_set1_ps (-0.0f), v);
}

// A pair of doubles, the first (left, or low band) in the low lane.
inline __m128d pairOf (double first, double second) noexcept
{
    return _mm_set_pd (second, first);
}

inline double firstOf (__m128d v) noexcept
{
    return _mm_cvtsd_f64 (v);
}

inline double secondOf (__m128d v) noexcept
{
    return _mm_cvtsd_f64 (_mm_unpackhi_pd (v, v));
}

inline void storePair (__m128d v, double& first, double& second) noexcept
{
    _mm_storel_pd (&first, v);
    _mm_storeh_pd (&second, v);
}

inline __m128d absOf (__m128d v) noexcept
{
    return _mm_andnot_pd (_mm_set1_pd (-0.0), v);
}

// Four floats in one register.
struct Lanes
{
    __m128 v;

    static Lanes load (const float* p) noexcept { return {_mm_loadu_ps (p)}; }
    static Lanes fill (float x) noexcept { return {_mm_set1_ps (x)}; }
    static Lanes of (float a, float b, float c, float d) noexcept { return {_mm_setr_ps (a, b, c, d)}; }
    static Lanes pair (float a, float b) noexcept { return {pairOf (a, b)}; }
    static Lanes loadPair (const float* p) noexcept { return {kolvaray::loadPair (p)}; }

    void store (float* p) const noexcept { _mm_storeu_ps (p, v); }
    void storePair (float* p) const noexcept { kolvaray::storePair (p, v); }
    float first() const noexcept { return firstOf (v); }
    float second() const noexcept { return secondOf (v); }

    friend Lanes operator+ (Lanes a, Lanes b) noexcept { return {_mm_add_ps (a.v, b.v)}; }
    friend Lanes operator- (Lanes a, Lanes b) noexcept { return {_mm_sub_ps (a.v, b.v)}; }
    friend Lanes operator* (Lanes a, Lanes b) noexcept { return {_mm_mul_ps (a.v, b.v)}; }
    Lanes operator-() const noexcept { return {_mm_xor_ps (v, _mm_set1_ps (-0.0f))}; }

    // std::max (a, b), which keeps a unless a < b.
    friend Lanes maxOf (Lanes a, Lanes b) noexcept { return {_mm_max_ps (b.v, a.v)}; }

    // juce::jlimit (lo, hi, x) and std::clamp (x, lo, hi), NaN passing through as it does there.
    friend Lanes limitTo (Lanes lo, Lanes hi, Lanes x) noexcept { return {_mm_min_ps (hi.v, _mm_max_ps (lo.v, x.v))}; }

    friend Lanes absOf (Lanes a) noexcept { return {kolvaray::absOf (a.v)}; }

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

    // Lanes 1, 0, 3, 2: each lane's partner in its pair.
    Lanes swapPairs() const noexcept { return {_mm_shuffle_ps (v, v, _MM_SHUFFLE (2, 3, 0, 1))}; }

    // Lanes 0, 1 of lows then lanes 0, 1 of highs.
    static Lanes lowsOf (Lanes lows, Lanes highs) noexcept { return {_mm_movelh_ps (lows.v, highs.v)}; }

    // Lanes 0, 1 of lows then lanes 2, 3 of highs.
    static Lanes merged (Lanes lows, Lanes highs) noexcept
    {
        return {_mm_shuffle_ps (lows.v, highs.v, _MM_SHUFFLE (3, 2, 1, 0))};
    }

    // Lanes 2, 3, 2, 3.
    Lanes highsDown() const noexcept { return {_mm_movehl_ps (v, v)}; }

    // Whether a lane of t is -0 or a lane of c is NaN: the only lanes where +0 x f(c) + t is not t.
    static bool zeroTermMatters (Lanes t, Lanes c) noexcept
    {
        const __m128i negativeZero = _mm_cmpeq_epi32 (_mm_castps_si128 (t.v), _mm_set1_epi32 (INT32_MIN));
        return _mm_movemask_ps (_mm_or_ps (_mm_castsi128_ps (negativeZero), _mm_cmpunord_ps (c.v, c.v))) != 0;
    }
};
#else
struct Lanes
{
    float v[4];

    template <typename Op> static Lanes each (Lanes a, Lanes b, Op op) noexcept
    {
        return {{op (a.v[0], b.v[0]), op (a.v[1], b.v[1]), op (a.v[2], b.v[2]), op (a.v[3], b.v[3])}};
    }

    static Lanes load (const float* p) noexcept { return {{p[0], p[1], p[2], p[3]}}; }
    static Lanes fill (float x) noexcept { return {{x, x, x, x}}; }
    static Lanes of (float a, float b, float c, float d) noexcept { return {{a, b, c, d}}; }
    static Lanes pair (float a, float b) noexcept { return {{a, b, 0.0f, 0.0f}}; }
    static Lanes loadPair (const float* p) noexcept { return {{p[0], p[1], 0.0f, 0.0f}}; }

    void store (float* p) const noexcept { std::copy (v, v + 4, p); }
    void storePair (float* p) const noexcept { std::copy (v, v + 2, p); }
    float first() const noexcept { return v[0]; }
    float second() const noexcept { return v[1]; }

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
    Lanes operator-() const noexcept { return {{-v[0], -v[1], -v[2], -v[3]}}; }

    friend Lanes maxOf (Lanes a, Lanes b) noexcept
    {
        return each (a, b, [] (float x, float y) { return std::max (x, y); });
    }

    friend Lanes limitTo (Lanes lo, Lanes hi, Lanes x) noexcept
    {
        Lanes r;
        for (int k = 0; k < 4; ++k)
            r.v[k] = std::clamp (x.v[k], lo.v[k], hi.v[k]);
        return r;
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

    Lanes swapPairs() const noexcept { return {{v[1], v[0], v[3], v[2]}}; }
    static Lanes lowsOf (Lanes lows, Lanes highs) noexcept { return {{lows.v[0], lows.v[1], highs.v[0], highs.v[1]}}; }
    static Lanes merged (Lanes lows, Lanes highs) noexcept { return {{lows.v[0], lows.v[1], highs.v[2], highs.v[3]}}; }
    Lanes highsDown() const noexcept { return {{v[2], v[3], v[2], v[3]}}; }

    static bool zeroTermMatters (Lanes t, Lanes c) noexcept
    {
        for (int l = 0; l < 4; ++l)
            if (std::bit_cast<std::uint32_t> (t.v[l]) == 0x80000000u || std::isnan (c.v[l]))
                return true;
        return false;
    }
};
#endif

} // namespace kolvaray
