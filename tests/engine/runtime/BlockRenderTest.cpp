/*
 * Exercises the whole engine render path: exact delay at the clean point, reported against
 * measured latency, continuity while the eye sweeps, and configuration swaps made by another
 * thread. The tests build a ValueTree, hand it to an EngineRig, set the eye, then render a long
 * buffer or single blocks and compare samples. Oversampling is given as an index f that stands for
 * the factor 1 << f. The stress test calls renderEngine itself, so it must keep its configurations
 * alive and carry the delayed input history by hand.
 */
#include "EngineRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

namespace
{
using namespace kolvaray;
using namespace kolvaray::enginetest;

// Where the scenes hold a DISTORT; the two band cases also turn the scene multiband.
enum class Layout
{
    emptyMaster,
    masterDistort,
    bandDistort,
    masterAndBandDistort
};

const char* layoutName (Layout layout)
{
    switch (layout)
    {
        case Layout::emptyMaster:
            return "EmptyMaster";
        case Layout::masterDistort:
            return "MasterDistort";
        case Layout::bandDistort:
            return "BandDistort";
        case Layout::masterAndBandDistort:
            return "MasterAndBandDistort";
    }

    // Reached only by a value outside the enum, and keeps a return on every path.
    return "";
}

// Fills both scenes alike, so a test sees the same layout whichever side the eye is on.
juce::ValueTree makeLayout (Layout layout, float mix = 1.0f, float drive = 0.0f)
{
    auto tree = makeEngineTree();

    for (int k = 0; k < 2; ++k)
    {
        auto scene = sceneOf (tree, k);

        // The MASTER takes instance 1 and the band instance 2, so the combined layout holds two
        // distinct DISTORTs.
        if (layout == Layout::masterDistort || layout == Layout::masterAndBandDistort)
            addDistort (masterOf (tree, k), 1, mix, drive);

        if (layout == Layout::bandDistort || layout == Layout::masterAndBandDistort)
        {
            scene.setProperty ("multi", 1, nullptr);
            // The bands meet at 400 and only the upper one holds a DISTORT, so the two bands carry
            // different chains.
            scene.appendChild (makeBand (20.0, 400.0, 0), nullptr);
            auto upper = makeBand (400.0, 20000.0, 1);
            addDistort (upper, 2, mix, drive);
            scene.appendChild (upper, nullptr);
        }
    }

    return tree;
}

struct LayoutCase
{
    int factorIndex;
    Layout layout;
};

// Index 2 with bandDistort gives "x4BandDistort". GoogleTest needs these names to be unique and
// free of punctuation.
std::string layoutCaseName (const ::testing::TestParamInfo<LayoutCase>& info)
{
    return std::string ("x") + std::to_string (1 << info.param.factorIndex) + layoutName (info.param.layout);
}

// The last index is included: 3 gives four factors times four layouts, 16 cases.
std::vector<LayoutCase> allLayoutCases (int lastFactorIndex)
{
    std::vector<LayoutCase> cases;

    for (int f = 0; f <= lastFactorIndex; ++f)
        for (auto layout :
             {Layout::emptyMaster, Layout::masterDistort, Layout::bandDistort, Layout::masterAndBandDistort})
            cases.push_back ({f, layout});

    return cases;
}

class CleanPoint : public ::testing::TestWithParam<Layout>
{
};

// With oversampling off and the eye at the clean point, whatever its MASTER holds, the engine hands
// back its input delayed by exactly the latency it reports, guards included. (A multiband scene's
// dry signal is the split's allpassed copy, in phase with its bands, so that its fade never combs.)
TEST_P (CleanPoint, OutputIsTheInputDelayedBitForBit)
{
    EngineRig rig (0);
    rig.state.lookaheadLimiter = false;
    // A fully wet DISTORT at drive 24 would alter the signal plainly, so any wet leakage at the
    // clean point breaks the exact comparison.
    rig.use (makeLayout (GetParam(), 1.0f, 24.0f));
    rig.setEye (0.0f, true);

    const int total = 8192;
    // The channels use different seeds, so swapped or mixed channels cannot pass.
    const auto left = uniformNoise (total, 0.25f, 1u);
    const auto right = uniformNoise (total, 0.25f, 2u);
    std::vector<std::vector<float>> io{left, right};
    rig.render (io);

    const int latency = rig.latency();
    // Rules out a trivial pass at zero latency; 12 is the core offset that
    // ArithmeticFollowsTheFactor expects.
    ASSERT_GE (latency, 12);

    for (int ch = 0; ch < 2; ++ch)
    {
        const auto& in = ch == 0 ? left : right;

        for (int i = 0; i < total; ++i)
            ASSERT_EQ (io[(size_t) ch][(size_t) i], i >= latency ? in[(size_t) (i - latency)] : 0.0f)
                << "channel " << ch << " sample " << i;
    }
}

// Multiband layouts are left out because their dry signal is allpassed and so is no bit copy of
// the input.
INSTANTIATE_TEST_SUITE_P (Layouts, CleanPoint, ::testing::Values (Layout::emptyMaster, Layout::masterDistort),
                          [] (const auto& info) { return std::string (layoutName (info.param)); });

class ReportedLatency : public ::testing::TestWithParam<LayoutCase>
{
};

// An impulse through the fully wet scene arrives exactly where the reported latency says, at every
// factor, through chains, bands, the core resampler and the alignment delay.
TEST_P (ReportedLatency, EqualsTheMeasuredImpulseDelay)
{
    EngineRig rig (GetParam().factorIndex);
    rig.use (makeLayout (GetParam().layout, 1.0f, 0.0f));
    rig.setEye (-100.0f, true);

    const int total = 8192;
    // Leaves 5191 samples after the impulse, so its delayed peak still falls inside the buffer.
    const int at = 3000;
    std::vector<std::vector<float>> io (2, std::vector<float> ((size_t) total, 0.0f));
    io[0][(size_t) at] = 0.05f;
    io[1][(size_t) at] = 0.05f;
    rig.render (io);

    EXPECT_EQ (peakIndex (io[0]) - at, rig.latency());
    EXPECT_EQ (peakIndex (io[1]) - at, rig.latency());
    // A peak index exists even in near silence; this shows that the peak found is the impulse, at
    // more than a fifth of its height.
    EXPECT_GT (std::abs (io[0][(size_t) (at + rig.latency())]), 0.01f);
}

INSTANTIATE_TEST_SUITE_P (Factors, ReportedLatency, ::testing::ValuesIn (allLayoutCases (3)), layoutCaseName);

TEST (EngineLatency, ArithmeticFollowsTheFactor)
{
    for (int f = 0; f < 4; ++f)
    {
        EngineRuntime engine (f);
        const int factor = 1 << f;
        // Fixed delay counted in oversampled samples, before any extra latency from the
        // configuration.
        const int s = oversamplingLatency (f) + engine.coreOffset;

        // Running extra from 0 to factor covers every remainder of the division and one
        // wrap-around.
        for (int extra = 0; extra < factor + 1; ++extra)
        {
            // Rounds up to whole host samples. At factor 4 a total of 13 gives (13 + 3) / 4 = 4,
            // and the alignment delay must then add 3 to reach 16.
            EXPECT_EQ (engineLatency (engine, extra), (s + extra + factor - 1) / factor);
            EXPECT_EQ ((s + extra + alignmentDelay (engine, extra)) % factor, 0);
        }
    }

    EngineRuntime single (0);
    EXPECT_EQ (oversamplingLatency (0), 0);
    EXPECT_EQ (single.coreOffset, 12);
    EXPECT_EQ (engineLatency (single, 10), 22);
}

// The eye sweeping from one scene through the clean point to the other never steps the output:
// two scenes of very different level morph by the side smoothstep and their depth fades.
TEST (EyeMorph, SweepIsContinuous)
{
    // The scenes lie 18 dB apart, about a factor of 8 in amplitude, so a hard switch between them
    // would show as a large step.
    auto tree = makeEngineTree();
    masterOf (tree, 0).setProperty ("gain", -12.0, nullptr);
    masterOf (tree, 1).setProperty ("gain", 6.0, nullptr);

    for (int factorIndex : {0, 1})
    {
        EngineRig rig (factorIndex);
        rig.use (tree);
        rig.setEye (-100.0f, true);

        const int blocks = 400;
        std::vector<float> out;
        float inputStep = 0.0f;
        float previousIn = 0.0f;

        for (int b = 0; b < blocks; ++b)
        {
            // The target reaches +100 at block 360 of 400; the remaining blocks give the eye time
            // to arrive.
            rig.state.eye.setTargetFromReactor (-100.0f + 200.0f * (float) b / (blocks - 40));
            juce::AudioBuffer<float> block (2, rig.blockSize);

            for (int i = 0; i < rig.blockSize; ++i)
            {
                // The phase comes from the running sample index, so the sine continues across
                // block borders and adds no step of its own.
                const float x = 0.3f * (float) std::sin (2.0 * pi * 220.0 * (b * rig.blockSize + i) / 48000.0);
                block.setSample (0, i, x);
                block.setSample (1, i, 0.0f);
                inputStep = std::max (inputStep, std::abs (x - previousIn));
                previousIn = x;
            }

            rig.renderBlock (block);

            for (int i = 0; i < rig.blockSize; ++i)
                out.push_back (block.getSample (0, i));
        }

        // Proves that the eye did cross to the far side; a sweep that stalled would be continuous
        // for the wrong reason.
        EXPECT_GT (rig.state.eye.sideValue, 0.99f);
        // The louder scene's +6 dB alone scales input steps by almost 2, so 2.2 leaves about a
        // tenth for the morph. The first 1000 samples are skipped as start-up.
        EXPECT_LT (largestJump (out, 1000), 2.2f * inputStep) << "factor index " << factorIndex;
    }
}

// One thread builds and publishes configurations while another renders: every block is finite and
// none falls back to the dry signal while the MASTER holds an active DISTORT.
TEST (EngineStress, PublishingWhileRenderingKeepsRendering)
{
    EngineRig rig (0);
    rig.setEye (-100.0f, true);

    // A mailbox for one pointer: the builder overwrites what was not yet collected, so the
    // renderer may skip configurations but gets the latest.
    std::atomic<EngineConfig*> published{nullptr};
    std::atomic<bool> building{true};
    // Owns each configuration until the test ends, since published and rig.state.config are raw
    // pointers. Once the thread runs, only the builder touches this vector.
    std::vector<EngineConfig::Ptr> keep;

    {
        auto tree = makeEngineTree();
        addDistort (masterOf (tree, 0), 1, 1.0f, 18.0f, 0, false);
        addDistort (masterOf (tree, 1), 1, 1.0f, 18.0f, 0, false);
        // Built before the thread starts, so the renderer has a configuration for block 0 and the
        // builder's keep.back() is valid in its first round.
        auto first = buildEngineConfig (tree, 1, nullptr);
        syncEngineRuntime (rig.engine(), *first);
        first->latencySamples = computeConfigLatency (rig.engine(), *first);
        keep.push_back (first);
        rig.state.config = first.get();
    }

    std::thread builder (
        [&]
        {
            std::mt19937 rng (21u);

            for (int round = 0; round < 60; ++round)
            {
                auto tree = makeEngineTree();

                for (int k = 0; k < 2; ++k)
                {
                    // Drawing from a shuffled list keeps the one to four instances in a MASTER
                    // distinct.
                    std::vector<int> instances{1, 2, 3, 4, 5, 6};
                    std::shuffle (instances.begin(), instances.end(), rng);
                    const int count = 1 + (int) (rng() % 4);
                    auto master = masterOf (tree, k);

                    for (int i = 0; i < count; ++i)
                        addDistort (master, instances[(size_t) i], 1.0f, 18.0f, (int) (rng() % 44), false);

                    // Starts at 1 so that the first DISTORT stays powered; the dry-block count
                    // relies on one active DISTORT in each MASTER.
                    for (int i = 1; i < count; ++i)
                        if (rng() % 3 == 0)
                            master.setProperty ("d" + juce::String (instances[(size_t) i]) + "Power", 0, nullptr);

                    if (rng() % 2 == 0)
                    {
                        auto scene = sceneOf (tree, k);
                        scene.setProperty ("multi", 1, nullptr);
                        auto band = makeBand (150.0, 3000.0, (int) (rng() % 20));
                        addDistort (band, 1 + (int) (rng() % 10), 1.0f, 12.0f, (int) (rng() % 44), false);
                        scene.appendChild (band, nullptr);
                    }
                }

                auto config = buildEngineConfig (tree, (std::uint32_t) round + 2, keep.back().get());
                // Sync and latency must be finished before the store below, because the renderer
                // reads latencySamples as soon as it has the pointer. The release store makes
                // these writes visible to it.
                syncEngineRuntime (rig.engine(), *config);
                config->latencySamples = computeConfigLatency (rig.engine(), *config);
                keep.push_back (config);
                published.store (config.get(), std::memory_order_release);
            }

            building.store (false, std::memory_order_release);
        });

    const int n = rig.blockSize;
    const int latency = rig.latency();
    // Holds latency + n input samples. The first n line up with the output block being checked, as
    // history[i] is the input latency samples before output sample i.
    std::vector<float> history ((size_t) n + (size_t) latency, 0.0f);
    int blocks = 0;
    int finiteFaults = 0;
    int dryBlocks = 0;

    for (; blocks < 100000; ++blocks)
    {
        // Read before the exchange: once this is false, the last published pointer is already
        // visible, so it is collected and rendered before the loop can end.
        const bool stillBuilding = building.load (std::memory_order_acquire);

        if (auto* next = published.exchange (nullptr, std::memory_order_acq_rel))
            rig.state.config = next;

        // The history is laid out for one latency, so each swapped configuration must keep it.
        ASSERT_EQ (engineLatency (rig.engine(), rig.state.config->latencySamples), latency);

        juce::AudioBuffer<float> block (2, n);
        std::copy (history.begin() + n, history.end(), history.begin());

        for (int i = 0; i < n; ++i)
        {
            const float x = 0.3f * (float) std::sin (2.0 * pi * 441.0 * (blocks * n + i) / 48000.0);
            block.setSample (0, i, x);
            block.setSample (1, i, 0.5f * x);
            history[(size_t) (latency + i)] = x;
        }

        ProcessContext context;
        context.midSide = true;
        context.latency = rig.state.config->latencySamples;
        renderEngine (rig.state, rig.engine(), block, context, false, false);
        rig.state.engineFade = 1.0f;

        float difference = 0.0f;

        for (int i = 0; i < n; ++i)
        {
            if (!std::isfinite (block.getSample (0, i)) || !std::isfinite (block.getSample (1, i)))
                ++finiteFaults;

            difference = std::max (difference, std::abs (block.getSample (0, i) - history[(size_t) i]));
        }

        // A block counts as dry when its whole left channel stays within 0.001 of the delayed
        // input. Block 0 is left out as start-up.
        if (blocks > 0 && difference < 1.0e-3f)
            ++dryBlocks;

        // Renders at least 202 blocks, and more while the builder is still busy. The loop limit
        // only stops a test that would otherwise hang.
        if (!stillBuilding && blocks > 200)
            break;
    }

    builder.join();
    EXPECT_EQ (finiteFaults, 0);
    EXPECT_EQ (dryBlocks, 0);
    EXPECT_LT (blocks, 100000);
}

} // namespace
