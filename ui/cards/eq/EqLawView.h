#pragma once

// The dynamic law of the selected EQ point, in the EQ card's header: how far its gain moves as the level of
// its own band passes the threshold, up to its range, with a dot at the live level. Message thread only.

#include "ui/toolkit/look/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace kolvaray::ui
{

class EqLawView final : public juce::Component, public juce::SettableTooltipClient
{
public:
    explicit EqLawView (const Palette* palette);
    ~EqLawView() override;

    // Where a level (dB) lies on the law: 12 dB below to 24 dB above the threshold across, the gain change
    // (full after 12 dB, half the height for a range of 3 dB or more) up or down.
    juce::Point<float> lawPoint (float levelDb) const noexcept;

    void paint (juce::Graphics& g) override;

    const Palette* palette;
    float threshold = -24.0f, range = -6.0f, liveLevel = -120.0f;
    bool enabled = false;   // the point's DynOn
    bool liveValid = false; // the module runs the band's dynamics now

private:
    JUCE_DECLARE_NON_COPYABLE (EqLawView)
};

} // namespace kolvaray::ui
