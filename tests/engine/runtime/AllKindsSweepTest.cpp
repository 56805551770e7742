#include "TestSignals.h"
#include "dsp/base/ComponentDsp.h"
#include "dsp/drive/RateFactor.h"
#include "engine/model/ModuleTypes.h"
#include "engine/runtime/ModuleFactory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

// Every module kind the type table lists, made by the factory as a chain makes it, at the engine
// rates of every oversampling factor: silence stays silence, noise stays finite and bounded, a sine
// comes out as sound, and nothing ever leaves a module that is not a finite number.
namespace
{
using namespace kolvaray;

constexpr int blockSize = 128;

struct KindCase
{
    int typeId;
    double hostRate;
    int factor;
};

std::vector<KindCase> kindCases()
{
    std::vector<KindCase> cases;
    for (int type = 1; type <= kNumModuleTypes; ++type)
        for (double rate : {44100.0, 48000.0, 96000.0})
            for (int factor : {1, 2, 4, 8})
                cases.push_back ({type, rate, factor});
    return cases;
}

std::string kindName (const testing::TestParamInfo<KindCase>& info)
{
    return std::string (getModuleTypeInfo (info.param.typeId).name) + "_" + std::to_string ((int) info.param.hostRate) +
           "_x" + std::to_string (info.param.factor);
}

// A new slot of the kind: every parameter at its default, with the current marks.
SlotRecord newSlot (int typeId)
{
    SlotRecord slot;
    slot.typeId = (std::uint8_t) typeId;
    slot.instance = 1;
    slot.behaviour = slotBehaviourFor (newestSlotMarks);

    const auto& info = getModuleTypeInfo (typeId);
    for (int p = 0; p < info.paramCount; ++p)
        slot.params[p] = info.params[p].defaultValue;
    if (typeId == ModuleType::filter)
        slot.params[87] = slot.params[2];
    return slot;
}

class AllKindsSweep : public testing::TestWithParam<KindCase>
{
protected:
    double engineRate() const { return GetParam().hostRate * GetParam().factor; }

    // Renders the signal through a freshly made and prepared module, in mid/side blocks as the
    // engine hands them over.
    juce::AudioBuffer<float> render (const juce::AudioBuffer<float>& input)
    {
        auto module = [&]
        {
            const ScopedRateFactor rateFactor (2.0 / GetParam().factor);
            auto made = createDsp (GetParam().typeId);
            made->prepare (engineRate(), blockSize);
            return made;
        }();

        const auto slot = newSlot (GetParam().typeId);
        module->record = slot;
        if (GetParam().typeId == ModuleType::amp)
            module->refreshOffline ((int) slot.params[0], 2);

        ProcessContext ctx;
        ctx.midSide = true;
        ctx.latency = module->getLatencySamples();
        ctx.bpm = 120.0;

        juce::AudioBuffer<float> output (input);
        juce::AudioBuffer<float> block (2, blockSize);
        for (int start = 0; start < output.getNumSamples(); start += blockSize)
        {
            const int n = std::min (blockSize, output.getNumSamples() - start);
            block.setSize (2, n, false, false, true);
            for (int ch = 0; ch < 2; ++ch)
                block.copyFrom (ch, 0, output, ch, start, n);
            module->record = slot;
            processSlot (*module, block, slot, ctx);
            for (int ch = 0; ch < 2; ++ch)
                output.copyFrom (ch, start, block, ch, 0, n);

            EXPECT_TRUE (std::isfinite (module->getMeter()));
        }
        return output;
    }

    int length() const { return (int) (0.25 * engineRate()); }
};

float largest (const juce::AudioBuffer<float>& b)
{
    float peak = 0.0f;
    for (int ch = 0; ch < b.getNumChannels(); ++ch)
        for (int i = 0; i < b.getNumSamples(); ++i)
        {
            const float x = b.getSample (ch, i);
            if (!std::isfinite (x))
                return INFINITY;
            peak = std::max (peak, std::abs (x));
        }
    return peak;
}

TEST_P (AllKindsSweep, SilenceStaysSilence)
{
    juce::AudioBuffer<float> silence (2, length());
    silence.clear();
    // Biased model stages may leave float residue far below anything audible.
    EXPECT_LT (largest (render (silence)), 1.0e-6f);
}

TEST_P (AllKindsSweep, NoiseStaysFiniteAndBounded)
{
    juce::AudioBuffer<float> noise (2, length());
    std::mt19937 rng (1234u);
    std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < noise.getNumSamples(); ++i)
            noise.setSample (ch, i, uniform (rng) * (ch == 0 ? 1.0f : 0.5f));

    const float peak = largest (render (noise));
    EXPECT_TRUE (std::isfinite (peak));
    EXPECT_LT (peak, 32.0f);
}

TEST_P (AllKindsSweep, SineComesOutAsSound)
{
    juce::AudioBuffer<float> sine (2, length());
    for (int i = 0; i < sine.getNumSamples(); ++i)
    {
        const float x = 0.25f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * i / engineRate());
        sine.setSample (0, i, x);    // mid
        sine.setSample (1, i, 0.0f); // side
    }

    const auto out = render (sine);
    EXPECT_TRUE (std::isfinite (largest (out)));
    // Well past any latency or gate opening, a new slot at its defaults passes sound.
    EXPECT_GT (testsig::rmsOf (out, out.getNumSamples() / 2), 0.01);
}

INSTANTIATE_TEST_SUITE_P (EveryKind, AllKindsSweep, testing::ValuesIn (kindCases()), kindName);

} // namespace
