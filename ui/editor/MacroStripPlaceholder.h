#pragma once

#include "ui/toolkit/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kolvaray::ui
{

// PLACEHOLDER until the macro cells arrive: stands in for the macros strip with the members the window drives
// (open flag, popover mode, animation progress and timer, placement) and an empty panel where the cells will
// sit. It shows no cells and edits nothing.
class PlaceholderMacroStrip : public juce::Component
{
public:
    PlaceholderMacroStrip (const Palette* palette, std::function<juce::ValueTree()> getTree);
    ~PlaceholderMacroStrip() override;

    std::function<void (bool)> onOpenChanged;

    bool open = false;
    bool popoverMode = false;
    float progress = 0.0f; // 0 closed .. 1 open
    double animLastMs = 0.0;

    // The popover's slide-and-fade: 190 ms to open, 140 ms to close.
    class Anim : public juce::Timer
    {
    public:
        explicit Anim (PlaceholderMacroStrip& owner) : strip (owner) {}
        void timerCallback() override;

    private:
        PlaceholderMacroStrip& strip;
    };

    Anim anim{*this};

    // The cells' and the add cell's large flag; there are no cells yet.
    void setCellsLarge (bool large) noexcept { cellsLarge = large; }
    bool areCellsLarge() const noexcept { return cellsLarge; }

    // Sizes the strip for its mode and positions it through its transform at the window's scale, under a header
    // `top` design pixels high.
    void place (float scale, float top);
    void applyPlacement();

    float getPlacedScale() const noexcept { return scale; }

    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;

private:
    juce::Rectangle<int> panel() const;

    const Palette* palette;
    std::function<juce::ValueTree()> getTree;
    bool cellsLarge = false;
    float scale = 1.0f;
    float top = 44.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlaceholderMacroStrip)
};

// PLACEHOLDER until the macro cells arrive: the footer's MACROS button that opens and closes the strip.
class PlaceholderMacrosButton : public juce::Component, public juce::SettableTooltipClient
{
public:
    explicit PlaceholderMacrosButton (const Palette* palette);
    ~PlaceholderMacrosButton() override;

    std::function<void()> onClick;
    bool lit = false;

    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

private:
    const Palette* palette;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlaceholderMacrosButton)
};

} // namespace kolvaray::ui
