/*
 * Drives the channel editor: its layout, its texts, the choice of which component's card the pane
 * shows, and the header controls. The first fixture works on bare value trees and changes them
 * directly, so it sees how the editor reacts as a listener to edits made elsewhere. Most reactions
 * arrive within the property change, but a card rebuild after a model change waits for the message
 * loop, so those tests dispatch the pending messages first. The second fixture puts the editor on
 * a desktop host with a real processor's scene, and checks clicks and drags together with the undo
 * steps they leave.
 */
#include "ui/engine/channel/ChannelEditor.h"

#include "engine/model/EngineTree.h"
#include "engine/model/ModuleTypes.h"
#include "engine/model/SlotRecords.h"
#include "engine/model/StageFolding.h"
#include "engine/runtime/ChainProcessor.h"
#include "processor/KolvaRayProcessor.h"
#include "ui/UiHarness.h"
#include "ui/cards/eq/EqStage.h"
#include "ui/engine/chain/ChainOps.h"

#include <optional>

namespace kolvaray
{
namespace
{
    // What the tests read of the card a pane shows, whichever card class its kind has.
    struct ShownCard
    {
        // These are copies of the card's members, taken at one moment. The tree is a handle to the
        // same shared data as the card's, so comparing it with a channel tests for the same tree
        // and not just for equal content.
        juce::String prefix;
        juce::ValueTree slotState;
        const ui::Palette* palette = nullptr;
        ui::LiveSource liveSource;
    };

    // The three card classes are tried one by one. A missing body, a body without exactly one
    // child or a child of another class gives no value, so a test sees all of these as no card.
    std::optional<ShownCard> shownCardOf (ui::CardBody* body)
    {
        // A null card needs no check of its own, since dynamic_cast of a null pointer gives null
        // and all three tests below fail.
        auto* card = body != nullptr && body->getNumChildComponents() == 1 ? body->getChildComponent (0) : nullptr;

        if (auto* empty = dynamic_cast<ui::EmptyCard*> (card))
            return ShownCard{empty->prefix, empty->slotState, empty->palette, empty->liveSource};

        if (auto* live = dynamic_cast<ui::LiveCard*> (card))
            return ShownCard{live->prefix, live->slotState, live->palette, live->liveSource};

        if (auto* eq = dynamic_cast<ui::EqStage*> (card))
            return ShownCard{eq->prefix, eq->slotState, eq->palette, eq->liveSource};

        return std::nullopt;
    }

    using testing::DesktopHost;
    using testing::isBlank;
    using testing::paintToImage;
    using testing::Pointer;

    // ---------------------------------------------------------------------------------------------------------
    // Layout and texts

    TEST (ChannelEditorLayout, AtThePageSize)
    {
        // The last two arguments are the widths of SOLO and CHANNEL ON. The header controls are
        // placed from the right: CLOSE ends 16 px from the edge, at 984, then SOLO ends at 872 and
        // CHANNEL ON at 794. All three are centred on y = 33, the middle of the header.
        const auto l = ui::layoutChannelEditor (1000, 466, 70, 110);
        EXPECT_EQ (l.headerHeight, 46);
        EXPECT_EQ (l.title, juce::Rectangle<int> (16, 10, 968, 26));
        EXPECT_EQ (l.subtitle, juce::Rectangle<int> (16, 36, 638, 20));
        EXPECT_EQ (l.close, juce::Rectangle<int> (884, 19, 100, 28));
        EXPECT_EQ (l.solo, juce::Rectangle<int> (802, 20, 70, 26)) << "12 px left of CLOSE";
        EXPECT_EQ (l.channelOn, juce::Rectangle<int> (684, 20, 110, 26)) << "8 px left of SOLO";
        EXPECT_EQ (l.listArea, juce::Rectangle<int> (16, 60, 232, 396));
        // The two knobs share the list area's inner width of 212 px: 103 + 6 + 103. The chain list
        // starts 6 px below them and ends 8 px above the bottom of the area.
        EXPECT_EQ (l.blend, juce::Rectangle<int> (26, 92, 103, 37));
        EXPECT_EQ (l.gain, juce::Rectangle<int> (135, 92, 103, 37));
        EXPECT_EQ (l.chainList, juce::Rectangle<int> (26, 135, 212, 313));
        EXPECT_EQ (l.pane, juce::Rectangle<int> (256, 60, 728, 396));
    }

    // The pane gives way first, then the list. At a width of 400 the pane still has 128 px; at 250
    // it has none and the list has shrunk from 232 to 218.
    TEST (ChannelEditorLayout, ShrinksWithoutNegativeSizes)
    {
        const struct
        {
            int width, height;
            // CLOSE keeps its size of 100 x 28 and is centred on whatever space is left for it. At
            // a width of 100 the space runs from 16 to 84 with its middle at 50, so the button
            // starts at 0. At size zero the middle is 16 and it starts at -34.
            juce::Rectangle<int> close, listArea, pane;
        } cases[] = {
            {400, 120, {284, 19, 100, 28}, {16, 60, 232, 50}, {256, 60, 128, 50}},
            {250, 300, {134, 19, 100, 28}, {16, 60, 218, 230}, {234, 60, 0, 230}},
            {245, 300, {129, 19, 100, 28}, {16, 60, 213, 230}, {229, 60, 0, 230}},
            // no room for the header gap: the body starts under the header at once
            {100, 60, {0, 16, 100, 28}, {16, 50, 68, 0}, {84, 50, 0, 0}},
            {0, 0, {-34, -4, 100, 28}, {16, 10, 0, 0}, {16, 10, 0, 0}},
        };

        for (const auto& c : cases)
        {
            const auto l = ui::layoutChannelEditor (c.width, c.height, 70, 110);
            const auto at = juce::String (c.width) + " x " + juce::String (c.height);
            EXPECT_EQ (l.listArea, c.listArea) << at;
            EXPECT_EQ (l.pane, c.pane) << at;
            EXPECT_EQ (l.close, c.close) << at;

            // CLOSE is left out because its size is fixed, and the list area because the table
            // gives it exactly. The others may shrink to nothing, but a negative size would upset
            // whatever is laid out inside them.
            for (const auto& r : {l.title, l.subtitle, l.solo, l.channelOn, l.blend, l.gain, l.chainList, l.pane})
            {
                EXPECT_GE (r.getWidth(), 0) << at << " " << r.toString();
                EXPECT_GE (r.getHeight(), 0) << at << " " << r.toString();
            }

            // An empty chain list may lie anywhere, but one with any size must stay within its
            // area.
            EXPECT_TRUE (l.chainList.isEmpty() || l.listArea.contains (l.chainList)) << at;
        }

        // The card is inset by 12 px at the sides and bottom and by 32 px at the top, which leaves
        // 728 - 24 = 704 by 396 - 44 = 352. In a pane of 20 x 20 both sizes stop at zero.
        EXPECT_EQ (ui::SelectedPane::cardBounds (728, 396), juce::Rectangle<int> (12, 32, 704, 352));
        EXPECT_EQ (ui::SelectedPane::cardBounds (20, 20), juce::Rectangle<int> (12, 32, 0, 0));
    }

    TEST (ChannelEditorLayout, Texts)
    {
        EXPECT_EQ (ui::channelTitleText ("MASTER CHANNEL"), "Master channel");
        EXPECT_EQ (ui::channelTitleText ("BAND 3"), "Band 3");
        EXPECT_EQ (ui::channelTitleText (""), "");
        EXPECT_EQ (ui::channelSubtitleText (false, 120.0f, 2500.0f), "Full spectrum");
        EXPECT_EQ (ui::channelSubtitleText (true, 120.0f, 2500.0f), "120 - 2.50k Hz");
        EXPECT_EQ (ui::channelSlotsLine ("Full spectrum", 3), "Full spectrum   -   3 of 10 slots used");

        const juce::StringArray ids{"d1", "k1", "e1"};
        // Positions are counted from 1 for the reader. An id that isn't in the chain, or an empty
        // one, gives no caption instead of a position of zero.
        EXPECT_EQ (ui::paneCaptionText (ids, "k1", true), "slot 2 of 3");
        EXPECT_EQ (ui::paneCaptionText (ids, "e1", false), "slot 3 of 3  -  OFF (bypassed in the chain)");
        EXPECT_EQ (ui::paneCaptionText (ids, "r1", true), "");
        EXPECT_EQ (ui::paneCaptionText (ids, "", true), "");

        // A plain TEST has no UiTest fixture behind it, so the GUI is set up by hand before the
        // toggle widths are asked for.
        testing::ensureGui();
        EXPECT_GT (ui::headerToggleWidth ("CHANNEL ON"), ui::headerToggleWidth ("SOLO"));
        EXPECT_GT (ui::headerToggleWidth ("SOLO"), 36);
    }

    // ---------------------------------------------------------------------------------------------------------
    // Opening channels and selecting components, on trees of their own

    // Counts the cards the pane is given: every card built adds a child to it.
    struct CardCounter : juce::ComponentListener
    {
        // The counter registers itself with the pane and must be destroyed before it. As a local
        // in a test body it goes before the fixture's editor, which owns the pane.
        explicit CardCounter (ui::SelectedPane& p) : pane (p) { pane.addComponentListener (this); }
        ~CardCounter() override { pane.removeComponentListener (this); }

        void componentChildrenChanged (juce::Component&) override
        {
            // The pane also reports when a child is taken away. Comparing with the last card seen
            // keeps such calls, and repeated ones for the same card, from counting as a build.
            if (pane.card != nullptr && pane.card != last)
                ++built;

            last = pane.card;
        }

        ui::SelectedPane& pane;
        ui::CardBody* last = nullptr;
        int built = 0;
    };

    class ChannelEditor : public testing::UiTest
    {
    protected:
        // The palette is declared before the editor because the editor keeps a pointer to it, and
        // members are destroyed in reverse order.
        ui::Palette palette;
        juce::ValueTree scene{"SCENE_D"};
        juce::ValueTree master{"MASTER"};
        juce::ValueTree band{"BAND"};
        int askedChannel = -1;
        ChainProcessor* chainGiven = nullptr;
        // The accessor notes which channel it was asked for and returns whatever chainGiven holds
        // at that moment, so a test can swap the chain after the editor is built.
        ui::ChannelEditor editor{&palette, [this] (int channel)
                                 {
                                     askedChannel = channel;
                                     return chainGiven;
                                 }};

        // Both channels are made valid and given a scene as their parent. Writes pass a null undo
        // manager, as these tests look at the editor's reaction and not at the history. The band's
        // engine slot of 3 matches the index that openBand hands to the editor.
        void SetUp() override
        {
            for (auto* channel : {&master, &band})
            {
                initEmptyChannel (*channel);
                scene.appendChild (*channel, nullptr);
            }

            band.setProperty ("lo", 120.0, nullptr);
            band.setProperty ("hi", 2500.0, nullptr);
            band.setProperty ("slot", 3, nullptr);
            editor.setSize (1000, 466);
        }

        ui::SelectedPane& pane() { return editor.getPane(); }

        // Reads the card afresh at each call and keeps the result in the member, which the
        // returned pointer refers to. A later call overwrites it, so a test that needs a value for
        // longer has to copy it.
        const ShownCard* shownCard()
        {
            shown = shownCardOf (pane().card);
            return shown ? &*shown : nullptr;
        }

        std::optional<ShownCard> shown;

        // The order is written before the channel is opened. If the editor already shows this
        // channel, it hears the write first and is then opened on the finished chain.
        void openMaster (const char* order)
        {
            master.setProperty ("order", order, nullptr);
            editor.open (master, 20, "MASTER CHANNEL", false);
        }

        void openBand (const char* order)
        {
            band.setProperty ("order", order, nullptr);
            editor.open (band, 3, "BAND 1", true);
        }
    };

    // Opening a channel without components has to leave every part in a defined state: no slot id,
    // no card, no caption and a general title, and it still has to paint.
    TEST_F (ChannelEditor, AnEmptyMasterShowsTheEmptyChannelTexts)
    {
        openMaster ("");
        EXPECT_EQ (editor.titleText(), "Master channel");
        EXPECT_EQ (editor.slotsLineText(), "Full spectrum   -   0 of 10 slots used");
        EXPECT_FALSE (editor.getSoloToggle().isVisible()) << "the MASTER has no solo";
        EXPECT_TRUE (editor.getChannelOnToggle().isVisible());
        EXPECT_EQ (pane().slotId, "");
        EXPECT_EQ (pane().card, nullptr);
        EXPECT_EQ (pane().caption, "");
        EXPECT_EQ (pane().headerTitle(), "Component");
        EXPECT_EQ (editor.getChannelIndex(), 20);
        EXPECT_FALSE (isBlank (paintToImage (pane())));
        EXPECT_FALSE (isBlank (paintToImage (editor)));
    }

    TEST_F (ChannelEditor, ABandShowsItsRangeAndSoloAndItsFirstComponent)
    {
        openBand ("d1,k1");
        EXPECT_EQ (editor.titleText(), "Band 1");
        EXPECT_EQ (editor.slotsLineText(), "120 - 2.50k Hz   -   2 of 10 slots used");
        EXPECT_TRUE (editor.getSoloToggle().isVisible());
        EXPECT_EQ (editor.getChannelIndex(), 3);
        // Opening a channel selects the first component of its chain without any call to
        // selectSlot.
        EXPECT_EQ (editor.getChainList().selectedId, "d1");
        EXPECT_EQ (editor.getChainList().channel, band);
        EXPECT_TRUE (editor.getChainList().isBand);
        EXPECT_EQ (editor.getBlendKnob().getState(), band);
        EXPECT_EQ (editor.getGainKnob().getState(), band);

        ASSERT_NE (shownCard(), nullptr);
        EXPECT_EQ (shownCard()->prefix, "d1");
        EXPECT_EQ (shownCard()->slotState, band) << "the card was handed the channel";
        EXPECT_EQ (shownCard()->palette, &palette);
        EXPECT_EQ (pane().card->getBounds(), ui::SelectedPane::cardBounds (pane().getWidth(), pane().getHeight()));
        EXPECT_EQ (pane().caption, "slot 1 of 2");
        EXPECT_EQ (pane().headerTitle(), "DISTORT");

        openMaster ("");
        EXPECT_FALSE (editor.getSoloToggle().isVisible());
        EXPECT_EQ (pane().card, nullptr) << "another channel drops the card";
    }

    TEST_F (ChannelEditor, SelectingSwitchesTheCardOnlyWhenTheSlotChanges)
    {
        openMaster ("d1,k1,r1");
        // The counter is attached after d1's card is in place, so it counts what the selections
        // below cause.
        CardCounter counter (pane());

        editor.selectSlot ("k1");
        ASSERT_NE (shownCard(), nullptr);
        EXPECT_EQ (shownCard()->prefix, "k1");
        EXPECT_EQ (pane().caption, "slot 2 of 3");
        EXPECT_EQ (editor.getChainList().selectedId, "k1");
        EXPECT_EQ (counter.built, 1);

        editor.selectSlot ("k1");
        EXPECT_EQ (counter.built, 1) << "the same slot keeps its card";

        // An unknown id clears the selection instead of leaving the previous card up, which would
        // show a component other than the one asked for.
        editor.selectSlot ("u1");
        EXPECT_EQ (pane().card, nullptr) << "a slot not in the chain selects nothing";
        EXPECT_EQ (pane().headerTitle(), "Component");
        EXPECT_EQ (editor.getChainList().selectedId, "");

        editor.selectSlot ("r1");
        EXPECT_EQ (shownCard()->prefix, "r1");
        EXPECT_EQ (pane().caption, "slot 3 of 3");
    }

    // The selection keeps its position, not its neighbour. Removing e1 at index 2 of five selects
    // r1, which has moved to index 2. When e1 was the last of three, index 2 is gone and the new
    // last one, k1, is taken. An emptied chain selects nothing.
    TEST_F (ChannelEditor, RemovingTheSelectedComponentSelectsTheOneNowInItsPlace)
    {
        const struct
        {
            const char* order;
            const char* selected;
            const char* expected;
        } cases[] = {
            {"d1,k1,e1,r1,u1", "e1", "r1"},
            {"d1,k1,e1", "e1", "k1"},
            {"d1", "d1", ""},
            {"d1,k1,e1", "d1", "k1"},
        };

        for (const auto& c : cases)
        {
            openMaster (c.order);
            editor.selectSlot (c.selected);
            // The tree is changed directly and no messages are dispatched afterwards, so the new
            // selection must be in place when the removal returns.
            eng::removeComponent (master, false, c.selected);

            EXPECT_EQ (editor.getChainList().selectedId, c.expected) << c.order;
            EXPECT_EQ (pane().slotId, c.expected) << c.order;

            // Without a component there is no prefix to read; shownCard() would give null here.
            if (juce::String (c.expected).isEmpty())
                EXPECT_EQ (pane().card, nullptr);
            else
                EXPECT_EQ (shownCard()->prefix, c.expected);
        }
    }

    // The selection follows the component's id, not its position, so a move changes the caption
    // but must not replace the card the user may be working in.
    TEST_F (ChannelEditor, MovingTheSelectedComponentKeepsItAndItsCard)
    {
        openMaster ("d1,k1,e1");
        editor.selectSlot ("d1");
        // Holding the pointer lets the test prove that it is the same card object and not a new
        // one with equal content.
        const auto* card = pane().card;

        // Target 3 puts d1 behind the other two, as the order on the next line shows.
        eng::moveComponent (master, false, "d1", 3);
        EXPECT_EQ (master["order"].toString(), "k1,e1,d1");
        EXPECT_EQ (editor.getChainList().selectedId, "d1");
        EXPECT_EQ (pane().card, card);
        EXPECT_EQ (pane().caption, "slot 3 of 3");

        eng::addComponent (master, false, ModuleType::gate);
        EXPECT_EQ (pane().card, card) << "an add elsewhere keeps the selection";
        EXPECT_EQ (pane().caption, "slot 3 of 4");
    }

    // With nothing selected there is no choice to keep, so the first component to arrive is shown.
    // y1 is the id that the added delay gets.
    TEST_F (ChannelEditor, AComponentAddedToAnEmptyChainIsSelected)
    {
        openMaster ("");
        eng::addComponent (master, false, ModuleType::delay);
        EXPECT_EQ (editor.getChainList().selectedId, "y1");
        ASSERT_NE (shownCard(), nullptr);
        EXPECT_EQ (shownCard()->prefix, "y1");
    }

    // The power switch leaves the chain's order alone, so neither the selection nor the card has a
    // reason to change. The caption follows at once, without a turn of the message loop.
    TEST_F (ChannelEditor, SwitchingTheSelectedComponentOffChangesOnlyTheCaption)
    {
        openMaster ("d1,k1");
        editor.selectSlot ("k1");
        const auto* card = pane().card;

        master.setProperty (eng::powerId ("k1"), false, nullptr);
        EXPECT_EQ (pane().caption, "slot 2 of 2  -  OFF (bypassed in the chain)");
        EXPECT_EQ (pane().card, card);

        master.setProperty (eng::powerId ("k1"), true, nullptr);
        EXPECT_EQ (pane().caption, "slot 2 of 2");
    }

    // The model property marks the card as out of date, and the rebuild is put off to the message
    // loop. Rebuilding at once could delete the card while it is still in the middle of the very
    // change it made.
    TEST_F (ChannelEditor, AModelChangeOfTheShownSlotRebuildsItsCardOnTheNextTurn)
    {
        openMaster ("r1,r2");
        CardCounter counter (pane());
        const auto* card = pane().card;

        // Two writes before the loop runs must lead to one rebuild, so a pending rebuild absorbs
        // later requests.
        master.setProperty ("r1Model", 2, nullptr);
        master.setProperty ("r1Model", 1, nullptr);
        EXPECT_EQ (pane().card, card) << "never inside the listener call";
        testing::dispatchPendingMessages();
        EXPECT_EQ (counter.built, 1) << "several changes, one rebuild";
        ASSERT_NE (shownCard(), nullptr);
        EXPECT_EQ (shownCard()->prefix, "r1");
        EXPECT_EQ (editor.getCardId(), "r1");

        // Two properties that must not trigger anything: a model change of r2, which isn't shown,
        // and a property of the shown r1 that isn't its model.
        master.setProperty ("r2Model", 2, nullptr);
        master.setProperty ("r1Drive", 0.3, nullptr);
        testing::dispatchPendingMessages();
        EXPECT_EQ (counter.built, 1) << "a slot not shown, or another property, rebuilds nothing";
    }

    // A pending rebuild belongs to one slot. Here r1's is pending when the selection moves to r2,
    // and r2's own change must still get through: one build for the selection and one for the
    // change make 2.
    TEST_F (ChannelEditor, ARebuildForASlotNoLongerShownGivesWayToTheShownOnesChange)
    {
        openMaster ("r1,r2");
        CardCounter counter (pane());

        master.setProperty ("r1Model", 2, nullptr);
        editor.selectSlot ("r2");
        EXPECT_EQ (counter.built, 1);
        master.setProperty ("r2Model", 2, nullptr);
        testing::dispatchPendingMessages();
        EXPECT_EQ (counter.built, 2) << "the shown slot's own change is rebuilt";
        EXPECT_EQ (shownCard()->prefix, "r2");

        // The other way round: r2's rebuild is pending when r1 is selected. The selection makes
        // build number 3, and when the message arrives r2 is no longer shown, so nothing is added.
        master.setProperty ("r2Model", 0, nullptr);
        editor.selectSlot ("r1");
        testing::dispatchPendingMessages();
        EXPECT_EQ (counter.built, 3) << "only the selection's own build: r2's rebuild was dropped";
        EXPECT_EQ (shownCard()->prefix, "r1");
    }

    // The editor is destroyed between the model change and the message loop. Dispatching must not
    // reach the deleted object; getting to the end without a crash is the whole check.
    TEST_F (ChannelEditor, APendingRebuildOutlivesNoEditor)
    {
        // A second editor is used because this one has to be deleted in the middle of the test,
        // while the fixture's editor is a plain member.
        auto other = std::make_unique<ui::ChannelEditor> (&palette, nullptr);
        master.setProperty ("order", "r1", nullptr);
        other->open (master, 20, "MASTER CHANNEL", false);
        master.setProperty ("r1Model", 2, nullptr);
        other.reset();
        testing::dispatchPendingMessages();
        SUCCEED();
    }

    TEST_F (ChannelEditor, TheCardsSnapshotAsksTheAccessorForTheOpenChannelAtEveryCall)
    {
        openBand ("k1");
        ASSERT_NE (shownCard(), nullptr);
        // Copied out of the card, since later calls to shownCard() overwrite the member it comes
        // from. The same function object is then called before and after a chain exists.
        const auto source = shownCard()->liveSource;
        ASSERT_TRUE (source);

        auto live = source();
        EXPECT_EQ (askedChannel, 3);
        EXPECT_FALSE (live.valid) << "no chain: the neutral snapshot";
        EXPECT_EQ (live.outputDb, -90.0f);

        ChainProcessor chain (3);
        // The chain is prepared and given the band's components before the accessor hands it out;
        // without the sync it would have no module for k1 to find.
        chain.prepare (48000.0, 256);
        syncChain (chain, readChannelRecord (band, true));
        chainGiven = &chain;

        // The same source now answers with live data, which proves that it asks for the chain at
        // each call and does not keep an earlier answer.
        live = source();
        EXPECT_TRUE (live.valid);
        EXPECT_EQ (live.module, chain.getModule (30)) << "the COMP k1 at stage 30";
        EXPECT_NE (live.module, nullptr);

        // The chain is a local and goes at the end of the test, before the fixture's editor does,
        // so the pointer to it is taken back first.
        chainGiven = nullptr;
        ui::ChannelEditor withoutAccessor (&palette, nullptr);
        withoutAccessor.open (band, 3, "BAND 1", true);
        const auto card = shownCardOf (withoutAccessor.getPane().card);
        ASSERT_TRUE (card.has_value());
        EXPECT_FALSE (card->liveSource().valid) << "without an accessor the snapshot still answers";
    }

    // Edges that make no sense still give a readable range: a low edge of 0 is raised to 20 Hz,
    // and a high edge of NaN reads as 20 kHz.
    TEST_F (ChannelEditor, BandEdgesAreReadInTheirRange)
    {
        band.setProperty ("lo", 0.0, nullptr);
        band.setProperty ("hi", std::numeric_limits<double>::quiet_NaN(), nullptr);
        openBand ("d1");
        EXPECT_EQ (editor.slotsLineText(), "20 - 20.0k Hz   -   1 of 10 slots used");
    }

    // An invalid tree is a legal argument. The editor drops the card, counts no slots and still
    // paints.
    TEST_F (ChannelEditor, AMissingChannelShowsAnEmptyEditor)
    {
        openMaster ("d1");
        editor.open ({}, 20, "MASTER CHANNEL", false);
        EXPECT_EQ (pane().card, nullptr);
        EXPECT_EQ (editor.slotsLineText(), "Full spectrum   -   0 of 10 slots used");
        EXPECT_FALSE (isBlank (paintToImage (editor)));
        // Writing to the channel shown before must have no effect. If the editor were still
        // listening to it, this order would select d1 again.
        master.setProperty ("order", "d1,k1", nullptr);
        EXPECT_EQ (editor.getChainList().selectedId, "") << "the old channel is no longer heard";
    }

    TEST_F (ChannelEditor, ItListensOnlyToTheChannelItShows)
    {
        openMaster ("d1,k1");
        openBand ("e1,r1");
        master.setProperty ("order", "u1", nullptr);
        EXPECT_EQ (editor.getChainList().selectedId, "e1");
        EXPECT_EQ (editor.getChainList().channel, band);

        // Replacing the whole order removes e1 from index 0, and r1 is now in that place. It shows
        // that the band is heard, so the silence above is not just a dead listener.
        band.setProperty ("order", "r1", nullptr);
        EXPECT_EQ (editor.getChainList().selectedId, "r1");
    }

    // Opening converts the tree itself in place, so the caller's channel is changed and not a
    // copy. The selection is then made from the converted chain.
    TEST_F (ChannelEditor, AChannelInTheOldFixedStageLayoutIsConvertedOnOpen)
    {
        juce::ValueTree legacy ("MASTER");
        for (const auto& [name, value] : {std::pair<const char*, juce::var>{"slot", 20},
                                          {"order", "eq,gate,distA"},
                                          {"eqOn", true},
                                          {"gtOn", true},
                                          {"dsOn", true}})
            legacy.setProperty (name, value, nullptr);

        scene.appendChild (legacy, nullptr);
        // The expected result is made from a deep copy before the channel is opened, because
        // opening changes the original. Comparing the two shows that the editor uses the ordinary
        // conversion and adds nothing of its own.
        auto converted = legacy.createCopy();
        eng::convertLegacyChannel (converted, false);

        editor.open (legacy, 20, "MASTER CHANNEL", false);
        EXPECT_FALSE (hasLegacyStageFlags (legacy));
        EXPECT_TRUE (legacy.isEquivalentTo (converted));
        const auto ids = eng::chainSlotIds (legacy, false);
        ASSERT_FALSE (ids.isEmpty());
        EXPECT_EQ (editor.getChainList().selectedId, ids[0]);
    }

    // A cached background is kept as long as its key stays the same, so the tests compare keys
    // instead of pixels. Size and scale are part of the editor's key, and the component's title is
    // part of the pane's.
    TEST_F (ChannelEditor, ItsBackgroundsAreRenderedAgainOnlyWhenWhatTheyShowChanged)
    {
        openMaster ("d1,k1");
        paintToImage (editor);
        const auto editorKey = editor.getBackgroundCache().getKey();
        const auto paneKey = pane().getPanelCache().getKey();
        EXPECT_TRUE (editorKey.contains ("1000x466@1.000")) << editorKey;
        EXPECT_TRUE (paneKey.startsWith ("DISTORT lit ")) << paneKey;

        // A parameter of the shown component has no part in either background, so both keys must
        // survive the repaint.
        master.setProperty ("d1Mix", 0.5, nullptr);
        paintToImage (editor);
        EXPECT_EQ (editor.getBackgroundCache().getKey(), editorKey);
        EXPECT_EQ (pane().getPanelCache().getKey(), paneKey);

        editor.selectSlot ("k1");
        // The palette is changed in place and nobody is told. The editor holds a pointer to it, so
        // the new colour has to be picked up at the next paint.
        palette.ice = palette.enhance;
        paintToImage (editor, 2.0f);
        EXPECT_NE (editor.getBackgroundCache().getKey(), editorKey) << "the accent and the scale changed";
        EXPECT_TRUE (editor.getBackgroundCache().getKey().endsWith ("@2.000"));
        EXPECT_TRUE (pane().getPanelCache().getKey().startsWith ("COMP lit ")) << pane().getPanelCache().getKey();

        editor.setSize (900, 400);
        paintToImage (editor, 2.0f);
        EXPECT_TRUE (editor.getBackgroundCache().getKey().contains ("900x400@2.000"));
        // An opaque component must fill all of its area, since JUCE does not paint what lies
        // behind it.
        EXPECT_TRUE (editor.isOpaque()) << "it covers the page beneath";
    }

    TEST_F (ChannelEditor, PaintsAtTwoSizes)
    {
        openBand ("d1,k1,e1,r1,u1");
        master.setProperty ("k1Power", false, nullptr);

        // The small size still leaves the pane 148 px wide, from 256 to 404, and 170 px high, so
        // everything is painted while tightly squeezed.
        for (const auto& size : {juce::Point<int> (1000, 466), juce::Point<int> (420, 240)})
        {
            editor.setSize (size.x, size.y);
            EXPECT_FALSE (isBlank (paintToImage (editor)));
            EXPECT_FALSE (isBlank (paintToImage (editor, 2.0f)));
            EXPECT_FALSE (isBlank (paintToImage (pane())));
        }

        // At size zero there is no picture to judge; painting just has to cope with empty
        // rectangles.
        editor.setSize (0, 0);
        paintToImage (editor);
    }

    // ---------------------------------------------------------------------------------------------------------
    // The header controls and the list through the pointer, on a real processor's channels

    // Counts the repaints a component asks for: JUCE tells a component's cached image of each one.
    struct RepaintCounter : juce::CachedComponentImage
    {
        // Draws nothing, so the component stays blank for as long as the counter is installed as
        // its cached image.
        void paint (juce::Graphics&) override {}
        // Returning true tells JUCE to pass the repaint on to the parents as usual, so counting
        // doesn't hold it back.
        bool invalidateAll() override { return ++repaints > 0; }
        bool invalidate (const juce::Rectangle<int>&) override { return ++repaints > 0; }
        void releaseResources() override {}

        int repaints = 0;
    };

    // The editor is placed on the real processor's scene, with its undo manager. The processor and
    // the palette are declared before the editor, so they outlive it, and the two optionals let
    // SetUp and TearDown choose the order.
    class ChannelEditorDesktop : public testing::UiTest
    {
    protected:
        KolvaRayProcessor processor;
        juce::ValueTree master, band;
        ui::Palette palette;
        std::optional<ui::ChannelEditor> editor;
        std::optional<DesktopHost> host;
        int closes = 0;

        void SetUp() override
        {
            // Messages posted while the processor was built are handled first, so they can't
            // change the scene under the test later.
            testing::dispatchPendingMessages();
            auto scene = processor.getScene (0);
            master = scene.getChildWithName (EngineIds::master);
            band = juce::ValueTree (EngineIds::band);
            initEmptyChannel (band);
            band.setProperty ("lo", 120.0, nullptr);
            band.setProperty ("hi", 2500.0, nullptr);
            band.setProperty ("slot", 0, nullptr);
            scene.appendChild (band, nullptr);
            master.setProperty ("order", "d1,k1,e1", nullptr);
            testing::dispatchPendingMessages();
            // The scene above is test data and not a user's action. With the history cleared,
            // canUndo() tells whether the test itself wrote anything.
            processor.undoManager.clearUndoHistory();

            editor.emplace (&palette, nullptr);
            editor->onClose = [this] { ++closes; };
            host.emplace (*editor, 1000, 466);
        }

        void TearDown() override
        {
            // Open menus and posted messages are dealt with while the editor still exists, since
            // their callbacks may refer to it. The host goes before the editor it was given.
            testing::dismissMenus();
            testing::dispatchPendingMessages();
            host.reset();
            editor.reset();
        }

        juce::Point<float> centreOf (juce::Component& c)
        {
            // The pointer works in the editor's coordinates, while the controls lie in areas of
            // their own, so the centre is converted first.
            return editor->getLocalPoint (&c, c.getLocalBounds().getCentre().toFloat());
        }

        // Runs a gesture and proves that it leaves exactly one undo step: the value changes, one
        // undo brings back the old one, and nothing is left to undo. A void value for before
        // stands for a property that isn't there yet.
        void expectOneUndoStep (juce::ValueTree& channel, const juce::Identifier& id, const juce::var& before,
                                const juce::var& after, const std::function<void()>& gesture)
        {
            // Each call starts from an empty history, so one test can check several gestures in a
            // row.
            processor.undoManager.clearUndoHistory();
            EXPECT_EQ (channel.getProperty (id), before);
            gesture();
            // Whatever the gesture has posted must have run before the result and the history are
            // read.
            testing::dispatchPendingMessages();
            EXPECT_EQ (channel.getProperty (id), after);
            ASSERT_TRUE (processor.undoManager.canUndo());
            processor.undoManager.undo();
            EXPECT_EQ (channel.getProperty (id), before);
            // A property that was missing has to be missing again after the undo. Writing back a
            // default would read the same to the user but leave the tree changed.
            EXPECT_EQ (channel.hasProperty (id), !before.isVoid());
            EXPECT_FALSE (processor.undoManager.canUndo()) << "more than one undo step";
        }
    };

    TEST_F (ChannelEditorDesktop, ChannelOnAndSoloSwitchTheirChannelAsOneUndoStepEach)
    {
        editor->open (band, 0, "BAND 1", true);
        Pointer pointer (*editor);

        // A new channel has neither property. A missing on counts as switched on, so the first
        // click writes false; a missing solo counts as off, so the first click writes true.
        expectOneUndoStep (band, "on", {}, false, [&] { pointer.click (centreOf (editor->getChannelOnToggle())); });
        expectOneUndoStep (band, "solo", {}, true, [&] { pointer.click (centreOf (editor->getSoloToggle())); });
    }

    TEST_F (ChannelEditorDesktop, AnUndoOfTheChannelSwitchesRepaintsThem)
    {
        editor->open (master, 20, "MASTER CHANNEL", false);
        Pointer pointer (*editor);
        pointer.click (centreOf (editor->getChannelOnToggle()));
        ASSERT_EQ (master["on"], juce::var (false));

        // The toggle's value would be right even without a repaint, because it is read on request.
        // The missing redraw would show only on the screen, so the repaint requests themselves are
        // counted.
        auto* counter = new RepaintCounter();
        editor->getChannelOnToggle().setCachedComponentImage (counter); // the toggle owns it
        // Installing the image already asks for a repaint, which must not count as the undo's.
        counter->repaints = 0;

        processor.undoManager.undo();
        EXPECT_TRUE (editor->getChannelOnToggle().getValue());
        EXPECT_GT (counter->repaints, 0) << "the lamp would go on showing the undone state";
        // This deletes the counter, so it must not be used from here on.
        editor->getChannelOnToggle().setCachedComponentImage (nullptr);
    }

    TEST_F (ChannelEditorDesktop, BlendAndGainReturnToTheirDefaultsOnADoubleClick)
    {
        // Both values are moved off their defaults before the history is cleared, so the double
        // click has something to change and its undo something to return to.
        master.setProperty ("mix", 0.5, nullptr);
        master.setProperty ("gain", 6.0, nullptr);
        processor.undoManager.clearUndoHistory();
        editor->open (master, 20, "MASTER CHANNEL", false);
        Pointer pointer (*editor);

        // The double click writes the default as a value; it does not remove the property. Blend
        // returns to 1.0, fully on, and gain to 0.0.
        expectOneUndoStep (master, "mix", 0.5, 1.0, [&] { pointer.doubleClick (centreOf (editor->getBlendKnob())); });
        expectOneUndoStep (master, "gain", 6.0, 0.0, [&] { pointer.doubleClick (centreOf (editor->getGainKnob())); });
        EXPECT_EQ (editor->getBlendKnob().valueText (0.42f), "42%");
    }

    TEST_F (ChannelEditorDesktop, BlendFollowsASidewaysDragAsOneUndoStep)
    {
        editor->open (master, 20, "MASTER CHANNEL", false);
        Pointer pointer (*editor);
        const auto centre = centreOf (editor->getBlendKnob());

        processor.undoManager.clearUndoHistory();
        // A drag to the left lowers the blend from its default of 1. It is made of several mouse
        // events, all of which must end up in one undo step.
        pointer.drag (centre, centre.translated (-40.0f, 0.0f));
        testing::dispatchPendingMessages();
        const auto mix = (double) master["mix"];
        // Only the direction and the range are checked, so the distance a drag needs for a given
        // change stays open.
        EXPECT_LT (mix, 1.0);
        EXPECT_GE (mix, 0.0);
        ASSERT_TRUE (processor.undoManager.canUndo());
        processor.undoManager.undo();
        // The property didn't exist before the drag, so the undo has to remove it again.
        EXPECT_FALSE (master.hasProperty ("mix"));
        EXPECT_FALSE (processor.undoManager.canUndo());
    }

    TEST_F (ChannelEditorDesktop, CloseCallsItsCallback)
    {
        editor->open (master, 20, "MASTER CHANNEL", false);
        Pointer pointer (*editor);
        EXPECT_TRUE (editor->getCloseButton().lit);
        // The editor does not close itself. It reports the click through onClose, once, and the
        // owner decides what happens next.
        pointer.click (centreOf (editor->getCloseButton()));
        EXPECT_EQ (closes, 1);
    }

    TEST_F (ChannelEditorDesktop, AClickInTheListShowsThatComponentsCardArea)
    {
        editor->open (master, 20, "MASTER CHANNEL", false);
        Pointer pointer (*editor);
        auto& list = editor->getChainList();
        // The row height comes from the list's own geometry, so the clicks keep hitting the rows
        // if it changes. Row 2 is clicked at 2.5 steps less 2 px.
        const auto step = list.geometry().rowStep;
        const auto rowCentre = [&] (int row)
        { return editor->getLocalPoint (&list, juce::Point<float> (100.0f, step * (float) row + step / 2.0f - 2.0f)); };

        // Whichever card class the kind has: a live card or the empty one.
        const auto cardPrefix = [&]
        {
            const auto card = shownCardOf (editor->getPane().card);
            // The fallback text can't be mistaken for a slot id, so a missing card fails the
            // comparison with a clear message.
            return card ? card->prefix : juce::String ("(none)");
        };

        EXPECT_EQ (cardPrefix(), "d1");
        pointer.click (rowCentre (2));
        EXPECT_EQ (cardPrefix(), "e1");
        EXPECT_EQ (editor->getPane().slotId, "e1");
        EXPECT_EQ (editor->getPane().caption, "slot 3 of 3");
        pointer.click (rowCentre (1));
        EXPECT_EQ (cardPrefix(), "k1");
        EXPECT_FALSE (processor.undoManager.canUndo()) << "selecting writes nothing";

        // The list's own add selects the new component.
        pointer.click (rowCentre (3));
        // Row 3 lies below the three components, and a click there opens the menu of kinds.
        ASSERT_TRUE (testing::pickMenuItem ("GATE"));
        testing::dispatchPendingMessages();
        EXPECT_EQ (cardPrefix(), "g1");
        EXPECT_EQ (editor->getPane().caption, "slot 4 of 4");

        // The undo removes g1 while it is selected at index 3. The chain now ends at index 2, so
        // the selection falls back to e1, just as after a removal by hand.
        processor.undoManager.undo();
        EXPECT_EQ (master["order"].toString(), "d1,k1,e1");
        EXPECT_EQ (cardPrefix(), "e1") << "undo took the component out again: the one now last is shown";
    }
} // namespace
} // namespace kolvaray
