/*
 * Turns a scene's BAND children into a sorted list without overlaps, in two passes. The first
 * reads and clamps the edges, drops narrow bands and builds each channel record. The second walks
 * the candidates upwards and cuts each lower edge against the last stored band. Both test the
 * width, since the cut can leave a band too narrow.
 */
#include "SceneBands.h"

#include "ModuleTypes.h"
#include "SceneValues.h"

#include <algorithm>

namespace kolvaray
{
namespace
{
    const juce::Identifier& bandType()
    {
        static const juce::Identifier id ("BAND");
        return id;
    }

    // NaN passes so that a band with a NaN edge fails the width test.
    float clampEdge (double hz)
    {
        return static_cast<float> (hz < 20.0 ? 20.0 : (hz > 20000.0 ? 20000.0 : hz));
    }

    // Unlike readSceneNumber, this hands a stored NaN on, so the band drops out instead of taking
    // the default edge.
    double readEdge (const juce::ValueTree& band, const juce::Identifier& id, double defaultValue)
    {
        const auto* value = band.getPropertyPointer (id);
        return value == nullptr || value->isVoid() ? defaultValue : static_cast<double> (*value);
    }

    bool wideEnough (float loHz, float hiHz)
    {
        return static_cast<double> (hiHz) / static_cast<double> (loHz) >= kMinBandRatio;
    }
} // namespace

std::vector<SceneBand> readSceneBands (const juce::ValueTree& scene)
{
    static const juce::Identifier loId ("lo"), hiId ("hi"), slotId ("slot");

    std::vector<SceneBand> candidates;

    for (const auto& child : scene)
    {
        if (!child.hasType (bandType()) || !child.hasProperty (loId))
            continue;

        SceneBand band;
        band.loHz = clampEdge (readEdge (child, loId, 100.0));
        band.hiHz = clampEdge (readEdge (child, hiId, 1000.0));
        band.chainSlot = juce::jlimit (0, kMaxBandsPerScene - 1, readSceneWholeNumber (child, slotId, 0));

        if (!wideEnough (band.loHz, band.hiHz))
            continue;

        band.channelNode = normaliseChannelTree (child, true);
        band.channel = readChannelRecord (band.channelNode, true);
        candidates.push_back (std::move (band));
    }

    // The width test has already removed NaN edges, which would give the comparison no consistent
    // order.
    std::stable_sort (candidates.begin(), candidates.end(),
                      [] (const SceneBand& a, const SceneBand& b) { return a.loHz < b.loHz; });

    std::vector<SceneBand> stored;

    for (auto& band : candidates)
    {
        if (static_cast<int> (stored.size()) >= kMaxBandsPerScene)
            break;

        // After 100..1000, a band 500..2000 becomes 1000..2000; 500..1050 becomes 1000..1050, a
        // ratio of 1.05, and is dropped.
        if (!stored.empty())
            band.loHz = std::max (band.loHz, stored.back().hiHz);

        if (wideEnough (band.loHz, band.hiHz))
            stored.push_back (std::move (band));
    }

    return stored;
}

} // namespace kolvaray
