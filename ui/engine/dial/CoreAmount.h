#pragma once

#include "ui/toolkit/look/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A horizontal amount of one number of the edited scene (its CHARACTER "core", its GRIT "fizz"). Dragging
// right or up raises it, double-clicking returns it to its default; every write goes through
// undo::undoManagerForEdit, so one drag is one undo step.
namespace kolvaray::ui
{

class CoreAmount : public juce::Component, public juce::SettableTooltipClient
{
public:
    // 200 px cover the whole range. fine is 0.2 with Shift or Ctrl.
    static double valueAfterDrag (float startValue, float movement, float maximum, float fine);

    // "CHARACTER  100%".
    static juce::String text (const juce::String& label, float value);

    // The fill's width within a well w pixels wide.
    static float fillWidth (float value, float maximum, float w);

    // Bound to "core" as CHARACTER (top 1.5, default 1.0) until setup says otherwise.
    explicit CoreAmount (const Palette* palette);
    ~CoreAmount() override;

    void setup (const juce::Identifier& property, const char* label, float maximum, float defaultValue);

    // The edited scene; the control shows its default until it has one.
    void setState (const juce::ValueTree& sceneTree);

    // The stored value, not clamped; the default when it is missing or there is no scene.
    float value() const;
    void setValue (double v);

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

private:
    void write (juce::ValueTree& tree, double v);

    const Palette* palette;
    juce::ValueTree state;
    juce::Identifier property{"core"};
    const char* label = "CHARACTER";
    float maximum = 1.5f;
    float defaultValue = 1.0f;
    float dragStartValue = 1.0f;
    juce::Point<float> dragStart;

    // A drag edits the scene it started on, even when the page rebinds the control to the other scene meanwhile.
    juce::ValueTree pressedState;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CoreAmount)
};

} // namespace kolvaray::ui
