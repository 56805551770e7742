/*
 * Exercises the calls that add, remove, move and reset components on a channel, and checks both
 * what they leave in the stored tree and what they leave in the undo history. The fixture writes
 * its starting state straight into the processor's own tree with no undo manager, then runs the
 * operation through one of two wrappers: one demands a single reversible step, the other demands
 * no change at all. Expected defaults and fresh values are typed out here, so the tables under
 * test are compared with an independent statement. The last tests cover old channels, undoing
 * across two operations, and the naming helpers, which need no processor.
 */
#include "ui/engine/chain/ChainOps.h"

#include "engine/model/EngineTree.h"
#include "engine/model/Identifiers.h"
#include "engine/model/ModuleTypes.h"
#include "engine/model/SlotRecords.h"
#include "engine/model/StageConversion.h"
#include "engine/model/StageFolding.h"
#include "processor/KolvaRayProcessor.h"
#include "processor/UndoSession.h"

#include "ui/UiHarness.h"

#include <cstring>
#include <functional>
#include <utility>
#include <vector>

namespace kolvaray
{
namespace
{
    // A real processor's SCENE_D MASTER, so that every edit goes through the real undo session and undo manager.
    // The session's clock stands still within one operation and moves a second between operations, so each
    // operation can only be one undo step if it is one transaction.
    class ChainOps : public testing::UiTest
    {
    protected:
        KolvaRayProcessor processor;
        juce::ValueTree channel;
        juce::uint32 clockMs = 1000;

        // Replaces the session's time and mouse sources before a test makes its first edit, then
        // takes hold of the channel that the tests work on.
        void SetUp() override
        {
            undo::Session::InputClock clock;
            // The lambda reads the member at each call, so adding to clockMs is enough to move the
            // session's time.
            clock.now = [this] { return clockMs; };
            clock.lastMouseDownTime = [] { return juce::int64 (0); };
            clock.anyButtonHeld = [] { return false; };
            processor.undoSession.setInputClock (clock);

            // A ValueTree is a handle to shared data, so writes through this member change the
            // processor's own state. The lookup gives an invalid tree if there is no such child,
            // which is why the next line stops the test at once.
            channel = processor.getScene (0).getChildWithName (EngineIds::master);
            ASSERT_TRUE (channel.isValid());
            // Runs the messages that are already waiting, so that they do not arrive in the middle
            // of a test.
            testing::dispatchPendingMessages();
        }

        // The wrappers compare this whole subtree and not just the channel, so that a stray write
        // elsewhere in it shows too.
        juce::ValueTree engine() const { return processor.parameters.state.getChildWithName (EngineIds::engine); }

        // Puts properties on the channel as stored state, with no undo history.
        void store (std::initializer_list<std::pair<const char*, juce::var>> properties)
        {
            // Passing nullptr as the undo manager writes directly. Properties from earlier calls
            // stay unless they are named again, so a test that stores twice builds on what it
            // already has.
            for (const auto& [name, value] : properties)
                channel.setProperty (name, value, nullptr);

            // Leaves the history empty, so whatever can be undone later comes from the operation
            // under test.
            processor.undoManager.clearUndoHistory();
        }

        // Adds a modulation link as a child node whose id property holds the full parameter name,
        // for example d1Drive. The tests look links up again by that property.
        void addLink (const juce::String& paramId, int macro = 1)
        {
            juce::ValueTree link (EngineIds::mod);
            link.setProperty (EngineIds::id, paramId, nullptr);
            link.setProperty (EngineIds::m, macro, nullptr);
            link.setProperty (EngineIds::amt, 0.5, nullptr);
            channel.appendChild (link, nullptr);
            processor.undoManager.clearUndoHistory();
        }

        // The stored text as it stands, duplicates and unknown entries included; eng::chainSlotIds
        // gives the chain as it is read.
        juce::String order() const { return channel[EngineIds::order].toString(); }

        // Runs an operation as a user action of its own and checks that it is one undo step that undo takes
        // back to exactly the tree before and redo brings back again. Returns what the operation returned.
        template <class Operation> auto asOneUndoStep (Operation&& operation)
        {
            clockMs += 1000;
            processor.undoManager.clearUndoHistory();
            // A deep copy is needed here: a plain ValueTree copy would share its data with the
            // live tree, follow the edit, and make the comparison after undo meaningless.
            const auto before = engine().createCopy();

            // The result is kept in a variable, so the operation must return a value. Callers that
            // wrap a void function end their lambda with return 0 for this reason.
            auto result = operation();
            const auto after = engine().createCopy();

            // These checks are EXPECT and not ASSERT, because a GoogleTest ASSERT returns without
            // a value and cannot be used in a function that returns one.
            EXPECT_TRUE (processor.undoManager.canUndo()) << "the operation recorded nothing";
            processor.undoManager.undo();
            EXPECT_TRUE (engine().isEquivalentTo (before)) << "undo left\n"
                                                           << engine().toXmlString() << "\nin place of\n"
                                                           << before.toXmlString();
            // The history was empty before the operation, so anything still undoable after one
            // undo means that it was split over several transactions.
            EXPECT_FALSE (processor.undoManager.canUndo()) << "the operation was more than one undo step";

            // Redo also leaves the tree in its edited state, so the caller's checks afterwards
            // look at the result of the operation.
            processor.undoManager.redo();
            EXPECT_TRUE (engine().isEquivalentTo (after)) << "redo did not bring the operation back";
            return result;
        }

        // Runs an operation that must change nothing and record nothing.
        template <class Operation> void expectNoEdit (Operation&& operation)
        {
            clockMs += 1000;
            processor.undoManager.clearUndoHistory();
            const auto before = engine().createCopy();
            operation();
            // Two checks are needed: the tree comparison catches a write made without the undo
            // manager, and the history check catches a recorded edit that ends where it began.
            EXPECT_TRUE (engine().isEquivalentTo (before)) << engine().toXmlString();
            EXPECT_FALSE (processor.undoManager.canUndo());
        }
    };

    // Checks the type as well as the value, because a bool true or a double 1.0 would also convert
    // to 1.
    bool isMarkedOne (const juce::var& value)
    {
        return value.isInt() && (int) value == 1;
    }

    TEST_F (ChainOps, AddTakesTheFirstFreeInstanceAtTheEndWithFreshValuesAndMarks)
    {
        // d2 is free because the order does not name it, yet it still has settings, a switched-off
        // power flag, a d2Drive_s property and a link. The add must not let any of these through
        // to the new component.
        store ({{"order", "d1,d3"}, {"d2Drive", 0.9}, {"d2Power", false}, {"d2Drive_s", 0.2}});
        addLink ("d2Drive");

        const auto id = asOneUndoStep ([&] { return eng::addComponent (channel, false, ModuleType::distort); });

        EXPECT_EQ (id, "d2");
        EXPECT_EQ (order(), "d1,d3,d2");
        EXPECT_EQ (channel["d2Drive"], juce::var (0.0));
        // The constant is a float, so the stored double is 0.3f widened, about 0.3000000119, and
        // not 0.3.
        EXPECT_EQ (channel["d2Out"], juce::var ((double) 0.3f));
        EXPECT_EQ (channel["d2Hiss"], juce::var (-72.0));
        // Power is removed and not set to true, as a component without the property counts as
        // switched on.
        EXPECT_FALSE (channel.hasProperty ("d2Power"));
        EXPECT_FALSE (channel.hasProperty ("d2Drive_s"));
        EXPECT_FALSE (channel.getChildWithProperty (EngineIds::id, "d2Drive").isValid());

        // A new component carries each version mark as the integer 1, which sets it apart from an
        // older one that has no marks.
        for (const auto& suffix : eng::slotVersionMarkSuffixes())
            EXPECT_TRUE (isMarkedOne (channel["d2" + suffix])) << suffix;
    }

    // An aggregate, so that the tables can be written as plain brace pairs. The names point to
    // string literals, which live as long as the program.
    struct NamedValue
    {
        const char* name;
        float value;
    };

    // Every parameter of every kind but the EQ, in table order, with the default a slot reads when it holds
    // nothing: typed from the parameter tables, not read from them, so that a wrong default shows.
    const std::vector<NamedValue>& statedDefaults (int kind)
    {
        // The function returns a reference, so the empty answer for an unknown kind has to be a
        // static object too.
        static const std::vector<NamedValue> none;
        // Indexed by the kind number itself, with an empty entry at 0, so the rows must stay in
        // the numbering of ModuleType. A kind added without a row here would get an empty list,
        // and the parameter count check would then fail for it if it has parameters.
        static const std::vector<NamedValue> tables[kNumModuleTypes + 1] = {
            {},
            {{"Type", 1},
             {"Model", 0},
             {"Gain", 6},
             {"Bass", 0},
             {"Mid", 0},
             {"Treble", 0},
             {"Mix", 1},
             {"Out", 0},
             {"Char", 0.5f},
             {"Spread", 0},
             {"SpreadW", 0.5f},
             {"SpreadD", 12},
             {"CabOld", 0},
             {"LowKeep", 0},
             {"ATrim", 0}},
            {{"Input", 0}, {"Ceil", -0.3f}, {"Knee", 0.35f}, {"Mix", 1}},
            {{"Mode", 1},
             {"Thr", -18},
             {"Ratio", 4},
             {"Atk", 10},
             {"Rel", 150},
             {"Depth", 0.5f},
             {"Makeup", 0},
             {"Mix", 1}},
            {{"Time", 250},
             {"Sync", 0},
             {"Fb", 0.35f},
             {"LowCut", 100},
             {"HighCut", 8000},
             {"Ping", 0},
             {"Mix", 0.3f},
             {"Div", 10}},
            {{"Algo", 0},
             {"Drive", 12},
             {"Tone", 0},
             {"Bias", 0},
             {"Char", 0.5f},
             {"Mix", 1},
             {"Out", 0},
             {"Hiss", -90},
             {"Motion", 0}},
            {}, // the EQ's rows are generated by rule: see statedEqDefaults
            {{"Mode", 0},
             {"Slope", 1},
             {"Freq", 4000},
             {"Reso", 0.2f},
             {"Drive", 0},
             {"Env", 0},
             {"Atk", 5},
             {"Rel", 150},
             {"Mix", 1},
             {"Char", 0}},
            {{"Thr", -50}, {"Range", 40}, {"Atk", 0.5f}, {"Hold", 20}, {"Rel", 120}, {"Mix", 1}},
            {{"Mode", 0}, {"Ceil", -1}, {"Rel", 100}, {"Mix", 1}, {"In", 0}},
            {{"Depth", 0.5f},
             {"Time", 0.5f},
             {"Up", 1},
             {"Down", 1},
             {"Mix", 1},
             {"In", 0},
             {"Out", 0},
             {"Lo", 88},
             {"Hi", 2500},
             {"V8", 0},
             {"Atk", 10},
             {"Rel", 150},
             {"LoGain", 0},
             {"MidGain", 0},
             {"HiGain", 0}},
            // SPREAD reads 0 because MODE is 0 (only mode 4 reads 90 when no spread is stored).
            {{"Mode", 0},
             {"Stages", 2},
             {"Shape", 0},
             {"Dir", 0},
             {"Rate", 0},
             {"Freq", 1500},
             {"Depth", 1},
             {"Fb", 0.3f},
             {"Spread", 0},
             {"Mix", 1},
             {"Atk", 5},
             {"Rel", 150}},
            {{"Size", 0.5f}, {"Decay", 0.5f},   {"Pre", 0},        {"Damp", 0.5f},  {"LowCut", 100}, {"Mix", 0.3f},
             {"Width", 1},   {"Early", 0},      {"Model", 0},      {"Dist", 2},     {"Dim", 3},      {"Direct", 0},
             {"Rev", 0},     {"Bal", 0},        {"Link", 1},       {"Dens", 0.85f}, {"LfHz", 250},   {"LfRatio", 1},
             {"HfHz", 6000}, {"HfRatio", 0.5f}, {"ShelfHz", 5000}, {"Shelf", -2},   {"Absorb", -3}},
            {{"Delay", 10}, {"Width", 1}, {"LowMono", 150}, {"Pol", 0}, {"Mix", 1}},
            {{"Atk", 0.3f}, {"Sus", 0}, {"Mix", 1}},
            {{"Gain", 0}, {"Pan", 0}, {"PolL", 0}, {"PolR", 0}, {"Mono", 20}, {"Lpf", 20000}, {"Hpf", 20}, {"Mix", 1}},
            {{"Width", 1}, {"Mono", 20}, {"Mix", 1}},
        };

        return kind >= 1 && kind <= kNumModuleTypes ? tables[kind] : none;
    }

    // The EQ's 87 parameters by the rule that generates them.
    std::vector<std::pair<juce::String, float>> statedEqDefaults()
    {
        // One frequency for each band, lowest first, so eq0f expects 20 and eq7f expects 20000.
        const float bandFrequencies[] = {20, 90, 250, 1000, 3500, 8000, 12000, 20000};
        std::vector<std::pair<juce::String, float>> rows;

        // Gives 8 x 5 = 40 rows, band by band: eq0f, eq0g, eq0q, eq0s, eq0m, then eq1f and so on.
        // The first element names its type because the element type of the list is deduced from
        // it.
        for (int b = 0; b < 8; ++b)
            for (const auto& [field, value] :
                 {NamedValue{"f", bandFrequencies[b]}, {"g", 0}, {"q", 1}, {"s", 3}, {"m", 0}})
                rows.emplace_back ("eq" + juce::String (b) + field, value);

        // These seven rows have no band prefix and sit between the two band blocks.
        for (const auto& [name, value] :
             {NamedValue{"Mix", 1}, {"Style", 0}, {"Link", 0}, {"Tilt", 0}, {"Pivot", 800}, {"Bass", 0}, {"Treble", 0}})
            rows.emplace_back (name, value);

        // Another 40 rows, which makes 40 + 7 + 40 = 87. They stay in a pass of their own, because
        // the test compares row by row and merging them into the first loop would change the
        // order.
        for (int b = 0; b < 8; ++b)
            for (const auto& [field, value] :
                 {NamedValue{"DynOn", 0}, {"DynThr", -24}, {"DynRange", -6}, {"DynAtk", 10}, {"DynRel", 150}})
                rows.emplace_back ("eq" + juce::String (b) + field, value);

        return rows;
    }

    // The fresh values a new component starts from, as they are stated.
    const struct
    {
        int kind;
        // The parameter name without the slot id: Out for the amp is stored as a1Out in the first
        // instance.
        const char* name;
        // Kept as a float because the stored property is expected to be this float widened to
        // double.
        float value;
    } statedFreshValues[] = {
        {ModuleType::amp, "Out", -6.5f},        {ModuleType::amp, "ATrim", 1.0f},
        {ModuleType::comp, "Thr", -12.0f},      {ModuleType::delay, "Mix", 0.08f},
        {ModuleType::distort, "Drive", 0.0f},   {ModuleType::distort, "Out", 0.3f},
        {ModuleType::distort, "Hiss", -72.0f},  {ModuleType::filter, "Freq", 8000.0f},
        {ModuleType::ott, "Depth", 0.15f},      {ModuleType::ott, "Out", 0.3f},
        {ModuleType::phaser, "Fb", 0.0f},       {ModuleType::reverb, "Model", 2.0f},
        {ModuleType::reverb, "Mix", 1.0f},      {ModuleType::reverb, "LowCut", 20.0f},
        {ModuleType::reverb, "Dist", 6.0f},     {ModuleType::reverb, "Size", 0.8135f},
        {ModuleType::reverb, "Decay", 0.54f},   {ModuleType::reverb, "Bal", 3.0f},
        {ModuleType::reverb, "Early", -12.0f},  {ModuleType::reverb, "LfHz", 511.0f},
        {ModuleType::reverb, "LfRatio", 1.37f}, {ModuleType::reverb, "HfHz", 7104.0f},
        {ModuleType::reverb, "HfRatio", 0.47f}, {ModuleType::reverb, "ShelfHz", 4095.0f},
        {ModuleType::reverb, "Shelf", -3.0f},   {ModuleType::reverb, "Absorb", -6.0f},
        {ModuleType::spreader, "Width", 0.4f},  {ModuleType::transient, "Atk", 0.15f},
    };

    TEST_F (ChainOps, EveryKindStartsFromItsFreshValuesOrItsStatedDefaults)
    {
        for (int kind = 1; kind <= kNumModuleTypes; ++kind)
        {
            // Starts each kind from an empty channel. Without this the chain would reach its limit
            // of ten before all kinds were tried, and the add would be refused.
            channel.removeAllProperties (nullptr);
            channel.removeAllChildren (nullptr);
            initEmptyChannel (channel);
            processor.undoManager.clearUndoHistory();
            const auto id = asOneUndoStep ([&] { return eng::addComponent (channel, false, kind); });
            // Stops here on a wrong id, since the property names below are all built from it.
            ASSERT_EQ (id, makeSlotId (kind, 1)) << kind;

            std::vector<std::pair<juce::String, float>> expected;

            if (kind == ModuleType::eq)
                expected = statedEqDefaults();
            else
                for (const auto& [name, value] : statedDefaults (kind))
                    expected.emplace_back (name, value);

            int freshRows = 0;

            for (const auto& fresh : statedFreshValues)
                if (fresh.kind == kind)
                {
                    ++freshRows;
                    const auto stored = channel[juce::Identifier (id + fresh.name)];
                    // Checked apart from the value, because an integer property could compare
                    // equal to a whole number such as 6.
                    EXPECT_TRUE (stored.isDouble()) << id << fresh.name;
                    EXPECT_EQ ((double) stored, (double) fresh.value) << id << fresh.name << ": the float widened";

                    // Overwrites the default in place, so that expected ends up as what the slot
                    // should read: its fresh values where there are any, its defaults elsewhere.
                    for (auto& [name, value] : expected)
                        if (name == fresh.name)
                            value = fresh.value;
                }

            // Only the stated fresh values are written; every other parameter reads its default.
            int parameterProperties = 0;

            // isSlotProperty leaves out the version marks, so they do not add to this count. For
            // the amp the count must be 2, for Out and ATrim.
            for (int i = 0; i < channel.getNumProperties(); ++i)
                if (eng::isSlotProperty (id, channel.getPropertyName (i).toString()))
                    ++parameterProperties;

            EXPECT_EQ (parameterProperties, freshRows) << id;

            const auto& info = getModuleTypeInfo (kind);
            // The count must match before the loop below uses p to index expected.
            ASSERT_EQ (info.paramCount, (int) expected.size()) << info.name;
            const auto slot = readSlotRecord (channel, id);

            for (int p = 0; p < info.paramCount; ++p)
            {
                // Comparing the names by position also pins the order of the parameter table, not
                // just its contents.
                EXPECT_EQ (juce::String (info.params[p].name), expected[(size_t) p].first) << id << " #" << p;
                EXPECT_EQ (slot.params[p], expected[(size_t) p].second) << id << expected[(size_t) p].first;
            }
        }
    }

    TEST_F (ChainOps, FreshValuesNameRealParametersWithinTheirRangesAndAreStoredAsWidenedFloats)
    {
        const auto& table = eng::insertDefaults();
        // The same number of rows as statedFreshValues, so a row added to the real table without
        // being stated here makes this fail.
        EXPECT_EQ (table.size(), 28u);

        for (const auto& row : table)
        {
            const auto& info = getModuleTypeInfo (row.kind);
            const ParamSpec* spec = nullptr;

            // The names are C strings, so they are compared by content; == would compare pointers.
            // The pointer stays null when nothing matches, and the ASSERT below ends the test
            // before it is used.
            for (int p = 0; p < info.paramCount; ++p)
                if (std::strcmp (info.params[p].name, row.suffix) == 0)
                    spec = &info.params[p];

            ASSERT_NE (spec, nullptr) << info.name << " has no parameter " << row.suffix;
            EXPECT_GE (row.value, spec->minValue) << info.name << row.suffix;
            EXPECT_LE (row.value, spec->maxValue) << info.name << row.suffix;
        }

        // These six kinds start from their defaults alone, so adding one writes its marks but no
        // parameter values.
        for (const int kind : {ModuleType::clip, ModuleType::eq, ModuleType::gate, ModuleType::limiter,
                               ModuleType::utility, ModuleType::width})
            for (const auto& row : table)
                EXPECT_NE (row.kind, kind) << getModuleTypeInfo (kind).name << " has no fresh values";

        // A loose tree outside the processor: applying the values needs neither an order nor an
        // undo manager.
        juce::ValueTree plain (EngineIds::master);
        eng::applyInsertDefaults (plain, "q1", nullptr);
        EXPECT_EQ (plain.getNumProperties(), 0) << "an id that does not parse writes nothing";

        eng::applyInsertDefaults (plain, "y2", nullptr);
        EXPECT_EQ ((double) plain["y2Mix"], (double) 0.08f);
        // 0.08f widens to about 0.0799999982, just below the double 0.08, so this tells the two
        // apart.
        EXPECT_LT ((double) plain["y2Mix"], 0.08) << "the float constant widened, not the double 0.08";
    }

    TEST_F (ChainOps, FullChainsAndUsedUpKindsRefuseAndWriteNothing)
    {
        // Ten different kinds fill the chain. No width component is among them, so the refusal
        // comes from the length of the chain and not from a lack of free instances.
        store ({{"order", "a1,c1,r1,d1,e1,f1,g1,l1,o1,p1"}});
        expectNoEdit ([&] { EXPECT_EQ (eng::addComponent (channel, false, ModuleType::width), ""); });

        // All ten instances of one kind are taken; the chain is full here as well.
        store ({{"order", "d1,d2,d3,d4,d5,d6,d7,d8,d9,d10"}});
        expectNoEdit ([&] { EXPECT_EQ (eng::addComponent (channel, false, ModuleType::distort), ""); });

        // Values on both sides of the valid kinds, which run from 1 to 16.
        for (const int kind : {0, -1, 17})
            expectNoEdit ([&] { EXPECT_EQ (eng::addComponent (channel, false, kind), "") << kind; });

        expectNoEdit ([] { EXPECT_EQ (eng::addComponent (juce::ValueTree(), false, ModuleType::eq), ""); });

        // With nine entries there is room for one more. The id is the lowest free number, d9, but
        // it goes to the end, after d10.
        store ({{"order", "d1,d2,d3,d4,d5,d6,d7,d8,d10"}});
        EXPECT_EQ (asOneUndoStep ([&] { return eng::addComponent (channel, false, ModuleType::distort); }), "d9");
        EXPECT_EQ (order(), "d1,d2,d3,d4,d5,d6,d7,d8,d10,d9");
    }

    TEST_F (ChainOps, RemoveLeavesTheSettingsUntilTheIdIsAddedAgain)
    {
        // The stored values differ from the fresh ones, so the checks can tell settings that were
        // kept from settings that were written anew.
        store ({{"order", "a1,c1,d1"}, {"d1Drive", 0.75}, {"d1Power", false}, {"d1V143", 0}});
        addLink ("d1Drive", 3);

        asOneUndoStep (
            [&]
            {
                eng::removeComponent (channel, false, "d1");
                return 0;
            });

        // Removing takes the id out of the order and touches nothing else: settings, power flag
        // and link all stay in the tree.
        EXPECT_EQ (order(), "a1,c1");
        EXPECT_EQ (channel["d1Drive"], juce::var (0.75));
        EXPECT_FALSE ((bool) channel["d1Power"]);
        EXPECT_TRUE (channel.getChildWithProperty (EngineIds::id, "d1Drive").isValid());

        // The clearing happens when the id is taken again, so the old Drive of 0.75, the power
        // flag and the link are gone only now.
        EXPECT_EQ (asOneUndoStep ([&] { return eng::addComponent (channel, false, ModuleType::distort); }), "d1");
        EXPECT_EQ (order(), "a1,c1,d1");
        EXPECT_EQ (channel["d1Drive"], juce::var (0.0));
        EXPECT_FALSE (channel.hasProperty ("d1Power"));
        EXPECT_FALSE (channel.getChildWithProperty (EngineIds::id, "d1Drive").isValid());
    }

    TEST_F (ChainOps, RemoveDropsEntriesThePlayedChainLeavesOut)
    {
        // The order holds an unknown entry and a second d1. Reading the chain skips both and keeps
        // the first d1 in its place.
        store ({{"order", "d1,zz9,d1,a2"}});
        EXPECT_EQ (eng::chainSlotIds (channel, false), juce::StringArray ({"d1", "a2"}));

        asOneUndoStep (
            [&]
            {
                // q4 is not in the chain, but the call still writes the order back in its cleaned
                // form, so this counts as an edit.
                eng::removeComponent (channel, false, "q4");
                return 0;
            });
        EXPECT_EQ (order(), "d1,a2");

        // The order is already in its cleaned form, so removing an absent id has nothing to write.
        store ({{"order", "d1,a2"}});
        expectNoEdit ([&] { eng::removeComponent (channel, false, "q4"); });
    }

    TEST_F (ChainOps, MoveCountsTheGapsOfTheChainBeforeTheMove)
    {
        const struct
        {
            const char* id;
            int index;
            const char* expected;
        } cases[] = {
            {"a1", 2, "c1,a1,d1"},  {"a1", 3, "c1,d1,a1"}, {"a1", 10, "c1,d1,a1"}, {"d1", 0, "d1,a1,c1"},
            {"d1", -4, "d1,a1,c1"}, {"c1", 0, "c1,a1,d1"}, {"d1", 1, "a1,d1,c1"},
        };

        // The index names a gap in the chain as it was: 0 is before the first entry, 3 after the
        // last of three. Moving a1 to 2 aims at the gap between c1 and d1; once a1 is taken out
        // that gap is position 1, which gives c1,a1,d1. Indices out of range are clamped, so 10
        // acts as 3 and -4 as 0.
        for (const auto& c : cases)
        {
            store ({{"order", "a1,c1,d1"}});
            asOneUndoStep (
                [&]
                {
                    eng::moveComponent (channel, false, c.id, c.index);
                    return 0;
                });
            EXPECT_EQ (order(), c.expected) << c.id << " to " << c.index;
        }

        // The gaps on either side of a component are both its own place, so c1 stays put for 1 and
        // for 2. The last pair names an id that is not in the chain, which is ignored.
        for (const auto& [id, index] : {std::pair{"c1", 1}, {"c1", 2}, {"d1", 3}, {"a1", 0}, {"e1", 0}})
        {
            store ({{"order", "a1,c1,d1"}});
            expectNoEdit ([&] { eng::moveComponent (channel, false, id, index); });
            EXPECT_EQ (order(), "a1,c1,d1") << id << " to " << index;
        }
    }

    TEST_F (ChainOps, ResetClearsTheSlotAndItsLinksButKeepsItsMarksAndOtherSlots)
    {
        // d10 is here because its names also begin with d1, so a plain prefix match would wrongly
        // clear d10Drive. The two marks hold different values to show that neither is rewritten.
        store ({{"order", "d1,d10"},
                {"d1Power", false},
                {"d1Drive", 0.6},
                {"d1Drive_s", 0.1},
                {"d1Drive_f", true},
                {"d1Algo", 7},
                {"d10Drive", 0.4},
                {"d1V143", 1},
                {"d1V12", 0},
                {"mix", 0.5}});
        addLink ("d1Drive", 2);
        addLink ("mix", 4);

        asOneUndoStep (
            [&]
            {
                eng::resetComponent (channel, "d1");
                return 0;
            });

        for (const char* gone : {"d1Power", "d1Drive_s", "d1Drive_f", "d1Algo"})
            EXPECT_FALSE (channel.hasProperty (gone)) << gone;

        // Reset ends with the same fresh values as an add, so Drive reads 0 and not the stored 0.6
        // or the default 12.
        EXPECT_EQ (channel["d1Drive"], juce::var (0.0)) << "the fresh value";
        EXPECT_EQ (channel["d1Out"], juce::var ((double) 0.3f));
        EXPECT_FALSE (channel.getChildWithProperty (EngineIds::id, "d1Drive").isValid());
        EXPECT_TRUE (channel.getChildWithProperty (EngineIds::id, "mix").isValid());
        EXPECT_EQ (channel["d10Drive"], juce::var (0.4));
        // Unlike an add, a reset leaves the marks as they were: the 0 stays 0 and is not raised to
        // 1.
        EXPECT_EQ (channel["d1V143"], juce::var (1));
        EXPECT_EQ (channel["d1V12"], juce::var (0));
        EXPECT_EQ (channel["mix"], juce::var (0.5));
        EXPECT_EQ (order(), "d1,d10");
    }

    TEST_F (ChainOps, PowerIsOneUndoStepThatTheEngineReadsAsBypass)
    {
        store ({{"order", "d1,e1"}});
        EXPECT_EQ (eng::powerId ("e1"), juce::Identifier ("e1Power"));

        asOneUndoStep (
            [&]
            {
                // The flag is written directly here, with the undo manager for this channel. With
                // nullptr the write would leave no history and the wrapper's first check would
                // fail.
                channel.setProperty (eng::powerId ("e1"), false, undo::undoManagerForEdit (channel));
                return 0;
            });

        // d1 has no power property and reads as active, while the stored false on e1 reads as
        // bypassed.
        const auto record = readChannelRecord (channel, false);
        ASSERT_EQ (record.slotCount, 2);
        EXPECT_FALSE (record.slots[0].bypassed);
        EXPECT_TRUE (record.slots[1].bypassed);
    }

    TEST_F (ChainOps, TheFirstEditOfALegacyChannelConvertsItOutsideTheUndoStep)
    {
        // Clears the current state first, so that the channel holds nothing but the old properties
        // stored next.
        channel.removeAllProperties (nullptr);
        channel.removeAllChildren (nullptr);
        store ({{"slot", 20}, {"order", "eq,gate,distA"}, {"eqOn", true}, {"gtOn", true}, {"dsOn", true}});
        ASSERT_TRUE (hasLegacyStageFlags (channel));

        // Converts a separate copy to get the expected result, while the live channel stays in its
        // old form until the add.
        auto converted = channel.createCopy();
        eng::convertLegacyChannel (converted, false);
        ASSERT_FALSE (hasLegacyStageFlags (converted));
        ASSERT_FALSE (isPreV9Channel (converted));
        const auto convertedChain = eng::chainSlotIds (converted, false);
        ASSERT_FALSE (convertedChain.isEmpty());

        // asOneUndoStep does not fit here: it expects undo to return to the tree before the call,
        // but this undo must stop at the converted channel. The clock is therefore moved by hand.
        clockMs += 1000;
        EXPECT_EQ (eng::addComponent (channel, false, ModuleType::width), "w1");
        auto expectedChain = convertedChain;
        expectedChain.add ("w1");
        EXPECT_EQ (eng::chainSlotIds (channel, false), expectedChain);

        processor.undoManager.undo();
        EXPECT_TRUE (channel.isEquivalentTo (converted)) << channel.toXmlString() << "\n" << converted.toXmlString();
        // The conversion must not be left behind as a step of its own, or a further undo would
        // bring the old form back.
        EXPECT_FALSE (processor.undoManager.canUndo());
    }

    // The version marks of a new component go with its undo step: an older component of the same id that an
    // undo brings back keeps the marks it had, and with them its sound.
    TEST_F (ChainOps, UndoingAnAddAndTheRemoveBeforeItBringsBackTheOlderComponentAsItWas)
    {
        // d1 is stored without any version marks, as an older component would be.
        store ({{"order", "d1"}, {"d1Drive", 0.8}, {"d1Algo", 14}});
        const auto original = engine().createCopy();

        clockMs += 1000;
        eng::removeComponent (channel, false, "d1");
        // The second between the two calls keeps the remove and the add as separate steps, which
        // is what the two undos below rely on.
        clockMs += 1000;
        ASSERT_EQ (eng::addComponent (channel, false, ModuleType::distort), "d1");
        // Shows that the re-added d1 really has the new behaviour, so that the check after the
        // undos proves a change back.
        EXPECT_TRUE (readSlotRecord (channel, "d1").behaviour.latencyCompensated);

        // The first undo takes back the add with its marks and fresh values, the second puts d1
        // back into the order.
        processor.undoManager.undo();
        processor.undoManager.undo();

        EXPECT_TRUE (engine().isEquivalentTo (original)) << channel.toXmlString();
        // With no marks stored, the behaviour read from the slot equals a default SlotBehaviour.
        EXPECT_TRUE (readSlotRecord (channel, "d1").behaviour == SlotBehaviour{});
        EXPECT_EQ (order(), "d1");
    }

    // Uses TEST without the fixture, since these functions work on ids and names alone.
    TEST (ChainNames, LabelsAndSlotProperties)
    {
        // The first instance is shown without a number; numbering starts at 2.
        EXPECT_EQ (eng::slotLabel (ModuleType::distort, 1), "DISTORT");
        EXPECT_EQ (eng::slotLabel (ModuleType::distort, 2), "DISTORT 2");
        EXPECT_EQ (eng::slotLabel (ModuleType::eq, 10), "EQ 10");
        EXPECT_EQ (eng::slotDisplayName ("r3"), "REVERB 3");
        EXPECT_EQ (eng::slotDisplayName ("u10"), "UTILITY 10");
        // Text that is not a slot id comes back unchanged. That includes d11, as instances end at
        // 10.
        EXPECT_EQ (eng::slotDisplayName ("mix"), "mix");
        EXPECT_EQ (eng::slotDisplayName ("d11"), "d11");

        // A name belongs to a slot when something follows the id and that rest is neither a
        // further digit of another id nor a version mark. So d10Drive is not part of d1, and d1
        // alone is not either. d1V1 does belong, because V1 is not one of the marks although V12
        // and V13 are.
        const struct
        {
            const char* id;
            const char* name;
            bool belongs;
        } cases[] = {
            {"d1", "d1Drive", true},   {"d1", "d1Power", true}, {"d1", "d1Drive_s", true}, {"d1", "d10Drive", false},
            {"d1", "d1", false},       {"d1", "d1V13", false},  {"d1", "d1V143", false},   {"d1", "d1V143b", false},
            {"d1", "d1V143c", false},  {"d1", "d1V12", false},  {"d1", "d1V1", true},      {"d1", "e1Drive", false},
            {"d10", "d10Drive", true}, {"d1", "mix", false},    {"", "d1Drive", false},
        };

        for (const auto& c : cases)
            EXPECT_EQ (eng::isSlotProperty (c.id, c.name), c.belongs) << c.id << " " << c.name;
    }

} // namespace
} // namespace kolvaray
