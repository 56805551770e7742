/*
 * Checks that a requested delay is split between a ring of whole samples and an allpass, and that
 * the audio comes out shifted by that amount. A test calls setDelay first, then pushes samples
 * through processSample or the static block loops. Results are compared with ideal shifted sines
 * or with a second FracDelay given the same settings.
 */
#include "dsp/drive/FracDelay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kolvaray
{
namespace
{
    constexpr double pi = 3.14159265358979323846;

    TEST (FracDelay, SplitsTheDelayIntoRingAndAllpass)
    {
        struct Case
        {
            double delay;
            bool skip;
            int integerDelay;
        };
        // Below 0.05 the delay is skipped. From 2.5 up the ring takes whole samples so that 1.5 to
        // just under 2.5 remain for the allpass: 10.3 puts 8 in the ring and leaves 2.3. The ring
        // share stops at 30, as 45.0 shows.
        for (const auto c :
             {Case{0.0, true, 0}, Case{0.049, true, 0}, Case{0.05, false, 0}, Case{1.0, false, 0}, Case{2.49, false, 0},
              Case{2.5, false, 1}, Case{10.3, false, 8}, Case{31.4, false, 29}, Case{45.0, false, 30}})
        {
            FracDelay d;
            d.setDelay (c.delay);
            SCOPED_TRACE (c.delay);
            EXPECT_EQ (d.isSkipped(), c.skip);
            EXPECT_EQ (d.getIntegerDelay(), c.integerDelay);
            if (!c.skip)
            {
                EXPECT_LT (std::abs (d.getCoefficient()), 1.0) << "the allpass stays stable";
            }
        }
    }

    // A tone that already lags by a fractional latency, topped up to a whole-sample latency.
    struct TopUpCase
    {
        double pathLatency;
        int wholeLatency;
        // Above zero, the delay used until the switch at sample 1000; 0.0 means no switch.
        double changeFrom;
    };

    class FracDelayTopUp : public ::testing::TestWithParam<TopUpCase>
    {
    };

    TEST_P (FracDelayTopUp, TotalLatencyBecomesWholeSamples)
    {
        const auto c = GetParam();
        // Tolerated timing error in samples: a first-order allpass is exact only toward DC.
        struct Band
        {
            double hz, samples;
        };
        for (const auto band : {Band{100.0, 0.002}, Band{500.0, 0.01}, Band{2000.0, 0.1}})
        {
            const double hz = band.hz;
            const double w = 2.0 * pi * hz / 48000.0;
            FracDelay d;
            if (c.changeFrom > 0.0)
                d.setDelay (c.changeFrom);
            else
                d.setDelay (c.wholeLatency - c.pathLatency);

            double worst = 0.0;
            for (int n = 0; n < 6000; ++n)
            {
                if (n == 1000 && c.changeFrom > 0.0)
                    d.setDelay (c.wholeLatency - c.pathLatency);
                // The input is already late by pathLatency, so the delay supplies the rest: 1.2
                // plus 2.8 gives 4.
                const float y = d.processSample ((float) std::sin (w * (n - c.pathLatency)));
                // Starting at 3000 leaves 2000 samples for the transient of a switch to die out.
                if (n >= 3000)
                    worst = std::max (worst, std::abs (y - std::sin (w * (n - c.wholeLatency))));
            }
            SCOPED_TRACE (hz);
            // A sine's slope never exceeds w per sample, so a small amplitude error divided by w
            // reads as a timing error. At 100 Hz w is about 0.0131, so 0.002 samples allows about
            // 0.000026 of amplitude.
            EXPECT_LT (worst / w, band.samples);
        }
    }

    INSTANTIATE_TEST_SUITE_P (Latencies, FracDelayTopUp,
                              ::testing::Values (TopUpCase{0.3, 1, 0.0}, TopUpCase{0.63, 2, 0.0},
                                                 TopUpCase{1.2, 4, 0.0}, TopUpCase{2.55, 5, 0.0},
                                                 TopUpCase{3.9, 12, 0.0}, TopUpCase{0.3, 30, 0.0},
                                                 TopUpCase{1.2, 4, 9.7}, TopUpCase{0.3, 12, 2.1}));

    TEST (FracDelay, BelowTheSkipThresholdSamplesPassUnchanged)
    {
        FracDelay d;
        d.setDelay (0.02);
        for (int n = 0; n < 100; ++n)
        {
            const float x = (float) std::sin (0.1 * n);
            ASSERT_EQ (d.processSample (x), x);
        }
    }

    TEST (FracDelay, StereoRunsEachRecordOnItsChannel)
    {
        // Different delays and signals on the two sides make swapped channels show up as a
        // mismatch.
        FracDelay left, right, monoLeft, monoRight;
        left.setDelay (3.4);
        monoLeft.setDelay (3.4);
        right.setDelay (0.7);
        monoRight.setDelay (0.7);

        std::vector<float> l (256), r (256);
        for (int n = 0; n < 256; ++n)
        {
            l[(size_t) n] = (float) std::sin (0.05 * n);
            r[(size_t) n] = (float) std::cos (0.11 * n);
        }
        auto ml = l, mr = r;
        FracDelay::processStereo (left, right, l.data(), r.data(), 256);
        FracDelay::processMono (monoLeft, ml.data(), 256);
        FracDelay::processMono (monoRight, mr.data(), 256);
        EXPECT_EQ (l, ml);
        EXPECT_EQ (r, mr);
    }

    TEST (FracDelay, ResetClearsHistoryAndKeepsTheDelay)
    {
        FracDelay used, fresh;
        used.setDelay (6.25);
        fresh.setDelay (6.25);
        // The ones leave non-zero history in the ring (4 samples for 6.25) and in the allpass;
        // leftovers of either would break the exact comparison below.
        for (int n = 0; n < 500; ++n)
            used.processSample (1.0f);
        used.reset();

        EXPECT_EQ (used.getIntegerDelay(), fresh.getIntegerDelay());
        EXPECT_EQ (used.getCoefficient(), fresh.getCoefficient());
        for (int n = 0; n < 200; ++n)
        {
            const float x = (float) std::sin (0.3 * n);
            ASSERT_EQ (used.processSample (x), fresh.processSample (x));
        }
    }

} // namespace
} // namespace kolvaray
