#pragma once

#include "SlotRecords.h"

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

namespace kolvaray
{

// Narrower bands than this upper / lower edge ratio are dropped.
constexpr double kMinBandRatio = 1.1088;

// One band of a scene as the configuration keeps it, before its links are built.
struct SceneBand
{
    float loHz = 100.0f;
    float hiHz = 1000.0f;
    int chainSlot = 0;
    juce::ValueTree channelNode; // normalised: the node itself or an upgraded copy
    ChannelRecord channel;
};

// The scene's usable bands: "BAND" children with a "lo", edges clamped to 20..20000 Hz, too
// narrow ones dropped, sorted by their lower edge (ties keep tree order), overlaps repaired by
// raising each lower edge to the previous band's upper edge, and at most 20 kept.
std::vector<SceneBand> readSceneBands (const juce::ValueTree& scene);

} // namespace kolvaray
