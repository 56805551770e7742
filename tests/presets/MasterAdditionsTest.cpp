/*
 * Checks the modules that some factory presets append to a master chain, from their text form to
 * the loaded preset. Text is parsed into module specs, each a kind code with an ordered list of
 * parameters, and appending gives each spec a free slot, adds that slot to the chain's order and
 * writes the parameters under the slot's name. The additions go to the master of scene 1, and a
 * chain holds ten modules at most, so the order of the specs decides which one is dropped when
 * room runs out.
 */
#include "presets/MasterAdditions.h"

#include "PresetTestTools.h"

#include <gtest/gtest.h>

#include <set>

using namespace kolvaray;
using namespace kolvaray::presets;

namespace
{

struct ExpectedModule
{
    const char* code;
    // A list and not a map, because a repeated key is kept: each occurrence stays as its own entry
    // in the order of the text.
    std::vector<std::pair<const char*, float>> params;
};

// A failed ASSERT leaves this helper alone, so the indexing below it is protected while the caller
// goes on to its next case.
void expectModules (const std::vector<ModuleSpec>& specs, const std::vector<ExpectedModule>& expected,
                    const juce::String& text)
{
    ASSERT_EQ (specs.size(), expected.size()) << text;

    for (size_t i = 0; i < specs.size(); ++i)
    {
        EXPECT_EQ (specs[i].code, expected[i].code) << text;
        ASSERT_EQ (specs[i].params.size(), expected[i].params.size()) << text;

        for (size_t p = 0; p < specs[i].params.size(); ++p)
        {
            EXPECT_EQ (specs[i].params[p].first, expected[i].params[p].first) << text;
            EXPECT_FLOAT_EQ (specs[i].params[p].second, expected[i].params[p].second) << text;
        }
    }
}

// A processor whose ENGINE tree starts empty, as a preset body would leave it without content.
struct MasterAdditionTest : ::testing::Test
{
    presettest::PresetRig rig;

    void SetUp() override { rig.clearEngine(); }

    // Looked up on each call, so a test that runs SetUp again for its next case works on the
    // current master.
    juce::ValueTree master() { return rig.master (1); }
    juce::String order() { return master().getProperty (EngineIds::order).toString(); }
};

} // namespace

TEST (ModuleListParse, ValuesAreNumbersOrNamesLookedUpByTheirKey)
{
    struct Case
    {
        const char* text;
        std::vector<ExpectedModule> modules;
    };

    // Modules are split at "|", parameters at ";", and a key ends at the first "=". A trim is
    // turned into a "u" module with a Gain at the end of the list, and a trim of zero adds no
    // module.
    const Case cases[] = {
        {"d;Algo=GERMANIUM;Drive=6;Mix=0.4|trim=-1.30",
         {{"d", {{"Algo", 11}, {"Drive", 6}, {"Mix", 0.4f}}}, {"u", {{"Gain", -1.3f}}}}},
        {"a;Model=BASS STACK;Type=1x15 BASS + HORN;Gain=10", {{"a", {{"Model", 14}, {"Type", 31}, {"Gain", 10}}}}},
        {"a;Model=SOLID STATE;Type=1x10 COMBO;Model=MODERN HIGH GAIN;Type=4x12 MODERN",
         {{"a", {{"Model", 9}, {"Type", 23}, {"Model", 4}, {"Type", 21}}}}},
        // Unknown names: algorithm and cabinet -1, amp model 0, any other key 0.
        {"d;Algo=NO SUCH CURVE;Type=NO SUCH CAB;Model=NO SUCH AMP;Tone=warm",
         {{"d", {{"Algo", -1}, {"Type", -1}, {"Model", 0}, {"Tone", 0}}}}},
        {"d;Algo=TRIANGLE FOLD;Algo=SINE SHAPER;Algo=7", {{"d", {{"Algo", 15}, {"Algo", 42}, {"Algo", 7}}}}},
        // Number text: empty gives 0, exponents and signs read; a key without "=" has an empty value.
        {"f;Freq=;Reso=+2.5e-1;Mode=-1E1;Slope", {{"f", {{"Freq", 0}, {"Reso", 0.25f}, {"Mode", -10}, {"Slope", 0}}}}},
        {"o;Depth=a=b", {{"o", {{"Depth", 0}}}}},
        // Empty parts and parts whose first token is empty are skipped; the last trim stands.
        {"||;Drive=4|o;Mix=0.7||trim=2|trim=-0.5|", {{"o", {{"Mix", 0.7f}}}, {"u", {{"Gain", -0.5f}}}}},
        {"c;Input=12|trim=0.00", {{"c", {{"Input", 12}}}}},
        {"trim=0", {}},
        {"", {}},
        {"trim=3.5", {{"u", {{"Gain", 3.5f}}}}},
    };

    for (const auto& c : cases)
        expectModules (parseModuleList (c.text), c.modules, c.text);
}

TEST (ModuleListParse, EveryRowNamesAFactoryPresetAndValidNamesAndEndsWithItsTrim)
{
    const auto& table = masterAdditions();
    // This stops the test on a wrong size, which keeps the fixed index 56 further down inside the
    // table.
    ASSERT_EQ (table.size(), 63u);

    std::set<juce::String> factoryNames;

    for (const auto& preset : getFactoryPresets())
        factoryNames.insert (preset.name);

    std::set<juce::String> seen;

    for (const auto& row : table)
    {
        EXPECT_TRUE (seen.insert (row.preset).second) << row.preset;
        EXPECT_EQ (factoryNames.count (row.preset), 1u) << row.preset;

        // This one row has a module but no trim, so it is expected to hold one spec where the
        // others hold two.
        const bool noTrim = row.preset == "Parallel Heat";
        ASSERT_EQ (row.modules.size(), noTrim ? 1u : 2u) << row.preset;
        EXPECT_NE (row.modules[0].code, "u") << row.preset;

        // The parser gives -1 for an unknown algorithm or cabinet name, so a misspelled one in the
        // table fails here. An unknown amp model gives 0, which looks like a real value, and is
        // therefore not checked.
        for (const auto& [key, value] : row.modules[0].params)
            if (key == "Algo" || key == "Type")
                EXPECT_GE (value, 0.0f) << row.preset << " " << key;

        if (!noTrim)
        {
            EXPECT_EQ (row.modules[1].code, "u") << row.preset;
            ASSERT_EQ (row.modules[1].params.size(), 1u) << row.preset;
            EXPECT_EQ (row.modules[1].params[0].first, "Gain") << row.preset;
        }
    }

    // Pins one row by position and value, so a shifted table or a misread name shows up.
    ASSERT_EQ (table[56].preset, "Wire Choir");
    expectModules (table[56].modules,
                   {{"a", {{"Model", 14}, {"Type", 31}, {"Gain", 10}, {"Mix", 0.5f}}}, {"u", {{"Gain", -7.97f}}}},
                   table[56].preset);
}

TEST_F (MasterAdditionTest, ModulesTakeTheFirstFreeInstanceAndKeepWhatTheChainHolds)
{
    struct Case
    {
        const char* order;
        const char* expected;
    };

    // A new module takes the lowest free number of its kind, not the one after the highest: with
    // u1,d2,l1 the DISTORT becomes d1 and the utility u2. Blank entries vanish when the order is
    // written back.
    const Case cases[] = {
        {"", "d1,u1"},         {"d1,u1", "d1,u1,d2,u2"},      {"u1,d2,l1", "u1,d2,l1,d1,u2"},
        {",,l1,", "l1,d1,u1"}, {" ,l1, ,e1,", "l1,e1,d1,u1"},
    };

    for (const auto& c : cases)
    {
        SetUp();
        master().setProperty (EngineIds::order, c.order, nullptr);
        // A value stored ahead of the call. Where d1 is already in the chain it must survive, and
        // where d1 is newly added it must be replaced by 6.
        master().setProperty ("d1Drive", 2.0, nullptr);

        appendMasterModules (rig.processor, parseModuleList ("d;Algo=GERMANIUM;Drive=6;Mix=0.4|trim=-1.30"));

        EXPECT_EQ (order(), c.expected) << c.order;

        // The two new modules are appended last, so the final two expected entries name the slots
        // whose parameters are checked.
        const auto ids = juce::StringArray::fromTokens (c.expected, ",", "");
        const auto distort = ids[ids.size() - 2];
        const auto utility = ids[ids.size() - 1];

        EXPECT_FLOAT_EQ ((float) (double) master().getProperty (distort + "Algo"), 11.0f) << c.order;
        EXPECT_FLOAT_EQ ((float) (double) master().getProperty (distort + "Drive"), 6.0f) << c.order;
        EXPECT_FLOAT_EQ ((float) (double) master().getProperty (distort + "Mix"), 0.4f) << c.order;
        EXPECT_FLOAT_EQ ((float) (double) master().getProperty (utility + "Gain"), -1.3f) << c.order;

        if (distort != "d1")
            EXPECT_EQ ((double) master().getProperty ("d1Drive"), 2.0) << c.order;
    }

    // The master of the other scene must not receive the module.
    EXPECT_FALSE (rig.master (0).hasProperty ("d1Algo"));
}

TEST_F (MasterAdditionTest, AModuleThatFindsTheChainFullIsLeftOutWithItsParameters)
{
    struct Case
    {
        const char* order;
        const char* expected;
        // Ids that must not exist after the call. Unused places hold nullptr and are skipped by
        // the loop below.
        const char* absent[3];
    };

    // In the last row x1 and q are not read, which leaves eight modules and room for both new
    // ones. The two unread entries still stay in the order text.
    const Case cases[] = {
        {"l1,c1,k1,a1,f1,o1,p1,w1,g1,t1", "l1,c1,k1,a1,f1,o1,p1,w1,g1,t1", {"d1Algo", "d1Drive", "u1Gain"}},
        {"d1,d2,d3,d4,d5,d6,d7,d8,d9,d10", "d1,d2,d3,d4,d5,d6,d7,d8,d9,d10", {"d11Algo", "u1Gain", "d11Drive"}},
        // Nine modules: the DISTORT fits, its trim no longer does.
        {"l1,c1,k1,a1,f1,o1,p1,w1,g1", "l1,c1,k1,a1,f1,o1,p1,w1,g1,d1", {"u1Gain", nullptr, nullptr}},
        // Entries the engine does not read are no modules and take no room.
        {"l1,c1,k1,a1,f1,o1,p1,w1,x1,q", "l1,c1,k1,a1,f1,o1,p1,w1,x1,q,d1,u1", {nullptr, nullptr, nullptr}},
    };

    for (const auto& c : cases)
    {
        SetUp();
        master().setProperty (EngineIds::order, c.order, nullptr);

        appendMasterModules (rig.processor, parseModuleList ("d;Algo=GERMANIUM;Drive=6;Mix=0.4|trim=-1.30"));

        EXPECT_EQ (order(), c.expected) << c.order;
        // The chain counts the modules that are read, not the text entries, so the order with
        // twelve entries still gives ten.
        EXPECT_LE (rig.chain (master()).size(), 10) << c.order;

        for (const char* id : c.absent)
            if (id != nullptr)
                EXPECT_FALSE (master().hasProperty (id)) << c.order << " " << id;
    }
}

TEST (MasterAdditionLoad, WireChoirAppendsItsAmpAndUtilityAndParallelHeatOnlyItsDistort)
{
    presettest::PresetRig rig;
    rig.load ("Wire Choir");

    auto master = rig.master (1);
    auto chain = rig.chain (master);
    // The last two slots are indexed next, so a shorter chain has to stop the test here.
    ASSERT_GE (chain.size(), 2);

    const auto amp = chain[chain.size() - 2];
    const auto utility = chain[chain.size() - 1];
    ASSERT_EQ (amp[0], 'a');
    ASSERT_EQ (utility[0], 'u');

    EXPECT_FLOAT_EQ ((float) (double) master.getProperty (amp + "Model"), 14.0f);
    EXPECT_FLOAT_EQ ((float) (double) master.getProperty (amp + "Type"), 31.0f);
    EXPECT_FLOAT_EQ ((float) (double) master.getProperty (amp + "Gain"), 10.0f);
    EXPECT_FLOAT_EQ ((float) (double) master.getProperty (amp + "Mix"), 0.5f);
    EXPECT_FLOAT_EQ ((float) (double) master.getProperty (utility + "Gain"), -7.97f);

    // The rig is used again for a second preset, and the master and chain are fetched anew because
    // the copies held from the first load describe Wire Choir.
    rig.load ("Parallel Heat");
    master = rig.master (1);
    chain = rig.chain (master);
    ASSERT_FALSE (chain.isEmpty());

    const auto distort = chain[chain.size() - 1];
    ASSERT_EQ (distort[0], 'd');
    EXPECT_FLOAT_EQ ((float) (double) master.getProperty (distort + "Algo"), 11.0f);

    // The row for this preset has no trim, so no utility may appear anywhere in the chain, not
    // just at its end.
    for (const auto& slot : chain)
        EXPECT_NE (slot[0], 'u') << slot;
}
