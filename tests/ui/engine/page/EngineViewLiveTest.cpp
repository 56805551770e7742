#include "EngineViewRig.h"

#include "engine/model/ModuleTypes.h"
#include "processor/HostParameters.h"
#include "ui/editor/macros/MacroModel.h"
#include "ui/toolkit/knob/Knob.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace kolvaray
{
namespace
{
    using testing::dispatchPendingMessages;

    constexpr double rate = 48000.0;
    constexpr int hostBlock = 512;
    constexpr int tickSamples = 1584; // 33 ms at 48 kHz

    // The ENGINE page over a processor that plays: a host's blocks of a sine between the page's ticks.
    class EngineViewLive : public testing::EngineViewTest
    {
    protected:
        void SetUp() override
        {
            EngineViewTest::SetUp();
            processor->setRateAndBufferSizeDetails (rate, hostBlock);
            processor->prepareToPlay (rate, hostBlock);
            page->setVisible (true);
        }

        void playSamples (double frequency, float amplitude, int count)
        {
            juce::AudioBuffer<float> block (2, hostBlock);
            juce::MidiBuffer midi;

            for (int done = 0; done < count; done += hostBlock)
            {
                const int n = std::min (hostBlock, count - done);
                juce::AudioBuffer<float> part (block.getArrayOfWritePointers(), 2, n);

                for (int i = 0; i < n; ++i, ++sample)
                {
                    const auto x = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency *
                                                                 (double) sample / rate);
                    part.setSample (0, i, x);
                    part.setSample (1, i, x);
                }

                processor->processBlock (part, midi);
            }
        }

        // Each tick: 33 ms of audio, then the page's timer.
        void playTicks (double frequency, float amplitude, int ticks)
        {
            for (int t = 0; t < ticks; ++t)
            {
                playSamples (frequency, amplitude, tickSamples);
                page->timerCallback();
            }
        }

        // The eye as a host sets it, with the time the processor's glide to it takes.
        void turnEye (float value)
        {
            setEye (value);
            dispatchPendingMessages();
            playSamples (1000.0, 0.0f, (int) rate / 2);
        }

        juce::ValueTree master (int sceneIndex = 0) { return scene (sceneIndex).getChildWithName (EngineIds::master); }

        static int peakPoint (const std::array<float, EngineView::displayPoints>& curve)
        {
            return (int) (std::max_element (curve.begin(), curve.end()) - curve.begin());
        }

        static double pointFrequency (int i, float lo, float hi) { return lo * std::pow ((double) hi / lo, i / 239.0); }

        long long sample = 0;
    };

    // The visible page drains both FIFOs every tick and shows the sine at its frequency; hidden, it leaves them
    // and its curves alone.
    TEST_F (EngineViewLive, TicksAnalyseTheProcessorOnlyWhileThePageIsVisible)
    {
        playTicks (1000.0, 0.25f, 12);

        EXPECT_FALSE (page->spectrumReset);
        EXPECT_EQ (processor->inputFifo.getNumReady(), 0);
        EXPECT_EQ (processor->outputFifo.getNumReady(), 0);

        for (const auto* curve : {&page->inputCurve, &page->outputCurve})
            EXPECT_LE (std::abs (std::log2 (pointFrequency (peakPoint (*curve), 20.0f, 20000.0f) / 1000.0)), 0.25);

        page->zoomLo = 500.0f;
        page->zoomHi = 4000.0f;
        page->spectrumReset = true;
        playTicks (2000.0, 0.25f, 12);
        EXPECT_LE (std::abs (std::log2 (pointFrequency (peakPoint (page->inputCurve), 500.0f, 4000.0f) / 2000.0)),
                   0.25);

        const auto shown = page->inputCurve;
        page->setVisible (false);
        playTicks (300.0, 0.25f, 2);
        EXPECT_EQ (processor->inputFifo.getNumReady(), 2 * tickSamples);
        EXPECT_EQ (page->inputCurve, shown);
    }

    // A DISTORT driven hard on the side the eye is on: its added content shows, heats the DESTROY tiles and
    // raises the heat line's step; the tiles' levels move only while no channel is open.
    TEST_F (EngineViewLive, AddedContentHeatsTheTilesWhileNoChannelIsOpen)
    {
        auto channel = master (0);
        channel.setProperty ("order", "", nullptr);
        const auto id = eng::addComponent (channel, false, ModuleType::distort);
        ASSERT_EQ (id, "d1");
        channel.setProperty (id + "Drive", 48.0, nullptr);
        channel.setProperty (id + "Drive_f", 0, nullptr);
        dispatchPendingMessages();
        turnEye (-100.0f);

        playTicks (220.0, 0.25f, 40);

        EXPECT_EQ (page->liveness, 1.0f);
        EXPECT_GT (page->addedAmount, 0.3f);
        EXPECT_EQ (page->heatStep, juce::roundToInt (32.0f * page->addedAmount));

        auto& row = page->getMasterRow();
        ASSERT_EQ (row.record.slotCount, 1);
        EXPECT_TRUE (row.destroySide);
        EXPECT_FLOAT_EQ (row.heatDrive, page->addedAmount);
        EXPECT_GT (row.levels[0].level, 0.0f);
        EXPECT_GT (row.levels[0].heat, 0.0f);

        page->openChannel (-1, id);
        ASSERT_TRUE (page->getChannelEditor().isVisible());
        row.levels[0] = {};
        playTicks (220.0, 0.25f, 3);
        EXPECT_EQ (row.levels[0].level, 0.0f);
        EXPECT_EQ (row.levels[0].heat, 0.0f);
    }

    // The ENHANCE side carries no heat, however much is added.
    TEST_F (EngineViewLive, TheEnhanceSideShowsNoHeat)
    {
        engine().setProperty (EngineIds::edit, 1, nullptr);
        auto channel = master (1);
        channel.setProperty ("order", "", nullptr);
        const auto id = eng::addComponent (channel, false, ModuleType::distort);
        channel.setProperty (id + "Drive", 48.0, nullptr);
        channel.setProperty (id + "Drive_f", 0, nullptr);
        dispatchPendingMessages();
        turnEye (100.0f);

        playTicks (220.0, 0.25f, 30);

        auto& row = page->getMasterRow();
        EXPECT_FALSE (row.destroySide);
        EXPECT_GT (page->addedAmount, 0.3f);
        ASSERT_EQ (row.record.slotCount, 1);
        EXPECT_GT (row.levels[0].level, 0.0f);
        EXPECT_EQ (row.levels[0].heat, 0.0f);
    }

    // The snapshot the page's widgets read follows the eye, the macro parameters and the macro names.
    TEST_F (EngineViewLive, TheSnapshotFollowsTheEyeAndTheMacros)
    {
        setPlainWithoutHistory (macroParameterId (2).toRawUTF8(), 0.7f);
        engine().setProperty (ui::macroNameId (2), "GRIT", nullptr);
        engine().removeProperty (ui::macroNameId (0), nullptr);
        setEye (50.0f);
        dispatchPendingMessages();

        page->timerCallback();

        const auto& snapshot = page->modulationSnapshot;
        EXPECT_NEAR (snapshot.eye, 0.5f, 1.0e-4f);
        EXPECT_NEAR (snapshot.macroValues[2], 0.7f, 1.0e-4f);
        EXPECT_EQ (snapshot.macroNames[2], "GRIT");
        EXPECT_EQ (snapshot.macroNames[0], "M1");

        // With the channel open the snapshot goes on following the macros (what the knobs repaint then is
        // checked on the desktop, where they show).
        page->openChannel (-1, {});
        setPlainWithoutHistory ("macro1", 0.3f);
        page->timerCallback();
        EXPECT_NEAR (snapshot.macroValues[0], 0.3f, 1.0e-4f);
    }

    // Counts the repaints a component asks for and keeps the last area: JUCE tells a component's cached image
    // of each one, already clipped to the component.
    struct RepaintRecorder : juce::CachedComponentImage
    {
        void paint (juce::Graphics&) override {}
        bool invalidateAll() override { return record ({}); }
        bool invalidate (const juce::Rectangle<int>& area) override { return record (area); }
        void releaseResources() override {}

        bool record (juce::Rectangle<int> area)
        {
            ++repaints;
            last = area;
            return true;
        }

        int repaints = 0;
        juce::Rectangle<int> last;
    };

    // The page on the desktop with the MASTER's DISTORT open, so that the card's knobs show.
    class EngineViewLiveDesktop : public testing::EngineViewTest
    {
    protected:
        std::optional<testing::DesktopHost> host;

        void SetUp() override
        {
            EngineViewTest::SetUp();
            auto channel = scene (0).getChildWithName (EngineIds::master);
            channel.setProperty ("order", "", nullptr);
            ASSERT_EQ (eng::addComponent (channel, false, ModuleType::distort), "d1");
            dispatchPendingMessages();
            host.emplace (*page, EngineView::designWidth, EngineView::designHeight);
            page->openChannel (-1, "d1");
            ASSERT_TRUE (page->getChannelEditor().isShowing());
        }

        void TearDown() override
        {
            for (auto& [knob, recorder] : recorders)
                knob->setCachedComponentImage (nullptr); // the knob deletes the recorder
            recorders.clear();
            host.reset();
            EngineViewTest::TearDown();
        }

        // Watches the card's knob of a parameter.
        RepaintRecorder& watch (const char* paramId)
        {
            auto* knob = dynamic_cast<ui::Knob*> (testing::findComponent (page->getChannelEditor(),
                                                                          [paramId] (juce::Component& c)
                                                                          {
                                                                              auto* k = dynamic_cast<ui::Knob*> (&c);
                                                                              return k != nullptr &&
                                                                                     k->getId().toString() == paramId;
                                                                          }));

            if (knob == nullptr)
            {
                ADD_FAILURE() << "the card has no knob of " << paramId;
                static RepaintRecorder nowhere;
                return nowhere;
            }

            auto* recorder = new RepaintRecorder();
            knob->setCachedComponentImage (recorder);
            recorders.emplace_back (knob, recorder);
            return *recorder;
        }

        // One page tick after the change, counting what the change repaints. The page's own timer runs too and
        // may take its tick while the messages are dispatched, so its repaints count as the tick's.
        void tickAfter (const std::function<void()>& change)
        {
            for (auto& [knob, recorder] : recorders)
                recorder->repaints = 0;

            change();
            dispatchPendingMessages();
            page->timerCallback();
        }

        std::vector<std::pair<ui::Knob*, RepaintRecorder*>> recorders;
    };

    // Only the knobs that move with the eye or a macro repaint, rings and all, and only when the eye or a macro
    // moved by more than 0.0005 (the eye's smallest step, a tenth of a percent, is more).
    TEST_F (EngineViewLiveDesktop, TheTickRepaintsTheKnobsThatMoveWhenTheEyeOrAMacroMoves)
    {
        auto channel = scene (0).getChildWithName (EngineIds::master);
        juce::ValueTree link (EngineIds::mod);
        link.setProperty (EngineIds::id, "d1Tone", nullptr);
        link.setProperty (EngineIds::m, 2, nullptr);
        link.setProperty (EngineIds::amt, 0.5, nullptr);
        channel.appendChild (link, nullptr);

        // OUT follows the eye from 0 to its fresh 0.3; DRIVE follows it from 0 to its fresh 0, so it stays
        // put; TONE does not follow the eye but macro 2 drives it; BIAS moves with nothing.
        auto& out = watch ("d1Out");
        auto& drive = watch ("d1Drive");
        auto& tone = watch ("d1Tone");
        auto& bias = watch ("d1Bias");
        tickAfter ([] {});

        const struct
        {
            const char* what;
            std::function<void()> change;
            bool outRepaints, toneRepaints;
        } cases[] = {
            {"nothing moves", [] {}, false, false},
            {"the eye by its smallest step, 0.001", [this] { setEye (0.1f); }, true, true},
            {"the eye by 0.3", [this] { setEye (30.1f); }, true, true},
            {"macro 2 by 0.0004", [this] { setPlainWithoutHistory ("macro2", 0.0004f); }, false, false},
            {"macro 2 by 0.0006", [this] { setPlainWithoutHistory ("macro2", 0.001f); }, true, true},
            {"macro 2 by 0.4", [this] { setPlainWithoutHistory ("macro2", 0.401f); }, true, true},
            {"macro 5 by 0.6", [this] { setPlainWithoutHistory ("macro5", 0.6f); }, true, true},
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            tickAfter (c.change);
            EXPECT_EQ (out.repaints > 0, c.outRepaints);
            EXPECT_EQ (tone.repaints > 0, c.toneRepaints);
            EXPECT_EQ (drive.repaints, 0) << "a start equal to its end does not move";
            EXPECT_EQ (bias.repaints, 0);
        }

        // The area takes in the modulation rings around the dial, as far as the knob reaches.
        tickAfter ([this] { setEye (-20.0f); });
        auto* outKnob = recorders.front().first;
        const auto rings = outKnob->getFace().expanded (35.7f).getSmallestIntegerContainer();
        EXPECT_EQ (out.last, rings.getIntersection (outKnob->getLocalBounds()));
        EXPECT_TRUE (out.last.contains (outKnob->getFace().getSmallestIntegerContainer()));

        // A hidden channel editor: nothing of it repaints.
        page->getChannelEditor().setVisible (false);
        tickAfter ([this] { setEye (60.0f); });
        EXPECT_EQ (out.repaints, 0);
        EXPECT_EQ (tone.repaints, 0);
    }

    // The page paints over live curves in SINGLE, in MULTI with three bands and a channel open, on the side the
    // eye is not on (the badge) and with a flash message; the spectrum background is cached by what it shows.
    TEST_F (EngineViewLive, PaintsEveryStateOfThePage)
    {
        playTicks (440.0, 0.25f, 6);
        EXPECT_FALSE (testing::isBlank (testing::paintToImage (*page)));
        // The background is kept with the page's wash under it, so its key holds the wash's too.
        EXPECT_TRUE (page->spectrumCacheKey.startsWith ("968x282|20.00|20000.00|0|1.00|on ")) << page->spectrumCacheKey;

        setMulti (true);
        addBandTree (60, 250, 0);
        addBandTree (250, 2000, 1).setProperty (eng::lkLoId(), 1, nullptr);
        addBandTree (2000, 12000, 2).setProperty (EngineIds::solo, true, nullptr);
        dispatchPendingMessages();
        page->hoveredBand = 1;
        playTicks (440.0, 0.25f, 3);
        page->openBand (1);
        EXPECT_FALSE (testing::isBlank (testing::paintToImage (*page)));
        EXPECT_FALSE (testing::isBlank (testing::paintToImage (*page, 2.0f)));
        EXPECT_TRUE (page->spectrumCacheKey.contains ("|0|2.00|on ")) << page->spectrumCacheKey;

        page->getChannelEditor().setVisible (false);
        setEye (-50.0f);
        engine().setProperty (EngineIds::edit, 1, nullptr);
        dispatchPendingMessages();
        page->timerCallback();
        EXPECT_EQ (page->liveness, 0.0f);
        page->flashMessage (eng::noRoomText);
        EXPECT_FALSE (testing::isBlank (testing::paintToImage (*page)));
        EXPECT_TRUE (page->spectrumCacheKey.contains ("|1|"));
    }

} // namespace
} // namespace kolvaray
