/*
 * Checks the block row without a window: its grid, rectangles, hit tests, names, cached records,
 * live levels and painting. The fixture fills the block with a chosen number of bands and a size,
 * and the tests then call its methods directly or paint it to an image. Edits to a band reach the
 * cached records only after dirty is set and the records are refreshed, so the tests that change
 * bands follow that order. Live states sit beside the records and are kept or reset with the band
 * count.
 */
#include "ui/engine/bands/BandChainBlock.h"

#include "ui/engine/chain/TileRig.h"

#include "engine/model/EngineTree.h"
#include "engine/model/ModuleTypes.h"
#include "ui/UiHarness.h"
#include "ui/engine/chain/ChainOps.h"

#include <initializer_list>
#include <map>

namespace kolvaray
{
namespace
{
    using testing::bandWith;
    using testing::isBlank;
    using testing::paintToImage;

    // Compares with a tolerance because block widths such as 956 / 3 have no exact float, and the
    // expected values are written to four decimals.
    bool near (juce::Rectangle<float> a, juce::Rectangle<float> b)
    {
        return std::abs (a.getX() - b.getX()) < 1.0e-3f && std::abs (a.getY() - b.getY()) < 1.0e-3f &&
               std::abs (a.getWidth() - b.getWidth()) < 1.0e-3f && std::abs (a.getHeight() - b.getHeight()) < 1.0e-3f;
    }

    class BandChainBlock : public testing::UiTest
    {
    protected:
        ui::Palette palette;
        ui::BandChainBlock block{&palette, nullptr};

        // n bands an octave each from 40 Hz, the first with DISTORT and EQ, the rest empty.
        void showBands (int n, int width, int height)
        {
            block.bands.clear();

            for (int b = 0; b < n; ++b)
            {
                // Band 0 spans 40 to 80 Hz, band 1 80 to 160 Hz, and so on. The index also serves
                // as the slot, which the live level test relies on for bands 1 and 2.
                const double lo = 40.0 * std::pow (2.0, b);
                block.bands.add (b == 0 ? bandWith (lo, 2 * lo, b, {ModuleType::distort, ModuleType::eq})
                                        : bandWith (lo, 2 * lo, b, {}));
            }

            block.setSize (width, height);
            // Set after the bands are replaced, since records from an earlier call would otherwise
            // describe the old ones.
            block.dirty = true;
        }
    };

    // One row needs 128 px per block after the 6 px gaps: four bands across 530 get (530 - 18) / 4
    // = 128, across 529 only 127.75. Two rows need 110 px, which two bands stacked across 110 just
    // reach. Narrower than that, the blocks go compact. There 20 bands across 968 fit two rows at
    // 91.4 px, but across 600 two rows would leave 54.6 px, so they take three.
    TEST_F (BandChainBlock, GridTakesOneOrTwoRowsBeforeGoingCompact)
    {
        const struct
        {
            int bands;
            float width;
            int rows;
            bool compact;
        } cases[] = {
            {1, 968, 1, false}, {3, 968, 1, false}, {8, 968, 2, false}, {20, 968, 2, true},
            {20, 600, 3, true}, {8, 500, 2, false}, {8, 400, 2, true},  {3, 380, 2, false},
            {1, 128, 1, false}, {1, 127, 2, false}, {1, 109, 1, true},  {4, 530, 1, false},
            {4, 529, 2, false}, {2, 110, 2, false}, {2, 109, 2, true},  {1, 83, 3, true},
        };

        for (const auto& c : cases)
        {
            const auto shape = ui::BandChainBlock::gridShape (c.bands, c.width);
            EXPECT_EQ (shape.rows, c.rows) << c.bands << " bands across " << c.width;
            EXPECT_EQ (shape.compact, c.compact) << c.bands << " bands across " << c.width;
        }
    }

    // Bands fill a row from left to right before the next one starts. Eight bands across 968 make
    // rows of four, each block (968 - 18) / 4 = 237.5 wide, so band 5 is the second of the lower
    // row at x 243.5 and y 50 + 6. Compact rows are 4 px apart instead: (64 - 4) / 2 = 30 high.
    // Four bands across 1200 would be 295.5 wide and are held at 238.
    TEST_F (BandChainBlock, BlocksFillTheirRowsAndStopAt238PixelsFromFourBands)
    {
        const struct
        {
            int bands, width, height, band;
            juce::Rectangle<float> expected;
        } cases[] = {
            {1, 968, 76, 0, {0, 0, 968, 76}},
            {3, 968, 76, 2, {649.3333f, 0, 318.6667f, 76}},
            {3, 968, 106, 1, {324.6667f, 0, 318.6667f, 76}}, // at most 76 high
            {8, 968, 106, 5, {243.5f, 56, 237.5f, 50}},
            {8, 968, 106, 3, {730.5f, 0, 237.5f, 50}},
            {20, 968, 64, 13, {292.2f, 34, 91.4f, 30}},
            {20, 968, 64, 0, {0, 0, 91.4f, 30}},
            {20, 600, 98, 19, {(600 - 36) / 7.0f * 5 + 30, 68, (600 - 36) / 7.0f, 30}},
            {4, 1200, 76, 3, {732, 0, 238, 76}},
            {3, 1200, 76, 2, {804, 0, 396, 76}}, // below four bands a block takes its full share
        };

        for (const auto& c : cases)
        {
            showBands (c.bands, c.width, c.height);
            const auto r = block.blockBounds (c.band);
            EXPECT_TRUE (near (r, c.expected)) << c.bands << " bands, band " << c.band << ": " << r.toString();
        }

        showBands (3, 968, 76);
        // An index one past the end or below zero gives an empty rectangle, so callers may pass
        // the -1 that blockAt returns.
        EXPECT_TRUE (block.blockBounds (3).isEmpty());
        EXPECT_TRUE (block.blockBounds (-1).isEmpty());
    }

    TEST_F (BandChainBlock, NormalAndCompactBlocksLayOutHeaderTilesAndMeter)
    {
        // The content sits 7 px in from the sides and 5 px from top and bottom. The lamp is
        // centred in the 15 px header, and its hit area adds 4 px on each side.
        showBands (3, 968, 76); // blocks 318.67 wide
        EXPECT_TRUE (near (block.headerBounds (0), {7, 5, 304.6667f, 15}));
        EXPECT_TRUE (near (block.lampBounds (0), {8, 7.5f, 10, 10}));
        EXPECT_TRUE (near (block.lampHitArea (0), {4, 3.5f, 18, 18}));
        EXPECT_TRUE (near (block.tilesBounds (0), {7, 23, 304.6667f, 42}));
        EXPECT_TRUE (near (block.meterBounds (0), {7, 68, 304.6667f, 3}));
        // Ten positions share the width with 2 px gaps: (304.67 - 18) / 10 = 28.67, a step of
        // 30.67, so position 3 starts at 7 + 92 = 99.
        EXPECT_TRUE (near (block.miniTileBounds (0, 0), {7, 23, 28.66667f, 42}));
        EXPECT_TRUE (near (block.miniTileBounds (0, 3), {99, 23, 28.66667f, 42}));
        EXPECT_TRUE (near (block.miniTileBounds (0, 9), {283, 23, 28.66667f, 42}));

        // Compact blocks use insets of 6 and 3 px, and the ten cells split 79.4 px evenly into
        // 7.94.
        showBands (20, 968, 64); // compact blocks 91.4 x 30
        EXPECT_TRUE (near (block.headerBounds (0), {6, 3, 79.4f, 12}));
        EXPECT_TRUE (near (block.lampBounds (0), {7, 4, 10, 10}));
        EXPECT_TRUE (near (block.tilesBounds (0), {6, 17, 79.4f, 8}));
        EXPECT_TRUE (near (block.meterBounds (0), {6, 25, 79.4f, 2}));
        EXPECT_TRUE (near (block.miniTileBounds (0, 1), {13.94f, 17, 7.94f, 8})) << "no gaps between dots' cells";
        // Band 13 is the fourth block of the second row, so its header starts at 292.2 + 6 and 34
        // + 3.
        EXPECT_TRUE (near (block.headerBounds (13), {298.2f, 37, 79.4f, 12}));
    }

    TEST_F (BandChainBlock, HitsFindBlocksAndFilledTilesOnly)
    {
        showBands (3, 968, 76);
        EXPECT_EQ (block.blockAt ({10, 10}), 0);
        EXPECT_EQ (block.blockAt ({320, 10}), -1) << "the gap between blocks";
        EXPECT_EQ (block.blockAt ({330, 70}), 1);
        EXPECT_EQ (block.blockAt ({967, 75}), 2);
        // The bottom edge at 76 is already outside, while y 75 in the line before still hits.
        EXPECT_EQ (block.blockAt ({500, 76}), -1);

        const auto inTile = [&] (int band, int tile) { return block.miniTileBounds (band, tile).getCentre(); };
        EXPECT_EQ (block.tileAt (0, inTile (0, 0)), 0);
        EXPECT_EQ (block.tileAt (0, inTile (0, 1)), 1);
        // The rectangle for position 2 exists and is drawn from the same layout, but band 0 holds
        // just two components.
        EXPECT_EQ (block.tileAt (0, inTile (0, 2)), -1) << "an empty position is never hit";
        EXPECT_EQ (block.tileAt (1, inTile (1, 0)), -1) << "a band without components";
        EXPECT_EQ (block.tileAt (0, {10, 10}), -1);

        EXPECT_EQ (block.slotIdAt (0, 0), "d1");
        EXPECT_EQ (block.slotIdAt (0, 1), "e1");
        EXPECT_EQ (block.slotIdAt (0, 2), "");
        EXPECT_EQ (block.slotIdAt (0, -1), "");
        // Only three bands are shown, so index 7 tests the lookup past the end, both here and for
        // the whole record.
        EXPECT_EQ (block.slotIdAt (7, 0), "") << "a band outside the list is empty";
        EXPECT_EQ (block.channelRecordOf (7).slotCount, 0);

        EXPECT_EQ (block.tooltipAt (0, block.lampBounds (0).getCentre()),
                   "Band on / off (the band's channel power; its chain keeps its settings)");
        EXPECT_EQ (block.tooltipAt (0, inTile (0, 0)), "Click: open this band on DISTORT. Right-click: the band menu");
        EXPECT_EQ (block.tooltipAt (0, inTile (0, 4)),
                   "Click: open this band's channel. Right-click: solo, mute, delete and more");
    }

    TEST_F (BandChainBlock, NamesCarryTheirSoloMuteAndOffMarks)
    {
        using Block = ui::BandChainBlock;
        // The flags are on, solo, mute and compact, in that order. The number shown is the index
        // plus one, and the full form sets its marks off with two spaces.
        EXPECT_EQ (Block::blockName (0, true, false, false, false), "BAND 1");
        EXPECT_EQ (Block::blockName (1, true, true, false, false), "BAND 2  S");
        EXPECT_EQ (Block::blockName (2, true, false, true, false), "BAND 3  MUTE");
        EXPECT_EQ (Block::blockName (3, false, false, true, false), "BAND 4  MUTE  OFF");
        EXPECT_EQ (Block::blockName (4, false, true, false, false), "BAND 5  S  OFF");
        EXPECT_EQ (Block::blockName (5, true, false, false, true), "B6");
        EXPECT_EQ (Block::blockName (6, false, false, true, true), "B7 M");
        EXPECT_EQ (Block::blockName (19, false, true, false, true), "B20 S") << "compact: no off mark";
    }

    TEST_F (BandChainBlock, RecordsAndLiveStatesFollowTheBands)
    {
        showBands (3, 968, 76);
        block.refreshRecords();
        ASSERT_EQ (block.records.size(), 3u);
        ASSERT_EQ (block.liveStates.size(), 3u);
        EXPECT_EQ (block.records[0].slotCount, 2);
        // A marker value: it survives a refresh only if the live states are not rebuilt.
        block.liveStates[1].level = 0.5f;

        // This edit leaves dirty alone, so the next refresh must still give the old count of 0.
        block.bands.getReference (1).setProperty (EngineIds::order, "u1", nullptr);
        block.refreshRecords();
        EXPECT_EQ (block.records[1].slotCount, 0) << "read again only when dirty";
        block.dirty = true;
        block.refreshRecords();
        EXPECT_EQ (block.records[1].slotCount, 1);
        EXPECT_FLOAT_EQ (block.liveStates[1].level, 0.5f) << "the same band count keeps the live values";

        // A fourth band changes the count, so the live states are made anew and the marker of 0.5
        // is lost.
        block.bands.add (bandWith (5000, 8000, 5, {}));
        block.dirty = true;
        block.refreshRecords();
        ASSERT_EQ (block.liveStates.size(), 4u);
        EXPECT_FLOAT_EQ (block.liveStates[1].level, 0.0f) << "a new band count starts from zero";
    }

    TEST_F (BandChainBlock, LiveLevelsComeFromEachBandsOwnChain)
    {
        showBands (3, 968, 76);
        // Band 0 now has slot 7, so a lookup by position instead of slot would ask for 0 and find
        // no chain.
        block.bands.getReference (0).setProperty (EngineIds::slot, 7, nullptr);
        block.dirty = true;

        testing::LiveChain live (7);
        live.play (block.bands[0], true, 0.25f);
        std::map<int, int> asked;
        // Counts the requests per slot and has a chain for slot 7 alone; the other bands must cope
        // with a null result.
        block.liveChain = [&] (int slot) -> ChainProcessor*
        {
            ++asked[slot];
            return slot == 7 ? &live.chain : nullptr;
        };

        block.destroySide = true;
        block.heatDrive = 0.6f;
        block.updateLiveLevels();
        EXPECT_EQ (asked, (std::map<int, int>{{7, 1}, {1, 1}, {2, 1}})) << "each band's slot once";

        const float chainLevel = ui::chainLevelOf (&live.chain);
        // A silent chain would let the comparisons below pass with zeros on both sides.
        ASSERT_GT (chainLevel, 0.3f);
        const auto& state = block.liveStates[0];
        EXPECT_NEAR (state.level, chainLevel, 1.0e-5f);
        EXPECT_NEAR (state.tileLevels[0], chainLevel, 1.0e-5f) << "DISTORT: the chain level by its mix of 1";
        // A drive of 0.6 gives 0.6 * 0.8 + 0.2 = 0.68, and times 1.6 that is 1.088 times the
        // level. A level of 0.5 would make a heat of 0.544, and the limit of 1 is reached from
        // about 0.92.
        EXPECT_NEAR (state.tileHeats[0], std::min (1.0f, (0.6f * 0.8f + 0.2f) * chainLevel * 1.6f), 1.0e-5f);
        EXPECT_FLOAT_EQ (state.tileHeats[1], 0.0f) << "an EQ carries no heat";
        EXPECT_FLOAT_EQ (block.liveStates[1].level, 0.0f) << "no chain runs for slot 1";

        // The level still plays, but off the destroy side no tile may carry heat, even one that
        // had some before.
        block.destroySide = false;
        block.updateLiveLevels();
        EXPECT_FLOAT_EQ (block.liveStates[0].tileHeats[0], 0.0f);
    }

    TEST_F (BandChainBlock, PaintsNormalAndCompactBlocksInEveryState)
    {
        // Transparent but for one pixel, enough for the block to have a grain to draw. The block
        // keeps a pointer, so the image has to live as long as the painting.
        juce::Image grain (juce::Image::ARGB, 96, 96, true);
        grain.setPixelAt (1, 1, juce::Colour (0xFF9C5D38));
        block.grain = &grain;

        const struct
        {
            int bands, width, height;
            bool compact;
        } forms[] = {{1, 968, 76, false}, {3, 968, 76, false}, {8, 968, 106, false},
                     {20, 968, 64, true}, {3, 220, 64, true},  {20, 600, 98, true}};

        for (const auto& form : forms)
        {
            showBands (form.bands, form.width, form.height);
            ASSERT_EQ (ui::BandChainBlock::gridShape (form.bands, (float) form.width).compact, form.compact);

            // A copy of the handle, not of the band: the edits below reach the band that the block
            // shows.
            auto first = block.bands.getReference (0);
            // The third component of the band, here switched off under its id c1, so the painting
            // meets a tile without power beside two normal ones.
            eng::addComponent (first, true, ModuleType::clip);
            first.setProperty (eng::powerId ("c1"), false, nullptr);
            first.setProperty (EngineIds::solo, true, nullptr);
            first.setProperty (EngineIds::mute, true, nullptr);

            if (form.bands > 1)
            {
                block.bands.getReference (1).setProperty (EngineIds::on, false, nullptr);
                // Painting has to work for a band without a low edge too.
                block.bands.getReference (1).removeProperty (EngineIds::lo, nullptr);
            }

            // The refresh comes before the live states are written: a changed band count would
            // reset them to zero and wipe the values below.
            block.dirty = true;
            block.refreshRecords();
            // The block's level, then the levels and heats of the three tiles.
            block.liveStates[0] = {0.7f, {0.9f, 0.5f, 0.3f}, {0.8f, 0.0f, 0.0f}};
            block.hoverBand = 0;

            for (const float scale : {1.0f, 2.0f})
                EXPECT_FALSE (isBlank (paintToImage (block, scale))) << form.bands << " bands at " << scale;

            block.liveness = 0.3f;
            block.destroySide = false;
            EXPECT_FALSE (isBlank (paintToImage (block))) << form.bands << " bands veiled";
            // The same block goes on to the next form, so the veiled look has to be undone here.
            block.liveness = 1.0f;
            block.destroySide = true;
        }

        showBands (0, 968, 40);
        EXPECT_TRUE (isBlank (paintToImage (block))) << "no bands, nothing drawn";
    }

} // namespace
} // namespace kolvaray
