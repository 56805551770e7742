/*
 * Shows a dimmed dial with a plus sign and calls onClick when a press on it is released. It uses
 * the macro cell's layout and drawing functions, so the two look alike side by side; the owner
 * sets the size and the macro named in the tooltip.
 */
#include "ui/editor/macros/MacroAddCell.h"

#include "ui/editor/macros/MacroCell.h"

namespace kolvaray::ui
{

juce::String addMacroTooltip (int nextIndex)
{
    return "ADD MACRO: bring M" + juce::String (nextIndex + 1) +
           " to life. It shows here, ready to drag its name onto any knob; a new + follows until all " +
           juce::String (8) + " are in use.";
}

MacroAddCell::MacroAddCell()
{
    // paint picks its colours by hover, so the mouse entering or leaving has to repaint the cell.
    setRepaintsOnMouseActivity (true);
}

MacroAddCell::~MacroAddCell() = default;

void MacroAddCell::setNextMacro (int index)
{
    setTooltip (addMacroTooltip (index));
}

void MacroAddCell::setLarge (bool shouldBeLarge)
{
    if (large == shouldBeLarge)
        return;

    large = shouldBeLarge;
    repaint();
}

void MacroAddCell::mouseUp (const juce::MouseEvent& e)
{
    // A press dragged off the cell before release does nothing, and neither does a click while no
    // handler is set.
    if (getLocalBounds().contains (e.getPosition()) && onClick)
        onClick();
}

void MacroAddCell::paint (juce::Graphics& g)
{
    const auto layout = layoutMacroCell ((float) getWidth(), (float) getHeight(), large);
    const auto over = isMouseOver (true);

    drawMacroTrack (g, layout, large, juce::Colour (0xFF20232A).withAlpha (over ? 0.9f : 0.5f));
    drawMacroPlus (g, layout, large, juce::Colour (0xFFC3C9D2).withAlpha (over ? 0.95f : 0.7f));
    drawMacroName (g, layout, large, "ADD", juce::Colour (over ? 0xFFF2F4F7 : 0xFF949DAB), 0.8f);
}

} // namespace kolvaray::ui
