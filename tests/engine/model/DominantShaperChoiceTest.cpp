/*
 * Checks how one DISTORT slot is picked to represent a whole scene. Scenes are built as
 * ValueTrees, edited by property name and handed to chooseDominantShaper, either directly or by
 * way of buildSceneRecord and buildEngineConfig. The choice ranks active slots by voice kind, then
 * drive, then key, and in a multiband scene it may keep the slot that the previous record chose.
 * Tests of that hysteresis first build a previous record and assert its key, since their
 * expectations mean nothing without it.
 */
#include "engine/model/DominantShaperChoice.h"
#include "engine/model/EngineConfig.h"
#include "engine/model/SceneTreeFixtures.h"

#include <gtest/gtest.h>

#include <memory>

namespace kolvaray
{
namespace
{
    using namespace testing;

    constexpr int residueAlgo = 0; // category 1
    constexpr int otherResidueAlgo = 3;
    constexpr int directAlgo = 13; // category 2
    constexpr int neverAlgo = 2;   // category 0

    // The ValueTree is passed by value but is a handle to shared data, so the caller's channel
    // changes. The slot name is the property prefix: "d1" writes d1Algo and d1Drive.
    void setDistort (juce::ValueTree channel, const juce::String& slot, int algorithm, double drive)
    {
        channel.setProperty (slot + "Algo", algorithm, nullptr);
        channel.setProperty (slot + "Drive", drive, nullptr);
    }

    juce::ValueTree voicedScene (const juce::String& masterOrder)
    {
        auto scene = makeScene ("SCENE_D", masterOrder);
        // Without this mark the choice stops before looking at any slot, and every test that
        // expects a winner would fail.
        scene.setProperty ("cv", kCurrentVoicingMark, nullptr);
        return scene;
    }

    // A multiband scene with two DISTORTs in the band at chain slot 2 (keys 30 and 31).
    juce::ValueTree bandScene (double firstDrive, double secondDrive)
    {
        // The empty MASTER order leaves the two band slots as the only candidates. A band slot's
        // key is 10 * chain slot + 9 + instance, so d1 gets 10 * 2 + 9 + 1 = 30 and d2 gets 31.
        auto scene = voicedScene ({});
        scene.setProperty ("multi", true, nullptr);
        auto band = makeBand (200, 2000, 2, "d1,d2");
        setDistort (band, "d1", residueAlgo, firstDrive);
        setDistort (band, "d2", residueAlgo, secondDrive);
        // The band becomes child 1, after MASTER at child 0; later tests reach it by that index.
        scene.appendChild (band, nullptr);
        return scene;
    }

    std::unique_ptr<SceneRecord> buildScene (const juce::ValueTree& scene, const SceneRecord* previous = nullptr)
    {
        auto record = std::make_unique<SceneRecord>();
        buildSceneRecord (scene, *record, previous);
        return record;
    }

    // The result for "no voice" is a full set of neutral values, not just found = false. Algorithm
    // and key must be -1 because 0 is a real value for both. The currentVoicing flag is checked
    // apart, as it tells a scene of another voicing from a current one with no usable slot.
    void expectNone (const DominantShaperRecord& r, bool currentVoicing)
    {
        EXPECT_EQ (r.currentVoicing, currentVoicing);
        EXPECT_FALSE (r.found);
        EXPECT_EQ (r.algorithm, -1);
        EXPECT_EQ (r.sourceKey, -1);
        EXPECT_FALSE (r.directVoice);
        EXPECT_FLOAT_EQ (r.drive, 0.0f);
        EXPECT_FLOAT_EQ (r.character, 0.5f);
        EXPECT_FLOAT_EQ (r.lowCutHz, 20.0f);
        EXPECT_FLOAT_EQ (r.highCutHz, 20000.0f);
    }

    TEST (DominantShaper, OnlyInTheCurrentVoicing)
    {
        for (const juce::var& cv :
             {juce::var(), juce::var (6), juce::var (8), juce::var (std::numeric_limits<double>::quiet_NaN())})
        {
            auto scene = voicedScene ("d1");
            scene.setProperty ("cv", cv, nullptr);

            // A void entry stands for a scene that has no cv property, so the property is removed
            // rather than left holding a void value.
            if (cv.isVoid())
                scene.removeProperty ("cv", nullptr);

            expectNone (chooseDominantShaper (scene, nullptr), false);
        }

        auto scene = voicedScene ("d1");
        // 7.6 must be cut to 7, not rounded: rounding would give 8, which the loop above expects
        // to be refused.
        scene.setProperty ("cv", 7.6, nullptr);
        EXPECT_TRUE (chooseDominantShaper (scene, nullptr).found) << "cv is read as a whole number";
    }

    TEST (DominantShaper, HarderDriveWinsAndCarriesTheSlotSettings)
    {
        auto scene = voicedScene ("d1,d2");
        // The drives differ by only 0.5 dB. With no previous record the harder slot wins by any
        // margin, so d2, key 1, is chosen.
        setDistort (masterOf (scene), "d1", residueAlgo, 12.0);
        setDistort (masterOf (scene), "d2", otherResidueAlgo, 12.5);
        masterOf (scene).setProperty ("d2Char", 0.8, nullptr);
        masterOf (scene).setProperty ("d2Bias", -0.25, nullptr);
        masterOf (scene).setProperty ("d2Tone", 0.4, nullptr);

        const auto r = chooseDominantShaper (scene, nullptr);

        EXPECT_TRUE (r.currentVoicing);
        EXPECT_TRUE (r.found);
        EXPECT_EQ (r.sourceKey, 1);
        EXPECT_EQ (r.algorithm, otherResidueAlgo);
        EXPECT_FALSE (r.directVoice);
        EXPECT_FLOAT_EQ (r.drive, 12.5f);
        EXPECT_FLOAT_EQ (r.character, 0.8f);
        EXPECT_FLOAT_EQ (r.bias, -0.25f);
        EXPECT_FLOAT_EQ (r.tone, 0.4f);
        // A MASTER slot has no band edges and so reports the full range from 20 to 20000 Hz.
        EXPECT_FLOAT_EQ (r.lowCutHz, 20.0f);
        EXPECT_FLOAT_EQ (r.highCutHz, 20000.0f);
    }

    TEST (DominantShaper, RankingRules)
    {
        // Slots d1 and d3 have the MASTER keys 0 and 2, which is what expectedKey refers to.
        struct Case
        {
            const char* name;
            int algo1;
            double drive1;
            int algo3;
            double drive3;
            int expectedKey;
        };

        // The cases follow the ranking from its strongest rule down. A direct voice at 5 beats a
        // residue voice at 30; between voices of the same kind the higher drive wins, 7 over 6; at
        // 10 against 10 the key decides, 0 before 2.
        const Case cases[] = {
            {"DirectVoiceBeatsHarderResidue", residueAlgo, 30.0, directAlgo, 5.0, 2},
            {"HarderDirectVoiceWins", directAlgo, 6.0, directAlgo, 7.0, 2},
            {"EqualDriveSmallerKeyWins", residueAlgo, 10.0, otherResidueAlgo, 10.0, 0},
        };

        for (const auto& c : cases)
        {
            // d3 stands first in the chain, so chain order cannot decide for the smaller key.
            auto scene = voicedScene ("d3,d1");
            setDistort (masterOf (scene), "d1", c.algo1, c.drive1);
            setDistort (masterOf (scene), "d3", c.algo3, c.drive3);
            const auto r = chooseDominantShaper (scene, nullptr);
            EXPECT_EQ (r.sourceKey, c.expectedKey) << c.name;
            // The flag must describe the slot that won, not whether a direct voice exists
            // somewhere in the scene.
            EXPECT_EQ (r.directVoice, r.algorithm == directAlgo) << c.name;
        }
    }

    TEST (DominantShaper, NeverVoiceAlgorithmGivesNone)
    {
        auto scene = voicedScene ("d1");
        // The slot is active and the voicing is current, yet nothing is found: category 0 yields
        // no voice, and the record goes back to its neutral values.
        setDistort (masterOf (scene), "d1", neverAlgo, 12.0);
        expectNone (chooseDominantShaper (scene, nullptr), true);

        // Driven harder than a usable slot, it still wins the ranking and leaves no voice.
        auto both = voicedScene ("d1,d2");
        // Algorithm 2 must not be filtered out before ranking. If it were, d2 at 10 would win and
        // the result would be key 1 instead of none.
        setDistort (masterOf (both), "d1", neverAlgo, 20.0);
        setDistort (masterOf (both), "d2", residueAlgo, 10.0);
        expectNone (chooseDominantShaper (both, nullptr), true);
    }

    // Each scene here is in the current voicing, hence the true passed to expectNone, and is left
    // with no candidate for a different reason.
    TEST (DominantShaper, InactiveSlotsAreNoCandidates)
    {
        auto bypassed = voicedScene ("d1");
        masterOf (bypassed).setProperty ("d1Power", false, nullptr);
        expectNone (chooseDominantShaper (bypassed, nullptr), true);

        auto off = voicedScene ("d1");
        masterOf (off).setProperty ("on", false, nullptr);
        expectNone (chooseDominantShaper (off, nullptr), true);

        auto bandsIgnored = bandScene (12.0, 14.0);
        // The bands stay in the tree but count only while multi is set, and this scene's MASTER
        // chain is empty.
        bandsIgnored.setProperty ("multi", false, nullptr);
        expectNone (chooseDominantShaper (bandsIgnored, nullptr), true);

        auto droppedBand = voicedScene ({});
        droppedBand.setProperty ("multi", true, nullptr);
        // The ratio 1050 / 1000 = 1.05 is too narrow to survive band cleaning, so the slot inside
        // never becomes a candidate.
        droppedBand.appendChild (makeBand (1000, 1050, 0, "d1"), nullptr);
        expectNone (chooseDominantShaper (droppedBand, nullptr), true);

        auto bandOff = bandScene (12.0, 14.0);
        bandOff.getChild (1).setProperty ("on", false, nullptr);
        expectNone (chooseDominantShaper (bandOff, nullptr), true);
    }

    // The choice must work on cleaned bands. The second band asks for 500 Hz but overlaps one that
    // ends at 1000 Hz, so its lower edge is raised to 1000 and the reported range is 1000 to 4000.
    TEST (DominantShaper, BandSlotKeyAndRepairedEdges)
    {
        auto scene = voicedScene ("d1");
        scene.setProperty ("multi", true, nullptr);
        setDistort (masterOf (scene), "d1", residueAlgo, 3.0);
        scene.appendChild (makeBand (100, 1000, 6), nullptr);
        auto band = makeBand (500, 4000, 3, "d2");
        // Drive 1 is below the 3 of the MASTER slot, so this slot can win only by being a direct
        // voice.
        setDistort (band, "d2", directAlgo, 1.0);
        scene.appendChild (band, nullptr);

        const auto r = chooseDominantShaper (scene, nullptr);

        // Chain slot 3 and instance 2 give 41.
        EXPECT_EQ (r.sourceKey, 10 * 3 + 9 + 2);
        EXPECT_TRUE (r.directVoice);
        EXPECT_FLOAT_EQ (r.lowCutHz, 1000.0f) << "the lower edge after the overlap repair";
        EXPECT_FLOAT_EQ (r.highCutHz, 4000.0f);

        // buildSceneRecord stores the same choice in the record. It leaves dominant.multiband
        // false even though this scene has multi set.
        const auto record = buildScene (scene);
        EXPECT_EQ (record->dominant.sourceKey, r.sourceKey);
        EXPECT_FALSE (record->dominant.multiband) << "the renderer adds the scene's band mode";
    }

    TEST (DominantShaper, MultibandHysteresisKeepsThePreviousSlot)
    {
        // The previous configuration chose the first slot.
        const auto previous = buildScene (bandScene (12.0, 11.0));
        // Stops the test at once if the first slot was not chosen, because every withPrevious
        // value assumes that key 30 is the one being defended.
        ASSERT_EQ (previous->dominant.sourceKey, 30);

        struct Case
        {
            double secondDrive;
            int withPrevious;
            int withoutPrevious;
        };

        // The first slot stays at 12 dB. A challenger needs a lead of at least 1 dB over the
        // previous choice: 12.99 is not enough and 13.0 is, so the limit itself switches. Without
        // a previous record 12.5 already wins.
        const Case cases[] = {
            {12.5, 30, 31}, // less than 1 dB harder: the first stays
            {12.99, 30, 31},
            {13.0, 31, 31}, // 1 dB harder takes over
            {20.0, 31, 31},
        };

        for (const auto& c : cases)
        {
            const auto scene = bandScene (12.0, c.secondDrive);
            EXPECT_EQ (chooseDominantShaper (scene, previous.get()).sourceKey, c.withPrevious) << c.secondDrive;
            EXPECT_EQ (chooseDominantShaper (scene, nullptr).sourceKey, c.withoutPrevious) << c.secondDrive;
        }
    }

    TEST (DominantShaper, HysteresisNeedsTheSameSlotAlgorithmAndVoiceKind)
    {
        const auto previous = buildScene (bandScene (12.0, 11.0));

        // The previous slot changed its algorithm: the best one wins.
        auto changedAlgorithm = bandScene (12.0, 12.5);
        // The second slot leads by 0.5 dB, which would normally leave key 30 in place. Changing
        // the first slot's algorithm alone ends that protection.
        changedAlgorithm.getChild (1).setProperty ("d1Algo", otherResidueAlgo, nullptr);
        EXPECT_EQ (chooseDominantShaper (changedAlgorithm, previous.get()).sourceKey, 31);

        // A direct voice takes over from a residue voice whatever their drives.
        auto direct = bandScene (12.0, 11.0);
        // The new direct voice is 1 dB softer than the slot it replaces, so drive cannot explain
        // the switch.
        direct.getChild (1).setProperty ("d2Algo", directAlgo, nullptr);
        EXPECT_EQ (chooseDominantShaper (direct, previous.get()).sourceKey, 31);

        // A MASTER-only scene has no hysteresis.
        auto master = voicedScene ("d1,d2");
        setDistort (masterOf (master), "d1", residueAlgo, 12.0);
        setDistort (masterOf (master), "d2", residueAlgo, 11.0);
        const auto previousMaster = buildScene (master);
        ASSERT_EQ (previousMaster->dominant.sourceKey, 0);
        // A lead of 0.5 dB would be held back in a multiband scene, but here it switches from key
        // 0 to key 1.
        masterOf (master).setProperty ("d2Drive", 12.5, nullptr);
        EXPECT_EQ (chooseDominantShaper (master, previousMaster.get()).sourceKey, 1);

        // The previous record must come from a multiband scene of the current voicing.
        auto keptFirst = std::make_unique<SceneRecord>();
        keptFirst->multi = true;
        keptFirst->dominant.currentVoicing = true;
        keptFirst->dominant.algorithm = residueAlgo;
        keptFirst->dominant.sourceKey = 30;
        const auto scene = bandScene (12.0, 12.5);
        // Proves that the handmade record does hold key 30 against a lead of 0.5 dB; without this
        // the two failures expected below would show nothing.
        ASSERT_EQ (chooseDominantShaper (scene, keptFirst.get()).sourceKey, 30);

        keptFirst->multi = false;
        EXPECT_EQ (chooseDominantShaper (scene, keptFirst.get()).sourceKey, 31);

        // Restored so that the voicing flag is the only condition broken in the last check.
        keptFirst->multi = true;
        keptFirst->dominant.currentVoicing = false;
        EXPECT_EQ (chooseDominantShaper (scene, keptFirst.get()).sourceKey, 31);
    }

    // Checks that buildEngineConfig hands each scene its counterpart from the previous
    // configuration. A lead of 0.5 dB shows the difference: key 30 is kept with the previous
    // configuration and 31 is chosen without it.
    TEST (DominantShaper, BuildThreadsThePreviousConfiguration)
    {
        auto sceneD = bandScene (12.0, 11.0);
        auto engine = makeEngine (sceneD, makeScene ("SCENE_E", "l1"));
        const auto first = buildEngineConfig (engine, 1, nullptr);
        ASSERT_EQ (first->scenes[0].dominant.sourceKey, 30);

        engine.getChild (0).getChild (1).setProperty ("d2Drive", 12.5, nullptr);
        EXPECT_EQ (buildEngineConfig (engine, 2, first.get())->scenes[0].dominant.sourceKey, 30);
        EXPECT_EQ (buildEngineConfig (engine, 2, nullptr)->scenes[0].dominant.sourceKey, 31);
    }

} // namespace
} // namespace kolvaray
