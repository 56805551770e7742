/*
 * Feeds synthetic sines and silence to the spectrum analyser and checks the levels it computes.
 * Samples go in directly through `push`, or through a capture tap that `pull` reads; a frame is
 * computed once 16384 pairs are present and again after each further 2048. Display levels, peaks
 * and plot paths are then read from those frames, so the feeds are sized in windows and hops. Each
 * test builds its own analysers and signals, and no state passes between tests.
 */
#include "ui/cards/eq/EqSpectrum.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kolvaray
{
namespace
{
    // At this rate one bin of the 16384-sample window is 48000 / 16384 = 2.93 Hz wide and a hop of
    // 2048 samples lasts 42.7 ms; the frequencies and times in the tests derive from these.
    constexpr double rate = 48000.0;

    // A sine of the amplitude at the frequency, then silence from sample `stopAt` on.
    struct Signal
    {
        float amplitude = 1.0f;
        double hz = 1000.0;
        long stopAt = -1;
        // Counts samples across calls, so a signal fed in several pieces stays one continuous sine
        // with no phase jump at the joins.
        long n = 0;

        void fill (std::vector<float>& out, int count)
        {
            out.resize ((size_t) count);
            for (auto& x : out)
            {
                x = stopAt >= 0 && n >= stopAt
                        ? 0.0f
                        : amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * (double) n / rate);
                ++n;
            }
        }
    };

    // Measures distance in log frequency. With points at 240 and 260 Hz, 250 Hz goes to 260,
    // because ln(260/250) = 0.039 is less than ln(250/240) = 0.041. On a tie the lower index
    // stays.
    int nearestPoint (const ui::EqSpectrumAnalyzer& a, float hz)
    {
        int best = 0;
        for (int j = 1; j < a.getSettings().points; ++j)
            if (std::abs (std::log (a.pointFrequency (j) / hz)) < std::abs (std::log (a.pointFrequency (best) / hz)))
                best = j;
        return best;
    }

    // Advances the signal by `count` samples and pushes them as mid. The side is silent unless
    // `sideToo` is set, when it is a copy of the mid.
    void feed (ui::EqSpectrumAnalyzer& a, Signal& mid, int count, bool sideToo = false)
    {
        std::vector<float> m, s (static_cast<size_t> (count), 0.0f);
        mid.fill (m, count);
        if (sideToo)
            s = m;
        a.push (m.data(), s.data(), count);
    }

    TEST (EqSpectrumAnalyzer, KnowsItsSizeBeforePrepareAndAPullBeforePrepareIsHarmless)
    {
        ui::EqSpectrumAnalyzer analyser;
        EXPECT_EQ (analyser.size(), 16384);
        EXPECT_FALSE (analyser.isPrepared());
        EXPECT_TRUE (analyser.displayLevels (0).empty());

        // A tap that was never prepared (generation 0, no rate of its own beyond the default) with pairs in it.
        auto tap = std::make_unique<EqCaptureTap>();
        tap->attachReader();
        juce::AudioBuffer<float> block (2, 512);
        block.clear();
        tap->push (block, 512, false);

        // The first pull prepares the analyser as a side effect but still returns false, because
        // no window is full.
        EXPECT_FALSE (analyser.pull (*tap));
        EXPECT_TRUE (analyser.isPrepared());
        EXPECT_EQ (analyser.getSampleRate(), 48000.0);
        tap->push (block, 512, false);
        EXPECT_FALSE (analyser.pull (*tap));
        EXPECT_EQ (analyser.frames(), 0);

        // Pairs handed over before any prepare prepare it at 48 kHz.
        ui::EqSpectrumAnalyzer direct;
        const float zeros[4] = {};
        EXPECT_FALSE (direct.push (zeros, zeros, 4));
        EXPECT_TRUE (direct.isPrepared());
    }

    // Gives the first index when several points share the maximum. An empty list gives 0, which is
    // then no valid index, so levels must exist before the result is used.
    int loudestPoint (const std::vector<float>& levels)
    {
        return (int) (std::max_element (levels.begin(), levels.end()) - levels.begin());
    }

    TEST (EqSpectrumAnalyzer, ASineShowsAtItsFrequencyAfterTheFirstFullWindow)
    {
        ui::EqSpectrumAnalyzer analyser;
        analyser.prepare ({}, rate);

        // Centred on bin 341 (999.0 Hz).
        Signal sine{1.0f, 341.0 * rate / 16384.0};
        feed (analyser, sine, 16383);
        EXPECT_EQ (analyser.frames(), 0) << "nothing before the window is full";
        feed (analyser, sine, 1);
        EXPECT_EQ (analyser.frames(), 1);

        for (int f = 0; f < 40; ++f)
            feed (analyser, sine, 2048);

        // The 1/6-octave point spreads the sine's few bins over its window: well below 0 dB, far above the rest.
        const auto& levels = analyser.displayLevels (0);
        const int peak = loudestPoint (levels);
        EXPECT_LT (std::abs (std::log2 (analyser.pointFrequency (peak) / sine.hz)), 1.0 / 48.0);
        EXPECT_GT (levels[(size_t) peak], -16.0f);
        EXPECT_LT (levels[(size_t) peak], 0.0f);
        EXPECT_LT (levels[(size_t) nearestPoint (analyser, 250.0f)], -80.0f);
        EXPECT_LT (analyser.displayLevels (1)[(size_t) peak], -100.0f) << "no side";

        // Half the amplitude reads 6 dB lower.
        ui::EqSpectrumAnalyzer half;
        half.prepare ({}, rate);
        Signal quieter{0.5f, sine.hz};
        // One push of 98304 samples equals the total fed in pieces above, so both analysers have
        // seen the same amount of signal. Halving the amplitude is 20 log10(0.5) = -6.02 dB.
        feed (half, quieter, 16384 + 40 * 2048);
        EXPECT_NEAR (half.displayLevels (0)[(size_t) peak], levels[(size_t) peak] - 6.02f, 0.1f);
    }

    TEST (EqSpectrumAnalyzer, ALoudToneShowsAtOnceRatherThanThroughThePowerSmoothing)
    {
        const float hz = (float) (682.0 * rate / 16384.0);
        // Returns the level shown three hops after a quiet tone turns loud. With a threshold of 6
        // dB the 60 dB step counts as a jump; with 1000 dB it can't, which leaves the smoothing on
        // its own.
        auto levelAfterTone = [hz] (float jumpDb)
        {
            ui::EqSpectrumSettings settings;
            settings.jumpDb = jumpDb;
            ui::EqSpectrumAnalyzer analyser;
            analyser.prepare (settings, rate);
            Signal quiet{0.001f, hz};
            feed (analyser, quiet, 16384 + 60 * 2048);
            const int at = loudestPoint (analyser.displayLevels (0));
            const float before = analyser.displayLevels (0)[(size_t) at];
            Signal loud{1.0f, hz};
            loud.n = quiet.n;
            feed (analyser, loud, 3 * 2048);
            EXPECT_LT (before, -65.0f);
            return analyser.displayLevels (0)[(size_t) at];
        };

        // Three hops into a tone 60 dB louder, while the window is still mostly quiet.
        const float withJump = levelAfterTone (6.0f);
        const float smoothedOnly = levelAfterTone (1000.0f);
        EXPECT_GT (withJump, smoothedOnly + 8.0f);
    }

    TEST (EqSpectrumAnalyzer, TheDisplayFallsTwelveDecibelsASecondAndThePeakHoldsTwoSecondsThenFallsTwentyFour)
    {
        ui::EqSpectrumSettings settings;
        settings.powerTimeMs = 0.0f; // the level drops with the signal, so the fall limits are what shows
        ui::EqSpectrumAnalyzer analyser;
        analyser.prepare (settings, rate);
        // One frame's time, 42.7 ms: the display may fall 0.512 dB and the peak 1.024 dB per
        // frame.
        const float dt = (float) (2048.0 / rate);
        const float hz = (float) (682.0 * rate / 16384.0);

        Signal sine{1.0f, hz};
        feed (analyser, sine, 16384 + 20 * 2048);
        const int at = loudestPoint (analyser.displayLevels (0));

        Signal off{0.0f, hz};
        float display = analyser.displayLevels (0)[(size_t) at];
        float peak = analyser.peakLevels (0)[(size_t) at];
        float held = 0.0f;
        bool holding = false;
        for (int f = 0; f < 80; ++f)
        {
            feed (analyser, off, 2048);
            const float d = analyser.displayLevels (0)[(size_t) at];
            const float p = analyser.peakLevels (0)[(size_t) at];
            EXPECT_GE (d, display - 12.0f * dt - 1e-3f) << f;
            if (f >= 8) // the window holds silence alone
                EXPECT_NEAR (d, display - 12.0f * dt, 1e-3f) << f;
            // Latches at the first frame where the display is under the peak, which is when the
            // hold starts to count.
            holding = holding || d < peak;
            // Exact equality works because a held peak keeps its value unchanged. Once it differs
            // the hold is over, and the peak falls 24 dB a second but stops at the display level.
            if (holding && p == peak)
                held += dt;
            else if (holding)
                EXPECT_NEAR (p, std::max (peak - 24.0f * dt, d), 1e-3f) << f;
            display = d;
            peak = p;
        }
        EXPECT_NEAR (held, 2.0f, dt);
        // The 80 frames last 3.4 s. The gap is about 24 dB when the hold ends and closes by 12 dB
        // a second, which leaves roughly 7 dB; a peak that never fell would be about 41 dB above.
        EXPECT_LT (peak, display + 12.0f) << "the peak fell after its hold";
    }

    TEST (EqSpectrumAnalyzer, LowPointsUseTheBinsWithinOneAndAQuarterBinsOfTheirFrequency)
    {
        ui::EqSpectrumAnalyzer analyser;
        analyser.prepare ({}, rate);
        const double bin = rate / 16384.0;
        const auto& records = analyser.pointWeights();
        const auto& weights = analyser.weightList();
        ASSERT_EQ (records.size(), 1000u);

        for (const int j : {0, 100, 500, 999})
        {
            const auto& r = records[(size_t) j];
            const double fj = analyser.pointFrequency (j);
            // A point normally covers 1/8 octave to each side, a width of 0.1735 times its
            // frequency. Where that is under 2.5 bins (7.32 Hz), so below about 42 Hz, it covers
            // 1.25 bins to each side instead.
            const bool narrow = fj * (std::pow (2.0, 0.125) - std::pow (2.0, -0.125)) < 2.5 * bin;
            double sum = 0.0;
            for (int i = 0; i < r.count; ++i)
            {
                // A record names a run of consecutive bins and where its weights start in the
                // shared list. Weights that add up to 1 keep wide and narrow points on the same
                // level scale.
                sum += weights[(size_t) (r.firstWeight + i)];
                if (narrow)
                    EXPECT_LE (std::abs ((r.firstBin + i) * bin - fj), 1.25 * bin + 1e-9) << j;
                else
                    EXPECT_LE (std::abs (std::log2 ((r.firstBin + i) * bin / fj)), 0.125 + 1e-9) << j;
            }
            EXPECT_NEAR (sum, 1.0, 1e-5) << j;
            EXPECT_EQ (narrow, j == 0 || j == 100) << j;
        }
    }

    TEST (EqSpectrumAnalyzer, APullAfterALongPauseReadsOnlyTheNewest8192Pairs)
    {
        auto tap = std::make_unique<EqCaptureTap>();
        tap->prepare (rate);
        tap->attachReader();

        ui::EqSpectrumAnalyzer analyser;
        EXPECT_FALSE (analyser.pull (*tap));

        juce::AudioBuffer<float> block (2, 30000);
        block.clear();
        tap->push (block, 30000, false);
        // 30000 pairs would fill a window if all were read. With the newest 8192 taken, half the
        // window is still missing.
        EXPECT_FALSE (analyser.pull (*tap));
        EXPECT_EQ (analyser.frames(), 0) << "more than 8192 pairs were read";

        // 8192 + 8192 = 16384 completes the window. The audio is silent, so a true result means
        // that a frame was computed, not that there is sound.
        tap->push (block, 8192, false);
        EXPECT_TRUE (analyser.pull (*tap));
        EXPECT_EQ (analyser.frames(), 1);

        // The tap prepared again (a new rate): the analyser restarts at the tap's rate.
        tap->prepare (96000.0);
        tap->push (block, 1000, false);
        EXPECT_FALSE (analyser.pull (*tap));
        EXPECT_EQ (analyser.getSampleRate(), 48000.0) << "96 kHz decimates to 48 kHz";
        for (const float level : analyser.displayLevels (0))
            ASSERT_EQ (level, -120.0f);
        tap->push (block, 16383, false);
        EXPECT_FALSE (analyser.pull (*tap)) << "the pairs from before the new prepare were skipped";
    }

    TEST (EqSpectrumView, PathsSpanThePlotAndASilentSideStaysHidden)
    {
        ui::EqSpectrumView view;
        // The width is fractional on purpose of the count below: one point per whole pixel gives
        // 301 points, x = 34 to 334, and the last half pixel gets none.
        const juce::Rectangle<float> plot (34.0f, 2.0f, 300.5f, 160.0f);
        view.buildPaths (plot, 18.0f);
        EXPECT_TRUE (view.lines[0].isEmpty()) << "nothing before both analysers have levels";

        for (auto* a : {&view.output, &view.input})
        {
            Signal sine{0.5f, 1000.0};
            feed (*a, sine, 16384 + 4 * 2048);
        }
        view.buildPaths (plot, 18.0f);

        EXPECT_EQ (view.pointLists[0].size(), 301u);
        EXPECT_FLOAT_EQ (view.pointLists[0].front().x, 34.0f);
        EXPECT_FLOAT_EQ (view.pointLists[0].back().x, 334.0f);
        for (const auto& p : view.pointLists[0])
            EXPECT_TRUE (p.y >= plot.getY() && p.y <= plot.getBottom());
        EXPECT_FALSE (view.outputArea.isEmpty());
        EXPECT_FALSE (view.sideHasSignal);

        Signal sideSine{0.5f, 1000.0};
        feed (view.output, sideSine, 4 * 2048, true);
        view.buildPaths (plot, 18.0f);
        EXPECT_TRUE (view.sideHasSignal);
    }
} // namespace
} // namespace kolvaray
