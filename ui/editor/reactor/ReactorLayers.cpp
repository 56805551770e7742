#include "ui/editor/reactor/ReactorLayers.h"

#include "ui/editor/reactor/ReactorShape.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kolvaray::ui
{

namespace
{
    juce::uint64 bitsOf (float value) noexcept
    {
        juce::uint32 bits;
        std::memcpy (&bits, &value, sizeof bits);
        return bits;
    }

    // A value in whole steps; the steps below move no point of the shape by more than a 250th of a pixel.
    juce::uint64 steps (float value, float step) noexcept
    {
        return (juce::uint64) std::llround ((double) value / (double) step);
    }
} // namespace

juce::uint64 mixKey (juce::uint64 key, juce::uint64 value) noexcept
{
    // splitmix64's finaliser over the running key.
    auto z = key ^ (value + 0x9E3779B97F4A7C15ull + (key << 6) + (key >> 2));
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

juce::uint64 shapeKey (const ReactorMotion& m, float width, float height, juce::Point<float> deviceScale)
{
    auto key = mixKey (0, steps (m.shownEye, 1.0e-5f));
    key = mixKey (key, steps (m.blink, 1.0e-5f));
    key = mixKey (key, steps (m.kickOffset, 1.0f / 1024.0f));
    // The shake's phase, only while there is one (below 70 % DESTROY).
    key = mixKey (key, m.shownEye < -0.7f ? (juce::uint64) shakeStep (m.clock) + 1 : 0);
    key = mixKey (key, bitsOf (width) << 32 | bitsOf (height));
    return mixKey (key, bitsOf (deviceScale.x) << 32 | bitsOf (deviceScale.y));
}

ShapeLayers& ShapeLayerBank::follow (juce::uint64 key, bool expectedToReturn) noexcept
{
    ++frame;
    const auto seenLately =
        std::find (recentKeys.begin(), recentKeys.begin() + numRecent, key) != recentKeys.begin() + numRecent;

    recentKeys[(size_t) nextRecent] = key;
    nextRecent = (nextRecent + 1) % historyFrames;
    numRecent = std::min (numRecent + 1, historyFrames);

    auto held =
        std::find_if (sets.begin(), sets.end(), [key] (const ShapeLayers& s) { return s.holds && s.key == key; });

    if (held == sets.end() && (seenLately || expectedToReturn))
    {
        // The shape came back: the set drawn from longest ago takes it (its caches render it on first use).
        held = std::min_element (sets.begin(), sets.end(),
                                 [] (const ShapeLayers& a, const ShapeLayers& b) { return a.lastUsed < b.lastUsed; });
        held->key = key;
        held->holds = true;
    }

    for (auto& s : sets)
        s.steady = false;

    if (held == sets.end())
        return sets[(size_t) currentSet];

    held->steady = true;
    held->lastUsed = frame;
    currentSet = (int) (held - sets.begin());
    return *held;
}

} // namespace kolvaray::ui
