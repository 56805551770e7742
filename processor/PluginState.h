#pragma once

// The plug-in state: the saved block, its restore with the upgrade of older layouts, and the upgrade
// path that preset loads share with it.
//
// What the processor calls, and where:
// - Constructor, right after `parameters` and `undoManager`:
//       undoSession (parameters, undoManager), then abSlots (&undoSession);
//       undoSession.setSwitchFadeRequest ([this] { requestedSwitchGeneration = generation + 1; });
//   so that undo and redo of a "Load preset" step fade like the load itself.
// - getStateInformation (destData): pushMultiToEngine() on its own (the parameter it writes reaches the
//   host once the processor's lock is released), then, under the lock,
//       kolvaray::saveState (parameters, abSlots, hooks, destData);
//   with hooks = stateHooks() whose pushMultiToEngine is left empty.
// - setStateInformation (data, size):
//       kolvaray::restoreState (undoSession, abSlots, stateHooks(), data, size);
// - applyEngineStateToParameters (flag), also used by the preset loader and the preset bar:
//       return kolvaray::applyEngineStateToParameters (parameters, getEngineTree(), flag);
// - Edits: widgets call kolvaray::undo::undoManagerForEdit (tree) right before each tree edit; the
//   preset bar wraps a preset load in undoSession.performSnapshotEdit (load).
// stateHooks() wires the processor's own members, all on the message thread:
//       h.pushMultiToEngine = [this] { pushMultiToEngine(); };
//       h.getEngineTree = [this] { return getEngineTree(); };
//       h.requestSwitchFade = [this] { requestedSwitchGeneration = generation + 1; };
//       h.keepListening = [this] { parameters.state.addListener (this); }; // a second add is ignored
//       h.syncEngine = [this] (bool pushMulti) { syncEngine (pushMulti); };
//       h.constructed = &constructed;

#include "ABStore.h"
#include "UndoSession.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace kolvaray
{

struct StateHooks
{
    // Save, first step: bring the "multi" parameter and the edited scene's "multi" into agreement.
    std::function<void()> pushMultiToEngine;

    // The ENGINE child of the state, created when missing and normalised.
    std::function<juce::ValueTree()> getEngineTree;

    // Restore: make the audio thread fade out and wait for the configuration the final sync builds
    // (requestedSwitchGeneration = generation + 1).
    std::function<void()> requestSwitchFade;

    // Restore, after the state was replaced: the processor is still a listener of the state tree.
    std::function<void()> keepListening;

    // Restore: syncEngine (pushMulti).
    std::function<void (bool pushMulti)> syncEngine;

    // The processor's `constructed` flag, cleared for the span of a restore.
    bool* constructed = nullptr;
};

// The state as JUCE's binary wrapping of the parameter state's XML, with the A/B store as its "AB" child.
void saveState (juce::AudioProcessorValueTreeState& parameters, const AbSlots& abSlots, const StateHooks& hooks,
                juce::MemoryBlock& destData);

// Restores a block written by saveState or by an older version; a block it cannot read changes nothing.
void restoreState (undo::Session& session, AbSlots& abSlots, const StateHooks& hooks, const void* data,
                   int sizeInBytes);

// The tree inside a saved block, read by readXmlTree; invalid when the block is too short, has the wrong mark,
// announces no text or holds text the reader refuses. A length beyond the block reads only the bytes present.
juce::ValueTree unwrapStateBlock (const void* data, int sizeInBytes);

// Replaces NaN and infinite "value"s of the loaded tree's "PARAM" children by their parameter's default.
void readParamChildren (juce::AudioProcessorValueTreeState& parameters, juce::ValueTree loaded);

// The channel upgrades of the ENGINE tree; returns the DISTORT and AMP modules the legacy upgrade placed.
int restoreChainState (juce::ValueTree engine);

// Upgrades the chains, forces "msMode" to M/S and, when allowed and something was upgraded, switches
// "levelMatch" on. Returns the upgrade's count.
int applyEngineStateToParameters (juce::AudioProcessorValueTreeState& parameters, juce::ValueTree engine,
                                  bool mayEnableLevelMatch);

// Sets a host parameter to a plain value, snapped to its range; nothing for an unknown id.
void setParameterPlainValue (juce::AudioProcessorValueTreeState& parameters, const juce::String& parameterId,
                             float plainValue);

} // namespace kolvaray
