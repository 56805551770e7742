/*
 * Loads the nine presets at the end of the factory table and checks their messages, macro names
 * and link amounts in one pass. Saw Ripper and Tape Glue Drums then get a closer look at chains,
 * values and links on both scenes. Many of the numbers are compared exactly, so the expected ones
 * are written as floats widened to double, as they come out of the tree. Some include a scale or
 * trim added after the preset's own build.
 */
#include "presets/FactoryPresets.h"
#include "tests/presets/PresetTestTools.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kolvaray;

namespace
{

using namespace presettest;

TEST (DirectPresets, AllNineLoadWithoutMessagesAndKeepTheirMacroNames)
{
    struct Case
    {
        const char* name;
        float reactor;
        const char* macros[3];
    };

    const Case cases[] = {
        {"Phased Riddim", -60.0f, {"FOLD", "SWEEP", "SUB"}},   {"Saw Ripper", -80.0f, {"CLIP", "FIZZ", "SUB"}},
        {"Neuro Reese", -60.0f, {"GROWL", "FOLD", "SUB"}},     {"Tube Vocal Sheen", 50.0f, {"DRIVE", "AIR", "BODY"}},
        {"Tape Glue Drums", 30.0f, {"DRIVE", "GLUE", "BUMP"}}, {"Air Lift", 50.0f, {"LIFT", "AIR", "BODY"}},
        {"Wide Saturator", 40.0f, {"DRIVE", "WIDTH", "BODY"}}, {"Space Into Fuzz", -60.0f, {"FUZZ", "SPACE", "TONE"}},
        {"Gated Crush", -45.0f, {"CRUSH", "SNAP", "GATE"}},
    };

    const auto& table = presets::getFactoryPresets();
    // The subtraction in the loop is unsigned, so a table shorter than nine rows would wrap to a
    // huge index.
    ASSERT_GE (table.size(), 9u);

    // One rig serves all nine loads, so each preset has to replace what the one before it left
    // behind.
    PresetRig rig;

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        // The nine must be the last rows, in this order. In a table of 100 rows the first case is
        // compared with index 91.
        EXPECT_EQ (table[table.size() - std::size (cases) + i].name, juce::String (c.name));

        const auto messages = rig.load (c.name);
        EXPECT_TRUE (messages.isEmpty()) << c.name << ": " << messages.joinIntoString (" | ");
        EXPECT_FLOAT_EQ (rig.plain ("reactor"), c.reactor) << c.name;

        {
            // The braces end the trace after the macro check, so it is not attached to later
            // failures.
            SCOPED_TRACE (c.name);
            expectMacroNames (rig, c.macros);
        }

        // Walks the links of every channel in both scenes. The limit applies to the amounts after
        // the load, so a later scale must not push one past 1 in either direction.
        for (int sceneIndex : {0, 1})
            for (const auto& child : rig.scene (sceneIndex))
                for (const auto& link : child)
                    if (link.hasType (EngineIds::mod))
                        EXPECT_LE (std::abs ((double) link.getProperty (EngineIds::amt)), 1.0) << c.name;
    }
}

TEST (DirectPresets, SawRipperSplitsItsDestroySideOverACleanSub)
{
    PresetRig rig;
    ASSERT_TRUE (rig.load ("Saw Ripper").isEmpty());

    const auto bands = rig.bands (0);
    ASSERT_EQ (bands.size(), 4u);

    struct Row
    {
        double lo, hi;
        float c1Input, c1Ceil, u2Gain, eq6g;
    };

    // The first row is the sub band. Its module columns are never read, because the second loop
    // starts at 1.
    const Row rows[] = {
        {20.0, 93.0, 0.0f, 0.0f, 0.0f, 0.0f},
        {93.0, 479.0, 36.0f, -11.0f, 5.2f, 5.0f},
        {479.0, 2326.0, 28.8f, -12.1f, -1.7f, 9.4f},
        {2326.0, 20000.0, 34.2f, -14.7f, -2.9f, 6.6f},
    };

    for (size_t k = 0; k < bands.size(); ++k)
    {
        EXPECT_EQ (number (bands[k], "lo"), rows[k].lo);
        EXPECT_EQ (number (bands[k], "hi"), rows[k].hi);
    }

    const auto& sub = bands[0];
    EXPECT_TRUE (rig.chain (sub).isEmpty());
    EXPECT_EQ (number (sub, "gain"), 7.5);
    // Written as a float because 0.16f widened to double differs slightly from the double 0.16,
    // and the comparison is exact.
    EXPECT_EQ (PresetRig::linkDepth (sub, 3, "gain"), (double) 0.16f);

    for (size_t k = 1; k < bands.size(); ++k)
    {
        const auto& band = bands[k];
        // Only the top band carries the two phasers and the macro 2 link, so those expectations
        // depend on this flag.
        const bool top = k == 3;

        EXPECT_EQ (rig.chain (band).joinIntoString (","), top ? "u2,c1,e1,u1,p1,p2" : "u2,c1,e1,u1");
        EXPECT_EQ (number (band, "c1Input"), (double) rows[k].c1Input);
        EXPECT_EQ (number (band, "c1Ceil"), (double) rows[k].c1Ceil);
        EXPECT_EQ (number (band, "c1Mix"), (double) 0.92f);
        EXPECT_EQ (number (band, "u2Gain"), (double) rows[k].u2Gain);
        EXPECT_EQ (number (band, "e1eq6g"), (double) rows[k].eq6g);
        EXPECT_EQ (number (band, "e1eq7f"), 12000.0);

        // The CLIP drive starts from 0 at the clean point.
        EXPECT_EQ (band.getProperty ("c1Input_f"), juce::var (true));
        EXPECT_EQ (number (band, "c1Input_s"), 0.0);

        EXPECT_EQ (PresetRig::linkDepth (band, 1, "u2Gain"), (double) 0.15f);

        // Macro 2 of SCENE_D is scaled by 0.875 after the build.
        EXPECT_EQ (PresetRig::linkDepth (band, 2, "e1eq6g"), top ? (double) (0.2f * 0.875f) : 0.0);

        // The lower bands must not hold phaser settings at all, not even unused ones outside their
        // chain.
        EXPECT_EQ (band.hasProperty ("p1Stages"), top);
    }

    const auto& top = bands[3];
    EXPECT_EQ (number (top, "p1Freq"), 2500.0);
    EXPECT_EQ (number (top, "p2Freq"), 800.0);
    EXPECT_EQ (number (top, "p1Stages"), 4.0);
    EXPECT_EQ (number (top, "p2Stages"), 2.0);
    EXPECT_EQ (top.getProperty ("p2Mix_f"), juce::var (false));

    EXPECT_EQ (number (rig.scene (0), "fizz"), 0.0);
    EXPECT_EQ (number (rig.scene (0), "core"), 0.0);

    const auto enhance = rig.master (1);
    EXPECT_EQ (rig.chain (enhance).joinIntoString (","), "d1,e1");
    EXPECT_EQ (number (enhance, "d1Algo"), 41.0);
    EXPECT_EQ (number (enhance, "e1eq6g"), 8.0);
    EXPECT_EQ (number (enhance, "gain"), (double) -12.53f);
    EXPECT_EQ (PresetRig::linkDepth (enhance, 2, "e1eq6g"), (double) 0.12f);
    EXPECT_EQ (number (rig.scene (1), "core"), 0.5);
}

TEST (DirectPresets, TapeGlueDrumsMarksItsHysteresisTapeAndTrimsThatChannel)
{
    PresetRig rig;
    ASSERT_TRUE (rig.load ("Tape Glue Drums").isEmpty());

    const auto destroy = rig.master (0);
    // The BITE knob of macro 4 appends its EQ to a chain that has none.
    EXPECT_EQ (rig.chain (destroy).joinIntoString (","), "k1,d1,c1,e1");
    EXPECT_EQ (number (destroy, "d1Algo"), 4.0);
    // The marker belongs to the ENHANCE distortion with algorithm 27 only; this one uses algorithm
    // 4 and also keeps its plain gain of -10.
    EXPECT_FALSE (destroy.hasProperty ("d1V143"));
    EXPECT_EQ (number (destroy, "gain"), -10.0);
    EXPECT_EQ (number (destroy, "k1Makeup"), 8.0);
    EXPECT_EQ (PresetRig::linkDepth (destroy, 2, "k1Thr"), (double) -0.416f);
    // 0.25 is exact in binary, so it needs no float cast, unlike -0.416 above.
    EXPECT_EQ (PresetRig::linkDepth (destroy, 2, "c1Input"), 0.25);
    EXPECT_EQ (number (rig.scene (0), "coreGrunge"), (double) 0.6f);

    const auto enhance = rig.master (1);
    EXPECT_EQ (rig.chain (enhance).joinIntoString (","), "d1,k1,t1,c1,e1");
    EXPECT_EQ (number (enhance, "d1Algo"), 27.0);
    EXPECT_EQ ((int) enhance.getProperty ("d1V143"), 1);
    EXPECT_EQ ((int) enhance.getProperty ("d1V143b"), 1);
    // The built gain of -5.3 plus a trim of 3.81, about -1.49. The sum is done in float so that it
    // rounds the same way as the stored value.
    EXPECT_EQ (number (enhance, "gain"), (double) (-5.3f + 3.81f));

    // The transient shaper keeps -1 and 1 at every eye position.
    EXPECT_EQ (number (enhance, "t1Atk"), -1.0);
    EXPECT_EQ (number (enhance, "t1Sus"), 1.0);
    EXPECT_EQ (enhance.getProperty ("t1Atk_f"), juce::var (false));
    EXPECT_EQ (enhance.getProperty ("t1Sus_f"), juce::var (false));

    EXPECT_EQ (PresetRig::linkDepth (enhance, 2, "k1Thr"), (double) -0.2f);
    EXPECT_EQ (PresetRig::linkDepth (enhance, 2, "e1eq6g"), -0.25);
    EXPECT_EQ (PresetRig::linkDepth (enhance, 3, "e1eq1g"), (double) 0.32f);
    EXPECT_EQ (number (rig.scene (1), "coreGlue"), (double) 0.8f);
}

} // namespace
