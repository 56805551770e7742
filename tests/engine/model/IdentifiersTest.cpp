/*
 * Checks how text ids are taken apart and put together: parameter ids, comma-separated slot
 * orders, companion and legacy property names, and the stage list of older channels. parseParamId
 * splits an id into type, instance and name, and makeSlotId serves as its inverse, so many checks
 * go round the loop from one to the other. Table-driven suites hold the accepted and refused
 * spellings, while plain tests cover numeric ranges and fallbacks.
 */
#include "engine/model/Identifiers.h"
#include "engine/model/ModuleTypes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kolvaray;

namespace
{
// Standard strings in a vector compare directly with the brace lists in the case tables, and a
// mismatch prints its contents.
std::vector<std::string> toVector (const juce::StringArray& list)
{
    std::vector<std::string> out;

    for (const auto& s : list)
        out.push_back (s.toStdString());

    return out;
}

// For a refused id the last three fields are placeholders that the test does not read. Both
// strings hold UTF-8 bytes.
struct ParseCase
{
    const char* id;
    bool ok;
    int typeId;
    int instance;
    const char* name;
};

// An id is one lower-case code letter, an instance from 1 to 10 without a leading zero, then the
// name. The digits are read as a whole: "d10Drive" is instance 10 with "Drive", and "d11Drive" is
// refused, not read as d1 with the name "1Drive". Later digits belong to the name, as in
// "e1eq3DynThr".
const ParseCase parseCases[] = {
    {"d1Drive", true, ModuleType::distort, 1, "Drive"},
    {"d10Drive", true, ModuleType::distort, 10, "Drive"},
    {"d1", true, ModuleType::distort, 1, ""},
    {"d10", true, ModuleType::distort, 10, ""},
    {"u10Gain", true, ModuleType::utility, 10, "Gain"},
    {"l1", true, ModuleType::limiter, 1, ""},
    {"w9Mix", true, ModuleType::width, 9, "Mix"},
    {"e1eq3DynThr", true, ModuleType::eq, 1, "eq3DynThr"},
    {"k2Ratio", true, ModuleType::comp, 2, "Ratio"},
    {"a1\xc3\xa9", true, ModuleType::amp, 1, "\xc3\xa9"}, // the name is whatever follows, even non-ASCII
    {"d11Drive", false, 0, 0, ""},
    {"d19", false, 0, 0, ""},
    {"D1Drive", false, 0, 0, ""}, // code letters are lower case
    {"x1Gain", false, 0, 0, ""},
    {"?1", false, 0, 0, ""}, // the "none" code is no kind
    {"d0", false, 0, 0, ""},
    {"d01", false, 0, 0, ""},
    {"dDrive", false, 0, 0, ""},
    {"1d", false, 0, 0, ""},
    {"d", false, 0, 0, ""},
    {"", false, 0, 0, ""},
    {"mix", false, 0, 0, ""},
    {" d1", false, 0, 0, ""},
    {"\xc3\xa9"
     "1",
     false, 0, 0, ""}, // two bytes but one character before the digit
    {"d\xc3\xa9", false, 0, 0, ""},
};

class IdentifiersParse : public ::testing::TestWithParam<ParseCase>
{
};
} // namespace

TEST_P (IdentifiersParse, SplitsSlotAndName)
{
    const auto& c = GetParam();
    const auto id = juce::String::fromUTF8 (c.id);
    // Values that no case expects, so a successful parse must really write its outputs. The
    // "stale" name does the same for ids such as "d1", whose name has to come back empty.
    int typeId = -7, instance = -7;
    juce::String name ("stale");

    const bool ok = parseParamId (id, typeId, instance, &name);

    ASSERT_EQ (ok, c.ok);
    // slotIdOfParam must be empty exactly when parseParamId refuses the id, so callers can use
    // either one as the test.
    EXPECT_EQ (slotIdOfParam (id).isEmpty(), !c.ok);

    if (c.ok)
    {
        EXPECT_EQ (typeId, c.typeId);
        EXPECT_EQ (instance, c.instance);
        EXPECT_EQ (name, juce::String::fromUTF8 (c.name));
        // Slot and name joined again must give the original text, for example "d10" + "Drive", so
        // no character is lost or changed.
        EXPECT_EQ (slotIdOfParam (id) + name, id);
        EXPECT_EQ (slotIdOfParam (id), makeSlotId (typeId, instance));
    }

    int t2 = 0, i2 = 0;
    EXPECT_EQ (parseParamId (id, t2, i2), c.ok) << "the name is optional";
}

INSTANTIATE_TEST_SUITE_P (Ids, IdentifiersParse, ::testing::ValuesIn (parseCases));

TEST (Identifiers, EverySlotIdRoundTrips)
{
    for (int t = 1; t <= kNumModuleTypes; ++t)
    {
        for (int instance = 1; instance <= kMaxInstancesPerType; ++instance)
        {
            const auto slot = makeSlotId (t, instance);
            SCOPED_TRACE (slot.toStdString());
            int typeId = 0, parsedInstance = 0;
            juce::String name ("x");
            ASSERT_TRUE (parseParamId (slot, typeId, parsedInstance, &name));
            EXPECT_EQ (typeId, t);
            EXPECT_EQ (parsedInstance, instance);
            EXPECT_TRUE (name.isEmpty());

            // Stage ids start at 10 and stay below kNumStageIds. Since type and instance can both
            // be recovered from the number, two different slots cannot share a stage id.
            const int stage = stageIdOf (t, instance);
            EXPECT_GE (stage, 10);
            EXPECT_LT (stage, kNumStageIds);
            EXPECT_EQ (typeOfStage (stage), t);
            EXPECT_EQ (instanceOfStage (stage), instance);
        }
    }
}

TEST (Identifiers, MakeSlotIdUsesTheCodeLetterAndWritesAnyInstance)
{
    EXPECT_EQ (makeSlotId (ModuleType::limiter, 1), "l1");
    EXPECT_EQ (makeSlotId (ModuleType::utility, 10), "u10");
    EXPECT_EQ (makeSlotId (ModuleType::delay, 3), "y3");
    // A type outside the table gives the letter "?" instead of failing. The instance is not
    // checked either: "d11" is written here although parseParamId refuses it, so a built id is
    // valid only if its inputs were.
    EXPECT_EQ (makeSlotId (0, 1), "?1");
    EXPECT_EQ (makeSlotId (17, 3), "?3");
    EXPECT_EQ (makeSlotId (-2, 3), "?3");
    EXPECT_EQ (makeSlotId (ModuleType::distort, 11), "d11");
}

TEST (Identifiers, SlotIdOfParam)
{
    EXPECT_EQ (slotIdOfParam ("k2Ratio"), "k2");
    EXPECT_EQ (slotIdOfParam ("d10Drive"), "d10");
    EXPECT_EQ (slotIdOfParam ("e1eq0f"), "e1");
    EXPECT_EQ (slotIdOfParam ("mix"), "");
    EXPECT_EQ (slotIdOfParam ("d11Drive"), "");
}

// The slots are those expected to survive, in the order of their first appearance.
struct OrderCase
{
    const char* order;
    std::vector<std::string> slots;
};

class IdentifiersOrder : public ::testing::TestWithParam<OrderCase>
{
};

TEST_P (IdentifiersOrder, KeepsDistinctSlotIdsInOrder)
{
    EXPECT_EQ (toVector (parseOrder (GetParam().order)), GetParam().slots);
}

// In the first case spaces are trimmed, the second d1 is a repeat, zz is no slot, and d1Drive is
// refused because a name follows the slot. Quote marks are not stripped, so the quoted list yields
// nothing. The result stops at ten slots: the list of twelve ends with o1, and in the last case e1
// comes too late after d1 to d10.
INSTANTIATE_TEST_SUITE_P (Orders, IdentifiersOrder,
                          ::testing::Values (OrderCase{" d1 , k1,d1,zz,d1Drive,u10", {"d1", "k1", "u10"}},
                                             OrderCase{"", {}}, OrderCase{",,,", {}}, OrderCase{"d1,,k1", {"d1", "k1"}},
                                             OrderCase{"\"d1,k1\"", {}}, OrderCase{"d1,D1,d11,d0", {"d1"}},
                                             OrderCase{"a1,c1,k1,y1,d1,e1,f1,g1,l1,o1,p1,r1",
                                                       {"a1", "c1", "k1", "y1", "d1", "e1", "f1", "g1", "l1", "o1"}},
                                             // duplicates do not use up places of the ten
                                             OrderCase{"d1,d1,d1,d2,d3,d4,d5,d6,d7,d8,d9,d10,e1",
                                                       {"d1", "d2", "d3", "d4", "d5", "d6", "d7", "d8", "d9", "d10"}}));

TEST (Identifiers, CompanionPropertyNames)
{
    // The suffix is simply added to the full id, whether or not it begins with a slot, as "gain"
    // and "mix" show.
    EXPECT_EQ (startValueId ("d1Drive"), juce::Identifier ("d1Drive_s"));
    EXPECT_EQ (followsEyeId ("d1Drive"), juce::Identifier ("d1Drive_f"));
    EXPECT_EQ (startValueId ("gain"), juce::Identifier ("gain_s"));
    EXPECT_EQ (followsEyeId ("mix"), juce::Identifier ("mix_f"));
}

TEST (Identifiers, EqDynamicNamesAreTheEqTableNames)
{
    EXPECT_EQ (eqDynParamName (3, 1), "eq3DynThr");
    // A field number outside 0 to 4 still gives a name: 7 yields the Rel field and -1 the On
    // field.
    EXPECT_EQ (eqDynParamName (0, 7), "eq0DynRel");
    EXPECT_EQ (eqDynParamName (2, -1), "eq2DynOn");

    const auto& eq = getModuleTypeInfo (ModuleType::eq);

    // Ties the built names to their places in the eq parameter table: eight bands of five fields
    // from index 47, so band 3 field 1 is entry 47 + 15 + 1 = 63 and the last is 86. Inserting a
    // parameter before this block shifts it and breaks the check.
    for (int band = 0; band < 8; ++band)
        for (int field = 0; field < 5; ++field)
            EXPECT_EQ (eqDynParamName (band, field), juce::String (eq.params[47 + 5 * band + field].name));
}

TEST (Identifiers, LegacyEqNames)
{
    // The instance index counts from 0, but the prefix counts from 1: index 1 gives "e2" and index
    // 2 gives "e3". Index 0 has no prefix, and the out-of-range 3 and -1 fall back to that bare
    // form.
    EXPECT_EQ (legacyEqParamId (0, 1, "f"), "eq1f");
    EXPECT_EQ (legacyEqParamId (1, 1, "g"), "e2eq1g");
    EXPECT_EQ (legacyEqParamId (2, 7, "q"), "e3eq7q");
    EXPECT_EQ (legacyEqParamId (3, 0, "f"), "eq0f");
    EXPECT_EQ (legacyEqParamId (-1, 2, "g"), "eq2g");

    EXPECT_EQ (legacyEqModeId (0), "eqMode");
    EXPECT_EQ (legacyEqModeId (1), "e2Mode");
    EXPECT_EQ (legacyEqModeId (2), "e3Mode");
}

namespace
{
// The label becomes part of the test name, so it must be unique in the suite and made of letters
// and digits that GoogleTest accepts.
struct StageCase
{
    const char* label;
    const char* order; // nullptr: no "order" property
    std::vector<std::pair<const char*, juce::var>> props;
    bool distADefaultOn;
    std::vector<std::string> stages;
};

class IdentifiersLegacyStages : public ::testing::TestWithParam<StageCase>
{
};
} // namespace

TEST_P (IdentifiersLegacyStages, ListsStagesInChainOrder)
{
    const auto& c = GetParam();
    juce::ValueTree channel ("BAND");

    // A missing property is not the same as an empty one: without "order" the list is eq, distA,
    // amp, dyn, while an empty text starts from no stages.
    if (c.order != nullptr)
        channel.setProperty ("order", c.order, nullptr);

    for (const auto& [name, value] : c.props)
        channel.setProperty (name, value, nullptr);

    EXPECT_EQ (toVector (legacyStageList (channel, c.distADefaultOn)), c.stages);
}

// Listed stages keep their order and switched-on ones are added by fixed rank, which the case with
// every switch on spells out. In the last case filter ranks before dyn, so it goes in front of dyn
// even though util, which ranks earlier still, comes after it; util2 ranks last and goes to the
// end. The distA default counts only when "dsOn" is absent, so a stored false keeps the stage out.
INSTANTIATE_TEST_SUITE_P (
    Channels, IdentifiersLegacyStages,
    ::testing::Values (
        StageCase{"OnStagesTakeTheirFixedPlaces",
                  "amp,eq",
                  {{"gtOn", true}, {"wdOn", true}},
                  false,
                  {"gate", "amp", "eq", "width"}},
        StageCase{"DistADefaultOnForBands",
                  "amp,eq",
                  {{"gtOn", true}, {"wdOn", true}},
                  true,
                  {"gate", "distA", "amp", "eq", "width"}},
        StageCase{"NoOrderNoSwitches", nullptr, {}, false, {"eq", "distA", "amp", "dyn"}},
        StageCase{"NoOrderBandDefault", nullptr, {}, true, {"eq", "distA", "amp", "dyn"}},
        StageCase{"SwitchedOffDistAStaysOut", "eq", {{"dsOn", false}}, true, {"eq"}},
        StageCase{"UnknownAndRepeatedKeysDropped", " eq , foo,eq, d1 ,dyn,Eq", {}, false, {"eq", "dyn"}},
        StageCase{"ListedStageNotAddedTwice", "dyn,eq", {{"eqOn", true}, {"dyOn", true}}, false, {"dyn", "eq"}},
        StageCase{"AllSwitchedOnFromEmptyOrder",
                  "",
                  {{"utOn", true},
                   {"gtOn", true},
                   {"eqOn", true},
                   {"e2On", true},
                   {"e3On", true},
                   {"ftOn", true},
                   {"phOn", true},
                   {"dsOn", true},
                   {"dbOn", true},
                   {"amOn", true},
                   {"dyOn", true},
                   {"trOn", true},
                   {"wdOn", true},
                   {"u2On", true}},
                  false,
                  {"util", "gate", "eq", "eq2", "eq3", "filter", "phaser", "distA", "distB", "amp", "dyn", "trans",
                   "width", "util2"}},
        // an inserted stage goes before the first later one, even in a reordered chain
        StageCase{"InsertBeforeFirstLaterEntry",
                  "dyn,util,amp",
                  {{"ftOn", 1}, {"u2On", "1"}},
                  false,
                  {"filter", "dyn", "util", "amp", "util2"}}),
    [] (const auto& info) { return std::string (info.param.label); });
