#include "processor/AnalysisRings.h"
#include "ui/engine/spectrum/SpectrumAnalysis.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

// The ENGINE page's 33 ms analysis tick: both FIFOs drained (a tick's worth of samples at 48 kHz each), the
// order-13 FFT of both histories and the 240-point map, and the added-content measure. The audio thread's
// pushes are not measured.
namespace
{
using namespace kolvaray;

void analysisTick (benchmark::State& state, float lo, float hi)
{
    constexpr int tickSamples = 1584; // 33 ms at 48 kHz
    AnalysisFifo input (8192), output (8192);
    std::vector<float> dry (tickSamples), wet (tickSamples);
    ui::SpectrumAnalyser analyser;
    long long n = 0;

    for (auto _ : state)
    {
        state.PauseTiming();

        for (int i = 0; i < tickSamples; ++i, ++n)
        {
            dry[(size_t) i] = 0.3f * (float) std::sin (0.0287 * (double) n);
            wet[(size_t) i] = std::tanh (4.0f * dry[(size_t) i]);
        }

        input.push (dry.data(), tickSamples);
        output.push (wet.data(), tickSamples);
        state.ResumeTiming();

        analyser.analyse (input, output, 48000.0, lo, hi);
        benchmark::DoNotOptimize (analyser.addedAmount);
    }
}

BENCHMARK_CAPTURE (analysisTick, fullRange, 20.0f, 20000.0f)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (analysisTick, zoomed, 200.0f, 2000.0f)->Unit (benchmark::kMicrosecond);

} // namespace
