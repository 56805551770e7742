/*
 * Draws a captioned button and reports a click on release. Enter, exit, press and release each ask
 * for a repaint, and paint reads the mouse state at that moment, so no hover or press flag is
 * stored. A click leaves lit as the owner set it.
 */
#include "ui/toolkit/controls/TextButton.h"

#include "ui/toolkit/controls/ControlKit.h"
#include "ui/toolkit/paint/PaintKit.h"

namespace kolvaray::ui
{

TextButton::TextButton (const Palette* paletteToUse, juce::String captionText)
    : palette (paletteToUse), caption (std::move (captionText))
{
}

TextButton::~TextButton() = default;

juce::Colour TextButton::captionColour (bool isLit, bool hover)
{
    return juce::Colour (isLit || hover ? look::textColours::bright : look::textColours::text);
}

void TextButton::mouseUp (const juce::MouseEvent& e)
{
    // Has to come before onClick, since no member may be touched once the callback has run.
    repaint();

    // A press dragged off the button and let go outside is no click; the callback may delete the button.
    if (getLocalBounds().contains (e.x, e.y) && onClick)
        onClick();
}

void TextButton::paint (juce::Graphics& g)
{
    const auto plate = controlPlate (*this);
    const bool hover = isMouseOver (false);

    drawLitButton (g, plate, lit, controlAccent (palette), {hover, isMouseButtonDown (false), true});
    drawSheen (g, plate, 7.0f);

    g.setFont (look::font (house::tokens::buttonCaption, 0.0f));
    g.setColour (captionColour (lit, hover));
    // The caption stays on one line and is squeezed to 0.8 of its width at the least before it is
    // cut short.
    g.drawFittedText (shownCaption(), plate.withPosition (0.0f, 0.0f).toNearestInt(), juce::Justification::centred, 1,
                      0.8f);
}

} // namespace kolvaray::ui
