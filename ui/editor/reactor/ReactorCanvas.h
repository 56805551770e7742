#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

// The reactor face paints each frame into an opaque ARGB image of its own at device resolution and puts that
// on the screen in one blit. The layers that cover the whole face (the panels, the tint glow, the vignette)
// are images copied or blended straight into it here: JUCE's renderer spends several times as long per pixel
// on a full-face gradient or a translucent image.
namespace kolvaray::ui
{

// The part of a frame's canvas drawn anew, in device pixels: all of it, or a few rectangles (the eye and what
// moved around it) when the rest shows what the last frame showed. The canvas loops below keep to it; null
// for one of them means the whole canvas.
class FrameRegion
{
public:
    void setAll (juce::Rectangle<int> canvasBounds);
    // The rectangles, cut to the canvas.
    void setRectangles (const juce::RectangleList<int>& rectangles, juce::Rectangle<int> canvasBounds);

    bool isAll() const noexcept { return all; }
    juce::Rectangle<int> getBounds() const noexcept { return bounds; }
    const juce::RectangleList<int>& getRectangles() const noexcept { return rects; }

    // Calls f (a, b) for each stretch [a, b) of row y between x0 and x1 that lies in the region, left to right.
    template <class F> void forEachSpan (int y, int x0, int x1, F&& f) const
    {
        if (y < bounds.getY() || y >= bounds.getBottom())
            return;

        if (all)
        {
            const auto a = std::max (x0, bounds.getX()), b = std::min (x1, bounds.getRight());

            if (a < b)
                f (a, b);

            return;
        }

        const auto row = (size_t) (y - bounds.getY());

        for (auto i = rowStarts[row]; i < rowStarts[row + 1]; ++i)
        {
            const auto a = std::max (x0, spans[(size_t) i].getStart()), b = std::min (x1, spans[(size_t) i].getEnd());

            if (a < b)
                f (a, b);
        }
    }

    // Whether the region holds every pixel of the areas.
    bool covers (const std::vector<juce::Rectangle<int>>& areas) const;

    // The region as coverage, to cut an edge table to it.
    const juce::EdgeTable& coverage() const;

private:
    juce::RectangleList<int> rects;
    juce::Rectangle<int> bounds;
    bool all = true;
    std::vector<int> rowStarts;
    std::vector<juce::Range<int>> spans;
    mutable std::optional<juce::EdgeTable> table;
};

// Stretches of rows of device pixels, sorted and apart within each row: for what a frame need not draw
// because a later layer covers it with opaque pixels.
class SpanMask
{
public:
    void clear() noexcept;

    // Adds the stretch [x0, x1) of row y; the rows must come in order, each row's stretches in any order.
    void add (int y, int x0, int x1);

    // The stretches of the table's rows that it covers fully.
    void addFullyCovered (const juce::EdgeTable& table);

    // Sorts and joins each row's stretches; after the last add.
    void finish();

    bool isEmpty() const noexcept { return spans.empty(); }
    int numPixels() const noexcept;

    // Calls f (a, b) for each stretch [a, b) of [x0, x1) on row y that the mask leaves uncovered.
    template <class F> void forEachUncovered (int y, int x0, int x1, F&& f) const
    {
        if (y >= firstRow && y < firstRow + (int) rowStarts.size() - 1)
        {
            const auto row = (size_t) (y - firstRow);

            for (auto i = rowStarts[row]; i < rowStarts[row + 1] && x0 < x1; ++i)
            {
                const auto& s = spans[(size_t) i];

                if (s.getEnd() <= x0)
                    continue;

                if (s.getStart() >= x1)
                    break;

                if (s.getStart() > x0)
                    f (x0, s.getStart());

                x0 = std::max (x0, s.getEnd());
            }
        }

        if (x0 < x1)
            f (x0, x1);
    }

private:
    struct Pending
    {
        int y;
        juce::Range<int> span;
    };

    std::vector<Pending> pending;
    std::vector<int> rowStarts;
    std::vector<juce::Range<int>> spans;
    int firstRow = 0;
};

// The tiles of a grid over bounds (tile device pixels square, cut at its edges) that any of the areas touch,
// as few disjoint rectangles: a hundred specks scattered over the face make a short list, where their own
// rectangles would split one another into thousands.
juce::RectangleList<int> coverWithTiles (const std::vector<juce::Rectangle<int>>& areas, juce::Rectangle<int> bounds,
                                         int tile);

// Copies an image of the canvas's size and format onto it.
void copyPixels (juce::Image& canvas, const juce::Image& source, const FrameRegion* region = nullptr);

// Copies an opaque ARGB image into an RGB one of its size, leaving out the alpha (JUCE's own drawing lays RGB
// pixels onto a window several times faster than it blends ARGB ones), or into an ARGB one as it is.
void copyOpaquePixels (juce::Image& rgb, const juce::Image& argb, const FrameRegion* region = nullptr);

// blendPixels of overlay onto argb, then copyOpaquePixels of the result into rgb, row by row (see
// copyAndBlendPixels).
void blendAndCopyOpaquePixels (juce::Image& rgb, juce::Image& argb, const juce::Image& overlay, juce::Point<int> at,
                               float opacity, const FrameRegion* region = nullptr);

// Lays the stretch [x0, x0 + width) of row y of a premultiplied ARGB overlay whose top-left corner is at a
// device position over a row of opaque ARGB pixels, row pointing at pixel x0, at opacity 0..1: a row of
// blendPixels, for composing a frame's rows where they go.
void blendOverlayRow (juce::uint8* row, const juce::Image& overlay, juce::Point<int> at, int y, int x0, int width,
                      float opacity);

// Lays a premultiplied ARGB image over the ARGB canvas at a device position, at opacity 0..1.
void blendPixels (juce::Image& canvas, const juce::Image& source, juce::Point<int> at, float opacity,
                  const FrameRegion* region = nullptr);

// copyPixels of base, then blendPixels of overlay, row by row: each row is blended while it is still in the
// processor's cache, where two passes over the canvas would each go out to memory. Pixels that hidden holds are
// left as they are, for a later layer to cover.
void copyAndBlendPixels (juce::Image& canvas, const juce::Image& base, const juce::Image& overlay, juce::Point<int> at,
                         float opacity, const FrameRegion* region = nullptr, const SpanMask* hidden = nullptr);

// The device pixels a disc of this radius around this centre may touch.
juce::Rectangle<int> discArea (juce::Point<float> centre, float radius) noexcept;

// Lays an anti-aliased disc of a colour (its alpha the disc's opacity) over the ARGB canvas, in device pixels:
// for the particles, a hundred small discs a frame, each far cheaper than a path fill.
void blendDisc (juce::Image& canvas, juce::Point<float> centre, float radius, juce::Colour colour,
                const FrameRegion* region = nullptr);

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
                    float opacity, Paint&& paint, const FrameRegion* region = nullptr)
    {
        prepare (newKey, area, newScale, std::forward<Paint> (paint));
        blendPixels (canvas, image, deviceArea.getPosition(), opacity, region);
    }

    // The same without the blend: the image ready to be laid at deviceArea.
    template <class Paint>
    void prepare (juce::uint64 newKey, juce::Rectangle<float> area, float newScale, Paint&& paint)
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
    // canvas's device size, or of the part of it that the paint keeps to, when the key differs from the one
    // rendered last; true when it rendered.
    template <class Paint>
    bool update (juce::uint64 newKey, juce::Rectangle<int> canvasBounds, juce::Point<float> scale, Paint&& paint,
                 juce::Rectangle<int> area = {})
    {
        if (renderCount > 0 && newKey == layerKey)
            return false;

        area = area.isEmpty() ? canvasBounds : area.getIntersection (canvasBounds);
        juce::Image image (juce::Image::ARGB, std::max (area.getWidth(), 1), std::max (area.getHeight(), 1), true);

        {
            juce::Graphics target (image);
            target.addTransform (juce::AffineTransform::scale (scale.x, scale.y)
                                     .translated ((float) -area.getX(), (float) -area.getY()));
            paint (target);
        }

        keep (image, area.getPosition(), canvasBounds);
        layerKey = newKey;
        ++renderCount;
        return true;
    }

    // Lays the layer over an ARGB canvas of the size it was rendered at.
    void blendInto (juce::Image& canvas, const FrameRegion* region = nullptr) const;

    // Adds the stretches it covers with opaque pixels to a mask.
    void addOpaqueTo (SpanMask& mask) const;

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

    void keep (const juce::Image& image, juce::Point<int> origin, juce::Rectangle<int> canvasBounds);

    std::vector<Run> runs;
    std::vector<juce::uint32> pixels;
    juce::Rectangle<int> bounds;
    juce::uint64 layerKey = 0;
    int renderCount = 0;
};

// A small layer whose look follows one strength (a glow's, 0..1) in a straight line, because each part that
// the strength fades is drawn over what does not depend on it and no two of them overlap: rendered once at
// strength 0 and once at 1 into premultiplied ARGB at device resolution, and laid each frame as the mix of the
// two for that frame's strength. Rendered again when what it shows (its key) changes.
class BreathingLayer
{
public:
    // Renders paint (graphics in face pixels, scale device pixels each; the strength) over area, in device
    // pixels, when the key differs from the one rendered last; true when it rendered.
    template <class Paint>
    bool update (juce::uint64 newKey, juce::Rectangle<int> area, juce::Point<float> scale, Paint&& paint)
    {
        if (renderCount > 0 && newKey == layerKey && area == bounds)
            return false;

        bounds = area;

        for (auto* end : {&low, &high})
            *end = juce::Image (juce::Image::ARGB, std::max (area.getWidth(), 1), std::max (area.getHeight(), 1), true);

        for (const auto strength : {0.0f, 1.0f})
        {
            juce::Graphics target (strength > 0.0f ? high : low);
            target.addTransform (juce::AffineTransform::scale (scale.x, scale.y)
                                     .translated ((float) -area.getX(), (float) -area.getY()));
            paint (target, strength);
        }

        layerKey = newKey;
        ++renderCount;
        return true;
    }

    // Lays the layer at a strength over an ARGB or RGB canvas, within clip when it is not empty.
    void blendInto (juce::Image& canvas, float strength, juce::Rectangle<int> clip = {}) const;

    // The same over the stretch [x0, x0 + width) of the canvas's row y, held elsewhere: row points at pixel x0
    // and the pixels follow pixelStride (4 or 3) bytes apart.
    void blendIntoRow (juce::uint8* row, int pixelStride, int y, int x0, int width, float strength) const;

    juce::uint64 key() const noexcept { return layerKey; }
    int renders() const noexcept { return renderCount; }
    juce::Rectangle<int> area() const noexcept { return bounds; }

private:
    juce::Image low, high;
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
        tableBounds.clear();
        rows.clear();

        for (auto& table : tables)
        {
            table.optimiseTable();
            tableBounds.push_back (coveredBounds (table));
            addCoveredRows (table);
        }

        tablesKey = newKey;
        ++buildCount;
        return true;
    }

    // Fills table i onto an ARGB canvas in a colour (its alpha the fill's opacity).
    void fill (juce::Image& canvas, size_t i, juce::Colour colour, const FrameRegion* region = nullptr) const;

    size_t size() const noexcept { return tables.size(); }
    // The device pixels the tables cover, and row by row from the leftmost to the rightmost (for an outline's
    // stroke that holds what it surrounds), as rectangles of a row or more.
    juce::Rectangle<int> coveredArea() const noexcept;
    const std::vector<juce::Rectangle<int>>& coveredRows() const noexcept { return rows; }
    const juce::EdgeTable& table (size_t i) const { return tables[i]; }
    juce::uint64 key() const noexcept { return tablesKey; }
    int builds() const noexcept { return buildCount; }

private:
    static juce::Rectangle<int> coveredBounds (const juce::EdgeTable& table);
    void addCoveredRows (const juce::EdgeTable& table);

    std::vector<juce::EdgeTable> tables;
    std::vector<juce::Rectangle<int>> tableBounds, rows;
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

// Lays a premultiplied ARGB image whose top-left corner is at a device position over the ARGB canvas within
// the coverage of clip, as a fill under a path clip with that coverage lays it.
void blendUnderCoverage (juce::Image& canvas, const juce::EdgeTable& clip, const juce::Image& image,
                         juce::Point<int> at);

// The coverage of a stroke of a path, as JUCE's strokePath rasterises it through a transform to device
// pixels at a physical pixel scale, cut to clip when there is one (as a path clip cuts it).
juce::EdgeTable strokeCoverage (const juce::Path& path, float width, juce::Rectangle<int> bounds,
                                const juce::AffineTransform& toDevice, float physicalScale,
                                const juce::EdgeTable* clip = nullptr);

} // namespace kolvaray::ui
