/*
 * Drives a chain tile row with pointer and menu input on a desktop host, and checks what reaches
 * the channel tree, the undo history and the open callback. The fixture fills the chain first,
 * then builds the row, the host and the pointer, and takes those three down in reverse because the
 * host and the pointer are both built on the row. Points come from the row's own bounds, so the
 * input follows the layout. Menu answers arrive asynchronously, so tests dispatch pending messages
 * after a pick and before they read the order. Tests that look at the row's record call
 * refreshRecord first.
 */
#include "ui/engine/chain/ChainTileRow.h"

#include "engine/model/EngineTree.h"
#include "engine/model/ModuleTypes.h"
#include "ui/ProcessorWidgetRig.h"
#include "ui/engine/chain/ChainOps.h"

#include <optional>

namespace kolvaray
{
namespace
{
    using testing::DesktopHost;
    using testing::dispatchPendingMessages;
    using testing::Pointer;
    using M = juce::ModifierKeys;

    // The MASTER row on the SINGLE page's size over a real processor's SCENE_D MASTER, so that every edit
    // meets the processor's own undo session. The chain starts as DISTORT, EQ, COMP, REVERB.
    class ChainTileRowDesktop : public testing::ProcessorWidgetTest
    {
    protected:
        // Declared before the row, which holds a pointer to it, so that the palette is destroyed
        // after the row.
        ui::Palette palette;
        // Optional, so that SetUp can build these three in order and a test can destroy the row
        // and build another in mid-test.
        std::optional<ui::ChainTileRow> row;
        std::optional<DesktopHost> host;
        std::optional<Pointer> pointer;
        juce::ValueTree channel;
        // Collects the ids passed to onOpen in call order; a test that expects no opening checks
        // that this is empty.
        juce::StringArray opened;

        void SetUp() override
        {
            ProcessorWidgetTest::SetUp();
            channel = processor->getScene (0).getChildWithName (EngineIds::master);
            ASSERT_TRUE (channel.isValid());
            // The null undo manager keeps this write out of the undo history.
            channel.setProperty (EngineIds::order, "", nullptr);

            for (const int kind : {ModuleType::distort, ModuleType::eq, ModuleType::comp, ModuleType::reverb})
                eng::addComponent (channel, false, kind);

            // Pending messages run before the history is cleared, so that anything they record is
            // dropped with the four additions. The tests then count their own undo steps from 0.
            dispatchPendingMessages();
            processor->undoManager.clearUndoHistory();

            row.emplace (&palette, nullptr);
            // A ValueTree is a shared handle: the row and the fixture's channel refer to the same
            // data, so edits made by either are seen through both.
            row->channel = channel;
            row->onOpen = [this] (const juce::String& id) { opened.add (id); };
            host.emplace (*row, 968, 120);
            pointer.emplace (*row);
        }

        void TearDown() override
        {
            // An open menu goes first, while the row that opened it still exists. The resets are
            // harmless on empty optionals, which matters when a failed assertion ends SetUp early.
            testing::dismissMenus();
            dispatchPendingMessages();
            pointer.reset();
            host.reset();
            row.reset();
            ProcessorWidgetTest::TearDown();
        }

        // Read from the tree, not from the row's record, so it shows an edit even before the row
        // has refreshed.
        juce::String order() const { return eng::chainSlotIds (channel, false).joinIntoString (","); }
        juce::Point<float> centreOf (int position) const { return row->tileBounds (position).getCentre(); }
        juce::Point<float> lampOf (int position) const { return row->lampHitArea (position).getCentre(); }

        // Undo changes the tree behind the row, so the row is marked dirty to make its next
        // refresh read the restored chain.
        void undo()
        {
            processor->undoManager.undo();
            row->dirty = true;
        }
    };

    TEST_F (ChainTileRowDesktop, DraggingATileOpensAGapAndMovesItThereAsOneUndoStep)
    {
        // The drag is split into down, move and up so that the state between them can be checked:
        // the gap is only a view of dragX, and the tree is written on release.
        pointer->down (centreOf (1));
        pointer->dragTo (centreOf (3), 6);
        EXPECT_TRUE (row->dragging);
        EXPECT_EQ (row->pressedIndex, 1);
        EXPECT_EQ (row->dropPositionAt (row->dragX), 3) << "the gap opens on the fourth position";
        EXPECT_FALSE (testing::isBlank (testing::paintToImage (*row)));
        EXPECT_EQ (order(), "d1,e1,k1,r1") << "nothing moves before the release";

        pointer->up();
        EXPECT_FALSE (row->dragging);
        // The drop position counts places in the finished chain: taking e1 out leaves d1,k1,r1,
        // and putting it in at 3 gives d1,k1,r1,e1.
        EXPECT_EQ (order(), "d1,k1,r1,e1") << "the second tile became the last";
        EXPECT_TRUE (opened.isEmpty()) << "a drag does not open the component";
        EXPECT_EQ (undoSteps(), 1);

        undo();
        EXPECT_EQ (order(), "d1,e1,k1,r1");
    }

    TEST_F (ChainTileRowDesktop, DropsOnTheirOwnPlaceOrBeyondTheLastStayInTheChain)
    {
        // 20 px is well past the click threshold, so this is a real drag, but it ends inside the
        // same 91.4 px tile. It must neither open the component nor leave an empty undo step.
        pointer->drag (centreOf (1), centreOf (1) + juce::Point<float> (20.0f, 0.0f));
        EXPECT_EQ (order(), "d1,e1,k1,r1") << "released on its own position";
        EXPECT_EQ (undoSteps(), 0);
        EXPECT_TRUE (opened.isEmpty());

        // Position 8 is a free place in a chain of four, so the drop is held to the last position,
        // 3.
        pointer->drag (centreOf (0), centreOf (8));
        EXPECT_EQ (order(), "e1,k1,r1,d1") << "beyond the last tile: the last position";

        // The previous drag left d1 last, so moving position 3 to the front restores the starting
        // order. The two drags that changed something make two undo steps.
        pointer->drag (centreOf (3), centreOf (0));
        EXPECT_EQ (order(), "d1,e1,k1,r1") << "dragged to the front";
        EXPECT_EQ (undoSteps(), 2);
    }

    TEST_F (ChainTileRowDesktop, AClickOrAPressMovingUnderFivePixelsOpensTheComponent)
    {
        pointer->click (centreOf (2));
        EXPECT_EQ (opened, juce::StringArray ("k1"));

        pointer->down (centreOf (0));
        // A move of 3 by 2 px covers about 3.6 px, under the threshold of five, so the press still
        // counts as a click.
        pointer->dragTo (centreOf (0) + juce::Point<float> (3.0f, 2.0f));
        EXPECT_FALSE (row->dragging);
        pointer->up();
        EXPECT_EQ (opened, juce::StringArray ("k1", "d1"));
        EXPECT_EQ (order(), "d1,e1,k1,r1");
        EXPECT_EQ (undoSteps(), 0);

        // A click on a free place brings up the add menu, which has to be dismissed before the
        // test goes on.
        pointer->click (centreOf (7));
        testing::dismissMenus();
        EXPECT_EQ (opened.size(), 2) << "a free place does not open anything";
    }

    TEST_F (ChainTileRowDesktop, TheLampBypassesAsOneUndoStepAndNeverOpens)
    {
        pointer->click (lampOf (1));
        EXPECT_FALSE (row->isSlotOn ("e1"));
        // The default of true makes a missing power property read as on, so this passes only if
        // the click really stored false.
        EXPECT_FALSE ((bool) channel.getProperty (eng::powerId ("e1"), true));
        EXPECT_TRUE (opened.isEmpty());
        EXPECT_EQ (undoSteps(), 1);

        row->refreshRecord();
        EXPECT_TRUE (row->record.slots[1].bypassed) << "the row read its chain again";

        // The lamp is 10 px wide in the middle of its 20 px target, which leaves a 5 px margin on
        // each side. A point 1 px in from the corner is therefore on the target but off the drawn
        // lamp.
        pointer->click (row->lampHitArea (1).getTopLeft() + juce::Point<float> (1.0f, 1.0f));
        EXPECT_TRUE (row->isSlotOn ("e1")) << "the 20 px target reaches past the lamp";
        EXPECT_EQ (undoSteps(), 2);

        // Two clicks made two steps, so one undo takes back only the second and leaves the slot
        // bypassed.
        undo();
        EXPECT_FALSE (row->isSlotOn ("e1"));
        EXPECT_TRUE (opened.isEmpty());
    }

    TEST_F (ChainTileRowDesktop, RightClickOffersTheChainCommands)
    {
        pointer->rightClick (centreOf (2));
        const auto entries = testing::shownMenuEntries();
        juce::StringArray texts;

        for (const auto& entry : entries)
        {
            texts.add (entry.text);
            EXPECT_TRUE (entry.enabled) << entry.text;
            EXPECT_FALSE (entry.ticked) << entry.text;
        }

        EXPECT_EQ (texts.joinIntoString ("|"),
                   "Remove component|Move to start|Move to end|Reset component|Turn off (bypass)");
        EXPECT_FALSE (row->pressedId.isNotEmpty()) << "a right click never arms a drag";

        ASSERT_TRUE (testing::pickMenuItem ("Move to start"));
        dispatchPendingMessages();
        EXPECT_EQ (order(), "k1,d1,e1,r1");
        EXPECT_EQ (undoSteps(), 1);
        EXPECT_TRUE (opened.isEmpty());

        // A right click on the lamp is the menu too, and item 5 follows the slot's power.
        pointer->click (lampOf (3));
        pointer->rightClick (lampOf (3));
        ASSERT_EQ (testing::shownMenuEntries().size(), 5u);
        EXPECT_EQ (testing::shownMenuEntries()[4].text, "Turn on");
        ASSERT_TRUE (testing::pickMenuItem ("Turn on"));
        dispatchPendingMessages();
        EXPECT_TRUE (row->isSlotOn ("r1"));

        // Position 0 holds k1 since the move to the start, so k1 is the component removed here and
        // brought back by the undo.
        pointer->rightClick (centreOf (0));
        ASSERT_TRUE (testing::pickMenuItem ("Remove component"));
        dispatchPendingMessages();
        EXPECT_EQ (order(), "d1,e1,r1");

        undo();
        EXPECT_EQ (order(), "k1,d1,e1,r1");
    }

    TEST_F (ChainTileRowDesktop, TheAddTileAndEveryFreePlaceOpenTheAddMenu)
    {
        // With four components, position 4 is the add tile and 9 is the last free place; both lead
        // to the same menu.
        for (const int position : {4, 9})
        {
            pointer->click (centreOf (position));
            ASSERT_NE (testing::shownMenu(), nullptr) << position;
            EXPECT_EQ (testing::shownMenuEntries().front().text, "DRIVE") << "the add menu's first section";
            testing::dismissMenus();
            dispatchPendingMessages();
        }

        EXPECT_EQ (undoSteps(), 0) << "dismissing adds nothing";
        EXPECT_EQ (order(), "d1,e1,k1,r1");

        pointer->click (centreOf (4));
        ASSERT_TRUE (testing::pickMenuItem ("DISTORT"));
        dispatchPendingMessages();
        // The id d1 is taken, so the second distort becomes d2, and it joins at the end of the
        // chain.
        EXPECT_EQ (order(), "d1,e1,k1,r1,d2");
        EXPECT_EQ (opened, juce::StringArray ("d2")) << "the new component opens";
        EXPECT_EQ (undoSteps(), 1);
        row->refreshRecord();
        EXPECT_EQ (row->record.slotCount, 5) << "the row reads its chain again";

        undo();
        EXPECT_EQ (order(), "d1,e1,k1,r1");
    }

    TEST_F (ChainTileRowDesktop, AFullChainHasNoAddTileAndAMenuClosesWithTheRow)
    {
        pointer->click (centreOf (6));
        ASSERT_NE (testing::shownMenu(), nullptr);
        // The menu is left open on purpose while its row is destroyed: it draws with the row's
        // look and must not outlive it.
        pointer.reset();
        host.reset();
        row.reset();
        dispatchPendingMessages();
        EXPECT_EQ (testing::shownMenu(), nullptr) << "the row closed the menu that paints with its look";
        EXPECT_EQ (undoSteps(), 0);

        // Six more on top of the four from SetUp bring the chain to its limit of ten.
        for (int i = 0; i < 6; ++i)
            eng::addComponent (channel, false, ModuleType::utility);

        row.emplace (&palette, nullptr);
        row->channel = channel;
        host.emplace (*row, 968, 120);
        pointer.emplace (*row);
        // The six additions went through the processor's undo session, so they are cleared to let
        // the final count show only what the right click did.
        processor->undoManager.clearUndoHistory();
        row->refreshRecord();

        for (int p = 0; p < 10; ++p)
            EXPECT_EQ (row->tooltipAt (p, centreOf (p)).substring (0, 6), "Click:") << p;

        pointer->rightClick (centreOf (9));
        EXPECT_EQ (testing::shownMenuEntries().size(), 5u) << "the tenth place is a component";
        testing::dismissMenus();
        dispatchPendingMessages();
        EXPECT_EQ (undoSteps(), 0);
    }

    TEST_F (ChainTileRowDesktop, HoverAndTooltipFollowThePointer)
    {
        pointer->move (centreOf (1));
        EXPECT_EQ (row->hover, 1);
        EXPECT_TRUE (row->getTooltip().startsWith ("Click: open it."));

        pointer->move (lampOf (1));
        EXPECT_EQ (row->getTooltip(), "On / off: bypass this component (its settings and place are kept)");

        // Position 5 is free: it has a tooltip but no hover index, since hover is set here only
        // over components.
        pointer->move (centreOf (5));
        EXPECT_EQ (row->hover, -1);
        EXPECT_EQ (row->getTooltip(), "Add a component (up to 10 per channel)");

        pointer->move (centreOf (2));
        EXPECT_EQ (row->hover, 2);
        pointer->move ({(float) row->getWidth() + 20.0f, 60.0f});
        EXPECT_EQ (row->hover, -1) << "leaving the row";
    }

} // namespace
} // namespace kolvaray
