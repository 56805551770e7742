#pragma once

#include "ui/toolkit/look/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kolvaray::ui
{

// A segmented selector for one choice property of a slot's state tree, among a few captions. It reads the
// property at each paint and does not listen to the tree; without a tree it shows its default and ignores
// clicks.
class Segments : public juce::Component
{
public:
    explicit Segments (const Palette* palette);
    ~Segments() override;

    // The captions are stored upper-cased.
    void setup (const juce::Identifier& id, juce::StringArray labels, int defaultIndex);
    void setState (const juce::ValueTree& slotState);

    // The stored choice as the audio reads it (a module parameter's default when absent or not a number), not
    // clamped: one beyond the captions selects no segment.
    int getIndex() const;
    const juce::Identifier& getId() const noexcept { return id; }
    int getHover() const noexcept { return hover; }

    std::function<void()> onChange;
    bool relevant = true; // false greys the selected segment's bar

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

private:
    const Palette* palette;
    juce::ValueTree state;
    juce::Identifier id{"x"};
    juce::StringArray labels;
    int defaultIndex = 0;
    int hover = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Segments)
};

} // namespace kolvaray::ui
