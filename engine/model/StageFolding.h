#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

namespace kolvaray
{

// The folding of the gate, transient, width and filter stages of the fixed-stage layout into
// the dynamics, utility and EQ stages. The result is still a fixed-stage channel, marked "v8".

// True when the channel is unmarked and still switches or lists one of the four folded stages.
bool hasLegacyStageFlags (const juce::ValueTree& channel);

// The folding step, in place, without undo; does nothing on a channel it need not touch.
void migrateLegacyDynamics (juce::ValueTree channel, bool isBand);

// The folding step on every MASTER and BAND of every scene of the tree.
void migrateEngineTree (juce::ValueTree engine);

// The three folds; each edits the stage list and the channel together.
void foldGateTransIntoDyn (juce::ValueTree channel, juce::StringArray& stages, bool dyOnBefore);
void foldWidthIntoUtility (juce::ValueTree channel, juce::StringArray& stages);
void foldFilterIntoEq (juce::ValueTree channel, juce::StringArray& stages);

// A stage may take over a folded one when it is not listed or is switched off.
bool isStageFree (const juce::ValueTree& channel, const juce::StringArray& stages, const juce::String& key,
                  const juce::Identifier& onProperty);

void moveStageTo (juce::StringArray& stages, const juce::String& key, int index);

// Copies a value (or the default when absent; a void default writes an empty value), then moves
// the eye companions and macro links along with it.
void copyLegacyParam (juce::ValueTree channel, const juce::String& oldKey, const juce::String& newKey,
                      const juce::var& defaultValue);
void moveParamCompanions (juce::ValueTree channel, const juce::String& oldKey, const juce::String& newKey);

// The older default chain of a new band.
void applyLegacyDefaultOrder (juce::ValueTree channel);

} // namespace kolvaray
