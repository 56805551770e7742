/*
 * Loads the synth and keys presets and compares them with their expected settings. A table-driven
 * test covers what all rows have in common, namely eye, global mix, two macro names and the number
 * of bands per scene. Two further tests take one preset each and follow its chains, parameter
 * values and macro links through the bands or the MASTER. Scene 0 is the DESTROY side and scene 1
 * the enhancing side throughout.
 */
#include "presets/PresetTestTools.h"
#include "presets/PresetVocabulary.h"

#include <gtest/gtest.h>

namespace
{

using namespace kolvaray::presettest;
namespace presets = kolvaray::presets;

// One preset's expectations. The drive macro is the name of macro 1, and a band count of 0 says
// that the scene must not be split.
struct SynthRow
{
    const char* name;
    float reactor;
    float mix;
    const char* driveMacro;
    size_t destroyBands;
    size_t enhanceBands;
};

constexpr SynthRow synthRows[] = {
    {"Pad Smear", -40.0f, 100.0f, "FOLD", 3, 3},   {"Saw Teeth", -25.0f, 100.0f, "BITE", 2, 2},
    {"Acid Drive", -30.0f, 100.0f, "DRIVE", 0, 3}, {"Glass Fold", -15.0f, 100.0f, "FOLD", 0, 3},
    {"Organ Grit", -30.0f, 100.0f, "GRIT", 0, 3},  {"Lead Bite", -20.0f, 100.0f, "DRIVE", 2, 3},
    {"Super Pad", 50.0f, 100.0f, "FOLD", 0, 2},    {"Digital Lava", -80.0f, 70.0f, "CRUSH", 2, 3},
};

} // namespace

// Each preset loads cleanly, sets its eye and global mix, and splits exactly the scenes its recipe splits;
// a scene built on its MASTER alone must not switch to bands.
TEST (SynthKeysPresets, EachLoadsCleanlyWithItsEyeMixAndBandSplit)
{
    // One rig takes the presets in turn, so each load also has to clear what the one before left:
    // "Saw Teeth" splits scene 0 into two bands, and "Acid Drive" right after it must show none.
    PresetRig rig;

    for (const auto& row : synthRows)
    {
        SCOPED_TRACE (row.name);
        // The messages are joined into one text so that a failure prints what the load complained
        // about, not just that it did.
        EXPECT_EQ (rig.load (row.name).joinIntoString ("|"), juce::String());

        EXPECT_FLOAT_EQ (rig.plain ("reactor"), row.reactor);
        EXPECT_FLOAT_EQ (rig.plain ("mix"), row.mix);
        EXPECT_EQ (rig.macroName (1), juce::String (row.driveMacro));
        EXPECT_EQ (rig.macroName (3), juce::String ("BODY"));

        expectBandsInOlderLayout (rig);

        EXPECT_EQ (rig.bands (0).size(), row.destroyBands);
        EXPECT_EQ (rig.bands (1).size(), row.enhanceBands);
        // The expected flag follows from the count: 3 bands ask for true, 0 for false. A scene
        // without the property reads as not split through the default. Scene 1 needs no such case,
        // since each row gives it at least two bands.
        EXPECT_EQ ((bool) rig.scene (0).getProperty ("multi", false), row.destroyBands > 0);
        EXPECT_TRUE ((bool) rig.scene (1).getProperty ("multi", false));
    }
}

// The two DESTROY bands carry their own drives, the upper one with a bell that macro 2 raises and a tone
// on macro 4; on SCENE_E the top band's distortion is switched off, leaving only its high shelf.
TEST (SynthKeysPresets, LeadBiteKeepsEachBandsStagesAndLinks)
{
    PresetRig rig;
    ASSERT_TRUE (rig.load ("Lead Bite").isEmpty());

    EXPECT_EQ (rig.macroName (2), juce::String ("BITE"));
    EXPECT_EQ (rig.macroName (4), juce::String ("AIR"));
    EXPECT_FLOAT_EQ ((float) (double) rig.scene (0).getProperty ("core"), 0.5f);

    const auto destroy = rig.bands (0);
    // Fatal because the checks below index both bands.
    ASSERT_EQ (destroy.size(), 2u);

    EXPECT_EQ (rig.chainText (destroy[0]), juce::String ("d1"));
    // Algorithms are looked up by name, so these expectations do not depend on where an algorithm
    // stands in the list. The two bands meet at 1500, the high edge here and the low edge of the
    // next one.
    expectValues (destroy[0], {{"lo", 200.0f},
                               {"hi", 1500.0f},
                               {"d1Algo", (float) presets::distAlgorithmByName ("PENTODE PUSH")},
                               {"d1Drive", 12.0f},
                               {"d1Mix", 0.6f},
                               {"d1Char", 0.5f}});
    expectLinks (destroy[0], {{1, "d1Drive", 0.2f}, {1, "d1Out", -0.05f}, {3, "gain", 0.104f}});

    EXPECT_EQ (rig.chainText (destroy[1]), juce::String ("e1,d1"));
    expectValues (destroy[1], {{"lo", 1500.0f},
                               {"hi", 8000.0f},
                               {"e1eq4f", 2500.0f},
                               {"e1eq4g", 3.0f},
                               {"e1eq4q", 1.0f},
                               {"d1Algo", (float) presets::distAlgorithmByName ("OP-AMP CLIP")},
                               {"d1Drive", 14.0f},
                               {"d1Mix", 0.5f}});
    // Unlike the band below it, this one expects no macro 3 link on its gain; macros 2 and 4 act
    // on its bell and its tone instead.
    expectLinks (destroy[1], {{1, "d1Drive", 0.2f}, {1, "d1Out", -0.05f}, {2, "e1eq4g", 0.2f}, {4, "d1Tone", 0.6f}});

    const auto enhance = rig.bands (1);
    ASSERT_EQ (enhance.size(), 3u);

    EXPECT_EQ (rig.chainText (enhance[0]), juce::String ("e1,d1"));
    expectValues (enhance[0], {{"lo", 60.0f},
                               {"hi", 400.0f},
                               {"e1eq1f", 150.0f},
                               {"e1eq1g", 1.5f},
                               {"d1Algo", (float) presets::distAlgorithmByName ("TRANSFORMER IRON")},
                               {"d1Drive", 8.0f}});
    // Macro 3 works here through the gain of the first EQ band, which starts at 1.5, and not
    // through the gain of the channel.
    expectLinks (enhance[0], {{1, "d1Drive", 0.2f}, {3, "e1eq1g", 0.2f}});

    EXPECT_EQ (rig.chainText (enhance[1]), juce::String ("e1,d1"));
    expectValues (enhance[1], {{"e1eq4f", 2800.0f}, {"e1eq4g", 2.0f}, {"d1Drive", 10.0f}, {"d1Char", 0.4f}});
    expectLinks (enhance[1], {{1, "d1Drive", 0.2f}, {2, "e1eq4g", 0.2f}});

    // The chain text names the EQ alone, which is how the switched-off distortion shows, and the
    // one link expected below belongs to that EQ.
    EXPECT_EQ (rig.chainText (enhance[2]), juce::String ("e1"));
    expectValues (enhance[2], {{"lo", 6000.0f}, {"hi", 20000.0f}, {"e1eq6f", 10000.0f}, {"e1eq6g", 2.5f}});
    expectLinks (enhance[2], {{4, "e1eq6g", 0.2f}});
}

// The recipe names a SPREADER "s1" in "order" after the older stages: the upgrade puts the modules made from
// those stages first and keeps "s1" with its values behind them, on the MASTER and on the band alike.
TEST (SynthKeysPresets, SuperPadKeepsItsSpreaderBehindTheUpgradedStages)
{
    PresetRig rig;
    ASSERT_TRUE (rig.load ("Super Pad").isEmpty());

    const auto master = rig.master (0);
    // Only the first three slots are compared, so modules behind the spreader do not fail this
    // check, while one placed among the three does.
    EXPECT_EQ (rig.leadingSlots (master, 3), juce::String ("d1,o1,s1"));
    expectValues (master, {{"d1Algo", (float) presets::distAlgorithmByName ("CASCADE FOLD")},
                           {"d1Drive", 12.0f},
                           {"d1Mix", 0.6f},
                           {"o1Depth", 0.5f},
                           {"o1Mix", 1.0f},
                           {"o1Atk", 10.0f},
                           {"o1Rel", 150.0f},
                           {"o1V8", 1.0f},
                           {"s1Delay", 24.0f},
                           {"s1Width", 1.0f},
                           {"s1LowMono", 150.0f},
                           {"s1Mix", 1.0f}});
    // Macro 1 moves four parameters of the same distortion: drive, mix and character go up while
    // the output goes down a little.
    expectLinks (master, {{1, "d1Drive", 0.2f},
                          {1, "d1Mix", 0.2f},
                          {1, "d1Char", 0.3f},
                          {1, "d1Out", -0.05f},
                          {2, "d1Tone", 0.4f},
                          {3, "d1Bias", 0.3f}});

    const auto enhance = rig.bands (1);
    ASSERT_EQ (enhance.size(), 2u);

    EXPECT_EQ (rig.chainText (enhance[0]), juce::String ("e1,d1"));
    // The EQ gain is expected at exactly 0 while its frequency is still checked, so the band must
    // be set up even though it neither lifts nor cuts.
    expectValues (enhance[0], {{"e1eq1f", 160.0f}, {"e1eq1g", 0.0f}, {"d1Drive", 4.0f}});

    EXPECT_EQ (rig.chainText (enhance[1]), juce::String ("e1,d1,s1"));
    // The spreader's delay and low mono values differ from those on the MASTER, 16 against 24 and
    // 120 against 150, so values taken from the wrong channel would be noticed.
    expectValues (enhance[1], {{"lo", 400.0f},
                               {"hi", 20000.0f},
                               {"e1eq6f", 9000.0f},
                               {"e1eq6g", 7.0f},
                               {"e1eq6q", 0.6f},
                               {"d1Algo", (float) presets::distAlgorithmByName ("CHEBYSHEV")},
                               {"d1Drive", 8.0f},
                               {"s1Delay", 16.0f},
                               {"s1Width", 1.0f},
                               {"s1LowMono", 120.0f},
                               {"s1Mix", 1.0f}});
    expectLinks (enhance[1], {{1, "d1Drive", 0.2f}, {2, "e1eq6g", 0.195f}});
}
