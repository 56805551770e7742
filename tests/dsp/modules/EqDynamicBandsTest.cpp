/*
 * Checks equaliser bands whose gain follows the signal level, comparing both the live readouts in
 * the processor's dynamics member and the audio it produces. dynamicBell builds a slot with the
 * settings, makeEq turns it into a prepared processor, and render is given the slot again with
 * each signal, so changing the slot between two renders acts as an edit to a running band. Gain
 * and detector state carry over from one render to the next, so the timing and switch-off tests
 * depend on the order of their signals. The detector test at the end drives EqDynamics directly
 * instead.
 */
#include "dsp/modules/EqDynamicBands.h"
#include "DynamicsTestTools.h"
#include "TestSignals.h"
#include "dsp/modules/EqCompDsp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace kolvaray;
using namespace dyntest;

namespace
{
constexpr double rate = 48000.0;
constexpr int bell = 3; // band "2", 1000 Hz by default

// Place of a dynamic setting in the slot's parameters: five consecutive values per band from 47
// on, so band 3 takes 62 to 66, in the order on/off, threshold, range, attack, release.
int dynIndex (int band, int field)
{
    return 47 + 5 * band + field;
}

// The static settings sit in a separate group of five per band: for band 3 the gain goes to place
// 16 and the lane to 19. The frequency is left at its default, which is why the tests place their
// sines at 1000 Hz.
SlotRecord dynamicBell (float threshold, float range, float gain = 0.0f, float attack = 10.0f, float release = 150.0f,
                        int lane = 0)
{
    return slotOf (ModuleType::eq, {{5 * bell + 1, gain},
                                    {5 * bell + 4, (float) lane},
                                    {dynIndex (bell, 0), 1.0f},
                                    {dynIndex (bell, 1), threshold},
                                    {dynIndex (bell, 2), range},
                                    {dynIndex (bell, 3), attack},
                                    {dynIndex (bell, 4), release}});
}

std::unique_ptr<EqCompDsp> makeEq (const SlotRecord& slot)
{
    auto eq = std::make_unique<EqCompDsp>();
    eq->prepare (rate, 480);
    // Applied before any audio, so the first rendered block already runs with the slot's
    // structure.
    eq->applyStructural (slot);
    return eq;
}

// Level over the threshold -> dynamic gain of a -6 dB (or +6 dB) range, and the sine's level change.
struct LawCase
{
    // Relative to the fixed -30 dB threshold the law test uses; negative means below it.
    double overDb;
    float range;
    double expectedDb;
};

class EqDynamicLaw : public ::testing::TestWithParam<LawCase>
{
};

TEST_P (EqDynamicLaw, GainFollowsTheLevelAboveThreshold)
{
    const auto& c = GetParam();
    const auto slot = dynamicBell (-30.0f, c.range);
    auto eq = makeEq (slot);

    // Levels are peak amplitudes, not RMS: 6 dB over the threshold means a sine of amplitude -24
    // dB, about 0.063.
    const float amplitude = testsig::dbToFloatGain (-30.0 + c.overDb);
    auto signal = sineBuffer (2, 48000, 1000.0, rate, amplitude);
    render (*eq, signal, slot, 480);

    EXPECT_NEAR (eq->dynamics.liveGain[bell].load(), c.expectedDb, 0.1);
    // Only the last 0.2 s is measured, 200 whole cycles after 0.8 s of settling. The static gain
    // is 0 dB, so the level change is the dynamic gain alone and must agree with the published
    // value.
    EXPECT_NEAR (toDb (toneLevel (signal, 0, 38400, 9600, 1000.0, rate) / amplitude), c.expectedDb, 0.15);
    EXPECT_NEAR (eq->dynamics.liveLevel[bell].load(), -30.0 + c.overDb, 0.1);
}

// The values follow range * clamp (over / 12, 0, 1): 6 dB over with a range of -6 gives -3, 3 dB
// over with a range of 12 gives 3, and from 12 dB over the range is reached and held. The sign of
// the range decides between cut and boost.
INSTANTIATE_TEST_SUITE_P (Law, EqDynamicLaw,
                          ::testing::Values (LawCase{-6.0, -6.0f, 0.0}, LawCase{0.0, -6.0f, 0.0},
                                             LawCase{6.0, -6.0f, -3.0}, LawCase{12.0, -6.0f, -6.0},
                                             LawCase{20.0, -6.0f, -6.0}, LawCase{12.0, 6.0f, 6.0},
                                             LawCase{3.0, 12.0f, 3.0}));

TEST (EqDynamicBand, EffectiveGainStopsAtThirtyDecibels)
{
    // The sine at -40 dB is 20 dB over the threshold, so the whole range applies: 18 dB static
    // plus 18 dB dynamic would be 36 dB, and the sum is held at 30.
    const auto slot = dynamicBell (-60.0f, 18.0f, 18.0f);
    auto eq = makeEq (slot);
    auto signal = sineBuffer (2, 48000, 1000.0, rate, 0.01f);
    render (*eq, signal, slot, 480);
    EXPECT_NEAR (toDb (toneLevel (signal, 1, 38400, 9600, 1000.0, rate) / 0.01), 30.0, 0.2);
}

// The gain moves towards its target with the attack time constant, and back with the release.
struct TimingCase
{
    float attackMs;
    float releaseMs;
};

class EqDynamicTiming : public ::testing::TestWithParam<TimingCase>
{
};

TEST_P (EqDynamicTiming, AttackAndReleaseAreTimeConstants)
{
    const auto& c = GetParam();
    const auto slot = dynamicBell (-40.0f, -6.0f, 0.0f, c.attackMs, c.releaseMs);
    auto eq = makeEq (slot);

    // One time constant in samples, 480 for 10 ms. From rest the gain should then have covered 1 -
    // 1/e of the way, about -3.79 of -6 dB.
    const int attackSamples = (int) std::lround (c.attackMs * 0.001 * rate);
    auto loud = sineBuffer (2, attackSamples, 1000.0, rate, 0.5f);
    render (*eq, loud, slot, attackSamples);
    EXPECT_NEAR (eq->dynamics.liveGain[bell].load(), -6.0 * (1.0 - std::exp (-1.0)), 0.35);

    // The start phase continues the previous sine, so no jump at the seam disturbs the detector. A
    // full second brings the gain to its target, which the release check needs as its starting
    // value.
    auto settle = sineBuffer (2, 48000, 1000.0, rate, 0.5f, 2.0 * pi * 1000.0 * attackSamples / rate);
    render (*eq, settle, slot, 480);
    ASSERT_NEAR (eq->dynamics.liveGain[bell].load(), -6.0, 0.01);

    // After one release time constant 1/e of the gain is left, about -2.21 dB.
    const int releaseSamples = (int) std::lround (c.releaseMs * 0.001 * rate);
    juce::AudioBuffer<float> quiet (2, releaseSamples);
    quiet.clear();
    render (*eq, quiet, slot, releaseSamples);
    EXPECT_NEAR (eq->dynamics.liveGain[bell].load(), -6.0 * std::exp (-1.0), 0.1);

    // Once the detector has rung out, a silent block reads as nothing detected.
    juce::AudioBuffer<float> silence (2, 480);
    silence.clear();
    render (*eq, silence, slot, 480);
    EXPECT_EQ (eq->dynamics.liveLevel[bell].load(), -120.0f);
}

INSTANTIATE_TEST_SUITE_P (Times, EqDynamicTiming,
                          ::testing::Values (TimingCase{10.0f, 150.0f}, TimingCase{50.0f, 600.0f}));

TEST (EqDynamicBand, SwitchedOffItReleasesToZeroBeforeTurningStatic)
{
    auto slot = dynamicBell (-40.0f, -6.0f, 0.0f, 5.0f, 100.0f);
    auto eq = makeEq (slot);
    auto loud = sineBuffer (2, 24000, 1000.0, rate, 0.5f);
    render (*eq, loud, slot, 480);
    ASSERT_NEAR (eq->dynamics.liveGain[bell].load(), -6.0, 0.01);

    // Only the on/off value changes, without applyStructural, as when the switch is flipped during
    // playback. The sine stays loud, so the gain can return to zero only because of the switch.
    slot.params[dynIndex (bell, 0)] = 0.0f;
    auto more = sineBuffer (2, 4800, 1000.0, rate, 0.5f);
    render (*eq, more, slot, 4800); // the release time
    // The band must stay dynamic while about -2.21 dB remains; turning static here would make the
    // gain jump.
    EXPECT_TRUE (eq->dynamics.isActive (bell));
    EXPECT_NEAR (eq->dynamics.liveGain[bell].load(), -6.0 * std::exp (-1.0), 0.1);

    auto tail = sineBuffer (2, 48000, 1000.0, rate, 0.5f);
    render (*eq, tail, slot, 480);
    EXPECT_FALSE (eq->dynamics.isActive (bell));
    // Exactly zero: after eleven time constants a bare exponential would still hold about -0.0001
    // dB, so the end of the release has to land on 0.
    EXPECT_EQ (eq->dynamics.liveGain[bell].load(), 0.0f);

    // With gain 0 and no dynamics the band is silent again: the block passes untouched.
    auto probe = lcgNoiseFloatBuffer (2, 480, 4u, 0.5f);
    const auto input = probe;
    render (*eq, probe, slot, 480);
    for (int i = 0; i < 480; ++i)
        ASSERT_EQ (probe.getSample (0, i), input.getSample (0, i));
}

// What each lane listens to: content only in mid or only in side, in left/right or mid/side blocks.
struct LaneCase
{
    const char* name;
    // 0 listens to both channels, 1 to mid, 2 to side.
    int lane;
    // True when channels 0 and 1 carry mid and side instead of left and right.
    bool ms;
    bool midContent;
    bool expectsCut;
};

class EqDynamicDetector : public ::testing::TestWithParam<LaneCase>
{
};

TEST_P (EqDynamicDetector, ListensToItsLane)
{
    const auto& c = GetParam();
    const auto slot = dynamicBell (-40.0f, -6.0f, 0.0f, 10.0f, 150.0f, c.lane);
    auto eq = makeEq (slot);

    auto content = sineBuffer (1, 24000, 1000.0, rate, 0.25f);
    juce::AudioBuffer<float> block (2, 24000);
    for (int i = 0; i < 24000; ++i)
    {
        const float x = content.getSample (0, i);
        const float m = c.midContent ? x : 0.0f;
        const float s = c.midContent ? 0.0f : x;
        // Left/right blocks are encoded as m + s and m - s: mid content gives two equal channels,
        // side content two of opposite sign.
        block.setSample (0, i, c.ms ? m : m + s);
        block.setSample (1, i, c.ms ? s : m - s);
    }
    render (*eq, block, slot, 480, c.ms);

    // An amplitude of 0.25 is 28 dB over the threshold and lasts 50 attack time constants, so a
    // lane that hears it reaches the full -6 dB. In the other lane the content cancels exactly,
    // which allows comparing with 0.
    if (c.expectsCut)
        EXPECT_NEAR (eq->dynamics.liveGain[bell].load(), -6.0, 0.05) << c.name;
    else
        EXPECT_EQ (eq->dynamics.liveGain[bell].load(), 0.0f) << c.name;
}

INSTANTIATE_TEST_SUITE_P (Lanes, EqDynamicDetector,
                          ::testing::Values (LaneCase{"stereo hears mid", 0, false, true, true},
                                             LaneCase{"stereo hears side", 0, false, false, true},
                                             LaneCase{"stereo ms hears side", 0, true, false, true},
                                             LaneCase{"mid hears mid", 1, false, true, true},
                                             LaneCase{"mid ignores side", 1, false, false, false},
                                             LaneCase{"mid ms ignores side", 1, true, false, false},
                                             LaneCase{"side hears side", 2, false, false, true},
                                             LaneCase{"side ignores mid", 2, false, true, false},
                                             LaneCase{"side ms hears side", 2, true, false, true},
                                             LaneCase{"side ms ignores mid", 2, true, true, false}));

TEST (EqDynamicBand, SideLaneOnOneChannelDetectsAndChangesNothing)
{
    // The static gain is 6 dB here, so an unchanged block shows that a side band on mono input
    // skips its static gain as well as its dynamic one.
    const auto slot = dynamicBell (-40.0f, -6.0f, 6.0f, 10.0f, 150.0f, 2);
    auto eq = makeEq (slot);
    auto block = sineBuffer (1, 9600, 1000.0, rate, 0.5f);
    const auto input = block;
    render (*eq, block, slot, 480);
    EXPECT_EQ (eq->dynamics.liveLevel[bell].load(), -120.0f);
    for (int i = 0; i < 9600; ++i)
        ASSERT_EQ (block.getSample (0, i), input.getSample (0, i));
}

TEST (EqDynamicBand, CutBandsNeverRunDynamically)
{
    // The first and last bands are the cuts. Their dynamic switch and range are set in the slot,
    // yet the noise must come back bit for bit.
    for (int band : {0, 7})
    {
        auto slot = slotOf (ModuleType::eq, {{dynIndex (band, 0), 1.0f}, {dynIndex (band, 2), -12.0f}});
        auto eq = makeEq (slot);
        auto block = lcgNoiseFloatBuffer (2, 960, 8u, 0.5f);
        const auto input = block;
        render (*eq, block, slot, 480);
        EXPECT_FALSE (eq->dynamics.isActive (band));
        for (int i = 0; i < 960; ++i)
            ASSERT_EQ (block.getSample (0, i), input.getSample (0, i)) << band;
    }
}

TEST (EqDetector, QuadraturePowerIsTheSquaredAmplitude)
{
    // In-phase and quadrature squares add up to the squared amplitude at any phase, so the reading
    // must not ripple with the cycle, even at 60 Hz. An amplitude of 0.3 reads as about -10.46 dB.
    for (double frequency : {60.0, 1000.0, 9000.0})
    {
        EqDynamics dynamics;
        // Set by hand because no EqCompDsp prepares the object here.
        dynamics.sampleRate = rate;
        auto slot = slotOf (ModuleType::eq);
        CascadeRequest settings{(float) frequency, 0.0f, 2.0f, 3, -30.0f, 0.0f};
        BiquadCascade cascade;
        auto block = sineBuffer (1, 48000, frequency, rate, 0.3f);
        dynamics.processBand (bell, slot, settings, cascade, 0, false, block, 1, 24000, false);
        // Refers to the second half of the same memory, so the sine runs on without a break. The
        // first half lets the detector settle before the level is read.
        juce::AudioBuffer<float> later (block.getArrayOfWritePointers(), 1, 24000, 24000);
        dynamics.processBand (bell, slot, settings, cascade, 0, false, later, 1, 24000, false);
        EXPECT_NEAR (dynamics.liveLevel[bell].load(), toDb (0.3), 0.05) << frequency;
    }
}
} // namespace
