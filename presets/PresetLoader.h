#pragma once

#include <juce_core/juce_core.h>

class KolvaRayProcessor;

namespace kolvaray::presets
{

// What a preset load works on; keepGlobals keeps "levelMatch", "mix", "inGain" and "outGain".
struct PresetLoadTarget
{
    KolvaRayProcessor* processor = nullptr;
    bool keepGlobals = false;
};

// Loads the factory preset at its place in the table (from 0); returns the build's messages, empty on
// success, or the single message "no such preset". Message thread; no undo manager.
juce::StringArray loadFactoryPreset (PresetLoadTarget& target, int place);

void resetForPreset (PresetLoadTarget& target, bool keepGlobals);
bool isGlobalParameter (const juce::String& parameterId);

// "oversample", "outCeiling" and "outCeilingOn": no preset load changes them.
bool isKeptThroughPresets (const juce::String& parameterId);

void storePresetName (PresetLoadTarget& target, const juce::String& name);

// The place of the first row with that name, or -1.
int findFactoryPreset (const juce::String& name);

} // namespace kolvaray::presets
