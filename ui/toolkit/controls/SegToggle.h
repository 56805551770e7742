#pragma once

#include "ui/toolkit/look/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kolvaray::ui
{

// A small segmented toggle bound to no state: a click selects a caption and reports its index (a card picks
// which spectrum a harmonic view shows with one).
class SegToggle : public juce::Component
{
public:
    SegToggle (const Palette* palette, juce::StringArray labels);
    ~SegToggle() override;

    // Called with the new index after a click changed it.
    std::function<void (int)> onChange;
    int selected = 0; // owners read it whenever they need the choice

    int getHovered() const noexcept { return hovered; }

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

private:
    const Palette* palette;
    juce::StringArray labels;
    int hovered = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SegToggle)
};

} // namespace kolvaray::ui
