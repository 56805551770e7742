#pragma once

// The SPREADER card: DELAY, WIDTH, LOW MONO and MIX along the bottom, INVERT above them, and two displays: on
// the left the impulse plot computed from the settings (SpreaderImpulse.h) with the copy's delay, on the right
// the stereo image of the output and a resettable OUT PK, both from the module's stereo tap.

#include "dsp/modules/SpreaderDsp.h"
#include "ui/cards/framework/CardKit.h"
#include "ui/cards/space/SpaceCardKit.h"
#include "ui/cards/space/SpaceReadouts.h"
#include "ui/cards/space/SpreaderImpulse.h"
#include "ui/toolkit/controls/Toggle.h"
#include "ui/toolkit/knob/Knob.h"

namespace kolvaray::ui
{

class SpreaderCard final : public SpaceTapCard<SpreaderDsp>
{
public:
    SpreaderCard (const Palette* palette, LiveSource liveSource, juce::String prefix);

    void setSlotState (juce::ValueTree channel);

    juce::String tipTextAt (juce::Point<float> point) override;
    std::vector<juce::Rectangle<float>> resetAreas() override;
    juce::Rectangle<float> mainPlotArea() override;
    std::vector<juce::Rectangle<float>> plotAreas() override;

    void resized() override;
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void timerCallback() override;
    // The tick's work on the snapshot it took: the output's peak and stereo image, and their repaint.
    void updateLive (double nowMs);

    Knob delayKnob, widthKnob, lowMonoKnob, mixKnob;
    Toggle invertToggle;

    SpreaderAreas areas;
    PlateCache plotPlate;
    PlotImageCache impulseImage;
    float peakFloor = -90.0f;
    float peakHold = -90.0f; // the highest output level in dB since the last reset
    StereoImage stereo;
    double lastTickMs = -1.0; // none yet

private:
    void layoutAreas (juce::Rectangle<float> display);
    std::vector<Knob*> knobs();

    SlotPropertyWatch watch;

    JUCE_DECLARE_NON_COPYABLE (SpreaderCard)
};

} // namespace kolvaray::ui
