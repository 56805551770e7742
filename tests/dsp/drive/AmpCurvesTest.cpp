/*
 * Checks the drive curves, their antiderivatives and the antialiased evaluators built on them.
 * Each curve is paired with its antiderivative, and a numerical slope of the second must reproduce
 * the first. The evaluators keep their previous input in a memory object, so a test calls one
 * first to set the starting point and again to take a step. The result of a step should be the
 * curve's mean over it, or the curve itself when the input doesn't move.
 */
#include "dsp/drive/AmpAdaa.h"
#include "dsp/drive/AmpControls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace kolvaray
{
namespace
{
    using Curve = std::function<double (double)>;

    struct CurvePair
    {
        std::string name;
        Curve f;
        Curve F;
        std::vector<double> kinks; // where f itself breaks; the derivative check keeps clear of them
    };

    // Kinks follow from the parameters. The cubic has its knee at 1.5, so a side with gain g has
    // it at 1.5 / g: germanium breaks at 1.5 / 1.3 and at -1.5 / 0.6 = -2.5. Changing a parameter
    // means changing its kinks too. Note that batteryClip takes x first, while
    // batteryAntiderivative takes it last.
    std::vector<CurvePair> curvePairs()
    {
        const auto S = [] (double x) { return cubicSoftClipDouble (x); };
        // The antiderivative of an odd curve is even, so the magnitude alone is passed.
        const auto G = [] (double x) { return cubicSoftClipAntiderivative (std::abs (x)); };

        return {
            {"cubic", S, G, {-1.5, 1.5}},
            {"tanh", [] (double x) { return std::tanh (x); }, logCoshAntiderivative, {}},
            {"germanium",
             [] (double x) { return asymCubicClip (x, 1.3, 0.6); },
             [] (double x) { return asymCubicAntiderivative (x, 1.3, 0.6); },
             {-2.5, 0.0, 1.5 / 1.3}},
            {"grit",
             [] (double x) { return asymCubicClip (x, 1.0, 1.5); },
             [] (double x) { return asymCubicAntiderivative (x, 1.0, 1.5); },
             {-1.0, 0.0, 1.5}},
            {"evenCubic", evenCubicClip, evenCubicAntiderivative, {-1.5, 0.0, 1.5}},
            {"pushPull",
             [] (double x) { return pushPullClip (x, 0.04); },
             [] (double x) { return pushPullAntiderivative (x, 0.04); },
             {-1.21, -0.04, 0.04, 1.21}},
            {"crossover",
             [] (double x) { return crossoverClip (x, 0.05); },
             [] (double x) { return crossoverAntiderivative (x, 0.05); },
             {-0.05 - 5.0 / 6.0, -0.05, 0.05, 0.05 + 5.0 / 6.0}},
            {"batteryDead",
             [] (double x) { return batteryClip (x, 0.25); },
             [] (double x) { return batteryAntiderivative (0.25, x); },
             {-0.5, -0.125, 0.125, 0.5}},
            {"batteryFull",
             [] (double x) { return batteryClip (x, 1.0); },
             [] (double x) { return batteryAntiderivative (1.0, x); },
             {-0.5, 0.5}},
        };
    }

    TEST (AmpCurves, CubicSoftClipHasItsStatedShape)
    {
        EXPECT_FLOAT_EQ (cubicSoftClip (1.5f), 1.0f);
        // Below the knee the curve is x - 4x^3/27: 0.75 - 0.0625 = 0.6875, and 1.5 - 0.5 = 1 at
        // the knee, where its slope has fallen to 0.
        EXPECT_FLOAT_EQ (cubicSoftClip (0.75f), 0.6875f);

        for (double x = -3.0; x <= 3.0; x += 0.01)
        {
            const float y = cubicSoftClip ((float) x);
            const double expected = std::abs (x) <= 1.5 ? x - 4.0 * x * x * x / 27.0 : (x > 0.0 ? 1.0 : -1.0);
            EXPECT_NEAR (y, expected, 1e-6) << x;
            EXPECT_FLOAT_EQ (y, -cubicSoftClip ((float) -x)) << x;
            EXPECT_NEAR (cubicSoftClipDouble (x), expected, 1e-12) << x;
        }
    }

    TEST (AmpCurves, EachAntiderivativeIsContinuousAndDifferentiatesToItsCurve)
    {
        for (const auto& pair : curvePairs())
        {
            SCOPED_TRACE (pair.name);
            // An antiderivative is fixed only up to a constant; this pins it, since the slope
            // check below can't see an offset.
            EXPECT_NEAR (pair.F (0.0), 0.0, 1e-12);

            for (double x = -4.0; x <= 4.0; x += 0.0137)
            {
                const double h = 1e-5;
                bool nearKink = false;
                for (double k : pair.kinks)
                    nearKink = nearKink || std::abs (x - k) < 2.0 * h;
                // A central difference across a kink mixes both sides. Where the curve's slope
                // changes by J, the error reaches h * J / 4, or 2.5e-6 * J, which can exceed the
                // tolerance.
                if (nearKink)
                    continue;

                const double slope = (pair.F (x + h) - pair.F (x - h)) / (2.0 * h);
                EXPECT_NEAR (slope, pair.f (x), 1e-6) << x;
            }

            // No jump where the formula changes.
            for (double k : pair.kinks)
                EXPECT_NEAR (pair.F (k + 1e-9), pair.F (k - 1e-9), 1e-8) << k;
        }
    }

    TEST (AmpCurves, CurvesReachTheirStatedLimits)
    {
        EXPECT_DOUBLE_EQ (evenCubicClip (5.0), 0.6) << "positive half squashed by y - 0.4 y^2";
        EXPECT_DOUBLE_EQ (evenCubicClip (-5.0), -1.0) << "negative half stays S-shaped";
        EXPECT_DOUBLE_EQ (asymCubicClip (10.0, 1.3, 0.6), 1.0 / 1.3);
        EXPECT_DOUBLE_EQ (asymCubicClip (-10.0, 1.3, 0.6), -1.0 / 0.6);
        EXPECT_DOUBLE_EQ (crossoverClip (0.049, 0.05), 0.0);
        EXPECT_DOUBLE_EQ (crossoverClip (-10.0, 0.05), -1.0);
        EXPECT_DOUBLE_EQ (pushPullClip (0.01, 0.04), cubicSoftClipDouble (0.024));
        // 0.648 is 1.2 * (0.5 + 0.04). The same rule reaches the cubic's knee at 1.2 * (1.21 +
        // 0.04) = 1.5, hence the kink at 1.21 in the table of pairs.
        EXPECT_DOUBLE_EQ (pushPullClip (0.5, 0.04), cubicSoftClipDouble (0.648));

        // The battery clip tops out at p + 0.15 p; at the lowest supply 0.25 that is 0.2875.
        for (double p : {0.25, 0.6, 1.0})
        {
            double peak = 0.0;
            for (double x = -3.0; x <= 3.0; x += 0.001)
                peak = std::max (peak, std::abs (batteryClip (x, p)));
            EXPECT_NEAR (peak, 1.15 * p, 1e-9) << p;
        }

        // ln cosh stays finite far out, where a direct cosh would overflow.
        EXPECT_NEAR (logCoshAntiderivative (1000.0), 1000.0 - std::log (2.0), 1e-9);
        EXPECT_NEAR (logCoshAntiderivative (-1000.0), 1000.0 - std::log (2.0), 1e-9);
    }

    // The mean of S over [a, b], integrated numerically.
    double meanOfCubic (double a, double b)
    {
        // The midpoint rule samples the centre of each slice. It also works for b below a, as the
        // slices then simply run downwards. The widest step tested, 4, gives slices of 0.0002,
        // fine enough for the 2e-6 tolerance.
        const int steps = 20000;
        double sum = 0.0;
        for (int i = 0; i < steps; ++i)
            sum += cubicSoftClipDouble (a + (b - a) * (i + 0.5) / steps);
        return sum / steps;
    }

    TEST (AmpCurves, CubicAdaaIsTheMeanOfTheCurveOverEachStep)
    {
        struct Step
        {
            float from, to;
        };

        // Inside the knee, beyond it on either side, across it, and a step too small to divide by.
        for (const auto s : {Step{0.2f, 0.9f}, Step{-1.4f, 1.3f}, Step{1.6f, 3.0f}, Step{-2.0f, -1.7f},
                             Step{0.5f, 2.5f}, Step{-3.0f, 1.0f}, Step{1.4999999f, 1.5000001f}})
        {
            // A new memory for each step makes the next call a true first call, which also stores
            // s.from as the start of the step.
            CubicAdaaMemory memory;
            EXPECT_FLOAT_EQ (cubicSoftClipAdaa (memory, s.from), cubicSoftClip (s.from))
                << "the first call returns the curve at its input";

            const float y = cubicSoftClipAdaa (memory, s.to);
            const double expected = s.from == s.to ? cubicSoftClipDouble (s.to) : meanOfCubic (s.from, s.to);
            EXPECT_NEAR (y, expected, 2e-6) << s.from << " -> " << s.to;
        }
    }

    TEST (AmpCurves, RepeatedInputsYieldTheCurveItself)
    {
        for (float x : {-4.0f, -1.5f, -0.3f, 0.0f, 0.75f, 1.5f, 2.0f})
        {
            CubicAdaaMemory memory;
            // Only primes the memory. The second call then sees a step of zero width, where
            // dividing the antiderivative's difference by the step would be 0 / 0.
            cubicSoftClipAdaa (memory, x);
            EXPECT_FLOAT_EQ (cubicSoftClipAdaa (memory, x), cubicSoftClip (x)) << x;
        }

        struct Evaluator
        {
            const char* name;
            std::function<float (AdaaMemory&, double)> adaa;
            Curve f;
        };

        // Lambdas bind the extra parameter to give all evaluators one signature. The value bound
        // must be the same in both the evaluator and its curve, such as 0.03 for pushPull.
        const Evaluator evaluators[] = {
            {"tanh", tanhAdaa, [] (double x) { return std::tanh (x); }},
            {"evenCubic", evenCubicAdaa, evenCubicClip},
            {"pushPull", [] (AdaaMemory& m, double x) { return pushPullAdaa (m, x, 0.03); },
             [] (double x) { return pushPullClip (x, 0.03); }},
            {"crossover", [] (AdaaMemory& m, double x) { return crossoverAdaa (m, x, 0.02); },
             [] (double x) { return crossoverClip (x, 0.02); }},
            {"battery", [] (AdaaMemory& m, double x) { return batteryAdaa (m, x, 0.4); },
             [] (double x) { return batteryClip (x, 0.4); }},
            {"germanium", germaniumAdaa, [] (double x) { return asymCubicClip (x, 1.3, 0.6); }},
            {"grit", gritAdaa, [] (double x) { return asymCubicClip (x, 1.0, 1.5); }},
        };

        for (const auto& e : evaluators)
        {
            SCOPED_TRACE (e.name);
            for (double x : {-2.0, -0.4, 0.0, 0.1, 0.9, 3.0})
            {
                AdaaMemory memory;
                EXPECT_NEAR (e.adaa (memory, x), e.f (x), 1e-6) << "first call, " << x;
                EXPECT_NEAR (e.adaa (memory, x), e.f (x), 1e-6) << "repeat, " << x;
                // The memory still holds x, so the step is 5e-7 wide. Over so short a step the
                // mean is practically the curve at the midpoint, x + 2.5e-7.
                EXPECT_NEAR (e.adaa (memory, x + 5e-7), e.f (x + 2.5e-7), 1e-6) << "tiny step, " << x;
            }

            // A real step gives the curve's mean over it, which lies between its ends for these monotone curves.
            AdaaMemory memory;
            e.adaa (memory, -0.7);
            // The step from -0.7 to 0.8 crosses 0, where several of these curves change formula,
            // so both branches of the antiderivative enter one result. The slack of 1e-6 allows
            // for rounding to float.
            const float y = e.adaa (memory, 0.8);
            EXPECT_GE (y, e.f (-0.7) - 1e-6);
            EXPECT_LE (y, e.f (0.8) + 1e-6);
        }
    }

} // namespace
} // namespace kolvaray
