/*
 * Reads scene and band properties through a pointer, so that an absent property and a stored void
 * both give the caller's default before any conversion is tried.
 */
#include "SceneValues.h"

#include <cmath>
#include <limits>

namespace kolvaray
{

double readSceneNumber (const juce::ValueTree& node, const juce::Identifier& id, double defaultValue)
{
    const auto* value = node.getPropertyPointer (id);

    if (value == nullptr || value->isVoid())
        return defaultValue;

    const auto number = static_cast<double> (*value);
    return std::isfinite (number) ? number : defaultValue;
}

int readSceneWholeNumber (const juce::ValueTree& node, const juce::Identifier& id, int defaultValue)
{
    const auto* value = node.getPropertyPointer (id);

    if (value == nullptr || value->isVoid())
        return defaultValue;

    // A double cast straight to int is undefined for NaN and for values beyond the int range.
    const auto number = static_cast<double> (*value);

    if (!std::isfinite (number))
        return defaultValue;

    constexpr auto lowest = static_cast<double> (std::numeric_limits<int>::min());
    constexpr auto highest = static_cast<double> (std::numeric_limits<int>::max());
    // Both int limits are exact as doubles, so the bounded value fits the cast: 3e9 gives
    // 2147483647 and -2.7 gives -2.
    return static_cast<int> (std::trunc (juce::jlimit (lowest, highest, number)));
}

bool readSceneFlag (const juce::ValueTree& node, const juce::Identifier& id, bool defaultValue)
{
    const auto* value = node.getPropertyPointer (id);

    if (value == nullptr || value->isVoid())
        return defaultValue;

    // A NaN differs from zero and would convert to true, so a stored double is checked before the
    // bool conversion.
    if (value->isDouble() && !std::isfinite (static_cast<double> (*value)))
        return defaultValue;

    return static_cast<bool> (*value);
}

} // namespace kolvaray
