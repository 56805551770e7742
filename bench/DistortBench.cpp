#include "dsp/drive/DistDsp.h"
#include "dsp/drive/RateFactor.h"
#include "engine/model/SlotRecords.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr double hostRate = 48000.0;
constexpr int hostBlockSize = 256;
constexpr int loopBlocks = 16;

// A DISTORT slot of a new channel with the given algorithm, its other parameters at their defaults, read as
// the engine configuration reads it (the marks of a new slot and channel).
kolvaray::SlotRecord newDistortSlot (int algorithm)
{
    juce::ValueTree channel ("MASTER");
    channel.setProperty ("order", "d1", nullptr);

    for (const char* mark : {"v8", "v9", "v10", "v12", "mr2"})
        channel.setProperty (mark, 1, nullptr);

    for (const char* mark : {"V12", "V13", "V143", "V143b", "V143c"})
        channel.setProperty (juce::String ("d1") + mark, 1, nullptr);

    channel.setProperty ("d1Algo", algorithm, nullptr);
    return kolvaray::readChannelRecord (channel, false).slots[0];
}

// One stereo DISTORT as an engine instance at 2x (argument 0 = 1) or 4x (2) over a 48 kHz host runs it: the
// module prepared at the engine rate under that instance's rate factor, mid/side blocks of the engine's
// sub-block size. Argument 1 is the algorithm. The counter is the module's share of one core in percent:
// time per block over the host duration of the block.
void distortAtFactor48k (benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals;
    const int factor = 1 << (int) state.range (0);
    const double rate = hostRate * factor;
    const int blockSize = hostBlockSize * factor;
    const auto slot = newDistortSlot ((int) state.range (1));

    kolvaray::DistDsp module;
    {
        const kolvaray::ScopedRateFactor rateFactor (2.0 / factor);
        module.prepare (rate, blockSize);
    }
    module.record = slot;

    kolvaray::ProcessContext context;
    context.midSide = true;
    context.channelKey = 20;

    std::vector<float> input ((size_t) (2 * blockSize * loopBlocks));
    std::mt19937 rng (7u);
    std::normal_distribution<float> noise (0.0f, 0.1f);

    for (size_t i = 0; i < input.size() / 2; ++i)
    {
        input[i] = 0.3f * (float) std::sin (2.0 * 3.14159265358979 * 110.0 * (double) i / rate) + noise (rng);
        input[input.size() / 2 + i] = 0.5f * noise (rng);
    }

    juce::AudioBuffer<float> block (2, blockSize);
    const size_t channelLength = input.size() / 2;
    int position = 0;

    for (auto _ : state)
    {
        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, input.data() + (size_t) c * channelLength + (size_t) (position * blockSize),
                            blockSize);

        module.applyStructuralIfSilent (slot);
        module.process (block, slot, context);
        benchmark::DoNotOptimize (block.getReadPointer (0));
        benchmark::ClobberMemory();
        position = (position + 1) % loopBlocks;
    }

    const double audioSeconds = (double) state.iterations() * hostBlockSize / hostRate;
    state.counters["percentOfCore"] =
        benchmark::Counter (audioSeconds / 100.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetLabel (std::to_string (factor) + "x");
}

BENCHMARK (distortAtFactor48k)
    ->ArgsProduct ({{1, 2}, benchmark::CreateDenseRange (0, 43, 1)})
    ->ArgNames ({"factor", "algorithm"});

} // namespace
