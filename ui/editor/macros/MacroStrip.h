#pragma once

// The macros strip: the eight macro cells and the add cell, showing the macros in use in index order.
//
// For the window that owns it:
//   MacroStrip macroStrip (&palette, processor.parameters, [&processor] { return processor.getEngineTree(); });
//   The palette must outlive the strip (the panel takes its accent from palette->ice when it paints); the cells
//   bind "macro1".."macro8" of the parameter state through parameter attachments; the tree function is called
//   each time the ENGINE tree is needed, so a replaced tree (preset, state restore) is picked up.
//   - Add it as a visible child; it positions itself through its transform, so leave its bounds to it.
//   - The page switch: setPopoverMode (true) on the EYE page, false on the ENGINE page (stops the animation,
//     puts progress at its end, sets the cells' large flag, places the strip again); then, after every resize,
//     place (s, 44) with the window's scale s and the header's height.
//   - Opening and closing: setOpen (bool) sets `open`, calls onOpenChanged, and animates in popover mode (190 ms
//     in, 140 ms out, a 16 ms timer) or jumps in docked mode. `open`, `popoverMode`, `progress`, `animLastMs`
//     and `anim` are public for a window that drives them itself.
//   - Outside clicks: a click that lands neither on the strip nor inside it closes it (the window's job);
//     hitTest lets clicks outside the open popover's panel through.
// It refreshes itself every 200 ms from the ENGINE tree (macros that gained or lost links).

#include "ui/editor/macros/MacroAddCell.h"
#include "ui/editor/macros/MacroCell.h"
#include "ui/toolkit/look/Palette.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

namespace kolvaray::ui
{

// Where the strip lies, in the editor's design pixels: the popover's slots are 64 x 68 at a pitch of 68 centred
// on x 500 with their tops 439 below the header; the docked row's slots are 56 wide, the row 46 high at
// (256, 48) of the window.
namespace macrostrip
{
    inline constexpr int margin = 20; // around the popover's panel, for its shadow
    inline constexpr int dockedSlotWidth = 56;
    inline constexpr int dockedHeight = 46;
    inline constexpr float dockedX = 256.0f, dockedY = 48.0f;
    inline constexpr double openSeconds = 0.19, closeSeconds = 0.14, longestStep = 0.1;
    inline constexpr int animationMs = 16, refreshMs = 200;

    // The shown macros and, while some macro is not shown, the add cell.
    int visibleCount (int shownMask) noexcept;

    // Relative to the page (the header's bottom).
    juce::Rectangle<int> popoverSlot (int slot, int count);
    juce::Rectangle<int> popoverPanel (int count);

    // The strip's own size: the panel and its margin, or the docked row.
    juce::Rectangle<int> stripBounds (int count, bool popover);

    // Relative to the strip's origin.
    juce::Rectangle<int> slotInStrip (int slot, int count, bool popover);

    // One animation step of dt seconds, clamped to 0..0.1, toward 1 (open) or 0.
    float advancePopover (float progress, bool open, double dtSeconds) noexcept;

    struct Placement
    {
        float alpha = 1.0f;
        juce::AffineTransform transform;
        bool visible = true;
    };

    // The popover slides up 14 design pixels as it fades in, easing out, and back down as it fades out.
    Placement popoverPlacement (juce::Rectangle<int> panel, float progress, bool open, float scale, float top);
    Placement dockedPlacement (float scale);

    // What the popover's cached panel image (shadow and body) depends on: the strip's size, the accent and the
    // device pixels per design pixel.
    struct PanelKey
    {
        int width = 0, height = 0;
        juce::uint32 accent = 0;
        float pixelScale = 0.0f;

        bool operator== (const PanelKey& other) const noexcept
        {
            return width == other.width && height == other.height && accent == other.accent &&
                   pixelScale == other.pixelScale;
        }

        juce::String toString() const;
    };

    // The rounded panel with its drop shadow, at (margin, margin) of a strip of the key's size.
    void paintPanel (juce::Graphics& g, juce::Rectangle<float> panel, juce::Colour accent);
} // namespace macrostrip

class MacroStrip : public juce::Component, private juce::Timer
{
public:
    MacroStrip (const Palette* palette, juce::AudioProcessorValueTreeState& parameterState,
                std::function<juce::ValueTree()> getTree);
    ~MacroStrip() override;

    std::function<void (bool)> onOpenChanged;

    // Drives the popover's slide and fade while a transition runs.
    class Anim : public juce::Timer
    {
    public:
        explicit Anim (MacroStrip& owner) : strip (owner) {}
        void timerCallback() override;

    private:
        MacroStrip& strip;
    };

    void setOpen (bool shouldBeOpen);
    void setPopoverMode (bool popover);
    void setCellsLarge (bool large);
    void place (float newScale, float newTop);
    void applyPlacement();
    // One animation step at a time of the high-resolution counter, in milliseconds.
    void stepAnimation (double nowMs);

    float getPlacedScale() const noexcept { return scale; }
    float getPlacedTop() const noexcept { return top; }

    void refresh();
    void addMacro();
    int visibleCount() const noexcept { return macrostrip::visibleCount (aliveMask); }
    int getShownMask() const noexcept { return aliveMask; }

    MacroCell* getCell (int index) const;
    MacroAddCell& getAddCell() noexcept { return addCell; }

    // The popover's panel is rendered once per key and blitted after that.
    const macrostrip::PanelKey& getPanelKey() const noexcept { return panelKey; }
    int getPanelRenders() const noexcept { return panelRenders; }

    void resized() override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;

    Anim anim{*this};
    bool popoverMode = false;
    bool open = false;
    float progress = 0.0f; // 0 closed .. 1 open
    double animLastMs = 0.0;

private:
    void timerCallback() override { refresh(); }
    juce::Rectangle<int> panelInStrip() const;

    const Palette* palette;
    std::function<juce::ValueTree()> getTree;
    std::array<std::unique_ptr<MacroCell>, 8> cells;
    MacroAddCell addCell;
    int aliveMask = 0; // the shown macros as last laid out
    bool aliveMaskValid = false;
    float scale = 1.0f;
    float top = 44.0f;
    juce::Image panelImage;
    macrostrip::PanelKey panelKey;
    int panelRenders = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacroStrip)
};

} // namespace kolvaray::ui
