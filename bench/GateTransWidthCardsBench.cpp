#include "engine/model/Identifiers.h"
#include "engine/model/ModuleTypes.h"
#include "tests/ui/cards/CardTestRig.h"
#include "ui/cards/dynamics/GateCard.h"
#include "ui/cards/dynamics/TransCard.h"
#include "ui/cards/space/WidthCard.h"

#include "UiBench.h"

#include <memory>

// What the GATE, TRANSIENT and WIDTH cards cost at their design size (the ENGINE page's selected-module pane):
// one paint of the whole card, and a 33 ms tick (the tap's new frames after 33 ms of audio through the real
// module) followed by that paint.
namespace
{
using namespace kolvaray;

constexpr int designWidth = 704, designHeight = 352;

// 33 ms of audio at 48 kHz in the runner's blocks.
constexpr int blocksPerTick = 1584 / testing::AudioRunner::blockSize;

const ui::Palette& palette()
{
    static const ui::Palette p;
    return p;
}

// A card over the first slot of its kind in a running chain, at its design size, with a few seconds of history.
template <class Card> struct CardOnChain
{
    CardOnChain (int kind, const char* prefix)
        : audio ({kind}, 0.5f), card (&palette(), {}, prefix),
          image (juce::Image::ARGB, designWidth, designHeight, true)
    {
        card.setSlotState (audio.channel);
        card.setBounds (0, 0, designWidth, designHeight);
        card.live.module = audio.module (stageIdOf (kind, 1));

        for (int t = 0; t < 120; ++t)
            tick();
    }

    void tick()
    {
        audio.runBlocks (blocksPerTick);

        if constexpr (requires { card.refresh (0.0); })
            card.refresh (now += 33.0);
        else
            card.refresh();
    }

    void paint()
    {
        juce::Graphics g (image);
        card.paintEntireComponent (g, false);
    }

    testing::AudioRunner audio;
    Card card;
    juce::Image image;
    double now = 0.0;
};

template <class Card> CardOnChain<Card>& cardOf (int kind, const char* prefix)
{
    static auto* shared = [&]
    {
        bench::ensureGui();
        return new CardOnChain<Card> (kind, prefix);
    }();
    return *shared;
}

CardOnChain<ui::GateCard>& gate()
{
    return cardOf<ui::GateCard> (ModuleType::gate, "g1");
}

CardOnChain<ui::TransCard>& transient()
{
    return cardOf<ui::TransCard> (ModuleType::transient, "t1");
}

CardOnChain<ui::WidthCard>& width()
{
    return cardOf<ui::WidthCard> (ModuleType::width, "w1");
}

// The card is built on the first run, after main has started, not while the benchmarks register.
template <class Rig> void tickAndPaint (benchmark::State& state, Rig& (*cardRig)())
{
    auto& rig = cardRig();

    for (auto _ : state)
    {
        state.PauseTiming();
        rig.audio.runBlocks (blocksPerTick);
        state.ResumeTiming();

        if constexpr (requires { rig.card.refresh (0.0); })
            rig.card.refresh (rig.now += 33.0);
        else
            rig.card.refresh();

        rig.paint();
        benchmark::ClobberMemory();
    }
}

const bool registered = bench::registerPainters ({
    {"gateCard", designWidth, designHeight,
     [] (juce::Graphics& g, juce::Rectangle<float>) { gate().card.paintEntireComponent (g, false); }},
    {"transientCard", designWidth, designHeight,
     [] (juce::Graphics& g, juce::Rectangle<float>) { transient().card.paintEntireComponent (g, false); }},
    {"widthCard", designWidth, designHeight,
     [] (juce::Graphics& g, juce::Rectangle<float>) { width().card.paintEntireComponent (g, false); }},
});

BENCHMARK_CAPTURE (tickAndPaint, gate, &gate)->Name ("cards/GATE tick + paint")->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (tickAndPaint, transient, &transient)
    ->Name ("cards/TRANSIENT tick + paint")
    ->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (tickAndPaint, width, &width)->Name ("cards/WIDTH tick + paint")->Unit (benchmark::kMillisecond);

} // namespace
