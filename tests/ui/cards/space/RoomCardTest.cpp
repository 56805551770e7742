/*
 * Tests the room reverb card at three levels: the pure functions that format values and turn
 * pointer positions into settings, a bare card bound to a channel tree, and a card on a desktop
 * host driven by a simulated pointer. Settings are channel properties named by slot id plus
 * parameter, such as r1Dist; writing one reaches the card through its listener, and the tests then
 * read handles, areas, texts and render counts straight from the card's members. The pointer tests
 * go the other way, from gesture to property, and use a real processor because its undo manager
 * must record each gesture as one step.
 */
#include "ui/cards/space/RoomCard.h"

#include "ReverbCardRig.h"
#include "engine/model/Identifiers.h"
#include "engine/model/ModuleTypes.h"
#include "processor/KolvaRayProcessor.h"
#include "ui/UiHarness.h"
#include "ui/cards/framework/CardFactory.h"
#include "ui/cards/space/RoomPlots.h"
#include "ui/engine/chain/ChainOps.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kolvaray::ui
{
namespace
{
    using testing::spaceCardSize;

    // Volume follows 20 * 1000^value: 0.5 gives 632, shown as 630, and 0.8135 gives about 5514,
    // shown as 5500, so two significant digits remain. A value of -1 is held at the 20 m3 end.
    // Decay fits 0.2 * 30^value, where 0.54 gives 1.255 and so 1.26 s. The pre-delay text is in
    // whole milliseconds and has a floor of 10 ms, which is why 0 does not read as 0 ms.
    TEST (RoomCardTexts, KnobTexts)
    {
        struct Case
        {
            // A plain function pointer lets one table drive all the formatters, since they share
            // the same signature.
            juce::String (*text) (float);
            float value;
            const char* expected;
        };

        for (const auto& c :
             {Case{volumeText, 0.5f, "630 m3"}, Case{volumeText, 0.0f, "20 m3"}, Case{volumeText, 1.0f, "20000 m3"},
              Case{volumeText, 0.8135f, "5500 m3"}, Case{volumeText, -1.0f, "20 m3"},
              Case{roomDecayText, 0.0f, "0.20 s"}, Case{roomDecayText, 1.0f, "6.00 s"},
              Case{roomDecayText, 0.54f, "1.26 s"}, Case{roomPreDelayText, 0.0f, "10 ms"},
              Case{roomPreDelayText, 9.6f, "10 ms"}, Case{roomPreDelayText, 50.4f, "50 ms"},
              Case{twoDecimalsText, 3.0f, "3.00"}, Case{twoDecimalsText, 0.854f, "0.85"}})
            EXPECT_EQ (c.text (c.value), c.expected) << c.value;
    }

    // Each function takes a position, as a fraction of the axis or a point in the plot, and
    // returns the value to store, already clamped to its parameter's range. No card is needed, so
    // the pointer tests further down can use distanceForDrag as their reference.
    TEST (RoomCardDrags, TheValuesAHandleWrites)
    {
        // The first argument is the fraction along the time axis and the second the axis length in
        // ms. Sound covers 0.343 m per ms, so the full 150 ms is 51.45 m and half of it is 25.725
        // m, which snaps to 25.7. The results stay within 0.5 to 40 m.
        EXPECT_FLOAT_EQ (distanceForDrag (1.0f, 150.0f), 40.0f) << "51.45 m, clamped";
        EXPECT_FLOAT_EQ (distanceForDrag (0.5f, 150.0f), 25.7f) << "75 ms of travel on a 0.1 m step";
        EXPECT_FLOAT_EQ (distanceForDrag (0.0f, 150.0f), 0.5f);

        // The inverse of the mapping: 10 m takes 29.15 ms, which is 0.194 of a 150 ms axis. The
        // handle marks the side of a cubic room, so 10 m means 1000 m3, and the stored size is
        // log10(1000 / 20) / 3 = 0.566.
        const auto tenMetres = 10.0f / 0.343f / 150.0f;
        EXPECT_NEAR (roomSizeForDrag (tenMetres, 150.0f), std::log10 (1000.0f / 20.0f) / 3.0f, 1e-4f);
        EXPECT_NEAR (roomSizeForDrag (tenMetres, 150.0f), 0.566f, 1e-3f);
        EXPECT_FLOAT_EQ (roomSizeForDrag (0.0f, 150.0f), 0.0f) << "a 1 m room is below the smallest";
        // 360 ms is about 123 m, whose cube is far above 20000 m3, so the size stops at 1.
        EXPECT_FLOAT_EQ (roomSizeForDrag (1.0f, 360.0f), 1.0f);

        // The last two arguments are the limits of the parameter, not the ends of the axis. The
        // axis itself runs logarithmically from 20 Hz to 20 kHz, so its left end is raised to 1000
        // for the high band and its right end is cut to 2000 for the low band.
        EXPECT_FLOAT_EQ (dampingFreqForDrag (0.0f, 20.0f, 2000.0f), 20.0f);
        EXPECT_FLOAT_EQ (dampingFreqForDrag (1.0f, 20.0f, 2000.0f), 2000.0f);
        EXPECT_FLOAT_EQ (dampingFreqForDrag (0.0f, 1000.0f, 16000.0f), 1000.0f);
        // Halfway along gives 20 * 1000^0.5 = 632.456. An axis that ended at the 2000 Hz limit
        // would give 200 here, so this value tells the two apart.
        EXPECT_NEAR (dampingFreqForDrag (0.5f, 20.0f, 2000.0f), 632.456f, 1e-2f);

        // The top is 10 rather than 0 so that a mapping which forgets the plot's offset fails. The
        // ratio falls linearly from 2.2 at y = 10 to 0 at y = 120, which puts 1.1 at y = 65; the
        // results are then held within 0.1 to 2.
        const juce::Rectangle<float> plot (0.0f, 10.0f, 200.0f, 110.0f);
        EXPECT_FLOAT_EQ (dampingRatioForDrag (plot, 10.0f), 2.0f) << "2.2 clamped";
        EXPECT_FLOAT_EQ (dampingRatioForDrag (plot, 120.0f), 0.1f);
        EXPECT_FLOAT_EQ (dampingRatioForDrag (plot, 65.0f), 1.1f);
        EXPECT_FLOAT_EQ (dampingRatioForDrag ({}, 0.0f), 0.1f) << "an empty plot keeps the clamps";
    }

    // Names are passed without the slot id. The lookup has three outcomes: a value that inserting
    // a reverb writes, the parameter's own default when insertion writes none, and 0 for a name
    // that is not a parameter.
    TEST (RoomCardDrags, ResetsTakeAFreshReverbsValues)
    {
        EXPECT_FLOAT_EQ (roomResetValue ("Size"), 0.8135f);
        EXPECT_FLOAT_EQ (roomResetValue ("LfHz"), 511.0f);
        EXPECT_FLOAT_EQ (roomResetValue ("LfRatio"), 1.37f);
        EXPECT_FLOAT_EQ (roomResetValue ("HfHz"), 7104.0f);
        EXPECT_FLOAT_EQ (roomResetValue ("HfRatio"), 0.47f);
        EXPECT_FLOAT_EQ (roomResetValue ("Dim"), 3.0f) << "not inserted: the parameter's default";
        EXPECT_FLOAT_EQ (roomResetValue ("Nothing"), 0.0f);
    }

    // Holds a card on a bare channel tree with no processor, so writes are made with a null undo
    // manager and nothing is recorded. The card keeps a pointer to the palette, so the palette is
    // declared first and outlives it.
    class RoomCardTest : public testing::UiTest
    {
    protected:
        Palette palette;
        juce::ValueTree channel{"MASTER"};
        RoomCard card{&palette, LiveSource{}, "r1"};

        void SetUp() override
        {
            // The slot is filled before the card is bound to it, so the card's first model already
            // holds a fresh reverb's values. The bounds come last and give the areas and handle
            // positions that the tests measure.
            eng::applyInsertDefaults (channel, "r1", nullptr);
            card.setSlotState (channel);
            card.setBounds (0, 0, spaceCardSize.x, spaceCardSize.y);
        }

        // Computes the texts from the slot's record, in the order parameters, tuning, texts. The
        // result depends on the stored settings and not on what the card last painted.
        RoomReadouts readouts() const
        {
            const auto p = makeRoomParams (card.currentSlotRecord());
            return roomReadouts (p, computeReverbTuning (p));
        }
    };

    // Writes sets of properties to the slot and compares the texts derived from them. The table
    // also pins the format: 7104 Hz reads as 7.1k while 511 Hz stays in plain hertz.
    TEST_F (RoomCardTest, ReadoutsFollowTheSlot)
    {
        struct Case
        {
            // Holds the properties to write on top of the defaults. An initializer_list does not
            // own its elements; they live as long as the cases array below, so a Case must not be
            // kept beyond it.
            std::initializer_list<std::pair<const char*, float>> settings;
            const char *rt60, *lf, *hf;
            bool directOff;
        };

        const Case cases[] = {
            {{}, "1.26 s", "511 x1.37", "7.1k x0.47", false},
            {{{"r1Decay", 0.0f}, {"r1LfHz", 250.0f}, {"r1LfRatio", 1.0f}}, "0.20 s", "250 x1.00", "7.1k x0.47", false},
            {{{"r1Decay", 1.0f}, {"r1HfHz", 6000.0f}, {"r1HfRatio", 0.5f}}, "6.00 s", "511 x1.37", "6.0k x0.50", false},
            {{{"r1Direct", -24.0f}}, "1.26 s", "511 x1.37", "7.1k x0.47", true},
        };

        for (const auto& c : cases)
        {
            // Puts the defaults back before each case. Without this the second case's 250 Hz would
            // still be there in the third, which expects 511 x1.37.
            eng::applyInsertDefaults (channel, "r1", nullptr);
            for (const auto& [id, value] : c.settings)
                channel.setProperty (id, value, nullptr);

            const auto texts = readouts();
            EXPECT_EQ (texts.rt60, c.rt60);
            EXPECT_EQ (texts.lf, c.lf);
            EXPECT_EQ (texts.hf, c.hf);
            EXPECT_EQ (texts.direct == "OFF", c.directOff) << texts.direct;
            EXPECT_TRUE (texts.pre.endsWith (" ms"));
            // No messages are dispatched between the write and this check, so the knob has to take
            // the new value within setProperty itself.
            EXPECT_EQ (card.decayKnob.valueText (card.decayKnob.getValue()), c.rt60) << "the knob agrees";
        }

        // The tail starts with the pre-delay once LINK is off.
        channel.setProperty ("r1Link", false, nullptr);
        // With the link off, 80 ms and 120 ms must give different texts. Both readings are taken
        // in that state; the first is kept in linked.
        channel.setProperty ("r1Pre", 80.0f, nullptr);
        const auto linked = readouts().pre;
        channel.setProperty ("r1Pre", 120.0f, nullptr);
        EXPECT_NE (readouts().pre, linked);
    }

    // A knob that is not relevant is one whose value has no effect at present. The checks follow
    // each write directly, so the card must refresh synchronously from the property change.
    TEST_F (RoomCardTest, LinkDimsThePreDelay)
    {
        EXPECT_FALSE (card.preDelayKnob.isRelevant()) << "LINK is on by default";

        channel.setProperty ("r1Link", false, nullptr);
        EXPECT_TRUE (card.preDelayKnob.isRelevant()) << "the listener refreshes the card";

        channel.setProperty ("r1Link", true, nullptr);
        EXPECT_FALSE (card.preDelayKnob.isRelevant());
    }

    // Checks how the areas join rather than fixed coordinates, apart from the few margins given as
    // numbers. The stack inside the response panel is metres axis, plot, time axis, readout and a
    // 4 px margin, each starting where the one above ends.
    TEST_F (RoomCardTest, LayoutAtItsDesignSize)
    {
        const auto knobs = card.knobsInGridOrder();
        // Stops the test here on a wrong count, because the lines below index up to knobs[8].
        ASSERT_EQ (knobs.size(), 16u);
        EXPECT_EQ (knobs[0]->getY(), knobs[7]->getY()) << "two rows of eight";
        EXPECT_LT (knobs[0]->getY(), knobs[8]->getY());
        EXPECT_LE (knobs[0]->getHeight(), 100);
        EXPECT_GE ((float) knobs[0]->getY(), card.responsePanel.getBottom());

        // The width is rounded down to a whole pixel; the decay panel takes the rest after an 8 px
        // gap, so the two still fill the card exactly.
        EXPECT_FLOAT_EQ (card.responsePanel.getWidth(), std::floor (0.56f * (float) spaceCardSize.x));
        EXPECT_FLOAT_EQ (card.decayPanel.getX(), card.responsePanel.getRight() + 8.0f);
        EXPECT_FLOAT_EQ (card.decayPanel.getRight(), (float) spaceCardSize.x);
        EXPECT_FLOAT_EQ (card.metresAxisArea.getBottom(), card.responsePlotArea.getY());
        EXPECT_FLOAT_EQ (card.timeAxisArea.getY(), card.responsePlotArea.getBottom());
        EXPECT_FLOAT_EQ (card.responseReadoutArea.getY(), card.timeAxisArea.getBottom());
        EXPECT_FLOAT_EQ (card.responseReadoutArea.getBottom(), card.responsePanel.getBottom() - 4.0f);
        EXPECT_FLOAT_EQ (card.responsePlotArea.getRight(), card.responsePanel.getRight() - 14.0f);
        EXPECT_FLOAT_EQ (card.freqAxisArea.getY(), card.decayPlotArea.getBottom());
        EXPECT_FLOAT_EQ (card.shelfLabelArea.getRight(), card.decayPanel.getRight() - 8.0f);
        EXPECT_FLOAT_EQ (card.decayPlotArea.getRight() + 4.0f, card.shelfLabelArea.getX());
        EXPECT_GT (card.responsePlotArea.getHeight(), 60.0f);

        EXPECT_EQ (card.linkToggle.getRight(), (int) card.responsePanel.getRight());
        EXPECT_EQ (card.linkToggle.getHeight(), 20);
        // The caption area has float edges while a component's position is an integer, so half a
        // pixel is allowed for rounding.
        EXPECT_LE (card.responseCaptionArea.getRight() + 6.0f, (float) card.linkToggle.getX() + 0.5f);

        EXPECT_EQ (card.mainPlotArea(), card.responsePanel.getUnion (card.decayPanel));
        EXPECT_FALSE (card.isTicking()) << "nothing on the card is live";

        // At 50 x 30 the fixed margins and rows need more room than there is. The areas must
        // shrink to zero instead of going negative, and painting must still get through with them.
        card.setBounds (0, 0, 50, 30);
        for (const auto& r : {card.responsePlotArea, card.decayPlotArea, card.metresAxisArea, card.decayReadoutArea})
        {
            EXPECT_GE (r.getWidth(), 0.0f);
            EXPECT_GE (r.getHeight(), 0.0f);
        }
        testing::paintToImage (card);
    }

    // Covers where the handles are drawn and which one a point picks. The distance handle can be
    // taken anywhere along its vertical line, while a damping handle is a point with a radius.
    TEST_F (RoomCardTest, HandlesSitOnTheirValuesAndTheNearestWins)
    {
        const auto p = makeRoomParams (card.currentSlotRecord());
        const auto distance = card.handlePosition (RoomCard::distanceHandle);
        // The axis counts milliseconds, so the distance in metres is divided by 0.343 m/ms before
        // it is mapped to x.
        EXPECT_NEAR (distance.x, roomTimeToX (card.responsePlotArea, p.dist / 0.343f, card.responseSpanMs), 1e-3f);
        EXPECT_FLOAT_EQ (distance.y, card.metresAxisArea.getCentreY());

        const auto lf = card.handlePosition (RoomCard::lfHandle);
        EXPECT_NEAR (lf.x, freqToX (card.decayPlotArea, 511.0f), 1e-3f);
        EXPECT_NEAR (lf.y, roomRatioY (card.decayPlotArea, 1.37f), 1e-3f);

        // Relies on the handle constants being consecutive from distanceHandle to hfHandle. It
        // also needs the default settings to keep the handles apart, since overlapping ones would
        // resolve to a single winner.
        for (int h = RoomCard::distanceHandle; h <= RoomCard::hfHandle; ++h)
            EXPECT_EQ (card.hitTestHandle (card.handlePosition (h)), h) << h;

        // 7 px on both axes is 9.9 px in a straight line and 6 px is 8.5 px, so the reach lies
        // between these two. A test on each axis separately could not be told from a radius by
        // moving along one axis alone.
        EXPECT_EQ (card.hitTestHandle (lf + juce::Point<float> (7.0f, 7.0f)), RoomCard::noHandle) << "9.9 px away";
        EXPECT_EQ (card.hitTestHandle (lf + juce::Point<float> (6.0f, 6.0f)), RoomCard::lfHandle) << "8.5 px away";
        EXPECT_EQ (card.hitTestHandle ({distance.x + 8.0f, card.responsePlotArea.getBottom() - 2.0f}),
                   RoomCard::distanceHandle)
            << "anywhere down the plot";
        EXPECT_EQ (card.hitTestHandle ({distance.x, card.responseReadoutArea.getCentreY()}), RoomCard::noHandle)
            << "outside the plot and its metres axis";

        // 5 px right of the distance handle and 8 px right of the room side: the distance handle.
        channel.setProperty ("r1Dist", 6.0f, nullptr);
        const auto side = card.handlePosition (RoomCard::roomSideHandle);
        // Undoes roomTimeToX: pixel to fraction of the plot, to ms, to metres. It reads the span
        // at the time of the call, so the result is right only while the next write leaves that
        // span as it is.
        const auto metresAtX = [&] (float x) {
            return (x - card.responsePlotArea.getX()) / card.responsePlotArea.getWidth() * card.responseSpanMs * 0.343f;
        };
        channel.setProperty ("r1Dist", metresAtX (side.x + 3.0f), nullptr);
        const auto near = card.handlePosition (RoomCard::distanceHandle);
        // Confirms that the new distance landed where it was aimed, and so that the axis did not
        // rescale and make side out of date. The point tested next is then 5 px from one handle
        // and 8 px from the other, within reach of both.
        EXPECT_NEAR (near.x - side.x, 3.0f, 0.01f);
        EXPECT_EQ (card.hitTestHandle ({near.x + 5.0f, near.y}), RoomCard::distanceHandle);

        // Two handles at one place: the distance handle.
        channel.setProperty ("r1Dist", metresAtX (side.x), nullptr);
        EXPECT_EQ (card.hitTestHandle (side), RoomCard::distanceHandle);
    }

    // Counts how often each background image is rendered. The counters add up over the whole test,
    // so each step's expected numbers include all the steps before it and the order matters.
    TEST_F (RoomCardTest, TheImagesAreCachedByWhatTheyShow)
    {
        EXPECT_FALSE (testing::isBlank (testing::paintToImage (card)));
        EXPECT_EQ (card.responseRenders, 1);
        EXPECT_EQ (card.decayRenders, 1);

        card.hoverHandle = RoomCard::lfHandle;
        testing::paintToImage (card);
        EXPECT_EQ (card.responseRenders, 1) << "hover draws only the overlays";
        EXPECT_EQ (card.decayRenders, 1);

        // The damping ratio appears in the decay image alone and the distance in the response
        // image alone, so each write must redraw one image and leave the other's count unchanged.
        channel.setProperty ("r1LfRatio", 0.5f, nullptr);
        testing::paintToImage (card);
        EXPECT_EQ (card.responseRenders, 1);
        EXPECT_EQ (card.decayRenders, 2);

        channel.setProperty ("r1Dist", 3.0f, nullptr);
        testing::paintToImage (card);
        EXPECT_EQ (card.responseRenders, 2);
        EXPECT_EQ (card.decayRenders, 2);

        // Changes a colour inside the palette that the card already points to. Nothing notifies
        // the card and the pointer is the same, so the cache has to compare the colours themselves
        // to see that both images are stale.
        palette.ice = palette.destroy;
        testing::paintToImage (card);
        EXPECT_EQ (card.responseRenders, 3);
        EXPECT_EQ (card.decayRenders, 3);
    }

    // A handle's tip takes precedence over that of the area beneath it. The point 2 px inside the
    // decay plot's corner is clear of the handles and gets the plot's text, and the card's
    // bottom-left corner, below both panels, has none.
    TEST_F (RoomCardTest, TipsByHandleAndArea)
    {
        EXPECT_TRUE (card.tipTextAt (card.handlePosition (RoomCard::distanceHandle)).startsWith ("DISTANCE:"));
        EXPECT_TRUE (card.tipTextAt (card.handlePosition (RoomCard::roomSideHandle)).startsWith ("ROOM:"));
        EXPECT_TRUE (card.tipTextAt (card.handlePosition (RoomCard::lfHandle)).startsWith ("LF DAMPING:"));
        EXPECT_TRUE (card.tipTextAt (card.handlePosition (RoomCard::hfHandle)).startsWith ("HF DAMPING:"));
        EXPECT_TRUE (card.tipTextAt (card.decayPlotArea.getTopLeft() + juce::Point<float> (2.0f, 2.0f))
                         .startsWith ("How long the tail lasts"));
        EXPECT_TRUE (card.tipTextAt (card.responseReadoutArea.getCentre()).startsWith ("The direct sound's level"));
        EXPECT_TRUE (card.tipTextAt ({1.0f, (float) spaceCardSize.y - 1.0f}).isEmpty());
    }

    // The id r10 begins with r1, so a match on the bare prefix would take r10Dist for one of this
    // slot's properties. The handle must stay at 6 m, the distance this slot has without a write,
    // and not move towards 30.
    TEST_F (RoomCardTest, AnotherSlotsPropertiesLeaveTheCardAlone)
    {
        channel.setProperty ("r10Dist", 30.0f, nullptr);
        EXPECT_NEAR (card.handlePosition (RoomCard::distanceHandle).x,
                     roomTimeToX (card.responsePlotArea, 6.0f / 0.343f, card.responseSpanMs), 1e-3f);
        EXPECT_FALSE (testing::isBlank (testing::paintToImage (card)));
    }

    // Both model numbers must lead to the same card type. This test has no UiTest fixture, so it
    // sets up the GUI itself before a component is made.
    TEST (RoomCardFactory, RoomModelsGetThisCard)
    {
        testing::ensureGui();
        for (const int model : {1, 2})
        {
            juce::ValueTree channel ("MASTER");
            channel.setProperty ("r1Model", model, nullptr);
            EXPECT_NE (dynamic_cast<CardOf<RoomCard>*> (makeCard (nullptr, "r1", {}, channel).get()), nullptr) << model;
        }
    }

    // ---------------------------------------------------------------------------------------------------------
    // The handles driven by the pointer on a real processor's channel: each gesture is one undo step.

    class RoomCardDesktop : public testing::UiTest
    {
    protected:
        // The processor is declared first and so destroyed last, after the tree and the card that
        // work on its state. The card, host and pointer are optional because they can be built
        // only once SetUp has found the channel and inserted the slot.
        KolvaRayProcessor processor;
        juce::ValueTree channel;
        Palette palette;
        std::optional<RoomCard> card;
        std::optional<testing::DesktopHost> host;
        std::optional<testing::Pointer> pointer;

        void SetUp() override
        {
            channel = processor.getScene (0).getChildWithName (EngineIds::master);
            ASSERT_TRUE (channel.isValid());
            testing::dispatchPendingMessages();
            // The returned id matters: the tests name their properties with r1, so any other slot
            // id would make them read the wrong ones.
            ASSERT_EQ (eng::addComponent (channel, false, ModuleType::reverb), "r1");
            testing::dispatchPendingMessages();
            // Forgets the insertion, so that an undo in a test cannot remove the reverb itself.
            processor.undoManager.clearUndoHistory();

            card.emplace (&palette, LiveSource{}, "r1");
            card->setSlotState (channel);
            host.emplace (*card, spaceCardSize.x, spaceCardSize.y);
            // Applied after the host has taken the card, so the layout has the design size
            // whatever the host did to the bounds.
            card->setBounds (0, 0, spaceCardSize.x, spaceCardSize.y);
            pointer.emplace (*card);
        }

        // Releases in reverse order of building, as the pointer and the host both refer to the
        // card. Messages still queued are then delivered while the processor exists. If SetUp
        // stopped early this still runs, and resetting an empty optional does nothing.
        void TearDown() override
        {
            pointer.reset();
            host.reset();
            card.reset();
            testing::dispatchPendingMessages();
        }

        // A property that is not set reads as 0.
        float value (const char* id) const { return (float) channel.getProperty (id); }

        // Runs a gesture and checks that it is one undo step that undo takes back.
        void expectOneUndoStep (std::initializer_list<const char*> ids, const std::function<void()>& gesture)
        {
            // Clears the history so that whatever can be undone afterwards came from the gesture,
            // then keeps the old values to compare with after a single undo.
            processor.undoManager.clearUndoHistory();
            std::vector<juce::var> before;
            for (const auto* id : ids)
                before.push_back (channel.getProperty (id));

            gesture();

            // A failure here returns from this helper alone; the calling test goes on.
            ASSERT_TRUE (processor.undoManager.canUndo()) << "the gesture recorded nothing";
            processor.undoManager.undo();
            size_t i = 0;
            for (const auto* id : ids)
                EXPECT_EQ (channel.getProperty (id), before[i++]) << id;
            EXPECT_FALSE (processor.undoManager.canUndo()) << "the gesture was more than one undo step";
            // Puts the gesture's result back, so the caller can go on to check the state after it,
            // as the distance drag does with its refitted span.
            processor.undoManager.redo();
        }

        // Turns a fraction of the time axis into an x position, the reverse of what the drag
        // functions take.
        float plotX (float t) const { return card->responsePlotArea.getX() + t * card->responsePlotArea.getWidth(); }
    };

    // The axis normally fits the distance shown, which would feed back during a drag: a longer
    // distance stretches the axis, the same pixel then means more metres, and the value climbs
    // without the pointer moving. Freezing the span from press to release breaks that loop.
    TEST_F (RoomCardDesktop, ADistanceDragHoldsItsAxisUntilRelease)
    {
        const auto start = card->handlePosition (RoomCard::distanceHandle);
        const auto spanAtPress = card->responseSpanMs;
        const juce::Point<float> target (plotX (0.9f), start.y);

        expectOneUndoStep ({"r1Dist"},
                           [&]
                           {
                               pointer->down (start);
                               EXPECT_EQ (card->dragHandle, RoomCard::distanceHandle);
                               pointer->dragTo (target, 6);

                               // Held still at the far end: the value must not creep on.
                               for (int i = 0; i < 8; ++i)
                                   pointer->dragTo (target + juce::Point<float> (i % 2 == 0 ? 0.4f : 0.0f, 0.0f));

                               EXPECT_FLOAT_EQ (card->responseSpanMs, spanAtPress) << "the axis is frozen";
                               // The reference uses the span from the press, and the tolerance is
                               // about one 0.1 m step.
                               EXPECT_NEAR (value ("r1Dist"), distanceForDrag (0.9f, spanAtPress), 0.11f);
                               EXPECT_LT (value ("r1Dist"), 40.0f) << "the drag ran away to its limit";
                               pointer->up();
                           });

        EXPECT_EQ (card->dragHandle, RoomCard::noHandle);
        const auto p = makeRoomParams (card->currentSlotRecord());
        EXPECT_FLOAT_EQ (card->responseSpanMs, roomResponseSpan (p, computeReverbTuning (p)))
            << "released, the axis fits the new distance";
        EXPECT_GT (card->responseSpanMs, spanAtPress);
    }

    // Drags the side of the default room, about 17.7 m for 5514 m3, down to 10 m. The target is
    // worked out with the span at the press, so a size of 0.566 comes out only if that span still
    // applies during the small moves.
    TEST_F (RoomCardDesktop, ARoomSizeDragStaysWhereThePointerIs)
    {
        const auto start = card->handlePosition (RoomCard::roomSideHandle);
        const auto spanAtPress = card->responseSpanMs;
        const auto tenMetres = 10.0f / 0.343f / spanAtPress;
        const juce::Point<float> target (plotX (tenMetres), start.y);

        expectOneUndoStep ({"r1Size"},
                           [&]
                           {
                               pointer->down (start);
                               EXPECT_EQ (card->dragHandle, RoomCard::roomSideHandle);
                               pointer->dragTo (target, 5);
                               for (int i = 0; i < 6; ++i)
                                   pointer->dragTo (target + juce::Point<float> (i % 2 == 0 ? 0.3f : 0.0f, 0.0f));
                               EXPECT_NEAR (value ("r1Size"), 0.566f, 0.01f);
                               pointer->up();
                           });
    }

    // One handle writes two properties, and both must fall into the same undo step. The targets
    // lie outside the plot to show that the drag continues there and that each value stops at its
    // own limit.
    TEST_F (RoomCardDesktop, ACrosshairDragWritesFrequencyAndRatioAsOneStep)
    {
        const auto start = card->handlePosition (RoomCard::lfHandle);
        const auto& plot = card->decayPlotArea;

        expectOneUndoStep ({"r1LfHz", "r1LfRatio"},
                           [&]
                           {
                               pointer->drag (start, {plot.getX() + plot.getWidth() * 0.5f, plot.getY() - 20.0f});
                               EXPECT_FLOAT_EQ (value ("r1LfRatio"), 2.0f) << "past the top: 2.2, clamped";
                               EXPECT_NEAR (value ("r1LfHz"), 632.456f, 3.0f);
                           });

        // Read after the first gesture has been redone, so it is the handle's current position.
        const auto high = card->handlePosition (RoomCard::hfHandle);
        expectOneUndoStep ({"r1HfHz", "r1HfRatio"},
                           [&]
                           {
                               pointer->drag (high, {plot.getRight() + 30.0f, plot.getBottom() + 20.0f});
                               EXPECT_FLOAT_EQ (value ("r1HfRatio"), 0.1f);
                               EXPECT_FLOAT_EQ (value ("r1HfHz"), 16000.0f);
                           });
    }

    // The values are first moved off their defaults, because writing an equal value to a tree
    // records nothing and the undo check would then fail. They are written without an undo
    // manager, and the model is refreshed so the handles are at the new places.
    TEST_F (RoomCardDesktop, DoubleClicksPutTheDefaultsBack)
    {
        channel.setProperty ("r1LfHz", 100.0, nullptr);
        channel.setProperty ("r1LfRatio", 0.3, nullptr);
        channel.setProperty ("r1Dist", 12.0, nullptr);
        channel.setProperty ("r1Size", 0.2, nullptr);
        card->refreshModel();

        expectOneUndoStep ({"r1LfHz", "r1LfRatio"},
                           [&]
                           {
                               pointer->doubleClick (card->handlePosition (RoomCard::lfHandle));
                               EXPECT_FLOAT_EQ (value ("r1LfHz"), 511.0f);
                               EXPECT_FLOAT_EQ (value ("r1LfRatio"), 1.37f);
                           });

        expectOneUndoStep ({"r1Dist"},
                           [&]
                           {
                               // The position is looked up inside each gesture, since the previous
                               // reset may have moved the handle or the axis. The expected 2 m is
                               // the reset value, which differs from the 6 m of an untouched slot.
                               pointer->doubleClick (card->handlePosition (RoomCard::distanceHandle));
                               EXPECT_FLOAT_EQ (value ("r1Dist"), 2.0f) << "as its tooltip says";
                           });

        expectOneUndoStep ({"r1Size"},
                           [&]
                           {
                               pointer->doubleClick (card->handlePosition (RoomCard::roomSideHandle));
                               EXPECT_FLOAT_EQ (value ("r1Size"), 0.8135f);
                           });
    }

    // A damping handle moves both ways and shows a hand, while the distance handle moves sideways
    // and shows a left-right arrow. Moving on to the readout must clear both the hover and the
    // cursor.
    TEST_F (RoomCardDesktop, HoverPicksTheHandleAndItsCursor)
    {
        pointer->move (card->handlePosition (RoomCard::lfHandle));
        EXPECT_EQ (card->hoverHandle, RoomCard::lfHandle);
        EXPECT_EQ (card->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::DraggingHandCursor));

        pointer->move (card->handlePosition (RoomCard::distanceHandle));
        EXPECT_EQ (card->hoverHandle, RoomCard::distanceHandle);
        EXPECT_EQ (card->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::LeftRightResizeCursor));

        pointer->move (card->responseReadoutArea.getCentre());
        EXPECT_EQ (card->hoverHandle, RoomCard::noHandle);
        EXPECT_EQ (card->getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
    }

    // A handle is chosen at the press, so a drag that starts on empty plot must not pick one up on
    // its way to the centre. It must leave no undo step and no frozen axis behind.
    TEST_F (RoomCardDesktop, APressAwayFromTheHandlesWritesNothing)
    {
        processor.undoManager.clearUndoHistory();
        pointer->drag (card->decayPlotArea.getTopLeft() + juce::Point<float> (30.0f, 60.0f),
                       card->decayPlotArea.getCentre());
        EXPECT_FALSE (processor.undoManager.canUndo());
        EXPECT_FALSE (card->spanFrozen);
    }

} // namespace
} // namespace kolvaray::ui
