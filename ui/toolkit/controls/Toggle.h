#pragma once

#include "ui/toolkit/look/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kolvaray::ui
{

// An on/off lamp button for one boolean property of a slot's state tree. It reads the property at each paint
// and does not listen to the tree; without a tree it shows its default and ignores clicks.
class Toggle : public juce::Component
{
public:
    explicit Toggle (const Palette* palette);
    ~Toggle() override;

    void setup (juce::String label, const juce::Identifier& id, bool defaultOn);
    void setState (const juce::ValueTree& slotState);
    // The stored flag as the audio reads it; without a tree the default.
    bool getValue() const;
    const juce::Identifier& getId() const noexcept { return id; }

    std::function<void()> onChange;

    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

private:
    const Palette* palette;
    juce::ValueTree state;
    juce::Identifier id{"x"};
    juce::String label;
    bool defaultOn = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Toggle)
};

} // namespace kolvaray::ui
