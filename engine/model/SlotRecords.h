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

// The row of the module parameter a property id names ("d1Drive", "e1eq3q"), or nullptr for any other id.
const ParamSpec* paramSpecOf (const juce::String& paramId);

// The one reading of a single slot value for views, so that they show what the audio path uses.
// A module parameter reads as readSlotRecord reads it into the record; any other property (a channel's
// mix or gain) as a finite number, the fallback when it is absent, void or not finite.
float readSlotParam (const juce::ValueTree& channel, const juce::String& paramId, float fallback);

// The same as a whole number (a choice, an index), bounded to the int range. Another property than a
// module parameter truncates toward zero.
int readSlotChoice (const juce::ValueTree& channel, const juce::String& paramId, int fallback);

// A module parameter as on or off (not 0); another property (a channel's "on" or "solo") as the channel
// record reads it, the fallback when absent.
bool readSlotFlag (const juce::ValueTree& channel, const juce::String& paramId, bool fallback);

// Whether a slot is on: its "Power" property, on when absent.
bool readSlotPower (const juce::ValueTree& channel, const juce::String& slotId);

// A stored number narrowed to float; absent, void, not finite or beyond float's range gives the default.
float readFiniteFloat (const juce::var& value, float defaultValue) noexcept;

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
