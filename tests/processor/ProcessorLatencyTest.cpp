#include "ProcessorRig.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace
{
using namespace kolvaray::processortest;

struct LatencyCase
{
    const char* name;
    int oversample; // "OFF", "2x", "4x", "8x"
    bool lookahead; // the "v13lim" mark
};

void PrintTo (const LatencyCase& c, std::ostream* os)
{
    *os << c.name;
}

class ProcessorLatency : public ::testing::TestWithParam<LatencyCase>
{
};

void expectDelayedCopy (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output, int latency,
                        int from = 0)
{
    for (int c = 0; c < input.getNumChannels(); ++c)
    {
        for (int i = from; i < std::min (latency, output.getNumSamples()); ++i)
            ASSERT_EQ (output.getSample (c, i), 0.0f) << "channel " << c << " sample " << i;

        for (int i = std::max (latency, from); i < output.getNumSamples(); ++i)
            ASSERT_EQ (output.getSample (c, i), input.getSample (c, i - latency)) << "channel " << c << " sample " << i;
    }
}

// At the clean point nothing but the delay touches the sound: the output is the input, bit for bit,
// exactly the reported number of samples late, with the lookahead ceiling limiter's delay included.
TEST_P (ProcessorLatency, CleanPointIsTheInputDelayedBitForBit)
{
    ProcessorRig rig;
    rig.setParameter ("oversample", (float) GetParam().oversample);

    if (GetParam().lookahead)
        rig.markState ("v13lim");

    rig.prepare();
    const int latency = rig.latency();
    EXPECT_GT (latency, 0);

    if (GetParam().lookahead)
        EXPECT_GE (latency, 110);

    const auto input = uniformNoiseBuffer (2, 24000, 0.25f, 7);
    auto output = input;
    rig.render (output);
    expectDelayedCopy (input, output, latency);
}

// The rendered path is aligned to the same latency: after a switch to the factor, an impulse through a
// scene that only lowers the level comes out exactly where the host expects it.
TEST_P (ProcessorLatency, RenderedSoundComesOutAtTheReportedLatency)
{
    ProcessorRig rig;

    if (GetParam().lookahead)
        rig.markState ("v13lim");

    rig.coresOff();
    rig.master (0).setProperty ("gain", -6.0, nullptr);
    rig.setParameter ("reactor", -100.0f);
    rig.prepare();
    rig.settle();

    rig.setParameter ("oversample", (float) GetParam().oversample);
    rig.sync();
    rig.settle();
    ASSERT_EQ (rig.processor.activeOversamplingIndex.load(), GetParam().oversample);

    const int latency = rig.latency();
    auto buffer = impulse (2, 8192, 1000, 0.5f);
    rig.render (buffer);

    for (int c = 0; c < 2; ++c)
    {
        EXPECT_EQ (peakIndex (buffer, c), 1000 + latency) << "channel " << c;
        EXPECT_NEAR (buffer.getSample (c, 1000 + latency), 0.25f, 0.02f) << "the scene's -6 dB";
    }
}

// Bypass keeps the delay: processing, bypassing and processing again never moves the sound in time.
TEST_P (ProcessorLatency, BypassKeepsTheSoundInPlace)
{
    ProcessorRig rig;
    rig.setParameter ("oversample", (float) GetParam().oversample);

    if (GetParam().lookahead)
        rig.markState ("v13lim");

    rig.prepare();
    const int latency = rig.latency();
    const auto input = uniformNoiseBuffer (2, 3 * 9600, 0.25f, 11);
    auto output = input;

    juce::AudioBuffer<float> first (output.getArrayOfWritePointers(), 2, 0, 9600);
    juce::AudioBuffer<float> second (output.getArrayOfWritePointers(), 2, 9600, 9600);
    juce::AudioBuffer<float> third (output.getArrayOfWritePointers(), 2, 19200, 9600);
    rig.render (first);
    rig.render (second, true);
    rig.render (third);

    expectDelayedCopy (input, output, latency);
}

// A bypassed instance from the start is the same pure delay.
TEST_P (ProcessorLatency, BypassedFromTheStartIsThePureDelay)
{
    ProcessorRig rig;
    rig.setParameter ("oversample", (float) GetParam().oversample);

    if (GetParam().lookahead)
        rig.markState ("v13lim");

    rig.coresOff();
    rig.addDistort (0, 30.0f);
    rig.setParameter ("reactor", -70.0f);
    rig.prepare();

    const auto input = uniformNoiseBuffer (2, 12000, 0.5f, 5);
    auto output = input;
    rig.render (output, true);
    expectDelayedCopy (input, output, rig.latency());
}

INSTANTIATE_TEST_SUITE_P (Factors, ProcessorLatency,
                          ::testing::Values (LatencyCase{"Off", 0, false}, LatencyCase{"TwoTimes", 1, false},
                                             LatencyCase{"FourTimes", 2, false}, LatencyCase{"EightTimes", 3, false},
                                             LatencyCase{"OffLookahead", 0, true},
                                             LatencyCase{"TwoTimesLookahead", 1, true},
                                             LatencyCase{"FourTimesLookahead", 2, true},
                                             LatencyCase{"EightTimesLookahead", 3, true}),
                          [] (const auto& info) { return std::string (info.param.name); });

// A host reopening a project prepares a new instance and restores the saved state before the first block;
// a state saved with another factor and with or without the lookahead limiter must still come out as the
// pure delay from the first sample on, processed at the clean point or bypassed.
using RestoreCase = std::tuple<int, int, double, bool, bool>; // prepared, restored factor, rate, bypassed, "v13lim"

class ProcessorRestoreBeforeFirstBlock : public ::testing::TestWithParam<RestoreCase>
{
};

juce::MemoryBlock savedCleanState (int oversample, bool lookahead)
{
    KolvaRayProcessor source;
    kolvaray::setParameterPlainValue (source.parameters, "oversample", (float) oversample);
    kolvaray::setParameterPlainValue (source.parameters, "reactor", 0.0f);

    if (!lookahead)
        source.parameters.state.removeProperty ("v13lim", nullptr);

    juce::MemoryBlock block;
    source.getStateInformation (block);
    return block;
}

std::string restoreCaseName (const ::testing::TestParamInfo<RestoreCase>& info)
{
    const auto [prepared, restored, rate, bypassed, lookahead] = info.param;
    return "From" + std::to_string (prepared) + "To" + std::to_string (restored) + "At" + std::to_string ((int) rate) +
           (bypassed ? "Bypassed" : "Processed") + (lookahead ? "Lookahead" : "Plain");
}

TEST_P (ProcessorRestoreBeforeFirstBlock, IsThePureDelayFromTheFirstSample)
{
    const auto [prepared, restored, rate, bypassed, lookahead] = GetParam();
    juce::ScopedJuceInitialiser_GUI gui;
    const auto saved = savedCleanState (restored, lookahead);

    KolvaRayProcessor processor;
    kolvaray::setParameterPlainValue (processor.parameters, "oversample", (float) prepared);
    processor.setRateAndBufferSizeDetails (rate, 512);
    processor.prepareToPlay (rate, 512);
    processor.setStateInformation (saved.getData(), (int) saved.getSize());

    ASSERT_EQ (processor.getOversamplingIndex(), restored);
    ASSERT_EQ (processor.stateUsesV13Limiter(), lookahead);
    const int latency = processor.getLatencySamples();

    const auto input = uniformNoiseBuffer (2, (int) (rate * 0.05) + latency, 0.25f, 3);
    auto output = input;
    juce::MidiBuffer midi;

    for (int start = 0; start < output.getNumSamples(); start += 512)
    {
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start,
                                        std::min (512, output.getNumSamples() - start));

        if (bypassed)
            processor.processBlockBypassed (block, midi);
        else
            processor.processBlock (block, midi);
    }

    EXPECT_EQ (processor.activeOversamplingIndex.load(), restored);
    expectDelayedCopy (input, output, latency);
}

INSTANTIATE_TEST_SUITE_P (Factors, ProcessorRestoreBeforeFirstBlock,
                          ::testing::Combine (::testing::Range (0, 4), ::testing::Range (0, 4),
                                              ::testing::Values (44100.0, 48000.0, 96000.0), ::testing::Bool(),
                                              ::testing::Bool()),
                          restoreCaseName);

// The lookahead ceiling limiter adds exactly its own delay to what the engine reports.
TEST (ProcessorLatency, LookaheadAddsItsDelay)
{
    for (const double rate : {44100.0, 48000.0})
    {
        ProcessorRig plain (rate);
        plain.prepare();

        ProcessorRig lookahead (rate);
        lookahead.markState ("v13lim");
        lookahead.prepare();

        EXPECT_EQ (lookahead.latency() - plain.latency(), rate == 48000.0 ? 110 : 102) << rate;
    }
}

struct AutoCase
{
    double rate;
    int expectedIndex;
};

class ProcessorAutoOversampling : public ::testing::TestWithParam<AutoCase>
{
};

TEST_P (ProcessorAutoOversampling, NoneFromEightyEightKilohertz)
{
    ProcessorRig rig (GetParam().rate);
    rig.setParameter ("oversample", 4.0f);
    rig.prepare();
    EXPECT_EQ (rig.processor.getOversamplingIndex(), GetParam().expectedIndex);
    EXPECT_EQ (rig.processor.activeOversamplingIndex.load(), GetParam().expectedIndex);
}

INSTANTIATE_TEST_SUITE_P (Rates, ProcessorAutoOversampling,
                          ::testing::Values (AutoCase{44100.0, 1}, AutoCase{48000.0, 1}, AutoCase{88200.0, 0},
                                             AutoCase{96000.0, 0}, AutoCase{192000.0, 0}));

TEST (ProcessorAutoOversampling, UnknownRateMeansTwoTimes)
{
    ProcessorRig rig;
    rig.setParameter ("oversample", 4.0f);
    EXPECT_EQ (rig.processor.getOversamplingIndex(), 1);
}

// A latency that changes with a new configuration crossfades the dry tap instead of jumping: no
// sample-to-sample step larger than the signal's own.
TEST (ProcessorLatency, LatencyChangeCrossfadesTheDryTap)
{
    ProcessorRig rig;
    rig.coresOff();
    rig.prepare();
    const int before = rig.latency();

    auto input = sineBuffer (2, 48000, 200.0, rig.rate, 0.5f);
    auto output = input;
    juce::AudioBuffer<float> head (output.getArrayOfWritePointers(), 2, 0, 12000);
    rig.render (head);

    // A DISTORT on the MASTER of the side the eye is not on: it adds latency but is not heard.
    rig.addDistort (1, 12.0f, 30);
    rig.sync();
    ASSERT_NE (rig.latency(), before);

    juce::AudioBuffer<float> tail (output.getArrayOfWritePointers(), 2, 12000, 36000);
    rig.render (tail);

    const float ownStep = (float) (2.0 * pi * 200.0 / rig.rate * 0.5);
    float largest = 0.0f;

    for (int i = 12001; i < output.getNumSamples(); ++i)
        largest = std::max (largest, std::abs (output.getSample (0, i) - output.getSample (0, i - 1)));

    EXPECT_LE (largest, ownStep * 1.05f);

    const int after = rig.latency();
    for (int i = 40000; i < 48000; ++i)
        ASSERT_EQ (output.getSample (0, i), input.getSample (0, i - after));
}
} // namespace
