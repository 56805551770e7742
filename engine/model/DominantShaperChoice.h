#pragma once

#include "SceneRecord.h"

#include <juce_data_structures/juce_data_structures.h>

namespace kolvaray
{

// Scenes whose "cv" is this render with the current voicing.
constexpr int kCurrentVoicingMark = 7;

// A new dominant slot takes over in a multiband scene only when it drives this much harder.
constexpr float kDominantHysteresisDb = 1.0f;

// Picks the scene's dominant DISTORT (the active slot of a direct-voice algorithm, else the one
// driven hardest). previous is the same scene's record of the previous configuration, or null.
DominantShaperRecord chooseDominantShaper (const juce::ValueTree& scene, const SceneRecord* previous);

} // namespace kolvaray
