/*
 * Turns the eye and macro settings stored on a channel into a list of links, then computes
 * parameter values from that list for a given eye depth and set of macro values. buildParamLinks
 * does the tree and text lookups; evaluating and applying need only the list and arithmetic. Links
 * address slots by position, so a list fits only the slot layout it was built from. End values are
 * copied into the links, so applying can be repeated on the same record without the results
 * building up.
 */
#include "ParamLinks.h"

#include "Identifiers.h"
#include "ModuleKinds.h"
#include "ParamCatalog.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace kolvaray
{

namespace
{
    // Lies far above the last real slot position, 9, so the two cannot be confused.
    constexpr std::uint8_t channelSlotPosition = 255;
    constexpr int mixIndex = 0;
    constexpr int gainIndex = 1;
    constexpr int filterModeParam = 0;
    static_assert (namesRows (moduleParams::filter, {{filterModeParam, "Mode"}}));
    // A full macro moves gain by 48 dB, not by the whole 72 dB between its limits.
    constexpr float gainMacroSpanDb = 48.0f;
    // Keeps the argument of std::log above zero for values that are 0 or negative.
    constexpr float logFloor = 1.0e-6f;

    struct ModIds
    {
        juce::Identifier idMod{"MOD"}, idId{"id"}, idAmt{"amt"}, idM{"m"};
    };

    const ModIds& modIds()
    {
        static const ModIds ids;
        return ids;
    }

    using MacroDepths = std::array<float, kNumMacros>;

    // Macro number as stored; anything that is not a finite number reads as absent (0).
    int readMacroNumber (const juce::var& value) noexcept
    {
        const auto number = static_cast<double> (value);
        // The size check comes before the cast because converting a double that does not fit an
        // int is undefined. Fractions are cut off, so 3.7 reads as macro 3.
        return std::isfinite (number) && std::abs (number) < 1.0e9 ? static_cast<int> (number) : 0;
    }

    // Depths by catalogue index, from the channel's MOD children in child order.
    std::map<int, MacroDepths> collectMacroDepths (const juce::ValueTree& channel)
    {
        const auto& ids = modIds();
        std::map<int, MacroDepths> depths;

        for (const auto& child : channel)
        {
            if (!child.hasType (ids.idMod))
                continue;

            const int macro = readMacroNumber (child.getProperty (ids.idM));
            const int index = catalogIndexForParam (child.getProperty (ids.idId).toString());

            if (macro < 1 || macro > kNumMacros || index < 0)
                continue;

            // A depth that is not a finite number reads as absent, so it never reaches the audio path.
            auto amount = static_cast<double> (child.getProperty (ids.idAmt, 0.0));

            if (!std::isfinite (amount))
                amount = 0.0;

            auto& entry = depths.try_emplace (index).first->second; // a new entry starts with all depths 0
            // Children for different macros share one entry per parameter; for the same macro and
            // parameter the later child replaces the earlier.
            entry[(size_t) (macro - 1)] = static_cast<float> (juce::jlimit (-1.0, 1.0, amount));
        }

        return depths;
    }

    bool anyNonZero (const MacroDepths& depths) noexcept
    {
        for (auto d : depths)
            if (d != 0.0f)
                return true;

        return false;
    }
} // namespace

void buildParamLinks (const juce::ValueTree& channel, const ChannelRecord& record, ParamLinkList& list)
{
    list.count = 0;

    const auto depths = collectMacroDepths (channel);
    const auto macroRange = readMacroRange (channel);

    // Adds a link only for a parameter that moves, by the eye or by at least one non-zero macro
    // depth; the rest keep their record value untouched.
    auto consider =
        [&] (int catalogIndex, std::uint8_t slotPosition, std::uint8_t paramNumber, float endValue, int filterMode)
    {
        const bool followsEye = readFollowsEye (channel, catalogIndex, filterMode);
        const auto found = depths.find (catalogIndex);
        const bool hasMacros = found != depths.end() && anyNonZero (found->second);

        if (!(followsEye || hasMacros) || list.count >= kMaxLinksPerChannel)
            return;

        const auto& entry = getParamCatalogEntry (catalogIndex);
        auto& link = list.links[list.count++];
        // The caller may reuse a list, so old depths and flags must be wiped before the fields are
        // filled.
        link = ParamLink{};
        link.catalogIndex = static_cast<std::uint16_t> (catalogIndex);
        link.slotPosition = slotPosition;
        link.paramNumber = paramNumber;
        link.followsEye = followsEye;
        link.logScale = entry.logScale;
        // With endValue as the fallback, a parameter that has no start of its own begins where it
        // ends and the eye does not move it.
        link.startValue = readParamStart (channel, catalogIndex, endValue, filterMode);
        link.endValue = endValue;
        link.minValue = entry.minValue;
        link.maxValue = entry.maxValue;

        if (found != depths.end())
            for (int i = 0; i < kNumMacros; ++i)
                link.macroDepth[i] = found->second[(size_t) i];

        link.macroRange = macroRange;
    };

    consider (mixIndex, channelSlotPosition, 0, record.mix, 0);
    consider (gainIndex, channelSlotPosition, 1, record.gainDb, 0);

    const int slotCount = juce::jlimit (0, kMaxModulesPerChannel, static_cast<int> (record.slotCount));

    for (int position = 0; position < slotCount; ++position)
    {
        const auto& slot = record.slots[position];
        const auto& info = getModuleTypeInfo (slot.typeId);

        if (!info.isModule)
            continue;

        // The mode comes from the record, not the tree, and decides whether Freq or Mix of this
        // slot follows the eye by default.
        const int filterMode = slot.typeId == ModuleType::filter ? static_cast<int> (slot.params[filterModeParam]) : 0;

        for (int p = 0; p < info.paramCount; ++p)
            if (info.params[p].kind == ParamKind::continuous)
                consider (catalogIndexOf (slot.stageId(), p), static_cast<std::uint8_t> (position),
                          static_cast<std::uint8_t> (p), slot.params[p], filterMode);
    }
}

// The eye sets the base value first, then the macros shift it. At depth 1 or more the end value is
// used as it is, without rounding from a log and exp round trip.
float evaluateParamLink (const ParamLink& link, float eyeDepth, const float* macroValues) noexcept
{
    float x = link.endValue;

    if (link.followsEye && eyeDepth < 1.0f)
    {
        if (eyeDepth <= 0.0f)
        {
            x = link.startValue;
        }
        else if (link.logScale)
        {
            const float s = std::log (std::max (link.startValue, logFloor));
            const float e = std::log (std::max (link.endValue, logFloor));
            // Interpolates in the log domain, so from 20 to 20000 a depth of 0.5 gives about 632,
            // the geometric middle.
            x = std::exp (s + (e - s) * eyeDepth);
        }
        else
        {
            x = link.startValue + (link.endValue - link.startValue) * eyeDepth;
        }
    }

    float m = 0.0f;

    for (int i = 0; i < kNumMacros; ++i)
        m += link.macroDepth[i] * macroValues[i];

    // Also taken when depths cancel out. The value then skips the clamp below, so it is not held
    // to minValue and maxValue.
    if (m == 0.0f)
        return x;

    m *= link.macroRange;

    float lo = link.minValue, hi = link.maxValue;

    if (link.logScale)
    {
        lo = std::log (std::max (link.minValue, logFloor));
        hi = std::log (std::max (link.maxValue, logFloor));
        x = std::log (std::max (x, logFloor));
    }

    // On a linear 0 to 1 parameter at 0.5, depth 0.5 and macro value 0.5 give m = 0.25; a range of
    // 2 makes it 0.5, and the result is 1.0. For a log parameter lo, hi and x are logarithms by
    // now, so equal macro steps multiply the value by equal ratios.
    const float span = link.catalogIndex == gainIndex ? gainMacroSpanDb : hi - lo;
    const float v = juce::jlimit (lo, hi, x + span * m);
    return link.logScale ? std::exp (v) : v;
}

// Writes only the linked parameters. macroValues must hold kNumMacros floats, since evaluation
// reads them all.
void applyParamLinks (ChannelRecord& record, const ParamLinkList& list, float eyeDepth,
                      const float* macroValues) noexcept
{
    const int count = juce::jlimit (0, kMaxLinksPerChannel, static_cast<int> (list.count));

    for (int i = 0; i < count; ++i)
    {
        const auto& link = list.links[i];
        const float value = evaluateParamLink (link, eyeDepth, macroValues);

        if (link.slotPosition == channelSlotPosition)
        {
            if (link.catalogIndex != mixIndex)
                record.gainDb = value;
            else
                record.mix = value;
        }
        else if (link.slotPosition < kMaxModulesPerChannel && link.paramNumber < kMaxParamsPerModule)
        {
            // The bounds tested above keep this write inside the record's arrays whatever the link
            // holds.
            record.slots[link.slotPosition].params[link.paramNumber] = value;
        }
    }
}

} // namespace kolvaray
