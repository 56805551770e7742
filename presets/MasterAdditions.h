#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <utility>
#include <vector>

class KolvaRayProcessor;

namespace kolvaray::presets
{

// Modules appended to SCENE_E's MASTER chain for named factory presets, written in a small text form:
// parts separated by "|", tokens by ";", a module's first token its code letter, then key=value pairs,
// and "trim=<dB>" for a closing UTILITY gain.

struct ModuleSpec
{
    juce::String code;
    std::vector<std::pair<juce::String, float>> params;
};

struct MasterAddition
{
    juce::String preset;
    std::vector<ModuleSpec> modules;
};

std::vector<ModuleSpec> parseModuleList (const juce::String& text);

const std::vector<MasterAddition>& masterAdditions();

void appendMasterModules (KolvaRayProcessor& processor, const std::vector<ModuleSpec>& specs);

} // namespace kolvaray::presets
