/*
 * Tests the functions a preset body is written with, mainly against an ENGINE tree that was
 * emptied first. A setter takes a scene, channel or build handle, writes properties into the
 * processor's tree and adds a text to build.messages when it does not know a name or number.
 * Messages pile up through a test, so the indices and sizes checked depend on the calls before
 * them. The last two tests cover the upgrade of older stages to modules and the marking of amp
 * slots.
 */
#include "presets/PresetVocabulary.h"
#include "processor/KolvaRayProcessor.h"

#include "engine/model/EngineTree.h"
#include "engine/model/Identifiers.h"
#include "engine/model/ModuleTypes.h"
#include "engine/model/StageFolding.h"

#include <gtest/gtest.h>

using namespace kolvaray;
using namespace kolvaray::presets;

namespace
{

// A processor whose ENGINE tree is emptied the way a preset load starts it.
struct VocabularyTest : ::testing::Test
{
    // Members are built in this order and destroyed in reverse, so JUCE's message system is up
    // before the processor is created and goes down after it is gone.
    juce::ScopedJuceInitialiser_GUI gui;
    KolvaRayProcessor processor;
    PresetBuild build;

    void SetUp() override
    {
        auto engine = processor.getEngineTree();
        engine.removeAllProperties (nullptr);
        engine.removeAllChildren (nullptr);
        // Called for its side effect: reading the emptied tree back restores the two bare scenes,
        // which the tests then reach by index.
        processor.getEngineTree();
        build.processor = &processor;
    }

    juce::ValueTree scene (int index) { return processor.getScene (index); }

    static int modCount (const juce::ValueTree& channel)
    {
        int n = 0;

        for (const auto& child : channel)
            n += child.hasType (EngineIds::mod) ? 1 : 0;

        return n;
    }

    static juce::ValueTree onlyMod (const juce::ValueTree& channel)
    {
        return channel.getChildWithName (EngineIds::mod);
    }

    // Turns the normalised 0 to 1 value back into the parameter's own units. The id has to exist,
    // since the pointer is used without a check.
    float plain (const char* id)
    {
        auto* parameter = processor.parameters.getParameter (id);
        return parameter->convertFrom0to1 (parameter->getValue());
    }
};

} // namespace

TEST_F (VocabularyTest, SceneValuesAreClampedAndUnknownCoresAreReportedButWritten)
{
    auto d = sceneD (build);
    setCore (d, 2.0f);
    EXPECT_DOUBLE_EQ ((double) scene (0).getProperty ("core"), 1.5);
    setCore (d, -1.0f);
    EXPECT_DOUBLE_EQ ((double) scene (0).getProperty ("core"), 0.0);
    setFizz (d, 1.2f);
    EXPECT_DOUBLE_EQ ((double) scene (0).getProperty ("fizz"), 1.0);

    setCoreAmount (d, "coreGlue", 1.2f);
    EXPECT_TRUE (build.messages.isEmpty());
    // 1.2 passes unchanged here although fizz stops at 1.0 for the same input. The expected value
    // is 1.2f widened, which is not equal to the double 1.2.
    EXPECT_DOUBLE_EQ ((double) scene (0).getProperty ("coreGlue"), (double) 1.2f);

    setCoreAmount (d, "coreWobble", 0.4f);
    ASSERT_EQ (build.messages.size(), 1);
    EXPECT_EQ (build.messages[0], "unknown core 'coreWobble'");
    EXPECT_DOUBLE_EQ ((double) scene (0).getProperty ("coreWobble"), (double) 0.4f);
}

TEST_F (VocabularyTest, MacroLinksReplaceTheirPairClampAndRefuseChoiceParameters)
{
    // A link is identified by macro and knob together: the second call changes 0.3 to 0.5 in
    // place, while macro 1 on the same knob becomes a second link, with 1.4 limited to 1.0.
    auto master = masterOf (sceneD (build));
    addMacroLink (master, 2, "dsDrive", 0.3f);
    addMacroLink (master, 2, "dsDrive", 0.5f);
    addMacroLink (master, 1, "dsDrive", 1.4f);

    ASSERT_EQ (modCount (master.tree), 2);
    EXPECT_EQ ((int) master.tree.getChild (0).getProperty ("m"), 2);
    EXPECT_DOUBLE_EQ ((double) master.tree.getChild (0).getProperty ("amt"), 0.5);
    EXPECT_DOUBLE_EQ ((double) master.tree.getChild (1).getProperty ("amt"), 1.0);
    EXPECT_TRUE (build.messages.isEmpty());

    // d1Algo is a choice, not a continuous knob, so it is turned down with the same text as an
    // unknown id and no link is added.
    addMacroLink (master, 1, "d1Algo", 0.2f);
    ASSERT_EQ (build.messages.size(), 1);
    EXPECT_EQ (build.messages[0], "unknown knob 'd1Algo'");
    EXPECT_EQ (modCount (master.tree), 2);

    // Start values and follow flags go through the same check.
    setStartValue (master, "c1Input", 0.0f);
    setFollowsEye (master, "c1Input", false);
    setStartValue (master, "nonsense", 3.0f);
    EXPECT_DOUBLE_EQ ((double) master.tree.getProperty ("c1Input_s"), 0.0);
    EXPECT_FALSE ((bool) master.tree.getProperty ("c1Input_f"));
    EXPECT_FALSE (master.tree.hasProperty ("nonsense_s"));
    EXPECT_EQ (build.messages[1], "unknown knob 'nonsense'");
}

TEST_F (VocabularyTest, MasterLimiterJoinsTheChainOnceAndClampsItsCeiling)
{
    auto e = sceneE (build);
    // The stray commas show that the existing order is parsed and rejoined, not just extended: two
    // slots survive and l1 goes last.
    setProp (masterOf (e), EngineIds::order, ",u1,,d1,");
    addMasterLimiter (e, -0.6f);
    const auto master = scene (1).getChildWithName (EngineIds::master);
    EXPECT_EQ (master.getProperty ("order").toString(), "u1,d1,l1");
    EXPECT_EQ ((int) master.getProperty ("l1Mode"), 0);
    EXPECT_TRUE (master.getProperty ("l1Mode").isInt());
    EXPECT_DOUBLE_EQ ((double) master.getProperty ("l1Ceil"), (double) -0.6f);

    // The second call finds l1 in the chain, so it adds no slot and just replaces the ceiling,
    // with -20 limited to -12.
    addMasterLimiter (e, -20.0f);
    EXPECT_EQ (master.getProperty ("order").toString(), "u1,d1,l1");
    EXPECT_DOUBLE_EQ ((double) master.getProperty ("l1Ceil"), -12.0);
}

TEST_F (VocabularyTest, BandsAreNumberedStampedAndCappedAtTwenty)
{
    auto e = sceneE (build);
    // The two kinds of band start out differently: the older one with a full stage order and dsOn
    // set, the modern one with an empty chain and the v9 and mr2 marks.
    const auto legacy = addBand (e, 30.0f, 180.0f);
    const auto modern = addModernBand (e, 180.0f, 5000.0f);
    const auto gainBand = addGainBand (e, 120.0f, 11.0f);

    EXPECT_TRUE ((bool) scene (1).getProperty ("multi"));
    EXPECT_EQ ((int) legacy.tree.getProperty ("slot"), 0);
    EXPECT_EQ ((int) modern.tree.getProperty ("slot"), 1);
    EXPECT_EQ (legacy.tree.getProperty ("order").toString(), "util,eq,distA,amp,dyn,util2");
    EXPECT_TRUE ((bool) legacy.tree.getProperty ("dsOn"));
    EXPECT_FALSE (legacy.tree.hasProperty ("v9"));
    EXPECT_EQ (modern.tree.getProperty ("order").toString(), "");
    EXPECT_TRUE (modern.tree.hasProperty ("v9"));
    EXPECT_TRUE (modern.tree.hasProperty ("mr2"));
    EXPECT_FALSE (modern.tree.hasProperty ("dsOn"));
    EXPECT_DOUBLE_EQ ((double) gainBand.tree.getProperty ("lo"), 20.0);
    EXPECT_DOUBLE_EQ ((double) gainBand.tree.getProperty ("hi"), 120.0);
    EXPECT_DOUBLE_EQ ((double) gainBand.tree.getProperty ("gain"), 11.0);
    EXPECT_EQ (gainBand.tree.getProperty ("order").toString(), "");

    // The scene's children are one MASTER plus the bands, hence the 1. Three bands exist already,
    // so with the limit at 20 this adds 17, and no message may appear up to there.
    while (scene (1).getNumChildren() < 1 + kMaxBandsPerScene)
        addBand (e, 100.0f, 200.0f);

    EXPECT_TRUE (build.messages.isEmpty());
    // One band past the limit is reported but still appended, which gives 1 + 21 children. Its
    // slot stays at 19, the number the twentieth band already has.
    const auto extra = addBand (e, 100.0f, 200.0f);
    ASSERT_EQ (build.messages.size(), 1);
    EXPECT_EQ (build.messages[0], "more than 20 bands");
    EXPECT_EQ ((int) extra.tree.getProperty ("slot"), 19);
    EXPECT_EQ (scene (1).getNumChildren(), 2 + kMaxBandsPerScene);
}

TEST_F (VocabularyTest, ParametersSnapToTheirRangeAndUnknownIdsAreReported)
{
    setParam (build, "reactor", -60.0f);
    EXPECT_FLOAT_EQ (plain ("reactor"), -60.0f);
    setParam (build, "reactor", 400.0f);
    EXPECT_FLOAT_EQ (plain ("reactor"), 100.0f);
    setParam (build, "mix", 65.0f);
    EXPECT_NEAR (plain ("mix"), 65.0f, 1e-3f);
    EXPECT_TRUE (build.messages.isEmpty());

    setParam (build, "warp", 1.0f);
    ASSERT_EQ (build.messages.size(), 1);
    EXPECT_EQ (build.messages[0], "unknown parameter 'warp'");

    setMacroName (build, 3, "BODY");
    EXPECT_EQ (processor.getEngineTree().getProperty ("m3Name").toString(), "BODY");
}

TEST (PresetNameLookups, EachLookupKeepsItsOwnRule)
{
    struct Case
    {
        const char* name;
        int byName;    // ignoring case
        float byValue; // exact spelling
    };

    // The two lookups part ways on case: "soft clip" gives 41 in one and -1 in the other. TRIANGLE
    // FOLD and LINEAR FOLD both lead to 15, and WARM TRIODE matches neither way because the word
    // order counts.
    const Case algorithms[] = {{"SOFT CLIP", 41, 41.0f},     {"soft clip", 41, -1.0f},   {"TRIANGLE FOLD", 15, 15.0f},
                               {"triangle fold", 15, -1.0f}, {"LINEAR FOLD", 15, 15.0f}, {"HARD CLIP", 43, 43.0f},
                               {"TRIODE WARM", 0, 0.0f},     {"WARM TRIODE", -1, -1.0f}};

    for (const auto& c : algorithms)
    {
        EXPECT_EQ (distAlgorithmByName (c.name), c.byName) << c.name;
        EXPECT_EQ (algorithmValue (c.name), c.byValue) << c.name;
    }

    EXPECT_EQ (cabinetByName ("1x15 bass + horn"), 31);
    EXPECT_EQ (cabinetValue ("1x15 BASS + HORN"), 31.0f);
    EXPECT_EQ (cabinetValue ("1x15 bass + horn"), -1.0f);
    EXPECT_EQ (cabinetByName ("NO CAB (DI)"), 0);
    EXPECT_EQ (cabinetByName ("SHOEBOX"), -1);

    EXPECT_EQ (ampModelByName ("bass stack"), 14);
    EXPECT_EQ (ampModelValue ("BASS STACK"), 14.0f);
    // A miss gives 0 here, unlike the -1 of the other two value lookups, so the result alone does
    // not reveal an unknown amp name.
    EXPECT_EQ (ampModelValue ("bass stack"), 0.0f);
    EXPECT_EQ (ampModelByName ("NO SUCH AMP"), -1);
}

TEST_F (VocabularyTest, OlderStageSettersWriteTheirKeysTypesAndMessages)
{
    auto band = addBand (sceneD (build), 100.0f, 1000.0f);

    legacyPhaser (band, "STATIC", 6, 0.5f, 800.0f, 0.5f, 0.2f, 1.0f);
    // Stage counts are stored as a position in the list 2, 4, 6, 8, 12, counted from 0, so 6
    // becomes 2.
    EXPECT_EQ ((int) band.tree.getProperty ("phStages"), 2);
    EXPECT_EQ ((int) band.tree.getProperty ("phMode"), 1);
    EXPECT_TRUE (build.messages.isEmpty());

    // Both bad arguments are reported in one call, mode first, and the phaser is still switched on
    // with mode 0.
    legacyPhaser (band, "static", 5, 0.5f, 800.0f, 0.5f, 0.2f, 1.0f);
    ASSERT_EQ (build.messages.size(), 2);
    EXPECT_EQ (build.messages[0], "unknown phaser mode 'static'");
    EXPECT_EQ (build.messages[1], "phaser stages must be 2, 4, 6, 8 or 12, not 5");
    EXPECT_EQ ((int) band.tree.getProperty ("phMode"), 0);
    EXPECT_TRUE ((bool) band.tree.getProperty ("phOn"));

    legacyDynamics (band, "drum", -20.0f, 3.0f, 0.4f, 1.0f, 10.0f, 150.0f, 0.0f, false);
    EXPECT_EQ (build.messages.size(), 2);
    EXPECT_EQ ((int) band.tree.getProperty ("dyMode"), 0);
    EXPECT_TRUE ((bool) band.tree.getProperty ("dyCompOn"));
    EXPECT_TRUE (band.tree.getProperty ("dyClipOn").isBool());

    // The filter shares the EQ stage: it sets eqMode to 1 and switches eqOn on. A slope of 18 is
    // reported and ftSlope ends at 1.
    legacyFilter (band, "LP", 18, 2400.0f, 0.25f, 0.0f, 0.0f, 1.0f);
    EXPECT_EQ (build.messages[2], "filter slope must be 12 or 24");
    EXPECT_EQ ((int) band.tree.getProperty ("ftSlope"), 1);
    EXPECT_EQ ((int) band.tree.getProperty ("eqMode"), 1);
    EXPECT_TRUE ((bool) band.tree.getProperty ("eqOn"));

    legacyDistA (band, "TRIANGLE FOLD", 12.0f, 1.0f, 0.6f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ ((int) band.tree.getProperty ("dsAlgo"), 15);
    EXPECT_TRUE (band.tree.getProperty ("dsAlgo").isInt());
    EXPECT_TRUE (band.tree.getProperty ("dsDrive").isDouble());
    EXPECT_EQ (build.messages.size(), 3);

    // An unknown algorithm is stored as 0 with the stage on, so the message is what reveals the
    // misspelling.
    legacyDistB (band, "NOT AN ALGORITHM", 6.0f, 0.4f, 0.5f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ (build.messages[3], "unknown distortion 'NOT AN ALGORITHM'");
    EXPECT_TRUE ((bool) band.tree.getProperty ("dbOn"));
    EXPECT_EQ ((int) band.tree.getProperty ("dbAlgo"), 0);
    EXPECT_FALSE ((bool) band.tree.getProperty ("dbPar"));

    legacyEqBand (band, 6, 10000.0f, 3.0f, 0.7f);
    EXPECT_DOUBLE_EQ ((double) band.tree.getProperty ("eq6f"), 10000.0);
    EXPECT_DOUBLE_EQ ((double) band.tree.getProperty ("eq6g"), 3.0);
    EXPECT_DOUBLE_EQ ((double) band.tree.getProperty ("eq6q"), (double) 0.7f);

    legacyOrder (band, {"util", "distA", "dsitB"});
    EXPECT_EQ (build.messages[4], "unknown stage 'dsitB'");
    EXPECT_EQ (band.tree.getProperty ("order").toString(), "util,distA,dsitB");
}

TEST_F (VocabularyTest, StaticPhaserStandsStillWithItsMixOffTheEye)
{
    auto master = masterOf (sceneE (build));
    setStaticPhaser (master, "p1", 3000.0f, 4);

    const auto tree = master.tree;
    EXPECT_DOUBLE_EQ ((double) tree.getProperty ("p1Mode"), 1.0);
    // Unlike the older setter, this one stores the stage count itself, 4, and not its position in
    // a list.
    EXPECT_DOUBLE_EQ ((double) tree.getProperty ("p1Stages"), 4.0);
    EXPECT_DOUBLE_EQ ((double) tree.getProperty ("p1Freq"), 3000.0);
    EXPECT_DOUBLE_EQ ((double) tree.getProperty ("p1Depth"), 0.0);
    EXPECT_DOUBLE_EQ ((double) tree.getProperty ("p1Mix"), 1.0);
    EXPECT_FALSE ((bool) tree.getProperty ("p1Mix_f"));
}

TEST_F (VocabularyTest, OlderStagesOnAMasterAndABandBecomeModulesOnUpgrade)
{
    auto master = masterOf (sceneD (build));
    legacyDistA (master, "HARD CLIP", 30.0f, 1.0f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (master, 2, 400.0f, 3.0f, 0.7f);
    addMacroLink (master, 1, "dsDrive", 0.2f);

    auto band = addBand (sceneE (build), 120.0f, 20000.0f);
    legacyAmp (band, "4x12 CLOSED", 5.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f);
    legacyDynamics (band, "GLUE", -22.0f, 3.0f, 0.4f, 1.0f, 10.0f, 150.0f, 0.0f, false);
    ASSERT_TRUE (build.messages.isEmpty());

    // The handles taken before the upgrade are read after it, so the nodes have to be changed in
    // place, not replaced.
    migrateEngineTree (processor.getEngineTree());
    processor.applyEngineStateToParameters (false);

    // Reduces a chain to its module types, so the checks do not depend on instance numbers.
    // parseParamId fills both variables by reference.
    const auto kindsOf = [] (const juce::ValueTree& channel)
    {
        juce::Array<int> kinds;

        for (const auto& id : parseOrder (channel.getProperty ("order").toString()))
        {
            int type = 0, instance = 0;
            parseParamId (id, type, instance);
            kinds.add (type);
        }

        return kinds;
    };

    const auto masterKinds = kindsOf (master.tree);
    EXPECT_TRUE (masterKinds.contains (ModuleType::distort));
    EXPECT_TRUE (masterKinds.contains (ModuleType::eq));
    EXPECT_FALSE (master.tree.hasProperty ("dsOn"));
    EXPECT_EQ ((int) (double) master.tree.getProperty ("d1Algo"), 43);
    // The link has to survive the upgrade and follow its knob from dsDrive to d1Drive, or the
    // macro would point at a stage that is gone.
    ASSERT_TRUE (onlyMod (master.tree).isValid());
    EXPECT_EQ (onlyMod (master.tree).getProperty ("id").toString(), "d1Drive");

    const auto bandKinds = kindsOf (band.tree);
    EXPECT_TRUE (bandKinds.contains (ModuleType::amp));
    EXPECT_TRUE (bandKinds.contains (ModuleType::distort)); // the older band's default distortion stage
    EXPECT_FALSE (band.tree.hasProperty ("amOn"));
}

// Runs on a hand-built tree without a processor. The two-digit a10 counts as an amp slot, while d1
// and q3 get no mark.
TEST (FactoryCabinets, EveryAmpSlotOfEveryOrderIsMarked)
{
    juce::ValueTree engine ("ENGINE");
    juce::ValueTree scene ("SCENE_D");
    juce::ValueTree master ("MASTER");
    juce::ValueTree band ("BAND");
    master.setProperty ("order", "a1,d1,a2", nullptr);
    band.setProperty ("order", "d1,a10,q3", nullptr);
    scene.appendChild (master, nullptr);
    scene.appendChild (band, nullptr);
    engine.appendChild (scene, nullptr);

    markFactoryCabinets (engine);

    EXPECT_EQ ((int) master.getProperty ("a1CabOld"), 1);
    EXPECT_EQ ((int) master.getProperty ("a2CabOld"), 1);
    EXPECT_FALSE (master.hasProperty ("d1CabOld"));
    EXPECT_EQ ((int) band.getProperty ("a10CabOld"), 1);
    EXPECT_EQ (band.getNumProperties(), 2);
}
