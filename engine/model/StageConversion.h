#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <vector>

namespace kolvaray
{

// The conversion of a fixed-stage channel (already folded) into a chain of modules, marked "v9".

struct V8StageInfo
{
    const char* key;
    const char* name;
    const char* onProperty;
    const char* label;
};

constexpr int kNumV8Stages = 10;

// The ten stages of the folded layout, in their fixed order.
constexpr V8StageInfo v8Stages[kNumV8Stages] = {
    {"util", "UTILITY", "utOn", "UTIL"},      {"eq", "EQ", "eqOn", "EQ"},
    {"eq2", "EQ 2", "e2On", "EQ 2"},          {"eq3", "EQ 3", "e3On", "EQ 3"},
    {"phaser", "PHASER", "phOn", "PHASER"},   {"distA", "DISTORT A", "dsOn", "DIST A"},
    {"distB", "DISTORT B", "dbOn", "DIST B"}, {"amp", "AMP", "amOn", "AMP"},
    {"dyn", "DYNAMICS", "dyOn", "DYN"},       {"util2", "UTILITY 2", "u2On", "UTIL 2"},
};

// At most this many modules of a converted chain stay in "order".
constexpr int kMaxConvertedChain = 8;

// An older property and the module parameter short name it becomes.
struct ParamRename
{
    juce::String oldKey;
    juce::String name;
};

using ParamMap = std::vector<ParamRename>;

struct ConvertedModule
{
    int typeId = 0;
    juce::String slotId; // empty until assigned
    ParamMap params;
};

struct UpgradeResult
{
    int count = 0;             // DISTORT and AMP modules that ended in the chain
    juce::StringArray dropped; // slot ids left out of the chain, in chain order
};

struct LegacyMapEntry
{
    int typeId;
    const ParamMap* map;
};

// The parameter maps; "which" picks the stage (0 "distA"/"util", 1 "distB"/"util2"),
// eqIndex the EQ stage (0 "eq", 1 "eq2", 2 "eq3"). Built once, read-only afterwards.
const ParamMap& distortLegacyMap (int which);
const ParamMap& ampLegacyMap();
const ParamMap& phaserLegacyMap();
const ParamMap& gateLegacyMap();
const ParamMap& compLegacyMap();
const ParamMap& ottLegacyMap();
const ParamMap& transientLegacyMap();
const ParamMap& clipLegacyMap();
const ParamMap& eqLegacyMap (int eqIndex);
const ParamMap& filterLegacyMap (int eqIndex);
const ParamMap& utilityLegacyMap (int which);
const ParamMap& widthLegacyMap (int which);

const std::vector<LegacyMapEntry>& allLegacyMaps();
const juce::StringArray& legacyStageFlagKeys();
const juce::StringArray& legacyKeys();

// Older knob names the preset vocabulary still accepts (those of continuous parameters).
const juce::StringArray& presetKnobKeys();

// True when the channel still describes stages that have not become modules.
bool isPreV9Channel (const juce::ValueTree& channel);

// The conversion step, in place, without undo.
UpgradeResult upgradeChannelTree (juce::ValueTree channel, bool isBand);

// Indexes into v8Stages of the switched-on stages, in chain order.
juce::Array<int> readV8StageList (const juce::ValueTree& channel, bool isBand);
bool isV8StageOn (const juce::ValueTree& channel, bool isBand, bool hasV9, int stageIndex);

std::vector<ConvertedModule> buildModulesFromStages (const juce::ValueTree& channel, const juce::Array<int>& stages);

// A knob carries information when it follows the eye, has a macro link or is off its default.
bool isParamUsed (const juce::ValueTree& channel, const juce::String& key, double defaultValue);

// Moves the older values to the modules' parameter ids and removes every older property.
// Modules without a slot id are not written.
void writeConvertedParams (juce::ValueTree channel, const std::vector<ConvertedModule>& modules,
                           const juce::StringArray& existing);

} // namespace kolvaray
