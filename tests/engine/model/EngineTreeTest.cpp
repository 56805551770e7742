/*
 * Runs normaliseEngineTree on fresh, stored and damaged engine trees and checks the tree it leaves
 * behind. A typical test builds or loads a tree, runs the call with an eye value and a band-mode
 * flag, then reads the scenes back by type name and child position. Where the number of writes
 * matters, a ChangeCounter is attached just before the run under test, so earlier changes do not
 * count. The repeat checks also compare the tree with a deep copy taken after the first run.
 */
#include "engine/model/EngineTree.h"
#include "engine/model/PhaserDefaults.h"
#include "engine/model/StageConversion.h"
#include "engine/model/StageFolding.h"

#include "engine/model/SceneTreeFixtures.h"
#include "engine/model/TreeFixtureFiles.h"

#include <gtest/gtest.h>

using namespace kolvaray;
using namespace kolvaray::testing;

namespace
{
// Names come back in child order, so comparing the result with a list checks the order of the
// children as well as which ones are there.
juce::StringArray childNames (const juce::ValueTree& node, const juce::Identifier& type)
{
    juce::StringArray names;

    for (const auto& child : node)
        if (child.hasType (type))
            names.add (child["name"].toString());

    return names;
}

// A failed ASSERT in here returns from this helper alone; the calling test carries on and may
// report follow-up failures.
void expectSceneMaster (const juce::ValueTree& scene)
{
    ASSERT_TRUE (scene.isValid());
    // On a scene with no children getChild gives an invalid tree, so the type check below fails
    // cleanly.
    const auto master = scene.getChild (0);
    ASSERT_TRUE (master.hasType ("MASTER"));
    EXPECT_EQ ((int) master["slot"], 20);
}
} // namespace

TEST (EngineTree, FreshEngineGetsBothScenesWithLimiterMasters)
{
    juce::ValueTree engine ("ENGINE");
    ChangeCounter counter (engine);

    normaliseEngineTree (engine, 0.0, false);

    EXPECT_EQ ((int) engine["v"], 7);
    ASSERT_EQ (engine.getNumChildren(), 2);
    EXPECT_TRUE (engine.getChild (0).hasType ("SCENE_D"));
    EXPECT_TRUE (engine.getChild (1).hasType ("SCENE_E"));

    for (const auto& scene : engine)
    {
        expectSceneMaster (scene);
        ASSERT_EQ (scene.getNumChildren(), 1);
        const auto master = scene.getChild (0);
        EXPECT_EQ (master["order"].toString(), "l1");

        for (const char* mark : {"v9", "v10", "v12", "mr2"})
            EXPECT_EQ ((int) master[mark], 1) << mark;

        // A stamped channel needs none of the upgrade steps.
        EXPECT_FALSE (hasLegacyStageFlags (master));
        EXPECT_FALSE (isPreV9Channel (master));
        EXPECT_FALSE (lacksV10Mark (master));
    }

    // Picks out writes to "v" itself; an entry such as "v9=1" does not match because "=" must
    // follow the "v" directly. The version has to pass through 6 before 7, so a single jump to 7
    // would fail here.
    juce::StringArray versionMessages;

    for (const auto& entry : counter.propertyLog)
        if (entry.startsWith ("v="))
            versionMessages.add (entry);

    EXPECT_EQ (versionMessages, juce::StringArray ({"v=6", "v=7"}));
}

// The first two fields are inputs, the last two the expected outcome: edit is 1 when the channels
// land in SCENE_E and 0 for SCENE_D.
struct AdoptCase
{
    double eye;
    bool bandMode;
    const char* targetScene;
    int edit;
};

class PreSceneAdoption : public ::testing::TestWithParam<AdoptCase>
{
};

TEST_P (PreSceneAdoption, MovesTopLevelChannelsIntoTheEyeScene)
{
    const auto& c = GetParam();
    auto engine = loadTreeFixture ("engine/pre-scene-engine.xml");
    ASSERT_TRUE (engine.isValid());
    // Shows that the fixture has channels to move; without this the matching EXPECT_FALSE after
    // the run could pass on a tree that never had them.
    ASSERT_TRUE (hasTopLevelChannels (engine));

    normaliseEngineTree (engine, c.eye, c.bandMode);

    EXPECT_FALSE (hasTopLevelChannels (engine));
    EXPECT_EQ ((int) engine["v"], 7);
    EXPECT_EQ ((int) engine["edit"], c.edit);

    const auto target = engine.getChildWithName (c.targetScene);
    const auto other = engine.getChildWithName (c.edit == 1 ? "SCENE_D" : "SCENE_E");
    expectSceneMaster (target);
    expectSceneMaster (other);

    // The old MASTER, with its chain, replaces the scene's fresh one.
    EXPECT_EQ (target.getChild (0)["order"].toString(), "d1");
    EXPECT_EQ ((double) target.getChild (0)["d1Drive"], 20.0);
    // Four children are the MASTER plus the three bands listed next, so no second MASTER is left
    // beside the adopted one.
    EXPECT_EQ (target.getNumChildren(), 4);
    EXPECT_EQ (childNames (target, "BAND"), juce::StringArray ({"b3", "b2", "b1"}));
    EXPECT_EQ ((bool) target["multi"], c.bandMode);

    EXPECT_EQ (other.getNumChildren(), 1);
    EXPECT_EQ (other.getChild (0)["order"].toString(), "l1");

    // Core amounts go to the side they belong to, whichever scene took the channels.
    const auto sceneD = engine.getChildWithName ("SCENE_D");
    const auto sceneE = engine.getChildWithName ("SCENE_E");
    EXPECT_DOUBLE_EQ ((double) sceneD["coreDrive"], 0.4);
    EXPECT_DOUBLE_EQ ((double) sceneE["coreAir"], 0.7);
    // A missing property reads as 0, so presence is tested with hasProperty to tell "not written"
    // from "written as 0".
    EXPECT_FALSE (sceneE.hasProperty ("coreDrive"));
    EXPECT_FALSE (sceneD.hasProperty ("coreAir"));
    EXPECT_FALSE (sceneD.hasProperty ("depth"));
    EXPECT_FALSE (engine.getChildWithName ("MACRO").isValid());
}

// An eye of exactly 0 belongs to SCENE_D, together with the negative values; 20 selects SCENE_E.
INSTANTIATE_TEST_SUITE_P (EngineTree, PreSceneAdoption,
                          ::testing::Values (AdoptCase{20.0, true, "SCENE_E", 1}, AdoptCase{0.0, true, "SCENE_D", 0},
                                             AdoptCase{-60.0, false, "SCENE_D", 0}));

TEST (EngineTree, SplitsLayoutDropsEdgelessBandsAndAdoptsTheRest)
{
    auto engine = loadTreeFixture ("engine/splits-engine.xml");
    ASSERT_TRUE (engine.isValid());

    // The negative eye sends the surviving band to SCENE_D, which is why SCENE_E must end up
    // without bands.
    normaliseEngineTree (engine, -50.0, true);

    EXPECT_FALSE (engine.hasProperty ("splits"));
    EXPECT_EQ ((int) engine["v"], 7);

    const auto sceneD = engine.getChildWithName ("SCENE_D");
    expectSceneMaster (sceneD);
    EXPECT_EQ (childNames (sceneD, "BAND"), juce::StringArray ({"kept"}));
    EXPECT_DOUBLE_EQ ((double) sceneD.getChildWithName ("BAND")["lo"], 300.0);
    EXPECT_EQ (childNames (engine.getChildWithName ("SCENE_E"), "BAND"), juce::StringArray());
    EXPECT_EQ (engine.getNumChildren(), 2);
}

TEST (EngineTree, EdgelessBandsStayWithoutTheSplitsMark)
{
    auto engine = loadTreeFixture ("engine/splits-engine.xml");
    // Same fixture without the mark: the two bands dropped in the previous test now survive next
    // to "kept". The eye of 10 puts them in SCENE_E.
    engine.removeProperty ("splits", nullptr);

    normaliseEngineTree (engine, 10.0, false);

    EXPECT_EQ (childNames (engine.getChildWithName ("SCENE_E"), "BAND"),
               juce::StringArray ({"edgeless2", "kept", "edgeless1"}));
}

TEST (EngineTree, SecondRunChangesNothing)
{
    for (const char* fixture : {"engine/pre-scene-engine.xml", "engine/splits-engine.xml"})
    {
        auto engine = loadTreeFixture (fixture);
        normaliseEngineTree (engine, 20.0, true);
        // createCopy is needed because copying a ValueTree only makes another handle to the same
        // data, which would match itself whatever the second run did.
        const auto once = engine.createCopy();

        ChangeCounter counter (engine);
        // Eye and band mode are the opposite of the first run, so a run that chose the scene
        // again, or rewrote "multi", would show up as a change.
        normaliseEngineTree (engine, -20.0, false);

        // The count also catches a change that is undone within the run, which comparing the end
        // states would miss.
        EXPECT_EQ (counter.changes, 0) << fixture;
        EXPECT_EQ (treeDifferences (engine, once), juce::StringArray()) << fixture;
    }
}

// That layout held one MASTER and one MACRO; a stored tree with more must not give a new tree on every run.
TEST (EngineTree, SeveralTopLevelMastersAndMacrosAdoptTheFirstAndDropTheRest)
{
    juce::ValueTree engine ("ENGINE");

    for (const char* order : {"d1", "e1", "r1"})
    {
        juce::ValueTree master ("MASTER");
        master.setProperty ("order", order, nullptr);
        engine.appendChild (master, nullptr);
    }

    for (const double drive : {0.4, 0.9})
    {
        juce::ValueTree macro ("MACRO");
        macro.setProperty ("coreDrive", drive, nullptr);
        engine.appendChild (macro, nullptr);
    }

    normaliseEngineTree (engine, 20.0, false);

    EXPECT_FALSE (hasTopLevelChannels (engine));
    const auto sceneE = engine.getChildWithName ("SCENE_E");
    expectSceneMaster (sceneE);
    // Of d1, e1 and r1 the first MASTER wins, and the child count of 1 shows that the other two
    // were not kept as extras. The MACRO amounts follow the same rule: 0.4 stays, 0.9 is dropped.
    EXPECT_EQ (sceneE.getChild (0)["order"].toString(), "d1");
    EXPECT_EQ (sceneE.getNumChildren(), 1);
    EXPECT_DOUBLE_EQ ((double) engine.getChildWithName ("SCENE_D")["coreDrive"], 0.4);

    const auto once = engine.createCopy();
    ChangeCounter counter (engine);
    normaliseEngineTree (engine, 20.0, false);

    EXPECT_EQ (counter.changes, 0);
    EXPECT_EQ (treeDifferences (engine, once), juce::StringArray());
}

// A void stored value means that "v" is removed before the run.
struct VersionCase
{
    juce::var stored;
    int expected;
};

TEST (EngineTree, LayoutVersionIsRaisedToSevenOnly)
{
    // Lower, missing and non-finite versions become 7, while 12 stays 12 and the text "9" counts
    // as 9. The namespace is spelled out for nan because the C library has a function of that
    // name.
    const VersionCase cases[] = {
        {juce::var(), 7},     {juce::var (3), 7},    {juce::var (7), 7},
        {juce::var (12), 12}, {juce::var ("9"), 9},  {juce::var (kolvaray::testing::nan), 7},
        {juce::var (inf), 7}, {juce::var (-inf), 7}, {juce::var ("nan"), 7},
    };

    for (const auto& c : cases)
    {
        auto engine = makeEngine();

        if (c.stored.isVoid())
            engine.removeProperty ("v", nullptr);
        else
            engine.setProperty ("v", c.stored, nullptr);

        normaliseEngineTree (engine, 0.0, false);
        // The fallback of -1 is not an expected value in the table, so a version that cannot be
        // read as a whole number fails the check.
        EXPECT_EQ (readWholeNumber (engine["v"], -1), c.expected) << c.stored.toString();
    }
}

TEST (EngineTree, MasterSlotIsForcedToTwenty)
{
    for (const auto& stored : {juce::var(), juce::var (5), juce::var ("20.0"), juce::var (kolvaray::testing::nan),
                               juce::var (inf), juce::var ("junk")})
    {
        auto engine = makeEngine();
        // This is a handle to the node inside the engine, so the edits below reach the tree and
        // the result can be read back through it.
        auto master = masterOf (engine.getChild (0));

        if (stored.isVoid())
            master.removeProperty ("slot", nullptr);
        else
            master.setProperty ("slot", stored, nullptr);

        master.setProperty ("d1Drive", 18.0, nullptr);
        normaliseEngineTree (engine, 0.0, false);

        EXPECT_EQ (readWholeNumber (master["slot"], -1), 20) << stored.toString();
        EXPECT_EQ ((double) master["d1Drive"], 18.0);
        // ValueTree equality means the same underlying node, so this proves that the slot was
        // corrected in place and the MASTER was not swapped for a new one.
        EXPECT_EQ (engine.getChild (0).getChild (0), master);
    }
}

TEST (EngineTree, OnlyTheFirstSceneAndMasterAreUsed)
{
    auto engine = makeEngine();
    auto secondD = makeScene ("SCENE_D", "d1");
    masterOf (secondD).setProperty ("slot", 3, nullptr);
    // Appending puts the duplicate behind the scenes that makeEngine created, so it is the second
    // SCENE_D in child order. Its slot of 3 and the extra MASTER's 7 must survive, which shows
    // that duplicates are neither repaired nor removed.
    engine.appendChild (secondD, nullptr);

    auto firstD = engine.getChild (0);
    auto extraMaster = makeChannel ("MASTER", "k1");
    extraMaster.setProperty ("slot", 7, nullptr);
    firstD.appendChild (extraMaster, nullptr);

    normaliseEngineTree (engine, 0.0, false);

    EXPECT_EQ (ensureScene (engine, 0), firstD);
    EXPECT_EQ ((int) masterOf (secondD)["slot"], 3);
    EXPECT_EQ ((int) extraMaster["slot"], 7);
    EXPECT_EQ (engine.getNumChildren(), 3);
}

TEST (EngineTree, InvalidTreeIsLeftAlone)
{
    juce::ValueTree invalid;
    normaliseEngineTree (invalid, 50.0, true);
    adoptTopLevelChannels (invalid, 50.0, true);
    markUnversionedEngine (invalid);
    raiseEngineVersion (invalid);
    EXPECT_FALSE (invalid.isValid());
    EXPECT_FALSE (hasTopLevelChannels (invalid));

    // With no engine to attach to, ensureScene still returns a usable scene, but a detached one
    // without a parent. Index 1 gives SCENE_E, and the out-of-range 7 falls back to SCENE_D.
    const auto scene = ensureScene (invalid, 1);
    EXPECT_TRUE (scene.hasType ("SCENE_E"));
    EXPECT_FALSE (scene.getParent().isValid());
    EXPECT_EQ (ensureScene (invalid, 7).getType().toString(), "SCENE_D");
}

TEST (EngineTree, ChannelStampsWriteOrderAndCurrentMarks)
{
    juce::ValueTree empty ("BAND"), limiter ("MASTER");
    // A chain is set first so that the test sees initEmptyChannel overwrite it, not just leave a
    // new channel blank.
    empty.setProperty ("order", "d1,k1", nullptr);

    initEmptyChannel (empty);
    initLimiterChannel (limiter);

    EXPECT_EQ (empty["order"].toString(), "");
    // A missing "order" would also read as empty text, so its presence is checked separately.
    EXPECT_TRUE (empty.hasProperty ("order"));
    EXPECT_EQ (limiter["order"].toString(), "l1");

    for (const auto& channel : {empty, limiter})
    {
        // Five properties are "order" plus the four marks, so a stamp that wrote something extra
        // would fail.
        EXPECT_EQ (channel.getNumProperties(), 5);

        for (const char* mark : {"v9", "v10", "v12", "mr2"})
            EXPECT_EQ ((int) channel[mark], 1) << mark;
    }

    ChangeCounter counter (limiter);
    initLimiterChannel (limiter);
    EXPECT_EQ (counter.changes, 0);
}
