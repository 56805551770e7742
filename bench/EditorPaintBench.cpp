#include "bench/UiBench.h"
#include "processor/AnalysisRings.h"
#include "ui/editor/reactor/ReactorFace.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

// What one frame of the EYE page's animated face costs: the face painted at its place in a 1000 x 620
// window, into a software image as the editor's window is drawn on Linux, with every layer on and the
// particle pool at its busiest. The first frame renders the backdrop panels and the tinted pictures; the
// frames after it draw from those caches.
namespace
{
using namespace kolvaray;

constexpr int windowWidth = 1000, windowHeight = 620, pageTop = 44;
constexpr int samplesPerTick = 1600; // 48 kHz at 30 ticks a second

// A face on its own "reactor" parameter, hearing a loud bass line with a hit every half second, so that
// the glows react and the particles spawn at their fastest.
struct FaceBench
{
    juce::AudioParameterFloat reactor{"reactor", "Reactor", {-100.0f, 100.0f, 0.1f}, 0.0f};
    OutputScopeRing ring;
    std::unique_ptr<ReactorFace> face;
    std::vector<float> block = std::vector<float> (samplesPerTick);
    int sample = 0;

    // Without hits the bass line is a steady tone, as a held note or the host's test tone.
    bool hits = true;

    explicit FaceBench (float eye, bool withHits = true) : hits (withHits)
    {
        reactor.setValueNotifyingHost (reactor.convertTo0to1 (eye));
        ring.prepare();
        face = std::make_unique<ReactorFace> (reactor);
        face->setBounds (0, 0, 1000, 520);
        face->outputScope = &ring;
        face->sampleRateSource = [] { return 48000.0; };
    }

    void tick()
    {
        for (auto& s : block)
        {
            const auto hit = hits && sample % 24000 < 1200;
            s = (hit ? 0.9f : 0.35f) *
                std::sin (2.0f * juce::MathConstants<float>::pi * 55.0f * (float) sample / 48000.0f);
            ++sample;
        }

        ring.write (block.data(), block.data(), samplesPerTick);
        face->tick();
    }

    int liveParticles() const
    {
        int n = 0;

        for (const auto& p : face->motion().particles)
            n += p.life > 0.0f ? 1 : 0;

        return n;
    }

    // Ticks until the pool has been full for a while: the busiest the face gets.
    void warmUp()
    {
        for (int i = 0; i < 300; ++i)
            tick();
    }

    void paintFrame (juce::Image& window)
    {
        juce::Graphics g (window);
        g.addTransform (juce::AffineTransform::translation (0.0f, (float) pageTop));
        face->paintEntireComponent (g, false);
    }

    // What the window draws after a tick: only what the tick asked to repaint.
    void paintTickArea (juce::Image& window)
    {
        juce::Graphics g (window);
        g.addTransform (juce::AffineTransform::translation (0.0f, (float) pageTop));
        g.reduceClipRegion (face->pendingArea());
        face->paintEntireComponent (g, false);
    }
};

// A steady frame paints the whole face after each tick, as the window does when something over it moves; a
// tick repaint only what the tick asked for, as the window does while nothing else moves.
void steadyFrame (benchmark::State& state, float eye, bool onlyTickArea, bool hits = true)
{
    bench::ensureGui();
    FaceBench bench (eye, hits);
    bench.warmUp();
    juce::Image window (juce::Image::ARGB, windowWidth, windowHeight, true);
    bench.paintFrame (window); // renders the caches

    for (auto _ : state)
    {
        bench.tick();

        if (onlyTickArea)
            bench.paintTickArea (window);
        else
            bench.paintFrame (window);

        benchmark::ClobberMemory();
    }

    state.counters["particles"] = (double) bench.liveParticles();
    state.counters["wholeFrames"] = (double) bench.face->wholeFrames();
    state.counters["partFrames"] = (double) bench.face->partFrames();
    state.counters["cacheRenders"] =
        (double) (bench.face->backdropCache().renders + bench.face->reactorImages().tints.renders());

    // What the shape layers keep, over all their sets (a kept pixel is four bytes).
    double kept = 0.0;

    for (const auto& set : bench.face->shapeLayerBank().allSets())
        kept +=
            set.plates.keptPixels() + set.socket.keptPixels() + set.details.keptPixels() + set.lidShades.keptPixels();

    state.counters["shapeLayerMB"] = kept * 4.0 / (1024.0 * 1024.0);
}

// A new face each time, so its panels and tinted pictures are rendered within the frame; the picture's
// decode stays in JUCE's image cache and the brushed tile is the process's, as for a second editor.
void firstFrame (benchmark::State& state, float eye)
{
    bench::ensureGui();
    juce::Image window (juce::Image::ARGB, windowWidth, windowHeight, true);

    bench::firstPaintBench (
        state,
        [eye]
        {
            auto bench = std::make_unique<FaceBench> (eye);
            bench->warmUp();
            return bench;
        },
        [&window] (FaceBench& bench) { bench.paintFrame (window); });
}

[[maybe_unused]] const bool registered = []
{
    const struct
    {
        const char* name;
        float eye;
    } sides[] = {{"clean point", 0.0f}, {"full destroy", -100.0f}, {"full enhance", 100.0f}, {"enhance 60", 60.0f}};

    for (const auto& side : sides)
    {
        const auto eye = side.eye;
        benchmark::RegisterBenchmark ((std::string ("reactorFace/steady frame/") + side.name).c_str(),
                                      [eye] (benchmark::State& state) { steadyFrame (state, eye, false); })
            ->Unit (benchmark::kMillisecond);
        benchmark::RegisterBenchmark ((std::string ("reactorFace/tick repaint/") + side.name).c_str(),
                                      [eye] (benchmark::State& state) { steadyFrame (state, eye, true); })
            ->Unit (benchmark::kMillisecond);
        benchmark::RegisterBenchmark ((std::string ("reactorFace/tick repaint, steady tone/") + side.name).c_str(),
                                      [eye] (benchmark::State& state) { steadyFrame (state, eye, true, false); })
            ->Unit (benchmark::kMillisecond);
        benchmark::RegisterBenchmark ((std::string ("reactorFace/first frame/") + side.name).c_str(),
                                      [eye] (benchmark::State& state) { firstFrame (state, eye); })
            ->Unit (benchmark::kMillisecond)
            ->Iterations (20);
    }

    return true;
}();
} // namespace
