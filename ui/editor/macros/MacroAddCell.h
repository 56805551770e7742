#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kolvaray::ui
{

// "ADD MACRO: bring M5 to life. ..." for the macro the add cell would bring in next.
juce::String addMacroTooltip (int nextIndex);

// The last place of the macros strip while some macro is not shown: a dimmed dial with a plus sign that
// brings the next macro into the strip when clicked.
class MacroAddCell : public juce::Component, public juce::SettableTooltipClient
{
public:
    MacroAddCell();
    ~MacroAddCell() override;

    std::function<void()> onClick;

    void setNextMacro (int index);

    // The popover's large geometry; a change repaints the cell.
    bool isLarge() const noexcept { return large; }
    void setLarge (bool shouldBeLarge);

    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

private:
    bool large = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacroAddCell)
};

} // namespace kolvaray::ui
