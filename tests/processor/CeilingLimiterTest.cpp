#include "processor/CeilingLimiter.h"
#include "TestSignals.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace
{
using kolvaray::CeilingLimiter;

using kolvaray::testsig::pi;
using kolvaray::testsig::sineBuffer;
using kolvaray::testsig::truePeak;

// Runs the whole buffer through in blocks of 256, as the processor's sub-blocks would.
void runBlocks (CeilingLimiter& limiter, juce::AudioBuffer<float>& buffer, bool on, bool forceOff = false)
{
    for (int start = 0; start < buffer.getNumSamples(); start += 256)
    {
        const int length = std::min (256, buffer.getNumSamples() - start);
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start, length);
        limiter.process (view, on, forceOff);
    }
}

struct RateCase
{
    double rate;
    int lookahead;
    int delay;
};

class CeilingLimiterDelay : public ::testing::TestWithParam<RateCase>
{
};

// A signal far below the ceiling comes out exactly as it went in, exactly D samples late.
TEST_P (CeilingLimiterDelay, QuietSignalPassesBitExactAfterTheDelay)
{
    const auto [rate, lookahead, delay] = GetParam();
    CeilingLimiter limiter;
    limiter.prepare (rate);
    limiter.setCeilingDb (0.0f);
    limiter.reset (true);

    EXPECT_EQ (limiter.getLookahead(), lookahead);
    EXPECT_EQ (limiter.getDelay(), delay);
    EXPECT_EQ (CeilingLimiter::delayAtRate (rate), delay);

    auto input = sineBuffer (2, 4000, 440.0, rate, 0.25f, 0.0, 0.3);
    auto output = input;
    runBlocks (limiter, output, true);

    for (int c = 0; c < 2; ++c)
    {
        for (int i = 0; i < delay; ++i)
            ASSERT_EQ (output.getSample (c, i), 0.0f) << i;

        for (int i = delay; i < output.getNumSamples(); ++i)
            ASSERT_EQ (output.getSample (c, i), input.getSample (c, i - delay)) << i;
    }
}

INSTANTIATE_TEST_SUITE_P (Rates, CeilingLimiterDelay,
                          ::testing::Values (RateCase{44100.0, 44, 102}, RateCase{48000.0, 48, 110},
                                             RateCase{96000.0, 96, 206}, RateCase{1000.0, 4, 22}));

struct HotCase
{
    const char* name;
    double frequency;
    float amplitude;
    double phase;
    float ceilingDb;
    int channels;
};

class CeilingLimiterHot : public ::testing::TestWithParam<HotCase>
{
};

// Loud sines, including ones whose peaks fall between the samples (a quarter of the rate at 45
// degrees shows only 0.71 of its peak in the samples), stay under the ceiling measured between samples.
TEST_P (CeilingLimiterHot, TruePeakStaysUnderTheCeiling)
{
    const auto& param = GetParam();
    constexpr double rate = 48000.0;
    CeilingLimiter limiter;
    limiter.prepare (rate);
    limiter.setCeilingDb (param.ceilingDb);
    limiter.reset (true);

    // Let the ceiling's glide settle on quiet input first.
    juce::AudioBuffer<float> settle (param.channels, 9600);
    settle.clear();
    runBlocks (limiter, settle, true);

    auto buffer = sineBuffer (param.channels, 48000, param.frequency, rate, param.amplitude, param.phase, 0.3);
    runBlocks (limiter, buffer, true);

    const float ceiling = std::pow (10.0f, param.ceilingDb / 20.0f);
    const float peak = truePeak (buffer, limiter.getDelay() + 64);
    EXPECT_LE (peak, ceiling * 1.0005f) << param.name;
    EXPECT_GT (peak, ceiling * 0.7f) << param.name;

    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));
}

INSTANTIATE_TEST_SUITE_P (Sines, CeilingLimiterHot,
                          ::testing::Values (HotCase{"Low", 61.0, 2.0f, 0.0, 0.0f, 2},
                                             HotCase{"Mid", 997.0, 4.0f, 0.0, 0.0f, 2},
                                             HotCase{"QuarterRate", 12000.0, 1.5f, pi / 4.0, 0.0f, 2},
                                             HotCase{"NearNyquist", 19000.0, 1.2f, 0.1, 0.0f, 2},
                                             HotCase{"MonoLowered", 997.0, 3.0f, 0.0, -6.0f, 1}),
                          [] (const auto& info) { return std::string (info.param.name); });

// A peak arriving out of silence is caught before it leaves: the lookahead leads the gain.
TEST (CeilingLimiter, SuddenBurstNeverPassesTheCeiling)
{
    constexpr double rate = 48000.0;
    CeilingLimiter limiter;
    limiter.prepare (rate);
    limiter.setCeilingDb (0.0f);
    limiter.reset (true);

    juce::AudioBuffer<float> buffer (2, 24000);
    buffer.clear();
    auto burst = sineBuffer (2, 2400, 3000.0, rate, 8.0f, 1.0, 0.3);
    for (int c = 0; c < 2; ++c)
        buffer.copyFrom (c, 12000, burst, c, 0, 2400);

    runBlocks (limiter, buffer, true);
    EXPECT_LE (truePeak (buffer, 0), 1.0005f);
}

// Switched off in lookahead mode, the limiting fades out over 5 ms and the signal then passes delayed
// and untouched, even one far over the ceiling.
TEST (CeilingLimiter, OffFadesOutAndPassesDelayedUnchanged)
{
    constexpr double rate = 48000.0;
    CeilingLimiter limiter;
    limiter.prepare (rate);
    limiter.setCeilingDb (0.0f);
    limiter.reset (true);
    ASSERT_EQ (limiter.getAmount(), 1.0f);

    auto input = sineBuffer (2, 9600, 500.0, rate, 2.0f, 0.0, 0.3);
    auto output = input;
    juce::AudioBuffer<float> first (output.getArrayOfWritePointers(), 2, 0, 200);
    limiter.process (first, false, false);
    EXPECT_GT (limiter.getAmount(), 0.1f) << "fades, does not jump";

    juce::AudioBuffer<float> second (output.getArrayOfWritePointers(), 2, 200, 50);
    limiter.process (second, false, false);
    EXPECT_EQ (limiter.getAmount(), 0.0f) << "gone after 5 ms";

    juce::AudioBuffer<float> rest (output.getArrayOfWritePointers(), 2, 250, output.getNumSamples() - 250);
    limiter.process (rest, false, false);

    const int delay = limiter.getDelay();

    for (int c = 0; c < 2; ++c)
        for (int i = 250 + delay; i < output.getNumSamples(); ++i)
            ASSERT_EQ (output.getSample (c, i), input.getSample (c, i - delay)) << i;
}

// Forced off (bypass) the amount drops at once: the output is the delayed input from the first sample.
TEST (CeilingLimiter, ForcedOffIsAPureDelay)
{
    CeilingLimiter limiter;
    limiter.prepare (48000.0);
    limiter.reset (true);

    auto input = sineBuffer (2, 2000, 700.0, 48000.0, 3.0f, 0.0, 0.3);
    auto output = input;
    runBlocks (limiter, output, true, true);

    for (int c = 0; c < 2; ++c)
        for (int i = limiter.getDelay(); i < output.getNumSamples(); ++i)
            ASSERT_EQ (output.getSample (c, i), input.getSample (c, i - limiter.getDelay()));
}

// Filling the delay with the mode off means switching it on continues the signal instead of
// starting from silence.
TEST (CeilingLimiter, DelayKeptFilledWhileTheModeIsOff)
{
    CeilingLimiter limiter;
    limiter.prepare (48000.0);
    limiter.reset (false);

    auto input = sineBuffer (2, 1024, 300.0, 48000.0, 0.2f, 0.0, 0.3);
    juce::AudioBuffer<float> head (input.getArrayOfWritePointers(), 2, 0, 512);
    const auto before = input;
    limiter.keepDelayFilled (head);

    auto tail = before;
    juce::AudioBuffer<float> second (tail.getArrayOfWritePointers(), 2, 512, 512);
    limiter.process (second, true, false);

    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (tail.getSample (0, 512 + i), before.getSample (0, 512 + i - limiter.getDelay()));
}

// After a loud passage the gain comes all the way back: quiet signal passes bit-exact again.
TEST (CeilingLimiter, ReturnsToExactUnityAfterLimiting)
{
    constexpr double rate = 48000.0;
    CeilingLimiter limiter;
    limiter.prepare (rate);
    limiter.reset (true);

    auto loud = sineBuffer (2, 24000, 200.0, rate, 4.0f, 0.0, 0.3);
    runBlocks (limiter, loud, true);

    auto quiet = sineBuffer (2, 30 * 48000, 200.0, rate, 0.1f, 0.0, 0.3);
    auto output = quiet;
    runBlocks (limiter, output, true);

    const int delay = limiter.getDelay();
    const int from = output.getNumSamples() - 4800;

    for (int i = from; i < output.getNumSamples(); ++i)
        ASSERT_EQ (output.getSample (0, i), quiet.getSample (0, i - delay)) << i;
}

// Not-a-number and infinity count as silence; nothing non-finite comes out.
TEST (CeilingLimiter, NonFiniteInputCountsAsSilence)
{
    CeilingLimiter limiter;
    limiter.prepare (48000.0);
    limiter.reset (true);

    auto buffer = sineBuffer (2, 4096, 1000.0, 48000.0, 0.5f, 0.0, 0.3);
    buffer.setSample (0, 100, std::numeric_limits<float>::quiet_NaN());
    buffer.setSample (1, 200, std::numeric_limits<float>::infinity());
    buffer.setSample (0, 300, -std::numeric_limits<float>::infinity());
    runBlocks (limiter, buffer, true);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));

    EXPECT_EQ (buffer.getSample (0, 100 + limiter.getDelay()), 0.0f);
}
} // namespace

// The two channels are looked at side by side. A hot signal in one channel only, with silence in the
// other, must be limited under the ceiling, leave the silent channel silent, and come out the same
// sample for sample whichever side it is on.
TEST (CeilingLimiter, EitherChannelAloneIsLimitedAlike)
{
    struct Case
    {
        const char* name;
        double frequency;
        float amplitude;
        double phase;
    };
    const Case cases[] = {
        {"QuarterRate", 12000.0, 1.5f, pi / 4.0}, {"NearNyquist", 19000.0, 1.2f, 0.1}, {"Mid", 997.0, 4.0f, 0.0}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto mono = sineBuffer (1, 24000, c.frequency, 48000.0, c.amplitude, c.phase, 0.3);
        juce::AudioBuffer<float> sides[2];

        for (int side = 0; side < 2; ++side)
        {
            CeilingLimiter limiter;
            limiter.prepare (48000.0);
            limiter.setCeilingDb (0.0f);
            limiter.reset (true);

            sides[side].setSize (2, mono.getNumSamples());
            sides[side].clear();
            sides[side].copyFrom (side, 0, mono, 0, 0, mono.getNumSamples());
            runBlocks (limiter, sides[side], true);
        }

        for (int i = 0; i < mono.getNumSamples(); ++i)
        {
            ASSERT_EQ (sides[0].getSample (0, i), sides[1].getSample (1, i)) << i;
            ASSERT_EQ (sides[0].getSample (1, i), 0.0f) << i;
            ASSERT_EQ (sides[1].getSample (0, i), 0.0f) << i;
        }

        juce::AudioBuffer<float> loud (1, mono.getNumSamples());
        loud.copyFrom (0, 0, sides[1], 1, 0, mono.getNumSamples());
        EXPECT_LE (truePeak (loud, 110 + 64), 1.0005f);
    }
}
