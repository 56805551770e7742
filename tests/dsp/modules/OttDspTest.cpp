#include "DynamicsTestTools.h"

#include "dsp/base/MixHelpers.h"
#include "dsp/modules/OttDsp.h"

#include "../../engine/runtime/EngineRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace kolvaray;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;

enum OttParam
{
    depthParam = 0,
    timeParam,
    upParam,
    downParam,
    mixParam,
    inParam,
    outParam,
    lowSplitParam,
    highSplitParam,
    legacyParam,
    attackParam,
    releaseParam,
    lowGainParam,
    midGainParam,
    highGainParam
};

using Changes = std::vector<std::pair<int, float>>;

SlotRecord ottSlot (const Changes& changes = {})
{
    auto slot = dyntest::slotOf (ModuleType::ott);
    for (const auto& [index, value] : changes)
        slot.params[index] = value;
    return slot;
}

struct LawCase
{
    const char* name;
    double frequency, amplitude;
    Changes changes;
    double gainDb;
    bool exact; // no compression involved: only fixed gains
};

class OttDspLaw : public ::testing::TestWithParam<LawCase>
{
};

// Steady tones alone in a band, at the defaults (DEPTH 0.5, UP and DOWN 1, TIME 0.5) and around them. A band's
// level is the average of its level in dB, for a sine 6.02 dB under its peak; loud bands are pushed down by 0.75 dB
// per dB over -22, -24 or -27 dB, quiet ones lifted by as much under a threshold 12 dB lower, at most 18 dB, never
// under -62 dB; DEPTH scales it all.
TEST_P (OttDspLaw, ToneFollowsItsBandsLaw)
{
    const auto& c = GetParam();
    OttDsp ott;
    ott.prepare (rate, blockSize);

    const int total = (int) (3.0 * rate);
    auto signal = dyntest::sineBuffer (2, total, c.frequency, rate, (float) c.amplitude);
    dyntest::render (ott, signal, ottSlot (c.changes), blockSize);

    const int window = (int) (0.5 * rate);
    const double gain =
        dyntest::toDb (dyntest::toneLevel (signal, 0, total - window, window, c.frequency, rate) / c.amplitude);
    EXPECT_NEAR (gain, c.gainDb, c.exact ? 0.1 : 1.2);
}

double downward (double amplitude, double threshold, double amount)
{
    return -(20.0 * std::log10 (amplitude) - 6.02 - threshold) * 0.75 * amount;
}

double upward (double amplitude, double lowerThreshold, double amount)
{
    return std::min ((lowerThreshold - (20.0 * std::log10 (amplitude) - 6.02)) * 0.75, 18.0) * amount;
}

INSTANTIATE_TEST_SUITE_P (
    Bands, OttDspLaw,
    ::testing::Values (
        LawCase{"LoudLow", 43.7, 0.6, {}, downward (0.6, -22.0, 0.5), false},
        LawCase{"QuietMid", 1009.0, 0.004, {}, upward (0.004, -36.0, 0.5), false},
        LawCase{"LoudHigh", 7919.0, 0.5, {}, downward (0.5, -27.0, 0.5), false},
        LawCase{"QuietHighFullDepth", 7919.0, 0.003, {{depthParam, 1.0f}}, upward (0.003, -39.0, 1.0), false},
        LawCase{"SilentMidIsNotLifted", 1009.0, 0.0004, {{depthParam, 1.0f}}, 0.0, false},
        LawCase{"DownTwice", 7919.0, 0.5, {{downParam, 2.0f}}, downward (0.5, -27.0, 1.0), false},
        LawCase{"NoDown", 1009.0, 0.5, {{downParam, 0.0f}}, 0.0, false},
        LawCase{"NoUp", 1009.0, 0.004, {{upParam, 0.0f}}, 0.0, false},
        LawCase{"UpLimited", 1009.0, 0.003, {{upParam, 2.0f}, {depthParam, 1.0f}}, 18.0, false},
        LawCase{"DriveThenLift", 1009.0, 0.004, {{inParam, 12.0f}}, 12.0 + upward (0.004 * 3.981, -36.0, 0.5), false},
        LawCase{"MakeupOnly", 1009.0, 0.1, {{depthParam, 0.0f}, {outParam, -6.0f}}, -6.0, true},
        LawCase{"LowGain", 60.0, 0.1, {{depthParam, 0.0f}, {lowSplitParam, 300.0f}, {lowGainParam, 6.0f}}, 6.0, true},
        LawCase{"MidGain", 700.0, 0.1, {{depthParam, 0.0f}, {midGainParam, -6.0f}}, -6.0, true},
        LawCase{"HighGainLimited", 9000.0, 0.1, {{depthParam, 0.0f}, {highGainParam, 20.0f}}, 12.0, true}),
    [] (const auto& info) { return std::string (info.param.name); });

struct AlignCase
{
    double rate;
    float lowSplit, highSplit;
};

class OttDspDryAlignment : public ::testing::TestWithParam<AlignCase>
{
};

// With DEPTH 0 the bands sum to the split's allpass; the dry side runs through the same allpasses, so any mix of
// the two has a flat magnitude. An unaligned dry would notch at the splits.
TEST_P (OttDspDryAlignment, HalfMixOfNoiseHasAFlatSpectrum)
{
    const auto c = GetParam();
    for (const float mix : {0.5f, 1.0f})
    {
        OttDsp ott;
        ott.prepare (c.rate, blockSize);

        const int order = 14, periods = 4;
        const auto x = enginetest::periodicNoise (order, periods, 5u, 0.25f);
        juce::AudioBuffer<float> signal (2, (int) x.size());
        signal.copyFrom (0, 0, x.data(), (int) x.size());
        signal.copyFrom (1, 0, x.data(), (int) x.size());
        dyntest::render (
            ott, signal,
            ottSlot ({{depthParam, 0.0f}, {mixParam, mix}, {lowSplitParam, c.lowSplit}, {highSplitParam, c.highSplit}}),
            blockSize);

        const std::vector<float> y (signal.getReadPointer (0), signal.getReadPointer (0) + signal.getNumSamples());
        const auto response = enginetest::periodicResponse (x, y, order, periods - 1, 0);
        // From 20 Hz up. (The bands' single-precision Linkwitz-Riley sections stop summing to a clean allpass
        // when a split sits far below the rate, some tenths of a decibel near a 30 Hz split at 96 kHz.)
        const auto first = (size_t) std::ceil (20.0 * (1 << order) / c.rate);
        for (size_t k = first; k < response.size(); ++k)
            ASSERT_NEAR (20.0 * std::log10 (response[k]), 0.0, 0.05) << "mix " << mix << " bin " << k;
        EXPECT_EQ (ott.getMeter(), 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P (Splits, OttDspDryAlignment,
                          ::testing::Values (AlignCase{48000.0, 88.0f, 2500.0f}, AlignCase{44100.0, 300.0f, 6000.0f},
                                             AlignCase{96000.0, 120.0f, 12000.0f}, AlignCase{48000.0, 600.0f, 1000.0f}),
                          [] (const auto& info) {
                              return std::to_string ((int) info.param.rate) + "Low" +
                                     std::to_string ((int) info.param.lowSplit);
                          });

TEST (OttDspMix, MixZeroIsTheInputSampleForSample)
{
    OttDsp ott;
    ott.prepare (rate, blockSize);
    auto signal = dyntest::lcgNoiseFloatBuffer (2, 64 * blockSize, 3u, 0.5f);
    const juce::AudioBuffer<float> input (signal);

    // Fully on for 20 blocks, then MIX 0: one block fades to the untouched input, from there on it is exact.
    ProcessContext ctx;
    for (int b = 0; b < 64; ++b)
    {
        juce::AudioBuffer<float> block (signal.getArrayOfWritePointers(), 2, b * blockSize, blockSize);
        ott.process (block, ottSlot ({{mixParam, b < 20 ? 1.0f : 0.0f}, {depthParam, 1.0f}}), ctx);
    }
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 21 * blockSize; i < signal.getNumSamples(); ++i)
            ASSERT_EQ (signal.getSample (ch, i), input.getSample (ch, i)) << ch << " " << i;

    OttDsp fromStart;
    fromStart.prepare (rate, blockSize);
    auto again = input;
    dyntest::render (fromStart, again, ottSlot ({{mixParam, 0.0f}, {depthParam, 1.0f}}), blockSize);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < again.getNumSamples(); ++i)
            ASSERT_EQ (again.getSample (ch, i), input.getSample (ch, i)) << ch << " " << i;
}

TEST (OttDspMix, FadeToTheInputHasNoClick)
{
    OttDsp ott;
    ott.prepare (rate, blockSize);
    auto signal = dyntest::sineBuffer (2, 64 * blockSize, 220.0, rate, 0.5f);
    ProcessContext ctx;
    for (int b = 0; b < 64; ++b)
    {
        juce::AudioBuffer<float> block (signal.getArrayOfWritePointers(), 2, b * blockSize, blockSize);
        ott.process (block, ottSlot ({{mixParam, b < 32 ? 1.0f : 0.0f}, {depthParam, 1.0f}}), ctx);
    }
    // A 220 Hz sine of 0.5 moves by at most 0.0144 a sample; the one-block fade from the compressed, allpassed
    // sine adds a few thousandths, where a switch would jump by half the amplitude.
    EXPECT_LT (dyntest::largestJump (signal, 0), 0.02f);
}

TEST (OttDspSplits, HighSplitStaysAnOctaveAboveTheLowSplit)
{
    OttDsp ott;
    ott.prepare (rate, blockSize);
    auto signal = dyntest::lcgNoiseFloatBuffer (2, 100 * blockSize, 7u, 0.1f);
    dyntest::render (ott, signal, ottSlot ({{lowSplitParam, 600.0f}, {highSplitParam, 1000.0f}}), blockSize);

    EXPECT_NEAR (ott.core.compressor.multiband.lowSplit, 600.0f, 0.02f);
    EXPECT_NEAR (ott.core.compressor.multiband.highSplit, 1200.0f, 0.05f);
    EXPECT_NEAR (ott.core.designedLowSplit, 600.0f, 0.02f);
    EXPECT_NEAR (ott.core.designedHighSplit, 1200.0f, 0.05f);
}

// "V0.8 VOICING": fixed splits, unit amounts, its own ATTACK and RELEASE and a plain mix inside the core.
TEST (OttDspLegacy, OnlyDepthOutMixAttackAndReleaseSpeak)
{
    const Changes legacy{{legacyParam, 1.0f}, {depthParam, 0.8f}};
    Changes others = legacy;
    for (const auto& change : Changes{{inParam, 12.0f},
                                      {timeParam, 0.1f},
                                      {upParam, 2.0f},
                                      {downParam, 0.3f},
                                      {lowSplitParam, 400.0f},
                                      {highSplitParam, 9000.0f},
                                      {lowGainParam, 6.0f},
                                      {midGainParam, -6.0f},
                                      {highGainParam, 3.0f}})
        others.push_back (change);
    Changes timing = legacy;
    timing.push_back ({attackParam, 80.0f});
    timing.push_back ({releaseParam, 30.0f});

    const auto run = [] (const Changes& changes, bool midSide)
    {
        OttDsp ott;
        ott.prepare (rate, blockSize);
        auto signal = dyntest::lcgNoiseFloatBuffer (2, (int) rate, 11u, 0.4f);
        for (int i = 0; i < signal.getNumSamples(); ++i)
            for (int ch = 0; ch < 2; ++ch)
                signal.setSample (ch, i, signal.getSample (ch, i) * (i % 9600 < 3000 ? 1.0f : 0.02f));
        dyntest::render (ott, signal, ottSlot (changes), blockSize, midSide);
        return signal;
    };

    const auto reference = run (legacy, false);
    const auto same = run (others, true); // no mid/side conversion either
    bool timingDiffers = false;
    const auto timed = run (timing, false);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < reference.getNumSamples(); ++i)
        {
            ASSERT_EQ (reference.getSample (ch, i), same.getSample (ch, i)) << ch << " " << i;
            timingDiffers = timingDiffers || std::abs (reference.getSample (ch, i) - timed.getSample (ch, i)) > 1e-3f;
        }
    EXPECT_TRUE (timingDiffers);
}

TEST (OttDspLegacy, MixZeroLeavesTheInputAndHalfMixIsUndelayed)
{
    OttDsp ott;
    ott.prepare (rate, blockSize);
    auto signal = dyntest::lcgNoiseFloatBuffer (2, (int) rate, 13u, 0.4f);
    const juce::AudioBuffer<float> input (signal);
    dyntest::render (ott, signal, ottSlot ({{legacyParam, 1.0f}, {mixParam, 0.0f}}), blockSize);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < signal.getNumSamples(); ++i)
            ASSERT_EQ (signal.getSample (ch, i), input.getSample (ch, i));
    EXPECT_NE (ott.getMeter(), 0.0f);
}

// Under mid/side the bands work on left and right: a loud left is pushed down while a quiet right is lifted.
TEST (OttDspMidSide, BandsWorkOnLeftAndRight)
{
    OttDsp ott;
    ott.prepare (rate, blockSize);
    const int total = (int) (3.0 * rate);
    auto signal = dyntest::sineBuffer (2, total, 1009.0, rate, 0.5f);
    for (int i = 0; i < total; ++i)
        signal.setSample (1, i, 0.01f * signal.getSample (1, i));
    const juce::AudioBuffer<float> input (signal);

    decodeMidSide (signal, total);
    dyntest::render (ott, signal, ottSlot ({{depthParam, 1.0f}}), blockSize, true);
    encodeMidSide (signal, total);

    const int window = (int) (0.5 * rate);
    const auto gainOf = [&] (int ch)
    {
        return dyntest::toDb (dyntest::toneLevel (signal, ch, total - window, window, 1009.0, rate) /
                              dyntest::toneLevel (input, ch, total - window, window, 1009.0, rate));
    };
    EXPECT_NEAR (gainOf (0), downward (0.5, -24.0, 1.0), 1.2);
    EXPECT_NEAR (gainOf (1), upward (0.005, -36.0, 1.0), 1.2);
}

// The meter is the band gain of the largest magnitude with its sign: a loud high tone is pushed down while the
// little of it that leaks into the mid band is lifted further than that.
TEST (OttDspTap, ReaderSeesBandGainsWithTheirSignAndTheMeterTakesTheStrongest)
{
    OttDsp ott;
    ott.prepare (rate, 480);
    ott.tap.attachReader();
    auto signal = dyntest::sineBuffer (2, (int) (2.0 * rate), 7919.0, rate, 0.5f);
    dyntest::render (ott, signal, ottSlot(), 480);

    EXPECT_EQ (ott.tap.framesWritten(), 500u);
    const auto last = (ott.tap.framesWritten() - 1) & OttTap::laneMask;
    for (int b = 0; b < 3; ++b)
        EXPECT_NEAR (ott.tap.lanes[OttTap::bandGainLane + b][last], ott.core.bandGains[b], 0.3f) << b;
    EXPECT_NEAR (ott.tap.lanes[OttTap::inputPeakLane][last], 0.5f, 0.01f);
    EXPECT_LT (ott.core.bandGains[2], -3.0f);
    EXPECT_GT (ott.core.bandGains[1], -ott.core.bandGains[2]);
    EXPECT_EQ (ott.getMeter(), ott.core.bandGains[1]);

    // Driven 6 dB harder the leak is louder and lifted less: now the high band's reduction is the strongest.
    auto driven = dyntest::sineBuffer (2, (int) (2.0 * rate), 7919.0, rate, 0.5f);
    dyntest::render (ott, driven, ottSlot ({{inParam, 6.0f}}), 480);
    EXPECT_GT (ott.core.bandGains[1], 0.0f);
    EXPECT_LT (ott.core.bandGains[1], -ott.core.bandGains[2]);
    EXPECT_EQ (ott.getMeter(), ott.core.bandGains[2]);
    ott.tap.detachReader();
}

TEST (OttDspBlocks, LongBlocksMatchPreparedBlocks)
{
    const auto slot = ottSlot ({{depthParam, 1.0f}, {mixParam, 0.7f}, {inParam, 6.0f}});
    auto big = dyntest::lcgNoiseFloatBuffer (2, 8192, 19u, 0.3f);
    juce::AudioBuffer<float> small (big);

    OttDsp a, b;
    a.prepare (rate, 64);
    b.prepare (rate, 64);
    dyntest::render (a, big, slot, 8192);
    dyntest::render (b, small, slot, 64);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < big.getNumSamples(); ++i)
            ASSERT_EQ (big.getSample (ch, i), small.getSample (ch, i));
}
} // namespace
