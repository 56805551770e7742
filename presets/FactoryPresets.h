#pragma once

#include "presets/PresetVocabulary.h"

#include <vector>

namespace kolvaray::presets
{

using PresetBuildFunction = void (*) (PresetBuild&);

// One row of the factory table. A preset's place in the table is its identity for loading.
struct FactoryPreset
{
    juce::String category;
    juce::String name;
    juce::String description;
    PresetBuildFunction build = nullptr;
};

using FactoryTable = std::vector<FactoryPreset>;

// The 104 factory presets in table order, built once on first use and never changed.
const FactoryTable& getFactoryPresets();

// Fills the table; called only by getFactoryPresets.
FactoryTable buildFactoryPresets();

// The ten "Bass Design" rows appended to the table it is given.
FactoryTable appendBassDesignPresets (FactoryTable table);

void buildCleanPreset (PresetBuild& build);

} // namespace kolvaray::presets
