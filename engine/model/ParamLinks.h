#pragma once

#include "SlotRecords.h"

#include <juce_data_structures/juce_data_structures.h>

#include <cstdint>

namespace kolvaray
{

// One parameter that moves with the eye or a macro.
struct ParamLink
{
    std::uint16_t catalogIndex = 0;
    std::uint8_t slotPosition = 255; // 255: the channel's own "mix" or "gain"
    std::uint8_t paramNumber = 0;
    bool followsEye = false;
    bool logScale = false;
    float startValue = 0.0f;
    float endValue = 0.0f;
    float minValue = 0.0f;
    float maxValue = 1.0f;
    float macroDepth[kNumMacros] = {};
    float macroRange = 1.0f;
};

// Room for every parameter a channel can hold, so the list can never be full.
struct ParamLinkList
{
    std::int32_t count = 0;
    ParamLink links[kMaxLinksPerChannel];
};

void buildParamLinks (const juce::ValueTree& channel, const ChannelRecord& record, ParamLinkList& list);
float evaluateParamLink (const ParamLink& link, float eyeDepth, const float* macroValues) noexcept;
void applyParamLinks (ChannelRecord& record, const ParamLinkList& list, float eyeDepth, const float* macroValues) noexcept;

} // namespace kolvaray
