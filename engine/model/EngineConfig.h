#pragma once

#include "SceneRecord.h"

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <cstdint>

namespace kolvaray
{

// Immutable snapshot of the ENGINE tree that the audio thread renders. Built on the message
// thread; only latencySamples is written once more, by the engine sync, before publication.
// Released on the message thread.
class EngineConfig : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<EngineConfig>;

    std::uint32_t generation = 0;
    SceneRecord scenes[2]; // 0: SCENE_D (DESTROY side), 1: SCENE_E (ENHANCE side)
    std::int32_t latencySamples = 0;
};

// Never fails: absent nodes and properties read as defaults. previous only serves the
// dominant DISTORT's hysteresis and may be null.
EngineConfig::Ptr buildEngineConfig (const juce::ValueTree& engine, std::uint32_t generation,
                                     const EngineConfig* previous);

// Fills a record in its constructed state from a scene node.
void buildSceneRecord (const juce::ValueTree& scene, SceneRecord& record, const SceneRecord* previous);

// The same channels, chains and bypass states in both scenes; parameter values, links, band
// edges, cores and the dominant DISTORT do not count. Safe on the audio thread.
bool sameTopology (const EngineConfig& a, const EngineConfig& b) noexcept;

// Stage id with bit 15 set for a bypassed slot.
std::uint16_t slotSignature (const SlotRecord& slot) noexcept;

} // namespace kolvaray
