/*
 * Renders synthetic signals through the compressor module and checks the output against gain laws
 * worked out by hand. A typical case builds a slot from the type's defaults plus a few changed
 * parameters, prepares a fresh module, keeps a copy of the input because rendering overwrites the
 * buffer, and compares the two. The meter is read from the same instance after the render, so it
 * reflects the end of the signal. Other cases run the module inside a chain, read its tap, or feed
 * it blocks longer than it was prepared for.
 */
#include "DynamicsTestTools.h"

#include "dsp/modules/CompDsp.h"
#include "engine/runtime/ChainProcessor.h"
#include "engine/runtime/ModuleFactory.h"

#include "../../engine/runtime/ChainTestTools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace kolvaray;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;

using enum CompDsp::Param;

using Changes = std::vector<std::pair<int, float>>;

// Changes are applied in order over the defaults, so a repeated index keeps its last value and an
// empty list leaves the defaults as they are.
SlotRecord compSlot (const Changes& changes = {})
{
    auto slot = dyntest::slotOf (ModuleType::comp);
    for (const auto& [index, value] : changes)
        slot.params[index] = value;
    return slot;
}

// A sine whose RMS level, identical in both channels, is levelDb.
juce::AudioBuffer<float> steadySine (double levelDb, double seconds)
{
    // A sine's RMS is its peak divided by the square root of 2, hence the factor: -8 dB gives
    // 0.398 x 1.414, a peak of about 0.563.
    const float amplitude = (float) (std::sqrt (2.0) * std::pow (10.0, levelDb / 20.0));
    return dyntest::sineBuffer (2, (int) (seconds * rate), 2000.0, rate, amplitude);
}

struct LawCase
{
    // In GLUE the ratio picks one of three fixed steps, and the cases probe the edges: 6.99 still
    // gives 4:1 (7.5 dB), 7.0 gives 10:1 (9 dB) and 2.9 gives 2:1 (5 dB). The threshold of -80 dB
    // has to act as -60, since 20 dB over at 2:1 is the expected 10 dB.
    Changes changes;
    double levelDb;
    // Positive dB of gain taken away. Past the knee it is (level - threshold) x (1 - 1 / ratio),
    // so -8 dB against -18 dB at 4:1 gives 10 x 0.75 = 7.5. Exactly at the threshold it is knee /
    // 8 x (1 - 1 / ratio): 10 / 8 x 0.75 = 0.9375, or 0.1875 with DRUM's 2 dB knee.
    double reductionDb;
};

class CompDspLaw : public ::testing::TestWithParam<LawCase>
{
};

TEST_P (CompDspLaw, SteadyLevelSettlesOnTheVoicingAndTheMeterShowsIt)
{
    const auto& c = GetParam();
    CompDsp comp;
    comp.prepare (rate, blockSize);

    auto signal = steadySine (c.levelDb, 2.0);
    const juce::AudioBuffer<float> input (signal);
    dyntest::render (comp, signal, compSlot (c.changes), blockSize);

    // Only the last quarter second counts, after 1.75 s of settling. Its 12000 samples are 500
    // whole cycles of the 2 kHz sine, so no part cycle skews the RMS.
    const int total = signal.getNumSamples(), window = (int) (0.25 * rate);
    const double measured =
        dyntest::toDb (dyntest::rms (input, 0, total - window) / dyntest::rms (signal, 0, total - window));
    // The tolerance grows with the reduction: 0.175 dB at 7.5 dB, 0.37 dB at 27 dB. The meter gets
    // a wider one.
    EXPECT_NEAR (measured, c.reductionDb, 0.1 + 0.01 * c.reductionDb);
    EXPECT_NEAR (comp.getMeter(), c.reductionDb, 0.15 + 0.02 * c.reductionDb);
}

// Defaults are GLUE at -18 dB with RATIO 4: 4:1 with a 10 dB knee. DRUM keeps a 2 dB knee; VOCAL is 3:1 with 16 dB.
INSTANTIATE_TEST_SUITE_P (
    Voicings, CompDspLaw,
    ::testing::Values (LawCase{{}, -8.0, 7.5}, LawCase{{}, -18.0, 0.9375}, LawCase{{}, -30.0, 0.0},
                       LawCase{{{ratioParam, 6.99f}}, -8.0, 7.5}, LawCase{{{ratioParam, 7.0f}}, -8.0, 9.0},
                       LawCase{{{ratioParam, 2.9f}}, -8.0, 5.0},
                       LawCase{{{modeParam, 0.0f}, {ratioParam, 4.0f}}, -8.0, 7.5},
                       LawCase{{{modeParam, 0.0f}, {ratioParam, 4.0f}}, -18.0, 0.1875},
                       LawCase{{{modeParam, 0.0f}, {ratioParam, 10.0f}, {thresholdParam, -40.0f}}, -10.0, 27.0},
                       LawCase{{{modeParam, 2.0f}, {thresholdParam, -30.0f}}, -10.0, 13.3333},
                       LawCase{{{thresholdParam, -80.0f}, {modeParam, 0.0f}, {ratioParam, 2.0f}}, -40.0, 10.0}));

struct TimingCase
{
    float attackMs, releaseMs;
};

class CompDspTiming : public ::testing::TestWithParam<TimingCase>
{
};

// A level step measured sample by sample on a constant: the reduction reaches 63 % of its step after about the
// attack time and falls to 37 % after about the release time; the 5 ms detector window adds a few ms.
TEST_P (CompDspTiming, LevelStepFollowsAttackAndRelease)
{
    const auto c = GetParam();
    CompDsp comp;
    comp.prepare (rate, blockSize);
    // The loud part lies 20 dB over the threshold, far past DRUM's 2 dB knee, so the reduction
    // settles at 20 x (1 - 1 / 20) = 19 dB.
    const auto slot = compSlot ({{modeParam, 0.0f},
                                 {thresholdParam, -30.0f},
                                 {ratioParam, 20.0f},
                                 {attackParam, c.attackMs},
                                 {releaseParam, c.releaseMs}});

    // The quiet tail has to outlast the longest release case, 1000 ms, because the search for the
    // 37 % point walks through it until the reduction has fallen far enough.
    const int quiet = (int) (0.5 * rate), loud = (int) (1.5 * rate), after = (int) (2.0 * rate);
    // A constant's RMS equals its value, so the detector reads these levels directly, and the low
    // one draws no reduction at -30 dB threshold. Neither is zero, which keeps output over input
    // defined at each sample.
    const float low = 0.00316f, high = 0.316f; // -50 and -10 dB
    juce::AudioBuffer<float> signal (2, quiet + loud + after);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < signal.getNumSamples(); ++i)
            signal.setSample (ch, i, i >= quiet && i < quiet + loud ? high : low);
    const juce::AudioBuffer<float> input (signal);
    dyntest::render (comp, signal, slot, blockSize);

    const auto reduction = [&] (int i) { return -dyntest::toDb (signal.getSample (0, i) / input.getSample (0, i)); };
    const double held = reduction (quiet + loud - 1);
    EXPECT_NEAR (held, 20.0 * 0.95, 0.05);

    int attackSamples = 0;
    // The mark is 63.2 % of the held 19 dB, about 12.0 dB. Counting starts at the first loud
    // sample, so the detector's own delay is part of the result and the upper bound leaves 5 ms
    // for it.
    while (reduction (quiet + attackSamples) < (1.0 - std::exp (-1.0)) * held)
        ++attackSamples;
    const double attackMs = 1000.0 * attackSamples / rate;
    EXPECT_GE (attackMs, c.attackMs) << "attack";
    EXPECT_LE (attackMs, c.attackMs + 5.0) << "attack";

    int releaseSamples = 0;
    // Here the mark is 36.8 % of 19 dB, about 7.0 dB, counted from the first quiet sample.
    while (reduction (quiet + loud + releaseSamples) > std::exp (-1.0) * held)
        ++releaseSamples;
    const double releaseMs = 1000.0 * releaseSamples / rate;
    EXPECT_GE (releaseMs, c.releaseMs) << "release";
    EXPECT_LE (releaseMs, c.releaseMs + 25.0) << "release";
}

INSTANTIATE_TEST_SUITE_P (Times, CompDspTiming,
                          ::testing::Values (TimingCase{1.0f, 30.0f}, TimingCase{10.0f, 150.0f},
                                             TimingCase{50.0f, 400.0f}, TimingCase{100.0f, 1000.0f}));

TEST (CompDspVocal, IgnoresAttackReleaseAndRatio)
{
    juce::AudioBuffer<float> a = dyntest::lcgNoiseFloatBuffer (2, (int) rate, 5u, 0.8f);
    // Bursts of 4000 loud samples followed by 8000 at 0.05 (-26 dB) make the gain attack and
    // release four times in the second. A steady signal would hide a difference in timing.
    for (int i = 0; i < a.getNumSamples(); ++i)
        for (int ch = 0; ch < 2; ++ch)
            a.setSample (ch, i, a.getSample (ch, i) * (i % 12000 < 4000 ? 1.0f : 0.05f));
    juce::AudioBuffer<float> b (a);

    CompDsp first, second;
    first.prepare (rate, blockSize);
    second.prepare (rate, blockSize);
    dyntest::render (first, a, compSlot ({{modeParam, 2.0f}, {thresholdParam, -30.0f}}), blockSize);
    dyntest::render (second, b,
                     compSlot ({{modeParam, 2.0f},
                                {thresholdParam, -30.0f},
                                {attackParam, 90.0f},
                                {releaseParam, 20.0f},
                                {ratioParam, 18.0f}}),
                     blockSize);

    // The comparison is exact: the three changed parameters may not alter even the last bit.
    // ASSERT stops at the first mismatch, so a failure prints one sample and not thousands.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i)) << ch << " " << i;
    // Guards against an empty pass, since two modules that did not compress at all would match
    // too.
    EXPECT_GT (first.getMeter(), 0.0f);
}

TEST (CompDspMix, MixZeroLeavesTheBlockUntouchedWhileTheMeterFollows)
{
    CompDsp comp;
    comp.prepare (rate, blockSize);
    auto signal = steadySine (-8.0, 1.0);
    const juce::AudioBuffer<float> input (signal);
    dyntest::render (comp, signal, compSlot ({{mixParam, 0.0f}}), blockSize);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < signal.getNumSamples(); ++i)
            ASSERT_EQ (signal.getSample (ch, i), input.getSample (ch, i));
    // The meter reports the reduction computed for the wet path, whatever the mix: the same 7.5 dB
    // as the default law case at -8 dB.
    EXPECT_NEAR (comp.getMeter(), 7.5f, 0.3f);
}

TEST (CompDspMix, HalfMixIsHalfwayInAmplitude)
{
    CompDsp comp;
    comp.prepare (rate, blockSize);
    auto signal = steadySine (-8.0, 2.0);
    const juce::AudioBuffer<float> input (signal);
    dyntest::render (comp, signal, compSlot ({{mixParam, 0.5f}}), blockSize);

    const int total = signal.getNumSamples(), window = (int) (0.25 * rate);
    const double gain = dyntest::rms (signal, 0, total - window) / dyntest::rms (input, 0, total - window);
    // The wet half has a gain of 10^(-7.5 / 20) = 0.422, so the sum is 0.5 + 0.211 = 0.711, about
    // -3 dB. Halving the reduction in dB would give -3.75 dB, or 0.649, and fail.
    EXPECT_NEAR (gain, 0.5 + 0.5 * std::pow (10.0, -7.5 / 20.0), 0.01);
}

TEST (CompDspMakeup, MakeupLiftsAndStaysWithinItsRange)
{
    for (const auto& [makeup, expectedDb] : {std::pair{6.0f, 6.0}, std::pair{24.0f, 24.0}, std::pair{1000.0f, 24.0}})
    {
        CompDsp comp;
        comp.prepare (rate, blockSize);
        // -50 dB is far below the default threshold and its knee, so makeup is the only gain at
        // work. Even with 24 dB added the peak stays near -23 dB, well away from the output clip.
        auto signal = steadySine (-50.0, 0.5);
        const juce::AudioBuffer<float> input (signal);
        dyntest::render (comp, signal, compSlot ({{makeupParam, makeup}}), blockSize);

        ASSERT_TRUE (dyntest::allFinite (signal));
        const int total = signal.getNumSamples(), window = (int) (0.1 * rate);
        EXPECT_NEAR (dyntest::toDb (dyntest::rms (signal, 0, total - window) / dyntest::rms (input, 0, total - window)),
                     expectedDb, 0.05)
            << makeup;
    }
}

// With no CLIP handed over the output clip sits at +24 dB; a handed-over CLIP's ceiling and knee take its place,
// and the meter counts the clip's reduction too.
TEST (CompDspFusedClip, HandedOverClipLimitsTheOutputAndAddsToTheMeter)
{
    const auto slot = compSlot ({{modeParam, 0.0f}, {ratioParam, 1.0f}}); // no compression at all
    const float ceiling = std::pow (10.0f, -0.3f / 20.0f);

    CompDsp open;
    open.prepare (rate, blockSize);
    // A peak of 4.0 is +12 dB, above full scale but below the +24 dB clip (15.85), so the open
    // module must return it bit for bit.
    auto loud = dyntest::sineBuffer (2, (int) (0.5 * rate), 300.0, rate, 4.0f);
    const juce::AudioBuffer<float> input (loud);
    dyntest::render (open, loud, slot, blockSize);
    for (int i = 0; i < loud.getNumSamples(); ++i)
        ASSERT_EQ (loud.getSample (0, i), input.getSample (0, i));
    EXPECT_EQ (open.getMeter(), 0.0f);

    CompDsp fused;
    fused.prepare (rate, blockSize);
    fused.fusedClip = {true, -0.3f, 0.35f};
    auto clipped = dyntest::sineBuffer (2, (int) (0.5 * rate), 300.0, rate, 4.0f);
    dyntest::render (fused, clipped, slot, blockSize);
    EXPECT_LE (dyntest::peak (clipped, 0), ceiling);
    // The lower bound shows that the sine is driven right up to the ceiling, which a plain gain
    // cut could miss.
    EXPECT_GT (dyntest::peak (clipped, 0), 0.98f * ceiling);
    EXPECT_GT (fused.getMeter(), 11.0f); // 4.0 against just under 0.966

    // Samples under the knee start, 0.65 x the ceiling, pass untouched.
    CompDsp soft;
    soft.prepare (rate, blockSize);
    // With a knee of 0.35 the bend starts at 0.65 x 0.966 = 0.628, just above this sine's peak of
    // 0.6.
    soft.fusedClip = {true, -0.3f, 0.35f};
    auto quiet = dyntest::sineBuffer (2, (int) (0.5 * rate), 300.0, rate, 0.6f);
    const juce::AudioBuffer<float> quietInput (quiet);
    dyntest::render (soft, quiet, slot, blockSize);
    for (int i = 0; i < quiet.getNumSamples(); ++i)
        ASSERT_EQ (quiet.getSample (0, i), quietInput.getSample (0, i));
}

// Through a chain: a COMP followed by a CLIP at unity INPUT and full MIX takes the CLIP over.
TEST (CompDspFusedClip, ChainHandsTheFollowingClipToTheComp)
{
    using namespace kolvaray::chaintest;

    // Both runs differ only in the CLIP's INPUT, 0 dB against 3 dB, which decides whether the COMP
    // may take it over.
    for (const bool unity : {true, false})
    {
        ChainProcessor chain (20);
        chain.prepare (rate, blockSize);

        auto comp = slotOf (ModuleType::comp, 1);
        comp.params[modeParam] = 0.0f;
        comp.params[ratioParam] = 1.0f;
        auto clip = slotOf (ModuleType::clip, 1);
        const auto& clipInfo = getModuleTypeInfo (ModuleType::clip);
        for (int p = 0; p < clipInfo.paramCount; ++p)
        {
            // Parameters are found by name, so the test does not depend on their order in the
            // CLIP's table.
            const juce::String name (clipInfo.params[p].name);
            if (name == "Ceil")
                clip.params[p] = -6.0f;
            if (name == "Input")
                clip.params[p] = unity ? 0.0f : 3.0f;
        }
        const auto record = channelOf ({comp, clip});
        syncChain (chain, record);

        Stereo input{testsig::sineFloatScaled ((int) rate, 200.0, rate, 1.5f),
                     testsig::sineFloatScaled ((int) rate, 200.0, rate, 1.5f)};
        ProcessContext ctx;
        const auto out = renderChain (chain, input, blockSize, ctx, record);

        if (unity)
        {
            float largest = 0.0f;
            for (float v : out.left)
                largest = std::max (largest, std::abs (v));
            // -6 dB is 0.50119, rounded up here. Bringing a peak of 1.5 down to it takes about 9.5
            // dB, which the COMP's meter must show as its own.
            EXPECT_LE (largest, 0.5012f);
            EXPECT_GT (chain.compMeter.load(), 9.0f);
        }
        else
        {
            // At 1:1 the COMP reduces nothing itself, so a meter of exactly zero shows that the
            // CLIP was not handed over.
            EXPECT_EQ (chain.compMeter.load(), 0.0f);
        }
    }
}

TEST (CompDspTap, ReaderSeesTheMeterAsGainReductionOncePerFrame)
{
    CompDsp comp;
    comp.prepare (rate, 480);
    // The reader is attached before the render so that frames are counted from the first sample.
    comp.tap.attachReader();

    auto signal = steadySine (-8.0, 1.0);
    const float inputPeak = dyntest::peak (signal, 0);
    dyntest::render (comp, signal, compSlot(), 480);

    // 48000 samples in 250 frames are 192 samples a frame. The block of 480 is no multiple of
    // that, so frames also have to run across block borders.
    EXPECT_EQ (comp.tap.framesWritten(), 250u);
    // The frame count runs on while the lanes are indexed through the mask, so the newest frame is
    // at count - 1, masked.
    const auto last = (comp.tap.framesWritten() - 1) & DynTap::laneMask;
    EXPECT_NEAR (comp.tap.lanes[DynTap::gainReductionLane][last], comp.getMeter(), 0.2f);
    // This lane holds a linear peak, not dB. A frame of 192 samples spans 8 cycles of the 2 kHz
    // sine, so its peak matches that of the whole signal.
    EXPECT_NEAR (comp.tap.lanes[DynTap::inputPeakLane][last], inputPeak, 1e-3f);
    comp.tap.detachReader();
}

TEST (CompDspBlocks, LongBlocksMatchPreparedBlocks)
{
    const auto slot = compSlot ({{modeParam, 0.0f}, {thresholdParam, -30.0f}, {mixParam, 0.0f}});
    auto big = dyntest::lcgNoiseFloatBuffer (2, 4096, 4u, 0.7f);
    juce::AudioBuffer<float> small (big);

    CompDsp a, b;
    // Both are prepared for 64 samples, yet the first then gets all 4096 in a single block and the
    // second gets 64 blocks of 64.
    a.prepare (rate, 64);
    b.prepare (rate, 64);
    dyntest::render (a, big, slot, 4096);
    dyntest::render (b, small, slot, 64);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < big.getNumSamples(); ++i)
            ASSERT_EQ (big.getSample (ch, i), small.getSample (ch, i));
}
} // namespace
