#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

// The edits of a channel's chain: add, remove, move and reset a component. Every view that changes a chain
// calls these; none keeps a chain of its own. They work on a MASTER or BAND channel tree, on the message
// thread, and record their edits through undo::undoManagerForEdit, one operation one undo step.
namespace kolvaray::eng
{

// One fresh value a newly added or reset component starts from.
struct InsertDefault
{
    int kind;
    const char* suffix; // parameter short name, as in "Drive"
    float value;
};

// The fresh values of every kind, in table order; kinds and parameters not listed start at their spec default.
const std::vector<InsertDefault>& insertDefaults();

// Writes the fresh values of the slot's kind through the given undo manager (null: unrecorded); an id that
// does not parse writes nothing.
void applyInsertDefaults (juce::ValueTree channel, const juce::String& id, juce::UndoManager* undoManager);

// Brings a channel still in the fixed-stage layout to the chain layout, in place and without undo.
void convertLegacyChannel (juce::ValueTree channel, bool isBand);

// The chain as the engine plays it: at most 10 slot ids, in order.
juce::StringArray chainSlotIds (const juce::ValueTree& channel, bool isBand);

// Stores the ids as "order", undoably.
void writeChainOrder (juce::ValueTree channel, const juce::StringArray& ids);

// Appends a fresh component of the kind (1..16) and returns its slot id, or empty text when the chain holds
// 10 components, all ten instances of the kind are in use, or the kind is unknown.
juce::String addComponent (juce::ValueTree channel, bool isBand, int kind);

// Takes the component out of "order"; its settings and links stay in the tree until its id is added again.
void removeComponent (juce::ValueTree channel, bool isBand, const juce::String& id);

// Moves the component to a gap of the chain as it was before the move: 0 before the first component, the
// count (or more) after the last. An id not in the chain writes nothing.
void moveComponent (juce::ValueTree channel, bool isBand, const juce::String& id, int index);

// Removes the slot's properties (parameters, eye companions, "Power") and its macro links, keeping its
// version marks, then writes its fresh values.
void resetComponent (juce::ValueTree channel, const juce::String& id);

// Whether a property name belongs to the slot and is not one of its version marks: "d1Drive" is d1's,
// "d10Drive" is not.
bool isSlotProperty (const juce::String& id, const juce::String& name);

// "DISTORT", "DISTORT 2", "EQ 10".
juce::String slotLabel (int kind, int instance);

// The label of a slot id, or the id itself when it does not parse.
juce::String slotDisplayName (const juce::String& id);

// The slot's on/off property: a bool, absent meaning on.
juce::Identifier powerId (const juce::String& slotPrefix);

// The version marks a new component gets, each as the integer 1.
const juce::StringArray& slotVersionMarkSuffixes();

} // namespace kolvaray::eng
