/*
 * Paints the settings button in one pass: plate, sheen, then a gear whose sizes come from
 * GearGlyph and whose centre follows the button's bounds, so a larger button gets more room around
 * the same gear.
 */
#include "ui/editor/callouts/GearButton.h"

#include "ui/toolkit/paint/PaintKit.h"

#include <cmath>

namespace kolvaray::ui
{

GearGlyph gearGlyphFor (juce::Rectangle<float> bounds)
{
    GearGlyph glyph;
    glyph.centre = bounds.getCentre();
    return glyph;
}

GearButton::GearButton() : juce::Button ({})
{
    // The window keeps the keyboard focus for its shortcuts.
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

GearButton::~GearButton() = default;

juce::Colour GearButton::glyphColour (bool highlighted)
{
    return juce::Colour (highlighted ? 0xFFF2F4F7 : 0xFFC3C9D2);
}

void GearButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    // Inset by half a pixel on each side, so 28 px become 27; jmax stops a button that has no size
    // yet from giving a negative one.
    const juce::Rectangle<float> plate (0.5f, 0.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f));

    drawButtonPlate (g, plate, {highlighted, down, isEnabled()}, 7.0f,
                     juce::Colours::white.withAlpha ((juce::uint8) 0x14));
    drawSheen (g, plate, 7.0f);

    const auto glyph = gearGlyphFor (getLocalBounds().toFloat());
    g.setColour (glyphColour (highlighted));

    // The ring's stroke covers radii 2.48 to 4.24 and the spokes start at 4.0, so they overlap and
    // leave no gap.
    const auto radius = glyph.ringDiameter * 0.5f;
    g.drawEllipse (glyph.centre.x - radius, glyph.centre.y - radius, glyph.ringDiameter, glyph.ringDiameter,
                   glyph.ringStroke);

    for (int k = 0; k < 8; ++k)
    {
        const auto angle = (float) k * juce::MathConstants<float>::twoPi / 8.0f;
        const juce::Point<float> direction (std::cos (angle), std::sin (angle));
        g.drawLine ({glyph.centre + direction * glyph.spokeInner, glyph.centre + direction * glyph.spokeOuter},
                    glyph.spokeStroke);
    }
}

} // namespace kolvaray::ui
