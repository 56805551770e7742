#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The header's page switch between the EYE and ENGINE pages. Its selected segment takes its accent from a
// tint the editor keeps in step with the eye; the editor may also set the page, which calls nothing.
class ViewToggle : public juce::Component, public juce::TooltipClient
{
public:
    ViewToggle();
    ~ViewToggle() override;

    // Called with true for ENGINE, false for EYE after a click changed the page.
    std::function<void (bool)> onChange;
    bool showingEngine = false;
    juce::Colour tint{0xFFEAF2FF};

    const juce::StringArray& getLabels() const noexcept { return labels; }
    int getHovered() const noexcept { return hovered; }

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    juce::String getTooltip() override;

private:
    juce::StringArray labels{"EYE", "ENGINE"};
    int hovered = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ViewToggle)
};
