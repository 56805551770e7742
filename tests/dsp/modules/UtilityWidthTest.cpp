#include "DynamicsTestTools.h"
#include "dsp/base/MixHelpers.h"
#include "dsp/modules/UtilityDsp.h"
#include "dsp/modules/WidthDsp.h"

#include <gtest/gtest.h>

#include <memory>

using namespace kolvaray;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;

SlotRecord widthSlot (float width, float monoHz = 20.0f)
{
    return dyntest::slotOf (ModuleType::width, {{WidthDsp::widthParam, width}, {WidthDsp::monoParam, monoHz}});
}

SlotRecord utilitySlot (std::initializer_list<std::pair<int, float>> changes = {})
{
    return dyntest::slotOf (ModuleType::utility, changes);
}

std::unique_ptr<ComponentDsp> makeModule (int typeId)
{
    if (typeId == ModuleType::utility)
        return makeUtilityDsp();
    return std::make_unique<WidthDsp>();
}

void expectBitExact (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int i = 0; i < a.getNumSamples(); ++i)
            ASSERT_EQ (a.getSample (ch, i), b.getSample (ch, i)) << "channel " << ch << " sample " << i;
}

// At their defaults both modules skip every stage: the signal passes bit for bit, in either form.
TEST (UtilityWidthDefaults, PassTheSignalBitExact)
{
    for (int typeId : {(int) ModuleType::utility, (int) ModuleType::width})
        for (int channels : {1, 2})
            for (bool midSide : {false, true})
            {
                auto module = makeModule (typeId);
                module->prepare (rate, blockSize);
                auto signal = dyntest::lcgNoiseFloatBuffer (channels, 4096, 31u, 0.5f);
                const juce::AudioBuffer<float> input (signal);
                dyntest::render (*module, signal, dyntest::slotOf (typeId), blockSize, midSide);
                expectBitExact (signal, input);
            }
}

// The side is scaled by WIDTH: 0 is mono, 2 doubles it; under mid/side only S changes.
TEST (WidthScaling, ScalesTheSideOnly)
{
    for (float width : {0.0f, 0.5f, 1.5f, 2.0f})
        for (bool midSide : {false, true})
        {
            WidthDsp module;
            module.prepare (rate, blockSize);
            auto signal = dyntest::lcgNoiseFloatBuffer (2, 2048, 5u, 0.5f);
            const juce::AudioBuffer<float> input (signal);
            dyntest::render (module, signal, widthSlot (width), blockSize, midSide);

            for (int i = 0; i < signal.getNumSamples(); ++i)
            {
                const float a = input.getSample (0, i), b = input.getSample (1, i);
                if (midSide)
                {
                    ASSERT_EQ (signal.getSample (0, i), a);
                    ASSERT_NEAR (signal.getSample (1, i), width * b, 1.0e-6f);
                }
                else
                {
                    const float m = 0.5f * (a + b), s = 0.5f * (a - b);
                    ASSERT_NEAR (signal.getSample (0, i), m + width * s, 1.0e-6f) << width << " at " << i;
                    ASSERT_NEAR (signal.getSample (1, i), m - width * s, 1.0e-6f) << width << " at " << i;
                }
            }
            if (width == 0.0f && !midSide)
                for (int i = 0; i < signal.getNumSamples(); ++i)
                    ASSERT_EQ (signal.getSample (0, i), signal.getSample (1, i));
        }

    // A mono buffer has no side: WIDTH leaves it alone.
    WidthDsp module;
    module.prepare (rate, blockSize);
    auto mono = dyntest::lcgNoiseFloatBuffer (1, 2048, 6u, 0.5f);
    const juce::AudioBuffer<float> input (mono);
    dyntest::render (module, mono, widthSlot (0.0f, 200.0f), blockSize);
    expectBitExact (mono, input);
}

// A width change moves linearly across the next block.
TEST (WidthScaling, AWidthChangeRampsAcrossOneBlock)
{
    WidthDsp module;
    module.prepare (rate, blockSize);
    ProcessContext ctx;
    ctx.midSide = true;

    juce::AudioBuffer<float> b (2, blockSize);
    auto fill = [&]
    {
        for (int i = 0; i < blockSize; ++i)
        {
            b.setSample (0, i, 0.3f);
            b.setSample (1, i, 0.4f);
        }
    };
    fill();
    module.process (b, widthSlot (1.0f), ctx);
    fill();
    module.process (b, widthSlot (0.0f), ctx);
    for (int i = 0; i < blockSize; ++i)
        ASSERT_NEAR (b.getSample (1, i), 0.4f * (1.0f - (float) (i + 1) / blockSize), 1.0e-6f);
}

struct MonoCase
{
    int typeId;
    int monoParam;
};

class MonoBelow : public testing::TestWithParam<MonoCase>
{
};

// MONO BELOW (WIDTH) and MONO BASS (UTILITY) at 120 Hz: the side loses what lies below the split at
// 24 dB per octave while the mid keeps its level; above the split mid and side keep their phase
// relation, so a signal on the left alone still has nothing on the right.
TEST_P (MonoBelow, LeavesNoSideBelowTheSplit)
{
    const auto c = GetParam();
    struct Tone
    {
        double frequency;
        double sideDb; // expected side level change
        double tolerance;
    };
    const Tone tones[] = {{30.0, -48.2, 1.0}, {60.0, -24.6, 0.5}, {1000.0, 0.0, 0.05}, {5000.0, 0.0, 0.01}};

    for (const auto& tone : tones)
    {
        auto module = makeModule (c.typeId);
        module->prepare (rate, blockSize);
        const auto slot = dyntest::slotOf (c.typeId, {{c.monoParam, 120.0f}});

        // Mid/side form: mid and side each carry the tone, at different phases.
        const int n = 48000;
        auto signal = dyntest::sineBuffer (2, n, tone.frequency, rate, 0.25f);
        const auto shifted = dyntest::sineBuffer (1, n, tone.frequency, rate, 0.25f, 1.0);
        signal.copyFrom (1, 0, shifted, 0, 0, n);
        dyntest::render (*module, signal, slot, blockSize, true);

        const int from = 24000, length = 24000;
        const double mid = dyntest::toneLevel (signal, 0, from, length, tone.frequency, rate);
        const double side = dyntest::toneLevel (signal, 1, from, length, tone.frequency, rate);
        EXPECT_NEAR (dyntest::toDb (mid / 0.25), 0.0, 0.01) << tone.frequency << " Hz";
        EXPECT_NEAR (dyntest::toDb (side / 0.25), tone.sideDb, tone.tolerance) << tone.frequency << " Hz";
    }

    // Left only, above the split: the right stays silent after the filters.
    auto module = makeModule (c.typeId);
    module->prepare (rate, blockSize);
    auto signal = dyntest::sineBuffer (2, 48000, 2000.0, rate, 0.5f);
    signal.clear (1, 0, 48000);
    dyntest::render (*module, signal, dyntest::slotOf (c.typeId, {{c.monoParam, 120.0f}}), blockSize, false);
    EXPECT_LT (dyntest::toDb (dyntest::rms (signal, 1, 24000) / dyntest::rms (signal, 0, 24000)), -40.0);
}

INSTANTIATE_TEST_SUITE_P (UtilityWidth, MonoBelow,
                          testing::Values (MonoCase{ModuleType::width, WidthDsp::monoParam},
                                           MonoCase{ModuleType::utility, UtilityDsp::monoParam}));

struct RampCase
{
    const char* name;
    std::initializer_list<std::pair<int, float>> to;
    float left, right; // the constant input's final level, real left and right
};

// Pan, polarity, gain, filters and mono bass switched between blocks: every change ramps or fades, so a
// steady signal shows no step larger than a small share of its level, and lands where it should.
TEST (UtilityRamps, PanPolarityAndGainChangesDoNotClick)
{
    const RampCase cases[] = {
        {"pan right", {{UtilityDsp::panParam, 1.0f}}, 0.0f, 0.2f},
        {"pan half left", {{UtilityDsp::panParam, -0.5f}}, 0.5f, 0.1f},
        {"invert left", {{UtilityDsp::invertLeftParam, 1.0f}}, -0.5f, 0.2f},
        {"invert both", {{UtilityDsp::invertLeftParam, 1.0f}, {UtilityDsp::invertRightParam, 1.0f}}, -0.5f, -0.2f},
        {"gain down", {{UtilityDsp::gainParam, -40.0f}}, 0.005f, 0.002f},
        {"gain up", {{UtilityDsp::gainParam, 6.0f}}, 0.5f * 1.99526f, 0.2f * 1.99526f},
        {"low-pass on", {{UtilityDsp::lowPassParam, 1000.0f}}, 0.5f, 0.2f},
        {"mono bass on", {{UtilityDsp::monoParam, 200.0f}}, 0.35f, 0.35f},
    };

    for (const auto& c : cases)
        for (bool midSide : {false, true})
        {
            auto module = makeUtilityDsp();
            module->prepare (rate, blockSize);
            ProcessContext ctx;
            ctx.midSide = midSide;

            juce::AudioBuffer<float> all (2, 40 * blockSize);
            for (int block = 0; block < 40; ++block)
            {
                juce::AudioBuffer<float> b (all.getArrayOfWritePointers(), 2, block * blockSize, blockSize);
                for (int i = 0; i < blockSize; ++i)
                {
                    b.setSample (0, i, midSide ? 0.35f : 0.5f);
                    b.setSample (1, i, midSide ? 0.15f : 0.2f);
                }
                const auto slot = block < 2 ? utilitySlot() : utilitySlot (c.to);
                module->process (b, slot, ctx);
            }
            if (midSide)
                encodeMidSide (all, all.getNumSamples());

            EXPECT_LT (dyntest::largestJump (all, 0), 0.01f) << c.name << (midSide ? " (mid/side)" : "");
            EXPECT_LT (dyntest::largestJump (all, 1), 0.01f) << c.name << (midSide ? " (mid/side)" : "");
            EXPECT_NEAR (all.getSample (0, all.getNumSamples() - 1), c.left, 1.0e-4f) << c.name;
            EXPECT_NEAR (all.getSample (1, all.getNumSamples() - 1), c.right, 1.0e-4f) << c.name;
        }
}

// Polarity flipped at once would be a step of twice the level; the ramp spreads it over the block.
TEST (UtilityRamps, AnInversionRampsLinearlyAcrossOneBlock)
{
    auto module = makeUtilityDsp();
    module->prepare (rate, blockSize);
    ProcessContext ctx;
    juce::AudioBuffer<float> b (2, blockSize);
    auto fill = [&]
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                b.setSample (ch, i, 0.5f);
    };
    fill();
    module->process (b, utilitySlot(), ctx);
    fill();
    module->process (b, utilitySlot ({{UtilityDsp::invertLeftParam, 1.0f}, {UtilityDsp::panParam, -1.0f}}), ctx);
    for (int i = 0; i < blockSize; ++i)
    {
        const float share = (float) (i + 1) / blockSize;
        ASSERT_NEAR (b.getSample (0, i), 0.5f * (1.0f - 2.0f * share), 1.0e-6f);
        ASSERT_NEAR (b.getSample (1, i), 0.5f * (1.0f - share), 1.0e-6f);
    }
}

// With one channel, balance and polarity use the left gain only.
TEST (UtilityChannels, AMonoBufferTakesTheLeftGain)
{
    struct Case
    {
        float pan, invertLeft, invertRight, gain;
    };
    const Case cases[] = {{1.0f, 0.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 1.0f, 1.0f}, {0.25f, 1.0f, 0.0f, -0.75f}};
    for (const auto& c : cases)
    {
        auto module = makeUtilityDsp();
        module->prepare (rate, blockSize);
        auto signal = dyntest::lcgNoiseFloatBuffer (1, 2048, 17u, 0.5f);
        const juce::AudioBuffer<float> input (signal);
        dyntest::render (*module, signal,
                         utilitySlot ({{UtilityDsp::panParam, c.pan},
                                       {UtilityDsp::invertLeftParam, c.invertLeft},
                                       {UtilityDsp::invertRightParam, c.invertRight}}),
                         blockSize);
        // From rest the first block ramps to the gains.
        for (int i = blockSize; i < 2048; ++i)
            ASSERT_NEAR (signal.getSample (0, i), c.gain * input.getSample (0, i), 1.0e-6f) << i;
    }
}

// First-order filters: 3 dB down at the corner and 6 dB per octave beyond it; switching back off
// fades the filter out over 5 ms, after which the signal passes bit for bit.
TEST (UtilityFilters, FirstOrderLowAndHighPass)
{
    struct Case
    {
        int param;
        float corner;
        double frequency;
        bool highPass;
    };
    const Case cases[] = {
        {UtilityDsp::lowPassParam, 1000.0f, 1000.0, false}, {UtilityDsp::lowPassParam, 1000.0f, 4000.0, false},
        {UtilityDsp::lowPassParam, 1000.0f, 8000.0, false}, {UtilityDsp::highPassParam, 1000.0f, 1000.0, true},
        {UtilityDsp::highPassParam, 1000.0f, 250.0, true},  {UtilityDsp::highPassParam, 100.0f, 25.0, true}};

    for (const auto& c : cases)
    {
        auto module = makeUtilityDsp();
        module->prepare (rate, blockSize);
        auto signal = dyntest::sineBuffer (2, 48000, c.frequency, rate, 0.5f);
        dyntest::render (*module, signal, utilitySlot ({{c.param, c.corner}}), blockSize);

        // The trapezoidal one-pole's response: the analogue one at prewarped frequencies.
        const double ratio = std::tan (dyntest::pi * c.frequency / rate) / std::tan (dyntest::pi * c.corner / rate);
        const double expected = c.highPass ? 10.0 * std::log10 (ratio * ratio / (1.0 + ratio * ratio))
                                           : -10.0 * std::log10 (1.0 + ratio * ratio);
        const double level = dyntest::toneLevel (signal, 0, 24000, 24000, c.frequency, rate);
        EXPECT_NEAR (dyntest::toDb (level / 0.5), expected, 0.05) << c.corner << " Hz filter at " << c.frequency;
    }

    auto module = makeUtilityDsp();
    module->prepare (rate, blockSize);
    auto on = dyntest::lcgNoiseFloatBuffer (2, 9600, 40u, 0.5f);
    dyntest::render (*module, on, utilitySlot ({{UtilityDsp::lowPassParam, 1000.0f}}), blockSize);
    auto off = dyntest::lcgNoiseFloatBuffer (2, 4800, 41u, 0.5f);
    const juce::AudioBuffer<float> input (off);
    dyntest::render (*module, off, utilitySlot(), blockSize);

    const int fade = (int) (0.005 * rate);
    EXPECT_GT (std::abs (off.getSample (0, fade / 2) - input.getSample (0, fade / 2)), 0.0f);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = ((fade + blockSize - 1) / blockSize + 1) * blockSize; i < 4800; ++i)
            ASSERT_EQ (off.getSample (ch, i), input.getSample (ch, i)) << i;
}
} // namespace
