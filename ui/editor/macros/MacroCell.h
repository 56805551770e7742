#pragma once

#include "ui/editor/macros/MacroModel.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace kolvaray::ui
{

// Where a macro cell (and the add cell) draws: the dial box centred at the top, the arc around it and the name
// strip along the bottom. Large cells are the popover's, small ones the docked row's.
struct MacroCellLayout
{
    float dialSize = 0.0f;
    juce::Rectangle<float> dial;
    juce::Point<float> centre;
    float radius = 0.0f; // of the arcs
    juce::Rectangle<float> nameStrip;
};

MacroCellLayout layoutMacroCell (float width, float height, bool large);

// The value a dial drag sets: 150 px cover the range, upward raises it, fine (Shift or Ctrl) moves at 0.2.
float macroDragValue (float startValue, float startY, float y, bool fine) noexcept;

// The cell's tooltip; without targets it says first how to give the macro some.
juce::String macroCellTooltip (bool hasTargets);

// The right-click menu of a macro: per target a submenu with its amount bar and "Remove", then "Clear all" and
// "Rename". An amount dragged to 0 is stored as 0.001, so the link stays.
namespace targetsmenu
{
    inline constexpr int clearAll = 1;
    inline constexpr int rename = 2;
    inline constexpr int firstAmount = 100;
    inline constexpr int firstRemove = 300;
    inline constexpr int noTargets = 999;
} // namespace targetsmenu

juce::PopupMenu buildTargetsMenu (const std::vector<MacroTarget>& targets, int index);

// The parts a macro cell and the add cell share: the full track arc, the plus sign and the one-line name.
void drawMacroTrack (juce::Graphics& g, const MacroCellLayout& layout, bool large, juce::Colour colour);
void drawMacroPlus (juce::Graphics& g, const MacroCellLayout& layout, bool large, juce::Colour colour);
void drawMacroName (juce::Graphics& g, const MacroCellLayout& layout, bool large, const juce::String& text,
                    juce::Colour colour, float minimumHorizontalScale);

// The dial of one macro in the macros strip: drag the dial for the value (one gesture, one undo step in the
// processor's session), double-click it for 0, drag the name onto a knob to link the macro ("macro:" and its
// number, dropped into the nearest drag-and-drop container), double-click the name to rename it, right-click for
// its targets. It reads the ENGINE tree through the function it is given, each time, and keeps no copy.
class MacroCell : public juce::Component, public juce::SettableTooltipClient
{
public:
    enum DragMode
    {
        dragNone = 0,
        dragValue = 1,
        dragName = 2
    };

    MacroCell (juce::RangedAudioParameter& parameter, int index, std::function<juce::ValueTree()> getTree);
    ~MacroCell() override;

    int getIndex() const noexcept { return index; }
    float getValue() const noexcept { return value; }
    int getDragMode() const noexcept { return dragMode; }

    // The popover's large geometry; a change lays the cell out again and repaints it.
    bool isLarge() const noexcept { return large; }
    void setLarge (bool shouldBeLarge);

    // Kept by the strip's refresh: the tooltip and the painting follow.
    bool hasTargets() const noexcept { return withTargets; }
    void setHasTargets (bool macroHasTargets);

    MacroCellLayout layout() const { return layoutMacroCell ((float) getWidth(), (float) getHeight(), large); }

    juce::String displayName() const;
    void startRename();
    bool isRenaming() const { return nameLabel.isVisible(); }
    juce::Label& getNameLabel() noexcept { return nameLabel; }

    void showTargetsMenu();
    // A result of the targets menu, against the list the menu was built from.
    void handleTargetsChoice (int result, const std::vector<MacroTarget>& targets);

    void resized() override;
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

private:
    void valueChanged (float newValue);
    void commitRename();
    bool inNameStrip (juce::Point<float> position) const;

    int index;
    std::function<juce::ValueTree()> getTree;
    juce::ParameterAttachment attachment;
    juce::Label nameLabel;
    float value = 0.0f;
    float dragStartValue = 0.0f, dragStartY = 0.0f;
    int dragMode = dragNone;
    bool large = false;
    bool withTargets = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacroCell)
};

} // namespace kolvaray::ui
