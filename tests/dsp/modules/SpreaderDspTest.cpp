#include "dsp/modules/SpreaderDsp.h"
#include "DynamicsTestTools.h"
#include "engine/model/ModuleTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <utility>

namespace
{
namespace ModuleType = kolvaray::ModuleType;
using kolvaray::ProcessContext;
using kolvaray::SlotRecord;
using kolvaray::SpreaderDsp;
using P = SpreaderDsp::Param;

constexpr double rate = 48000.0;
constexpr int blockSize = 256;

SlotRecord spreadSlot (std::initializer_list<std::pair<int, float>> changes)
{
    return dyntest::slotOf (ModuleType::spreader, changes);
}

// A centred (mono) stereo signal: left and right equal.
juce::AudioBuffer<float> centred (juce::AudioBuffer<float> mono)
{
    juce::AudioBuffer<float> b (2, mono.getNumSamples());
    b.copyFrom (0, 0, mono, 0, 0, mono.getNumSamples());
    b.copyFrom (1, 0, mono, 0, 0, mono.getNumSamples());
    return b;
}

// RMS of (L - R) / 2 over [start, end).
double sideRms (const juce::AudioBuffer<float>& b, int start, int end)
{
    double sum = 0.0;
    for (int i = start; i < end; ++i)
    {
        const double s = 0.5 * (b.getSample (0, i) - b.getSample (1, i));
        sum += s * s;
    }
    return std::sqrt (sum / (end - start));
}

void renderThrough (SpreaderDsp& module, juce::AudioBuffer<float>& signal, const SlotRecord& slot, bool midSide = false)
{
    dyntest::render (module, signal, slot, blockSize, midSide);
}

struct WidthCase
{
    float width;
    float mix;
};

class SpreaderWidth : public ::testing::TestWithParam<WidthCase>
{
};

// On a centred noise the added side grows in proportion to width times mix, and the mid stays put.
TEST_P (SpreaderWidth, SideGrowsWithWidthAndMix)
{
    const auto c = GetParam();
    SpreaderDsp full, module;
    full.prepare (rate, blockSize);
    module.prepare (rate, blockSize);

    const auto input = centred (dyntest::lcgNoiseFloatBuffer (1, 48000, 21u, 0.5f));
    auto reference = input;
    auto signal = input;
    renderThrough (full, reference, spreadSlot ({}));
    renderThrough (module, signal, spreadSlot ({{P::widthParam, c.width}, {P::mixParam, c.mix}}));

    const double fullSide = sideRms (reference, 4800, 48000);
    ASSERT_GT (fullSide, 0.05);
    EXPECT_NEAR (sideRms (signal, 4800, 48000) / fullSide,
                 std::clamp (c.width, 0.0f, 1.0f) * std::clamp (c.mix, 0.0f, 1.0f), 1.0e-3);

    for (int i = 0; i < signal.getNumSamples(); ++i)
        ASSERT_NEAR (signal.getSample (0, i) + signal.getSample (1, i), input.getSample (0, i) + input.getSample (1, i),
                     1.0e-5f);
}

INSTANTIATE_TEST_SUITE_P (Amounts, SpreaderWidth,
                          ::testing::Values (WidthCase{0.25f, 1.0f}, WidthCase{0.5f, 1.0f}, WidthCase{1.0f, 0.5f},
                                             WidthCase{0.5f, 0.5f}, WidthCase{2.0f, 1.0f}, WidthCase{1.0f, -1.0f}));

// Width 0 or Mix 0, held, adds nothing: the block passes bit for bit, in both forms.
TEST (SpreaderWidth, NoAmountPassesExactly)
{
    for (const auto& slot : {spreadSlot ({{P::widthParam, 0.0f}}), spreadSlot ({{P::mixParam, 0.0f}})})
        for (const bool midSide : {false, true})
        {
            SpreaderDsp module;
            module.prepare (rate, blockSize);
            auto signal = dyntest::lcgNoiseFloatBuffer (2, 4096, 3u, 0.5f);
            const juce::AudioBuffer<float> input (signal);
            renderThrough (module, signal, slot, midSide);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < signal.getNumSamples(); ++i)
                    ASSERT_EQ (signal.getSample (ch, i), input.getSample (ch, i));
        }
}

struct CornerCase
{
    double tone;
    float lowMono;
    double expectedDb; // side level relative to the full-width side of a tone far above the corner
    double toleranceDb;
};

class SpreaderLowMono : public ::testing::TestWithParam<CornerCase>
{
};

// Below LOW MONO nothing reaches the side; well above it the whole high-passed mid does.
TEST_P (SpreaderLowMono, LowsStayMono)
{
    const auto c = GetParam();
    SpreaderDsp module;
    module.prepare (rate, blockSize);
    auto signal = centred (dyntest::sineBuffer (1, 96000, c.tone, rate, 0.5f));
    renderThrough (module, signal, spreadSlot ({{P::lowMonoParam, c.lowMono}, {P::delayParam, 10.0f}}));

    juce::AudioBuffer<float> side (1, 48000);
    for (int i = 0; i < 48000; ++i)
        side.setSample (0, i, 0.5f * (signal.getSample (0, 48000 + i) - signal.getSample (1, 48000 + i)));
    const double level = dyntest::toneLevel (side, 0, 0, 48000, c.tone, rate);
    EXPECT_NEAR (dyntest::toDb (level / 0.5), c.expectedDb, c.toleranceDb);
}

INSTANTIATE_TEST_SUITE_P (Corners, SpreaderLowMono,
                          ::testing::Values (CornerCase{3000.0, 150.0f, 0.0, 0.1},
                                             CornerCase{150.0, 150.0f, -6.02, 0.2}, // the crossover's -6 dB point
                                             CornerCase{300.0, 300.0f, -6.02, 0.2},
                                             CornerCase{40.0, 300.0f, -70.0, 6.0},
                                             CornerCase{40.0, 1000.0f, -70.0, 6.0}, // held at 300 Hz
                                             CornerCase{20.0, 5.0f, -6.02, 0.2}));  // held at 20 Hz

// INVERT flips the added side and nothing else.
TEST (SpreaderInvert, FlipsTheAddedSide)
{
    for (const bool midSide : {false, true})
    {
        SpreaderDsp plain, inverted;
        plain.prepare (rate, blockSize);
        inverted.prepare (rate, blockSize);
        const auto input = dyntest::lcgNoiseFloatBuffer (2, 8192, 17u, 0.5f);
        auto a = input;
        auto b = input;
        renderThrough (plain, a, spreadSlot ({{P::widthParam, 0.7f}}), midSide);
        renderThrough (inverted, b, spreadSlot ({{P::widthParam, 0.7f}, {P::invertParam, 1.0f}}), midSide);

        double added = 0.0;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < input.getNumSamples(); ++i)
            {
                const float x = input.getSample (ch, i);
                ASSERT_NEAR (b.getSample (ch, i) - x, -(a.getSample (ch, i) - x), 1.0e-6f);
                added += std::abs (a.getSample (ch, i) - x);
            }
        EXPECT_GT (added, 100.0);
    }
}

// In mid/side form only the side channel changes, by the high-passed mid delayed by the Haas time.
TEST (SpreaderMidSide, OnlyTheSideChanges)
{
    SpreaderDsp module;
    module.prepare (rate, blockSize);
    auto signal = dyntest::lcgNoiseFloatBuffer (2, 8192, 29u, 0.5f);
    signal.clear (1, 0, signal.getNumSamples());
    const juce::AudioBuffer<float> input (signal);
    renderThrough (module, signal, spreadSlot ({{P::delayParam, 5.0f}}), true);

    for (int i = 0; i < signal.getNumSamples(); ++i)
        ASSERT_EQ (signal.getSample (0, i), input.getSample (0, i));

    // The side is a delayed copy of the mid: its correlation peaks at 240 samples.
    int best = -1;
    double bestValue = 0.0;
    for (int lag = 0; lag < 600; ++lag)
    {
        double sum = 0.0;
        for (int i = 600; i < signal.getNumSamples(); ++i)
            sum += (double) signal.getSample (1, i) * input.getSample (0, i - lag);
        if (std::abs (sum) > bestValue)
        {
            bestValue = std::abs (sum);
            best = lag;
        }
    }
    EXPECT_EQ (best, 240);
}

// A one-channel block passes untouched.
TEST (SpreaderMono, OneChannelPasses)
{
    SpreaderDsp module;
    module.prepare (rate, blockSize);
    auto signal = dyntest::lcgNoiseFloatBuffer (1, 4096, 31u, 0.5f);
    const juce::AudioBuffer<float> input (signal);
    renderThrough (module, signal, spreadSlot ({}));
    for (int i = 0; i < signal.getNumSamples(); ++i)
        ASSERT_EQ (signal.getSample (0, i), input.getSample (0, i));
}

// Width and delay moves glide: no click larger than the steady signal's own steps.
TEST (SpreaderChanges, WidthAndDelayStepsDoNotClick)
{
    SpreaderDsp module;
    module.prepare (rate, blockSize);
    auto signal = centred (dyntest::sineBuffer (1, 48000, 1000.0, rate, 0.5f));
    juce::AudioBuffer<float> first (signal.getArrayOfWritePointers(), 2, 0, 24000);
    juce::AudioBuffer<float> second (signal.getArrayOfWritePointers(), 2, 24000, 24000);
    renderThrough (module, first, spreadSlot ({{P::widthParam, 0.2f}, {P::delayParam, 2.0f}}));
    renderThrough (module, second,
                   spreadSlot ({{P::widthParam, 1.0f}, {P::delayParam, 25.0f}, {P::lowMonoParam, 300.0f}}));

    // The steady steps of a 1 kHz tone of peak (1 + width) * 0.5.
    const float steady = (float) (2.0 * dyntest::pi * 1000.0 / rate) * 1.0f;
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_LT (dyntest::largestJump (signal, ch), 1.5f * steady) << ch;
}

// The card's tap is the module's, and the module never writes its level.
TEST (SpreaderTap, OwnsATapButLeavesItsLevel)
{
    SpreaderDsp module;
    module.prepare (rate, blockSize);
    ASSERT_EQ (module.getTap(), &module.tap);
    module.tap.readers.store (1);
    ProcessContext ctx;
    ctx.midSide = true;
    for (int b = 0; b < 4; ++b)
    {
        auto block = dyntest::lcgNoiseFloatBuffer (2, blockSize, 40u + (unsigned) b, 0.5f);
        const auto slot = spreadSlot ({});
        kolvaray::processSlot (module, block, slot, ctx);
        EXPECT_TRUE (module.tap.active);
        EXPECT_EQ (module.tap.blockLevel, 0.0f);
        EXPECT_EQ (module.getMeter(), 0.0f);
    }
}

} // namespace
