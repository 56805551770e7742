/*
 * Checks a chain tile row without a desktop or a processor: its geometry, tooltips, menu actions,
 * cached tile images and live levels. The fixture's show gives the row a size and a channel and
 * makes it read its record; after that the tests set the row's state directly and call the method
 * under test. Painting is checked through the image cache, where the key tells what a body shows
 * and the pixel data tells whether it was rendered again. A recording renderer adds the opacity at
 * which the bodies are composited. Live levels are compared with a chain that is really playing.
 */
#include "ui/engine/chain/ChainTileRow.h"

#include "TileRig.h"

#include "engine/model/EngineTree.h"
#include "engine/model/ModuleTypes.h"
#include "ui/UiHarness.h"
#include "ui/engine/chain/ChainOps.h"

#include <cmath>
#include <vector>

namespace kolvaray
{
namespace
{
    using testing::channelWith;
    using testing::isBlank;
    using testing::paintToImage;

    // A MASTER row at the SINGLE page's size, over a channel no undo session holds.
    class ChainTileRow : public testing::UiTest
    {
    protected:
        ui::Palette palette;
        // The row keeps a pointer to the palette, so the palette is declared first, and a later
        // change to it reaches the row. The type needs its namespace because the fixture has the
        // same name.
        ui::ChainTileRow row{&palette, nullptr};

        // Can be called again in one test to switch the channel or the height. Setting dirty makes
        // refreshRecord read the new channel instead of keeping the record of the previous one.
        void show (const juce::ValueTree& channel, int height = 120)
        {
            row.setSize (968, height);
            // The row shares the caller's tree, so a property the test sets later on its own
            // handle is seen by the row too.
            row.channel = channel;
            row.dirty = true;
            row.refreshRecord();
        }

        juce::Point<float> centreOf (int position) const { return row.tileBounds (position).getCentre(); }
    };

    TEST_F (ChainTileRow, TenTilesShareTheWidthWithSixPixelGaps)
    {
        show (channelWith ({ModuleType::distort, ModuleType::eq, ModuleType::comp, ModuleType::reverb}));
        // Nine gaps of 6 px take 54 of the 968 px, and the remaining 914 divided by ten is 91.4.
        // Tiles therefore start every 97.4 px, and the last one at 9 * 97.4 = 876.6.
        EXPECT_FLOAT_EQ (row.tileWidth(), 91.4f);
        EXPECT_EQ (row.tileBounds (0), juce::Rectangle<float> (0.0f, 0.0f, 91.4f, 120.0f));
        EXPECT_NEAR (row.tileBounds (9).getX(), 876.6f, 1.0e-3f);
        EXPECT_NEAR (row.tileBounds (9).getRight(), 968.0f, 1.0e-3f);

        // Left and top edges belong to a tile, while y = 120 is already outside. The gap from 91.4
        // to 97.4 belongs to no tile and gives -1, as does a point beyond the row.
        const struct
        {
            juce::Point<float> p;
            int position;
        } hits[] = {
            {{0.0f, 0.0f}, 0},      {{91.3f, 119.9f}, 0}, {{91.5f, 60.0f}, -1},  {{97.3f, 60.0f}, -1},
            {{97.5f, 60.0f}, 1},    {{967.9f, 60.0f}, 9}, {{968.1f, 60.0f}, -1}, {{400.0f, -0.1f}, -1},
            {{400.0f, 120.0f}, -1}, {{-1.0f, 60.0f}, -1},
        };

        for (const auto& h : hits)
            EXPECT_EQ (row.positionAt (h.p), h.position) << h.p.toString();

        // Drops land on the chain's own positions only.
        const struct
        {
            float x;
            int position;
        } drops[] = {{0.0f, 0}, {97.3f, 0}, {97.5f, 1}, {2 * 97.4f + 1.0f, 2}, {350.0f, 3}, {900.0f, 3}, {-50.0f, 0}};

        // Unlike a hit, a drop has no dead gap: x is divided by the 97.4 px step, rounded down and
        // held to the chain's own places. So 97.3 gives 0, 350 gives 3, and with four components
        // 900 also gives 3, while -50 gives 0.
        for (const auto& d : drops)
            EXPECT_EQ (row.dropPositionAt (d.x), d.position) << d.x;

        show (channelWith ({}));
        EXPECT_EQ (row.dropPositionAt (500.0f), 0) << "an empty chain drops at 0";

        // The lamp's target is 20 x 20 around the 10 px lamp in the header's right corner.
        const auto lamp = row.lampHitArea (2);
        // The target starts 68.4 px into the tile and ends at 88.4, 3 px short of the right edge,
        // the same margin as at the top.
        EXPECT_NEAR (lamp.getX(), 2 * 97.4f + 68.4f, 1.0e-3f);
        EXPECT_FLOAT_EQ (lamp.getY(), 3.0f);
        EXPECT_FLOAT_EQ (lamp.getWidth(), 20.0f);
        EXPECT_FLOAT_EQ (lamp.getHeight(), 20.0f);
    }

    TEST_F (ChainTileRow, TooltipsTellTilesLampsAndFreePlacesApart)
    {
        show (channelWith ({ModuleType::distort, ModuleType::eq}));
        const auto tile =
            "Click: open it. Drag: reorder. Right-click: more. The bar is how hard it is working right now.";
        const auto lamp = "On / off: bypass this component (its settings and place are kept)";
        const auto add = "Add a component (up to 10 per channel)";

        EXPECT_EQ (row.tooltipAt (1, centreOf (1)), tile);
        EXPECT_EQ (row.tooltipAt (1, row.lampHitArea (1).getCentre()), lamp);
        // The target's own corner counts as inside, so the lamp's text wins over the tile's on the
        // whole square.
        EXPECT_EQ (row.tooltipAt (1, row.lampHitArea (1).getTopLeft()), lamp);
        EXPECT_EQ (row.tooltipAt (2, centreOf (2)), add);
        EXPECT_EQ (row.tooltipAt (9, row.lampHitArea (9).getCentre()), add) << "a free place has no lamp";
        EXPECT_EQ (row.tooltipAt (-1, {}), "");
    }

    TEST_F (ChainTileRow, AnInvalidChannelIsAnEmptyChainThatWritesNothing)
    {
        show ({});
        EXPECT_EQ (row.record.slotCount, 0);
        EXPECT_TRUE (row.record.on);
        // With no stored power to read, a slot counts as on, and the write below must get through
        // without a tree to hold it.
        EXPECT_TRUE (row.isSlotOn ("d1"));
        row.setSlotOn ("d1", false);
        EXPECT_TRUE (row.dirty) << "the row reads its record again after a power write";
        EXPECT_FALSE (isBlank (paintToImage (row)));
        // An empty place has a key that starts with e and its index counted from 0, then a plus
        // for the add tile or a minus for the other free places.
        EXPECT_EQ (row.imageCache[0].key.substring (0, 3), "e0+") << "position 1 is the add tile";
        EXPECT_EQ (row.imageCache[1].key.substring (0, 3), "e1-");
    }

    TEST_F (ChainTileRow, MenuChoicesRunTheChainOperations)
    {
        auto channel = channelWith ({ModuleType::distort, ModuleType::eq, ModuleType::comp});
        show (channel);
        const auto order = [&] { return eng::chainSlotIds (channel, false).joinIntoString (","); };
        ASSERT_EQ (order(), "d1,e1,k1");

        // The items are numbered as the menu lists them: 1 removes, 2 moves to the start, 3 moves
        // to the end, 4 resets and 5 switches the power.
        row.applyComponentMenuChoice ("k1", 2);
        EXPECT_EQ (order(), "k1,d1,e1");
        EXPECT_TRUE (row.dirty);
        row.applyComponentMenuChoice ("k1", 3);
        EXPECT_EQ (order(), "d1,e1,k1");

        // Item 5 is a toggle, so choosing it twice must end where it began.
        row.applyComponentMenuChoice ("e1", 5);
        EXPECT_FALSE (row.isSlotOn ("e1"));
        row.applyComponentMenuChoice ("e1", 5);
        EXPECT_TRUE (row.isSlotOn ("e1"));

        // Written straight into the tree so that the reset has a known value to replace; the reset
        // must leave the component's place alone.
        channel.setProperty ("d1Drive", 40.0f, nullptr);
        row.applyComponentMenuChoice ("d1", 4);
        EXPECT_NE ((float) channel.getProperty ("d1Drive", 0.0f), 40.0f) << "reset gives fresh values";
        EXPECT_EQ (order(), "d1,e1,k1");

        row.applyComponentMenuChoice ("e1", 1);
        EXPECT_EQ (order(), "d1,k1");

        // A popup menu reports 0 when it is dismissed without a choice, and 99 stands for a number
        // the menu does not have.
        row.applyComponentMenuChoice ("d1", 0);
        row.applyComponentMenuChoice ("d1", 99);
        EXPECT_EQ (order(), "d1,k1") << "no item, no action";

        // The menu answers later: a component removed meanwhile keeps the settings stored for its return.
        channel.setProperty ("e1Gain1", 6.0f, nullptr);
        const auto power = channel.getProperty (eng::powerId ("e1"));
        // Cleared by hand, so that the check after the loop proves that none of the five late
        // choices marked the row as changed.
        row.dirty = false;

        for (const int item : {1, 2, 3, 4, 5})
        {
            row.applyComponentMenuChoice ("e1", item);
            EXPECT_EQ ((float) channel.getProperty ("e1Gain1", 0.0f), 6.0f) << item;
            EXPECT_EQ (channel.getProperty (eng::powerId ("e1")), power) << item;
        }

        EXPECT_EQ (order(), "d1,k1");
        EXPECT_FALSE (row.dirty);
    }

    TEST_F (ChainTileRow, PaintsEveryStateAtBothRowHeights)
    {
        auto channel = channelWith (
            {ModuleType::distort, ModuleType::amp, ModuleType::reverb, ModuleType::delay, ModuleType::limiter});
        channel.setProperty (eng::powerId ("a1"), false, nullptr);
        juce::Image grain (juce::Image::ARGB, 96, 96, true);
        grain.setPixelAt (3, 3, juce::Colour (0xFF9C5D38));
        row.grain = &grain;

        for (const int height : {120, 76})
        {
            show (channel, height);
            // The first number is the level shown by the meter and the second is the heat.
            row.levels[0] = {0.8f, 0.9f};
            row.levels[2] = {0.4f, 0.0f};
            row.hover = 1;

            for (const float scale : {1.0f, 2.0f})
                EXPECT_FALSE (isBlank (paintToImage (row, scale))) << height << " at " << scale;

            // A drag is set up by hand: x = 420 divided by the 97.4 px step gives position 4, so
            // the second of five tiles is painted on its way to the last place.
            row.dragging = true;
            row.pressedIndex = 1;
            row.dragX = 420.0f;
            EXPECT_FALSE (isBlank (paintToImage (row))) << "dragging at " << height;
            // The same row is painted again at the next height, so the drag, and further down the
            // veil, are taken back.
            row.dragging = false;

            row.liveness = 0.0f;
            row.destroySide = false;
            EXPECT_FALSE (isBlank (paintToImage (row))) << "veiled at " << height;
            row.liveness = 1.0f;
            row.destroySide = true;
        }

        // Ten additions to a chain of five would make 15, but the chain stops at 10, which also
        // fills the place of the add tile.
        for (int i = 0; i < 10; ++i)
            eng::addComponent (channel, false, ModuleType::utility);

        show (channel);
        ASSERT_EQ (row.record.slotCount, 10);
        EXPECT_FALSE (isBlank (paintToImage (row)));
        EXPECT_EQ (row.imageCache[9].key[0], 'c') << "a full chain has no free place";
    }

    TEST_F (ChainTileRow, TileBodiesComeFromTheirCacheUntilWhatTheyShowChanges)
    {
        auto channel = channelWith ({ModuleType::distort, ModuleType::comp, ModuleType::filter});
        show (channel);

        // The address of the pixel data identifies a rendering: the same address after a paint
        // means that the cached image was reused.
        const auto pixels = [this] (int p) { return row.imageCache[(size_t) p].image.getPixelData(); };
        const auto keyOf = [this] (int p) { return row.imageCache[(size_t) p].key; };

        paintToImage (row);
        // A width of 91.4 px is rounded up to whole pixels, so the right edge of the tile is not
        // cut off.
        EXPECT_EQ (row.imageCache[0].image.getWidth(), 92);
        EXPECT_EQ (row.imageCache[0].image.getHeight(), 120);
        EXPECT_TRUE (keyOf (0).contains ("TRIODE WARM")) << keyOf (0);
        EXPECT_TRUE (keyOf (3).startsWith ("e3+")) << keyOf (3);
        // The key holds the scale, the size and the tile's offset within its pixel. Tile 4 starts
        // at 4 * 97.4 = 389.6, hence 0.60.
        EXPECT_TRUE (keyOf (4).contains ("@1.00:91.4x120.0+0.60,0.00"))
            << keyOf (4) << ": 389.6 lies 0.6 into its pixel";
        EXPECT_EQ (row.imageCache[4].image.getWidth(), 93) << "the body and its place in the pixel";

        juce::ImagePixelData* before[10];

        for (int p = 0; p < 10; ++p)
            before[p] = pixels (p);

        // The live meter strip and heat changes within a twelfth leave the bodies alone.
        row.levels[0] = {0.9f, 0.04f};
        row.levels[1] = {0.3f, 0.0f};
        paintToImage (row);

        for (int p = 0; p < 10; ++p)
            EXPECT_EQ (pixels (p), before[p]) << p;

        // A heat step, a hover, a setting and the accent each render only the tiles they touch.
        row.levels[0].heat = 0.5f;
        // Each change is aimed at a different tile: the heat at 0, the hover at 1 and the filter's
        // frequency at 2. The others must keep their images.
        row.hover = 1;
        channel.setProperty ("f1Freq", 250.0f, nullptr);
        // The setting was written directly to the tree, so the row has to be told to read its
        // record again during the paint.
        row.dirty = true;
        paintToImage (row);
        EXPECT_NE (pixels (0), before[0]);
        EXPECT_NE (pixels (1), before[1]);
        EXPECT_NE (pixels (2), before[2]);
        EXPECT_TRUE (keyOf (2).contains ("LP 250")) << keyOf (2);

        for (int p = 3; p < 10; ++p)
            EXPECT_EQ (pixels (p), before[p]) << p;

        const auto lit = pixels (2);
        // Only the palette changes here and dirty is not set, so the body has to be rendered again
        // because of the colour alone.
        palette.ice = palette.enhance;
        paintToImage (row);
        EXPECT_NE (pixels (2), lit) << "the unlit lamp is drawn in the accent";

        // The display scale sizes the images in device pixels.
        paintToImage (row, 2.0f);
        // 91.4 px at scale 2 is 182.8 device pixels, rounded up to 183. Tile 4 has no offset in
        // its key at this scale, so its image is just as wide.
        EXPECT_EQ (row.imageCache[0].image.getWidth(), 183);
        EXPECT_EQ (row.imageCache[0].image.getHeight(), 240);
        EXPECT_TRUE (keyOf (4).endsWith ("@2.00:91.4x120.0")) << keyOf (4);
        EXPECT_EQ (row.imageCache[4].image.getWidth(), 183);

        // A tile narrower than a pixel still gets an image.
        row.setSize (55, 120);
        paintToImage (row);
        EXPECT_EQ (row.imageCache[0].image.getWidth(), 1);
    }

    // Notes the opacity each image is composited at.
    struct ImageOpacityRecorder : juce::LowLevelGraphicsSoftwareRenderer
    {
        using Renderer = juce::LowLevelGraphicsSoftwareRenderer;
        using Renderer::Renderer;

        // The saved values form a stack that mirrors the renderer's own state stack, and drawn
        // gets one entry for each image in drawing order.
        std::vector<float> saved, drawn;
        float opacity = 1.0f;

        // The software renderer takes the opacity of an image from the current fill, so a
        // translucent colour set for a shape also dims an image drawn after it. That is why fills
        // are tracked as well as setOpacity.
        void setFill (const juce::FillType& fill) override
        {
            opacity = fill.getOpacity();
            Renderer::setFill (fill);
        }

        void setOpacity (float newOpacity) override
        {
            opacity = newOpacity;
            Renderer::setOpacity (newOpacity);
        }

        void saveState() override
        {
            saved.push_back (opacity);
            Renderer::saveState();
        }

        void restoreState() override
        {
            // Taking a value off an empty vector is undefined, so a restore without a matching
            // save leaves the noted opacity as it is.
            if (!saved.empty())
            {
                opacity = saved.back();
                saved.pop_back();
            }

            Renderer::restoreState();
        }

        void drawImage (const juce::Image& image, const juce::AffineTransform& transform) override
        {
            drawn.push_back (opacity);
            Renderer::drawImage (image, transform);
        }
    };

    TEST_F (ChainTileRow, CachedBodiesShowAtFullOpacityAfterADimmedMeter)
    {
        auto channel = channelWith ({ModuleType::distort, ModuleType::delay, ModuleType::limiter});
        // The delay sits at position 1, so an opacity left over from its strip would show in a
        // body composited after it.
        channel.setProperty (eng::powerId ("y1"), false, nullptr); // its meter strip is drawn at 0.42
        show (channel);

        juce::Image image (juce::Image::ARGB, 968, 120, true);
        ImageOpacityRecorder recorder (image);
        juce::Graphics g (recorder);
        // Painted directly rather than through paintToImage, because the calls have to go through
        // the recorder.
        row.paint (g);

        ASSERT_EQ (recorder.drawn.size(), 10u) << "one body per position";

        for (size_t p = 0; p < recorder.drawn.size(); ++p)
            EXPECT_FLOAT_EQ (recorder.drawn[p], 1.0f) << p;
    }

    TEST_F (ChainTileRow, LiveLevelsFollowTheModulesAndTheChainOnlyOnTheDestroySide)
    {
        auto channel = channelWith ({ModuleType::clip, ModuleType::filter, ModuleType::distort, ModuleType::eq});
        channel.setProperty ("c1Input", 12.0f, nullptr);   // the sine clips by about 6 dB
        channel.setProperty ("f1Freq", 20000.0f, nullptr); // and passes the filter
        channel.setProperty ("f1Mix", 0.5f, nullptr);
        channel.setProperty (eng::powerId ("d1"), false, nullptr);
        show (channel);

        testing::LiveChain live;
        live.play (channel, false, 0.5f);
        int asked = -1;
        // The row asks for its chain by channel number; the number is noted to prove that the row
        // asks for the right one.
        row.liveChain = [&] (int ch)
        {
            asked = ch;
            return &live.chain;
        };
        row.destroySide = true;
        row.heatDrive = 0.5f;
        row.updateLiveLevels();
        EXPECT_EQ (asked, 20);

        const float chainLevel = ui::chainLevelOf (&live.chain);
        ASSERT_GT (chainLevel, 0.5f) << "the chain plays";

        const auto clip = row.levels[0];
        EXPECT_GT (clip.level, 0.3f) << "the clip's reduction of several dB";
        EXPECT_LT (clip.level, 1.0f);
        // The factors come to 0.6 * 0.8 * 1.6 = 0.768, so a clip level of 0.5 would give a heat of
        // 0.384.
        EXPECT_NEAR (clip.heat, (0.5f * 0.8f + 0.2f) * 0.8f * clip.level * 1.6f, 1.0e-5f);
        // A mix of 0.5 gives 0.325 + 0.35 = 0.675 of the chain's level, so a chain at 0.8 would
        // show the filter at 0.54.
        EXPECT_NEAR (row.levels[1].level, (0.5f * 0.65f + 0.35f) * chainLevel, 1.0e-5f) << "the filter by its mix";
        EXPECT_FLOAT_EQ (row.levels[1].heat, 0.0f) << "a filter carries no heat";
        EXPECT_FLOAT_EQ (row.levels[2].level, 0.0f) << "bypassed";
        EXPECT_FLOAT_EQ (row.levels[2].heat, 0.0f);
        EXPECT_NEAR (row.levels[3].level, chainLevel, 1.0e-5f);

        // A change of less than a 48th is not stored.
        row.levels[3].level += 0.015f;
        const auto held = row.levels[3].level;
        row.updateLiveLevels();
        EXPECT_FLOAT_EQ (row.levels[3].level, held);

        row.destroySide = false;
        row.updateLiveLevels();
        EXPECT_FLOAT_EQ (row.levels[0].heat, 0.0f) << "no heat on the ENHANCE side";

        row.destroySide = true;
        // The side is switched back first, so that the low drive is the only reason left for the
        // heat to stay at 0.
        row.heatDrive = 0.02f;
        row.updateLiveLevels();
        EXPECT_FLOAT_EQ (row.levels[0].heat, 0.0f) << "a drive of 0.02 is no heat";

        // Without a running chain every tile falls to 0.
        row.liveChain = [] (int) -> ChainProcessor* { return nullptr; };
        row.updateLiveLevels();

        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ (row.levels[(size_t) i].level, 0.0f) << i;
    }

} // namespace
} // namespace kolvaray
