/*
 * Checks how retired channel stages such as gate, width and filter are folded into the dyn, util
 * and eq stages. Most tests build a small channel tree in memory, run migrateLegacyDynamics on it
 * and read back its order string and properties; one sends a whole stored tree through
 * migrateEngineTree instead. The v8 property links the steps: the fold writes it, and
 * hasLegacyStageFlags answers false for a channel that carries it.
 */
#include "engine/model/StageFolding.h"

#include "engine/model/SceneTreeFixtures.h"
#include "engine/model/TreeFixtureFiles.h"

#include <gtest/gtest.h>

using namespace kolvaray;
using namespace kolvaray::testing;

namespace
{
// Values go in without an undo manager, in list order. A ValueTree is a handle to shared data, so
// migrating the returned channel edits it in place.
juce::ValueTree makeStageChannel (const char* type, std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    juce::ValueTree channel (type);

    for (const auto& [key, value] : properties)
        channel.setProperty (key, value, nullptr);

    return channel;
}
} // namespace

TEST (StageFolding, StoredTreeFoldsToTheExpectedTree)
{
    auto engine = loadTreeFixture ("engine/v8-fixed-stages.xml");
    const auto expected = loadTreeFixture ("engine/v8-fixed-stages.expected.xml");
    // An unreadable fixture loads as an invalid tree, and two invalid trees show no differences,
    // so without these checks the comparison could pass on nothing.
    ASSERT_TRUE (engine.isValid());
    ASSERT_TRUE (expected.isValid());

    migrateEngineTree (engine);
    EXPECT_EQ (treeDifferences (engine, expected), juce::StringArray());

    // The counter is attached after the first run, so it sees the second run alone. Even replacing
    // the text "1" by the number 1 would count as a change, which holds a repeated migration to
    // writing nothing new.
    ChangeCounter counter (engine);
    migrateEngineTree (engine);
    EXPECT_EQ (counter.changes, 0);
}

TEST (StageFolding, DetectorAsksOnlyForUnmarkedFoldableChannels)
{
    struct Case
    {
        std::initializer_list<std::pair<const char*, juce::var>> properties;
        bool expected;
    };

    // A switch counts when it is on, whether stored as bool, number or text, and so does a retired
    // stage name in the order. A switch that is off asks for nothing, a v8 mark silences the rest,
    // and dyOn and utOn are current names.
    const Case cases[] = {
        {{{"gtOn", true}}, true},
        {{{"ftOn", 1}}, true},
        {{{"trOn", "1"}}, true},
        {{{"wdOn", true}}, true},
        {{{"gtOn", false}, {"order", "eq,distA"}}, false},
        {{{"order", "eq,width"}}, true},
        {{{"order", "trans"}}, true},
        {{{"order", "eq, gate"}}, false}, // pieces are not trimmed here
        {{{"order", "d1,k1"}}, false},
        {{{"gtOn", true}, {"v8", 1}}, false},
        {{{"dyOn", true}, {"utOn", true}}, false},
    };

    for (const auto& c : cases)
    {
        const auto channel = makeStageChannel ("BAND", c.properties);
        EXPECT_EQ (hasLegacyStageFlags (channel), c.expected) << channel.toXmlString();
    }

    EXPECT_FALSE (hasLegacyStageFlags (juce::ValueTree()));
}

TEST (StageFolding, GateBeforeAnExistingDynStageGivesItsPlaceToUtility)
{
    // The dyn stage keeps its own place, so the gate's slot is free for util, which takes over the
    // trim: gtTrim -6 becomes utGain -6. The old gtTrim value stays in the tree.
    auto channel =
        makeStageChannel ("MASTER", {{"order", "eq,gate,distA,dyn"}, {"gtOn", true}, {"dyOn", true}, {"gtTrim", -6.0}});

    migrateLegacyDynamics (channel, false);

    EXPECT_EQ (channel["order"].toString(), "eq,util,distA,dyn");
    EXPECT_TRUE ((bool) channel["dyGateOn"]);
    EXPECT_TRUE ((bool) channel["dyCompOn"]);
    EXPECT_TRUE ((bool) channel["dyOn"]);
    EXPECT_EQ ((double) channel["utGain"], -6.0);
    EXPECT_EQ ((double) channel["gtTrim"], -6.0);
}

TEST (StageFolding, GateTrimStaysWhenUtilityIsBusyOrTrimIsZero)
{
    // Each round has one reason to leave utGain at 2. When busy, util is switched on and the trim
    // of -4 has nowhere to go; otherwise util is free but the trim is 0.
    for (const bool busy : {true, false})
    {
        auto channel = makeStageChannel (
            "MASTER",
            {{"order", "util,gate"}, {"utOn", true}, {"gtOn", false}, {"gtTrim", busy ? -4.0 : 0.0}, {"utGain", 2.0}});
        if (!busy)
            channel.setProperty ("utOn", false, nullptr);

        migrateLegacyDynamics (channel, false);

        EXPECT_EQ (channel["order"].toString(), "util,dyn") << busy;
        EXPECT_EQ ((double) channel["utGain"], 2.0);
        EXPECT_FALSE ((bool) channel["dyGateOn"]);
        EXPECT_FALSE ((bool) channel["dyOn"]);
    }
}

TEST (StageFolding, WidthAndFilterPickTheirTargetStage)
{
    // The lists refer to arrays that live as long as the local table below. A Case copied
    // somewhere longer-lived would keep a dangling list.
    struct Case
    {
        const char* name;
        std::initializer_list<std::pair<const char*, juce::var>> properties;
        const char* order;
        std::initializer_list<std::pair<const char*, juce::var>> expected;
    };

    // Values the old stage never stored still arrive as numbers: u2Mono 120 and utWidth 1.3 appear
    // in no input here. In the last case eq leaves the front and takes the filter's place, so
    // "eq,distA,filter" becomes "distA,eq".
    const Case cases[] = {
        {"width into a free util2",
         {{"order", "width,eq"}, {"wdOn", true}, {"wdWidth", 1.8}},
         "util2,eq",
         {{"u2On", true}, {"u2Width", 1.8}, {"u2Mono", 120.0}}},
        {"width into util when util2 is busy",
         {{"order", "util2,eq,width"}, {"u2On", true}, {"wdOn", false}, {"wdMono", 80.0}},
         "util2,eq,util",
         {{"utOn", false}, {"utWidth", 1.3}, {"utMono", 80.0}, {"u2On", true}}},
        {"filter into a free eq keeps its own names",
         {{"order", "filter,distA"}, {"ftOn", true}, {"ftFreq", 700.0}},
         "eq,distA",
         {{"eqOn", true}, {"eqMode", 1}, {"ftFreq", 700.0}}},
        {"filter into eq3 when eq and eq2 are busy",
         {{"order", "eq,eq2,filter"}, {"eqOn", true}, {"e2On", true}, {"ftOn", true}, {"ftSlope", 2}},
         "eq,eq2,eq3",
         {{"e3On", true}, {"e3Mode", 1}, {"e3ftSlope", 2}, {"ftSlope", 2}, {"e2On", true}}},
        {"filter moves a switched-off eq to its place",
         {{"order", "eq,distA,filter"}, {"eqOn", false}, {"ftOn", true}},
         "distA,eq",
         {{"eqOn", true}, {"eqMode", 1}}},
    };

    for (const auto& c : cases)
    {
        auto channel = makeStageChannel ("MASTER", c.properties);
        migrateLegacyDynamics (channel, false);

        EXPECT_EQ (channel["order"].toString(), c.order) << c.name;

        for (const auto& [key, value] : c.expected)
        {
            // A missing property would read as an empty value; asking for it first tells "never
            // written" apart from "written wrongly".
            EXPECT_TRUE (channel.hasProperty (key)) << c.name << ": " << key;
            EXPECT_TRUE (sameValue (channel[key], value)) << c.name << ": " << key << " = " << channel[key].toString();
        }

        // The old switches must be gone whether or not the case set them.
        for (const char* gone : {"gtOn", "trOn", "wdOn", "ftOn"})
            EXPECT_FALSE (channel.hasProperty (gone)) << c.name;

        EXPECT_EQ ((int) channel["v8"], 1);
    }
}

TEST (StageFolding, ClipSwitchTakesTheOlderNameOnlyWhenAbsent)
{
    auto adopted = makeStageChannel ("MASTER", {{"order", "trans"}, {"dyClip", true}});
    auto kept = makeStageChannel ("MASTER", {{"order", "trans"}, {"dyClip", true}, {"dyClipOn", false}});

    migrateLegacyDynamics (adopted, false);
    migrateLegacyDynamics (kept, false);

    EXPECT_TRUE ((bool) adopted["dyClipOn"]);
    EXPECT_FALSE ((bool) kept["dyClipOn"]);
}

TEST (StageFolding, CompanionsAndLinksFollowACopiedParameter)
{
    auto channel = makeStageChannel ("BAND", {{"ftFreq", 900.0}, {"ftFreq_s", 200.0}, {"ftFreq_f", true}});
    addMacro (channel, "ftFreq", 3, 0.5);
    addMacro (channel, "ftReso", 4, 0.5);

    // The base value is copied and the original stays, while the _s and _f companions move. Links
    // are matched by id: the ftFreq macro is redirected and the ftReso one is left alone.
    copyLegacyParam (channel, "ftFreq", "e2ftFreq", {});

    EXPECT_EQ ((double) channel["ftFreq"], 900.0);
    EXPECT_EQ ((double) channel["e2ftFreq"], 900.0);
    EXPECT_EQ ((double) channel["e2ftFreq_s"], 200.0);
    EXPECT_TRUE ((bool) channel["e2ftFreq_f"]);
    EXPECT_FALSE (channel.hasProperty ("ftFreq_s"));
    EXPECT_FALSE (channel.hasProperty ("ftFreq_f"));
    EXPECT_EQ (channel.getChild (0)["id"].toString(), "e2ftFreq");
    EXPECT_EQ (channel.getChild (1)["id"].toString(), "ftReso");

    // The channel holds no wdWidth, so the fallback 1.3 is written under the new name.
    copyLegacyParam (channel, "wdWidth", "utWidth", 1.3);
    EXPECT_EQ ((double) channel["utWidth"], 1.3);
}

TEST (StageFolding, MoveStageToKeepsTheTargetPlace)
{
    struct Case
    {
        juce::StringArray list;
        const char* key;
        int index;
        juce::StringArray expected;
    };

    // The index counts places in the list before the key is taken out. Moving "a" to 2 lands it in
    // front of "c", giving b, a, c; an index past the end, such as 5, appends.
    const Case cases[] = {
        {{"a", "b", "c"}, "a", 2, {"b", "a", "c"}},
        {{"a", "b", "c"}, "c", 0, {"c", "a", "b"}},
        {{"a", "b"}, "x", 1, {"a", "x", "b"}},
        {{"a", "b"}, "x", 5, {"a", "b", "x"}},
    };

    // Taken by value because moveStageTo edits the list and the table is const.
    for (auto c : cases)
    {
        moveStageTo (c.list, c.key, c.index);
        EXPECT_EQ (c.list, c.expected) << c.key << " to " << c.index;
    }
}

TEST (StageFolding, LegacyDefaultOrderStartsAFoldedBand)
{
    juce::ValueTree band ("BAND");
    applyLegacyDefaultOrder (band);

    EXPECT_EQ (band["order"].toString(), "util,eq,distA,amp,dyn,util2");

    for (const char* key : {"dsOn", "utOn", "u2On"})
        EXPECT_TRUE ((bool) band[key]) << key;

    // The default order uses current stage names only, so a fresh band must not look like one that
    // still needs folding.
    EXPECT_FALSE (hasLegacyStageFlags (band));
}

TEST (StageFolding, NonFiniteValuesAreCopiedVerbatim)
{
    // A NaN trim counts as a trim to carry over, so util is inserted after dyn to hold it, and the
    // width goes to util2.
    auto channel = makeStageChannel ("MASTER", {{"order", "gate,width"},
                                                {"gtOn", true},
                                                {"gtTrim", kolvaray::testing::nan},
                                                {"wdOn", true},
                                                {"wdWidth", inf}});

    migrateLegacyDynamics (channel, false);

    // Readers turn these into defaults; the step itself never invents a value.
    EXPECT_TRUE (std::isnan ((double) channel["utGain"]));
    EXPECT_TRUE (std::isinf ((double) channel["u2Width"]));
    EXPECT_EQ (channel["order"].toString(), "dyn,util,util2");
}
