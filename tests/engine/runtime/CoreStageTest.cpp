/*
 * Renders noise and tones through a StageRig and measures delay, harmonics, band balance and
 * loudness, with a few looks at the stage's own fields. The sign of the control picks the side:
 * negative values exercise cores 0 to 4, positive values cores 5 to 9, and the magnitude is the
 * depth. Tests that measure what one core contributes render with and without its amount and judge
 * the difference in dB, so the rest of the path cancels out. The stage carries state from block to
 * block, so each such render gets a new rig, and tone measurements wait for the output to settle.
 * Tones are generated for 96000 Hz because a rig of factor 2 runs at 2 x 48000.
 */
#include "CoreStageHarness.h"

#include <gtest/gtest.h>

#include <string>

namespace kolvaray
{
namespace
{
    using namespace corestagetest;

    // These are indices into StageInputs::amounts. The bounded-output tests loop from driveCore to
    // grungeCore and from consoleCore to punchCore, so each group has to stay contiguous and in
    // this order.
    constexpr int driveCore = 0, fuzzCore = 1, foldCore = 2, ottCore = 3, grungeCore = 4;
    constexpr int consoleCore = 5, exciterCore = 6, airCore = 7, presenceCore = 8, punchCore = 9;

    // Returns three channels despite the name. The stage works on the first two, and the third
    // lets a test see whether it was touched. Each channel has its own seed, so swapped or mixed
    // channels cannot compare equal.
    std::vector<Signal> stereoNoise (int length)
    {
        return {lcgNoise (length, 0.5, 11u), lcgNoise (length, 0.5, 12345u), lcgNoise (length, 0.5, 777u)};
    }

    // ---------------------------------------------------------------------------------------------------------------
    // The idle stage: a constant 12-sample delay at every oversampling factor.

    struct IdleCase
    {
        const char* name;
        // Core and control are separate ways to rest: the first two cases have full control with
        // core 0, the third has full core with control 0.
        float core;
        float control;
        bool currentVoicing;
    };

    // The last case needs a real cutoff in the stage. By the wet rule tested further down, a
    // control of 0.00009 would still give a wet share of 0.00009 / 0.04 = 0.00225, so the output
    // would not match the delayed input exactly unless the stage treats so small a control as
    // rest.
    constexpr IdleCase idleCases[] = {
        {"CoreZeroDestroy", 0.0f, -1.0f, false},
        {"CoreZeroEnhanceCurrent", 0.0f, 1.0f, true},
        {"CleanPointDestroy", 1.0f, 0.0f, false},
        {"BelowThresholdEnhance", 1.5f, 0.00009f, true},
    };

    // Each test instance gets an oversampling factor and an idle case, because the delay must be
    // the same 12 samples at both stage rates, 48000 and 96000 Hz.
    class CoreStageIdle : public ::testing::TestWithParam<std::tuple<int, IdleCase>>
    {
    };

    TEST_P (CoreStageIdle, IsTheInputDelayedByExactlyTwelveSamples)
    {
        const auto [factor, idle] = GetParam();
        StageRig rig (factor);
        StageInputs inputs;
        // All amounts and the fizz are turned up, so a core that ran by mistake would show in the
        // output instead of passing unnoticed at amount 0.
        std::fill (std::begin (inputs.amounts), std::end (inputs.amounts), 1.5f);
        inputs.core = idle.core;
        inputs.fizz = 1.0f;
        inputs.currentVoicing = idle.currentVoicing;
        rig.set (inputs);

        const int length = 1000;
        const auto input = stereoNoise (length);
        auto channels = input;
        // Blocks of 37 do not line up with the 12-sample delay, and 1000 = 27 x 37 + 1 leaves a
        // last block of a single sample. The delay therefore has to carry over block edges, even
        // for a block shorter than itself.
        rig.run (channels, idle.control, 37);

        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < length; ++n)
            {
                // The first 12 outputs are zero because a newly prepared stage has no history. The
                // comparison is exact, not approximate: at rest the samples must be passed on bit
                // for bit, with no filter or gain applied.
                const float expected = n >= CoreStage::latencySamples ? input[c][n - CoreStage::latencySamples] : 0.0f;
                ASSERT_EQ (channels[c][n], expected) << "channel " << c << " sample " << n;
            }
        EXPECT_EQ (channels[2], input[2]) << "a third channel is left alone";
        EXPECT_FALSE (rig.stage->active);
    }

    INSTANTIATE_TEST_SUITE_P (Factors, CoreStageIdle,
                              ::testing::Combine (::testing::Values (1, 2, 4, 8), ::testing::ValuesIn (idleCases)),
                              [] (const auto& info) {
                                  return std::string (std::get<1> (info.param).name) + "At" +
                                         std::to_string (std::get<0> (info.param)) + "x";
                              });

    // Checks the switch from active to idle. Output sample 1024 must equal input sample 1012,
    // which went in while the cores were still running, so the dry delay has to be fed during
    // active blocks too. If it were fed only at rest, the first 12 samples after the switch would
    // be wrong.
    TEST (CoreStage, LeavingTheActiveStateKeepsTheDryDelayRunning)
    {
        for (bool enhance : {false, true})
        {
            StageRig rig (2);
            // One pass covers the destroy side in the legacy voicing, the other the enhance side
            // in the current voicing, with the control sign at 230 to match.
            StageInputs inputs = onlyCore (enhance ? consoleCore : driveCore, 1.0f, enhance);
            rig.set (inputs);

            const int length = 2048;
            const auto input = stereoNoise (length);
            auto channels = input;
            std::vector<float> control (length, enhance ? 0.7f : -0.7f);
            // Sample 1024 is the start of the ninth block of 128, so the control drops to zero
            // exactly on a block edge and no block mixes active and idle values.
            std::fill (control.begin() + 1024, control.end(), 0.0f);
            rig.run (channels, control, 128);

            for (int c = 0; c < 2; ++c)
                for (int n = 1024; n < length; ++n)
                    ASSERT_EQ (channels[c][n], input[c][n - CoreStage::latencySamples]) << "enhance " << enhance;
            EXPECT_FALSE (rig.stage->active);
        }
    }

    TEST (CoreStage, ComingBackFromTheCleanPointStartsFromClearedMemories)
    {
        // One stage runs, rests at the clean point and runs again; a fresh one sees only the rest and the second run.
        for (bool currentVoicing : {false, true})
        {
            StageInputs inputs;
            std::fill (std::begin (inputs.amounts), std::end (inputs.amounts), 1.0f);
            inputs.fizz = 0.5f;
            inputs.currentVoicing = currentVoicing;

            const int length = 4096;
            auto first = stereoNoise (length);
            auto rest = stereoNoise (256);
            // Tones rather than noise, and two channels instead of three, so the second run
            // differs from the first in both content and channel count. Any filter, envelope or
            // gain left from the noise would show up as a difference from the fresh stage.
            auto second = std::vector<Signal>{sine (length, 330.0, 96000.0, 0.4), sine (length, 440.0, 96000.0, 0.3)};

            StageRig used (2), fresh (2);
            used.set (inputs);
            fresh.set (inputs);
            auto restAgain = rest;
            used.run (first, -0.8f);
            used.run (rest, 0.0f);
            // The fresh stage must also hear the rest section. The dry delay keeps running at
            // rest, so both stages then enter the second run with the same last 12 input samples,
            // and only leftovers of the first run can tell them apart.
            fresh.run (restAgain, 0.0f);

            auto again = second;
            used.run (second, -0.8f);
            fresh.run (again, -0.8f);
            for (int c = 0; c < 2; ++c)
                for (int n = 0; n < length; ++n)
                    ASSERT_NEAR (second[c][n], again[c][n], 1e-6f) << "voicing " << currentVoicing << " sample " << n;
        }
    }

    // The expected values follow wet = min(core, 1) x min(|control| / 0.04, 1) and scale =
    // max(core, 1). For core 0.5 and control -0.02 that is 0.5 x 0.5 = 0.25 with scale 1. For core
    // 1.5 and control -0.01 it is 1 x 0.25 = 0.25 with scale 1.5: core above 1 strengthens the
    // amounts but does not speed up the fade.
    TEST (CoreStage, WetMixFadesInOverTheFirstFourPercentAndCoreAboveOneScalesTheAmounts)
    {
        struct Case
        {
            float core, control, wet, scale;
        };
        const Case cases[] = {
            {1.0f, -0.02f, 0.5f, 1.0f},  {1.0f, -0.04f, 1.0f, 1.0f}, {1.0f, -0.7f, 1.0f, 1.0f},
            {0.5f, -0.02f, 0.25f, 1.0f}, {0.5f, 0.3f, 0.5f, 1.0f},   {1.5f, -0.01f, 0.25f, 1.5f},
            {1.5f, 1.0f, 1.0f, 1.5f},
        };
        for (const auto& k : cases)
        {
            StageRig rig (2);
            StageInputs inputs;
            // Every core gets a different amount, 0.1 to 0.1 x kNumCores, so an index mix-up in
            // the scaling would be noticed.
            for (int i = 0; i < kNumCores; ++i)
                inputs.amounts[i] = 0.1f * (float) (i + 1);
            inputs.core = k.core;
            rig.set (inputs);
            // 64 samples fit in one block of 256, so the fields read below are those set by the
            // very first block.
            rig.runMono (sine (64, 500.0, rig.rate, 0.3), k.control);

            EXPECT_FLOAT_EQ (rig.stage->wet, k.wet) << "core " << k.core << " control " << k.control;
            for (int i = 0; i < kNumCores; ++i)
                EXPECT_FLOAT_EQ (rig.stage->coreAmounts[i], inputs.amounts[i] * k.scale);
        }
    }

    // ---------------------------------------------------------------------------------------------------------------
    // What each DESTROY core does to the signal, in both voicings (the current one without a dominant DISTORT).

    class DestroyCoreEffects : public ::testing::TestWithParam<bool>
    {
    protected:
        // Half a second at 96 kHz, with the first quarter second left for filters and level match
        // to settle. The analysis window of 16384 samples ends at 24000 + 16384 = 40384, inside
        // the signal; amplitudeAt does not check its range, so a longer window or a later start
        // must still fit.
        static constexpr int length = 48000;
        static constexpr int settle = 24000;

        // Uses a new rig per call, so renders cannot influence each other. The voicing in the
        // inputs is overwritten by the test parameter, which is why callers leave it unset.
        Signal render (const StageInputs& inputs, const Signal& input, float control) const
        {
            StageRig rig (2);
            auto withVoicing = inputs;
            withVoicing.currentVoicing = GetParam();
            rig.set (withVoicing);
            if (GetParam())
            {
                // In the current voicing the stage also gets a voice record that sets nothing but
                // the voicing flag. This is the empty set that the expectations below refer to.
                DominantShaperRecord none;
                none.currentVoicing = true;
                rig.voice (none);
            }
            return rig.runMono (input, control);
        }
    };

    TEST_P (DestroyCoreEffects, DriveAddsHarmonics)
    {
        const auto input = sine (length, 220.0, 96000.0, 0.25);
        for (float depth : {0.3f, 0.6f, 1.0f})
        {
            // Both renders run at the same depth and differ only in the DRIVE amount. The 10 dB
            // test proves that drive causes the harmonics, and the absolute floor of 0.05 prevents
            // a pass where both ratios are tiny.
            StageInputs clean = onlyCore (driveCore, 0.0f), driven = onlyCore (driveCore, 1.5f);
            const double withoutDrive =
                harmonicRatio (render (clean, input, -depth), 220.0, 96000.0, settle, 16384, 2, 10);
            const double withDrive =
                harmonicRatio (render (driven, input, -depth), 220.0, 96000.0, settle, 16384, 2, 10);
            EXPECT_GT (toDb (withDrive) - toDb (withoutDrive), 10.0) << "depth " << depth;
            EXPECT_GT (withDrive, 0.05) << "depth " << depth;
        }
    }

    TEST_P (DestroyCoreEffects, FuzzAddsUpperHarmonics)
    {
        // A moderate drive, so that the hard-clip blend has a soft curve to sharpen.
        const auto input = sine (length, 220.0, 96000.0, 0.25);
        for (float depth : {0.85f, 1.0f})
        {
            // Both sides keep DRIVE at 0.3, so the difference is due to FUZZ alone. Harmonics 6 to
            // 30 of 220 Hz span 1320 to 6600 Hz, above the low orders that the soft curve already
            // fills.
            StageInputs without = onlyCore (driveCore, 0.3f), with = without;
            with.amounts[fuzzCore] = 1.5f;
            const double before = harmonicRatio (render (without, input, -depth), 220.0, 96000.0, settle, 16384, 6, 30);
            const double after = harmonicRatio (render (with, input, -depth), 220.0, 96000.0, settle, 16384, 6, 30);
            EXPECT_GT (toDb (after) - toDb (before), 15.0) << "depth " << depth;
        }
    }

    TEST_P (DestroyCoreEffects, FoldAddsUpperHarmonicsToAHardDrive)
    {
        // The fold only folds once the drive is high: its frequency follows the drive gain.
        const auto input = sine (length, 220.0, 96000.0, 0.8);
        StageInputs without = onlyCore (driveCore, 1.0f), with = without;
        with.amounts[foldCore] = 1.5f;
        const double before = harmonicRatio (render (without, input, -1.0f), 220.0, 96000.0, settle, 16384, 6, 30);
        const double after = harmonicRatio (render (with, input, -1.0f), 220.0, 96000.0, settle, 16384, 6, 30);
        // The legacy voicing blends 30 % of fold in, the current one's empty set folds the whole main branch.
        EXPECT_GT (toDb (after) - toDb (before), GetParam() ? 4.0 : 1.5);
    }

    TEST_P (DestroyCoreEffects, GrungeEqLiftsTheMidsAgainstTheLows)
    {
        // Small enough that the clipper stays nearly linear; two tones so the level match scales them together.
        const auto input = add (sine (length, 300.0, 96000.0, 0.01), sine (length, 1100.0, 96000.0, 0.01));
        auto tilt = [&] (float grunge)
        {
            StageInputs inputs = onlyCore (grungeCore, grunge);
            const auto out = render (inputs, input, -0.8f);
            return toDb (amplitudeAt (out, 1100.0, 96000.0, settle, 16384)) -
                   toDb (amplitudeAt (out, 300.0, 96000.0, settle, 16384));
        };
        // Subtracting the tilt at amount 0 removes any slope the rest of the path has between 300
        // and 1100 Hz. The expected lift is the amount times the gain per unit: 1.5 x 3 = 4.5 dB,
        // or 1.5 x 6 = 9 dB.
        const double lift = tilt (1.5f) - tilt (0.0f);
        // The 1100 Hz bell at 0.8 depth: 3 dB per unit of GRUNGE EQ, twice that in the current voicing's empty set.
        const double expected = GetParam() ? 9.0 : 4.5;
        EXPECT_NEAR (lift, expected, 1.0);
    }

    TEST_P (DestroyCoreEffects, FizzAddsHighContentByTheRootOfItsAmount)
    {
        // Without drive the path adds nothing between 2.4 and 5 kHz, so what is there is fizz.
        const auto input = sine (length, 200.0, 96000.0, 0.3);
        auto band = [&] (float fizz, float depth)
        {
            StageInputs inputs = onlyCore (driveCore, 0.0f);
            inputs.fizz = fizz;
            const auto out = render (inputs, input, -depth);
            double sum = 0.0;
            // Harmonics 12 to 25 of 200 Hz are 2400 to 5000 Hz. Dividing by 0.3, the input
            // amplitude, states their sum in dB relative to the input tone.
            for (int h = 12; h <= 25; ++h)
            {
                const double a = amplitudeAt (out, 200.0 * h, 96000.0, settle, 16384);
                sum += a * a;
            }
            return toDb (std::sqrt (sum) / 0.3);
        };
        for (float depth : {0.5f, 1.0f})
        {
            EXPECT_LT (band (0.0f, depth), -90.0) << "depth " << depth;
            EXPECT_GT (band (1.0f, depth), -40.0) << "depth " << depth;
            // Fizz follows the square root of its amount: 0.25 gives a factor of 0.5 against 1 for
            // full fizz, which is 6 dB less.
            EXPECT_NEAR (band (1.0f, depth) - band (0.25f, depth), 6.0, 1.0) << "depth " << depth;
        }
    }

    TEST_P (DestroyCoreEffects, EveryCoreStaysFiniteAndBoundedAcrossTheTravel)
    {
        const auto input = add (lcgNoise (24000, 0.6, 99u), sine (24000, 90.0, 96000.0, 0.4));
        for (int core = driveCore; core <= grungeCore; ++core)
            for (float depth : {0.02f, 0.3f, 0.6f, 1.0f})
            {
                StageInputs inputs = onlyCore (core, 1.5f);
                inputs.fizz = 1.0f;
                const auto out = render (inputs, input, -depth);
                ASSERT_TRUE (allFinite (out)) << "core " << core << " depth " << depth;
                EXPECT_LT (peak (out), 4.0) << "core " << core << " depth " << depth;
                // The lower bound is needed because silence is finite and bounded too. At depth
                // 0.02 the wet share is only one half, so that case also covers the dry and wet
                // mix.
                EXPECT_GT (rms (out, 12000, 24000), 0.1) << "core " << core << " depth " << depth;
            }
    }

    INSTANTIATE_TEST_SUITE_P (Voicings, DestroyCoreEffects, ::testing::Values (false, true),
                              [] (const auto& info) { return info.param ? "Current" : "Legacy"; });

    // ---------------------------------------------------------------------------------------------------------------
    // What each ENHANCE core does to the signal, in both voicings.

    class EnhanceCoreEffects : public ::testing::TestWithParam<bool>
    {
    protected:
        static constexpr int length = 48000;
        static constexpr int settle = 24000;

        Signal render (int core, float amount, const Signal& input, float control) const
        {
            StageRig rig (2);
            StageInputs inputs = onlyCore (core, amount, GetParam());
            // Puts "el" past 12, where PRESENCE moves only its 3.5 kHz bell in the current
            // voicing. Tests that need another value build their own rig.
            inputs.el = 13.0f;
            rig.set (inputs);
            return rig.runMono (input, control);
        }

        // Level of b against a in the output, in dB.
        static double balance (const Signal& out, double a, double b)
        {
            return toDb (amplitudeAt (out, b, 96000.0, settle, 16384)) -
                   toDb (amplitudeAt (out, a, 96000.0, settle, 16384));
        }
    };

    TEST_P (EnhanceCoreEffects, ConsoleAddsLowHarmonics)
    {
        const auto input = sine (length, 110.0, 96000.0, 0.3);
        for (float p : {0.5f, 1.0f})
        {
            const double before =
                harmonicRatio (render (consoleCore, 0.0f, input, p), 110.0, 96000.0, settle, 16384, 2, 4);
            const double after =
                harmonicRatio (render (consoleCore, 1.5f, input, p), 110.0, 96000.0, settle, 16384, 2, 4);
            EXPECT_GT (toDb (after) - toDb (before), 6.0) << "p " << p;
            EXPECT_GT (after, 0.01) << "p " << p;
        }
    }

    TEST_P (EnhanceCoreEffects, ExciterAddsHarmonicsAboveTheHighBand)
    {
        // The legacy exciter saturates everything above 3 kHz, the current one generates from 5 to 8 kHz.
        const double tone = 6000.0;
        const auto input = add (sine (length, 300.0, 96000.0, 0.3), sine (length, tone, 96000.0, 0.05));
        for (float p : {0.5f, 1.0f})
        {
            const auto clean = render (exciterCore, 0.0f, input, p);
            const auto excited = render (exciterCore, 1.5f, input, p);
            // The harmonic measured depends on the voicing: the second at 12 kHz for the current
            // one, the third at 18 kHz for the legacy one. Both are far below the 48 kHz Nyquist
            // limit of the rig, so neither is an alias.
            const int harmonic = GetParam() ? 2 : 3;
            EXPECT_GT (balance (excited, tone, harmonic * tone) - balance (clean, tone, harmonic * tone), 10.0)
                << "p " << p;
        }
    }

    TEST_P (EnhanceCoreEffects, AirLiftsTheTop)
    {
        const auto input = add (sine (length, 500.0, 96000.0, 0.05), sine (length, 13000.0, 96000.0, 0.05));
        for (float p : {0.5f, 1.0f})
        {
            // The 500 Hz tone is the reference. A change in overall level, such as the legacy
            // level match reacting to the brighter signal, moves both tones alike and drops out of
            // the balance.
            const double lift = balance (render (airCore, 1.5f, input, p), 500.0, 13000.0) -
                                balance (render (airCore, 0.0f, input, p), 500.0, 13000.0);
            EXPECT_GT (lift, 3.0) << "p " << p;
            EXPECT_LT (lift, 30.0) << "p " << p;
        }
    }

    TEST_P (EnhanceCoreEffects, PresenceShapesItsBells)
    {
        struct Case
        {
            bool currentVoicing;
            float el;
            float p;
            double reference, bell, atLeastDb;
        };
        // Legacy: 2.5 kHz bell, 10 dB per unit at half travel. Current: a 60 Hz bell of 5 dB per unit at full travel;
        // from "el" 12 on, PRESENCE moves only the 3.5 kHz bell, 3 dB per unit.
        const Case cases[] = {
            {false, 0.0f, 0.5f, 700.0, 2500.0, 6.0},
            {true, 0.0f, 1.0f, 1500.0, 60.0, 4.0},
            {true, 13.0f, 1.0f, 300.0, 3500.0, 2.5},
        };
        for (const auto& k : cases)
        {
            // Each parameter instance runs only the rows of its own voicing: one for legacy, two
            // for current.
            if (k.currentVoicing != GetParam())
                continue;
            const auto input = add (sine (length, k.reference, 96000.0, 0.05), sine (length, k.bell, 96000.0, 0.05));
            auto lean = [&] (float presence)
            {
                StageRig rig (2);
                StageInputs inputs = onlyCore (presenceCore, presence, k.currentVoicing);
                inputs.el = k.el;
                rig.set (inputs);
                return balance (rig.runMono (input, k.p), k.reference, k.bell);
            };
            const double lift = lean (1.5f) - lean (0.0f);
            // The bounds leave room below the nominal lift at amount 1.5, which is 15 dB for the
            // legacy bell, 7.5 dB at 60 Hz and 4.5 dB at 3.5 kHz. The reference tone may sit on
            // the skirt of a bell, which reduces the measured difference.
            EXPECT_GT (lift, k.atLeastDb) << "el " << k.el;
            EXPECT_LT (lift, 20.0) << "el " << k.el;
        }
    }

    TEST_P (EnhanceCoreEffects, PunchLiftsOnsetsAtMostTwofold)
    {
        // 100 ms bursts of a 1 kHz tone every 200 ms.
        const int period = 19200, burst = 9600;
        Signal input = sine (4 * period, 1000.0, 96000.0, 0.2);
        for (int n = 0; n < 4 * period; ++n)
            if (n % period >= burst)
                input[(size_t) n] = 0.0f;

        auto onsetToBody = [&] (float punch)
        {
            const auto out = render (punchCore, punch, input, 1.0f);
            // Measures the fourth burst, after three have settled the envelopes, and shifts the
            // start by the stage's delay. The onset is the first 480 samples (5 ms); the body runs
            // from 4800 to 7200 samples into the burst, 50 to 75 ms, well before it ends.
            const int start = 3 * period + CoreStage::latencySamples;
            return toDb (peak (out, start, start + 480)) -
                   toDb (peak (out, start + burst / 2, start + burst / 2 + burst / 4));
        };
        const double plain = onsetToBody (0.0f);
        const double punched = onsetToBody (1.5f);
        EXPECT_GT (punched - plain, 2.0);
        // A twofold gain is 6.02 dB, so the limit is about 6.5 dB with the measuring slack.
        EXPECT_LT (punched - plain, toDb (2.0) + 0.5);
    }

    TEST_P (EnhanceCoreEffects, EveryCoreStaysFiniteAndBounded)
    {
        const auto input = add (lcgNoise (24000, 0.6, 5u), sine (24000, 70.0, 96000.0, 0.4));
        for (int core = consoleCore; core <= punchCore; ++core)
            for (float p : {0.02f, 0.3f, 0.6f, 1.0f})
            {
                const auto out = render (core, 1.5f, input, p);
                ASSERT_TRUE (allFinite (out)) << "core " << core << " p " << p;
                // AIR at full travel lifts the top of broadband noise by more than 12 dB.
                EXPECT_LT (peak (out), 8.0) << "core " << core << " p " << p;
                EXPECT_GT (rms (out, 12000, 24000), 0.1) << "core " << core << " p " << p;
            }
    }

    TEST_P (EnhanceCoreEffects, OnlyTheLegacyVoicingRunsTheStageLevelMatch)
    {
        // An exact 1.0 means the gain was never moved from its neutral value, not merely that it
        // came out close to it. All amounts are up so that the legacy path has a level change to
        // correct.
        StageRig rig (2);
        StageInputs inputs;
        std::fill (std::begin (inputs.amounts), std::end (inputs.amounts), 1.0f);
        inputs.currentVoicing = GetParam();
        rig.set (inputs);
        rig.runMono (lcgNoise (9600, 0.3, 8u), 0.8f);
        if (GetParam())
            EXPECT_EQ (rig.stage->levelMatch.gain, 1.0f);
        else
            EXPECT_NE (rig.stage->levelMatch.gain, 1.0f);
    }

    INSTANTIATE_TEST_SUITE_P (Voicings, EnhanceCoreEffects, ::testing::Values (false, true),
                              [] (const auto& info) { return info.param ? "Current" : "Legacy"; });

    // ---------------------------------------------------------------------------------------------------------------
    // Loudness: the level match holds the stage's output at the input's loudness plus its output gain.

    struct LoudnessCase
    {
        const char* name;
        int core; // -1: all ten
        float control;
        bool currentVoicing;
        // Expected RMS change from input to output, in dB, that remains once the level match has
        // settled.
        double outputGainDb;
        double toleranceDb;
        int factor = 2;
    };

    // On the destroy side the expected gain is 1.5 dB times the depth: 1.5 at 1.0, 1.2 at 0.8 and
    // 0.9 at 0.6, the same in both voicings. The enhance side follows no single line: legacy
    // expects +1 dB at half travel but -1 dB at full, current 1.5 and 2 dB.
    const LoudnessCase loudnessCases[] = {
        {"DriveLegacy", driveCore, -1.0f, false, 1.5, 1.0},
        {"FuzzLegacy", fuzzCore, -0.8f, false, 1.2, 1.0},
        {"FoldCurrent", foldCore, -1.0f, true, 1.5, 1.0},
        {"OttCurrent", ottCore, -1.0f, true, 1.5, 1.0},
        {"AllDestroyLegacy", -1, -0.6f, false, 0.9, 1.0},
        {"AllDestroyCurrent", -1, -0.6f, true, 0.9, 1.0},
        {"ConsoleLegacy", consoleCore, 0.5f, false, 1.0, 1.0},
        {"AllEnhanceLegacy", -1, 1.0f, false, -1.0, 1.0},
        {"AllEnhanceCurrent", -1, 1.0f, true, 2.0, 2.0},
        {"ExciterCurrent", exciterCore, 0.5f, true, 1.5, 2.0},
        {"AllDestroyLegacyAt1x", -1, -0.6f, false, 0.9, 1.0, 1},
        {"AllDestroyCurrentAt1x", -1, -1.0f, true, 1.5, 1.0, 1},
        {"AllEnhanceLegacyAt1x", -1, 1.0f, false, -1.0, 1.0, 1},
        {"AllEnhanceCurrentAt1x", -1, 0.5f, true, 1.5, 2.0, 1},
    };

    class CoreStageLoudness : public ::testing::TestWithParam<LoudnessCase>
    {
    };

    TEST_P (CoreStageLoudness, OutputFollowsTheInputLevel)
    {
        const auto& k = GetParam();
        StageInputs inputs;
        if (k.core < 0)
            std::fill (std::begin (inputs.amounts), std::end (inputs.amounts), 1.0f);
        else
            inputs.amounts[k.core] = 1.5f;
        inputs.currentVoicing = k.currentVoicing;
        inputs.el = 13.0f;

        // The two levels lie 12 dB apart but share one expected change, so a match that aimed at a
        // fixed output loudness would fail at one of them.
        for (double level : {0.1, 0.4})
        {
            StageRig rig (k.factor);
            const int length = (int) rig.rate * 2;
            rig.set (inputs);
            if (k.currentVoicing)
            {
                DominantShaperRecord none;
                none.currentVoicing = true;
                rig.voice (none);
            }
            const auto input = add (lcgNoise (length, level, 4242u), sine (length, 150.0, rig.rate, level));
            const auto out = rig.runMono (input, k.control);
            ASSERT_TRUE (allFinite (out));
            // Only the second of the two seconds counts, which leaves the level match a full
            // second to settle.
            const double change = toDb (rms (out, length / 2, length)) - toDb (rms (input, length / 2, length));
            EXPECT_NEAR (change, k.outputGainDb, k.toleranceDb) << "input level " << level;
        }
    }

    TEST (CoreStage, LevelMatchStopsAtItsFloor)
    {
        // 55 dB of drive on a quiet input would need more than 24 dB of cut.
        StageRig rig (2);
        rig.set (onlyCore (driveCore, 1.5f));
        const int length = 96000;
        const auto input = sine (length, 150.0, 96000.0, 0.02);
        // DRIVE 1.5 times the 37 dB of full depth gives about 55 dB. With the gain held at its
        // minimum, the output stays more than 3 dB above the input instead of the usual 1.5 dB.
        const auto out = rig.runMono (input, -1.0f);
        EXPECT_NEAR (rig.stage->levelMatch.gain, rig.stage->levelMatch.minimumGain, 1e-5f);
        EXPECT_GT (toDb (rms (out, length / 2, length)) - toDb (rms (input, length / 2, length)), 3.0);
    }

    // The case names become part of the test names, so they must be unique and contain only
    // letters, digits and underscores.
    INSTANTIATE_TEST_SUITE_P (Cores, CoreStageLoudness, ::testing::ValuesIn (loudnessCases),
                              [] (const auto& info) { return std::string (info.param.name); });

} // namespace
} // namespace kolvaray
