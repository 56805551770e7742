/*
 * Loads ten presets built from separate frequency bands and compares the resulting state with
 * values written out here. One parameterised test checks the outer shape of each preset from a
 * table row: macro names, eye, band edges, the empty DESTROY MASTER and the split flag of both
 * scenes. Two further tests go deeper into single presets, reading chains, start values and macro
 * links band by band. Each test builds its own PresetRig and loads before it reads, so no rig
 * state passes from one test to another.
 */
#include "presets/PresetTestTools.h"

#include <gtest/gtest.h>

namespace kolvaray
{
namespace
{
    using namespace presettest;

    // Expected outcome of one load. A layout lists low-high edges joined by commas, so a gap shows
    // as edges that don't meet: "2500-9000,9000-20000" is contiguous, while "30-150,6000-20000"
    // leaves 150 to 6000 without a band.
    struct MultibandCase
    {
        const char* name;
        const char* macros[4]; // nullptr: the load may fill the name in
        float reactor;
        const char* destroyBands;
        const char* enhanceBands;
    };

    // GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
    // MultibandCase. A failure then names the preset instead of dumping the bytes of the struct.
    void PrintTo (const MultibandCase& c, std::ostream* os)
    {
        *os << c.name;
    }

    class MultibandPresetTest : public ::testing::TestWithParam<MultibandCase>
    {
    };

    // Bands keep the edges they were given, gaps included; every channel is a band, so the DESTROY MASTER,
    // which no revision fills, stays empty.
    TEST_P (MultibandPresetTest, LoadsCleanlyWithItsMacrosEyeAndBandLayout)
    {
        const auto& c = GetParam();
        PresetRig rig;

        EXPECT_TRUE (rig.load (c.name).isEmpty());

        expectMacroNames (rig, c.macros);

        // EXPECT_EQ gives floats no tolerance, which suits the whole numbers in the table; a
        // fractional eye value could fail here on rounding alone.
        EXPECT_EQ (rig.plain ("reactor"), c.reactor);
        EXPECT_EQ (rig.plain ("mix"), 100.0f);
        EXPECT_EQ (rig.bandLayout (destroyScene), c.destroyBands);
        EXPECT_EQ (rig.bandLayout (enhanceScene), c.enhanceBands);
        EXPECT_TRUE (rig.chain (rig.master (destroyScene)).isEmpty());

        for (int scene : {destroyScene, enhanceScene})
        {
            // The default of false makes a scene without the flag fail, so having bands is not
            // enough: the scene must also be switched to them.
            EXPECT_TRUE ((bool) rig.scene (scene).getProperty (EngineIds::multi, false)) << scene;
            expectBandSlotsInOrder (rig, scene);
        }
    }

    // Test names may not contain spaces or hyphens, so the generator strips both: "High-Low Split"
    // runs as HighLowSplit. Two presets that differ only in those characters would collide.
    INSTANTIATE_TEST_SUITE_P (
        AllTen, MultibandPresetTest,
        ::testing::Values (
            MultibandCase{"Three Bands Of Trouble",
                          {"DRIVE", "AIR", "BODY", nullptr},
                          -35,
                          "30-200,200-3000,3000-18000",
                          "30-200,200-3000,3000-18000"},
            MultibandCase{
                "Air Budget", {"CRUSH", "AIR", nullptr, nullptr}, 35, "2500-9000,9000-20000", "30-150,6000-20000"},
            MultibandCase{"Hairline", {"BITE", "GRIT", nullptr, nullptr}, -50, "1800-3400", "60-250,1800-3400"},
            MultibandCase{"Four Corners",
                          {"DRIVE", "AIR", "BODY", "BITE"},
                          -100,
                          "30-150,150-800,800-4000,4000-18000",
                          "30-150,150-800,800-4000,4000-18000"},
            MultibandCase{
                "Smile Curve", {"DRIVE", "AIR", "BODY", nullptr}, 60, "30-150,5000-20000", "30-150,5000-20000"},
            MultibandCase{
                "Mid Forward", {"DRIVE", "TONE", "BITE", nullptr}, -30, "500-3000", "50-250,500-3000,6000-20000"},
            MultibandCase{
                "High-Low Split", {"DRIVE", "AIR", "BODY", nullptr}, -50, "30-800,800-18000", "30-800,800-18000"},
            MultibandCase{
                "Tight And Dark", {"CRUSH", "AIR", "BODY", nullptr}, -30, "30-300,3000-20000", "30-300,3000-20000"},
            MultibandCase{"Presence Band", {"BITE", "GRIT", nullptr, nullptr}, 30, "2000-10000", "60-300,3000-9000"},
            MultibandCase{
                "Low Cut Heat", {"DRIVE", "AIR", "BODY", nullptr}, -35, "120-1000,1000-20000", "30-120,120-20000"}),
        [] (const auto& info) { return juce::String (info.param.name).removeCharacters (" -").toStdString(); });

    // One band of "Four Corners" as the load should leave it. A null eqStartId means that no EQ
    // start is checked for the band, and eqStart is then ignored.
    struct CornerBand
    {
        int scene;
        size_t band;
        const char* chain;
        float driveStart;      // 0: no distortion stage
        const char* eqStartId; // the start value of the EQ gain a macro moves
        float eqStart;
    };

    // Start values and eye flags of the older knobs move with them onto the module ids; "dsMix" stops
    // following the eye on every band that drives, and only there.
    TEST (MultibandPresets, FourCornersStartsItsDrivesLowerAndPinsTheirMix)
    {
        PresetRig rig;
        ASSERT_TRUE (rig.load ("Four Corners").isEmpty());

        static constexpr CornerBand cases[] = {
            {destroyScene, 0, "d1", 13, nullptr, 0},         {destroyScene, 1, "d1", 13, nullptr, 0},
            {destroyScene, 2, "d1", 12, nullptr, 0},         {destroyScene, 3, "d1", 8, nullptr, 0},
            {enhanceScene, 0, "e1,d1", 9, "e1eq1g_s", 2},    {enhanceScene, 1, "d1", 7, nullptr, 0},
            {enhanceScene, 2, "e1,d1", 7, "e1eq4g_s", 1.8f}, {enhanceScene, 3, "e1", 0, "e1eq6g_s", 3},
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.scene) + " band " + juce::String ((int) c.band));
            const auto bands = rig.bands (c.scene);
            // Ends the test before the index below can run past the end when too few bands were
            // built.
            ASSERT_LT (c.band, bands.size());
            const auto& band = bands[c.band];

            EXPECT_EQ (rig.chainText (band), c.chain);

            // A driving band needs both its start value and a mix flag of 0. ENHANCE band 3 holds
            // only "e1" and has a driveStart of 0, so there the flag must be absent, not merely
            // zero.
            if (c.driveStart > 0)
                expectValues (band, {{"d1Drive_s", c.driveStart}, {"d1Mix_f", 0}});
            else
                EXPECT_FALSE (band.hasProperty ("d1Mix_f"));

            if (c.eqStartId != nullptr)
                expectValues (band, {{c.eqStartId, c.eqStart}});
        }

        const auto bands = rig.bands (destroyScene);
        expectLinks (bands[0], {{1, "d1Drive", 0.26f}, {3, "gain", 0.128f}});
        expectLinks (bands[2], {{1, "d1Drive", 0.26f}, {4, "gain", 0.104f}});
        // The drive of 28 and the start of 12 checked for this band in the table are separate
        // properties, "d1Drive" and "d1Drive_s"; both must be right.
        expectValues (bands[2], {{"d1Algo", 1}, {"d1Drive", 28}, {"d1Tone", -0.2f}});
    }

    // The FILTER written by id after the band's crush stage runs behind it; the default BITE knob appends
    // its EQ after both. The low band's own gain was written before the scene offset moved it.
    TEST (MultibandPresets, TightAndDarkFiltersBehindItsCrush)
    {
        PresetRig rig;
        ASSERT_TRUE (rig.load ("Tight And Dark").isEmpty());

        const auto bands = rig.bands (destroyScene);
        ASSERT_EQ (bands.size(), 2u);

        const auto chain = rig.chain (bands[1]);
        // The size is a lower bound because an EQ may follow; only the first two places are fixed,
        // and the check guards the indexing below.
        ASSERT_GE (chain.size(), 2);
        EXPECT_EQ (chain[0], "d1");
        EXPECT_EQ (chain[1], "f1");
        expectValues (bands[1], {{"f1Mode", 0},
                                 {"f1Slope", 1},
                                 {"f1Freq", 3500},
                                 {"d1Algo", 35},
                                 {"d1Drive", 32},
                                 {"d1Mix", 1},
                                 {"d1Char", 0.3f}});
        expectLinks (bands[1], {{1, "d1Drive", 0.2f}, {1, "d1Mix", 0.3f}, {2, "gain", 0.08f}});

        EXPECT_EQ (rig.chainText (bands[0]), "d1");
        // The gain is left as a sum to show its two parts: 2.5 as written plus an offset of -3.4
        // gives the expected -0.9.
        expectValues (bands[0], {{"d1Algo", 6}, {"d1Drive", 16}, {"d1Mix", 0.9f}, {"gain", 2.5f - 3.4f}});
        expectLinks (bands[0], {{1, "d1Drive", 0.15f}, {3, "gain", 0.08f}});
    }

} // namespace
} // namespace kolvaray
