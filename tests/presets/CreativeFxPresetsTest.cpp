#include "presets/PresetTestTools.h"

#include <gtest/gtest.h>

namespace kolvaray
{
namespace
{
    using namespace presettest;

    class CreativeFxPresetTest : public ::testing::TestWithParam<PresetLayout>
    {
    };

    // The two scenes split independently; a scene built on its MASTER alone has no band and stays single.
    TEST_P (CreativeFxPresetTest, LoadsCleanlyWithItsMacrosParametersAndBands)
    {
        PresetRig rig;
        expectPresetLayout (rig, GetParam());
    }

    INSTANTIATE_TEST_SUITE_P (
        AllSix, CreativeFxPresetTest,
        ::testing::Values (
            PresetLayout{
                "Wire Choir", {"FOLD", "AIR", "BODY", nullptr}, -50, 100, "100-1200,1200-12000", "100-1200,1200-14000"},
            PresetLayout{"Stairwell Echo", {"DRIVE", "AIR", "BODY", "SPACE"}, -20, 100, "", "60-400,400-14000"},
            PresetLayout{"Half Wave Hush",
                         {"DRIVE", "AIR", "BODY", nullptr},
                         -20,
                         50,
                         "150-1500,1500-12000",
                         "60-300,300-5000,5000-20000"},
            PresetLayout{"Gap Teeth", {"GRIT", "AIR", "BODY", nullptr}, -35, 100, "", "50-300,300-20000"},
            PresetLayout{"Octave Shimmer",
                         {"OCTAVE", "AIR", "BODY", nullptr},
                         30,
                         60,
                         "150-1000,1000-9000",
                         "60-400,400-6000,6000-20000"},
            PresetLayout{"Sideways", {"DRIVE", "AIR", "BODY", nullptr}, 10, 100, "", "40-300,300-20000"}),
        [] (const auto& info) { return juce::String (info.param.name).removeCharacters (" ").toStdString(); });

    // One MASTER holds both forms: the older drive and amp become d1 and a1 ahead of the REVERB and COMP
    // the recipe wrote by id, with the start values and eye flags of both forms on their own ids. No
    // revision of this preset touches the DESTROY MASTER's chain or links.
    TEST (CreativeFxPresets, StairwellEchoMasterRunsItsStagesIntoTheRoom)
    {
        PresetRig rig;
        ASSERT_TRUE (rig.load ("Stairwell Echo").isEmpty());

        const auto master = rig.master (destroyScene);
        EXPECT_EQ (rig.chainText (master), "d1,a1,r1,k1");
        expectValues (master,
                      {{"d1Algo", 8},      {"d1Drive", 10},    {"d1Drive_s", 9}, {"d1Mix", 0.6f},   {"a1Type", 15},
                       {"a1Gain", 5},      {"a1Gain_s", 4.5f}, {"a1Mix", 0.7f},  {"a1Mix_f", 0},    {"a1CabOld", 1},
                       {"r1Size", 0.8f},   {"r1Decay", 0.9f},  {"r1Pre", 8},     {"r1Damp", 0.4f},  {"r1Mix", 0.6f},
                       {"r1Mix_s", 0.55f}, {"k1Mode", 0},      {"k1Thr", -28},   {"k1Ratio", 3.5f}, {"k1Atk", 6},
                       {"k1Rel", 260},     {"k1Makeup", 7},    {"k1Mix", 1},     {"k1Ratio_f", 0},  {"k1Makeup_f", 0},
                       {"k1Mix_f", 0}});
        EXPECT_FALSE (master.hasProperty ("k1Thr_f"));
        expectLinks (master, {{1, "d1Drive", 0.26f},
                              {1, "d1Out", -0.065f},
                              {2, "d1Tone", 0.4f},
                              {3, "a1Bass", 0.26f},
                              {4, "a1Mix", 0.39f},
                              {4, "r1Mix", 0.4f}});
        EXPECT_EQ (linkCount (master), 6);

        // The upper ENHANCE band wrote an amp but no drive: its default distortion stage stays on, at
        // its defaults.
        const auto high = rig.bands (enhanceScene).back();
        EXPECT_EQ (rig.chainText (high), "e1,d1,a1");
        EXPECT_FALSE (high.hasProperty ("d1Algo"));
        expectValues (high, {{"a1Type", 15}, {"a1Gain", 2}, {"a1Mix", 0.5f}, {"a1Mix_s", 0.3f}, {"e1eq6g", -2}});
        expectLinks (high, {{2, "e1eq6g", 0.32f}, {4, "a1Mix", 0.52f}});
        EXPECT_EQ (linkCount (high), 2);
    }

    // The CLIP written by id after the band's older stages ends behind them; the default SCOOP knob finds the
    // band's EQ and adds no module. On the DESTROY MASTER the macro 3 link to an EQ band the recipe never
    // wrote moves to the new EQ slot with the rest.
    TEST (CreativeFxPresets, SidewaysClipsAfterTheUpgradedStages)
    {
        PresetRig rig;
        ASSERT_TRUE (rig.load ("Sideways").isEmpty());

        const auto high = rig.bands (enhanceScene).back();
        EXPECT_EQ (rig.chainText (high), "e1,d1,c1");
        expectValues (high, {{"c1Input", 10},
                             {"c1Ceil", -3},
                             {"c1Knee", 0.6f},
                             {"c1Mix", 1},
                             {"d1Algo", 1},
                             {"d1Drive", 14},
                             {"d1Mix", 0.85f},
                             {"e1eq6f", 10000},
                             {"e1eq6g", 5},
                             {"e1eq6q", 0.6f}});
        expectLinks (high, {{1, "d1Drive", 0.338f}, {2, "e1eq6g", 0.26f}});

        const auto master = rig.master (destroyScene);
        EXPECT_EQ (rig.chainText (master), "e1,d1");
        expectValues (master, {{"e1eq0f", 100}, {"e1eq0g", 0}, {"e1eq0q", 1}, {"d1Algo", 1}, {"d1Char", 0.6f}});
        EXPECT_FALSE (master.hasProperty ("e1eq2f"));
        expectLinks (master, {{1, "d1Drive", 0.4f},
                              {1, "d1Mix", 0.3f},
                              {1, "d1Out", -0.125f},
                              {2, "d1Tone", 0.4f},
                              {3, "d1Bias", 0.3f},
                              {3, "e1eq2g", 0.25f}});
    }

} // namespace
} // namespace kolvaray
