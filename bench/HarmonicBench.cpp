#include "dsp/drive/HarmonicTap.h"
#include "ui/cards/drive/HarmonicAnalyzer.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
using kolvaray::HarmonicTap;
using kolvaray::ui::HarmonicAnalyzer;

constexpr double sampleRate = 48000.0;

// A driven note: a fundamental with a train of harmonics, so the search and refinement have work to do.
std::vector<float> drivenNote (int length)
{
    std::vector<float> s ((size_t) length);
    for (int n = 0; n < length; ++n)
    {
        double x = 0.0;
        for (int h = 1; h <= 12; ++h)
            x += std::sin (2.0 * 3.14159265358979 * 220.0 * h * n / sampleRate) / (h * h);
        s[(size_t) n] = (float) (0.5 * x);
    }
    return s;
}

// One analysis: two 8192-point magnitude transforms, the harmonic search and one history frame.
void harmonicAnalysisStep (benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals;
    const auto input = drivenNote (8192);
    HarmonicAnalyzer analyzer;
    analyzer.prepare ({}, sampleRate);
    analyzer.push (input.data(), input.data(), (int) input.size());

    for (auto _ : state)
    {
        analyzer.analyseBlock();
        benchmark::DoNotOptimize (analyzer.getResult());
    }
}
BENCHMARK (harmonicAnalysisStep)->Unit (benchmark::kMicrosecond);

// A card's 33 ms share at 48 kHz: pull 1584 new samples from a module's tap, one or two analyses.
void harmonicTapPull33ms (benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals;
    constexpr int perTick = 1584;
    HarmonicTap tap;
    tap.prepare (sampleRate, perTick);
    tap.readers.store (1);
    const auto note = drivenNote (perTick);
    juce::AudioBuffer<float> block (2, perTick);
    auto play = [&]
    {
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, note.data(), perTick);
        tap.captureInput (block, perTick, false);
        tap.captureOutput (block, perTick, false);
    };

    HarmonicAnalyzer analyzer;
    analyzer.prepare ({}, sampleRate);
    analyzer.pull (tap);
    for (int i = 0; i < 8; ++i)
    {
        play();
        analyzer.pull (tap);
    }

    for (auto _ : state)
    {
        state.PauseTiming();
        play();
        state.ResumeTiming();
        benchmark::DoNotOptimize (analyzer.pull (tap));
    }
}
BENCHMARK (harmonicTapPull33ms)->Unit (benchmark::kMicrosecond);
} // namespace
