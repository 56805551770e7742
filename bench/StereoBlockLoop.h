#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

// The loop the stereo module benchmarks share: each block is the next stretch of a looped input, the module
// runs over it in place, and the counter is the cost per stereo sample. `Input` holds two channels whose
// length is a whole number of blocks.
inline void countStereoSamples (benchmark::State& state, int blockSize)
{
    const auto frames = (double) state.iterations() * blockSize;
    state.SetItemsProcessed ((int64_t) frames);
    state.counters["perStereoSample"] =
        benchmark::Counter (frames, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

template <typename Input, typename Process>
void runStereoBlocks (benchmark::State& state, const Input& input, juce::AudioBuffer<float>& buffer, Process&& process)
{
    const int blockSize = buffer.getNumSamples();
    const int loopLength = (int) input[0].size();
    int position = 0;

    for (auto _ : state)
    {
        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, input[c].data() + position, blockSize);

        process (buffer);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
        position = (position + blockSize) % loopLength;
    }

    countStereoSamples (state, blockSize);
}
