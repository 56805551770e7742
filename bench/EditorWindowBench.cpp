#include "bench/UiBench.h"

#include "processor/KolvaRayProcessor.h"
#include "ui/editor/window/KolvaRayEditor.h"

#include <benchmark/benchmark.h>

#include <memory>

// What a frame of the whole editor window costs at its design size: everything the window and its children
// draw, into a software image as the window is drawn on Linux. On the EYE page each frame follows one
// animation tick of the face, with the output it listens to loud, so the face is at its busiest; a tick
// frame is what the window redraws after a tick, a whole frame what it draws when it opens or resizes.
namespace
{
using namespace kolvaray;

constexpr int samplesPerTick = 1600; // 48 kHz at 30 ticks a second

struct EditorBench
{
    explicit EditorBench (float eye)
    {
        bench::ensureGui();
        processor = std::make_unique<KolvaRayProcessor>();
        processor->prepareToPlay (48000.0, 512);

        auto* reactor = processor->parameters.getParameter ("reactor");
        reactor->setValueNotifyingHost (reactor->convertTo0to1 (eye));

        editor = std::make_unique<KolvaRayEditor> (*processor);
        block.resize ((size_t) samplesPerTick);
    }

    ~EditorBench()
    {
        editor.reset();
        processor.reset();
    }

    // One tick of the face as its timer makes it, after a tick's worth of loud output with a hit every
    // half second.
    void tick()
    {
        for (auto& s : block)
        {
            const bool hit = sample % 24000 < 1200;
            s = (hit ? 0.9f : 0.35f) *
                std::sin (2.0f * juce::MathConstants<float>::pi * 55.0f * (float) sample / 48000.0f);
            ++sample;
        }

        processor->outputScope.write (block.data(), block.data(), samplesPerTick);
        editor->getReactorFace().tick();
    }

    void paint (juce::Image& image)
    {
        juce::Graphics g (image);
        editor->paintEntireComponent (g, false);
    }

    // What the window draws after a tick: the face's area, which is all a tick repaints while the tint
    // stays, with the window's background under it and the labels over it.
    void paintTick (juce::Image& image)
    {
        juce::Graphics g (image);
        g.reduceClipRegion (
            editor->getLocalArea (&editor->getReactorFace(), editor->getReactorFace().getLocalBounds()));
        editor->paintEntireComponent (g, false);
    }

    std::unique_ptr<KolvaRayProcessor> processor;
    std::unique_ptr<KolvaRayEditor> editor;
    std::vector<float> block;
    int sample = 0;
};

void eyePageFrame (benchmark::State& state, float eye)
{
    EditorBench bench (eye);
    juce::Image image (juce::Image::ARGB, 1000, 620, true);

    for (int i = 0; i < 300; ++i)
        bench.tick();

    bench.paint (image); // renders the caches

    for (auto _ : state)
    {
        bench.tick();
        bench.paint (image);
        benchmark::ClobberMemory();
    }
}

void eyePageTick (benchmark::State& state, float eye)
{
    EditorBench bench (eye);
    juce::Image image (juce::Image::ARGB, 1000, 620, true);

    for (int i = 0; i < 300; ++i)
        bench.tick();

    bench.paint (image);

    for (auto _ : state)
    {
        bench.tick();
        bench.paintTick (image);
        benchmark::ClobberMemory();
    }
}

void enginePageFrame (benchmark::State& state)
{
    EditorBench bench (0.0f);
    bench.editor->showEnginePage (true);
    juce::Image image (juce::Image::ARGB, 1000, 620, true);
    bench.paint (image);

    for (auto _ : state)
    {
        bench.paint (image);
        benchmark::ClobberMemory();
    }
}

// The first frame of a new window: every child's caches are made within it.
void openingFrame (benchmark::State& state)
{
    juce::Image image (juce::Image::ARGB, 1000, 620, true);
    bench::firstPaintBench (
        state, [] { return std::make_unique<EditorBench> (0.0f); }, [&image] (EditorBench& b) { b.paint (image); });
}

[[maybe_unused]] const bool registered = []
{
    const struct
    {
        const char* name;
        float eye;
    } eyes[] = {{"clean point", 0.0f}, {"destroy 60", -60.0f}, {"enhance 60", 60.0f}};

    for (const auto& e : eyes)
    {
        const auto eye = e.eye;
        benchmark::RegisterBenchmark ((std::string ("editorWindow/eye page frame/") + e.name).c_str(),
                                      [eye] (benchmark::State& state) { eyePageFrame (state, eye); })
            ->Unit (benchmark::kMillisecond);
        benchmark::RegisterBenchmark ((std::string ("editorWindow/eye page tick/") + e.name).c_str(),
                                      [eye] (benchmark::State& state) { eyePageTick (state, eye); })
            ->Unit (benchmark::kMillisecond);
    }

    benchmark::RegisterBenchmark ("editorWindow/engine page frame", enginePageFrame)->Unit (benchmark::kMillisecond);
    benchmark::RegisterBenchmark ("editorWindow/opening frame", openingFrame)
        ->Unit (benchmark::kMillisecond)
        ->Iterations (10);

    return true;
}();
} // namespace
