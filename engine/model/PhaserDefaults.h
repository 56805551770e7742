#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

namespace kolvaray
{

// Phasers stored before the "v10" mark sounded with other defaults than today's; the step pins
// those older values on every PHASER slot that does not have them yet.

struct LegacyPhaserDefault
{
    const char* name;
    double value;
};

constexpr LegacyPhaserDefault legacyPhaserDefaults[] = {
    {"Stages", 1.0}, {"Rate", 0.4}, {"Freq", 800.0}, {"Depth", 0.6}, {"Fb", 0.4}, {"Mix", 0.5},
};

// PHASER instances the step looks at: 1 to 8.
constexpr int kLegacyPhaserInstances = 8;

bool lacksV10Mark (const juce::ValueTree& channel);

// In "order", or named by any property of the channel (a lone "p3Power" or "p3Rate_s" is enough).
bool isSlotInUse (const juce::ValueTree& channel, const juce::String& slotId);

// Writes the older defaults that the slot lacks; present values stay, whatever they are.
void fillLegacyParams (juce::ValueTree channel, const juce::String& slotId);

// The "v10" step, in place, without undo.
void applyV10PhaserDefaults (juce::ValueTree channel);

} // namespace kolvaray
