/*
 * Shows one flag of a slot's tree as a lamp and flips it on release. The value is read from the
 * tree when needed; a click writes the opposite with the undo manager found for that tree,
 * repaints and then calls the owner.
 */
#include "ui/toolkit/controls/Toggle.h"

#include "engine/model/SlotRecords.h"
#include "processor/UndoSession.h"
#include "ui/toolkit/controls/ControlKit.h"
#include "ui/toolkit/paint/PaintKit.h"

namespace kolvaray::ui
{

Toggle::Toggle (const Palette* paletteToUse) : palette (paletteToUse) {}

Toggle::~Toggle() = default;

void Toggle::setup (juce::String newLabel, const juce::Identifier& propertyId, bool on)
{
    label = std::move (newLabel);
    id = propertyId;
    defaultOn = on;
}

void Toggle::setState (const juce::ValueTree& slotState)
{
    state = slotState;
}

bool Toggle::getValue() const
{
    return state.isValid() ? readSlotFlag (state, id.toString(), defaultOn) : defaultOn;
}

void Toggle::mouseUp (const juce::MouseEvent& e)
{
    // A drag that ends on the toggle still toggles it.
    if (!state.isValid() || !getLocalBounds().contains (e.x, e.y))
        return;

    // Flips the flag as the tree holds it now, not as last painted, so a change made elsewhere in
    // between counts.
    const bool turnOn = !getValue();
    state.setProperty (id, turnOn, undo::undoManagerForEdit (state));
    repaint();

    if (onChange)
        onChange();
}

void Toggle::paint (juce::Graphics& g)
{
    const auto plate = controlPlate (*this);
    // The fixed false stands where TextButton passes its pressed state: a press has no look of its
    // own here.
    drawLampButton (g, plate, label.toUpperCase(), look::font (house::tokens::toggleLabel, 0.0f), getValue(),
                    controlAccent (palette), {isMouseOver (false), false, true});
    drawSheen (g, plate, 7.0f);
}

} // namespace kolvaray::ui
