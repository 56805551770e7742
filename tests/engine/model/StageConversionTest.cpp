/*
 * Checks the conversion of channels stored as fixed stages with on/off switches into an ordered
 * chain of typed modules. The tests build a channel tree in code or load one from a fixture, let
 * upgradeChannelTree rewrite it in place, then compare the order string, the properties and the
 * returned count and dropped ids. Several then pass the converted channel to a shared helper that
 * converts it again and expects no change. Smaller tests cover the detector and the key tables,
 * and the last one runs folding, conversion and phaser defaults in sequence.
 */
#include "engine/model/StageConversion.h"

#include "engine/model/Identifiers.h"
#include "engine/model/ModuleTypes.h"
#include "engine/model/PhaserDefaults.h"
#include "engine/model/StageFolding.h"

#include "engine/model/SceneTreeFixtures.h"
#include "engine/model/TreeFixtureFiles.h"

#include <gtest/gtest.h>

using namespace kolvaray;
using namespace kolvaray::testing;

namespace
{
// Sets the properties in list order with no undo manager. An empty list gives a valid channel
// without the "v9" mark, which the detector reads as an older one.
juce::ValueTree makeStageChannel (const char* type, std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    juce::ValueTree channel (type);

    for (const auto& [key, value] : properties)
        channel.setProperty (key, value, nullptr);

    return channel;
}

// Keeps the order of the modules, so comparing the result checks their sequence as well as their
// types.
juce::StringArray typeNames (const std::vector<ConvertedModule>& modules)
{
    juce::StringArray names;

    for (const auto& module : modules)
        names.add (getModuleTypeInfo (module.typeId).name);

    return names;
}

// Everything the step writes must survive a second run untouched, whatever is stored.
void expectSecondRunChangesNothing (juce::ValueTree channel, bool isBand, const juce::String& label)
{
    // A ValueTree is a handle to shared data, so a plain assignment would follow the second run
    // and the comparison below would match itself. The deep copy holds the state from before it.
    const auto once = channel.createCopy();
    // Has to exist before the second run. It also exposes a change that is undone again during the
    // run, which comparing the two end states would miss.
    ChangeCounter counter (channel);

    // The detector must already say no, yet the conversion is still called below: it has to be
    // harmless even for a caller that skips the detector.
    EXPECT_FALSE (isPreV9Channel (channel)) << label;
    const auto again = upgradeChannelTree (channel, isBand);

    EXPECT_EQ (again.count, 0) << label;
    EXPECT_TRUE (again.dropped.isEmpty()) << label;
    EXPECT_EQ (counter.changes, 0) << label;
    EXPECT_EQ (treeDifferences (channel, once), juce::StringArray()) << label;
}
} // namespace

TEST (StageConversion, StoredChannelsConvertToTheExpectedChains)
{
    auto engine = loadTreeFixture ("engine/v9-stage-channels.xml");
    const auto expected = loadTreeFixture ("engine/v9-stage-channels.expected.xml");
    ASSERT_TRUE (engine.isValid());
    ASSERT_TRUE (expected.isValid());

    struct Outcome
    {
        int count;
        juce::StringArray dropped;
    };

    // Indexed by n, which runs on across scenes, so the entries follow the order of the channels
    // in the fixture. The fourth channel is the one that loses modules, a1 and k1.
    const Outcome outcomes[] = {{2, {}}, {2, {}}, {1, {}}, {2, {"a1", "k1"}}};
    int n = 0;

    for (auto scene : engine)
    {
        for (auto channel : scene)
        {
            // Stops the test before outcomes is read past its end if the fixture holds more
            // channels than there are entries. The check after the loops catches the opposite
            // case, too few channels.
            ASSERT_LT (n, (int) std::size (outcomes));
            const bool isBand = channel.hasType ("BAND");
            ASSERT_TRUE (isPreV9Channel (channel)) << n;

            const auto result = upgradeChannelTree (channel, isBand);
            EXPECT_EQ (result.count, outcomes[n].count) << "channel " << n;
            EXPECT_EQ (result.dropped, outcomes[n].dropped) << "channel " << n;

            expectSecondRunChangesNothing (channel, isBand, "channel " + juce::String (n));
            ++n;
        }
    }

    EXPECT_EQ (n, (int) std::size (outcomes));
    // The channels are handles into engine, so the conversions above have changed it directly. One
    // comparison therefore covers the whole tree, including the state after the second runs.
    EXPECT_EQ (treeDifferences (engine, expected), juce::StringArray());
}

TEST (StageConversion, ExistingEqSlotsDoNotKeepStageSwitchesAlive)
{
    auto channel = loadTreeFixture ("engine/v9-existing-eq-slots.xml");
    const auto expected = loadTreeFixture ("engine/v9-existing-eq-slots.expected.xml");
    ASSERT_TRUE (channel.isValid());

    const auto result = upgradeChannelTree (channel, true);

    EXPECT_EQ (result.count, 0);
    EXPECT_TRUE (result.dropped.isEmpty());
    EXPECT_EQ (treeDifferences (channel, expected), juce::StringArray());

    for (int run = 0; run < 3; ++run)
        expectSecondRunChangesNothing (channel, true, "run " + juce::String (run));

    // A missing property reads as an empty string, so only hasProperty can show that nothing was
    // written when no module was dropped.
    EXPECT_FALSE (channel.hasProperty ("v9dropped"));
}

TEST (StageConversion, ExistingUtilitySlotKeepsItsOwnParameters)
{
    // "u2Gain" and "u2Mono" are older keys and also parameters of the chain's own "u2";
    // "u2Width" is not a UTILITY parameter and goes with the other older keys.
    auto channel = makeStageChannel ("BAND", {{"v9", 1},
                                              {"order", "u2,d1"},
                                              {"u2Gain", 4.0},
                                              {"u2Mono", 60.0},
                                              {"u2Width", 1.7},
                                              {"dsOn", true},
                                              {"dsDrive", 9.0}});
    // The link targets an id that is both an older key and a parameter of the existing u2. It must
    // still say u2Gain afterwards, as checked on the first child below.
    addMacro (channel, "u2Gain", 1, 0.5);

    const auto result = upgradeChannelTree (channel, true);

    // The channel already carries "v9", but the dsOn switch still triggers a module. Because d1 is
    // taken it becomes d2, goes in front of the existing chain, and dsDrive 9.0 ends up in
    // d2Drive.
    EXPECT_EQ (channel["order"].toString(), "d2,u2,d1");
    EXPECT_EQ (result.count, 1);
    EXPECT_EQ ((double) channel["u2Gain"], 4.0);
    EXPECT_EQ ((double) channel["u2Mono"], 60.0);
    EXPECT_EQ ((double) channel["d2Drive"], 9.0);
    EXPECT_FALSE (channel.hasProperty ("u2Width"));
    EXPECT_FALSE (channel.hasProperty ("dsDrive"));
    EXPECT_EQ (channel.getChild (0)["id"].toString(), "u2Gain");

    expectSecondRunChangesNothing (channel, true, "u2");
}

TEST (StageConversion, ModulesPerStage)
{
    struct Case
    {
        const char* name;
        // An initializer_list does not own its elements. They live as long as the cases array
        // initialised in place below, so a Case copied out of it must not outlive that array.
        std::initializer_list<std::pair<const char*, juce::var>> properties;
        bool isBand;
        const char* order;
        juce::StringArray types;
    };

    // Instance numbers count per type: with eq2 in mode 1 the three eq stages give e1,f1,e2. One
    // stage may yield several modules, as dyn gives g1,k1,t1,c1, or none, as util does when its
    // width is the default 1.0. With dbPar set, "distB,amp,distA" becomes a1,d1,d2, since the pair
    // sits where distA was. Stages switched on but absent from the order are inserted: "amp" with
    // phOn and u2On gives p1,a1,u1.
    const Case cases[] = {
        {"util with only default knobs makes nothing",
         {{"order", "util"}, {"utOn", true}, {"utWidth", 1.0}},
         false,
         "",
         {}},
        {"util with width and polarity",
         {{"order", "util"}, {"utOn", true}, {"utMono", 60.0}, {"utPol", true}},
         false,
         "w1,u1",
         {"WIDTH", "UTILITY"}},
        {"a width knob that follows the eye counts as used",
         {{"order", "util2"}, {"u2On", true}, {"u2Width_f", true}},
         false,
         "w1",
         {"WIDTH"}},
        {"eq modes",
         {{"order", "eq,eq2,eq3"}, {"eqOn", true}, {"e2On", true}, {"e3On", true}, {"e2Mode", 1}, {"e3Mode", 2}},
         false,
         "e1,f1,e2",
         {"EQ", "FILTER", "EQ"}},
        {"serial distortions in list order",
         {{"order", "distB,distA"}, {"dsOn", true}, {"dbOn", true}},
         false,
         "d1,d2",
         {"DISTORT", "DISTORT"}},
        {"parallel distortions at distA, A first",
         {{"order", "distB,amp,distA"}, {"dsOn", true}, {"dbOn", true}, {"amOn", true}, {"dbPar", true}},
         false,
         "a1,d1,d2",
         {"AMP", "DISTORT", "DISTORT"}},
        {"dyn parts",
         {{"order", "dyn"}, {"dyOn", true}, {"dyGateOn", true}, {"dyTransOn", true}, {"dyClip", true}},
         false,
         "g1,k1,t1,c1",
         {"GATE", "COMP", "TRANSIENT", "CLIP"}},
        {"dyn in ott mode without compressor switch",
         {{"order", "dyn"}, {"dyOn", true}, {"dyMode", 3}},
         false,
         "o1",
         {"OTT"}},
        {"dyn with the compressor off", {{"order", "dyn"}, {"dyOn", true}, {"dyCompOn", false}}, false, "", {}},
        {"switched-off stages in order are skipped",
         {{"order", "eq,distA,amp"}, {"eqOn", false}, {"dsOn", true}},
         false,
         "d1",
         {"DISTORT"}},
        {"band without order has distA on", {}, true, "d1", {"DISTORT"}},
        {"master without order has nothing on", {}, false, "", {}},
        {"switched-on stages find their fixed place",
         {{"order", "amp"}, {"amOn", true}, {"phOn", true}, {"u2On", true}, {"u2Gain", 3.0}},
         false,
         "p1,a1,u1",
         {"PHASER", "AMP", "UTILITY"}},
    };

    for (const auto& c : cases)
    {
        // The tree type is BAND even for master rows, because the band or master reading comes
        // from c.isBand. An empty channel gives d1 when it is true and nothing when it is false.
        auto channel = makeStageChannel ("BAND", c.properties);
        // Must run before upgradeChannelTree, which removes the switches that the stage list and
        // the modules are derived from.
        const auto modules = buildModulesFromStages (channel, readV8StageList (channel, c.isBand));
        EXPECT_EQ (typeNames (modules), c.types) << c.name;

        upgradeChannelTree (channel, c.isBand);
        EXPECT_EQ (channel["order"].toString(), c.order) << c.name;
        // The mark is expected even in rows that produce no module, so an empty result still
        // counts as converted.
        EXPECT_EQ ((int) channel["v9"], 1) << c.name;

        for (const auto& key : legacyStageFlagKeys())
            EXPECT_FALSE (channel.hasProperty (key)) << c.name << ": " << key;

        expectSecondRunChangesNothing (channel, c.isBand, c.name);
    }
}

TEST (StageConversion, AddedModulesTakeFreeInstancesAndNeverDuplicate)
{
    struct Case
    {
        const char* existing;
        const char* order;
        const char* dropped;
        int count;
        int writtenA, writtenB; // properties holding the "ds" and "db" drive afterwards
    };

    // New modules take the lowest free numbers, go in front, and the chain is then cut to eight.
    // In the first row d2 and d3 are taken, so d1 and d4 are added. In the second d9 and d10 make
    // ten entries, so d7 and d8 fall off the end. In the third only d10 is free: "ds" gets it and
    // "db" gets nothing. The last row has no free number, but its ten entries are still cut to
    // eight.
    const Case cases[] = {
        {"d2,d3", "d1,d4,d2,d3", "", 2, 1, 1},
        {"d1,d2,d3,d4,d5,d6,d7,d8", "d9,d10,d1,d2,d3,d4,d5,d6", "d7,d8", 2, 1, 1},
        {"d1,d2,d3,d4,d5,d6,d7,d8,d9", "d10,d1,d2,d3,d4,d5,d6,d7", "d8,d9", 1, 1, 0},
        {"d1,d2,d3,d4,d5,d6,d7,d8,d9,d10", "d1,d2,d3,d4,d5,d6,d7,d8", "d9,d10", 0, 0, 0},
    };

    for (const auto& c : cases)
    {
        auto channel = makeStageChannel (
            "MASTER",
            {{"v9", 1}, {"order", c.existing}, {"dsOn", true}, {"dbOn", true}, {"dsDrive", 30.0}, {"dbDrive", 40.0}});
        const auto result = upgradeChannelTree (channel, false);

        const auto order = parseOrder (channel["order"].toString());
        EXPECT_EQ (channel["order"].toString(), c.order) << c.existing;
        EXPECT_EQ (channel["v9dropped"].toString(), c.dropped) << c.existing;
        EXPECT_EQ (result.dropped.joinIntoString (","), c.dropped) << c.existing;
        EXPECT_EQ (result.count, c.count) << c.existing;

        // Joins the kept and the dropped ids, so an id that appears twice in the order, or in both
        // lists, makes the sizes differ.
        juce::StringArray all (order);
        all.addArray (result.dropped);
        auto unique = all;
        unique.removeDuplicates (false);
        EXPECT_EQ (all.size(), unique.size()) << c.existing;

        // A module that found no free instance is written nowhere, least of all over a slot the chain has.
        int holdingA = 0, holdingB = 0;

        // Searches by value because the instance that receives the drive differs from row to row.
        // An old dsDrive or dbDrive left behind would be counted too. The isDouble test keeps
        // strings, integers and switches out.
        for (int i = 0; i < channel.getNumProperties(); ++i)
        {
            const auto value = channel[channel.getPropertyName (i)];
            holdingA += value.isDouble() && (double) value == 30.0 ? 1 : 0;
            holdingB += value.isDouble() && (double) value == 40.0 ? 1 : 0;
        }

        EXPECT_EQ (holdingA, c.writtenA) << c.existing;
        EXPECT_EQ (holdingB, c.writtenB) << c.existing;

        expectSecondRunChangesNothing (channel, false, c.existing);
    }

    // With all ten numbers in use, the 30.0 from dsDrive must not overwrite the 5.0 in d1Drive,
    // and the old key still has to go.
    auto full = makeStageChannel (
        "MASTER",
        {{"v9", 1}, {"order", "d1,d2,d3,d4,d5,d6,d7,d8,d9,d10"}, {"d1Drive", 5.0}, {"dsOn", true}, {"dsDrive", 30.0}});
    upgradeChannelTree (full, false);
    EXPECT_EQ ((double) full["d1Drive"], 5.0);
    EXPECT_FALSE (full.hasProperty ("dsDrive"));
}

TEST (StageConversion, LinksAreRenamedDroppedOrKept)
{
    auto channel = makeStageChannel (
        "MASTER", {{"v9", 1}, {"order", "u2"}, {"utOn", true}, {"utGain", 2.0}, {"utPol", true}, {"dsOn", true}});

    // Covers the three outcomes. dsDrive and utPol are renamed to d1Drive and u1PolL. gtTrim and
    // ftFreq vanish because no gate or filter stage is switched on. u2Gain, mix and k1Ratio stay,
    // k1Ratio even though k1 is not in the order.
    for (const char* id : {"dsDrive", "gtTrim", "utPol", "u2Gain", "mix", "k1Ratio", "ftFreq"})
        addMacro (channel, id, 1, 0.5);

    upgradeChannelTree (channel, false);

    juce::StringArray ids;

    for (const auto& child : channel)
        ids.add (child["id"].toString());

    EXPECT_EQ (channel["order"].toString(), "u1,d1,u2");
    EXPECT_EQ (ids, juce::StringArray ({"d1Drive", "u1PolL", "u2Gain", "mix", "k1Ratio"}));
    // One old polarity switch sets both sides, whereas its link above is carried over to the left
    // side alone.
    EXPECT_TRUE ((bool) channel["u1PolL"]);
    EXPECT_TRUE ((bool) channel["u1PolR"]);
}

TEST (StageConversion, DetectorNeedsNoMarkOrAStageSwitch)
{
    EXPECT_FALSE (isPreV9Channel (juce::ValueTree()));
    EXPECT_TRUE (isPreV9Channel (makeStageChannel ("BAND", {})));
    // A leftover knob such as dsDrive does not make a marked channel count as old; it takes a
    // stage switch to do that.
    EXPECT_FALSE (isPreV9Channel (makeStageChannel ("BAND", {{"v9", 1}, {"dsDrive", 3.0}})));

    for (const auto& key : legacyStageFlagKeys())
    {
        auto channel = makeStageChannel ("BAND", {{"v9", 1}});
        // Stored as false on purpose: the presence of the key decides, not its value.
        channel.setProperty (key, false, nullptr);
        EXPECT_TRUE (isPreV9Channel (channel)) << key;
    }

    // Pins the size of the list, since the loop above would pass just as well on a shorter or
    // empty one.
    EXPECT_EQ (legacyStageFlagKeys().size(), 14);
}

TEST (StageConversion, NonFiniteModesReadAsTheirDefaults)
{
    // The qualified name is needed for nan because the C math library also declares a global
    // function nan, which would make the plain name ambiguous. Both modes must fall back so that
    // the stages become an ordinary EQ and a COMP, not a FILTER or an OTT.
    auto channel = makeStageChannel ("MASTER", {{"order", "eq,dyn"},
                                                {"eqOn", true},
                                                {"dyOn", true},
                                                {"eqMode", kolvaray::testing::nan},
                                                {"dyMode", inf},
                                                {"dyRatio", kolvaray::testing::nan}});

    const auto modules = buildModulesFromStages (channel, readV8StageList (channel, false));
    EXPECT_EQ (typeNames (modules), juce::StringArray ({"EQ", "COMP"}));

    upgradeChannelTree (channel, false);

    // Values themselves move verbatim; the slot reader turns them into defaults.
    EXPECT_TRUE (std::isinf ((double) channel["k1Mode"]));
    // NaN compares unequal even to itself, so an equality check could not confirm that the value
    // was carried over.
    EXPECT_TRUE (std::isnan ((double) channel["k1Ratio"]));
    EXPECT_FALSE (channel.hasProperty ("eqMode"));
}

TEST (StageConversion, PresetKnobKeysHoldContinuousOlderKnobsOnly)
{
    const auto& keys = presetKnobKeys();

    for (const char* key : {"mix", "gain", "gtTrim", "wdWidth", "wdMono", "dsDrive", "dbOut", "amTreble", "eq1f",
                            "e3eq7g", "ftFreq", "e2ftReso", "dyMakeup", "dyClipCeil", "u2Gain", "utMono", "phRate"})
        EXPECT_TRUE (keys.contains (key)) << key;

    // Choices and switches are left out of the list; the keys in the loop above are continuous
    // amounts.
    for (const char* key : {"dsAlgo", "amType", "amModel", "dyClip", "dyMode", "eq1s", "eq1m", "ftMode", "ftSlope",
                            "utPol", "phMode", "dsOn", "dyOn"})
        EXPECT_FALSE (keys.contains (key)) << key;

    EXPECT_EQ (keys[0], "mix");
    auto unique = keys;
    unique.removeDuplicates (false);
    EXPECT_EQ (unique.size(), keys.size());
}

TEST (StageConversion, LegacyKeysCoverEveryMappedKeyOnce)
{
    const auto& keys = legacyKeys();

    // Checks one direction, that each old key in the maps is listed. The duplicate check below
    // makes sure that none is listed twice.
    for (const auto& entry : allLegacyMaps())
        for (const auto& rename : *entry.map)
            EXPECT_TRUE (keys.contains (rename.oldKey)) << rename.oldKey;

    for (const auto& key : legacyStageFlagKeys())
        EXPECT_TRUE (keys.contains (key)) << key;

    auto unique = keys;
    unique.removeDuplicates (false);
    EXPECT_EQ (unique.size(), keys.size());
    EXPECT_EQ (allLegacyMaps().size(), 18u);

    // Every map names real parameters of its kind.
    auto maps = allLegacyMaps();
    // Added to a local copy, so the OTT map takes part in the parameter name check below but not
    // in the count of 18 above.
    maps.push_back ({ModuleType::ott, &ottLegacyMap()});

    for (const auto& entry : maps)
    {
        const auto& info = getModuleTypeInfo (entry.typeId);

        for (const auto& rename : *entry.map)
        {
            // Searches the parameter table of the module type by name, so a misspelt target in a
            // map fails here with the type and the name in the message.
            bool found = false;

            for (int i = 0; i < info.paramCount; ++i)
                found = found || rename.name == info.params[i].name;

            EXPECT_TRUE (found) << info.name << " " << rename.name;
        }
    }
}

TEST (StageConversion, FoldThenConvertAStoredFixedChannel)
{
    // There is no "v9" mark and no dsOn. As this is a band, distA counts as on by default and
    // gives d1. The gate stage yields two modules, g1 for the threshold and u1 for the -3.0 trim.
    auto channel = makeStageChannel ("BAND", {{"order", "eq,gate,distA,filter"},
                                              {"eqOn", true},
                                              {"gtOn", true},
                                              {"gtTrim", -3.0},
                                              {"gtThr", -45.0},
                                              {"ftOn", true},
                                              {"ftFreq", 640.0},
                                              {"eq2g", 2.0}});

    migrateLegacyDynamics (channel, true);
    const auto result = upgradeChannelTree (channel, true);
    applyV10PhaserDefaults (channel);

    // The compressor keeps the dynamics stage's old switch, which was off.
    EXPECT_EQ (channel["order"].toString(), "e1,g1,u1,d1,f1");
    // The expected count is 1 although the order names five modules, so count must not be read as
    // the length of the chain.
    EXPECT_EQ (result.count, 1);
    EXPECT_EQ ((double) channel["e1eq2g"], 2.0);
    EXPECT_EQ ((double) channel["g1Thr"], -45.0);
    EXPECT_EQ ((double) channel["u1Gain"], -3.0);
    EXPECT_EQ ((double) channel["f1Freq"], 640.0);

    // Looks through every property left on the channel, so an older key that none of the value
    // checks above mention is found as well.
    for (int i = 0; i < channel.getNumProperties(); ++i)
    {
        const auto name = channel.getPropertyName (i).toString();
        EXPECT_FALSE (legacyKeys().contains (name)) << name;
    }

    // Repeats all three steps instead of using the shared helper, which reruns the conversion
    // alone. The fold and the phaser defaults must leave a finished channel untouched too.
    const auto once = channel.createCopy();
    ChangeCounter counter (channel);
    migrateLegacyDynamics (channel, true);
    upgradeChannelTree (channel, true);
    applyV10PhaserDefaults (channel);
    EXPECT_EQ (counter.changes, 0);
    EXPECT_EQ (treeDifferences (channel, once), juce::StringArray());
}
