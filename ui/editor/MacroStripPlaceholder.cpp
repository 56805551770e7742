/*
 * Places, animates and paints an empty macro panel, and draws the button that goes with it. The
 * strip either sits docked in the header or floats as a popover; place() sizes it for the mode and
 * stores scale and header height, and applyPlacement() turns these and progress into alpha,
 * transform and visibility. Each timer tick moves progress towards the end that the open flag
 * names and calls applyPlacement() again, so both paths share one placement.
 */
#include "ui/editor/MacroStripPlaceholder.h"

#include "ui/toolkit/Look.h"
#include "ui/toolkit/PaintKit.h"

namespace kolvaray::ui
{

namespace
{
    // Four macros and the add cell, as a fresh state shows them: slots of 64 x 68 at a pitch of 68 centred on
    // x 500, the panel around them, and the docked row of 56 px cells.
    constexpr int shownSlots = 5;
    const juce::Rectangle<int> popoverPanel{318, 427, 364, 89};
    constexpr int margin = 20;
} // namespace

PlaceholderMacroStrip::PlaceholderMacroStrip (const Palette* paletteToUse, std::function<juce::ValueTree()> treeGetter)
    : palette (paletteToUse), getTree (std::move (treeGetter))
{
}

PlaceholderMacroStrip::~PlaceholderMacroStrip()
{
    anim.stopTimer();
}

void PlaceholderMacroStrip::Anim::timerCallback()
{
    const double now = juce::Time::getMillisecondCounterHiRes();
    // The cap keeps a stalled message thread or an old animLastMs from finishing the slide in one
    // step: 0.1 s is about half of the opening.
    const float dt = (float) juce::jlimit (0.0, 0.1, (now - strip.animLastMs) / 1000.0);
    strip.animLastMs = now;

    if (strip.open)
        strip.progress = juce::jmin (1.0f, strip.progress + dt / 0.19f);
    else
        strip.progress = juce::jmax (0.0f, strip.progress - dt / 0.14f);

    // The exact comparison works because jmin and jmax land on precisely 1 or 0. The placement
    // below must still run on this last tick, or the strip would stay visible after closing.
    if (strip.progress == (strip.open ? 1.0f : 0.0f))
        stopTimer();

    strip.applyPlacement();
}

juce::Rectangle<int> PlaceholderMacroStrip::panel() const
{
    // In local coordinates: the margin around the panel leaves room for its shadow, which the
    // component's bounds would otherwise cut off.
    return {margin, margin, popoverPanel.getWidth(), popoverPanel.getHeight()};
}

void PlaceholderMacroStrip::place (float scaleToUse, float topToUse)
{
    scale = scaleToUse;
    top = topToUse;

    if (popoverMode)
        setSize (popoverPanel.getWidth() + 2 * margin, popoverPanel.getHeight() + 2 * margin);
    else
        setSize (shownSlots * 56, 46);

    applyPlacement();
}

void PlaceholderMacroStrip::applyPlacement()
{
    if (popoverMode)
    {
        // Cubic ease: at progress 0.5, e is 0.125, so the alpha is 0.875 and the panel sits 1.75
        // design pixels below its resting place.
        const float e = std::pow (1.0f - progress, 3.0f);
        setAlpha (progress >= 1.0f ? 1.0f : 1.0f - e);
        // The translation comes after the scale, so its design units are multiplied by the scale
        // here. Taking off the margin puts the panel itself, not the component's corner, at
        // popoverPanel's position.
        setTransform (juce::AffineTransform::scale (scale).translated (
            (float) (popoverPanel.getX() - margin) * scale,
            ((float) (popoverPanel.getY() - margin) + top + 14.0f * e) * scale));
        setVisible (open || progress > 0.0f);
    }
    else
    {
        setAlpha (1.0f);
        setTransform (juce::AffineTransform::scale (scale).translated (256.0f * scale, 48.0f * scale));
        setVisible (true);
    }
}

bool PlaceholderMacroStrip::hitTest (int x, int y)
{
    if (!popoverMode)
        return true;

    // Clicks on the shadow margin, or on a popover that is fading out, go to whatever lies
    // beneath.
    return open && panel().contains (x, y);
}

void PlaceholderMacroStrip::paint (juce::Graphics& g)
{
    if (!popoverMode)
        return;

    const auto area = panel().toFloat();
    juce::Path outline;
    outline.addRoundedRectangle (area, 10.0f);
    juce::DropShadow (juce::Colours::black.withAlpha ((juce::uint8) 0x99), 16, {0, 6}).drawForPath (g, outline);
    drawPanelHeader (g, area, {}, false, look::accentShades (palette != nullptr ? palette->ice : Palette{}.ice), false);
}

PlaceholderMacrosButton::PlaceholderMacrosButton (const Palette* paletteToUse) : palette (paletteToUse)
{
    setTooltip ("MACROS: show or hide the eight macro knobs M1-M8. They stay automatable while hidden. Click anywhere "
                "else, or press Esc, to close.");
}

PlaceholderMacrosButton::~PlaceholderMacrosButton() = default;

void PlaceholderMacrosButton::mouseUp (const juce::MouseEvent& e)
{
    // A press that is dragged off the button and released outside does nothing.
    if (getLocalBounds().contains (e.getPosition()) && onClick)
        onClick();
}

void PlaceholderMacrosButton::paint (juce::Graphics& g)
{
    const juce::Rectangle<float> area (0.5f, 0.5f, juce::jmax (0.0f, (float) getWidth() - 1.0f),
                                       juce::jmax (0.0f, (float) getHeight() - 1.0f));
    const auto accent = look::accentShades (palette != nullptr ? palette->ice : Palette{}.ice).base;

    drawLampButton (g, area, "MACROS", look::font (house::tokens::toggleLabel, 0.0f), lit, accent,
                    {isMouseOver(), false, true});
    drawSheen (g, area, 7.0f);
}

} // namespace kolvaray::ui
