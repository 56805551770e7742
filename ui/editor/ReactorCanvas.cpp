/*
 * Blends premultiplied ARGB pixels straight into images, leaving the formats its loops do not
 * handle to JUCE or skipping them. Whole images go through copyPixels() or blendPixels(). A layer
 * that is drawn repeatedly is first cut by LayerCache::keep() into runs of visible pixels, which
 * blendInto() then copies or blends without touching the clear parts. Shapes are kept as edge
 * tables, made by strokeCoverage() and filled by CoverageCache in a colour chosen at each call,
 * while small discs are computed directly per pixel.
 */
#include "ui/editor/ReactorCanvas.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kolvaray::ui
{

namespace
{
    // Full opacity is 256 rather than 255, so that a shift by 8 divides exactly and leaves the
    // source unchanged.
    int fraction256 (float opacity)
    {
        return juce::jlimit (0, 256, juce::roundToInt (opacity * 256.0f));
    }

    // Premultiplied ARGB over ARGB, with the opacity o in 256ths.
    void blendScalar (juce::uint8* __restrict d, const juce::uint8* __restrict s, int width, int o) noexcept
    {
        for (int x = 0; x < width; ++x, d += 4, s += 4)
        {
            // The kept share comes from the alpha after the opacity. For alpha 128 at full opacity
            // over an opaque pixel, keep is 128 and the new alpha is 128 + 127 = 255. With
            // premultiplied input, where no channel exceeds its alpha, the sum cannot pass 255.
            const int keep = 256 - ((s[juce::PixelARGB::indexA] * o) >> 8);

            for (int c = 0; c < 4; ++c)
                d[c] = (juce::uint8) (((s[c] * o) >> 8) + ((d[c] * keep) >> 8));
        }
    }

    void blendLine (juce::uint8* d, const juce::uint8* s, int width, int o) noexcept
    {
#if defined(__SSE2__)
        static_assert (juce::PixelARGB::indexA == 3, "the alpha is the fourth byte of a pixel");
        const auto zero = _mm_setzero_si128();
        const auto opacity = _mm_set1_epi16 ((short) o);
        const auto full = _mm_set1_epi16 (256);

        // Four pixels at a time, each channel widened to 16 bits.
        const auto half = [&] (__m128i source, __m128i dest)
        {
            // The largest product, 255 x 256 = 65280, still fits 16 bits unsigned, which is why
            // the shift must be the logical one.
            const auto src = _mm_srli_epi16 (_mm_mullo_epi16 (source, opacity), 8);
            // Copies each pixel's scaled alpha over its four channels, for the two pixels held in
            // the register.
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
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (d), _mm_packus_epi16 (low, high));
        }

        // The loop has already advanced d and s, so this takes the last 0 to 3 pixels. It uses the
        // same arithmetic, so no seam shows where the two meet.
        blendScalar (d, s, width - x, o);
#else
        blendScalar (d, s, width, o);
#endif
    }

    // The rare case the loops are not for: JUCE draws it.
    void drawWithJuce (juce::Image& canvas, const juce::Image& source, juce::Point<int> at, float opacity)
    {
        juce::Graphics g (canvas);
        g.setOpacity (opacity);
        g.drawImageAt (source, at.x, at.y);
    }
} // namespace

void copyPixels (juce::Image& canvas, const juce::Image& source)
{
    // Unlike the row copy below, this fallback draws over the canvas, so it shows through where
    // the source is not opaque.
    if (canvas.getFormat() != source.getFormat() || canvas.getBounds() != source.getBounds())
        return drawWithJuce (canvas, source, {}, 1.0f);

    const juce::Image::BitmapData to (canvas, juce::Image::BitmapData::writeOnly);
    const juce::Image::BitmapData from (source, juce::Image::BitmapData::readOnly);

    // Copied row by row because the two images may pad their lines differently.
    for (int y = 0; y < to.height; ++y)
        std::memcpy (to.getLinePointer (y), from.getLinePointer (y), (size_t) (to.width * to.pixelStride));
}

void blendPixels (juce::Image& canvas, const juce::Image& source, juce::Point<int> at, float opacity)
{
    const auto o = fraction256 (opacity);

    if (o == 0)
        return;

    if (canvas.getFormat() != juce::Image::ARGB || source.getFormat() != juce::Image::ARGB)
        return drawWithJuce (canvas, source, at, opacity);

    // Clipping here lets the loops run without bounds checks. A source placed at x = -10 gives an
    // area starting at 0, and its pixels are then read from column 10 on.
    const auto area =
        juce::Rectangle<int> (at.x, at.y, source.getWidth(), source.getHeight()).getIntersection (canvas.getBounds());

    if (area.isEmpty())
        return;

    const juce::Image::BitmapData to (canvas, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                      juce::Image::BitmapData::readWrite);
    const juce::Image::BitmapData from (source, area.getX() - at.x, area.getY() - at.y, area.getWidth(),
                                        area.getHeight());

    for (int y = 0; y < to.height; ++y)
        blendLine (to.getLinePointer (y), from.getLinePointer (y), to.width, o);
}

namespace
{
    // Shorter stretches of clear pixels are laid over with their neighbours, shorter opaque ones blended:
    // a run costs more than a few pixels.
    constexpr int minClearRun = 8;
    constexpr int minOpaqueRun = 32;
} // namespace

// Replaces the earlier contents with the runs of this image. The image must be ARGB, since each
// pixel is read as four bytes with an alpha.
void LayerCache::keep (const juce::Image& image)
{
    runs.clear();
    pixels.clear();
    bounds = image.getBounds();

    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    const auto alphaAt = [&data] (int x, int y) { return data.getPixelPointer (x, y)[juce::PixelARGB::indexA]; };

    const auto addRun = [&] (int x, int y, int width, bool opaque)
    {
        // The run stores an index, not a pointer, because the vector may move as it grows. It has
        // to be taken before the insert, while size() is still the run's first pixel.
        runs.push_back ({x, y, width, (int) pixels.size(), opaque});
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

            // Example: 3 translucent pixels, 5 clear, 40 opaque, then 10 clear. The 5 are too few
            // to end the stretch, so pixels 0 to 7 become a blended run, 8 to 47 an opaque one,
            // and the 10 clear pixels end the loop with nothing left over.
            for (;;)
            {
                int clear = 0;

                while (x + clear < data.width && alphaAt (x + clear, y) == 0)
                    ++clear;

                if (clear >= minClearRun || x + clear == data.width)
                    break;

                x += clear;
                int opaque = 0;

                while (x + opaque < data.width && alphaAt (x + opaque, y) == 255)
                    ++opaque;

                if (opaque >= minOpaqueRun)
                {
                    if (x > start)
                        addRun (start, y, x - start, false);

                    addRun (x, y, opaque, true);
                    start = x + opaque;
                }

                // A translucent pixel gives opaque = 0; the step of at least 1 keeps the loop
                // moving.
                x += std::max (opaque, 1);

                if (x >= data.width)
                {
                    x = data.width;
                    break;
                }
            }

            // What follows the last opaque run is still pending here; trailing clear pixels are
            // not part of it.
            if (x > start)
                addRun (start, y, x - start, false);
        }
    }
}

// Counts the pixels that are copied rather than blended; opaque stretches too short for a run of
// their own are left out.
int LayerCache::opaquePixels() const noexcept
{
    int n = 0;

    for (const auto& run : runs)
        n += run.opaque ? run.width : 0;

    return n;
}

void LayerCache::blendInto (juce::Image& canvas) const
{
    // The runs hold positions within the kept image and are not clipped, so a canvas of another
    // size is left untouched.
    if (canvas.getFormat() != juce::Image::ARGB || canvas.getBounds() != bounds)
        return;

    const juce::Image::BitmapData to (canvas, juce::Image::BitmapData::readWrite);

    for (const auto& run : runs)
    {
        auto* d = to.getPixelPointer (run.x, run.y);
        const auto* s = reinterpret_cast<const juce::uint8*> (pixels.data() + run.offset);

        // Blending an opaque pixel at full opacity would give the same bytes, as keep is 1 and the
        // old value shifts down to 0. The copy only saves the work.
        if (run.opaque)
            std::memcpy (d, s, (size_t) run.width * sizeof (juce::uint32));
        else
            blendLine (d, s, run.width, 256);
    }
}

void CoverageCache::fill (juce::Image& canvas, size_t i, juce::Colour colour) const
{
    if (i >= tables.size() || canvas.getFormat() != juce::Image::ARGB || colour.getAlpha() == 0)
        return;

    const juce::Image::BitmapData data (canvas, juce::Image::BitmapData::readWrite);
    // The fill does not clip to the image, so a table must lie within the canvas. The null pointer
    // only selects the pixel type, and false makes the colour blend instead of replace.
    juce::RenderingHelpers::EdgeTableFillers::renderSolidFill (tables[i], data, colour.getPixelARGB(), false,
                                                               (juce::PixelARGB*) nullptr);
}

juce::EdgeTable strokeCoverage (const juce::Path& path, float width, juce::Rectangle<int> bounds,
                                const juce::AffineTransform& toDevice, float physicalScale, const juce::EdgeTable* clip)
{
    juce::Path stroke;
    // The path is stroked in its own units and transformed afterwards, so the width scales with
    // toDevice. The physical scale only refines how closely curves are followed.
    juce::PathStrokeType (width).createStrokedPath (stroke, path, {}, physicalScale);
    juce::EdgeTable table (bounds, stroke, toDevice);

    if (clip != nullptr)
        table.clipToEdgeTable (*clip);

    return table;
}

void blendDisc (juce::Image& canvas, juce::Point<float> c, float radius, juce::Colour colour)
{
    const auto alpha = colour.getFloatAlpha();

    // Written as negated comparisons so that a NaN radius is rejected too.
    if (!(radius > 0.0f) || !(alpha > 0.0f) || canvas.getFormat() != juce::Image::ARGB)
        return;

    // The extra pixel on each side holds the soft edge, which reaches half a pixel past the
    // radius.
    const auto area =
        juce::Rectangle<float> (c.x - radius - 1.0f, c.y - radius - 1.0f, 2.0f * radius + 2.0f, 2.0f * radius + 2.0f)
            .getSmallestIntegerContainer()
            .getIntersection (canvas.getBounds());

    if (area.isEmpty())
        return;

    const juce::Image::BitmapData pixels (canvas, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                          juce::Image::BitmapData::readWrite);
    const float channels[] = {colour.getFloatRed(), colour.getFloatGreen(), colour.getFloatBlue()};
    constexpr int index[] = {juce::PixelARGB::indexR, juce::PixelARGB::indexG, juce::PixelARGB::indexB};

    // How much of the pixel at (x, y) the disc covers: from the distance to the edge, or for a disc smaller
    // than a pixel from 4 x 4 samples, so that a speck keeps its area rather than lighting a whole pixel.
    const auto coverage = [&] (float x, float y)
    {
        // For radius 5, a pixel centre 4.5 away is fully covered, one at 5 is half covered and one
        // at 5.5 is not covered.
        if (radius >= 1.0f)
            return juce::jlimit (0.0f, 1.0f,
                                 radius + 0.5f - juce::Point<float> (x + 0.5f, y + 0.5f).getDistanceFrom (c));

        int inside = 0;

        for (int sy = 0; sy < 4; ++sy)
            for (int sx = 0; sx < 4; ++sx)
                inside += juce::Point<float> (x + (0.5f + (float) sx) / 4.0f, y + (0.5f + (float) sy) / 4.0f)
                                      .getDistanceSquaredFrom (c) <= radius * radius
                              ? 1
                              : 0;

        // A disc of radius 0.5 in the middle of a pixel catches 12 of the 16 samples, giving 0.75
        // against a true area of about 0.79.
        return (float) inside / 16.0f;
    };

    for (int y = 0; y < pixels.height; ++y)
    {
        auto* d = pixels.getLinePointer (y);

        for (int x = 0; x < pixels.width; ++x, d += pixels.pixelStride)
        {
            const auto a = alpha * coverage ((float) (area.getX() + x), (float) (area.getY() + y));

            if (a <= 0.0f)
                continue;

            // Moves each colour channel towards the disc's by the share a, which keeps it within 0
            // to 255. The alpha byte is not written, so the canvas is expected to be opaque here.
            for (int k = 0; k < 3; ++k)
                d[index[k]] = (juce::uint8) juce::roundToInt ((float) d[index[k]] +
                                                              (channels[k] * 255.0f - (float) d[index[k]]) * a);
        }
    }
}

} // namespace kolvaray::ui
