#pragma once

// What the two REVERB cards' plots share beyond the space card kit (SpaceCardKit.h): the accent in a plot's key,
// the swept curve of a tail or a decay, and the strip cutter of their panel layouts.
//
//   const auto key = PlotKey{}.add (rt60).add (rgbKeyOf (light)).value;
//   drawPlotImage (decayImage, g, decayPanel, key, [&] (juce::Graphics& ig) { renderDecay (ig); });

#include "ui/cards/space/SpaceCardKit.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>

namespace kolvaray::ui
{

// The RGB part of a colour as a float, for a plot's key.
inline float rgbKeyOf (juce::Colour colour) noexcept
{
    return (float) (colour.getARGB() & 0x00FFFFFFu);
}

// A level or decay curve over a plot: the area under count + 1 points (pointAt (i), i = 0..count) from `from` to
// `to` on the plot's bottom, filled dark then light grey, and the curve itself as a light line.
template <class PointAt>
void drawCurveSweep (juce::Graphics& g, juce::Point<float> from, juce::Point<float> to, int count, PointAt&& pointAt)
{
    juce::Path fill, stroke;
    fill.startNewSubPath (from);

    for (int i = 0; i <= count; ++i)
    {
        const juce::Point<float> point = pointAt (i);
        fill.lineTo (point);
        if (i == 0)
            stroke.startNewSubPath (point);
        else
            stroke.lineTo (point);
    }

    fill.lineTo (to);
    fill.closeSubPath();
    g.setColour (juce::Colour (0xF23C3C3C));
    g.fillPath (fill);
    g.setColour (juce::Colour (0x779C9C9C));
    g.fillPath (fill);
    g.setColour (juce::Colour (0xE6D6D6D6));
    g.strokePath (stroke, juce::PathStrokeType (1.4f));
}

// Takes up to `most` from what is left of a length and returns what it took: the layouts' way of cutting strips
// that never go below zero.
inline float takeUpTo (float& left, float most) noexcept
{
    const auto taken = std::max (std::min (left, most), 0.0f);
    left -= taken;
    return taken;
}

} // namespace kolvaray::ui
