/*
 * Brings a channel without the v10 property up to date in place: each PHASER slot in use gets the
 * older default values it lacks, then v10 is set so that a second run returns at once.
 */
#include "PhaserDefaults.h"

#include "EngineTree.h"
#include "Identifiers.h"
#include "ModuleTypes.h"

namespace kolvaray
{

bool lacksV10Mark (const juce::ValueTree& channel)
{
    // An invalid tree does not count as lacking the mark, so the step leaves it alone.
    return channel.isValid() && !channel.hasProperty (EngineIds::v10);
}

bool isSlotInUse (const juce::ValueTree& channel, const juce::String& slotId)
{
    if (parseOrder (channel.getProperty (EngineIds::order).toString()).contains (slotId))
        return true;

    for (int i = 0; i < channel.getNumProperties(); ++i)
        if (slotIdOfParam (channel.getPropertyName (i).toString()) == slotId)
            return true;

    return false;
}

void fillLegacyParams (juce::ValueTree channel, const juce::String& slotId)
{
    if (!channel.isValid())
        return;

    for (const auto& row : legacyPhaserDefaults)
    {
        // Slot "p3" and row "Rate" give the property "p3Rate".
        const juce::Identifier id (slotId + row.name);

        if (!channel.hasProperty (id))
            channel.setProperty (id, row.value, nullptr);
    }
}

void applyV10PhaserDefaults (juce::ValueTree channel)
{
    if (!lacksV10Mark (channel))
        return;

    for (int instance = 1; instance <= kLegacyPhaserInstances; ++instance)
    {
        const auto slotId = makeSlotId (ModuleType::phaser, instance);

        if (isSlotInUse (channel, slotId))
            fillLegacyParams (channel, slotId);
    }

    // Set even when no phaser was found, as this property alone ends the step.
    channel.setProperty (EngineIds::v10, 1, nullptr);
}

} // namespace kolvaray
