#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace kolvaray::ui
{

// What moves the sound now, kept current by the ENGINE page and read by widgets through a palette's aux.
struct ModulationSnapshot
{
    static constexpr int numMacros = 8;

    bool destroySide = true; // SCENE_D is being edited
    float eye = 0.0f;        // -1..1
    std::array<float, numMacros> macroValues{};
    std::array<juce::String, numMacros> macroNames{"M1", "M2", "M3", "M4", "M5", "M6", "M7", "M8"};
};

// The editor's colour record. Widgets keep a pointer to it and read it when they paint, so a change shows at
// their next repaint; it must outlive them. The initialisers are the editor's values.
struct Palette
{
    juce::Colour destroy{0xFFFF2D3E};
    juce::Colour enhance{0xFF3FE3FF};
    const ModulationSnapshot* aux = nullptr;
    juce::Colour ice{0xFFEEF4FF}; // the accent of the moment; its base shade is the widgets' accent
    juce::Colour text{0xFFF2F4F7};
    juce::Colour dim{0xFF949DAB};
    juce::Colour faint{0xFF5F6670};
    juce::Colour background{0xFF0D0F13};
    juce::Colour panel{0xFF121419};

    // The scene accent a widget shows: ENHANCE only when there is a snapshot and it is not on the DESTROY side.
    juce::Colour sceneAccent() const noexcept { return aux != nullptr && !aux->destroySide ? enhance : destroy; }
};

} // namespace kolvaray::ui
