#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <utility>
#include <vector>

class KolvaRayProcessor;

namespace kolvaray::presets
{

// Ready-made macro knobs for factory presets whose macro the build function left unnamed, and the
// placement of their links in a scene's channels.

struct KnobTarget
{
    char scope; // 'A' every active channel, 'L' the lowest band, 'H' the highest band
    char kind;  // a module kind's code letter, or '*' for the channel itself
    const char* parameter;
    float amount;
};

struct EqPoint
{
    float frequency;
    float q;
    float amount;
};

struct KnobTemplate
{
    const char* name;
    std::vector<KnobTarget> destroyTargets;
    std::vector<KnobTarget> enhanceTargets;
    std::vector<EqPoint> eqPoints;
};

struct MacroKnobAssignment
{
    const char* preset;
    const char* knob;
    float amount;
    int macro;
};

const std::vector<KnobTemplate>& knobTemplates();
const std::vector<MacroKnobAssignment>& macroKnobAssignments();

void fillEmptyMacros (KolvaRayProcessor& processor, const juce::String& presetName);

// The links made in SCENE_D and in SCENE_E.
std::pair<int, int> applyKnobTemplate (KolvaRayProcessor& processor, const KnobTemplate& knob, float amount, int macro);

int linkKnobInScene (juce::ValueTree scene, const std::vector<KnobTarget>& targets, const std::vector<EqPoint>& points,
                     float amount, int macro);
std::vector<juce::ValueTree> activeChannels (const juce::ValueTree& scene);
int linkKnobTargets (const std::vector<juce::ValueTree>& channels, const std::vector<KnobTarget>& targets, float amount,
                     int macro);
int linkEqPoint (juce::ValueTree channel, const EqPoint& point, float amount, int macro);
juce::String firstSlotOfKind (const juce::ValueTree& channel, char codeLetter);
bool linkedToOtherMacro (const juce::ValueTree& channel, const juce::String& id, int macro);

} // namespace kolvaray::presets
