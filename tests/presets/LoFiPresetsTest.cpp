/*
 * Checks the lo-fi presets from the outside in. A parameterised test hands each expected layout to
 * a shared helper, and separate tests then look at how older drive, amp and dynamics stages arrive
 * as modules with their values and macro links. A second parameterised test covers the filter
 * slots on four DESTROY masters and whether their frequencies carry a mark about following the
 * eye. Each test loads its preset into a rig of its own, so the cases can run in any order.
 */
#include "presets/PresetTestTools.h"

#include <gtest/gtest.h>

namespace kolvaray
{
namespace
{
    using namespace presettest;

    class LoFiPresetTest : public ::testing::TestWithParam<PresetLayout>
    {
    };

    TEST_P (LoFiPresetTest, LoadsCleanlyWithItsMacrosParametersAndBands)
    {
        PresetRig rig;
        expectPresetLayout (rig, GetParam());
    }

    // The last two texts list band ranges as low-high pairs separated by commas. "80-400,400-4000"
    // stands for two bands that meet at 400, so a moved split has to be changed on both sides of
    // the comma.
    INSTANTIATE_TEST_SUITE_P (
        AllEight, LoFiPresetTest,
        ::testing::Values (
            PresetLayout{"Broken Radio", {"CRUSH", "TONE", "BODY"}, -70, 80, "", "80-400,400-4000"},
            PresetLayout{"Cardboard Cab", {"DRIVE", "TONE", "BODY"}, -30, 100, "", "60-400,400-6000"},
            PresetLayout{"Dusty Cassette", {"DRIVE", "AIR", "BODY"}, -15, 100, "", "40-250,250-20000"},
            PresetLayout{"Pillow Talk", {"DRIVE", "TONE", "BODY"}, 35, 100, "", "40-300,300-12000"},
            PresetLayout{"Laptop Speaker", {"CRUSH", "AIR", "BODY"}, -25, 100, "", "60-300,300-20000"},
            PresetLayout{"Tin Can Telephone", {"CRUSH", "AIR", "BODY"}, -35, 100, "", "80-400,400-5000,5000-18000"},
            PresetLayout{
                "Crushed Sunday", {"CRUSH", "AIR", "BODY"}, -20, 60, "100-1000,1000-12000", "40-250,250-20000"},
            PresetLayout{"Basement Demo", {"DRIVE", "AIR", "BODY"}, -25, 100, "", "40-250,250-5000,5000-20000"}),
        [] (const auto& info) { return juce::String (info.param.name).removeCharacters (" ").toStdString(); });

    // The older drive and amp stages become modules ahead of the filter slots the recipe wrote by id; the
    // links follow their stages onto the new ids. The default MIDS knob appends its EQ after these four.
    TEST (LoFiPresets, BrokenRadioMasterRunsDriveAndAmpAheadOfItsFilters)
    {
        PresetRig rig;
        ASSERT_TRUE (rig.load ("Broken Radio").isEmpty());

        const auto master = rig.master (destroyScene);
        const auto chain = rig.chain (master);
        // The next check copies four entries from the start of the chain, so a shorter one has to
        // stop the test here. A longer one is allowed.
        ASSERT_GE (chain.size(), 4);
        EXPECT_EQ (juce::StringArray (chain.begin(), 4).joinIntoString (","), "d1,a1,f1,f2");

        expectValues (master, {{"d1Algo", 19},
                               {"d1Drive", 8},
                               {"d1Mix", 0.6f},
                               {"d1Char", 0.4f},
                               {"a1Type", 7},
                               {"a1Model", 9},
                               {"a1Char", 0.5f},
                               {"a1Gain", 10},
                               {"a1Mix", 1},
                               {"a1CabOld", 1},
                               {"f1Mode", 1},
                               {"f1Slope", 1},
                               {"f1Freq", 350},
                               {"f2Mode", 0},
                               {"f2Slope", 2},
                               {"f2Freq", 2800}});
        // The two filter links have opposite signs and different macros: macro 3 acts on f1Freq
        // with -0.2, macro 2 on f2Freq with 0.2. Swapping either would change how the pass range
        // reacts.
        expectLinks (master, {{1, "d1Drive", 0.26f},
                              {1, "d1Mix", 0.39f},
                              {2, "d1Tone", 0.4f},
                              {3, "a1Bass", 0.4f},
                              {3, "d1Bias", 0.3f},
                              {3, "f1Freq", -0.2f},
                              {2, "f2Freq", 0.2f}});

        // Neither knob nor EQ point of the revisions reaches the lowest ENHANCE band.
        const auto low = rig.bands (enhanceScene).front();
        // Exact equality on the whole text: an extra module at either end of the chain would fail,
        // unlike on the master above, where only the first four count.
        EXPECT_EQ (rig.chainText (low), "e1,d1");
        expectValues (low, {{"d1Algo", 3},
                            {"d1Drive", 6},
                            {"d1Mix", 0.8f},
                            {"d1Char", 0.6f},
                            {"e1eq1f", 180},
                            {"e1eq1g", 5},
                            {"e1eq1q", 0.7f}});
        expectLinks (low, {{1, "d1Drive", 0.15f}, {3, "e1eq1g", 0.2f}});
        // Closes the set: with both listed links found and a count of 2, no third link can be
        // hiding in the band.
        EXPECT_EQ (linkCount (low), 2);
    }

    struct FilterEyeCase
    {
        const char* name;
        float f1Freq, f2Freq; // 0: the preset has no such slot
        bool pinned;          // the recipe switched the frequencies' eye following off
    };

    void PrintTo (const FilterEyeCase& c, std::ostream* os)
    {
        *os << c.name;
    }

    class LoFiFilterEyeTest : public ::testing::TestWithParam<FilterEyeCase>
    {
    };

    // Where the recipe writes no mark the catalogue's default decides, so no mark may appear.
    TEST_P (LoFiFilterEyeTest, FilterFrequenciesFollowTheEyeUnlessPinned)
    {
        const auto& c = GetParam();
        PresetRig rig;
        ASSERT_TRUE (rig.load (c.name).isEmpty());

        const auto master = rig.master (destroyScene);
        const auto chain = rig.chain (master);

        // Each pair joins a slot name to its expected frequency, so both slots go through the same
        // checks. The slot name is also the prefix of the property ids, giving f1Freq and f2Freq.
        for (const auto& [slot, frequency] : {std::pair{"f1", c.f1Freq}, std::pair{"f2", c.f2Freq}})
        {
            const juce::String id = juce::String (slot) + "Freq";
            // Tests absence as well as presence. For Dusty Cassette f1 is 0, so the chain must not
            // contain f1 and the pass ends there, while f2 must be in the chain and hold 3200.
            EXPECT_EQ (chain.contains (slot), frequency > 0) << slot;

            if (frequency <= 0)
                continue;

            expectValues (master, {{id.toRawUTF8(), frequency}});
            // The mark must exist exactly when the case is pinned. Broken Radio is not, so finding
            // one fails whatever it holds; Laptop Speaker is, so a missing one fails.
            EXPECT_EQ (master.hasProperty (followsEyeId (id)), c.pinned) << slot;

            // Presence alone is not enough, as a mark set to true would mean the opposite of
            // pinned.
            if (c.pinned)
                EXPECT_FALSE ((bool) master.getProperty (followsEyeId (id))) << slot;
        }
    }

    INSTANTIATE_TEST_SUITE_P (FourFilteredMasters, LoFiFilterEyeTest,
                              ::testing::Values (FilterEyeCase{"Broken Radio", 350, 2800, false},
                                                 FilterEyeCase{"Dusty Cassette", 0, 3200, false},
                                                 FilterEyeCase{"Laptop Speaker", 250, 3800, true},
                                                 FilterEyeCase{"Tin Can Telephone", 320, 3400, true}),
                              [] (const auto& info)
                              { return juce::String (info.param.name).removeCharacters (" ").toStdString(); });

    // The older dynamics stage in GLUE mode becomes a COMP after the drive, with its clip left off.
    TEST (LoFiPresets, CrushedSundayLowDestroyBandCompressesAfterItsCrush)
    {
        PresetRig rig;
        ASSERT_TRUE (rig.load ("Crushed Sunday").isEmpty());

        // The modules of this scene sit in its bands, so the master chain must be entirely empty,
        // without even an appended EQ.
        EXPECT_TRUE (rig.chain (rig.master (destroyScene)).isEmpty());

        const auto low = rig.bands (destroyScene).front();
        EXPECT_EQ (rig.chainText (low), "d1,k1");
        expectValues (low, {{"d1Algo", 20},
                            {"d1Drive", 8},
                            {"d1Mix", 0.7f},
                            {"d1Char", 0.35f},
                            {"k1Mode", 1},
                            {"k1Thr", -20},
                            {"k1Ratio", 4},
                            {"k1Depth", 0.5f},
                            {"k1Mix", 1},
                            {"k1Atk", 10},
                            {"k1Rel", 150},
                            {"k1Makeup", 0}});
        // Macro 3 acts on the band's own gain and not on either module, so the link keeps an id
        // without a d1 or k1 prefix.
        expectLinks (low, {{1, "d1Drive", 0.32f}, {3, "gain", 0.104f}});
        EXPECT_EQ (linkCount (low), 2);
    }

} // namespace
} // namespace kolvaray
