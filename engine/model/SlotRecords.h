#pragma once

#include "ModuleTypes.h"
#include "SlotBehaviour.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cstdint>

namespace kolvaray
{

// One module slot, read from a channel node on the message thread.
struct SlotRecord
{
    std::uint8_t typeId = 0; // 0: the slot id did not parse
    std::uint8_t instance = 0;
    bool bypassed = false;
    SlotBehaviour behaviour;
    float params[kMaxParamsPerModule] = {};

    int stageId() const noexcept { return typeId * 10 + instance - 1; }
};

// One channel: a MASTER or a BAND.
struct ChannelRecord
{
    // As a scene's MASTER: the render's safety clips take out their slow offset and bound the result,
    // and the render's ceiling guard runs.
    bool safetyClipCorrection = false;
    bool ceilingGuard = false;
    bool on = true;
    bool solo = false;
    bool mute = false;
    float mix = 1.0f;
    float gainDb = 0.0f;
    SlotRecord slots[kMaxModulesPerChannel] = {};
    std::int32_t slotCount = 0;
};

// One module parameter by the read rule: absent, void or not finite gives the default; toggles
// read 1 or 0, choices round to the nearest whole number (halves to even); clamped only where
// the parameter clamps on read.
float readModuleParam (const juce::ValueTree& channel, const juce::String& paramId, const ParamSpec& spec);

// The version marks a slot's behaviour is read from: its channel's "v12" and the slot's own.
struct SlotMarks
{
    bool channelV12 = false;
    bool slotV12 = false;
    bool slotV13 = false;
    bool slotV143 = false;
    bool slotV143b = false;
    bool slotV143c = false;
};

// The marks of a slot made now, in a channel made now.
constexpr SlotMarks newestSlotMarks{true, true, true, true, true, true};

SlotBehaviour slotBehaviourFor (const SlotMarks& marks) noexcept;

// The slot alone: its own marks, with the channel's "v12" taken as absent.
SlotRecord readSlotRecord (const juce::ValueTree& channel, const juce::String& slotId);

// The slot as readChannelRecord holds it: its own marks and the channel's "v12".
SlotRecord readSlotRecordInChannel (const juce::ValueTree& channel, const juce::String& slotId);

ChannelRecord readChannelRecord (const juce::ValueTree& channel, bool isBand);
void initChannelRecord (ChannelRecord& record);
const SlotRecord* findSlotByStageId (const ChannelRecord& record, int stageId);
int countSlotsOfType (const ChannelRecord& record, int typeId);

// The node itself, or an upgraded deep copy when the node has an older layout.
juce::ValueTree normaliseChannelTree (const juce::ValueTree& channel, bool isBand);

} // namespace kolvaray
