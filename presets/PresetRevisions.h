#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <vector>

class KolvaRayProcessor;

namespace kolvaray::presets
{

// The revisions a factory load applies by the preset's name, and the small ones that need no table of
// their own.

struct SceneGainOffset
{
    const char* preset;
    float destroyDb;
    float enhanceDb;
};

struct TapeRevisionTrim
{
    const char* preset;
    float destroyDb;
    float enhanceDb;
};

struct MacroDepthRevision
{
    const char* preset;
    int macro;
    int destroyScene; // nonzero SCENE_D, zero SCENE_E
    float factor;
};

// Before the build function: both MASTER chains empty, "v9" = 1.
void clearMasterChains (KolvaRayProcessor& processor);

// After the build and the upgrade: "el", cores, master additions, scene offsets, default macro knobs.
void applyPresetRevisions (KolvaRayProcessor& processor, const juce::String& presetName);

// Adds dB to the scene's active channels (bands when "multi", else MASTER), clamped to -24..24 each time.
void offsetSceneGain (juce::ValueTree scene, float db);

const std::vector<SceneGainOffset>& sceneGainOffsets();

// "mr2" on every channel, "V12" and "V13" on every slot of their chains.
void stampFormatMarks (KolvaRayProcessor& processor);
void stampChannelFormatMarks (juce::ValueTree channel);

// Tape DISTORT marks and per-scene trims for the named presets.
void reviseTapeSlots (KolvaRayProcessor& processor, const juce::String& presetName);
int markTapeSlots (juce::ValueTree channel);
const std::vector<TapeRevisionTrim>& tapeRevisionTrims();

// Scales the depths of chosen macros in a chosen scene.
void reviseMacroDepths (KolvaRayProcessor& processor, const juce::String& presetName);
const std::vector<MacroDepthRevision>& macroDepthRevisions();

} // namespace kolvaray::presets
