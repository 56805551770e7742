#include "engine/model/Identifiers.h"
#include "engine/model/ModuleTypes.h"
#include "tests/ui/cards/CardTestRig.h"
#include "ui/cards/space/UtilityCard.h"
#include "ui/cards/tone/FilterCard.h"
#include "ui/cards/tone/PhaserCard.h"

#include "UiBench.h"

#include <initializer_list>
#include <utility>

// The FILTER, PHASER and UTILITY cards at their size in the ENGINE page's pane at the editor's design size: one
// 33 ms tick over a running chain followed by a paint of the whole card (more than a tick repaints). The FILTER
// runs with an envelope and the PHASER with a sweep, so each paint draws the live curve as well.
namespace
{
using namespace kolvaray;

constexpr int cardWidth = 704, cardHeight = 352;
constexpr int blocksPerTick = 6; // 33 ms at 48 kHz

template <class Card> struct CardOverChain
{
    CardOverChain (int kindToUse, const char* prefix, std::initializer_list<std::pair<const char*, double>> settings)
        : kind (kindToUse), stage (stageIdOf (kind, 1)), audio ({kind}, 0.5f), card (&palette, {}, prefix)
    {
        for (const auto& [name, value] : settings)
            audio.channel.setProperty (juce::String (prefix) + name, value, nullptr);

        audio.record = readChannelRecord (audio.channel, false);
        syncChain (audio.chain, audio.record);
        palette.ice = palette.destroy;
        card.setSlotState (audio.channel);
        card.setBounds (0, 0, cardWidth, cardHeight);

        for (int t = 0; t < 150; ++t) // settled, with a history to draw
        {
            audio.runBlocks (blocksPerTick);
            tick();
        }
    }

    void tick()
    {
        now += 33.0;
        card.live = ui::fetchLive (&audio.chain, kind, stage);

        if constexpr (std::is_same_v<Card, ui::UtilityCard>)
            card.updateLive (now);
        else
            card.updateLive();
    }

    void paint()
    {
        juce::Graphics g (image);
        card.paintEntireComponent (g, false);
    }

    const int kind, stage;
    testing::AudioRunner audio;
    ui::Palette palette;
    Card card;
    double now = 0.0;
    juce::Image image{juce::Image::ARGB, cardWidth, cardHeight, true};
};

// Each iteration runs 33 ms of audio (not timed), then the tick's work on it and a paint of the card.
template <class Card>
void tickAndPaint (benchmark::State& state, int kind, const char* prefix,
                   std::initializer_list<std::pair<const char*, double>> settings)
{
    bench::ensureGui();
    CardOverChain<Card> rig (kind, prefix, settings);
    rig.paint();

    for (auto _ : state)
    {
        state.PauseTiming();
        rig.audio.runBlocks (blocksPerTick);
        state.ResumeTiming();

        rig.tick();
        rig.paint();
        benchmark::ClobberMemory();
    }
}

void filterCardTickAndPaint (benchmark::State& state)
{
    tickAndPaint<ui::FilterCard> (state, ModuleType::filter, "f1", {{"Freq", 500.0}, {"Env", 2.0}, {"Reso", 0.5}});
}

void phaserCardTickAndPaint (benchmark::State& state)
{
    tickAndPaint<ui::PhaserCard> (state, ModuleType::phaser, "p1", {{"Rate", 2.0}, {"Mix", 0.5}, {"Stages", 4.0}});
}

void utilityCardTickAndPaint (benchmark::State& state)
{
    tickAndPaint<ui::UtilityCard> (state, ModuleType::utility, "u1", {{"Pan", -0.3}});
}

} // namespace

BENCHMARK (filterCardTickAndPaint)->Unit (benchmark::kMicrosecond);
BENCHMARK (phaserCardTickAndPaint)->Unit (benchmark::kMicrosecond);
BENCHMARK (utilityCardTickAndPaint)->Unit (benchmark::kMicrosecond);
