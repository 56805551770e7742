#include "presets/PresetLoader.h"
#include "processor/KolvaRayProcessor.h"
#include "ui/engine/dial/CoreAmount.h"
#include "ui/engine/dial/DialPanel.h"
#include "ui/engine/dial/MiniEye.h"

#include "UiBench.h"

// What one paint of the ENGINE page's dial panel costs at its place on the page (1000 x 466, both lists
// rebuilt from the scene tree as every paint does), and of the mini eye and a scene amount in the top bar.
namespace
{
using namespace kolvaray;

using bench::Painter;

// The preset a new instance starts on, its DESTROY side edited with the eye half-way toward it. Made at the
// first paint, once JUCE's GUI runs, and never destroyed: fonts and components must not outlive the GUI.
struct DialScene
{
    KolvaRayProcessor processor;
    ui::ModulationSnapshot snapshot;
    ui::Palette palette;
    ui::DialPanel panel{&palette,
                        [] (int slot) { return slot == 20 ? juce::String ("MASTER") : "BAND " + juce::String (slot); }};
    ui::MiniEye eye{&palette, *processor.parameters.getParameter ("reactor")};
    ui::CoreAmount character{&palette};

    DialScene()
    {
        presets::PresetLoadTarget target{&processor, false};
        presets::loadFactoryPreset (target, presets::findFactoryPreset ("Default"));

        snapshot.eye = -0.5f;
        snapshot.macroValues[0] = 0.4f;
        palette.aux = &snapshot;

        panel.setScenes (processor.getScene (0), processor.getScene (1));
        panel.setSize (1000, 466);
        eye.setSize (100, 42);
        character.setState (processor.getScene (0));
        character.setSize (112, 23);
    }

    void showMacros (bool macros)
    {
        auto state = panel.getUiState();
        state.setProperty ("dialTab", macros ? 1 : 0, nullptr);
    }
};

DialScene& dialScene()
{
    static auto* scene = new DialScene();
    return *scene;
}

Painter panel (const char* name, bool macros)
{
    return {name, 1000, 466,
            [macros] (juce::Graphics& g, juce::Rectangle<float>)
            {
                auto& scene = dialScene();
                scene.showMacros (macros);
                scene.panel.paintEntireComponent (g, true);
            }};
}

[[maybe_unused]] const bool registered = bench::registerPainters ({
    panel ("dialPanelEyeMap", false),
    panel ("dialPanelMacros", true),
    {"miniEye", 100, 42,
     [] (juce::Graphics& g, juce::Rectangle<float>) { dialScene().eye.paintEntireComponent (g, true); }},
    {"coreAmount", 112, 23,
     [] (juce::Graphics& g, juce::Rectangle<float>) { dialScene().character.paintEntireComponent (g, true); }},
});

} // namespace
