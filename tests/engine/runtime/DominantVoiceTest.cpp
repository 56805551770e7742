/*
 * Tests the dominant voice at three depths. A record built by dominant() goes first straight into
 * DominantVoice::update, where a 96 kHz fixture checks the key, the crossfade, the choice of
 * parameters and the band-limit fades. The same records then go through a StageRig, which renders
 * whole signals whose level, steps and spectrum are measured. The last test, built only with SSE2,
 * holds the stereo band split against the single-channel one. In the direct tests update only sets
 * targets and advance moves time, so their order decides what each expectation sees.
 */
#include "CoreStageHarness.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace kolvaray
{
namespace
{
    using namespace corestagetest;

    // The character, bias and tone are distinct nonzero values, so a test can tell whether a
    // parameter came from this record or from live slot controls.
    DominantShaperRecord dominant (int algorithm, int sourceKey, float drive = 0.5f)
    {
        DominantShaperRecord record;
        record.currentVoicing = true;
        record.algorithm = algorithm;
        record.sourceKey = sourceKey;
        // Algorithm 0 is a real algorithm and counts as found; -1 stands for no dominant slot.
        record.found = algorithm >= 0;
        record.drive = drive;
        record.character = 0.3f;
        record.bias = 0.1f;
        record.tone = -0.2f;
        return record;
    }

    // At 96 kHz, 480 samples are 5 ms and 960 are 10 ms, the unit behind the advance counts below.
    // GoogleTest builds a new fixture for each test, so no key or crossfade carries over.
    class PreparedVoice : public ::testing::Test
    {
    protected:
        void SetUp() override { voice.prepare (96000.0, clipper); }

        // Runs the per-sample steps that move the crossfade and the band-limit glides.
        void advance (int samples, bool splitting = false)
        {
            for (int i = 0; i < samples; ++i)
                voice.advance (splitting);
        }

        // Declared before the voice that is prepared with it, so it is also destroyed after the
        // voice.
        AdaaClipper clipper;
        DominantVoice voice;
    };

    // The expected key is algorithm * 4096 plus the slot's id held to 0..4095. Algorithm 13 in
    // slot 3 gives 53251, and slot 5000 under algorithm 9 gives 9 * 4096 + 4095 = 40959.
    TEST_F (PreparedVoice, KeysFollowTheAlgorithmAndTheDominantSlot)
    {
        struct Case
        {
            const char* what;
            DominantShaperRecord record;
            std::int32_t key;
            bool voices;
        };
        auto legacy = dominant (13, 3);
        // Same algorithm and slot as the direct voice case, so only the voicing flag can be what
        // turns the voice off.
        legacy.currentVoicing = false;
        const Case cases[] = {
            {"a category-0 algorithm gives no voice", dominant (2, 1), DominantVoice::noVoice, false},
            {"a direct voice", dominant (13, 3), 13 * 4096 + 3, true},
            {"a residue voice", dominant (0, 12), 12, true},
            {"stage ids beyond 4095 share the last key", dominant (9, 5000), 9 * 4096 + 4095, true},
            {"a negative stage id keys on the algorithm alone", dominant (20, -1), 20 * 4096, true},
            {"no dominant DISTORT", dominant (-1, -1), DominantVoice::noVoice, false},
            {"the legacy voicing never voices", legacy, DominantVoice::noVoice, false},
        };
        for (const auto& k : cases)
        {
            // Each case must be a first configuration. Without the reset, the second case would
            // count as a key change and start a crossfade, failing the last check.
            voice.reset();
            EXPECT_TRUE (voice.update (k.record, {})) << k.what << ": the first configuration re-derives the controls";
            EXPECT_EQ (voice.key, k.key) << k.what;
            EXPECT_EQ (voice.isVoicing(), k.voices) << k.what;
            EXPECT_EQ (voice.crossfading, 0) << k.what << ": the first configuration does not crossfade";
        }
    }

    TEST_F (PreparedVoice, OnlyAKeyChangeSwitchesSetsAndTheNextWaitsForTheCrossfade)
    {
        // Having no voice is a configuration too: the first update reports a change, and the empty
        // set carries the full weight.
        ASSERT_TRUE (voice.update (dominant (-1, -1), {}));
        EXPECT_FLOAT_EQ (voice.emptySetWeight(), 1.0f);

        EXPECT_FALSE (voice.update (dominant (-1, -1), {})) << "nothing changed";

        ASSERT_TRUE (voice.update (dominant (0, 0), {})) << "a voice arrives";
        EXPECT_EQ (voice.crossfading, 1);
        // Half of the 10 ms crossfade: 0.5 * (1 - cos (pi / 2)) = 0.5.
        advance (480);
        EXPECT_NEAR (voice.gain, 0.5f, 0.01f) << "raised cosine, half way after 5 ms";
        EXPECT_NEAR (voice.emptySetWeight(), 0.5f, 0.01f) << "the empty set fades out as the voice fades in";

        EXPECT_FALSE (voice.update (dominant (0, 0, 0.9f), {})) << "a drive change glides inside the set";
        EXPECT_FALSE (voice.update (dominant (0, 1), {})) << "a new instance waits for the running crossfade";
        EXPECT_EQ (voice.key, 0);

        // 480 + 481 is one sample more than 10 ms, which leaves room for rounding in the
        // crossfade's last step.
        advance (481);
        EXPECT_EQ (voice.crossfading, 0);
        EXPECT_FLOAT_EQ (voice.gain, 1.0f);
        EXPECT_FLOAT_EQ (voice.emptySetWeight(), 0.0f);

        // Going back to slot 0 changes nothing, so the slot 1 request refused during the crossfade
        // was not queued. The caller has to offer it again, as the next line does.
        EXPECT_FALSE (voice.update (dominant (0, 0, 0.2f), {})) << "still the same algorithm and slot";
        EXPECT_TRUE (voice.update (dominant (0, 1), {})) << "after the crossfade the new instance switches";
        EXPECT_EQ (voice.key, 1);
        EXPECT_EQ (voice.crossfading, 1);
    }

    TEST_F (PreparedVoice, LiveSlotControlsTakePrecedenceOverTheRecord)
    {
        // The leading true marks the slot as found. The 0.9 and -0.5 come back as character and
        // bias, against 0.3 and 0.1 in the record.
        DominantParameters live{true, 0.7f, 0.9f, -0.5f, 0.4f};
        voice.update (dominant (13, 2), live);
        EXPECT_FLOAT_EQ (voice.parameters.character, 0.9f);
        EXPECT_FLOAT_EQ (voice.parameters.bias, -0.5f);

        // The key is unchanged, so this update switches no set; the parameters must still move
        // back to the record's values.
        voice.update (dominant (13, 2), {});
        EXPECT_FLOAT_EQ (voice.parameters.character, 0.3f) << "slot not found: the engine model's record";
        EXPECT_FLOAT_EQ (voice.parameters.tone, -0.2f);
    }

    TEST_F (PreparedVoice, BandLimitsFollowTheDominantBandAndFadeOut)
    {
        // The algorithm and slot stay the same in every record, so only the limits change between
        // updates and no set crossfade mixes into the result.
        auto banded = [] (float lo, float hi)
        {
            auto record = dominant (13, 10);
            record.multiband = true;
            record.lowCutHz = lo;
            record.highCutHz = hi;
            return record;
        };

        voice.update (banded (20.0f, 20000.0f), {});
        EXPECT_EQ (voice.bands.lowCut.active, 0) << "20 Hz is below the 21 Hz threshold";
        EXPECT_EQ (voice.bands.highCut.active, 0) << "20 kHz is above the 19.9 kHz threshold";

        voice.update (banded (200.0f, 2000.0f), {});
        EXPECT_EQ (voice.bands.lowCut.active, 1);
        EXPECT_EQ (voice.bands.lowCut.type, 1);
        EXPECT_FLOAT_EQ (voice.bands.lowCut.frequency, 200.0f);
        EXPECT_EQ (voice.bands.highCut.active, 1);
        EXPECT_EQ (voice.bands.highCut.type, 0);
        EXPECT_FLOAT_EQ (voice.bands.highCut.target, 2000.0f);

        // The flag has to be true here, as the band limits are in use and their mixes are what
        // this test watches.
        advance (960, true);
        EXPECT_FLOAT_EQ (voice.bands.lowCut.mix, 1.0f) << "faded in over 10 ms";

        voice.update (banded (200.0f, 20000.0f), {});
        // Switching a limit off clears enabled at once, but active stays set until the mix has run
        // down to zero. Dropping the filter straight away would make a step in the signal.
        EXPECT_EQ (voice.bands.highCut.enabled, 0);
        advance (480, true);
        EXPECT_EQ (voice.bands.highCut.active, 1) << "still fading out";
        EXPECT_NEAR (voice.bands.highCut.mix, 0.5f, 0.01f);
        advance (481, true);
        EXPECT_EQ (voice.bands.highCut.active, 0);
        EXPECT_EQ (voice.bands.lowCut.active, 1);
    }

    // ---------------------------------------------------------------------------------------------------------------
    // Through the stage: every algorithm voices the cores, switches crossfade without a click, band split.

    StageInputs destroyInputs()
    {
        StageInputs inputs;
        for (int core = 0; core < 5; ++core)
            inputs.amounts[core] = 1.0f;
        inputs.currentVoicing = true;
        return inputs;
    }

    class EveryDominantAlgorithm : public ::testing::TestWithParam<int>
    {
    };

    TEST_P (EveryDominantAlgorithm, VoicesTheCoresFiniteAndBounded)
    {
        const int algorithm = GetParam();
        // The 1x engine runs the stage at the host rate, the others at twice the host rate.
        for (int factor : {1, 2})
            for (float depth : {0.3f, 0.7f, 1.0f})
            {
                // A new rig for each factor and depth, so every render starts with the level match
                // at unity.
                StageRig rig (factor);
                const auto input =
                    add (sine (9600, 180.0, rig.rate, 0.4), lcgNoise (9600, 0.1, 3u + (std::uint32_t) algorithm));
                rig.set (destroyInputs());
                rig.voice (dominant (algorithm, 0));
                const auto out = rig.runMono (input, -depth);
                ASSERT_TRUE (allFinite (out)) << factor << "x, depth " << depth;
                // The level match starts from unity at activation and needs some 30 ms to catch up with a hard drive.
                EXPECT_LT (peak (out), 8.0) << factor << "x, depth " << depth;
                EXPECT_LT (peak (out, 4800), 2.0)
                    << factor << "x, depth " << depth << ", once the level match has caught up";
                // A lower bound is needed as well, since a silent voice would pass all the peak
                // checks. The tone alone has an rms of 0.4 / sqrt (2) = 0.28 at the input.
                EXPECT_GT (rms (out, 4800, 9600), 0.05) << factor << "x, depth " << depth;
            }
    }

    // The range excludes its end, so the last algorithm is kNumDistAlgorithms - 1. It also takes
    // in algorithms such as 2 that give no voice, which puts the empty set under the same bounds.
    INSTANTIATE_TEST_SUITE_P (Algorithms, EveryDominantAlgorithm, ::testing::Range (0, kNumDistAlgorithms));

    struct SwitchCase
    {
        const char* name;
        int fromAlgorithm, fromKey, toAlgorithm, toKey;
    };

    // Both -1 and algorithm 2 mean no voice, reached by an absent slot and by the algorithm's
    // category. SameAlgorithmNewSlot changes only the slot, which is still a key change, from
    // 53248 to 53259.
    const SwitchCase switchCases[] = {
        {"ResidueToDirect", 0, 0, 13, 0},        {"DirectToNone", 14, 0, 2, 0},
        {"NoneToHalfRateResidue", -1, -1, 1, 3}, {"CoreRateDirectToDirect", 20, 0, 22, 0},
        {"SameAlgorithmNewSlot", 13, 0, 13, 11}, {"FoldPathToResidue", 40, 0, 26, 0},
    };

    class DominantSwitch : public ::testing::TestWithParam<SwitchCase>
    {
    };

    TEST_P (DominantSwitch, CrossfadesWithoutAClick)
    {
        const auto& k = GetParam();
        // The switch lands near a crest of the tone, where two voices differ most.
        const int length = 57600, switchAt = 28928, block = 64;

        // A gentle and a hard drive: the gentle one keeps both voices smooth, so that a jump between them stands out.
        const struct
        {
            double amplitude;
            float depth;
        } settings[] = {{0.05, 0.4f}, {0.3, 0.8f}};

        for (const auto& setting : settings)
        {
            const auto input = sine (length, 220.0, 96000.0, setting.amplitude);
            StageRig rig (2);
            rig.set (destroyInputs());
            rig.beforeBlock = [&] (StageRig& r, int start)
            {
                if (start < switchAt)
                    r.voice (dominant (k.fromAlgorithm, k.fromKey));
                else
                    r.voice (dominant (k.toAlgorithm, k.toKey));
            };
            const auto out = rig.runMono (input, -setting.depth, block);
            ASSERT_TRUE (allFinite (out));

            // The steady windows of 9600 samples hold 22 cycles of the tone, so each one meets the
            // steepest part of its voice's waveform.
            const double before = largestJump (out, switchAt - 9600, switchAt);
            const double after = largestJump (out, length - 9600, length);
            // 1920 samples are 20 ms, twice the crossfade, so the stage's latency cannot push the
            // end of the fade out of the window.
            const double during = largestJump (out, switchAt, switchAt + 1920);
            // The fade may be half as steep again as the steeper of the two voices. The small
            // constant keeps the limit usable when both voices are very smooth.
            EXPECT_LT (during, 1.5 * std::max (before, after) + 0.0005)
                << "depth " << setting.depth << ": steady steps " << before << " and " << after
                << ", during the switch " << during;
        }
    }

    INSTANTIATE_TEST_SUITE_P (Transitions, DominantSwitch, ::testing::ValuesIn (switchCases),
                              [] (const auto& info) { return std::string (info.param.name); });

    TEST (DominantBandSplit, OnlyTheDominantBandIsDriven)
    {
        const int length = 48000;
        // 50 Hz lies two octaves below the 200 Hz low cut, while 700 Hz lies inside the band.
        const auto lows = sine (length, 50.0, 96000.0, 0.3);
        const auto mids = sine (length, 700.0, 96000.0, 0.3);
        const auto input = add (lows, mids);

        auto render = [&] (bool multiband)
        {
            StageRig rig (2);
            auto inputs = destroyInputs();
            inputs.amounts[0] = 1.5f;
            rig.set (inputs);
            auto record = dominant (13, 10);
            record.multiband = multiband;
            record.lowCutHz = 200.0f;
            record.highCutHz = 2000.0f;
            rig.beforeBlock = [record] (StageRig& r, int) { r.voice (record); };
            return rig.runMono (input, -1.0f);
        };

        const auto split = render (true);
        const auto whole = render (false);
        ASSERT_TRUE (allFinite (split));

        const int start = 24000, window = 16384;
        // The dry tone is measured over the same window as the output. The window holds about 8.5
        // cycles of 50 Hz, not a whole number, so both readings share the same error and the ratio
        // stays fair.
        const double lowsIn = amplitudeAt (lows, 50.0, 96000.0, start, window);
        EXPECT_NEAR (toDb (amplitudeAt (split, 50.0, 96000.0, start, window) / lowsIn), 0.0, 1.0)
            << "below the band the signal passes clean";
        EXPECT_GT (std::abs (toDb (amplitudeAt (whole, 50.0, 96000.0, start, window) / lowsIn)), 3.0)
            << "without the split the lows are driven too";
        EXPECT_GT (harmonicRatio (split, 700.0, 96000.0, start, window, 2, 5), 0.1) << "the band itself is driven";

        // What passes beside the band is the input itself, 12 samples late.
        Signal difference = split;
        for (int n = CoreStage::latencySamples; n < length; ++n)
            difference[(size_t) n] -= lows[(size_t) (n - CoreStage::latencySamples)];
        // The level check above cannot see a turned phase, but this difference can: -20 dB allows
        // a remainder of a tenth, or a phase error of about 0.1 radian.
        EXPECT_LT (toDb (amplitudeAt (difference, 50.0, 96000.0, start, window) / lowsIn), -20.0);
    }

} // namespace
} // namespace kolvaray

#if defined(__SSE2__)
namespace
{
TEST (DominantVoice, TheStereoBandSplitMatchesTheSingleChannelSplitBitForBit)
{
    // Both band limits gliding in and out with their mixes, one at a time and together.
    kolvaray::AdaaClipper clipperA, clipperB;
    auto lanes = std::make_unique<kolvaray::DominantVoice>();
    auto plain = std::make_unique<kolvaray::DominantVoice>();
    lanes->prepare (96000.0, clipperA);
    plain->prepare (96000.0, clipperB);

    std::mt19937 random (9u);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    for (int n = 0; n < 4000; ++n)
    {
        if (n % 500 == 0)
            for (auto* voice : {lanes.get(), plain.get()})
            {
                // Eight stretches of 500 samples run through neither limit, low cut only, high cut
                // only and both, twice over. The low cut's mix is 0.35, 0.55, 0.75 and 0.95 in the
                // stretches where it is active.
                auto& low = voice->bands.lowCut;
                auto& high = voice->bands.highCut;
                low.active = (std::uint8_t) ((n / 500) % 2);
                high.active = (std::uint8_t) ((n / 1000) % 2);
                low.mix = 0.25f + 0.1f * (float) (n / 500);
                high.mix = 1.0f;
                low.filter.design (96000.0, 180.0, true, 2);
                high.filter.design (96000.0, 2500.0, false, 2);
            }

        // The second channel is silent for 40 of every 300 samples while the first goes on, so the
        // two lanes hold unlike states.
        const float x[2] = {noise (random), n % 300 < 40 ? 0.0f : noise (random)};
        float band[2], delayed[2];
        lanes->splitBandStereo (x, band, delayed);
        // Both single-channel calls must see the same ring position as the one stereo call, so the
        // position moves only after this loop.
        for (int c = 0; c < 2; ++c)
        {
            float wantDelayed = 0.0f;
            const float want = plain->splitBand (c, x[c], wantDelayed);
            ASSERT_EQ (band[c], want) << n << " " << c;
            ASSERT_EQ (delayed[c], wantDelayed) << n << " " << c;
        }
        // The split ring moves on; the limits hold their mixes, which a glide would fade out here.
        for (auto* voice : {lanes.get(), plain.get()})
            voice->bands.splitPosition = (voice->bands.splitPosition + 1) % kolvaray::BandLimitBlock::ringSize;
    }
}
} // namespace
#endif
