#include "presets/PresetTestTools.h"
#include "presets/PresetVocabulary.h"

#include <gtest/gtest.h>

namespace
{

using namespace kolvaray::presettest;
namespace presets = kolvaray::presets;

struct MixBusRow
{
    const char* name;
    float reactor;
    float mix;
    size_t destroyBands;
    size_t enhanceBands;
};

constexpr MixBusRow mixBusRows[] = {
    {"Clean Door", 40.0f, 100.0f, 0, 3},    {"First Light", 60.0f, 100.0f, 3, 0},
    {"Velvet Lid", 30.0f, 35.0f, 0, 2},     {"Console Lift", 35.0f, 100.0f, 0, 3},
    {"Bus Glue Plus", 40.0f, 100.0f, 0, 0}, {"Mastering Dust", 15.0f, 35.0f, 0, 3},
    {"Parallel Heat", -40.0f, 25.0f, 0, 3}, {"Wide Warmth", 35.0f, 100.0f, 0, 2},
    {"Iron Smile", -30.0f, 60.0f, 0, 3},
};

} // namespace

// Each preset loads cleanly, sets its eye and global mix, names the group's three macros and splits exactly
// the scenes its recipe splits; a scene built on its MASTER alone must not switch to bands.
TEST (MixBusPresets, EachLoadsCleanlyWithItsEyeMixAndBandSplit)
{
    PresetRig rig;

    for (const auto& row : mixBusRows)
    {
        SCOPED_TRACE (row.name);
        EXPECT_EQ (rig.load (row.name).joinIntoString ("|"), juce::String());

        EXPECT_FLOAT_EQ (rig.plain ("reactor"), row.reactor);
        EXPECT_FLOAT_EQ (rig.plain ("mix"), row.mix);
        EXPECT_EQ (rig.macroName (1), juce::String ("DRIVE"));
        EXPECT_EQ (rig.macroName (2), juce::String ("AIR"));
        EXPECT_EQ (rig.macroName (3), juce::String ("BODY"));

        expectBandsInOlderLayout (rig);

        EXPECT_EQ (rig.bands (0).size(), row.destroyBands);
        EXPECT_EQ (rig.bands (1).size(), row.enhanceBands);
        EXPECT_EQ ((bool) rig.scene (0).getProperty ("multi", false), row.destroyBands > 0);
        EXPECT_EQ ((bool) rig.scene (1).getProperty ("multi", false), row.enhanceBands > 0);
    }
}

// SCENE_D is three driven bands; SCENE_E is a MASTER written directly as slots, whose chain and values the
// upgrade must leave as the recipe wrote them. Macro 2's SCENE_E depth is revised to 0.625 of the recipe's.
TEST (MixBusPresets, FirstLightSplitsTheDestroySideAndWritesTheEnhanceMasterAsSlots)
{
    PresetRig rig;
    ASSERT_TRUE (rig.load ("First Light").isEmpty());

    const auto destroy = rig.bands (0);
    ASSERT_EQ (destroy.size(), 3u);

    EXPECT_EQ (rig.chainText (destroy[0]), juce::String ("d1"));
    expectValues (destroy[0], {{"lo", 30.0f},
                               {"hi", 250.0f},
                               {"d1Algo", (float) presets::distAlgorithmByName ("TRIODE WARM")},
                               {"d1Drive", 8.0f},
                               {"d1Mix", 0.7f}});
    expectLinks (destroy[0], {{1, "d1Drive", 0.2f}, {1, "d1Out", -0.05f}, {3, "gain", 0.08f}});

    expectValues (destroy[1], {{"lo", 250.0f},
                               {"hi", 4000.0f},
                               {"d1Algo", (float) presets::distAlgorithmByName ("OP-AMP CLIP")},
                               {"d1Drive", 10.0f},
                               {"d1Tone", -0.2f}});

    EXPECT_EQ (rig.chainText (destroy[2]), juce::String ("d1"));
    expectValues (destroy[2], {{"lo", 4000.0f},
                               {"hi", 20000.0f},
                               {"d1Algo", (float) presets::distAlgorithmByName ("HALF WAVE")},
                               {"d1Drive", 6.0f},
                               {"d1Mix", 0.25f},
                               {"d1Char", 0.4f},
                               {"d1Tone", -0.3f}});
    expectLinks (destroy[2], {{1, "d1Drive", 0.2f}, {2, "d1Tone", 0.4f}, {2, "gain", 0.08f}});

    const auto master = rig.master (1);
    EXPECT_EQ (rig.leadingSlots (master, 3), juce::String ("d1,e1,c1"));
    expectValues (master, {{"d1Algo", (float) presets::distAlgorithmByName ("CONSOLE GLOW")},
                           {"d1Drive", 4.0f},
                           {"d1Char", 0.4f},
                           {"d1Mix", 0.5f},
                           {"e1eq1f", 100.0f},
                           {"e1eq1g", 2.0f},
                           {"e1eq1q", 0.7f},
                           {"e1eq6f", 10000.0f},
                           {"e1eq6g", 3.0f},
                           {"e1eq6q", 0.7f},
                           {"c1Input", 5.0f},
                           {"c1Ceil", -2.0f},
                           {"c1Knee", 0.6f},
                           {"c1Mix", 1.0f}});
    expectLinks (master, {{1, "d1Drive", 0.325f}, {2, "e1eq6g", 0.15f * 0.625f}, {3, "e1eq1g", 0.2f}});
}

// The DESTROY MASTER's distortion and GLUE dynamics become a DISTORT and a COMP (no clip), macro 4 following
// the threshold onto the COMP; the ENHANCE MASTER's four slots are written CLIP first but run in the order
// the recipe gives, with the GLUE macro on the COMP threshold and a cut on EQ band 4.
TEST (MixBusPresets, BusGluePlusBuildsBothMastersWithTheGlueMacro)
{
    PresetRig rig;
    ASSERT_TRUE (rig.load ("Bus Glue Plus").isEmpty());

    EXPECT_EQ (rig.macroName (4), juce::String ("GLUE"));

    const auto destroy = rig.master (0);
    EXPECT_EQ (rig.chainText (destroy), juce::String ("d1,k1"));
    expectValues (destroy, {{"d1Algo", (float) presets::distAlgorithmByName ("JFET BOOST")},
                            {"d1Drive", 22.0f},
                            {"d1Mix", 1.0f},
                            {"d1Char", 0.6f},
                            {"k1Mode", 1.0f},
                            {"k1Thr", -28.0f},
                            {"k1Ratio", 10.0f},
                            {"k1Depth", 1.0f},
                            {"k1Mix", 1.0f},
                            {"k1Atk", 3.0f},
                            {"k1Rel", 150.0f}});
    expectLinks (destroy, {{1, "d1Drive", 0.4f},
                           {1, "d1Out", -0.1f},
                           {1, "d1Char", 0.4f},
                           {2, "d1Tone", 0.4f},
                           {3, "d1Bias", 0.48f},
                           {4, "k1Thr", -0.16f}});

    const auto enhance = rig.master (1);
    EXPECT_EQ (rig.leadingSlots (enhance, 4), juce::String ("d1,e1,k1,c1"));
    expectValues (enhance, {{"c1Input", 5.0f},
                            {"c1Ceil", -3.0f},
                            {"c1Knee", 0.6f},
                            {"d1Algo", (float) presets::distAlgorithmByName ("CONSOLE GLOW")},
                            {"d1Drive", 4.0f},
                            {"e1eq1f", 90.0f},
                            {"e1eq1g", 1.5f},
                            {"e1eq6g", 2.0f},
                            {"k1Mode", 1.0f},
                            {"k1Thr", -24.0f},
                            {"k1Ratio", 3.0f},
                            {"k1Atk", 14.0f},
                            {"k1Rel", 160.0f},
                            {"k1Makeup", 4.0f}});
    EXPECT_FALSE (enhance.hasProperty ("e1eq4g"));
    expectLinks (enhance, {{1, "d1Drive", 0.9f},
                           {2, "e1eq6g", 0.2f * 0.5f},
                           {3, "e1eq1g", 0.2f},
                           {4, "k1Thr", -0.15f},
                           {4, "e1eq4g", -0.35f}});
}
