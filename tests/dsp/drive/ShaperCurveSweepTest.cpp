/*
 * Puts the shaper curve implementations through three checks: loud sine and noise stay finite and
 * bounded, an extreme input stays finite, and silence gives silence or a settled constant. Each
 * combination of rate and character gets a new CurveRunner, so no state carries over from one to
 * the next. Renders are judged by peak, RMS and a count of non-finite samples, while the silence
 * check mostly compares single samples and uses two predicates to pick out curves that may not
 * return exact zeros.
 */
#include "ShaperCurveRunner.h"
#include "ShaperSignalTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace kolvaray::shapertest
{
namespace
{

    struct Level
    {
        double peak = 0.0;
        double rms = 0.0;
        int nonFinite = 0;
    };

    Level levelOf (const std::vector<float>& y)
    {
        Level l;
        double sum = 0.0;

        for (float v : y)
        {
            // Counted apart because std::max would drop a NaN without a trace while the sum would
            // turn into NaN. The samples 3, NaN, 4 give a peak of 4, a count of 1 and an RMS of
            // sqrt(25 / 3), since the division includes skipped samples.
            if (!std::isfinite (v))
            {
                ++l.nonFinite;
                continue;
            }

            l.peak = std::max (l.peak, (double) std::abs (v));
            sum += (double) v * v;
        }

        l.rms = std::sqrt (sum / (double) y.size());
        return l;
    }

    // Curves with a constant offset in them by design: silence settles on a constant that the Shaper's DC
    // blocker removes.
    bool offsetByDesign (const CurveCase& c)
    {
        return c.algorithm == 10 &&
               (c.path == CurvePath::plain || c.path == CurvePath::secondVersion || c.path == CurvePath::composite);
    }

    // The tube models sit on an operating point and subtract their own DC estimate; below 150 kHz the
    // halfband resampler's allpass sections keep a limit cycle of a few ulps around it.
    bool settlesOnOperatingPoint (const CurveCase& c)
    {
        // 3, 4, 6 and 27 get no such allowance and must return exact zeros at both rates.
        return (c.path == CurvePath::circuit || c.path == CurvePath::circuitV143 ||
                c.path == CurvePath::circuitV143b) &&
               c.algorithm != 3 && c.algorithm != 4 && c.algorithm != 6 && c.algorithm != 27;
    }

    class ShaperCurveSweep : public ::testing::TestWithParam<CurveCase>
    {
    };

    TEST_P (ShaperCurveSweep, SineAndNoiseGiveFiniteBoundedSound)
    {
        const auto c = GetParam();

        for (double rate : {44100.0, 96000.0, 192000.0})
            for (float character : {0.0f, 0.5f, 1.0f})
            {
                SCOPED_TRACE (::testing::Message() << "rate " << rate << " character " << character);

                CurveRunner sineRunner (c, rate);
                sineRunner.configure (character);
                const auto s = levelOf (sineRunner.run (sine (8192, 997.0, rate, 4.0)));
                EXPECT_EQ (s.nonFinite, 0);
                // The ceiling is 1.5 times the sine's amplitude of 4.
                EXPECT_LE (s.peak, 6.0);
                EXPECT_GT (s.rms, 0.01) << "a loud sine must come out as sound";

                CurveRunner noiseRunner (c, rate);
                noiseRunner.configure (character);
                const auto n = levelOf (noiseRunner.run (uniformNoiseDoubleDraws (8192, 3.0, 11)));
                EXPECT_EQ (n.nonFinite, 0);
                EXPECT_LE (n.peak, 6.0);
            }
    }

    TEST_P (ShaperCurveSweep, ExtremeInputStaysFinite)
    {
        const auto c = GetParam();

        for (float character : {0.0f, 1.0f})
        {
            SCOPED_TRACE (::testing::Message() << "character " << character);
            // 96 dB is a linear gain of about 63096 for the stages that take a drive.
            CurveRunner runner (c, 48000.0, 96.0f);
            runner.configure (character, 0.5f);
            auto input = sine (4096, 3001.0, 48000.0, 1.0e5);
            // These neighbours form a jump of 6e7 in one sample, and the 3994 samples after them
            // show whether the state stays finite afterwards.
            input[100] = 3.0e7f;
            input[101] = -3.0e7f;
            const auto l = levelOf (runner.run (input));
            EXPECT_EQ (l.nonFinite, 0);
            // The ceiling equals the largest input magnitude. 3.0e7 is exact as a float, so a
            // curve that passes the spike unchanged still meets it.
            EXPECT_LE (l.peak, 3.0e7);
        }
    }

    TEST_P (ShaperCurveSweep, SilenceStaysSilent)
    {
        const auto c = GetParam();

        // One rate on each side of the 150 kHz limit used below.
        for (double rate : {48000.0, 192000.0})
            for (float character : {0.0f, 0.5f, 1.0f})
            {
                SCOPED_TRACE (::testing::Message() << "rate " << rate << " character " << character);
                CurveRunner runner (c, rate);
                runner.configure (character);
                const auto y = runner.run (std::vector<float> (4096, 0.0f));

                if (offsetByDesign (c))
                {
                    // The constant has to be reached within 2048 samples, about 11 ms at 192 kHz,
                    // and then hold exactly.
                    for (size_t i = y.size() / 2; i < y.size(); ++i)
                        ASSERT_EQ (y[i], y.back()) << "sample " << i;
                }
                else if (settlesOnOperatingPoint (c) && rate < 150000.0)
                {
                    EXPECT_LE (levelOf (y).peak, 1e-12);
                }
                else
                {
                    // The comparison has no tolerance, though a negative zero also counts as
                    // equal.
                    for (size_t i = 0; i < y.size(); ++i)
                        ASSERT_EQ (y[i], 0.0f) << "sample " << i;
                }
            }
    }

    INSTANTIATE_TEST_SUITE_P (AllAlgorithms, ShaperCurveSweep, ::testing::ValuesIn (allCurveCases()),
                              [] (const auto& info) { return caseName (info.param); });

} // namespace
} // namespace kolvaray::shapertest
