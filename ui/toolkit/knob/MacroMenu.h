#pragma once

#include "engine/model/ModuleTypes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

// The macro links of a channel ("MOD" children with "m" 1..8, "id" and a signed "amt") and every edit of a
// parameter's eye and macro relation made outside the engine, with the right-click menu section that assigns
// macros. Every write goes through undo::undoManagerForEdit, so it is undoable and reaches the engine through
// the tree. Macros are 0..7 here and 1..8 in the tree.
namespace kolvaray::ui
{

using MacroNames = std::array<juce::String, kNumMacros>;
using MacroAmounts = std::array<float, kNumMacros>;

// One colour per macro, shared by the knob rings and lanes, the amount bars, the macro cells and the dial panel.
inline constexpr std::array<juce::uint32, kNumMacros> macroColours{0xFFF5A524, 0xFFA3E635, 0xFFA78BFA, 0xFFF472B6,
                                                                   0xFF4ADE80, 0xFF5B8DEF, 0xFFE879F9, 0xFFCBD5E1};

// "M1" to "M8": the names shown where no ENGINE page names the macros.
const MacroNames& fixedMacroNames();

// Sets, changes or removes the link of one macro to one parameter: an amount of 0 (either sign) removes it,
// any other is clamped to -1..1. A pair never gets a second child; the one edited is the last in child order,
// the one the engine reads.
void setMacroLink (juce::ValueTree tree, int macro, const juce::String& paramId, float amount);

// Removes one macro's links from a tree and all its descendants.
void clearMacroLinks (int macro, juce::ValueTree tree);

// Stores "_f" only where it differs from the parameter's default.
void setFollowsEye (juce::ValueTree tree, int catalogueIndex, bool follows);

// "Start at neutral": back to the default start (no "_s") for parameters that follow by default, else the
// default start stored.
void setStartToNeutral (juce::ValueTree tree, int catalogueIndex);

// The link part of "Reset knob": no start, the default follow flag, no macro links.
void clearParamLinks (juce::ValueTree tree, int catalogueIndex);

// The mode (0..3) of the FILTER slot a catalogue index belongs to, read as the engine reads it; 0 otherwise.
int filterModeFor (const juce::ValueTree& tree, int catalogueIndex);

// The depth of each macro on a parameter as the engine takes it: for a (macro, parameter) pair with more than
// one child the last one counts; an amount that is not a finite number reads as 0.
MacroAmounts macroAmountsFor (const juce::ValueTree& tree, const juce::String& paramId);
float macroAmountFor (const juce::ValueTree& tree, int macro, const juce::String& paramId);

// The "Assign to macro" submenu (ids base + m, ticked where linked) and, per linked macro, a submenu
// "<name> amount" with the amount bar (base + 100 + m, never delivered), "Invert" (base + 10 + m) and
// "Remove" (base + 20 + m).
void buildMacroMenu (juce::PopupMenu& menu, juce::ValueTree tree, int catalogueIndex, int base,
                     const MacroNames& names);

// Carries out a result of that section; false for any other id.
bool handleMacroMenuResult (int result, juce::ValueTree tree, int catalogueIndex, int base);

// "+50%", "-25%", "0%": the amount in whole per cent, signed only when positive.
juce::String macroAmountText (float amount);

// An amount rounded to the nearest hundredth, halves away from zero.
float roundAmountToHundredth (float amount) noexcept;

// The three parts of an amount item of a given size: label, value text and the bar.
struct AmountItemLayout
{
    juce::Rectangle<float> label, value, bar;
};

AmountItemLayout amountItemLayout (float width, float height);

// The amount a press at x sets on a bar: from the centre, -1 at the left end to 1 at the right, to a
// hundredth. A bar of no width sets nothing (returns false).
bool amountAtX (juce::Rectangle<float> bar, float x, float& amount) noexcept;

// A draggable amount bar inside a popup menu: editing it does not choose a menu result or close the menu.
class AmountItem : public juce::PopupMenu::CustomComponent
{
public:
    AmountItem (const juce::String& label, juce::uint32 colour, float amount,
                std::function<void (float)> onAmountChange);
    ~AmountItem() override;

    std::function<void (float)> onAmountChange;

    float getAmount() const noexcept { return amount; }
    juce::Rectangle<float> getBar() const noexcept { return bar; }

    void getIdealSize (int& idealWidth, int& idealHeight) override;
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

private:
    void setFromX (float x);
    void changeTo (float newAmount);

    juce::String label;
    juce::uint32 colour;
    float amount;
    juce::Rectangle<float> bar;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AmountItem)
};

} // namespace kolvaray::ui
