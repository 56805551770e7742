#pragma once

#include <juce_graphics/juce_graphics.h>

// Opaque pictures laid onto a window as whole rows. JUCE's software renderer draws an image through its image
// fill, which blends each pixel on its own even where the image is opaque and lands pixel for pixel: for a
// view that redraws a large opaque picture thirty times a second (the reactor face), that copy costs more
// than the rendering it shows. These helpers copy the rows straight into the context's image instead.
namespace kolvaray::ui
{

// Lays the area source of image (RGB, or ARGB whose pixels in it are all opaque) onto g as
// g.drawImageTransformed (image, imageToUser) lays that area at full opacity, when that
// lands each image pixel on one device pixel: g renders in software into an image, its clip is a list of
// rectangles, its opacity is full and the transform from the image to device pixels is a whole-pixel move (or
// one JUCE itself would round to that). Then copies the rows within the clip and returns true; otherwise
// draws nothing and returns false, for the caller to draw the image itself.
bool blitOpaqueImage (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> source,
                      const juce::AffineTransform& imageToUser);

} // namespace kolvaray::ui
