/*
 * Checks how factory presets are revised, first with single functions on hand-built channel trees,
 * then with functions that go through a processor whose scenes were emptied, and last with whole
 * factory loads where several revisions add up. Copies of a juce::ValueTree share one node, so a
 * test keeps the handle it appended, runs the revision and reads the result from that handle.
 * Expected sums are written in 32-bit floats and widened to double, because the comparisons are
 * exact and double arithmetic would differ in the last digits.
 */
#include "presets/PresetRevisions.h"

#include "presets/FactoryPresets.h"
#include "tests/presets/PresetTestTools.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

using namespace kolvaray;

namespace
{

using presets::offsetSceneGain;

juce::ValueTree makeChannel (const juce::Identifier& type, const juce::String& order = {})
{
    juce::ValueTree channel (type);
    channel.setProperty (EngineIds::order, order, nullptr);
    return channel;
}

// Keeps a missing gain apart from a stored 0.0: a plain cast would give 0 for both, and several
// tests require that no gain was created.
std::optional<double> storedGain (const juce::ValueTree& channel)
{
    if (!channel.hasProperty (EngineIds::gain))
        return std::nullopt;

    return (double) channel.getProperty (EngineIds::gain);
}

// A set makes the comparison independent of the order in which properties were added, and
// comparing whole sets also catches a property that should not be there.
std::set<std::string> propertyNames (const juce::ValueTree& tree)
{
    std::set<std::string> names;

    for (int i = 0; i < tree.getNumProperties(); ++i)
        names.insert (tree.getPropertyName (i).toString().toStdString());

    return names;
}

// One row of the gain table. An empty optional means that the property is left off the tree on
// input, and that it must still be absent afterwards on output.
struct GainOffsetCase
{
    const char* label;
    std::optional<bool> multi;
    std::optional<double> masterGain;
    int bandCount;
    std::optional<double> bandGain;
    std::vector<float> offsets;
    std::optional<double> expectedMaster;
    std::optional<double> expectedBands;
};

class SceneGainOffsetTest : public ::testing::TestWithParam<GainOffsetCase>
{
};

TEST_P (SceneGainOffsetTest, ChangesOnlyTheActiveChannelsAndClampsAfterEachCall)
{
    const auto& c = GetParam();
    juce::ValueTree scene (EngineIds::sceneE);

    if (c.multi.has_value())
        scene.setProperty (EngineIds::multi, *c.multi, nullptr);

    auto master = makeChannel (EngineIds::master);
    if (c.masterGain.has_value())
        master.setProperty (EngineIds::gain, *c.masterGain, nullptr);
    scene.appendChild (master, nullptr);

    for (int i = 0; i < c.bandCount; ++i)
    {
        auto band = makeChannel (EngineIds::band);
        if (c.bandGain.has_value())
            band.setProperty (EngineIds::gain, *c.bandGain, nullptr);
        scene.appendChild (band, nullptr);
    }

    for (float db : c.offsets)
        offsetSceneGain (scene, db);

    EXPECT_EQ (storedGain (master), c.expectedMaster) << c.label;

    // storedGain casts whatever is there to double, so the stored type needs a check of its own.
    if (c.expectedMaster.has_value())
        EXPECT_TRUE (master.getProperty (EngineIds::gain).isDouble()) << c.label;

    for (const auto& child : scene)
        if (child.hasType (EngineIds::band))
            EXPECT_EQ (storedGain (child), c.expectedBands) << c.label;
}

// The first row goes 23 + 2.59 = 25.59, limited to 24, then 24 - 5 = 19; limiting just once at the
// end would give 20.59. A missing gain counts as 0 once a non-zero offset is added. The last row
// expects the float sum 1.0f + -3.3f, which is not the double nearest to -2.3.
INSTANTIATE_TEST_SUITE_P (
    Scenes, SceneGainOffsetTest,
    ::testing::Values (
        GainOffsetCase{
            "clamped to +24 after the first call, then lowered", false, 23.0, 0, {}, {2.59f, -5.0f}, 19.0, {}},
        GainOffsetCase{"clamped to -24", false, -20.0, 0, {}, {-10.0f}, -24.0, {}},
        GainOffsetCase{"a large offset from a missing gain", {}, {}, 0, {}, {32.1f}, 24.0, {}},
        GainOffsetCase{"0 dB creates no gain", false, {}, 2, {}, {0.0f}, {}, {}},
        GainOffsetCase{"multi without bands leaves the MASTER alone", true, {}, 0, {}, {3.0f}, {}, {}},
        GainOffsetCase{"multi false changes only the MASTER", false, {}, 2, {}, {-2.0f}, -2.0, {}},
        GainOffsetCase{"multi missing counts as false", {}, 1.0, 1, 4.0, {1.5f}, 2.5, 4.0},
        GainOffsetCase{"multi true changes every band, in 32-bit floats",
                       true,
                       0.5,
                       3,
                       1.0,
                       {-3.3f},
                       0.5,
                       (double) (1.0f + -3.3f)}));

TEST (FormatMarks, MarkEveryValidSlotOnceAndNothingElse)
{
    struct Case
    {
        const char* order;
        std::set<std::string> marked;
    };

    // The first row has five distinct names but marks three: the repeated d1 counts once, and x3
    // and e11 are not valid slots. In the last row u0 and the empty entry are dropped as well,
    // while a10 is accepted.
    const Case cases[] = {
        {"d1,e1,d1,x3,e11,k2", {"d1", "e1", "k2"}},
        {"", {}},
        {"u0,,a10", {"a10"}},
    };

    for (const auto& c : cases)
    {
        auto channel = makeChannel (EngineIds::band, c.order);

        // mr2 is expected on a channel with no slots too, so it marks the channel itself rather
        // than a slot.
        std::set<std::string> expected{"order", "mr2"};
        for (const auto& id : c.marked)
        {
            expected.insert (id + "V12");
            expected.insert (id + "V13");
        }

        // The second pass stamps an already stamped channel and must leave the same names and
        // values.
        for (int pass = 0; pass < 2; ++pass)
        {
            presets::stampChannelFormatMarks (channel);

            EXPECT_EQ (propertyNames (channel), expected) << c.order;

            for (const auto& name : expected)
                if (name != "order")
                    EXPECT_EQ (channel.getProperty (juce::Identifier (name.c_str())), juce::var (1)) << name;
        }
    }
}

// A mark needs a slot in the chain, of the distort kind, with the right algorithm: d6 fails the
// first condition, a1 the second, d3 and d4 the third, d4 because it has no algorithm stored at
// all.
TEST (TapeSlots, OnlyDistortsOnAlgorithms3And27InTheChainAreMarked)
{
    auto channel = makeChannel (EngineIds::master, "d1,d2,d3,d4,d5,a1");
    channel.setProperty ("d1Algo", 3.0, nullptr);
    channel.setProperty ("d2Algo", 27.0, nullptr);
    channel.setProperty ("d3Algo", 4.0, nullptr);  // TAPE CRUSH: tape by group, not by number
    channel.setProperty ("d5Algo", 3.2, nullptr);  // a choice read rounds to 3
    channel.setProperty ("d6Algo", 27.0, nullptr); // not in the chain
    channel.setProperty ("a1Algo", 3.0, nullptr);

    EXPECT_EQ (presets::markTapeSlots (channel), 3);

    for (const char* id : {"d1", "d2", "d5"})
    {
        EXPECT_EQ ((int) channel.getProperty (juce::String (id) + "V143", 0), 1) << id;
        EXPECT_EQ ((int) channel.getProperty (juce::String (id) + "V143b", 0), 1) << id;
    }

    for (const char* id : {"d3", "d4", "d6", "a1"})
    {
        EXPECT_FALSE (channel.hasProperty (juce::String (id) + "V143")) << id;
        EXPECT_FALSE (channel.hasProperty (juce::String (id) + "V143b")) << id;
    }
}

// A processor whose ENGINE tree holds two empty scenes, for the revisions that reach the tree through it.
struct EmptyEngine : public ::testing::Test
{
    presettest::PresetRig rig;

    void SetUp() override { rig.clearEngine(); }

    // Sets hi to twice lo, so a band at 100 spans 100 to 200. The returned handle is the node in
    // the scene, so properties set on it later are seen by the revision.
    juce::ValueTree addBand (int sceneIndex, const juce::String& order, double lo)
    {
        auto band = makeChannel (EngineIds::band, order);
        band.setProperty (EngineIds::lo, lo, nullptr);
        band.setProperty (EngineIds::hi, lo * 2.0, nullptr);
        rig.scene (sceneIndex).appendChild (band, nullptr);
        return band;
    }

    // A link to "d1Drive"; without a macro it has no "m" at all.
    static juce::ValueTree addLink (juce::ValueTree channel, std::optional<int> macro, double amount)
    {
        auto link = presettest::addLink (channel, macro.value_or (0), "d1Drive", amount);
        if (!macro.has_value())
            link.removeProperty (EngineIds::m, nullptr);
        return link;
    }
};

// Four channels separate marking from trimming. The band with two tape slots gets 1.28 dB once,
// giving 2.28 and not 3.56; the band without one gets neither mark nor trim; the two SCENE_E
// channels are marked although their trim of 0 changes no gain.
TEST_F (EmptyEngine, TapeTrimIsAddedOncePerChannelAndAZeroTrimStillMarks)
{
    // "High-Low Split": SCENE_D +1.28 dB, SCENE_E 0 dB.
    auto twoTapes = addBand (0, "d1,d2", 100.0);
    twoTapes.setProperty ("d1Algo", 3.0, nullptr);
    twoTapes.setProperty ("d2Algo", 27.0, nullptr);
    twoTapes.setProperty (EngineIds::gain, 1.0, nullptr);

    auto noTape = addBand (0, "d1", 1000.0);
    noTape.setProperty ("d1Algo", 4.0, nullptr);

    auto enhanceTape = addBand (1, "d1", 100.0);
    enhanceTape.setProperty ("d1Algo", 27.0, nullptr);

    auto enhanceMaster = rig.master (1);
    enhanceMaster.setProperty (EngineIds::order, "d1", nullptr);
    enhanceMaster.setProperty ("d1Algo", 3.0, nullptr);
    enhanceMaster.setProperty (EngineIds::gain, -2.0, nullptr);

    presets::reviseTapeSlots (rig.processor, "High-Low Split");

    EXPECT_EQ (storedGain (twoTapes), (double) (1.0f + 1.28f));
    EXPECT_EQ (storedGain (noTape), std::nullopt);
    EXPECT_EQ (storedGain (enhanceTape), std::nullopt);
    EXPECT_EQ (storedGain (enhanceMaster), -2.0);

    EXPECT_EQ ((int) twoTapes.getProperty ("d2V143b", 0), 1);
    EXPECT_EQ ((int) enhanceTape.getProperty ("d1V143", 0), 1);
    EXPECT_EQ ((int) enhanceMaster.getProperty ("d1V143", 0), 1);
    EXPECT_FALSE (noTape.hasProperty ("d1V143"));
}

TEST_F (EmptyEngine, TapeRevisionLeavesPresetsItDoesNotNameUnmarked)
{
    auto band = addBand (0, "d1", 100.0);
    band.setProperty ("d1Algo", 3.0, nullptr);

    presets::reviseTapeSlots (rig.processor, "Default");
    // This name differs from a listed one by case alone, so the table has to be matched by exact
    // spelling.
    presets::reviseTapeSlots (rig.processor, "high-low split");

    EXPECT_FALSE (band.hasProperty ("d1V143"));
    EXPECT_EQ (storedGain (band), std::nullopt);
}

TEST_F (EmptyEngine, MacroDepthsScaleOneMacroPerSceneIn32BitFloats)
{
    // "Acid Drive": macro 4 x 0.5 in SCENE_D, x 0.625 in SCENE_E.
    auto destroyFour = addLink (rig.master (0), 4, 0.3);
    auto destroyOne = addLink (rig.master (0), 1, 0.3);
    auto destroyNoMacro = addLink (rig.master (0), std::nullopt, 0.3);
    auto enhanceFour = addLink (rig.master (1), 4, -0.3);
    auto enhanceBandFour = addLink (addBand (1, "d1", 100.0), 4, 0.7);
    auto enhanceMissingDepth = addLink (rig.master (1), 4, 0.0);
    enhanceMissingDepth.removeProperty (EngineIds::amt, nullptr);

    presets::reviseMacroDepths (rig.processor, "Acid Drive");

    const auto depth = [] (const juce::ValueTree& link) { return (double) link.getProperty (EngineIds::amt); };

    EXPECT_EQ (depth (destroyFour), (double) (0.3f * 0.5f));
    // 0.3f * 0.5f widened to double is slightly off 0.15, so this fails if the product is ever
    // computed in doubles.
    EXPECT_NE (depth (destroyFour), 0.3 * 0.5);
    EXPECT_EQ (depth (enhanceFour), (double) (-0.3f * 0.625f));
    EXPECT_EQ (depth (enhanceBandFour), (double) (0.7f * 0.625f));
    EXPECT_EQ (depth (destroyOne), 0.3);
    EXPECT_EQ (depth (destroyNoMacro), 0.3);
    // A missing depth also reads as 0.0, so the type check is what proves that the revision stored
    // a 0 for it.
    EXPECT_TRUE (enhanceMissingDepth.getProperty (EngineIds::amt).isDouble());
    EXPECT_EQ (depth (enhanceMissingDepth), 0.0);
}

TEST_F (EmptyEngine, ClearingTheMasterChainsEmptiesBothOrders)
{
    // Both MASTERs start with two slots, since a chain that was already empty would pass the order
    // check without any clearing.
    for (int sceneIndex : {0, 1})
        rig.master (sceneIndex).setProperty (EngineIds::order, "d1,e1", nullptr);

    presets::clearMasterChains (rig.processor);

    for (int sceneIndex : {0, 1})
    {
        EXPECT_EQ (rig.master (sceneIndex).getProperty (EngineIds::order), juce::var (juce::String()));
        EXPECT_EQ (rig.master (sceneIndex).getProperty (EngineIds::v9), juce::var (1));
    }
}

TEST (RevisionTables, EveryRowNamesAFactoryPresetOnce)
{
    std::set<juce::String> offsetNames;

    // findFactoryPreset returns a negative index for an unknown name, and insert reports false on
    // a repeated one, so a misspelt or doubled row fails with its name.
    for (const auto& row : presets::sceneGainOffsets())
    {
        EXPECT_GE (presets::findFactoryPreset (row.preset), 0) << row.preset;
        EXPECT_TRUE (offsetNames.insert (row.preset).second) << row.preset;
    }

    // Collects the factory presets without a scene offset. A preset added to the factory list
    // needs either a row in the offset table or an entry in the set expected below.
    std::set<juce::String> unnamed;
    for (const auto& preset : presets::getFactoryPresets())
        if (offsetNames.count (preset.name) == 0)
            unnamed.insert (preset.name);

    EXPECT_EQ (unnamed, (std::set<juce::String>{"Clean", "Default", "Presence Lift", "Choir Bloom", "Tear Growl"}));

    std::set<juce::String> tapeNames;
    for (const auto& row : presets::tapeRevisionTrims())
    {
        EXPECT_GE (presets::findFactoryPreset (row.preset), 0) << row.preset;
        EXPECT_TRUE (tapeNames.insert (row.preset).second) << row.preset;
    }

    for (const auto& row : presets::macroDepthRevisions())
    {
        EXPECT_GE (presets::findFactoryPreset (row.preset), 0) << row.preset;
        EXPECT_TRUE (row.macro >= 1 && row.macro <= 8) << row.preset;
        // Keeps each factor below 2, so that a link depth of 0.5 stays under 1 after scaling.
        EXPECT_LT (row.factor * 0.5f, 1.0f) << row.preset;
    }
}

TEST (RevisionsOnLoad, SnareCrackEnhanceGainsStopAt24AndEveryChannelIsMarked)
{
    presettest::PresetRig rig;
    ASSERT_TRUE (rig.load ("Snare Crack").isEmpty());

    const auto enhance = rig.activeChannels (1);
    ASSERT_EQ (enhance.size(), 3u);

    for (const auto& band : enhance)
        EXPECT_EQ (storedGain (band), 24.0);

    // SCENE_D has no offset; only its TAPE 15 IPS band takes the tape trim.
    const auto destroy = rig.bands (0);
    // The size is asserted before the bands are indexed. bands() sorts by lower edge, so
    // destroy[0] is the lowest band.
    ASSERT_EQ (destroy.size(), 3u);
    EXPECT_EQ (storedGain (destroy[0]), (double) 0.46f);
    EXPECT_EQ ((double) destroy[1].getProperty (EngineIds::gain, 0.0), 0.0);
    EXPECT_EQ ((double) destroy[2].getProperty (EngineIds::gain, 0.0), 0.0);

    for (int sceneIndex : {0, 1})
    {
        for (const auto& channel : rig.scene (sceneIndex))
        {
            if (!channel.hasType (EngineIds::master) && !channel.hasType (EngineIds::band))
                continue;

            EXPECT_EQ ((int) channel.getProperty (EngineIds::mr2, 0), 1);

            for (const auto& slot : rig.chain (channel))
            {
                EXPECT_EQ ((int) channel.getProperty (slot + "V12", 0), 1) << slot;
                EXPECT_EQ ((int) channel.getProperty (slot + "V13", 0), 1) << slot;
            }
        }
    }

    EXPECT_EQ (rig.scene (1).getProperty (EngineIds::el), juce::var (12));
}

TEST (RevisionsOnLoad, HighLowSplitTrimsOnlyDestroyChannelsWithATapeDistort)
{
    presettest::PresetRig rig;
    ASSERT_TRUE (rig.load ("High-Low Split").isEmpty());

    const auto destroy = rig.bands (0);
    const auto enhance = rig.bands (1);
    ASSERT_EQ (destroy.size(), 2u);
    ASSERT_EQ (enhance.size(), 2u);

    // SCENE_D: scene offset -3.75 dB, then the tape trim on the TAPE HYSTERESIS band only.
    EXPECT_EQ (storedGain (destroy[0]), (double) (-3.75f + 1.28f));
    // The second band stops at -3.75 while the first ends at -3.75 + 1.28 = -2.47, so the trim
    // follows the tape slot and not the scene.
    EXPECT_EQ (storedGain (destroy[1]), (double) -3.75f);
    EXPECT_EQ ((int) destroy[0].getProperty ("d1V143", 0), 1);
    EXPECT_FALSE (destroy[1].hasProperty ("d1V143"));

    // SCENE_E: core revision -4.87 dB, then the scene offset -4.8 dB; its trim is 0.
    for (const auto& band : enhance)
        EXPECT_EQ (storedGain (band), (double) (-4.87f + -4.8f));
}

TEST (RevisionsOnLoad, DefaultGetsItsLevelMarkAndMacroTwoAtFiveEighths)
{
    presettest::PresetRig rig;
    ASSERT_TRUE (rig.load ("Default").isEmpty());

    // "Default" has no row in the offset table, yet its SCENE_E still gets the el mark.
    EXPECT_EQ (rig.scene (1).getProperty (EngineIds::el), juce::var (12));

    // linkDepth gives 0 when a link is missing, so these non-zero values also prove that the links
    // exist. The factor 0.625 turns 0.2 into 0.125 and 0.15 into 0.09375.
    EXPECT_EQ (rig.linkDepth (rig.master (1), 2, "e1eq6g"), (double) (0.2f * 0.625f));
    EXPECT_EQ (rig.linkDepth (rig.master (0), 2, "e1eq6g"), (double) (0.15f * 0.625f));

    EXPECT_EQ (rig.linkDepth (rig.master (1), 1, "d1Drive"), (double) 0.45f);
    EXPECT_EQ (rig.linkDepth (rig.master (1), 3, "e1eq1g"), (double) 0.2f);
    EXPECT_EQ (rig.linkDepth (rig.master (0), 1, "c1Input"), (double) 0.3f);

    // No format mark and no tape revision: those skip "Default".
    EXPECT_FALSE (rig.master (1).hasProperty ("d1V12"));
    EXPECT_FALSE (rig.master (0).hasProperty ("c1V13"));
}

} // namespace
