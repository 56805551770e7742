/*
 * Draws a small graph of gain change against level from the public fields threshold, range,
 * liveLevel, enabled and liveValid. The threshold line, the curve and the live dot are placed
 * through lawPoint, so they stay aligned at any size. The fields are plain data with no setters,
 * so writing one does not repaint the view.
 */
#include "ui/cards/eq/EqLawView.h"

#include "ui/toolkit/look/Look.h"
#include "ui/toolkit/look/Tokens.h"
#include "ui/toolkit/paint/PaintKit.h"

#include <algorithm>
#include <cmath>

namespace kolvaray::ui
{

EqLawView::EqLawView (const Palette* paletteToUse) : palette (paletteToUse)
{
    setTooltip ("The point's dynamic law: how far its gain moves as the level of its own band passes THRESHOLD, up "
                "to RANGE. The dot is the live level.");
}

EqLawView::~EqLawView() = default;

// With threshold -24, range -6 and level -18, x falls at half the width and amount is 0.5, so y is
// a quarter of h below the centre line. The divisor of at least 3 keeps small ranges looking small
// and avoids dividing by zero when range is 0.
juce::Point<float> EqLawView::lawPoint (float level) const noexcept
{
    const float w = std::max ((float) getWidth() - 10.0f, 0.0f);
    const float h = std::max ((float) getHeight() - 8.0f, 0.0f);
    const float x = std::clamp ((level - (threshold - 12.0f)) * w / 36.0f + 5.0f, 5.0f, w + 5.0f);
    const float amount = std::clamp ((level - threshold) / 12.0f, 0.0f, 1.0f);
    const float y = h * 0.5f + 4.0f - range * amount / std::max (std::abs (range), 3.0f) * h * 0.5f;
    return {x, y};
}

void EqLawView::paint (juce::Graphics& g)
{
    const float w = std::max ((float) getWidth() - 10.0f, 0.0f);
    const float h = std::max ((float) getHeight() - 8.0f, 0.0f);

    // The layer fades well, lines and label together as one picture. It has to be closed under the
    // same condition at the end of paint.
    if (!enabled)
        g.beginTransparencyLayer (0.45f);

    drawWell (g, getLocalBounds().toFloat(), 4.0f);
    const auto shades = look::accentShades (palette != nullptr ? palette->ice : Palette{}.ice);

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x1F));
    if (w > 0.0f)
        g.fillRect (juce::Rectangle<float> (5.0f, (float) juce::roundToInt (h * 0.5f + 4.0f), w, 1.0f));
    if (h > 0.0f)
        g.fillRect (juce::Rectangle<float> ((float) juce::roundToInt (lawPoint (threshold).x), 4.0f, 1.0f, h));

    juce::Path law;
    // The law is straight between its corners, so four points draw it exactly: flat up to the
    // threshold, a 12 dB ramp, then flat again.
    law.startNewSubPath (lawPoint (threshold - 12.0f));
    for (const float level : {threshold, threshold + 12.0f, threshold + 24.0f})
        law.lineTo (lawPoint (level));
    g.setColour (enabled ? shades.light.withAlpha ((juce::uint8) 242)
                         : juce::Colour (0xFF949DAB).withAlpha ((juce::uint8) 140));
    g.strokePath (law, juce::PathStrokeType (1.5f));

    if (enabled && liveValid)
    {
        g.setColour (juce::Colour (0xFFFFF1D6));
        g.fillEllipse (juce::Rectangle<float> (6.0f, 6.0f)
                           .withCentre (lawPoint (std::clamp (liveLevel, threshold - 12.0f, threshold + 24.0f))));
    }

    g.setFont (look::font (house::tokens::readout, 11.0f));
    g.setColour (juce::Colour (0xFF949DAB));
    g.drawText ("LAW",
                juce::Rectangle<float> (6.0f, 2.0f, std::max ((float) getWidth() - 12.0f, 0.0f),
                                        std::max ((float) getHeight() - 4.0f, 0.0f)),
                juce::Justification::bottomLeft, false);

    if (!enabled)
        g.endTransparencyLayer();
}

} // namespace kolvaray::ui
