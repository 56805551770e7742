/*
 * Checks the metal plate and backdrop drawing by properties of its output: exact style numbers,
 * repeatable bitmaps, pictures that are not blank, and cache keys. Repeatability is tested by
 * producing a picture twice and comparing the two with sameBitmaps, so no reference picture is
 * stored. streak folds a tile pixel into one signed number for the seam test. The painting tests
 * share the MetalPainting fixture, while those on plain values and the tile generator use none.
 */
#include "ui/UiHarness.h"

#include "ui/editor/reactor/MetalPlate.h"
#include "ui/editor/reactor/ReactorBackdrop.h"

#include <cstring>

namespace kolvaray
{
namespace
{
    using testing::isBlank;
    using testing::paintToImage;

    bool sameBitmaps (const juce::Image& a, const juce::Image& b)
    {
        // This has to come first: the loop below takes height, row length and pixel stride from
        // the first image alone and could read past the end of a smaller second one.
        if (a.getBounds() != b.getBounds() || a.getFormat() != b.getFormat())
            return false;

        const juce::Image::BitmapData pa (a, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData pb (b, juce::Image::BitmapData::readOnly);

        // Only width times pixelStride bytes of a row are compared, because a line may end in
        // padding that is no part of the picture.
        for (int y = 0; y < pa.height; ++y)
            if (std::memcmp (pa.getLinePointer (y), pb.getLinePointer (y), (size_t) (pa.width * pa.pixelStride)) != 0)
                return false;

        return true;
    }

    // -1 (black, opaque) .. +1 (white, opaque); 0 transparent.
    float streak (const juce::Image& tile, int x, int y)
    {
        const auto c = tile.getPixelAt (x, y);
        return c.getBrightness() > 0.5f ? c.getFloatAlpha() : -c.getFloatAlpha();
    }

    TEST (MetalStyle, OpennessMovesTheBaseStyleToTheEnhanceStyle)
    {
        const auto base = ui::metalStyleFor (0.0f);
        EXPECT_EQ (base.stops[0].colour, 0xFF23262Cu);
        EXPECT_EQ (base.stops[2].colour, 0xFF5A606Bu);
        EXPECT_EQ (base.stops[6].colour, 0xFF050506u);
        EXPECT_FLOAT_EQ (base.stops[3].position, 0.425f);
        EXPECT_FLOAT_EQ (base.tileOpacity, 0.05f);
        EXPECT_FLOAT_EQ (base.highlight, 0.65f);

        const auto enhance = ui::metalStyleFor (1.0f);
        // Full openness changes the colours, the tile opacity and the highlight, while the stop
        // positions must stay where the base style has them.
        const juce::uint32 colours[] = {0xFF10141B, 0xFF161B24, 0xFF42536B, 0xFF050608,
                                        0xFF0B0E13, 0xFF080A0E, 0xFF050608};

        for (size_t i = 0; i < 7; ++i)
        {
            EXPECT_EQ (enhance.stops[i].colour, colours[i]) << i;
            EXPECT_EQ (enhance.stops[i].position, base.stops[i].position);
        }

        EXPECT_FLOAT_EQ (enhance.tileOpacity, 0.07f);
        EXPECT_FLOAT_EQ (enhance.highlight, 0.8f);

        // Halfway, the opacity is the mean of both ends, (0.05 + 0.07) / 2 = 0.06, and the colour
        // must match JUCE's own interpolation, rounding included.
        const auto half = ui::metalStyleFor (0.5f);
        EXPECT_FLOAT_EQ (half.tileOpacity, 0.06f);
        EXPECT_EQ (half.stops[0].colour,
                   juce::Colour (0xFF23262C).interpolatedWith (juce::Colour (0xFF10141B), 0.5f).getARGB());
    }

    // With the fixed seed the tile is the same in every run, and without the walk's drift each row's ends
    // meet, so the tile repeats sideways without a seam.
    TEST (BrushTile, FixedAndSeamlessSideways)
    {
        const auto tile = metal::BrushTileHolder::generateTile();
        ASSERT_EQ (tile.getWidth(), 256);
        ASSERT_EQ (tile.getHeight(), 128);
        EXPECT_TRUE (tile.hasAlphaChannel());
        EXPECT_TRUE (sameBitmaps (tile, metal::BrushTileHolder::generateTile()));

        // Columns 255 and 0 become neighbours when the tile repeats, so seam is the worst jump
        // across that joint. The limit of 0.02 lets alpha differ by 5 of 255 levels (0.0196) but
        // not by 6 (0.0235). step has to be above zero because a flat tile would pass the seam
        // check too.
        float seam = 0.0f, step = 0.0f;

        for (int y = 0; y < 128; ++y)
        {
            seam = std::max (seam, std::abs (streak (tile, 255, y) - streak (tile, 0, y)));
            step = std::max (step, std::abs (streak (tile, 1, y) - streak (tile, 0, y)));
        }

        EXPECT_LT (seam, 0.02f);
        EXPECT_GT (step, 0.0f) << "the rows are streaks, not flat";
        EXPECT_FALSE (isBlank (tile));
    }

    class MetalPainting : public testing::UiTest
    {
    };

    TEST_F (MetalPainting, OneTileHolderPerProcess)
    {
        // getInstance goes first because it creates the holder; getInstanceWithoutCreating returns
        // null as long as there is none.
        auto* holder = metal::BrushTileHolder::getInstance();
        ASSERT_NE (holder, nullptr);
        EXPECT_EQ (metal::BrushTileHolder::getInstance(), holder);
        EXPECT_EQ (metal::BrushTileHolder::getInstanceWithoutCreating(), holder);
        EXPECT_TRUE (sameBitmaps (holder->tile, metal::BrushTileHolder::generateTile()));
    }

    TEST_F (MetalPainting, PlatesScrewsAndBoltsPaint)
    {
        juce::Path plate;
        plate.addRoundedRectangle (20.0f, 30.0f, 160.0f, 60.0f, 6.0f);

        for (const auto depth : {0.0f, 8.0f})
            EXPECT_FALSE (isBlank (paintToImage (200, 120,
                                                 [&] (juce::Graphics& g) {
                                                     ui::drawMetalPlate (g, plate, 120.0f, depth, 0.3f,
                                                                         ui::metalStyleFor (0.4f));
                                                 })));

        EXPECT_FALSE (isBlank (paintToImage (20, 20, [] (juce::Graphics& g) { ui::drawScrew (g, {10, 10}, 5.5f); })));
        EXPECT_FALSE (isBlank (paintToImage (20, 20, [] (juce::Graphics& g) { ui::drawBolt (g, {10, 10}, 5.5f); })));
    }

    TEST (ReactorBackdrop, KeysAreDeviceSizes)
    {
        // The cast binds before the shift, so 1000 is moved up in 64 bits: the width fills the
        // upper half of the key, the height the lower.
        EXPECT_EQ (ui::backdropKey (1000.0f, 520.0f, 1.0f), (juce::uint64) 1000 << 32 | 520u);
        // 520 x 1.44 = 748.8, which rounds to 749.
        EXPECT_EQ (ui::backdropKey (1000.0f, 520.0f, 1.44f), (juce::uint64) 1440 << 32 | 749u);
        EXPECT_EQ (ui::backdropKey (1000.0f, 520.0f, 0.72f), ui::backdropKey (1000.0f, 520.0f, 1.0f))
            << "never below the face's own size";
    }

    TEST (ReactorBackdrop, GrainIsFixedAndSmall)
    {
        // The 4096 offsets must reach both -4 and 4 and go no further. Asking again for the same
        // pixel catches a value that changes from call to call.
        int lowest = 0, highest = 0;

        for (juce::uint32 y = 0; y < 64; ++y)
            for (juce::uint32 x = 0; x < 64; ++x)
            {
                const auto n = ui::grainOffset (x, y);
                lowest = std::min (lowest, n);
                highest = std::max (highest, n);
                ASSERT_EQ (n, ui::grainOffset (x, y));
            }

        EXPECT_EQ (lowest, -4);
        EXPECT_EQ (highest, 4);
    }

    TEST_F (MetalPainting, TwoRendersOfTheEnhancePanelAreIdentical)
    {
        // The bolts are in units of the 1000 by 520 face, not in pixels of the 500 by 260 picture,
        // where an x of 880 would lie outside.
        const std::array<juce::Point<float>, 4> bolts{{{150, 90}, {880, 90}, {150, 450}, {850, 450}}};
        const auto a = ui::renderEnhanceBackdrop (500, 260, 0.5f, 1000.0f, 520.0f, 260.0f, bolts);
        const auto b = ui::renderEnhanceBackdrop (500, 260, 0.5f, 1000.0f, 520.0f, 260.0f, bolts);
        EXPECT_FALSE (a.hasAlphaChannel());
        EXPECT_EQ (a.getWidth(), 500);
        EXPECT_TRUE (sameBitmaps (a, b));
        EXPECT_FALSE (isBlank (a));

        const auto plate = ui::renderBasePlate (1, 500, 260, 0.5f, 1000.0f, 520.0f);
        EXPECT_FALSE (plate.hasAlphaChannel());
        EXPECT_FALSE (isBlank (plate));
    }
} // namespace
} // namespace kolvaray
