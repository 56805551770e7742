/*
 * Checks how `reviseCores` turns a preset name into core amounts on the ENHANCE scene and an EQ
 * appended to that scene's MASTER chain. The fixture cases that call it start from a cleared
 * ENGINE tree, seed an order and a few properties by hand, call it, and read the same tree back.
 * Table lookups and the rule for a taken EQ instance are tested on their own. The last test goes
 * through a whole preset load instead, so it sees the row's result after the other load steps have
 * run.
 */
#include "presets/CoreRevisions.h"

#include "PresetTestTools.h"

#include <gtest/gtest.h>

#include <set>

using namespace kolvaray;
using namespace kolvaray::presets;

namespace
{

// A processor whose ENGINE tree starts empty, as a preset body would leave it without content.
struct CoreRevisionTest : ::testing::Test
{
    // GoogleTest builds a new fixture for each test, so nothing carries over between tests. Cases
    // looped inside one test do share this rig.
    presettest::PresetRig rig;

    // Loops that need an empty tree for each case call this again by hand.
    void SetUp() override { rig.clearEngine(); }

    // A ValueTree is a handle to shared data, so the tests write through the returned temporary
    // and expect the rig's own tree to change.
    juce::ValueTree enhance() { return rig.scene (1); }
    juce::ValueTree enhanceMaster() { return rig.master (1); }

    void setOrder (const juce::String& order) { enhanceMaster().setProperty (EngineIds::order, order, nullptr); }
    juce::String order() { return enhanceMaster().getProperty (EngineIds::order).toString(); }
    // A missing property casts to 0.0, so an expected zero would prove nothing here. The values
    // compared through this helper are all non-zero.
    double value (const char* id) { return (double) enhanceMaster().getProperty (id); }
};

} // namespace

TEST_F (CoreRevisionTest, EveryRowNamesOneTemplateAndEveryNameOccursOnce)
{
    std::set<juce::String> templates;

    for (const auto& t : coreTemplates())
    {
        // The insert reports false for a name already in the set, which is how a duplicate shows
        // up.
        EXPECT_TRUE (templates.insert (t.name).second) << t.name;
        EXPECT_GE (t.bandCount, 1);
        EXPECT_LE (t.bandCount, 3);
    }

    std::set<juce::String> presets;

    for (const auto& row : coreRevisions())
    {
        EXPECT_TRUE (presets.insert (row.preset).second) << row.preset;
        // A set counts a name as 0 or 1, so this fails for a row whose template does not exist.
        EXPECT_EQ (templates.count (row.templateName), 1u) << row.preset;
    }

    // Both totals are fixed, so adding or dropping a template or a row means changing them here
    // too.
    EXPECT_EQ (templates.size(), 13u);
    EXPECT_EQ (presets.size(), 93u);

    for (const char* untouched :
         {"Clean", "Default", "Tube Vocal Sheen", "Tape Glue Drums", "Air Lift", "Wide Saturator", "Space Into Fuzz",
          "Gated Crush", "Phased Riddim", "Saw Ripper", "Neuro Reese"})
        EXPECT_EQ (presets.count (untouched), 0u) << untouched;

    // Each factory name strikes itself from the set of row names; whatever remains is a row that
    // would never match a preset.
    for (const auto& preset : getFactoryPresets())
        if (preset.name != "Clean" && preset.name != "Default")
            presets.erase (preset.name);

    // The streamed message is evaluated only when the check fails, that is when the set has an
    // element, so `begin()` is never dereferenced on an empty set.
    EXPECT_TRUE (presets.empty()) << "a row names no factory preset: " << presets.begin()->toStdString();
}

TEST_F (CoreRevisionTest, FridgeBassSetsTheGlossCoresAndAppendsItsEqAfterTheLimiter)
{
    // These two are seeded so that their removal can be seen. `corePresence` is not seeded, so its
    // check below only shows that it was not added.
    enhance().setProperty ("coreAir", 0.3, nullptr);
    enhance().setProperty ("coreGlue", 0.2, nullptr);
    setOrder ("l1");

    EXPECT_FLOAT_EQ (reviseCores (rig.processor, "Fridge Bass"), 1.68f);

    EXPECT_FLOAT_EQ ((float) (double) enhance().getProperty ("coreConsole"), 0.4f);
    EXPECT_FLOAT_EQ ((float) (double) enhance().getProperty ("coreExciter"), 0.8f);

    for (const char* removed : {"coreAir", "corePresence", "coreGlue"})
        EXPECT_FALSE (enhance().hasProperty (removed)) << removed;

    EXPECT_EQ (order(), "l1,e1");
    EXPECT_FLOAT_EQ ((float) value ("e1eq3f"), 400.0f);
    EXPECT_FLOAT_EQ ((float) value ("e1eq3g"), -4.5f);
    EXPECT_FLOAT_EQ ((float) value ("e1eq3q"), 0.7f);
    EXPECT_FLOAT_EQ ((float) value ("e1eq6f"), 12000.0f);
    EXPECT_FLOAT_EQ ((float) value ("e1eq6g"), 2.0f);
    EXPECT_FLOAT_EQ ((float) value ("e1eq6q"), 0.7f);

    for (const char* follows : {"e1eq3g_f", "e1eq6g_f"})
    {
        // The type is checked first because a missing flag would also read as false and pass the
        // next line.
        ASSERT_TRUE (enhanceMaster().getProperty (follows).isBool()) << follows;
        EXPECT_FALSE ((bool) enhanceMaster().getProperty (follows)) << follows;
    }

    // Only the template's bands are written; the rest keep the EQ's defaults.
    EXPECT_FALSE (enhanceMaster().hasProperty ("e1eq4f"));
    // The DESTROY MASTER must stay untouched, as the row applies to the ENHANCE side only.
    EXPECT_FALSE (rig.master (0).hasProperty ("e1eq3f"));
}

TEST_F (CoreRevisionTest, ConsoleIsTheSmallerOfTheCapAndTheTemplate)
{
    struct Case
    {
        const char* preset;
        // The expected minimum: a cap of 0.4 cuts BODY's 1.1 to 0.4 but leaves AIR's 0.3 alone,
        // while a cap of 9 lets 1.1 and 1.4 through.
        float console;
    };

    // BODY 1.1 under cap 0.4 and cap 9; AIR 0.3 under cap 0.4; WARM 1.4 under cap 9.
    const Case cases[] = {{"Wide Warmth", 0.4f}, {"Octave Ghost", 1.1f}, {"Mastering Dust", 0.3f}, {"Tom Thump", 1.4f}};

    for (const auto& c : cases)
    {
        // The tree is not reset between cases, so the previous result is removed. A value that was
        // not written then reads as -1 and cannot pass as an old one.
        enhance().removeProperty ("coreConsole", nullptr);
        reviseCores (rig.processor, c.preset);
        EXPECT_FLOAT_EQ ((float) (double) enhance().getProperty ("coreConsole", -1.0), c.console) << c.preset;
    }
}

TEST_F (CoreRevisionTest, EqGainScaleShrinksEveryBandOfScoopFold)
{
    // With nothing in the chain the new entry must stand alone, without a leading comma.
    setOrder ("");
    EXPECT_FLOAT_EQ (reviseCores (rig.processor, "Scoop Fold"), 1.03f);

    EXPECT_EQ (order(), "e1");
    EXPECT_FLOAT_EQ ((float) value ("e1eq1g"), -1.2f);
    EXPECT_FLOAT_EQ ((float) value ("e1eq3g"), 1.2f);
    EXPECT_FLOAT_EQ ((float) value ("e1eq6g"), 0.8f);
    EXPECT_FLOAT_EQ ((float) value ("e1eq3q"), 0.5f);
    EXPECT_FLOAT_EQ ((float) (double) enhance().getProperty ("coreGlue"), 0.8f);
}

TEST_F (CoreRevisionTest, TheEqTakesTheNextFreeInstanceAndTheOrderLosesEmptyEntries)
{
    struct Case
    {
        const char* order;
        const char* staleFrequency; // a band frequency left on the MASTER by an earlier EQ, or nullptr
        const char* expectedOrder;
        const char* expectedSlot;
    };

    // In the last case e1, e2 and e4 are in the order and e3 is held by its leftover frequency, so
    // the first free number is 5. In the one before, the blank and empty pieces go, but " l1"
    // keeps its leading space because entries are not trimmed.
    const Case cases[] = {
        {"", nullptr, "e1", "e1"},
        {"e1", nullptr, "e1,e2", "e2"},
        {"l1", "e1eq7f", "l1,e2", "e2"},
        {",l1,", nullptr, "l1,e1", "e1"},
        {" , l1,,d1", nullptr, " l1,d1,e1", "e1"},
        {"e1,e2,e4", "e3eq0f", "e1,e2,e4,e5", "e5"},
    };

    for (const auto& c : cases)
    {
        SetUp();
        setOrder (c.order);

        if (c.staleFrequency != nullptr)
            enhanceMaster().setProperty (c.staleFrequency, 500.0, nullptr);

        reviseCores (rig.processor, "Sub Grind");

        EXPECT_EQ (order(), c.expectedOrder) << c.order;
        // The temporary String lives until the end of the full expression, so the raw pointer
        // stays valid while `value` reads it.
        EXPECT_FLOAT_EQ ((float) value ((juce::String (c.expectedSlot) + "eq1f").toRawUTF8()), 70.0f) << c.order;
    }
}

TEST_F (CoreRevisionTest, EqInstanceIsTakenByTheOrderOrByAnyBandFrequency)
{
    juce::ValueTree master (EngineIds::master);
    master.setProperty ("e2eq5f", 1000.0, nullptr);
    master.setProperty ("e3eq5g", 3.0, nullptr);
    const juce::StringArray slotIds{"l1", "e4", "E5"};

    EXPECT_FALSE (eqInstanceTaken (master, slotIds, 1));
    EXPECT_TRUE (eqInstanceTaken (master, slotIds, 2));
    EXPECT_FALSE (eqInstanceTaken (master, slotIds, 3)); // a gain alone does not hold the instance
    EXPECT_TRUE (eqInstanceTaken (master, slotIds, 4));
    EXPECT_FALSE (eqInstanceTaken (master, slotIds, 5)); // names compare exactly
}

TEST_F (CoreRevisionTest, APresetNotInTheListLeavesTheTreeAloneAndGivesZero)
{
    enhance().setProperty ("coreAir", 0.3, nullptr);
    setOrder ("l1");
    // This must be a deep copy. A plain handle would follow every change and compare equal to
    // itself.
    const auto before = rig.processor.getEngineTree().createCopy();

    // Besides two presets without a row, the names vary case, add a trailing space or are empty,
    // so the lookup has to match exactly.
    for (const char* name : {"Default", "Clean", "fridge bass", "Fridge Bass ", ""})
    {
        EXPECT_EQ (reviseCores (rig.processor, name), 0.0f) << name;
        EXPECT_TRUE (rig.processor.getEngineTree().isEquivalentTo (before)) << name;
    }
}

TEST_F (CoreRevisionTest, AFullChainOrAllTenEqsTakenGetsNoEqButKeepsTheCores)
{
    struct Case
    {
        const char* order;
        bool tenEqFrequencies;
    };

    // The first two orders hold ten modules; the second has no EQ among them, so the chain length
    // alone must stop the append. The third chain is short, but a frequency for each of e1 to e10
    // leaves no instance free.
    const Case cases[] = {
        {"d1,d2,d3,d4,d5,d6,d7,d8,d9,d10", false},
        {"l1,c1,d1,a1,f1,o1,p1,u1,w1,g1", false},
        {"l1", true},
    };

    for (const auto& c : cases)
    {
        SetUp();
        setOrder (c.order);

        if (c.tenEqFrequencies)
            for (int n = 1; n <= 10; ++n)
                enhanceMaster().setProperty ("e" + juce::String (n) + "eq0f", 30.0, nullptr);

        // Copied after seeding, so the comparison covers only what the call itself does.
        const auto masterBefore = enhanceMaster().createCopy();

        EXPECT_FLOAT_EQ (reviseCores (rig.processor, "Fridge Bass"), 1.68f) << c.order;
        EXPECT_TRUE (enhanceMaster().isEquivalentTo (masterBefore)) << c.order;
        EXPECT_FLOAT_EQ ((float) (double) enhance().getProperty ("coreExciter"), 0.8f) << c.order;
    }
}

TEST (CoreRevisionLoad, FridgeBassEndsItsEnhanceMasterWithTheGlossEq)
{
    presettest::PresetRig rig;
    rig.load ("Fridge Bass");

    const auto scene = rig.scene (1);
    EXPECT_FLOAT_EQ ((float) (double) scene.getProperty ("coreConsole"), 0.4f);
    EXPECT_FLOAT_EQ ((float) (double) scene.getProperty ("coreExciter"), 0.8f);

    for (const char* removed : {"coreAir", "corePresence", "coreGlue"})
        EXPECT_FALSE (scene.hasProperty (removed)) << removed;

    const auto master = rig.master (1);
    const auto chain = rig.chain (master);
    // The next lines index the last entry, so an empty chain has to end the test here.
    ASSERT_FALSE (chain.isEmpty());

    // Master additions name no row for this preset, so the EQ is the chain's last module.
    const auto eq = chain[chain.size() - 1];
    EXPECT_EQ (eq[0], 'e');
    EXPECT_FLOAT_EQ ((float) (double) master.getProperty (eq + "eq3f"), 400.0f);
    EXPECT_FLOAT_EQ ((float) (double) master.getProperty (eq + "eq3g"), -4.5f);
    EXPECT_FLOAT_EQ ((float) (double) master.getProperty (eq + "eq6f"), 12000.0f);
    EXPECT_FLOAT_EQ ((float) (double) master.getProperty (eq + "eq6g"), 2.0f);
    // The fallback is true, so a missing flag fails instead of passing as false.
    EXPECT_FALSE ((bool) master.getProperty (eq + "eq6g_f", true));
}
