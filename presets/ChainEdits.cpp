/*
 * Splits a comma-separated module order into its non-blank entries and tells whether such a list
 * already fills a channel.
 */
#include "presets/ChainEdits.h"

#include "engine/model/Identifiers.h"
#include "engine/model/ModuleTypes.h"

namespace kolvaray::presets
{

juce::StringArray nonEmptyEntries (const juce::String& order)
{
    juce::StringArray entries;
    entries.addTokens (order, ",", "");

    juce::StringArray kept;

    for (const auto& entry : entries)
        if (entry.trim().isNotEmpty())
            kept.add (entry);

    return kept;
}

bool chainIsFull (const juce::StringArray& slotIds)
{
    // Rejoined so parseOrder applies its own rules; the raw entry count could be higher.
    return parseOrder (slotIds.joinIntoString (",")).size() >= kMaxModulesPerChannel;
}

} // namespace kolvaray::presets
