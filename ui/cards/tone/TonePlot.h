#pragma once

// What the FILTER and PHASER cards share for their response plots: the key over a plot's inputs and the
// cached image that is rendered again only when the key, the pixel size or the display scale changes.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <cstring>

namespace kolvaray::ui
{

// Hashes the 32-bit patterns of the inputs; only the equality of two keys means anything.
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

// The 24-bit RGB of a colour, as a key input.
inline float rgbKey (juce::Colour c) noexcept
{
    return (float) (c.getARGB() & 0xFFFFFFu);
}

struct CachedPlot
{
    juce::Image image;
    float scale = 1.0f;
    std::uint64_t key = 0;
    int renders = 0; // how often it was rendered: tests see the cache work
};

// Draws the cached image over the area, rendering it first with render (g, size) in area-local units when the
// key, the device size or the scale changed. The scale is the context's, at least 1; the image at least 1 x 1.
template <class Render>
void drawCachedPlot (CachedPlot& cache, juce::Graphics& g, juce::Rectangle<float> area, std::uint64_t key,
                     Render&& render)
{
    const float scale = std::max (1.0f, g.getInternalContext().getPhysicalPixelScaleFactor());
    const int width = std::max (1, (int) std::ceil (area.getWidth() * scale));
    const int height = std::max (1, (int) std::ceil (area.getHeight() * scale));

    if (!cache.image.isValid() || cache.image.getWidth() != width || cache.image.getHeight() != height ||
        cache.scale != scale || cache.key != key)
    {
        cache.image = juce::Image (juce::Image::ARGB, width, height, true);
        cache.scale = scale;
        cache.key = key;
        ++cache.renders;

        juce::Graphics ig (cache.image);
        ig.addTransform (juce::AffineTransform::scale (scale));
        render (ig, area.withZeroOrigin());
    }

    if (area.isEmpty())
        return;

    const juce::Graphics::ScopedSaveState saved (g);
    g.setOpacity (1.0f);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImage (cache.image, area);
}

} // namespace kolvaray::ui
