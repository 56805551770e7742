#include "engine/runtime/EngineOversampler.h"
#include "CoreSignalTools.h"
#include "JuceAssertions.h"
#include "engine/runtime/EngineSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace
{
using namespace kolvaray;

using coretest::sameSample;

// One step of the host: a block of this length with this many channels, optionally after a reset.
struct Step
{
    int samples;
    int channels;
    bool resetFirst;
};

struct OversamplerCase
{
    const char* name;
    int factorIndex;
    int maxBlock;
    std::vector<Step> steps;
    bool extremes; // the input also carries zeros, denormals, huge values, infinities and NaN
};

void PrintTo (const OversamplerCase& c, std::ostream* os)
{
    *os << c.name << "x" << (1 << c.factorIndex);
}

std::vector<Step> cutBlocks (int maxBlock, std::uint32_t seed)
{
    std::mt19937 rng (seed);
    std::uniform_int_distribution<int> length (0, maxBlock);
    std::vector<Step> steps;

    for (int k = 0; k < 60; ++k)
        steps.push_back ({k % 7 == 0 ? maxBlock : length (rng), 2, false});

    return steps;
}

float sampleAt (std::mt19937& rng, bool extremes, int index) noexcept
{
    std::normal_distribution<float> noise (0.0f, 0.3f);
    const float x = noise (rng);

    if (!extremes)
        return x;

    switch (index % 97)
    {
        case 5:
            return 0.0f;
        case 11:
            return -0.0f;
        case 17:
            return 1.0e-40f;
        case 23:
            return -3.0e38f;
        case 31:
            return 2.5e38f;
        case 41:
            return index % 3 == 0 ? std::numeric_limits<float>::infinity() : x;
        case 53:
            return index % 5 == 0 ? std::numeric_limits<float>::quiet_NaN() : x;
        default:
            return x;
    }
}

// JUCE's cascade asserts on a block of no samples, which a host may send and some steps here do.
template <typename Call> auto callReference (int numSamples, Call&& call)
{
    std::optional<kolvaray::testing::AllowedJuceAssertion> emptyBlock;

    if (numSamples == 0)
        emptyBlock.emplace ("juce_AudioBlock.h");

    return call();
}
} // namespace

class EngineOversamplerMatch : public ::testing::TestWithParam<OversamplerCase>
{
};

// The oversampler is a faster form of the library's FIR cascade: at every factor, through cut blocks,
// mono stretches and resets, and with the oversampled signal changed between the two directions as
// the engine changes it, the upsampled block and the result are the library's to the bit.
TEST_P (EngineOversamplerMatch, SameSamplesAsTheLibraryCascade)
{
    const auto& c = GetParam();
    juce::dsp::Oversampling<float> reference (2);
    configureOversampling (reference, c.factorIndex);
    reference.initProcessing ((size_t) c.maxBlock);

    EngineOversampler oversampler (2);
    oversampler.configure (c.factorIndex);
    oversampler.initProcessing ((size_t) c.maxBlock);

    ASSERT_EQ (oversampler.getOversamplingFactor(), (int) reference.getOversamplingFactor());
    ASSERT_EQ (oversampler.getLatencyInSamples(), reference.getLatencyInSamples());

    std::mt19937 rng (17u);
    juce::AudioBuffer<float> ours (2, c.maxBlock), theirs (2, c.maxBlock);
    int index = 0;
    int stepNumber = 0;

    for (const auto& step : c.steps)
    {
        if (step.resetFirst)
        {
            oversampler.reset();
            reference.reset();
        }

        for (int i = 0; i < step.samples; ++i, ++index)
            for (int ch = 0; ch < 2; ++ch)
            {
                const float x = sampleAt (rng, c.extremes, index + 13 * ch);
                ours.setSample (ch, i, x);
                theirs.setSample (ch, i, x);
            }

        juce::dsp::AudioBlock<float> ourBlock (ours.getArrayOfWritePointers(), (size_t) step.channels,
                                               (size_t) step.samples);
        juce::dsp::AudioBlock<float> theirBlock (theirs.getArrayOfWritePointers(), (size_t) step.channels,
                                                 (size_t) step.samples);

        auto ourUp = oversampler.processSamplesUp (ourBlock);
        auto theirUp = callReference (step.samples, [&] { return reference.processSamplesUp (theirBlock); });
        ASSERT_EQ (ourUp.getNumSamples(), theirUp.getNumSamples());
        ASSERT_EQ (ourUp.getNumChannels(), theirUp.getNumChannels());

        for (size_t ch = 0; ch < (size_t) step.channels; ++ch)
            for (size_t i = 0; i < ourUp.getNumSamples(); ++i)
            {
                ASSERT_TRUE (sameSample (ourUp.getSample ((int) ch, (int) i), theirUp.getSample ((int) ch, (int) i)))
                    << "up, step " << stepNumber << " channel " << ch << " sample " << i;

                // A nonlinear stage in between, the same on both sides.
                const float y = std::tanh (1.5f * theirUp.getSample ((int) ch, (int) i)) + 0.01f;
                ourUp.setSample ((int) ch, (int) i, y);
                theirUp.setSample ((int) ch, (int) i, y);
            }

        oversampler.processSamplesDown (ourBlock);
        callReference (step.samples, [&] { reference.processSamplesDown (theirBlock); });

        for (int ch = 0; ch < step.channels; ++ch)
            for (int i = 0; i < step.samples; ++i)
                ASSERT_TRUE (sameSample (ours.getSample (ch, i), theirs.getSample (ch, i)))
                    << "down, step " << stepNumber << " channel " << ch << " sample " << i;

        ++stepNumber;
    }
}

namespace
{
std::vector<OversamplerCase> oversamplerCases()
{
    std::vector<OversamplerCase> cases;

    for (int f = 0; f < kNumOversamplingFactors; ++f)
    {
        cases.push_back ({"CutBlocks", f, 512, cutBlocks (512, 5u + (std::uint32_t) f), false});
        cases.push_back ({"ShortBlocks", f, 9, cutBlocks (9, 7u + (std::uint32_t) f), false});
        cases.push_back ({"Extremes", f, 64, cutBlocks (64, 11u + (std::uint32_t) f), true});

        // Resets mid-stream, a mono stretch (the second channel's later stages keep running on
        // what they last held) and back to stereo.
        std::vector<Step> mixed;
        for (int k = 0; k < 40; ++k)
            mixed.push_back ({(k * 37) % 129, (k / 8) % 2 == 1 ? 1 : 2, k % 11 == 5});
        cases.push_back ({"ResetsAndMono", f, 128, mixed, false});
    }

    return cases;
}
} // namespace

INSTANTIATE_TEST_SUITE_P (EngineOversampler, EngineOversamplerMatch, ::testing::ValuesIn (oversamplerCases()),
                          [] (const auto& info) {
                              return std::string (info.param.name) + "x" + std::to_string (1 << info.param.factorIndex);
                          });
