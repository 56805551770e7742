/*
 * Tests the mid/side conversion, the peak measurement and the dry/wet mixer on small buffers. The
 * mixer tests follow its order of use: prepare, then for each block pushDry before the processing
 * and mixWet after it. The mixer remembers the previous mix between blocks, so what a block gives
 * depends on the one before it, and the expected values are worked out from that.
 */
#include "dsp/base/MixHelpers.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <random>

using namespace kolvaray;

namespace
{
juce::AudioBuffer<float> constantBlock (int channels, int samples, float value)
{
    juce::AudioBuffer<float> b (channels, samples);
    for (int ch = 0; ch < channels; ++ch)
        juce::FloatVectorOperations::fill (b.getWritePointer (ch), value, samples);
    return b;
}
} // namespace

TEST (MidSide, EitherOrderRestoresTheInput)
{
    // Encoding takes the plain sum and difference, and decoding takes half of each, so the pair
    // cancels in both orders: ((a + b) + (a - b)) / 2 = a. The tolerance covers float rounding.
    const auto input = testsig::uniformNoiseBuffer (2, 256, 1.0f, 3);
    for (bool encodeFirst : {true, false})
    {
        auto b = input;
        if (encodeFirst)
        {
            encodeMidSide (b, 256);
            decodeMidSide (b, 256);
        }
        else
        {
            decodeMidSide (b, 256);
            encodeMidSide (b, 256);
        }
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
                ASSERT_NEAR (b.getSample (ch, i), input.getSample (ch, i), 1.0e-6f);
    }
}

TEST (MidSide, EngineFormOfLeftOnlyEncodesToLeftAndSilence)
{
    auto left = testsig::uniformNoiseBuffer (1, 128, 1.0f, 5);
    juce::AudioBuffer<float> b (2, 128);
    for (int i = 0; i < 128; ++i)
    {
        // Equal halves in both channels sum to the full left signal and cancel exactly in the
        // difference, which is why the second channel is compared with zero without a tolerance.
        b.setSample (0, i, 0.5f * left.getSample (0, i));
        b.setSample (1, i, 0.5f * left.getSample (0, i));
    }
    encodeMidSide (b, 128);
    for (int i = 0; i < 128; ++i)
    {
        EXPECT_FLOAT_EQ (b.getSample (0, i), left.getSample (0, i));
        EXPECT_EQ (b.getSample (1, i), 0.0f);
    }

    decodeMidSide (b, 128);
    EXPECT_FLOAT_EQ (b.getSample (1, 10), 0.5f * left.getSample (0, 10));
}

TEST (MidSide, OnlyTheGivenSamplesOfTwoChannelsChange)
{
    auto mono = testsig::uniformNoiseBuffer (1, 64, 1.0f, 9);
    const auto monoBefore = mono;
    // There is no second channel to combine with, so both calls must leave a mono buffer
    // untouched.
    encodeMidSide (mono, 64);
    decodeMidSide (mono, 64);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ (mono.getSample (0, i), monoBefore.getSample (0, i));

    auto three = testsig::uniformNoiseBuffer (3, 64, 1.0f, 11);
    const auto before = three;
    encodeMidSide (three, 32);
    for (int i = 32; i < 64; ++i)
        EXPECT_EQ (three.getSample (0, i), before.getSample (0, i));
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ (three.getSample (2, i), before.getSample (2, i));
    EXPECT_FLOAT_EQ (three.getSample (1, 5), before.getSample (0, 5) - before.getSample (1, 5));
}

TEST (PeakOfBuffer, LargestMagnitudeOfTheFirstTwoChannelsAndSamples)
{
    juce::AudioBuffer<float> b (3, 100);
    b.clear();
    b.setSample (2, 3, 5.0f);  // third channel does not count
    b.setSample (0, 80, 4.0f); // past n does not count
    b.setSample (1, 40, -0.75f);
    b.setSample (0, 10, 0.5f);
    // The negative sample wins over 0.5 because magnitudes are compared. Widening the range to 100
    // brings in the 4.0 at index 80, while the 5.0 in the third channel stays out.
    EXPECT_EQ (peakOfBuffer (b, 50), 0.75f);
    EXPECT_EQ (peakOfBuffer (b, 100), 4.0f);

    b.clear();
    EXPECT_EQ (peakOfBuffer (b, 100), 0.0f);
}

TEST (DryWetMixer, FullyWetOnBothEndsTakesNoCopy)
{
    DryWetMixer mixer;
    mixer.prepare (64);
    auto block = constantBlock (2, 64, 0.3f);

    // The first push after prepare has no earlier mix to ramp from, so a mix of 1 is wet at both
    // ends and the dry signal is not needed.
    mixer.pushDry (block, 1.0f, 64);
    EXPECT_FALSE (mixer.active);
    EXPECT_EQ (mixer.dry.getSample (0, 0), 0.0f);

    juce::FloatVectorOperations::fill (block.getWritePointer (0), -0.2f, 64);
    mixer.mixWet (block, 64);
    EXPECT_EQ (block.getSample (0, 63), -0.2f);

    // The last argument asks for the dry copy even when fully wet; it holds -0.2 because the block
    // was overwritten above.
    mixer.pushDry (block, 1.0f, 64, true);
    EXPECT_EQ (mixer.dry.getSample (0, 10), -0.2f);
}

TEST (DryWetMixer, FullyDryOnBothEndsReturnsTheDryInput)
{
    DryWetMixer mixer;
    mixer.prepare (32);
    const auto input = testsig::uniformNoiseBuffer (2, 32, 1.0f, 21);
    for (int block = 0; block < 2; ++block)
    {
        auto b = input;
        // A mix below zero counts as zero. The gain of -3 makes any wet remainder visible, and the
        // second pass covers a block that has a previous mix, where the first has none.
        mixer.pushDry (b, -0.5f, 32);
        b.applyGain (-3.0f);
        mixer.mixWet (b, 32);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 32; ++i)
                ASSERT_EQ (b.getSample (ch, i), input.getSample (ch, i));
    }
}

TEST (DryWetMixer, RampsFromThePreviousMix)
{
    DryWetMixer mixer;
    mixer.prepare (4);

    // First block after prepare: no ramp from the unset value.
    auto b = constantBlock (2, 4, 1.0f);
    mixer.pushDry (b, 0.25f, 4);
    // The wet side is a buffer marked clear, and the dry part still has to arrive in it: 0.75 * 1
    // + 0.25 * 0 = 0.75.
    b.clear();
    mixer.mixWet (b, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ (b.getSample (1, i), 0.75f);

    b = constantBlock (2, 4, 1.0f);
    mixer.pushDry (b, 0.75f, 4);
    juce::FloatVectorOperations::fill (b.getWritePointer (0), 0.0f, 4);
    juce::FloatVectorOperations::fill (b.getWritePointer (1), 0.0f, 4);
    mixer.mixWet (b, 4);
    // The ramp from 0.25 to 0.75 moves 0.125 per sample and reaches its target on the last sample,
    // so the next block continues without a step. With dry at 1 and wet at 0 the output is one
    // minus the wet gain.
    const float gains[] = {0.375f, 0.5f, 0.625f, 0.75f};
    for (int i = 0; i < 4; ++i)
        for (int ch = 0; ch < 2; ++ch)
            EXPECT_FLOAT_EQ (b.getSample (ch, i), 1.0f - gains[i]);
}

TEST (DryWetMixer, MonoBlockAndClearedInput)
{
    DryWetMixer mixer;
    mixer.prepare (16);
    auto loud = constantBlock (1, 16, 0.9f);
    mixer.pushDry (loud, 0.5f, 16);
    mixer.mixWet (loud, 16);

    // A block marked clear leaves no trace of the previous dry copy.
    juce::AudioBuffer<float> silent (1, 16);
    silent.clear();
    mixer.pushDry (silent, 0.5f, 16);
    juce::FloatVectorOperations::fill (silent.getWritePointer (0), 0.8f, 16);
    mixer.mixWet (silent, 16);
    // Half of the 0.8 wet plus half of a silent dry gives 0.4. If the 0.9 from the first block
    // were still in the dry copy, the result would be 0.85.
    EXPECT_FLOAT_EQ (silent.getSample (0, 15), 0.4f);
}
