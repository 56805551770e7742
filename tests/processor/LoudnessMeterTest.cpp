#include "processor/LoudnessMeter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
using kolvaray::LoudnessMeter;

constexpr double pi = 3.14159265358979323846;

double toDb (float gain)
{
    return 20.0 * std::log10 ((double) gain);
}

// A programme-like signal: a few sines and fixed-seed noise, stereo.
struct Programme
{
    explicit Programme (double rateToUse) : rate (rateToUse) {}

    void frame (long n, float (&out)[2])
    {
        const double t = (double) n / rate;
        const double tone = 0.2 * std::sin (2.0 * pi * 220.0 * t) + 0.1 * std::sin (2.0 * pi * 1760.0 * t);
        out[0] = (float) (tone + 0.05 * noise (random));
        out[1] = (float) (0.8 * tone + 0.05 * noise (random));
    }

    double rate;
    std::mt19937 random{42};
    std::uniform_real_distribution<double> noise{-1.0, 1.0};
};

struct MatchCase
{
    const char* name;
    double outputGainDb;
    double expectedDb;
};

class LoudnessMatch : public ::testing::TestWithParam<MatchCase>
{
};

// An output louder or quieter than the dry reference settles at the gain that cancels the difference,
// moving no faster than 6 dB per second once the first window is measured.
TEST_P (LoudnessMatch, SettlesAtTheCancellingGain)
{
    constexpr double rate = 48000.0;
    LoudnessMeter meter;
    meter.prepare (rate);
    Programme programme (rate);

    const float outputGain = (float) std::pow (10.0, GetParam().outputGainDb / 20.0);
    double previousDb = 0.0;
    double steepest = 0.0;
    float gain = 1.0f;

    for (long n = 0; n < (long) (12 * rate); ++n)
    {
        float reference[2];
        programme.frame (n, reference);
        const float output[2] = {reference[0] * outputGain, reference[1] * outputGain};
        gain = meter.measure (reference, output, 2);

        if (n % 4800 == 4799)
        {
            const double db = toDb (gain);
            steepest = std::max (steepest, std::abs (db - previousDb));
            previousDb = db;
        }
    }

    EXPECT_NEAR (toDb (gain), GetParam().expectedDb, 0.05) << GetParam().name;
    EXPECT_LE (steepest, 0.6 + 1.0e-6) << "more than 6 dB per second";
}

INSTANTIATE_TEST_SUITE_P (Gains, LoudnessMatch,
                          ::testing::Values (MatchCase{"SixLouder", 6.0, -6.0}, MatchCase{"SixQuieter", -6.0, 6.0},
                                             MatchCase{"Equal", 0.0, 0.0}, MatchCase{"ThirtyQuieter", -30.0, 24.0}),
                          [] (const auto& info) { return std::string (info.param.name); });

// Until four gated 100 ms blocks exist the gain stays at unity.
TEST (LoudnessMeter, HoldsUnityUntilFourBlocksAreMeasured)
{
    LoudnessMeter meter;
    meter.prepare (48000.0);
    Programme programme (48000.0);

    for (long n = 0; n < 4 * 4800 - 1; ++n)
    {
        float reference[2];
        programme.frame (n, reference);
        const float output[2] = {2.0f * reference[0], 2.0f * reference[1]};
        ASSERT_EQ (meter.measure (reference, output, 2), 1.0f) << n;
    }

    EXPECT_FALSE (meter.isReady());
}

struct SilenceCase
{
    const char* name;
    bool silentReference;
    double expectedTargetDb;
};

class LoudnessSilence : public ::testing::TestWithParam<SilenceCase>
{
};

// Digital silence on the dry side freezes the gain once the dry's short-term energy has died away; a
// silent output while the dry plays drives the target to the +24 dB limit.
TEST_P (LoudnessSilence, SilenceFreezesOrLimits)
{
    LoudnessMeter meter;
    meter.prepare (48000.0);
    Programme programme (48000.0);

    for (long n = 0; n < 48000; ++n)
    {
        float reference[2];
        programme.frame (n, reference);
        const float output[2] = {0.5f * reference[0], 0.5f * reference[1]};
        meter.measure (reference, output, 2);
    }

    ASSERT_NE (meter.getGain(), 1.0f);

    auto runSilence = [&] (long samples)
    {
        for (long n = 0; n < samples; ++n)
        {
            float signal[2];
            programme.frame (n, signal);
            const float silence[2] = {0.0f, 0.0f};
            meter.measure (GetParam().silentReference ? silence : signal, silence, 2);
        }
    };

    runSilence (48000);
    const float before = meter.getGain();
    runSilence (4 * 48000);

    if (GetParam().silentReference)
        EXPECT_EQ (meter.getGain(), before);
    else
        EXPECT_NEAR (meter.getTargetDb(), GetParam().expectedTargetDb, 1.0e-9);
}

// From a fresh start, a silent dry never moves the gain, however loud the output.
TEST (LoudnessMeter, SilentDryNeverMovesAFreshGain)
{
    LoudnessMeter meter;
    meter.prepare (48000.0);
    Programme programme (48000.0);
    const float silence[2] = {0.0f, 0.0f};

    for (long n = 0; n < 2 * 48000; ++n)
    {
        float output[2];
        programme.frame (n, output);
        ASSERT_EQ (meter.measure (silence, output, 2), 1.0f);
    }
}

INSTANTIATE_TEST_SUITE_P (Cases, LoudnessSilence,
                          ::testing::Values (SilenceCase{"SilentDry", true, 0.0},
                                             SilenceCase{"SilentOutput", false, 24.0}),
                          [] (const auto& info) { return std::string (info.param.name); });

// A structural change keeps the gain where it was and follows the momentary ratio with the fast
// constants; a full reset (level match turned off and on) starts again from unity.
TEST (LoudnessMeter, ResetKeepsTheGainFullResetDropsIt)
{
    LoudnessMeter meter;
    meter.prepare (48000.0);
    Programme programme (48000.0);

    auto run = [&] (long samples, float outputGain)
    {
        float gain = 1.0f;

        for (long n = 0; n < samples; ++n)
        {
            float reference[2];
            programme.frame (n, reference);
            const float output[2] = {outputGain * reference[0], outputGain * reference[1]};
            gain = meter.measure (reference, output, 2);
        }

        return gain;
    };

    const float settled = run (8 * 48000, 2.0f);
    ASSERT_NEAR (toDb (settled), -6.02, 0.05);

    meter.reset();
    EXPECT_EQ (meter.getGain(), settled);
    const float afterChange = run (48000, 0.5f);
    EXPECT_GT (toDb (afterChange), 3.0) << "the fast constants follow the new ratio within a second";

    meter.fullReset();
    EXPECT_EQ (meter.getGain(), 1.0f);
    EXPECT_FALSE (meter.hasMeasured());
}

TEST (LoudnessMeter, BlocksAreHundredMilliseconds)
{
    for (const auto [rate, length] : {std::pair{48000.0, 4800}, std::pair{44100.0, 4410}, std::pair{96000.0, 9600}})
    {
        LoudnessMeter meter;
        meter.prepare (rate);
        EXPECT_EQ (meter.getBlockLength(), length);
    }
}
} // namespace
