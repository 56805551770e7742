/*
 * Loads the Default preset and the ten Bass Design presets and compares the resulting trees with
 * written-out tables. Default is checked through a fixture that loads it before each test. The ten
 * share one parameterized test, because they have a common ENHANCE layout of a plain sub band
 * under one distorted band and differ only in the numbers of their case. Tear Growl and Tilt Fuzz
 * then get tests of their own for their DESTROY sides, one built on the MASTER and one on four
 * bands. Comparisons mostly allow a small tolerance.
 */
#include "presets/PresetTestTools.h"

#include <gtest/gtest.h>

#include <iterator>

namespace kolvaray
{
namespace
{
    using namespace presettest;

    // Answers whether a parameter has a link from any macro, whatever its depth. Comparing a depth
    // with zero could not tell a link of depth 0 from no link at all.
    bool hasAnyLink (const juce::ValueTree& channel, const juce::String& id)
    {
        // Links are direct children of the channel, next to children of other types, so the type
        // is tested before the id.
        for (const auto& child : channel)
            if (child.hasType (EngineIds::mod) && child.getProperty ("id").toString() == id)
                return true;

        return false;
    }

    class DefaultPresetTest : public ::testing::Test
    {
    protected:
        // `load` returns its messages, and an empty list means nothing was reported. A fatal
        // failure in SetUp makes GoogleTest skip the test body, so no test reads a half-loaded
        // preset.
        void SetUp() override { ASSERT_TRUE (rig.load ("Default").isEmpty()); }

        PresetRig rig;
    };

    TEST_F (DefaultPresetTest, BothMasterChainsEndInTheirLimiterAndNoBandIsMade)
    {
        // Whole arrays are compared because the order of the modules matters as much as which ones
        // are present: l1 has to come last.
        EXPECT_EQ (rig.chain (rig.master (enhanceScene)),
                   juce::StringArray ({"u1", "d1", "e1", "k1", "p1", "p2", "l1"}));
        EXPECT_EQ (rig.chain (rig.master (destroyScene)), juce::StringArray ({"c1", "e1", "u1", "p1", "p2", "l1"}));

        EXPECT_NEAR (number (rig.master (enhanceScene), "l1Ceil"), -0.6, 1e-6);
        EXPECT_NEAR (number (rig.master (destroyScene), "l1Ceil"), -0.3, 1e-6);

        // Both scenes must work on their MASTER alone, with no bands and a core amount of zero.
        for (int scene : {destroyScene, enhanceScene})
        {
            EXPECT_TRUE (rig.bands (scene).empty()) << scene;
            EXPECT_EQ (number (rig.scene (scene), "core"), 0.0) << scene;
        }

        EXPECT_EQ (rig.plain ("reactor"), 0.0f);
    }

    TEST_F (DefaultPresetTest, NamesItsThreeMacrosAndLetsTheClipInputRiseWithTheEye)
    {
        EXPECT_EQ (rig.macroName (1), "DRIVE");
        EXPECT_EQ (rig.macroName (2), "AIR");
        EXPECT_EQ (rig.macroName (3), "BODY");

        // Three properties describe one parameter: `c1Input` is the set value, `c1Input_s` the
        // start value, and `c1Input_f` says whether it follows the eye. Here the input starts at 0
        // and is set to 20.
        const auto master = rig.master (destroyScene);
        ASSERT_TRUE (master.hasProperty ("c1Input_f"));
        EXPECT_TRUE ((bool) master.getProperty ("c1Input_f"));
        EXPECT_EQ (number (master, "c1Input_s"), 0.0);
        EXPECT_NEAR (number (master, "c1Input"), 20.0, 1e-6);
    }

    TEST_F (DefaultPresetTest, SlotValuesAndLinksLandOnTheirScenes)
    {
        struct Expected
        {
            int scene;
            const char* id;
            double value;
        };

        // The scene is part of each row because both MASTERs use the same ids with different
        // values; `u1Gain`, for example, is 8.9 on ENHANCE and 4.45 on DESTROY.
        static constexpr Expected values[] = {
            {enhanceScene, "u1Gain", 8.9},  {enhanceScene, "d1Algo", 41},   {enhanceScene, "d1Drive", 13.2},
            {enhanceScene, "d1Out", -5},    {enhanceScene, "e1eq6f", 4000}, {enhanceScene, "e1eq3q", 0.4},
            {enhanceScene, "k1Thr", -18},   {enhanceScene, "k1Rel", 150},   {enhanceScene, "p1Freq", 3000},
            {enhanceScene, "p1Stages", 4},  {enhanceScene, "p2Freq", 1500}, {enhanceScene, "p1Depth", 0},
            {enhanceScene, "p1Fb", 0},      {destroyScene, "c1Ceil", -6},   {destroyScene, "c1Mix", 0.7},
            {destroyScene, "e1eq1g", -8.5}, {destroyScene, "e1eq6f", 3800}, {destroyScene, "u1Gain", 4.45},
            {destroyScene, "p1Freq", 2500}, {destroyScene, "p2Freq", 800},  {destroyScene, "p2Stages", 2},
        };

        // The tolerance absorbs the rounding of decimals such as 8.9 if they pass through float on
        // the way into the tree.
        for (const auto& row : values)
            EXPECT_NEAR (number (rig.master (row.scene), row.id), row.value, 1e-5) << row.scene << " " << row.id;

        for (int scene : {destroyScene, enhanceScene})
            for (const auto* phaser : {"p1Mix_f", "p2Mix_f"})
            {
                // A missing flag would read as false too, so its presence is asserted before its
                // value.
                ASSERT_TRUE (rig.master (scene).hasProperty (phaser)) << scene << " " << phaser;
                EXPECT_FALSE ((bool) rig.master (scene).getProperty (phaser)) << scene << " " << phaser;
            }

        const auto enhance = rig.master (enhanceScene);
        const auto destroy = rig.master (destroyScene);
        EXPECT_NEAR (PresetRig::linkDepth (enhance, 1, "d1Drive"), 0.45, 1e-6);
        EXPECT_NEAR (PresetRig::linkDepth (enhance, 3, "e1eq1g"), 0.2, 1e-6);
        EXPECT_NEAR (PresetRig::linkDepth (destroy, 1, "c1Input"), 0.3, 1e-6);
        EXPECT_NEAR (PresetRig::linkDepth (destroy, 1, "c1Mix"), 0.3, 1e-6);
        EXPECT_NEAR (PresetRig::linkDepth (destroy, 3, "e1eq1g"), 0.2, 1e-6);

        // The AIR links are the ones the load scales by 0.625 afterwards.
        EXPECT_NEAR (PresetRig::linkDepth (enhance, 2, "e1eq6g"), 0.2 * 0.625, 1e-6);
        // The built depth of 0.15 therefore reads 0.09375 here, and the ENHANCE link's 0.2 reads
        // 0.125. A changed load scale has to be changed in both expectations.
        EXPECT_NEAR (PresetRig::linkDepth (destroy, 2, "e1eq6g"), 0.15 * 0.625, 1e-6);
    }

    TEST (BassDesignPresetTable, AppendsTheTenRowsInOrderBehindWhatItIsGiven)
    {
        static constexpr const char* names[] = {"Tilt Fuzz",     "Phat Rectifier", "Overload Clip", "Ring Metal",
                                                "Scoop Fold",    "Riddim Fold",    "Tear Growl",    "Vowel Phase",
                                                "Phase Grinder", "Disperse Zap"};

        // The table starts with one unrelated row, so the test can tell appending from replacing.
        presets::FactoryTable table{{"Init", "Clean", "", nullptr}};
        // The function takes the table and hands it back, so the moved-from variable is usable
        // again only through this assignment.
        table = presets::appendBassDesignPresets (std::move (table));

        // One given row plus ten appended. The assertion also keeps the indexing below within
        // bounds.
        ASSERT_EQ (table.size(), 11u);
        EXPECT_EQ (table[0].name, "Clean");

        for (size_t i = 0; i < std::size (names); ++i)
        {
            // Index 0 is the row given at the start, so the appended rows begin at 1.
            const auto& row = table[i + 1];
            EXPECT_EQ (row.category, "Bass Design");
            EXPECT_EQ (row.name, names[i]);
            EXPECT_TRUE (row.description.contains ("; or ")) << row.name;
            // A row without a build function would have a name but nothing to load.
            EXPECT_NE (row.build, nullptr) << row.name;
        }
    }

    // What each preset hands the shared ENHANCE side and sets on its own DESTROY scene.
    struct BassDesignCase
    {
        const char* name;
        const char* firstMacro;
        // Tells whether macro 4 is named SWEEP; the other presets may give it any other name.
        bool sweep;
        int algorithm;
        // All but the last describe the shaped ENHANCE band: its frequency limits and the d1
        // drive, mix and character. `subBoost` is the depth of macro 3 on the sub band's gain.
        double lo, hi, drive, mix, character, subBoost;
        // Amounts on the DESTROY scene itself, not on a band or its MASTER.
        double destroyCore, destroyFizz;
    };

    // GoogleTest finds this by argument-dependent lookup and prints the preset name for a failing
    // case instead of the struct's raw bytes.
    void PrintTo (const BassDesignCase& c, std::ostream* os)
    {
        *os << c.name;
    }

    class BassDesignPresetTest : public ::testing::TestWithParam<BassDesignCase>
    {
    };

    TEST_P (BassDesignPresetTest, LoadsCleanlyOnTheSharedEnhanceSide)
    {
        const auto& c = GetParam();
        PresetRig rig;

        EXPECT_TRUE (rig.load (c.name).isEmpty());
        EXPECT_EQ (rig.plain ("reactor"), -60.0f);

        EXPECT_EQ (rig.macroName (1), c.firstMacro);
        EXPECT_EQ (rig.macroName (2), "TONE");
        EXPECT_EQ (rig.macroName (3), "SUB");

        if (c.sweep)
            EXPECT_EQ (rig.macroName (4), "SWEEP");
        else
            EXPECT_NE (rig.macroName (4), "SWEEP");

        EXPECT_NEAR (number (rig.scene (destroyScene), "core"), c.destroyCore, 1e-6);
        // The fallback lets a preset that never writes `fizz` match an expected 0.
        EXPECT_NEAR ((double) rig.scene (destroyScene).getProperty ("fizz", 0.0), c.destroyFizz, 1e-6);

        const auto scene = rig.scene (enhanceScene);
        EXPECT_EQ (number (scene, "core"), 1.0);
        EXPECT_TRUE ((bool) scene.getProperty (EngineIds::multi));

        const auto bands = rig.bands (enhanceScene);
        // Fatal, because both bands are taken by index below.
        ASSERT_EQ (bands.size(), 2u);

        // The sub band is the same for all ten presets: 20 to 100 with an empty chain, so only its
        // gain can shape it. The band above starts between 120 and 300, depending on the case.
        const auto& sub = bands[0];
        EXPECT_EQ (number (sub, EngineIds::lo), 20.0);
        EXPECT_EQ (number (sub, EngineIds::hi), 100.0);
        EXPECT_TRUE (rig.chain (sub).isEmpty());
        EXPECT_NEAR (PresetRig::linkDepth (sub, 3, "gain"), c.subBoost, 1e-6);
        // Macro 2 raises the gain of the shaped band only; a link here would let TONE change the
        // sub level.
        EXPECT_EQ (PresetRig::linkDepth (sub, 2, "gain"), 0.0);

        const auto& shaped = bands[1];
        EXPECT_NEAR (number (shaped, EngineIds::lo), c.lo, 1e-6);
        EXPECT_NEAR (number (shaped, EngineIds::hi), c.hi, 1e-6);
        // Only the first module is fixed. A chain may go on after d1, but it must not be empty.
        ASSERT_FALSE (rig.chain (shaped).isEmpty());
        EXPECT_EQ (rig.chain (shaped)[0], "d1");
        EXPECT_EQ (number (shaped, "d1Algo"), (double) c.algorithm);
        EXPECT_NEAR (number (shaped, "d1Drive"), c.drive, 1e-6);
        EXPECT_NEAR (number (shaped, "d1Mix"), c.mix, 1e-6);
        EXPECT_NEAR (number (shaped, "d1Char"), c.character, 1e-6);
        EXPECT_NEAR (PresetRig::linkDepth (shaped, 2, "d1Tone"), 1.0, 1e-6);
        EXPECT_NEAR (PresetRig::linkDepth (shaped, 2, "gain"), 0.08, 1e-6);
    }

    // The values are positional. Tear Growl reads as algorithm 1 on 200 to 3000, drive 6, mix 0.4,
    // character 0.5 and sub depth 0.1, followed by a DESTROY core of 0.7 and no fizz. Swapping two
    // neighbouring numbers would still compile.
    INSTANTIATE_TEST_SUITE_P (
        AllTen, BassDesignPresetTest,
        ::testing::Values (BassDesignCase{"Tilt Fuzz", "FUZZ", false, 41, 120, 3000, 6, 0.5, 0.5, 0.1, 0.8, 0.7},
                           BassDesignCase{"Phat Rectifier", "PHAT", false, 25, 120, 2500, 7, 0.5, 0.5, 0.1, 0.7, 0},
                           BassDesignCase{"Overload Clip", "CLIP", false, 3, 120, 4000, 8, 0.5, 0.5, 0.1, 0.8, 1},
                           BassDesignCase{"Ring Metal", "RING", false, 42, 200, 6000, 6, 0.4, 0.5, 0.1, 0, 0},
                           BassDesignCase{"Scoop Fold", "FOLD", false, 5, 150, 5000, 6, 0.5, 0.5, 0.1, 1.1, 0},
                           BassDesignCase{"Riddim Fold", "FOLD", false, 42, 120, 3000, 5, 0.5, 0.5, 0.14, 0.2, 0},
                           BassDesignCase{"Tear Growl", "GROWL", true, 1, 200, 3000, 6, 0.4, 0.5, 0.1, 0.7, 0},
                           BassDesignCase{"Vowel Phase", "VOWEL", true, 41, 300, 5000, 5, 0.4, 0.5, 0.1, 0.7, 0},
                           BassDesignCase{"Phase Grinder", "WARP", true, 27, 120, 2000, 6, 0.5, 0.5, 0.1, 0, 0},
                           BassDesignCase{"Disperse Zap", "ZAP", false, 0, 120, 3000, 6, 0.5, 0.5, 0.1, 0, 0}),
        [] (const auto& info)
        {
            // GoogleTest does not accept spaces or hyphens in test names, so "Tilt Fuzz" becomes
            // "TiltFuzz". Names must still differ after the removal.
            auto name = juce::String (info.param.name).removeCharacters (" -");
            return std::string (name.toRawUTF8());
        });

    TEST (TearGrowlPreset, EnhanceBandsCarryTheirLinksAndTheDestroyMasterBecomesDistortThenFilter)
    {
        PresetRig rig;
        ASSERT_TRUE (rig.load ("Tear Growl").isEmpty());

        const auto bands = rig.bands (enhanceScene);
        ASSERT_EQ (bands.size(), 2u);

        // Later level corrections move both bands alike; the sub keeps its 2 dB over the shaped band.
        EXPECT_NEAR (number (bands[0], "gain") - (double) bands[1].getProperty ("gain", 0.0), 2.0, 1e-5);
        // The stage switch must not remain on the band.
        EXPECT_FALSE (bands[0].hasProperty ("dsOn"));

        const auto& shaped = bands[1];
        EXPECT_EQ (rig.chain (shaped), juce::StringArray ("d1"));
        EXPECT_NEAR (PresetRig::linkDepth (shaped, 1, "d1Drive"), 0.26, 1e-6);
        EXPECT_NEAR (PresetRig::linkDepth (shaped, 1, "d1Mix"), 0.2, 1e-6);
        EXPECT_EQ (number (shaped, "d1Tone"), 0.0);
        // The macro 1 link has to point at `d1Drive`; one still naming `dsDrive` would aim at a
        // key that belongs to no module in the chain.
        EXPECT_FALSE (hasAnyLink (shaped, "dsDrive"));

        EXPECT_TRUE (rig.bands (destroyScene).empty());
        const auto master = rig.master (destroyScene);
        // The order matters: the distortion feeds the filter, so the filter also shapes the
        // harmonics that d1 adds.
        EXPECT_EQ (rig.chain (master), juce::StringArray ({"d1", "f1"}));
        EXPECT_NEAR (number (master, "gain"), 6.0, 1e-6);

        EXPECT_EQ (number (master, "d1Algo"), 37.0);
        EXPECT_NEAR (number (master, "d1Drive"), 14.0, 1e-6);
        EXPECT_NEAR (number (master, "d1Char"), 0.45, 1e-6);
        EXPECT_EQ (number (master, "f1Mode"), 2.0);
        EXPECT_EQ (number (master, "f1Slope"), 0.0);
        EXPECT_NEAR (number (master, "f1Freq"), 900.0, 1e-6);
        EXPECT_NEAR (number (master, "f1Reso"), 0.4, 1e-6);
        EXPECT_NEAR (number (master, "f1Env"), 0.6, 1e-6);
        EXPECT_NEAR (number (master, "f1Mix"), 0.7, 1e-6);

        // The stage settings now live under the ids of d1 and f1, so none of these keys may stay
        // behind beside them.
        for (const auto* stageKey : {"dsOn", "eqOn", "eqMode", "ftFreq"})
            EXPECT_FALSE (master.hasProperty (stageKey)) << stageKey;

        EXPECT_NEAR (PresetRig::linkDepth (master, 1, "d1Drive"), 0.2, 1e-6);
        EXPECT_NEAR (PresetRig::linkDepth (master, 2, "d1Tone"), 0.4, 1e-6);
        // The negative depth makes macro 3 work against the filter's mix, while the other links
        // here are positive.
        EXPECT_NEAR (PresetRig::linkDepth (master, 3, "f1Mix"), -0.3, 1e-6);
        EXPECT_NEAR (PresetRig::linkDepth (master, 4, "f1Freq"), 0.15, 1e-6);
    }

    TEST (TiltFuzzPreset, DestroyBandsTiltTheirGainsAndPushTheMids)
    {
        struct Band
        {
            // `gainAboveLowest` is measured from the band lowest in frequency, not from the
            // smallest gain, so the falling tilt gives negative numbers down to -13.
            double lo, hi, drive, gainAboveLowest;
            // Macros count from 1, so 0 means that no macro moves this band's gain.
            int gainMacro;
            double gainDepth;
        };

        // Each upper limit is the next band's lower limit, so the four bands cover 20 to 20000
        // without a gap or an overlap.
        static constexpr Band expected[] = {
            {20, 137, 16, 0, 3, 0.08},
            {137, 1499, 18, -1, 0, 0},
            {1499, 5141, 16, -7, 2, 0.08},
            {5141, 20000, 16, -13, 2, 0.08},
        };

        PresetRig rig;
        ASSERT_TRUE (rig.load ("Tilt Fuzz").isEmpty());

        const auto bands = rig.bands (destroyScene);
        // The table is indexed by band below, so both counts must agree first.
        ASSERT_EQ (bands.size(), std::size (expected));
        // Gains are compared with the first band's, so a level correction that moves all four
        // alike does not break the test.
        const auto lowestGain = number (bands[0], "gain");

        for (size_t i = 0; i < bands.size(); ++i)
        {
            const auto& band = bands[i];
            const auto& row = expected[i];
            SCOPED_TRACE (row.lo);

            // The slot must equal the position, which ties each band to its row in the table.
            EXPECT_EQ ((int) band.getProperty (EngineIds::slot), (int) i);
            EXPECT_NEAR (number (band, EngineIds::lo), row.lo, 1e-6);
            EXPECT_NEAR (number (band, EngineIds::hi), row.hi, 1e-6);
            EXPECT_NEAR (number (band, "gain") - lowestGain, row.gainAboveLowest, 1e-5);
            // This is the band's own mix. The distortion inside runs at a full `d1Mix`, checked
            // below.
            EXPECT_NEAR (number (band, "mix"), 0.6, 1e-6);

            ASSERT_FALSE (rig.chain (band).isEmpty());
            EXPECT_EQ (rig.chain (band)[0], "d1");
            EXPECT_EQ (number (band, "d1Algo"), 30.0);
            EXPECT_NEAR (number (band, "d1Drive"), row.drive, 1e-6);
            EXPECT_NEAR (number (band, "d1Mix"), 1.0, 1e-6);

            EXPECT_NEAR (PresetRig::linkDepth (band, 1, "d1Drive"), 0.15, 1e-6);
            EXPECT_NEAR (PresetRig::linkDepth (band, 1, "mix"), 0.3, 1e-6);

            // All eight macros are tried, so an unexpected gain link shows up as well. For the
            // band at 137 to 1499 `gainMacro` is 0, which matches none, and every depth must be
            // zero.
            for (int macro = 1; macro <= 8; ++macro)
                EXPECT_NEAR (PresetRig::linkDepth (band, macro, "gain"), macro == row.gainMacro ? row.gainDepth : 0.0,
                             1e-6)
                    << macro;
        }
    }
} // namespace
} // namespace kolvaray
