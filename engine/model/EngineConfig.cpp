/*
 * Turns the ENGINE tree into a configuration of two scene records and compares two such
 * configurations by structure. buildEngineConfig fills both records through buildSceneRecord,
 * handing each the same scene of the previous configuration for the choice of the dominant
 * DISTORT. Within a record the channels, amounts and bands come first, because the closing queries
 * read the record itself. The comparison works on the records alone and touches no tree.
 */
#include "EngineConfig.h"

#include "DominantShaperChoice.h"
#include "SceneBands.h"
#include "SceneQueries.h"
#include "SceneValues.h"

namespace kolvaray
{
namespace
{
    constexpr double maxCoreAmount = 1.5;

    // An absent property gives the default and a number outside the range is limited, so a core
    // amount of 2 reads as 1.5.
    float readAmount (const juce::ValueTree& scene, const juce::Identifier& id, double defaultValue, double maxValue)
    {
        return static_cast<float> (juce::jlimit (0.0, maxValue, readSceneNumber (scene, id, defaultValue)));
    }

    bool sameChain (const ChannelRecord& a, const ChannelRecord& b) noexcept
    {
        // Equal slot counts are settled first, so the loop stays within the used slots of both
        // chains. Slots are compared by position, which makes a reordered chain a different one.
        if (a.on != b.on || a.slotCount != b.slotCount)
            return false;

        for (int i = 0; i < a.slotCount; ++i)
            if (slotSignature (a.slots[i]) != slotSignature (b.slots[i]))
                return false;

        return true;
    }

    bool sameSceneTopology (const SceneRecord& a, const SceneRecord& b) noexcept
    {
        if (a.multi != b.multi || a.bandCount != b.bandCount || !sameChain (a.master, b.master))
            return false;

        // A band that moves to another chain slot counts as a change even if its modules are the
        // same.
        for (int i = 0; i < a.bandCount; ++i)
            if (a.bands[i].chainSlot != b.bands[i].chainSlot || !sameChain (a.bands[i].channel, b.bands[i].channel))
                return false;

        return true;
    }
} // namespace

std::uint16_t slotSignature (const SlotRecord& slot) noexcept
{
    // Type 3, instance 2 gives 30 - 1 + 2 = 31, and 0x801F when bypassed, so toggling a bypass
    // alone changes the signature.
    const auto stage = static_cast<std::uint16_t> (slot.typeId * 10 - 1 + slot.instance);
    return static_cast<std::uint16_t> (slot.bypassed ? (stage | 0x8000u) : stage);
}

void buildSceneRecord (const juce::ValueTree& scene, SceneRecord& record, const SceneRecord* previous)
{
    static const juce::Identifier multiId ("multi"), masterId ("MASTER"), coreId ("core"), fizzId ("fizz"), elId ("el");

    record.multi = readSceneFlag (scene, multiId, false);

    const auto masterNode = normaliseChannelTree (scene.getChildWithName (masterId), false);
    record.master = readChannelRecord (masterNode, false);
    // The links are built from the node together with the channel record, so the record has to be
    // read first; the bands below keep the same order.
    buildParamLinks (masterNode, record.master, record.masterLinks);

    record.coreAmount = readAmount (scene, coreId, 1.0, maxCoreAmount);
    record.fizz = readAmount (scene, fizzId, 0.0, 1.0);

    for (const auto& core : kCoreTable)
        record.coreAmounts[core.position] = readAmount (scene, juce::Identifier (core.key), 1.0, maxCoreAmount);

    record.coreRevision = static_cast<float> (readSceneWholeNumber (scene, elId, 0));

    const auto bands = readSceneBands (scene);
    record.bandCount = static_cast<std::int32_t> (bands.size());
    // The loop only ever turns this flag on, so it has to start as false.
    record.anyBandSolo = false;

    for (size_t i = 0; i < bands.size(); ++i)
    {
        auto& band = record.bands[i];
        band.loHz = bands[i].loHz;
        band.hiHz = bands[i].hiHz;
        band.chainSlot = bands[i].chainSlot;
        band.channel = bands[i].channel;
        buildParamLinks (bands[i].channelNode, band.channel, band.links);
        record.anyBandSolo = record.anyBandSolo || band.channel.solo;
    }

    record.dominant = chooseDominantShaper (scene, previous);
    // This has to follow the assignment above, which replaces the whole dominant record.
    record.dominant.multiband = false;

    // Both queries take the record as their only input, so they stay behind the steps that fill
    // it.
    record.transparent = sceneIsTransparent (record);
    record.masterEndsInLimiter = masterChainEndsInLimiter (record);
}

EngineConfig::Ptr buildEngineConfig (const juce::ValueTree& engine, std::uint32_t generation,
                                     const EngineConfig* previous)
{
    static const juce::Identifier sceneIds[2] = {juce::Identifier ("SCENE_D"), juce::Identifier ("SCENE_E")};

    EngineConfig::Ptr config (new EngineConfig());
    config->generation = generation;

    // A scene missing from the tree arrives as an invalid node and still gets its record.
    for (int s = 0; s < 2; ++s)
        buildSceneRecord (engine.getChildWithName (sceneIds[s]), config->scenes[s],
                          previous != nullptr ? &previous->scenes[s] : nullptr);

    return config;
}

bool sameTopology (const EngineConfig& a, const EngineConfig& b) noexcept
{
    // Scenes are compared by index, so two different scenes that trade places count as a change.
    return sameSceneTopology (a.scenes[0], b.scenes[0]) && sameSceneTopology (a.scenes[1], b.scenes[1]);
}

} // namespace kolvaray
