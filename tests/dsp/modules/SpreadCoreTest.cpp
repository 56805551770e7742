/*
 * Feeds synthetic noise and sine blocks through SpreadCore and checks what it adds to the stereo
 * side signal. Every test builds its own core, calls prepare with the sample rate before the first
 * process call, and then compares the block, which process changes in place, with a copy or a
 * rebuilt input. The last argument of process selects the layout: true for mid in channel 0 and
 * side in channel 1, false for left and right. Input starts without any side content, so whatever
 * turns up there came from the core.
 */
#include "dsp/modules/SpreadCore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
using kolvaray::SpreadCore;
using kolvaray::SpreadParams;

constexpr double rate = 48000.0;
constexpr double pi = 3.14159265358979323846;

// The defaults give a fully mixed, non-inverted effect. Since mix comes last, a caller that sets
// it must also spell out the corner and invert.
SpreadParams params (float delayMs, float width, float lowMonoHz = 150.0f, bool invert = false, float mix = 1.0f)
{
    SpreadParams p;
    p.delayMs = delayMs;
    p.width = width;
    p.lowMonoHz = lowMonoHz;
    p.invert = invert;
    p.mix = mix;
    return p;
}

// Seeded generation makes the noise repeatable: two calls with the same seed and length return
// identical samples, which lets a test rebuild its input instead of keeping it.
juce::AudioBuffer<float> noiseMidSide (int samples, unsigned seed)
{
    juce::AudioBuffer<float> block (2, samples);
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);

    for (int i = 0; i < samples; ++i)
    {
        block.setSample (0, i, noise (rng));
        block.setSample (1, i, 0.0f);
    }

    return block;
}

// Lag of the strongest correlation between the added side and the mid it came from.
int strongestLag (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output, int maxLag)
{
    // Stays -1 if the side is silent, because the comparison below is strict; a silent output
    // therefore fails even the 0 ms case's one-sample tolerance only through this start value and
    // its distance from the expected lag.
    int best = -1;
    double bestValue = 0.0;

    for (int lag = 0; lag <= maxLag; ++lag)
    {
        double sum = 0.0;

        // Starting at maxLag keeps i - lag from going negative and gives each lag the same number
        // of products, so the sums compare fairly. With 8192 samples and maxLag 1500 that is 6692
        // products.
        for (int i = maxLag; i < input.getNumSamples(); ++i)
            sum += (double) output.getSample (1, i) * input.getSample (0, i - lag);

        // The magnitude is compared, so a side of opposite polarity would still reveal its delay.
        if (std::abs (sum) > bestValue)
        {
            bestValue = std::abs (sum);
            best = lag;
        }
    }

    return best;
}

class SpreadCoreDelay : public ::testing::TestWithParam<float>
{
};

// The side receives the high-passed mid delayed by the Haas time, from the first block on.
TEST_P (SpreadCoreDelay, SideCarriesTheMidDelayedByTheHaasTime)
{
    SpreadCore core;
    core.prepare (rate);

    auto block = noiseMidSide (8192, 7u);
    const juce::AudioBuffer<float> input (block);
    core.process (block, params (GetParam(), 1.0f), true);

    // 5 ms gives 240 samples and 30 ms gives 1440, just inside the 1500 lags searched. A longer
    // delay in the value list needs a larger maxLag.
    const int expected = (int) std::lround (GetParam() * 0.001 * rate);
    EXPECT_NEAR (strongestLag (input, block, 1500), expected, 1);

    for (int i = 0; i < block.getNumSamples(); ++i)
        ASSERT_EQ (block.getSample (0, i), input.getSample (0, i));
}

INSTANTIATE_TEST_SUITE_P (Delays, SpreadCoreDelay, ::testing::Values (0.0f, 5.0f, 10.0f, 30.0f));

TEST (SpreadCore, LeavesMonoBlocksAndZeroAmountsUntouched)
{
    // One case has zero width, the other full width with zero mix; either must leave samples
    // exactly equal, not merely close.
    for (const auto& p : {params (10.0f, 0.0f), params (10.0f, 1.0f, 150.0f, false, 0.0f)})
    {
        SpreadCore core;
        core.prepare (rate);

        for (int block = 0; block < 3; ++block)
        {
            auto stereo = noiseMidSide (512, 11u + (unsigned) block);
            stereo.applyGain (1, 0, 512, 0.0f);
            const juce::AudioBuffer<float> reference (stereo);
            core.process (stereo, p, false);

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 512; ++i)
                    ASSERT_EQ (stereo.getSample (ch, i), reference.getSample (ch, i));
        }
    }

    SpreadCore core;
    core.prepare (rate);
    juce::AudioBuffer<float> mono (1, 512);
    mono.copyFrom (0, 0, noiseMidSide (512, 3u), 0, 0, 512);
    const juce::AudioBuffer<float> reference (mono);
    core.process (mono, params (10.0f, 1.0f), false);

    // Width and mix are both full here, so only the single channel can account for the unchanged
    // output.
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (mono.getSample (0, i), reference.getSample (0, i));
}

// Left and right form: left gains what right loses; INVERT swaps the sign of the added signal.
TEST (SpreadCore, LeftRightFormAndInvert)
{
    auto run = [] (bool invert)
    {
        SpreadCore core;
        core.prepare (rate);
        auto block = noiseMidSide (4096, 5u);
        // Equal channels mean pure mid in left and right form.
        block.copyFrom (1, 0, block, 0, 0, 4096);
        core.process (block, params (3.0f, 0.8f, 150.0f, invert), false);
        return block;
    };

    const auto plain = run (false);
    const auto inverted = run (true);
    const auto input = []
    {
        auto b = noiseMidSide (4096, 5u);
        b.copyFrom (1, 0, b, 0, 0, 4096);
        return b;
    }();
    double added = 0.0;

    for (int i = 0; i < 4096; ++i)
    {
        const float a = plain.getSample (0, i) - input.getSample (0, i);
        const float b = plain.getSample (1, i) - input.getSample (1, i);
        ASSERT_NEAR (a, -b, 1.0e-6f);
        ASSERT_NEAR (inverted.getSample (0, i) - input.getSample (0, i), -a, 1.0e-6f);
        added = std::max (added, (double) std::abs (a));
    }

    // Without this check a core that added nothing would pass, since all the differences above
    // would be zero.
    EXPECT_GT (added, 0.05);
}

// The bounds are side peak divided by the 0.5 mid peak. At width 0.5, the 4000 Hz case thus
// accepts a side peak from 0.245 to 0.255.
struct ToneCase
{
    double frequency;
    float minimumRatio;
    float maximumRatio;
};

class SpreadCoreLowMono : public ::testing::TestWithParam<ToneCase>
{
};

// Below the low-mono corner nothing reaches the side; well above it the side carries the tone
// at the width.
TEST_P (SpreadCoreLowMono, KeepsTheBassCentred)
{
    SpreadCore core;
    core.prepare (rate);
    juce::AudioBuffer<float> block (2, 24000);

    for (int i = 0; i < block.getNumSamples(); ++i)
    {
        block.setSample (0, i, 0.5f * (float) std::sin (2.0 * pi * GetParam().frequency * i / rate));
        block.setSample (1, i, 0.0f);
    }

    core.process (block, params (5.0f, 0.5f, 200.0f), true);
    // Only the second half is measured, leaving 0.25 s for the delay and filter to settle. Even 30
    // Hz completes 7.5 cycles in the remaining 12000 samples, so its peak is caught.
    const float ratio = block.getMagnitude (1, 12000, 12000) / 0.5f;
    EXPECT_GE (ratio, GetParam().minimumRatio);
    EXPECT_LE (ratio, GetParam().maximumRatio);
}

INSTANTIATE_TEST_SUITE_P (Tones, SpreadCoreLowMono,
                          ::testing::Values (ToneCase{30.0, 0.0f, 0.005f}, ToneCase{60.0, 0.0f, 0.05f},
                                             ToneCase{4000.0, 0.49f, 0.51f}));

TEST (SpreadCore, LowMonoCornerGlidesAQuarterOfTheWayPerBlock)
{
    SpreadCore core;
    core.prepare (rate);
    auto block = noiseMidSide (256, 1u);
    core.process (block, params (10.0f, 1.0f, 150.0f), true);
    EXPECT_FLOAT_EQ (core.designedHz, 150.0f);

    // 150 + (300 - 150) / 4 = 187.5, then 187.5 + (300 - 187.5) / 4 = 215.625.
    core.process (block, params (10.0f, 1.0f, 300.0f), true);
    EXPECT_FLOAT_EQ (core.designedHz, 187.5f);
    core.process (block, params (10.0f, 1.0f, 300.0f), true);
    EXPECT_FLOAT_EQ (core.designedHz, 215.625f);
}

// The amount ramps across the block from where the previous block ended: no step in the side.
TEST (SpreadCore, WidthChangeRampsWithoutAStep)
{
    SpreadCore core;
    core.prepare (rate);
    juce::AudioBuffer<float> block (2, 512);
    // Declared outside the block loop so that jumps across block boundaries count too.
    float previous = 0.0f;
    float largestJump = 0.0f;

    for (int b = 0; b < 8; ++b)
    {
        for (int i = 0; i < 512; ++i)
        {
            // The phase runs on through b * 512 + i; restarting it per block would put a step in
            // the input itself.
            block.setSample (0, i, 0.5f * (float) std::sin (2.0 * pi * 1000.0 * (b * 512 + i) / rate));
            block.setSample (1, i, 0.0f);
        }

        // Width goes from 0 to 1 at block 4, where the sine stands near -0.43, so an unramped
        // change would far exceed the limit.
        core.process (block, params (0.0f, b < 4 ? 0.0f : 1.0f), true);

        for (int i = 0; i < 512; ++i)
        {
            largestJump = std::max (largestJump, std::abs (block.getSample (1, i) - previous));
            previous = block.getSample (1, i);
        }
    }

    // A full-width 1 kHz side at 0.5 moves at most 0.065 per sample.
    EXPECT_LT (largestJump, 0.07f);
}

} // namespace
