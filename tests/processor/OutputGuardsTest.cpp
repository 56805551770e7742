/*
 * Feeds generated sines through SafetyClip and CeilingGuard and judges the processed blocks by
 * their peaks or by exact sample comparison. A clip comes from a factory for its rate and gets its
 * ramps before the first block, while a guard is prepared and given a ceiling in decibels. Both
 * work in place, with one flag for mid/side blocks and one for enabled, and both carry their fade
 * or gain from one block to the next. Peak checks skip a lead-in wherever that state must settle
 * first.
 */
#include "TestSignals.h"
#include "processor/CeilingGuard.h"
#include "processor/SafetyClip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace
{
using kolvaray::CeilingGuard;
using kolvaray::SafetyClip;

// fillSine divides by this rate for every block, so the 301 Hz tone in the engine stage test is
// 602 Hz to a stage whose ramps are set for 2 * rate.
constexpr double rate = 48000.0;
constexpr double pi = 3.14159265358979323846;

void fillSine (juce::AudioBuffer<float>& buffer, int channel, double frequency, float amplitude, int start = 0)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        buffer.setSample (channel, i, amplitude * (float) std::sin (2.0 * pi * frequency * (start + i) / rate));
}

struct ClipCase
{
    bool correction;
    float amplitude;
};

class SafetyClipCeiling : public ::testing::TestWithParam<ClipCase>
{
};

// The host-rate stage never lets a loud sine past its ceiling; without the correction the tanh
// knee approaches the ceiling from below, with it the hard bound sits exactly there.
TEST_P (SafetyClipCeiling, HostStageHoldsItsCeilingOnceFadedIn)
{
    // The factory fixes the ceiling, but the ramps depend on the sample rate and are set before
    // the first block.
    auto clip = SafetyClip::hostRateStage();
    clip.setRamps (rate);
    clip.correctionOn = GetParam().correction;

    juce::AudioBuffer<float> block (1, 4800);
    fillSine (block, 0, 997.0, GetParam().amplitude);
    clip.process (block, false, true);

    // Skips 480 samples, 10 ms at 48 kHz, because the clip fades in and earlier peaks may still
    // pass the ceiling.
    const float peak = kolvaray::testsig::peak (block, 0, 480);
    EXPECT_LE (peak, 0.96605f);
    // The lower bound catches a stage that keeps under the ceiling merely by turning the signal
    // down too far.
    EXPECT_GT (peak, 0.94f);

    // Only the mild case gets the strict bound: a tanh driven far enough rounds to exactly 1 in
    // float, which would put the peak on the ceiling itself.
    if (!GetParam().correction && GetParam().amplitude < 1.0f)
    {
        EXPECT_LT (peak, 0.96605f);
    }
}

INSTANTIATE_TEST_SUITE_P (Cases, SafetyClipCeiling,
                          ::testing::Values (ClipCase{false, 0.99f}, ClipCase{true, 0.99f}, ClipCase{false, 4.0f},
                                             ClipCase{true, 4.0f}));

TEST (SafetyClip, EngineStageBoundsAtCeilingPlusMarginWithCorrection)
{
    auto clip = SafetyClip::engineRateStage();
    clip.setRamps (2.0 * rate);
    clip.correctionOn = true;

    juce::AudioBuffer<float> block (1, 9600);
    fillSine (block, 0, 301.0, 8.0f);
    clip.process (block, false, true);

    // Measured from sample 0, so the bound of 0.87096 + 0.09 = 0.96096 has to hold during the
    // fade-in as well. The lower bound below waits 960 samples, 10 ms at the doubled rate.
    EXPECT_LE (kolvaray::testsig::peak (block, 0, 0), 0.87096f + 0.09f);
    EXPECT_GT (kolvaray::testsig::peak (block, 0, 960), 0.87096f * 0.95f);
}

TEST (SafetyClip, LeavesQuietAndSwitchedOffSignalsBitForBit)
{
    juce::AudioBuffer<float> input (2, 2048);
    fillSine (input, 0, 440.0, 0.5f);
    fillSine (input, 1, 660.0, 0.2f);

    {
        auto clip = SafetyClip::hostRateStage();
        clip.setRamps (rate);
        juce::AudioBuffer<float> block (input);
        // The mid/side flag is set while the stage is off. Converting to left/right and back could
        // change the last bits, so exact equality shows that the samples were not touched.
        clip.process (block, true, false);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < block.getNumSamples(); ++i)
                ASSERT_EQ (block.getSample (ch, i), input.getSample (ch, i));
    }

    {
        auto clip = SafetyClip::hostRateStage();
        clip.setRamps (rate);
        clip.correctionOn = true;
        juce::AudioBuffer<float> block (1, 2048);
        block.copyFrom (0, 0, input, 0, 0, 2048);
        // Here the stage and its correction are both on, and the 0.5 peak has to stay below the
        // point where the knee begins to bend.
        clip.process (block, false, true);

        for (int i = 0; i < block.getNumSamples(); ++i)
            ASSERT_EQ (block.getSample (0, i), input.getSample (0, i));
    }
}

// In mid/side form the clip acts on left and right: a loud left channel is bounded and a silent
// right channel stays silent.
TEST (SafetyClip, MidSideBlockIsClippedAsLeftAndRight)
{
    auto clip = SafetyClip::hostRateStage();
    clip.setRamps (rate);

    juce::AudioBuffer<float> left (1, 4800);
    fillSine (left, 0, 1000.0, 1.5f);
    juce::AudioBuffer<float> block (2, 4800);

    for (int i = 0; i < 4800; ++i)
    {
        // Left is mid plus side and right is mid minus side, so equal halves give the full sine on
        // the left and zero on the right. Each half peaks at 0.75, under the ceiling: clipping the
        // two channels separately would leave 1.5 on the left.
        block.setSample (0, i, 0.5f * left.getSample (0, i));
        block.setSample (1, i, 0.5f * left.getSample (0, i));
    }

    clip.process (block, true, true);

    float leftPeak = 0.0f, rightPeak = 0.0f;

    for (int i = 480; i < 4800; ++i)
    {
        leftPeak = std::max (leftPeak, std::abs (block.getSample (0, i) + block.getSample (1, i)));
        rightPeak = std::max (rightPeak, std::abs (block.getSample (0, i) - block.getSample (1, i)));
    }

    // The small allowance covers float rounding when mid and side are added back together.
    EXPECT_LE (leftPeak, 0.96605f + 1.0e-6f);
    EXPECT_GT (leftPeak, 0.9f);
    EXPECT_EQ (rightPeak, 0.0f);
}

// Switching off glides the knee back and then leaves the signal alone.
TEST (SafetyClip, SwitchedOffStageReturnsToPassThroughWithin5ms)
{
    auto clip = SafetyClip::hostRateStage();
    clip.setRamps (rate);

    juce::AudioBuffer<float> block (1, 480);
    fillSine (block, 0, 500.0, 1.2f);
    clip.process (block, false, true);
    EXPECT_GT (clip.amount, 0.99f);

    juce::AudioBuffer<float> off (1, 480);
    fillSine (off, 0, 500.0, 1.2f);
    // The same instance goes on, so this block starts with the knee fully in and must glide it to
    // exactly 0 within 480 samples.
    clip.process (off, false, false);
    EXPECT_EQ (clip.amount, 0.0f);

    juce::AudioBuffer<float> after (1, 480);
    fillSine (after, 0, 500.0, 1.2f);
    juce::AudioBuffer<float> reference (after);
    // The 1.2 peaks lie above the ceiling, so any clipping left over would show as a difference.
    clip.process (after, false, false);

    for (int i = 0; i < 480; ++i)
        ASSERT_EQ (after.getSample (0, i), reference.getSample (0, i));
}

struct CeilingCase
{
    float dB;
    float expected;
};

class CeilingGuardCeiling : public ::testing::TestWithParam<CeilingCase>
{
};

TEST_P (CeilingGuardCeiling, MapsDecibelsToTheGuardCeiling)
{
    CeilingGuard guard;
    // The table covers a snap, a clamp and a fallback. -0.304 dB would convert to about 0.96561
    // but gives the -0.3 dB value 0.96605, while -0.31 dB converts plainly. Values above 0 dB stop
    // at 1, values below -24 dB stop there, and NaN gives 0.
    guard.setCeilingDb (GetParam().dB);
    EXPECT_FLOAT_EQ (guard.ceiling, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P (Cases, CeilingGuardCeiling,
                          ::testing::Values (CeilingCase{-0.3f, 0.96605f}, CeilingCase{-0.304f, 0.96605f},
                                             CeilingCase{-0.31f, std::pow (10.0f, -0.31f / 20.0f)},
                                             CeilingCase{0.0f, 1.0f}, CeilingCase{6.0f, 1.0f},
                                             CeilingCase{-40.0f, std::pow (10.0f, -24.0f / 20.0f)},
                                             CeilingCase{std::numeric_limits<float>::quiet_NaN(), 0.0f}));

struct GuardCase
{
    double frequency;
    float amplitude;
    float ceilingDb;
    // Gain applied after the guard, which must leave room for it: 0.6 times 2.0 would reach 1.2,
    // so the guard has to bring its own output down to 0.5.
    float gainAhead;
    float toleranceDb;
};

class CeilingGuardLimits : public ::testing::TestWithParam<GuardCase>
{
};

// Once its gain has settled the guard keeps peaks, times the gain that follows it, at the ceiling.
// Its slow correction gives back part of the reduction at low frequencies, hence the 100 Hz margin.
TEST_P (CeilingGuardLimits, KeepsLoudTonesUnderTheCeiling)
{
    const auto p = GetParam();
    CeilingGuard guard;
    guard.prepare (rate);
    guard.reset();
    guard.setCeilingDb (p.ceilingDb);

    juce::AudioBuffer<float> block (1, 9600);
    fillSine (block, 0, p.frequency, p.amplitude);
    guard.process (block, false, true, p.gainAhead);

    const float limit = std::pow (10.0f, p.ceilingDb / 20.0f);
    // Skips 2400 samples, 50 ms, for the gain to settle, then applies the later gain as the
    // following stage would.
    const float peak = kolvaray::testsig::peak (block, 0, 2400) * p.gainAhead;
    EXPECT_LE (peak, limit * std::pow (10.0f, p.toleranceDb / 20.0f));
    EXPECT_GT (peak, limit * 0.8f);

    for (int i = 0; i < block.getNumSamples(); ++i)
        ASSERT_TRUE (std::isfinite (block.getSample (0, i)));
}

INSTANTIATE_TEST_SUITE_P (Cases, CeilingGuardLimits,
                          ::testing::Values (GuardCase{1000.0, 1.5f, 0.0f, 1.0f, 0.02f},
                                             GuardCase{11000.0, 1.2f, -3.0f, 1.0f, 0.02f},
                                             GuardCase{1000.0, 0.6f, 0.0f, 2.0f, 0.02f},
                                             GuardCase{100.0, 2.0f, -1.0f, 1.0f, 0.2f}));

TEST (CeilingGuard, QuietSignalPassesBitForBitAndDisablingReturnsToRest)
{
    CeilingGuard guard;
    guard.prepare (rate);
    guard.reset();
    guard.setCeilingDb (0.0f);

    juce::AudioBuffer<float> quiet (2, 4800);
    fillSine (quiet, 0, 440.0, 0.3f);
    fillSine (quiet, 1, 880.0, 0.2f);
    juce::AudioBuffer<float> reference (quiet);
    guard.process (quiet, true, true, 1.0f);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < quiet.getNumSamples(); ++i)
            ASSERT_EQ (quiet.getSample (ch, i), reference.getSample (ch, i));

    juce::AudioBuffer<float> loud (1, 4800);
    fillSine (loud, 0, 440.0, 3.0f);
    // Leaves the guard with active gain reduction, so the disabled call below has something to
    // drop. It must do so from its first sample, since the whole block is compared.
    guard.process (loud, false, true, 1.0f);
    EXPECT_FALSE (guard.isAtRest());

    juce::AudioBuffer<float> untouched (1, 480);
    fillSine (untouched, 0, 440.0, 3.0f);
    juce::AudioBuffer<float> copy (untouched);
    guard.process (untouched, false, false, 1.0f);
    EXPECT_TRUE (guard.isAtRest());

    for (int i = 0; i < 480; ++i)
        ASSERT_EQ (untouched.getSample (0, i), copy.getSample (0, i));
}

// Only the slow correction of the withdrawn gain is left: more than 25 dB down.
TEST (CeilingGuard, NanCeilingSilencesWhileEnabled)
{
    CeilingGuard guard;
    guard.prepare (rate);
    guard.setCeilingDb (std::numeric_limits<float>::quiet_NaN());

    juce::AudioBuffer<float> block (1, 4800);
    fillSine (block, 0, 440.0, 0.5f);
    guard.process (block, false, true, 1.0f);

    // A factor of 0.056 is about -25 dB, so the 0.5 sine must fall below 0.028 after the first 100
    // samples.
    EXPECT_LT (kolvaray::testsig::peak (block, 0, 100), 0.5f * 0.056f);
}

} // namespace
