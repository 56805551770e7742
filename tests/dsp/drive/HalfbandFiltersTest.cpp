/*
 * Checks two halfband filters by measuring their output rather than inspecting their internals.
 * The splitter turns one input into two outputs of equal level a quarter cycle apart, and must be
 * prepared with a rate before use. HalfbandIir needs no preparation: up turns one sample into an
 * even and an odd one at twice the rate, and down turns such a pair back into one. Both keep
 * history between calls, so the tests let them settle before measuring, and compare a reset
 * instance with a fresh one.
 */
#include "dsp/drive/HalfbandFilters.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>
#include <vector>

namespace kolvaray
{
namespace
{
    constexpr double pi = 3.14159265358979323846;

    // Complex amplitude of a sinusoid of normalised frequency f (cycles per sample) in x.
    std::complex<double> toneAt (const std::vector<double>& x, double f)
    {
        // Correlating with a rotating phasor picks out one frequency; the factor 2 / size makes a
        // cosine of amplitude 1 read as 1. Other tones cancel fully only when the window holds
        // whole cycles of them, so callers choose lengths with that in mind.
        std::complex<double> sum = 0.0;
        for (size_t n = 0; n < x.size(); ++n)
            sum += x[n] * std::polar (1.0, -2.0 * pi * f * (double) n);
        return 2.0 * sum / (double) x.size();
    }

    struct SplitterCase
    {
        double rate;
        int sectionsPerPath;
    };

    class PolyphaseHalfbandSplitter : public ::testing::TestWithParam<SplitterCase>
    {
    };

    TEST_P (PolyphaseHalfbandSplitter, DesignSizeFollowsTheRate)
    {
        const auto param = GetParam();
        PolyphaseHalfband splitter;
        splitter.prepare (param.rate, 20.0);

        EXPECT_EQ (splitter.getCountA(), param.sectionsPerPath);
        EXPECT_EQ (splitter.getCountB(), param.sectionsPerPath);

        // Allpass coefficients of a stable design lie in (0, 1) and interleave across the paths.
        double previous = 0.0;
        for (int i = 0; i < param.sectionsPerPath; ++i)
        {
            const double a = splitter.getCoefficientA (i);
            const double b = splitter.getCoefficientB (i);
            EXPECT_GT (a, previous);
            EXPECT_GT (b, a);
            EXPECT_LT (b, 1.0);
            // Carrying b into the next round links the sections into one rising chain: 0 < a0 < b0
            // < a1 < b1, and so on below 1.
            previous = b;
        }
    }

    TEST_P (PolyphaseHalfbandSplitter, OutputsStayInQuadratureAtUnityLevel)
    {
        const auto param = GetParam();
        // A rate of zero or less is designed as 96000, so the test tones must be scaled to that
        // same rate.
        const double rate = param.rate > 0.0 ? param.rate : 96000.0;
        PolyphaseHalfband splitter;
        splitter.prepare (param.rate, 20.0);

        for (const double hz : {20.0, 50.0, 1000.0, 10000.0, 0.3 * rate, 0.45 * rate})
        {
            splitter.reset();
            const double f = hz / rate;
            // One second of output is dropped so that the slow response near 20 Hz has died away.
            const int settle = (int) rate;
            // The window is fitted to whole cycles, with at least 20 of them. At 48000 Hz, 1000 Hz
            // gives 85 cycles in 4080 samples, while 20 Hz gets the minimum of 20 cycles in 48000
            // samples.
            const double cycles = std::max (20.0, std::round (4096.0 * f));
            const int length = (int) std::lround (cycles / f);
            std::vector<double> a, b;
            for (int n = 0; n < settle + length; ++n)
            {
                const auto out = splitter.split (std::sin (2.0 * pi * f * n));
                if (n >= settle)
                {
                    a.push_back (out.a);
                    b.push_back (out.b);
                }
            }

            const auto ca = toneAt (a, f);
            const auto cb = toneAt (b, f);
            SCOPED_TRACE (hz);
            EXPECT_NEAR (std::abs (ca), 1.0, 0.01);
            EXPECT_NEAR (std::abs (cb), 1.0, 0.01);
            // A positive angle means a leads b, so swapping the two outputs would read -90 and
            // fail.
            EXPECT_NEAR (std::arg (ca / cb) * 180.0 / pi, 90.0, 1.0);
        }
    }

    INSTANTIATE_TEST_SUITE_P (Rates, PolyphaseHalfbandSplitter,
                              ::testing::Values (SplitterCase{44100.0, 5}, SplitterCase{48000.0, 5},
                                                 SplitterCase{96000.0, 5}, SplitterCase{192000.0, 5},
                                                 SplitterCase{384000.0, 7}, SplitterCase{768000.0, 7},
                                                 SplitterCase{0.0, 5}, SplitterCase{-1.0, 5}));

    TEST (PolyphaseHalfband, NonPositiveRateDesignsAsNinetySixKilohertz)
    {
        PolyphaseHalfband reference, zero;
        reference.prepare (96000.0, 20.0);
        zero.prepare (0.0, 20.0);
        // The rate reported back is the one used for the design, not the one passed in.
        EXPECT_EQ (zero.getRate(), 96000.0);
        for (int i = 0; i < reference.getCountA(); ++i)
            EXPECT_EQ (zero.getCoefficientA (i), reference.getCoefficientA (i));
    }

    TEST (PolyphaseHalfband, ResetForgetsEarlierInput)
    {
        PolyphaseHalfband used, fresh;
        used.prepare (48000.0, 20.0);
        fresh.prepare (48000.0, 20.0);

        // The fixed seed makes a failure repeatable; the first 1000 draws only fill the history of
        // one instance.
        std::mt19937 rng (7);
        std::uniform_real_distribution<double> noise (-1.0, 1.0);
        for (int n = 0; n < 1000; ++n)
            used.split (noise (rng));
        used.reset();

        for (int n = 0; n < 200; ++n)
        {
            const double x = noise (rng);
            const auto u = used.split (x);
            const auto f = fresh.split (x);
            ASSERT_EQ (u.a, f.a);
            ASSERT_EQ (u.b, f.b);
        }
    }

    // Upsampled output of a base-rate tone: wanted tone and its image, both at the doubled rate.
    struct UpResult
    {
        double wanted;
        double image;
    };

    UpResult upsampleTone (double f)
    {
        HalfbandIir h;
        // 20000 base-rate samples hold whole cycles of the tested tones, for example 200 at f =
        // 0.01. That keeps the strong wanted tone from leaking into the reading of its weak image.
        const int settle = 2000, length = 20000;
        std::vector<double> y;
        for (int n = 0; n < settle + length; ++n)
        {
            const auto p = h.up (std::cos (2.0 * pi * f * n));
            if (n >= settle)
            {
                // Even comes before odd in time; storing them the other way round would scramble
                // the doubled-rate signal.
                y.push_back (p.even);
                y.push_back (p.odd);
            }
        }
        // Doubling the rate halves the normalised frequency, and the image mirrors it around a
        // quarter of the new rate: f = 0.3 gives 0.15 for the tone and 0.35 for the image.
        return {std::abs (toneAt (y, 0.5 * f)), std::abs (toneAt (y, 0.5 - 0.5 * f))};
    }

    TEST (HalfbandIir, UpsamplingPassesTheBandAndRejectsItsImage)
    {
        for (const double f : {0.01, 0.1, 0.2, 0.3})
        {
            SCOPED_TRACE (f);
            const auto r = upsampleTone (f);
            EXPECT_NEAR (testsig::toDb (r.wanted), 0.0, 0.05);
            EXPECT_LT (testsig::toDb (r.image), -75.0);
        }
    }

    TEST (HalfbandIir, DownsamplingRejectsContentAboveTheNewNyquist)
    {
        // f in cycles per doubled-rate sample.
        struct Case
        {
            double f;
            double minDb, maxDb;
        };
        // The first two tones lie below 0.25, the Nyquist frequency after halving, and must pass;
        // the other two lie above it and must drop by at least 75 dB. The -300 floor merely leaves
        // their lower side open.
        for (const auto c :
             {Case{0.02, -0.05, 0.05}, Case{0.14, -0.05, 0.05}, Case{0.34, -300.0, -75.0}, Case{0.42, -300.0, -75.0}})
        {
            HalfbandIir h;
            const int settle = 2000, length = 20000;
            std::vector<double> y;
            for (int n = 0; n < settle + length; ++n)
            {
                const double out = h.down (std::cos (2.0 * pi * c.f * 2 * n), std::cos (2.0 * pi * c.f * (2 * n + 1)));
                if (n >= settle)
                    y.push_back (out);
            }
            // A rejected tone would alias to 2f or 1 - 2f at the base rate; look at both.
            const double fold = 2.0 * c.f <= 0.5 ? 2.0 * c.f : 1.0 - 2.0 * c.f;
            // For 0.34 the doubled value 0.68 exceeds 0.5, so the alias is sought at 0.32; for
            // 0.14 the tone itself sits at 0.28.
            const double level = testsig::toDb (std::abs (toneAt (y, fold)));
            SCOPED_TRACE (c.f);
            EXPECT_GE (level, c.minDb);
            EXPECT_LE (level, c.maxDb);
        }
    }

    TEST (HalfbandIir, RoundTripDelaysTheInputAndKeepsItsLevel)
    {
        HalfbandIir h;
        std::vector<double> impulse;
        for (int n = 0; n < 400; ++n)
        {
            const auto p = h.up (n == 0 ? 1.0 : 0.0);
            impulse.push_back (h.down (p.even, p.odd));
        }

        // The sum of an impulse response is its gain at DC, and its first moment divided by that
        // sum is the delay at DC. This puts the delay of an up and down trip between 2 and 3
        // base-rate samples.
        double sum = 0.0, moment = 0.0;
        for (size_t n = 0; n < impulse.size(); ++n)
        {
            sum += impulse[n];
            moment += (double) n * impulse[n];
        }
        EXPECT_NEAR (sum, 1.0, 1.0e-9);
        const double delay = moment / sum;
        EXPECT_GT (delay, 2.0);
        EXPECT_LT (delay, 3.0);

        for (const double f : {0.005, 0.05, 0.15, 0.25})
        {
            std::complex<double> response = 0.0;
            for (size_t n = 0; n < impulse.size(); ++n)
                response += impulse[n] * std::polar (1.0, -2.0 * pi * f * (double) n);
            SCOPED_TRACE (f);
            EXPECT_NEAR (testsig::toDb (std::abs (response)), 0.0, 0.02);
        }
    }

    TEST (HalfbandIir, CurveRunsOnEvenPhaseBeforeOdd)
    {
        // The helper must equal up, the curve on even, the curve on odd, then down. The order
        // matters to a curve that keeps state of its own, and recording the values in seen exposes
        // it, which the output alone would not for a stateless tanh.
        HalfbandIir viaHelper, byHand;
        std::vector<double> seen;
        for (int n = 0; n < 50; ++n)
        {
            const double x = std::sin (0.3 * n);
            const double y = viaHelper.process2x (x,
                                                  [&seen] (double v)
                                                  {
                                                      seen.push_back (v);
                                                      return std::tanh (2.0 * v);
                                                  });
            const auto p = byHand.up (x);
            ASSERT_EQ (seen[seen.size() - 2], p.even);
            ASSERT_EQ (seen.back(), p.odd);
            ASSERT_EQ (y, byHand.down (std::tanh (2.0 * p.even), std::tanh (2.0 * p.odd)));
        }
    }

    TEST (HalfbandIir, ResetForgetsEarlierInput)
    {
        HalfbandIir used, fresh;
        // Both directions are run here because the comparison after the reset covers up as well as
        // down.
        for (int n = 0; n < 300; ++n)
        {
            const auto p = used.up (std::sin (0.7 * n));
            used.down (p.odd, p.even);
        }
        used.reset();
        for (int n = 0; n < 100; ++n)
        {
            const double x = std::cos (0.2 * n);
            const auto u = used.up (x);
            const auto f = fresh.up (x);
            ASSERT_EQ (u.even, f.even);
            ASSERT_EQ (u.odd, f.odd);
            ASSERT_EQ (used.down (u.even, u.odd), fresh.down (f.even, f.odd));
        }
    }

} // namespace
} // namespace kolvaray
