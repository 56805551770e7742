/*
 * Checks the pixel routines that draw onto a canvas image: blending an image at an opacity,
 * filling soft-edged discs and copying a whole image. Each test paints a small canvas and reads it
 * back through getPixelAt. Blends are compared with a floating-point reference, discs with the
 * area of a circle, and copies and cut edges with exact colours. Pixels beside the drawn area are
 * read too, so a write outside its bounds shows up.
 */
#include "ui/editor/ReactorCanvas.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kolvaray
{
namespace
{
    // A premultiplied colour over an opaque one at an opacity, in floating point.
    juce::Colour expectedOver (juce::Colour canvas, juce::Colour source, float opacity)
    {
        // getPixelAt returns colours that are no longer premultiplied, so the source is weighted
        // by its alpha here. White over black at a combined alpha of 0.5 gives 127.5, rounded to
        // 128. The formula holds for an opaque canvas only.
        const auto a = source.getFloatAlpha() * opacity;
        const auto channel = [&] (float d, float s) { return juce::roundToInt ((s * a + d * (1.0f - a)) * 255.0f); };
        return juce::Colour ((juce::uint8) channel (canvas.getFloatRed(), source.getFloatRed()),
                             (juce::uint8) channel (canvas.getFloatGreen(), source.getFloatGreen()),
                             (juce::uint8) channel (canvas.getFloatBlue(), source.getFloatBlue()));
    }

    // Every width from 1 to 11 goes through the four-pixel steps and the pixels left over; each pixel of
    // the row has its own colour, so a lane mixed up with another shows.
    TEST (ReactorCanvas, BlendsPremultipliedPixelsOverTheCanvasAtAnOpacity)
    {
        const juce::Colour base (0xFF204060);

        for (int width = 1; width <= 11; ++width)
        {
            for (const auto opacity : {1.0f, 0.5f, 0.13f})
            {
                SCOPED_TRACE (juce::String (width) + " px at " + juce::String (opacity));
                // At the widest, 11 pixels from x = 3 end at x = 13, leaving two untouched columns
                // on the right and a row above and below to catch stray writes.
                juce::Image canvas (juce::Image::ARGB, 16, 3, false);
                canvas.clear (canvas.getBounds(), base);

                juce::Image source (juce::Image::ARGB, width, 1, true);

                // Alpha climbs from 0.1 to at most 0.9, so no pixel is fully clear or fully opaque
                // and both sides of the blend matter.
                for (int x = 0; x < width; ++x)
                    source.setPixelAt (x, 0,
                                       juce::Colour::fromHSV ((float) x / 11.0f, 0.8f, 0.9f, 0.1f + 0.08f * (float) x));

                ui::blendPixels (canvas, source, {3, 1}, opacity);

                for (int x = 0; x < 16; ++x)
                {
                    for (int y = 0; y < 3; ++y)
                    {
                        const auto inside = y == 1 && x >= 3 && x < 3 + width;
                        const auto want = inside ? expectedOver (base, source.getPixelAt (x - 3, 0), opacity) : base;
                        const auto got = canvas.getPixelAt (x, y);
                        // Eight-bit premultiplied storage loses precision, most at low alpha, so
                        // two levels of difference are allowed. ASSERT ends the test at the first
                        // bad pixel instead of reporting hundreds.
                        ASSERT_NEAR (got.getRed(), want.getRed(), 2) << x << "," << y;
                        ASSERT_NEAR (got.getGreen(), want.getGreen(), 2) << x << "," << y;
                        ASSERT_NEAR (got.getBlue(), want.getBlue(), 2) << x << "," << y;
                    }
                }
            }
        }
    }

    TEST (ReactorCanvas, ASourceHangingOverTheEdgeIsCutAndNothingAtZeroOpacity)
    {
        juce::Image canvas (juce::Image::ARGB, 8, 8, false);
        canvas.clear (canvas.getBounds(), juce::Colours::black);
        juce::Image source (juce::Image::ARGB, 6, 6, false);
        source.clear (source.getBounds(), juce::Colours::white);

        // Placed at (5, -3), the 6 x 6 source spans columns 5 to 10 and rows -3 to 2, so columns 5
        // to 7 and rows 0 to 2 land on the canvas. Zero opacity goes first, while the canvas is
        // still black and any change would show.
        ui::blendPixels (canvas, source, {5, -3}, 0.0f);
        EXPECT_EQ (canvas.getPixelAt (6, 1), juce::Colours::black);

        ui::blendPixels (canvas, source, {5, -3}, 1.0f);
        EXPECT_EQ (canvas.getPixelAt (6, 1), juce::Colours::white);
        // The last covered corner; the two black checks below lie one column left of the source
        // and one row under it.
        EXPECT_EQ (canvas.getPixelAt (7, 2), juce::Colours::white);
        EXPECT_EQ (canvas.getPixelAt (4, 1), juce::Colours::black);
        EXPECT_EQ (canvas.getPixelAt (6, 3), juce::Colours::black);
    }

    // A disc covers about its area, a big one from the distance to its edge and a speck from samples, and
    // leaves the pixels outside it alone.
    TEST (ReactorCanvas, DiscsCoverTheirArea)
    {
        for (const auto radius : {3.0f, 1.2f, 0.3f})
        {
            SCOPED_TRACE (radius);
            juce::Image canvas (juce::Image::ARGB, 12, 12, false);
            canvas.clear (canvas.getBounds(), juce::Colours::black);
            ui::blendDisc (canvas, {6.0f, 6.0f}, radius, juce::Colours::white);

            // White on black makes red / 255 the share of a pixel that is covered, so the sum is
            // the disc's area in pixels.
            float covered = 0.0f;

            for (int y = 0; y < 12; ++y)
                for (int x = 0; x < 12; ++x)
                    covered += (float) canvas.getPixelAt (x, y).getRed() / 255.0f;

            const auto area = juce::MathConstants<float>::pi * radius * radius;
            // The fixed 0.07 matters for the speck: its area is about 0.28, and 12% of that would
            // allow only 0.03. At radius 3 the area is about 28.3 and the percentage dominates.
            EXPECT_NEAR (covered, area, 0.12f * area + 0.07f);
            EXPECT_EQ (canvas.getPixelAt (0, 0), juce::Colours::black);
        }

        juce::Image canvas (juce::Image::ARGB, 12, 12, false);
        canvas.clear (canvas.getBounds(), juce::Colours::black);
        ui::blendDisc (canvas, {6.0f, 6.0f}, 3.0f, juce::Colours::red.withAlpha (0.5f));
        // This pixel lies wholly inside the disc, so the colour's own alpha alone decides the
        // result: half of 255, about 128.
        EXPECT_NEAR (canvas.getPixelAt (6, 6).getRed(), 128, 1);
        EXPECT_EQ (canvas.getPixelAt (6, 6).getGreen(), 0);
    }

    TEST (ReactorCanvas, CopiesAnImageOfItsShape)
    {
        // The canvas starts transparent, so the colours read below can only have come from the
        // copy. The red pixel is the last of the last row, which shows that the copy reaches the
        // end.
        juce::Image canvas (juce::Image::ARGB, 5, 4, true);
        juce::Image panel (juce::Image::ARGB, 5, 4, false);
        panel.clear (panel.getBounds(), juce::Colour (0xFF123456));
        panel.setPixelAt (4, 3, juce::Colours::red);

        ui::copyPixels (canvas, panel);
        EXPECT_EQ (canvas.getPixelAt (0, 0), juce::Colour (0xFF123456));
        EXPECT_EQ (canvas.getPixelAt (4, 3), juce::Colours::red);
    }
} // namespace
} // namespace kolvaray
