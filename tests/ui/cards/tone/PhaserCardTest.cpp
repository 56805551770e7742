/*
 * Checks the phaser card from its maths up to its live display. The response curve is compared
 * with a sample-by-sample run of the allpass chain and with notch positions worked out by hand,
 * then the clamping, texts and layout are tested as plain functions. The card itself is driven
 * three ways: by clicks and stored properties on a real processor, over a running audio chain, and
 * from a hand-made live snapshot. The card tests call timerCallback directly, because the marker,
 * the dimming and outside changes of mode reach the card on that tick.
 */
#include "ui/cards/tone/PhaserCard.h"

#include "../CardTestRig.h"
#include "ToneCardRig.h"
#include "dsp/modules/PhaserDsp.h"
#include "engine/model/Identifiers.h"
#include "engine/model/ModuleTypes.h"
#include "ui/UiHarness.h"
#include "ui/cards/framework/CardFactory.h"
#include "ui/cards/tone/PhaserResponse.h"
#include "ui/toolkit/paint/PaintKit.h"

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace kolvaray::ui
{
namespace
{
    constexpr double pi = 3.14159265358979323846;

    // The allpass chain with its feedback as difference equations, run with a sine: the steady-state gain in dB.
    double simulatedDb (double fc, int stages, double feedback, double mix, double rate, double f)
    {
        // Bilinear prewarping puts each stage's quarter turn exactly at fc. At fc = rate / 4 the
        // tangent is 1, so c is 0 and a stage is a plain one-sample delay.
        const double t = std::tan (pi * fc / rate);
        const double c = (t - 1.0) / (t + 1.0);
        // The input is turned down as feedback grows, whatever its sign: -0.6 gives 1.8 * 0.4 =
        // 0.72, while 0.3 would give 1.26 and is held at 1.
        const double gain = std::min (1.8 * (1.0 - std::abs (feedback)), 1.0);
        std::vector<double> in ((size_t) stages, 0.0), out ((size_t) stages, 0.0);
        double chain1 = 0.0, chain2 = 0.0; // the chain's output one and two samples back
        double re = 0.0, im = 0.0;
        // Two seconds let the feedback's transient die away before one second is measured. The
        // cast binds before the multiplication, so both are whole numbers of samples.
        const int settle = (int) rate * 2, measure = (int) rate; // f is a whole number of Hz: whole cycles

        for (int n = 0; n < settle + measure; ++n)
        {
            const double phase = 2.0 * pi * f * (double) n / rate;
            const double x = std::sin (phase);
            // The feedback is taken two samples back, not one; the curve's phase around the loop
            // must include the same delay or it drifts from this run as frequency rises.
            double v = gain * x + feedback * chain2;

            for (size_t i = 0; i < (size_t) stages; ++i)
            {
                // First-order allpass: each stage keeps its own last input and output, and its
                // result is the next stage's input.
                const double y = c * v + in[i] - c * out[i];
                in[i] = v;
                out[i] = y;
                v = y;
            }

            // The older value has to move on before chain1 is overwritten, or both would hold the
            // newest output and the loop would lose a sample of delay.
            chain2 = chain1;
            chain1 = v;

            if (n >= settle)
            {
                // The dry part is the raw sine, without the feedback gain, so that gain acts on
                // the wet path alone.
                const double y = mix * v + (1.0 - mix) * x;
                // Correlating with sine and cosine gives the amplitude whatever the phase. Over
                // whole cycles other parts of the sum cancel.
                re += y * std::sin (phase);
                im += y * std::cos (phase);
            }
        }

        // For a unit sine, 2 * hypot / measure is the output amplitude and so the gain. The lower
        // limit of 0.0001 stands for -80 dB and keeps the logarithm finite in a full notch.
        return 20.0 * std::log10 (std::max (2.0 * std::hypot (re, im) / measure, 0.0001));
    }

    TEST (PhaserCurve, MatchesTheAllpassChainRunSampleBySample)
    {
        struct Case
        {
            double fc;
            int stagesIndex;
            float feedback, mix;
            double rate;
        };

        // The cases mix both signs of feedback, its extremes of 0.95 and -0.95, three sample rates
        // and each of the stage indexes 0 to 4.
        for (const auto& c : {Case{1000.0, 0, 0.0f, 0.5f, 48000.0}, Case{800.0, 2, 0.3f, 0.5f, 48000.0},
                              Case{2500.0, 4, -0.6f, 0.7f, 44100.0}, Case{300.0, 3, 0.95f, 1.0f, 48000.0},
                              Case{5000.0, 1, -0.95f, 0.3f, 96000.0}})
            for (const double f : {50.0, 310.0, 777.0, 1500.0, 4321.0, 12000.0})
            {
                const int stages = phaserStageTable[c.stagesIndex];
                const double expected = simulatedDb (c.fc, stages, c.feedback, c.mix, c.rate, f);
                const double model = phaserResponseDb (c.fc, c.stagesIndex, c.feedback, c.mix, c.rate, f);

                // Deep in a notch a tiny difference in amplitude is a large one in dB, so points
                // at or below -40 dB are not compared here; the notch test covers them.
                if (expected > -40.0)
                    EXPECT_NEAR (model, expected, 0.05) << c.fc << " Hz, " << stages << " stages, at " << f;
            }
    }

    TEST (PhaserCurve, NotchesSitWhereTheChainTurnsByOddHalfTurns)
    {
        constexpr double rate = 48000.0, fc = 1200.0;
        const double t = std::tan (pi * fc / rate);
        // Inverts the prewarped frequency scale: at the returned frequency each stage lags by 2 *
        // omega. With omega = pi / 4 the result is fc itself, a quarter turn per stage.
        const auto at = [&] (double omega) { return std::atan (t * std::tan (omega)) * rate / pi; };

        // Two stages of a quarter turn each make a half turn at fc, so the wet half cancels the
        // dry half and the curve falls to its floor.
        EXPECT_LT (phaserResponseDb (fc, 0, 0.0f, 0.5f, rate, fc), -79.9) << "two stages: one notch at the centre";
        // Four stages at omega = pi / 8 turn by pi / 4 each, pi in all; at 3 * pi / 8 they turn by
        // 3 * pi in all. Both are odd half turns, hence two notches.
        for (const double f : {at (pi / 8.0), at (3.0 * pi / 8.0)})
            EXPECT_LT (phaserResponseDb (fc, 1, 0.0f, 0.5f, rate, f), -79.9) << "four stages: " << f;

        // Twelve stages with half mix: six notches up to Nyquist.
        int notches = 0;
        double previous = 1.0, current = 1.0;
        // Steps of 0.05% are fine enough to land low inside each notch. Twelve stages turn by 12 *
        // pi at Nyquist, passing the odd multiples 1, 3, 5, 7, 9 and 11.
        for (double f = 1.0; f < rate / 2.0; f *= 1.0005)
        {
            const double next = phaserResponseDb (fc, 4, 0.0f, 0.5f, rate, f);
            // The middle of three neighbouring points counts when it is lower than both and below
            // -20 dB. The starting values of 1.0 cannot count, being far above that limit.
            notches += current < previous && current < next && current < -20.0 ? 1 : 0;
            previous = current;
            current = next;
        }
        EXPECT_EQ (notches, 6);

        // An allpass chain changes phase but not level, so without dry signal to cancel against
        // there is nothing to hear in the magnitude.
        for (const double f : {20.0, 1000.0, 9000.0, 20000.0})
            EXPECT_NEAR (phaserResponseDb (fc, 2, 0.0f, 1.0f, rate, f), 0.0, 1e-9) << "all wet, no feedback: flat";
    }

    TEST (PhaserCurve, FeedbackGainAndItsLevelAtDc)
    {
        // 4/9 is where the limit of 1 begins: 1.8 * 5/9 = 1. Feedback of 2.0 gives the same 0.09
        // as 0.95, so a value beyond the range must not turn the gain negative.
        for (const auto& [feedback, gain] : std::vector<std::pair<float, double>>{{0.0f, 1.0},
                                                                                  {0.3f, 1.0},
                                                                                  {4.0f / 9.0f, 1.0},
                                                                                  {-0.5f, 0.9},
                                                                                  {0.95f, 0.09},
                                                                                  {-0.95f, 0.09},
                                                                                  {2.0f, 0.09}})
            EXPECT_NEAR (phaserFeedbackGain (feedback), gain, 1e-6) << feedback;

        // At 0 Hz each stage passes its input unchanged, so the loop's level is gain / (1 -
        // feedback): 0.09 / 0.05 = 1.8, about +5.1 dB. With -0.95 the divisor is 1.95, about -26.7
        // dB.
        EXPECT_NEAR (phaserResponseDb (1000.0, 2, 0.95f, 1.0f, 48000.0, 0.0), 20.0 * std::log10 (0.09 / 0.05), 1e-6);
        EXPECT_NEAR (phaserResponseDb (1000.0, 2, -0.95f, 1.0f, 48000.0, 0.0), 20.0 * std::log10 (0.09 / 1.95), 1e-5);
        EXPECT_DOUBLE_EQ (phaserResponseDb (1000.0, 0, 0.0f, 0.5f, 48000.0, 1000.0), -80.0) << "the floor";
    }

    TEST (PhaserCurve, ShownCentreStaysWhereTheCurveCanDrawIt)
    {
        const float nan = std::numeric_limits<float>::quiet_NaN();

        struct Case
        {
            float centre, setting;
            double rate;
            float shown;
        };

        // The upper limit is the lower of 16 kHz and 0.45 of the rate: at 22050 Hz that is 9922.5.
        // A centre that is no number falls back to the setting, and to 20 Hz when the setting is
        // none either. At rate 0 the upper limit falls to 0 and the 20 Hz minimum wins.
        for (const auto& c :
             {Case{1000.0f, 1500.0f, 48000.0, 1000.0f}, Case{160000.0f, 1500.0f, 96000.0, 16000.0f},
              Case{20000.0f, 1500.0f, 22050.0, 9922.5f}, Case{5.0f, 1500.0f, 48000.0, 20.0f},
              Case{nan, 1500.0f, 48000.0, 1500.0f}, Case{nan, nan, 48000.0, 20.0f}, Case{1000.0f, 1500.0f, 0.0, 20.0f}})
            EXPECT_FLOAT_EQ (phaserShownCentre (c.centre, c.setting, c.rate), c.shown) << c.centre << " at " << c.rate;

        // The curve is also called directly with centres where the tangent is zero, enormous or no
        // number; the result still has to be finite to be drawable.
        for (const double fc : {0.0, 24000.0, 1e9, (double) nan})
            EXPECT_TRUE (std::isfinite (phaserResponseDb (fc, 2, 0.5f, 0.5f, 48000.0, 1000.0))) << fc;
    }

    TEST (PhaserCardTexts, RateFeedbackCaptionAndModes)
    {
        // The number of decimals is chosen before rounding: 0.999 is below 1 and keeps two places,
        // giving 1.00 Hz, while 2.5 and above show one.
        for (const auto& [hz, text] : std::vector<std::pair<float, const char*>>{{0.0f, "OFF"},
                                                                                 {-1.0f, "OFF"},
                                                                                 {0.25f, "0.25 Hz"},
                                                                                 {0.999f, "1.00 Hz"},
                                                                                 {2.5f, "2.5 Hz"},
                                                                                 {10.0f, "10.0 Hz"}})
            EXPECT_EQ (phaserRateText (hz), text) << hz;

        // The sign comes from the value, not from the rounded figure: 0.004 reads +0%, and exact
        // zero has no sign.
        for (const auto& [value, text] : std::vector<std::pair<float, const char*>>{
                 {0.3f, "+30%"}, {0.0f, "0%"}, {-0.95f, "-95%"}, {0.004f, "+0%"}})
            EXPECT_EQ (signedPercentText (value), text) << value;

        EXPECT_EQ (phaserCaption (6), "NOTCHES  -  6 STAGES");

        const char* names[] = {"CLASSIC", "STATIC", "ENV", "BARBER", "STEREO"};
        const char* groups[] = {"SWEEP", "FIXED", "FOLLOW", "SWEEP", "SWEEP"};
        for (int mode = 0; mode < 5; ++mode)
        {
            EXPECT_EQ (phaserModeName (mode), names[mode]);
            EXPECT_EQ (phaserModeGroup (mode), groups[mode]);
        }
        // Mode indexes outside 0 to 4 are held to the nearest end instead of reading past the
        // names.
        EXPECT_EQ (phaserModeName (9), "STEREO");
        EXPECT_EQ (phaserModeName (-2), "CLASSIC");
    }

    TEST (PhaserCardLayout, ControlColumnPlotAndChips)
    {
        // The column takes 200 px and a gap of 8, leaving 492 for the plot. In the 22 px strip
        // above the plot the chips are set from the right: 700 - 112 = 588, a gap of 6, then 582 -
        // 172 = 410, and the caption gets the 202 px before that.
        const auto l = layoutPhaserCard ({0, 0, 700, 260});

        EXPECT_EQ (l.mode, juce::Rectangle<int> (0, 0, 200, 34));
        EXPECT_EQ (l.stages, juce::Rectangle<int> (0, 39, 200, 22));
        EXPECT_EQ (l.shape, juce::Rectangle<int> (0, 67, 200, 22));
        EXPECT_EQ (l.plotRegion, juce::Rectangle<float> (208, 0, 492, 260));
        EXPECT_EQ (l.plot, juce::Rectangle<float> (208, 22, 492, 238));
        EXPECT_EQ (l.rateChip, juce::Rectangle<float> (588, 1, 112, 20));
        EXPECT_EQ (l.liveChip, juce::Rectangle<float> (410, 1, 172, 20));
        EXPECT_EQ (l.caption, juce::Rectangle<float> (208, 0, 202, 22));
        EXPECT_EQ (l.dbScale, juce::Rectangle<float> (216, 28, 26, 212));
        EXPECT_EQ (l.graph, juce::Rectangle<float> (246, 28, 440, 212));
        EXPECT_EQ (l.freqLabels, juce::Rectangle<float> (246, 240, 440, 14));

        // Narrower than the control column and lower than the chip strip, so plain subtraction
        // would give negative sizes; each has to stop at zero.
        const auto tiny = layoutPhaserCard ({0, 0, 150, 10});
        for (const auto& r : {tiny.plot, tiny.graph, tiny.dbScale, tiny.freqLabels, tiny.caption})
        {
            EXPECT_GE (r.getWidth(), 0.0f);
            EXPECT_GE (r.getHeight(), 0.0f);
        }
        EXPECT_GE (tiny.stages.getHeight(), 0);
    }

    // Fixture for edits that go through the real undo manager. The base calls prefix() from SetUp,
    // when the object is fully built, so the override below is the one used; the tests' property
    // names must start with the same "p1".
    class PhaserCardDesktop : public testing::CardOnProcessor<PhaserCard>
    {
    protected:
        juce::String prefix() const override { return "p1"; }

        // A click on the chooser's forward arrow.
        void stepModeForward()
        {
            // The events are real pointer events on the card, so the click takes the same path as
            // a user's edit. The point lies 8 px in from the chooser's right edge, at mid height.
            testing::Pointer pointer (*card);
            const auto b = card->modeChooser.getBounds().toFloat();
            pointer.click ({b.getRight() - 8.0f, b.getCentreY()});
        }
    };

    // The first change to STEREO with no spread stored writes 90 degrees along with the mode. Both
    // writes must share one undo step, or a single undo would leave the seed behind.
    TEST_F (PhaserCardDesktop, StereoSeedsTheSpreadOnceInTheModesUndoStep)
    {
        // store() writes without the undo manager and clears its history, so the one step counted
        // below belongs to the click alone.
        store ("p1Mode", 3);
        stepModeForward();

        EXPECT_EQ ((int) channel["p1Mode"], 4);
        EXPECT_DOUBLE_EQ ((double) channel["p1Spread"], 90.0);
        EXPECT_EQ (card->phaseKnob.valueText (card->phaseKnob.getValue()), "90 deg");
        EXPECT_EQ (undoSteps(), 1);

        processor->undoManager.undo();
        EXPECT_EQ ((int) channel["p1Mode"], 3);
        // The property has to be gone, not merely zero: a stored value, whatever it is, counts as
        // the user's and would stop the next seeding.
        EXPECT_FALSE (channel.hasProperty ("p1Spread")) << "undo takes the seed back with the mode";

        // The undo above put the mode back to 3, so the same click enters STEREO again, this time
        // with a spread already there.
        store ("p1Spread", 45.0);
        stepModeForward();
        EXPECT_EQ ((int) channel["p1Mode"], 4);
        EXPECT_DOUBLE_EQ ((double) channel["p1Spread"], 45.0) << "a stored spread is never overwritten";
    }

    // Two separate states are followed: the mode decides which of the two selectors is visible,
    // and the tick decides whether each is relevant, from the mode and the rate together.
    TEST_F (PhaserCardDesktop, BarberShowsDirectionAndRateZeroDimsBoth)
    {
        EXPECT_TRUE (card->shapeSelector.isVisible());
        EXPECT_FALSE (card->directionSelector.isVisible());

        store ("p1Mode", 2);
        stepModeForward();
        // The selectors have already swapped here without a tick, since the click itself changes
        // the mode through the card.
        EXPECT_FALSE (card->shapeSelector.isVisible());
        EXPECT_TRUE (card->directionSelector.isVisible());

        // No rate has been stored yet, so the card reads it as 0 and neither selector has any
        // effect to offer.
        card->timerCallback();
        EXPECT_FALSE (card->directionSelector.relevant) << "RATE 0: the sweep stands";
        EXPECT_FALSE (card->shapeSelector.relevant);

        store ("p1Rate", 0.5);
        card->timerCallback();
        EXPECT_TRUE (card->directionSelector.relevant);
        EXPECT_FALSE (card->shapeSelector.relevant) << "BARBER has no shape";
        EXPECT_EQ (card->rateChipText(), "0.50 Hz");

        store ("p1Mode", 0); // an undo or a preset: the tick catches up
        card->timerCallback();
        EXPECT_TRUE (card->shapeSelector.isVisible());
        EXPECT_TRUE (card->shapeSelector.relevant);
        EXPECT_FALSE (card->directionSelector.isVisible());
        EXPECT_TRUE (card->depthKnob.isRelevant());
        EXPECT_FALSE (card->envAttackKnob.isRelevant()) << "the envelope knobs matter in ENV only";

        // This is an index into the stage table, not a number of stages: 4 means twelve. The
        // caption reads the channel when asked, so no tick is needed.
        store ("p1Stages", 4);
        EXPECT_EQ (card->captionText(), "NOTCHES  -  12 STAGES");
        store ("p1Freq", 1500.0);
        // The axis is logarithmic from 20 Hz to 20 kHz: 1500 / 20 = 75 and 20000 / 20 = 1000, so
        // the tick stands about 62.5% across, rounded down to a whole pixel.
        EXPECT_FLOAT_EQ (
            card->centreTickX(),
            std::floor (card->graphArea.getX() + card->graphArea.getWidth() * std::log (75.0f) / std::log (1000.0f)));
        EXPECT_FALSE (testing::isBlank (testing::paintToImage (*holder)));
    }

    // An empty tree has no properties to read, so each shown value must come from the parameter
    // defaults, and painting must work without a holder or a live source.
    TEST (PhaserCardWithoutTree, RestsOnTheCenterDefault)
    {
        testing::ensureGui();
        const Palette palette;
        PhaserCard card (&palette, {}, "p1");
        card.setBounds (0, 0, 704, 352);

        EXPECT_EQ (card.captionText(), "NOTCHES  -  6 STAGES");
        EXPECT_EQ (card.rateChipText(), "OFF");
        EXPECT_FLOAT_EQ (card.settingCentre(), 1500.0f) << "the parameter's default";
        EXPECT_FLOAT_EQ (card.markerHz, 1500.0f);
        EXPECT_EQ (formatHz (card.markerHz), "1.50 kHz");
        EXPECT_DOUBLE_EQ (card.curveRate(), 96000.0) << "no module: the curve at 96 kHz";
        EXPECT_FALSE (testing::isBlank (testing::paintToImage (card)));
    }

    class PhaserCardLiveDesktop : public testing::UiTest
    {
    };

    // The sweep of a running chain moves the dot and the LIVE chip; the curve is drawn at the module's rate.
    TEST_F (PhaserCardLiveDesktop, FollowsTheSweepOfARunningPhaser)
    {
        // Only the rate is set, so the mode and centre keep their defaults; the 1500 Hz fallback
        // used below relies on that.
        testing::CardOverChain<PhaserCard> rig (ModuleType::phaser, {{"Rate", 2.0}});
        auto& audio = rig.audio;
        const auto stage = rig.stage;
        // The rig leaves the pointer null when the factory made another class, so the test has to
        // stop here before using it.
        ASSERT_NE (rig.card, nullptr) << "the factory makes the PHASER card";
        auto* card = rig.card;

        auto* phaser = dynamic_cast<PhaserDsp*> (audio.module (stage));
        ASSERT_NE (phaser, nullptr);
        std::vector<float> seen;

        for (int tick = 0; tick < 12; ++tick)
        {
            audio.runBlocks (6);
            card->timerCallback();
            // No audio runs between the tick and this read, so the meter still holds the value the
            // card saw. Both go through the same clamp, which allows an exact comparison.
            EXPECT_FLOAT_EQ (card->markerHz, phaserShownCentre (phaser->getMeter(), 1500.0f, 48000.0));
            seen.push_back (card->markerHz);
        }

        EXPECT_DOUBLE_EQ (card->curveRate(), 48000.0);
        // The highest centre must be over 1.2 times the lowest; a marker frozen at one value would
        // give a ratio of 1.
        EXPECT_GT (*std::max_element (seen.begin(), seen.end()) / *std::min_element (seen.begin(), seen.end()), 1.2f)
            << "the LFO swept the centre";
        const auto dot = card->sweepDotPosition();
        // A rectangle does not contain points on its right and bottom edges, so half a pixel of
        // margin admits a dot lying exactly on the border.
        EXPECT_TRUE (card->graphArea.expanded (0.5f).contains (dot));
        EXPECT_FALSE (testing::isBlank (testing::paintToImage (*rig.holder)));
    }

    class PhaserCardSnapshotDesktop : public testing::UiTest
    {
    };

    // A snapshot whose centre lies beyond what the curve can draw is shown at the top of the sweep's range.
    TEST_F (PhaserCardSnapshotDesktop, ClampsAnOutOfRangeLiveCentre)
    {
        // The snapshot function captures this by reference, so changing it later alters what the
        // next tick receives.
        float liveHz = 160000.0f;
        const Palette palette;
        juce::ValueTree channel ("MASTER");
        auto holder = makeHolder<PhaserCard> (&palette, "p1",
                                              [&]
                                              {
                                                  Live live;
                                                  live.valid = true;
                                                  live.liveHz = liveHz;
                                                  return live;
                                              });
        auto& card = dynamic_cast<CardOf<PhaserCard>&> (*holder).card;
        holder->setSlotState (channel, 20.0f, 20000.0f);
        // Declared after the holder, so the window is destroyed first and never outlives the
        // component it shows.
        testing::DesktopHost host (*holder, 704, 352);
        holder->setBounds (0, 0, 704, 352);

        card.timerCallback();
        EXPECT_FLOAT_EQ (card.markerHz, 16000.0f);
        EXPECT_EQ (formatHz (card.markerHz), "16.0 kHz");
        EXPECT_TRUE (std::isfinite (card.sweepDotPosition().y));

        // The snapshot is still marked valid; only its number is unusable. With no centre stored
        // in the channel, the marker must return to the default of 1500 Hz rather than stay at 16
        // kHz.
        liveHz = std::numeric_limits<float>::quiet_NaN();
        card.timerCallback();
        EXPECT_FLOAT_EQ (card.markerHz, 1500.0f) << "no number: the CENTER setting";
        EXPECT_FALSE (testing::isBlank (testing::paintToImage (*holder)));
    }

} // namespace
} // namespace kolvaray::ui
