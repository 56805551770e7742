/*
 * Loads the sound design presets through a PresetRig and compares the resulting state with tables
 * written out by hand. A parameterized test hands each listed preset to one broad layout check,
 * while two plain tests follow a single preset down to its parameter values and macro links. Each
 * test builds its own rig, and the detailed ones assert the load first because the channels they
 * read come from the loaded state.
 */
#include "presets/PresetTestTools.h"

#include <gtest/gtest.h>

namespace kolvaray
{
namespace
{
    using namespace presettest;

    class SoundDesignPresetTest : public ::testing::TestWithParam<PresetLayout>
    {
    };

    TEST_P (SoundDesignPresetTest, LoadsCleanlyOnTheDestroySideWithItsMacrosAndBands)
    {
        PresetRig rig;
        expectPresetLayout (rig, GetParam());
    }

    // GoogleTest allows only letters, digits and underscores in the name suffix and needs it to be
    // unique, so the lambda drops the spaces: "Black Hole" runs as "BlackHole". A preset that
    // names three macros fills the fourth place with nullptr.
    INSTANTIATE_TEST_SUITE_P (
        AllSix, SoundDesignPresetTest,
        ::testing::Values (
            PresetLayout{"Everything Burns",
                         {"DRIVE", "AIR", "BODY", "BITE"},
                         -100,
                         100,
                         "30-150,150-800,800-4000,4000-18000",
                         "30-150,150-800,800-4000,4000-18000"},
            PresetLayout{"Broken Glass",
                         {"FOLD", "AIR", "BODY", nullptr},
                         -50,
                         100,
                         "100-2000,2000-18000",
                         "60-300,300-5000,5000-20000"},
            PresetLayout{"Black Hole", {"DRIVE", "TONE", "SUB", nullptr}, -60, 70, "", "30-160,160-3000,3000-16000"},
            PresetLayout{"Rattle Box",
                         {"DRIVE", "AIR", "BODY", nullptr},
                         -40,
                         100,
                         "60-500,500-6000",
                         "30-160,160-3000,3000-16000"},
            PresetLayout{"Chaos Garden",
                         {"DRIVE", "TONE", "BODY", nullptr},
                         -55,
                         100,
                         "40-180,180-2000,2000-9000",
                         "40-180,180-2000,2000-9000"},
            PresetLayout{"Dial Tone", {"FOLD", "AIR", "BODY", nullptr}, -30, 100, "", "60-300,300-5000,5000-18000"}),
        [] (const auto& info) { return juce::String (info.param.name).removeCharacters (" ").toStdString(); });

    // Rows are filled by position, so the order of the fields matters: {24, 14, 0.6f, 0.5f, 0, -4}
    // reads as algorithm 24, drive 14, mix 0.6, character 0.5, tone 0 and output -4.
    struct BurningBand
    {
        int algorithm;
        float drive, mix, character, tone, out;
        int gainMacro; // 0: the band's gain has no link
    };

    // Every DESTROY band of "Everything Burns" is one DISTORT that macro 1 pushes while pulling its output
    // down; no revision of this preset adds to these bands or scales their links.
    TEST (SoundDesignPresets, EverythingBurnsDrivesEveryDestroyBand)
    {
        PresetRig rig;
        ASSERT_TRUE (rig.load ("Everything Burns").isEmpty());

        static constexpr BurningBand cases[] = {
            {24, 14, 0.6f, 0.5f, 0, -4},
            {10, 16, 0.7f, 0.5f, 0, -4},
            {14, 12, 0.6f, 0.5f, -0.2f, -3},
            {19, 8, 0.35f, 0.4f, -0.3f, -3},
        };

        const auto bands = rig.bands (destroyScene);
        // Fatal on purpose: the loop uses one index for both lists and the checks after it read
        // bands[0] to bands[3], so a wrong count has to end the test here.
        ASSERT_EQ (bands.size(), std::size (cases));

        for (size_t i = 0; i < bands.size(); ++i)
        {
            SCOPED_TRACE (i);
            const auto& c = cases[i];
            const auto& band = bands[i];

            EXPECT_EQ (rig.chainText (band), "d1");
            // The algorithm is an int known only at run time, and brace initialization refuses to
            // narrow it implicitly, hence the cast.
            expectValues (band, {{"d1Algo", (float) c.algorithm},
                                 {"d1Drive", c.drive},
                                 {"d1Mix", c.mix},
                                 {"d1Char", c.character},
                                 {"d1Tone", c.tone},
                                 {"d1Out", c.out}});
            expectLinks (band, {{1, "d1Drive", 0.15f}, {1, "d1Out", -0.05f}});
        }

        expectLinks (bands[0], {{3, "gain", 0.08f}});
        expectLinks (bands[2], {{4, "gain", 0.08f}});
        expectLinks (bands[3], {{2, "d1Tone", 0.4f}, {2, "gain", 0.08f}});
        // The exact counts make an unexpected extra link fail. The loop accounts for two links in
        // every band; the last band adds two on macro 2, which gives 4, and the second adds none
        // and stays at 2.
        EXPECT_EQ (linkCount (bands[0]), 3);
        EXPECT_EQ (linkCount (bands[1]), 2);
        EXPECT_EQ (linkCount (bands[2]), 3);
        EXPECT_EQ (linkCount (bands[3]), 4);
    }

    // The FILTER pair written by id follows the older fold and amp and keeps its cut-offs at every eye
    // position; only macros move them. The default MIDS knob appends its EQ after the four.
    TEST (SoundDesignPresets, DialToneFiltersStayPutAcrossTheEye)
    {
        PresetRig rig;
        ASSERT_TRUE (rig.load ("Dial Tone").isEmpty());

        const auto master = rig.master (destroyScene);
        const auto chain = rig.chain (master);
        // The next line copies four strings from a raw pointer, so a shorter chain must stop the
        // test before it reads past the end. Comparing just those four leaves room for modules
        // behind them.
        ASSERT_GE (chain.size(), 4);
        EXPECT_EQ (juce::StringArray (chain.begin(), 4).joinIntoString (","), "d1,a1,f1,f2");

        expectValues (master, {{"d1Algo", 16},
                               {"d1Drive", 12},
                               {"d1Char", 0.6f},
                               {"a1Type", 8},
                               {"a1Model", 11},
                               {"a1Char", 0.5f},
                               {"a1Mix", 0.9f},
                               {"a1CabOld", 1},
                               {"f1Mode", 1},
                               {"f1Slope", 1},
                               {"f1Freq", 400},
                               {"f2Mode", 0},
                               {"f2Slope", 1},
                               {"f2Freq", 3200},
                               {"f1Freq_f", 0},
                               {"f2Freq_f", 0}});
        // Macro 3 lowers the f1 cut-off while macro 2 raises the f2 cut-off, so turning both up
        // widens the band between 400 and 3200 from either side.
        expectLinks (master, {{1, "d1Drive", 0.2f},
                              {1, "d1Out", -0.05f},
                              {2, "a1Treble", 0.3f},
                              {2, "d1Tone", 0.4f},
                              {3, "a1Bass", 0.625f},
                              {3, "d1Bias", 0.24f},
                              {3, "f1Freq", -0.2f},
                              {2, "f2Freq", 0.2f}});
    }

} // namespace
} // namespace kolvaray
