#include "dsp/modules/ClipDsp.h"
#include "dsp/modules/CompDsp.h"
#include "dsp/modules/LimiterDsp.h"
#include "ui/cards/dynamics/ClipCard.h"
#include "ui/cards/dynamics/CompCard.h"
#include "ui/cards/dynamics/LimiterCard.h"

#include "UiBench.h"

#include <cmath>
#include <memory>

// What the COMP, LIMITER and CLIP cards cost at their design size: a paint of the whole card (knobs included);
// one 33 ms tick (the tap pull of the 8 frames that 33 ms of audio writes, the scope columns, the ballistics)
// followed by that paint, the worst case; and the tick with the repaint it asks for, of the plots alone. The
// module's tap is fed as a steady loud signal would fill it.
namespace
{
using namespace kolvaray;

constexpr int cardWidth = 704, cardHeight = 352; // the channel editor's card area at the editor's design size

const ui::Palette& palette()
{
    static const ui::Palette p;
    return p;
}

// A card over a module of its own, fed frames as the audio thread would write them.
template <class Card, class Module> struct CardRig
{
    explicit CardRig (const char* prefix)
    {
        bench::ensureGui();
        card = std::make_unique<Card> (
            &palette(), [this] { return liveOf(); }, prefix);
        card->setSlotState (channel);
        card->setBounds (0, 0, cardWidth, cardHeight);
        tick(); // attaches
        for (int i = 0; i < 300; ++i)
            tick();
    }

    ui::Live liveOf()
    {
        ui::Live live;
        live.module = &module;
        return live;
    }

    // 33 ms of frames, then the card's tick.
    void tick()
    {
        for (int f = 0; f < 8; ++f, ++frame)
        {
            const auto swell = 0.5f + 0.45f * std::sin ((float) frame * 0.05f);
            const float values[] = {swell, 0.6f * swell, 0.55f * swell, 6.0f * swell, 0.62f * swell, 0.57f * swell};
            module.tap.publish (values);
        }

        card->live = liveOf();
        card->tickAt (nowMs += 33.0);
    }

    void paint (juce::Graphics& g) { card->paintEntireComponent (g, false); }

    // What a tick repaints: the plot area, over which no knob lies.
    void paintPlots (juce::Graphics& g)
    {
        g.reduceClipRegion (card->mainPlotArea().getSmallestIntegerContainer());
        card->paintEntireComponent (g, false);
    }

    Module module;
    juce::ValueTree channel{"MASTER"};
    std::unique_ptr<Card> card;
    double nowMs = 1000.0;
    int frame = 0;
};

template <class Rig> Rig& rigOf (const char* prefix)
{
    static auto* rig = new Rig (prefix);
    return *rig;
}

using CompRig = CardRig<ui::CompCard, CompDsp>;
using LimiterRig = CardRig<ui::LimiterCard, LimiterDsp>;
using ClipRig = CardRig<ui::ClipCard, ClipDsp>;

template <class Rig> void tickAndPaint (benchmark::State& state, const char* prefix, bool plotsOnly)
{
    auto& rig = rigOf<Rig> (prefix);
    juce::Image image (juce::Image::ARGB, cardWidth, cardHeight, true);

    for (auto _ : state)
    {
        rig.tick();
        juce::Graphics g (image);

        if (plotsOnly)
            rig.paintPlots (g);
        else
            rig.paint (g);

        benchmark::ClobberMemory();
    }
}

void compTickAndPaint (benchmark::State& state)
{
    tickAndPaint<CompRig> (state, "k1", false);
}

void limiterTickAndPaint (benchmark::State& state)
{
    tickAndPaint<LimiterRig> (state, "l1", false);
}

void clipTickAndPaint (benchmark::State& state)
{
    tickAndPaint<ClipRig> (state, "c1", false);
}

void compTickAndRepaint (benchmark::State& state)
{
    tickAndPaint<CompRig> (state, "k1", true);
}

void limiterTickAndRepaint (benchmark::State& state)
{
    tickAndPaint<LimiterRig> (state, "l1", true);
}

void clipTickAndRepaint (benchmark::State& state)
{
    tickAndPaint<ClipRig> (state, "c1", true);
}

BENCHMARK (compTickAndPaint)->Unit (benchmark::kMicrosecond);
BENCHMARK (limiterTickAndPaint)->Unit (benchmark::kMicrosecond);
BENCHMARK (clipTickAndPaint)->Unit (benchmark::kMicrosecond);
BENCHMARK (compTickAndRepaint)->Unit (benchmark::kMicrosecond);
BENCHMARK (limiterTickAndRepaint)->Unit (benchmark::kMicrosecond);
BENCHMARK (clipTickAndRepaint)->Unit (benchmark::kMicrosecond);

const bool registered = bench::registerPainters ({
    {"dynamicsCards/comp", cardWidth, cardHeight,
     [] (juce::Graphics& g, juce::Rectangle<float>) { rigOf<CompRig> ("k1").paint (g); }},
    {"dynamicsCards/limiter", cardWidth, cardHeight,
     [] (juce::Graphics& g, juce::Rectangle<float>) { rigOf<LimiterRig> ("l1").paint (g); }},
    {"dynamicsCards/clip", cardWidth, cardHeight,
     [] (juce::Graphics& g, juce::Rectangle<float>) { rigOf<ClipRig> ("c1").paint (g); }},
});

} // namespace
