/*
 * Measures the drawing kit and the tap readers in two ways. The painters are handed to the bench's
 * registry and draw into the rectangle they are given, with the plate cache and the filled scope
 * made at their first use and shared by later paints. The benchmarks at the end drive the data
 * side: two of them fill a module's tap with the clock paused and then time one pull, and the
 * third times the making and pushing of a scope column. Both pull benchmarks also pull once before
 * their loop, so the reader's first contact with the module stays out of the timing.
 */
#include "dsp/drive/DistDsp.h"
#include "dsp/modules/CompDsp.h"
#include "engine/model/ModuleTypes.h"
#include "engine/runtime/ModuleFactory.h"
#include "ui/cards/framework/CardKit.h"
#include "ui/cards/framework/HarmonicTapReader.h"

#include "UiBench.h"

#include <juce_dsp/juce_dsp.h>

#include <memory>

// What the card framework costs the cards' 33 ms tick: the drawing kit's pieces at the sizes the cards use
// them, a tap pull of the most frames a tick reads, a scope column, and the harmonic reader's pull of the most
// samples it reads (with an analyzer that does nothing, so only the reader is measured).
namespace
{
using namespace kolvaray;

const juce::Colour accent (0xFFFF2D3E);

// The cache must outlive the single paint: one made inside the painter would start empty each
// time, and the cached case would never be measured.
ui::PlateCache& plate()
{
    static ui::PlateCache cache;
    return cache;
}

// Filled once with 400 columns for a width of 320, the first lane swinging between 0.1 and 0.9 so
// that the outline varies along the scope. The object is never deleted, so no destructor runs for
// it at exit.
ui::ScrollingScope& fullScope()
{
    static auto& scope = []() -> ui::ScrollingScope&
    {
        auto* s = new ui::ScrollingScope();
        s->setSize (320, 120);

        for (int i = 0; i < 400; ++i)
        {
            ui::ScopeSpans spans;
            ui::TapFold<3> column;
            column.lanes = {0.5f + 0.4f * std::sin ((float) i * 0.1f), 0.3f, 0.0f};
            ui::addEnvelopeSpans (spans, column, 120);
            s->pushColumn (spans);
        }

        return *s;
    }();
    return scope;
}

// The bool exists only for its initialiser, which registers the painters while the globals are set
// up. The lambdas therefore reach shared objects through plate() and fullScope(), which build them
// at the first paint and not at registration.
const bool registered = bench::registerPainters ({
    {"cardKit/cachedPlate", 400, 200,
     [] (juce::Graphics& g, juce::Rectangle<float> r) { ui::drawCachedPlate (plate(), g, r, 6.0f); }},
    {"cardKit/dbGridAndLabels", 400, 200,
     [] (juce::Graphics& g, juce::Rectangle<float> r)
     {
         const ui::DbAxis axis{0.0f, -60.0f, r.getY(), r.getBottom(), 0.0f, 0.0f};
         // The grid starts 30 px from the left and the labels take the first 26 px, which leaves a
         // gap of 4 px between them.
         ui::drawDbGridLines (g, r.getX() + 30.0f, r.getRight(), axis, 6.0f, 24.0f);
         ui::drawDbScaleLabels (g, r.withWidth (26.0f), axis, 6.0f, juce::Colour (0xFF949DAB),
                                juce::Justification::right, 14.0f, {});
     }},
    {"cardKit/freqGridAndLabels", 400, 200,
     [] (juce::Graphics& g, juce::Rectangle<float> r)
     {
         const ui::FreqAxis axis{20.0f, 20000.0f, r.getX(), r.getRight()};
         ui::drawFreqGridLines (g, r, axis);
         // removeFromBottom shrinks r itself, so the grid has to be drawn first; after this call
         // it would end 14 px higher.
         ui::drawFreqAxisLabels (g, r.removeFromBottom (14.0f), axis, 28.0f);
     }},
    {"cardKit/meterColumn", 24, 140,
     [] (juce::Graphics& g, juce::Rectangle<float> r)
     {
         // Const and never fed a level, so every paint draws the same state.
         static const ui::CardMeterBallistics meter{-60.0f, 0.0f, 0.0f, -12.0f, -3.0f};
         ui::drawMeterColumn (g, r, meter, 6.0f, "IN", juce::Colour (0xFF949DAB), true);
     }},
    {"cardKit/meterColumnCurved", 24, 140,
     [] (juce::Graphics& g, juce::Rectangle<float> r)
     {
         static const ui::CardMeterBallistics meter{-60.0f, 3.0f, -18.0f, -12.0f, -3.0f};
         ui::drawMeterColumn (g, r, meter, 6.0f, "GR", juce::Colour (0xFF949DAB), true);
     }},
    {"cardKit/scope", 320, 120, [] (juce::Graphics& g, juce::Rectangle<float> r) { fullScope().draw (g, r); }},
    {"cardKit/envelopeGridAndThreshold", 360, 140,
     [] (juce::Graphics& g, juce::Rectangle<float> r)
     {
         // The plot takes 330 of the 360 px, and the strip of 30 px left on the right is passed to
         // the grid as its own rectangle.
         const auto scope = r.withTrimmedRight (30.0f);
         static const ui::HandleState state;
         ui::drawEnvelopeGrid (scope, g, r.withLeft (scope.getRight()));
         ui::drawEnvelopeThreshold (scope, g, -36.0f, state, "-36 dB");
     }},
    {"cardKit/readoutsAndHandles", 240, 60,
     [] (juce::Graphics& g, juce::Rectangle<float> r)
     {
         static const ui::HandleState state;
         ui::drawPlotFrame (g, r.withHeight (20.0f), "GR", "-3.2 dB", accent, false);
         ui::drawMarkerHandle (state, g, r, 32.0f, "-18 dB", r.getRight());
         ui::drawPlotHandle (g, {40.0f, 40.0f}, accent, true);
         ui::drawCurveDot (g, {80.0f, 40.0f}, accent, false);
     }},
});

// The kind must be the one for which createDsp builds a Module, because the cast gives null for
// any other type and the callers use the result unchecked.
template <class Module> std::unique_ptr<Module> prepared (int kind)
{
    auto module = createDsp (kind);
    module->prepare (48000.0, 256);
    return std::unique_ptr<Module> (dynamic_cast<Module*> (module.release()));
}

// The timer callback is empty so that frames leave the tap only where the benchmark pulls them.
// The live source is empty too, which is why the benchmark sets live.module by hand.
struct PullCard final : ui::DynTapCard<CompDsp>
{
    PullCard() : DynTapCard (nullptr, {}, "k1") {}
    void timerCallback() override {}
};

// A tick's pull of the most frames it reads (1024, after the editor was hidden), folded into columns of 2.5.
void dynTapPull (benchmark::State& state)
{
    bench::ensureGui();
    auto comp = prepared<CompDsp> (ModuleType::comp);
    PullCard card;
    card.live.module = comp.get();
    card.pullTap();
    // At 2.5 frames a column, 1024 frames make about 410 columns, so the callback below runs about
    // that often per pull.
    card.framesPerColumn = 2.5f;
    float sink = 0.0f;

    for (auto _ : state)
    {
        state.PauseTiming();
        for (int i = 0; i < 1024; ++i)
        {
            const float values[6] = {0.5f, 0.4f, 0.4f, 3.0f, 0.45f, 0.45f};
            comp->tap.publish (values);
        }
        state.ResumeTiming();

        card.pullTap ([&] (const PullCard::TapColumn& column) { sink += column[0]; });
        // Using the sum keeps the compiler from dropping the callback's work.
        benchmark::DoNotOptimize (sink);
    }
}

// The folded column is made once outside the loop, so the time covers its conversion to spans and
// the push, but no folding. The 120 given to addEnvelopeSpans matches the scope's height.
void scopeColumn (benchmark::State& state)
{
    bench::ensureGui();
    ui::ScrollingScope scope;
    scope.setSize (320, 120);
    ui::TapFold<3> column;
    column.lanes = {0.5f, 0.25f, 0.0f};

    for (auto _ : state)
    {
        ui::ScopeSpans spans;
        ui::addEnvelopeSpans (spans, column, 120);
        scope.pushColumn (spans);
        benchmark::ClobberMemory();
    }
}

// The reader takes its analyzer as a template argument, so this type only has to offer pull; it
// leaves the tap unread and reports false each time.
struct NoAnalysis
{
    bool pull (const HarmonicTap&) { return false; }
};

// The harmonic reader's pull of the most samples it reads (8192) into a 96000-sample history.
void harmonicPull (benchmark::State& state)
{
    auto dist = prepared<DistDsp> (ModuleType::distort);
    ui::HarmonicTapReader<DistDsp, NoAnalysis> reader;
    // Two seconds at the module's 48 kHz. At 8192 samples a pull, the twelfth iteration passes
    // this length (12 x 8192 = 98304).
    reader.setHistorySize (96000);
    ui::Live live;
    live.module = dist.get();
    double now = 0.0;
    reader.pull (live, now);

    for (auto _ : state)
    {
        state.PauseTiming();
        for (std::uint32_t i = 0; i < 8192; ++i)
        {
            const float frame[3] = {0.5f, 0.4f, 0.1f};
            // Written straight into the rings, without running the module. The count is loaded
            // again for each frame because it is the position to write at.
            capture::write (dist->tap.rings, dist->tap.writeCount, dist->tap.writeCount.load(), frame);
        }
        state.ResumeTiming();

        // The time is simulated: each iteration moves it on by one 33 ms tick, however long the
        // iteration really took.
        benchmark::DoNotOptimize (reader.pull (live, now += 33.0));
    }
}

BENCHMARK (dynTapPull)->Unit (benchmark::kMicrosecond);
BENCHMARK (scopeColumn)->Unit (benchmark::kMicrosecond);
BENCHMARK (harmonicPull)->Unit (benchmark::kMicrosecond);

} // namespace
