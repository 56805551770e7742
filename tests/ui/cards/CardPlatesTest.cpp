/*
 * Tests the small plates a card puts on its plots: readout boxes, marker and value tags, the grey
 * ramp, the cached plot well and the handles. Geometry is checked through layout functions, with
 * areas too small for their contents as the critical cases. The cache test draws with one
 * PlateCache several times in a row, and each step relies on what the step before left in it.
 */
#include "ui/cards/framework/CardPlates.h"

#include "ui/UiHarness.h"
#include "ui/toolkit/paint/PaintKit.h"

namespace kolvaray
{
namespace
{
    class CardPlates : public testing::UiTest
    {
    };

    TEST_F (CardPlates, AReadoutBoxSplitsIntoCaptionAndValue)
    {
        // A margin of 7 px on both sides leaves 106 of 120. The caption takes its width plus 4, so
        // 34, and the value the other 72. In a box 60 px wide the caption would need 84 but gets
        // the 46 there are, and the value shrinks to no width. At 10 px the margins alone are too
        // wide, so both are empty.
        const struct
        {
            juce::Rectangle<float> area;
            float captionWidth;
            juce::Rectangle<float> caption, value;
        } cases[] = {
            {{0, 0, 120, 20}, 30, {7, 0, 34, 20}, {41, 0, 72, 20}},
            {{10, 5, 60, 16}, 80, {17, 5, 46, 16}, {63, 5, 0, 16}},
            {{0, 0, 10, 20}, 30, {7, 0, 0, 20}, {7, 0, 0, 20}},
        };

        for (const auto& c : cases)
        {
            const auto layout = ui::plotFrameLayout (c.area, c.captionWidth);
            EXPECT_EQ (layout.caption, c.caption) << c.area.toString();
            EXPECT_EQ (layout.value, c.value) << c.area.toString();
        }
    }

    TEST_F (CardPlates, MarkerTagsStayInsideThePlot)
    {
        const juce::Rectangle<float> plot (0, 0, 200, 100);
        // A tag is 44 by 18 and hangs 5 px below its line, so y = 40 puts it at 45. It keeps 2 px
        // from the right edge, 200 - 44 - 2 = 154, unless maxX asks for less, and does not pass
        // the left edge. Near the bottom it stops 1 px short, at 100 - 18 - 1 = 81. Small plots
        // cut its height to 8 or its width to 30.
        const struct
        {
            juce::Rectangle<float> area;
            float y, maxX;
            juce::Rectangle<float> tag;
        } cases[] = {
            {plot, 40, 500, {154, 45, 44, 18}},         {plot, 40, 20, {20, 45, 44, 18}},
            {plot, 95, 500, {154, 81, 44, 18}},         {plot, -30, -40, {0, 1, 44, 18}},
            {{0, 0, 200, 10}, 5, 500, {154, 1, 44, 8}}, {{0, 0, 30, 100}, 40, 500, {0, 45, 30, 18}},
        };

        for (const auto& c : cases)
            EXPECT_EQ (ui::markerHandleRect (c.area, c.y, 20.0f, c.maxX), c.tag) << c.area.toString() << " " << c.y;

        // A plot lower than the tag's margins: the tag keeps no height instead of reaching outside.
        for (const float height : {1.0f, 2.0f, 0.0f})
        {
            // The plot starts at y = 50 so that a tag placed relative to zero would be noticed.
            const juce::Rectangle<float> flat (0, 50, 200, height);
            const auto tag = ui::markerHandleRect (flat, 50.0f, 20.0f, 500.0f);
            EXPECT_GE (tag.getHeight(), 0.0f) << height;
            EXPECT_GE (tag.getY(), flat.getY()) << height;
            EXPECT_LE (tag.getBottom(), flat.getBottom()) << height;
        }

        // The value tag is centred on its line, 50 - 16 / 2 = 42, and is no wider than the plot.
        EXPECT_EQ (ui::valueTagRect (plot, 50), juce::Rectangle<float> (0, 42, 38, 16));
        EXPECT_EQ (ui::valueTagRect ({5, 0, 20, 100}, 50), juce::Rectangle<float> (5, 42, 20, 16));
    }

    TEST_F (CardPlates, TheRampRunsFromDarkToLightGrey)
    {
        // The ends of the normal range are not the ends of the ramp: 0 is already most of the way
        // through the dark pair, and 1 is just 16% into the light pair. Values outside 0 to 1 go
        // on changing until the outermost greys are reached.
        EXPECT_EQ (ui::rampColour (0.0f, 1.0f),
                   ui::mixColour (juce::Colour (0xFF3A3A3A), juce::Colour (0xFF6C6C6C), 0.9f));
        EXPECT_EQ (ui::rampColour (1.0f, 1.0f),
                   ui::mixColour (juce::Colour (0xFF9C9C9C), juce::Colour (0xFFD6D6D6), 0.16f));
        EXPECT_EQ (ui::rampColour (10.0f, 1.0f), juce::Colour (0xFFD6D6D6));
        EXPECT_EQ (ui::rampColour (-10.0f, 1.0f), juce::Colour (0xFF3A3A3A));
        // Half opacity falls between 127 and 128, so a tolerance of one covers either rounding.
        EXPECT_NEAR (ui::rampColour (0.5f, 0.5f).getAlpha(), 128, 1);

        // Starts below the lowest possible brightness, so the first step passes. From there the
        // ramp may stay level but must not get darker, also where the two pairs meet.
        float previous = -1.0f;
        for (float t = -1.0f; t <= 2.0f; t += 0.1f)
        {
            const auto brightness = ui::rampColour (t, 1.0f).getBrightness();
            EXPECT_GE (brightness, previous) << t;
            previous = brightness;
        }
    }

    TEST_F (CardPlates, ThePlotWellIsRenderedOncePerSizeAndScale)
    {
        ui::PlateCache cache;
        const juce::Rectangle<float> area (4.0f, 4.0f, 100.5f, 60.0f);
        juce::Image target (juce::Image::ARGB, 240, 160, true);

        {
            juce::Graphics g (target);
            ui::drawCachedPlate (cache, g, area, 6.0f);
        }

        ASSERT_TRUE (cache.image.isValid());
        // A width of 100.5 is rounded up to 101, so the last half pixel of the well is not cut
        // off.
        EXPECT_EQ (cache.image.getBounds(), juce::Rectangle<int> (101, 60));
        EXPECT_FLOAT_EQ (cache.scale, 1.0f);
        // Copying a juce::Image shares its pixels, and == asks whether the pixels are the same
        // block. The later comparison therefore detects a new rendering even if it looks
        // identical.
        const auto first = cache.image;

        {
            juce::Graphics g (target);
            // The position is not part of the cache's key, so moving the well must not render it
            // again.
            ui::drawCachedPlate (cache, g, area.translated (20.0f, 10.0f), 6.0f);
        }
        EXPECT_TRUE (cache.image == first) << "the same size at the same scale reuses the image";

        {
            juce::Graphics g (target);
            // The doubled scale makes 100.5 by 60 into 201 by 120 pixels. The Graphics ends with
            // its block, so the next one draws at scale 1 again.
            g.addTransform (juce::AffineTransform::scale (2.0f));
            ui::drawCachedPlate (cache, g, area, 6.0f);
        }
        EXPECT_EQ (cache.image.getBounds(), juce::Rectangle<int> (201, 120)) << "rendered in device pixels";
        EXPECT_FLOAT_EQ (cache.scale, 2.0f);

        {
            juce::Graphics g (target);
            ui::drawCachedPlate (cache, g, area.withWidth (50.0f), 6.0f);
        }
        EXPECT_EQ (cache.image.getBounds(), juce::Rectangle<int> (50, 60));
        EXPECT_FALSE (testing::isBlank (target));

        ui::PlateCache empty;
        juce::Graphics g (target);
        // An area without width must return before an image is created, since there would be no
        // pixels to put in it.
        ui::drawCachedPlate (empty, g, {0, 0, 0, 10}, 4.0f);
        EXPECT_FALSE (empty.image.isValid());
    }

    TEST_F (CardPlates, BoxesHandlesAndMarkersPaint)
    {
        ui::HandleState idle, hovered{true, false};
        const juce::Colour accent (0xFFFF2D3E);

        // The last painter lifts its line by 10 px, because the tag hangs below it: at 160 by 40
        // the line is at 10 and the tag spans 15 to 33.
        const std::function<void (juce::Graphics&, juce::Rectangle<float>)> painters[] = {
            [&] (juce::Graphics& g, juce::Rectangle<float> r)
            { ui::drawPlotFrame (g, r, "GR", "-3.2 dB", accent, false); },
            [&] (juce::Graphics& g, juce::Rectangle<float> r) { ui::drawPlotFrame (g, r, "IN", "0.0", accent, true); },
            [&] (juce::Graphics& g, juce::Rectangle<float> r) { ui::drawPlotHandle (g, r.getCentre(), accent, false); },
            [&] (juce::Graphics& g, juce::Rectangle<float> r) { ui::drawPlotHandle (g, r.getCentre(), accent, true); },
            [&] (juce::Graphics& g, juce::Rectangle<float> r) { ui::drawCurveDot (g, r.getCentre(), accent, true); },
            [&] (juce::Graphics& g, juce::Rectangle<float> r) { ui::drawMarkerLine (idle, g, r, r.getCentreY()); },
            [&] (juce::Graphics& g, juce::Rectangle<float> r)
            { ui::drawValueTag (hovered, g, r, r.getCentreY(), "-18"); },
            [&] (juce::Graphics& g, juce::Rectangle<float> r)
            { ui::drawMarkerHandle (idle, g, r, r.getCentreY() - 10.0f, "-18 dB", r.getRight()); },
        };

        // The smaller size, 40 by 20, is narrower than a 44 px marker tag, so clipped layouts are
        // drawn as well.
        for (size_t i = 0; i < std::size (painters); ++i)
            for (const auto& size : {juce::Point<int> (160, 40), juce::Point<int> (40, 20)})
            {
                const auto image = testing::paintToImage (
                    size.x, size.y,
                    [&] (juce::Graphics& g) { painters[i](g, juce::Rectangle<int> (size.x, size.y).toFloat()); });
                EXPECT_FALSE (testing::isBlank (image)) << "painter " << i << " at " << size.toString();
            }
    }

} // namespace
} // namespace kolvaray
