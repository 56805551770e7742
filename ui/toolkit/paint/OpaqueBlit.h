#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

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

// The rows of g's image that the area source of an image would land on as blitOpaqueImage lays it, for a view
// that composes its pixels straight into them: calls row (destination, pixelStride, x, y, width) for each
// stretch of a row within the clip, left to right and top to bottom, where destination is the device pixel
// that the image's pixel (x, y) lands on and the width pixels after it follow pixelStride bytes apart (4 in
// premultiplied ARGB, 3 in RGB). False when blitOpaqueImage would refuse, having called nothing.
// The same as the image it lands in: the context's image (sharing its pixels), where the image's pixel (0, 0)
// lands in it, and the clip's rectangles within what the area source lands on.
struct LandingTarget
{
    juce::Image image;
    juce::Point<int> origin;
    juce::RectangleList<int> clip;
};
bool findLandingTarget (juce::Graphics& g, juce::Rectangle<int> source, const juce::AffineTransform& imageToUser,
                        LandingTarget& target);

using LandingRow = std::function<void (juce::uint8* destination, int pixelStride, int x, int y, int width)>;
bool forEachLandingRow (juce::Graphics& g, juce::Rectangle<int> source, const juce::AffineTransform& imageToUser,
                        const LandingRow& row);

} // namespace kolvaray::ui
