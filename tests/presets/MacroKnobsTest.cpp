/*
 * Checks how a knob template becomes macro links in a preset's scene trees, from the tables to a
 * fully loaded preset. Hand-built scenes pass through channel selection, target linking and EQ
 * point placement one at a time, and later tests run the same work through a processor held by a
 * PresetRig. A link is a child node of a channel that names a parameter, a macro and a depth, and
 * the expected depth is the template's own depth times the knob's amount. The linking calls write
 * into the tree they are given, so a second knob meets the bells and links left by the first, and
 * tests that loop over cases reset or rebuild the channel each time.
 */
#include "presets/MacroKnobs.h"

#include "PresetTestTools.h"

#include <gtest/gtest.h>

#include <set>

using namespace kolvaray;
using namespace kolvaray::presets;

namespace
{

using presettest::addLink;
using presettest::links;

// A ValueTree is a handle to a shared node, so the scene passed by value is still the caller's
// scene, and writes through the returned channel show up inside it.
juce::ValueTree addChannel (juce::ValueTree scene, const juce::Identifier& type, const juce::String& order)
{
    juce::ValueTree channel (type);
    channel.setProperty (EngineIds::order, order, nullptr);
    scene.appendChild (channel, nullptr);
    return channel;
}

// The edges are set after the band has joined the scene, which works because the handle and the
// scene's child are the same node.
juce::ValueTree addBandChannel (juce::ValueTree scene, double lo, double hi, const juce::String& order)
{
    auto band = addChannel (scene, EngineIds::band, order);
    band.setProperty (EngineIds::lo, lo, nullptr);
    band.setProperty (EngineIds::hi, hi, nullptr);
    return band;
}

// A misspelled name records a failure and then returns the first template, so the reference stays
// valid and the test can run on. This needs a table that is not empty.
const KnobTemplate& knob (const char* name)
{
    for (const auto& t : knobTemplates())
        if (juce::String (name) == t.name)
            return t;

    ADD_FAILURE() << "no template " << name;
    return knobTemplates().front();
}

// Three bands in an order the tree does not sort: top, bottom, middle.
struct ThreeBandScene : ::testing::Test
{
    // Members are initialised in the order they are declared, so the scene must stay first: the
    // channels below append themselves to it. The tree order becomes master, top, bottom, middle.
    juce::ValueTree scene{EngineIds::sceneE};
    juce::ValueTree master = addChannel (scene, EngineIds::master, "d1,e1");
    juce::ValueTree top = addBandChannel (scene, 2000.0, 20000.0, "d1");
    juce::ValueTree bottom = addBandChannel (scene, 20.0, 200.0, "d1");
    juce::ValueTree middle = addBandChannel (scene, 200.0, 2000.0, "d1");

    // With this flag set the bands are the active channels and the master takes no links.
    void SetUp() override { scene.setProperty (EngineIds::multi, true, nullptr); }
};

} // namespace

TEST (MacroKnobTables, EveryAssignmentNamesATemplateAndAFactoryPreset)
{
    std::set<juce::String> templates;

    for (const auto& t : knobTemplates())
    {
        // A set's insert reports false for a name it already holds, so a duplicate template name
        // fails here rather than just shrinking the set.
        EXPECT_TRUE (templates.insert (t.name).second) << t.name;
        EXPECT_EQ (t.destroyTargets.size(), t.enhanceTargets.size()) << t.name;
    }

    EXPECT_EQ (templates.size(), 12u);

    std::set<juce::String> factoryNames;

    for (const auto& preset : getFactoryPresets())
        factoryNames.insert (preset.name);

    // The key is preset and macro together: a preset may have one row for macro 3 and one for
    // macro 4, but not two for the same macro.
    std::set<std::pair<juce::String, int>> seen;
    // Once set, the flag stays set. Rows with the macros 4, 4, 3, 3 pass, while 4, 3, 4 fails at
    // its last row.
    bool macro3Started = false;

    for (const auto& row : macroKnobAssignments())
    {
        EXPECT_EQ (templates.count (row.knob), 1u) << row.preset;
        EXPECT_EQ (factoryNames.count (row.preset), 1u) << row.preset;
        EXPECT_TRUE (seen.insert ({row.preset, row.macro}).second) << row.preset << " " << row.macro;
        EXPECT_TRUE (row.macro == 3 || row.macro == 4) << row.preset;

        // Macro 3 rows come after all macro 4 rows: a preset's second knob sees the first one's bands.
        macro3Started = macro3Started || row.macro == 3;
        EXPECT_FALSE (macro3Started && row.macro == 4) << row.preset;
    }

    EXPECT_EQ (macroKnobAssignments().size(), 98u);
}

TEST_F (ThreeBandScene, ActiveChannelsAreTheBandsByTheirLowerEdgeOrTheMasterAlone)
{
    auto active = activeChannels (scene);
    ASSERT_EQ (active.size(), 3u);
    // Comparing two ValueTrees asks whether they are the same node, not whether their contents
    // match, so the result has to hold the scene's own bands and not copies.
    EXPECT_EQ (active[0], bottom);
    EXPECT_EQ (active[1], middle);
    EXPECT_EQ (active[2], top);

    // A band without "lo" reads as 0 and sorts first; equal edges keep the tree's order.
    juce::ValueTree noEdge (EngineIds::band);
    scene.appendChild (noEdge, nullptr);
    auto twin = addBandChannel (scene, 200.0, 500.0, "");
    active = activeChannels (scene);
    // The lower edges now sort as 0, 20, 200, 200, 2000. The middle band and its twin tie at 200,
    // and the middle one comes first because it was appended first.
    ASSERT_EQ (active.size(), 5u);
    EXPECT_EQ (active[0], noEdge);
    EXPECT_EQ (active[2], middle);
    EXPECT_EQ (active[3], twin);

    // The bands stay in the tree, but without the flag they are ignored and the master is the one
    // active channel. Removing the property altogether has the same effect as false.
    scene.setProperty (EngineIds::multi, false, nullptr);
    active = activeChannels (scene);
    ASSERT_EQ (active.size(), 1u);
    EXPECT_EQ (active[0], master);

    scene.removeProperty (EngineIds::multi, nullptr);
    EXPECT_EQ (activeChannels (scene).size(), 1u);
}

TEST_F (ThreeBandScene, LowAndHighScopesPickTheOuterBandsWhateverTheTreeOrder)
{
    // The empty braces mean no EQ points, so the two links counted here come from the targets
    // alone. The low one lands on the band from 20 Hz at 1.4 * -0.08 = -0.112, the high one on the
    // band from 2000 Hz at +0.112.
    EXPECT_EQ (linkKnobInScene (scene, knob ("TILT").enhanceTargets, {}, 1.4f, 4), 2);

    EXPECT_NEAR (presettest::PresetRig::linkDepth (bottom, 4, "gain"), 1.4f * -0.08f, 1e-6);
    EXPECT_NEAR (presettest::PresetRig::linkDepth (top, 4, "gain"), 1.4f * 0.08f, 1e-6);
    EXPECT_TRUE (links (middle).empty());
    EXPECT_TRUE (links (master).empty());
}

TEST (KnobLinkScope, OneChannelTakesNoLowOrHighLinkButEveryAllLink)
{
    juce::ValueTree scene (EngineIds::sceneD);
    auto master = addChannel (scene, EngineIds::master, "d1");

    // A lone channel is not treated as both lowest and highest: the low and high targets are
    // dropped and the count is 0.
    EXPECT_EQ (linkKnobInScene (scene, knob ("TILT").destroyTargets, {}, 1.0f, 4), 0);
    EXPECT_TRUE (links (master).empty());

    scene.setProperty (EngineIds::multi, true, nullptr);
    // A scene in band mode with a single band also has one channel, so TILT still links nothing,
    // while BLEND, which does not depend on an outer band, links the mix at its full -0.4.
    auto only = addBandChannel (scene, 20.0, 20000.0, "d1");
    EXPECT_EQ (linkKnobInScene (scene, knob ("TILT").destroyTargets, {}, 1.0f, 4), 0);
    EXPECT_EQ (linkKnobInScene (scene, knob ("BLEND").destroyTargets, {}, 1.0f, 5), 1);
    EXPECT_NEAR (presettest::PresetRig::linkDepth (only, 5, "mix"), -0.4, 1e-6);
}

TEST_F (ThreeBandScene, APointLandsInTheBandWhoseRangeHoldsIt)
{
    struct Case
    {
        float frequency;
        int bottomLinks, middleLinks, topLinks;
    };

    // lo is inside the range, hi is not: a point at a band's hi belongs to the next band.
    const Case cases[] = {
        {220.0f, 0, 1, 0}, {7500.0f, 0, 0, 1}, {200.0f, 0, 1, 0},   {2000.0f, 0, 0, 1},
        {20.0f, 1, 0, 0},  {19.0f, 0, 0, 0},   {20000.0f, 0, 0, 0},
    };

    for (const auto& c : cases)
    {
        for (auto band : {bottom, middle, top})
        {
            // Links and chain from the case before must go: the link that 220 Hz leaves in the
            // middle band would otherwise still be counted at 7500 Hz. The old frequency and Q
            // stay behind, but the checks here look at links alone.
            band.removeAllChildren (nullptr);
            band.setProperty (EngineIds::order, "d1", nullptr);
        }

        // A point is written as frequency, Q and gain depth. With no targets passed, the returned
        // count is the number of points that found a band.
        const int made = linkKnobInScene (scene, {}, {{c.frequency, 0.8f, 0.25f}}, 1.0f, 4);

        EXPECT_EQ (made, c.bottomLinks + c.middleLinks + c.topLinks) << c.frequency;
        EXPECT_EQ ((int) links (bottom).size(), c.bottomLinks) << c.frequency;
        EXPECT_EQ ((int) links (middle).size(), c.middleLinks) << c.frequency;
        EXPECT_EQ ((int) links (top).size(), c.topLinks) << c.frequency;
    }

    EXPECT_TRUE (links (master).empty());
}

TEST (KnobLinkEq, TheMasterHoldsEveryPointAndABandWithoutHiEndsAt20k)
{
    // The scene has no band flag, so the master is active. It carries no edges and takes a point
    // at 19999 Hz just as it takes one at 20 Hz.
    for (const float frequency : {20.0f, 19999.0f})
    {
        juce::ValueTree scene (EngineIds::sceneE);
        auto master = addChannel (scene, EngineIds::master, "");
        EXPECT_EQ (linkKnobInScene (scene, {}, {{frequency, 1.0f, 0.25f}}, 1.0f, 4), 1) << frequency;
        EXPECT_EQ (links (master).size(), 1u) << frequency;
    }

    juce::ValueTree scene (EngineIds::sceneE);
    scene.setProperty (EngineIds::multi, true, nullptr);
    juce::ValueTree band (EngineIds::band);
    band.setProperty (EngineIds::lo, 5000.0, nullptr);
    scene.appendChild (band, nullptr);

    // The missing upper edge reads as 20000 and is exclusive like any other, so 20000 is refused
    // and 19999 accepted.
    EXPECT_EQ (linkKnobInScene (scene, {}, {{20000.0f, 1.0f, 0.25f}}, 1.0f, 4), 0);
    EXPECT_EQ (linkKnobInScene (scene, {}, {{19999.0f, 1.0f, 0.25f}}, 1.0f, 4), 1);
}

TEST (KnobLinkEq, AChannelWithoutEqGetsE1LastWithBell3PlacedAndLinked)
{
    juce::ValueTree channel (EngineIds::master);
    // The order is messy on purpose: a leading blank, an empty entry, an unreadable x4 and a
    // second l1. When the EQ is added the order is written back from the entries that were read,
    // which leaves l1 once, followed by e1.
    channel.setProperty (EngineIds::order, " l1,,x4,l1", nullptr);

    EXPECT_EQ (linkEqPoint (channel, {3200.0f, 0.8f, 0.25f}, 0.75f, 4), 1);

    EXPECT_EQ (channel.getProperty (EngineIds::order).toString(), "l1,e1");
    EXPECT_FLOAT_EQ ((float) (double) channel.getProperty ("e1eq4f"), 3200.0f);
    EXPECT_FLOAT_EQ ((float) (double) channel.getProperty ("e1eq4q"), 0.8f);
    // Placing a point sets the frequency and Q but stores no gain. The gain moves through the link
    // alone, here by 0.75 * 0.25 = 0.1875.
    EXPECT_FALSE (channel.hasProperty ("e1eq4g"));
    EXPECT_NEAR (presettest::PresetRig::linkDepth (channel, 4, "e1eq4g"), 0.75f * 0.25f, 1e-6);
}

TEST (KnobLinkEq, TheFirstFreeBellInTheOrder4352IsTaken)
{
    struct Case
    {
        const char* description;
        // Gains stored on the channel before the call. A bell with no stored gain counts as flat
        // and therefore as free.
        std::vector<std::pair<const char*, double>> gains;
        std::vector<std::pair<int, const char*>> otherLinks; // macro, id
        const char* expectedBand;                            // nullptr: no free bell
    };

    // The number in a parameter id is one above the bell's number, so bell 3 is eq4 and the search
    // runs eq4, eq3, eq5, eq2. A bell is taken when its gain is off zero or another macro is
    // linked to that gain. The flat tolerance lies between 5.0e-7, which still counts as flat, and
    // 2.0e-6, which does not.
    const Case cases[] = {
        {"all flat", {}, {}, "e2eq4"},
        {"bell 3 boosted", {{"e2eq4g", 5.0}}, {}, "e2eq3"},
        {"bell 3 a hair above flat", {{"e2eq4g", 2.0e-6}}, {}, "e2eq3"},
        {"bell 3 within the flat tolerance", {{"e2eq4g", 5.0e-7}}, {}, "e2eq4"},
        {"bell 3 cut, bell 2 linked elsewhere", {{"e2eq4g", -3.0}}, {{2, "e2eq3g"}}, "e2eq5"},
        {"three bells taken", {{"e2eq4g", 1.0}, {"e2eq3g", 1.0}}, {{1, "e2eq5g"}}, "e2eq2"},
        {"all four taken", {{"e2eq4g", 1.0}, {"e2eq3g", 1.0}, {"e2eq5g", 1.0}}, {{7, "e2eq2g"}}, nullptr},
        {"the same macro's own link does not block", {}, {{4, "e2eq4g"}}, "e2eq4"},
        {"a link to another EQ does not block", {}, {{2, "e1eq4g"}}, "e2eq4"},
    };

    for (const auto& c : cases)
    {
        juce::ValueTree channel (EngineIds::band);
        // The chain holds two EQs and e2 comes first, so e2 is the one used even though e1 has the
        // lower number.
        channel.setProperty (EngineIds::order, "d1,e2,e1", nullptr);

        for (const auto& [id, gain] : c.gains)
            channel.setProperty (id, gain, nullptr);

        for (const auto& [macro, id] : c.otherLinks)
            addLink (channel, macro, id, 0.3);

        // A deep copy, taken after the case's gains and links are in place, so the comparison
        // below shows whether a refused point left anything behind.
        const auto before = channel.createCopy();
        const int made = linkEqPoint (channel, {700.0f, 0.9f, -0.3f}, 0.5f, 4);

        if (c.expectedBand == nullptr)
        {
            EXPECT_EQ (made, 0) << c.description;
            EXPECT_TRUE (channel.isEquivalentTo (before)) << c.description;
            continue;
        }

        const juce::String band (c.expectedBand);
        EXPECT_EQ (made, 1) << c.description;
        EXPECT_EQ (channel.getProperty (EngineIds::order).toString(), "d1,e2,e1") << c.description;
        EXPECT_FLOAT_EQ ((float) (double) channel.getProperty (band + "f"), 700.0f) << c.description;
        EXPECT_FLOAT_EQ ((float) (double) channel.getProperty (band + "q"), 0.9f) << c.description;
        // The expected depth is -0.3 * 0.5 = -0.15. Where macro 4 already had a link of 0.3 on
        // this gain, the new depth has replaced it.
        EXPECT_NEAR (presettest::PresetRig::linkDepth (channel, 4, band + "g"), -0.15, 1e-6) << c.description;
        EXPECT_FALSE (channel.hasProperty ("e1eq4f")) << c.description;
    }
}

TEST (KnobLinkEq, AFullChainWithoutEqIsLeftUnchanged)
{
    juce::ValueTree channel (EngineIds::master);
    // Ten modules fill a chain. The EQ cannot be added, so the point is given up before a
    // frequency, a Q or a link is written.
    channel.setProperty (EngineIds::order, "d1,d2,d3,a1,c1,k1,l1,o1,u1,w1", nullptr);
    const auto before = channel.createCopy();

    EXPECT_EQ (linkEqPoint (channel, {300.0f, 1.0f, -0.3f}, 1.0f, 4), 0);
    EXPECT_TRUE (channel.isEquivalentTo (before));

    // Nine modules leave room for the EQ.
    channel.setProperty (EngineIds::order, "d1,d2,d3,a1,c1,k1,l1,o1,u1", nullptr);
    EXPECT_EQ (linkEqPoint (channel, {300.0f, 1.0f, -0.3f}, 1.0f, 4), 1);
    EXPECT_EQ (channel.getProperty (EngineIds::order).toString(), "d1,d2,d3,a1,c1,k1,l1,o1,u1,e1");
}

TEST (KnobLinkTargets, TheFirstModuleOfTheKindGetsTheLinkWhenItsParameterIsFreeAndContinuous)
{
    juce::ValueTree scene (EngineIds::sceneD);
    // The chain has d3 ahead of d1, so the first DISTORT is d3: position in the chain decides, not
    // the instance number.
    auto master = addChannel (scene, EngineIds::master, "l1,d3,a1,d1,k2");
    // Taken once for all cases. The handles stay good because the loop removes the links under the
    // master, not the master itself.
    const auto channels = activeChannels (scene);

    struct Case
    {
        KnobTarget target;
        float amount;
        const char* expectedId; // nullptr: no link
        double expectedDepth;
    };

    // The kind letter picks the module, and its slot is put before the parameter name, as in d3
    // and Char giving d3Char. The kind '*' means a parameter of the channel itself, whose id has
    // no slot in front. Depths are the target's depth times the amount: 0.2 * 0.75 = 0.15, while
    // 0.6 * 2 = 1.2 is stored as 1.
    const Case cases[] = {
        {{'A', 'd', "Char", 0.2f}, 0.75f, "d3Char", 0.15}, {{'A', 'a', "Mid", 0.3f}, 0.5f, "a1Mid", 0.15},
        {{'A', 'k', "Thr", -0.15f}, 1.0f, "k2Thr", -0.15}, {{'A', '*', "gain", 0.1f}, 1.0f, "gain", 0.1},
        {{'A', 'd', "Algo", 0.5f}, 1.0f, nullptr, 0.0},  // a choice is no catalogue parameter
        {{'A', 'd', "Nope", 0.5f}, 1.0f, nullptr, 0.0},  // no such parameter
        {{'A', 'f', "Freq", 0.5f}, 1.0f, nullptr, 0.0},  // no FILTER in the chain
        {{'A', '*', "width", 0.5f}, 1.0f, nullptr, 0.0}, // no channel parameter of that name
        {{'A', 'd', "Bias", 0.6f}, 2.0f, "d3Bias", 1.0}, // depths are stored clamped
        {{'A', 'd', "Out", -0.6f}, 2.0f, "d3Out", -1.0},
    };

    for (const auto& c : cases)
    {
        // Each case must start without links, or the check for exactly one link below would count
        // those of earlier cases.
        master.removeAllChildren (nullptr);
        const int made = linkKnobTargets (channels, {c.target}, c.amount, 6);

        if (c.expectedId == nullptr)
        {
            EXPECT_EQ (made, 0) << c.target.parameter;
            EXPECT_TRUE (links (master).empty()) << c.target.parameter;
            continue;
        }

        EXPECT_EQ (made, 1) << c.expectedId;
        ASSERT_EQ (links (master).size(), 1u) << c.expectedId;
        EXPECT_NEAR (presettest::PresetRig::linkDepth (master, 6, c.expectedId), c.expectedDepth, 1e-6) << c.expectedId;
    }
}

TEST (KnobLinkTargets, AParameterDrivenByAnotherMacroIsLeftAloneAndTheSameMacroIsRelinked)
{
    juce::ValueTree scene (EngineIds::sceneE);
    auto master = addChannel (scene, EngineIds::master, "d1");
    addLink (master, 2, "d1Char", 0.5);

    EXPECT_TRUE (linkedToOtherMacro (master, "d1Char", 4));
    EXPECT_FALSE (linkedToOtherMacro (master, "d1Char", 2));
    // Ids are compared whole: a link on d1Char does not block an id that merely starts with it.
    EXPECT_FALSE (linkedToOtherMacro (master, "d1Char0", 4));
    // Macro 2 already drives the parameter, so macro 4 makes no link and the older link keeps its
    // depth of 0.5.
    EXPECT_EQ (linkKnobTargets (activeChannels (scene), {{'A', 'd', "Char", 0.2f}}, 1.0f, 4), 0);
    ASSERT_EQ (links (master).size(), 1u);
    EXPECT_DOUBLE_EQ (presettest::PresetRig::linkDepth (master, 2, "d1Char"), 0.5);

    // A second link of the same macro to the same parameter replaces the first: one depth, the newest.
    EXPECT_EQ (linkKnobTargets (activeChannels (scene), {{'A', 'd', "Char", 0.2f}}, 1.0f, 2), 1);
    EXPECT_EQ (linkKnobTargets (activeChannels (scene), {{'A', 'd', "Char", 0.4f}}, 1.0f, 2), 1);
    ASSERT_EQ (links (master).size(), 1u);
    EXPECT_NEAR (presettest::PresetRig::linkDepth (master, 2, "d1Char"), 0.4, 1e-6);

    // A link without "m" reads as macro 0, so it blocks every real macro.
    juce::ValueTree stray (EngineIds::mod);
    stray.setProperty (EngineIds::id, "d1Bias", nullptr);
    master.appendChild (stray, nullptr);
    EXPECT_TRUE (linkedToOtherMacro (master, "d1Bias", 1));
}

TEST (KnobLinkTargets, FirstSlotOfKindReadsTheValidOrderOnly)
{
    juce::ValueTree channel (EngineIds::band);
    // Entries are trimmed before they are read. dx has no number, d0 is below the range and e11
    // above it, so the chain reads as e3, d2, e1.
    channel.setProperty (EngineIds::order, "dx, e11 ,d0,e3, d2,e1", nullptr);

    EXPECT_EQ (firstSlotOfKind (channel, 'e'), "e3");
    EXPECT_EQ (firstSlotOfKind (channel, 'd'), "d2");
    // An empty string is the answer when no slot of the kind exists, and also when the channel has
    // no order property at all.
    EXPECT_EQ (firstSlotOfKind (channel, 'a'), "");
    EXPECT_EQ (firstSlotOfKind (juce::ValueTree (EngineIds::band), 'e'), "");
}

namespace
{

// A processor whose ENGINE tree starts empty, as a preset body would leave it without content.
struct MacroKnobFill : ::testing::Test
{
    presettest::PresetRig rig;

    // Tests also call this in the middle of their run to start over with an empty tree.
    void SetUp() override { rig.clearEngine(); }
};

} // namespace

TEST_F (MacroKnobFill, ANamedMacroKeepsItsNameAndLinksAndAnEmptyOneIsNamedEvenWithoutLinks)
{
    rig.master (0).setProperty (EngineIds::order, "d1", nullptr);
    rig.master (1).setProperty (EngineIds::order, "d1", nullptr);
    rig.processor.getEngineTree().setProperty ("m4Name", "MINE", nullptr);
    addLink (rig.master (1), 4, "d1Drive", 0.3);
    // The whole ENGINE tree is copied, so the check after the fill also notices a change to
    // another macro, a chain or the other scene.
    const auto before = rig.processor.getEngineTree().createCopy();

    fillEmptyMacros (rig.processor, "Snare Crack");
    EXPECT_TRUE (rig.processor.getEngineTree().isEquivalentTo (before));

    // The name and the link are both removed, so that nothing of macro 4 is left when the fill
    // runs again.
    rig.processor.getEngineTree().removeProperty ("m4Name", nullptr);
    rig.master (1).removeAllChildren (nullptr);
    fillEmptyMacros (rig.processor, "Snare Crack");

    EXPECT_EQ (rig.macroName (4), "BITE");
    // Both scenes are filled, not just the one that held the earlier link. The chain was d1 alone,
    // so the EQ behind e1eq4g had to be added by the fill.
    EXPECT_NEAR (presettest::PresetRig::linkDepth (rig.master (0), 4, "d1Char"), 0.15, 1e-6);
    EXPECT_NEAR (presettest::PresetRig::linkDepth (rig.master (1), 4, "d1Char"), 0.15, 1e-6);
    EXPECT_NEAR (presettest::PresetRig::linkDepth (rig.master (1), 4, "e1eq4g"), 0.75 * 0.25, 1e-6);

    // A knob of targets only finds no DISTORT here and links nothing, but the macro is named all the same.
    SetUp();
    const auto made = applyKnobTemplate (rig.processor, knob ("PUSH"), 1.0f, 5);
    EXPECT_EQ (made, std::make_pair (0, 0));
    EXPECT_EQ (rig.macroName (5), "PUSH");

    // The tree was cleared above and macro 4 has no name, so an unknown preset name must leave it
    // unnamed.
    fillEmptyMacros (rig.processor, "Not A Preset");
    EXPECT_EQ (rig.macroName (4), "");
}

TEST (MacroKnobLoad, HairlineGetsPushOnMacro4AndEvenOnMacro3OnEveryFirstDistort)
{
    presettest::PresetRig rig;
    rig.load ("Hairline");

    const auto engine = rig.processor.getEngineTree();
    EXPECT_EQ (engine.getProperty ("m4Name").toString(), "PUSH");
    EXPECT_EQ (engine.getProperty ("m3Name").toString(), "EVEN");

    int linked = 0;

    for (int sceneIndex = 0; sceneIndex < 2; ++sceneIndex)
    {
        // The macro 4 depth of SCENE_D is scaled by the later depth revision.
        const double pushDepth = sceneIndex == 0 ? 0.15 * 0.875 : 0.15;
        const auto channels = rig.activeChannels (sceneIndex);

        for (const auto& channel : channels)
        {
            // The first DISTORT is found here by walking the chain, so the expected slot does not
            // rest on the lookup the linking code offers.
            juce::String distort;

            for (const auto& slot : rig.chain (channel))
                if (distort.isEmpty() && slot[0] == 'd')
                    distort = slot;

            // A channel without a DISTORT has nothing these two knobs could link to and is passed
            // over.
            if (distort.isEmpty())
                continue;

            // For SCENE_D the expected depth is 0.15 * 0.875 = 0.13125, for the other scene 0.15.
            // Macro 3 is expected at 0.5 in both.
            EXPECT_NEAR (presettest::PresetRig::linkDepth (channel, 4, distort + "Out"), pushDepth, 1e-6);
            EXPECT_NEAR (presettest::PresetRig::linkDepth (channel, 3, distort + "Bias"), 0.5, 1e-6);
            ++linked;
        }
    }

    // Without this the test would pass when no active channel held a DISTORT, since the loop would
    // then check nothing.
    EXPECT_GT (linked, 0);
}

TEST (MacroKnobLoad, HatSizzlePlacesShimmerAt7500AndBiteAt3200InTheBandsHoldingThem)
{
    presettest::PresetRig rig;
    rig.load ("Hat Sizzle");

    const auto engine = rig.processor.getEngineTree();
    EXPECT_EQ (engine.getProperty ("m4Name").toString(), "SHIMMER");
    EXPECT_EQ (engine.getProperty ("m3Name").toString(), "BITE");

    int shimmerLinks = 0, biteLinks = 0;

    for (int sceneIndex = 0; sceneIndex < 2; ++sceneIndex)
    {
        for (const auto& channel : activeChannels (rig.scene (sceneIndex)))
        {
            juce::String shimmerBand, biteBand;

            for (const auto& link : links (channel))
            {
                const auto id = link.getProperty (EngineIds::id).toString();

                // Keeps the links to EQ gains and skips the rest, such as the DISTORT link that
                // BITE can make alongside its EQ point.
                if (id[0] != 'e' || !id.endsWith ("g"))
                    continue;

                // Dropping the last letter turns a gain id into the bell's prefix, e1eq4g into
                // e1eq4, from which the frequency id is built.
                const auto band = id.dropLastCharacters (1);
                const int macro = (int) link.getProperty (EngineIds::m);
                const float frequency = (float) (double) channel.getProperty (band + "f");
                // The defaults give a channel without edges the range 0 to 20000, so the range
                // check below also works for a master.
                const float lo = (float) (double) channel.getProperty (EngineIds::lo, 0.0);
                const float hi = (float) (double) channel.getProperty (EngineIds::hi, 20000.0);

                // The preset may link EQ gains to other macros, and those need not sit at either
                // knob's frequency.
                if (macro != 3 && macro != 4)
                    continue;

                EXPECT_FLOAT_EQ (frequency, macro == 4 ? 7500.0f : 3200.0f) << id;
                EXPECT_TRUE (lo <= frequency && frequency < hi) << id;
                EXPECT_NEAR ((double) link.getProperty (EngineIds::amt), 0.75 * 0.25, 1e-6) << id;
                (macro == 4 ? shimmerBand : biteBand) = band;
                ++(macro == 4 ? shimmerLinks : biteLinks);
            }

            // When both points fall into one channel they must sit on different bells. If BITE is
            // not in this channel its name is empty and the check holds by itself.
            if (shimmerBand.isNotEmpty())
                EXPECT_NE (shimmerBand, biteBand);
        }
    }

    EXPECT_GT (shimmerLinks, 0);
    EXPECT_GT (biteLinks, 0);
}

TEST (KnobLinkEq, ASecondKnobInTheSameChannelTakesTheNextFreeBell)
{
    juce::ValueTree scene (EngineIds::sceneE);
    auto master = addChannel (scene, EngineIds::master, "d1");

    // SHIMMER finds no EQ in the chain, so e1 is added and bell 3 is taken. The count of 1 is that
    // EQ link.
    EXPECT_EQ (linkKnobInScene (scene, knob ("SHIMMER").enhanceTargets, knob ("SHIMMER").eqPoints, 0.75f, 4), 1);
    // Bell 3 now belongs to macro 4, so BITE on macro 3 moves on to e1eq3 in the same EQ. Its
    // count of 2 is the EQ link and the link to d1Char.
    EXPECT_EQ (linkKnobInScene (scene, knob ("BITE").enhanceTargets, knob ("BITE").eqPoints, 0.75f, 3), 2);

    EXPECT_EQ (master.getProperty (EngineIds::order).toString(), "d1,e1");
    EXPECT_FLOAT_EQ ((float) (double) master.getProperty ("e1eq4f"), 7500.0f);
    EXPECT_FLOAT_EQ ((float) (double) master.getProperty ("e1eq3f"), 3200.0f);
    EXPECT_NEAR (presettest::PresetRig::linkDepth (master, 4, "e1eq4g"), 0.1875, 1e-6);
    EXPECT_NEAR (presettest::PresetRig::linkDepth (master, 3, "e1eq3g"), 0.1875, 1e-6);
    EXPECT_NEAR (presettest::PresetRig::linkDepth (master, 3, "d1Char"), 0.15, 1e-6);
    EXPECT_EQ (links (master).size(), 3u);
}

TEST (MacroKnobLoad, DefaultGetsTheScoopKnobOnMacro4)
{
    presettest::PresetRig rig;
    rig.load ("Default");

    EXPECT_EQ (rig.processor.getEngineTree().getProperty ("m4Name").toString(), "SCOOP");

    int scoopLinks = 0;

    for (int sceneIndex = 0; sceneIndex < 2; ++sceneIndex)
        for (const auto& channel : activeChannels (rig.scene (sceneIndex)))
            for (const auto& link : links (channel))
                if ((int) link.getProperty (EngineIds::m) == 4)
                {
                    // This applies to each macro 4 link in the active channels, so a link from
                    // anything but the SCOOP point would fail. The depth is 0.5 * -0.3 = -0.15.
                    EXPECT_NEAR ((double) link.getProperty (EngineIds::amt), 0.5 * -0.3, 1e-6);
                    // The bell's frequency id is its gain id with the last letter swapped, e1eq4g
                    // to e1eq4f.
                    EXPECT_FLOAT_EQ ((float) (double) channel.getProperty (
                                         link.getProperty (EngineIds::id).toString().dropLastCharacters (1) + "f"),
                                     700.0f);
                    ++scoopLinks;
                }

    // Guards against a pass with no macro 4 link found at all.
    EXPECT_GT (scoopLinks, 0);
}
