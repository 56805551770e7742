#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kolvaray::ui
{

// A panel with keys of its own (Escape closes it) that takes the keyboard focus when it opens and when it is
// clicked. The window, which takes the focus back on every click for its shortcuts, leaves it to such a panel
// for a click inside it; the keys the panel does not use still reach the window through its parents.
class KeepsClickFocus
{
public:
    virtual ~KeepsClickFocus() = default;
};

// True when the focused component is such a panel and the click landed on it or inside it.
inline bool keepsFocusForClick (const juce::Component* focused, const juce::Component* clicked) noexcept
{
    return dynamic_cast<const KeepsClickFocus*> (focused) != nullptr && clicked != nullptr &&
           (focused == clicked || focused->isParentOf (clicked));
}

} // namespace kolvaray::ui
