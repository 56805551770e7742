#include "dsp/modules/GateDsp.h"
#include "DynamicsTestTools.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <functional>

using namespace kolvaray;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;

// A signal of constant magnitude whose level in dB follows levelAt: the gate's detector sees the
// level itself, and the gain is output over input at every sample.
juce::AudioBuffer<float> levelSignal (int samples, const std::function<double (int)>& levelAt, int channels = 2)
{
    juce::AudioBuffer<float> b (channels, samples);
    for (int i = 0; i < samples; ++i)
        for (int ch = 0; ch < channels; ++ch)
            b.setSample (ch, i, (i % 2 == 0 ? 1.0f : -1.0f) * testsig::dbToFloatGain (levelAt (i)));
    return b;
}

struct GateRun
{
    std::vector<double> gainDb;
    float meter = 0.0f;
};

GateRun runGate (GateDsp& gate, const SlotRecord& slot, juce::AudioBuffer<float> signal, int channel = 0)
{
    const juce::AudioBuffer<float> input (signal);
    dyntest::render (gate, signal, slot, blockSize);
    GateRun run;
    for (int i = 0; i < signal.getNumSamples(); ++i)
        run.gainDb.push_back (dyntest::toDb (signal.getSample (channel, i) / input.getSample (channel, i)));
    run.meter = gate.getMeter();
    return run;
}

SlotRecord gateSlot (float hold, float attack, float release, float threshold = -50.0f, float range = 40.0f)
{
    return dyntest::slotOf (ModuleType::gate, {{GateDsp::thresholdParam, threshold},
                                               {GateDsp::rangeParam, range},
                                               {GateDsp::attackParam, attack},
                                               {GateDsp::holdParam, hold},
                                               {GateDsp::releaseParam, release}});
}

int firstBelow (const std::vector<double>& gainDb, double dB, int from = 0)
{
    for (int i = from; i < (int) gainDb.size(); ++i)
        if (gainDb[(size_t) i] < dB)
            return i;
    return -1;
}

// -20 dB for 0.25 s, then -70 dB (far below the close threshold) for 0.75 s, then -20 dB again.
constexpr int dropAt = 12000;
constexpr int returnAt = 48000;
double burstLevel (int i)
{
    return (i < dropAt || i >= returnAt) ? -20.0 : -70.0;
}

struct TimingCase
{
    float holdMs, attackMs, releaseMs, rangeDb;
};

class GateTiming : public testing::TestWithParam<TimingCase>
{
};

// On a gated burst: the gate holds for HOLD after the detector falls below the close threshold, closes by
// the range in RELEASE linearly in dB, stops at the floor, and reopens by the range in ATTACK.
TEST_P (GateTiming, HoldReleaseAndAttackOnAGatedBurst)
{
    const auto c = GetParam();
    const int samples = 60000;
    const auto signal = levelSignal (samples, burstLevel);

    GateDsp gate;
    gate.prepare (rate, blockSize);
    const auto run = runGate (gate, gateSlot (c.holdMs, c.attackMs, c.releaseMs, -50.0f, c.rangeDb), signal);

    GateDsp noHold;
    noHold.prepare (rate, blockSize);
    const auto reference = runGate (noHold, gateSlot (0.0f, c.attackMs, c.releaseMs, -50.0f, c.rangeDb), signal);

    // Open through the burst and the detector's fall.
    for (int i = 0; i < dropAt + 1000; ++i)
        ASSERT_EQ (run.gainDb[(size_t) i], 0.0) << i;

    const int closeStart = firstBelow (run.gainDb, -0.001);
    const int closeStartNoHold = firstBelow (reference.gainDb, -0.001);
    ASSERT_GT (closeStartNoHold, dropAt);
    EXPECT_NEAR (closeStart - closeStartNoHold, c.holdMs * 0.001 * rate, 1.0);

    // Linear in dB down to the floor within the release time.
    const double releaseSamples = c.releaseMs * 0.001 * rate;
    const double slope = c.rangeDb / releaseSamples;
    for (double share : {0.25, 0.5, 0.75})
    {
        const int i = closeStart + (int) (share * releaseSamples);
        EXPECT_NEAR (run.gainDb[(size_t) i], -slope * (i - closeStart + 1), 0.05) << share;
    }
    const int atFloor = closeStart + (int) std::ceil (releaseSamples) + 1;
    ASSERT_LT (atFloor, returnAt);
    for (int i = atFloor; i < returnAt; ++i)
        ASSERT_NEAR (run.gainDb[(size_t) i], -c.rangeDb, 0.01) << i;

    // Reopening: the level is above the open threshold at once, the gain rises by the range in ATTACK.
    const double attackSamples = std::max (c.attackMs * 0.001 * rate, 1.0);
    const int open = returnAt + (int) std::ceil (attackSamples);
    EXPECT_NEAR (run.gainDb[(size_t) (returnAt + (int) (attackSamples / 2))], -c.rangeDb / 2.0,
                 c.rangeDb / attackSamples + 0.05);
    EXPECT_LT (run.gainDb[(size_t) (open - 2)], 0.0);
    for (int i = open; i < samples; ++i)
        ASSERT_EQ (run.gainDb[(size_t) i], 0.0) << i;
}

INSTANTIATE_TEST_SUITE_P (Gate, GateTiming,
                          testing::Values (TimingCase{20.0f, 0.5f, 120.0f, 40.0f}, // defaults: 5760 samples
                                           TimingCase{0.0f, 10.0f, 50.0f, 40.0f},
                                           TimingCase{100.0f, 2.0f, 300.0f, 60.0f},
                                           TimingCase{5.0f, 0.1f, 5.0f, 12.0f}));

// Between the close and the open threshold nothing changes: an open gate stays open, a closed gate
// stays closed, and the hold does not run down.
TEST (GateHysteresis, ALevelBetweenTheThresholdsKeepsTheGatesState)
{
    struct Case
    {
        double before;   // dB level before the test level, -200 for none
        double level;    // dB level held for a second
        double expected; // gain in dB at the end
        bool throughout; // the expected gain holds over the whole second
    };
    const Case cases[] = {
        {-200.0, -52.0, 0.0, true},    // after a reset: open, and it stays open
        {-70.0, -52.0, -40.0, true},   // closed first: stays closed
        {-70.0, -49.0, 0.0, false},    // above the open threshold: opens
        {-200.0, -55.0, -40.0, false}, // below the close threshold: closes after the hold
        {-20.0, -53.5, 0.0, true},     // the detector falls from above into the band: never closes
    };

    for (const auto& c : cases)
    {
        GateDsp gate;
        gate.prepare (rate, blockSize);
        const auto slot = gateSlot (20.0f, 0.5f, 120.0f);
        const int lead = c.before > -199.0 ? 48000 : 0;
        const auto signal = levelSignal (lead + 48000, [&] (int i) { return i < lead ? c.before : c.level; });
        const auto run = runGate (gate, slot, signal);

        EXPECT_NEAR (run.gainDb.back(), c.expected, 0.01) << c.before << " then " << c.level;

        for (int i = lead; i < lead + 48000 && c.throughout; ++i)
            ASSERT_NEAR (run.gainDb[(size_t) i], c.expected, 0.01) << c.before << " then " << c.level << " at " << i;
        EXPECT_NEAR (run.meter, -c.expected, 0.01);
    }
}

// A threshold of -80 or a range of 0 turns the gate off: the signal passes bit for bit; a gate turned off
// while closed only opens again, at 1 dB per attack time, and then reads 0.
TEST (GateDisabled, PassesTheSignalAndOnlyFinishesOpening)
{
    for (auto slot : {gateSlot (20.0f, 0.5f, 120.0f, -80.0f, 40.0f), gateSlot (20.0f, 0.5f, 120.0f, -50.0f, 0.0f)})
    {
        GateDsp gate;
        gate.prepare (rate, blockSize);
        auto signal = dyntest::lcgNoiseFloatBuffer (2, 9600, 4u, 0.001f); // -60 dB and below
        const juce::AudioBuffer<float> input (signal);
        dyntest::render (gate, signal, slot, blockSize);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < signal.getNumSamples(); ++i)
                ASSERT_EQ (signal.getSample (ch, i), input.getSample (ch, i));
        EXPECT_EQ (gate.getMeter(), 0.0f);
    }

    GateDsp gate;
    gate.prepare (rate, blockSize);
    runGate (gate, gateSlot (0.0f, 0.5f, 120.0f), levelSignal (24000, [] (int) { return -70.0; }));
    ASSERT_NEAR (gate.getMeter(), 40.0f, 0.01f);

    const auto run =
        runGate (gate, gateSlot (0.0f, 0.5f, 120.0f, -50.0f, 0.0f), levelSignal (2400, [] (int) { return -70.0; }));
    // 40 dB at 1 dB per 24 samples.
    EXPECT_NEAR (run.gainDb[479], -20.0, 0.1);
    EXPECT_LT (run.gainDb[955], 0.0);
    EXPECT_EQ (run.gainDb[961], 0.0);
    EXPECT_EQ (run.meter, 0.0f);
}

// A mono buffer is gated on its one channel.
TEST (GateChannels, AMonoBufferIsGatedOnItsChannel)
{
    GateDsp gate;
    gate.prepare (rate, blockSize);
    const auto run = runGate (gate, gateSlot (0.0f, 0.5f, 120.0f), levelSignal (30000, burstLevel, 1));
    EXPECT_EQ (run.gainDb[100], 0.0);
    EXPECT_NEAR (run.gainDb.back(), -40.0, 0.01);
}

// The gate's card draws input and output peaks; the third lane stays 0, the gate writes no values of its own.
TEST (GateTap, DrawsPeaksAndLeavesTheThirdLaneAtZero)
{
    GateDsp gate;
    gate.prepare (rate, blockSize);
    gate.tap.attachReader();
    runGate (gate, gateSlot (0.0f, 0.5f, 120.0f), levelSignal (36000, burstLevel));

    const auto frames = gate.tap.framesWritten();
    ASSERT_EQ (frames, 36000u / 192u);
    for (std::uint32_t f = 0; f < frames; ++f)
        ASSERT_EQ (gate.tap.lanes[ScopeTap::auxiliaryLane][f], 0.0f);
    EXPECT_NEAR (gate.tap.lanes[ScopeTap::inputPeakLane][10], 0.1f, 1.0e-4f);
    EXPECT_NEAR (gate.tap.lanes[ScopeTap::outputPeakLane][10], 0.1f, 1.0e-4f);
    EXPECT_NEAR (dyntest::toDb (gate.tap.lanes[ScopeTap::outputPeakLane][frames - 1]), -110.0,
                 0.1); // -70 dB less the 40 dB range
}

// The trim stage: a constant gain, or a ramp across the block after a change; a silent block stays silent.
TEST (GateTrim, RampsAcrossTheBlockAndLeavesSilentBlocksAlone)
{
    GateCore core;
    core.prepare (rate);
    GateParams params;
    params.threshold = -80.0f;

    juce::AudioBuffer<float> block (2, 100);
    auto fill = [&]
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 100; ++i)
                block.setSample (ch, i, 0.5f);
    };

    params.trim = 6.0f;
    fill();
    core.process (block, params);
    EXPECT_NEAR (block.getSample (0, 0), 0.5f * testsig::dbToFloatGain (6.0), 1.0e-6f);
    EXPECT_NEAR (block.getSample (1, 99), 0.5f * testsig::dbToFloatGain (6.0), 1.0e-6f);

    params.trim = -6.0f;
    fill();
    core.process (block, params);
    const float from = testsig::dbToFloatGain (6.0), to = testsig::dbToFloatGain (-6.0);
    for (int i = 0; i < 100; ++i)
        ASSERT_NEAR (block.getSample (0, i), 0.5f * (from + (float) i * (to - from) / 100.0f), 1.0e-6f);

    block.clear();
    params.trim = 12.0f;
    core.process (block, params);
    EXPECT_TRUE (block.hasBeenCleared());

    params.trim = -300.0f;
    fill();
    core.process (block, params);
    fill();
    core.process (block, params);
    EXPECT_EQ (dyntest::peak (block, 0), 0.0f);
}
} // namespace
