#pragma once

// The EQ module's card: the curve editor with its live spectrum, the header (style, link, dynamics, law view,
// range pill) and eight knobs that inspect the selected point or the TILT / BAXANDALL settings. Message
// thread only; a 33 ms timer keeps the spectrum and the live dynamics moving.

#include "ui/cards/eq/EqCurve.h"
#include "ui/cards/eq/EqLawView.h"
#include "ui/cards/eq/EqRangePill.h"
#include "ui/cards/eq/EqSpectrum.h"
#include "ui/cards/framework/LiveCard.h"
#include "ui/toolkit/controls/Segments.h"
#include "ui/toolkit/knob/Knob.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <vector>

namespace kolvaray::ui
{

class EqStage final : public juce::Component, private juce::Timer
{
public:
    static constexpr const char* noDynamicsText = "LOW CUT and HIGH CUT have no dynamics";

    EqStage (const Palette* palette, juce::String prefix, LiveSource liveSource);
    ~EqStage() override;

    void setSlotState (juce::ValueTree channel, float lowHz, float highHz);

    void resized() override;
    void paint (juce::Graphics& g) override;

    // One 33 ms tick: style, attachment, spectrum pull and live dynamics; repaints the curve only when
    // something it shows moved.
    void timerTick();

    void syncStyleControls();
    void showPointInspector (int band);
    void showLawInspector (int band);
    bool pullLiveState();
    double dspSampleRate() const;
    void setDynamicControlsVisible (bool visible);

    // Takes the knob rows off the bottom of the area.
    void layoutKnobs (juce::Rectangle<int>& area);
    void layoutHeader (juce::Rectangle<int> strip);
    // The width a set of segment captions needs in the header's font.
    static int labelSetWidth (const juce::StringArray& labels);

    bool isTicking() const noexcept { return isTimerRunning(); }
    std::vector<Knob*> knobs() noexcept { return {&k1, &k2, &k3, &k4, &k5, &k6, &k7, &k8}; }

    const Palette* palette;
    juce::String prefix;
    LiveSource liveSource;
    EqSpectrumView spectrum;
    juce::ValueTree slotState;
    EqCurve curve;
    Knob k1, k2, k3, k4, k5, k6, k7, k8;
    Segments styleSelector, linkSelector, dynamicsSelector;
    EqRangePill rangePill;
    EqLawView lawView;
    juce::Rectangle<float> messageArea;
    std::array<float, 8> liveGains{};
    int shownStyle = -1;
    double lastSampleRate = 0.0;

private:
    void timerCallback() override { timerTick(); }
    juce::Identifier id (const juce::String& name) const { return juce::Identifier (prefix + name); }
    void repaintCurve();

    JUCE_DECLARE_NON_COPYABLE (EqStage)
};

} // namespace kolvaray::ui
