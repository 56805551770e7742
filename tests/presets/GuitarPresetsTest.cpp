/*
 * Checks the guitar presets in two ways. A table-driven test loads nine of them one after another
 * and compares the eye, the global mix, two macro names and the band count of each scene. Two
 * further tests open one preset each and follow its recipe into the loaded tree: the module chain,
 * the values written under module ids and the macro links aimed at them. Scene 0 is the DESTROY
 * side and scene 1 the ENHANCE side throughout.
 */
#include "presets/PresetTestTools.h"
#include "presets/PresetVocabulary.h"

#include <gtest/gtest.h>

namespace
{

using namespace kolvaray::presettest;
namespace presets = kolvaray::presets;

// Macro 1 differs between presets and so has a field, while macro 3 is BODY in all of them and is
// checked as a constant. The band counts are size_t to compare directly with the size of the band
// list.
struct GuitarRow
{
    const char* name;
    float reactor;
    float mix;
    const char* driveMacro;
    size_t destroyBands;
    size_t enhanceBands;
};

constexpr GuitarRow guitarRows[] = {
    {"Amp In A Box", -25.0f, 100.0f, "DRIVE", 0, 3},  {"Open Back Chime", 25.0f, 100.0f, "DRIVE", 0, 2},
    {"Fuzz Wall", -50.0f, 85.0f, "FUZZ", 2, 2},       {"Brit Crunch", -20.0f, 100.0f, "DRIVE", 0, 3},
    {"Tweed Break", -20.0f, 100.0f, "DRIVE", 0, 2},   {"Wall Of Stacks", -60.0f, 90.0f, "GRIT", 0, 3},
    {"Spring Surf", 25.0f, 100.0f, "DRIVE", 0, 2},    {"Pedal Stack", -40.0f, 100.0f, "DRIVE", 3, 3},
    {"Acoustic Bloom", 35.0f, 100.0f, "DRIVE", 2, 3},
};

} // namespace

// Each preset loads cleanly, sets its eye and global mix, and splits exactly the scenes its recipe splits;
// a scene built on its MASTER alone must not switch to bands.
TEST (GuitarPresets, EachLoadsCleanlyWithItsEyeMixAndBandSplit)
{
    // One rig serves all rows, so each load must also clear what the one before it left. Fuzz Wall
    // gives scene 0 two bands and Brit Crunch, loaded next, must bring it back to none with multi
    // off.
    PresetRig rig;

    for (const auto& row : guitarRows)
    {
        SCOPED_TRACE (row.name);
        // Joining the messages rather than testing for an empty list makes a failure print what
        // the load complained about.
        EXPECT_EQ (rig.load (row.name).joinIntoString ("|"), juce::String());

        EXPECT_FLOAT_EQ (rig.plain ("reactor"), row.reactor);
        EXPECT_FLOAT_EQ (rig.plain ("mix"), row.mix);
        EXPECT_EQ (rig.macroName (1), juce::String (row.driveMacro));
        EXPECT_EQ (rig.macroName (3), juce::String ("BODY"));

        expectBandsInOlderLayout (rig);

        EXPECT_EQ (rig.bands (0).size(), row.destroyBands);
        EXPECT_EQ (rig.bands (1).size(), row.enhanceBands);
        // A missing multi property counts as false, so a scene that was never split passes either
        // way. Amp In A Box has 0 DESTROY bands and expects false, Pedal Stack has 3 and expects
        // true.
        EXPECT_EQ ((bool) rig.scene (0).getProperty ("multi", false), row.destroyBands > 0);
        // No comparison with the row is needed, since each row has at least two ENHANCE bands.
        EXPECT_TRUE ((bool) rig.scene (1).getProperty ("multi", false));
    }
}

// The DESTROY MASTER's stages become a DISTORT and an AMP with the recipe's values, and its links follow
// them; SCENE_E's bands keep the older default chain, so the low band gets its EQ and DISTORT and the top
// band, which writes no distortion value, still gets a DISTORT (at its defaults) before the AMP.
TEST (GuitarPresets, SpringSurfBecomesModulesWithTheRecipesValuesAndLinks)
{
    PresetRig rig;
    ASSERT_TRUE (rig.load ("Spring Surf").isEmpty());

    EXPECT_EQ (rig.macroName (2), juce::String ("TONE"));
    EXPECT_EQ (rig.macroName (4), juce::String ("SPACE"));
    EXPECT_FLOAT_EQ ((float) (double) rig.scene (0).getProperty ("core"), 0.5f);

    const auto master = rig.master (0);
    EXPECT_EQ (rig.chainText (master), juce::String ("d1,a1"));
    // Algorithms and cabinets are looked up by name, so the expected values follow the vocabulary
    // if its numbering changes.
    expectValues (master, {{"d1Algo", (float) presets::distAlgorithmByName ("PENTODE PUSH")},
                           {"d1Drive", 14.0f},
                           {"d1Mix", 0.7f},
                           {"d1Char", 0.6f},
                           {"a1Type", (float) presets::cabinetByName ("SPRING TANK")},
                           {"a1Gain", 8.0f},
                           {"a1Treble", 1.0f},
                           {"a1Mix", 0.7f},
                           {"a1CabOld", 1.0f}});
    // Macro 1 raises the drive and lowers the output with it: -0.08 is a quarter of 0.32 with the
    // sign turned. The Pedal Stack bands show the same ratio, -0.065 to 0.26.
    expectLinks (master, {{1, "d1Drive", 0.32f},
                          {1, "d1Out", -0.08f},
                          {1, "a1Gain", 0.24f},
                          {2, "a1Treble", 0.32f},
                          {3, "a1Bass", 0.455f},
                          {4, "a1Mix", 0.3f}});

    const auto bands = rig.bands (1);
    // Fatal, because the lines below index both bands and would read past the end of a shorter
    // list.
    ASSERT_EQ (bands.size(), 2u);

    expectValues (bands[0], {{"lo", 80.0f}, {"hi", 500.0f}});
    EXPECT_EQ (rig.chainText (bands[0]), juce::String ("e1,d1"));
    expectValues (bands[0], {{"e1eq1f", 180.0f},
                             {"e1eq1g", 1.5f},
                             {"e1eq1q", 0.7f},
                             {"d1Algo", (float) presets::distAlgorithmByName ("TRIODE WARM")},
                             {"d1Drive", 4.0f},
                             {"d1Mix", 0.5f},
                             {"d1Char", 0.4f}});
    expectLinks (bands[0], {{1, "d1Drive", 0.26f}, {3, "e1eq1g", 0.3f}});

    expectValues (bands[1], {{"lo", 500.0f}, {"hi", 16000.0f}});
    EXPECT_EQ (rig.chainText (bands[1]), juce::String ("e1,d1,a1"));
    // The DISTORT is in the chain, yet its drive must not be stored: writing a value here would
    // replace the default that an absent property stands for.
    EXPECT_FALSE (bands[1].hasProperty ("d1Drive"));
    expectValues (bands[1], {{"e1eq6f", 9000.0f},
                             {"e1eq6g", 3.0f},
                             {"a1Type", (float) presets::cabinetByName ("SPRING TANK")},
                             {"a1Gain", 4.0f},
                             {"a1Treble", 1.5f},
                             {"a1Mix", 0.5f},
                             {"a1CabOld", 1.0f}});
    expectLinks (bands[1], {{1, "a1Gain", 0.26f}, {2, "e1eq6g", 0.2f}, {4, "a1Mix", 0.4f}});
}

// The pedal chain lives in three DESTROY bands, each with its own drive and tone; SCENE_E's top band has
// its distortion switched off, so only its high shelf remains.
TEST (GuitarPresets, PedalStackSplitsItsDriveOverThreeBands)
{
    PresetRig rig;
    ASSERT_TRUE (rig.load ("Pedal Stack").isEmpty());

    const auto destroy = rig.bands (0);
    ASSERT_EQ (destroy.size(), 3u);

    EXPECT_EQ (rig.chainText (destroy[0]), juce::String ("d1"));
    // The bands adjoin: this one ends at 600, where the next begins, and that one ends at 3000,
    // where the top band begins. Moving an edge means changing it in both neighbours.
    expectValues (destroy[0], {{"lo", 80.0f},
                               {"hi", 600.0f},
                               {"d1Algo", (float) presets::distAlgorithmByName ("MID SCREAMER")},
                               {"d1Drive", 26.4f},
                               {"d1Mix", 0.7f}});
    expectLinks (destroy[0], {{1, "d1Drive", 0.26f}, {1, "d1Out", -0.065f}, {3, "gain", 0.08f}});

    expectValues (destroy[1], {{"lo", 600.0f},
                               {"hi", 3000.0f},
                               {"d1Algo", (float) presets::distAlgorithmByName ("SILICON SQUARE")},
                               {"d1Drive", 26.4f},
                               {"d1Mix", 0.5f},
                               {"d1Tone", -0.2f}});
    expectLinks (destroy[1], {{1, "d1Drive", 0.26f}, {1, "d1Out", -0.065f}});

    expectValues (destroy[2], {{"lo", 3000.0f},
                               {"hi", 10000.0f},
                               {"d1Algo", (float) presets::distAlgorithmByName ("OP-AMP CLIP")},
                               {"d1Drive", 17.6f},
                               {"d1Mix", 0.3f},
                               {"d1Tone", -0.4f}});
    // Here macro 2 reaches two targets, the tone inside the module and the band's own gain. The
    // latter has no module prefix because it belongs to the band and not to its chain.
    expectLinks (destroy[2], {{1, "d1Drive", 0.26f}, {1, "d1Out", -0.065f}, {2, "d1Tone", 0.4f}, {2, "gain", 0.08f}});

    const auto enhance = rig.bands (1);
    ASSERT_EQ (enhance.size(), 3u);
    expectValues (enhance[2], {{"lo", 3000.0f}, {"hi", 12000.0f}, {"e1eq6f", 8000.0f}, {"e1eq6g", 2.5f}});
    EXPECT_EQ (rig.chainText (enhance[2]), juce::String ("e1"));
    expectLinks (enhance[2], {{2, "e1eq6g", 0.32f}});
    EXPECT_FLOAT_EQ ((float) (double) rig.scene (1).getProperty ("core"), 0.8f);
}
