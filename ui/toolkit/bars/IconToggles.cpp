/*
 * Draws three line icons and runs the buttons that carry them. A toggle writes the opposite of its
 * current state through its parameter attachment and changes its look only when the attachment
 * calls back; the limiter version differs just in its texts and icon. The oversampling selector
 * never writes its parameter: it shows the choice, reports clicks through a callback and lights
 * its face while its owner marks it open. All of them paint through one shared face helper, then
 * place the icon on top.
 */
#include "ui/toolkit/bars/IconToggles.h"
#include "dsp/base/DspMath.h"

#include "ui/toolkit/look/Look.h"
#include "ui/toolkit/look/WidgetAccent.h"
#include "ui/toolkit/paint/PaintKit.h"

#include <cmath>

namespace kolvaray::ui
{

namespace
{
    // About 55 % opacity (140 of 255), shared by the glow and the fainter parts of the icons.
    constexpr juce::uint8 glowAlpha = 0x8C;

    // Inset by half a pixel on each side, so a 30 x 24 component has a 29 x 23 face. Code that
    // places things from the face's size must add the 0.5 offset back.
    juce::Rectangle<float> faceBounds (const juce::Component& c)
    {
        return {0.5f, 0.5f, juce::jmax ((float) c.getWidth() - 1.0f, 0.0f),
                juce::jmax ((float) c.getHeight() - 1.0f, 0.0f)};
    }

    // The lit plate and sheen the three buttons share; returns the face's bounds.
    juce::Rectangle<float> paintFace (juce::Graphics& g, const juce::Component& c, bool lit, juce::Colour accent)
    {
        const auto bounds = faceBounds (c);
        drawLitButton (g, bounds, lit, accent, {c.isMouseOver(), c.isMouseButtonDown(), true});
        drawSheen (g, bounds, 7.0f);
        return bounds;
    }

    // Lets the user cancel a press by dragging off the button before letting go.
    bool releasedInside (const juce::Component& c, const juce::MouseEvent& e)
    {
        return c.getLocalBounds().contains (e.getPosition());
    }

    // The shadow has no offset, so it spreads evenly around the shape. It has to be drawn before
    // the icon, or it would tint it.
    void glowFor (juce::Graphics& g, const juce::Path& path, juce::Colour colour)
    {
        juce::DropShadow (colour.withAlpha (glowAlpha), 5, {}).drawForPath (g, path);
    }

    juce::String onOff (bool on)
    {
        return on ? " (on)" : " (off)";
    }
} // namespace

// Two upright bars with an equals sign between them, 20 x 13 px and symmetric about the centre:
// the bars span 6 to 10 px to either side, the short strokes 3.4 px.
void drawLevelMatchIcon (juce::Graphics& g, juce::Point<float> centre, juce::Colour colour, bool glow)
{
    const auto cx = centre.x;
    const auto cy = centre.y;

    juce::Path path;
    path.addRoundedRectangle (cx - 10.0f, cy - 6.5f, 4.0f, 13.0f, 1.3f);
    path.addRoundedRectangle (cx + 6.0f, cy - 6.5f, 4.0f, 13.0f, 1.3f);
    path.addRoundedRectangle (cx - 3.4f, cy - 2.8f, 6.8f, 1.4f, 0.7f);
    path.addRoundedRectangle (cx - 3.4f, cy + 1.4f, 6.8f, 1.4f, 0.7f);

    if (glow)
        glowFor (g, path, colour);

    g.setColour (colour);
    g.fillPath (path);
}

void drawLimiterIcon (juce::Graphics& g, juce::Point<float> centre, juce::Colour colour, bool glow)
{
    const auto cx = centre.x;
    const auto cy = centre.y;

    juce::Path wave;

    for (int i = 0; i <= 40; ++i)
    {
        const auto t = (float) i / 40.0f;
        const auto p = juce::Point<float> (cx - 9.5f + 19.0f * t,
                                           cy + juce::jlimit (-5.4f, 5.4f, -9.5f * std::sin (twoPiFloat * t)));

        if (i == 0)
            wave.startNewSubPath (p);
        else
            wave.lineTo (p);
    }

    juce::Path rails;
    rails.addRoundedRectangle (cx - 10.5f, cy - 7.0f, 21.0f, 1.2f, 0.6f);
    rails.addRoundedRectangle (cx - 10.5f, cy + 5.8f, 21.0f, 1.2f, 0.6f);

    if (glow)
        glowFor (g, wave, colour);

    // The rails go first and fainter, so the wave's 1.6 px stroke, which reaches 6.2 px from the
    // centre, lies over their inner edges at 5.8 px.
    g.setColour (colour.withAlpha (glowAlpha));
    g.fillPath (rails);
    g.setColour (colour);
    g.strokePath (wave, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// A faint sine with seven sample dots on it. The line has 24 segments and the dots sit at sixths,
// so each dot falls on a vertex of the line, every fourth one, and not beside a chord. Keep the
// segment count a multiple of six.
void drawOversamplingIcon (juce::Graphics& g, juce::Point<float> centre, juce::Colour colour)
{
    const auto pointAt = [centre] (float t)
    { return juce::Point<float> (centre.x - 9.0f + 18.0f * t, centre.y - 4.6f * std::sin (twoPiFloat * t)); };

    juce::Path wave;
    wave.startNewSubPath (pointAt (0.0f));

    for (int i = 1; i <= 24; ++i)
        wave.lineTo (pointAt ((float) i / 24.0f));

    g.setColour (colour.withAlpha (glowAlpha));
    g.strokePath (wave, juce::PathStrokeType (1.3f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    g.setColour (colour);

    // Dots are 3 px apart in x; k = 1 lies 6 px left of the centre and about 4 px above it, while
    // k = 0, 3 and 6 lie on the centre line.
    for (int k = 0; k <= 6; ++k)
    {
        const auto dot = pointAt ((float) k / 6.0f);
        g.fillEllipse (dot.x - 1.35f, dot.y - 1.35f, 2.7f, 2.7f);
    }
}

juce::StringArray oversamplingChoiceLabels()
{
    // The position in the list is the parameter's choice index. The selector clamps to 0..4, so
    // adding or removing a label means changing that clamp too.
    return {"OFF", "2X", "4X", "8X", "AUTO"};
}

// Without an icon argument the toggle gets the level-match icon.
ParamIconToggle::ParamIconToggle (const Palette* paletteToUse, juce::RangedAudioParameter& parameter,
                                  juce::String captionToUse, juce::String descriptionToUse)
    : ParamIconToggle (paletteToUse, parameter, std::move (captionToUse), std::move (descriptionToUse),
                       drawLevelMatchIcon)
{
}

ParamIconToggle::ParamIconToggle (const Palette* paletteToUse, juce::RangedAudioParameter& parameter,
                                  juce::String captionToUse, juce::String descriptionToUse, IconPainter iconToUse)
    : palette (paletteToUse), caption (std::move (captionToUse)), description (std::move (descriptionToUse)),
      icon (iconToUse), attachment (parameter,
                                    [this] (float value)
                                    {
                                        on = value > 0.5f;
                                        repaint();
                                    })
{
    // Fetches the parameter's present value through the callback. The attachment is the last
    // member, so it is built after the state its callback writes and destroyed before it.
    attachment.sendInitialUpdate();
}

ParamIconToggle::~ParamIconToggle() = default;

void ParamIconToggle::mouseUp (const juce::MouseEvent& e)
{
    // Clears the pressed look even when the release falls outside and nothing is toggled.
    repaint();

    // Each click is a complete gesture of its own, so both clicks of a double-click toggle.
    if (releasedInside (*this, e))
        attachment.setValueAsCompleteGesture (on ? 0.0f : 1.0f);
}

// Built on each request, so the state in it is current, for example "BRICKWALL LIMITER (on)" above
// the description.
juce::String ParamIconToggle::getTooltip()
{
    return caption + onOff (on) + "\n" + description;
}

// Hovering changes the colour only while off; the accent of the on state takes precedence.
juce::Colour ParamIconToggle::iconColour (bool hovered) const
{
    if (on)
        return widgetAccent (palette);

    return juce::Colour (hovered ? look::textColours::text : look::textColours::dim);
}

void ParamIconToggle::paint (juce::Graphics& g)
{
    const auto bounds = paintFace (g, *this, on, widgetAccent (palette));
    // Half the face's size plus its 0.5 inset is the component's centre: at 30 px wide, 29 / 2 +
    // 0.5 = 15.
    icon (g, {bounds.getWidth() / 2.0f + 0.5f, bounds.getHeight() / 2.0f + 0.5f}, iconColour (isMouseOver()), on);
}

LimiterToggle::LimiterToggle (const Palette* paletteToUse, juce::RangedAudioParameter& ceilingOn)
    : ParamIconToggle (paletteToUse, ceilingOn, "BRICKWALL LIMITER",
                       "A true-peak limiter at 0.0 dBTP, just BEFORE OUT. On (the default), OUT 0 dB never goes over "
                       "0 dBTP and OUT above 0 lifts the limited sound past it; off, nothing limits - OUT is a plain "
                       "fader. Click to toggle.",
                       drawLimiterIcon)
{
}

OversampleSelector::OversampleSelector (const Palette* paletteToUse, juce::RangedAudioParameter& oversample)
    : palette (paletteToUse), attachment (oversample,
                                          [this] (float value)
                                          {
                                              // Rounded and clamped so the index always has a
                                              // label; a value of 7 would show as "AUTO".
                                              choiceIndex = juce::jlimit (0, 4, juce::roundToInt (value));
                                              repaint();
                                          })
{
    attachment.sendInitialUpdate();
}

OversampleSelector::~OversampleSelector() = default;

void OversampleSelector::setOpen (bool isShowing)
{
    if (open != isShowing)
    {
        open = isShowing;
        repaint();
    }
}

juce::String OversampleSelector::getCaption() const
{
    return oversamplingChoiceLabels()[choiceIndex];
}

// The caption follows the choice and the icon follows hover and the open state, so an open
// call-out with "OFF" chosen lights the icon but leaves the caption dim.
juce::Colour OversampleSelector::captionColour (bool hovered) const
{
    if (choiceIndex != 0)
        return widgetAccent (palette);

    return juce::Colour (hovered ? look::textColours::text : look::textColours::dim);
}

juce::Colour OversampleSelector::iconColour (bool hovered) const
{
    return juce::Colour (hovered || open ? look::textColours::text : look::textColours::dim);
}

void OversampleSelector::mouseUp (const juce::MouseEvent& e)
{
    repaint();

    // The callback may be empty. Neither the choice nor the open flag changes here: the owner
    // reports the call-out through setOpen, and a new choice arrives through the attachment.
    if (releasedInside (*this, e) && onClick)
        onClick();
}

juce::String OversampleSelector::getTooltip()
{
    return "Oversampling (" + getCaption() +
           ")\nHigher is less aliasing, more CPU and a little latency. Click to "
           "choose.";
}

void OversampleSelector::paint (juce::Graphics& g)
{
    const auto hovered = isMouseOver();
    const auto bounds = paintFace (g, *this, open, widgetAccent (palette));
    drawOversamplingIcon (g, {16.5f, bounds.getHeight() / 2.0f + 0.5f}, iconColour (hovered));

    // The caption starts at 29.5, just clear of the icon, and ends 6 px before the face's right
    // edge. A 60 px button leaves 59.5 - 29.5 - 6 = 24 px; at 36 px or less nothing is left and
    // only the icon is drawn.
    const auto captionWidth = juce::jmax (juce::jmax (bounds.getWidth() + 0.5f - 29.5f, 0.0f) - 6.0f, 0.0f);

    if (captionWidth > 0.0f)
    {
        g.setFont (look::font (house::tokens::buttonCaption, 0.0f));
        g.setColour (captionColour (hovered));
        g.drawText (getCaption(), juce::Rectangle<float> (29.5f, 0.5f, captionWidth, bounds.getHeight()),
                    juce::Justification::centredLeft, true);
    }
}

} // namespace kolvaray::ui
