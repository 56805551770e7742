#include "bench/UiBench.h"

#include "engine/model/EngineTree.h"
#include "processor/KolvaRayProcessor.h"
#include "ui/editor/window/KolvaRayEditor.h"
#include "ui/engine/chain/ChainOps.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

// The ENGINE page as it runs: the whole window at 1000 x 620 on the ENGINE page in MULTI with three bands
// and the MASTER channel open, the audio playing and the page's timer analysing it. A frame is everything the
// window draws (the spectrum background and the tiles from their caches, drawn once before timing); the tick is
// the page's own 33 ms timer over a tick's worth of audio (drain, two FFTs of order 13, the 240-point maps,
// the added content, the tiles' levels and the snapshot).
namespace
{
using namespace kolvaray;

constexpr double rate = 48000.0;
constexpr int hostBlock = 512;
constexpr int tickSamples = 1584;

struct EnginePageBench
{
    // With bands, the page in MULTI with three bands and the MASTER channel open; without, the page as it opens
    // on the "Default" preset, its spectrum in view.
    explicit EnginePageBench (float eye = -60.0f, bool bands = true) : noisy (!bands)
    {
        bench::ensureGui();
        processor = std::make_unique<KolvaRayProcessor>();
        processor->setRateAndBufferSizeDetails (rate, hostBlock);
        processor->prepareToPlay (rate, hostBlock);

        auto* reactor = processor->parameters.getParameter ("reactor");
        reactor->setValueNotifyingHost (reactor->convertTo0to1 (eye));

        if (!bands)
        {
            editor = std::make_unique<KolvaRayEditor> (*processor);
            editor->showEnginePage (true);

            for (int i = 0; i < 30; ++i)
                tick();

            image = juce::Image (juce::Image::ARGB, 1000, 620, true);
            paint();
            return;
        }

        auto scene = processor->getScene (0);
        scene.setProperty (EngineIds::multi, true, nullptr);

        const double edges[][2] = {{60.0, 250.0}, {250.0, 2000.0}, {2000.0, 12000.0}};

        for (int i = 0; i < 3; ++i)
        {
            juce::ValueTree band (EngineIds::band);
            band.setProperty (EngineIds::lo, edges[i][0], nullptr);
            band.setProperty (EngineIds::hi, edges[i][1], nullptr);
            band.setProperty (EngineIds::slot, i, nullptr);
            initEmptyChannel (band);
            scene.appendChild (band, nullptr);
        }

        processor->syncEngine (true);

        editor = std::make_unique<KolvaRayEditor> (*processor);
        editor->showEnginePage (true);
        auto& page = editor->getEngineView();
        page.refreshScene();
        const auto ids = eng::chainSlotIds (scene.getChildWithName (EngineIds::master), false);
        page.openChannel (-1, ids.isEmpty() ? juce::String() : ids[0]);

        for (int i = 0; i < 30; ++i)
            tick();

        image = juce::Image (juce::Image::ARGB, 1000, 620, true);
        paint(); // renders the caches
    }

    ~EnginePageBench()
    {
        editor.reset();
        processor.reset();
    }

    void play()
    {
        juce::AudioBuffer<float> block (2, hostBlock);

        for (int done = 0; done < tickSamples; done += hostBlock)
        {
            const int n = std::min (hostBlock, tickSamples - done);
            juce::AudioBuffer<float> part (block.getArrayOfWritePointers(), 2, n);

            for (int i = 0; i < n; ++i, ++sample)
            {
                if (noisy)
                {
                    // The editor's CPU run's signal: a 220 Hz sine with a little noise.
                    const auto x =
                        0.25f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * sample / rate);
                    part.setSample (0, i, x + 0.02f * (random.nextFloat() * 2.0f - 1.0f));
                    part.setSample (1, i, x + 0.02f * (random.nextFloat() * 2.0f - 1.0f));
                    continue;
                }

                const auto x = 0.3f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 * sample / rate);
                part.setSample (0, i, x);
                part.setSample (1, i, x);
            }

            processor->processBlock (part, midi);
        }
    }

    void tick()
    {
        play();
        editor->getEngineView().timerCallback();
    }

    void paint()
    {
        juce::Graphics g (image);
        editor->paintEntireComponent (g, false);
    }

    // What the window draws after a tick of the page: the spectrum's area the tick repainted.
    void paintTick()
    {
        auto& page = editor->getEngineView();
        auto area = page.spectrumRepaint;
        area.offsetAll (editor->getLocalPoint (&page, juce::Point<int>()));
        juce::Graphics g (image);
        g.reduceClipRegion (area);
        editor->paintEntireComponent (g, false);
    }

    std::unique_ptr<KolvaRayProcessor> processor;
    std::unique_ptr<KolvaRayEditor> editor;
    juce::MidiBuffer midi;
    juce::Image image;
    long long sample = 0;
    bool noisy = false;
    juce::Random random{5};
};

void enginePageFrame (benchmark::State& state)
{
    EnginePageBench bench;

    for (auto _ : state)
    {
        state.PauseTiming();
        bench.tick();
        state.ResumeTiming();

        bench.paint();
        benchmark::ClobberMemory();
    }
}

void enginePageTick (benchmark::State& state)
{
    EnginePageBench bench;
    auto& page = bench.editor->getEngineView();

    for (auto _ : state)
    {
        state.PauseTiming();
        bench.play();
        state.ResumeTiming();

        page.timerCallback();
        benchmark::ClobberMemory();
    }
}

// The page on "Default" after each tick of its timer: the tick's work and the repaint of what its spectrum
// curves changed, at the eye's clean point and its ends (where the added content shows).
void spectrumTick (benchmark::State& state, float eye)
{
    EnginePageBench bench (eye, false);
    auto& page = bench.editor->getEngineView();
    double pixels = 0.0;

    for (auto _ : state)
    {
        state.PauseTiming();
        bench.play();
        state.ResumeTiming();

        page.timerCallback();
        bench.paintTick();
        benchmark::ClobberMemory();

        for (const auto& r : page.spectrumRepaint)
            pixels += (double) r.getWidth() * r.getHeight();
    }

    state.counters["repaintedPixels"] = benchmark::Counter (pixels, benchmark::Counter::kAvgIterations);
}

[[maybe_unused]] const bool registered = []
{
    for (const auto& [name, eye] :
         {std::pair{"clean point", 0.0f}, {"full destroy", -100.0f}, {"full enhance", 100.0f}})
    {
        const auto at = eye;
        benchmark::RegisterBenchmark ((std::string ("enginePage/spectrum tick and repaint/") + name).c_str(),
                                      [at] (benchmark::State& state) { spectrumTick (state, at); })
            ->Unit (benchmark::kMillisecond);
    }

    return true;
}();

BENCHMARK (enginePageFrame)->Name ("enginePage/frame, three bands, channel open")->Unit (benchmark::kMillisecond);
BENCHMARK (enginePageTick)->Name ("enginePage/timer tick")->Unit (benchmark::kMicrosecond);

} // namespace
