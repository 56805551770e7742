#include "dsp/modules/EqCompDsp.h"
#include "engine/model/Identifiers.h"
#include "ui/cards/eq/EqStage.h"

#include "UiBench.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
using namespace kolvaray;

constexpr double sampleRate = 48000.0;
constexpr int designWidth = 760, designHeight = 400;
constexpr int samplesPerTick = 1584; // 33 ms at 48 kHz

// An EQ slot with a few points and one dynamic band, as a user leaves it.
juce::ValueTree eqChannel()
{
    juce::ValueTree channel ("MASTER");
    channel.setProperty ("e1eq0f", 60.0, nullptr);
    channel.setProperty ("e1eq1g", -3.0, nullptr);
    channel.setProperty ("e1eq3g", 5.0, nullptr);
    channel.setProperty ("e1eq4g", -4.0, nullptr);
    channel.setProperty ("e1eq4DynOn", 1, nullptr);
    channel.setProperty ("e1eq5g", 2.0, nullptr);
    channel.setProperty ("e1eq5m", 2, nullptr);
    channel.setProperty ("e1eq7f", 14000.0, nullptr);
    return channel;
}

// A module fed with a chord and a little noise, its taps read by the card.
struct RunningEq
{
    EqCompDsp module;
    SlotRecord record;
    juce::AudioBuffer<float> block{2, samplesPerTick};
    juce::Random random{7};
    long n = 0;

    explicit RunningEq (const juce::ValueTree& channel) : record (readSlotRecord (channel, "e1"))
    {
        module.prepare (sampleRate, samplesPerTick);
    }

    void render()
    {
        for (int i = 0; i < samplesPerTick; ++i, ++n)
        {
            double x = 0.0;
            for (const double hz : {110.0, 440.0, 1760.0, 7040.0})
                x += 0.15 * std::sin (2.0 * juce::MathConstants<double>::pi * hz * (double) n / sampleRate);
            const float noise = 0.01f * (random.nextFloat() - 0.5f);
            block.setSample (0, i, (float) x + noise);
            block.setSample (1, i, (float) x - noise);
        }
        module.process (block, record, ProcessContext{});
    }
};

// One 33 ms tick of the card with audio running (the spectrum's hops land on about three ticks in four), then
// the paint it asks for at the design size: the tick repaints the curve alone (range 0), a first show paints the
// whole card (range 1). The audio itself is not measured.
void eqCardTickAndPaint (benchmark::State& state)
{
    bench::ensureGui();
    const juce::ScopedNoDenormals noDenormals;
    auto channel = eqChannel();
    auto audio = std::make_unique<RunningEq> (channel);
    ui::Palette palette;
    ui::EqStage stage (&palette, "e1",
                       [&audio] { return ui::Live{0.0f, -90.0f, -90.0f, -90.0f, {}, 0.0f, true, &audio->module}; });
    stage.setSlotState (channel, 20.0f, 20000.0f);
    stage.setBounds (0, 0, designWidth, designHeight);
    const bool wholeCard = state.range (0) != 0;
    juce::Component& painted = wholeCard ? static_cast<juce::Component&> (stage) : stage.curve;
    juce::Image image (juce::Image::ARGB, painted.getWidth(), painted.getHeight(), true);

    for (int warm = 0; warm < 16; ++warm)
    {
        audio->render();
        stage.timerTick();
    }

    for (auto _ : state)
    {
        state.PauseTiming();
        audio->render();
        state.ResumeTiming();

        stage.timerTick();
        juce::Graphics g (image);
        painted.paintEntireComponent (g, true);
        benchmark::ClobberMemory();
    }
}
BENCHMARK (eqCardTickAndPaint)->Arg (0)->Arg (1)->Unit (benchmark::kMillisecond);

// One analyser step: a hop of 2048 new pairs and the 16384-point frame of mid and side it completes.
void eqAnalyserStep (benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals;
    std::vector<float> mid (2048), side (2048);
    juce::Random random (3);
    for (size_t i = 0; i < mid.size(); ++i)
    {
        mid[i] = random.nextFloat() - 0.5f;
        side[i] = 0.1f * (random.nextFloat() - 0.5f);
    }

    ui::EqSpectrumAnalyzer analyser;
    analyser.prepare ({}, sampleRate);
    for (int i = 0; i < 8; ++i)
        analyser.push (mid.data(), side.data(), 2048);

    for (auto _ : state)
        benchmark::DoNotOptimize (analyser.push (mid.data(), side.data(), 2048));
}
BENCHMARK (eqAnalyserStep)->Unit (benchmark::kMillisecond);

// The response cache after one point moved, on the design size's plot: one band designed and evaluated again
// and the curves summed.
void eqResponseCacheOnePointMoves (benchmark::State& state)
{
    const auto record = readSlotRecord (eqChannel(), "e1");
    ui::EqResponseCache::Bands bands;
    ui::EqResponseCache::Lanes lanes;
    for (int b = 0; b < 8; ++b)
    {
        bands[(size_t) b] = EqCompDsp::bandSettings (record, b);
        lanes[(size_t) b] = EqCompDsp::bandLane (record, b);
    }
    const auto plot = ui::eqplot::plotRect ((float) designWidth, (float) designHeight - 184.0f);
    ui::EqResponseCache cache;
    cache.update (bands, lanes, {}, 96000.0, plot);

    bool flip = false;
    for (auto _ : state)
    {
        bands[3].frequency = (flip = !flip) ? 1200.0f : 1000.0f;
        benchmark::DoNotOptimize (cache.update (bands, lanes, {}, 96000.0, plot));
    }
}
BENCHMARK (eqResponseCacheOnePointMoves)->Unit (benchmark::kMillisecond);

// Repaints with nothing changed (the cached grid and curve are drawn again) and the header's small views.
const bool painters = []
{
    static auto channel = eqChannel();
    static ui::Palette palette;
    return bench::registerPainters ({
        {"eqCardRepaint", designWidth, designHeight,
         [] (juce::Graphics& g, juce::Rectangle<float>)
         {
             // Kept for the process, like JUCE's GUI here: never destroyed after it.
             static auto* stage = []
             {
                 auto* s = new ui::EqStage (&palette, "e1", ui::LiveSource{});
                 s->setSlotState (channel, 20.0f, 20000.0f);
                 s->setBounds (0, 0, designWidth, designHeight);
                 return s;
             }();
             stage->paintEntireComponent (g, true);
         }},
        {"eqLawView", 118, 26,
         [] (juce::Graphics& g, juce::Rectangle<float> r)
         {
             ui::EqLawView law (&palette);
             law.setBounds (r.toNearestInt());
             law.enabled = law.liveValid = true;
             law.liveLevel = -18.0f;
             law.paint (g);
         }},
        {"eqRangePill", 182, 28,
         [] (juce::Graphics& g, juce::Rectangle<float> r)
         {
             ui::EqRangePill pill (&palette);
             pill.setBounds (r.toNearestInt());
             pill.paint (g);
         }},
    });
}();

} // namespace
