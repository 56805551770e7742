#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <vector>

// The reactor face paints each frame into an opaque ARGB image of its own at device resolution and puts that
// on the screen in one blit. The layers that cover the whole face (the panels, the tint glow, the vignette)
// are images copied or blended straight into it here: JUCE's renderer spends several times as long per pixel
// on a full-face gradient or a translucent image.
namespace kolvaray::ui
{

// Copies an image of the canvas's size and format onto it.
void copyPixels (juce::Image& canvas, const juce::Image& source);

// Copies an opaque ARGB image into an RGB one of its size, leaving out the alpha: JUCE copies RGB pixels
// onto a window several times faster than it blends ARGB ones.
void copyOpaquePixels (juce::Image& rgb, const juce::Image& argb);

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

// A translucent layer of the face that looks the same from frame to frame while what it shows (its key)
// stays: rendered once into premultiplied ARGB at device resolution and laid over each frame's canvas. Only
// its pixels that are not fully transparent are kept, row by row, so that laying it over costs in
// proportion to what it covers, and its opaque stretches are copied.
class FaceLayer
{
public:
    // Renders paint (its graphics in face pixels, scale device pixels each) over a transparent image of the
    // canvas's device size when the key differs from the one rendered last; true when it rendered.
    template <class Paint>
    bool update (juce::uint64 newKey, juce::Rectangle<int> canvasBounds, juce::Point<float> scale, Paint&& paint)
    {
        if (renderCount > 0 && newKey == layerKey)
            return false;

        juce::Image image (juce::Image::ARGB, std::max (canvasBounds.getWidth(), 1),
                           std::max (canvasBounds.getHeight(), 1), true);

        {
            juce::Graphics target (image);
            target.addTransform (juce::AffineTransform::scale (scale.x, scale.y));
            paint (target);
        }

        keep (image);
        layerKey = newKey;
        ++renderCount;
        return true;
    }

    // Lays the layer over an ARGB canvas of the size it was rendered at.
    void blendInto (juce::Image& canvas) const;

    juce::uint64 key() const noexcept { return layerKey; }
    int renders() const noexcept { return renderCount; }
    // How many of its pixels it keeps, and how many of them in copied (opaque) stretches.
    int keptPixels() const noexcept { return (int) pixels.size(); }
    int opaquePixels() const noexcept;

private:
    struct Run
    {
        int x, y, width, offset;
        bool opaque;
    };

    void keep (const juce::Image& image);

    std::vector<Run> runs;
    std::vector<juce::uint32> pixels;
    juce::Rectangle<int> bounds;
    juce::uint64 layerKey = 0;
    int renderCount = 0;
};

// Fills whose shape stays from frame to frame while their colour does not (the glows along the eye's edge):
// each rasterised once as JUCE rasterises a fill, into an edge table, and filled each frame in that frame's
// colour as JUCE fills one, pixel for pixel.
class CoverageCache
{
public:
    // Calls build (a std::vector<juce::EdgeTable>&, empty) when the key differs from the one built last.
    template <class Build> bool update (juce::uint64 newKey, Build&& build)
    {
        if (buildCount > 0 && newKey == tablesKey)
            return false;

        tables.clear();
        build (tables);

        for (auto& table : tables)
            table.optimiseTable();

        tablesKey = newKey;
        ++buildCount;
        return true;
    }

    // Fills table i onto an ARGB canvas in a colour (its alpha the fill's opacity).
    void fill (juce::Image& canvas, size_t i, juce::Colour colour) const;

    size_t size() const noexcept { return tables.size(); }
    const juce::EdgeTable& table (size_t i) const { return tables[i]; }
    juce::uint64 key() const noexcept { return tablesKey; }
    int builds() const noexcept { return buildCount; }

private:
    std::vector<juce::EdgeTable> tables;
    juce::uint64 tablesKey = 0;
    int buildCount = 0;
};

// Draws an ARGB image through a transform to device pixels, smoothed, at an opacity, onto the ARGB canvas
// within the coverage of clip: what JUCE's drawImageTransformed draws at its better qualities under a path
// clip with that coverage, pixel for pixel, with the inside of the image averaged four pixels at a time in
// SSE2. The span buffer is the caller's, kept between frames. False when it cannot (a transform that is only
// a move, or none; other formats): JUCE draws those.
bool drawSmoothImage (juce::Image& canvas, const juce::EdgeTable& clip, const juce::Image& image,
                      const juce::AffineTransform& toDevice, float opacity, std::vector<juce::PixelARGB>& span);

// The coverage of a stroke of a path, as JUCE's strokePath rasterises it through a transform to device
// pixels at a physical pixel scale, cut to clip when there is one (as a path clip cuts it).
juce::EdgeTable strokeCoverage (const juce::Path& path, float width, juce::Rectangle<int> bounds,
                                const juce::AffineTransform& toDevice, float physicalScale,
                                const juce::EdgeTable* clip = nullptr);

} // namespace kolvaray::ui
