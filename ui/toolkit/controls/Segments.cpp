/*
 * Shows and edits one choice directly in a slot's tree, with no copy of the selection. A click
 * writes the segment's index with the undo manager found for that tree, and the next paint reads
 * it back through getIndex. Clicks do nothing until setup has given captions and setState a valid
 * tree.
 */
#include "ui/toolkit/controls/Segments.h"

#include "engine/model/SlotRecords.h"
#include "processor/UndoSession.h"
#include "ui/toolkit/controls/ControlKit.h"

namespace kolvaray::ui
{

Segments::Segments (const Palette* paletteToUse) : palette (paletteToUse) {}

Segments::~Segments() = default;

void Segments::setup (const juce::Identifier& propertyId, juce::StringArray captions, int defaultChoice)
{
    id = propertyId;
    labels = std::move (captions);

    for (auto& label : labels)
        label = label.toUpperCase();

    defaultIndex = defaultChoice;
}

void Segments::setState (const juce::ValueTree& slotState)
{
    state = slotState;
    // Repaints for the same tree too, so an owner can pass it again to show a value changed
    // elsewhere.
    repaint();
}

int Segments::getIndex() const
{
    return state.isValid() ? readSlotChoice (state, id.toString(), defaultIndex) : defaultIndex;
}

void Segments::mouseMove (const juce::MouseEvent& e)
{
    trackSegmentHover (*this, labels, hover, e.position);
}

void Segments::mouseExit (const juce::MouseEvent&)
{
    clearSegmentHover (*this, hover);
}

void Segments::mouseUp (const juce::MouseEvent& e)
{
    if (!state.isValid() || labels.isEmpty())
        return;

    // The selected segment is written again: the owner hears every click.
    if (const int index = segmentUnder (*this, labels, e.position); index >= 0)
    {
        // A ValueTree does not notify its listeners when the value written equals the stored one,
        // so for a repeated click onChange is the signal.
        state.setProperty (id, index, undo::undoManagerForEdit (state));
        repaint();

        if (onChange)
            onChange();
    }
}

void Segments::paint (juce::Graphics& g)
{
    paintSegmentControl (g, *this, labels, getIndex(), hover, controlAccent (palette), relevant);
}

} // namespace kolvaray::ui
