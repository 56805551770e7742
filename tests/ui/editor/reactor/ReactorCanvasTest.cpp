/*
 * Holds the reactor's own pixel routines and caches against a reference: arithmetic in floating
 * point, a known area, or the same scene drawn through juce::Graphics. The usual pattern is two
 * canvases with the same background, one drawn by JUCE and one by the code under test, compared
 * pixel by pixel. Transformed images and cached strokes must match exactly, while blended layers
 * may differ by a few levels from rounding. The cache tests also call update twice with one key,
 * since a cache must do its work only when the key changes.
 */
#include "ui/editor/reactor/ReactorCanvas.h"

#include "ui/editor/reactor/MetalPlate.h"
#include "ui/editor/reactor/ReactorInterior.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace kolvaray
{
namespace
{
    // A premultiplied colour over an opaque one at an opacity, in floating point.
    juce::Colour expectedOver (juce::Colour canvas, juce::Colour source, float opacity)
    {
        // getPixelAt hands back colours with the alpha divided out, so the source is multiplied by
        // its alpha once, here. White at alpha 0.5 and opacity 0.5 over black gives a = 0.25 and a
        // channel of 63.75, rounded to 64.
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
                // The canvas is wider and taller than the source at any width: the row lands at x
                // = 3 and ends at 13 at the latest, with an empty row above and below. A write
                // outside the source's place therefore shows as a changed base colour.
                juce::Image canvas (juce::Image::ARGB, 16, 3, false);
                canvas.clear (canvas.getBounds(), base);

                juce::Image source (juce::Image::ARGB, width, 1, true);

                // Alpha climbs from 0.1 to at most 0.9, so no source pixel is fully opaque or
                // fully clear, and each one needs a real blend.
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
                        // The two levels of slack cover rounding: the source stores its channels
                        // premultiplied in 8 bits, so a colour read back at low alpha is already
                        // slightly off.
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

        // Placed at (5, -3), the 6 by 6 source covers x 5 to 10 and y -3 to 2, of which x 5 to 7
        // and y 0 to 2 lie on the canvas. The call at zero opacity has to come first, while the
        // canvas is still black; after the full one the pixel would be white either way.
        ui::blendPixels (canvas, source, {5, -3}, 0.0f);
        EXPECT_EQ (canvas.getPixelAt (6, 1), juce::Colours::black);

        ui::blendPixels (canvas, source, {5, -3}, 1.0f);
        EXPECT_EQ (canvas.getPixelAt (6, 1), juce::Colours::white);
        EXPECT_EQ (canvas.getPixelAt (7, 2), juce::Colours::white);
        // One pixel left of the source and one just below it, so a cut that shifts the source
        // instead of trimming it is noticed.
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

            // White on black turns each red value into that pixel's coverage, so the sum over the
            // canvas is the disc's area in pixels.
            float covered = 0.0f;

            for (int y = 0; y < 12; ++y)
                for (int x = 0; x < 12; ++x)
                    covered += (float) canvas.getPixelAt (x, y).getRed() / 255.0f;

            const auto area = juce::MathConstants<float>::pi * radius * radius;
            // The allowance is a share of the area plus a constant, because a speck has too little
            // area for a share alone. Radius 3 covers 28.27 with 3.46 to spare; radius 0.3 covers
            // 0.28 with 0.10, spread over the four pixels that meet at (6, 6).
            EXPECT_NEAR (covered, area, 0.12f * area + 0.07f);
            EXPECT_EQ (canvas.getPixelAt (0, 0), juce::Colours::black);
        }

        juce::Image canvas (juce::Image::ARGB, 12, 12, false);
        canvas.clear (canvas.getBounds(), juce::Colours::black);
        ui::blendDisc (canvas, {6.0f, 6.0f}, 3.0f, juce::Colours::red.withAlpha (0.5f));
        // Pixel (6, 6) reaches at most 1.42 from the centre, well inside the radius of 3, so it is
        // fully covered and shows the colour's alpha alone: half of 255.
        EXPECT_NEAR (canvas.getPixelAt (6, 6).getRed(), 128, 1);
        EXPECT_EQ (canvas.getPixelAt (6, 6).getGreen(), 0);
    }

    TEST (ReactorCanvas, CopiesAnImageOfItsShape)
    {
        juce::Image canvas (juce::Image::ARGB, 5, 4, true);
        juce::Image panel (juce::Image::ARGB, 5, 4, false);
        panel.clear (panel.getBounds(), juce::Colour (0xFF123456));
        // The last pixel of the last row gets its own colour, and at a width of 5 it is also the
        // one left over after a step of four. A copy that stops early misses it.
        panel.setPixelAt (4, 3, juce::Colours::red);

        ui::copyPixels (canvas, panel);
        EXPECT_EQ (canvas.getPixelAt (0, 0), juce::Colour (0xFF123456));
        EXPECT_EQ (canvas.getPixelAt (4, 3), juce::Colours::red);
    }
    TEST (ReactorCanvas, CopiesAnOpaqueImageIntoRgb)
    {
        // Widths around the four-pixel steps and the row's last pixels.
        for (const auto width : {1, 3, 4, 7, 8, 9, 13, 24})
        {
            SCOPED_TRACE (width);
            juce::Image argb (juce::Image::ARGB, width, 3, false);

            // Red, green and blue follow different formulas, so swapped channels or a shifted
            // pixel give a mismatch. The casts wrap on purpose of the pattern: at x = 7 and y = 0,
            // red is 259 and becomes 3. All pixels are opaque, so the copy loses nothing and the
            // comparison can be exact.
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < width; ++x)
                    argb.setPixelAt (x, y,
                                     juce::Colour ((juce::uint8) (x * 37 + y), (juce::uint8) (x * 11 + 90),
                                                   (juce::uint8) (255 - x * 5 - y * 40)));

            juce::Image rgb (juce::Image::RGB, width, 3, true);
            ui::copyOpaquePixels (rgb, argb);

            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < width; ++x)
                    ASSERT_EQ (rgb.getPixelAt (x, y), argb.getPixelAt (x, y)) << x << "," << y;
        }
    }

    // The turning picture drawn straight onto the canvas is what JUCE draws under the same clip, pixel for
    // pixel: smoothed inside the image and along its edges, at full and part opacity, opaque or not.
    TEST (ReactorCanvas, DrawsATransformedImageAsJuceDoesUnderAClip)
    {
        juce::Image picture (juce::Image::ARGB, 37, 29, true);
        // The fixed seed gives the same noise in each run. Neighbouring pixels with unrelated
        // colours make a small error in position or filter weight visible, which a smooth picture
        // would hide.
        juce::Random random (5);

        for (int y = 0; y < picture.getHeight(); ++y)
            for (int x = 0; x < picture.getWidth(); ++x)
                picture.setPixelAt (x, y, juce::Colour (random.nextInt()).withAlpha ((juce::uint8) 255));

        // Copies of a juce::Image share their pixels, so without createCopy the line below would
        // fade picture as well and the opaque case would be lost.
        auto translucent = picture.createCopy();
        translucent.multiplyAllAlphas (0.6f);

        // A lens shape, closed by two curves. A quadratic curve passes halfway to its control
        // point, so the eye spans y 13 to 45.5 and its slanting edge cuts through the turned
        // picture.
        juce::Path eye;
        eye.startNewSubPath (6.0f, 30.0f);
        eye.quadraticTo (40.0f, -4.0f, 74.0f, 30.0f);
        eye.quadraticTo (40.0f, 61.0f, 6.0f, 30.0f);
        eye.closeSubPath();

        // One vector is passed to each call, through changing canvas sizes and images, instead of
        // a new one per call.
        std::vector<juce::PixelARGB> span;

        for (const auto scale : {1.0f, 1.44f})
        {
            for (const auto& image : {picture, translucent})
            {
                for (const auto opacity : {1.0f, 0.45f})
                {
                    SCOPED_TRACE (juce::String (scale) + " at " + juce::String (opacity));
                    const auto w = juce::roundToInt (80 * scale), h = juce::roundToInt (60 * scale);
                    // The order matters: the first step brings the centre of the 37 by 29 picture
                    // to the origin, so that it turns and grows about its own middle, and the last
                    // puts that middle at (40, 30), the centre of the unscaled canvas.
                    const auto place = juce::AffineTransform::translation (-18.5f, -14.5f)
                                           .rotated (0.7f)
                                           .scaled (1.37f)
                                           .translated (40.0f, 30.0f);
                    const auto fresh = [&]
                    {
                        juce::Image canvas (juce::Image::ARGB, w, h, false);
                        canvas.clear (canvas.getBounds(), juce::Colour (0xFF101418));
                        return canvas;
                    };

                    auto drawn = fresh();
                    {
                        // The Graphics lives in its own block so that its drawing is finished
                        // before the pixels are read. The scale is added before the clip, which
                        // lets eye and place stay in unscaled units.
                        juce::Graphics g (drawn);
                        g.addTransform (juce::AffineTransform::scale (scale));
                        ui::reduceClipToPath (g, eye);
                        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
                        g.setOpacity (opacity);
                        g.drawImageTransformed (image, place);
                    }

                    auto straight = fresh();
                    // Without a Graphics to hold the scale, it has to be applied by hand, to the
                    // clip and to the image alike. place goes first and the scale second: at 1.44
                    // the picture's middle moves to (40, 30) and then to (57.6, 43.2).
                    const auto toDevice = juce::AffineTransform::scale (scale);
                    const juce::EdgeTable inside (straight.getBounds(), eye, toDevice);
                    // A true result means the image was drawn here. The last check of this test
                    // expects false, where the caller has to draw with JUCE instead.
                    ASSERT_TRUE (
                        ui::drawSmoothImage (straight, inside, image, place.followedBy (toDevice), opacity, span));

                    int differing = 0;

                    for (int y = 0; y < h; ++y)
                        for (int x = 0; x < w; ++x)
                            differing += drawn.getPixelAt (x, y) != straight.getPixelAt (x, y) ? 1 : 0;

                    EXPECT_EQ (differing, 0);
                }
            }
        }

        // A transform that only moves the image is left to JUCE.
        juce::Image canvas (juce::Image::ARGB, 8, 8, true);
        EXPECT_FALSE (ui::drawSmoothImage (canvas, juce::EdgeTable (canvas.getBounds()), picture,
                                           juce::AffineTransform::translation (1.5f, 0.0f), 1.0f, span));
    }

    // Laid over a canvas, a cached layer gives what drawing it there gives, within rounding; it keeps only
    // its pixels that show, copies its long opaque stretches, and renders again only for a new key.
    TEST (ReactorLayerCache, LaysOverWhatDrawingThereGivesAndKeepsOnlyWhatShows)
    {
        // The same function paints directly and into the layer, in unscaled units, so that any
        // difference comes from the caching.
        const auto paint = [] (juce::Graphics& g)
        {
            g.setColour (juce::Colour (0xFF5A606B));
            g.fillRect (4.0f, 4.0f, 40.0f, 6.0f); // opaque, a long stretch on each row
            g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x38));
            g.fillEllipse (20.0f, 8.0f, 18.0f, 9.0f); // a shadow, partly over it
            g.setColour (juce::Colours::white.withAlpha (0.4f));
            g.drawLine (0.0f, 19.5f, 60.0f, 12.0f, 1.3f); // an anti-aliased wire
        };

        for (const auto scale : {1.0f, 1.44f})
        {
            SCOPED_TRACE (scale);
            const juce::Rectangle<int> bounds (juce::roundToInt (64 * scale), juce::roundToInt (24 * scale));
            // Called anew for each canvas, as each test image needs its own pixels. The gradient
            // changes from pixel to pixel, so a layer laid down at the wrong offset would not
            // blend in unnoticed.
            const auto background = [&]
            {
                juce::Image image (juce::Image::ARGB, bounds.getWidth(), bounds.getHeight(), true);
                juce::Graphics g (image);
                g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF15171D), 0.0f, 0.0f,
                                                         juce::Colour (0xFF3050A0), 60.0f, 20.0f, false));
                g.fillAll();
                return image;
            };

            auto direct = background();
            {
                juce::Graphics g (direct);
                g.addTransform (juce::AffineTransform::scale (scale));
                paint (g);
            }

            ui::FaceLayer layer;
            // The first update has nothing cached, so it must render and say so.
            EXPECT_TRUE (layer.update (7, bounds, {scale, scale}, paint));
            auto laid = background();
            layer.blendInto (laid);

            const auto under = background();
            // shown counts the pixels that the painting changes on this background. The layer may
            // keep more than that, such as a pixel too faint to alter the result, but never fewer.
            int shown = 0, worst = 0;

            for (int y = 0; y < bounds.getHeight(); ++y)
            {
                for (int x = 0; x < bounds.getWidth(); ++x)
                {
                    const auto a = direct.getPixelAt (x, y), b = laid.getPixelAt (x, y);
                    // The largest error in a single channel over the whole picture. It need not be
                    // zero: the layer merges shadow, bar and wire first and meets the background
                    // in one step, while direct drawing rounds after each shape.
                    worst = std::max ({worst, std::abs (a.getRed() - b.getRed()),
                                       std::abs (a.getGreen() - b.getGreen()), std::abs (a.getBlue() - b.getBlue())});
                    shown += a != under.getPixelAt (x, y) ? 1 : 0;
                }
            }

            EXPECT_LE (worst, 2);
            EXPECT_GE (layer.keptPixels(), shown);
            EXPECT_LT (layer.keptPixels(), bounds.getWidth() * bounds.getHeight() / 2);
            // At scale 1 the bar is 40 by 6, that is 240 pixels, and the shadow over part of it
            // leaves its alpha full. The bound of 160 leaves room for stretches that are not
            // counted.
            EXPECT_GE (layer.opaquePixels(), 5 * 32) << "the plate's rows are copied";

            // Bounds, scale and painter stay the same in both calls, so the key alone decides: 7
            // again renders nothing, 8 does. Together with the first update that makes two
            // renders.
            EXPECT_FALSE (layer.update (7, bounds, {scale, scale}, paint));
            EXPECT_TRUE (layer.update (8, bounds, {scale, scale}, paint));
            EXPECT_EQ (layer.renders(), 2);
            EXPECT_EQ (layer.key(), 8u);
        }
    }

    // A stroke's cached coverage, filled in a colour, is the stroke JUCE draws, pixel for pixel: on its own
    // and cut to an even-odd path with a hole, as the glows on the socket are.
    TEST (ReactorCoverageCache, FillsAStrokeAsJuceDrawsIt)
    {
        juce::Path outline;
        outline.startNewSubPath (8.0f, 20.0f);
        outline.quadraticTo (40.0f, 2.5f, 72.0f, 20.0f);
        outline.quadraticTo (40.0f, 37.3f, 8.0f, 20.0f);
        outline.closeSubPath();

        // Under the even-odd rule the outline becomes a hole in the rectangle, whichever way it is
        // wound. The stroke runs along the hole's rim, so the clip removes the part that falls
        // inside.
        juce::Path socket;
        socket.addRectangle (2.0f, 1.0f, 76.0f, 38.0f);
        socket.addPath (outline);
        socket.setUsingNonZeroWinding (false);

        // A translucent colour shows errors that an opaque one would cover, such as a pixel filled
        // twice.
        const auto colour = juce::Colour (0xFF3FE3FF).withAlpha (0.37f);

        for (const auto scale : {1.0f, 1.44f})
        {
            for (const auto clipped : {false, true})
            {
                SCOPED_TRACE (juce::String (scale) + (clipped ? " cut to the socket" : ""));
                const auto w = juce::roundToInt (80 * scale), h = juce::roundToInt (40 * scale);
                const auto fresh = [&]
                {
                    juce::Image image (juce::Image::ARGB, w, h, false);
                    image.clear (image.getBounds(), juce::Colour (0xFF202428));
                    return image;
                };

                auto drawn = fresh();
                float physicalScale = 1.0f;
                {
                    juce::Graphics g (drawn);
                    g.addTransform (juce::AffineTransform::scale (scale));
                    // Read after the scale is added, because it depends on the transform. JUCE
                    // uses this factor to decide how finely a stroke's curves are divided, so
                    // strokeCoverage needs the same number to arrive at the same edges.
                    physicalScale = g.getInternalContext().getPhysicalPixelScaleFactor();

                    if (clipped)
                        ui::reduceClipToPath (g, socket);

                    for (const auto width : {9.0f, 1.4f})
                    {
                        g.setColour (colour);
                        g.strokePath (outline, juce::PathStrokeType (width));
                    }
                }

                auto filled = fresh();
                ui::CoverageCache cache;
                const auto toDevice = juce::AffineTransform::scale (scale);
                cache.update (1,
                              [&] (std::vector<juce::EdgeTable>& tables)
                              {
                                  // The clip table lives only while this builder runs.
                                  // strokeCoverage gets a pointer to it, or null for an uncut
                                  // stroke.
                                  const juce::EdgeTable inside (filled.getBounds(), socket, toDevice);

                                  for (const auto width : {9.0f, 1.4f})
                                      tables.push_back (ui::strokeCoverage (outline, width, filled.getBounds(),
                                                                            toDevice, physicalScale,
                                                                            clipped ? &inside : nullptr));
                              });
                ASSERT_EQ (cache.size(), 2u);
                // The index is the order in which the builder pushed the tables: 0 is the wide
                // stroke and 1 the narrow one, laid down in the same order as strokePath did
                // above.
                cache.fill (filled, 0, colour);
                cache.fill (filled, 1, colour);

                int differing = 0;

                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        differing += drawn.getPixelAt (x, y) != filled.getPixelAt (x, y) ? 1 : 0;

                EXPECT_EQ (differing, 0);
                // The key is unchanged, so the empty builder must not run; if it did, update would
                // report it and builds() would move on from 1.
                EXPECT_FALSE (cache.update (1, [] (std::vector<juce::EdgeTable>&) {}));
                EXPECT_EQ (cache.builds(), 1);
            }
        }
    }

    // The dial and the pointer as the face lays them (mixed from their two ends for the glow) against the same
    // drawn straight onto the canvas at that glow, where the glow shows: on a lit tick's glow, beside the
    // pointer's edge and on the trail next to the knob. The dial goes onto the ARGB canvas, the pointer onto
    // the RGB window copy.
    TEST (ReactorBreathingLayer, MixedEndsLookLikeDrawingAtTheGlow)
    {
        constexpr float eye = 0.5f; // the dial's angle 67.5 degrees
        const juce::Point<float> c (80.0f, 80.0f);
        const auto tint = juce::Colour (0xFF3FE3FF);
        // Turns a radius and an angle, clockwise from the top, into a pixel; across then shifts it
        // along the circle, clockwise when positive. For (40, 45, -1.2) the point on the circle is
        // (108.28, 51.72), the shift makes it (107.43, 50.87), and toInt cuts that to (107, 50).
        const auto at = [&] (float radius, float degrees, float across)
        {
            const auto a = degrees * juce::MathConstants<float>::pi / 180.0f;
            return (c.getPointOnCircumference (radius, a) + juce::Point<float> (std::cos (a), std::sin (a)) * across)
                .toInt();
        };

        // One drawing to compare, with the canvas format it is laid on and the pixels to look at.
        // paint takes the glow as an argument, so drawnAt and the layer can both call it.
        struct Case
        {
            const char* name;
            juce::Image::PixelFormat format;
            std::function<void (juce::Graphics&, float)> paint;
            std::vector<juce::Point<int>> samples;
        };

        const std::vector<Case> cases{
            {"dial",
             juce::Image::ARGB,
             [&] (juce::Graphics& g, float glow) { ui::drawDialGauge (g, c, eye, tint, glow); },
             {at (40.0f, 15.0f, 0.9f), at (40.0f, 45.0f, -1.2f), at (46.8f, 30.0f, 0.0f), at (48.0f, 40.0f, 0.0f)}},
            {"pointer",
             juce::Image::RGB,
             [&] (juce::Graphics& g, float glow) { ui::drawPointer (g, c, eye, tint, glow); },
             {at (54.0f, 70.5f, 0.0f), at (54.0f, 64.0f, 0.0f), at (54.0f, 75.0f, 0.0f), at (48.0f, 67.5f, 3.3f)}},
        };

        const auto drawnAt = [] (const Case& test, float glow)
        {
            juce::Image image (test.format, 160, 160, false);
            image.clear (image.getBounds(), juce::Colour (0xFF1A2230));
            juce::Graphics g (image);
            // The clip equals the bounds given to the layer below, so both ways of drawing are cut
            // at the same edge.
            g.reduceClipRegion (10, 10, 140, 140);
            test.paint (g, glow);
            return image;
        };

        for (const auto& test : cases)
        {
            // Each sample shows the glow.
            const auto dim = drawnAt (test, 0.0f), lit = drawnAt (test, 1.0f);

            for (const auto& p : test.samples)
            {
                // Guards the comparison below: at a pixel the glow does not touch, a layer that
                // ignored the glow would pass. The sum of 12 is more than the 9 that three
                // channels, each off by the allowed 3, could add up to.
                const auto a = dim.getPixelAt (p.x, p.y), b = lit.getPixelAt (p.x, p.y);
                EXPECT_GE (std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) +
                               std::abs (a.getBlue() - b.getBlue()),
                           12)
                    << test.name << " " << p.toString();
            }

            // The last value lies above the 1.0 of the lit picture, so mixing must also hold
            // beyond that point.
            for (const auto glow : {0.0f, 0.35f, 0.8f, 1.4f})
            {
                SCOPED_TRACE (juce::String (test.name) + " at glow " + juce::String (glow));
                juce::Image mixed (test.format, 160, 160, false);
                mixed.clear (mixed.getBounds(), juce::Colour (0xFF1A2230));

                // update is given no glow; it enters only in blendInto, so a change of glow needs
                // no new key. The layer is new for each value, which is why the first update must
                // return true and the second, with the same key, false.
                ui::BreathingLayer layer;
                ASSERT_TRUE (layer.update (1, {10, 10, 140, 140}, {1.0f, 1.0f}, test.paint));
                EXPECT_FALSE (layer.update (1, {10, 10, 140, 140}, {1.0f, 1.0f}, test.paint));
                layer.blendInto (mixed, glow);
                const auto drawn = drawnAt (test, glow);

                for (const auto& p : test.samples)
                {
                    const auto want = drawn.getPixelAt (p.x, p.y), got = mixed.getPixelAt (p.x, p.y);
                    EXPECT_NEAR (got.getRed(), want.getRed(), 3) << p.toString();
                    EXPECT_NEAR (got.getGreen(), want.getGreen(), 3) << p.toString();
                    EXPECT_NEAR (got.getBlue(), want.getBlue(), 3) << p.toString();
                }
            }
        }
    }

} // namespace
} // namespace kolvaray
