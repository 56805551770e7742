#include "StereoBlockLoop.h"
#include "dsp/drive/AmpDsp.h"
#include "dsp/drive/DriveTables.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr int loopLength = 16 * blockSize;

std::array<std::vector<float>, 2> makeInput()
{
    std::array<std::vector<float>, 2> input;
    std::mt19937 rng (7u);
    std::normal_distribution<float> noise (0.0f, 0.1f);

    for (size_t c = 0; c < input.size(); ++c)
    {
        input[c].resize ((size_t) loopLength);

        for (int n = 0; n < loopLength; ++n)
            input[c][(size_t) n] =
                0.4f * (float) std::sin (2.0 * 3.14159265358979 * (98.0 + 49.0 * (double) c) * n / sampleRate) +
                noise (rng);
    }

    return input;
}

// The per-sample cost of a stereo AMP at 48 kHz, as the chain drives it: one process call per
// block in mid/side. Argument 0 is the model, argument 1 the path: 1 for a new slot (the model
// kernels with latency alignment), 0 for a stored slot without the marks (the low-latency kernels,
// but for models 13 and 14). Argument 2 loads cabinet 1 (as the chain sync would) or none.
void ampStereo48k (benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals;
    const int model = (int) state.range (0);
    const bool current = state.range (1) != 0;
    const int cabinet = state.range (2) != 0 ? 1 : 0;

    kolvaray::SlotRecord slot;
    slot.typeId = 1;
    slot.instance = 1;
    slot.behaviour = kolvaray::slotBehaviourFor ({.channelV12 = current, .slotV12 = current, .slotV13 = current});
    const float params[15] = {(float) cabinet, (float) model, 18.0f, 2.0f, -1.0f, 3.0f, 1.0f, 0.0f, 0.5f, 0.0f, 0.5f,
                              12.0f,           0.0f,          0.0f,  0.0f};
    std::copy (std::begin (params), std::end (params), slot.params);

    kolvaray::AmpDsp amp;
    amp.prepare (sampleRate, blockSize);
    amp.record = slot;
    if (cabinet > 0)
        amp.refreshOffline (cabinet, current ? 2 : 0);

    kolvaray::ProcessContext ctx;
    ctx.midSide = true;

    const auto input = makeInput();
    juce::AudioBuffer<float> buffer (2, blockSize);
    runStereoBlocks (state, input, buffer, [&] (juce::AudioBuffer<float>& block) { amp.process (block, slot, ctx); });
    state.SetLabel (std::string (kolvaray::getAmpModelInfo (model).name) +
                    (current ? " (model path)" : " (low latency)") + (cabinet > 0 ? " + cabinet" : ""));
}

BENCHMARK (ampStereo48k)
    ->ArgsProduct ({benchmark::CreateDenseRange (0, kolvaray::numAmpModels - 1, 1), {0, 1}, {0, 1}})
    ->ArgNames ({"model", "current", "cabinet"});

} // namespace
