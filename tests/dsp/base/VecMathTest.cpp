/*
 * Holds the vecmath functions to the standard library's results at chosen inputs. A scalar
 * log-cosh built from libm's exp and log1p is the reference for the one-value form. Where SSE2 is
 * defined, packed results are read back as well, against libm or, lane by lane, against the
 * one-value form.
 */
#include "dsp/base/VecMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace kolvaray
{
namespace
{
    // Comparing bytes tells 0.0 from -0.0, which == would not. Two NaNs match whatever their
    // payloads.
    bool sameBits (double a, double b)
    {
        return std::memcmp (&a, &b, sizeof (double)) == 0 || (std::isnan (a) && std::isnan (b));
    }

    double libmLogcosh (double u)
    {
        const double a = std::abs (u);
        // ln cosh u written as |u| + log1p(exp(-2|u|)) - ln 2 never forms cosh, which would
        // overflow. From 18 on the middle term is at most exp(-36), about 2.3e-16, too small to
        // change a double of that size.
        return a >= 18.0 ? a - 0.69314718055994530942 : a + std::log1p (std::exp (-2.0 * a)) - 0.69314718055994530942;
    }

    // Near 0 (where the sum cancels to almost nothing), the middle, both sides of the linear tail at 18, far out.
    constexpr double inputs[] = {0.0, 1e-300, 1e-9,  -1e-5,  0.01, -0.2,     0.5,  1.0,   -1.7,
                                 3.0, 7.5,    -12.0, 17.999, 18.0, -18.0001, 40.0, 700.0, -1e6};

    TEST (VecMath, LogcoshIsTheLibmFormWithinAFewUlpOfItsTerms)
    {
        for (const double u : inputs)
        {
            const double want = libmLogcosh (u);
            // The bound turns absolute below 1: near 0 the result is a tiny remainder of terms
            // near ln 2, so a purely relative bound would fail on their rounding.
            EXPECT_NEAR (vecmath::logcosh (u), want, 1e-15 * std::max (1.0, std::abs (want))) << u;
        }
    }

    TEST (VecMath, LogcoshKeepsInfinityAndNaN)
    {
        constexpr double inf = std::numeric_limits<double>::infinity();
        EXPECT_EQ (vecmath::logcosh (inf), inf);
        EXPECT_EQ (vecmath::logcosh (-inf), inf);
        EXPECT_TRUE (std::isnan (vecmath::logcosh (std::numeric_limits<double>::quiet_NaN())));
    }

#if defined(__SSE2__)
    // The wrappers must reach the functions they name: each lane within two units in the last place of libm.
    TEST (VecMath, ExpLog1pAndExp10AreLibmsFunctionsToTwoUlp)
    {
        for (const double x : {-700.0, -20.0, -1.0, -1e-8, 0.0, 1e-12, 0.3, 2.0, 50.0, 700.0})
        {
            const __m128d e = vecmath::exp (_mm_set1_pd (x));
            EXPECT_NEAR (firstOf (e), std::exp (x), 4.5e-16 * std::exp (x)) << x;
        }
        for (const double x : {-0.999999, -0.5, -1e-9, 0.0, 1e-300, 1e-6, 0.25, 3.0, 1e10})
        {
            const __m128d l = vecmath::log1p (_mm_set1_pd (x));
            EXPECT_NEAR (firstOf (l), std::log1p (x), 4.5e-16 * std::abs (std::log1p (x))) << x;
        }
        for (const float x : {-30.0f, -6.0f, -0.05f, 0.0f, 0.001f, 1.0f, 0.9f, 4.5f, 30.0f})
        {
            const float want = std::pow (10.0f, x);
            const float got = _mm_cvtss_f32 (vecmath::exp10 (_mm_set1_ps (x)));
            EXPECT_NEAR (got, want, 2.4e-7f * want) << x;
        }
    }

    TEST (VecMath, EachLaneIsTheOneValueResultWhateverItsNeighbour)
    {
        for (const double u : inputs)
            for (const double w : {0.0, -3.0, 25.0, std::numeric_limits<double>::quiet_NaN()})
            {
                // _mm_set_pd takes the upper lane first, so u lands in the lower one.
                const __m128d y = vecmath::logcosh (_mm_set_pd (w, u));
                EXPECT_TRUE (sameBits (firstOf (y), vecmath::logcosh (u))) << u << " beside " << w;
                EXPECT_TRUE (sameBits (secondOf (y), vecmath::logcosh (w))) << w << " beside " << u;
            }
    }
#endif

} // namespace
} // namespace kolvaray
