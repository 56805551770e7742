#include "StereoBlockLoop.h"
#include "dsp/drive/DistDsp.h"
#include "dsp/drive/DriveTables.h"
#include "dsp/drive/Shaper.h"
#include "dsp/drive/ShaperCircuit.h"
#include "dsp/drive/ShaperTape.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace
{
using kolvaray::Shaper;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr int loopLength = 16 * blockSize;
constexpr float driveDb = 12.0f;

// A channel pair of programme-like input: a low sine under noise, different per channel.
std::array<std::vector<float>, 2> makeInput()
{
    std::array<std::vector<float>, 2> input;
    std::mt19937 rng (42u);
    std::normal_distribution<float> noise (0.0f, 0.1f);

    for (size_t c = 0; c < input.size(); ++c)
    {
        input[c].resize ((size_t) loopLength);

        for (int n = 0; n < loopLength; ++n)
            input[c][(size_t) n] =
                0.4f * (float) std::sin (2.0 * 3.14159265358979 * (110.0 + 55.0 * (double) c) * n / sampleRate) +
                noise (rng);
    }

    return input;
}

// The per-sample cost of the two shapers of a stereo DISTORT at 48 kHz, configured every block as the module
// does. Argument 0 is the algorithm, argument 1 whether the slot carries the current marks (1) or none (0).
void shaperStereo48k (benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals;
    const int algorithm = (int) state.range (0);
    const uint8_t marks = state.range (1) != 0 ? 1 : 0;

    std::array<Shaper, 2> shapers;

    for (auto& s : shapers)
    {
        s.prepare (sampleRate);
        s.behaviour = kolvaray::slotBehaviourFor ({.channelV12 = marks != 0,
                                                   .slotV12 = marks != 0,
                                                   .slotV13 = marks != 0,
                                                   .slotV143 = marks != 0,
                                                   .slotV143b = marks != 0})
                          .shaper;
        s.setDriveDb (driveDb);
        s.configure (algorithm, 0.5f, 0.1f, 0.2f);
    }

    const auto input = makeInput();
    const float gain = std::pow (10.0f, driveDb / 20.0f);
    std::array<float, blockSize> output{};
    int position = 0;

    for (auto _ : state)
    {
        for (size_t c = 0; c < shapers.size(); ++c)
        {
            auto& s = shapers[c];
            s.setDriveDb (driveDb);
            s.configure (algorithm, 0.5f, 0.1f, 0.2f);

            const float* in = input[c].data() + position;

            for (int n = 0; n < blockSize; ++n)
                output[(size_t) n] = s.processSampleDirect (in[n] * gain);

            benchmark::DoNotOptimize (output.data());
            benchmark::ClobberMemory();
        }

        position = (position + blockSize) % loopLength;
    }

    countStereoSamples (state, blockSize);
    state.SetLabel (std::string (kolvaray::getDistAlgorithmInfo (algorithm).name) +
                    (marks ? " (current)" : " (unmarked)"));
}

BENCHMARK (shaperStereo48k)
    ->ArgsProduct ({benchmark::CreateDenseRange (0, Shaper::numAlgorithms - 1, 1), {0, 1}})
    ->ArgNames ({"algorithm", "current"});

// The whole stereo DISTORT module at 48 kHz with the current marks, Mix 0.5: shapers, dry matching or latency
// matching, gains and mix, as a chain drives it. Argument 0 is the algorithm.
void distDspStereo48k (benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals;
    const int algorithm = (int) state.range (0);

    kolvaray::SlotRecord slot;
    slot.typeId = 5;
    slot.instance = 1;
    slot.behaviour = kolvaray::slotBehaviourFor (kolvaray::newestSlotMarks);
    const float params[9] = {(float) algorithm, driveDb, 0.2f, 0.1f, 0.5f, 0.5f, 0.0f, -90.0f, 0.0f};
    std::copy (std::begin (params), std::end (params), slot.params);

    kolvaray::DistDsp module;
    kolvaray::ProcessContext ctx;
    module.prepare (sampleRate, blockSize);
    module.record = slot;

    const auto input = makeInput();
    juce::AudioBuffer<float> buffer (2, blockSize);
    runStereoBlocks (state, input, buffer,
                     [&] (juce::AudioBuffer<float>& block)
                     {
                         module.applyStructuralIfSilent (slot);
                         module.process (block, slot, ctx);
                     });
    state.SetLabel (kolvaray::getDistAlgorithmInfo (algorithm).name);
}

BENCHMARK (distDspStereo48k)->DenseRange (0, Shaper::numAlgorithms - 1, 1)->ArgName ("algorithm");

// The magnetisation of TAPE HYSTERESIS alone for two channels, as it runs at 96 kHz (four steps per host
// sample at 48 kHz): argument 0 chooses one channel after the other (0) or the pair step (1).
void tapeMagnetisationStereo (benchmark::State& state)
{
    const bool paired = state.range (0) != 0;
    std::array<kolvaray::TapeMagnetisation, 2> models;

    for (auto& m : models)
        m.configure (0.2, sampleRate, true);

    auto input = makeInput();

    for (auto& channel : input)
        for (auto& x : channel)
            x = 3.0f * std::tanh (4.0f * x / 3.0f);

    std::array<std::array<double, blockSize>, 2> output{};
    int position = 0;

    for (auto _ : state)
    {
        const float* left = input[0].data() + position;
        const float* right = input[1].data() + position;

        if (paired)
        {
            for (int n = 0; n < blockSize; ++n)
                kolvaray::tapeMagnetisationStepPair (models[0], models[1], left[n], right[n], output[0][(size_t) n],
                                                     output[1][(size_t) n]);
        }
        else
        {
            for (int n = 0; n < blockSize; ++n)
                output[0][(size_t) n] = kolvaray::tapeMagnetisationStep (models[0], left[n]);

            for (int n = 0; n < blockSize; ++n)
                output[1][(size_t) n] = kolvaray::tapeMagnetisationStep (models[1], right[n]);
        }

        benchmark::DoNotOptimize (output.data());
        benchmark::ClobberMemory();
        position = (position + blockSize) % loopLength;
    }

    countStereoSamples (state, blockSize);
    state.SetLabel (paired ? "pair" : "one channel after the other");
}

BENCHMARK (tapeMagnetisationStereo)->Arg (0)->Arg (1)->ArgName ("paired");

// TAPE HYSTERESIS's circuit stage for two channels at 48 kHz: argument 0 runs each channel's block after the
// other (0), as the module does today, or both through processPair (1).
void hysteresisStageStereo (benchmark::State& state)
{
    const bool paired = state.range (0) != 0;
    std::array<kolvaray::CircuitStage, 2> stages;

    for (auto& s : stages)
    {
        s.softKneeTape = s.tapeEmphasis = s.softKneeIron = true;
        s.driveDb = driveDb;
        s.prepare (sampleRate);
        s.configure (27, 0.5f, 0.1f);
    }

    const auto input = makeInput();
    const float gain = std::pow (10.0f, driveDb / 20.0f);
    std::array<std::array<float, blockSize>, 2> output{};
    int position = 0;

    for (auto _ : state)
    {
        const float* left = input[0].data() + position;
        const float* right = input[1].data() + position;

        if (paired)
        {
            for (int n = 0; n < blockSize; ++n)
            {
                float l = left[n] * gain, r = right[n] * gain;
                kolvaray::CircuitStage::processPair (stages[0], stages[1], 27, l, r);
                output[0][(size_t) n] = l;
                output[1][(size_t) n] = r;
            }
        }
        else
        {
            for (size_t c = 0; c < 2; ++c)
                for (int n = 0; n < blockSize; ++n)
                    output[c][(size_t) n] = stages[c].process (27, input[c][(size_t) (position + n)] * gain);
        }

        benchmark::DoNotOptimize (output.data());
        benchmark::ClobberMemory();
        position = (position + blockSize) % loopLength;
    }

    countStereoSamples (state, blockSize);
    state.SetLabel (paired ? "pair" : "one channel after the other");
}

BENCHMARK (hysteresisStageStereo)->Arg (0)->Arg (1)->ArgName ("paired");

// The stereo shape call of two shapers at 48 kHz against each channel's block after the other: argument 0 the
// algorithm (27 TAPE HYSTERESIS with the current marks, which pairs; 0 the tube, 3 TAPE 15 IPS, 4 TAPE CRUSH,
// 5 CONSOLE GLOW and 6 TRANSFORMER IRON on the circuit path and the composite 7 MID SCREAMER and 11 GERMANIUM,
// which run in lanes; 41 SOFT CLIP unmarked, as "Default" has it, which a two-lane form did not make faster, so
// it runs per channel), argument 1 the per-channel form (0) or the stereo call (1).
void shapeBlocksStereo48k (benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals;
    const int algorithm = (int) state.range (0);
    const bool paired = state.range (1) != 0;
    const uint8_t marks = algorithm == 27 ? 1 : 0;
    const uint8_t circuit = algorithm == 41 ? 0 : 1;
    std::array<Shaper, 2> shapers;

    for (auto& s : shapers)
    {
        s.prepare (sampleRate);
        s.behaviour = kolvaray::slotBehaviourFor ({.channelV12 = marks != 0,
                                                   .slotV12 = marks != 0,
                                                   .slotV13 = circuit != 0,
                                                   .slotV143 = marks != 0,
                                                   .slotV143b = marks != 0})
                          .shaper;
        s.setDriveDb (driveDb);
        s.configure (algorithm, 0.5f, 0.1f, 0.2f);
    }

    const auto input = makeInput();
    const float gain = std::pow (10.0f, driveDb / 20.0f);
    std::array<std::array<float, blockSize>, 2> output{};
    int position = 0;

    for (auto _ : state)
    {
        const float* left = input[0].data() + position;
        const float* right = input[1].data() + position;

        if (paired)
        {
            Shaper::shapeBlocksForOutput (shapers[0], shapers[1], left, right, gain, false, output[0].data(),
                                          output[1].data(), blockSize);
        }
        else
        {
            shapers[0].shapeBlockForOutput (left, gain, false, output[0].data(), blockSize);
            shapers[1].shapeBlockForOutput (right, gain, false, output[1].data(), blockSize);
        }

        benchmark::DoNotOptimize (output.data());
        benchmark::ClobberMemory();
        position = (position + blockSize) % loopLength;
    }

    countStereoSamples (state, blockSize);
    state.SetLabel (std::string (kolvaray::getDistAlgorithmInfo (algorithm).name) +
                    (paired ? ", stereo call" : ", one channel after the other"));
}

BENCHMARK (shapeBlocksStereo48k)
    ->ArgsProduct ({{27, 0, 3, 4, 5, 6, 7, 11, 41}, {0, 1}})
    ->ArgNames ({"algorithm", "paired"});

} // namespace
