/*
 * Compares the vocal presets with a table of expected shapes and then looks closer at five of
 * them. The parameterized test loads one shape per run and checks eye, mix, core setting, macro
 * names, and the chain or bands of both scenes. The plain tests cover what the table leaves out:
 * filter cutoffs and whether they follow the eye, module values, link amounts, and a load that
 * keeps the globals. Scene 0 is SCENE_D and scene 1 is SCENE_E.
 */
#include "presets/PresetTestTools.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using namespace kolvaray::presettest;

// One preset's expected shape. SCENE_D is described in one of two ways: either destroyMaster names
// a chain and destroyBands is empty, or destroyMaster is nullptr and destroyBands lists the split.
// The test picks its branch by the pointer alone, so a new row must keep the two in step.
struct VocalShape
{
    const char* name;
    float reactor;
    float mix;
    std::vector<const char*> macroNames;
    const char* destroyCoreKey; // SCENE_D's one core setting, which no revision touches
    float destroyCore;
    const char* destroyMaster; // the MASTER's chain when SCENE_D is one channel, else nullptr
    std::vector<BandShape> destroyBands;
    std::vector<BandShape> enhanceBands;
};

// The vectors inside the rows keep this table from being constexpr. A band reads as low edge, high
// edge and chain, and within a row each band starts where the one before it ends, as in 100 to
// 600, 600 to 6000 and 6000 to 20000.
const VocalShape vocalShapes[] = {
    {"Vocal Halo",
     40.0f,
     100.0f,
     {"DRIVE", "AIR", "BODY"},
     "core",
     0.8f,
     "d1,o1",
     {},
     {{100, 600, "e1,d1"}, {600, 6000, "e1,d1,k1"}, {6000, 20000, "e1"}}},
    {"Warm Breath",
     15.0f,
     100.0f,
     {"DRIVE", "AIR", "BODY"},
     "core",
     0.3f,
     nullptr,
     {{100, 1000, "d1"}, {1000, 9000, "d1"}},
     {{80, 500, "e1,d1"}, {500, 20000, "e1,d1"}}},
    {"Gravel Bed",
     -30.0f,
     30.0f,
     {"GRIT", "AIR", "BODY"},
     "core",
     0.6f,
     "e1,d1",
     {},
     {{100, 600, "e1,d1"}, {600, 20000, "e1,d1"}}},
    {"Phone Call",
     -20.0f,
     100.0f,
     {"DRIVE", "TONE", "BODY"},
     "core",
     0.0f,
     "d1,a1,f1,f2",
     {},
     {{80, 500, "e1,d1"}, {500, 5000, "d1,k1"}, {5000, 20000, "e1"}}},
    {"Radio Ghost",
     -40.0f,
     100.0f,
     {"CRUSH", "TONE", "BODY"},
     "core",
     0.0f,
     "d1,a1,f1,f2",
     {},
     {{100, 800, "e1,d1"}, {800, 20000, "e1,d1"}}},
    {"Presence Lift",
     30.0f,
     100.0f,
     {"DRIVE", "BITE", "BODY"},
     "core",
     0.4f,
     nullptr,
     {{400, 2500, "d1"}, {2500, 9000, "d1"}},
     {{100, 500, "e1,d1"}, {500, 6000, "e1,d1,k1"}, {6000, 18000, "e1"}}},
    {"Silk Lead",
     25.0f,
     100.0f,
     {"DRIVE", "AIR", "BODY"},
     "core",
     0.6f,
     "e1,d1",
     {},
     {{60, 400, "e1,d1"}, {400, 20000, "e1,d1"}}},
    {"Vox Squeeze",
     35.0f,
     100.0f,
     {"SMASH", "AIR", "BODY"},
     "coreOtt",
     1.2f,
     "d1,c1",
     {},
     {{80, 600, "e1,d1"}, {600, 20000, "e1,d1,k1"}}},
    {"Choir Bloom",
     45.0f,
     100.0f,
     {"DRIVE", "AIR", "BODY"},
     "core",
     0.6f,
     "e1,d1,s1",
     {},
     {{100, 800, "e1,d1"}, {800, 20000, "e1,d1,s1"}}},
};

// GoogleTest finds this by the namespace of its argument, so it has to stay beside VocalShape.
// Without it a failure would print the parameter as raw bytes.
void PrintTo (const VocalShape& shape, std::ostream* os)
{
    *os << shape.name;
}

class VocalPresetShape : public ::testing::TestWithParam<VocalShape>
{
};

TEST_P (VocalPresetShape, LoadsCleanWithItsParametersMacrosBandsAndUpgradedChains)
{
    const auto& shape = GetParam();
    PresetRig rig;

    EXPECT_TRUE (rig.load (shape.name).isEmpty());
    EXPECT_FLOAT_EQ (rig.plain ("reactor"), shape.reactor);
    EXPECT_FLOAT_EQ (rig.plain ("mix"), shape.mix);
    // A missing property would read as 0 and so pass for "Phone Call" and "Radio Ghost", which
    // expect exactly 0. Asking for the property first rules that out.
    ASSERT_TRUE (rig.scene (0).hasProperty (shape.destroyCoreKey));
    EXPECT_FLOAT_EQ ((float) (double) rig.scene (0).getProperty (shape.destroyCoreKey), shape.destroyCore);

    expectMacroNames (rig, shape.macroNames.data(), shape.macroNames.size());

    if (shape.destroyMaster != nullptr)
    {
        EXPECT_FALSE ((bool) rig.scene (0).getProperty ("multi", false));
        expectUpgradedChain (rig.chain (rig.master (0)), shape.destroyMaster);
    }
    else
    {
        EXPECT_TRUE ((bool) rig.scene (0).getProperty ("multi", false));
        // In a split scene the sound runs through the bands, so the MASTER is expected to carry no
        // modules of its own.
        EXPECT_TRUE (rig.chain (rig.master (0)).isEmpty());
    }

    {
        // A trace lasts until its scope closes. The braces keep the SCENE_D label off failures
        // that belong to SCENE_E.
        SCOPED_TRACE ("SCENE_D");
        expectBands (rig, 0, shape.destroyBands);
    }
    {
        SCOPED_TRACE ("SCENE_E");
        EXPECT_TRUE ((bool) rig.scene (1).getProperty ("multi", false));
        expectBands (rig, 1, shape.enhanceBands);
    }
}

// Spaces are not allowed in test names, so "Phone Call" runs as "PhoneCall".
INSTANTIATE_TEST_SUITE_P (VocalsPresets, VocalPresetShape, ::testing::ValuesIn (vocalShapes),
                          [] (const auto& info)
                          { return juce::String (info.param.name).removeCharacters (" ").toStdString(); });

struct FilterPair
{
    const char* name;
    float highPass, lowPass;
    bool pinned; // the cutoffs are marked as not following the eye
    float algorithm, cabinet, treble;
};

// Both band-limit the voice with a FILTER pair after the older amp and distortion stages; only
// Phone Call holds its cutoffs still across the eye.
TEST (VocalsPresets, PhoneCallAndRadioGhostBandLimitTheMaster)
{
    // BIT CRUSH is algorithm 19, RATE CRUSH 20; TELEPHONE is cabinet 8, WALKIE TALKIE 28.
    const FilterPair pairs[] = {
        {"Phone Call", 330, 3300, true, 19, 8, 0.32f},
        {"Radio Ghost", 400, 3000, false, 20, 28, 0.4f},
    };

    // Both presets go through the same rig, the pinned one first, so follow marks that "Phone
    // Call" left behind would make the check on "Radio Ghost" fail.
    PresetRig rig;

    for (const auto& pair : pairs)
    {
        SCOPED_TRACE (pair.name);
        ASSERT_TRUE (rig.load (pair.name).isEmpty());
        const auto master = rig.master (0);

        // Mode 1 goes with the high-pass and mode 0 with the low-pass, so the voice is left
        // between 330 and 3300 in the first row and between 400 and 3000 in the second.
        expectValues (master, {{"f1Mode", 1},
                               {"f1Slope", 1},
                               {"f1Freq", pair.highPass},
                               {"f2Mode", 0},
                               {"f2Slope", 1},
                               {"f2Freq", pair.lowPass},
                               {"d1Algo", pair.algorithm},
                               {"a1Type", pair.cabinet}});
        EXPECT_FALSE (master.hasProperty ("f1Power"));
        EXPECT_FALSE (master.hasProperty ("f2Power"));

        for (auto* follow : {"f1Freq_f", "f2Freq_f"})
        {
            // A pinned cutoff must carry the mark and have it set to false. An unpinned one must
            // have no mark at all, so a stored true would fail as well.
            EXPECT_EQ (master.hasProperty (follow), pair.pinned) << follow;
            if (pair.pinned)
                EXPECT_FALSE ((bool) master.getProperty (follow)) << follow;
        }

        // Turning up macro 3 lowers the bottom cutoff and turning up macro 2 raises the top one,
        // which opens the band at both ends. Between the two presets only the treble amount
        // differs.
        expectLinks (master, {{3, "f1Freq", -0.2f},
                              {2, "f2Freq", 0.2f},
                              {1, "d1Drive", 0.2f},
                              {1, "d1Mix", 0.4f},
                              {2, "a1Treble", pair.treble},
                              {3, "d1Bias", 0.3f}});
    }
}

TEST (VocalsPresets, ChoirBloomSpreadsAfterTheUpgradedStages)
{
    PresetRig rig;
    ASSERT_TRUE (rig.load ("Choir Bloom").isEmpty());

    const auto master = rig.master (0);
    // Here the whole chain is compared, so an extra module behind the spreader fails too.
    EXPECT_EQ (rig.chain (master).joinIntoString (","), "e1,d1,s1");

    // WEST COAST is algorithm 16.
    expectValues (master, {{"s1Delay", 20},
                           {"s1Width", 1},
                           {"s1LowMono", 140},
                           {"s1Mix", 1},
                           {"d1Algo", 16},
                           {"d1Drive", 10},
                           {"e1eq7f", 10000},
                           {"e1eq7g", 0},
                           {"e1eq7q", 1}});
    EXPECT_FALSE (master.hasProperty ("s1Power"));
    expectLinks (master, {{1, "d1Drive", 0.2f}, {1, "d1Out", -0.05f}, {2, "d1Tone", 0.4f}, {3, "e1eq1g", 0.2f}});

    const auto enhance = rig.bands (1);
    // Fatal because both bands are indexed below, the upper one first.
    ASSERT_EQ (enhance.size(), 2u);
    EXPECT_EQ (rig.chain (enhance[1]).joinIntoString (","), "e1,d1,s1");

    expectValues (enhance[1], {{"s1Delay", 14},
                               {"s1Width", 1},
                               {"s1LowMono", 120},
                               {"s1Mix", 1},
                               {"d1Algo", 5},
                               {"e1eq6f", 11000},
                               {"e1eq6g", 3},
                               {"e1eq6q", 0.6f}});
    // Macro 1 pushes the drive of both bands by the same 0.32, while macro 2 lifts the upper
    // band's EQ and macro 3 the lower band's.
    expectLinks (enhance[1], {{1, "d1Drive", 0.32f}, {2, "e1eq6g", 0.2f}});

    expectValues (enhance[0], {{"d1Algo", 0}, {"d1Drive", 4}, {"e1eq1f", 250}, {"e1eq1g", 1.5f}});
    expectLinks (enhance[0], {{1, "d1Drive", 0.32f}, {3, "e1eq1g", 0.32f}});
}

TEST (VocalsPresets, VoxSqueezeClipsAfterItsDistortionAndCompressesItsTop)
{
    PresetRig rig;
    ASSERT_TRUE (rig.load ("Vox Squeeze").isEmpty());

    // TAPE CRUSH is algorithm 4.
    const auto master = rig.master (0);
    // The values pin down both stages, since a distortion with the right settings says nothing
    // about the clipper behind it.
    expectValues (master, {{"c1Input", 10},
                           {"c1Ceil", -3},
                           {"c1Knee", 0.6f},
                           {"c1Mix", 1},
                           {"d1Algo", 4},
                           {"d1Drive", 14},
                           {"d1Char", 0.6f}});
    // Macro 1 raises the distortion's drive and the clipper's input together, so one knob pushes
    // both stages.
    expectLinks (master, {{1, "d1Drive", 0.26f}, {1, "c1Input", 0.221f}, {2, "d1Tone", 0.52f}, {3, "d1Bias", 0.3f}});

    const auto enhance = rig.bands (1);
    ASSERT_EQ (enhance.size(), 2u);

    // VOCAL is dynamics mode 2.
    expectValues (enhance[1], {{"k1Mode", 2},
                               {"k1Thr", -26},
                               {"k1Ratio", 5},
                               {"k1Depth", 0.6f},
                               {"k1Mix", 1},
                               {"k1Atk", 8},
                               {"k1Rel", 120},
                               {"k1Makeup", 2},
                               {"e1eq6f", 10000},
                               {"e1eq6g", 2}});
    // The negative amount lowers the threshold as macro 1 rises, so the compressor takes hold of
    // more of the signal while the drive goes up.
    expectLinks (enhance[1], {{1, "d1Drive", 0.2f}, {1, "k1Thr", -0.12f}, {2, "e1eq6g", 0.2f}});
}

// The build sets the global mix itself, so keeping the globals through the reset does not keep it.
TEST (VocalsPresets, GravelBedSetsItsMixAlsoWhenGlobalsAreKept)
{
    PresetRig rig;
    auto* mix = rig.processor.parameters.getParameter ("mix");
    ASSERT_NE (mix, nullptr);
    // The parameter takes its value on a 0 to 1 scale, hence the conversion. Starting from 70
    // makes the outcome clear: a load that left the mix alone would still show 70, and only one
    // that sets it gives 30.
    mix->setValueNotifyingHost (mix->convertTo0to1 (70.0f));

    ASSERT_TRUE (rig.load ("Gravel Bed", true).isEmpty());
    EXPECT_FLOAT_EQ (rig.plain ("mix"), 30.0f);
}

} // namespace
