#pragma once

// The EQ card's header pill that picks the plot's range (6, 12, 18 or 30 dB either side of 0). A view
// setting shared by every EQ editor of the process; it never changes the sound. Message thread only.

#include "ui/toolkit/look/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace kolvaray::ui
{

class EqRangePill final : public juce::Component, public juce::SettableTooltipClient
{
public:
    static constexpr std::array<int, 4> ranges{6, 12, 18, 30};

    explicit EqRangePill (const Palette* palette);
    ~EqRangePill() override;

    // Segment k of a pill of this size.
    static juce::Rectangle<float> segmentBounds (int k, juce::Rectangle<int> size) noexcept;
    // The segment under a point, or -1.
    int segmentAt (juce::Point<float> position) const noexcept;

    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    std::function<void (int)> onChange;
    int range = 18;
    const Palette* palette;

private:
    JUCE_DECLARE_NON_COPYABLE (EqRangePill)
};

} // namespace kolvaray::ui
