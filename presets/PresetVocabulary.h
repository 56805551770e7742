#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <initializer_list>

class KolvaRayProcessor;

namespace kolvaray::presets
{

// What a factory build function receives: the problems met so far and the processor it writes.
// Nothing in the vocabulary stops a build; each problem becomes one message and building goes on.
struct PresetBuild
{
    juce::StringArray messages;
    KolvaRayProcessor* processor = nullptr;
};

// A handle on one node of the ENGINE tree: a scene (SCENE_D / SCENE_E) or a channel (MASTER / BAND).
// eqInstance picks the fixed EQ stage the older EQ and filter setters address (0 "eqOn", 1 "e2On",
// 2 "e3On"); every handle the vocabulary makes has 0.
struct NodeRef
{
    // A handle: writing through a const handle still writes the node it points to.
    mutable juce::ValueTree tree;
    juce::StringArray* messages = nullptr;
    int eqInstance = 0;
};

// One module parameter write: short name ("Drive") and value, stored as a double.
struct SlotValue
{
    const char* name;
    float value;
};

using SlotValues = std::initializer_list<SlotValue>;

// Build level.

// Sets a host parameter in its own units, snapped to its range and interval, with host notification.
void setParam (PresetBuild& build, const juce::String& id, float value);

// ENGINE "m<n>Name" = name.
void setMacroName (PresetBuild& build, int macro, const juce::String& name);

NodeRef sceneD (PresetBuild& build);
NodeRef sceneE (PresetBuild& build);

// Scene level.

// The scene's MASTER channel, looked up and never created.
NodeRef masterOf (const NodeRef& scene);

// A new band in the older fixed-stage layout (default stage order "util,eq,distA,amp,dyn,util2").
NodeRef addBand (const NodeRef& scene, float lo, float hi);

// A new band in the current channel format (empty chain, current marks).
NodeRef addModernBand (const NodeRef& scene, float lo, float hi);

// A current-format band from 20 Hz to hi with an empty "order" and the channel gain in dB.
NodeRef addGainBand (const NodeRef& scene, float hi, float gainDb);

void setMulti (const NodeRef& scene);
void setCore (const NodeRef& scene, float amount); // clamped to 0..1.5
void setFizz (const NodeRef& scene, float amount); // clamped to 0..1
void setCoreAmount (const NodeRef& scene, const juce::String& key, float amount);

// A LIMITER "l1" at the end of the scene's MASTER chain with the ceiling in dB (clamped to -12..0).
void addMasterLimiter (const NodeRef& scene, float ceilingDb);

// Channel level; each returns the handle it was given.

// A plain property write: the var's own type is stored (pass 8.0 for a double, 1 for an int).
NodeRef setProp (const NodeRef& channel, const juce::Identifier& name, const juce::var& value);

// "order" = the text, as written.
NodeRef withOrder (const NodeRef& channel, const juce::String& order);

// slot id + short name = value (double) for each pair, in order.
NodeRef setSlot (const NodeRef& channel, const juce::String& slotId, SlotValues values);

// A PHASER that stands still: Mode 1, the stage-count index, Freq, Depth 0, Fb 0, Mix 1, Mix not
// following the eye.
NodeRef setStaticPhaser (const NodeRef& channel, const juce::String& slotId, float frequency, int stages);

// knob + "_s" = value (the value at the clean point).
NodeRef setStartValue (const NodeRef& channel, const juce::String& knob, float value);

// knob + "_f" = follows.
NodeRef setFollowsEye (const NodeRef& channel, const juce::String& knob, bool follows);

// Replaces or adds the channel's link of that macro (1..8) to the knob; the amount is clamped to -1..1.
NodeRef addMacroLink (const NodeRef& channel, int macro, const juce::String& knob, float amount);

// True for a knob the vocabulary may link or start: an older knob name the migration maps, or a
// continuous module parameter; otherwise a message and false.
bool checkKnob (const NodeRef& channel, const juce::String& knob);

// The raw link writer shared with the revisions: removes every MOD of the same macro and id, then
// appends one with the amount clamped to -1..1. No knob check.
void appendMacroLink (juce::ValueTree channel, const juce::String& id, float amount, int macro);

// Older fixed-stage setters: they write the stage properties the upgrade turns into modules.

NodeRef legacyEqBand (const NodeRef& channel, int band, float frequency, float gain, float q);
NodeRef legacyFilter (const NodeRef& channel, const juce::String& mode, int slope, float frequency, float reso,
                      float drive, float env, float mix);
NodeRef legacyDistA (const NodeRef& channel, const juce::String& algorithm, float drive, float mix, float character,
                     float tone, float bias, float out);
NodeRef legacyDistB (const NodeRef& channel, const juce::String& algorithm, float drive, float mix, float character,
                     float tone, float bias, float out);
NodeRef legacyPhaser (const NodeRef& channel, const juce::String& mode, int stages, float rate, float frequency,
                      float depth, float feedback, float mix);
NodeRef legacyAmp (const NodeRef& channel, const juce::String& cabinet, float gain, float bass, float mid, float treble,
                   float mix, float out);
NodeRef legacyAmpModel (const NodeRef& channel, const juce::String& model, float character);
NodeRef legacyDynamics (const NodeRef& channel, const juce::String& mode, float threshold, float ratio, float depth,
                        float mix, float attack, float release, float makeup, bool clip);
NodeRef legacyOrder (const NodeRef& channel, const juce::StringArray& stageKeys);

// Name lookups.

// Ignoring case; "TRIANGLE FOLD" gives 15; -1 when unknown.
int distAlgorithmByName (const juce::String& name);
// Ignoring case; -1 when unknown.
int cabinetByName (const juce::String& name);
// Ignoring case, the last equal name; -1 when unknown.
int ampModelByName (const juce::String& name);

// Exact spelling, for slot parameters written by value: algorithm ("TRIANGLE FOLD" 15, else -1),
// cabinet (-1 when unknown), amp model (0 when unknown).
float algorithmValue (const juce::String& name);
float cabinetValue (const juce::String& name);
float ampModelValue (const juce::String& name);

// Every AMP slot in every "order" of the tree and its descendants gets "<slot>CabOld" = 1.
void markFactoryCabinets (juce::ValueTree tree);

} // namespace kolvaray::presets
