/*
 * Checks how drawKnob and drawKnobLayer keep rendered layers in KnobFonts::layerCache. A key is
 * made from the layer, the geometry, the highlight and the fraction of a pixel at which the centre
 * lies; paints with equal keys share one image. The tests compare keys, count entries after each
 * paint, and compare the place of a cached layer with that of one drawn directly. They also cover
 * the two limits of the cache: scaled paints go past it, and a full cache is emptied.
 */
#include "ui/UiHarness.h"

#include "ui/toolkit/knob/KnobFace.h"

namespace kolvaray
{
namespace
{
    using testing::isBlank;
    using testing::paintToImage;

    // The smallest rectangle holding every pixel with some alpha.
    juce::Rectangle<int> paintedBounds (const juce::Image& image)
    {
        juce::Rectangle<int> bounds;
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);

        for (int y = 0; y < pixels.height; ++y)
            for (int x = 0; x < pixels.width; ++x)
                if (pixels.getPixelColour (x, y).getAlpha() > 0x10)
                    bounds = bounds.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : bounds.getUnion ({x, y, 1, 1});

        return bounds;
    }

    class KnobLayerCache : public testing::UiTest
    {
    protected:
        // Built anew for each test, so the caches start empty and the tests can expect exact
        // counts.
        ui::KnobFonts fonts{juce::Font (15.0f), juce::Font (10.0f), juce::Font (11.0f), {}, {}};
        const look::Shades shades = look::accentShades (juce::Colour (0xFFEEF4FF));

        juce::Image paintFace (juce::Rectangle<float> face, bool highlighted, float scale = 1.0f)
        {
            // The image grows with the scale, so the whole face still fits in it.
            return paintToImage (juce::roundToInt (100.0f * scale), juce::roundToInt (100.0f * scale),
                                 [&] (juce::Graphics& g)
                                 {
                                     g.addTransform (juce::AffineTransform::scale (scale));
                                     ui::drawKnob (fonts, g, face, 0.4f, shades, {false, highlighted, 0.0f}, {}, {});
                                 });
        }
    };

    TEST_F (KnobLayerCache, KeysHoldWhatALayerDependsOn)
    {
        const auto small = ui::knobGeometryFor (42.0f);
        const auto big = ui::knobGeometryFor (60.0f);
        using L = ui::KnobLayer;
        const auto key = ui::knobLayerKey (L::cap, small, false, {30.25f, 41.5f});

        // The phase is what remains after rounding down: 30.25 leaves 0.25 and 41.5 leaves 0.5.
        EXPECT_FLOAT_EQ (key.phaseX, 0.25f);
        EXPECT_FLOAT_EQ (key.phaseY, 0.5f);
        EXPECT_FLOAT_EQ (key.innerRadius, small.innerRadius);
        // -2.5 rounds down to -3 and leaves 0.5 as well. Cutting off towards zero would leave -0.5
        // and miss the image.
        EXPECT_EQ (key, ui::knobLayerKey (L::cap, small, false, {131.25f, -2.5f})) << "whole pixels apart: one image";
        EXPECT_FALSE (key == ui::knobLayerKey (L::cap, small, false, {30.3f, 41.5f})) << "the sub-pixel phase counts";
        EXPECT_FALSE (key == ui::knobLayerKey (L::cap, small, true, {30.25f, 41.5f})) << "a lit cap is another";
        EXPECT_FALSE (key == ui::knobLayerKey (L::cap, ui::knobGeometryFor (42.1f), false, {30.25f, 41.5f}));
        EXPECT_FALSE (key == ui::knobLayerKey (L::domeSheen, small, false, {30.25f, 41.5f}));

        EXPECT_EQ (ui::knobLayerKey (L::shadowAndTrack, big, true, {30.0f, 30.0f}),
                   ui::knobLayerKey (L::shadowAndTrack, big, false, {30.0f, 30.0f}))
            << "only the cap shows the highlight";

        // Same radii with only the class changed, which shows that the class itself is part of the
        // key.
        auto unclassed = big;
        unclassed.big = false;
        EXPECT_FALSE (ui::knobLayerKey (L::shadowAndTrack, big, false, {30.0f, 30.0f}) ==
                      ui::knobLayerKey (L::shadowAndTrack, unclassed, false, {30.0f, 30.0f}));
    }

    TEST_F (KnobLayerCache, EachLayerIsRenderedOncePerKey)
    {
        // The centre is at 31, 33.25, so the phase is 0 and 0.25.
        const juce::Rectangle<float> face{10.0f, 12.25f, 42.0f, 42.0f};
        EXPECT_FALSE (isBlank (paintFace (face, false)));
        ASSERT_EQ (fonts.layerCache.size(), 2u) << "shadow and track under the arc, the cap over it";

        paintFace (face, false);
        paintFace (face + juce::Point<float> (17.0f, 3.0f), false);
        EXPECT_EQ (fonts.layerCache.size(), 2u) << "again, and whole pixels away: from the cache";

        // Adds one entry and not two, because the layer under the arc has the same key with and
        // without the highlight.
        paintFace (face, true);
        EXPECT_EQ (fonts.layerCache.size(), 3u) << "the lit cap";

        // The centre moves to x = 31.5, a new phase for both layers: 3 + 2 = 5.
        paintFace (face + juce::Point<float> (0.5f, 0.0f), false);
        EXPECT_EQ (fonts.layerCache.size(), 5u) << "half a pixel over: both layers anew";

        paintFace ({10.0f, 10.0f, 60.0f, 60.0f}, false);
        EXPECT_EQ (fonts.layerCache.size(), 7u) << "a big face";
    }

    TEST_F (KnobLayerCache, ScaledPaintsDrawDirectly)
    {
        const auto image = paintFace ({10.0f, 10.0f, 42.0f, 42.0f}, false, 2.0f);
        EXPECT_FALSE (isBlank (image));
        // At twice the size the cached pixels would not match the screen, so neither layer is
        // stored.
        EXPECT_TRUE (fonts.layerCache.empty()) << "a blit at whole pixels would blur under the scale";
    }

    TEST_F (KnobLayerCache, CachedLayersLandOnTheFace)
    {
        const struct
        {
            ui::KnobLayer layer;
            float side;
            juce::Point<float> centre;
        } cases[] = {
            {ui::KnobLayer::cap, 42.0f, {40.0f, 40.0f}},
            {ui::KnobLayer::cap, 42.0f, {40.5f, 37.25f}},
            {ui::KnobLayer::cap, 60.0f, {51.7f, 48.3f}},
            {ui::KnobLayer::domeSheen, 60.0f, {51.7f, 48.3f}},
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.centre.toString());
            const auto geo = ui::knobGeometryFor (c.side);
            // Paints one layer alone, so the bounds measured below are not widened by the rest of
            // the face.
            const auto draw = [&] (float scale)
            {
                return paintToImage (100, 100,
                                     [&] (juce::Graphics& g)
                                     {
                                         // A scale a hair from 1 takes the direct way.
                                         g.addTransform (juce::AffineTransform::scale (scale));
                                         ui::drawKnobLayer (fonts, g, c.layer, geo, c.centre, false);
                                     });
            };

            const auto cached = paintedBounds (draw (1.0f));
            EXPECT_EQ (fonts.layerCache.count (ui::knobLayerKey (c.layer, geo, false, c.centre)), 1u);
            // 1 + 2.0e-7 is still different from 1 in a float, which is enough to leave the cached
            // way. Over 100 px it shifts nothing by more than a tiny part of a pixel, so the
            // bounds must be equal.
            EXPECT_EQ (cached, paintedBounds (draw (1.0f + 2.0e-7f))) << "where a direct paint puts it";

            if (c.layer == ui::KnobLayer::cap)
            {
                // The cap is a disc of the inner radius: around 40 with r = 13.8 it runs from 26.2
                // to 53.8. Partly covered edge pixels account for the tolerance of 1 px.
                const auto r = geo.innerRadius;
                EXPECT_NEAR ((float) cached.getX(), c.centre.x - r, 1.0f);
                EXPECT_NEAR ((float) cached.getRight(), c.centre.x + r, 1.0f);
                EXPECT_NEAR ((float) cached.getY(), c.centre.y - r, 1.0f);
                EXPECT_NEAR ((float) cached.getBottom(), c.centre.y + r, 1.0f);
            }
        }
    }

    TEST_F (KnobLayerCache, ForgetsEverythingWhenFull)
    {
        const auto geo = ui::knobGeometryFor (42.0f);
        juce::Image image (juce::Image::ARGB, 60, 60, true);
        juce::Graphics g (image);

        // Runs one time more than the cache can hold. Steps of 1 / 1024 are exact in a float at
        // this size, so each pass has a new phase and needs a new entry, as long as the limit
        // stays below 1024.
        for (size_t i = 0; i <= ui::KnobFonts::maxCachedLayers; ++i)
            ui::drawKnobLayer (fonts, g, ui::KnobLayer::cap, geo, {30.0f + (float) i / 1024.0f, 30.0f}, false);

        // The last paint found the cache full, so it was emptied and holds that one layer.
        EXPECT_EQ (fonts.layerCache.size(), 1u) << "a smooth resize must not grow it without end";
    }
} // namespace
} // namespace kolvaray
