#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

namespace kolvaray
{

// Node types and property names of the ENGINE tree.
namespace EngineIds
{
    inline const juce::Identifier engine{"ENGINE"};
    inline const juce::Identifier sceneD{"SCENE_D"};
    inline const juce::Identifier sceneE{"SCENE_E"};
    inline const juce::Identifier master{"MASTER"};
    inline const juce::Identifier band{"BAND"};
    inline const juce::Identifier mod{"MOD"};
    inline const juce::Identifier macro{"MACRO"};

    inline const juce::Identifier v{"v"};
    inline const juce::Identifier edit{"edit"};
    inline const juce::Identifier macrosAlive{"macrosAlive"};
    inline const juce::Identifier splits{"splits"};

    inline const juce::Identifier multi{"multi"};
    inline const juce::Identifier core{"core"};
    inline const juce::Identifier fizz{"fizz"};
    inline const juce::Identifier el{"el"};
    inline const juce::Identifier cv{"cv"};

    inline const juce::Identifier slot{"slot"};
    inline const juce::Identifier lo{"lo"};
    inline const juce::Identifier hi{"hi"};
    inline const juce::Identifier on{"on"};
    inline const juce::Identifier solo{"solo"};
    inline const juce::Identifier mute{"mute"};
    inline const juce::Identifier mix{"mix"};
    inline const juce::Identifier gain{"gain"};
    inline const juce::Identifier order{"order"};
    inline const juce::Identifier v8{"v8"};
    inline const juce::Identifier v9{"v9"};
    inline const juce::Identifier v10{"v10"};
    inline const juce::Identifier v12{"v12"};
    inline const juce::Identifier mr2{"mr2"};
    inline const juce::Identifier v9dropped{"v9dropped"};

    inline const juce::Identifier id{"id"};
    inline const juce::Identifier m{"m"};
    inline const juce::Identifier amt{"amt"};
} // namespace EngineIds

// The ten core amounts of a scene; the first five belong to the DESTROY side.
constexpr const char* sceneCoreAmountKeys[10] = {
    "coreDrive",   "coreFuzz",    "coreFold", "coreOtt",      "coreGrunge",
    "coreConsole", "coreExciter", "coreAir",  "corePresence", "coreGlue",
};

constexpr int kMasterChannelSlot = 20;
constexpr int kUnversionedEngineLayout = 6;
constexpr int kNormalisedEngineLayout = 7;

// A number read from the tree as a whole number; absent or not finite gives the default.
int readWholeNumber (const juce::var& value, int defaultValue);

// Brings a stored tree to the current schema: both scenes with their MASTER, no top-level
// channels, "v" at least 7. A second run changes nothing.
void normaliseEngineTree (juce::ValueTree engine, double eyeValue, bool bandMode);

// 1 gives "SCENE_E", anything else "SCENE_D"; missing scene and MASTER are added.
juce::ValueTree ensureScene (juce::ValueTree engine, int index);

// New channels carry the current marks, so no upgrade step ever runs on them.
void initEmptyChannel (juce::ValueTree channel);
void initLimiterChannel (juce::ValueTree channel);

bool hasTopLevelChannels (const juce::ValueTree& engine);
void adoptTopLevelChannels (juce::ValueTree engine, double eyeValue, bool bandMode);

void markUnversionedEngine (juce::ValueTree engine);
void raiseEngineVersion (juce::ValueTree engine);

} // namespace kolvaray
