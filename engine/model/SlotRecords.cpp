/*
 * Turns a stored channel tree into the plain records the rest of the program reads.
 * normaliseChannelTree brings an older layout up to date on a copy, readCurrentLayout then walks
 * the slot order, and readSlotRecordWith fills one record per slot with parameters, bypass and the
 * behaviour flags that slotBehaviourFor derives from the version marks. The readers that take a
 * parameter id go through the same readParamAt, so a single lookup and a whole record agree on
 * defaults and limits.
 */
#include "SlotRecords.h"

#include "Identifiers.h"
#include "ModuleKinds.h"
#include "PhaserDefaults.h"
#include "StageConversion.h"
#include "StageFolding.h"

#include <cmath>
#include <limits>

namespace kolvaray
{

namespace
{
    constexpr int phaserModeParam = 0;
    constexpr int phaserSpreadParam = 8;
    constexpr float phaserSpreadInMode4 = 90.0f;
    constexpr int filterCutoffParam = 2;
    // The FILTER's own parameters must leave this last place free, because the stored cutoff is
    // written over it after they are read.
    constexpr int filterStoredCutoffPlace = kMaxParamsPerModule - 1;
    // Ties the numbers above to the parameter tables, so that a reordered table stops the build
    // instead of shifting the reads to another parameter.
    static_assert (namesRows (moduleParams::phaser, {{phaserModeParam, "Mode"}, {phaserSpreadParam, "Spread"}}) &&
                   namesRows (moduleParams::filter, {{filterCutoffParam, "Freq"}}));

    // Nearest whole number, halves to even, independent of the floating-point rounding mode.
    double roundHalfToEven (double x) noexcept
    {
        const double lower = std::floor (x);
        const double fraction = x - lower;

        if (fraction < 0.5)
            return lower;

        if (fraction > 0.5)
            return lower + 1.0;

        // Exactly halfway, the even neighbour wins: 2.5 has lower 2 and gives 2, 3.5 has lower 3
        // and gives 4, -1.5 has lower -2 and gives -2.
        return std::fmod (lower, 2.0) == 0.0 ? lower : lower + 1.0;
    }

    // A stored number as an integer; a value that is not a finite number reads as the default,
    // since converting it to int would be undefined.
    int readInteger (const juce::var& value, int defaultValue) noexcept
    {
        if (value.isVoid())
            return defaultValue;

        const auto number = static_cast<double> (value);

        if (!std::isfinite (number))
            return defaultValue;

        constexpr auto lowest = static_cast<double> (std::numeric_limits<int>::min());
        constexpr auto highest = static_cast<double> (std::numeric_limits<int>::max());
        // Bounded before the cast, which is undefined beyond the int range; the cast itself drops
        // the fraction, so 2.9 reads as 2.
        return static_cast<int> (juce::jlimit (lowest, highest, number));
    }

    struct ChannelIds
    {
        juce::Identifier on{"on"}, solo{"solo"}, mute{"mute"}, mix{"mix"}, gain{"gain"}, v12{"v12"}, order{"order"};
    };

    const ChannelIds& channelIds()
    {
        // Built on first use and then shared, since making an Identifier from text looks it up in
        // JUCE's string pool.
        static const ChannelIds ids;
        return ids;
    }

    bool readsChannelV12 (const juce::ValueTree& channel)
    {
        return static_cast<bool> (channel.getProperty (channelIds().v12, false));
    }

    // The kind of the module parameter an id names and the parameter's place in the kind's table; -1
    // for an id that names none.
    int findParamIndex (const juce::String& paramId, int& typeId)
    {
        int instance = 0;
        juce::String name;

        // An id that names a whole slot, such as "p3", has no parameter name and gives -1 too.
        // Callers use typeId only after they have seen a result of 0 or more.
        if (!parseParamId (paramId, typeId, instance, &name) || name.isEmpty())
            return -1;

        const auto& info = getModuleTypeInfo (typeId);

        for (int p = 0; p < info.paramCount; ++p)
            if (name == info.params[p].name)
                return p;

        return -1;
    }

    // Parameter p of a slot as the record holds it: a PHASER's absent spread depends on its mode.
    float readParamAt (const juce::ValueTree& channel, const juce::String& slotId, int typeId, int p)
    {
        const auto& info = getModuleTypeInfo (typeId);
        const auto& spec = info.params[p];

        // The default in the table is one fixed number, but a missing spread has to read as 90 in
        // mode 4 and as 0 in the other modes. A spread that is present takes the ordinary way
        // below.
        if (typeId == ModuleType::phaser && p == phaserSpreadParam &&
            !channel.hasProperty (juce::Identifier (slotId + spec.name)))
        {
            const auto& mode = info.params[phaserModeParam];
            const bool mode4 = static_cast<int> (readModuleParam (channel, slotId + mode.name, mode)) == 4;
            return mode4 ? phaserSpreadInMode4 : 0.0f;
        }

        return readModuleParam (channel, slotId + spec.name, spec);
    }

    // channelV12 comes from the caller, so a whole channel reads its mark once and readSlotRecord
    // can leave it clear.
    SlotRecord readSlotRecordWith (const juce::ValueTree& channel, const juce::String& slotId, bool channelV12)
    {
        SlotRecord record;
        int typeId = 0, instance = 0;
        juce::String name;

        // An id that does not parse, or that names a parameter instead of a slot, gives the
        // default record.
        if (!parseParamId (slotId, typeId, instance, &name) || name.isNotEmpty())
            return record;

        const auto& info = getModuleTypeInfo (typeId);
        record.typeId = static_cast<std::uint8_t> (typeId);
        record.instance = static_cast<std::uint8_t> (instance);

        for (int p = 0; p < info.paramCount; ++p)
            record.params[p] = readParamAt (channel, slotId, typeId, p);

        record.bypassed = !readSlotPower (channel, slotId);

        // A mark is a property such as "p3V13" that reads as a whole number other than 0. Absent
        // and non-finite values leave it clear, and so does 0.5, which truncates to 0.
        auto mark = [&] (const char* suffix)
        { return readInteger (channel.getProperty (juce::Identifier (slotId + suffix)), 0) != 0; };

        SlotMarks marks;
        marks.channelV12 = channelV12;
        marks.slotV12 = mark ("V12");
        marks.slotV13 = mark ("V13");
        marks.slotV143 = mark ("V143");
        marks.slotV143b = mark ("V143b");
        marks.slotV143c = mark ("V143c");
        record.behaviour = slotBehaviourFor (marks);

        // The FILTER keeps its cutoff as stored here; eye and macros only ever rewrite parameter 2.
        if (typeId == ModuleType::filter)
            record.params[filterStoredCutoffPlace] = record.params[filterCutoffParam];

        return record;
    }

    bool needsUpgrade (const juce::ValueTree& channel)
    {
        // One outdated trait is enough to send the channel through all the upgrade steps in
        // normaliseChannelTree.
        return hasLegacyStageFlags (channel) || isPreV9Channel (channel) || lacksV10Mark (channel);
    }

    ChannelRecord readCurrentLayout (const juce::ValueTree& channel)
    {
        const auto& ids = channelIds();
        ChannelRecord record;
        initChannelRecord (record);

        record.on = static_cast<bool> (channel.getProperty (ids.on, true));
        record.solo = static_cast<bool> (channel.getProperty (ids.solo, false));
        record.mute = static_cast<bool> (channel.getProperty (ids.mute, false));
        record.mix = juce::jlimit (0.0f, 1.0f, readFiniteFloat (channel.getProperty (ids.mix), 1.0f));
        record.gainDb = readFiniteFloat (channel.getProperty (ids.gain), 0.0f);

        // Feeds the two channel fields below as well as the behaviour of every slot.
        const bool channelV12 = readsChannelV12 (channel);
        record.safetyClipCorrection = channelV12;
        record.ceilingGuard = channelV12;

        for (const auto& slotId : parseOrder (channel.getProperty (ids.order).toString()))
        {
            // The slots sit in a fixed array, so ids beyond its capacity are ignored rather than
            // written past the end.
            if (record.slotCount >= kMaxModulesPerChannel)
                break;

            record.slots[record.slotCount++] = readSlotRecordWith (channel, slotId, channelV12);
        }

        return record;
    }
} // namespace

// Each mark is looked at on its own and none implies an older one: a slot with V13 but no V12 gets
// makeupGain and not smoothedOutGain. Flags left clear keep the older behaviour.
SlotBehaviour slotBehaviourFor (const SlotMarks& marks) noexcept
{
    SlotBehaviour b;
    b.allowsBandSleep = marks.slotV13;
    b.shortEyeSteps = marks.slotV12;

    b.latencyCompensated = marks.slotV13;
    b.smoothedOutGain = marks.slotV12;

    // The one flag that a newer mark turns off again: V12 alone sets it, V12 with V13 clears it.
    b.auxiliaryFolds = marks.slotV12 && !marks.slotV13;
    b.makeupGain = marks.slotV13;
    b.algorithmHandOver = marks.slotV13;
    b.tapeMotionAndHiss = marks.slotV143c;

    b.shaper.circuitModels = marks.slotV13;
    b.shaper.secondVersionCurves = marks.slotV12;
    // These three follow the channel's mark and not the slot's, so they stay clear in a record
    // from readSlotRecord.
    b.shaper.octaveSubtractsEnvelope = marks.channelV12;
    b.shaper.rattleSaturates = marks.channelV12;
    b.shaper.lockhartLevelGain = marks.channelV12;
    b.shaper.softKneeTape = marks.slotV143;
    b.shaper.tapeEmphasis = marks.slotV143b;
    b.shaper.softKneeIron = marks.slotV143b;

    b.ampModelKernels = marks.slotV13;
    b.ampOwnCabinetEngine = marks.slotV13;
    b.ampBalancedCabinet = marks.slotV13;
    // Independent of ampBalancedCabinet, so both can be set in the same slot.
    b.ampNewerCabinet = marks.channelV12;
    b.ampMixBeforeCabinet = marks.channelV12;
    b.ampTrimmedLowLatency = marks.channelV12;
    b.ampFadeInAfterModelChange = marks.slotV13;
    b.ampMixRamp = marks.slotV13;

    b.clipAntiAliased = marks.slotV12;
    b.eqSmoothedStaticBands = marks.slotV12;
    b.filterExponentialResonance = marks.slotV13;
    b.filterSummedEnvelope = marks.slotV13;
    b.phaserNormalisedSections = marks.slotV13;
    b.limiterLowCorrection = marks.slotV13;
    return b;
}

float readModuleParam (const juce::ValueTree& channel, const juce::String& paramId, const ParamSpec& spec)
{
    const auto& stored = channel.getProperty (juce::Identifier (paramId));

    if (stored.isVoid())
        return spec.defaultValue;

    float value = spec.defaultValue;

    if (spec.kind == ParamKind::toggle)
    {
        value = static_cast<bool> (stored) ? 1.0f : 0.0f;
    }
    else
    {
        const auto number = static_cast<double> (stored);

        if (!std::isfinite (number))
            return spec.defaultValue;

        // Choices are rounded to a whole number before narrowing. A double such as 1e300 is finite
        // but too large for a float, hence the second test on the narrowed value.
        const auto narrowed = static_cast<float> (spec.kind == ParamKind::choice ? roundHalfToEven (number) : number);

        if (!std::isfinite (narrowed))
            return spec.defaultValue;

        value = narrowed;
    }

    // Applies to stored values only; the defaults returned above are handed out as the table has
    // them.
    return spec.clampOnRead ? juce::jlimit (spec.minValue, spec.maxValue, value) : value;
}

// The pointer leads into the module kind's table, so the caller does not own it; an id that names
// no parameter gives null.
const ParamSpec* paramSpecOf (const juce::String& paramId)
{
    int typeId = 0;
    const auto p = findParamIndex (paramId, typeId);
    return p >= 0 ? &getModuleTypeInfo (typeId).params[p] : nullptr;
}

float readSlotParam (const juce::ValueTree& channel, const juce::String& paramId, float fallback)
{
    int typeId = 0;

    // For a known module parameter the fallback plays no part, as an absent value takes the
    // table's default. It serves other property names and the empty id.
    if (const auto p = findParamIndex (paramId, typeId); p >= 0)
        return readParamAt (channel, slotIdOfParam (paramId), typeId, p);

    // An empty id is caught first, because JUCE does not accept an empty name for an Identifier.
    return paramId.isEmpty() ? fallback : readFiniteFloat (channel.getProperty (juce::Identifier (paramId)), fallback);
}

int readSlotChoice (const juce::ValueTree& channel, const juce::String& paramId, int fallback)
{
    int typeId = 0;

    if (const auto p = findParamIndex (paramId, typeId); p >= 0)
        return readInteger (static_cast<double> (readParamAt (channel, slotIdOfParam (paramId), typeId, p)), fallback);

    return paramId.isEmpty() ? fallback : readInteger (channel.getProperty (juce::Identifier (paramId)), fallback);
}

bool readSlotFlag (const juce::ValueTree& channel, const juce::String& paramId, bool fallback)
{
    int typeId = 0;

    if (const auto p = findParamIndex (paramId, typeId); p >= 0)
        return readParamAt (channel, slotIdOfParam (paramId), typeId, p) != 0.0f;

    return paramId.isEmpty() ? fallback
                             : static_cast<bool> (channel.getProperty (juce::Identifier (paramId), fallback));
}

bool readSlotPower (const juce::ValueTree& channel, const juce::String& slotId)
{
    // A slot without a stored "Power" counts as on, which readSlotRecordWith turns into not
    // bypassed.
    return static_cast<bool> (channel.getProperty (juce::Identifier (slotId + "Power"), true));
}

float readFiniteFloat (const juce::var& value, float defaultValue) noexcept
{
    if (value.isVoid())
        return defaultValue;

    // NaN, infinity and values beyond float's range read as the default, so nothing non-finite from a
    // stored state reaches the audio path.
    const auto narrowed = static_cast<float> (static_cast<double> (value));
    return std::isfinite (narrowed) ? narrowed : defaultValue;
}

SlotRecord readSlotRecord (const juce::ValueTree& channel, const juce::String& slotId)
{
    // Passes false whatever the channel says, so flags that depend on the channel's mark stay
    // clear; readSlotRecordInChannel is the variant that honours it.
    return readSlotRecordWith (channel, slotId, false);
}

SlotRecord readSlotRecordInChannel (const juce::ValueTree& channel, const juce::String& slotId)
{
    return readSlotRecordWith (channel, slotId, readsChannelV12 (channel));
}

ChannelRecord readChannelRecord (const juce::ValueTree& channel, bool isBand)
{
    // Normalising first lets callers pass a channel in an older layout; the tree they hold is not
    // changed by it.
    return readCurrentLayout (normaliseChannelTree (channel, isBand));
}

void initChannelRecord (ChannelRecord& record)
{
    // Assigning a fresh value resets every field, so nothing of a reused record is left over.
    record = ChannelRecord{};
}

// Returns the first match, or null. The pointer leads into the record and is good only as long as
// that record lives and keeps its slots.
const SlotRecord* findSlotByStageId (const ChannelRecord& record, int stageId)
{
    // The count is bounded to the array size, so a record with a count out of range cannot lead
    // the loop outside the slots.
    const int count = juce::jlimit (0, kMaxModulesPerChannel, static_cast<int> (record.slotCount));

    for (int i = 0; i < count; ++i)
        if (record.slots[i].stageId() == stageId)
            return &record.slots[i];

    return nullptr;
}

int countSlotsOfType (const ChannelRecord& record, int typeId)
{
    const int count = juce::jlimit (0, kMaxModulesPerChannel, static_cast<int> (record.slotCount));
    int found = 0;

    // Bypassed slots count as well.
    for (int i = 0; i < count; ++i)
        if (record.slots[i].typeId == typeId)
            ++found;

    return found;
}

juce::ValueTree normaliseChannelTree (const juce::ValueTree& channel, bool isBand)
{
    // An up-to-date channel comes back as a handle to the same data, so a write to the result
    // would reach the caller's tree; only an upgraded one is separate.
    if (!needsUpgrade (channel))
        return channel;

    auto copy = channel.createCopy();
    migrateLegacyDynamics (copy, isBand);
    upgradeChannelTree (copy, isBand);
    // Takes its tree by value, yet a ValueTree is a handle to shared data, so the defaults and the
    // v10 mark land in copy.
    applyV10PhaserDefaults (copy);
    return copy;
}

} // namespace kolvaray
