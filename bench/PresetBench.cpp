#include "presets/FactoryPresets.h"
#include "presets/PresetLoader.h"

#include "ProcessorInput.h"

#include "tools/render/PresetRender.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>
#include <vector>

// The whole processor on a factory preset: 48 kHz stereo in 512-sample host blocks, "oversample" AUTO
// (2x at this rate), the eye at one end. The counter is the real-time factor: seconds of audio per CPU
// second. Only one side renders at either end, so a preset costs what its dearer side costs.
//
// KOLVARAY_PRESET_SURVEY=1 adds "factoryPresetSurvey", which measures every preset at both ends and
// prints them from the dearest up; it names the presets below.

namespace
{
constexpr double hostRate = 48000.0;
constexpr int blockSize = 512;
constexpr int loopBlocks = 16;
constexpr int warmUpBlocks = 48;

// "Default" and the five dearest presets of the survey.
constexpr const char* benchmarkedPresets[] = {
    "Default", "Basement Demo", "Spring Surf", "Stairwell Echo", "Four Corners", "Laptop Speaker",
};

// The preset as the fidelity tool plays it, then the fades and ramps run out on the benchmark's input.
struct PresetPlayer
{
    kolvaray::render::PresetPlayer player;
    juce::AudioBuffer<float> input = makeProcessorBenchInput (blockSize * loopBlocks, hostRate);
    juce::AudioBuffer<float> block{2, blockSize};
    int position = 0;

    PresetPlayer (int place, float eye)
        : player ({place, eye, hostRate, blockSize, kolvaray::render::oversamplingAuto, 0})
    {
        for (int i = 0; i < warmUpBlocks; ++i)
            step();
    }

    void step()
    {
        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, input, c, position * blockSize, blockSize);

        player.process (block);
        position = (position + 1) % loopBlocks;
    }
};

double threadSeconds()
{
    timespec now{};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + (double) now.tv_nsec * 1.0e-9;
}

void factoryPreset48k (benchmark::State& state, int place)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    const float eye = (float) state.range (0);
    PresetPlayer player (place, eye);

    for (auto _ : state)
    {
        player.step();
        benchmark::DoNotOptimize (player.block.getReadPointer (0));
        benchmark::ClobberMemory();
    }

    const double audioSeconds = (double) state.iterations() * blockSize / hostRate;
    state.counters["realTimeFactor"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
    state.SetLabel (eye < 0.0f ? "DESTROY end" : "ENHANCE end");
}

void factoryPresetSurvey (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    constexpr int measuredBlocks = 375; // 4 s of audio

    struct Cost
    {
        juce::String name;
        double factor[2];
    };

    std::vector<Cost> costs;

    for (auto _ : state)
    {
        const auto& table = kolvaray::presets::getFactoryPresets();
        costs.clear();

        for (int place = 0; place < (int) table.size(); ++place)
        {
            Cost cost{table[(size_t) place].name, {0.0, 0.0}};

            for (int side = 0; side < 2; ++side)
            {
                PresetPlayer player (place, side == 0 ? -100.0f : 100.0f);
                const double start = threadSeconds();

                for (int i = 0; i < measuredBlocks; ++i)
                    player.step();

                const double spent = std::max (threadSeconds() - start, 1.0e-9);
                cost.factor[side] = (double) measuredBlocks * blockSize / hostRate / spent;
            }

            costs.push_back (cost);
        }
    }

    const auto worse = [] (const Cost& c) { return std::min (c.factor[0], c.factor[1]); };
    std::sort (costs.begin(), costs.end(), [&] (const Cost& a, const Cost& b) { return worse (a) < worse (b); });

    std::printf ("\n%-28s %12s %12s\n", "preset (dearest first)", "DESTROY x", "ENHANCE x");

    for (const auto& cost : costs)
        std::printf ("%-28s %12.1f %12.1f\n", cost.name.toRawUTF8(), cost.factor[0], cost.factor[1]);

    if (!costs.empty())
        state.counters["dearestRealTimeFactor"] = worse (costs.front());
}

bool registerPresetBenchmarks()
{
    for (const char* name : benchmarkedPresets)
    {
        const int place = kolvaray::presets::findFactoryPreset (name);
        const auto label = "factoryPreset48k/" + juce::String (name).removeCharacters (" ").toStdString();

        benchmark::RegisterBenchmark (label.c_str(), factoryPreset48k, place)
            ->Arg (-100)
            ->Arg (100)
            ->ArgName ("eye")
            ->Unit (benchmark::kMicrosecond);
    }

    if (const char* survey = std::getenv ("KOLVARAY_PRESET_SURVEY"); survey != nullptr && survey[0] == '1')
        benchmark::RegisterBenchmark ("factoryPresetSurvey", factoryPresetSurvey)
            ->Iterations (1)
            ->Unit (benchmark::kSecond);

    return true;
}

[[maybe_unused]] const bool registered = registerPresetBenchmarks();

} // namespace
