#include "StereoBlockLoop.h"
#include "dsp/base/TruePeakDetector.h"
#include "dsp/modules/CompDsp.h"
#include "dsp/modules/LimiterDsp.h"
#include "dsp/modules/OttDsp.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr int loopLength = 64 * blockSize;

// A bass line with noise on top, loud enough that every module works: the compressors compress, the limiter
// limits and the true-peak detectors interpolate.
std::array<std::vector<float>, 2> makeInput()
{
    std::array<std::vector<float>, 2> input;
    std::mt19937 rng (11u);
    std::normal_distribution<float> noise (0.0f, 0.15f);

    for (size_t c = 0; c < input.size(); ++c)
    {
        input[c].resize ((size_t) loopLength);
        for (int n = 0; n < loopLength; ++n)
        {
            const double envelope = 0.5 + 0.5 * std::sin (2.0 * 3.14159265358979 * 2.0 * n / sampleRate);
            input[c][(size_t) n] =
                (float) (0.8 * envelope *
                         std::sin (2.0 * 3.14159265358979 * (55.0 + 27.0 * (double) c) * n / sampleRate)) +
                noise (rng);
        }
    }

    return input;
}

kolvaray::SlotRecord slotOf (int typeId, std::initializer_list<std::pair<int, float>> changes, bool v13)
{
    kolvaray::SlotRecord slot;
    slot.typeId = (std::uint8_t) typeId;
    slot.instance = 1;
    slot.behaviour = kolvaray::slotBehaviourFor ({.channelV12 = v13, .slotV12 = v13, .slotV13 = v13});
    const auto& info = kolvaray::getModuleTypeInfo (typeId);
    for (int i = 0; i < info.paramCount; ++i)
        slot.params[i] = info.params[i].defaultValue;
    for (const auto& [index, value] : changes)
        slot.params[index] = value;
    return slot;
}

// One module driven as the chain drives it: one process call per stereo block in mid/side at 48 kHz.
// Items are samples, so the rate reads as samples per second of one stereo instance.
void runModule (benchmark::State& state, kolvaray::ComponentDsp& module, const kolvaray::SlotRecord& slot)
{
    const juce::ScopedNoDenormals noDenormals;
    module.prepare (sampleRate, blockSize);
    module.record = slot;

    const auto input = makeInput();
    juce::AudioBuffer<float> block (2, blockSize);
    kolvaray::ProcessContext ctx;
    ctx.midSide = true;
    runStereoBlocks (state, input, block, [&] (juce::AudioBuffer<float>& b) { module.process (b, slot, ctx); });
}

// Argument: the mode (0 DRUM, 1 GLUE, 2 VOCAL); the third run hands it a fused clip at -0.3 dB.
void compStereo48k (benchmark::State& state)
{
    kolvaray::CompDsp comp;
    comp.fusedClip = {state.range (1) != 0, -0.3f, 0.35f};
    runModule (state, comp, slotOf (kolvaray::ModuleType::comp, {{0, (float) state.range (0)}, {1, -30.0f}}, true));
}

// Arguments: the mode (0 limiter, 1 "CLIP (LEGACY)") and the low-frequency correction of the "V13" mark.
void limiterStereo48k (benchmark::State& state)
{
    kolvaray::LimiterDsp limiter;
    runModule (
        state, limiter,
        slotOf (kolvaray::ModuleType::limiter, {{0, (float) state.range (0)}, {4, 12.0f}}, state.range (1) != 0));
}

void limiterBypassed48k (benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals;
    kolvaray::LimiterDsp limiter;
    limiter.prepare (sampleRate, blockSize);
    const auto input = makeInput();
    juce::AudioBuffer<float> block (2, blockSize);
    kolvaray::ProcessContext ctx;
    ctx.midSide = true;
    runStereoBlocks (state, input, block, [&] (juce::AudioBuffer<float>& b) { limiter.processBypassed (b, ctx); });
}

// Arguments: the legacy voicing, and the mix (in percent; below 100 the phase-aligned dry runs).
void ottStereo48k (benchmark::State& state)
{
    auto ott = kolvaray::makeOttDsp();
    runModule (state, *ott,
               slotOf (kolvaray::ModuleType::ott,
                       {{9, (float) state.range (0)}, {4, (float) state.range (1) / 100.0f}, {0, 1.0f}}, true));
}

// A reader attached: the taps' per-sample work comes on top.
void limiterWithReader48k (benchmark::State& state)
{
    kolvaray::LimiterDsp limiter;
    limiter.tap.attachReader();
    runModule (state, limiter, slotOf (kolvaray::ModuleType::limiter, {{4, 12.0f}}, true));
    limiter.tap.detachReader();
}

void ottWithReader48k (benchmark::State& state)
{
    auto ott = kolvaray::makeOttDsp();
    ott->tap.attachReader();
    runModule (state, *ott, slotOf (kolvaray::ModuleType::ott, {{0, 1.0f}}, true));
    ott->tap.detachReader();
}
// Arguments: the quick-path threshold in thousandths (0 interpolates every sample, 300 lets the quiet half of the
// bass line's swell stand on the sample peak) and whether the AVX path may run. Items are samples of one channel.
void truePeakDetector48k (benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals;
    kolvaray::TruePeakDetector detector;
    detector.design (5.0, state.range (1) != 0);
    const float threshold = (float) state.range (0) / 1000.0f;
    const auto input = makeInput();
    const auto& signal = input[0];
    int position = 0;

    for (auto _ : state)
    {
        float peak = 0.0f;
        for (int n = 0; n < blockSize; ++n)
            peak = std::max (peak, detector.process (signal[(size_t) (position + n)], threshold));
        benchmark::DoNotOptimize (peak);
        position = (position + blockSize) % loopLength;
    }

    state.SetItemsProcessed ((int64_t) state.iterations() * blockSize);
}
} // namespace

BENCHMARK (compStereo48k)->Args ({0, 0})->Args ({1, 0})->Args ({2, 0})->Args ({1, 1});
BENCHMARK (limiterStereo48k)->Args ({0, 0})->Args ({0, 1})->Args ({1, 1});
BENCHMARK (limiterBypassed48k);
BENCHMARK (limiterWithReader48k);
BENCHMARK (ottStereo48k)->Args ({0, 100})->Args ({0, 50})->Args ({1, 100});
BENCHMARK (ottWithReader48k);
BENCHMARK (truePeakDetector48k)->Args ({0, 0})->Args ({0, 1})->Args ({300, 0})->Args ({300, 1});
