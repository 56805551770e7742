#pragma once

// The DELAY card: TIME, FEEDBACK, LOW CUT, HIGH CUT and MIX along the bottom, SYNC, PING-PONG and the note
// division above them, and two displays: on the left the wet view (the output and the delay's wet signal over
// the last 4 s, a wet meter and a resettable WET PK), on the right the taps plot computed from the settings
// alone (DelayTaps.h) with the time between repeats and how much quieter each one is.

#include "dsp/modules/DelayCompDsp.h"
#include "ui/cards/framework/CardKit.h"
#include "ui/cards/space/DelayTaps.h"
#include "ui/cards/space/SpaceCardKit.h"
#include "ui/cards/space/SpaceReadouts.h"
#include "ui/toolkit/controls/Chooser.h"
#include "ui/toolkit/controls/Toggle.h"
#include "ui/toolkit/knob/Knob.h"

namespace kolvaray::ui
{

class DelayCard final : public SpaceTapCard<DelayCompDsp>
{
public:
    // Ticks past this many without anything new skip their repaint once the wet meter rests at its floor.
    static constexpr std::uint32_t idleTickLimit = 40;

    DelayCard (const Palette* palette, LiveSource liveSource, juce::String prefix);

    void setSlotState (juce::ValueTree channel);

    // The note division shows, and TIME lights, as SYNC is on or off.
    void updateSyncControls();
    // What a change of the taps' settings repaints: the taps panel and its header strip.
    juce::Rectangle<int> tapsSide() const;

    juce::String tipTextAt (juce::Point<float> point) override;
    std::vector<juce::Rectangle<float>> resetAreas() override;
    juce::Rectangle<float> mainPlotArea() override;
    std::vector<juce::Rectangle<float>> plotAreas() override;

    void resized() override;
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void timerCallback() override;
    // The tick's work on the snapshot it took: the tap's new frames into the wet view, and its repaint.
    void updateLive (double nowMs);

    Knob timeKnob, feedbackKnob, lowCutKnob, highCutKnob, mixKnob;
    Toggle syncToggle, pingToggle;
    Chooser noteChooser;

    juce::Rectangle<float> display; // what the widgets leave for the displays
    DelayAreas areas;
    juce::Rectangle<float> wetHeader;
    WetPeakArea wetArea;
    PlateCache plotPlate;
    PlotImageCache tapsImage;

private:
    void layoutAreas (juce::Rectangle<float> displayArea);
    std::vector<Knob*> knobs();

    SlotPropertyWatch watch;

    JUCE_DECLARE_NON_COPYABLE (DelayCard)
};

} // namespace kolvaray::ui
