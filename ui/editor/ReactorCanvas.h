#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>

// The reactor face paints each frame into an opaque ARGB image of its own at device resolution and puts that
// on the screen in one blit. The layers that cover the whole face (the panels, the tint glow, the vignette)
// are images copied or blended straight into it here: JUCE's renderer spends several times as long per pixel
// on a full-face gradient or a translucent image.
namespace kolvaray::ui
{

// Copies an image of the canvas's size and format onto it.
void copyPixels (juce::Image& canvas, const juce::Image& source);

// Lays a premultiplied ARGB image over the ARGB canvas at a device position, at opacity 0..1.
void blendPixels (juce::Image& canvas, const juce::Image& source, juce::Point<int> at, float opacity);

// Lays an anti-aliased disc of a colour (its alpha the disc's opacity) over the ARGB canvas, in device pixels:
// for the particles, a hundred small discs a frame, each far cheaper than a path fill.
void blendDisc (juce::Image& canvas, juce::Point<float> centre, float radius, juce::Colour colour);

// A smooth translucent fill rendered once into an image at device resolution and blended at an opacity
// each frame. Rendered again when what it shows (its key) or the device scale changes.
struct GlowCache
{
    juce::Image image;
    juce::uint64 key = 0; // what it was rendered from; 0 before
    float scale = 0.0f;   // the device scale it was rendered at
    juce::Rectangle<int> deviceArea;
    int renders = 0;

    // Renders paint (its graphics in face pixels) over area when needed, then blends it onto the canvas,
    // which holds scale device pixels per face pixel.
    template <class Paint>
    void blendInto (juce::Image& canvas, juce::uint64 newKey, juce::Rectangle<float> area, float newScale,
                    float opacity, Paint&& paint)
    {
        if (newKey != key || newScale != scale || !image.isValid())
        {
            deviceArea = (area * newScale).getSmallestIntegerContainer();
            image = juce::Image (juce::Image::ARGB, std::max (deviceArea.getWidth(), 1),
                                 std::max (deviceArea.getHeight(), 1), true);
            juce::Graphics target (image);
            target.addTransform (juce::AffineTransform::scale (newScale).translated ((float) -deviceArea.getX(),
                                                                                     (float) -deviceArea.getY()));
            paint (target);
            key = newKey;
            scale = newScale;
            ++renders;
        }

        blendPixels (canvas, image, deviceArea.getPosition(), opacity);
    }
};

} // namespace kolvaray::ui
