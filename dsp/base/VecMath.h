#pragma once

#include "dsp/base/SimdLanes.h"

#if defined(__SSE2__)
#include <sleef.h>
#endif

#include <cmath>

// Vector forms of libm's functions for the hot loops, from SLEEF's 1.0-ulp family. The SSE2 builds of SLEEF's
// functions are pure per-lane arithmetic: a value gives the same result in any lane and beside any other
// value, and on every x86-64 machine. A scalar caller takes one lane of the same call, so a kernel's one-value
// and side-by-side paths stay equal bit for bit. They are not libm's bits: a kernel that moves to them changes
// its output in the last place, which downstream gates and detectors can turn into a sample's shift.
namespace kolvaray::vecmath
{

#if defined(__SSE2__)
inline __m128d exp (__m128d x) noexcept
{
    return Sleef_expd2_u10sse2 (x);
}

inline __m128d log1p (__m128d x) noexcept
{
    return Sleef_log1pd2_u10sse2 (x);
}

inline __m128 exp10 (__m128 x) noexcept
{
    return Sleef_exp10f4_u10sse2 (x);
}

// log (cosh (u)) as |u| + log1p (exp (-2 |u|)) - ln 2. From |u| = 18 on the log1p term is below half a unit in
// the last place of |u| and is left out, as the scalar curves do.
inline __m128d logcosh (__m128d u) noexcept
{
    const __m128d ln2 = _mm_set1_pd (0.69314718055994530942);
    const __m128d a = absOf (u);
    const __m128d tail = log1p (exp (_mm_mul_pd (_mm_set1_pd (-2.0), a)));
    const __m128d full = _mm_sub_pd (_mm_add_pd (a, tail), ln2);
    const __m128d linear = _mm_cmpge_pd (a, _mm_set1_pd (18.0));
    return _mm_or_pd (_mm_and_pd (linear, _mm_sub_pd (a, ln2)), _mm_andnot_pd (linear, full));
}

inline double logcosh (double u) noexcept
{
    return firstOf (logcosh (_mm_set1_pd (u)));
}
#else
inline double logcosh (double u) noexcept
{
    const double a = std::abs (u);

    if (a >= 18.0)
        return a - 0.69314718055994530942;

    return a + std::log1p (std::exp (-2.0 * a)) - 0.69314718055994530942;
}
#endif

} // namespace kolvaray::vecmath
