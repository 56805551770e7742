/*
 * Checks the delay card's bindings, layout, texts, cached taps picture, undo steps and live wet
 * meter. Most tests write the channel tree and read the card, which follows without a tick; the
 * taps title, readouts and picture come from free functions that work on a record of the slot's
 * settings. The pointer tests run on a processor with an undo manager, to show that one gesture
 * makes one step. The last test pushes audio through a real chain and drives the card's timer
 * callback with a fake clock, so audio and clock have to advance together.
 */
#include "ui/cards/space/DelayCard.h"

#include "engine/model/Identifiers.h"
#include "engine/model/ModuleTypes.h"
#include "ui/ControlRig.h"
#include "ui/UiHarness.h"
#include "ui/cards/CardTestRig.h"
#include "ui/cards/NoteDivisions.h"
#include "ui/cards/framework/CardFactory.h"

#include "SpaceCardRig.h"

#include <gtest/gtest.h>

namespace kolvaray::ui
{
namespace
{
    using testing::cardDesignHeight;
    using testing::cardDesignWidth;
    using testing::cardIn;

    // Milliseconds given to the card in place of the real clock. Time moves only where a test adds
    // to it, which makes the meter's rise and fall repeatable.
    double fakeNow = 0.0;
    double fakeClock()
    {
        return fakeNow;
    }

    // A named array, because a string literal can't be a template argument and the fixtures take
    // the slot that way.
    constexpr char delaySlot[] = "y1";

    std::unique_ptr<CardBody> delayHolder (const Palette& palette, LiveSource source = {})
    {
        return testing::holderOf<DelayCard> (palette, delaySlot, std::move (source));
    }

    using DelayCardTest = testing::CardOnChannel<DelayCard, delaySlot>;

    TEST_F (DelayCardTest, TheFactoryMakesItForADelaySlot)
    {
        auto made = makeCard (&palette, "y3", {}, channel);
        ASSERT_NE (made, nullptr);
        auto* delay = dynamic_cast<CardOf<DelayCard>*> (made.get());
        ASSERT_NE (delay, nullptr);
        EXPECT_EQ (delay->card.timeKnob.getId(), juce::Identifier ("y3Time"));
        EXPECT_TRUE (delay->card.isTicking());
    }

    TEST_F (DelayCardTest, WidgetsAreBoundToTheSlotsParameters)
    {
        EXPECT_EQ (card.timeKnob.getId(), juce::Identifier ("y1Time"));
        EXPECT_EQ (card.feedbackKnob.getId(), juce::Identifier ("y1Fb"));
        EXPECT_EQ (card.lowCutKnob.getId(), juce::Identifier ("y1LowCut"));
        EXPECT_EQ (card.highCutKnob.getId(), juce::Identifier ("y1HighCut"));
        EXPECT_EQ (card.mixKnob.getId(), juce::Identifier ("y1Mix"));

        // `==` on two ValueTrees asks whether they refer to the same shared data, so this proves
        // that the knobs edit the channel itself and not a copy with equal contents.
        for (auto* knob : {&card.timeKnob, &card.feedbackKnob, &card.lowCutKnob, &card.highCutKnob, &card.mixKnob})
            EXPECT_EQ (knob->getState(), channel);

        EXPECT_EQ (card.timeKnob.valueText (250.0f), "250 ms");
        EXPECT_EQ (card.feedbackKnob.valueText (0.35f), "35%");
        EXPECT_EQ (card.lowCutKnob.valueText (100.0f), "100 Hz");
        EXPECT_EQ (card.highCutKnob.valueText (8000.0f), "8.00 kHz");
        EXPECT_EQ (card.mixKnob.valueText (0.3f), "30%");
        EXPECT_EQ (card.highCutKnob.getDefaultValue(), 8000.0f);
        // On a log scale the middle of 20 to 2000 Hz is the geometric mean, sqrt(20 * 2000) = 200
        // Hz; on a linear scale it would be 1010 Hz.
        EXPECT_NEAR (card.lowCutKnob.toProportion (std::sqrt (20.0f * 2000.0f)), 0.5f, 1e-3f) << "LOW CUT turns log";

        EXPECT_EQ (card.noteChooser.getIndex(), 10) << "1/8 by default";
        EXPECT_EQ (card.noteChooser.caption, "SYNC");
    }

    TEST_F (DelayCardTest, LayoutAtTheDesignSize)
    {
        const auto knobsTop = card.timeKnob.getY();
        for (auto* knob : {&card.timeKnob, &card.feedbackKnob, &card.lowCutKnob, &card.highCutKnob, &card.mixKnob})
        {
            EXPECT_EQ (knob->getY(), knobsTop) << "one row of five";
            EXPECT_LE (knob->getBottom(), cardDesignHeight);
        }

        EXPECT_EQ (card.syncToggle.getBounds(), juce::Rectangle<int> (0, 0, cardToggleWidth ("SYNC"), 26));
        EXPECT_EQ (card.pingToggle.getX(), card.syncToggle.getRight() + 8);
        EXPECT_EQ (card.pingToggle.getWidth(), cardToggleWidth ("PING-PONG"));
        // The chooser reaches 4 px past the toggles above and below, -4 to 30 against 0 to 26, so
        // they share a centre line at y = 13.
        EXPECT_EQ (card.noteChooser.getBounds(), juce::Rectangle<int> (card.pingToggle.getRight() + 8, -4, 200, 34));

        EXPECT_EQ (card.display.getY(), 26.0f + 8.0f);
        EXPECT_EQ (card.display.getBottom(), (float) knobsTop - 8.0f);
        EXPECT_EQ (card.areas.bodyArea.getY(), card.display.getY() + 18.0f);
        EXPECT_EQ (card.wetHeader.getRight(), card.wetArea.plotArea.getRight());
        EXPECT_EQ (card.wetArea.scope.image.getWidth(), (int) card.wetArea.plotArea.getWidth());
        // The image has one column per whole pixel of plot width, and the columns together cover
        // just under 1000 frames. With 250 columns, for example, each would take almost 4 frames.
        EXPECT_FLOAT_EQ (card.framesPerColumn, 999.99994f / (float) card.wetArea.scope.image.getWidth());

        EXPECT_TRUE (card.areas.bodyArea.contains (card.wetArea.readoutArea));
        EXPECT_TRUE (card.areas.tapsPanel.contains (card.areas.repeatReadout));
        EXPECT_TRUE (card.areas.tapsPanel.contains (card.areas.timeReadout));
        EXPECT_FALSE (card.areas.timeReadout.intersects (card.areas.repeatReadout));
        EXPECT_FALSE (card.areas.tapsPlot.intersects (card.areas.timeReadout));
        EXPECT_GT (card.areas.tapsPlot.getHeight(), 60.0f);

        // The part to repaint when the taps change. It has to hold all that names or draws the
        // repeats, and stay clear of the wet panel so that an edit doesn't redraw that as well.
        const auto tapsSide = card.tapsSide().toFloat();
        EXPECT_TRUE (tapsSide.contains (card.areas.tapsHeader)) << "the header names the division: it repaints too";
        EXPECT_TRUE (tapsSide.contains (card.areas.tapsPanel));
        EXPECT_FALSE (tapsSide.intersects (card.areas.wetPanel));

        EXPECT_EQ (card.mainPlotArea(), card.areas.bodyArea);
        EXPECT_EQ (card.plotAreas(), (std::vector<juce::Rectangle<float>>{card.wetArea.plotArea, card.areas.tapsPlot}));
        EXPECT_EQ (card.resetAreas(), (std::vector<juce::Rectangle<float>>{card.wetHeader, card.areas.tapsHeader}));

        // Sizes with too little room for the fixed parts: what is left over has to stop at 0 and
        // not go negative.
        for (const auto& size : {juce::Point<int> (0, 0), juce::Point<int> (120, 60), juce::Point<int> (300, 500)})
        {
            holder->setSize (size.x, size.y);
            EXPECT_GE (card.areas.tapsPlot.getWidth(), 0.0f);
            EXPECT_GE (card.areas.tapsPlot.getHeight(), 0.0f);
            EXPECT_GE (card.noteChooser.getWidth(), 0);
            juce::ignoreUnused (testing::paintToImage (*holder)); // a card of no room still paints
        }
    }

    // SYNC on shows the division, dims TIME (still editable) and renames the readouts; off shows the time.
    struct SyncCase
    {
        bool sync;
        double division, timeMs;
        const char *chooserText, *readoutTitle, *readoutValue, *header;
    };

    class DelayCardSync : public DelayCardTest, public ::testing::WithParamInterface<SyncCase>
    {
    };

    TEST_P (DelayCardSync, ReadoutsAndDims)
    {
        const auto c = GetParam();
        channel.setProperty ("y1Sync", c.sync, nullptr);
        channel.setProperty ("y1Div", c.division, nullptr);
        channel.setProperty ("y1Time", c.timeMs, nullptr);

        // The settings go from the tree to a record and from there to the taps model; the title,
        // readout and picture checked below are worked out from that model, the first two together
        // with the division index.
        const auto record = card.currentSlotRecord();
        const auto model = delayTapsModel (record);
        const auto division = delayDivisionIndex (record);
        const auto readout = delayTimeReadout (model, division);

        EXPECT_EQ (card.noteChooser.isVisible(), c.sync);
        EXPECT_EQ (card.timeKnob.isRelevant(), !c.sync);
        EXPECT_TRUE (card.feedbackKnob.isRelevant());
        EXPECT_EQ (juce::String (noteDivisionName (card.noteChooser.getIndex())), c.chooserText);
        EXPECT_EQ (readout.title, c.readoutTitle);
        EXPECT_EQ (readout.value, c.readoutValue);
        EXPECT_EQ (delayTapsTitle (model, division), c.header);

        const auto picture = delayTapsPicture (model, card.areas.tapsPlot, card.areas.tapsCaption);
        // Marks without a label are passed over. With SYNC on a label is the repeat's number,
        // otherwise its time to the nearest ms: at 37.5 ms the third repeat comes at 112.5, which
        // `lround` turns into 113.
        for (const auto& mark : picture.marks)
            if (mark.label.isNotEmpty())
                EXPECT_EQ (mark.label, c.sync ? juce::String (mark.index)
                                              : juce::String ((int) std::lround (mark.index * c.timeMs)));
    }

    // The last two rows hold divisions out of range, which end at the nearest valid index: 18
    // becomes 17 (1/2D) and -1 becomes 0 (1/64T). In the second row SYNC is off, so 1/32 stays
    // chosen while the readouts show the time.
    INSTANTIATE_TEST_SUITE_P (
        Settings, DelayCardSync,
        ::testing::Values (SyncCase{false, 10.0, 250.0, "1/8", "TIME", "250 ms", "TAPS  (ms)"},
                           SyncCase{false, 4.0, 37.5, "1/32", "TIME", "37.5 ms", "TAPS  (ms)"},
                           SyncCase{true, 10.0, 250.0, "1/8", "NOTE", "1/8", "TAPS  EVERY 1/8"},
                           SyncCase{true, 17.0, 250.0, "1/2D", "NOTE", "1/2D", "TAPS  EVERY 1/2D"},
                           SyncCase{true, 0.0, 250.0, "1/64T", "NOTE", "1/64T", "TAPS  EVERY 1/64T"},
                           SyncCase{true, 18.0, 250.0, "1/2D", "NOTE", "1/2D", "TAPS  EVERY 1/2D"},
                           SyncCase{true, -1.0, 250.0, "1/64T", "NOTE", "1/64T", "TAPS  EVERY 1/64T"}));

    TEST_F (DelayCardTest, TheDivisionShowsUntilTheTreeSaysSyncIsOff)
    {
        auto fresh = delayHolder (palette);
        EXPECT_TRUE (cardIn<DelayCard> (*fresh).noteChooser.isVisible()) << "before the holder hands over the tree";
        // This tree has no `y1Sync`, which counts as off, so the chooser goes from visible to
        // hidden here.
        fresh->setSlotState (channel, 20.0f, 20000.0f);
        EXPECT_FALSE (cardIn<DelayCard> (*fresh).noteChooser.isVisible());
    }

    TEST_F (DelayCardTest, TheTapsPlotRendersOnlyWhenWhatItShowsChanges)
    {
        const auto first = testing::paintToImage (*holder);
        EXPECT_FALSE (testing::isBlank (first));
        // Copying a `juce::Image` shares its pixels, and `==` compares that shared object. An
        // equal image after a paint therefore means that nothing was rendered anew, and the copy
        // keeps the old pixels alive for the comparison.
        const auto image = card.tapsImage.image;
        const auto key = card.tapsImage.key;
        EXPECT_EQ (image.getWidth(), (int) std::ceil (card.areas.tapsPanel.getWidth()));

        juce::ignoreUnused (testing::paintToImage (*holder));
        EXPECT_TRUE (card.tapsImage.image == image) << "a paint with nothing new blits the cached image";

        // The palette is changed in place and the card isn't told. The key has to include the
        // colour for the cached picture to be replaced at the next paint.
        palette.ice = palette.enhance;
        juce::ignoreUnused (testing::paintToImage (*holder));
        EXPECT_NE (card.tapsImage.key, key) << "a scene switch re-renders the decay line";

        channel.setProperty ("y1Fb", 0.8, nullptr);
        const auto afterScene = card.tapsImage.key;
        juce::ignoreUnused (testing::paintToImage (*holder));
        EXPECT_NE (card.tapsImage.key, afterScene);

        // At scale 2 the picture needs twice the pixels each way, so a change of scale has to
        // cause a new render too.
        juce::ignoreUnused (testing::paintToImage (*holder, 2.0f));
        EXPECT_EQ (card.tapsImage.scale, 2.0f);
        EXPECT_EQ (card.tapsImage.image.getWidth(), (int) std::ceil (card.areas.tapsPanel.getWidth() * 2.0f));
    }

    TEST_F (DelayCardTest, TooltipsByArea)
    {
        const auto at = [this] (juce::Rectangle<float> r) { return card.tipTextAt (r.getCentre()); };
        EXPECT_TRUE (at (card.wetArea.readoutArea).startsWith ("The highest level of the delay's wet signal"));
        EXPECT_EQ (at (card.areas.timeReadout), "The time between repeats.");
        EXPECT_TRUE (at (card.areas.repeatReadout).startsWith ("How much quieter each repeat is"));
        EXPECT_TRUE (at (card.areas.tapsPlot).startsWith ("Every repeat at its real time and level"));
        EXPECT_TRUE (at (card.wetArea.plotArea).startsWith ("The output (dark) and the delay's wet signal"));
        EXPECT_EQ (at (card.wetArea.meterArea), at (card.wetArea.plotArea));
        EXPECT_EQ (card.tipTextAt ({1.0f, (float) cardDesignHeight - 1.0f}), "");
    }

    // Edits through the card's widgets with a real pointer and the processor's undo session.
    using DelayCardDesktop = testing::CardOnProcessor<DelayCard, delaySlot>;

    TEST_F (DelayCardDesktop, AKnobDragIsOneUndoStepAndMovesTheTaps)
    {
        testing::Pointer pointer (card);
        const auto from = faceOf (card.feedbackKnob);

        pointer.drag (from, from - juce::Point<float> (0.0f, 60.0f));
        const auto fb = (float) (double) rig.channel.getProperty ("y1Fb");
        EXPECT_GT (fb, 0.35f) << "up raises the feedback";
        // Each repeat is the one before times the feedback: a value of 0.5, for example, gives 20
        // log10(0.5) = -6.02 dB per repeat.
        EXPECT_NEAR (delayTapsModel (card.currentSlotRecord()).repeatDb, 20.0f * std::log10 (fb), 1e-4f);

        ASSERT_TRUE (rig.processor.undoManager.canUndo());
        rig.processor.undoManager.undo();
        // The property was absent before the drag, so undo has to remove it, not write the default
        // value in its place.
        EXPECT_FALSE (rig.channel.hasProperty ("y1Fb"));
        EXPECT_FALSE (rig.processor.undoManager.canUndo()) << "the drag was more than one undo step";
    }

    TEST_F (DelayCardDesktop, EveryKnobDragIsOneUndoStep)
    {
        testing::Pointer pointer (card);

        for (auto* knob : {&card.timeKnob, &card.lowCutKnob, &card.highCutKnob, &card.mixKnob})
        {
            SCOPED_TRACE (knob->getId().toString());
            // Cleared for each knob, so that `canUndo` being false after one undo proves the drag
            // was a single step.
            rig.processor.undoManager.clearUndoHistory();
            const auto from = faceOf (*knob);
            pointer.drag (from, from + juce::Point<float> (0.0f, -40.0f));

            EXPECT_TRUE (rig.channel.hasProperty (knob->getId()));
            EXPECT_GT (knob->getValue(), knob->getDefaultValue());
            rig.processor.undoManager.undo();
            EXPECT_FALSE (rig.channel.hasProperty (knob->getId()));
            EXPECT_FALSE (rig.processor.undoManager.canUndo());
        }
    }

    TEST_F (DelayCardDesktop, SyncClickShowsTheDivisionAndUndoHidesItAgain)
    {
        testing::Pointer pointer (card);
        EXPECT_FALSE (card.noteChooser.isVisible());

        // The empty value stands for a property that isn't in the tree yet. The checks in the
        // lambda run after the click and before the undo; those after the call see the undone
        // state.
        rig.expectOneUndoStep ("y1Sync", {}, true,
                               [&]
                               {
                                   pointer.click (card.syncToggle.getBounds().getCentre().toFloat());
                                   EXPECT_TRUE (card.noteChooser.isVisible());
                                   EXPECT_FALSE (card.timeKnob.isRelevant());
                               });

        // The undo went behind the toggle's back: the card still follows it.
        EXPECT_FALSE (card.noteChooser.isVisible());
        EXPECT_TRUE (card.timeKnob.isRelevant());
    }

    TEST_F (DelayCardDesktop, AClickOnTheWetPeakResetsTheHold)
    {
        testing::Pointer pointer (card);
        card.wetArea.peakHold = -3.0f;
        pointer.click (card.wetArea.readoutArea.getCentre());
        EXPECT_EQ (card.wetArea.peakHold, card.wetArea.peakFloor);
        EXPECT_EQ (wetPeakReadout (card.wetArea).text, "-inf");

        card.wetArea.peakHold = -3.0f;
        pointer.click (card.areas.tapsPlot.getCentre());
        EXPECT_EQ (card.wetArea.peakHold, -3.0f) << "a click elsewhere keeps it";
    }

    // Silent blocks through the runner's chain: the input has stopped, the delay's tail rings out.
    void runSilence (testing::AudioRunner& audio, int blocks)
    {
        juce::AudioBuffer<float> buffer (2, testing::AudioRunner::blockSize);

        for (int b = 0; b < blocks; ++b)
        {
            // The chain works in place, so without a clear before each block the delay's tail
            // would go back in as input.
            buffer.clear();
            ProcessContext ctx;
            ctx.channelKey = audio.chain.getChainIndex();
            audio.chain.run (buffer, audio.record, ctx);
        }
    }

    TEST_F (DelayCardDesktop, TheWetAreaRisesWithInputAndFallsAfterItStops)
    {
        testing::AudioRunner audio ({ModuleType::delay}, 0.5f);
        const auto stage = stageIdOf (ModuleType::delay, 1);
        auto* delay = dynamic_cast<DelayCompDsp*> (audio.module (stage));
        ASSERT_NE (delay, nullptr);

        auto live = delayHolder (palette, [&] { return fetchLive (&audio.chain, ModuleType::delay, stage); });
        auto& liveCard = cardIn<DelayCard> (*live);
        // Set before the first tick, so that no real time gets into the card's time steps.
        liveCard.setTickClock (fakeClock);
        live->setSlotState (audio.channel, 20.0f, 20000.0f);
        testing::DesktopHost liveHost (*live, cardDesignWidth, cardDesignHeight);
        live->setBounds (0, 0, cardDesignWidth, cardDesignHeight);

        // 33 ms of audio per tick: six blocks of 256 at 48 kHz.
        const auto tick = [&] (bool input)
        {
            if (input)
                audio.runBlocks (6);
            else
                runSilence (audio, 6);
            // 6 * 256 = 1536 samples last 32 ms, close to this step of 33 ms. The clock moves
            // before the callback, so the card sees the time in which this audio played.
            fakeNow += 33.0;
            liveCard.timerCallback();
        };

        // The first tick attaches the card to the tap. The audio run just before it is not read,
        // so the meter is still at its floor.
        tick (true);
        EXPECT_EQ (delay->tap.readers.load(), 1);
        const auto floor = liveCard.wetArea.ballistics.floorDb;
        EXPECT_EQ (liveCard.wetArea.ballistics.shownDb, floor);
        const auto idleAfterAttaching = liveCard.idleTicks; // the attaching pull reads nothing

        for (int t = 0; t < 30; ++t)
            tick (true);

        EXPECT_GT (liveCard.wetArea.ballistics.shownDb, -20.0f) << "the wet meter rises with the repeats";
        EXPECT_GT (liveCard.wetArea.peakHold, -20.0f);
        const auto held = liveCard.wetArea.peakHold;
        EXPECT_FALSE (testing::isBlank (liveCard.wetArea.scope.image));

        // 150 ticks carry 4.8 s of silence. At 35% feedback each repeat is about 9.1 dB quieter
        // than the one before, so the tail has time to sink under the meter's floor.
        for (int t = 0; t < 150; ++t)
            tick (false);

        EXPECT_EQ (liveCard.wetArea.ballistics.shownDb, floor) << "the tail rang out and the meter fell back";
        EXPECT_GE (liveCard.wetArea.peakHold, held) << "the hold stays until a click";
        // Silent blocks still deliver frames, so these ticks don't count as idle: idle means that
        // nothing arrived, not that nothing was heard.
        EXPECT_EQ (liveCard.idleTicks, idleAfterAttaching) << "frames kept coming";

        // No audio at all: once the meter's hold has fallen too, nothing moves and the ticks count as idle.
        for (int t = 0; t < 400 && liveCard.idleTicks <= DelayCard::idleTickLimit; ++t)
        {
            // The loop gives up after 400 ticks, 13.2 s of clock time, so a count that never
            // passes the limit ends in a failed check and not in an endless loop.
            fakeNow += 33.0;
            liveCard.timerCallback();
        }
        EXPECT_GT (liveCard.idleTicks, DelayCard::idleTickLimit);

        // Destroys the card, so `liveCard` must not be used past this line. The module belongs to
        // the runner's chain and can still be asked for its reader count.
        live.reset();
        EXPECT_EQ (delay->tap.readers.load(), 0) << "closing the card detaches it";
    }

} // namespace
} // namespace kolvaray::ui
