#include "presets/MasterAdditions.h"

// Not yet written: nothing is appended.

namespace kolvaray::presets
{

std::vector<ModuleSpec> parseModuleList (const juce::String&)
{
    return {};
}

const std::vector<MasterAddition>& masterAdditions()
{
    static const std::vector<MasterAddition> table;
    return table;
}

void appendMasterModules (KolvaRayProcessor&, const std::vector<ModuleSpec>&) {}

} // namespace kolvaray::presets
