/*
 * Loads the drum presets into a PresetRig and checks the state each load leaves behind: macro
 * names, two global parameters and the bands of both scenes. A parameterised test runs the same
 * checks over a table of cases, while two plain tests look inside the scene masters at single
 * values, the module chain and the macro links. No rig is used for more than one load, so a preset
 * cannot pass on something an earlier one left. A load is expected to return no messages.
 */
#include "presets/PresetTestTools.h"

#include <gtest/gtest.h>

namespace kolvaray
{
namespace
{
    using namespace presettest;

    struct DrumsCase
    {
        const char* name;
        const char* macros[3]; // nullptr: the load may fill the name in
        float reactor, mix;
        int destroyBands, enhanceBands;
    };

    // GoogleTest finds this overload through the namespace of its argument, so it must stay beside
    // DrumsCase. Without it a failing case would be reported as the raw bytes of the struct
    // instead of the preset's name.
    void PrintTo (const DrumsCase& c, std::ostream* os)
    {
        *os << c.name;
    }

    class DrumsPresetTest : public ::testing::TestWithParam<DrumsCase>
    {
    };

    TEST_P (DrumsPresetTest, LoadsCleanlyWithItsMacrosParametersAndBands)
    {
        const auto& c = GetParam();
        PresetRig rig;

        EXPECT_TRUE (rig.load (c.name).isEmpty());

        expectMacroNames (rig, c.macros);

        EXPECT_EQ (rig.plain ("reactor"), c.reactor);
        EXPECT_EQ (rig.plain ("mix"), c.mix);

        for (int scene : {destroyScene, enhanceScene})
        {
            // The scene picks which count applies: Overhead Silk needs 2 bands in destroyScene and
            // 3 in enhanceScene. The cast keeps the comparison between signed values.
            EXPECT_EQ ((int) rig.bands (scene).size(), scene == destroyScene ? c.destroyBands : c.enhanceBands)
                << scene;
            expectSplitMatchesBands (rig, scene);
        }
    }

    INSTANTIATE_TEST_SUITE_P (AllNine, DrumsPresetTest,
                              ::testing::Values (DrumsCase{"Parallel Smash", {"SMASH", "AIR", "BODY"}, -35, 65, 0, 3},
                                                 DrumsCase{"Kick Anvil", {"DRIVE", "BITE", "SUB"}, -35, 100, 3, 3},
                                                 DrumsCase{"Snare Crack", {"DRIVE", "SNAP", "BODY"}, -25, 100, 3, 3},
                                                 DrumsCase{"Overhead Silk", {"DRIVE", "SIZZLE", "BODY"}, 35, 100, 2, 3},
                                                 DrumsCase{"Bus Smack", {"SMASH", "TONE", "BODY"}, -20, 70, 0, 0},
                                                 DrumsCase{"Tom Thump", {"DRIVE", "BODY", "BITE"}, -35, 100, 3, 3},
                                                 DrumsCase{"Tape Kit", {"DRIVE", "GLUE", "AIR"}, 35, 100, 0, 3},
                                                 DrumsCase{"Garage Kit", {"DRIVE", "TONE", "BODY"}, -40, 60, 0, 2},
                                                 DrumsCase{"Hat Sizzle", {"CRUSH", "SIZZLE", nullptr}, 20, 100, 2, 2}),
                              [] (const auto& info)
                              {
                                  // GoogleTest allows only letters, digits and underscores in a
                                  // case name, and the names must differ, so the spaces go:
                                  // "Parallel Smash" runs as ParallelSmash.
                                  auto name = juce::String (info.param.name).removeCharacters (" ");
                                  // The std::string copies the characters before name, which owns
                                  // them, goes out of scope.
                                  return std::string (name.toRawUTF8());
                              });

    TEST (DrumsPresetMasters, ValuesWrittenByNameOrOffTheChainAreKept)
    {
        struct Expected
        {
            const char* preset;
            int scene;
            const char* id;
            double value;
        };

        static constexpr Expected values[] = {
            {"Parallel Smash", destroyScene, "d1Algo", 43}, // HARD CLIP
            {"Parallel Smash", destroyScene, "k1Thr", -40}, // stored although the chain has no k1
            {"Parallel Smash", destroyScene, "c1Knee", 0.15},
            {"Bus Smack", enhanceScene, "d1Algo", 6}, // TRANSFORMER IRON
            {"Bus Smack", enhanceScene, "c1Knee", 0.6},
            {"Bus Smack", destroyScene, "d1Algo", 6},
            {"Bus Smack", destroyScene, "k1Atk", 15},
            {"Bus Smack", destroyScene, "k1Rel", 120},
            {"Tape Kit", destroyScene, "d1Algo", 4}, // TAPE CRUSH
            {"Tape Kit", destroyScene, "k1Ratio", 8},
        };

        for (const auto& row : values)
        {
            PresetRig rig;
            // A fatal assertion leaves the whole test, so after a failed load the remaining rows
            // are not checked.
            ASSERT_TRUE (rig.load (row.preset).isEmpty()) << row.preset;
            EXPECT_NEAR (number (rig.master (row.scene), row.id), row.value, 1e-5) << row.preset << " " << row.id;
        }
    }

    TEST (GarageKitPreset, DestroyMasterBecomesDistortThenAmpWithItsLinksRenamed)
    {
        PresetRig rig;
        ASSERT_TRUE (rig.load ("Garage Kit").isEmpty());

        const auto master = rig.master (destroyScene);

        // The default MIDS knob of the load places its bell in a new EQ behind the two modules.
        EXPECT_EQ (rig.chain (master), juce::StringArray ({"d1", "a1", "e1"}));

        struct Expected
        {
            const char* id;
            double value;
        };

        static constexpr Expected values[] = {
            {"d1Algo", 8},   {"d1Drive", 12}, {"d1Mix", 0.7}, {"d1Char", 0.5}, {"a1Type", 14},
            {"a1Model", 11}, {"a1Char", 0.5}, {"a1Gain", 8},  {"a1Mix", 0.6},  {"a1CabOld", 1},
        };

        for (const auto& row : values)
            EXPECT_NEAR (number (master, row.id), row.value, 1e-6) << row.id;

        // The old stage keys must be moved, not copied: finding dsDrive beside d1Drive fails here
        // even if the new value is right.
        for (const auto* stageKey : {"dsOn", "amOn", "dsDrive", "amType", "amModel"})
            EXPECT_FALSE (master.hasProperty (stageKey)) << stageKey;

        struct Link
        {
            int macro;
            const char* id;
            double depth;
        };

        static constexpr Link links[] = {
            {1, "d1Drive", 0.2}, {1, "a1Gain", 0.2}, {2, "a1Treble", 0.45}, {2, "d1Tone", 0.5}, {3, "a1Bass", 0.39},
        };

        // Macros 1 and 2 each have two targets, so a link is identified by macro and id together.
        // The tolerance absorbs float rounding, which for 0.45 is about 1e-8.
        for (const auto& link : links)
            EXPECT_NEAR (PresetRig::linkDepth (master, link.macro, link.id), link.depth, 1e-6) << link.id;

        // The depths above cover only the links listed there. This pass visits every mod child of
        // the master, so a link still aimed at an id such as amTreble fails, while a1Treble passes
        // because its second character is a digit.
        for (const auto& child : master)
            if (child.hasType (EngineIds::mod))
                EXPECT_FALSE (child.getProperty ("id").toString().startsWith ("am") ||
                              child.getProperty ("id").toString().startsWith ("ds"))
                    << child.getProperty ("id").toString();
    }
} // namespace
} // namespace kolvaray
