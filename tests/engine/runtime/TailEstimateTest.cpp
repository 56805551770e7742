/*
 * Checks the estimates of how many seconds a delay slot, a reverb slot and a whole scene go on
 * sounding. Small builders fill slot records or scene trees, and the expected values are worked
 * out from formulas written again in the tests, so a changed constant or limit in the estimate
 * fails here. The slot tests settle the rules for time, feedback, mix, type and bypass. The scene
 * test then relies on them and looks only at how slot tails add up in series and compete across
 * bands.
 */
#include "engine/runtime/TailEstimate.h"
#include "dsp/modules/ReverbSettings.h"
#include "dsp/modules/ReverbTailEstimate.h"
#include "dsp/modules/RoomModel.h"
#include "engine/model/EngineConfig.h"
#include "engine/model/SceneTreeFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace kolvaray
{
namespace
{
    using namespace testing;

    // The tables fill these fields by position, so a new or moved field shifts the meaning of
    // every row. Rows that leave out the division get 10, half a beat, which counts only when sync
    // is on.
    struct DelaySettings
    {
        float time = 250.0f;
        bool sync = false;
        float feedback = 0.0f;
        bool pingPong = false;
        float mix = 0.3f;
        int division = 10;
    };

    // Parameters are found by index alone, and the switches travel as 1 or 0 because every value
    // is a float. Indices 3 and 4 keep what a new SlotRecord holds.
    SlotRecord makeDelay (const DelaySettings& s)
    {
        SlotRecord slot;
        slot.typeId = ModuleType::delay;
        slot.instance = 1;
        slot.params[0] = s.time;
        slot.params[1] = s.sync ? 1.0f : 0.0f;
        slot.params[2] = s.feedback;
        slot.params[5] = s.pingPong ? 1.0f : 0.0f;
        slot.params[6] = s.mix;
        slot.params[7] = (float) s.division;
        return slot;
    }

    // Each repeat changes the level by 20 log10 (feedback) dB, so this counts the repeats until it
    // has fallen by 60 dB. Feedback 0.5 loses 6.02 dB a time and gives 9.97 repeats. Feedback must
    // stay below 1, where the divisor becomes zero.
    double repeatsOf (double feedback)
    {
        return -60.0 / (20.0 * std::log10 (feedback));
    }

    TEST (DelayTail, Table)
    {
        struct Case
        {
            const char* name;
            DelaySettings settings;
            double expected;
        };

        // The tail is 1.5 times the delay time in seconds times the repeats, with ping-pong
        // doubling it. Below 0.01 feedback one repeat counts; at 0.01 the formula takes over with
        // 60 / 40 = 1.5 repeats. Feedback 0.95 would need about 135 repeats but is held at 60,
        // giving 9 s, and 2 s at 0.9 stops at the 30 s limit. A mix of 0.001 counts as silent,
        // 0.0011 does not. Synced rows ignore the time and take a beat as one second, so division
        // 13 gives 1.5 s.
        const Case cases[] = {
            {"HalfFeedback", {500.0f, false, 0.5f, false, 0.3f}, 1.5 * 0.5 * repeatsOf (0.5)},
            {"HalfFeedbackPingPong", {500.0f, false, 0.5f, true, 0.3f}, 1.5 * 0.5 * 2.0 * repeatsOf (0.5)},
            {"NoFeedbackIsOneRepeat", {500.0f, false, 0.0f, false, 0.3f}, 0.75},
            {"FeedbackBelowOnePercent", {800.0f, false, 0.009f, false, 0.3f}, 1.2},
            {"FeedbackOfOnePercent", {800.0f, false, 0.01f, false, 0.3f}, 1.5 * 0.8 * 1.5},
            {"RepeatsCapped", {100.0f, false, 0.95f, false, 0.3f}, 1.5 * 0.1 * 60.0},
            {"TailCapped", {2000.0f, false, 0.9f, false, 0.3f}, 30.0},
            {"DryDelay", {500.0f, false, 0.5f, false, 0.001f}, 0.0},
            {"BarelyWet", {500.0f, false, 0.0f, false, 0.0011f}, 0.75},
            {"SyncedBeat", {500.0f, true, 0.0f, false, 0.3f, 13}, 1.5},
            {"SyncedSlowest",
             {500.0f, true, 0.5f, false, 0.3f, 17},
             std::min (1.5 * std::min (3.0 * repeatsOf (0.5), 30.0), 30.0)},
            {"SyncedFastest", {500.0f, true, 0.0f, false, 0.3f, 0}, 1.5 / 24.0},
            {"SyncedDivisionClampedHigh", {500.0f, true, 0.0f, false, 0.3f, 40}, 4.5},
            {"SyncedDivisionClampedLow", {500.0f, true, 0.0f, false, 0.3f, -5}, 1.5 / 24.0},
        };

        for (const auto& c : cases)
        {
            const auto slot = makeDelay (c.settings);
            // Asked directly and through the general slot function, so the choice by module type
            // is checked with the same numbers.
            EXPECT_NEAR (delayTailSeconds (slot), c.expected, 1e-6) << c.name;
            EXPECT_NEAR (slotTailSeconds (slot), c.expected, 1e-6) << c.name;
        }

        // A plain number beside the table, whose expected values share repeatsOf with each other:
        // 1.5 * 0.5 * 9.966 is about 7.474 s.
        EXPECT_NEAR (delayTailSeconds (makeDelay ({500.0f, false, 0.5f, false, 0.3f})), 7.475, 0.001);
    }

    TEST (DelayTail, DivisionTableInBeats)
    {
        // Index 13 is one beat and index 17 the longest, three beats. The clamped rows above
        // depend on both ends: division 40 lands on 3 beats (4.5 s) and -5 on 1/24 beat (0.0625
        // s).
        const double beats[18] = {1.0 / 24, 1.0 / 16, 1.0 / 12, 3.0 / 32, 1.0 / 8, 1.0 / 6, 3.0 / 16, 1.0 / 4, 1.0 / 3,
                                  3.0 / 8,  1.0 / 2,  2.0 / 3,  3.0 / 4,  1.0,     4.0 / 3, 3.0 / 2,  2.0,     3.0};

        for (int i = 0; i < 18; ++i)
            EXPECT_DOUBLE_EQ (kDelayDivisionBeats[i], beats[i]) << i;
    }

    TEST (SlotTail, OnlyActiveDelayAndReverbSound)
    {
        // This slot would ring for about 7.5 s, so the zero can come only from the bypass.
        auto delay = makeDelay ({500.0f, false, 0.5f, false, 0.3f});
        delay.bypassed = true;
        EXPECT_EQ (slotTailSeconds (delay), 0.0);

        SlotRecord reverb;
        reverb.typeId = ModuleType::reverb;
        reverb.instance = 1;
        // Decay and mix are set so that the reverb is audible; without a positive tail first, the
        // zero after the bypass would prove nothing.
        reverb.params[1] = 0.5f;
        reverb.params[5] = 0.3f;
        EXPECT_GT (slotTailSeconds (reverb), 0.0);
        reverb.bypassed = true;
        EXPECT_EQ (slotTailSeconds (reverb), 0.0);

        for (int type : {(int) ModuleType::amp, (int) ModuleType::distort, (int) ModuleType::phaser,
                         (int) ModuleType::limiter, (int) ModuleType::none})
        {
            // The parameters stay those of a sounding delay and only the type changes, which shows
            // that the type is looked at before the values.
            auto other = makeDelay ({500.0f, false, 0.5f, false, 0.3f});
            other.typeId = (std::uint8_t) type;
            EXPECT_EQ (slotTailSeconds (other), 0.0) << type;
        }
    }

    TEST (ReverbTail, AlgorithmicEngineFromDecayAndPreDelay)
    {
        struct Case
        {
            float decay, preDelay, mix;
            double expected;
        };

        // The decay setting d gives 0.25 + 0.95 d seconds, taken 1.5 times; 10 ms plus the
        // pre-delay and a 0.25 s margin are added. The first row is 1.0875 + 0.030 + 0.25 = 1.3675
        // s. A decay of 3 counts as 1 and a pre-delay of -50 ms as 0, and the last row is too dry
        // to count.
        const Case cases[] = {
            {0.5f, 20.0f, 0.3f, 1.5 * (0.25 + 0.95 * 0.5) + 0.030 + 0.25},
            {0.0f, 0.0f, 1.0f, 1.5 * 0.25 + 0.010 + 0.25},
            {1.0f, 200.0f, 1.0f, 1.5 * 1.2 + 0.210 + 0.25},
            {3.0f, -50.0f, 1.0f, 1.5 * 1.2 + 0.010 + 0.25},
            {0.5f, 20.0f, 0.001f, 0.0},
        };

        for (const auto& c : cases)
        {
            SlotRecord reverb;
            reverb.typeId = ModuleType::reverb;
            reverb.instance = 2;
            reverb.params[1] = c.decay;
            reverb.params[2] = c.preDelay;
            reverb.params[5] = c.mix;
            EXPECT_NEAR (reverbTailSeconds (reverb), c.expected, 1e-6) << c.decay << " " << c.preDelay;
        }
    }

    // Starts from the defaults in the module table, so a case names only what it changes. Changes
    // are applied in order, so the last one wins if an index appears twice.
    SlotRecord defaultReverb (std::initializer_list<std::pair<int, float>> changes)
    {
        SlotRecord reverb;
        reverb.typeId = ModuleType::reverb;
        reverb.instance = 1;
        const auto& info = getModuleTypeInfo (ModuleType::reverb);
        for (int i = 0; i < info.paramCount; ++i)
            reverb.params[i] = info.params[i].defaultValue;
        for (const auto& [index, value] : changes)
            reverb.params[index] = value;
        return reverb;
    }

    // The room decay time times the larger ratio plus a half, then the later of the designed room's
    // late onset and its latest reflection, and the release margin.
    TEST (ReverbTail, RoomEnginesCoverDecayRatiosAndTheDesignedRoom)
    {
        struct Case
        {
            const char* name;
            std::initializer_list<std::pair<int, float>> changes;
            double ratio;
        };

        // The ratio is written by hand for each row: the larger of the low and high ratios where
        // one was raised, else 1.
        const Case cases[] = {
            {"shoebox defaults", {{ReverbParam::model, 1.0f}}, 1.0},
            {"shoebox, long and dark",
             {{ReverbParam::model, 1.0f}, {ReverbParam::decay, 1.0f}, {ReverbParam::lfRatio, 2.0f}},
             2.0},
            {"shoebox, bright",
             {{ReverbParam::model, 1.0f}, {ReverbParam::decay, 0.0f}, {ReverbParam::hfRatio, 1.6f}},
             1.6},
            {"shoebox, big room far away",
             {{ReverbParam::model, 1.0f}, {ReverbParam::size, 1.0f}, {ReverbParam::dist, 40.0f}},
             1.0},
            {"measured defaults", {{ReverbParam::model, 2.0f}}, 1.0},
            {"measured, small",
             {{ReverbParam::model, 2.0f}, {ReverbParam::size, 0.0f}, {ReverbParam::decay, 0.2f}},
             1.0},
        };

        for (const auto& c : cases)
        {
            const auto reverb = defaultReverb (c.changes);
            // The onset and reflection times come from the same room design as the estimate should
            // cover, in milliseconds. The two bounds below guard against a design that yields
            // empty or absurd times.
            const auto tuning = computeReverbTuning (makeRoomParams (reverb));
            const double onset = tuning[RoomTankState::latePreDelayMs];
            const double reflection = tuning[RoomTankState::latestReflectionMs];
            EXPECT_GT (reflection, 5.0) << c.name;
            EXPECT_LE (onset, 200.0) << c.name;

            // The decay setting runs exponentially from 0.2 s at 0 to 6 s at 1. With the low ratio
            // at 2, the long and dark room gets 6 * 2.5 = 15 s before onset and margin.
            const double roomDecay = 0.2 * std::pow (30.0, (double) reverb.params[ReverbParam::decay]);
            const double expected = roomDecay * (c.ratio + 0.5) + std::max (onset, reflection) / 1000.0 + 0.25;
            EXPECT_NEAR (reverbTailSeconds (reverb), expected, 1e-5) << c.name;
        }
    }

    // With LINK off the PRE-DELAY sets the late onset; once it is later than every reflection it
    // lengthens the tail by itself.
    TEST (ReverbTail, RoomPreDelayWithoutLinkLengthensTheTail)
    {
        const auto near =
            defaultReverb ({{ReverbParam::model, 1.0f}, {ReverbParam::link, 0.0f}, {ReverbParam::preDelay, 150.0f}});
        const auto far =
            defaultReverb ({{ReverbParam::model, 1.0f}, {ReverbParam::link, 0.0f}, {ReverbParam::preDelay, 190.0f}});
        // If a reflection came later than 150 ms, it would hide part of the pre-delay and the
        // difference would be less than 190 - 150 = 40 ms.
        ASSERT_LT (computeReverbTuning (makeRoomParams (near))[RoomTankState::latestReflectionMs], 150.0f);
        EXPECT_NEAR (reverbTailSeconds (far) - reverbTailSeconds (near), 0.040, 1e-5);

        const auto quiet = defaultReverb ({{ReverbParam::model, 2.0f}, {ReverbParam::mix, 0.001f}});
        EXPECT_EQ (reverbTailSeconds (quiet), 0.0);
    }

    // Each call builds a new record from the tree as it is now, so the test can edit the scene
    // between checks.
    std::unique_ptr<SceneRecord> buildScene (const juce::ValueTree& scene)
    {
        auto record = std::make_unique<SceneRecord>();
        buildSceneRecord (scene, *record, nullptr);
        return record;
    }

    TEST (SceneTail, MasterPlusLongestBand)
    {
        // MASTER: two 500 ms delays without feedback in series (0.75 s each).
        auto scene = makeScene ("SCENE_D", "y1,y2");
        // This handle shares its data with the scene, so the edits made through it, here and near
        // the end, show in the next record built.
        auto master = masterOf (scene);

        for (const char* slot : {"y1", "y2"})
        {
            master.setProperty (juce::String (slot) + "Time", 500.0, nullptr);
            master.setProperty (juce::String (slot) + "Fb", 0.0, nullptr);
        }

        auto shortBand = makeBand (100, 1000, 0, "y1");
        shortBand.setProperty ("y1Time", 200.0, nullptr);
        shortBand.setProperty ("y1Fb", 0.0, nullptr);
        scene.appendChild (shortBand, nullptr);

        // The delay gives 1.5 s and d1 adds nothing, so this band outlasts the 0.3 s of the first
        // one.
        auto longBand = makeBand (1000, 5000, 1, "y1,d1");
        longBand.setProperty ("y1Time", 1000.0, nullptr);
        longBand.setProperty ("y1Fb", 0.0, nullptr);
        scene.appendChild (longBand, nullptr);

        EXPECT_NEAR (sceneTailSeconds (*buildScene (scene)), 1.5, 1e-6) << "bands count only in a multiband scene";

        scene.setProperty ("multi", true, nullptr);
        // Bands run side by side, so only the longest is added to the master: 1.5 + 1.5, not 1.5 +
        // 1.5 + 0.3.
        EXPECT_NEAR (sceneTailSeconds (*buildScene (scene)), 1.5 + 1.5, 1e-6);

        // Child 2 is the long band, after the master and the short band; with it off, the short
        // band's 0.3 s is the longest left.
        scene.getChild (2).setProperty ("on", false, nullptr);
        EXPECT_NEAR (sceneTailSeconds (*buildScene (scene)), 1.5 + 0.3, 1e-6);

        master.setProperty ("on", false, nullptr);
        EXPECT_NEAR (sceneTailSeconds (*buildScene (scene)), 0.3, 1e-6);

        EXPECT_EQ (sceneTailSeconds (*buildScene (makeScene ("SCENE_E", "l1,d1"))), 0.0);
    }

} // namespace
} // namespace kolvaray
