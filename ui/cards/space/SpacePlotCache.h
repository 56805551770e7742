#pragma once

// The cached plot images of the REVERB cards: a plot is rendered once per pixel size, display scale and key over
// its inputs, and drawn from the image on every other paint.
//
//   PlotKey key;
//   key.add (rt60).add (onset).add (panel.getWidth());
//   drawCachedPlotImage (decayImage, g, decayPanel, key.value, [&] (juce::Graphics& ig) { renderDecay (ig); });

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace kolvaray::ui
{

// A 64-bit key over the 32-bit patterns of a plot's inputs; only the equality of two keys matters.
struct PlotKey
{
    std::uint64_t value = 0x14650FB0739D0383ull;

    PlotKey& add (float v) noexcept
    {
        std::uint32_t bits = 0;
        std::memcpy (&bits, &v, sizeof (bits));
        value = (value ^ bits) * 0x100000001B3ull;
        return *this;
    }
};

// The RGB part of a colour as a float, for a key.
inline float rgbKeyOf (juce::Colour colour) noexcept
{
    return (float) (colour.getARGB() & 0x00FFFFFFu);
}

struct PlotImageCache
{
    juce::Image image;
    float scale = 1.0f;
    std::uint64_t key = 0;
    int renders = 0; // how often the image was rendered
};

// The pixel size of a panel at a display scale: at least 1 x 1.
inline juce::Point<int> plotPixelSize (juce::Rectangle<float> panel, float scale) noexcept
{
    return {std::max (1, (int) std::ceil (panel.getWidth() * scale)),
            std::max (1, (int) std::ceil (panel.getHeight() * scale))};
}

// Renders the plot (render (juce::Graphics&) draws in the card's coordinates) when the pixel size, the scale or the
// key changed, then draws the image into the panel.
template <class Render>
void drawCachedPlotImage (PlotImageCache& cache, juce::Graphics& g, juce::Rectangle<float> panel, std::uint64_t key,
                          Render&& render)
{
    const auto scale = std::max (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const auto size = plotPixelSize (panel, scale);

    if (!cache.image.isValid() || cache.image.getWidth() != size.x || cache.image.getHeight() != size.y ||
        cache.scale != scale || cache.key != key)
    {
        cache.image = juce::Image (juce::Image::ARGB, size.x, size.y, true);
        cache.scale = scale;
        cache.key = key;
        ++cache.renders;

        juce::Graphics ig (cache.image);
        ig.addTransform (juce::AffineTransform::translation (-panel.getX(), -panel.getY())
                             .scaled ((float) size.x / std::max (panel.getWidth(), 1.0f),
                                      (float) size.y / std::max (panel.getHeight(), 1.0f)));
        render (ig);
    }

    const juce::Graphics::ScopedSaveState saved (g);
    g.setOpacity (1.0f);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImage (cache.image, juce::Rectangle<int> ((int) panel.getX(), (int) panel.getY(), (int) panel.getWidth(),
                                                    (int) panel.getHeight())
                                  .toFloat());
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
