/*
 * Checks the spreader card from parameter to picture, pointer and live audio. The plain tests put
 * the card over a bare channel tree, set properties there and compare the geometry and texts
 * computed from the card's current slot record. The desktop tests place it over a real processor,
 * so that knob drags and clicks pass through its undo history. One test runs an audio chain and
 * ticks the card by hand, following the measurements from the module's tap to the readouts. It
 * ends by closing the card, which has to release the tap.
 */
#include "ui/cards/space/SpreaderCard.h"

#include "engine/model/Identifiers.h"
#include "engine/model/ModuleTypes.h"
#include "ui/ControlRig.h"
#include "ui/UiHarness.h"
#include "ui/cards/CardTestRig.h"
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

    // A named array because a string literal can't be a template argument, which the fixtures
    // below require. The parameter names such as s1Delay start with this text.
    constexpr char spreaderSlot[] = "s1";

    // Without a source the card has no module to read, which is enough for tests of layout and
    // parameters. The running chain test passes one in.
    std::unique_ptr<CardBody> spreaderHolder (const Palette& palette, LiveSource source = {})
    {
        return testing::holderOf<SpreaderCard> (palette, spreaderSlot, std::move (source));
    }

    // Rebuilds the impulse picture from the card's present settings and plot areas, so that tests
    // can compare rectangles instead of pixels. It has to be called again after a change, since a
    // picture returned earlier doesn't follow.
    SpreadImpulsePicture pictureOf (SpreaderCard& card)
    {
        return spreadImpulsePicture (spreadImpulseModel (card.currentSlotRecord()), card.areas.impulsePlot,
                                     card.areas.laneLabels);
    }

    using SpreaderCardTest = testing::CardOnChannel<SpreaderCard, spreaderSlot>;

    TEST_F (SpreaderCardTest, TheFactoryMakesItForASpreaderSlot)
    {
        // A slot other than the fixture's s1 shows that the widget names follow the prefix passed
        // in.
        auto made = makeCard (&palette, "s2", {}, channel);
        auto* spreader = dynamic_cast<CardOf<SpreaderCard>*> (made.get());
        ASSERT_NE (spreader, nullptr);
        EXPECT_EQ (spreader->card.delayKnob.getId(), juce::Identifier ("s2Delay"));
        EXPECT_TRUE (spreader->card.isTicking());
    }

    TEST_F (SpreaderCardTest, WidgetsAreBoundToTheSlotsParameters)
    {
        EXPECT_EQ (card.delayKnob.getId(), juce::Identifier ("s1Delay"));
        EXPECT_EQ (card.widthKnob.getId(), juce::Identifier ("s1Width"));
        EXPECT_EQ (card.lowMonoKnob.getId(), juce::Identifier ("s1LowMono"));
        EXPECT_EQ (card.mixKnob.getId(), juce::Identifier ("s1Mix"));

        for (auto* knob : {&card.delayKnob, &card.widthKnob, &card.lowMonoKnob, &card.mixKnob})
            EXPECT_EQ (knob->getState(), channel);

        EXPECT_EQ (card.delayKnob.valueText (10.0f), "10.0 ms");
        EXPECT_EQ (card.widthKnob.valueText (0.5f), "50%");
        EXPECT_EQ (card.lowMonoKnob.valueText (150.0f), "150 Hz");
        EXPECT_EQ (card.mixKnob.valueText (1.0f), "100%");
        // On a log scale from 20 to 300 Hz the half-way position is the geometric mean, about 77.5
        // Hz; a linear knob would have 160 Hz there.
        EXPECT_NEAR (card.lowMonoKnob.toProportion (std::sqrt (20.0f * 300.0f)), 0.5f, 1e-3f) << "LOW MONO turns log";
    }

    TEST_F (SpreaderCardTest, LayoutAtTheDesignSize)
    {
        const auto knobsTop = card.delayKnob.getY();
        for (auto* knob : {&card.delayKnob, &card.widthKnob, &card.lowMonoKnob, &card.mixKnob})
            EXPECT_EQ (knob->getY(), knobsTop) << "one row of four";

        EXPECT_EQ (card.invertToggle.getBounds(), juce::Rectangle<int> (0, 0, cardToggleWidth ("INVERT"), 26));
        // The toggle row is 26 px high and an 8 px gap follows, the same gap that separates the
        // body from the knobs.
        EXPECT_EQ (card.areas.impulseHeader.getY(), 34.0f);
        EXPECT_EQ (card.areas.bodyArea.getBottom(), (float) knobsTop - 8.0f);
        EXPECT_GT (card.areas.impulsePlot.getHeight(), 60.0f);
        EXPECT_TRUE (card.areas.imagePanel.contains (card.areas.imageArea));
        EXPECT_TRUE (card.areas.imagePanel.contains (card.areas.peakReadout));

        EXPECT_EQ (card.mainPlotArea(), card.areas.bodyArea);
        EXPECT_EQ (card.plotAreas(),
                   (std::vector<juce::Rectangle<float>>{card.areas.impulsePlot, card.areas.imageArea}));
        EXPECT_EQ (card.resetAreas(),
                   (std::vector<juce::Rectangle<float>>{card.areas.impulseHeader, card.areas.imageHeader}));

        // Nothing, too little, and a narrow but tall area: sizes must not turn negative, and
        // painting has to get through as well, so the image itself is ignored.
        for (const auto& size : {juce::Point<int> (0, 0), juce::Point<int> (90, 50), juce::Point<int> (260, 520)})
        {
            holder->setSize (size.x, size.y);
            EXPECT_GE (card.areas.impulsePlot.getWidth(), 0.0f);
            EXPECT_GE (card.invertToggle.getWidth(), 0);
            juce::ignoreUnused (testing::paintToImage (*holder));
        }
    }

    // The plot's copy and the readouts for the settings the card shows.
    struct ReadoutCase
    {
        double delayMs, width, mix;
        bool invert;
        const char* copyText;
        float copyShare; // of the dry click's height, signed as it shows in L
    };

    // Joins the channel fixture with a parameter, so each case starts with a new channel and card.
    class SpreaderCardReadouts : public SpreaderCardTest, public ::testing::WithParamInterface<ReadoutCase>
    {
    };

    TEST_P (SpreaderCardReadouts, CopyAndItsPlot)
    {
        const auto c = GetParam();
        // No undo manager is passed, as these are starting conditions and not edits. The four
        // properties are in place before the record is read below.
        channel.setProperty ("s1Delay", c.delayMs, nullptr);
        channel.setProperty ("s1Width", c.width, nullptr);
        channel.setProperty ("s1Mix", c.mix, nullptr);
        channel.setProperty ("s1Pol", c.invert, nullptr);

        EXPECT_EQ (spreadCopyText (spreadImpulseModel (card.currentSlotRecord())), c.copyText);

        const auto picture = pictureOf (card);
        const auto& plot = card.areas.impulsePlot;
        const auto& left = picture.lanes[0];
        const auto& right = picture.lanes[1];

        // A copy of zero height points neither up nor down, so the checks on direction and
        // position further down don't apply and the case ends here.
        if (c.copyShare == 0.0f)
        {
            EXPECT_TRUE (left.copy.isEmpty() && right.copy.isEmpty()) << "only the dry hits show";
            return;
        }

        // Measured against the dry click of the same lane, so the test doesn't depend on the
        // plot's height.
        EXPECT_NEAR (left.copy.getHeight(), std::abs (c.copyShare) * left.dry.getHeight(), 1e-3);
        EXPECT_EQ (left.copyUp, c.copyShare > 0.0f);
        EXPECT_EQ (right.copyUp, !left.copyUp) << "what the left gains the right loses";
        // The axis covers 32 ms: a 10 ms delay sits at 0.3125 of the plot's width. Adding 1 px
        // takes the position from the copy's left edge to the point compared.
        EXPECT_NEAR (left.copy.getX() + 1.0f, plot.getX() + plot.getWidth() * (float) c.delayMs / 32.0f, 1e-3);
    }

    // The share is width times mix, negated by INVERT: 0.5 x 0.5 gives 0.25, and 0.7 x 1 inverted
    // gives -0.7. Either factor at zero removes the copy, yet the delay text remains. 0.36 ms
    // checks the rounding to 0.4.
    INSTANTIATE_TEST_SUITE_P (Settings, SpreaderCardReadouts,
                              ::testing::Values (ReadoutCase{10.0, 1.0, 1.0, false, "10.0 ms", 1.0f},
                                                 ReadoutCase{10.0, 0.5, 0.5, false, "10.0 ms", 0.25f},
                                                 ReadoutCase{10.0, 1.0, 1.0, true, "10.0 ms", -1.0f},
                                                 ReadoutCase{30.0, 1.0, 1.0, false, "30.0 ms", 1.0f},
                                                 ReadoutCase{0.36, 0.7, 1.0, true, "0.4 ms", -0.7f},
                                                 ReadoutCase{12.0, 0.0, 1.0, false, "12.0 ms", 0.0f},
                                                 ReadoutCase{12.0, 1.0, 0.0, false, "12.0 ms", 0.0f}));

    TEST_F (SpreaderCardTest, TheImpulsePlotRendersOnlyWhenWhatItShowsChanges)
    {
        EXPECT_FALSE (testing::isBlank (testing::paintToImage (*holder)));
        // Images compare equal when they share the same pixel data. Keeping this reference alive
        // means that a newly rendered image can't pass for the old one.
        const auto image = card.impulseImage.image;
        const auto key = card.impulseImage.key;

        juce::ignoreUnused (testing::paintToImage (*holder));
        EXPECT_TRUE (card.impulseImage.image == image);

        channel.setProperty ("s1Pol", true, nullptr);
        juce::ignoreUnused (testing::paintToImage (*holder));
        EXPECT_NE (card.impulseImage.key, key);

        const auto inverted = card.impulseImage.key;
        // The card holds a pointer to this palette, so a colour changed in place reaches it
        // without a call. The key has to cover colours, or the cached image would keep the old
        // one. The scale changes in the same paint and is checked by itself below.
        palette.ice = palette.enhance;
        juce::ignoreUnused (testing::paintToImage (*holder, 2.0f));
        EXPECT_NE (card.impulseImage.key, inverted);
        EXPECT_EQ (card.impulseImage.scale, 2.0f);
    }

    TEST_F (SpreaderCardTest, TooltipsByArea)
    {
        // Asks for the tip at the middle of an area. The expectations compare just the opening
        // words, so the rest of a tip can be reworded freely.
        const auto at = [this] (juce::Rectangle<float> r) { return card.tipTextAt (r.getCentre()); };
        EXPECT_TRUE (at (card.areas.peakReadout).startsWith ("The highest level coming out"));
        EXPECT_TRUE (at (card.areas.copyReadout).startsWith ("How long after the sound the delayed copy arrives"));
        EXPECT_TRUE (at (card.areas.impulsePlot).startsWith ("One hit through the spreader"));
        EXPECT_TRUE (at (card.areas.imageArea).startsWith ("What comes out"));
        // A point in the bottom left corner, outside the areas that have a tip, gives an empty
        // text.
        EXPECT_EQ (card.tipTextAt ({2.0f, (float) cardDesignHeight - 2.0f}), "");
    }

    TEST_F (SpreaderCardTest, WithoutAModuleTheImageStaysUnprimed)
    {
        // Repeated ticks with nothing to measure must leave the dashes and -inf in place, not turn
        // them into zeros.
        for (int t = 0; t < 5; ++t)
            card.updateLive (33.0 * t);

        EXPECT_FALSE (card.stereo.primed);
        EXPECT_EQ (stereoImageView (card.areas.imageArea, card.stereo)[0].value, "--");
        EXPECT_EQ (spreadPeakReadout (card.peakHold, card.peakFloor).text, "-inf");
    }

    using SpreaderCardDesktop = testing::CardOnProcessor<SpreaderCard, spreaderSlot>;

    TEST_F (SpreaderCardDesktop, EveryKnobDragIsOneUndoStep)
    {
        testing::Pointer pointer (card);

        for (auto* knob : {&card.delayKnob, &card.lowMonoKnob})
        {
            SCOPED_TRACE (knob->getId().toString());
            // History is cleared for each knob, so the canUndo check below counts the steps of
            // this drag alone.
            rig.processor.undoManager.clearUndoHistory();
            const auto from = faceOf (*knob);
            pointer.drag (from, from + juce::Point<float> (0.0f, -40.0f));

            EXPECT_GT (knob->getValue(), knob->getDefaultValue());
            rig.processor.undoManager.undo();
            // The channel held no value of its own before the drag, so undoing has to remove the
            // property, not write the default into it.
            EXPECT_FALSE (rig.channel.hasProperty (knob->getId()));
            EXPECT_FALSE (rig.processor.undoManager.canUndo()) << "the drag was more than one undo step";
        }

        // WIDTH and MIX start at their tops: down lowers them, and the copy shrinks.
        for (auto* knob : {&card.widthKnob, &card.mixKnob})
        {
            SCOPED_TRACE (knob->getId().toString());
            rig.processor.undoManager.clearUndoHistory();
            // Taken before the drag, because the picture is computed from the settings at the time
            // of the call.
            const auto before = pictureOf (card).lanes[0].copy.getHeight();
            const auto from = faceOf (*knob);
            pointer.drag (from, from + juce::Point<float> (0.0f, 40.0f));

            EXPECT_LT (knob->getValue(), knob->getDefaultValue());
            EXPECT_LT (pictureOf (card).lanes[0].copy.getHeight(), before);
            rig.processor.undoManager.undo();
            EXPECT_FALSE (rig.processor.undoManager.canUndo());
        }
    }

    TEST_F (SpreaderCardDesktop, InvertClickFlipsTheCopyAndUndoFlipsItBack)
    {
        testing::Pointer pointer (card);
        ASSERT_TRUE (pictureOf (card).lanes[0].copyUp);

        // The check inside the callback sees the flipped copy while the edit is in place. By the
        // time the helper returns the edit has been undone, which the last line of the test relies
        // on.
        rig.expectOneUndoStep ("s1Pol", {}, true,
                               [&]
                               {
                                   pointer.click (card.invertToggle.getBounds().getCentre().toFloat());
                                   EXPECT_FALSE (pictureOf (card).lanes[0].copyUp);
                               });

        EXPECT_TRUE (pictureOf (card).lanes[0].copyUp);
    }

    TEST_F (SpreaderCardDesktop, AClickOnTheOutputPeakResetsIt)
    {
        testing::Pointer pointer (card);
        // Set directly, with no audio needed. The hold is in dB, so 0.3 is above full scale and
        // turns the readout red.
        card.peakHold = 0.3f;
        EXPECT_EQ (spreadPeakReadout (card.peakHold, card.peakFloor).colour, 0xFFE4595Bu);

        pointer.click (card.areas.peakReadout.getCentre());
        EXPECT_EQ (card.peakHold, card.peakFloor);
        EXPECT_EQ (spreadPeakReadout (card.peakHold, card.peakFloor).text, "-inf");
    }

    TEST_F (SpreaderCardDesktop, TheStereoImageShowsTheSpreadOutputOfARunningChain)
    {
        testing::AudioRunner audio ({ModuleType::spreader}, 0.5f);
        const auto stage = stageIdOf (ModuleType::spreader, 1);
        auto* spreader = dynamic_cast<SpreaderDsp*> (audio.module (stage));
        ASSERT_NE (spreader, nullptr);

        // The source refers to the local chain and is called on later ticks. The holder is
        // declared after the chain and so is destroyed before it.
        auto live = spreaderHolder (palette, [&] { return fetchLive (&audio.chain, ModuleType::spreader, stage); });
        auto& liveCard = cardIn<SpreaderCard> (*live);
        live->setSlotState (audio.channel, 20.0f, 20000.0f);
        testing::DesktopHost liveHost (*live, cardDesignWidth, cardDesignHeight);
        live->setBounds (0, 0, cardDesignWidth, cardDesignHeight);

        // The first tick attaches the card to the tap. It comes before the audio runs, so that the
        // frames are written while a reader is registered.
        liveCard.timerCallback();
        EXPECT_EQ (spreader->tap.readers.load(), 1);

        // Audio and ticks alternate, so the card gets new frames each time and its smoothing has
        // twenty steps to settle. The timer callback is called directly and needs no message loop.
        for (int t = 0; t < 20; ++t)
        {
            audio.runBlocks (6);
            liveCard.timerCallback();
        }

        // A mono sine in: the copy makes the output wide, correlated less than +1, and the peak shows.
        EXPECT_TRUE (liveCard.stereo.primed);
        EXPECT_GT (liveCard.stereo.heardWidth, 0.05f);
        EXPECT_LT (liveCard.stereo.correlation, 0.99f);
        EXPECT_LT (liveCard.stereo.inputWidth, 0.01f) << "the input was mono";
        // The limits are wide on purpose of range, not value: the test asks for a plausible level
        // in dB, well above the -inf floor.
        EXPECT_GT (liveCard.peakHold, -12.0f);
        EXPECT_LT (liveCard.peakHold, 3.0f);
        EXPECT_NE (stereoImageView (liveCard.areas.imageArea, liveCard.stereo)[0].value, "--");
        EXPECT_FALSE (testing::isBlank (testing::paintToImage (*live)));

        // Destroying the holder stands for closing the card. A reader count left at 1 would make
        // the tap look watched with no card there.
        live.reset();
        EXPECT_EQ (spreader->tap.readers.load(), 0) << "closing the card detaches it";
    }

} // namespace
} // namespace kolvaray::ui
