#include "presets/PresetRevisions.h"

// Not yet written: no revision is applied.

namespace kolvaray::presets
{

void clearMasterChains (KolvaRayProcessor&) {}
void applyPresetRevisions (KolvaRayProcessor&, const juce::String&) {}
void offsetSceneGain (juce::ValueTree, float) {}

const std::vector<SceneGainOffset>& sceneGainOffsets()
{
    static const std::vector<SceneGainOffset> table;
    return table;
}

void stampFormatMarks (KolvaRayProcessor&) {}
void stampChannelFormatMarks (juce::ValueTree) {}
void reviseTapeSlots (KolvaRayProcessor&, const juce::String&) {}
int markTapeSlots (juce::ValueTree)
{
    return 0;
}

const std::vector<TapeRevisionTrim>& tapeRevisionTrims()
{
    static const std::vector<TapeRevisionTrim> table;
    return table;
}

void reviseMacroDepths (KolvaRayProcessor&, const juce::String&) {}

const std::vector<MacroDepthRevision>& macroDepthRevisions()
{
    static const std::vector<MacroDepthRevision> table;
    return table;
}

} // namespace kolvaray::presets
