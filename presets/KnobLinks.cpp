/*
 * Links one macro to parameters and EQ points across the channels of a scene. linkKnobInScene
 * picks the channels, hands fixed parameters to linkKnobTargets and each EQ point to linkEqPoint,
 * and adds up the links made. Both helpers leave alone a parameter that another macro already
 * drives, so the macro linked first keeps its claim. Channels are ValueTree handles onto shared
 * data, so edits made through them land in the scene itself.
 */
#include "presets/MacroKnobs.h"

#include "presets/ChainEdits.h"
#include "presets/PresetVocabulary.h"

#include "engine/model/EngineTree.h"
#include "engine/model/Identifiers.h"
#include "engine/model/ModuleTypes.h"
#include "engine/model/ParamCatalog.h"

#include <algorithm>
#include <cmath>

namespace kolvaray::presets
{

namespace
{
    // Bells 3, 2, 4, 1: the middle bells are tried first.
    constexpr int bellSearchOrder[] = {4, 3, 5, 2};

    float readFloat (const juce::ValueTree& tree, const juce::Identifier& name, double fallback)
    {
        return (float) (double) tree.getProperty (name, fallback);
    }

    // 'L' and 'H' mean lowest and highest channel, which holds only if the list is sorted by lower
    // edge. With three channels they accept index 0 and index 2; with one channel neither matches,
    // so a tilt adds nothing there.
    bool acceptsScope (char scope, int index, int count)
    {
        if (scope == 'L')
            return count >= 2 && index == 0;

        if (scope == 'H')
            return count >= 2 && index == count - 1;

        return true;
    }

    // The range includes lo but not hi, so a point at 400 belongs to a 400 to 4000 band and not to
    // its 80 to 400 neighbour. A channel without lo covers everything.
    bool rangeHolds (const juce::ValueTree& channel, float frequency)
    {
        if (!channel.hasProperty (EngineIds::lo))
            return true;

        return readFloat (channel, EngineIds::lo, 0.0) <= frequency &&
               readFloat (channel, EngineIds::hi, 20000.0) > frequency;
    }
} // namespace

std::vector<juce::ValueTree> activeChannels (const juce::ValueTree& scene)
{
    const bool multi = (bool) scene.getProperty (EngineIds::multi, false);
    const auto& type = multi ? EngineIds::band : EngineIds::master;

    std::vector<juce::ValueTree> channels;

    for (const auto& child : scene)
        if (child.hasType (type))
            channels.push_back (child);

    std::stable_sort (channels.begin(), channels.end(),
                      [] (const juce::ValueTree& a, const juce::ValueTree& b)
                      { return readFloat (a, EngineIds::lo, 0.0) < readFloat (b, EngineIds::lo, 0.0); });

    return channels;
}

int linkKnobInScene (juce::ValueTree scene, const std::vector<KnobTarget>& targets, const std::vector<EqPoint>& points,
                     float amount, int macro)
{
    const auto channels = activeChannels (scene);
    int count = linkKnobTargets (channels, targets, amount, macro);

    for (const auto& point : points)
        for (const auto& channel : channels)
            if (rangeHolds (channel, point.frequency))
                count += linkEqPoint (channel, point, amount, macro);

    return count;
}

int linkKnobTargets (const std::vector<juce::ValueTree>& channels, const std::vector<KnobTarget>& targets, float amount,
                     int macro)
{
    const int numChannels = (int) channels.size();
    int count = 0;

    for (const auto& target : targets)
    {
        for (int i = 0; i < numChannels; ++i)
        {
            // For 'f', slot "f1" and parameter "Freq" would give "f1Freq"; kind '*' uses the
            // parameter name unchanged as a channel-wide id.
            if (!acceptsScope (target.scope, i, numChannels))
                continue;

            const auto& channel = channels[(size_t) i];
            juce::String id (target.parameter);

            if (target.kind != '*')
            {
                const auto slot = firstSlotOfKind (channel, target.kind);

                if (slot.isEmpty())
                    continue;

                id = slot + id;
            }

            if (catalogIndexForParam (id) < 0 || linkedToOtherMacro (channel, id, macro))
                continue;

            appendMacroLink (channel, id, amount * target.amount, macro);
            ++count;
        }
    }

    return count;
}

// Returns 1 for a link made and 0 otherwise. Both early returns come before the first write, so a
// refused point leaves the channel as it was.
int linkEqPoint (juce::ValueTree channel, const EqPoint& point, float amount, int macro)
{
    auto slot = firstSlotOfKind (channel, 'e');
    const bool newSlot = slot.isEmpty();

    if (newSlot)
        slot = makeSlotId (ModuleType::eq, 1);

    juce::String bandPrefix;

    for (const int band : bellSearchOrder)
    {
        const auto prefix = slot + "eq" + juce::String (band);
        const float gain = readFloat (channel, prefix + "g", 0.0);

        // A bell is free when its gain is flat and no other macro drives it. If macro 4 has just
        // linked band 4, that gain still reads 0, but the link check sends macro 3 on to band 3.
        if (std::abs (gain) < 1.0e-6f && !linkedToOtherMacro (channel, prefix + "g", macro))
        {
            bandPrefix = prefix;
            break;
        }
    }

    if (bandPrefix.isEmpty())
        return 0;

    if (newSlot)
    {
        auto slotIds = parseOrder (channel.getProperty (EngineIds::order).toString());

        // A full chain has no room for the EQ, and a link to a module outside the chain would drive nothing.
        if (chainIsFull (slotIds))
            return 0;

        slotIds.add (slot);
        channel.setProperty (EngineIds::order, slotIds.joinIntoString (","), nullptr);
    }

    // Gain stays at its flat value; only the macro link moves it, so the new bell colours nothing
    // until then.
    channel.setProperty (bandPrefix + "f", (double) point.frequency, nullptr);
    channel.setProperty (bandPrefix + "q", (double) point.q, nullptr);
    appendMacroLink (channel, bandPrefix + "g", amount * point.amount, macro);
    return 1;
}

juce::String firstSlotOfKind (const juce::ValueTree& channel, char codeLetter)
{
    for (const auto& slot : parseOrder (channel.getProperty (EngineIds::order).toString()))
        if (slot[0] == (juce::juce_wchar) codeLetter)
            return slot;

    return {};
}

// A link held by the same macro does not count as a conflict.
bool linkedToOtherMacro (const juce::ValueTree& channel, const juce::String& id, int macro)
{
    for (const auto& child : channel)
        if (child.hasType (EngineIds::mod) && child.getProperty (EngineIds::id).toString() == id &&
            readWholeNumber (child.getProperty (EngineIds::m), 0) != macro)
            return true;

    return false;
}

} // namespace kolvaray::presets
