#include "engine/model/Identifiers.h"
#include "engine/model/ModuleTypes.h"
#include "tests/ui/cards/CardTestRig.h"
#include "ui/cards/space/DelayCard.h"
#include "ui/cards/space/SpreaderCard.h"

#include "UiBench.h"

#include <memory>

// The DELAY and SPREADER cards at their size in the ENGINE page's pane at the editor's design size: one 33 ms
// tick over a running chain (the tap's new frames) followed by a paint of the whole card, which is more than a
// tick repaints; and the paint alone, with its caches warm.
namespace
{
using namespace kolvaray;

constexpr int cardWidth = 704, cardHeight = 352;

// A card over a chain that holds its module, the audio and the clock the ticks read.
template <class Card> struct CardOverChain
{
    CardOverChain (int kindToUse, const char* prefix)
        : kind (kindToUse), stage (stageIdOf (kind, 1)), audio ({kind}, 0.5f), card (&palette, {}, prefix)
    {
        palette.ice = palette.destroy;
        card.setSlotState (audio.channel);
        card.setBounds (0, 0, cardWidth, cardHeight);
        update(); // attaches

        for (int t = 0; t < 150; ++t) // a history to draw
        {
            audio.runBlocks (blocksPerTick);
            update();
        }
    }

    // The tick's work after its snapshot.
    void update()
    {
        now += 33.0;
        card.live = ui::fetchLive (&audio.chain, kind, stage);
        card.updateLive (now);
    }

    void paint()
    {
        juce::Graphics g (image);
        card.paintEntireComponent (g, false);
    }

    static constexpr int blocksPerTick = 6; // 33 ms at 48 kHz

    const int kind, stage;
    testing::AudioRunner audio;
    ui::Palette palette;
    Card card;
    double now = 0.0;
    juce::Image image{juce::Image::ARGB, cardWidth, cardHeight, true};
};

// With withTick, each iteration first runs 33 ms of audio (not timed) and the tick's work on it.
template <class Card> void cardBench (benchmark::State& state, int kind, const char* prefix, bool withTick)
{
    bench::ensureGui();
    CardOverChain<Card> rig (kind, prefix);
    rig.paint();

    for (auto _ : state)
    {
        if (withTick)
        {
            state.PauseTiming();
            rig.audio.runBlocks (rig.blocksPerTick);
            state.ResumeTiming();
            rig.update();
        }

        rig.paint();
        benchmark::ClobberMemory();
    }
}

void delayCardTickAndPaint (benchmark::State& state)
{
    cardBench<ui::DelayCard> (state, ModuleType::delay, "y1", true);
}

void delayCardPaint (benchmark::State& state)
{
    cardBench<ui::DelayCard> (state, ModuleType::delay, "y1", false);
}

void spreaderCardTickAndPaint (benchmark::State& state)
{
    cardBench<ui::SpreaderCard> (state, ModuleType::spreader, "s1", true);
}

void spreaderCardPaint (benchmark::State& state)
{
    cardBench<ui::SpreaderCard> (state, ModuleType::spreader, "s1", false);
}

} // namespace

BENCHMARK (delayCardTickAndPaint)->Unit (benchmark::kMicrosecond);
BENCHMARK (delayCardPaint)->Unit (benchmark::kMicrosecond);
BENCHMARK (spreaderCardTickAndPaint)->Unit (benchmark::kMicrosecond);
BENCHMARK (spreaderCardPaint)->Unit (benchmark::kMicrosecond);
