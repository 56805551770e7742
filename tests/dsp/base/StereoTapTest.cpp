/*
 * Tests the tap that measures a module's input and output and publishes the results as frames of
 * about 4 ms in a ring. Each block passes through captureInput, then an optional level, then
 * capture; a frame collects samples across blocks, and writeCount rises when it is complete. The
 * tap only works while its reader count is above zero, so the tests set that count by hand. The
 * last test runs reader and writer against each other on a ring the writer laps.
 */
#include "dsp/base/StereoTap.h"
#include "TestSignals.h"
#include "engine/runtime/LappedRingTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

using namespace kolvaray;

namespace
{
std::unique_ptr<StereoTap> preparedTap (double rate, int maxBlock, int readers)
{
    auto tap = std::make_unique<StereoTap>();
    tap->prepare (rate, maxBlock);
    tap->readers.store (readers);
    return tap;
}

// The slot step's bracket around an identity module.
bool runBlock (StereoTap& tap, const juce::AudioBuffer<float>& block, bool midSide, float level = 0.0f)
{
    const int n = block.getNumSamples();
    if (!tap.captureInput (block, n, midSide))
        return false;
    // The level belongs between the two calls: capture takes it into the frame, as a module's own
    // processing would have set it by then.
    if (tap.active)
        tap.blockLevel = level;
    tap.capture (block, n, midSide);
    return true;
}

float lane (const StereoTap& tap, int k, std::uint32_t frame)
{
    // Frame numbers keep growing and the mask folds them into the ring, so an old frame can be
    // read only until the writer comes round to the same slot.
    return tap.lanes[k][frame & StereoTap::laneMask];
}
} // namespace

TEST (StereoTap, NothingIsWrittenWithoutAReader)
{
    auto tap = preparedTap (48000.0, 512, 0);
    const auto block = testsig::uniformNoiseBuffer (2, 512, 1.0f, 1);
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE (runBlock (*tap, block, true));

    EXPECT_EQ (tap->writeCount.load(), 0u);
    EXPECT_FALSE (tap->active);
    for (float v : tap->frameValues)
        EXPECT_EQ (v, 0.0f);
    EXPECT_EQ (lane (*tap, 0, 0), 0.0f);
}

TEST (StereoTap, FrameIntervalIsFourMilliseconds)
{
    // The interval is the rate times 0.004 in whole samples: 44100 Hz gives 176.4 and so 176. Zero
    // and negative rates give 1, so a frame always has a positive length.
    const std::pair<double, int> cases[] = {{48000.0, 192},  {44100.0, 176}, {96000.0, 384},
                                            {192000.0, 768}, {0.0, 1},       {-5.0, 1}};
    for (const auto& [rate, interval] : cases)
    {
        StereoTap tap;
        tap.prepare (rate, 64);
        EXPECT_EQ (tap.frameInterval, interval) << rate;
    }
}

TEST (StereoTap, FramesRunAcrossBlocks)
{
    auto tap = preparedTap (48000.0, 512, 1);
    auto first = testsig::uniformNoiseBuffer (2, 512, 1.0f, 2);
    EXPECT_TRUE (runBlock (*tap, first, false));
    EXPECT_EQ (tap->writeCount.load(), 2u);
    // 512 samples are two frames of 192 with 128 left over. The next 100 make 228, which completes
    // frame 2 and leaves 36.
    EXPECT_EQ (tap->frameSamples, 128);

    juce::AudioBuffer<float> second (2, 100);
    second.clear();
    second.setSample (0, 10, 3.0f); // inside the frame that completes after 64 samples
    EXPECT_TRUE (runBlock (*tap, second, false));
    EXPECT_EQ (tap->writeCount.load(), 3u);
    EXPECT_EQ (tap->frameSamples, 36);
    EXPECT_EQ (lane (*tap, StereoTap::outputPeakLeft, 2), 3.0f);
    EXPECT_EQ (lane (*tap, StereoTap::inputPeak, 2), 3.0f);

    // Energies are means over the frame: the last 128 of the first block and the first 64 of the second.
    double sum = 0.0;
    for (int i = 384; i < 512; ++i)
        sum += (double) first.getSample (0, i) * first.getSample (0, i);
    // The only nonzero sample in the second block is the 3.0, which adds its square. The mean
    // divides by the frame's 192 samples, not by the length of either block.
    sum += 9.0;
    EXPECT_NEAR (lane (*tap, StereoTap::inputLeftEnergy, 2), sum / 192.0, 1.0e-5);
}

TEST (StereoTap, OnlyThePreparedBlockLengthIsMeasured)
{
    auto tap = preparedTap (48000.0, 256, 1);
    auto block = testsig::uniformNoiseBuffer (2, 512, 1.0f, 3);
    block.setSample (1, 400, 50.0f);
    EXPECT_TRUE (runBlock (*tap, block, false));
    // Of the 512 samples only the 256 announced to prepare count: one frame of 192 and 64 more.
    // The spike of 50 at index 400 lies beyond them and must not reach the running peak.
    EXPECT_EQ (tap->writeCount.load(), 1u);
    EXPECT_EQ (tap->frameSamples, 64);
    EXPECT_LE (tap->frameValues[StereoTap::inputPeak], 1.0f);
}

TEST (StereoTap, MidSideBlocksAreMeasuredAsLeftAndRight)
{
    auto tap = preparedTap (48000.0, 192, 1);
    const auto left = testsig::uniformNoiseBuffer (1, 192, 1.0f, 4);
    juce::AudioBuffer<float> block (2, 192);
    double meanSquare = 0.0;
    float peak = 0.0f;
    for (int i = 0; i < 192; ++i)
    {
        const float l = left.getSample (0, i);
        // With mid and side both at l / 2, left is their sum l and right their difference 0.
        // Measured without conversion, both sides would show a quarter of the energy, and the
        // right and cross values would not be zero.
        block.setSample (0, i, 0.5f * l);
        block.setSample (1, i, 0.5f * l);
        meanSquare += (double) l * l;
        peak = std::max (peak, std::abs (l));
    }
    meanSquare /= 192.0;

    EXPECT_TRUE (runBlock (*tap, block, true));
    ASSERT_EQ (tap->writeCount.load(), 1u);
    EXPECT_NEAR (lane (*tap, StereoTap::inputLeftEnergy, 0), meanSquare, 1.0e-5);
    EXPECT_EQ (lane (*tap, StereoTap::inputRightEnergy, 0), 0.0f);
    EXPECT_EQ (lane (*tap, StereoTap::inputCrossEnergy, 0), 0.0f);
    EXPECT_NEAR (lane (*tap, StereoTap::outputLeftEnergy, 0), meanSquare, 1.0e-5);
    EXPECT_EQ (lane (*tap, StereoTap::outputPeakRight, 0), 0.0f);
    EXPECT_FLOAT_EQ (lane (*tap, StereoTap::inputPeak, 0), peak);
}

TEST (StereoTap, MonoBlockGivesEqualSides)
{
    auto tap = preparedTap (48000.0, 192, 1);
    const auto block = testsig::uniformNoiseBuffer (1, 192, 1.0f, 5);
    EXPECT_TRUE (runBlock (*tap, block, false));
    ASSERT_EQ (tap->writeCount.load(), 1u);
    // The single channel stands for both sides, so the cross energy is the same sum of squares as
    // left and right and matches exactly. Uniform noise between -1 and 1 has a mean square near
    // 1/3, so 0.1 only rules out an empty measurement.
    EXPECT_EQ (lane (*tap, StereoTap::outputPeakLeft, 0), lane (*tap, StereoTap::outputPeakRight, 0));
    const float e = lane (*tap, StereoTap::inputLeftEnergy, 0);
    EXPECT_GT (e, 0.1f);
    for (int k : {StereoTap::inputRightEnergy, StereoTap::inputCrossEnergy, StereoTap::outputLeftEnergy,
                  StereoTap::outputRightEnergy, StereoTap::outputCrossEnergy})
        EXPECT_EQ (lane (*tap, k, 0), e) << k;
}

TEST (StereoTap, ModuleLevelIsTheLargestBlockLevelOfTheFrame)
{
    auto tap = preparedTap (48000.0, 64, 1);
    const auto block = testsig::uniformNoiseBuffer (2, 64, 1.0f, 6);
    // Three blocks of 64 fill one frame. The largest level is neither the first nor the last, and
    // frame 1 must report 0.3, which shows that the maximum starts again with each frame.
    runBlock (*tap, block, false, 0.2f);
    runBlock (*tap, block, false, 0.7f);
    runBlock (*tap, block, false, 0.1f); // completes frame 0
    runBlock (*tap, block, false, 0.3f);
    runBlock (*tap, block, false, 0.0f);
    runBlock (*tap, block, false, 0.0f); // completes frame 1
    ASSERT_EQ (tap->writeCount.load(), 2u);
    EXPECT_EQ (lane (*tap, StereoTap::moduleLevel, 0), 0.7f);
    EXPECT_EQ (lane (*tap, StereoTap::moduleLevel, 1), 0.3f);
}

TEST (StereoTap, ZeroRatePublishesEverySample)
{
    auto tap = preparedTap (0.0, 32, 1);
    const auto block = testsig::uniformNoiseBuffer (2, 32, 1.0f, 7);
    runBlock (*tap, block, false);
    // At a rate of zero a frame is one sample long, so each of the 32 samples is published and its
    // peak is its own magnitude.
    EXPECT_EQ (tap->writeCount.load(), 32u);
    EXPECT_EQ (lane (*tap, StereoTap::outputPeakRight, 31), std::abs (block.getSample (1, 31)));
}

TEST (StereoTap, DetachingDropsTheFrameBeingCollected)
{
    auto tap = preparedTap (48000.0, 192, 1);
    juce::AudioBuffer<float> loud (2, 100);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (loud.getWritePointer (ch), 0.9f, 100);
    runBlock (*tap, loud, false);
    EXPECT_EQ (tap->writeCount.load(), 0u);

    tap->readers.store (0);
    // One block runs without a reader, between the 100 loud samples already collected and the
    // quiet ones to come.
    EXPECT_FALSE (runBlock (*tap, loud, false));
    tap->readers.store (1);

    juce::AudioBuffer<float> quiet (2, 150);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (quiet.getWritePointer (ch), 0.1f, 150);
    runBlock (*tap, quiet, false);
    // Had the loud samples been kept, 100 + 150 would have completed a frame here. Starting again,
    // it takes the second quiet block, and the published frame holds only 0.1 and its square 0.01.
    EXPECT_EQ (tap->writeCount.load(), 0u);
    runBlock (*tap, quiet, false);
    ASSERT_EQ (tap->writeCount.load(), 1u);
    EXPECT_FLOAT_EQ (lane (*tap, StereoTap::inputPeak, 0), 0.1f);
    EXPECT_NEAR (lane (*tap, StereoTap::outputLeftEnergy, 0), 0.01f, 1.0e-7f);
}

TEST (StereoTap, CounterContinuesAcrossResetAndReattach)
{
    auto tap = preparedTap (48000.0, 192, 1);
    const auto block = testsig::uniformNoiseBuffer (2, 192, 1.0f, 8);
    runBlock (*tap, block, false);
    tap->reset();
    tap->readers.store (0);
    runBlock (*tap, block, false);
    tap->readers.store (2);
    tap->prepare (48000.0, 192);
    runBlock (*tap, block, false);
    // The block without a reader publishes nothing and the other two publish one frame each.
    // Neither reset nor prepare sets the counter back, so a reader that remembers its position
    // never sees it jump backwards.
    EXPECT_EQ (tap->writeCount.load(), 2u);
}

// A card that lags behind the audio thread by a whole ring, or more, gets whole frames or none.
TEST (StereoTap, AReaderTheWriterLapsGetsWholeFramesOrNone)
{
    struct Lapped final : laptest::LappedRing
    {
        std::unique_ptr<StereoTap> tap = preparedTap (1000.0, 4, 1); // 4 samples a frame
        juce::AudioBuffer<float> block{2, 4};

        int laneCount() const override { return StereoTap::numLanes; }
        std::uint32_t ringSize() const override { return StereoTap::laneSize; }
        // The acquire load keeps the lane reads that follow from being moved ahead of the counter.
        std::uint32_t published() const override { return tap->writeCount.load (std::memory_order_acquire); }
        void writeFrame (std::uint32_t frame) override
        {
            // All values of a frame derive from this one level. Left energy comes to 0.53125,
            // right to 0.625 and cross to -0.09375 times its square, and the module level to 0.75
            // times the level, so lanes taken from two different frames do not fit together.
            const float level = laptest::levelOf (frame);
            for (int i = 0; i < 4; ++i)
            {
                block.setSample (0, i, i % 2 == 0 ? level : -0.25f * level);
                block.setSample (1, i, i < 2 ? 0.5f * level : -level);
            }
            runBlock (*tap, block, false, 0.75f * level);
        }
        bool readFrame (std::uint32_t frame, float* out) const override { return laptest::readInto (*tap, frame, out); }
    };

    laptest::expectWholeFramesWhileLapped ([] { return std::make_unique<Lapped>(); }, 16 * StereoTap::laneSize);
}
