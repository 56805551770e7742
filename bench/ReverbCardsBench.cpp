#include "dsp/modules/RoomDsp.h"
#include "engine/model/ModuleTypes.h"
#include "engine/runtime/ModuleFactory.h"
#include "ui/cards/space/ReverbCard.h"
#include "ui/cards/space/RoomCard.h"
#include "ui/cards/space/SpaceReadouts.h"
#include "ui/engine/chain/ChainOps.h"

#include "UiBench.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <memory>

// What the REVERB cards cost: a 33 ms tick plus a paint of the whole card at its design size (the ENGINE page's
// card area), with the plots' images cached and, for the worst case, re-rendered because a keyed input moved;
// and the space readouts on their own.
namespace
{
using namespace kolvaray;

constexpr int cardWidth = 704;
constexpr int cardHeight = 352;

std::unique_ptr<RoomDsp> preparedReverb()
{
    auto module = createDsp (ModuleType::reverb);
    module->prepare (48000.0, 2048);
    return std::unique_ptr<RoomDsp> (dynamic_cast<RoomDsp*> (module.release()));
}

// 33 ms of a decaying wet signal into the tap, as the audio thread captures it between two ticks.
struct TapFeed
{
    juce::AudioBuffer<float> block{2, 1584};
    long sample = 0;

    void into (StereoTap& tap)
    {
        for (int i = 0; i < block.getNumSamples(); ++i, ++sample)
        {
            const auto x = 0.4f * (float) std::sin ((double) sample * 0.0288);
            block.setSample (0, i, x);
            block.setSample (1, i, 0.8f * x);
        }

        tap.captureInput (block, block.getNumSamples(), false);
        tap.blockLevel = 0.3f;
        tap.capture (block, block.getNumSamples(), false);
    }
};

// A tick then a paint of the REVERB card; with changeDecay a DECAY edit between the paints re-renders the plot.
void reverbCardTickAndPaint (benchmark::State& state, bool changeDecay)
{
    bench::ensureGui();
    auto room = preparedReverb();
    const ui::Palette palette;
    ui::ReverbCard card (&palette, {}, "r1");
    juce::ValueTree channel ("MASTER");
    channel.setProperty ("r1Model", 0, nullptr);
    card.setSlotState (channel);
    card.setBounds (0, 0, cardWidth, cardHeight);
    card.live.module = room.get();

    juce::Image image (juce::Image::ARGB, cardWidth, cardHeight, true);
    TapFeed feed;
    double now = 0.0;
    card.tickAt (now);

    for (int i = 0; i < 130; ++i) // a full scope: 4 s of ticks
    {
        feed.into (room->tap);
        card.tickAt (now += 33.0);
    }

    int edits = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        feed.into (room->tap);
        if (changeDecay)
            channel.setProperty ("r1Decay", 0.3 + 0.1 * (++edits % 4), nullptr);
        state.ResumeTiming();

        card.tickAt (now += 33.0);
        juce::Graphics g (image);
        card.paintEntireComponent (g, false);
        benchmark::ClobberMemory();
    }
}

// A paint of the room card (it has no tick): hovered, with both images cached, or while a handle is dragged so
// that the image of the dragged value re-renders every frame.
void roomCardPaint (benchmark::State& state, const char* draggedId, double base, double step, bool plotsOnly)
{
    bench::ensureGui();
    const ui::Palette palette;
    ui::RoomCard card (&palette, {}, "r1");
    juce::ValueTree channel ("MASTER");
    eng::applyInsertDefaults (channel, "r1", nullptr);
    card.setSlotState (channel);
    card.setBounds (0, 0, cardWidth, cardHeight);
    card.hoverHandle = ui::RoomCard::lfHandle;

    juce::Image image (juce::Image::ARGB, cardWidth, cardHeight, true);
    {
        juce::Graphics g (image);
        card.paintEntireComponent (g, false);
    }

    int moves = 0;
    for (auto _ : state)
    {
        if (draggedId != nullptr)
            channel.setProperty (draggedId, base + step * (++moves % 20), nullptr);

        juce::Graphics g (image);
        // What a drag or a hover repaints: the two panels (the knobs lie outside them).
        if (plotsOnly)
            g.reduceClipRegion (card.mainPlotArea().expanded (2.0f).toNearestInt());
        card.paintEntireComponent (g, false);
        benchmark::ClobberMemory();
    }
}

void stereoImageUpdate (benchmark::State& state)
{
    ui::StereoImage image;
    ui::StereoFold fold;
    fold.lanes = {0.5f, 0.4f, 0.3f, 0.0f, 0.1f, 0.08f, 0.05f, 0.1f, 0.07f, 0.04f};

    for (auto _ : state)
    {
        ui::updateStereoImage (image, fold, 8, 0.033);
        benchmark::DoNotOptimize (image);
    }
}

const bool registered = bench::registerPainters ({
    {"space/stereoImage", 240, 120,
     [] (juce::Graphics& g, juce::Rectangle<float> r)
     {
         static const ui::StereoImage image{0.7f, 0.4f, 0.35f, -2.5f, true};
         ui::paintStereoImage (g, r, image);
     }},
    {"space/wetPeakArea", 380, 170,
     [] (juce::Graphics& g, juce::Rectangle<float> r)
     {
         static auto* area = []
         {
             auto* a = new ui::WetPeakArea();
             ui::layoutWetPeakArea (*a, {0.0f, 0.0f, 380.0f, 170.0f});
             ui::StereoFold column;
             for (int i = 0; i < 400; ++i)
             {
                 column.lanes[StereoTap::outputPeakLeft] = 0.5f + 0.3f * std::sin ((float) i * 0.05f);
                 column.lanes[StereoTap::moduleLevel] = 0.2f;
                 ui::pushWetColumn (*a, column);
             }
             return a;
         }();
         juce::ignoreUnused (r);
         ui::paintWetPeakArea (*area, g);
     }},
});

BENCHMARK_CAPTURE (reverbCardTickAndPaint, cached, false)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (reverbCardTickAndPaint, decayEdited, true)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (roomCardPaint, wholeCard, nullptr, 0.0, 0.0, false)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (roomCardPaint, hoveredPlots, nullptr, 0.0, 0.0, true)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (roomCardPaint, distanceDragged, "r1Dist", 3.0, 0.1, true)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (roomCardPaint, lfDragged, "r1LfRatio", 0.5, 0.05, true)->Unit (benchmark::kMicrosecond);
BENCHMARK (stereoImageUpdate)->Unit (benchmark::kMicrosecond);

} // namespace
