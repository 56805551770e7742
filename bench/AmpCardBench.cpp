#include "UiBench.h"

#include "dsp/base/ComponentDsp.h"
#include "dsp/drive/AmpDsp.h"
#include "engine/model/SlotRecords.h"
#include "ui/cards/drive/AmpCard.h"
#include "ui/cards/drive/AmpRandom.h"

#include <juce_dsp/juce_dsp.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

// The AMP card's costs: its 33 ms tick (tap pull, analysis share, meters) with its paint at the design size,
// the response recompute, and RANDOM's loudness match, which blocks the window while it runs.
namespace
{
using kolvaray::ui::AmpCard;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
constexpr int cardWidth = 720;
constexpr int cardHeight = 400;

// An AMP module playing a note, a card reading it, and the channel tree the card edits.
struct AmpCardRig
{
    AmpCardRig()
    {
        kolvaray::bench::ensureGui();
        module = std::make_unique<kolvaray::AmpDsp>();
        module->prepare (sampleRate, blockSize);

        channel = juce::ValueTree ("MASTER");
        channel.setProperty ("a1Model", 3, nullptr);
        channel.setProperty ("a1Type", 2, nullptr);
        record = kolvaray::readSlotRecord (channel, "a1");

        card = std::make_unique<AmpCard> (
            &palette,
            [this]
            {
                kolvaray::ui::Live live;
                live.module = module.get();
                return live;
            },
            "a1");
        card->setSlotState (channel);
        card->setSize (cardWidth, cardHeight);
        image = juce::Image (juce::Image::ARGB, cardWidth, cardHeight, true);

        // Attached and running: the history full, the analyzer past its first analyses.
        for (int i = 0; i < 80; ++i)
            tick();
    }

    // 33 ms of audio through the module.
    void render()
    {
        constexpr int samples = (int) (sampleRate * 0.033);

        for (int done = 0; done < samples; done += blockSize)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                const auto x = 0.3f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 *
                                                        (double) position++ / sampleRate);
                buffer.setSample (0, i, x);
                buffer.setSample (1, i, 0.0f);
            }

            kolvaray::ProcessContext ctx;
            ctx.midSide = true;
            kolvaray::processSlotWithMix (*module, buffer, record, ctx);
        }
    }

    void tick()
    {
        render();
        card->live = card->liveSource();
        card->tick (nowMs += 33.0);
    }

    void paint()
    {
        juce::Graphics g (image);
        card->paintEntireComponent (g, false);
    }

    // What a tick repaints: the plot with its readouts and meters; the knobs and header lie outside it.
    void paintTickArea()
    {
        juce::Graphics g (image);
        g.reduceClipRegion (card->mainPlotArea().getSmallestIntegerContainer());
        card->paintEntireComponent (g, false);
    }

    kolvaray::ui::Palette palette;
    std::unique_ptr<kolvaray::AmpDsp> module;
    juce::ValueTree channel;
    kolvaray::SlotRecord record;
    std::unique_ptr<AmpCard> card;
    juce::Image image;
    juce::AudioBuffer<float> buffer{2, blockSize};
    long position = 0;
    double nowMs = 0.0;
};

AmpCardRig& rig()
{
    static AmpCardRig instance;
    return instance;
}

// One tick and the repaint it asks for, the audio rendered outside the timing.
void ampCardTickPaint (benchmark::State& state)
{
    auto& r = rig();

    for (auto _ : state)
    {
        state.PauseTiming();
        r.render();
        state.ResumeTiming();

        r.card->live = r.card->liveSource();
        r.card->tick (r.nowMs += 33.0);
        r.paintTickArea();
        benchmark::ClobberMemory();
    }
}

// The whole card, as when it is first shown.
void ampCardPaint (benchmark::State& state)
{
    auto& r = rig();

    for (auto _ : state)
    {
        r.paint();
        benchmark::ClobberMemory();
    }
}

void ampResponseRecompute (benchmark::State& state)
{
    auto& r = rig();
    float bass = 0.0f;

    for (auto _ : state)
    {
        r.channel.setProperty ("a1Bass", bass = bass > 10.0f ? -10.0f : bass + 1.0f, nullptr);
        r.card->recomputeResponse();
        benchmark::ClobberMemory();
    }
}

// A RANDOM click's measurement at its longest: two seconds of recent input at 48 kHz (argument 0) or the noise
// (argument 1), with MIX below 1 so that it takes three passes (argument 2: MIX 1, two passes; argument 3: a
// heavy model on a long space response, whose convolution the measurement waits for).
void ampRandomStep (benchmark::State& state)
{
    const auto variant = state.range (0);
    auto record = rig().record;
    record.params[6] = variant == 2 ? 1.0f : 0.5f;
    if (variant == 3)
    {
        record.params[0] = 15.0f;
        record.params[1] = 14.0f;
    }

    juce::AudioBuffer<float> test (2, variant == 1 ? 0 : 96000);
    for (int i = 0; i < test.getNumSamples(); ++i)
    {
        test.setSample (0, i, 0.3f * (float) std::sin (0.0287 * i));
        test.setSample (1, i, 0.0f);
    }

    juce::Random random (1234);

    for (auto _ : state)
    {
        benchmark::DoNotOptimize (kolvaray::ui::pickRandomAmp (record, random, test, sampleRate));
    }
}

BENCHMARK (ampCardTickPaint)->Unit (benchmark::kMicrosecond);
BENCHMARK (ampCardPaint)->Unit (benchmark::kMicrosecond);
BENCHMARK (ampResponseRecompute)->Unit (benchmark::kMicrosecond);
BENCHMARK (ampRandomStep)->Arg (0)->Arg (1)->Arg (2)->Arg (3)->Unit (benchmark::kMillisecond)->Iterations (5);
} // namespace
