/*
 * Drives a real EngineView over a real processor and compares its layout, names, menus, bindings
 * and colours with expected values. Most tests write a property or a band into the engine's
 * ValueTree and read the page straight after, because tree listeners run inside the write; clicks
 * and restored states first need the message queue dispatched. Time passes only through the rig's
 * clockMs, so hold times are exact to the millisecond. Tests that count undo steps clear the
 * history after their setup, so that the count covers just the action under test. Bands are
 * addressed in two ways, by position in frequency order and by fixed slot, and several tests
 * choose slots that differ from positions to keep the two apart.
 */
#include "EngineViewRig.h"

#include "engine/model/ModuleTypes.h"
#include "engine/runtime/ChainProcessor.h"
#include "ui/engine/bands/BandStrip.h"

#include <limits>

namespace kolvaray
{
namespace
{
    using testing::dispatchPendingMessages;
    using R = juce::Rectangle<int>;

    class EnginePage : public testing::EngineViewTest
    {
    };

    // Searches the component tree under box for a button with exactly this caption and returns
    // null when there is none, so callers check the result before clicking. The lambda may hold
    // text by reference because it is used only during the search.
    juce::Button* buttonOf (juce::Component& box, const juce::String& text)
    {
        return dynamic_cast<juce::Button*> (testing::findComponent (box,
                                                                    [&text] (juce::Component& c)
                                                                    {
                                                                        // The search offers components of other types too,
                                                                        // so the cast has to be tested before the caption is
                                                                        // read.
                                                                        auto* button = dynamic_cast<juce::Button*> (&c);
                                                                        return button != nullptr &&
                                                                               button->getButtonText() == text;
                                                                    }));
    }

    TEST_F (EnginePage, TheTopBarAndTheOverlaysAtThePageSize)
    {
        // The numbers belong to a page of 1000 by 520. The editor and the dial panel share one
        // rectangle that starts right under the bar: 54 + 466 = 520.
        EXPECT_EQ (page->topBar, R (0, 0, 1000, 54));
        EXPECT_EQ (page->getMiniEye().getBounds(), R (16, 6, 100, 42));
        EXPECT_EQ (page->getBandModeSwitch().getBounds(), R (126, 14, 120, 26));
        EXPECT_EQ (page->getSceneSwitch().getBounds(), R (834, 2, 150, 23));
        EXPECT_EQ (page->getEyeMapButton().getBounds(), R (834, 29, 150, 23));
        EXPECT_EQ (page->getCharacterAmount().getBounds(), R (714, 2, 112, 23));
        EXPECT_EQ (page->getGritAmount().getBounds(), R (714, 29, 112, 23));
        EXPECT_EQ (page->getChannelEditor().getBounds(), R (0, 54, 1000, 466));
        EXPECT_EQ (page->getDialPanel().getBounds(), R (0, 54, 1000, 466));
        EXPECT_EQ (page->spectrumCaption, R (16, 56, 968, 22));

        // A narrow page shrinks the top bar's columns instead of overlapping them.
        page->setSize (300, 520);
        EXPECT_GE (page->getCharacterAmount().getX(), page->getBandModeSwitch().getRight());
        EXPECT_GE (page->spectrumArea.getWidth(), 0);
    }

    // One row of the layout table: the mode and band count that go in, and the rectangles that
    // must come out. Empty rectangles stand for the band sections, which have no area in SINGLE.
    struct SectionsCase
    {
        bool multi;
        int bands;
        R spectrum, bandsHeader, bandBlock, masterHeader, masterRow;
    };

    // Joins the rig with the parameter interface, so GetParam() is available while SetUp still
    // builds a new processor and page for each row of the table.
    class EnginePageSections : public testing::EngineViewTest, public ::testing::WithParamInterface<SectionsCase>
    {
    };

    TEST_P (EnginePageSections, SpectrumAndChainsShareTheHeightByModeAndBandCount)
    {
        const auto& c = GetParam();

        // Each band starts where the one before it ends, a factor of 1.35 higher. Twenty of them
        // reach from 30 Hz to about 12.1 kHz (30 * 1.35^20), so even the largest row has distinct,
        // ordered edges.
        for (int b = 0; b < c.bands; ++b)
            addBandTree (30.0 * std::pow (1.35, b), 30.0 * std::pow (1.35, b + 1), b);

        // The mode is written after the bands, so the layout checked here comes from the switch
        // itself with the bands already in the tree.
        setMulti (c.multi);

        EXPECT_EQ (page->spectrumArea, c.spectrum);
        EXPECT_EQ (page->bandsHeader, c.bandsHeader);
        EXPECT_EQ (page->getBandBlock().getBounds(), c.bandBlock);
        EXPECT_EQ (page->masterHeader, c.masterHeader);
        EXPECT_EQ (page->getMasterRow().getBounds(), c.masterRow);
        EXPECT_EQ (page->getBandBlock().isVisible(), c.multi);
        // In SINGLE the block holds no bands even when the scene has some, as the row with three
        // bands and multi off checks.
        EXPECT_EQ (page->getBandBlock().bands.size(), c.multi ? c.bands : 0);
        // The whole chains area is derived from its parts instead of being listed. A union with an
        // empty rectangle leaves the other one unchanged, so SINGLE gives just header and row: y
        // 366 to 510. With three bands in MULTI it runs from the bands header at 310 to 510.
        EXPECT_EQ (
            page->chainsArea,
            c.masterHeader.getUnion (c.masterRow).getUnion (c.multi ? c.bandBlock.getUnion (c.bandsHeader) : R()));
    }

    // The rows stack without overlap and all end at 510. With three bands: the spectrum ends at 78
    // + 226 = 304, a gap of 6 leads to the header at 310, the block runs from 334 to 410, the
    // master header to 434 and the master row to 510. The master part stays put across the MULTI
    // rows; only the space above 410 is shared out anew. With twenty bands the gap shrinks to 4
    // and the header to 20.
    INSTANTIATE_TEST_SUITE_P (
        Table, EnginePageSections,
        ::testing::Values (SectionsCase{false, 0, {16, 78, 968, 282}, {}, {}, {16, 366, 968, 24}, {16, 390, 968, 120}},
                           SectionsCase{false, 3, {16, 78, 968, 282}, {}, {}, {16, 366, 968, 24}, {16, 390, 968, 120}},
                           SectionsCase{true,
                                        0,
                                        {16, 78, 968, 262},
                                        {16, 346, 968, 24},
                                        {16, 370, 968, 40},
                                        {16, 410, 968, 24},
                                        {16, 434, 968, 76}},
                           SectionsCase{true,
                                        3,
                                        {16, 78, 968, 226},
                                        {16, 310, 968, 24},
                                        {16, 334, 968, 76},
                                        {16, 410, 968, 24},
                                        {16, 434, 968, 76}},
                           SectionsCase{true,
                                        20,
                                        {16, 78, 968, 244},
                                        {16, 326, 968, 20},
                                        {16, 346, 968, 64},
                                        {16, 410, 968, 24},
                                        {16, 434, 968, 76}}));

    TEST_F (EnginePage, AddingABandInMultiLaysTheChainsOutAgain)
    {
        setMulti (true);
        EXPECT_EQ (page->laidOutBandCount, 0);
        addBandTree (100, 1000, 0);
        // No message is dispatched between adding the band and this check, so the page must lay
        // itself out from within the tree's callback. The heights are those of the three-band row
        // in the table above: 76 for the block and 226 for the spectrum.
        EXPECT_EQ (page->laidOutBandCount, 1);
        EXPECT_EQ (page->getBandBlock().getHeight(), 76);
        EXPECT_EQ (page->spectrumArea.getHeight(), 226);
    }

    TEST_F (EnginePage, ChainsAreFoundBeforeTheAudioThreadHasPickedAnEngine)
    {
        // None of these values names a running engine: one lies below the range and two beyond it.
        // The lookup must then fall back to the oversampling index from the settings instead of
        // returning null.
        for (const int unset : {-1, 4, 99})
        {
            processor->activeOversamplingIndex.store (unset);
            auto* master = page->chainAt (kMasterChannelSlot);
            ASSERT_NE (master, nullptr) << "index " << unset;
            EXPECT_EQ (master, processor->liveChain (processor->getOversamplingIndex(), 0, kMasterChannelSlot));
            EXPECT_EQ (master->getChainIndex(), kMasterChannelSlot);
        }

        // With a valid index stored, the remaining checks concern the channel number alone: 99 is
        // pulled down to the master slot and -3 up to slot 0.
        processor->activeOversamplingIndex.store (processor->getOversamplingIndex());
        EXPECT_EQ (page->chainAt (99), page->chainAt (kMasterChannelSlot)) << "channels are clamped";
        EXPECT_EQ (page->chainAt (-3), page->chainAt (0));
        // The same channel number asked for with 1 and with 0 must give two separate chains,
        // otherwise both scenes would show one chain's state.
        EXPECT_NE (kolvaray::EngineView::chainProcessorFor (*processor, 1, 20),
                   kolvaray::EngineView::chainProcessorFor (*processor, 0, 20));
        // The processor's own accessor does not fall back: an index outside its range gives null.
        // The fallback checked above therefore belongs to the page's lookup.
        EXPECT_EQ (processor->liveChain (4, 0, 20), nullptr);
        EXPECT_EQ (processor->liveChain (-1, 0, 20), nullptr);

        // The editor's children get the same accessor: the MASTER row reads the live MASTER chain.
        processor->activeOversamplingIndex.store (-1);
        EXPECT_EQ (page->getMasterRow().liveChain (kMasterChannelSlot), page->chainAt (kMasterChannelSlot));
    }

    TEST_F (EnginePage, ChannelNamesFollowTheBandsFrequencyOrderNotTheirSlots)
    {
        // The higher band gets the lower slot on purpose. A name taken from the slot or from the
        // order of insertion would then come out the wrong way round.
        addBandTree (2000, 4000, 0);
        addBandTree (100, 200, 7);
        EXPECT_EQ (page->channelName (20), "MASTER");
        EXPECT_EQ (page->channelName (7), "BAND 1");
        EXPECT_EQ (page->channelName (0), "BAND 2");
        // A slot that holds no band has no place in the frequency order, so its name is built from
        // the slot number.
        EXPECT_EQ (page->channelName (3), "SLOT 3");

        // Position 0 is the band in slot 7. Moving its lower edge from 100 to 5000 puts it behind
        // the band at 2000, although its upper edge still reads 200: the order goes by the lower
        // edge.
        page->sortedBands()[0].setProperty (EngineIds::lo, 5000.0, nullptr);
        EXPECT_EQ (page->channelName (7), "BAND 2") << "BAND 1 is always the lowest";
    }

    TEST_F (EnginePage, AddedBandsTakeTheFirstFreeSlotAsOneUndoStepUpToTwenty)
    {
        clearHistory();
        // The edges are passed in reverse, as a drag from right to left would give them; the band
        // must store them sorted.
        page->addBand (800.0f, 200.0f);
        ASSERT_EQ (page->sortedBands().size(), 1);
        EXPECT_EQ (bandLoOf (0), 200.0f);
        EXPECT_EQ (bandHiOf (0), 800.0f);
        EXPECT_TRUE (page->sortedBands()[0].hasProperty (EngineIds::v9)) << "stamped as an empty channel";
        EXPECT_EQ (undoSteps(), 1);
        // A single undo must take away the band together with its edges, slot and channel
        // defaults, which shows that they were all written in one transaction.
        processor->undoManager.undo();
        EXPECT_TRUE (page->sortedBands().isEmpty());

        // The undo above left the scene empty, so these bands take slots 0 to 19 in ascending
        // frequency. Position and slot therefore agree, which the next step relies on. The top
        // edge is 20 * 1.4^20, about 16.7 kHz.
        for (int b = 0; b < eng::maxBands; ++b)
        {
            processor->undoManager.beginNewTransaction();
            page->addBand (20.0f * (float) std::pow (1.4, b), 20.0f * (float) std::pow (1.4, b + 1));
        }

        ASSERT_EQ (page->sortedBands().size(), 20);
        // Position 3 is also slot 3 here, so removing it leaves exactly one hole. The next band
        // must fill that hole, after which the search for a slot returns -1.
        page->sortedBands()[3].getParent().removeChild (page->sortedBands()[3], nullptr);
        const int freed = 3;
        EXPECT_EQ (page->findFreeBandSlot(), freed);
        page->addBand (15000, 19000);
        EXPECT_EQ (page->findFreeBandSlot(), -1);

        // Cleared first, so that the text checked below can only come from the refused band.
        page->flashText = {};
        page->addBand (19000, 19900);
        EXPECT_EQ (page->sortedBands().size(), 20) << "the 21st band is refused";
        EXPECT_EQ (page->flashText, "20-BAND CEILING REACHED");
        // The clock stands still during the call, so the end of the message is exact: 100000 +
        // 2200 = 102200.
        EXPECT_EQ (page->flashUntil, clockMs + 2200);
    }

    TEST_F (EnginePage, DeletingABandAsksOnlyWhenItHoldsComponents)
    {
        auto empty = addBandTree (100, 200, 0);
        clearHistory();
        page->requestDeleteBand (empty);
        EXPECT_FALSE (empty.getParent().isValid()) << "removed at once";
        EXPECT_EQ (page->getDeleteBox(), nullptr);
        EXPECT_EQ (undoSteps(), 1);

        // The rows cover singular and plural wording and both answers. Cancel comes last and is
        // the one case in which the band must survive.
        const struct
        {
            int components;
            const char* ending;
            int button; // 1 Delete, 2 Cancel
            bool removed;
        } cases[] = {{1, " component?", 1, true}, {2, " components?", 1, true}, {2, " components?", 2, false}};

        for (const auto& c : cases)
        {
            // It is the only band in the scene at this point, so the question calls it BAND 1
            // although it sits in slot 1.
            auto band = addBandTree (300, 600, 1);

            for (int k = 0; k < c.components; ++k)
                eng::addComponent (band, true, ModuleType::distort);

            page->requestDeleteBand (band);
            auto* box = page->getDeleteBox();
            ASSERT_NE (box, nullptr);
            EXPECT_EQ (box->getName(), "Delete band");
            EXPECT_EQ (page->getDeleteMessage(), "Delete BAND 1 and its " + juce::String (c.components) + c.ending +
                                                     "\nUndo (Ctrl+Z) brings it back.");
            EXPECT_TRUE (band.getParent().isValid()) << "nothing before the answer";

            auto* button = buttonOf (*box, c.button == 1 ? "Delete" : "Cancel");
            ASSERT_NE (button, nullptr);
            // triggerClick posts the click instead of running it, so nothing happens until the
            // queue is dispatched. The second round lets through whatever the first one posted in
            // turn.
            button->triggerClick();
            dispatchPendingMessages();
            dispatchPendingMessages();
            EXPECT_EQ (!band.getParent().isValid(), c.removed) << c.components;
            EXPECT_EQ (page->getDeleteBox(), nullptr);

            // Only the cancelled band is still there. It is removed by hand so that the next band
            // is again the only one.
            if (band.getParent().isValid())
                band.getParent().removeChild (band, nullptr);
        }

        // A band removed while the question is open, or a page gone, makes the answer do nothing.
        auto band = addBandTree (300, 600, 1);
        eng::addComponent (band, true, ModuleType::eq);
        page->requestDeleteBand (band);
        // The local handle keeps the band's data alive after its removal, so the open question
        // still refers to a real tree, just one without a parent.
        band.getParent().removeChild (band, nullptr);
        // The history is emptied while the question is open, so a count of 0 after the click
        // proves that the answer wrote nothing.
        clearHistory();
        buttonOf (*page->getDeleteBox(), "Delete")->triggerClick();
        dispatchPendingMessages();
        EXPECT_EQ (undoSteps(), 0);

        auto another = addBandTree (300, 600, 1);
        eng::addComponent (another, true, ModuleType::eq);
        page->requestDeleteBand (another);
        // The page is destroyed with its question still open. Dispatching afterwards runs anything
        // left in the queue, which must neither reach the dead page nor delete the band.
        page.reset();
        dispatchPendingMessages();
        EXPECT_TRUE (another.getParent().isValid());
    }

    TEST_F (EnginePage, RemovingTheShownBandClosesTheChannelEditor)
    {
        setMulti (true);
        auto low = addBandTree (100, 200, 4);
        addBandTree (300, 600, 5);
        // openBand takes a position, while the editor reports the slot: position 0 is the band in
        // slot 4. The test goes on to pass bands as trees, so it does not depend on either number.
        page->openBand (0);
        ASSERT_TRUE (page->getChannelEditor().isVisible());
        EXPECT_EQ (page->getChannelEditor().getChannel(), low);
        EXPECT_EQ (page->getChannelEditor().getChannelIndex(), 4);
        EXPECT_EQ (page->getChannelEditor().titleText(), ui::channelTitleText ("BAND 1"));

        page->removeBand (page->sortedBands()[1]);
        EXPECT_TRUE (page->getChannelEditor().isVisible()) << "another band went";
        page->removeBand (low);
        EXPECT_FALSE (page->getChannelEditor().isVisible());

        // An undo that takes the shown band away closes it too.
        clearHistory();
        // Both earlier bands are gone, so the new one is at position 0. With the history cleared
        // before it, the single undo below takes back exactly this band.
        page->addBand (1000, 2000);
        page->openBand (0);
        ASSERT_TRUE (page->getChannelEditor().isVisible());
        processor->undoManager.undo();
        EXPECT_FALSE (page->getChannelEditor().isVisible());
    }

    TEST_F (EnginePage, OpeningTheMasterSelectsTheSlotAndHidesTheDialPanel)
    {
        auto master = scene().getChildWithName (EngineIds::master);
        master.setProperty (EngineIds::order, "", nullptr);
        eng::addComponent (master, false, ModuleType::distort);
        eng::addComponent (master, false, ModuleType::eq);
        page->toggleDialPanel();
        ASSERT_TRUE (page->getDialPanel().isVisible());

        // An index of -1 stands for the master, which the editor then reports as channel 20. The
        // second argument picks the card to show.
        page->openChannel (-1, "e1");
        EXPECT_FALSE (page->getDialPanel().isVisible());
        EXPECT_TRUE (page->getChannelEditor().isVisible());
        EXPECT_EQ (page->getChannelEditor().getChannel(), master);
        EXPECT_EQ (page->getChannelEditor().getChannelIndex(), 20);
        EXPECT_EQ (page->getChannelEditor().getCardId(), "e1");

        page->getChannelEditor().onClose();
        EXPECT_FALSE (page->getChannelEditor().isVisible());
        page->openChannel (3, "d1");
        EXPECT_FALSE (page->getChannelEditor().isVisible()) << "no band 4";
    }

    TEST_F (EnginePage, TheBandBlockFollowsTheBandsOrderAndOpensWhatItIsAskedFor)
    {
        setMulti (true);
        auto first = addBandTree (100, 400, 3);
        auto second = addBandTree (400, 1600, 8);
        eng::addComponent (second, true, ModuleType::eq);
        auto& block = page->getBandBlock();
        ASSERT_EQ (block.bands.size(), 2);
        EXPECT_EQ (block.bands[0], first);

        // The two writes are separate tree changes. The order is checked after both, when the
        // first band has moved from 100-400 to 2000-4000 and so lies above the band at 400.
        first.setProperty (EngineIds::lo, 2000.0, nullptr);
        first.setProperty (EngineIds::hi, 4000.0, nullptr);
        EXPECT_EQ (block.bands[0], second) << "a changed edge re-sorts the chains";
        EXPECT_TRUE (block.dirty);

        // Position 0 now means the band in slot 8. The callback has to resolve the position
        // against the new order; using the order of insertion would open the wrong band.
        block.onOpenSlot (0, "e1");
        ASSERT_TRUE (page->getChannelEditor().isVisible());
        EXPECT_EQ (page->getChannelEditor().getChannel(), second);
        EXPECT_EQ (page->getChannelEditor().getCardId(), "e1");
        EXPECT_EQ (page->getChannelEditor().getChannelIndex(), 8);

        block.onOpenBand (1);
        EXPECT_EQ (page->getChannelEditor().getChannel(), first);

        page->getMasterRow().onOpen ("d1");
        EXPECT_EQ (page->getChannelEditor().getChannelIndex(), 20);
    }

    TEST_F (EnginePage, EyeMapShowsAndHidesTheDialPanelOnTheEditedScenes)
    {
        auto& button = page->getEyeMapButton();
        // Calling an empty std::function throws, so the handler is checked before it is called
        // directly. The direct call also needs no message dispatch, unlike triggerClick.
        ASSERT_TRUE (button.onClick != nullptr);
        button.onClick();
        EXPECT_TRUE (page->getDialPanel().isVisible());
        button.onClick();
        EXPECT_FALSE (page->getDialPanel().isVisible());

        button.onClick();
        page->getDialPanel().onClose();
        EXPECT_FALSE (page->getDialPanel().isVisible());
    }

    TEST_F (EnginePage, TheEditedSceneBindsTheControlsAndShowsGritOnlyForDestroy)
    {
        // Written while scene 0 is still bound. The value must show up at the character control
        // only once the page moves to scene 1, which the 0.25 below confirms.
        scene (1).setProperty (EngineIds::core, 0.25, nullptr);
        EXPECT_EQ (page->getBoundSceneIndex(), 0);
        EXPECT_TRUE (page->getGritAmount().isVisible());
        EXPECT_TRUE (page->modulationSnapshot.destroySide);

        engine().setProperty (EngineIds::edit, 1, nullptr);
        EXPECT_EQ (page->getBoundSceneIndex(), 1);
        EXPECT_FALSE (page->getGritAmount().isVisible());
        EXPECT_FALSE (page->modulationSnapshot.destroySide);
        EXPECT_EQ (page->getCharacterAmount().value(), 0.25f);
        EXPECT_EQ (page->getMasterRow().channel, scene (1).getChildWithName (EngineIds::master));
        EXPECT_EQ (page->pagePalette.ice, page->pagePalette.enhance);
        EXPECT_EQ (page->editorPalette.ice, page->editorPalette.enhance);
        EXPECT_EQ (page->getMasterRow().grain, nullptr) << "the grain belongs to DESTROY";

        engine().setProperty (EngineIds::edit, 0, nullptr);
        EXPECT_EQ (page->getMasterRow().grain, &page->grainImage);
    }

    TEST_F (EnginePage, ASceneOrModeChangeClosesTheChannelEditorAndClearsTheAddedContent)
    {
        // MULTI has to come first: it is written to scene 0, and that is the edited scene only
        // until the second change sets edit to 1.
        for (const auto& change :
             {std::pair{EngineIds::multi, juce::var (true)}, std::pair{EngineIds::edit, juce::var (1)}})
        {
            page->openChannel (-1, {});
            // Both are given values other than zero so that the zeros checked below prove a reset.
            // Element 120 is a sample from inside the curve.
            page->addedAmount = 0.5f;
            page->addedCurve.fill (0.3f);
            ASSERT_TRUE (page->getChannelEditor().isVisible());

            (change.first == EngineIds::edit ? engine() : scene()).setProperty (change.first, change.second, nullptr);
            EXPECT_FALSE (page->getChannelEditor().isVisible()) << change.first.toString();
            EXPECT_EQ (page->addedAmount, 0.0f);
            EXPECT_EQ (page->addedCurve[120], 0.0f);
        }
    }

    TEST_F (EnginePage, TheGrainIsAboutOneInNineRustPixels)
    {
        ASSERT_EQ (page->grainImage.getWidth(), 96);
        int rust = 0;

        // Each pixel must be either exactly the rust colour or fully transparent; the else belongs
        // to the inner if, so a blended pixel fails the test.
        for (int y = 0; y < 96; ++y)
            for (int x = 0; x < 96; ++x)
                if (page->grainImage.getPixelAt (x, y) == juce::Colour (0xFF9C5D38))
                    ++rust;
                else
                    EXPECT_EQ (page->grainImage.getPixelAt (x, y).getAlpha(), 0);

        // Of the 9216 pixels about 1014 should be rust. The tolerance of 0.015 allows roughly 138
        // more or fewer, so a change of pattern at the same density still passes.
        EXPECT_NEAR (rust / (96.0 * 96.0), 0.11, 0.015);
    }

    // The eye's path as (eye, ms after the previous step) and the edited scene after each step.
    struct FollowStep
    {
        float eye;
        juce::uint32 afterMs;
        int edit;
    };

    struct FollowCase
    {
        const char* name;
        std::vector<FollowStep> steps;
    };

    class EnginePageFollow : public testing::EngineViewTest, public ::testing::WithParamInterface<FollowCase>
    {
    };

    TEST_P (EnginePageFollow, SwitchesSidesOnlyAfterTheEyeHeldTheOtherSideFor200Ms)
    {
        // The eye is placed before the reset, so following starts settled on the DESTROY side with
        // no hold already running.
        setEye (-50.0f);
        page->resetEyeFollow();
        ASSERT_EQ (edit(), 0);
        clearHistory();

        for (const auto& step : GetParam().steps)
        {
            // The eye moves first and the clock after it, so a hold begins at the tick that first
            // sees the new side. The time given in that same step does not count towards the 200
            // ms.
            setEye (step.eye);
            tickAfter (step.afterMs);
            EXPECT_EQ (edit(), step.edit) << GetParam().name << " at eye " << step.eye << " +" << step.afterMs;
        }

        EXPECT_EQ (undoSteps(), 0) << "following the eye is no edit";
    }

    // Traced for "held 200 ms": the tick at +33 starts the hold, the next stands at 100 and the
    // third at 200, which switches. In "and back" the return stands at 199 without switching and
    // does so 1 ms later. Values of 2 and -2 lie in the dead zone: they start no hold and cancel a
    // running one, so "restarts the hold" counts afresh from its third step, 150 + 50 = 200.
    INSTANTIATE_TEST_SUITE_P (
        Table, EnginePageFollow,
        ::testing::Values (
            FollowCase{"held 200 ms", {{4, 33, 0}, {4, 100, 0}, {4, 100, 1}}},
            FollowCase{"held 150 ms, then back to +2", {{4, 33, 0}, {4, 150, 0}, {2, 100, 0}, {2, 500, 0}}},
            FollowCase{"dead zone", {{2, 33, 0}, {2, 300, 0}, {-2, 300, 0}}},
            FollowCase{"and back", {{50, 33, 0}, {50, 200, 1}, {-4, 33, 1}, {-4, 199, 1}, {-4, 1, 0}}},
            FollowCase{"restarts the hold", {{4, 33, 0}, {1, 150, 0}, {4, 100, 0}, {4, 150, 0}, {4, 50, 1}}}));

    TEST_F (EnginePage, AnOpenChannelHoldsTheSwitchBackUntilItCloses)
    {
        setEye (-50.0f);
        page->resetEyeFollow();
        page->openChannel (-1, {});

        // The first tick starts the hold and the second brings it to 250 ms, past the limit. The
        // switch is therefore due, and only the open editor turns it into a pending one.
        setEye (4.0f);
        tickAfter (33);
        tickAfter (250);
        EXPECT_EQ (edit(), 0);
        EXPECT_TRUE (page->switchPending);
        EXPECT_TRUE (page->getChannelEditor().isVisible());

        page->getChannelEditor().onClose();
        // The pending switch is carried out by a tick of eye following. No new hold of 200 ms is
        // asked for: 33 ms after closing is enough.
        tickAfter (33);
        EXPECT_EQ (edit(), 1);
        EXPECT_FALSE (page->switchPending);
        EXPECT_FALSE (page->glide.active) << "a page not showing switches without a glide";
    }

    TEST_F (EnginePage, EditingTheSideTheEyeIsNotOnVeilsThePageUntilTheEyeComesOver)
    {
        setEye (50.0f);
        // The reset takes over the eye's side at once, without a hold, so the page starts on
        // ENHANCE and fully live.
        page->resetEyeFollow();
        ASSERT_EQ (edit(), 1);
        EXPECT_EQ (page->liveness, 1.0f);

        engine().setProperty (EngineIds::edit, 0, nullptr); // the user picks DESTROY
        tickAfter (33);
        EXPECT_EQ (page->liveness, 0.0f);
        EXPECT_EQ (page->getMasterRow().liveness, 0.0f);
        // Far longer than the 200 ms hold. Time alone must not undo the user's choice; following
        // waits until the eye itself changes sides.
        tickAfter (1000);
        EXPECT_EQ (edit(), 0) << "no switch back while the eye stays on ENHANCE";

        // The eye now arrives on the side that is already being edited. The edited scene stays as
        // it is, and what changes is that the veil goes once the hold is over.
        setEye (-10.0f);
        tickAfter (33);
        tickAfter (200);
        EXPECT_EQ (edit(), 0);
        EXPECT_EQ (page->liveness, 1.0f);
        EXPECT_EQ (page->getMasterRow().liveness, 1.0f);
    }

    // The level grows with the eye's distance from 0 in 32 steps and is full at 20: 5 gives 5 / 20
    // * 32 = 8, -10 gives 16, and 100 is capped at 32. At 0.3 the result is 0.48, which still
    // counts as 0.
    TEST_F (EnginePage, TheAccentsAreGreyNearTheCleanPointAndFullFromTwenty)
    {
        const struct
        {
            float eye;
            int level;
        } cases[] = {{0, 0}, {5, 8}, {-10, 16}, {20, 32}, {100, 32}, {0.3f, 0}};

        for (const auto& c : cases)
        {
            setEye (c.eye);
            page->updateAccentShade();
            EXPECT_EQ (page->shadeLevel, c.level) << c.eye;
            // The colour is mixed from grey towards the full accent by level / 32, so level 8
            // stands a quarter of the way along.
            EXPECT_EQ (page->pagePalette.destroy,
                       juce::Colour (0xFF8D9097).interpolatedWith (juce::Colour (0xFFFF2D3E), (float) c.level / 32.0f));
            EXPECT_EQ (page->editorPalette.destroy, juce::Colour (0xFFFF2D3E)) << "the channel editor keeps them";
        }

        EXPECT_EQ (page->fullAccents.enhance, juce::Colour (0xFF3FE3FF));
    }

    TEST_F (EnginePage, ARestoredStateRebindsThePageToItsNewTree)
    {
        juce::MemoryBlock state;
        processor->getStateInformation (state);
        // This is a second handle on the old tree, not a copy of its data. ValueTrees compare by
        // identity, and holding the handle keeps the old object alive, so the comparison below is
        // meaningful even if the contents are equal.
        const auto before = page->engineTree;
        processor->setStateInformation (state.getData(), (int) state.getSize());
        dispatchPendingMessages();
        ASSERT_NE (processor->getEngineTree(), before) << "the restore replaces the tree";

        // Called directly instead of waiting for the page to do it. Only after this do the page's
        // listeners sit on the new tree, which the band added below checks.
        page->followEngineTree();
        EXPECT_EQ (page->engineTree, processor->getEngineTree());
        setMulti (true);
        addBandTree (100, 300, 0);
        EXPECT_EQ (page->getBandBlock().bands.size(), 1) << "the page hears the new tree";
    }

    // Reads a menu's entries without opening it. Separators are dropped, so an index into the
    // result counts headers and items only, and a section header is reported as disabled because
    // it cannot be chosen.
    std::vector<testing::MenuEntry> entriesOf (const juce::PopupMenu& menu)
    {
        std::vector<testing::MenuEntry> entries;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();

            if (!item.isSeparator)
                entries.push_back ({item.text, item.isEnabled && !item.isSectionHeader, item.isTicked, false});
        }

        return entries;
    }

    juce::StringArray textsOf (const std::vector<testing::MenuEntry>& entries)
    {
        juce::StringArray texts;

        for (const auto& e : entries)
            texts.add (e.text);

        return texts;
    }

    // The glue is a property of the upper band and joins its lower edge to the band beneath. The
    // middle band is thus glued on both sides, once by its own property and once by that of the
    // band above.
    TEST_F (EnginePage, TheBandMenuOffersTheSplitsOfItsGluedEdges)
    {
        setMulti (true);
        addBandTree (100, 400, 0);
        addBandTree (400, 1600, 1).setProperty (eng::lkLoId(), 1, nullptr);
        addBandTree (1600, 6400, 2).setProperty (eng::lkLoId(), 1, nullptr);

        const juce::StringArray common{"Open channel", "Solo", "Mute", "Channel on", "Level to 0 dB"};
        // Builds the full expected list in order: header, common items, splits, then the delete
        // item. Comparing whole lists also catches extra or misplaced entries.
        auto expect = [&] (int index, juce::StringArray splits)
        {
            juce::StringArray texts ("BAND " + juce::String (index + 1));
            texts.addArray (common);
            texts.addArray (splits);
            texts.add ("Delete band");
            EXPECT_EQ (textsOf (entriesOf (page->buildBandMenu (index))), texts) << index;
        };

        expect (0, {"Split from BAND 2"});
        expect (1, {"Split from BAND 1", "Split from BAND 3"});
        expect (2, {"Split from BAND 2"});
        // Positions with no band, past the end or negative, give an empty menu rather than a
        // header alone.
        EXPECT_TRUE (entriesOf (page->buildBandMenu (3)).empty());
        EXPECT_TRUE (entriesOf (page->buildBandMenu (-1)).empty());

        // The indexes follow the list above with the header at 0: 2 is Solo, 4 is Channel on and 5
        // is Level to 0 dB.
        auto entries = entriesOf (page->buildBandMenu (1));
        EXPECT_FALSE (entries[0].enabled) << "the header";
        EXPECT_TRUE (entries[4].ticked) << "Channel on is ticked for a band without \"on\"";
        EXPECT_FALSE (entries[5].enabled) << "Level to 0 dB at 0 dB";

        page->sortedBands()[1].setProperty (EngineIds::gain, 2.5, nullptr);
        page->sortedBands()[1].setProperty (EngineIds::solo, true, nullptr);
        entries = entriesOf (page->buildBandMenu (1));
        EXPECT_TRUE (entries[5].enabled);
        EXPECT_TRUE (entries[2].ticked);
    }

    TEST_F (EnginePage, BandMenuItemsActOnTheBandTheyWereOpenedForAsOneUndoStepEach)
    {
        setMulti (true);
        auto low = addBandTree (100, 400, 6);
        auto high = addBandTree (400, 1600, 9);
        high.setProperty (eng::lkLoId(), 1, nullptr);
        high.setProperty (EngineIds::gain, -4.0, nullptr);
        clearHistory();

        // Each choice is preceded by a new gesture, since a real choice comes with a press of its
        // own. That is what makes the four edits count as four undo steps below.
        newGesture();
        // The first argument is the band's slot and not its position, the second the chosen item:
        // 2 solo, 3 mute, 4 channel on, 5 level, 6 delete, 1 open, and 8 the split from the band
        // above.
        page->handleBandMenuResult (9, 2);
        EXPECT_TRUE (static_cast<bool> (high[EngineIds::solo]));
        newGesture();
        page->handleBandMenuResult (9, 3);
        EXPECT_TRUE (static_cast<bool> (high[EngineIds::mute]));
        newGesture();
        page->handleBandMenuResult (9, 4);
        EXPECT_FALSE (static_cast<bool> (high[EngineIds::on]));
        newGesture();
        page->handleBandMenuResult (9, 5);
        EXPECT_EQ (static_cast<double> (high[EngineIds::gain]), 0.0);
        EXPECT_EQ (undoSteps(), 4);

        // Re-sorted meanwhile: the slot still finds it.
        low.setProperty (EngineIds::lo, 2000.0, nullptr);
        low.setProperty (EngineIds::hi, 4000.0, nullptr);
        page->handleBandMenuResult (9, 8);
        EXPECT_TRUE (high.hasProperty (eng::lkLoId())) << "glued below only: item 8 of the lowest band does nothing";

        // The first band goes back below the other, so that the two meet again at 400 and the
        // glued edge has a band on both sides.
        low.setProperty (EngineIds::lo, 50.0, nullptr);
        low.setProperty (EngineIds::hi, 400.0, nullptr);
        // Asked of the lower band, the split clears the property on its upper neighbour, because
        // that is where the glue is stored. The page also remembers the upper band as the one just
        // unlinked.
        page->handleBandMenuResult (6, 8);
        EXPECT_FALSE (high.hasProperty (eng::lkLoId()));
        EXPECT_EQ (page->justUnlinked, high);

        page->handleBandMenuResult (9, 0); // dismissed
        page->handleBandMenuResult (3, 6); // a band no longer there
        page->handleBandMenuResult (9, 6); // delete: no components, at once
        EXPECT_FALSE (high.getParent().isValid());

        page->handleBandMenuResult (6, 1);
        EXPECT_TRUE (page->getChannelEditor().isVisible());
        EXPECT_EQ (page->getChannelEditor().getChannel(), low);
    }

    TEST_F (EnginePage, TooltipsNameWhatIsUnderThePointerInMultiOnly)
    {
        auto band = addBandTree (200, 2000, 0);
        const auto column = page->bandRect (band);
        const auto tab = page->bandTabRect (band);
        const auto geometry = ui::bandStripGeometry (column, tab);

        // Tooltips are looked up from the last known pointer position, so setting it stands in for
        // moving the mouse.
        page->lastMouse = geometry.buttons[0].getCentre();
        EXPECT_EQ (page->getTooltip(), "") << "SINGLE";

        setMulti (true);
        // The rectangles are fetched again because MULTI gives the spectrum less height; the ones
        // measured in SINGLE no longer match what the page shows.
        const auto bandAgain = page->sortedBands()[0];
        const auto col = page->bandRect (bandAgain), t = page->bandTabRect (bandAgain);
        const auto g = ui::bandStripGeometry (col, t);
        const struct
        {
            juce::Point<float> at;
            const char* starts;
        } cases[] = {
            {g.buttons[0].getCentre(), "Solo this band"},   {g.buttons[1].getCentre(), "Mute this band's output"},
            {g.buttons[2].getCentre(), "Delete this band"}, {{col.getCentreX(), g.levelY (0)}, "Drag the line"},
            {{col.getCentreX(), g.levelY (0) + 40}, ""},
        };

        for (const auto& c : cases)
        {
            page->lastMouse = c.at;
            EXPECT_TRUE (page->getTooltip().startsWith (c.starts)) << c.starts << " / " << page->getTooltip();
            // Every string starts with the empty string, so the check above would pass for any
            // tooltip in the last row. This one makes sure that 40 pixels below the level line
            // there really is none.
            EXPECT_EQ (page->getTooltip().isEmpty(), juce::String (c.starts).isEmpty());
        }

        auto upper = addBandTree (2000, 8000, 1);
        upper.setProperty (eng::lkLoId(), 1, nullptr);
        // Set by hand, as no mouse movement takes place here that would let the page find the
        // hovered edge.
        page->hoveredLink = upper;
        const auto split = eng::splitHandle (page->bandRect (upper));
        page->lastMouse = split.getCentre();
        EXPECT_TRUE (page->getTooltip().startsWith ("SPLIT: unglue"));
        // On the shared edge itself but away from the split handle, so the text explains the link
        // instead of offering to unglue it.
        page->lastMouse = {page->bandRect (upper).getX(), page->bandRect (upper).getY() + 30};
        EXPECT_TRUE (page->getTooltip().startsWith ("These two bands share one crossover"));
    }

    TEST_F (EnginePage, ABandWithoutValidEdgesIsShownAtTheLimitsAndWritesNoNaN)
    {
        setMulti (true);
        auto band = addBandTree (std::numeric_limits<double>::quiet_NaN(), 500, 0);
        const auto column = page->bandRect (band);
        EXPECT_TRUE (std::isfinite (column.getX()));
        // 16 is the left edge of the spectrum, so a lower edge that is not a number is drawn at
        // the low limit. A NaN let through would spread into the rectangles, and hit tests on them
        // would fail because comparisons with NaN are false.
        EXPECT_NEAR (column.getX(), 16.0f, 1e-3f);
        EXPECT_EQ (page->bandIndexAt (column.getCentre()), 0);

        // Zero is a finite number but no usable lower edge either, and it must end up at the same
        // limit as NaN.
        band.setProperty (EngineIds::lo, 0.0, nullptr);
        EXPECT_NEAR (page->bandRect (band).getX(), 16.0f, 1e-3f);
        EXPECT_TRUE (std::isfinite (page->freeRangeAround (1000.0f, {}).lo));
        EXPECT_TRUE (std::isfinite (page->bandTabRect (band).getWidth()));
    }

    // The spectrum's background is copied from its cache while the cache shows what the page would draw: a new
    // zoom draws it anew, and the page then shows what a new page at that zoom shows.
    TEST_F (EnginePage, TheSpectrumBackgroundFollowsTheZoom)
    {
        const auto row = [this] (const juce::Image& image)
        {
            // Through the frequency labels under the plot, which no curve reaches.
            std::vector<juce::uint32> pixels;
            const auto area = page->spectrumArea;

            for (int x = area.getX(); x < area.getRight(); ++x)
                pixels.push_back (image.getPixelAt (x, area.getBottom() - 10).getARGB());

            return pixels;
        };

        // This first paint fills the cache at the full range. Without it the zoomed paint would
        // have no older background to replace and the test would show nothing.
        const auto wide = row (testing::paintToImage (*page));
        page->zoomLo = 200.0f;
        page->zoomHi = 2000.0f;
        const auto zoomed = row (testing::paintToImage (*page));

        // A new page has no cached background yet, so its first paint at the same zoom serves as
        // the reference.
        makePage();
        page->zoomLo = 200.0f;
        page->zoomHi = 2000.0f;
        EXPECT_EQ (zoomed, row (testing::paintToImage (*page)));
        // Guards the comparison above: if the sampled row looked the same at any zoom, equal rows
        // would prove nothing.
        EXPECT_NE (zoomed, wide);
    }

    TEST_F (EnginePage, PaintsWithBandsAndAnOpenGlideVeil)
    {
        setMulti (true);
        addBandTree (100, 400, 0);
        EXPECT_FALSE (testing::isBlank (testing::paintToImage (*page)));
        EXPECT_FALSE (testing::isBlank (testing::paintToImage (*page, 2.0f)));

        auto& veil = page->getGlideVeil();
        // Both start as true, so a false can only have come from the veil.
        bool clicks = true, childClicks = true;
        veil.getInterceptsMouseClicks (clicks, childClicks);
        EXPECT_FALSE (clicks);
        veil.setSize (1000, 468);
        veil.snapshot = testing::paintToImage (*page);
        veil.progress = 0.5f;
        EXPECT_FALSE (testing::isBlank (testing::paintToImage (veil)));
        // At the end of the glide the snapshot is fully transparent, so the veil must paint
        // nothing even though it still holds an image.
        veil.progress = 1.0f;
        EXPECT_TRUE (testing::isBlank (testing::paintToImage (veil)));

        // Halfway through, a quarter of the opacity is left, which fits (1 - progress) squared:
        // 0.5 * 0.5 = 0.25, and 0 at the end.
        EXPECT_EQ (eng::GlideVeil::opacityAt (0.5f), 0.25f);
        // The snapshot slides against the sign of the direction, by up to 56 pixels: direction 1
        // at half progress gives -28, and direction -1 at full progress gives +56. Its size stays
        // the same.
        EXPECT_EQ (eng::GlideVeil::snapshotBounds ({0, 0, 1000, 468}, 1, 0.5f),
                   juce::Rectangle<float> (-28, 0, 1000, 468));
        EXPECT_EQ (eng::GlideVeil::snapshotBounds ({0, 0, 1000, 468}, -1, 1.0f).getX(), 56.0f);
    }

} // namespace
} // namespace kolvaray
