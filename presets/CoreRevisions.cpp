#include "presets/CoreRevisions.h"

// Not yet written: no revision is applied.

namespace kolvaray::presets
{

const std::vector<CoreTemplate>& coreTemplates()
{
    static const std::vector<CoreTemplate> table;
    return table;
}

const std::vector<CoreRevision>& coreRevisions()
{
    static const std::vector<CoreRevision> table;
    return table;
}

bool eqInstanceTaken (const juce::ValueTree&, const juce::StringArray&, int)
{
    return false;
}

float reviseCores (KolvaRayProcessor&, const juce::String&)
{
    return 0.0f;
}

} // namespace kolvaray::presets
