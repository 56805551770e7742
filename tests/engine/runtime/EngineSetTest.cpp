/*
 * Checks the parts that decide how far the engine delays the signal, and what a skipped block
 * leaves behind. The delay line is tested alone first, then the set that owns one engine per
 * oversampling factor, then the latency computed from a configuration tree. Trees are edited
 * before a configuration is built from them, and an engine gets its rate before any latency is
 * asked of it. The last test drives a whole rig through one skipped block and reads the shared
 * render state afterwards.
 */
#include "EngineRig.h"

#include "dsp/drive/DriveTables.h"
#include "engine/runtime/ChainProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace kolvaray;
using namespace kolvaray::enginetest;

TEST (SampleDelay, DelaysByWholeSamplesUpToItsSize)
{
    // The delays cover zero, the largest one that nine cells can hold (8), and two beyond it,
    // which must clamp instead of wrapping.
    for (int delay : {0, 1, 5, 8, 9, 40})
    {
        SampleDelay line;
        line.resize (9);

        for (int i = 0; i < 40; ++i)
        {
            // Inputs count from 1, so a 0 at the output can only mean that nothing has arrived
            // yet. With delay 40 clamped to 8, sample 10 returns the input of sample 2, which is
            // 3.
            const float out = line.process ((float) (i + 1), delay);
            const int expected = i - std::min (delay, 8);
            EXPECT_EQ (out, expected >= 0 ? (float) (expected + 1) : 0.0f) << "delay " << delay << " sample " << i;
        }
    }
}

TEST (EngineSet, PreparingCreatesOnlyTheRequestedEngineAndSizesTheDryLines)
{
    for (int index : {0, 1, 2, 3})
    {
        EngineSet set;
        prepareEngines (set, 44100.0, 128, index);

        for (int k = 0; k < kNumOversamplingFactors; ++k)
            EXPECT_EQ (set.engines[k] != nullptr, k == index);

        ASSERT_NE (set.active(), nullptr);
        EXPECT_TRUE (set.active()->prepared);
        EXPECT_DOUBLE_EQ (set.active()->engineRate, 44100.0 * (1 << index));
        EXPECT_EQ (set.activeIndex.load(), index);
        EXPECT_EQ (set.requestedIndex.load(), index);
        // The crossfade lasts 5 ms of host time: 220.5 samples at 44.1 kHz, so a step of about
        // 0.0045, the same for every factor.
        EXPECT_FLOAT_EQ (set.dryCrossfadeStep, (float) (1.0 / (0.005 * 44100.0)));

        // The dry delay reaches the longest engine latency any factor can report.
        for (int k = 0; k < kNumOversamplingFactors; ++k)
        {
            EngineRuntime probe (k);
            setEngineRate (probe, 44100.0);
            const int longest = engineLatency (probe, maxChainLatency (probe.engineRate));
            // Strictly greater, because a line of N cells reaches back only N - 1 samples.
            EXPECT_GT ((int) set.dryLines[0].memory.size(), longest) << "factor index " << k;
        }

        // The modulo wraps index 3 to 0, so this is always an engine not created yet. Creating it
        // must not switch the active one.
        auto* later = getOrCreateEngine (set, (index + 1) % 4);
        EXPECT_TRUE (later->prepared);
        EXPECT_EQ (set.activeIndex.load(), index);
    }
}

TEST (EngineSet, ResetOfTheActiveEngineSetsItsSettleTime)
{
    for (int index : {0, 1, 2, 3})
    {
        EngineSet set;
        prepareEngines (set, 48000.0, 256, index);
        resetActiveEngine (set);
        const int f = 1 << index;
        const int latency = oversamplingLatency (index);
        // The division rounds up to whole host samples. A latency of 10 at factor 4 would give (10
        // + 3) / 4 = 3, hence 2 * 3 + 64 = 70.
        EXPECT_EQ (set.settleSamples, 2 * ((latency + f - 1) / f) + 64);
    }
}

// A ValueTree is a handle to shared data, so the caller's tree changes although it is passed by
// value, and the result may be ignored. Slots append in call order: "l1" and then "d1" leave
// "l1,d1".
juce::ValueTree withSlot (juce::ValueTree channel, const juce::String& id, bool compensated)
{
    auto order = channel.getProperty ("order").toString();
    channel.setProperty ("order", order.isEmpty() ? id : order + "," + id, nullptr);

    if (compensated)
        channel.setProperty (id + "V13", 1, nullptr);

    return channel;
}

struct LatencyCase
{
    const char* name;
    // Left out of the expected sum on purpose: a stored band counts even when this is false.
    bool multi;
    bool masterLimiter;
    bool bandLimiter;
    bool masterDistort;
    bool compensated;
};

class ConfigLatency : public ::testing::TestWithParam<LatencyCase>
{
};

// The configuration latency counts the MASTER and the slowest stored band whether or not the scene
// renders its bands, only compensated drive modules, and is always even.
TEST_P (ConfigLatency, CountsMasterAndSlowestBandMadeEven)
{
    const auto p = GetParam();
    auto tree = makeEngineTree();
    auto scene = sceneOf (tree, 1);
    scene.setProperty ("multi", p.multi ? 1 : 0, nullptr);
    auto master = masterOf (tree, 1);

    if (p.masterLimiter)
        withSlot (master, "l1", false);

    if (p.masterDistort)
        withSlot (master, "d1", p.compensated);

    auto band = makeBand (100.0, 1000.0, 0);

    if (p.bandLimiter)
        withSlot (band, "l1", false);

    scene.appendChild (band, nullptr);

    for (int index : {0, 1})
    {
        EngineRuntime engine (index);
        setEngineRate (engine, 48000.0);
        auto config = buildEngineConfig (tree, 1, nullptr);
        const int limiter = limiterLatencyBound (engine.engineRate);
        // MASTER and band add up because one follows the other, and the single band here is also
        // the slowest. An odd sum goes up by one, so 7 becomes 8.
        int expected = (p.masterLimiter ? limiter : 0) + (p.bandLimiter ? limiter : 0) +
                       (p.masterDistort && p.compensated ? maxDistLatency (engine.engineRate) : 0);
        expected += expected % 2;

        EXPECT_EQ (computeConfigLatency (engine, *config), expected) << p.name << " factor index " << index;
        EXPECT_EQ (computeConfigLatency (engine, *config) % 2, 0);
    }
}

INSTANTIATE_TEST_SUITE_P (Layouts, ConfigLatency,
                          ::testing::Values (LatencyCase{"empty", false, false, false, false, false},
                                             LatencyCase{"masterLimiter", false, true, false, false, false},
                                             LatencyCase{"storedBandLimiter", false, false, true, false, false},
                                             LatencyCase{"multiBandLimiter", true, true, true, false, false},
                                             LatencyCase{"plainDistort", false, false, false, true, false},
                                             LatencyCase{"compensatedDistort", false, false, false, true, true},
                                             LatencyCase{"everything", true, true, true, true, true}),
                          [] (const auto& info) { return std::string (info.param.name); });

// While the scenes are skipped, time still passes: the eye moves by the engine samples, the macros
// by the host samples, and both scenes will start afresh.
TEST (BlockRender, SkippedBlocksStillAdvanceEyeAndMacros)
{
    EngineRig rig (2, 128);
    rig.use (makeEngineTree());
    rig.setEye (-100.0f, true);
    rig.state.macroSmoothers[3].setRampLength (1000);
    rig.state.macroSmoothers[3].setTarget (1.0f);
    // Set to true beforehand, so that finding them false later proves the skipped block cleared
    // them.
    rig.state.sceneRunning[0] = rig.state.sceneRunning[1] = true;
    // No jump this time, so the eye has a ramp under way whose remaining steps can be counted.
    rig.state.eye.setTargetFromReactor (100.0f);
    const int eyeSteps = rig.state.eye.position.getStepsLeft();

    juce::AudioBuffer<float> block (2, 128);
    block.clear();
    ProcessContext context;
    context.midSide = true;
    renderEngine (rig.state, rig.engine(), block, context, true, false);

    // Factor index 2 means 4 engine samples per host sample, so the eye uses 512 steps while the
    // macro below uses 128 of its 1000 and stands at 0.128.
    EXPECT_EQ (rig.state.eye.position.getStepsLeft(), eyeSteps - 128 * 4);
    EXPECT_EQ (rig.state.macroSmoothers[3].getStepsLeft(), 1000 - 128);
    EXPECT_FLOAT_EQ (rig.state.macroValues[3], 128.0f / 1000.0f);
    EXPECT_FALSE (rig.state.sceneRunning[0]);
    EXPECT_FALSE (rig.state.sceneRunning[1]);
}

} // namespace
