/*
 * Registers the "uiPaint" benchmarks during static initialisation: free drawing functions, knobs,
 * header widgets, controls and the preset bar. Two functions build lists of Painter records, and
 * registerPainters wraps each in a benchmark that starts the GUI, paints once untimed and then
 * times repeated paints. Widgets are made inside the paint callbacks and kept in function-local
 * statics, so the timed paints reuse one widget with its caches filled. The preset bar has its own
 * benchmark function, because it needs a processor behind it. Nothing that needs fonts or
 * components may run while the lists are being built.
 */
#include "processor/KolvaRayProcessor.h"
#include "ui/editor/presets/PresetBar.h"
#include "ui/toolkit/bars/CeilingControl.h"
#include "ui/toolkit/bars/IconToggles.h"
#include "ui/toolkit/bars/LevelMeter.h"
#include "ui/toolkit/bars/StatusStrip.h"
#include "ui/toolkit/bars/UndoButtons.h"
#include "ui/toolkit/bars/ViewToggle.h"
#include "ui/toolkit/controls/Chooser.h"
#include "ui/toolkit/controls/ParamSeg.h"
#include "ui/toolkit/controls/SegToggle.h"
#include "ui/toolkit/controls/Segments.h"
#include "ui/toolkit/controls/TextButton.h"
#include "ui/toolkit/controls/Toggle.h"
#include "ui/toolkit/knob/BarDialLnF.h"
#include "ui/toolkit/knob/Knob.h"
#include "ui/toolkit/knob/KnobFace.h"
#include "ui/toolkit/look/Look.h"
#include "ui/toolkit/paint/PaintKit.h"

#include "UiBench.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// What one paint of each widget costs at its design size, into a software image as the editor's windows are
// drawn on Linux. The first paint of a knob renders its shadow; the loop measures the cached paints after it.
namespace
{
using namespace kolvaray;

using bench::ensureGui;
using bench::Painter;

const look::Shades& iceShades()
{
    // Derived once and kept, so the cost of working out the shades falls on the first paint and
    // not on the timed ones.
    static const auto shades = look::accentShades (juce::Colour (0xFFEEF4FF));
    return shades;
}

// Fixes the 0.62 and the flags for the plain face cases, so that they differ only in size, texts
// and rings.
void knob (juce::Graphics& g, juce::Rectangle<float> r, const ui::KnobTexts& texts = {},
           const std::vector<ui::LinkRing>& rings = {})
{
    ui::drawKnob (ui::knobFonts(), g, r, 0.62f, iceShades(), {false, false, 0.0f}, texts, rings);
}

// There is no y: HeaderRow::place centres each widget in the height of the row.
struct Place
{
    int x, width, height;
};

// Used twice: for the bounds inside the row and for the image size when a widget is painted alone,
// so both cases paint the same size. The places must not overlap and must end within the 1000 px
// row; the last one ends at 846 + 146 = 992.
constexpr Place inPlace{300, 8, 32}, outPlace{312, 8, 32}, undoPlace{340, 64, 28}, levelMatchPlace{620, 34, 28},
    limiterPlace{660, 34, 28}, ceilingPlace{700, 56, 34}, oversamplePlace{764, 74, 28}, statusPlace{846, 146, 18};

// The header's widgets on parameters of their own, laid out along a 1000 x 44 header band as the editor might:
// meters showing a level and a lit lamp, undo history to undo and redo, the ceiling on, both toggles on and
// the oversampling button on AUTO. Made once, after JUCE's GUI, and never destroyed, like the GUI itself.
struct HeaderRow : juce::Component
{
    // Does nothing but report success. That result matters: UndoManager does not keep an action
    // whose perform fails, and it clears its history when an undo fails.
    struct Step : juce::UndoableAction
    {
        bool perform() override { return true; }
        bool undo() override { return true; }
    };

    // The parameters, undo manager and palette stand before the widgets because the widgets take
    // references or pointers to them when constructed. Members are built in this order and
    // destroyed in reverse.
    juce::AudioParameterFloat ceiling{juce::ParameterID{"outCeiling", 5}, "Output Ceiling",
                                      juce::NormalisableRange<float> (-12.0f, 0.0f, 0.1f), -3.0f};
    juce::AudioParameterBool ceilingOn{juce::ParameterID{"outCeilingOn", 5}, "Output Ceiling On", true};
    juce::AudioParameterBool levelMatchOn{juce::ParameterID{"levelMatch", 3}, "Level Match", true};
    // The default index 4 counts from zero and selects "AUTO", the state named in the oversampling
    // button's benchmark.
    juce::AudioParameterChoice oversample{
        juce::ParameterID{"oversample", 4}, "Oversampling", {"OFF", "2x", "4x", "8x", "AUTO"}, 4};
    juce::UndoManager undoManager;
    ui::Palette palette;

    // The sources are constants, so a meter's reading does not vary between runs. The output
    // meter, at 1.0, is the one used for the "lamp lit" case.
    ui::LevelMeter in{"IN", "In.", [] { return 0.25f; }};
    ui::LevelMeter out{"OUT", "Out.", [] { return 1.0f; }};
    ui::UndoButtons undoButtons{undoManager};
    ui::CeilingControl ceilingControl{&palette, ceiling, ceilingOn};
    ui::LimiterToggle limiter{&palette, ceilingOn};
    ui::ParamIconToggle levelMatch{&palette, levelMatchOn, "Level match", "Keeps the output as loud."};
    ui::OversampleSelector oversampleSelector{&palette, oversample};
    // Constant sources again, so that the strip has the same figures to show at every paint.
    ui::StatusStrip status{{[] { return 0.234; }, [] { return 2; }, [] { return 64; }, [] { return 48000.0; }}};

    HeaderRow()
    {
        // Two transactions are made and one is undone, which leaves one to undo and one to redo.
        // Without beginNewTransaction both steps would join a single transaction, and the undo
        // would leave only a redo. The manager takes ownership of each new Step.
        for (int i = 0; i < 2; ++i)
        {
            undoManager.beginNewTransaction ("Load preset");
            undoManager.perform (new Step());
        }

        undoManager.undo();

        for (auto* meter : {&in, &out})
        {
            // The clock must be replaced before the tick, so that the tick reads this fixed time
            // and not the real one.
            meter->setClock ([] { return (juce::uint32) 100000; });
            meter->tick();
        }

        // Must come before the calls to place, which read the row's height. With the height still
        // 0, a 28 px widget would land at y = -14.
        setSize (1000, 44);
        place (in, inPlace);
        place (out, outPlace);
        place (undoButtons, undoPlace);
        place (levelMatch, levelMatchPlace);
        place (limiter, limiterPlace);
        place (ceilingControl, ceilingPlace);
        place (oversampleSelector, oversamplePlace);
        place (status, statusPlace);
    }

    void place (juce::Component& c, Place p)
    {
        addAndMakeVisible (c);
        // In the 44 px row a height of 28 gives y = 8, and a height of 34 gives y = 5.
        c.setBounds (p.x, (getHeight() - p.height) / 2, p.width, p.height);
    }

    // Part of the whole-row case only: painting a child by itself does not paint its parent, so
    // the single-widget cases leave out this background.
    void paint (juce::Graphics& g) override { ui::drawEditorBackground (g, getLocalBounds().toFloat(), false); }
};

HeaderRow& headerRow()
{
    static auto* row = new HeaderRow();
    return *row;
}

// A widget of the row painted alone; the row is made at the first paint, once JUCE's GUI runs.
template <typename Pick> Painter widget (const char* name, Place place, Pick pick)
{
    // The graphics origin is the widget's own top left corner, so its x in the row plays no part
    // here. The flag true makes JUCE ignore the component's alpha level.
    return {name, place.width, place.height,
            [pick] (auto& g, auto) { pick (headerRow()).paintEntireComponent (g, true); }};
}

// A knob as a card holds it, on a channel of its own, with the eye and macros where a session might have them.
struct BoundKnob
{
    // The palette points at the snapshot and the knob at the palette, so both must be declared
    // before the knob and outlive it. These inner pointers also mean that a BoundKnob must stay
    // where it was built, which is why paintKnob holds it through a unique_ptr.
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

        // Adds one MOD child per macro, numbered from 1, all aimed at this knob's parameter. Three
        // macros give amounts of 0.4, -0.3 and 0.4, so both signs are drawn from two macros up.
        for (int m = 0; m < macros; ++m)
        {
            juce::ValueTree link ("MOD");
            link.setProperty ("m", m + 1, nullptr);
            link.setProperty ("id", id, nullptr);
            link.setProperty ("amt", m % 2 == 0 ? 0.4 : -0.3, nullptr);
            channel.appendChild (link, nullptr);
        }

        knob.setup ("DRIVE", id, low, high, low, 1.0f, " dB", 1);
        // The value and the links are already in the channel at this point, so the knob finds its
        // full state at once.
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
    // The key holds the id, size, macro count and whether there is a prepare step: the plain 60 px
    // tone knob is "d1Tone60x84/0" and the dimmed one "d1Tone60x84/0p". Range, value and what
    // prepare does are not in it, so cases differing only in those would share the knob made
    // first.
    const auto key = std::string (id) + std::to_string (width) + "x" + std::to_string (height) + "/" +
                     std::to_string (macros) + (prepare ? "p" : "");
    // A new key yields an empty pointer, and the reference lets the code below fill the map entry
    // in place. Creation and prepare therefore happen once per key, in the untimed first paint,
    // while building the key and looking it up are part of each timed one.
    auto& bound = knobs[key];

    if (bound == nullptr)
    {
        bound = std::make_unique<BoundKnob> (id, low, high, value, width, height, macros);

        if (prepare)
            prepare (bound->knob);
    }

    bound->knob.paintEntireComponent (g, true);
}

// Called during static initialisation, before JUCE's GUI runs. Fonts and components therefore
// belong inside the lambdas, which run only when a benchmark paints; a Colour is a plain value and
// can be made here and captured.
std::vector<Painter> painters()
{
    const auto accent = juce::Colour (0xFFFF2D3E);

    return {
        {"knob face 42 px", 42, 42, [] (auto& g, auto r) { knob (g, r); }},
        {"knob face 60 px", 60, 60, [] (auto& g, auto r) { knob (g, r); }},
        {"knob face 60 px, readout and three rings", 60, 60,
         [] (auto& g, auto r)
         {
             // Same face and size as the case before it, so the difference between the two times
             // is the cost of the texts and the rings.
             knob (g, r, {"-12.5", "Drive"},
                   {{0xFFF5A524, 0.2f, 0.7f, 0.5f}, {0xFFA3E635, 0.1f, 0.9f, 0.3f}, {0xFFA78BFA, 0.0f, 1.0f, 0.6f}});
         }},
        {"bipolar knob face 42 px, highlighted", 42, 42,
         [] (auto& g, auto r) {
             // Calls drawKnob directly because the knob helper above fixes the value and flags
             // that this case changes.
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
             // The font is requested within the callback, so that call is counted in each timed
             // paint.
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
        widget ("level meter, lamp lit", outPlace, [] (HeaderRow& row) -> juce::Component& { return row.out; }),
        widget ("undo buttons", undoPlace, [] (HeaderRow& row) -> juce::Component& { return row.undoButtons; }),
        widget ("status strip", statusPlace, [] (HeaderRow& row) -> juce::Component& { return row.status; }),
        widget ("ceiling control", ceilingPlace,
                [] (HeaderRow& row) -> juce::Component& { return row.ceilingControl; }),
        widget ("level match toggle, on", levelMatchPlace,
                [] (HeaderRow& row) -> juce::Component& { return row.levelMatch; }),
        widget ("limiter toggle, on", limiterPlace, [] (HeaderRow& row) -> juce::Component& { return row.limiter; }),
        widget ("oversampling button, AUTO", oversamplePlace,
                [] (HeaderRow& row) -> juce::Component& { return row.oversampleSelector; }),
        {"header row, all header widgets", 1000, 44,
         [] (auto& g, auto) { headerRow().paintEntireComponent (g, true); }},
    };
}

// The controls read their state tree and parameters as the editor's would: a slot with a stored choice. The
// scene owns the widgets, so that they go before the parameter and the look they use.
struct ControlScene
{
    ui::Palette palette;
    // The controls look their values up by these names, so each must match the one passed to
    // setup: d1Algo for the chooser, d1Power for the toggle and p1Mode for the segments.
    juce::ValueTree slot{"MASTER", {{"d1Algo", 23}, {"d1Power", true}, {"p1Mode", 1}}};
    juce::AudioParameterChoice oversample{"oversample", "Oversampling", {"OFF", "2x", "4x", "8x", "AUTO"}, 1};
    ui::BarDialLnF barDial;
    // Must stay the last member: members are destroyed in reverse order, which is what lets the
    // widgets go first.
    std::vector<std::unique_ptr<juce::Component>> widgets;
};

ControlScene& controlScene()
{
    // Built on the first call, which comes from a widget's first paint, so registering the
    // painters creates none of it.
    static ControlScene scene;
    return scene;
}

// A widget painted as its window would paint it. It is made on the first paint, once JUCE's GUI runs.
template <class Make> Painter widgetPainter (const char* name, int width, int height, Make make)
{
    // A Painter is copied on its way into the benchmark, and its callback with it. The shared slot
    // lets all copies see the same widget, so it is made once. The pointer inside does not own the
    // widget; the scene does.
    auto widget = std::make_shared<juce::Component*> (nullptr);

    return {name, width, height,
            [widget, make, width, height] (juce::Graphics& g, juce::Rectangle<float>)
            {
                // Taken only in the untimed first paint. The stored pointer stays valid when the
                // vector grows, because only the unique_ptrs move and not the widgets they own.
                if (*widget == nullptr)
                {
                    *widget = controlScene().widgets.emplace_back (make()).get();
                    (*widget)->setSize (width, height);
                }

                (*widget)->paintEntireComponent (g, true);
            }};
}

std::vector<Painter> controlPainters()
{
    return {
        widgetPainter ("chooser 180x40", 180, 40,
                       []
                       {
                           auto c = std::make_unique<ui::Chooser> (&controlScene().palette);
                           // For the stored choice 23 the two callbacks give "Algorithm 23" and,
                           // by integer division, "Group 2".
                           c->setup (
                               "d1Algo", 44, 0, [] (int i) { return "Algorithm " + juce::String (i); },
                               [] (int i) { return "Group " + juce::String (i / 10); }, {}, 0);
                           c->caption = "ALGORITHM";
                           c->setState (controlScene().slot);
                           return c;
                       }),
        widgetPainter ("toggle 90x24", 90, 24,
                       []
                       {
                           auto t = std::make_unique<ui::Toggle> (&controlScene().palette);
                           t->setup ("Power", "d1Power", false);
                           t->setState (controlScene().slot);
                           return t;
                       }),
        widgetPainter ("segments, three captions 240x24", 240, 24,
                       []
                       {
                           auto s = std::make_unique<ui::Segments> (&controlScene().palette);
                           s->setup ("p1Mode", {"sweep", "static", "env"}, 0);
                           s->setState (controlScene().slot);
                           return s;
                       }),
        widgetPainter ("text button 64x24", 64, 24,
                       [] { return std::make_unique<ui::TextButton> (&controlScene().palette, "save"); }),
        widgetPainter ("parameter segments, five captions 260x24", 260, 24,
                       []
                       {
                           // Five captions, in the same order as the five choices of the
                           // parameter.
                           return std::make_unique<ui::ParamSeg> (&controlScene().palette, controlScene().oversample,
                                                                  juce::StringArray{"OFF", "2X", "4X", "8X", "AUTO"});
                       }),
        widgetPainter ("segmented toggle 160x22", 160, 22,
                       [] {
                           return std::make_unique<ui::SegToggle> (&controlScene().palette,
                                                                   juce::StringArray{"PRE", "POST", "DIFF"});
                       }),
        widgetPainter ("page switch 150x26", 150, 26, [] { return std::make_unique<ViewToggle>(); }),
        widgetPainter ("bar dial 52x52", 52, 52,
                       []
                       {
                           auto s = std::make_unique<juce::Slider> (juce::Slider::RotaryHorizontalVerticalDrag,
                                                                    juce::Slider::NoTextBox);
                           // The slider does not own its look, so the scene's barDial has to
                           // outlive it.
                           s->setLookAndFeel (&controlScene().barDial);
                           // Set before the value, since a slider limits its value to the current
                           // range. On -24 to 24, the value 6 lies at 30/48, or 0.625 of the
                           // travel.
                           s->setRange (-24.0, 24.0);
                           s->setValue (6.0);
                           return s;
                       }),
    };
}

// The initialiser is run for its effect, registering the benchmarks before main; the constant
// itself is not read, hence maybe_unused.
[[maybe_unused]] const bool registered = []
{
    auto all = painters();

    // The returned list lives until the loop ends, so its painters can be moved out instead of
    // copied.
    for (auto& painter : controlPainters())
        all.push_back (std::move (painter));

    return bench::registerPainters (all);
}();

// The header's preset field with a category caption and a name, at its design size.
void presetBarPaint (benchmark::State& state)
{
    // This benchmark does not go through paintBench, so it has to start the GUI itself, before the
    // processor and the bar are made. The bar is declared after the processor it refers to and is
    // destroyed before it.
    ensureGui();
    KolvaRayProcessor processor;
    ui::PresetBar bar (processor);
    bar.setSize (404, 26);

    presets::PresetLoader loader (processor, true);
    presets::storePresetName (loader, "Four Corners");

    // Sized from the bar, so it must follow setSize. All this set-up stands outside the timed
    // loop.
    juce::Image image (juce::Image::ARGB, bar.getWidth(), bar.getHeight(), true);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        bar.paintEntireComponent (g, false);
        benchmark::ClobberMemory();
    }
}

// RegisterBenchmark returns a pointer to the benchmark; comparing it with nullptr turns the
// chained call into a bool that can initialise a constant, so registration happens along with the
// painters' above.
[[maybe_unused]] const bool presetBarRegistered =
    benchmark::RegisterBenchmark ("uiPaint/preset bar 404 px", presetBarPaint)->Unit (benchmark::kMicrosecond) !=
    nullptr;
} // namespace
