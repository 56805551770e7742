#include "ProcessorRig.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace
{
using namespace kolvaray::processortest;
using kolvaray::testsig::truePeak;

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// The eye at -70 on a DESTROY scene whose MASTER holds a hard-driven DISTORT.
void distortOnDestroySide (ProcessorRig& rig, float drive = 30.0f)
{
    rig.coresOff();
    rig.master (0).setProperty ("order", "", nullptr);
    rig.addDistort (0, drive);
    rig.setParameter ("reactor", -70.0f);
}

struct BadInputCase
{
    const char* name;
    float value;
    bool distort;
};

class ProcessorBadInput : public ::testing::TestWithParam<BadInputCase>
{
};

// Not-a-number, infinities and huge samples never come out as anything but finite audio, and once
// they are gone the sound is what it would have been without them.
TEST_P (ProcessorBadInput, GivesFiniteOutputAndRecovers)
{
    const auto& param = GetParam();
    ProcessorRig rig, reference;

    for (auto* r : {&rig, &reference})
    {
        if (param.distort)
            distortOnDestroySide (*r);

        r->prepare();
    }

    const auto clean = sineBuffer (2, 96000, 440.0, rig.rate, 0.3f);
    auto bad = clean;

    for (int c = 0; c < 2; ++c)
        for (int i = 24000; i < 24064; ++i)
            bad.setSample (c, i, param.value);

    auto expected = clean;
    reference.render (expected);
    rig.render (bad);

    ASSERT_TRUE (allFinite (bad));

    const int tail = 48000;
    const double level = rmsOf (bad, bad.getNumSamples() - tail, tail);
    const double expectedLevel = rmsOf (expected, expected.getNumSamples() - tail, tail);
    EXPECT_GT (level, 0.05);
    EXPECT_NEAR (20.0 * std::log10 (level / expectedLevel), 0.0, 0.1);

    if (!param.distort)
        for (int i = 24064 + rig.latency(); i < bad.getNumSamples(); ++i)
            ASSERT_EQ (bad.getSample (0, i), expected.getSample (0, i)) << i;
}

INSTANTIATE_TEST_SUITE_P (
    Values, ProcessorBadInput,
    ::testing::Values (BadInputCase{"NaNClean", nan, false}, BadInputCase{"InfinityClean", inf, false},
                       BadInputCase{"MinusInfinityClean", -inf, false}, BadInputCase{"HugeClean", 1.0e6f, false},
                       BadInputCase{"NaNDistort", nan, true}, BadInputCase{"InfinityDistort", inf, true},
                       BadInputCase{"MinusInfinityDistort", -inf, true}, BadInputCase{"HugeDistort", 1.0e6f, true},
                       BadInputCase{"MinusHugeDistort", -1.0e6f, true}),
    [] (const auto& info) { return std::string (info.param.name); });

// Before anything else sees them, NaN becomes 0 and huge samples stop at 10000.
TEST (ProcessorBadInput, CleanPointPassesTheSanitisedInput)
{
    ProcessorRig rig;
    rig.prepare();
    auto buffer = sineBuffer (2, 4096, 300.0, rig.rate, 0.1f);
    buffer.setSample (0, 100, nan);
    buffer.setSample (1, 100, 1.0e6f);
    buffer.setSample (0, 101, -1.0e6f);
    rig.render (buffer);

    const int latency = rig.latency();
    EXPECT_EQ (buffer.getSample (0, 100 + latency), 0.0f);
    EXPECT_EQ (buffer.getSample (1, 100 + latency), 10000.0f);
    EXPECT_EQ (buffer.getSample (0, 101 + latency), -10000.0f);
}

struct SilenceCase
{
    const char* name;
    int oversample;
    bool lookahead;
};

class ProcessorNearSilence : public ::testing::TestWithParam<SilenceCase>
{
};

// A second of 1e-16 comes out as exact zeros: nothing below 1e-15 is worth a denormal anywhere after.
TEST_P (ProcessorNearSilence, ComesOutAsExactZeros)
{
    ProcessorRig rig;
    rig.setParameter ("oversample", (float) GetParam().oversample);

    if (GetParam().lookahead)
        rig.markState ("v13lim");

    rig.prepare();
    juce::AudioBuffer<float> buffer (2, 48000);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, (i % 2 == 0 ? 1.0e-16f : -1.0e-16f));

    rig.render (buffer);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_EQ (buffer.getSample (c, i), 0.0f) << i;
}

INSTANTIATE_TEST_SUITE_P (States, ProcessorNearSilence,
                          ::testing::Values (SilenceCase{"TwoTimes", 1, false}, SilenceCase{"Off", 0, false},
                                             SilenceCase{"EightTimesLookahead", 3, true}),
                          [] (const auto& info) { return std::string (info.param.name); });

struct CeilingCase
{
    const char* name;
    bool currentOutput; // "v144out": the limiter sits at 0 dBTP ahead of the output gain
    float ceilingDb;    // "outCeiling", used by states without "v144out"
    float inGainDb;
    float outGainDb;
    double frequency;
    float amplitude;
    bool distort;
    float expectedCeilingDb;
};

class ProcessorCeiling : public ::testing::TestWithParam<CeilingCase>
{
};

// A hot signal through the lookahead ceiling limiter stays at or under its ceiling between the samples.
TEST_P (ProcessorCeiling, HotSineStaysUnderTheCeilingInTruePeak)
{
    const auto& param = GetParam();
    ProcessorRig rig;

    if (param.currentOutput)
        rig.markState ("v144out");

    rig.markState ("v13lim");
    rig.setParameter ("outCeiling", param.ceilingDb);
    rig.setParameter ("inGain", param.inGainDb);
    rig.setParameter ("outGain", param.outGainDb);

    if (param.distort)
        distortOnDestroySide (rig);

    rig.prepare();
    rig.settle();

    auto buffer = sineBuffer (2, 48000, param.frequency, rig.rate, param.amplitude, 0.785);
    rig.render (buffer);

    ASSERT_TRUE (allFinite (buffer));
    const float ceiling = std::pow (10.0f, param.expectedCeilingDb / 20.0f);
    const float peak = truePeak (buffer, 4800);
    EXPECT_LE (peak, ceiling * 1.0006f);
    EXPECT_GT (peak, ceiling * 0.7f);
}

INSTANTIATE_TEST_SUITE_P (
    Cases, ProcessorCeiling,
    ::testing::Values (CeilingCase{"CurrentMid", true, -6.0f, 0.0f, 0.0f, 997.0, 2.0f, false, 0.0f},
                       CeilingCase{"CurrentQuarterRate", true, -6.0f, 0.0f, 0.0f, 12000.0, 1.4f, false, 0.0f},
                       CeilingCase{"CurrentInputGain", true, 0.0f, 12.0f, 0.0f, 3000.0, 0.5f, false, 0.0f},
                       CeilingCase{"CurrentDistorted", true, 0.0f, 6.0f, 0.0f, 220.0, 0.9f, true, 0.0f},
                       CeilingCase{"OlderAtItsCeiling", false, -3.0f, 0.0f, 0.0f, 997.0, 2.0f, false, -3.0f},
                       CeilingCase{"OlderGainFirst", false, -1.0f, 0.0f, 9.0f, 5000.0, 0.6f, false, -1.0f},
                       CeilingCase{"OlderDistorted", false, -2.0f, 0.0f, 0.0f, 440.0, 1.0f, true, -2.0f}),
    [] (const auto& info) { return std::string (info.param.name); });

// With "v144out" the output gain follows the limiter, so it can lift the sound past 0 dBFS.
TEST (ProcessorCeiling, CurrentOutputGainFollowsTheLimiter)
{
    ProcessorRig rig;
    rig.markState ("v144out");
    rig.markState ("v13lim");
    rig.setParameter ("outGain", 6.0f);
    rig.prepare();
    rig.settle();

    auto buffer = sineBuffer (2, 24000, 997.0, rig.rate, 2.0f);
    rig.render (buffer);
    const float peak = buffer.getMagnitude (0, 4800, 19200);
    EXPECT_GT (peak, 1.8f);
    EXPECT_LT (peak, 2.0f);
}

struct LevelMatchCase
{
    const char* name;
    double sceneGainDb;
};

class ProcessorLevelMatch : public ::testing::TestWithParam<LevelMatchCase>
{
};

// A scene that changes the level is matched back to the dry level: the output settles where the
// input is, while without level match it stays at the scene's level.
TEST_P (ProcessorLevelMatch, SettlesAtTheDryLevel)
{
    const auto& param = GetParam();
    double levels[2] = {};

    for (const bool match : {false, true})
    {
        ProcessorRig rig;
        rig.coresOff();
        rig.master (0).setProperty ("order", "", nullptr);
        rig.master (0).setProperty ("gain", param.sceneGainDb, nullptr);
        rig.setParameter ("reactor", -100.0f);
        rig.setParameter ("levelMatch", match ? 1.0f : 0.0f);
        rig.prepare();

        auto buffer = uniformNoiseBuffer (2, 12 * 48000, 0.1f, 3);
        rig.render (buffer);
        levels[match ? 1 : 0] =
            20.0 * std::log10 (rmsOf (buffer, buffer.getNumSamples() - 48000, 48000) / (0.1 / std::sqrt (3.0)));
    }

    EXPECT_NEAR (levels[0], param.sceneGainDb, 0.2) << "the scene's own level";
    EXPECT_NEAR (levels[1], 0.0, 0.2) << "matched to the dry level";
}

INSTANTIATE_TEST_SUITE_P (Gains, ProcessorLevelMatch,
                          ::testing::Values (LevelMatchCase{"SixLouder", 6.0}, LevelMatchCase{"NineQuieter", -9.0}),
                          [] (const auto& info) { return std::string (info.param.name); });

// The eye at -70 with a DISTORT on the DESTROY side's MASTER makes harmonics of a pure tone; at the
// clean point there are none.
TEST (ProcessorSound, DistortOnTheMasterMakesHarmonics)
{
    double harmonics[2] = {};

    for (const bool destroy : {false, true})
    {
        ProcessorRig rig;
        distortOnDestroySide (rig);

        if (!destroy)
            rig.setParameter ("reactor", 0.0f);

        rig.prepare();
        auto buffer = sineBuffer (2, 48000, 1000.0, rig.rate, 0.5f);
        rig.render (buffer);

        const int from = 24000, length = 19200;
        const double fundamental = amplitudeAt (buffer, 0, from, length, 1000.0, rig.rate);
        double sum = 0.0;

        for (int k = 2; k <= 7; ++k)
            sum += std::pow (amplitudeAt (buffer, 0, from, length, 1000.0 * k, rig.rate), 2.0);

        ASSERT_GT (fundamental, 0.01);
        harmonics[destroy ? 1 : 0] = 10.0 * std::log10 (sum / (fundamental * fundamental) + 1.0e-30);
    }

    EXPECT_LT (harmonics[0], -100.0) << "clean point";
    EXPECT_GT (harmonics[1], -40.0) << "eye at -70";
}

// Mono in, stereo out: the second channel carries the processed mono signal, also with the engine on.
TEST (ProcessorSound, MonoInputFeedsBothChannelsThroughTheEngine)
{
    ProcessorRig rig;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::mono());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    ASSERT_TRUE (rig.processor.setBusesLayout (layout));
    distortOnDestroySide (rig);
    rig.prepare();

    auto buffer = sineBuffer (2, 24000, 500.0, rig.rate, 0.4f);
    buffer.clear (1, 0, buffer.getNumSamples());
    rig.render (buffer);

    EXPECT_GT (buffer.getRMSLevel (0, 12000, 12000), 0.05f);

    for (int i = 0; i < buffer.getNumSamples(); ++i)
        ASSERT_NEAR (buffer.getSample (1, i), buffer.getSample (0, i), 1.0e-6f) << i;
}

// Host blocks longer or shorter than the prepared size give the same sound as blocks of that size.
TEST (ProcessorSound, HostBlockSizeDoesNotChangeTheSound)
{
    ProcessorRig reference;
    distortOnDestroySide (reference);
    reference.prepare();
    const auto input = uniformNoiseBuffer (2, 20000, 0.3f, 9);
    auto expected = input;
    reference.render (expected);

    for (const int hostBlock : {1, 17, 511, 513, 2048})
    {
        ProcessorRig rig;
        distortOnDestroySide (rig);
        rig.prepare();
        auto output = input;
        rig.render (output, false, hostBlock);

        float largest = 0.0f;

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < output.getNumSamples(); ++i)
                largest = std::max (largest, std::abs (output.getSample (c, i) - expected.getSample (c, i)));

        EXPECT_LT (largest, 1.0e-4f) << hostBlock;
    }
}
} // namespace
