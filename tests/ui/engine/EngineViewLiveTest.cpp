#include "EngineViewRig.h"

#include "engine/model/ModuleTypes.h"
#include "processor/HostParameters.h"
#include "ui/editor/MacroModel.h"

#include <algorithm>
#include <cmath>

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

        // With the channel open the moving knobs repaint from the snapshot; nothing of that may fail.
        page->openChannel (-1, {});
        setPlainWithoutHistory ("macro1", 0.3f);
        page->timerCallback();
        EXPECT_NEAR (snapshot.macroValues[0], 0.3f, 1.0e-4f);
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
