#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

// Shared by the paint benchmarks: each file registers its own painters, so views of different kinds never
// edit one list.
namespace kolvaray::bench
{

inline void ensureGui()
{
    // Started once for the process and never shut down: fonts must not be made before JUCE's GUI runs.
    static auto* gui = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (gui);
}

struct Painter
{
    const char* name;
    int width, height;
    std::function<void (juce::Graphics&, juce::Rectangle<float>)> paint;
};

// One paint into a software image at the painter's size, as the editor's windows are drawn on Linux; the
// first paint (which fills caches) is not measured.
inline void paintBench (benchmark::State& state, const Painter& painter)
{
    ensureGui();
    juce::Image image (juce::Image::ARGB, painter.width, painter.height, true);
    const auto bounds = juce::Rectangle<int> (painter.width, painter.height).toFloat();

    {
        juce::Graphics warmUp (image);
        painter.paint (warmUp, bounds);
    }

    for (auto _ : state)
    {
        juce::Graphics g (image);
        painter.paint (g, bounds);
        benchmark::ClobberMemory();
    }
}

// Registers each painter as "uiPaint/<name>"; returns true so a file can do it in a static initialiser.
inline bool registerPainters (const std::vector<Painter>& painters)
{
    for (const auto& painter : painters)
        benchmark::RegisterBenchmark ((std::string ("uiPaint/") + painter.name).c_str(),
                                      [painter] (benchmark::State& state) { paintBench (state, painter); })
            ->Unit (benchmark::kMicrosecond);

    return true;
}

// Times the first paint of a freshly made view: making it (make returns an owning pointer) and destroying it
// are not measured, so what is timed is the paint that fills its caches.
template <typename Make, typename Paint>
void firstPaintBench (benchmark::State& state, const Make& make, const Paint& paint)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        auto view = make();
        state.ResumeTiming();

        paint (*view);
        benchmark::ClobberMemory();

        state.PauseTiming();
        view.reset();
        state.ResumeTiming();
    }
}

} // namespace kolvaray::bench
