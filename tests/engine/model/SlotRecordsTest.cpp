/*
 * Tests how a channel tree is read into plain records with a fixed number of slots and parameter
 * places. readChannelRecord handles the channel and its chain, readSlotRecord a slot on its own,
 * and readSlotParam, readSlotChoice and readSlotFlag a single value; the three levels have to
 * agree on defaults, clamping and bad numbers. Reading must leave the tree as it was, even when an
 * old layout has to be upgraded first, so several tests compare the tree with an earlier copy.
 */
#include "engine/model/SlotRecords.h"
#include "engine/model/EngineTree.h"
#include "engine/model/Identifiers.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <limits>

namespace kolvaray
{
namespace
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();

    // A channel carrying every upgrade mark, so reading it runs no upgrade.
    juce::ValueTree currentChannel (const juce::String& order, const char* type = "MASTER")
    {
        juce::ValueTree channel (type);
        channel.setProperty ("order", order, nullptr);

        // "v12" is left out because it changes how slots behave. A test that wants that behaviour
        // sets the mark itself.
        for (const char* mark : {"v8", "v9", "v10"})
            channel.setProperty (mark, 1, nullptr);

        return channel;
    }

    // Looks the place up by name in the list of the slot's type, so tests do not depend on
    // parameter numbers. An unknown name fails the test and returns NaN, which equals nothing, so
    // the caller's comparison fails as well.
    float paramOf (const ChannelRecord& record, int position, const char* name)
    {
        const auto& slot = record.slots[position];
        const auto& info = getModuleTypeInfo (slot.typeId);

        for (int p = 0; p < info.paramCount; ++p)
            if (juce::String (info.params[p].name) == name)
                return slot.params[p];

        ADD_FAILURE() << "no parameter " << name;
        return std::numeric_limits<float>::quiet_NaN();
    }

    // The property name is slot id plus parameter name, such as "f1Freq". A void value is stored
    // as it is, and the toggle case below expects it to read like an absent one.
    float readOne (const char* slotId, const char* name, const juce::var& stored)
    {
        auto channel = currentChannel (slotId);
        channel.setProperty (juce::Identifier (juce::String (slotId) + name), stored, nullptr);
        const auto record = readChannelRecord (channel, false);
        EXPECT_EQ (record.slotCount, 1);
        return paramOf (record, 0, name);
    }
} // namespace

// With no order and no marks, the record still gets usable values: on, full mix, 0 dB and an empty
// chain. The copy is made first, since it is what the tree is compared with after reading.
TEST (SlotRecordsTest, ChannelWithoutPropertiesReadsAsEmptyAndIsNotChanged)
{
    juce::ValueTree channel ("MASTER");
    const auto before = channel.createCopy();

    const auto record = readChannelRecord (channel, false);

    EXPECT_TRUE (record.on);
    EXPECT_FALSE (record.solo);
    EXPECT_FALSE (record.mute);
    EXPECT_FALSE (record.safetyClipCorrection);
    EXPECT_FALSE (record.ceilingGuard);
    EXPECT_EQ (record.mix, 1.0f);
    EXPECT_EQ (record.gainDb, 0.0f);
    EXPECT_EQ (record.slotCount, 0);
    EXPECT_TRUE (channel.isEquivalentTo (before));
}

// The record is filled with leftovers first, including a slot far down the array. Initialising has
// to clear the slots themselves and not just set the count to 0, so that a reused record carries
// no old parameters.
TEST (SlotRecordsTest, EmptyChannelRecordIsOnAtUnityWithZeroSlots)
{
    ChannelRecord record;
    record.on = false;
    record.mix = 0.3f;
    record.gainDb = 7.0f;
    record.slotCount = 4;
    record.slots[3].typeId = 5;
    record.slots[3].params[10] = 2.0f;

    initChannelRecord (record);

    EXPECT_TRUE (record.on);
    EXPECT_EQ (record.mix, 1.0f);
    EXPECT_EQ (record.gainDb, 0.0f);
    EXPECT_EQ (record.slotCount, 0);
    EXPECT_EQ (record.slots[3].typeId, 0);
    EXPECT_EQ (record.slots[3].params[10], 0.0f);
}

// A mix outside 0 to 1 is pulled to the nearest limit, whereas a gain of 48 dB is kept. Values
// that are not finite as a float, including 1.0e300, give the defaults of 1 and 0 and not a limit:
// an infinite negative mix reads as 1.
TEST (SlotRecordsTest, ChannelMixIsClampedGainIsNotAndNonFiniteValuesReadAsDefaults)
{
    struct Case
    {
        const char* what;
        juce::var mix, gain;
        float expectedMix, expectedGain;
    };

    const Case cases[] = {
        {"in range", 0.5, -6.0, 0.5f, -6.0f},
        {"mix above 1, gain above its eye range", 1.7, 48.0, 1.0f, 48.0f},
        {"mix below 0, gain far below", -0.2, -100.0, 0.0f, -100.0f},
        {"stored as text, as from XML", "0.25", "-3.5", 0.25f, -3.5f},
        {"NaN", nan, nan, 1.0f, 0.0f},
        {"+infinity", inf, inf, 1.0f, 0.0f},
        {"-infinity", -inf, -inf, 1.0f, 0.0f},
        {"NaN as XML text", "nan", "nan", 1.0f, 0.0f},
        {"beyond float range", 1.0e300, -1.0e300, 1.0f, 0.0f},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto channel = currentChannel ("d1");
        channel.setProperty ("mix", c.mix, nullptr);
        channel.setProperty ("gain", c.gain, nullptr);

        const auto record = readChannelRecord (channel, false);

        EXPECT_EQ (record.mix, c.expectedMix);
        EXPECT_EQ (record.gainDb, c.expectedGain);
    }
}

// The v12 mark sets two flags on the record and also changes the behaviour of its slots. The mark
// belongs to the channel, so a slot sees it when read in the context of that channel.
TEST (SlotRecordsTest, ChannelSwitchesAndV12MarkReachTheRecordAndItsSlots)
{
    auto channel = currentChannel ("d1,k1");
    channel.setProperty ("on", false, nullptr);
    channel.setProperty ("solo", true, nullptr);
    channel.setProperty ("mute", 1, nullptr);
    channel.setProperty ("v12", 1, nullptr);

    const auto record = readChannelRecord (channel, true);

    EXPECT_FALSE (record.on);
    EXPECT_TRUE (record.solo);
    EXPECT_TRUE (record.mute);
    EXPECT_TRUE (record.safetyClipCorrection);
    EXPECT_TRUE (record.ceilingGuard);
    ASSERT_EQ (record.slotCount, 2);

    // Names one mark and leaves the others false, so the comparison fails if a slot picked up a
    // mark of its own.
    const auto inChannel = slotBehaviourFor ({.channelV12 = true});
    EXPECT_TRUE (record.slots[0].behaviour == inChannel);
    EXPECT_TRUE (record.slots[1].behaviour == inChannel);
    EXPECT_TRUE (readSlotRecordInChannel (channel, "d1").behaviour == inChannel);

    // Read on its own, a slot never takes the channel's mark.
    EXPECT_TRUE (readSlotRecord (channel, "d1").behaviour == SlotBehaviour{});
}

// The chain keeps the first place of a repeated id and skips entries that are not slot ids: x1 has
// no known type, d1Drive carries a parameter name, and D1 has the wrong case. Skipped entries take
// no position, so a2 becomes slot 0. After ten slots the rest are dropped, here p1 and r1.
TEST (SlotRecordsTest, OrderGivesOneSlotPerDistinctValidIdUpToTen)
{
    struct Case
    {
        const char* order;
        std::initializer_list<const char*> slots;
    };

    const Case cases[] = {
        {"d1,d1,k1", {"d1", "k1"}},
        {" x1, d1Drive ,, a2 ,D1,u10", {"a2", "u10"}},
        {"a1,c1,k1,y1,d1,e1,f1,g1,l1,o1,p1,r1", {"a1", "c1", "k1", "y1", "d1", "e1", "f1", "g1", "l1", "o1"}},
        {"", {}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.order);
        const auto record = readChannelRecord (currentChannel (c.order), false);

        ASSERT_EQ (record.slotCount, (int) c.slots.size());
        int position = 0;

        for (const char* slotId : c.slots)
        {
            int typeId = 0, instance = 0;
            // The expected type and instance come from parsing the listed id, so the table can
            // stay as readable as the order text.
            ASSERT_TRUE (parseParamId (slotId, typeId, instance));
            EXPECT_EQ (record.slots[position].typeId, typeId) << slotId;
            EXPECT_EQ (record.slots[position].instance, instance) << slotId;
            ++position;
        }
    }
}

// Runs over the module types with instance 10, the highest allowed. The stage id is type * 10 +
// instance - 1, so instance 10 ends in 9 and the ids of two types do not overlap.
TEST (SlotRecordsTest, SlotWithoutPropertiesHoldsItsKindsDefaultsForEveryKind)
{
    for (int typeId = 1; typeId <= kNumModuleTypes; ++typeId)
    {
        const auto& info = getModuleTypeInfo (typeId);
        const auto slotId = makeSlotId (typeId, 10);
        SCOPED_TRACE (slotId);

        const auto record = readChannelRecord (currentChannel (slotId), false);
        ASSERT_EQ (record.slotCount, 1);
        const auto& slot = record.slots[0];

        EXPECT_EQ (slot.typeId, typeId);
        EXPECT_EQ (slot.instance, 10);
        EXPECT_EQ (slot.stageId(), typeId * 10 + 9);
        EXPECT_FALSE (slot.bypassed);
        EXPECT_TRUE (slot.behaviour == SlotBehaviour{});

        for (int p = 0; p < info.paramCount; ++p)
            EXPECT_EQ (slot.params[p], info.params[p].defaultValue) << info.params[p].name;

        // Places past the module's own parameters must be zero. The loop stops one short because
        // the last place is checked below: the filter keeps a copy of its cutoff there.
        for (int p = info.paramCount; p < kMaxParamsPerModule - 1; ++p)
            EXPECT_EQ (slot.params[p], 0.0f) << "place " << p;

        const float lastPlace = typeId == ModuleType::filter ? info.params[2].defaultValue : 0.0f;
        EXPECT_EQ (slot.params[kMaxParamsPerModule - 1], lastPlace);
    }
}

// A parameter's kind and its clamp setting decide how it is read. Choices are rounded to a whole
// number, with halves going to the even one: 2.5 gives 2, 3.5 gives 4 and -1.5 gives -2. Limits
// apply just to parameters marked for it, so a slope of 7.5 reads as 8 while a Model of 40 is cut
// to 14. Numbers that are not finite give the parameter's default.
TEST (SlotRecordsTest, ParametersFollowTheReadRuleOfTheirKind)
{
    struct Case
    {
        const char* what;
        const char* slotId;
        const char* name;
        juce::var stored;
        float expected;
    };

    const Case cases[] = {
        {"clamped continuous, above", "f1", "Freq", 50000.0, 20000.0f},
        {"clamped continuous, below", "f1", "Freq", 5.0, 20.0f},
        {"unclamped continuous, below", "k1", "Thr", -100.0, -100.0f},
        {"unclamped continuous, above", "d1", "Drive", 60.0, 60.0f},
        {"continuous as text", "d1", "Drive", "30.5", 30.5f},
        {"continuous NaN", "d1", "Drive", nan, 12.0f},
        {"continuous +infinity", "k1", "Thr", inf, -18.0f},
        {"continuous -infinity, clamped kind", "f1", "Freq", -inf, 4000.0f},
        {"continuous NaN as XML text", "d1", "Drive", "nan", 12.0f},
        {"continuous beyond float range", "d1", "Out", 1.0e300, 0.0f},
        {"choice rounds half to even, down", "e1", "eq0s", 2.5, 2.0f},
        {"choice rounds half to even, up", "e1", "eq0s", 3.5, 4.0f},
        {"choice rounds to nearest", "e1", "eq0s", 1.4999, 1.0f},
        {"choice negative half", "e1", "eq0s", -1.5, -2.0f},
        {"unclamped choice stays unbounded", "e1", "eq0s", 7.5, 8.0f},
        {"clamped choice", "a1", "Model", 40.0, 14.0f},
        {"choice NaN", "k1", "Mode", nan, 1.0f},
        {"toggle true", "d1", "Motion", true, 1.0f},
        {"toggle any non-zero number", "d1", "Motion", 5, 1.0f},
        {"toggle text true", "d1", "Motion", "true", 1.0f},
        {"toggle false", "y1", "Sync", false, 0.0f},
        {"toggle default when absent", "r1", "Link", juce::var(), 1.0f},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (readOne (c.slotId, c.name, c.stored), c.expected);
    }
}

// The default spread depends on another parameter: 90 with mode 4 and 0 otherwise. The mode is
// rounded before it is compared, so 4.4 counts as 4. A stored spread wins in either case.
TEST (SlotRecordsTest, PhaserSpreadFollowsModeFourOnlyWhenNotStored)
{
    struct Case
    {
        juce::var mode, spread;
        float expected;
    };

    const Case cases[] = {
        {4, juce::var(), 90.0f}, {4.4, juce::var(), 90.0f},        {4, 30.0, 30.0f},
        {3, juce::var(), 0.0f},  {juce::var(), juce::var(), 0.0f}, {2, 45.0, 45.0f},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode.toString() + " / " + c.spread.toString());
        auto channel = currentChannel ("p1");

        // Leaving the property out is what makes it absent here, so that the default rule applies.
        if (!c.mode.isVoid())
            channel.setProperty ("p1Mode", c.mode, nullptr);

        if (!c.spread.isVoid())
            channel.setProperty ("p1Spread", c.spread, nullptr);

        const auto record = readChannelRecord (channel, false);
        ASSERT_EQ (record.slotCount, 1);
        EXPECT_EQ (paramOf (record, 0, "Spread"), c.expected);
    }
}

// Both places hold the value after clamping and defaults, so 50000 appears as 20000 in each. The
// second copy matters because links later write over the first one.
TEST (SlotRecordsTest, FilterKeepsItsStoredCutoffInTheLastPlace)
{
    struct Case
    {
        juce::var stored;
        float expected;
    };

    const Case cases[] = {{1200.0, 1200.0f}, {50000.0, 20000.0f}, {juce::var(), 4000.0f}, {nan, 4000.0f}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored.toString());
        auto channel = currentChannel ("d1,f1,e1");

        if (!c.stored.isVoid())
            channel.setProperty ("f1Freq", c.stored, nullptr);

        const auto record = readChannelRecord (channel, false);
        ASSERT_EQ (record.slotCount, 3);
        EXPECT_EQ (record.slots[1].params[2], c.expected);
        EXPECT_EQ (record.slots[1].params[kMaxParamsPerModule - 1], c.expected);
        // The neighbours are checked to show that the last place is filled by module type and
        // stays 0 in the others.
        EXPECT_EQ (record.slots[0].params[kMaxParamsPerModule - 1], 0.0f);
        EXPECT_EQ (record.slots[2].params[kMaxParamsPerModule - 1], 0.0f);
    }
}

TEST (SlotRecordsTest, PowerAndVersionMarksOfASlot)
{
    struct Case
    {
        const char* suffix;
        juce::var stored;
        bool expected;
    };

    // The record holds the opposite of the stored switch: Power false means bypassed. An absent
    // Power leaves the module on.
    const Case powerCases[] = {
        {"Power", juce::var(), false}, {"Power", false, true}, {"Power", true, false}, {"Power", 0, true},
        {"Power", "0", true},          {"Power", "1", false},
    };

    for (const auto& c : powerCases)
    {
        SCOPED_TRACE (c.stored.toString());
        auto channel = currentChannel ("d1");

        if (!c.stored.isVoid())
            channel.setProperty ("d1Power", c.stored, nullptr);

        EXPECT_EQ (readChannelRecord (channel, false).slots[0].bypassed, c.expected);
    }

    // Marks read differently from toggles: 0.5 and NaN leave a mark unset, while 2 and the text
    // "1" set it.
    const Case markCases[] = {
        {"V12", 1, true},      {"V13", true, true}, {"V143", 0, false},  {"V143b", 2, true},
        {"V143c", nan, false}, {"V12", "1", true},  {"V13", 0.5, false},
    };

    for (const auto& c : markCases)
    {
        SCOPED_TRACE (juce::String (c.suffix) + " = " + c.stored.toString());
        auto channel = currentChannel ("d1");
        channel.setProperty (juce::Identifier (juce::String ("d1") + c.suffix), c.stored, nullptr);

        SlotMarks marks;
        // The two arrays run side by side, so flag and name at the same index must belong
        // together. A new mark needs an entry in both, and a higher loop limit.
        bool* flags[] = {&marks.slotV12, &marks.slotV13, &marks.slotV143, &marks.slotV143b, &marks.slotV143c};
        const char* names[] = {"V12", "V13", "V143", "V143b", "V143c"};

        // The whole name is compared, because V143 is also the beginning of V143b and V143c. In a
        // case that expects false, no flag is set at all.
        for (int i = 0; i < 5; ++i)
            *flags[i] = juce::String (names[i]) == c.suffix && c.expected;

        // The marks are turned into behaviour by slotBehaviourFor, so the test checks which marks
        // were read without repeating what they switch on.
        EXPECT_TRUE (readSlotRecord (channel, "d1").behaviour == slotBehaviourFor (marks));
    }
}

// Views read one value at a time; each reads as the record holds it, for every parameter of every kind.
TEST (SlotRecordsTest, OneParameterReadsAsTheRecordHoldsIt)
{
    // The forms cover absent, not finite, text and out of range values. They are given to each
    // parameter whatever its kind, since a stored tree can hold anything.
    const juce::var forms[] = {juce::var(), nan, inf, -inf, "nan", "inf", "-inf", "1e999", 1.0e30, -1.0e30, 2.5, "7"};

    for (int kind = 1; kind <= kNumModuleTypes; ++kind)
    {
        const auto slotId = makeSlotId (kind, 1);
        const auto& info = getModuleTypeInfo (kind);

        for (const auto& form : forms)
        {
            SCOPED_TRACE (slotId + " holding " + form.toString());
            auto channel = currentChannel (slotId);

            for (int p = 0; p < info.paramCount; ++p)
                if (!form.isVoid())
                    channel.setProperty (juce::Identifier (slotId + info.params[p].name), form, nullptr);

            // Read without its channel, as the single value functions also work from a parameter
            // id.
            const auto record = readSlotRecord (channel, slotId);

            for (int p = 0; p < info.paramCount; ++p)
            {
                const auto id = slotId + info.params[p].name;
                const auto held = record.params[p];
                // The fallback of -123 should not come back for a known parameter, because its own
                // default takes precedence. If it does appear, the id was not recognised.
                EXPECT_EQ (readSlotParam (channel, id, -123.0f), held) << id;
                EXPECT_EQ (readSlotFlag (channel, id, false), held != 0.0f) << id;
                // Compares addresses, so the lookup has to return the entry in the type's own
                // table and not a copy.
                EXPECT_EQ (paramSpecOf (id), &info.params[p]) << id;

                // A parameter that is not clamped on read (the EQ's slopes) can hold 1e30; as an int it saturates.
                const auto whole = readSlotChoice (channel, id, -123);
                // The fraction is cut off, so a held 2.5 reads as 2. The comparison is done in
                // double, which can hold the largest int exactly where float cannot.
                EXPECT_EQ ((double) whole,
                           juce::jlimit ((double) std::numeric_limits<int>::min(),
                                         (double) std::numeric_limits<int>::max(), std::trunc ((double) held)))
                    << id;
            }
        }
    }

    auto phaser = currentChannel ("p1");
    phaser.setProperty ("p1Mode", 4, nullptr);
    EXPECT_EQ (readSlotParam (phaser, "p1Spread", 0.0f), 90.0f) << "an absent spread follows mode 4, as in the record";
}

// A property that is not a module parameter has no default of its own, so the caller's fallback is
// used when it is absent or not finite.
TEST (SlotRecordsTest, OtherPropertiesReadAsFiniteNumbersOrTheirFallback)
{
    struct Case
    {
        juce::var stored;
        float number;
        int whole;
        bool flag;
    };

    // The three readers can differ on one value. 1.0e300 is too large for a float and gives the
    // fallback, but as a finite number it saturates as an int. NaN as a number reads as a true
    // flag, while the text "nan" reads as false. Whole numbers are cut towards zero, so -7.9
    // becomes -7.
    const Case cases[] = {
        {juce::var(), 0.25f, 3, true},
        {0.5, 0.5f, 0, true},
        {-7.9, -7.9f, -7, true},
        {"12", 12.0f, 12, true},
        {nan, 0.25f, 3, true},
        {"nan", 0.25f, 3, false},
        {inf, 0.25f, 3, true},
        {"1e999", 0.25f, 3, true},
        {1.0e300, 0.25f, std::numeric_limits<int>::max(), true},
        {false, 0.0f, 0, false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored.toString());
        auto channel = currentChannel ("d1");

        if (!c.stored.isVoid())
            channel.setProperty ("mix", c.stored, nullptr);

        EXPECT_FLOAT_EQ (readSlotParam (channel, "mix", 0.25f), c.number);
        EXPECT_EQ (readSlotChoice (channel, "mix", 3), c.whole);
        EXPECT_EQ (readSlotFlag (channel, "mix", true), c.flag) << "as the channel record reads its switches";
    }

    // A spec exists for a slot id followed by one of that module's parameter names. A channel
    // property, a bare slot id and an unknown name give null, so callers have to check.
    EXPECT_EQ (paramSpecOf ("mix"), nullptr);
    EXPECT_EQ (paramSpecOf ("d1"), nullptr);
    EXPECT_EQ (paramSpecOf ("d1Nothing"), nullptr);
    EXPECT_EQ (paramSpecOf (""), nullptr);
    EXPECT_EQ (readSlotParam (currentChannel ("d1"), "", 0.5f), 0.5f);

    auto channel = currentChannel ("d1");
    EXPECT_TRUE (readSlotPower (channel, "d1")) << "on when absent";
    channel.setProperty ("d1Power", "0", nullptr);
    EXPECT_FALSE (readSlotPower (channel, "d1"));
    // The record stores bypass and readSlotPower reports power, so the two must be opposites.
    EXPECT_EQ (readSlotRecord (channel, "d1").bypassed, !readSlotPower (channel, "d1"));
}

// Each behaviour is switched by some mark: a behaviour left out of the mapping would keep its module on the
// oldest form whatever the slot carries. Without marks every module is on its oldest form.
TEST (SlotRecordsTest, EveryBehaviourFollowsAMark)
{
    using Bytes = std::array<unsigned char, sizeof (SlotBehaviour)>;
    EXPECT_TRUE (slotBehaviourFor ({}) == SlotBehaviour{});

    // Pointers to members let the loop switch on one mark at a time. The list is kept by hand: a
    // new mark has to be added here, or a behaviour that depends on it will be reported as
    // unreached.
    bool SlotMarks::*const marks[] = {&SlotMarks::channelV12, &SlotMarks::slotV12,   &SlotMarks::slotV13,
                                      &SlotMarks::slotV143,   &SlotMarks::slotV143b, &SlotMarks::slotV143c};
    Bytes reached{};

    for (auto mark : marks)
    {
        SlotMarks one;
        one.*mark = true;
        // The cast needs a trivially copyable struct of the same size as the array. It lets the
        // test look at the flags without naming them, so a new flag is covered as soon as it is
        // declared.
        const auto bytes = std::bit_cast<Bytes> (slotBehaviourFor (one));

        // Collects what the marks reach separately. A behaviour that needed two marks together
        // would stay at 0 and fail below.
        for (size_t i = 0; i < bytes.size(); ++i)
            reached[i] = (unsigned char) (reached[i] | bytes[i]);
    }

    // Expecting 1 in each byte relies on the struct holding nothing but bool members. A wider
    // field or padding would break this check even with a correct mapping.
    for (size_t i = 0; i < reached.size(); ++i)
        EXPECT_EQ (reached[i], 1) << "flag at byte " << i;
}

// An id that does not parse gives type 0 and zeros instead of an error, so callers can recognise
// it by its type. Instances run from 1 to 10, which rules out d0 and d11.
TEST (SlotRecordsTest, UnparsableSlotIdGivesAnAllZeroRecord)
{
    auto channel = currentChannel ("");
    // These properties match some of the bad ids below, so a reader that skipped the id check
    // would have a value to pick up.
    channel.setProperty ("x1Gain", 3.0, nullptr);
    channel.setProperty ("d11Drive", 3.0, nullptr);

    for (const char* slotId : {"", "d", "x1", "D1", "d11", "d0", "d1Drive"})
    {
        SCOPED_TRACE (slotId);
        const auto slot = readSlotRecord (channel, slotId);

        EXPECT_EQ (slot.typeId, 0);
        EXPECT_EQ (slot.instance, 0);
        EXPECT_FALSE (slot.bypassed);

        for (float value : slot.params)
            ASSERT_EQ (value, 0.0f);
    }
}

// Stage ids are worked out as type * 10 + instance - 1: filter is type 7, so f2 is 71, and d2 of
// type 5 is 51. The result points into the record that was passed in, and is null for a stage that
// is not in the chain.
TEST (SlotRecordsTest, FindSlotByStageIdAndCountSlotsOfType)
{
    const auto record = readChannelRecord (currentChannel ("f2,d1,k1,d2"), false);
    ASSERT_EQ (record.slotCount, 4);

    // 70 would be f1. The chain has f2, so a match on type alone would be wrong here.
    EXPECT_EQ (findSlotByStageId (record, 70), nullptr);
    EXPECT_EQ (findSlotByStageId (record, 71), &record.slots[0]);
    EXPECT_EQ (findSlotByStageId (record, 51), &record.slots[3]);
    EXPECT_EQ (findSlotByStageId (record, 30), &record.slots[2]);
    EXPECT_EQ (findSlotByStageId (record, -1), nullptr);

    EXPECT_EQ (countSlotsOfType (record, ModuleType::distort), 2);
    EXPECT_EQ (countSlotsOfType (record, ModuleType::filter), 1);
    EXPECT_EQ (countSlotsOfType (record, ModuleType::amp), 0);

    // Entries past the count are not part of the chain, whatever they hold.
    auto shortened = record;
    // The count leaves f2 as the whole chain. The entries for d1 and d2 are still in the array,
    // which is what makes the zero below meaningful.
    shortened.slotCount = 1;
    EXPECT_EQ (findSlotByStageId (shortened, 51), nullptr);
    EXPECT_EQ (countSlotsOfType (shortened, ModuleType::distort), 0);
}

// A channel without the v10 mark gets the older phaser values for what it does not store, such as
// 800 for Freq and 0.6 for Depth. The stored Rate of 2 stays. The upgrade works on a copy, so the
// caller's tree gains neither the values nor the mark.
TEST (SlotRecordsTest, OlderPhaserReadsItsPinnedDefaultsWithoutTouchingTheTree)
{
    juce::ValueTree channel ("BAND");
    channel.setProperty ("order", "p1,d1", nullptr);
    channel.setProperty ("v8", 1, nullptr);
    channel.setProperty ("v9", 1, nullptr);
    channel.setProperty ("p1Rate", 2.0, nullptr);
    const auto before = channel.createCopy();

    const auto record = readChannelRecord (channel, true);

    ASSERT_EQ (record.slotCount, 2);
    EXPECT_EQ (paramOf (record, 0, "Rate"), 2.0f);
    EXPECT_EQ (paramOf (record, 0, "Stages"), 1.0f);
    EXPECT_EQ (paramOf (record, 0, "Freq"), 800.0f);
    EXPECT_EQ (paramOf (record, 0, "Depth"), 0.6f);
    EXPECT_EQ (paramOf (record, 0, "Fb"), 0.4f);
    EXPECT_EQ (paramOf (record, 0, "Mix"), 0.5f);
    EXPECT_EQ (paramOf (record, 1, "Drive"), 12.0f);
    EXPECT_TRUE (channel.isEquivalentTo (before));

    const auto normalised = normaliseChannelTree (channel, true);
    // For ValueTree, == asks whether two handles share one node, while isEquivalentTo compares
    // contents. This line therefore shows that a separate tree was made.
    EXPECT_FALSE (normalised == channel);
    EXPECT_TRUE (normalised.hasProperty ("v10"));
    EXPECT_FALSE (channel.hasProperty ("v10"));
    EXPECT_TRUE (channel.isEquivalentTo (before));
}

// One old tree is read twice, with the band flag off and on. The node type is BAND both times, so
// the flag passed in must decide whether the DISTORT stage appears, not the type.
TEST (SlotRecordsTest, FixedStageChannelIsUpgradedOnReadWithItsBandDefaults)
{
    // Gate with a trim, folded into the dynamics and a utility, then converted to modules; the
    // DISTORT stage is on by default only in a band.
    juce::ValueTree channel ("BAND");
    channel.setProperty ("order", "eq,gate,distA", nullptr);
    channel.setProperty ("gtOn", true, nullptr);
    channel.setProperty ("dyOn", false, nullptr);
    // The trim has no place in the new gate, so it should come back as the Gain of the utility in
    // position 1.
    channel.setProperty ("gtTrim", -6.0, nullptr);
    channel.setProperty ("mix", 0.5, nullptr);
    const auto before = channel.createCopy();

    struct Case
    {
        bool isBand;
        std::initializer_list<int> types;
    };

    const Case cases[] = {
        {false, {ModuleType::gate, ModuleType::utility}},
        {true, {ModuleType::gate, ModuleType::utility, ModuleType::distort}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.isBand ? "band" : "master");
        const auto record = readChannelRecord (channel, c.isBand);

        EXPECT_EQ (record.mix, 0.5f);
        ASSERT_EQ (record.slotCount, (int) c.types.size());
        int position = 0;

        for (int type : c.types)
        {
            EXPECT_EQ (record.slots[position].typeId, type) << position;
            EXPECT_EQ (record.slots[position].instance, 1) << position;
            ++position;
        }

        EXPECT_EQ (paramOf (record, 1, "Gain"), -6.0f);
        // Checked in each round, because a change left behind by the first reading would spoil the
        // second.
        EXPECT_TRUE (channel.isEquivalentTo (before));
    }
}

// A channel made by initLimiterChannel has to be current from the start: it reads as a single
// limiter and carries the v12 behaviour without an upgrade.
TEST (SlotRecordsTest, NewLimiterChannelReadsOneLimiterAtItsDefaults)
{
    juce::ValueTree channel ("MASTER");
    initLimiterChannel (channel);

    const auto record = readChannelRecord (channel, false);

    ASSERT_EQ (record.slotCount, 1);
    EXPECT_EQ (record.slots[0].typeId, ModuleType::limiter);
    EXPECT_EQ (record.slots[0].instance, 1);
    EXPECT_TRUE (record.ceilingGuard);
    EXPECT_TRUE (record.slots[0].behaviour == slotBehaviourFor ({.channelV12 = true}));
    EXPECT_EQ (paramOf (record, 0, "Ceil"), -1.0f);
    EXPECT_EQ (paramOf (record, 0, "Rel"), 100.0f);
    EXPECT_EQ (paramOf (record, 0, "Mix"), 1.0f);
    EXPECT_EQ (paramOf (record, 0, "In"), 0.0f);
    // Compares identity, not contents. A channel that needs no upgrade comes back as the same
    // node, so reading a current tree makes no copy and edits to the result would reach the
    // original.
    EXPECT_TRUE (normaliseChannelTree (channel, false) == channel);
}

} // namespace kolvaray
