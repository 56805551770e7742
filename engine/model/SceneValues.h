#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace kolvaray
{

// Readers of scene and band properties. An absent or void property, and a number that is
// not finite, reads as the default.
double readSceneNumber (const juce::ValueTree& node, const juce::Identifier& id, double defaultValue);

// Truncated toward zero and bounded to the int range.
int readSceneWholeNumber (const juce::ValueTree& node, const juce::Identifier& id, int defaultValue);

bool readSceneFlag (const juce::ValueTree& node, const juce::Identifier& id, bool defaultValue);

} // namespace kolvaray
