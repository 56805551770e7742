#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

namespace kolvaray
{

// Stage id: type id * 10 + instance - 1 (0..169).
constexpr int stageIdOf (int typeId, int instance) noexcept { return typeId * 10 + instance - 1; }
constexpr int typeOfStage (int stageId) noexcept { return stageId / 10; }
constexpr int instanceOfStage (int stageId) noexcept { return stageId % 10 + 1; }

// Code letter + decimal instance; an unknown type gives '?'.
juce::String makeSlotId (int typeId, int instance);

// Parses "d1Drive", "d10", "u10Gain"... The remaining text is the parameter's short name
// (empty for a bare slot id).
bool parseParamId (const juce::String& id, int& typeId, int& instance, juce::String* name = nullptr);

// The slot id at the start of a parameter id, or empty text.
juce::String slotIdOfParam (const juce::String& paramId);

// At most 10 distinct slot ids from an "order" text.
juce::StringArray parseOrder (const juce::String& order);

// Companion properties: start value ("_s") and follows-eye flag ("_f").
juce::Identifier startValueId (const juce::String& paramId);
juce::Identifier followsEyeId (const juce::String& paramId);

// "eq" + band + "DynOn" / "DynThr" / "DynRange" / "DynAtk" / "DynRel" (field clamped to 0..4).
juce::String eqDynParamName (int band, int field);

// Older EQ names: prefix ("", "e2", "e3") + "eq" + band + field letter; "eqMode", "e2Mode", "e3Mode".
juce::String legacyEqParamId (int eqIndex, int band, const juce::String& fieldLetter);
juce::String legacyEqModeId (int eqIndex);

// The older fixed-stage keys of a channel in chain order.
juce::StringArray legacyStageList (const juce::ValueTree& channel, bool distADefaultOn);

} // namespace kolvaray
