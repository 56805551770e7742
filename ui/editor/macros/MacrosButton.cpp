/*
 * Draws a lamp button captioned MACROS and passes clicks to onClick without touching its own lit
 * state. The lamp changes only through setLit, which the owner calls as the strip opens or closes.
 */
#include "ui/editor/macros/MacrosButton.h"

#include "ui/toolkit/look/Look.h"
#include "ui/toolkit/paint/PaintKit.h"

namespace kolvaray::ui
{

MacrosButton::MacrosButton (const Palette* paletteToUse) : palette (paletteToUse)
{
    setTooltip ("MACROS: show or hide the eight macro knobs M1-M8. They stay automatable while hidden. Click anywhere "
                "else, or press Esc, to close.");
    setRepaintsOnMouseActivity (true);
}

MacrosButton::~MacrosButton() = default;

void MacrosButton::setLit (bool shouldBeLit)
{
    if (lit == shouldBeLit)
        return;

    lit = shouldBeLit;
    repaint();
}

void MacrosButton::mouseUp (const juce::MouseEvent& e)
{
    // Releasing outside the button cancels the click. An unset onClick is skipped, since calling
    // an empty std::function throws.
    if (getLocalBounds().contains (e.getPosition()) && onClick)
        onClick();
}

void MacrosButton::paint (juce::Graphics& g)
{
    // The half pixel inset keeps the outline inside the bounds: a 100 x 24 button draws in 99 x
    // 23.
    const juce::Rectangle<float> area (0.5f, 0.5f, juce::jmax (0.0f, (float) getWidth() - 1.0f),
                                       juce::jmax (0.0f, (float) getHeight() - 1.0f));
    const auto accent = look::accentShades (palette != nullptr ? palette->ice : Palette{}.ice).base;

    drawLampButton (g, area, "MACROS", look::font (house::tokens::toggleLabel, 0.0f), lit, accent,
                    {isMouseOver(), false, true});
    drawSheen (g, area, 7.0f);
}

} // namespace kolvaray::ui
