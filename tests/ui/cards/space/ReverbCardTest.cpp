/*
 * Checks the reverb card first without audio, then over a running chain. Settings travel through
 * the `channel` tree: writing a property such as `r1Decay` reaches the knobs, the decay figures
 * and the repaint counter with no call to the card itself. Caching and repainting are observed
 * through the card's own counters, compared before and after a step. The desktop tests call
 * `timerCallback` by hand, and there the chain has to outlive the card, because the card's live
 * source reads from it.
 */
#include "ui/cards/space/ReverbCard.h"

#include "../CardTestRig.h"
#include "ReverbCardRig.h"
#include "engine/model/Identifiers.h"
#include "engine/model/ModuleTypes.h"
#include "ui/UiHarness.h"
#include "ui/cards/framework/CardFactory.h"

#include <gtest/gtest.h>

namespace kolvaray::ui
{
namespace
{
    using testing::spaceCardSize;

    // The card gets an empty live source, so these tests need no chain.
    class ReverbCardTest : public testing::UiTest
    {
    protected:
        // Declared before the card, which holds a pointer to it, and so destroyed after it. It is
        // not const because the cache test changes a colour.
        Palette palette;
        // A ValueTree is a handle to shared data, so what a test writes here is what the card
        // sees.
        juce::ValueTree channel{"MASTER"};
        ReverbCard card{&palette, LiveSource{}, "r1"};

        void SetUp() override
        {
            // Until this call the card is not tied to `channel`, and writes to the tree would not
            // reach it.
            card.setSlotState (channel);
            card.setBounds (0, 0, spaceCardSize.x, spaceCardSize.y);
        }
    };

    TEST (ReverbCardTexts, KnobTexts)
    {
        struct Case
        {
            juce::String (*text) (float);
            float value;
            const char* expected;
        };

        // Decay runs linearly from 0.25 s to 1.20 s, so 0.5 gives 0.725 s, shown as 0.73, and 2.0
        // is held at 1. Width is rounded to whole percent before MONO is chosen: 0.004 is 0.4 %
        // and becomes MONO, 0.005 rounds up to 1%. The dB text reads OFF at -24 and below, and 0
        // carries no plus sign.
        for (const auto& c :
             {Case{decayText, 0.0f, "0.25 s"}, Case{decayText, 1.0f, "1.20 s"}, Case{decayText, 0.5f, "0.73 s"},
              Case{decayText, 2.0f, "1.20 s"}, Case{widthText, 0.004f, "MONO"}, Case{widthText, 1.5f, "150%"},
              Case{widthText, 0.005f, "1%"}, Case{formatDbOrOff, -24.0f, "OFF"}, Case{formatDbOrOff, -30.0f, "OFF"},
              Case{formatDbOrOff, 3.0f, "+3.0 dB"}, Case{formatDbOrOff, 0.0f, "0.0 dB"},
              Case{formatDbOrOff, -6.54f, "-6.5 dB"}})
            EXPECT_EQ (c.text (c.value), c.expected) << c.value;
    }

    TEST_F (ReverbCardTest, TheDecayFiguresFollowTheSlot)
    {
        struct Case
        {
            // An initializer_list does not own its elements. They live as long as `cases` because
            // it is initialised in place; a Case returned from a helper would point at dead ones.
            std::initializer_list<std::pair<const char*, float>> settings;
            // `rt60` is in seconds, the other three in milliseconds.
            float rt60, onset, spread, span;
            const char *rt60Text, *onsetText;
        };

        // The span is the onset, half the spread and the RT60 added up: 10 + 14 + 725 = 749 for
        // the defaults, 60 + 14 + 1200 = 1274 in the third row. The onset is 10 ms plus the
        // pre-delay, and a negative pre-delay counts as 0, so -5 still gives 10. A larger size
        // widens the spread, here to 48 ms.
        const Case cases[] = {
            {{}, 0.725f, 10.0f, 28.0f, 749.0f, "0.73 s", "10 ms"},
            {{{"r1Decay", 0.0f}}, 0.25f, 10.0f, 28.0f, 274.0f, "0.25 s", "10 ms"},
            {{{"r1Decay", 1.0f}, {"r1Pre", 50.0f}}, 1.2f, 60.0f, 28.0f, 1274.0f, "1.20 s", "60 ms"},
            {{{"r1Size", 1.0f}, {"r1Pre", -5.0f}}, 0.725f, 10.0f, 48.0f, 759.0f, "0.73 s", "10 ms"},
        };

        for (const auto& c : cases)
        {
            // Drops the settings of the case before, so that whatever a case does not name is back
            // at its default.
            channel.removeAllProperties (nullptr);
            for (const auto& [id, value] : c.settings)
                channel.setProperty (id, value, nullptr);

            const auto f = reverbDecayFigures (card.currentSlotRecord());
            EXPECT_NEAR (f.rt60, c.rt60, 1e-5f);
            EXPECT_NEAR (f.onset, c.onset, 1e-5f);
            EXPECT_NEAR (f.spread, c.spread, 1e-5f);
            EXPECT_NEAR (f.span, c.span, 1e-3f);
            EXPECT_EQ (juce::String (f.rt60, 2) + " s", c.rt60Text);
            // The knob formats its own value and the figures are computed from the slot, so the
            // two could drift apart if one formula changed.
            EXPECT_EQ (card.decayKnob.valueText (card.decayKnob.getValue()), c.rt60Text)
                << "the knob and the readout agree";
            EXPECT_EQ (juce::String ((int) std::lround (f.onset)) + " ms", c.onsetText);
        }
    }

    TEST_F (ReverbCardTest, EarlyOffDrawsNoSticks)
    {
        auto figures = reverbDecayFigures (card.currentSlotRecord());
        const auto sticks = reverbEarlySticks (figures);
        // A count of sticks; that the default spread is 28 ms as well plays no part here.
        ASSERT_EQ (sticks.size(), 28u) << "at 0 dB every stick shows";
        EXPECT_FLOAT_EQ (sticks.front().timeMs, figures.onset);
        EXPECT_LT (sticks.back().levelDb, sticks.front().levelDb) << "later reflections are softer";

        for (const auto& s : sticks)
        {
            EXPECT_LE (s.levelDb, 0.0f);
            EXPECT_GE (s.timeMs, figures.onset);
            // The end of the spread is exclusive, the onset inclusive: the first stick stands
            // exactly on it.
            EXPECT_LT (s.timeMs, figures.onset + figures.spread);
        }

        channel.setProperty ("r1Early", -24.0f, nullptr);
        // The figures are a copy taken from the slot, so they have to be read again after the
        // write.
        figures = reverbDecayFigures (card.currentSlotRecord());
        // At OFF the level becomes -200 dB, far below anything the plot shows, and the list of
        // sticks is empty rather than full of invisible ones.
        EXPECT_EQ (figures.earlyDb, -200.0f);
        EXPECT_TRUE (reverbEarlySticks (figures).empty());
        EXPECT_EQ (card.earlyKnob.valueText (-24.0f), "OFF");
        EXPECT_EQ (card.earlyKnob.valueText (3.0f), "+3.0 dB");
    }

    TEST (ReverbCardAxis, TimeLabelsNeverCrowd)
    {
        const juce::Rectangle<float> plot (40.0f, 10.0f, 300.0f, 100.0f);
        // On this axis the four labels lie 54.8, 109.6, 173.3 and 245.1 px from the left edge, so
        // each pair is at least 50 px apart.
        EXPECT_EQ (reverbTimeLabels (plot, 749.0f), (std::vector<float>{25, 100, 250, 500}));

        EXPECT_FLOAT_EQ (reverbDecayX (plot, 0.0f, 749.0f), 40.0f);
        // x is 40 + 300 * sqrt (time / span): a quarter of the span gives half the width, 190.
        // Times past the span stop at the right edge, 340.
        EXPECT_FLOAT_EQ (reverbDecayX (plot, 749.0f / 4.0f, 749.0f), 190.0f) << "a square-root axis";
        EXPECT_FLOAT_EQ (reverbDecayX (plot, 2000.0f, 749.0f), 340.0f);
        // The plot is 60 dB high, so -30 dB is halfway down at 60, and lower levels stop at the
        // bottom edge, 110.
        EXPECT_FLOAT_EQ (reverbDecayY (plot, -30.0f), 60.0f);
        EXPECT_FLOAT_EQ (reverbDecayY (plot, -90.0f), 110.0f);

        for (const auto span : {100.0f, 274.0f, 1274.0f, 5000.0f})
        {
            const auto labels = reverbTimeLabels (plot, span);
            // Starts at the second label, so a list with one label or none passes without an index
            // out of range.
            for (size_t i = 1; i < labels.size(); ++i)
                EXPECT_GE (reverbDecayX (plot, labels[i], span) - reverbDecayX (plot, labels[i - 1], span), 50.0f);
        }
    }

    TEST_F (ReverbCardTest, LayoutAtItsDesignSize)
    {
        for (auto* knob : card.knobsInGridOrder())
            EXPECT_GE (knob->getY(), (int) card.bodyArea.getBottom()) << "knobs under the panels";

        EXPECT_EQ (card.sizeKnob.getX() < card.mixKnob.getX(), true);
        // Floored, so the seam between the two panels lies on a whole pixel.
        EXPECT_FLOAT_EQ (card.wetPanel.getWidth(), std::floor (0.55f * card.bodyArea.getWidth()));
        EXPECT_FLOAT_EQ (card.wetPanel.getRight(), card.decayPanel.getX());
        EXPECT_FLOAT_EQ (card.decayPanel.getRight(), card.bodyArea.getRight());
        EXPECT_FLOAT_EQ (card.wetCaptionArea.getRight(), card.wetView.plotArea.getRight());
        EXPECT_FLOAT_EQ (card.bodyArea.getY() - card.wetCaptionArea.getY(), 18.0f);

        EXPECT_EQ (card.onsetArea.getWidth(), 96.0f);
        EXPECT_EQ (card.rt60Area.getWidth(), 104.0f);
        // The readouts are placed from the right edge inwards: 8 px margin, the onset, a 6 px gap,
        // then the RT60.
        EXPECT_FLOAT_EQ (card.onsetArea.getRight(), card.decayPanel.getRight() - 8.0f);
        EXPECT_FLOAT_EQ (card.rt60Area.getRight() + 6.0f, card.onsetArea.getX());
        EXPECT_FLOAT_EQ (card.decayPlotArea.getX(), card.decayLabelArea.getRight() + 4.0f);
        EXPECT_FLOAT_EQ (card.decayPlotArea.getRight(), card.decayPanel.getRight() - 14.0f);
        EXPECT_FLOAT_EQ (card.timeLabelArea.getY(), card.decayPlotArea.getBottom());
        EXPECT_LE (card.timeLabelArea.getBottom(), card.rt60Area.getY());
        EXPECT_GT (card.decayPlotArea.getHeight(), 60.0f);

        // Depends on the width of the wet view, so the layout has to refresh it along with the
        // areas.
        EXPECT_FLOAT_EQ (card.framesPerColumn, wetFramesPerColumn (card.wetView));
        EXPECT_GT (card.framesPerColumn, 1.0f);

        // Far too small: the two readouts with their gaps alone need 96 + 6 + 104 + 8 = 214 px.
        // Areas have to shrink to zero, not below, and painting them has to get through.
        card.setBounds (0, 0, 60, 40);
        for (const auto& r : {card.bodyArea, card.decayPlotArea, card.wetView.plotArea, card.timeLabelArea})
        {
            EXPECT_GE (r.getWidth(), 0.0f);
            EXPECT_GE (r.getHeight(), 0.0f);
        }
        testing::paintToImage (card);
    }

    TEST_F (ReverbCardTest, ThePlotIsCachedAndFollowsTheAccent)
    {
        EXPECT_FALSE (testing::isBlank (testing::paintToImage (card)));
        EXPECT_EQ (card.decayRenders, 1);

        testing::paintToImage (card);
        EXPECT_EQ (card.decayRenders, 1) << "nothing keyed changed";

        // The card looks at the palette through its pointer, so the new colour is noticed at the
        // next paint without any call to the card.
        palette.ice = palette.enhance;
        testing::paintToImage (card);
        EXPECT_EQ (card.decayRenders, 2) << "the accent's light shade is keyed";

        channel.setProperty ("r1Decay", 0.9f, nullptr);
        testing::paintToImage (card);
        EXPECT_EQ (card.decayRenders, 3);

        // A change of the slot that the plot does not show must leave the cached image in place.
        channel.setProperty ("r1Damp", 0.1f, nullptr);
        testing::paintToImage (card);
        EXPECT_EQ (card.decayRenders, 3) << "DAMP is not drawn";

        // The scale is part of the key, since the image is kept in physical pixels: at 2x it is
        // twice as wide as the panel, rounded up.
        testing::paintToImage (card, 2.0f);
        EXPECT_EQ (card.decayRenders, 4);
        EXPECT_EQ (card.decayImage.image.getWidth(), (int) std::ceil (card.decayPanel.getWidth() * 2.0f));
    }

    TEST_F (ReverbCardTest, KnobsBindToTheSlot)
    {
        struct Case
        {
            Knob* knob;
            const char* id;
            const char* label;
        };

        for (const auto& c : {Case{&card.sizeKnob, "r1Size", "SIZE"}, Case{&card.decayKnob, "r1Decay", "DECAY"},
                              Case{&card.preDelayKnob, "r1Pre", "PRE-DELAY"}, Case{&card.dampKnob, "r1Damp", "DAMP"},
                              Case{&card.lowCutKnob, "r1LowCut", "LOW CUT"}, Case{&card.mixKnob, "r1Mix", "MIX"},
                              Case{&card.widthKnob, "r1Width", "WIDTH"}, Case{&card.earlyKnob, "r1Early", "EARLY"}})
        {
            EXPECT_EQ (c.knob->getId(), juce::Identifier (c.id));
            // Comparing two ValueTrees asks whether they share the same data, not whether their
            // contents match, so this proves the knob is bound to this very tree.
            EXPECT_EQ (c.knob->getState(), channel);
        }

        EXPECT_EQ (card.lowCutKnob.valueText (100.0f), "100 Hz");
        EXPECT_EQ (card.preDelayKnob.valueText (50.0f), "50 ms");
        EXPECT_EQ (card.mixKnob.valueText (0.3f), "30%");
        EXPECT_FLOAT_EQ (card.mixKnob.getDefaultValue(), 0.3f);
    }

    TEST_F (ReverbCardTest, TheDecayPanelFollowsEveryChangeOfTheSlot)
    {
        // Compared with a starting count because the set-up may already have asked for repaints.
        const auto before = card.decayRepaints;
        channel.setProperty ("r1Decay", 0.8f, nullptr); // as an undo or a preset writes it, no knob involved
        EXPECT_EQ (card.decayRepaints, before + 1);

        channel.setProperty ("r2Decay", 0.8f, nullptr);
        // The value is the slot's name, but the property is not one of the slot's, and the name of
        // the property is what counts.
        channel.setProperty ("order", "r1", nullptr);
        EXPECT_EQ (card.decayRepaints, before + 1) << "another slot's property, or the channel's";

        card.setSlotState (juce::ValueTree ("MASTER"));
        // Writes a value other than the 0.8 already there. A ValueTree does not notify its
        // listeners of an unchanged value, so repeating 0.8 would prove nothing.
        channel.setProperty ("r1Decay", 0.2f, nullptr);
        EXPECT_EQ (card.decayRepaints, before + 1) << "the old tree is no longer listened to";
    }

    TEST_F (ReverbCardTest, TipsByArea)
    {
        EXPECT_TRUE (card.tipTextAt (card.wetView.readoutArea.getCentre()).startsWith ("The highest level"));
        EXPECT_TRUE (card.tipTextAt (card.rt60Area.getCentre()).startsWith ("RT60:"));
        EXPECT_TRUE (card.tipTextAt (card.onsetArea.getCentre()).startsWith ("When the room starts"));
        EXPECT_TRUE (card.tipTextAt (card.decayPlotArea.getCentre()).startsWith ("The room's answer"));
        EXPECT_TRUE (card.tipTextAt (card.wetView.plotArea.getCentre()).startsWith ("The output (dark)"));
        EXPECT_TRUE (card.tipTextAt (card.wetView.meterArea.getCentre()).startsWith ("The output (dark)"));
        // The bottom left corner lies outside the areas that have a tip.
        EXPECT_TRUE (card.tipTextAt ({1.0f, (float) spaceCardSize.y - 1.0f}).isEmpty());
        EXPECT_EQ (card.plotAreas().size(), 2u);
        EXPECT_EQ (card.mainPlotArea(), card.bodyArea);
    }

    TEST (ReverbCardFactory, ModelZeroGetsThisCard)
    {
        // A plain TEST has no UiTest fixture to set up the GUI, so it is done here before a
        // component is made.
        testing::ensureGui();
        juce::ValueTree channel ("MASTER");
        channel.setProperty ("r1Model", 0, nullptr);
        auto holder = makeCard (nullptr, "r1", {}, channel);
        EXPECT_NE (dynamic_cast<CardOf<ReverbCard>*> (holder.get()), nullptr);

        juce::ValueTree none ("MASTER");
        // Without a model property the slot falls back to model 0 and gets the same card.
        EXPECT_NE (dynamic_cast<CardOf<ReverbCard>*> (makeCard (nullptr, "r1", {}, none).get()), nullptr);
    }

    // ---------------------------------------------------------------------------------------------------------
    // On the desktop, over a running chain.

    class ReverbCardDesktop : public testing::UiTest
    {
    };

    TEST_F (ReverbCardDesktop, TheWetAreaRisesWithInputAndFallsAfterIt)
    {
        testing::AudioRunner audio ({ModuleType::reverb});
        audio.channel.setProperty ("r1Model", 0, nullptr);
        audio.channel.setProperty ("r1Mix", 0.5f, nullptr);
        // Writing to the tree does not change the chain here: the record has to be read from it
        // and synced first. Both come before the module is looked up, so the pointer is taken from
        // the chain as it will run.
        audio.record = readChannelRecord (audio.channel, false);
        syncChain (audio.chain, audio.record);

        const auto stage = stageIdOf (ModuleType::reverb, 1);
        auto* room = dynamic_cast<RoomDsp*> (audio.module (stage));
        ASSERT_NE (room, nullptr);

        // The clock is static and keeps its time from one test to the next.
        testing::TickClock::reset();
        const Palette palette;
        // The lambda refers to `audio` and `stage`, both declared earlier, so they are still there
        // when the card is destroyed.
        ReverbCard card (
            &palette, [&] { return testing::snapshotOf (audio.chain, stage); }, "r1");
        // Set before the first tick, so the meter's fall depends on the 33 ms steps and not on how
        // fast the test runs.
        card.setTickClock (testing::TickClock::now);
        card.setSlotState (audio.channel);
        testing::DesktopHost host (card, spaceCardSize.x, spaceCardSize.y);
        card.setBounds (0, 0, spaceCardSize.x, spaceCardSize.y);

        card.timerCallback();
        EXPECT_EQ (room->tap.readers.load(), 1) << "the first tick attaches";
        EXPECT_EQ (wetPeakReadout (card.wetView).text, "-inf");

        testing::SpaceSignal signal (audio);
        // 30 ticks are 990 ms of card time. The signal is written first and the clock moved next,
        // so each tick finds new audio and a later time.
        for (int tick = 0; tick < 30; ++tick)
        {
            signal.run (6, 0.5f);
            testing::TickClock::advance();
            card.timerCallback();
        }

        const auto loud = card.wetView.ballistics.shownDb;
        EXPECT_GT (loud, -30.0f) << "the wet meter rose";
        EXPECT_GT (card.wetView.peakHold, -30.0f);
        EXPECT_NE (wetPeakReadout (card.wetView).text, "-inf");
        EXPECT_FALSE (testing::isBlank (testing::paintToImage (card)));

        // The input stops: the tail dies away and the meter falls to its floor.
        for (int tick = 0; tick < 250; ++tick)
        {
            signal.run (6, 0.0f);
            testing::TickClock::advance();
            card.timerCallback();
        }

        EXPECT_LT (card.wetView.ballistics.shownDb, loud - 20.0f);
        // The floor itself, reached exactly and not passed.
        EXPECT_FLOAT_EQ (card.wetView.ballistics.shownDb, -60.0f);
        EXPECT_GT (card.wetView.peakHold, -30.0f) << "the hold stays until it is reset";

        testing::Pointer pointer (card);
        pointer.click (card.wetView.plotArea.getCentre());
        EXPECT_NE (wetPeakReadout (card.wetView).text, "-inf") << "a click elsewhere keeps the hold";
        // The readout is the spot that resets the hold; the input has stopped, so nothing raises
        // it again.
        pointer.click (card.wetView.readoutArea.getCentre());
        EXPECT_EQ (wetPeakReadout (card.wetView).text, "-inf");

        // Idle at the floor, a tick that brings nothing new repaints nothing.
        card.idleTicks = 41;
        const auto repaintsBefore = card.wetRepaints;
        // An empty source cuts the card off from the chain for the tick that follows.
        card.liveSource = {};
        testing::TickClock::advance();
        card.timerCallback();
        EXPECT_EQ (card.wetRepaints, repaintsBefore);
    }

    TEST_F (ReverbCardDesktop, ClosingTheCardDetachesIt)
    {
        testing::AudioRunner audio ({ModuleType::reverb});
        const auto stage = stageIdOf (ModuleType::reverb, 1);
        auto* room = dynamic_cast<RoomDsp*> (audio.module (stage));
        ASSERT_NE (room, nullptr);

        {
            // The inner scope ends the card's life while `audio`, and with it the module, is still
            // there to be asked for its reader count.
            const Palette palette;
            ReverbCard card (
                &palette, [&] { return testing::snapshotOf (audio.chain, stage); }, "r1");
            testing::DesktopHost host (card, spaceCardSize.x, spaceCardSize.y);
            card.timerCallback();
            EXPECT_EQ (room->tap.readers.load(), 1);

            audio.start();
            // Keeps the card reading while the runner is started, so the detach is tested after
            // real use and not just after the first tick.
            for (int tick = 0; tick < 20; ++tick)
                card.timerCallback();
            audio.stop();
        }

        // The destructor has to give the reader back, as nothing else in the test detaches the
        // card.
        EXPECT_EQ (room->tap.readers.load(), 0);
    }

} // namespace
} // namespace kolvaray::ui
