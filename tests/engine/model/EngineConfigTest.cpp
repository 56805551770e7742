/*
 * Checks how an engine's ValueTree becomes plain records, and the questions then asked of those
 * records. Tests write properties on fixture scenes, build a SceneRecord or a whole configuration,
 * and compare the cleaned bands, clamped numbers and derived flags. The larger rule sets are
 * parameterized: each case starts from a known scene and applies a small edit, so a failure points
 * to one rule. The later tests cover topology comparison, band latency, short eye steps and
 * channel neutrality, the last on handmade records with no tree involved.
 */
#include "engine/model/EngineConfig.h"
#include "engine/model/SceneQueries.h"
#include "engine/model/SceneTreeFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace kolvaray
{
namespace
{
    using namespace testing;

    std::unique_ptr<SceneRecord> buildScene (const juce::ValueTree& scene, const SceneRecord* previous = nullptr)
    {
        auto record = std::make_unique<SceneRecord>();
        buildSceneRecord (scene, *record, previous);
        return record;
    }

    // One band as written into the tree. The two flags default to true so that most cases can list
    // three values; clearing one removes that edge, which is not the same as writing 0.
    struct BandIn
    {
        double lo;
        double hi;
        int slot;
        bool hasLo = true;
        bool hasHi = true;
    };

    struct BandOut
    {
        float lo;
        float hi;
        int slot;
    };

    // The input stands in tree order and the output in record order, so a case can show sorting as
    // well as repair.
    struct BandCase
    {
        const char* name;
        std::vector<BandIn> in;
        std::vector<BandOut> out;
    };

    class SceneBandCleaning : public ::testing::TestWithParam<BandCase>
    {
    };

    // The expected results fix an order of work: clamp, sort by lower edge, raise a lower edge
    // that overlaps the band before it, then drop what is too narrow. Dropping before the repair
    // would keep bands that the repair leaves almost empty.
    TEST_P (SceneBandCleaning, KeepsSortsAndRepairsBands)
    {
        auto scene = makeScene ("SCENE_D");

        for (const auto& b : GetParam().in)
        {
            auto band = makeBand (b.lo, b.hi, b.slot);

            // makeBand writes both edges, so a missing one has to be removed afterwards.
            if (!b.hasLo)
                band.removeProperty ("lo", nullptr);

            if (!b.hasHi)
                band.removeProperty ("hi", nullptr);

            scene.appendChild (band, nullptr);
        }

        const auto record = buildScene (scene);
        const auto& expected = GetParam().out;

        // An ASSERT, because the loop indexes by the expected size and would otherwise compare
        // entries beyond the kept bands.
        ASSERT_EQ (record->bandCount, static_cast<int> (expected.size()));

        for (size_t i = 0; i < expected.size(); ++i)
        {
            EXPECT_FLOAT_EQ (record->bands[i].loHz, expected[i].lo) << "band " << i;
            EXPECT_FLOAT_EQ (record->bands[i].hiHz, expected[i].hi) << "band " << i;
            EXPECT_EQ (record->bands[i].chainSlot, expected[i].slot) << "band " << i;
        }
    }

    // In the first case 500 is raised to 1000 and 1900 to 2000; 2200 / 2000 = 1.1 is then too
    // narrow, so the third band goes. The limit lies between 1.10 and 1.11. A band at 500 to 800
    // inside one ending at 1000 is left with its lower edge above its upper edge and goes too. The
    // two edges differ when absent: no hi reads as 1000, while no lo drops the band. The trailing
    // lambda turns each name into a test name, so names must be unique and free of spaces.
    INSTANTIATE_TEST_SUITE_P (
        Cases, SceneBandCleaning,
        ::testing::Values (
            BandCase{"OverlapRaisedThenTooNarrowDropped",
                     {{100, 1000, 0}, {500, 2000, 1}, {1900, 2200, 2}},
                     {{100, 1000, 0}, {1000, 2000, 1}}},
            BandCase{"RatioJustBelowLimitDropped", {{100, 110, 0}}, {}},
            BandCase{"RatioJustAboveLimitKept", {{100, 111, 4}}, {{100, 111, 4}}},
            BandCase{"SortedByLowerEdge",
                     {{2000, 4000, 2}, {100, 1000, 0}, {3000, 9000, 3}},
                     {{100, 1000, 0}, {2000, 4000, 2}, {4000, 9000, 3}}},
            BandCase{"BandInsideEarlierBandDropped", {{100, 1000, 0}, {500, 800, 1}}, {{100, 1000, 0}}},
            BandCase{
                "EqualLowerEdgesKeepTreeOrder", {{100, 1000, 3}, {100, 2000, 5}}, {{100, 1000, 3}, {1000, 2000, 5}}},
            BandCase{"EdgesClamped", {{5, 30000, 0}}, {{20, 20000, 0}}},
            BandCase{"MissingUpperEdgeReadsThousand", {{200, 0, 0, true, false}}, {{200, 1000, 0}}},
            BandCase{"BandWithoutLowerEdgeIgnored", {{0, 5000, 1, false, true}, {200, 400, 2}}, {{200, 400, 2}}},
            BandCase{"NaNEdgesDropTheBand", {{nan, 1000, 0}, {100, nan, 1}, {2000, 3000, 2}}, {{2000, 3000, 2}}},
            BandCase{"ChainSlotClamped", {{100, 200, -3}, {300, 600, 25}}, {{100, 200, 0}, {300, 600, 19}}}),
        [] (const auto& info) { return std::string (info.param.name); });

    TEST (SceneBands, KeepsOnlyTheTwentyLowestOfTwentyFive)
    {
        auto scene = makeScene ("SCENE_D");
        std::vector<double> edges;

        // 25 bands need 26 edges. The highest is 20 * 1.25^25, about 5294 Hz, so nothing is
        // clamped, and the ratio of 1.25 is wide enough for each band to be kept. Neighbours share
        // an edge exactly, which leaves nothing to repair.
        for (int i = 0; i <= 25; ++i)
            edges.push_back (20.0 * std::pow (1.25, i));

        // Highest first, so that only sorting before the limit keeps the right ones.
        for (int i = 24; i >= 0; --i)
            scene.appendChild (makeBand (edges[(size_t) i], edges[(size_t) i + 1], i % 20), nullptr);

        const auto record = buildScene (scene);

        ASSERT_EQ (record->bandCount, kMaxBandsPerScene);

        // Chain slots were given as i % 20, so the five highest bands reuse slots 0 to 4. Together
        // with the lower edge, the slot shows that the lowest bands were kept.
        for (int i = 0; i < kMaxBandsPerScene; ++i)
        {
            EXPECT_FLOAT_EQ (record->bands[i].loHz, (float) edges[(size_t) i]);
            EXPECT_EQ (record->bands[i].chainSlot, i);
        }
    }

    // A chain slot that is not finite falls back to 0 and the band survives, unlike a NaN edge,
    // which drops it. Infinity must not be clamped to 19 as a large finite slot would be.
    TEST (SceneBands, NonFiniteChainSlotReadsAsDefault)
    {
        for (double slot : {nan, inf, -inf})
        {
            auto scene = makeScene ("SCENE_D");
            auto band = makeBand (100, 1000, 0);
            band.setProperty ("slot", slot, nullptr);
            scene.appendChild (band, nullptr);

            const auto record = buildScene (scene);
            ASSERT_EQ (record->bandCount, 1);
            EXPECT_EQ (record->bands[0].chainSlot, 0) << slot;
        }
    }

    TEST (SceneBands, SoloCountsOnlyForKeptBands)
    {
        auto scene = makeScene ("SCENE_D");
        // With a ratio of 1.05 this band is dropped, and its solo must go with it. If it still
        // counted, a band that no longer exists would put the scene in solo.
        auto dropped = makeBand (100, 105, 0);
        dropped.setProperty ("solo", true, nullptr);
        scene.appendChild (dropped, nullptr);
        scene.appendChild (makeBand (200, 400, 1), nullptr);

        EXPECT_FALSE (buildScene (scene)->anyBandSolo);

        // Child 2 is the kept band: MASTER is child 0 and the dropped band, still in the tree, is
        // child 1.
        scene.getChild (2).setProperty ("solo", true, nullptr);
        EXPECT_TRUE (buildScene (scene)->anyBandSolo);
    }

    TEST (SceneBands, BandChannelsAndLinksAreRead)
    {
        auto scene = makeScene ("SCENE_D");
        auto band = makeBand (200, 2000, 7, "d1,k1");
        band.setProperty ("d1Drive", 20.0, nullptr);
        band.setProperty ("gain", -3.0, nullptr);
        scene.appendChild (band, nullptr);

        const auto record = buildScene (scene);

        ASSERT_EQ (record->bandCount, 1);
        const auto& stored = record->bands[0];
        // Guards the reads of slots[0] and slots[1] below.
        ASSERT_EQ (stored.channel.slotCount, 2);
        EXPECT_EQ (stored.channel.slots[0].typeId, ModuleType::distort);
        // A DISTORT slot keeps its drive at parameter index 1, so reordering its parameters would
        // break this check.
        EXPECT_FLOAT_EQ (stored.channel.slots[0].params[1], 20.0f);
        EXPECT_EQ (stored.channel.slots[1].typeId, ModuleType::comp);
        EXPECT_FLOAT_EQ (stored.channel.gainDb, -3.0f);
        EXPECT_GT (stored.links.count, 0);
    }

    struct NumberCase
    {
        const char* property;
        double value;
        // Returns float for all properties so that one comparison serves both the amounts and the
        // whole-number revision.
        std::function<float (const SceneRecord&)> field;
        float expected;
    };

    TEST (SceneNumbers, ClampedAndNonFiniteReadsAsDefault)
    {
        const auto core = [] (const SceneRecord& r) { return r.coreAmount; };
        const auto fizz = [] (const SceneRecord& r) { return r.fizz; };
        // The property coreAir is stored at position 7 of the core amounts.
        const auto air = [] (const SceneRecord& r) { return r.coreAmounts[7]; };
        const auto revision = [] (const SceneRecord& r) { return r.coreRevision; };

        // Finite values clamp to the nearest limit, while NaN and both infinities read as the
        // default: core 2.0 becomes 1.5 but core inf becomes 1.0. The revision is cut to a whole
        // number, 12.9 to 12, and 1e300 stops at the largest int. As a float that limit rounds to
        // 2147483648 on both sides, so the comparison still holds.
        const NumberCase cases[] = {
            {"core", 2.0, core, 1.5f},   {"core", -1.0, core, 0.0f},    {"core", 0.4, core, 0.4f},
            {"core", nan, core, 1.0f},   {"core", inf, core, 1.0f},     {"core", -inf, core, 1.0f},
            {"fizz", 3.0, fizz, 1.0f},   {"fizz", 0.25, fizz, 0.25f},   {"fizz", nan, fizz, 0.0f},
            {"fizz", inf, fizz, 0.0f},   {"coreAir", 0.7, air, 0.7f},   {"coreAir", 9.0, air, 1.5f},
            {"coreAir", nan, air, 1.0f}, {"el", 13.0, revision, 13.0f}, {"el", 12.9, revision, 12.0f},
            {"el", nan, revision, 0.0f}, {"el", inf, revision, 0.0f},   {"el", 1e300, revision, 2147483647.0f},
        };

        for (const auto& c : cases)
        {
            auto scene = makeScene ("SCENE_D");
            scene.setProperty (c.property, c.value, nullptr);
            const auto record = buildScene (scene);
            EXPECT_FLOAT_EQ (c.field (*record), c.expected) << c.property << " = " << c.value;
            EXPECT_FALSE (record->multi) << "a NaN band mode reads as its default";
        }
    }

    TEST (SceneNumbers, EachCoreKeyLandsAtItsPosition)
    {
        auto scene = makeScene ("SCENE_D");

        // Gives each core its own amount, 0.1, 0.2 and so on, so two swapped keys would show. The
        // amounts must stay below the upper limit of 1.5, or clamping would make them equal.
        for (int i = 0; i < kNumCores; ++i)
            scene.setProperty (kCoreTable[i].key, 0.1 * (i + 1), nullptr);

        const auto record = buildScene (scene);

        for (int i = 0; i < kNumCores; ++i)
            EXPECT_FLOAT_EQ (record->coreAmounts[kCoreTable[i].position], (float) (0.1 * (i + 1))) << kCoreTable[i].key;
    }

    TEST (SceneNumbers, CoreTableSidesSplitFiveAndFive)
    {
        for (int i = 0; i < kNumCores; ++i)
        {
            // Position equals table index, so a core's amount can be found from either one.
            // Inserting a row in the middle of the table would shift the stored positions behind
            // it.
            EXPECT_EQ (kCoreTable[i].position, i);
            EXPECT_EQ (kCoreTable[i].side, i < 5 ? 1 : 0) << kCoreTable[i].key;
        }

        EXPECT_STREQ (kCoreTable[4].label, "GRUNGE EQ");
        // Key and label are independent: the key names the property in the tree, so the entry
        // shown as PUNCH is still read from coreGlue.
        EXPECT_STREQ (kCoreTable[9].key, "coreGlue");
        EXPECT_STREQ (kCoreTable[9].label, "PUNCH");
    }

    TEST (EngineConfigBuild, EmptyTreeGivesDefaultScenes)
    {
        const auto config = buildEngineConfig (juce::ValueTree ("ENGINE"), 42, nullptr);

        // The checks below dereference the pointer, so a null result has to end the test here.
        ASSERT_NE (config, nullptr);
        EXPECT_EQ (config->generation, 42u);
        EXPECT_EQ (config->latencySamples, 0);

        for (const auto& scene : config->scenes)
        {
            EXPECT_FALSE (scene.multi);
            EXPECT_TRUE (scene.master.on);
            EXPECT_EQ (scene.master.slotCount, 0);
            EXPECT_EQ (scene.bandCount, 0);
            EXPECT_FLOAT_EQ (scene.coreAmount, 1.0f);
            EXPECT_FLOAT_EQ (scene.fizz, 0.0f);
            EXPECT_FALSE (scene.dominant.found);
            EXPECT_EQ (scene.dominant.algorithm, -1);
            // An empty scene is not transparent, because a missing core amount reads as 1.0 and
            // transparency needs a core of 0.
            EXPECT_FALSE (scene.transparent);
        }
    }

    TEST (EngineConfigBuild, ScenesComeFromTheirOwnNodes)
    {
        auto sceneD = makeScene ("SCENE_D", "d1");
        auto sceneE = makeScene ("SCENE_E", "l1,u1");
        sceneD.setProperty ("multi", true, nullptr);
        sceneE.setProperty ("fizz", 0.5, nullptr);
        // This one property clears both safetyClipCorrection and ceilingGuard in SCENE_E. The test
        // leaves it alone in SCENE_D, where both flags are expected to be true, so the pair also
        // shows that MASTER settings do not leak between scenes.
        masterOf (sceneE).setProperty ("v12", 0, nullptr);

        const auto config = buildEngineConfig (makeEngine (sceneD, sceneE), 1, nullptr);

        EXPECT_TRUE (config->scenes[0].multi);
        EXPECT_EQ (config->scenes[0].master.slotCount, 1);
        EXPECT_TRUE (config->scenes[0].master.safetyClipCorrection);
        EXPECT_TRUE (config->scenes[0].master.ceilingGuard);
        EXPECT_FALSE (config->scenes[1].multi);
        EXPECT_EQ (config->scenes[1].master.slotCount, 2);
        EXPECT_FLOAT_EQ (config->scenes[1].fizz, 0.5f);
        EXPECT_FALSE (config->scenes[1].master.safetyClipCorrection);
        EXPECT_FALSE (config->scenes[1].master.ceilingGuard);
    }

    struct FlagCase
    {
        const char* name;
        // Edits the scene in place before the record is built. The same case type serves the
        // transparency and the limiter tests, which differ in their starting scene and in the flag
        // they read.
        std::function<void (juce::ValueTree& scene)> edit;
        bool expected;
    };

    // A scene with no core, a neutral MASTER and a neutral band, transparent until edited.
    juce::ValueTree neutralScene()
    {
        // Both modules are present but bypassed, so a case can activate one by setting a single
        // power property. The band is child 1, and multi is left unset, so the band does not count
        // at first.
        auto scene = makeScene ("SCENE_D", "d1");
        scene.setProperty ("core", 0.0, nullptr);
        masterOf (scene).setProperty ("d1Power", false, nullptr);
        scene.appendChild (makeBand (200, 2000, 0, "k1"), nullptr);
        scene.getChild (1).setProperty ("k1Power", false, nullptr);
        return scene;
    }

    class SceneTransparency : public ::testing::TestWithParam<FlagCase>
    {
    };

    TEST_P (SceneTransparency, FollowsCoreChannelsAndBands)
    {
        auto scene = neutralScene();
        GetParam().edit (scene);
        EXPECT_EQ (buildScene (scene)->transparent, GetParam().expected);
    }

    // Transparency asks for a core of 0, a neutral MASTER and, only while multi is set, neutral
    // bands with no mute or solo. A gain that merely starts away from 0, or has a macro on it,
    // already breaks it, while a macro on the mix does not, since an empty or bypassed chain
    // leaves nothing to mix. NaN in core gives false because it reads as the default 1.0.
    INSTANTIATE_TEST_SUITE_P (
        Cases, SceneTransparency,
        ::testing::Values (
            FlagCase{"NeutralScene", [] (juce::ValueTree&) {}, true},
            FlagCase{"EmptyMaster", [] (juce::ValueTree& s) { masterOf (s).setProperty ("order", "", nullptr); }, true},
            FlagCase{"SmallCore", [] (juce::ValueTree& s) { s.setProperty ("core", 0.01, nullptr); }, false},
            FlagCase{"NaNCoreReadsAsDefault", [] (juce::ValueTree& s) { s.setProperty ("core", nan, nullptr); }, false},
            FlagCase{"ActiveMasterModule",
                     [] (juce::ValueTree& s) { masterOf (s).setProperty ("d1Power", true, nullptr); }, false},
            FlagCase{"ActiveModuleInMasterThatIsOff",
                     [] (juce::ValueTree& s)
                     {
                         // Power alone would make the scene non-transparent, as the case before
                         // shows; turning the channel off afterwards makes it neutral again
                         // whatever its slots hold.
                         masterOf (s).setProperty ("d1Power", true, nullptr);
                         masterOf (s).setProperty ("on", false, nullptr);
                     },
                     true},
            FlagCase{"MasterGain", [] (juce::ValueTree& s) { masterOf (s).setProperty ("gain", 0.5, nullptr); }, false},
            FlagCase{"MasterGainStartsAwayFromZero",
                     [] (juce::ValueTree& s) { masterOf (s).setProperty ("gain_s", 3.0, nullptr); }, false},
            FlagCase{"MacroOnMasterGain", [] (juce::ValueTree& s) { addMacro (masterOf (s), "gain", 2, 0.5); }, false},
            FlagCase{"MacroOnMasterMix", [] (juce::ValueTree& s) { addMacro (masterOf (s), "mix", 2, 0.5); }, true},
            FlagCase{"ActiveBandModuleWithoutMulti",
                     [] (juce::ValueTree& s) { s.getChild (1).setProperty ("k1Power", true, nullptr); }, true},
            FlagCase{"ActiveBandModuleWithMulti",
                     [] (juce::ValueTree& s)
                     {
                         // Needed for a false result: the same module with multi unset is the case
                         // above, which stays transparent.
                         s.setProperty ("multi", true, nullptr);
                         s.getChild (1).setProperty ("k1Power", true, nullptr);
                     },
                     false},
            FlagCase{"NeutralBandWithMulti", [] (juce::ValueTree& s) { s.setProperty ("multi", true, nullptr); }, true},
            FlagCase{"MutedBandWithMulti",
                     [] (juce::ValueTree& s)
                     {
                         // The band's chain stays bypassed, so muting is the only thing that can
                         // change the result.
                         s.setProperty ("multi", true, nullptr);
                         s.getChild (1).setProperty ("mute", true, nullptr);
                     },
                     false},
            FlagCase{"SoloedBandWithMulti",
                     [] (juce::ValueTree& s)
                     {
                         // Solo counts even though this is the scene's only band.
                         s.setProperty ("multi", true, nullptr);
                         s.getChild (1).setProperty ("solo", true, nullptr);
                     },
                     false}),
        [] (const auto& info) { return std::string (info.param.name); });

    // No core; MASTER: active DISTORT, fully wet LIMITER, bypassed COMP; mix 1, gain 0.
    juce::ValueTree limiterScene()
    {
        // The bypassed k1 stands behind l1 on purpose. It shows that the last active slot decides
        // rather than the last in the chain, and lets one case place an active module after the
        // limiter.
        auto scene = makeScene ("SCENE_D", "d1,l1,k1");
        scene.setProperty ("core", 0.0, nullptr);
        masterOf (scene).setProperty ("k1Power", false, nullptr);
        return scene;
    }

    class MasterEndsInLimiter : public ::testing::TestWithParam<FlagCase>
    {
    };

    TEST_P (MasterEndsInLimiter, NeedsAFinalLimiterNothingCanRaise)
    {
        auto scene = limiterScene();
        GetParam().edit (scene);
        EXPECT_EQ (buildScene (scene)->masterEndsInLimiter, GetParam().expected);
    }

    // The flag holds only if nothing behind the limiter can raise its output: no core, MASTER on
    // with full mix, a fully wet limiter as the last active slot, and a gain that is never above
    // 0. Gain -3 passes and 1 fails. A macro on the gain fails even with the negative amount -0.2,
    // so any link there counts whatever its sign. A macro on d1Drive is harmless because it acts
    // before the limiter.
    INSTANTIATE_TEST_SUITE_P (
        Cases, MasterEndsInLimiter,
        ::testing::Values (
            FlagCase{"LimiterLastActive", [] (juce::ValueTree&) {}, true},
            FlagCase{"MasterGainUp", [] (juce::ValueTree& s) { masterOf (s).setProperty ("gain", 1.0, nullptr); },
                     false},
            FlagCase{"MasterGainDown", [] (juce::ValueTree& s) { masterOf (s).setProperty ("gain", -3.0, nullptr); },
                     true},
            FlagCase{"Core", [] (juce::ValueTree& s) { s.setProperty ("core", 0.5, nullptr); }, false},
            FlagCase{"MasterOff", [] (juce::ValueTree& s) { masterOf (s).setProperty ("on", false, nullptr); }, false},
            FlagCase{"MasterMixBelowFull", [] (juce::ValueTree& s) { masterOf (s).setProperty ("mix", 0.9, nullptr); },
                     false},
            FlagCase{"LimiterNotFullyWet",
                     [] (juce::ValueTree& s) { masterOf (s).setProperty ("l1Mix", 0.9, nullptr); }, false},
            FlagCase{"LimiterBypassed",
                     [] (juce::ValueTree& s) { masterOf (s).setProperty ("l1Power", false, nullptr); }, false},
            FlagCase{"ActiveModuleAfterLimiter",
                     [] (juce::ValueTree& s) { masterOf (s).setProperty ("k1Power", true, nullptr); }, false},
            FlagCase{"MacroOnLimiter", [] (juce::ValueTree& s) { addMacro (masterOf (s), "l1Ceil", 1, 0.5); }, false},
            FlagCase{"MacroOnChannelGain", [] (juce::ValueTree& s) { addMacro (masterOf (s), "gain", 3, -0.2); },
                     false},
            FlagCase{"MacroOnEarlierSlot", [] (juce::ValueTree& s) { addMacro (masterOf (s), "d1Drive", 1, 0.5); },
                     true},
            FlagCase{"GainStartsAboveZero",
                     [] (juce::ValueTree& s) { masterOf (s).setProperty ("gain_s", 2.0, nullptr); }, false},
            FlagCase{"MixFollowsEyeFromHalf",
                     [] (juce::ValueTree& s)
                     {
                         // The mix itself stays at 1, so the result must come from these two
                         // companion properties; a check of the plain mix value alone would
                         // wrongly give true.
                         masterOf (s).setProperty ("mix_f", true, nullptr);
                         masterOf (s).setProperty ("mix_s", 0.5, nullptr);
                     },
                     false},
            FlagCase{"EmptyChain", [] (juce::ValueTree& s) { masterOf (s).setProperty ("order", "", nullptr); },
                     false}),
        [] (const auto& info) { return std::string (info.param.name); });

    // The edit works on the whole engine tree, and same says whether the configurations built
    // before and after it count as one topology.
    struct TopologyCase
    {
        const char* name;
        std::function<void (juce::ValueTree& engine)> edit;
        bool same;
    };

    // SCENE_D: multiband with two bands; SCENE_E: MASTER only.
    juce::ValueTree topologyEngine()
    {
        // Inside SCENE_D, MASTER is child 0 and the bands are children 1 and 2; the cases below
        // pick the bands by those indexes. SCENE_E has no bands, so its cases test MASTER alone.
        auto sceneD = makeScene ("SCENE_D", "d1,l1");
        sceneD.setProperty ("multi", true, nullptr);
        sceneD.appendChild (makeBand (100, 1000, 0, "k1"), nullptr);
        sceneD.appendChild (makeBand (1000, 5000, 1, "a1,r1"), nullptr);
        return makeEngine (sceneD, makeScene ("SCENE_E", "u1,l1"));
    }

    class Topology : public ::testing::TestWithParam<TopologyCase>
    {
    };

    TEST_P (Topology, ComparesChainsNotValues)
    {
        const auto engine = topologyEngine();
        // A real copy is needed because assigning a ValueTree shares its data. The edit would then
        // reach the original too, both configurations would be equal, and every case expecting a
        // difference would fail.
        auto edited = engine.createCopy();
        GetParam().edit (edited);

        const auto a = buildEngineConfig (engine, 1, nullptr);
        const auto b = buildEngineConfig (edited, 2, a.get());

        EXPECT_EQ (sameTopology (*a, *b), GetParam().same);
        // Asked both ways round, so that a comparison that walks only one side's bands or slots
        // cannot miss an extra one on the other.
        EXPECT_EQ (sameTopology (*b, *a), GetParam().same);
    }

    juce::ValueTree sceneOf (juce::ValueTree& engine, int index)
    {
        // The returned handle refers to the same data as the engine's child, so setting a property
        // on it edits the engine.
        return engine.getChild (index);
    }

    // The first five cases change values only: parameters, band edges, core, gain and macro links
    // leave the topology alone. Anything that changes which stages run, or where, makes it differ:
    // slot kind, instance, order, bypass or number, a channel switched off, a band's chain slot,
    // the number of bands and the multi switch. Bypassing counts although the slot stays in the
    // chain.
    INSTANTIATE_TEST_SUITE_P (
        Cases, Topology,
        ::testing::Values (
            TopologyCase{"Unchanged", [] (juce::ValueTree&) {}, true},
            TopologyCase{"ParameterValue",
                         [] (juce::ValueTree& e) { masterOf (sceneOf (e, 0)).setProperty ("d1Drive", 30.0, nullptr); },
                         true},
            TopologyCase{"BandEdge",
                         [] (juce::ValueTree& e) { sceneOf (e, 0).getChild (2).setProperty ("hi", 8000.0, nullptr); },
                         true},
            TopologyCase{"CoreAndGain",
                         [] (juce::ValueTree& e)
                         {
                             sceneOf (e, 1).setProperty ("core", 0.2, nullptr);
                             masterOf (sceneOf (e, 1)).setProperty ("gain", -6.0, nullptr);
                         },
                         true},
            TopologyCase{"MacroLink",
                         [] (juce::ValueTree& e) { addMacro (masterOf (sceneOf (e, 1)), "u1Gain", 1, 0.3); }, true},
            TopologyCase{"MasterSlotBypassed",
                         [] (juce::ValueTree& e) { masterOf (sceneOf (e, 1)).setProperty ("l1Power", false, nullptr); },
                         false},
            TopologyCase{"BandSlotBypassed",
                         [] (juce::ValueTree& e)
                         { sceneOf (e, 0).getChild (2).setProperty ("r1Power", false, nullptr); },
                         false},
            TopologyCase{"SlotAdded",
                         [] (juce::ValueTree& e)
                         { masterOf (sceneOf (e, 1)).setProperty ("order", "u1,l1,w1", nullptr); },
                         false},
            TopologyCase{"SlotsSwapped",
                         [] (juce::ValueTree& e) { masterOf (sceneOf (e, 1)).setProperty ("order", "l1,u1", nullptr); },
                         false},
            TopologyCase{"OtherInstance",
                         [] (juce::ValueTree& e) { masterOf (sceneOf (e, 1)).setProperty ("order", "u2,l1", nullptr); },
                         false},
            TopologyCase{"MasterOff",
                         [] (juce::ValueTree& e) { masterOf (sceneOf (e, 0)).setProperty ("on", false, nullptr); },
                         false},
            TopologyCase{"BandOff",
                         [] (juce::ValueTree& e) { sceneOf (e, 0).getChild (1).setProperty ("on", false, nullptr); },
                         false},
            TopologyCase{"BandChainSlot",
                         [] (juce::ValueTree& e) { sceneOf (e, 0).getChild (2).setProperty ("slot", 5, nullptr); },
                         false},
            TopologyCase{"BandRemoved", [] (juce::ValueTree& e) { sceneOf (e, 0).removeChild (2, nullptr); }, false},
            TopologyCase{"MultiOff", [] (juce::ValueTree& e) { sceneOf (e, 0).setProperty ("multi", false, nullptr); },
                         false}),
        [] (const auto& info) { return std::string (info.param.name); });

    TEST (SlotSignature, StageIdWithBypassBit)
    {
        // The bypass state is a single high bit on top of the stage id, so 169 becomes 169 + 32768
        // = 32937. The id has to stay below 0x8000, or the two could not be told apart.
        SlotRecord slot;
        slot.typeId = ModuleType::width;
        slot.instance = 10;
        EXPECT_EQ (slotSignature (slot), 169);
        slot.bypassed = true;
        EXPECT_EQ (slotSignature (slot), 169 | 0x8000);
    }

    // Sums latency over the slots of each band that is on and takes the largest sum. The three
    // numbers passed are the latencies of a limiter, a DISTORT and an AMP. The MASTER chain does
    // not count, and multi is not set here although the bands do.
    TEST (SceneLatency, LargestBandSumOfReportingSlots)
    {
        auto scene = makeScene ("SCENE_D", "l1,d1");
        masterOf (scene).setProperty ("d1V13", 1, nullptr);

        // 2 limiters (one bypassed) + a latency-compensated DISTORT = 2 * 50 + 7.
        auto first = makeBand (100, 1000, 0, "l1,l2,d1,a1,k1");
        // A bypassed limiter still adds its latency. If it did not, the expected sum would be 57
        // rather than 107.
        first.setProperty ("l2Power", false, nullptr);
        first.setProperty ("d1V13", 1, nullptr);
        scene.appendChild (first, nullptr);

        // Latency-compensated AMP and DISTORT: 11 + 7, but the band is off.
        auto off = makeBand (1000, 2000, 1, "a1,d1,l1,l2,l3");
        off.setProperty ("a1V13", 1, nullptr);
        off.setProperty ("on", false, nullptr);
        scene.appendChild (off, nullptr);

        auto amp = makeBand (2000, 4000, 2, "a1,a2");
        amp.setProperty ("a1V13", 1, nullptr);
        amp.setProperty ("a2V13", 1, nullptr);
        scene.appendChild (amp, nullptr);

        const auto record = buildScene (scene);
        EXPECT_EQ (maxBandLatency (*record, 50, 7, 11), 107);
        // With other latencies another band wins: the first now sums to 5 + 5 + 7 = 17 and the two
        // AMPs to 120. The result is therefore a maximum over bands, not the first band's value.
        EXPECT_EQ (maxBandLatency (*record, 5, 7, 60), 120);

        // MASTER holds a limiter and a DISTORT here too, yet the result is 0.
        const auto noBands = buildScene (makeScene ("SCENE_D", "l1,d1"));
        EXPECT_EQ (maxBandLatency (*noBands, 50, 7, 11), 0);
    }

    TEST (SceneShortEyeSteps, AnySlotOfMasterOrBand)
    {
        auto scene = makeScene ("SCENE_D", "l1");
        scene.appendChild (makeBand (100, 1000, 0, "d1"), nullptr);
        EXPECT_FALSE (anySlotTakesShortEyeSteps (*buildScene (scene)));

        // One marked slot is enough, even when it is bypassed and its band is off, so this query
        // ignores activity where the latency query skips bands that are off.
        scene.getChild (1).setProperty ("d1V12", 1, nullptr);
        scene.getChild (1).setProperty ("d1Power", false, nullptr);
        scene.getChild (1).setProperty ("on", false, nullptr);
        EXPECT_TRUE (anySlotTakesShortEyeSteps (*buildScene (scene)));

        // The same mark on a MASTER slot counts without any band in the scene.
        auto masterOnly = makeScene ("SCENE_D", "l1");
        masterOf (masterOnly).setProperty ("l1V12", 1, nullptr);
        EXPECT_TRUE (anySlotTakesShortEyeSteps (*buildScene (masterOnly)));
    }

    // The steps build on one record, so their order matters: each changes what the step before
    // left behind.
    TEST (ChannelNeutral, RecordRules)
    {
        ChannelRecord channel;
        EXPECT_TRUE (isChannelNeutral (channel, nullptr));

        channel.slotCount = 1;
        channel.slots[0].typeId = ModuleType::none;
        EXPECT_TRUE (isChannelNeutral (channel, nullptr)) << "a slot of no real kind does nothing";

        channel.slots[0].typeId = ModuleType::utility;
        channel.slots[0].instance = 1;
        // The same slot turns active merely by getting a real kind, since bypassed is still false.
        EXPECT_FALSE (isChannelNeutral (channel, nullptr));

        channel.slots[0].bypassed = true;
        EXPECT_TRUE (isChannelNeutral (channel, nullptr));

        // The only slot is bypassed, so the gain decides. NaN must not pass as 0 dB, which a test
        // such as "magnitude above a limit" would let through, because comparisons of that kind
        // are false for NaN.
        channel.gainDb = std::numeric_limits<float>::quiet_NaN();
        EXPECT_FALSE (isChannelNeutral (channel, nullptr));

        // An off channel is neutral whatever else it holds, even with the NaN gain still in place.
        channel.on = false;
        EXPECT_TRUE (isChannelNeutral (channel, nullptr));
    }

} // namespace
} // namespace kolvaray
