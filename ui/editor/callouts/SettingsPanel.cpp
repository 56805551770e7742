/*
 * Draws the settings call-out: the look-and-feel paints the box's body and rim, and the panel puts
 * three lines of text and a rule on a gradient inside it. The panel takes its palette, scale and
 * version text once, at construction, and each paint builds the texts from them again.
 */
#include "ui/editor/callouts/SettingsPanel.h"

#include "ui/toolkit/look/Look.h"

namespace kolvaray::ui
{

void SettingsBoxLnF::drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics& g, const juce::Path& path,
                                               juce::Image&)
{
    g.setColour (juce::Colour (0xFF0D0F13));
    g.fillPath (path);

    if (!g.getClipBounds().isEmpty() && !path.isEmpty())
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x1D));
        g.strokePath (path, juce::PathStrokeType (1.0f));
    }
}

SettingsTexts settingsTextsFor (const juce::String& versionText)
{
    return {"breltsound.example", "KOLVA RAY  -  DISTORTION REACTOR", "VERSION " + versionText};
}

SettingsPanel::SettingsPanel (const Palette* paletteToUse, float scaleToUse, juce::String version)
    : palette (paletteToUse), scale (scaleToUse), versionText (std::move (version))
{
    // The component's size is in scaled pixels: at scale 1.5 it is 450 by 294. paint applies the
    // same scale, so its 300 by 196 design area fills the component.
    setSize (juce::roundToInt ((float) designWidth * scale), juce::roundToInt ((float) designHeight * scale));
}

SettingsPanel::~SettingsPanel() = default;

void SettingsPanel::paint (juce::Graphics& g)
{
    // Default colours for a null palette. The panel does not own the palette, so a given one must
    // outlive it.
    const Palette fallback;
    const auto& colours = palette != nullptr ? *palette : fallback;
    const auto texts = settingsTextsFor (versionText);
    constexpr auto flags = juce::Justification::centredLeft;
    const house::tokens::TypeRole lineRole{3, 10.5f, 14.0f, 0.04f, 0xFFC3C9D2, 0};

    // Set before any drawing, because all coordinates below are design pixels.
    g.addTransform (juce::AffineTransform::scale (scale));

    g.setGradientFill (
        juce::ColourGradient (colours.panel, 0.0f, 0.0f, juce::Colour (0xFF0D0F13), 0.0f, (float) designHeight, false));
    g.fillRect (0, 0, designWidth, designHeight);

    g.setColour (juce::Colour (0xFFF2F4F7));
    g.setFont (look::font (house::tokens::displayTitle, 20.0f));
    g.drawText (texts.address, 20, 16, 260, 28, flags, true);

    g.setFont (look::font (lineRole, 0.0f));
    g.setColour (look::accentShades (colours.ice).base);
    g.drawText (texts.product, 20, 46, 260, 16, flags, true);

    g.setColour (juce::Colour (0xFFC3C9D2));
    g.drawText (texts.version, 20, 64, 260, 16, flags, true);

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x13));
    g.fillRect (20, 92, 260, 1);
}

} // namespace kolvaray::ui
