/*
 * Checks the EQ card from its parameter tree to its controls, curve, dynamics law and spectrum. A
 * stage is given a channel tree and bounds, a point is selected, and the tests then read which
 * knobs are bound, shown and lit. Changes made behind the card's back arrive through `timerTick`
 * or `pullLiveState`, which the tests call by hand. With a live source the stage also attaches to
 * the DSP module, so the module has to outlive it. The plot range is a global that the cards
 * share.
 */
#include "ui/cards/eq/EqStage.h"
#include "dsp/modules/EqCompDsp.h"
#include "engine/model/Identifiers.h"
#include "ui/UiHarness.h"
#include "ui/cards/CardTestRig.h"
#include "ui/cards/LiveSnapshot.h"
#include "ui/cards/framework/CardFactory.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kolvaray
{
namespace
{
    class EqStage : public testing::UiTest
    {
    protected:
        // One of the tests sets the shared plot range to 30, so it goes back to 18 after each test
        // and the order of tests doesn't matter.
        void TearDown() override { ui::eqPlotRangeDb = 18; }

        juce::ValueTree channel{"MASTER"};
        ui::Palette palette;
    };

    juce::String idOf (ui::Knob& knob)
    {
        return knob.getId().toString();
    }

    // One style, point and card width with the controls expected there. `ids` may stop early,
    // which leaves the remaining knobs' ids unchecked; `relevant` needs three entries, because the
    // test reads all three.
    struct InspectorCase
    {
        const char* name;
        int style, band, width;
        std::vector<juce::String> ids; // K1, K2, K3 and K5 .. K8 when shown
        std::vector<bool> relevant;    // K1, K2, K3
        bool dynamicsShown, linkShown, k3Shown, message;
    };

    TEST_F (EqStage, TheInspectorFollowsTheStyleAndTheSelectedPoint)
    {
        // In style 0 the selected point decides the ids, so band 3 gives `e1eq3f`. In styles 1 and
        // 2 the ids carry no band number, although a point is selected there too.
        const InspectorCase cases[] = {
            {"bell",
             0,
             3,
             760,
             {"e1eq3f", "e1eq3g", "e1eq3q", "e1eq3DynThr", "e1eq3DynRange", "e1eq3DynAtk", "e1eq3DynRel"},
             {true, true, true},
             true,
             false,
             true,
             false},
            {"shelf", 0, 1, 760, {"e1eq1f", "e1eq1g", "e1eq1q"}, {true, true, false}, true, false, true, false},
            {"low cut, wide", 0, 0, 760, {"e1eq0f", "e1eq0g", "e1eq0s"}, {true, false, true}, false, false, true, true},
            {"high cut, narrow",
             0,
             7,
             600,
             {"e1eq7f", "e1eq7g", "e1eq7s"},
             {true, false, true},
             false,
             false,
             true,
             false},
            {"tilt", 1, 3, 760, {"e1Pivot", "e1Tilt"}, {true, true, false}, false, true, false, false},
            {"baxandall", 2, 3, 760, {"e1Pivot", "e1Bass", "e1Treble"}, {true, true, true}, false, true, true, false},
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            channel.setProperty ("e1Style", c.style, nullptr);
            ui::EqStage stage (&palette, "e1", {});
            stage.setSlotState (channel, 20.0f, 20000.0f);
            stage.setBounds (0, 0, c.width, 400);
            stage.curve.selectPoint (c.band);

            // Same order as `ids`: ids[3] belongs to `k5`, because `k4` is not part of the
            // expected lists.
            ui::Knob* shown[] = {&stage.k1, &stage.k2, &stage.k3, &stage.k5, &stage.k6, &stage.k7, &stage.k8};
            for (size_t i = 0; i < c.ids.size(); ++i)
                EXPECT_EQ (idOf (*shown[i]), c.ids[i]) << i;
            for (size_t i = 0; i < 3; ++i)
                EXPECT_EQ (shown[i]->isRelevant(), c.relevant[i]) << i;

            for (auto* c5 : {&stage.k5, &stage.k6, &stage.k7, &stage.k8})
                EXPECT_EQ (c5->isVisible(), c.dynamicsShown);
            EXPECT_EQ (stage.dynamicsSelector.isVisible(), c.dynamicsShown);
            EXPECT_EQ (stage.lawView.isVisible(), c.dynamicsShown);
            EXPECT_EQ (stage.linkSelector.isVisible(), c.linkShown);
            EXPECT_EQ (stage.k3.isVisible(), c.k3Shown);
            EXPECT_FALSE (stage.k3.getBounds().isEmpty()) << "a hidden TREBLE keeps its place";
            EXPECT_EQ (!stage.messageArea.isEmpty(), c.message);
            if (c.message)
                EXPECT_TRUE (
                    stage.k5.getBounds().getUnion (stage.k8.getBounds()).toFloat().contains (stage.messageArea));

            for (auto* k : stage.knobs())
                if (k->isVisible())
                {
                    EXPECT_FALSE (k->getBounds().isEmpty()) << idOf (*k);
                    EXPECT_TRUE (stage.getLocalBounds().contains (k->getBounds())) << idOf (*k);
                    EXPECT_FALSE (k->getBounds().intersects (stage.curve.getBounds())) << idOf (*k);
                }
            EXPECT_FALSE (testing::isBlank (testing::paintToImage (stage)));
        }
    }

    TEST_F (EqStage, KnobTextsAndDynamicsDimming)
    {
        ui::EqStage stage (&palette, "e1", {});
        stage.setSlotState (channel, 20.0f, 20000.0f);
        stage.setBounds (0, 0, 760, 400);
        // The selected point changes how a value reads on the third knob: with point 4 the value
        // 0.704 is the plain number 0.70, while with the low cut, point 0, the value 3.0 is a
        // slope of 24 dB.
        stage.curve.selectPoint (4);

        EXPECT_EQ (stage.k1.valueText (1500.0f), "1.50 kHz");
        EXPECT_EQ (stage.k2.valueText (-2.46f), "-2.5 dB");
        EXPECT_EQ (stage.k3.valueText (0.704f), "0.70");
        EXPECT_EQ (stage.k4.valueText (0.5f), "50%");
        EXPECT_EQ (stage.k7.valueText (4.26f), "4.3 ms");
        EXPECT_EQ (stage.k7.valueText (25.0f), "25 ms");
        EXPECT_EQ (stage.k8.valueText (149.6f), "150 ms");
        stage.curve.selectPoint (0);
        EXPECT_EQ (stage.k3.valueText (3.0f), "24 dB");
        EXPECT_EQ (stage.k3.valueText (5.2f), "48 dB");

        // DynOn 0 dims THRESHOLD .. RELEASE and the law; DynOn 1 lights them.
        stage.curve.selectPoint (4);
        for (auto* k : {&stage.k5, &stage.k6, &stage.k7, &stage.k8})
            EXPECT_FALSE (k->isRelevant());
        EXPECT_FALSE (stage.lawView.enabled);
        channel.setProperty ("e1eq4DynOn", 1, nullptr);
        channel.setProperty ("e1eq4DynRange", 4.0, nullptr);
        // This stage has no live source and so no timer; the test asks for the update itself after
        // writing the tree.
        stage.pullLiveState();
        for (auto* k : {&stage.k5, &stage.k6, &stage.k7, &stage.k8})
            EXPECT_TRUE (k->isRelevant());
        EXPECT_TRUE (stage.lawView.enabled);
        EXPECT_EQ (stage.lawView.range, 4.0f);
        EXPECT_FALSE (stage.lawView.liveValid) << "no module";
    }

    TEST_F (EqStage, AStoredStyleChangeRelaysTheCardAtTheNextTick)
    {
        ui::EqStage stage (&palette, "e1", {});
        EXPECT_FALSE (stage.isTicking()) << "no live function, no timer";
        stage.setSlotState (channel, 20.0f, 20000.0f);
        stage.setBounds (0, 0, 760, 400);
        EXPECT_EQ (idOf (stage.k1), "e1eq2f");

        channel.setProperty ("e1Style", 2, nullptr); // an undo or a preset
        // The style was written straight to the tree, past the card's own controls. The tick is
        // what notices it and binds the knobs to the new ids.
        stage.timerTick();
        EXPECT_EQ (idOf (stage.k1), "e1Pivot");
        EXPECT_EQ (idOf (stage.k3), "e1Treble");

        // Having a source is enough to start the timer, even one that returns an empty snapshot.
        // With no module to ask, the sample rate falls back to 96 kHz.
        ui::EqStage ticking (&palette, "e1", [] { return ui::Live{}; });
        EXPECT_TRUE (ticking.isTicking());
        EXPECT_EQ (ticking.dspSampleRate(), 96000.0) << "no EQ module in the snapshot";
    }

    // A card shorter than its knob row and header gets rows of no height, never negative ones.
    TEST_F (EqStage, ACardWithLessRoomThanItsFixedPartsClampsTheKnobsToZeroHeight)
    {
        for (const auto size : {juce::Point<int> (700, 40), juce::Point<int> (700, 0), juce::Point<int> (500, 30),
                                juce::Point<int> (0, 0)})
        {
            ui::EqStage stage (&palette, "e1", {});
            stage.setSlotState (channel, 20.0f, 20000.0f);
            stage.setBounds (0, 0, size.x, size.y);
            for (auto* k : stage.knobs())
            {
                EXPECT_GE (k->getHeight(), 0) << size.toString();
                EXPECT_GE (k->getWidth(), 0) << size.toString();
                EXPECT_GE (k->getY(), 0) << size.toString();
                EXPECT_LE (k->getBottom(), std::max (size.y, 0)) << size.toString();
            }
            // At 640 and wider, heights of 40 and 0 leave nothing for the knob row. Narrower cards
            // are held only to the bounds checks above.
            if (size.x >= 640)
                EXPECT_EQ (stage.k1.getHeight(), 0) << size.toString();
            EXPECT_GE (stage.curve.getHeight(), 0);
            testing::paintToImage (stage);
        }
    }

    TEST_F (EqStage, TheFactoryBuildsItForEqSlots)
    {
        auto holder = ui::makeCard (&palette, "e2", {}, channel);
        ASSERT_NE (holder, nullptr);
        // The factory returns the general holder type, so the cast is what proves that an
        // `EqStage` is inside. A null result ends the test before the pointer is used.
        auto* card = dynamic_cast<ui::CardOf<ui::EqStage>*> (holder.get());
        ASSERT_NE (card, nullptr);
        EXPECT_EQ (card->card.prefix, "e2");
        holder->setSlotState (channel, 200.0f, 2000.0f);
        EXPECT_EQ (card->card.curve.minHz, 200.0f);
        EXPECT_EQ (card->card.curve.maxHz, 2000.0f);
    }

    TEST_F (EqStage, TheRangePillSetsEveryEditorsRangeAndANewCardShowsIt)
    {
        ui::EqStage stage (&palette, "e1", {});
        stage.setSlotState (channel, 20.0f, 20000.0f);
        stage.setBounds (0, 0, 760, 400);
        // The paint fills the grid and curve caches. Without a nonzero key beforehand, the checks
        // for 0 after the pick would prove nothing.
        testing::paintToImage (stage);
        const auto keys = std::make_pair (stage.curve.gridKey, stage.curve.curveKey);
        ASSERT_NE (keys.first, 0u);

        // Calls the handler as a pick on the pill would. It stores the range where the next card
        // finds it and sets both cache keys to 0, so the pictures drawn for the old range no
        // longer match.
        stage.rangePill.onChange (30);
        EXPECT_EQ (ui::eqPlotRangeDb, 30);
        EXPECT_EQ (stage.curve.gridKey, 0u);
        EXPECT_EQ (stage.curve.curveKey, 0u);

        ui::EqStage next (&palette, "e1", {});
        EXPECT_EQ (next.rangePill.range, 30);
    }

    // Adds nothing to the fixture; it gives the test that uses a desktop window a suite name of
    // its own, which a test filter can select.
    class EqStageDesktop : public EqStage
    {
    };

    TEST_F (EqStageDesktop, ThePillPicksARangeOnlyOnASegment)
    {
        ui::EqRangePill pill (&palette);
        pill.setBounds (0, 0, 182, 28);
        std::vector<int> picks;
        pill.onChange = [&] (int range) { picks.push_back (range); };
        testing::DesktopHost host (pill, 182, 28);
        testing::Pointer pointer (pill);

        // Segments at x = 58, 88, 118 and 148, from y 2 to 26.
        pointer.click ({160.0f, 14.0f});
        pointer.click ({60.0f, 3.0f});
        pointer.click ({120.0f, 1.0f}); // above the segments
        pointer.click ({40.0f, 14.0f}); // left of the first
        // The segments start 30 apart: x = 160 is in the fourth, from 148, which picks 30, and x =
        // 60 is in the first, from 58, which picks 6. The other two clicks must not call
        // `onChange`.
        EXPECT_EQ (picks, (std::vector<int>{30, 6}));
        EXPECT_EQ (pill.range, 6);
        EXPECT_FALSE (testing::isBlank (testing::paintToImage (pill)));
    }

    TEST (EqLawView, TheLawRisesOrFallsOverTwelveDecibelsAboveTheThreshold)
    {
        ui::Palette palette;
        ui::EqLawView law (&palette);
        law.setBounds (0, 0, 118, 26); // w 108, h 18: 0 dB at y 13

        struct Case
        {
            float range, level;
            juce::Point<float> expected;
        };
        // x runs from -36 dB at 5 to 0 dB at 113, 3 px per dB, and levels outside stop at the
        // ends. The threshold is -24 dB, x = 41. With range -6 at -18 dB, 6 of the 12 dB are
        // covered, so y moves half of 9 px: 13 + 4.5 = 17.5. A range of -1 moves 3 px in all.
        const Case cases[] = {
            {-6.0f, -36.0f, {5.0f, 13.0f}},  {-6.0f, -24.0f, {41.0f, 13.0f}}, {-6.0f, -18.0f, {59.0f, 17.5f}},
            {-6.0f, -12.0f, {77.0f, 22.0f}}, {6.0f, -12.0f, {77.0f, 4.0f}},   {-6.0f, 16.0f, {113.0f, 22.0f}},
            {0.0f, -12.0f, {77.0f, 13.0f}},  {-1.0f, -12.0f, {77.0f, 16.0f}}, {-6.0f, -90.0f, {5.0f, 13.0f}},
        };
        for (const auto& c : cases)
        {
            law.range = c.range;
            const auto p = law.lawPoint (c.level);
            EXPECT_NEAR (p.x, c.expected.x, 1e-4f) << c.range << " " << c.level;
            EXPECT_NEAR (p.y, c.expected.y, 1e-4f) << c.range << " " << c.level;
        }

        // This test has no UI fixture, so it sets up the GUI itself before painting.
        testing::ensureGui();
        for (const bool on : {false, true})
        {
            law.enabled = law.liveValid = on;
            law.liveLevel = -4.0f;
            EXPECT_FALSE (testing::isBlank (testing::paintToImage (law)));
        }
    }

    // The module's live dynamics as the card reads them: gains on a 0.05 dB step for active bands only, the
    // detector level to the whole dB, and the curve's key following them.
    TEST_F (EqStage, LiveDynamicsMoveTheDotTheLawAndTheCurveKey)
    {
        // Declared before the stage so that it is destroyed after it: the source hands out the
        // module's address and the stage stays attached to it.
        EqCompDsp module;
        // 44.1 kHz differs from the 96 kHz fallback, so the rate check below proves that the value
        // came from the module.
        module.prepare (44100.0, 256);
        ui::EqStage stage (&palette, "e1",
                           [&module] { return ui::Live{0.0f, -90.0f, -90.0f, -90.0f, {}, 0.0f, true, &module}; });
        channel.setProperty ("e1eq3DynOn", 1, nullptr);
        channel.setProperty ("e1eq3g", 2.0, nullptr);
        stage.setSlotState (channel, 20.0f, 20000.0f);
        stage.setBounds (0, 0, 760, 400);
        stage.curve.selectPoint (3);
        stage.timerTick();
        ASSERT_EQ (stage.spectrum.attachedModule(), &module);
        EXPECT_EQ (stage.dspSampleRate(), 44100.0);

        const auto record = stage.curve.currentRecord();
        const auto plot = stage.curve.plotRect();
        const auto keyBefore = stage.curve.curveCacheKey (record, plot, 1.0f);
        module.dynamics.liveGain[3].store (-3.33f);
        module.dynamics.liveGain[0].store (-5.0f);
        module.dynamics.liveLevel[3].store (-17.6f);
        EXPECT_EQ (stage.curve.liveGainOffset (3), 0.0f) << "inactive dynamics move nothing";

        module.dynamics.bands[3].active.store (true);
        module.dynamics.bands[0].active.store (true);
        // -3.33 / 0.05 = -66.6, which rounds to -67 steps and gives -3.35.
        EXPECT_NEAR (stage.curve.liveGainOffset (3), -3.35f, 1e-5f);
        EXPECT_EQ (stage.curve.liveGainOffset (0), 0.0f) << "cuts have no dynamics";
        // The key has to include the live gain; otherwise a cached curve would keep its old shape
        // while the dynamics move.
        EXPECT_NE (stage.curve.curveCacheKey (record, plot, 1.0f), keyBefore);
        // With `true` the dot sits at the stored 2 dB plus the live offset, so at -1.35 dB; with
        // `false` it shows the stored gain alone.
        EXPECT_FLOAT_EQ (stage.curve.pointPosition (record, 3, true).y, ui::eqplot::dbToY (plot, 2.0f - 3.35f, 18.0f));
        EXPECT_FLOAT_EQ (stage.curve.pointPosition (record, 3, false).y, ui::eqplot::dbToY (plot, 2.0f, 18.0f));

        // Returns true when a value has changed and takes the new values over, so a second call
        // straight after it returns false.
        EXPECT_TRUE (stage.pullLiveState());
        EXPECT_NEAR (stage.liveGains[3], -3.35f, 1e-5f);
        EXPECT_FALSE (stage.pullLiveState()) << "nothing moved since";
        EXPECT_TRUE (stage.lawView.liveValid);
        EXPECT_EQ (stage.lawView.liveLevel, -18.0f);
        EXPECT_FALSE (testing::isBlank (testing::paintToImage (stage)));
    }

    // Audio through a real chain on its own thread: the card attaches to the EQ's taps and its analyser shows the
    // runner's 220 Hz sine at 220 Hz; closing the card detaches it.
    TEST_F (EqStage, WithAudioRunningTheAnalyserShowsTheSineAtItsFrequency)
    {
        testing::AudioRunner audio ({ModuleType::eq}, 0.5f);
        auto* module = dynamic_cast<EqCompDsp*> (audio.module (stageIdOf (ModuleType::eq, 1)));
        ASSERT_NE (module, nullptr);
        const auto source = [&audio]
        { return ui::fetchLive (&audio.chain, ModuleType::eq, stageIdOf (ModuleType::eq, 1)); };

        {
            // The inner scope destroys the stage while the chain and its module still exist, so
            // the reader counts can be checked afterwards.
            auto stage = std::make_unique<ui::EqStage> (&palette, "e1", source);
            stage->setSlotState (audio.channel, 20.0f, 20000.0f);
            stage->setBounds (0, 0, 760, 400);

            // This tick comes before the audio starts: it finds the module and registers one
            // reader on each of the two taps.
            stage->timerTick();
            EXPECT_EQ (stage->spectrum.attachedModule(), module);
            EXPECT_EQ (module->postTap.readers.load(), 1);
            EXPECT_EQ (module->preTap.readers.load(), 1);
            EXPECT_EQ (stage->dspSampleRate(), 48000.0);
            EXPECT_FALSE (stage->spectrum.hasFrame()) << "nothing before a full window";

            audio.start();
            // Held as a reference, so each try sees the newest levels. The list can be empty at
            // first, hence the check before the peak search.
            const auto& levels = stage->spectrum.output.displayLevels (0);
            const auto peakNear220 = [&]
            {
                stage->timerTick();
                if (stage->spectrum.output.frames() < 8 || levels.empty())
                    return false;
                const auto peak = std::max_element (levels.begin(), levels.end()) - levels.begin();
                // 1/24 octave at 220 Hz is about 6.4 Hz. The level limit rules out a peak that is
                // merely the largest value in near silence.
                return std::abs (std::log2 (stage->spectrum.output.pointFrequency ((int) peak) / 220.0f)) <
                           1.0f / 24.0f &&
                       levels[(size_t) peak] > -30.0f;
            };
            EXPECT_TRUE (testing::eventually (peakNear220));
            audio.stop();

            EXPECT_TRUE (stage->spectrum.input.frames() > 0);
            EXPECT_FALSE (stage->spectrum.lines[0].isEmpty());
            EXPECT_FALSE (testing::isBlank (testing::paintToImage (*stage)));
        }

        EXPECT_EQ (module->postTap.readers.load(), 0);
        EXPECT_EQ (module->preTap.readers.load(), 0);
    }
} // namespace
} // namespace kolvaray
