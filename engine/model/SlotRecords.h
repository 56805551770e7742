#pragma once

#include "ModuleTypes.h"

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
    bool channelV12 = false;
    bool slotV12 = false;
    bool slotV13 = false;
    bool slotV143 = false;
    bool slotV143b = false;
    bool slotV143c = false;
    float params[kMaxParamsPerModule] = {};

    int stageId() const noexcept { return typeId * 10 + instance - 1; }
};

// One channel: a MASTER or a BAND.
struct ChannelRecord
{
    bool isV12 = false;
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

SlotRecord readSlotRecord (const juce::ValueTree& channel, const juce::String& slotId);
ChannelRecord readChannelRecord (const juce::ValueTree& channel, bool isBand);
void initChannelRecord (ChannelRecord& record);
const SlotRecord* findSlotByStageId (const ChannelRecord& record, int stageId);
int countSlotsOfType (const ChannelRecord& record, int typeId);

// The node itself, or an upgraded deep copy when the node has an older layout.
juce::ValueTree normaliseChannelTree (const juce::ValueTree& channel, bool isBand);

} // namespace kolvaray
