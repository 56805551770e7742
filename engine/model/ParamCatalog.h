#pragma once

#include "ModuleTypes.h"

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

namespace kolvaray
{

constexpr int kParamCatalogSize = 2 + kNumStageIds * kMaxParamsPerModule; // 14962

struct ParamCatalogEntry
{
    juce::String id;    // "d1Drive", "mix", "gain"; empty for a free place
    juce::String label; // "DISTORT DRIVE"; empty for a free place
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool logScale = false;
    bool followsEye = false;
    float startValue = 0.0f;
};

// Indexes below 0 give entry 0, at or above the size give the last entry. Thread-safe.
const ParamCatalogEntry& getParamCatalogEntry (int index);

// "mix" -> 0, "gain" -> 1, continuous module parameters -> 2 + stage id * 88 + number; else -1.
int catalogIndexForParam (const juce::String& id);

// Catalogue index of a module parameter by its place (no text involved).
constexpr int catalogIndexOf (int stageId, int paramNumber) noexcept
{
    return 2 + stageId * 88 + paramNumber;
}

struct EyeDefaults
{
    bool followsEye = false;
    float startValue = 0.0f;
};

// filterMode is the whole-number "Mode" of the FILTER slot; it matters only for FILTER parameters.
EyeDefaults eyeDefaultsFor (int index, int filterMode);
bool readFollowsEye (const juce::ValueTree& channel, int index, int filterMode);
float readParamStart (const juce::ValueTree& channel, int index, float fallback, int filterMode);
float readMacroRange (const juce::ValueTree& channel); // 1.0 or 2.0 ("mr2")

} // namespace kolvaray
