#include "engine/model/Identifiers.h"
#include "engine/model/ModuleTypes.h"
#include "tests/ui/cards/CardTestRig.h"
#include "ui/cards/drive/DistCard.h"
#include "ui/cards/drive/TransferPreview.h"
#include "ui/cards/dynamics/OttCard.h"

#include "UiBench.h"

#include <benchmark/benchmark.h>

// What the DISTORT and OTT cards cost per 33 ms tick at their design size in the channel editor's pane: the tick
// (snapshot, tap pull, the harmonic analysis share or the history columns) and the paint of the card with its
// widgets, while a 220 Hz sine runs through a real chain. Rendering the audio is not timed.
namespace
{
using namespace kolvaray;

constexpr int cardWidth = 700, cardHeight = 360;
constexpr int blocksPerTick = 6; // 6 x 256 samples at 48 kHz: one 33 ms tick of audio

const ui::Palette& palette()
{
    static const ui::Palette p = []
    {
        ui::Palette q;
        q.ice = q.destroy;
        return q;
    }();
    return p;
}

template <class Card> void tickAndPaint (benchmark::State& state, int kind, const char* prefix)
{
    bench::ensureGui();
    const juce::ScopedNoDenormals noDenormals;
    testing::AudioRunner audio ({kind}, 0.5f);
    const auto stage = stageIdOf (kind, 1);
    const ui::LiveSource source = [&]
    {
        ui::Live live;
        live.module = audio.chain.getModule (stage);
        return live;
    };

    Card card (&palette(), source, prefix);
    card.setSlotState (audio.channel);
    card.setBounds (0, 0, cardWidth, cardHeight);
    juce::Image image (juce::Image::ARGB, cardWidth, cardHeight, true);
    double now = 0.0;

    const auto oneTick = [&]
    {
        card.live = source();
        card.tick (now += ui::LiveCard::tickIntervalMs);
        juce::Graphics g (image);
        card.paintEntireComponent (g, true);
    };

    // Attach, fill the analysis and the histories, and let the caches be made.
    for (int t = 0; t < 40; ++t)
    {
        audio.runBlocks (blocksPerTick);
        oneTick();
    }

    for (auto _ : state)
    {
        state.PauseTiming();
        audio.runBlocks (blocksPerTick);
        state.ResumeTiming();

        oneTick();
        benchmark::ClobberMemory();
    }
}

void distCardTickAndPaint (benchmark::State& state)
{
    tickAndPaint<ui::DistCard> (state, ModuleType::distort, "d1");
}
BENCHMARK (distCardTickAndPaint)->Unit (benchmark::kMillisecond);

void ottCardTickAndPaint (benchmark::State& state)
{
    tickAndPaint<ui::OttCard> (state, ModuleType::ott, "o1");
}
BENCHMARK (ottCardTickAndPaint)->Unit (benchmark::kMillisecond);

// One rebuild of the transfer preview after a change of the shaper's settings (at most one per 100 ms).
void distTransferPreviewBuild (benchmark::State& state)
{
    juce::ValueTree channel ("MASTER");
    channel.setProperty ("d1Algo", 3, nullptr);
    channel.setProperty ("d1Drive", 24.0, nullptr);
    const auto record = readSlotRecord (channel, "d1");
    ui::TransferPreview preview;

    for (auto _ : state)
    {
        ui::buildTransferPreview (preview, record);
        benchmark::DoNotOptimize (preview.outputDb);
    }
}
BENCHMARK (distTransferPreviewBuild)->Unit (benchmark::kMillisecond);

const ui::TransferPreview& drivenPreview()
{
    static const auto preview = []
    {
        juce::ValueTree channel ("MASTER");
        channel.setProperty ("d1Drive", 24.0, nullptr);
        ui::TransferPreview p;
        ui::buildTransferPreview (p, readSlotRecord (channel, "d1"));
        return p;
    }();
    return preview;
}

const bool registered = bench::registerPainters ({
    {"distCard/transferPlot", 160, 160,
     [] (juce::Graphics& g, juce::Rectangle<float> r)
     { ui::drawTransferPlot (g, r.reduced (8.0f), drivenPreview(), -6.0f, true, look::accentShades (palette().ice)); }},
    {"distCard/cycleTrace", 160, 160,
     [] (juce::Graphics& g, juce::Rectangle<float> r)
     {
         const auto& cycle = drivenPreview().cycle;
         ui::drawCycleTrace ((int) cycle.size(), r, g, [&] (int i) { return cycle[(size_t) i]; },
                             look::accentShades (palette().ice).light, 2.0f);
     }},
});

} // namespace
