#include "ui/toolkit/Knob.h"
#include "ui/toolkit/KnobFace.h"
#include "ui/toolkit/Look.h"
#include "ui/toolkit/PaintKit.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// What one paint of each widget costs at its design size, into a software image as the editor's windows are
// drawn on Linux. The first paint of a knob renders its shadow and its value-independent layers; the loop
// measures the cached paints after it.
namespace
{
using namespace kolvaray;

void ensureGui()
{
    // Started once for the process and never shut down: fonts must not be made before JUCE's GUI runs.
    static auto* gui = new juce::ScopedJuceInitialiser_GUI();
    juce::ignoreUnused (gui);
}

struct Painter
{
    const char* name;
    int width, height;
    std::function<void (juce::Graphics&, juce::Rectangle<float>)> paint;
};

const look::Shades& iceShades()
{
    static const auto shades = look::accentShades (juce::Colour (0xFFEEF4FF));
    return shades;
}

void knob (juce::Graphics& g, juce::Rectangle<float> r, const ui::KnobTexts& texts = {},
           const std::vector<ui::LinkRing>& rings = {})
{
    ui::drawKnob (ui::knobFonts(), g, r, 0.62f, iceShades(), {false, false, 0.0f}, texts, rings);
}

// A knob as a card holds it, on a channel of its own, with the eye and macros where a session might have them.
struct BoundKnob
{
    ui::ModulationSnapshot snapshot;
    ui::Palette palette;
    juce::ValueTree channel{"MASTER"};
    ui::Knob knob{&palette};

    BoundKnob (const char* id, float low, float high, float value, int width, int height, int macros)
    {
        snapshot.eye = -0.55f;
        snapshot.macroValues = {0.3f, 0.6f, 0.8f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
        palette.aux = &snapshot;
        channel.setProperty (id, value, nullptr);

        for (int m = 0; m < macros; ++m)
        {
            juce::ValueTree link ("MOD");
            link.setProperty ("m", m + 1, nullptr);
            link.setProperty ("id", id, nullptr);
            link.setProperty ("amt", m % 2 == 0 ? 0.4 : -0.3, nullptr);
            channel.appendChild (link, nullptr);
        }

        knob.setup ("DRIVE", id, low, high, low, 1.0f, " dB", 1);
        knob.setState (channel);
        knob.setSize (width, height);
    }
};

void paintKnob (juce::Graphics& g, const char* id, float low, float high, float value, int width, int height,
                int macros = 0, const std::function<void (ui::Knob&)>& prepare = {})
{
    // One knob per case, made on the first paint: components need JUCE's GUI, which starts in the benchmark.
    // Kept to the end like the GUI itself, so that no component outlives JUCE at exit.
    static auto& knobs = *new std::map<std::string, std::unique_ptr<BoundKnob>>();
    const auto key = std::string (id) + std::to_string (width) + "x" + std::to_string (height) + "/" +
                     std::to_string (macros) + (prepare ? "p" : "");
    auto& bound = knobs[key];

    if (bound == nullptr)
    {
        bound = std::make_unique<BoundKnob> (id, low, high, value, width, height, macros);

        if (prepare)
            prepare (bound->knob);
    }

    bound->knob.paintEntireComponent (g, true);
}

std::vector<Painter> painters()
{
    const auto accent = juce::Colour (0xFFFF2D3E);

    return {
        {"knob face 42 px", 42, 42, [] (auto& g, auto r) { knob (g, r); }},
        {"knob face 60 px", 60, 60, [] (auto& g, auto r) { knob (g, r); }},
        {"knob face 60 px, readout and three rings", 60, 60,
         [] (auto& g, auto r)
         {
             knob (g, r, {"-12.5", "Drive"},
                   {{0xFFF5A524, 0.2f, 0.7f, 0.5f}, {0xFFA3E635, 0.1f, 0.9f, 0.3f}, {0xFFA78BFA, 0.0f, 1.0f, 0.6f}});
         }},
        {"bipolar knob face 42 px, highlighted", 42, 42,
         [] (auto& g, auto r) {
             ui::drawKnob (ui::knobFonts(), g, r, 0.25f, iceShades(), {false, true, 0.5f}, {}, {});
         }},
        {"ui::Knob 42 px", 42, 75, [] (auto& g, auto) { paintKnob (g, "d1Tone", -1.0f, 1.0f, 0.3f, 42, 75); }},
        {"ui::Knob 60 px", 60, 84, [] (auto& g, auto) { paintKnob (g, "d1Tone", -1.0f, 1.0f, 0.3f, 60, 84); }},
        {"ui::Knob 60 px, dimmed", 60, 84,
         [] (auto& g, auto)
         { paintKnob (g, "d1Tone", -1.0f, 1.0f, 0.3f, 60, 84, 0, [] (ui::Knob& k) { k.setRelevant (false); }); }},
        {"ui::Knob 60 px, following the eye", 60, 84,
         [] (auto& g, auto) { paintKnob (g, "d1Drive", 0.0f, 48.0f, 30.0f, 60, 84); }},
        {"ui::Knob 60 px, following the eye with three macros", 60, 100,
         [] (auto& g, auto) { paintKnob (g, "d1Drive", 0.0f, 48.0f, 30.0f, 60, 100, 3); }},
        {"ui::Knob bar style 160 px, with a macro", 160, 30,
         [] (auto& g, auto)
         { paintKnob (g, "gain", -36.0f, 36.0f, 6.0f, 160, 30, 1, [] (ui::Knob& k) { k.setBarStyle (true); }); }},
        {"panel header with lamp", 320, 180,
         [] (auto& g, auto r) { ui::drawPanelHeader (g, r, "Character", true, iceShades(), true); }},
        {"segments, five captions", 260, 24,
         [accent] (auto& g, auto r)
         {
             ui::drawSegments (g, r, {"OFF", "2X", "4X", "8X", "AUTO"}, look::font (house::tokens::buttonCaption, 0.0f),
                               1, 3, accent, {}, true);
         }},
        {"lamp button", 120, 26,
         [accent] (auto& g, auto r)
         { ui::drawLampButton (g, r, "BYPASS", look::font (house::tokens::toggleLabel, 0.0f), true, accent, {}); }},
        {"lit button", 80, 26,
         [accent] (auto& g, auto r) {
             ui::drawLitButton (g, r, true, accent, {true, false, true});
         }},
        {"status lamp", 14, 14,
         [] (auto& g, auto r) { ui::drawLamp (g, r, true, iceShades().base, iceShades().light, {}); }},
        {"knob value line", 60, 15,
         [] (auto& g, auto r)
         {
             ui::drawValueLine (
                 g, r, {"-12.5", "dB"}, {},
                 {look::font (house::tokens::readout, 12.0f), look::font (house::tokens::knobCaption, 0.0f)}, false);
         }},
        {"dome sheen", 38, 38, [] (auto& g, auto r) { ui::drawDomeSheen (g, r.getCentre(), 19.0f); }},
        {"well", 300, 120, [] (auto& g, auto r) { ui::drawWell (g, r, 6.0f); }},
        {"header band", 1000, 44, [] (auto& g, auto r) { ui::drawEditorBackground (g, r, false); }},
        {"page background", 1000, 620, [] (auto& g, auto r) { ui::drawPageBackground (g, r); }},
    };
}

void paintBench (benchmark::State& state, const Painter& painter)
{
    ensureGui();
    juce::Image image (juce::Image::ARGB, painter.width, painter.height, true);
    const auto bounds = juce::Rectangle<int> (painter.width, painter.height).toFloat();

    {
        juce::Graphics warmUp (image);
        painter.paint (warmUp, bounds);
    }

    for (auto _ : state)
    {
        juce::Graphics g (image);
        painter.paint (g, bounds);
        benchmark::ClobberMemory();
    }
}

[[maybe_unused]] const bool registered = []
{
    for (const auto& painter : painters())
        benchmark::RegisterBenchmark ((std::string ("uiPaint/") + painter.name).c_str(),
                                      [painter] (benchmark::State& state) { paintBench (state, painter); })
            ->Unit (benchmark::kMicrosecond);

    return true;
}();
} // namespace
