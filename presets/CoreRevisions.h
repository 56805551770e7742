#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <vector>

class KolvaRayProcessor;

namespace kolvaray::presets
{

// A new ENHANCE character for a named factory preset: five SCENE_E core amounts from a template and an
// EQ with the template's bands at the end of SCENE_E's MASTER chain.

struct CoreEqBand
{
    int band;
    float frequency;
    float gain;
    float q;
};

struct CoreTemplate
{
    const char* name;
    CoreEqBand bands[3];
    int bandCount;
    float console;
    float exciter;
    float air;
    float presence;
    float glue;
};

struct CoreRevision
{
    const char* preset;
    const char* templateName;
    float consoleCap;
    float offsetDb;
    float eqGainScale;
};

const std::vector<CoreTemplate>& coreTemplates();
const std::vector<CoreRevision>& coreRevisions();

// True when EQ instance n is in use on the MASTER: listed in the order or holding a band frequency.
bool eqInstanceTaken (const juce::ValueTree& master, const juce::StringArray& slotIds, int n);

// Applies the preset's row and returns its level correction in dB for SCENE_E; 0 when nothing was done.
float reviseCores (KolvaRayProcessor& processor, const juce::String& presetName);

} // namespace kolvaray::presets
