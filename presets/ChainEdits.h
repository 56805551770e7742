#pragma once

#include <juce_core/juce_core.h>

namespace kolvaray::presets
{

// The entries of an "order" text that hold more than spaces, kept as written, so an append leaves the rest alone.
juce::StringArray nonEmptyEntries (const juce::String& order);

// True when the engine would already run ten modules of the list: its valid, distinct slot ids, at most ten.
bool chainIsFull (const juce::StringArray& slotIds);

} // namespace kolvaray::presets
