#include "processor/KolvaRayProcessor.h"
#include "ui/editor/PresetBar.h"
#include "ui/toolkit/KnobFace.h"
#include "ui/toolkit/Look.h"
#include "ui/toolkit/PaintKit.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

// What one paint of each widget costs at its design size, into a software image as the editor's windows are
// drawn on Linux. The first paint of a knob renders its shadow; the loop measures the cached paints after it.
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

// The header's preset field with a category caption and a name, at its design size.
void presetBarPaint (benchmark::State& state)
{
    ensureGui();
    KolvaRayProcessor processor;
    ui::PresetBar bar (processor);
    bar.setSize (404, 26);

    presets::PresetLoader loader (processor, true);
    presets::storePresetName (loader, "Four Corners");

    juce::Image image (juce::Image::ARGB, bar.getWidth(), bar.getHeight(), true);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        bar.paintEntireComponent (g, false);
        benchmark::ClobberMemory();
    }
}

[[maybe_unused]] const bool presetBarRegistered =
    benchmark::RegisterBenchmark ("uiPaint/preset bar 404 px", presetBarPaint)->Unit (benchmark::kMicrosecond) !=
    nullptr;
} // namespace
