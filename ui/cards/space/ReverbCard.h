#pragma once

// The card of a REVERB slot on the algorithmic engine ("Model" 0): the wet view (output and wet signal over the
// last 4 s, a wet meter and a resettable wet peak) beside a drawn decay plot (the dry sound, early sticks and a
// tail falling 60 dB over the RT60) with RT60 and ONSET readouts, above eight knobs.

#include "dsp/modules/RoomDsp.h"
#include "ui/cards/framework/CardKit.h"
#include "ui/cards/space/ReverbPlotKit.h"
#include "ui/cards/space/SpaceReadouts.h"
#include "ui/toolkit/knob/Knob.h"

#include <vector>

namespace kolvaray::ui
{

// The RT60 the algorithmic engine gives a DECAY: "0.72 s".
juce::String decayText (float v);
// "MONO" below 0.005, else "150%".
juce::String widthText (float v);
// "OFF" at -24 dB or below, else "+3.0 dB".
juce::String formatDbOrOff (float v);

// What the decay plot shows, from the slot's settings (always those of engine 1).
struct ReverbDecayFigures
{
    float rt60 = 0.0f;    // s
    float onset = 0.0f;   // ms: the engine's own delay plus PRE-DELAY
    float spread = 0.0f;  // ms over which the early reflections fall
    float span = 0.0f;    // ms: the plot's time range
    float earlyDb = 0.0f; // the EARLY level, -200 when off
};

ReverbDecayFigures reverbDecayFigures (const SlotRecord& slot) noexcept;

// The square-root time axis of the plot: more room for the early part.
float reverbDecayX (juce::Rectangle<float> plot, float ms, float span) noexcept;
float reverbDecayY (juce::Rectangle<float> plot, float db) noexcept;

// The time labels (ms) that fit without crowding.
std::vector<float> reverbTimeLabels (juce::Rectangle<float> plot, float span);

// The early reflections drawn as sticks (those above -60 dB).
struct ReverbStick
{
    float timeMs, levelDb;
};

std::vector<ReverbStick> reverbEarlySticks (const ReverbDecayFigures& figures);

class ReverbCard final : public SpaceTapCard<RoomDsp>
{
public:
    ReverbCard (const Palette* palette, LiveSource liveSource, juce::String prefix);

    void setSlotState (juce::ValueTree tree);

    void resized() override;
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;

    juce::String tipTextAt (juce::Point<float> point) override;
    std::vector<juce::Rectangle<float>> resetAreas() override;
    juce::Rectangle<float> mainPlotArea() override;
    std::vector<juce::Rectangle<float>> plotAreas() override;

    // The 33 ms tick; tests call it directly.
    void timerCallback() override;
    // The tick after its snapshot was taken: reads the tap and moves the wet view on.
    void tickAt (double nowMs);

    std::vector<Knob*> knobsInGridOrder();

    Knob sizeKnob, decayKnob, preDelayKnob, dampKnob, lowCutKnob, mixKnob, widthKnob, earlyKnob;

    juce::Rectangle<float> bodyArea, wetPanel, decayPanel, wetCaptionArea, decayCaptionArea;
    juce::Rectangle<float> decayPlotArea, decayLabelArea, timeLabelArea, rt60Area, onsetArea;
    WetPeakArea wetView;
    PlateCache plateCache;
    PlotImageCache decayImage;
    int wetRepaints = 0;   // the ticks that repainted the wet panel
    int decayRepaints = 0; // the settings' changes that repainted the decay panel
    int decayRenders = 0;  // the paints that rendered the decay image anew

private:
    void repaintDecayPanel();

    SlotPropertyWatch figuresWatch;
    void renderDecay (juce::Graphics& g, const ReverbDecayFigures& figures, juce::Colour light) const;

    JUCE_DECLARE_NON_COPYABLE (ReverbCard)
};

} // namespace kolvaray::ui
