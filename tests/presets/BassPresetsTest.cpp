/*
 * Compares the bass factory presets with hand-written expectations. A table holds the outline of
 * each preset, and one parameterised test loads the preset into a fresh rig and checks its eye,
 * macros, bands and chains against its row. Two further tests look closely at Sub Safe Grit, which
 * splits SCENE_D into bands, and Fridge Bass, which runs it as one channel. Scene index 0 is
 * SCENE_D and 1 is SCENE_E throughout.
 */
#include "presets/PresetTestTools.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using namespace kolvaray::presettest;

// One row of expectations. destroyMaster and destroyBands exclude each other: a row either names a
// MASTER chain and leaves the bands empty, or holds nullptr and lists the bands.
struct BassShape
{
    // Serves both as the name to load and, with its spaces removed, as the test's suffix, so it
    // must match the preset exactly and be unique in the table.
    const char* name;
    float reactor;
    std::vector<const char*> macroNames;
    float destroyCore;         // SCENE_D's "core", which no revision touches
    const char* destroyMaster; // the MASTER's chain when SCENE_D is one channel, else nullptr
    // Each entry gives a band's two edges and its chain of slot ids; an empty string means a band
    // without modules.
    std::vector<BandShape> destroyBands;
    std::vector<BandShape> enhanceBands;
};

// Neighbouring bands need not touch: in SCENE_E, Tooth Fairy's first band ends at 200 and its
// second starts at 700.
const BassShape bassShapes[] = {
    {"Sub Safe Grit",
     -25.0f,
     {"GRIT", "TONE", "BODY"},
     0.5f,
     nullptr,
     {{20, 180, ""}, {180, 1200, "d1,a1"}, {1200, 20000, "d1"}},
     {{30, 120, "e1,d1"}, {120, 1500, "d1,k1"}, {1500, 12000, "e1"}}},
    {"Low Hearth",
     30.0f,
     {"DRIVE", "TONE", "BODY"},
     0.4f,
     nullptr,
     {{40, 200, "d1"}, {200, 2000, "d1"}},
     {{30, 200, "e1,d1"}, {200, 12000, "e1,d1"}}},
    {"Rust Bloom",
     -50.0f,
     {"DRIVE", "TONE", "BODY"},
     0.5f,
     nullptr,
     {{120, 800, "d1,k1"}, {800, 6000, "d1"}},
     {{35, 150, "e1,d1"}, {150, 1500, "e1,d1"}, {1500, 12000, "e1"}}},
    {"Tooth Fairy",
     -40.0f,
     {"BITE", "TONE"},
     0.5f,
     nullptr,
     {{700, 2500, "d1"}, {2500, 9000, "d1"}},
     {{40, 200, "e1,d1"}, {700, 2500, "e1,d1"}}},
    {"Sub Grind",
     -40.0f,
     {"DRIVE", "SUB", "TONE"},
     0.3f,
     nullptr,
     {{35, 120, "d1"}, {120, 600, "d1"}, {600, 3000, "d1"}, {3000, 20000, ""}},
     {{30, 120, "e1,d1"}, {120, 800, "d1"}, {800, 8000, "e1"}}},
    {"Fridge Bass",
     -30.0f,
     {"DRIVE", "TONE", "BODY"},
     0.6f,
     "d1,a1",
     {},
     {{30, 160, "e1,d1"}, {160, 12000, "e1,d1,a1"}}},
    {"Fuzz Bass",
     -45.0f,
     {"FUZZ", "TONE", "BODY"},
     0.4f,
     nullptr,
     {{150, 900, "d1"}, {900, 8000, "d1"}},
     {{30, 150, "e1,d1"}, {150, 2000, "d1"}, {2000, 14000, "e1"}}},
    {"Octave Ghost",
     -50.0f,
     {"DRIVE", "OCTAVE", "BODY"},
     0.4f,
     nullptr,
     {{100, 400, "d1"}, {400, 4000, "d1"}},
     {{30, 160, "e1,d1"}, {160, 2500, "e1,d1"}}},
    {"Pluck Warm",
     35.0f,
     {"DRIVE", "BITE", "BODY"},
     0.4f,
     nullptr,
     {{80, 500, "d1"}, {500, 5000, "d1,k1"}},
     {{30, 200, "e1,d1"}, {200, 12000, "e1,d1,k1"}}},
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the same namespace
// as BassShape. Without it, a failing case would be reported as raw bytes rather than by preset
// name.
void PrintTo (const BassShape& shape, std::ostream* os)
{
    *os << shape.name;
}

class BassPresetShape : public ::testing::TestWithParam<BassShape>
{
};

TEST_P (BassPresetShape, LoadsCleanWithItsEyeMacrosBandsAndUpgradedChains)
{
    const auto& shape = GetParam();
    PresetRig rig;

    EXPECT_TRUE (rig.load (shape.name).isEmpty());
    EXPECT_FLOAT_EQ (rig.plain ("reactor"), shape.reactor);
    // A missing property would read as 0, so its presence is asserted first to tell an absent core
    // from a wrong one.
    ASSERT_TRUE (rig.scene (0).hasProperty ("core"));
    // Narrowing to float lets a stored double such as 0.4 meet the table's 0.4f.
    EXPECT_FLOAT_EQ ((float) (double) rig.scene (0).getProperty ("core"), shape.destroyCore);

    expectMacroNames (rig, shape.macroNames.data(), shape.macroNames.size());

    // The nullptr test picks the layout. A single-channel scene must have its modules on the
    // MASTER and multi off; a split scene must have multi on and an empty MASTER chain.
    if (shape.destroyMaster != nullptr)
    {
        // The fallback is false, so a scene without the property passes here as single-channel but
        // fails the split case below.
        EXPECT_FALSE ((bool) rig.scene (0).getProperty ("multi", false));
        expectUpgradedChain (rig.chain (rig.master (0)), shape.destroyMaster);
    }
    else
    {
        EXPECT_TRUE ((bool) rig.scene (0).getProperty ("multi", false));
        EXPECT_TRUE (rig.chain (rig.master (0)).isEmpty());
    }

    {
        // The braces end each trace with its scene, so a failure in SCENE_E is not labelled
        // SCENE_D as well.
        SCOPED_TRACE ("SCENE_D");
        expectBands (rig, 0, shape.destroyBands);
    }
    {
        SCOPED_TRACE ("SCENE_E");
        // No row has a single-channel SCENE_E, so multi is required without a branch.
        EXPECT_TRUE ((bool) rig.scene (1).getProperty ("multi", false));
        expectBands (rig, 1, shape.enhanceBands);
    }
}

INSTANTIATE_TEST_SUITE_P (BassPresets, BassPresetShape, ::testing::ValuesIn (bassShapes),
                          [] (const auto& info)
                          { return juce::String (info.param.name).removeCharacters (" ").toStdString(); });

// Sub Safe Grit keeps its sub band free of distortion 13 dB above the top band; both share the scene's
// later offsets, so the difference is what the build wrote.
TEST (BassPresets, SubSafeGritWritesItsStagesAndLinks)
{
    PresetRig rig;
    ASSERT_TRUE (rig.load ("Sub Safe Grit").isEmpty());

    const auto destroy = rig.bands (0);
    // Asserted rather than expected because the indexing below would read past the end of a
    // shorter vector.
    ASSERT_EQ (destroy.size(), 3u);
    EXPECT_NEAR ((double) destroy[0].getProperty ("gain") - (double) destroy[2].getProperty ("gain"), 13.0, 1.0e-5);

    // MID SCREAMER is algorithm 7, "4x10 BASS + HORN" cabinet 30, BASS STACK amp model 14.
    expectValues (destroy[1], {{"d1Algo", 7},
                               {"d1Drive", 16},
                               {"d1Mix", 0.8f},
                               {"d1Char", 0.55f},
                               {"a1Type", 30},
                               {"a1Model", 14},
                               {"a1Char", 0.5f},
                               {"a1Gain", 4},
                               {"a1Mix", 1},
                               {"a1CabOld", 1}});
    // The leading number follows the macro order in the table row: 1 is GRIT, 2 TONE and 3 BODY.
    // One macro can have several targets, as BODY does here with the amp's bass and the band's own
    // gain.
    expectLinks (destroy[1], {{1, "d1Drive", 0.2f}, {2, "a1Treble", 0.3f}, {3, "a1Bass", 0.812f}, {3, "gain", 0.125f}});

    expectValues (destroy[2], {{"d1Algo", 11}, {"d1Drive", 14}, {"d1Mix", 0.5f}});
    // GRIT drives this band's distortion by the same amount as the middle band's, while TONE acts
    // on the band gain because there is no amp here.
    expectLinks (destroy[2], {{1, "d1Drive", 0.2f}, {2, "gain", 0.08f}});

    const auto enhance = rig.bands (1);
    ASSERT_EQ (enhance.size(), 3u);

    // Property names start with the slot id, so e1eq1f belongs to slot e1 and d1Algo to slot d1 of
    // the same band.
    expectValues (enhance[0], {{"d1Algo", 6}, {"d1Drive", 5}, {"e1eq1f", 70}, {"e1eq1g", 2.5f}, {"e1eq1q", 0.7f}});
    expectLinks (enhance[0], {{3, "e1eq1g", 0.8f}});

    expectValues (enhance[1], {{"d1Algo", 5},
                               {"d1Drive", 4},
                               {"d1Char", 0.4f},
                               {"k1Thr", -20},
                               {"k1Ratio", 3},
                               {"k1Depth", 0.4f},
                               {"k1Atk", 10},
                               {"k1Rel", 150}});
    expectLinks (enhance[1], {{1, "d1Drive", 0.26f}});

    // Tests for absence rather than a value, since this band's chain is e1 alone and no distortion
    // setting may be left on it.
    EXPECT_FALSE (enhance[2].hasProperty ("d1Algo"));
    expectValues (enhance[2], {{"e1eq6f", 4000}, {"e1eq6g", 3}, {"e1eq6q", 0.7f}});
    expectLinks (enhance[2], {{2, "e1eq6g", 0.2f}});
}

// Fridge Bass drives the SCENE_D MASTER alone, and its upper SCENE_E band writes the amp before the
// distortion: the chain still follows the older stage order.
TEST (BassPresets, FridgeBassDrivesTheMasterAndOrdersItsBandByStage)
{
    PresetRig rig;
    ASSERT_TRUE (rig.load ("Fridge Bass").isEmpty());

    // With one channel there are no bands to inspect, so the values and links are read from the
    // MASTER instead.
    EXPECT_TRUE (rig.bands (0).empty());
    const auto master = rig.master (0);

    // "8x10 FRIDGE" is cabinet 6, BASS TUBE amp model 8.
    expectValues (master, {{"d1Algo", 0},
                           {"d1Drive", 12},
                           {"d1Mix", 0.7f},
                           {"d1Bias", 0.6f},
                           {"a1Type", 6},
                           {"a1Model", 8},
                           {"a1Gain", 5},
                           {"a1Bass", 2},
                           {"a1Mix", 0.9f},
                           {"a1CabOld", 1}});
    expectLinks (
        master,
        {{1, "d1Drive", 0.15f}, {1, "a1Gain", 0.2f}, {2, "d1Tone", 0.5f}, {2, "a1Treble", 0.5f}, {3, "a1Bass", 0.3f}});

    const auto enhance = rig.bands (1);
    ASSERT_EQ (enhance.size(), 2u);
    // Comparing the joined string pins the order as well as the members; a1,d1,e1 would fail.
    EXPECT_EQ (rig.chain (enhance[1]).joinIntoString (","), "e1,d1,a1");

    // "1x15 BASS" is cabinet 25; the high shelf is written flat.
    expectValues (enhance[1], {{"a1Type", 25},
                               {"a1Gain", 3},
                               {"a1Bass", 1},
                               {"a1Treble", 1},
                               {"a1Mix", 0.5f},
                               {"d1Algo", 5},
                               {"d1Drive", 3},
                               {"e1eq6f", 6000},
                               {"e1eq6g", 0},
                               {"e1eq6q", 0.7f}});
    // The shelf gain is 0 yet linked to macro 2, TONE, so both the flat starting value and the
    // link have to be checked.
    expectLinks (enhance[1], {{1, "a1Gain", 0.2f}, {2, "a1Treble", 0.3f}, {2, "e1eq6g", 0.25f}});

    // The lower band holds no amp, so macro 1 reaches its distortion drive here, while in the
    // upper band it reaches the amp gain.
    expectValues (enhance[0], {{"d1Algo", 0}, {"d1Drive", 5}, {"e1eq1f", 80}, {"e1eq1g", 2.5f}});
    expectLinks (enhance[0], {{1, "d1Drive", 0.2f}, {3, "e1eq1g", 0.2f}});
}

} // namespace
