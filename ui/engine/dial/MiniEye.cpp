/*
 * Draws a small eye for one parameter and turns vertical drags into changes of it. Painting and
 * dragging use eye, a value from -1 to 1, while the parameter side works on a scale a hundred
 * times larger. The mouse handlers do not write eye themselves: they send the new value through
 * the attachment, whose callback stores it and repaints, so drags and changes from the host take
 * the same path. gestureOpen links press, drag, release and destructor, so that a gesture once
 * begun is also ended.
 */
#include "ui/engine/dial/MiniEye.h"

#include "ui/toolkit/look/Look.h"

#include <cmath>

namespace kolvaray::ui
{

namespace
{
    constexpr house::tokens::TypeRole labelRole{3, 10.0f, 14.0f, 0.04f, 0xFFC3C9D2, 0};
    constexpr house::tokens::TypeRole valueRole{4, 14.5f, 14.0f, 0.04f, 0xFFC3C9D2, 0};

    const juce::Colour wellColour (0xFF0B0B10);
    const juce::Colour pupilColour (0xFF050508);
    const juce::Colour neutralAccent (0xFFEAF2FF);

    const Palette& coloursOf (const Palette* palette)
    {
        static const Palette fallback;
        return palette != nullptr ? *palette : fallback;
    }
} // namespace

// At 120 x 48 the well is 119 x 47, the eye's box 56.4 wide, the eye 46.4 x 31 with its centre at
// (28.7, 24), and the text starts at x 60.9 with width 54.6. Sizes are held at zero or above for
// very small components.
MiniEye::Geometry MiniEye::geometryFor (int width, int height, float eyeValue)
{
    const auto w = (float) juce::jmax (0, width - 1);
    const auto h = (float) juce::jmax (0, height - 1);

    Geometry g{};
    // The half-pixel offset, with one pixel less in width and height, keeps the 1 pixel border
    // inside the component and on whole pixels.
    g.well = {0.5f, 0.5f, w, h};
    g.boxWidth = juce::jmin (w, 1.2f * h);
    g.eyeWidth = juce::jmax (0.0f, g.boxWidth - 10.0f);
    g.eyeHeight = juce::jmax (0.0f, h - 16.0f);
    g.centreX = g.eyeWidth / 2.0f + 5.5f;
    g.centreY = g.eyeHeight / 2.0f + 8.5f;

    // The upper lid drops toward DESTROY, the lower one rises toward ENHANCE.
    const auto drop = eyeValue < 0.0f ? 6.0f * std::abs (eyeValue) : 0.0f;
    const auto rise = eyeValue > 0.0f ? 6.0f * eyeValue : 0.0f;
    // A quadratic curve comes only halfway to its control point, so the full shift of 6 moves the
    // middle of a lid by 3 pixels.
    g.upperControlY = 8.5f - 0.4f * g.eyeHeight + drop;
    g.lowerControlY = 8.5f + 1.4f * g.eyeHeight - rise;
    g.irisRadius = 0.62f * g.eyeHeight;

    const auto textX = g.boxWidth + 4.5f;
    const auto textW = juce::jmax (0.0f, w - g.boxWidth - 8.0f);
    const auto textH = juce::jmax (0.0f, h - 8.0f);
    const auto labelH = juce::jmin (textH, 11.0f);
    g.label = {textX, 4.5f, textW, labelH};
    g.value = {textX, labelH + 4.5f, textW, textH - labelH};
    return g;
}

// Runs from the left corner along the upper lid to the right corner and back along the lower one.
// paint() uses the same path to fill, clip and stroke, so the three match.
juce::Path MiniEye::outlineOf (const Geometry& g)
{
    juce::Path outline;
    outline.startNewSubPath (5.5f, g.centreY);
    outline.quadraticTo (g.centreX, g.upperControlY, g.eyeWidth + 5.5f, g.centreY);
    outline.quadraticTo (g.centreX, g.lowerControlY, 5.5f, g.centreY);
    outline.closeSubPath();
    return outline;
}

juce::Colour MiniEye::accentFor (const Palette& palette, float eyeValue)
{
    // Values from -0.01 to 0.01 count as the centre and get the neutral colour.
    if (eyeValue < -0.01f)
        return palette.destroy;

    return eyeValue > 0.01f ? palette.enhance : neutralAccent;
}

juce::String MiniEye::valueText (float eyeValue)
{
    // Rounding comes before the sign is chosen, so 0.004 shows as 0 without a plus, while 0.5
    // shows as +50.
    const int n = juce::roundToInt (eyeValue * 100.0f);
    return (n > 0 ? "+" : "") + juce::String (n);
}

float MiniEye::eyeAfterDrag (float startEye, float pixelsUp, float fine)
{
    // 150 pixels change the value by 1, so the whole range takes 300. From 0, 75 pixels up give
    // 0.5, or 0.1 with fine at 0.2.
    return juce::jlimit (-1.0f, 1.0f, startEye + pixelsUp / 150.0f * fine);
}

MiniEye::MiniEye (const Palette* paletteToUse, juce::RangedAudioParameter& reactor)
    : palette (paletteToUse), attachment (reactor,
                                          [this] (float value)
                                          {
                                              eye = juce::jlimit (-1.0f, 1.0f, value / 100.0f);
                                              repaint();
                                          })
{
    setMouseCursor (juce::MouseCursor::UpDownResizeCursor);
    // Runs the callback once with the current value; otherwise eye would not match the parameter
    // until its next change.
    attachment.sendInitialUpdate();
}

MiniEye::~MiniEye()
{
    // A host must never see a gesture that does not end.
    if (gestureOpen)
        attachment.endGesture();
}

void MiniEye::paint (juce::Graphics& g)
{
    const auto& colours = coloursOf (palette);
    const auto geometry = geometryFor (getWidth(), getHeight(), eye);
    const auto accent = accentFor (colours, eye);

    g.setColour (wellColour);
    g.fillRoundedRectangle (geometry.well, 8.0f);
    g.setColour (accent.withAlpha ((juce::uint8) 0x8C));
    g.drawRoundedRectangle (geometry.well, 8.0f, 1.0f);

    const auto outline = outlineOf (geometry);
    g.setColour (pupilColour);
    g.fillPath (outline);

    // The radius is zero once the component is 17 pixels high or less, and there is then no iris
    // to draw.
    if (const auto r = geometry.irisRadius; r > 0.0f)
    {
        // The iris is wider than the eye opening and is cut to the outline. The clip ends with
        // this block, so the stroke below keeps its outer half.
        const juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (outline);

        juce::ColourGradient iris (juce::Colours::white, geometry.centreX, geometry.centreY, accent.withAlpha (0.0f),
                                   geometry.centreX + r, geometry.centreY, true);
        iris.addColour (0.35, accent);
        g.setGradientFill (iris);
        g.fillEllipse (geometry.centreX - r, geometry.centreY - r, 2.0f * r, 2.0f * r);
    }

    g.setColour (accent.withAlpha ((juce::uint8) 0xCC));
    g.strokePath (outline, juce::PathStrokeType (1.2f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    g.setFont (look::font (labelRole, 0.0f));
    g.setColour (colours.dim);
    g.drawText ("EYE", geometry.label, juce::Justification::centredLeft, true);

    g.setFont (look::font (valueRole, 0.0f));
    g.setColour (accent);
    g.drawText (valueText (eye), geometry.value, juce::Justification::centredLeft, true);
}

void MiniEye::mouseDown (const juce::MouseEvent& e)
{
    // A second press while a gesture is open continues it, as begin and end must come in pairs.
    if (!gestureOpen)
        attachment.beginGesture();

    gestureOpen = true;
    dragStartEye = eye;
    dragStartY = e.position.y;
}

void MiniEye::mouseDrag (const juce::MouseEvent& e)
{
    if (!gestureOpen)
        return;

    const auto fine = e.mods.isShiftDown() || e.mods.isCtrlDown() ? 0.2f : 1.0f;
    // Screen y grows downward, so start minus current is positive for an upward drag. The factor
    // 100 returns to the parameter's scale, the reverse of the division in the callback.
    attachment.setValueAsPartOfGesture (eyeAfterDrag (dragStartEye, dragStartY - e.position.y, fine) * 100.0f);
}

void MiniEye::mouseUp (const juce::MouseEvent&)
{
    if (gestureOpen)
        attachment.endGesture();

    gestureOpen = false;
}

void MiniEye::mouseDoubleClick (const juce::MouseEvent&)
{
    // JUCE reports the double-click after the second release; should a press still be open, the reset joins
    // its gesture, so that a host never sees one gesture inside another.
    if (gestureOpen)
        attachment.setValueAsPartOfGesture (0.0f);
    else
        attachment.setValueAsCompleteGesture (0.0f);
}

} // namespace kolvaray::ui
