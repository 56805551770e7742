#pragma once

// The footer's MACROS button, which opens and closes the macros strip's popover on the EYE page.
//
// For the window that owns it:
//   MacrosButton macrosButton (&palette);   // the palette outlives the button; its accent is palette->ice
//   macrosButton.onClick = [this] { setMacrosOpen (!macroStrip.open); };
//   macroStrip.onOpenChanged = [this] (bool open) { macrosButton.setLit (open); };
//   Place it in design pixels (its painting is in design pixels) and hide it on the ENGINE page.

#include "ui/toolkit/look/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kolvaray::ui
{

class MacrosButton : public juce::Component, public juce::SettableTooltipClient
{
public:
    explicit MacrosButton (const Palette* palette);
    ~MacrosButton() override;

    std::function<void()> onClick;

    // Lit while the strip is open; repaints only when it changes.
    bool isLit() const noexcept { return lit; }
    void setLit (bool shouldBeLit);

    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

private:
    const Palette* palette;
    bool lit = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MacrosButton)
};

} // namespace kolvaray::ui
