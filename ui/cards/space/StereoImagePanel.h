#pragma once

// What a space card shows in its stereo image box: how wide the output is heard, its correlation and its
// balance, taken from the card's tap pulls. The card feeds it every tick and paints it into the box; the update
// tells the card whether the box needs a repaint.

#include "ui/cards/framework/TapReading.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace kolvaray::ui
{

class StereoImagePanel
{
public:
    virtual ~StereoImagePanel() = default;

    // A tick's pull (its folds over framesRead frames) and the seconds since the previous update (0 at first).
    // True when what the box shows changed: a figure moved, or the first measurement replaced the "--", even
    // when it landed on the figures the box starts from (a mono signal: 0 %, +1.00, centred).
    virtual bool update (const TapFold<10>& pulled, int framesRead, double dt) = 0;

    // Heard width, correlation and balance as shown now.
    virtual std::array<float, 3> figures() const = 0;

    // The three values as the box reads them: "--" each before the first measurement.
    virtual std::array<juce::String, 3> valueTexts() const = 0;

    virtual void paint (juce::Graphics& g, juce::Rectangle<float> area) const = 0;
};

// The panel the WIDTH card shows: the space cards' shared stereo image readout.
std::unique_ptr<StereoImagePanel> makeStereoImagePanel();

} // namespace kolvaray::ui
