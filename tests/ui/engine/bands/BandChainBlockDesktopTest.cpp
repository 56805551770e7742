/*
 * Drives a three-band block with real pointer clicks and moves on a desktop host, and checks the
 * callbacks, the undo steps and the band properties that result. The fixture puts the bands both
 * in the processor's scene and in the block, so a click on the block edits the tree that the
 * processor's undo manager watches. Callbacks append a line of text to one shared list, which the
 * tests compare in order. The host and the pointer refer to the block, so they are built after it
 * and torn down before it.
 */
#include "ui/engine/bands/BandChainBlock.h"

#include "ui/engine/chain/TileRig.h"

#include "engine/model/EngineTree.h"
#include "engine/model/ModuleTypes.h"
#include "ui/ProcessorWidgetRig.h"

#include <optional>
#include <vector>

namespace kolvaray
{
namespace
{
    using testing::DesktopHost;
    using testing::dispatchPendingMessages;
    using testing::Pointer;

    // Three bands in a real processor's SCENE_D, shown as the MULTI page's block row; BAND 1 holds DISTORT
    // and EQ.
    class BandChainBlockDesktop : public testing::ProcessorWidgetTest
    {
    protected:
        ui::Palette palette;
        std::optional<ui::BandChainBlock> block;
        std::optional<DesktopHost> host;
        std::optional<Pointer> pointer;
        // Holds one entry per callback, in call order; an empty list proves that a click opened
        // nothing.
        std::vector<juce::String> calls;

        void SetUp() override
        {
            ProcessorWidgetTest::SetUp();
            auto scene = processor->getScene (0);

            block.emplace (&palette, nullptr);

            for (int b = 0; b < 3; ++b)
            {
                // The slots are 4, 5 and 6 while the block positions are 0, 1 and 2, so a callback
                // that passed the slot instead of the position would fail the tests.
                auto band = b == 0 ? testing::bandWith (40, 200, 4, {ModuleType::distort, ModuleType::eq})
                                   : testing::bandWith (200.0 * b, 200.0 * b + 100, 4 + b, {});
                scene.appendChild (band, nullptr);
                // A ValueTree is a shared handle: the block and the scene now hold the same node,
                // not two copies.
                block->bands.add (band);
            }

            // Messages queued by the edits above run before the history is cleared, so undoSteps()
            // starts from zero in the tests.
            dispatchPendingMessages();
            processor->undoManager.clearUndoHistory();

            block->onOpenBand = [this] (int b) { calls.push_back ("band " + juce::String (b)); };
            block->onOpenSlot = [this] (int b, const juce::String& id)
            { calls.push_back ("slot " + juce::String (b) + " " + id); };
            block->onBandMenu = [this] (int b, juce::Point<float> p)
            { calls.push_back ("menu " + juce::String (b) + " at " + p.roundToInt().toString()); };

            host.emplace (*block, 968, 76);
            pointer.emplace (*block);
        }

        void TearDown() override
        {
            // The reverse of the order in SetUp: the users of the block go first, then the block,
            // then the processor whose scene holds its bands.
            pointer.reset();
            host.reset();
            block.reset();
            ProcessorWidgetTest::TearDown();
        }

        juce::Point<float> tileCentre (int band, int tile) const
        {
            return block->miniTileBounds (band, tile).getCentre();
        }
        juce::Point<float> lampCentre (int band) const { return block->lampBounds (band).getCentre(); }
    };

    TEST_F (BandChainBlockDesktop, TheLampSwitchesTheBandAsOneUndoStepAndOpensNothing)
    {
        auto band = block->bands[1];
        pointer->click (lampCentre (1));
        // The fallback is the opposite of the expected value, so a missing property fails here
        // instead of passing by default.
        EXPECT_FALSE ((bool) band.getProperty (EngineIds::on, true));
        EXPECT_TRUE (calls.empty());
        EXPECT_EQ (undoSteps(), 1);

        // Block 1 starts at x 324.67, so its lamp ends at (342.67, 17.5) and this point is
        // (345.67, 20.5), 3 px outside the lamp both ways.
        pointer->click (block->lampHitArea (1).getBottomRight() - juce::Point<float> (1.0f, 1.0f));
        EXPECT_TRUE ((bool) band.getProperty (EngineIds::on, false)) << "the 18 px target reaches past the lamp";
        EXPECT_EQ (undoSteps(), 2);

        // One undo takes back the second click alone, which leaves the band off as after the
        // first.
        processor->undoManager.undo();
        EXPECT_FALSE ((bool) band.getProperty (EngineIds::on, true));
        EXPECT_TRUE (calls.empty());
    }

    TEST_F (BandChainBlockDesktop, ClicksOpenTheBandOrItsComponent)
    {
        pointer->click (tileCentre (0, 1));
        pointer->click (tileCentre (0, 5)); // an empty position opens the band
        pointer->click (block->headerBounds (2).getCentre());
        pointer->click (tileCentre (1, 0));

        EXPECT_EQ (calls, (std::vector<juce::String>{"slot 0 e1", "band 0", "band 2", "band 1"}));
        EXPECT_EQ (undoSteps(), 0);

        calls.clear();
        // Three blocks across 968 px are 318.67 wide with 6 px between them, so x 321 falls in the
        // first gap, 318.67 to 324.67.
        pointer->click ({321.0f, 40.0f}); // between two blocks
        EXPECT_TRUE (calls.empty());
    }

    TEST_F (BandChainBlockDesktop, ARightClickAnywhereOnABlockAsksForTheBandMenu)
    {
        const auto lamp = lampCentre (0);
        pointer->rightClick (lamp);
        pointer->rightClick (tileCentre (0, 0));
        // Block 2 starts at x 649.33, so this point lies inside it.
        pointer->rightClick ({700.0f, 60.0f});

        EXPECT_EQ (calls, (std::vector<juce::String>{"menu 0 at " + lamp.roundToInt().toString(),
                                                     "menu 0 at " + tileCentre (0, 0).roundToInt().toString(),
                                                     "menu 2 at 700, 60"}));
        EXPECT_TRUE ((bool) block->bands[0].getProperty (EngineIds::on, true)) << "the lamp is left alone";
        EXPECT_EQ (undoSteps(), 0);
    }

    TEST_F (BandChainBlockDesktop, HoverAndTooltipFollowThePointer)
    {
        pointer->move (tileCentre (0, 0));
        EXPECT_EQ (block->hoverBand, 0);
        EXPECT_EQ (block->getTooltip(), "Click: open this band on DISTORT. Right-click: the band menu");

        pointer->move (lampCentre (2));
        EXPECT_EQ (block->hoverBand, 2);
        EXPECT_TRUE (block->getTooltip().startsWith ("Band on / off"));

        pointer->move ({321.0f, 40.0f});
        EXPECT_EQ (block->hoverBand, -1);
        EXPECT_EQ (block->getTooltip(), "");
    }

    TEST_F (BandChainBlockDesktop, CompactBlocksTakeTheSameClicks)
    {
        host.reset();
        pointer.reset();
        auto scene = processor->getScene (0);

        // The first three bands took slots 4 to 6, so bands 3 to 6 get slots 0 to 3 and the rest
        // their own index; all twenty slots are then used once.
        for (int b = 3; b < 20; ++b)
        {
            auto band = testing::bandWith (1000.0 + b, 1000.5 + b, b < 7 ? b - 3 : b, {});
            scene.appendChild (band, nullptr);
            block->bands.add (band);
        }

        // Bands were added behind the block's back, so it has to be told to read its records
        // again.
        block->dirty = true;
        processor->undoManager.clearUndoHistory();
        host.emplace (*block, 968, 64);
        pointer.emplace (*block);
        ASSERT_TRUE (ui::BandChainBlock::gridShape (20, 968.0f).compact);

        pointer->click (tileCentre (0, 0));
        pointer->click (tileCentre (13, 0));
        // The tile click before it opened band 13, while this one on the lamp adds no call and
        // makes the single undo step.
        pointer->click (lampCentre (13));

        EXPECT_EQ (calls, (std::vector<juce::String>{"slot 0 d1", "band 13"}));
        EXPECT_FALSE ((bool) block->bands[13].getProperty (EngineIds::on, true));
        EXPECT_EQ (undoSteps(), 1);
    }

} // namespace
} // namespace kolvaray
