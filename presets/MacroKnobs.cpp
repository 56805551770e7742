#include "presets/MacroKnobs.h"

// Not yet written: no knob is made.

namespace kolvaray::presets
{

const std::vector<KnobTemplate>& knobTemplates()
{
    static const std::vector<KnobTemplate> table;
    return table;
}

const std::vector<MacroKnobAssignment>& macroKnobAssignments()
{
    static const std::vector<MacroKnobAssignment> table;
    return table;
}

void fillEmptyMacros (KolvaRayProcessor&, const juce::String&) {}

std::pair<int, int> applyKnobTemplate (KolvaRayProcessor&, const KnobTemplate&, float, int)
{
    return {0, 0};
}

int linkKnobInScene (juce::ValueTree, const std::vector<KnobTarget>&, const std::vector<EqPoint>&, float, int)
{
    return 0;
}

std::vector<juce::ValueTree> activeChannels (const juce::ValueTree&)
{
    return {};
}

int linkKnobTargets (const std::vector<juce::ValueTree>&, const std::vector<KnobTarget>&, float, int)
{
    return 0;
}

int linkEqPoint (juce::ValueTree, const EqPoint&, float, int)
{
    return 0;
}

juce::String firstSlotOfKind (const juce::ValueTree&, char)
{
    return {};
}

bool linkedToOtherMacro (const juce::ValueTree&, const juce::String&, int)
{
    return false;
}

} // namespace kolvaray::presets
