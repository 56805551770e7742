/*
 * Lays pixels into a frame's canvas straight through BitmapData: copies, blends, cached layers,
 * turned images and discs. Blends share one fixed-point weight, 0 to 256, most through blendLine,
 * which uses SSE2 where it can and blendScalar for the rest. A FrameRegion limits the work to the
 * stretches of a row that need drawing, and a SpanMask names pixels that a later opaque layer will
 * overwrite; a mask is filled with add(), then turned into sorted spans by finish() before it is
 * read. Several image routines hand formats they don't handle to juce::Graphics, while the others
 * return without drawing.
 */
#include "ui/editor/reactor/ReactorCanvas.h"

#include <cstring>
#include <limits>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kolvaray::ui
{

namespace
{
    // Weights run to 256, not 255, so that a full weight followed by >> 8 gives the value back
    // unchanged: 0.5 becomes 128 and 1.0 becomes 256. Opacities below 1/512 become 0, which
    // callers take as nothing to lay.
    int fraction256 (float opacity)
    {
        return juce::jlimit (0, 256, juce::roundToInt (opacity * 256.0f));
    }

    // Premultiplied ARGB over ARGB, with the opacity o in 256ths.
    void blendScalar (juce::uint8* __restrict d, const juce::uint8* __restrict s, int width, int o) noexcept
    {
        // The source must be premultiplied, each channel at most its alpha. Then the two
        // rounded-down terms add up to 255 at most, and the sum needs no clamp before it is cast
        // to a byte.
        for (int x = 0; x < width; ++x, d += 4, s += 4)
        {
            // An opaque pixel at o = 256 leaves keep at 1, and (d * 1) >> 8 is 0 for any byte, so
            // the source replaces the canvas exactly. A clear one leaves keep at 256 and the
            // canvas as it was.
            const int keep = 256 - ((s[juce::PixelARGB::indexA] * o) >> 8);

            for (int c = 0; c < 4; ++c)
                d[c] = (juce::uint8) (((s[c] * o) >> 8) + ((d[c] * keep) >> 8));
        }
    }

    // For premultiplied sources this gives the same bytes as blendScalar, so it makes no
    // difference where a row is split into stretches or which pixels fall to the tail. Neither
    // pointer needs to be aligned.
    void blendLine (juce::uint8* d, const juce::uint8* s, int width, int o) noexcept
    {
#if defined(__SSE2__)
        // The shuffles below spread lane 3 of each pixel as its alpha, so this order is built into
        // the vector path.
        static_assert (juce::PixelARGB::indexA == 3, "the alpha is the fourth byte of a pixel");
        const auto zero = _mm_setzero_si128();
        const auto opacity = _mm_set1_epi16 ((short) o);
        const auto full = _mm_set1_epi16 (256);

        // Four pixels at a time, each channel widened to 16 bits.
        const auto half = [&] (__m128i source, __m128i dest)
        {
            // The largest product is 255 x 256 = 65280, which fits 16 bits unsigned. The shift has
            // to be the logical one, since such products have their top bit set.
            const auto src = _mm_srli_epi16 (_mm_mullo_epi16 (source, opacity), 8);
            // Each half holds two pixels; the scaled alpha of each is copied over its own four
            // lanes, so that one subtraction gives the keep of all its channels.
            const auto alpha =
                _mm_shufflehi_epi16 (_mm_shufflelo_epi16 (src, _MM_SHUFFLE (3, 3, 3, 3)), _MM_SHUFFLE (3, 3, 3, 3));
            return _mm_add_epi16 (src, _mm_srli_epi16 (_mm_mullo_epi16 (dest, _mm_sub_epi16 (full, alpha)), 8));
        };

        int x = 0;

        for (; x + 4 <= width; x += 4, d += 16, s += 16)
        {
            const auto source = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (s));
            const auto dest = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (d));
            const auto low = half (_mm_unpacklo_epi8 (source, zero), _mm_unpacklo_epi8 (dest, zero));
            const auto high = half (_mm_unpackhi_epi8 (source, zero), _mm_unpackhi_epi8 (dest, zero));
            // The low half goes back first, which restores the order the unpacking split up.
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (d), _mm_packus_epi16 (low, high));
        }

        // Up to three pixels are left, and d and s already point at them.
        blendScalar (d, s, width - x, o);
#else
        blendScalar (d, s, width, o);
#endif
    }

    // The rare case the loops are not for: JUCE draws it.
    void drawWithJuce (juce::Image& canvas, const juce::Image& source, juce::Point<int> at, float opacity,
                       const FrameRegion* region)
    {
        // Graphics takes any pair of formats and does the clipping to the canvas itself, so
        // neither is checked here.
        juce::Graphics g (canvas);

        if (region != nullptr)
            g.reduceClipRegion (region->getRectangles());

        g.setOpacity (opacity);
        g.drawImageAt (source, at.x, at.y);
    }
} // namespace

void FrameRegion::setAll (juce::Rectangle<int> canvasBounds)
{
    // The row spans are not rebuilt and may still be those of an earlier setRectangles(); this
    // flag tells the two states apart.
    all = true;
    bounds = canvasBounds;
    rects = juce::RectangleList<int> (canvasBounds);
    // The coverage table is made from rects on demand, so each change of rects has to drop it.
    table.reset();
}

// Turns the rectangles into spans per row: those of row r, counted from the top of bounds, are
// spans[rowStarts[r]] up to but not including spans[rowStarts[r + 1]]. Rectangles may come in any
// order and may overlap.
void FrameRegion::setRectangles (const juce::RectangleList<int>& rectangles, juce::Rectangle<int> canvasBounds)
{
    all = false;
    rects = rectangles;
    // Clipping comes before bounds is taken, so that no span reaches outside the canvas; the
    // copying loops turn spans into pixel addresses without a further check.
    rects.clipTo (canvasBounds);
    bounds = rects.getBounds();
    table.reset();

    // Each row's stretches, sorted and joined where they touch.
    const auto numRows = (size_t) bounds.getHeight();
    // One entry more than there are rows, so that the last row has an end too. Without any
    // rectangle left the table is the single entry 0.
    rowStarts.assign (numRows + 1, 0);
    spans.clear();

    for (int y = bounds.getY(); y < bounds.getBottom(); ++y)
    {
        const auto first = spans.size();

        for (const auto& r : rects)
            if (y >= r.getY() && y < r.getBottom())
                spans.emplace_back (r.getX(), r.getRight());

        // Only the spans this row added are sorted; those before first belong to finished rows.
        std::sort (spans.begin() + (std::ptrdiff_t) first, spans.end(),
                   [] (juce::Range<int> a, juce::Range<int> b) { return a.getStart() < b.getStart(); });

        // The joined spans are written over the row's own entries. out never gets ahead of i, so
        // nothing is overwritten before it is read: [0,5) [5,9) [12,14) becomes [0,9) [12,14).
        auto out = first;

        for (auto i = first; i < spans.size(); ++i)
        {
            // The larger end is kept because a span may lie within the one before: [0,10) and
            // [2,4) stay [0,10). The test against first keeps the row from joining with the one
            // above.
            if (out > first && spans[i].getStart() <= spans[out - 1].getEnd())
                spans[out - 1] = spans[out - 1].withEnd (std::max (spans[out - 1].getEnd(), spans[i].getEnd()));
            else
                spans[out++] = spans[i];
        }

        spans.resize (out);
        rowStarts[(size_t) (y - bounds.getY()) + 1] = (int) spans.size();
    }
}

void SpanMask::clear() noexcept
{
    pending.clear();
    rowStarts.clear();
    spans.clear();
    firstRow = 0;
}

// Only queues the stretch x0 up to but not including x1; it counts once finish() has run.
// Stretches may come in any order and overlap, and empty or reversed ones are dropped.
void SpanMask::add (int y, int x0, int x1)
{
    if (x0 < x1)
        pending.push_back ({y, {x0, x1}});
}

// Pixels the table covers in part are left out: whatever is drawn there later still lets the layer
// below show through, so that layer has to be drawn.
void SpanMask::addFullyCovered (const juce::EdgeTable& table)
{
    struct Full
    {
        SpanMask& mask;
        int y = 0;

        void setEdgeTableYPos (int newY) noexcept { y = newY; }
        void handleEdgeTablePixel (int, int) noexcept {}
        void handleEdgeTablePixelFull (int x) { mask.add (y, x, x + 1); }
        void handleEdgeTableLine (int x, int width, int level)
        {
            // A line arrives here with one level for its whole width, and 255 is full cover.
            if (level >= 255)
                mask.add (y, x, x + width);
        }
        void handleEdgeTableLineFull (int x, int width) { mask.add (y, x, x + width); }
    } full{*this};

    table.iterate (full);
}

// Builds the spans from what add() queued since the last call and uses the queue up. The earlier
// spans are replaced, not added to, so a second call without an add() between leaves the mask
// empty.
void SpanMask::finish()
{
    rowStarts.clear();
    spans.clear();

    if (pending.empty())
        return;

    // By row, then by start, so that the loop below can walk the queue once and has to compare
    // each span only with the one before.
    std::stable_sort (pending.begin(), pending.end(),
                      [] (const Pending& a, const Pending& b)
                      { return a.y != b.y ? a.y < b.y : a.span.getStart() < b.span.getStart(); });
    firstRow = pending.front().y;
    const auto numRows = pending.back().y - firstRow + 1;
    // A row without spans has equal start and end entries: one span each in rows 10 and 12 gives
    // firstRow 10 and the starts 0, 1, 1, 2.
    rowStarts.assign ((size_t) numRows + 1, 0);
    size_t i = 0;

    for (int row = 0; row < numRows; ++row)
    {
        const auto first = spans.size();

        for (; i < pending.size() && pending[i].y == firstRow + row; ++i)
        {
            const auto& span = pending[i].span;

            // Nothing is joined unless this row already has a span, since spans.back() would
            // otherwise be the last one of an earlier row.
            if (spans.size() > first && span.getStart() <= spans.back().getEnd())
                spans.back() = spans.back().withEnd (std::max (spans.back().getEnd(), span.getEnd()));
            else
                spans.push_back (span);
        }

        rowStarts[(size_t) row + 1] = (int) spans.size();
    }

    // Clearing alone would keep the queue's memory for as long as the mask lives, though reading
    // the mask needs only spans and rowStarts.
    pending.clear();
    pending.shrink_to_fit();
}

// Counts no pixel twice, because finish() joined overlapping spans. What is still queued is not
// counted.
int SpanMask::numPixels() const noexcept
{
    int n = 0;

    for (const auto& span : spans)
        n += span.getLength();

    return n;
}

// Covers the areas with whole tiles of a grid that starts at the corner of bounds. The rectangles
// returned don't overlap and stay within bounds, but may hold pixels that no area asked for.
juce::RectangleList<int> coverWithTiles (const std::vector<juce::Rectangle<int>>& areas, juce::Rectangle<int> bounds,
                                         int tile)
{
    juce::RectangleList<int> cover;
    tile = std::max (tile, 1);

    if (bounds.isEmpty())
        return cover;

    // Rounded up, so that a rest narrower than a tile gets a tile of its own: a width of 100 with
    // tiles of 32 has (100 + 31) / 32 = 4 columns, the last one 4 pixels wide.
    const auto columns = (bounds.getWidth() + tile - 1) / tile, rows = (bounds.getHeight() + tile - 1) / tile;
    std::vector<bool> touched ((size_t) (columns * rows), false);

    for (const auto& area : areas)
    {
        const auto a = area.getIntersection (bounds);

        if (a.isEmpty())
            continue;

        // The last column comes from the last pixel inside, not from the exclusive right edge:
        // with tiles of 32 an area from 32 to 64 touches column 63 / 32 = 1 only, where 64 / 32
        // would add column 2.
        const auto c0 = (a.getX() - bounds.getX()) / tile, c1 = (a.getRight() - 1 - bounds.getX()) / tile;
        const auto r0 = (a.getY() - bounds.getY()) / tile, r1 = (a.getBottom() - 1 - bounds.getY()) / tile;

        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                touched[(size_t) (r * columns + c)] = true;
    }

    // Each row's runs of touched tiles; a run that the row below repeats grows down instead of starting anew.
    struct Run
    {
        // In tiles, with end exclusive; top is the row where the run began, perhaps several rows
        // above the one being scanned.
        int start, end, top;
    };

    std::vector<Run> open, next;

    // bottomRow is the first row the run no longer covers. Cutting to bounds trims the tiles that
    // stick out at the right and bottom. Runs never overlap one another, so they can be added
    // without the list's own merging.
    const auto close = [&] (const Run& run, int bottomRow)
    {
        cover.addWithoutMerging (juce::Rectangle<int> (bounds.getX() + run.start * tile, bounds.getY() + run.top * tile,
                                                       (run.end - run.start) * tile, (bottomRow - run.top) * tile)
                                     .getIntersection (bounds));
    };

    // Goes one row past the last. That row has no tiles, so nothing continues the runs still open
    // and the loop below closes them all.
    for (int r = 0; r <= rows; ++r)
    {
        next.clear();

        for (int c = 0; r < rows && c < columns;)
        {
            if (!touched[(size_t) (r * columns + c)])
            {
                ++c;
                continue;
            }

            const auto start = c;

            while (c < columns && touched[(size_t) (r * columns + c)])
                ++c;

            next.push_back ({start, c, r});
        }

        for (const auto& run : open)
        {
            // Only a run over exactly the same columns is continued. Columns 1 to 3 in rows 0 and
            // 1, then 1 to 4 in row 2, give a rectangle two rows high and a new one that starts at
            // row 2.
            const auto same = std::find_if (next.begin(), next.end(),
                                            [&run] (const Run& n) { return n.start == run.start && n.end == run.end; });

            if (same != next.end())
                same->top = run.top;
            else
                close (run, r);
        }

        // The runs of this row, with the tops they took over, are the ones the next row is
        // compared with. The old list is kept only for its memory.
        std::swap (open, next);
    }

    return cover;
}

// Adds up the covered lengths of each row. That finds every gap because the spans of a row are
// joined and so count no pixel twice. An empty list of areas counts as covered.
bool FrameRegion::covers (const std::vector<juce::Rectangle<int>>& areas) const
{
    for (const auto& area : areas)
    {
        for (int y = area.getY(); y < area.getBottom(); ++y)
        {
            int covered = 0;
            forEachSpan (y, area.getX(), area.getRight(), [&covered] (int a, int b) { covered += b - a; });

            if (covered < area.getWidth())
                return false;
        }
    }

    return true;
}

// Built at the first request and kept until the region changes. That first call writes the member
// although the method is const, so it must not run on two threads at once. The reference ends with
// the next setAll() or setRectangles().
const juce::EdgeTable& FrameRegion::coverage() const
{
    if (!table)
        table.emplace (rects);

    return *table;
}

// With equal formats and sizes the bytes are copied, alpha included, so the canvas takes on the
// source's transparency. Otherwise the source is drawn over the canvas, which comes to the same
// only where the source is opaque.
void copyPixels (juce::Image& canvas, const juce::Image& source, const FrameRegion* region)
{
    if (canvas.getFormat() != source.getFormat() || canvas.getBounds() != source.getBounds())
    {
        juce::Graphics g (canvas);

        if (region != nullptr)
            g.reduceClipRegion (region->getRectangles());

        g.drawImageAt (source, 0, 0);
        return;
    }

    const juce::Image::BitmapData to (canvas, juce::Image::BitmapData::writeOnly);
    const juce::Image::BitmapData from (source, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < to.height; ++y)
    {
        if (region == nullptr)
        {
            // Copies the pixels of the row and not its whole line stride, which may be longer.
            std::memcpy (to.getLinePointer (y), from.getLinePointer (y), (size_t) (to.width * to.pixelStride));
            continue;
        }

        region->forEachSpan (y, 0, to.width,
                             [&] (int a, int b) {
                                 std::memcpy (to.getPixelPointer (a, y), from.getPixelPointer (a, y),
                                              (size_t) ((b - a) * to.pixelStride));
                             });
    }
}

namespace
{
    // Opaque ARGB pixels into RGB ones, width of them.
    void copyOpaqueRow (juce::uint8* d, const juce::uint8* s, int width) noexcept
    {
        // Drops the fourth byte of each pixel and does nothing to the others. For an opaque pixel
        // the premultiplied channels are already the plain colour.
        int x = 0;

#if defined(__SSE2__)
        // Four pixels, 16 bytes, into 12: each pair of pixels closes up to six bytes, then the second pair
        // moves down to follow the first. Each store writes four bytes too many, which the next one
        // overwrites; the row's last four pixels are left to the loop after.
        const auto low3 = _mm_set1_epi64x (0xFFFFFF);
        // Each 64-bit half holds two pixels. The first keeps its bytes 0 to 2; the shift by 8 bits
        // brings bytes 4 to 6 of the second to places 3 to 5, which this mask picks out, and the
        // alphas fall away.
        const auto next3 = _mm_set1_epi64x (0xFFFFFF000000);
        const auto firstSix = _mm_set_epi32 (0, 0, 0x0000FFFF, -1);
        // Bytes 6 to 11: the place of the second pair, once the shift by two bytes has moved it
        // down from bytes 8 to 13.
        const auto secondSix = _mm_set_epi32 (0, -1, (int) 0xFFFF0000, 0);

        // Asks for eight pixels though it handles four: the store writes 16 bytes where four
        // pixels fill 12, and the further pixels leave room for the other four bytes within the
        // row.
        for (; x + 8 <= width; x += 4, s += 16, d += 12)
        {
            const auto p = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (s));
            const auto pairs = _mm_or_si128 (_mm_and_si128 (p, low3), _mm_and_si128 (_mm_srli_epi64 (p, 8), next3));
            const auto packed =
                _mm_or_si128 (_mm_and_si128 (pairs, firstSix), _mm_and_si128 (_mm_srli_si128 (pairs, 2), secondSix));
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (d), packed);
        }
#endif

        // After the wide loop four to seven pixels remain: a width of 10 takes one wide step and
        // leaves six. Rows shorter than eight come here whole.
        for (; x < width; ++x, s += 4, d += 3)
            std::memcpy (d, s, 3);
    }
} // namespace

// The argb image is expected to be opaque, since its alpha is not applied on the way to RGB. If
// both images are ARGB of one size the pixels are copied as they are.
void copyOpaquePixels (juce::Image& rgb, const juce::Image& argb, const FrameRegion* region)
{
    if (rgb.getFormat() == juce::Image::ARGB && argb.getFormat() == juce::Image::ARGB &&
        rgb.getBounds() == argb.getBounds())
        return copyPixels (rgb, argb, region);

    if (rgb.getFormat() != juce::Image::RGB || argb.getFormat() != juce::Image::ARGB ||
        rgb.getBounds() != argb.getBounds())
    {
        juce::Graphics g (rgb);

        if (region != nullptr)
            g.reduceClipRegion (region->getRectangles());

        g.drawImageAt (argb, 0, 0);
        return;
    }

    // This order is what lets copyOpaqueRow take the first three bytes of a pixel as they stand.
    static_assert (juce::PixelRGB::indexB == 0 && juce::PixelRGB::indexR == 2 && juce::PixelARGB::indexB == 0,
                   "both keep blue, green, red in that order");
    const juce::Image::BitmapData to (rgb, juce::Image::BitmapData::writeOnly);
    const juce::Image::BitmapData from (argb, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < to.height; ++y)
    {
        if (region == nullptr)
        {
            copyOpaqueRow (to.getLinePointer (y), from.getLinePointer (y), to.width);
            continue;
        }

        // The wide stores of a stretch stay within it: each spills only onto pixels the stretch writes next.
        region->forEachSpan (y, 0, to.width,
                             [&] (int a, int b)
                             { copyOpaqueRow (to.getPixelPointer (a, y), from.getPixelPointer (a, y), b - a); });
    }
}

// Does what blendPixels into argb and then copyOpaquePixels into rgb would do, but in one walk
// over the rows. The overlay stays in argb afterwards; rgb gets the finished pixels.
void blendAndCopyOpaquePixels (juce::Image& rgb, juce::Image& argb, const juce::Image& overlay, juce::Point<int> at,
                               float opacity, const FrameRegion* region)
{
    const auto o = fraction256 (opacity);
    const auto area =
        juce::Rectangle<int> (at.x, at.y, overlay.getWidth(), overlay.getHeight()).getIntersection (argb.getBounds());

    // Whatever the joint loop can't take goes through the two separate steps. With nothing to lay
    // over, the copy to rgb still has to be made.
    if (o == 0 || area.isEmpty() || overlay.getFormat() != juce::Image::ARGB || argb.getFormat() != juce::Image::ARGB ||
        (rgb.getFormat() != juce::Image::RGB && rgb.getFormat() != juce::Image::ARGB) ||
        rgb.getBounds() != argb.getBounds())
    {
        blendPixels (argb, overlay, at, opacity, region);
        copyOpaquePixels (rgb, argb, region);
        return;
    }

    const juce::Image::BitmapData to (rgb, juce::Image::BitmapData::writeOnly);
    const juce::Image::BitmapData from (argb, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData over (overlay, juce::Image::BitmapData::readOnly);

    const auto lay = [&] (int y, int a, int b)
    {
        // Rows and columns the overlay doesn't reach skip the blend and are only copied. The blend
        // has to come before the copy, which would otherwise take pixels without the overlay.
        if (y >= area.getY() && y < area.getBottom())
        {
            const auto x0 = std::max (a, area.getX()), x1 = std::min (b, area.getRight());

            // at is the overlay's corner on the canvas and may be negative, so subtracting it
            // gives the overlay's own column and row; the cut to area keeps both inside the
            // overlay.
            if (x0 < x1)
                blendLine (from.getPixelPointer (x0, y), over.getPixelPointer (x0 - at.x, y - at.y), x1 - x0, o);
        }

        // Only ARGB and RGB targets get this far, so four bytes a pixel means ARGB, which can take
        // the stretch unchanged.
        if (to.pixelStride == 4)
            std::memcpy (to.getPixelPointer (a, y), from.getPixelPointer (a, y), (size_t) (4 * (b - a)));
        else
            copyOpaqueRow (to.getPixelPointer (a, y), from.getPixelPointer (a, y), b - a);
    };

    for (int y = 0; y < to.height; ++y)
    {
        if (region == nullptr)
            lay (y, 0, to.width);
        else
            region->forEachSpan (y, 0, to.width, [&] (int a, int b) { lay (y, a, b); });
    }
}

// Blends the part of the overlay that falls on one canvas row. row points at the pixel of column
// x0, not of column 0, and holds width premultiplied ARGB pixels. A row or stretch outside the
// overlay is left as it is.
void blendOverlayRow (juce::uint8* row, const juce::Image& overlay, juce::Point<int> at, int y, int x0, int width,
                      float opacity)
{
    const auto o = fraction256 (opacity);

    if (o == 0 || overlay.getFormat() != juce::Image::ARGB || y < at.y || y >= at.y + overlay.getHeight())
        return;

    const auto a = std::max (x0, at.x), b = std::min (x0 + width, at.x + overlay.getWidth());

    if (a >= b)
        return;

    const juce::Image::BitmapData over (overlay, juce::Image::BitmapData::readOnly);
    // With x0 = 10 and the overlay's corner at column 14, a is 14: the blend starts 16 bytes into
    // the row, at column 0 of the overlay.
    blendLine (row + 4 * (a - x0), over.getPixelPointer (a - at.x, y - at.y), b - a, o);
}

void blendPixels (juce::Image& canvas, const juce::Image& source, juce::Point<int> at, float opacity,
                  const FrameRegion* region)
{
    const auto o = fraction256 (opacity);

    if (o == 0)
        return;

    if (canvas.getFormat() != juce::Image::ARGB || source.getFormat() != juce::Image::ARGB)
        return drawWithJuce (canvas, source, at, opacity, region);

    const auto area =
        juce::Rectangle<int> (at.x, at.y, source.getWidth(), source.getHeight()).getIntersection (canvas.getBounds());

    if (area.isEmpty())
        return;

    // Both views open just the shared area, so their rows and columns count from its corner. For a
    // source at x = -3 the area starts at canvas column 0 and the source view at its column 3.
    const juce::Image::BitmapData to (canvas, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                      juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData from (source, area.getX() - at.x, area.getY() - at.y, area.getWidth(),
                                        area.getHeight());

    for (int y = 0; y < to.height; ++y)
    {
        if (region == nullptr)
        {
            blendLine (to.getLinePointer (y), from.getLinePointer (y), to.width, o);
            continue;
        }

        // The region speaks in canvas coordinates and the views in those of the area, hence the
        // shift on the way in and the one back in x.
        region->forEachSpan (y + area.getY(), area.getX(), area.getRight(),
                             [&] (int a, int b)
                             {
                                 const auto x = a - area.getX();
                                 blendLine (to.getPixelPointer (x, y), from.getPixelPointer (x, y), b - a, o);
                             });
    }
}

// Lays the base and then the overlay in one walk over the rows. Old canvas pixels are replaced,
// not blended with, and those in hidden keep whatever they held before.
void copyAndBlendPixels (juce::Image& canvas, const juce::Image& base, const juce::Image& overlay, juce::Point<int> at,
                         float opacity, const FrameRegion* region, const SpanMask* hidden)
{
    const auto o = fraction256 (opacity);
    const auto area =
        juce::Rectangle<int> (at.x, at.y, overlay.getWidth(), overlay.getHeight()).getIntersection (canvas.getBounds());

    // The overlay's format matters only if it is to be laid at all. The two-step way takes no
    // account of hidden and draws those pixels too, which the layers that cover them then
    // overwrite.
    if (canvas.getFormat() != juce::Image::ARGB || base.getFormat() != juce::Image::ARGB ||
        canvas.getBounds() != base.getBounds() || (overlay.getFormat() != juce::Image::ARGB && o > 0))
    {
        copyPixels (canvas, base, region);
        blendPixels (canvas, overlay, at, opacity, region);
        return;
    }

    // An empty mask hides nothing, and without it each stretch is laid directly instead of being
    // looked up first.
    if (hidden != nullptr && hidden->isEmpty())
        hidden = nullptr;

    const juce::Image::BitmapData to (canvas, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData from (base, juce::Image::BitmapData::readOnly);
    std::optional<juce::Image::BitmapData> over;

    // Stays empty when the overlay is invisible or lies off the canvas; lay() then stops after its
    // copy.
    if (o > 0 && !area.isEmpty())
        over.emplace (overlay, juce::Image::BitmapData::readOnly);

    const auto lay = [&] (int y, int a, int b)
    {
        // The base has to be in place first, because the blend mixes the overlay with what the
        // canvas holds.
        std::memcpy (to.getPixelPointer (a, y), from.getPixelPointer (a, y), (size_t) ((b - a) * to.pixelStride));

        if (!over || y < area.getY() || y >= area.getBottom())
            return;

        const auto x0 = std::max (a, area.getX()), x1 = std::min (b, area.getRight());

        if (x0 < x1)
            blendLine (to.getPixelPointer (x0, y), over->getPixelPointer (x0 - at.x, y - at.y), x1 - x0, o);
    };

    const auto layUnhidden = [&] (int y, int a, int b)
    {
        // A stretch may fall into several pieces around the hidden ones, each laid on its own.
        if (hidden == nullptr)
            lay (y, a, b);
        else
            hidden->forEachUncovered (y, a, b, [&] (int from, int until) { lay (y, from, until); });
    };

    for (int y = 0; y < to.height; ++y)
    {
        if (region == nullptr)
            layUnhidden (y, 0, to.width);
        else
            region->forEachSpan (y, 0, to.width, [&] (int a, int b) { layUnhidden (y, a, b); });
    }
}

namespace
{
    // The mix of two premultiplied rows at t (0..256) over a row of pixels Stride bytes apart.
    template <int Stride>
    void blendMixedLine (juce::uint8* d, const juce::uint8* lo, const juce::uint8* hi, int width, int t) noexcept
    {
        // lo and hi are ARGB whatever Stride is; only d has pixels of 3 or 4 bytes. Each pixel is
        // mixed first and then laid over d, so the mix itself is never stored.
        for (int x = 0; x < width; ++x, d += Stride, lo += 4, hi += 4)
        {
            juce::uint32 a, b;
            std::memcpy (&a, lo, 4);
            std::memcpy (&b, hi, 4);

            // Clear in both rows means clear in every mix of them, so the canvas pixel stays as it
            // is.
            if ((a | b) == 0)
                continue;

            // Gives lo at t = 0 and hi at t = 256 exactly. Between them the shift rounds down in
            // both directions: from 10 towards 15 at t = 128 gives 12, from 10 towards 5 gives 7.
            const auto mix = [&] (int c) { return lo[c] + (((hi[c] - lo[c]) * t) >> 8); };
            const int keep = 256 - mix (juce::PixelARGB::indexA);

            // The clamp matters where a layer's colour is stronger than its alpha: the sum can
            // then pass 255, and the cast would wrap it round to a dark value.
            for (int c = 0; c < 3; ++c)
                d[c] = (juce::uint8) std::min (255, mix (c) + ((d[c] * keep) >> 8));

            // A three-byte pixel has no alpha; a write there would land on the blue of the next
            // pixel.
            if constexpr (Stride == 4)
                d[juce::PixelARGB::indexA] = (juce::uint8) std::min (
                    255, mix (juce::PixelARGB::indexA) + ((d[juce::PixelARGB::indexA] * keep) >> 8));
        }
    }
} // namespace

// Blends the layer's part of one canvas row, where row points at column x0. A strength of 0 shows
// the low image, 1 the high one, and values between a mix of the two.
void BreathingLayer::blendIntoRow (juce::uint8* row, int pixelStride, int y, int x0, int width, float strength) const
{
    // Before the first rendering there are no low and high images to read.
    if (renderCount == 0 || y < bounds.getY() || y >= bounds.getBottom() || (pixelStride != 3 && pixelStride != 4))
        return;

    const auto a = std::max (x0, bounds.getX()), b = std::min (x0 + width, bounds.getRight());

    if (a >= b)
        return;

    const auto t = fraction256 (juce::jlimit (0.0f, 1.0f, strength));
    const juce::Image::BitmapData from (low, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData upTo (high, juce::Image::BitmapData::readOnly);
    auto* d = row + (a - x0) * pixelStride;
    // Both images start at the corner of bounds, so one column and row serve for the two.
    const auto* lo = from.getPixelPointer (a - bounds.getX(), y - bounds.getY());
    const auto* hi = upTo.getPixelPointer (a - bounds.getX(), y - bounds.getY());

    if (pixelStride == 4)
        blendMixedLine<4> (d, lo, hi, b - a, t);
    else
        blendMixedLine<3> (d, lo, hi, b - a, t);
}

// The same blend over the whole layer. Layers of other canvas formats than ARGB and RGB are not
// drawn.
void BreathingLayer::blendInto (juce::Image& canvas, float strength, juce::Rectangle<int> clip) const
{
    static_assert (juce::PixelRGB::indexB == 0 && juce::PixelRGB::indexR == 2 && juce::PixelARGB::indexB == 0,
                   "both keep blue, green, red in that order");

    if (renderCount == 0 || (canvas.getFormat() != juce::Image::ARGB && canvas.getFormat() != juce::Image::RGB))
        return;

    auto area = bounds.getIntersection (canvas.getBounds());

    // An empty clip means no clip at all, so a caller whose own clip came out empty has to skip
    // the call rather than pass it on.
    if (!clip.isEmpty())
        area = area.getIntersection (clip);

    if (area.isEmpty())
        return;

    const auto t = fraction256 (juce::jlimit (0.0f, 1.0f, strength));
    const juce::Image::BitmapData to (canvas, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData from (low, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData upTo (high, juce::Image::BitmapData::readOnly);

    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        auto* d = to.getPixelPointer (area.getX(), y);
        const auto* lo = from.getPixelPointer (area.getX() - bounds.getX(), y - bounds.getY());
        const auto* hi = upTo.getPixelPointer (area.getX() - bounds.getX(), y - bounds.getY());

        if (to.pixelStride == 4)
            blendMixedLine<4> (d, lo, hi, area.getWidth(), t);
        else
            blendMixedLine<3> (d, lo, hi, area.getWidth(), t);
    }
}

namespace
{
    // Shorter stretches of clear pixels are laid over with their neighbours, shorter opaque ones blended:
    // a run costs more than a few pixels.
    constexpr int minClearRun = 8;
    constexpr int minOpaqueRun = 32;
} // namespace

// Cuts an ARGB image into runs of visible pixels, each opaque or to be blended, and copies their
// pixels, so the image isn't needed afterwards. Runs are not cut to canvasBounds and blendInto()
// without a region lays them whole, so the image placed at origin has to lie within the canvas.
void FaceLayer::keep (const juce::Image& image, juce::Point<int> origin, juce::Rectangle<int> canvasBounds)
{
    runs.clear();
    pixels.clear();
    bounds = canvasBounds;

    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    const auto alphaAt = [&data] (int x, int y) { return data.getPixelPointer (x, y)[juce::PixelARGB::indexA]; };

    const auto addRun = [&] (int x, int y, int width, bool opaque)
    {
        // The run is noted before its pixels are added, so that the size of pixels is the run's
        // offset. An offset stays right when the vector grows and moves, which a pointer would
        // not.
        runs.push_back ({x + origin.x, y + origin.y, width, (int) pixels.size(), opaque});
        const auto* line = reinterpret_cast<const juce::uint32*> (data.getPixelPointer (x, y));
        pixels.insert (pixels.end(), line, line + width);
    };

    for (int y = 0; y < data.height; ++y)
    {
        int x = 0;

        while (x < data.width)
        {
            while (x < data.width && alphaAt (x, y) == 0)
                ++x;

            if (x == data.width)
                break;

            // Up to the next long clear stretch or the end of the row; long opaque stretches within it are
            // runs of their own.
            int start = x;

            // Five half-clear pixels, 3 clear, 40 opaque, then 10 clear: the short gap stays in
            // the first run, which ends up 8 wide and blended; the 40 become an opaque run; the 10
            // end the loop with nothing left over.
            for (;;)
            {
                int clear = 0;

                while (x + clear < data.width && alphaAt (x + clear, y) == 0)
                    ++clear;

                // x stays at the start of the clear stretch, so the run ends before it and the
                // outer loop skips it.
                if (clear >= minClearRun || x + clear == data.width)
                    break;

                x += clear;
                int opaque = 0;

                while (x + opaque < data.width && alphaAt (x + opaque, y) == 255)
                    ++opaque;

                if (opaque >= minOpaqueRun)
                {
                    // What was gathered before the opaque stretch goes first as a blended run;
                    // start then moves past the opaque one so that no pixel is kept twice.
                    if (x > start)
                        addRun (start, y, x - start, false);

                    addRun (x, y, opaque, true);
                    start = x + opaque;
                }

                // A half-clear pixel counts as no opaque ones, so at least one step is needed to
                // get on. Opaque stretches too short for a run of their own are stepped over at
                // once and stay in the current run.
                x += std::max (opaque, 1);

                if (x >= data.width)
                {
                    x = data.width;
                    break;
                }
            }

            if (x > start)
                addRun (start, y, x - start, false);
        }
    }
}

// Lets the layers below leave out pixels that blendInto() will overwrite. This holds only if this
// layer is drawn after them in the same frame. The spans are just queued, so the caller still has
// to finish() the mask.
void FaceLayer::addOpaqueTo (SpanMask& mask) const
{
    for (const auto& run : runs)
        if (run.opaque)
            mask.add (run.y, run.x, run.x + run.width);
}

// Counts opaque runs only; opaque pixels in stretches too short for a run of their own are not in
// the number.
int FaceLayer::opaquePixels() const noexcept
{
    int n = 0;

    for (const auto& run : runs)
        n += run.opaque ? run.width : 0;

    return n;
}

void FaceLayer::blendInto (juce::Image& canvas, const FrameRegion* region) const
{
    // The runs hold canvas positions for the size given to keep(), so a canvas of any other size
    // gets nothing.
    if (canvas.getFormat() != juce::Image::ARGB || canvas.getBounds() != bounds)
        return;

    const juce::Image::BitmapData to (canvas, juce::Image::BitmapData::readWrite);

    const auto lay = [&to, this] (const Run& run, int a, int b)
    {
        auto* d = to.getPixelPointer (a, run.y);
        // A stretch cut by the region may begin inside the run, and its pixels then begin as far
        // into the run's own.
        const auto* s = reinterpret_cast<const juce::uint8*> (pixels.data() + run.offset + (a - run.x));

        // At full weight the blend of an opaque pixel gives that pixel, so a copy has the same
        // result without reading the canvas.
        if (run.opaque)
            std::memcpy (d, s, (size_t) (b - a) * sizeof (juce::uint32));
        else
            blendLine (d, s, b - a, 256);
    };

    for (const auto& run : runs)
    {
        if (region == nullptr)
            lay (run, run.x, run.x + run.width);
        else
            region->forEachSpan (run.y, run.x, run.x + run.width, [&] (int a, int b) { lay (run, a, b); });
    }
}

namespace
{
    // Steps from n1 to n2 (256ths of a pixel) over a span, as JUCE's transformed image fills do.
    struct SpanStepper
    {
        // Splits the way into whole steps and a remainder spread by carries, without drift. From 0
        // to 10 in 4 steps: step 2, remainder 2, modulo -2, and n goes 0, 2, 5, 7, 10. steps has
        // to be above 0, as it divides.
        void set (int n1, int n2, int steps, int offset) noexcept
        {
            numSteps = steps;
            step = (n2 - n1) / numSteps;
            remainder = modulo = (n2 - n1) % numSteps;
            n = n1 + offset;

            // Brings the remainder into 1..numSteps for backward and even ways too, so that a
            // carry only ever adds one. From 0 to -10 in 4 steps, step -2 and remainder -2 become
            // -3 and 2, and n goes 0, -3, -5, -8, -10.
            if (modulo <= 0)
            {
                modulo += numSteps;
                remainder += numSteps;
                --step;
            }

            modulo -= numSteps;
        }

        // Without a branch: along a turned row the carries come irregularly, and a mispredicted branch per
        // pixel costs more than the pixel.
        void next() noexcept
        {
            modulo += remainder;
            const auto carry = (int) (modulo > 0);
            n += step + carry;
            // -carry is all ones or 0, so numSteps is taken off just when there was a carry.
            // Modulo is thereby back in 1 - numSteps..0 after each step, which after() builds on.
            modulo -= numSteps & -carry;
        }

        // n after k more steps: each step adds step, and one more each time the running modulo passes 0.
        int after (int k) const noexcept
        {
            // The carries are sum / numSteps rounded up. In the way from 0 to 10 in 4 steps, k = 3
            // gives -2 + 3 x 2 = 4, one carry, and 0 + 3 x 2 + 1 = 7, as three calls of next() do.
            // The product is taken in 64 bits since it can grow with the square of the span.
            const auto sum = (juce::int64) modulo + (juce::int64) k * remainder;
            const auto carries = sum > 0 ? (sum + numSteps - 1) / numSteps : -((-sum) / numSteps);
            return n + k * step + (int) carries;
        }

        int n = 0, numSteps = 1, step = 0, modulo = 0, remainder = 0;
    };

    // The four pixels at src and to its right and below, weighted by the position within them in 256ths,
    // rounded as JUCE rounds them. Two steps in 16 bits, across then down, give the same sums as JUCE's four
    // products.
    juce::uint32 average4 (const juce::uint8* src, int lineStride, int subX, int subY) noexcept
    {
#if defined(__SSE2__)
        // Each load takes eight bytes, two pixels, so the pixel to the right and the row below
        // have to exist. Callers make sure of that before they come here.
        const auto zero = _mm_setzero_si128();
        const auto top = _mm_unpacklo_epi8 (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (src)), zero);
        const auto bottom =
            _mm_unpacklo_epi8 (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (src + lineStride)), zero);
        // Four lanes of 256 - w, then four of w.
        const auto weights = [] (int w)
        {
            const auto pair = _mm_cvtsi32_si128 ((256 - w) | (w << 16));
            const auto twice = _mm_unpacklo_epi16 (pair, pair);
            return _mm_unpacklo_epi32 (twice, twice);
        };
        const auto across = weights (subX);
        // (256 - x) left + x right, at most 256 x 255: in 16 bits without a carry.
        const auto t = _mm_mullo_epi16 (top, across), b = _mm_mullo_epi16 (bottom, across);
        // Adding the upper four lanes to the lower joins the right pixel to the left one; the
        // result holds the upper row's mix in its low half and the lower row's in its high half.
        const auto rows =
            _mm_unpacklo_epi64 (_mm_add_epi16 (t, _mm_srli_si128 (t, 8)), _mm_add_epi16 (b, _mm_srli_si128 (b, 8)));
        const auto down = weights (subY);
        // (256 - y) top + y bottom in 32 bits, from the low and high halves of the 16-bit products.
        const auto lo = _mm_mullo_epi16 (rows, down), hi = _mm_mulhi_epu16 (rows, down);
        const auto sum = _mm_add_epi32 (_mm_unpacklo_epi16 (lo, hi), _mm_unpackhi_epi16 (lo, hi));
        // The weights across and down multiply to 65536 in total, so adding half of that before
        // the shift rounds to the nearest value.
        const auto rounded = _mm_srli_epi32 (_mm_add_epi32 (sum, _mm_set1_epi32 (32768)), 16);
        const auto packed = _mm_packs_epi32 (rounded, zero);
        return (juce::uint32) _mm_cvtsi128_si32 (_mm_packus_epi16 (packed, zero));
#else
        // The sums start at one half of 65536, which makes the shift at the end round to the
        // nearest.
        juce::uint32 c[4] = {32768, 32768, 32768, 32768};
        // The four weights add up to 65536: subX = 64 and subY = 128 give 24576, 8192, 24576 and
        // 8192.
        const juce::uint32 w[4] = {(juce::uint32) ((256 - subX) * (256 - subY)), (juce::uint32) (subX * (256 - subY)),
                                   (juce::uint32) ((256 - subX) * subY), (juce::uint32) (subX * subY)};
        const juce::uint8* p[4] = {src, src + 4, src + lineStride, src + lineStride + 4};

        for (int k = 0; k < 4; ++k)
            for (int i = 0; i < 4; ++i)
                c[i] += w[k] * p[k][i];

        juce::uint32 result;
        juce::uint8 bytes[4] = {(juce::uint8) (c[0] >> 16), (juce::uint8) (c[1] >> 16), (juce::uint8) (c[2] >> 16),
                                (juce::uint8) (c[3] >> 16)};
        std::memcpy (&result, bytes, sizeof result);
        return result;
#endif
    }

    // Two pixels at src and one step further, weighted in 256ths, rounded as JUCE rounds them.
    juce::PixelARGB average2 (const juce::uint8* src, int stride, juce::uint32 sub) noexcept
    {
        // stride chooses the direction: the pixel stride mixes with the right neighbour, the line
        // stride with the one below. At sub = 0 the result is the first pixel exactly.
        juce::uint8 c[4];

        for (int i = 0; i < 4; ++i)
            c[i] = (juce::uint8) ((128 + (256 - sub) * src[i] + sub * src[stride + i]) >> 8);

        juce::PixelARGB pixel;
        std::memcpy (static_cast<void*> (&pixel), c, sizeof pixel);
        return pixel;
    }

    // JUCE's transformed image fill of an ARGB image onto ARGB pixels at its better qualities, without
    // tiling: the sample positions, the edge cases and the blending are JUCE's own.
    class SmoothImageFill
    {
    public:
        // dest, src and spanBuffer are held by reference and have to outlive the fill. Alpha is
        // kept plus one, 1 to 256, so that full opacity followed by >> 8 changes nothing.
        SmoothImageFill (const juce::Image::BitmapData& dest, const juce::Image::BitmapData& src,
                         const juce::AffineTransform& transform, int alpha, std::vector<juce::PixelARGB>& spanBuffer)
            : inverse (transform.inverted()), destData (dest), srcData (src), span (spanBuffer), extraAlpha (alpha + 1),
              maxX (src.width - 1), maxY (src.height - 1)
        {
            // Room for the longest line a clip within the canvas can hand over. The buffer belongs
            // to the caller and only grows, so later fills can use it without allocating.
            if ((int) span.size() < dest.width)
                span.resize ((size_t) dest.width);
        }

        // EdgeTable::iterate calls this ahead of the pixels of a row; the other handlers depend on
        // line and currentY being set.
        void setEdgeTableYPos (int y) noexcept
        {
            currentY = y;
            line = destData.getLinePointer (y);
        }

        void handleEdgeTablePixel (int x, int level) noexcept
        {
            juce::PixelARGB p;
            generate (&p, x, 1);
            at (x)->blend (p, (juce::uint32) (level * extraAlpha) >> 8);
        }

        void handleEdgeTablePixelFull (int x) noexcept
        {
            juce::PixelARGB p;
            generate (&p, x, 1);
            at (x)->blend (p, (juce::uint32) extraAlpha);
        }

        // Samples the whole stretch into the buffer before touching the canvas, so that the
        // position is worked out once for the line and not for each pixel.
        void handleEdgeTableLine (int x, int width, int level) noexcept
        {
            generate (span.data(), x, width);
            auto* d = at (x);
            const auto* s = span.data();
            level = (level * extraAlpha) >> 8;

            // Levels of 254 and 255 both count as full, which is what allows the plain copy of
            // opaque pixels below.
            if (level < 0xfe)
            {
                for (int i = 0; i < width; ++i, d = nextPixel (d))
                    d->blend (s[i], (juce::uint32) level);
            }
            else
            {
                // An opaque pixel blended in full is that pixel.
                for (int i = 0; i < width; ++i, d = nextPixel (d))
                {
                    if (s[i].getAlpha() == 255)
                        *d = s[i];
                    else
                        d->blend (s[i]);
                }
            }
        }

        void handleEdgeTableLineFull (int x, int width) noexcept { handleEdgeTableLine (x, width, 255); }

    private:
        juce::PixelARGB* at (int x) const noexcept
        {
            return reinterpret_cast<juce::PixelARGB*> (line + x * destData.pixelStride);
        }

        juce::PixelARGB* nextPixel (juce::PixelARGB* p) const noexcept
        {
            return juce::addBytesToPointer (p, destData.pixelStride);
        }

        const juce::uint8* source (int x, int y) const noexcept { return srcData.getPixelPointer (x, y); }

        void generate (juce::PixelARGB* out, int x, int count) noexcept
        {
            // Pixel centres, in 256ths, a half pixel back.
            auto x1 = (float) x + 0.5f, y1 = (float) currentY + 0.5f;
            // The end is one whole pixel past the last, so that count steps lead exactly to it.
            auto x2 = x1 + (float) count, y2 = y1;
            inverse.transformPoints (x1, y1, x2, y2);
            SpanStepper stepX, stepY;
            // With no transform, pixel 5 has its centre at 5.5, or 1408; less 128 that is 1280,
            // exactly source pixel 5 with no share of its neighbour.
            stepX.set ((int) (x1 * 256.0f), (int) (x2 * 256.0f), count, -128);
            stepY.set ((int) (y1 * 256.0f), (int) (y2 * 256.0f), count, -128);

            const auto* pixels = srcData.data;
            const auto lineStride = srcData.lineStride;
            const auto right = maxX, bottom = maxY;

            // Each position moves one way along the span, so when its first and last pixels lie inside the
            // picture every pixel between does.
            {
                // Below right and bottom, not up to them: average4 also reads the next column and
                // row, so the last ones can't be its starting point.
                const auto inside = [right, bottom] (int hiX, int hiY)
                { return juce::isPositiveAndBelow (hiX >> 8, right) && juce::isPositiveAndBelow (hiY >> 8, bottom); };

                // The last pixel is count - 1 steps on; count steps would test a position that is
                // never drawn. The test leaves the steppers as they are, so the slower loop can
                // still start from the first pixel.
                if (inside (stepX.n, stepY.n) && inside (stepX.after (count - 1), stepY.after (count - 1)))
                {
                    for (int i = 0; i < count; ++i, ++out)
                    {
                        const auto hiX = stepX.n, hiY = stepY.n;
                        stepX.next();
                        stepY.next();
                        const auto value = average4 (pixels + (hiY >> 8) * lineStride + (hiX >> 8) * 4, lineStride,
                                                     hiX & 255, hiY & 255);
                        std::memcpy (static_cast<void*> (out), &value, sizeof value);
                    }

                    return;
                }
            }

            for (int i = 0; i < count; ++i, ++out)
            {
                const auto hiX = stepX.n, hiY = stepY.n;
                stepX.next();
                stepY.next();
                // The shift rounds down, so a position just left of the picture gives -1 and not
                // 0, and is seen as outside.
                auto loX = hiX >> 8, loY = hiY >> 8;

                if (juce::isPositiveAndBelow (loX, right))
                {
                    if (juce::isPositiveAndBelow (loY, bottom))
                    {
                        const auto value =
                            average4 (pixels + loY * lineStride + loX * 4, lineStride, hiX & 255, hiY & 255);
                        std::memcpy (static_cast<void*> (out), &value, sizeof value);
                        continue;
                    }

                    // At the top or bottom edge.
                    *out = average2 (source (loX, loY < 0 ? 0 : maxY), srcData.pixelStride, (juce::uint32) (hiX & 255));
                    continue;
                }

                // Only the column is outside here, so the edge column is mixed along its height
                // alone.
                if (juce::isPositiveAndBelow (loY, maxY))
                {
                    // At the left or right edge.
                    *out = average2 (source (loX < 0 ? 0 : maxX, loY), srcData.lineStride, (juce::uint32) (hiY & 255));
                    continue;
                }

                // Outside both ways: the nearest corner pixel is taken as it is, with nothing to
                // mix it with.
                loX = juce::jlimit (0, maxX, loX);
                loY = juce::jlimit (0, maxY, loY);
                std::memcpy (static_cast<void*> (out), source (loX, loY), sizeof (juce::PixelARGB));
            }
        }

        const juce::AffineTransform inverse;
        const juce::Image::BitmapData& destData;
        const juce::Image::BitmapData& srcData;
        std::vector<juce::PixelARGB>& span;
        const int extraAlpha, maxX, maxY;
        int currentY = 0;
        juce::uint8* line = nullptr;
    };
} // namespace

// Returns false, with the canvas untouched, for cases it doesn't handle; the caller then has to
// draw the image another way.
bool drawSmoothImage (juce::Image& canvas, const juce::EdgeTable& clip, const juce::Image& image,
                      const juce::AffineTransform& toDevice, float opacity, std::vector<juce::PixelARGB>& span)
{
    // A transform this close to a plain move is turned down, since it needs no resampling.
    const auto onlyMoves = std::abs (toDevice.mat01) < 0.002f && std::abs (toDevice.mat10) < 0.002f &&
                           std::abs (toDevice.mat00 - 1.0f) < 0.002f && std::abs (toDevice.mat11 - 1.0f) < 0.002f;

    // A singular transform has no inverse to find source pixels with, and an image one pixel wide
    // or high has no neighbour to mix.
    if (canvas.getFormat() != juce::Image::ARGB || image.getFormat() != juce::Image::ARGB || onlyMoves ||
        toDevice.isSingularity() || image.getWidth() < 2 || image.getHeight() < 2)
        return false;

    // The clip cut to the image's outline, as JUCE cuts a clone of its clip.
    juce::Path outline;
    outline.addRectangle (image.getBounds());
    // Works on a copy, so the caller's clip can serve for the next image.
    auto area = clip;
    area.clipToEdgeTable (juce::EdgeTable (area.getMaximumBounds(), outline, toDevice));

    const juce::Image::BitmapData to (canvas, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData from (image, juce::Image::BitmapData::readOnly);
    SmoothImageFill fill (to, from, toDevice, juce::Colours::black.withAlpha (opacity).getAlpha(), span);
    area.iterate (fill);
    return true;
}

// Lays an image at whole pixels, each weighted by the clip's coverage there, without resampling.
// Formats other than ARGB are left undrawn.
void blendUnderCoverage (juce::Image& canvas, const juce::EdgeTable& clip, const juce::Image& image,
                         juce::Point<int> at)
{
    if (canvas.getFormat() != juce::Image::ARGB || image.getFormat() != juce::Image::ARGB)
        return;

    const auto area =
        juce::Rectangle<int> (at.x, at.y, image.getWidth(), image.getHeight()).getIntersection (canvas.getBounds());

    if (area.isEmpty())
        return;

    auto cut = clip;
    // After this cut each position the table hands over lies in both images, so the handlers below
    // need no checks of their own.
    cut.clipToRectangle (area);

    const juce::Image::BitmapData to (canvas, juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData from (image, juce::Image::BitmapData::readOnly);

    struct Lay
    {
        const juce::Image::BitmapData& to;
        const juce::Image::BitmapData& from;
        juce::Point<int> at;
        juce::uint8* d = nullptr;
        const juce::uint8* s = nullptr;

        void setEdgeTableYPos (int y) noexcept
        {
            d = to.getLinePointer (y);
            // Moved back by at.x pixels, so that one x serves both rows: with at.x = 20, canvas
            // column 20 reads source column 0. The pointer itself may lie outside its row; only
            // columns within the cut are read through it.
            s = from.getLinePointer (y - at.y) - at.x * 4;
        }

        // Stretches 0..255 to 0..256, so that full coverage is full weight: 255 becomes 256, 128
        // becomes 129, and 127 stays.
        static int opacityOf (int level) noexcept { return level + (level >> 7); }
        void handleEdgeTablePixel (int x, int level) noexcept
        {
            blendScalar (d + x * 4, s + x * 4, 1, opacityOf (level));
        }
        void handleEdgeTablePixelFull (int x) noexcept { blendScalar (d + x * 4, s + x * 4, 1, 256); }
        void handleEdgeTableLine (int x, int width, int level) noexcept
        {
            blendLine (d + x * 4, s + x * 4, width, opacityOf (level));
        }
        void handleEdgeTableLineFull (int x, int width) noexcept { blendLine (d + x * 4, s + x * 4, width, 256); }
    } lay{to, from, at};

    cut.iterate (lay);
}

// Fills one of the cached coverage tables with a colour, blending by coverage. An index past the
// last table draws nothing.
void CoverageCache::fill (juce::Image& canvas, size_t i, juce::Colour colour, const FrameRegion* region) const
{
    if (i >= tables.size() || canvas.getFormat() != juce::Image::ARGB || colour.getAlpha() == 0)
        return;

    const juce::Image::BitmapData data (canvas, juce::Image::BitmapData::readWrite);
    const auto fillWith = [&] (const juce::EdgeTable& table)
    {
        // The null pointer only picks the pixel type, and false asks for blending over the canvas
        // instead of replacing it.
        juce::RenderingHelpers::EdgeTableFillers::renderSolidFill (table, data, colour.getPixelARGB(), false,
                                                                   (juce::PixelARGB*) nullptr);
    };

    // A region that holds all the tables cover needs no cut.
    if (region == nullptr || region->covers (rows))
        return fillWith (tables[i]);

    // The cached table is copied before it is cut, since later frames with other regions need it
    // whole.
    auto cut = tables[i];
    cut.clipToEdgeTable (region->coverage());
    fillWith (cut);
}

juce::Rectangle<int> CoverageCache::coveredArea() const noexcept
{
    juce::Rectangle<int> area;

    // The first box replaces the empty start instead of being joined with it, which would stretch
    // the result to the canvas corner at 0, 0.
    for (const auto& b : tableBounds)
        area = area.isEmpty() ? b : area.getUnion (b);

    return area;
}

// Adds a one-pixel-high rectangle for each row the table touches, from its leftmost to its
// rightmost pixel, gaps included. fill() may therefore cut where no cut was needed, but doesn't
// leave out one that was.
void CoverageCache::addCoveredRows (const juce::EdgeTable& table)
{
    struct Rows
    {
        std::vector<juce::Rectangle<int>>& out;
        int y = 0;

        void setEdgeTableYPos (int newY) noexcept { y = newY; }
        void handleEdgeTablePixel (int x, int) noexcept { add (x, 1); }
        void handleEdgeTablePixelFull (int x) noexcept { add (x, 1); }
        void handleEdgeTableLine (int x, int width, int) noexcept { add (x, width); }
        void handleEdgeTableLineFull (int x, int width) noexcept { add (x, width); }

        void add (int x, int width)
        {
            // A table is walked row by row, so a stretch of the same row can only belong to the
            // last rectangle.
            if (!out.empty() && out.back().getY() == y)
                out.back() = out.back().getUnion ({x, y, width, 1});
            else
                out.push_back ({x, y, width, 1});
        }
    } r{rows};

    table.iterate (r);
}

// The box around the pixels the table really touches, which can be much smaller than the bounds it
// was made with.
juce::Rectangle<int> CoverageCache::coveredBounds (const juce::EdgeTable& table)
{
    struct Bounds
    {
        // Starts with left above right and top above bottom, so that the first stretch sets all
        // four. If nothing is touched they stay that way, which the test at the end turns into an
        // empty rectangle.
        int y = 0, left = std::numeric_limits<int>::max(), right = std::numeric_limits<int>::min();
        int top = std::numeric_limits<int>::max(), bottom = std::numeric_limits<int>::min();

        void setEdgeTableYPos (int newY) noexcept { y = newY; }
        void handleEdgeTablePixel (int x, int) noexcept { add (x, 1); }
        void handleEdgeTablePixelFull (int x) noexcept { add (x, 1); }
        void handleEdgeTableLine (int x, int width, int) noexcept { add (x, width); }
        void handleEdgeTableLineFull (int x, int width) noexcept { add (x, width); }

        void add (int x, int width) noexcept
        {
            left = std::min (left, x);
            right = std::max (right, x + width);
            top = std::min (top, y);
            bottom = std::max (bottom, y + 1);
        }
    } b;

    table.iterate (b);
    return b.left < b.right ? juce::Rectangle<int> (b.left, b.top, b.right - b.left, b.bottom - b.top)
                            : juce::Rectangle<int>();
}

juce::EdgeTable strokeCoverage (const juce::Path& path, float width, juce::Rectangle<int> bounds,
                                const juce::AffineTransform& toDevice, float physicalScale, const juce::EdgeTable* clip)
{
    juce::Path stroke;
    // The outline is made in the path's own units and only then moved to the device; physicalScale
    // goes in as extra accuracy so that curves stay smooth once enlarged.
    juce::PathStrokeType (width).createStrokedPath (stroke, path, {}, physicalScale);
    juce::EdgeTable table (bounds, stroke, toDevice);

    // Multiplies the two coverages, so that soft edges of the clip stay soft on the stroke.
    if (clip != nullptr)
        table.clipToEdgeTable (*clip);

    return table;
}

// One pixel wider than the radius on each side, since the soft edge drawn by blendDisc reaches
// half a pixel beyond it. A centre at 10, 10 with radius 2 gives 7 to 13 both ways.
juce::Rectangle<int> discArea (juce::Point<float> c, float radius) noexcept
{
    return juce::Rectangle<float> (c.x - radius - 1.0f, c.y - radius - 1.0f, 2.0f * radius + 2.0f, 2.0f * radius + 2.0f)
        .getSmallestIntegerContainer();
}

// Mixes the plain colour into the three colour channels and leaves the alpha alone, which suits a
// canvas that is already opaque.
void blendDisc (juce::Image& canvas, juce::Point<float> c, float radius, juce::Colour colour, const FrameRegion* region)
{
    const auto alpha = colour.getFloatAlpha();

    // Written as negated comparisons so that a radius that is not a number is turned away too.
    if (!(radius > 0.0f) || !(alpha > 0.0f) || canvas.getFormat() != juce::Image::ARGB)
        return;

    const auto area = discArea (c, radius).getIntersection (canvas.getBounds());

    if (area.isEmpty())
        return;

    const juce::Image::BitmapData pixels (canvas, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                          juce::Image::BitmapData::readWrite);
    const int channels[] = {colour.getRed(), colour.getGreen(), colour.getBlue()};
    constexpr int index[] = {juce::PixelARGB::indexR, juce::PixelARGB::indexG, juce::PixelARGB::indexB};

    // In 256ths of the way to the colour, rounded: within a colour step of the exact mix.
    const auto blendPixel = [&] (juce::uint8* d, float a)
    {
        const auto t = (int) (a * 256.0f + 0.5f);

        for (int k = 0; k < 3; ++k)
        {
            const int was = d[index[k]];
            // From 100 towards 200 at a = 0.25, t is 64 and (100 x 64 + 128) >> 8 = 25, giving
            // 125. At t = 256 the colour is reached exactly.
            d[index[k]] = (juce::uint8) (was + (((channels[k] - was) * t + 128) >> 8));
        }
    };

    // How much of each pixel the disc covers: from the distance to the edge, or for a disc smaller than a pixel
    // from 4 x 4 samples, so that a speck keeps its area rather than lighting a whole pixel. Only the stretch
    // of a row that the disc reaches is visited.
    const auto reach = radius + 0.5f;

    // from and to count from the left edge of area, while the coverage is worked out in canvas
    // coordinates.
    const auto blendRow = [&] (int y, int from, int to)
    {
        const auto top = (float) (area.getY() + y);

        if (radius < 1.0f)
        {
            auto* d = pixels.getPixelPointer (from, y);

            for (int x = from; x < to; ++x, d += pixels.pixelStride)
            {
                const auto left = (float) (area.getX() + x);
                int inside = 0;

                // The samples sit at 0.125, 0.375, 0.625 and 0.875 of the pixel each way. A disc
                // of radius 0.25 in the middle of a pixel holds the inner four, so it gets 4/16 of
                // the alpha.
                for (int sy = 0; sy < 4; ++sy)
                    for (int sx = 0; sx < 4; ++sx)
                        inside +=
                            juce::Point<float> (left + (0.5f + (float) sx) / 4.0f, top + (0.5f + (float) sy) / 4.0f)
                                        .getDistanceSquaredFrom (c) <= radius * radius
                                ? 1
                                : 0;

                if (inside > 0)
                    blendPixel (d, alpha * (float) inside / 16.0f);
            }

            return;
        }

        const auto dy = top + 0.5f - c.y;
        const auto dy2 = dy * dy;

        // The row lies wholly outside the disc's reach; going on would take the root of a negative
        // number.
        if (dy2 >= reach * reach)
            return;

        // The pixel centres within reach of the centre on this row.
        const auto half = std::sqrt (reach * reach - dy2);
        // For a centre at x = 10, radius 2 and a row 0.5 away, half is about 2.45: ceil (7.05) = 8
        // and floor (11.95) + 1 = 12, so columns 8 to 11 are visited.
        const auto first = std::max (from, (int) std::ceil (c.x - half - 0.5f) - area.getX());
        const auto last = std::min (to, (int) std::floor (c.x + half - 0.5f) - area.getX() + 1);
        if (first >= last)
            return;

        auto* d = pixels.getPixelPointer (first, y);

        for (int x = first; x < last; ++x, d += pixels.pixelStride)
        {
            const auto dx = (float) (area.getX() + x) + 0.5f - c.x;
            // Full up to half a pixel inside the edge, one half on the edge itself, and 0 half a
            // pixel outside it.
            const auto a = alpha * juce::jlimit (0.0f, 1.0f, reach - std::sqrt (dx * dx + dy2));

            if (a > 0.0f)
                blendPixel (d, a);
        }
    };

    for (int y = 0; y < pixels.height; ++y)
    {
        // Spans come in canvas coordinates and are moved to those of area for blendRow.
        if (region == nullptr)
            blendRow (y, 0, pixels.width);
        else
            region->forEachSpan (y + area.getY(), area.getX(), area.getRight(),
                                 [&] (int a, int b) { blendRow (y, a - area.getX(), b - area.getX()); });
    }
}

} // namespace kolvaray::ui
