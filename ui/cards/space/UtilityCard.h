#pragma once

// The UTILITY slot's card: gain, pan, polarity per channel, mono bass, low- and high-pass and mix, beside what
// the module's stereo tap shows: a 4 s level scope of the input (dark line) and the output (light line and
// fill) on a dB axis compressed below 0 dB, an input and an output rail, the output's stereo image, and two
// peak holds that a click resets.

#include "dsp/modules/UtilityDsp.h"
#include "ui/cards/framework/CardKit.h"
#include "ui/cards/space/SpaceReadouts.h"
#include "ui/cards/space/SpreaderImpulse.h"
#include "ui/toolkit/controls/Toggle.h"
#include "ui/toolkit/knob/Knob.h"

#include <vector>

namespace kolvaray::ui
{

// "C", "L50", "R100".
juce::String formatPan (float value);
// "OFF" at 20 Hz or below, else "120 Hz".
juce::String monoBassText (float hz);
// "OFF" at 20 kHz or above (the LPF), at 20 Hz or below (the HPF), else the frequency.
juce::String lowPassText (float hz);
juce::String highPassText (float hz);

// The level axis of the scope, its grid and both rails: +12 dB at the top, -60 dB at the bottom, linear above
// 0 dB (which sits at 1/6 of the height) and compressed below it.
DbAxis utilityLevelAxis (float topPx, float bottomPx) noexcept;

// Where the display's parts go, from the area below the toggles.
struct UtilityAreas
{
    juce::Rectangle<float> body, scope, image, dbColumn, inRail, outRail, scopeHeader, imageHeader, inPeak, outPeak;
};

UtilityAreas layoutUtilityAreas (juce::Rectangle<int> display);

// The three spans of a scope column: the output's fill, then the input's and the output's lines, each line
// joined to the previous column's row.
ScopeSpans utilityColumnSpans (const StereoFold& column, int imageHeight, SlidingMin& inRows, SlidingMin& outRows);

class UtilityCard final : public SpaceTapCard<UtilityDsp>
{
public:
    UtilityCard (const Palette* palette, LiveSource liveSource, juce::String prefix);
    ~UtilityCard() override;

    void setSlotState (juce::ValueTree tree);

    void layoutAreas (juce::Rectangle<int> display);
    void updateLive (double nowMs);
    void pushScopeColumn (const TapColumn& column);

    juce::String tipTextAt (juce::Point<float> point) override;
    std::vector<juce::Rectangle<float>> resetAreas() override { return {scopeHeader, imageHeader}; }
    juce::Rectangle<float> mainPlotArea() override { return bodyArea; }
    std::vector<juce::Rectangle<float>> plotAreas() override { return {scopePlot, imageArea}; }

    void resized() override;
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;

    // The 33 ms tick.
    void timerCallback() override;

    Knob gainKnob, panKnob, monoKnob, lpfKnob, hpfKnob, mixKnob;
    Toggle invertLeftToggle, invertRightToggle;
    juce::Rectangle<float> bodyArea, scopePlot, imageArea, dbColumn, inRail, outRail, scopeHeader, imageHeader,
        inPeakReadout, outPeakReadout;
    ScrollingScope levelScope;
    SlidingMin inRowSmoother, outRowSmoother;
    PlateCache plotPlate;
    CardMeterBallistics inMeter{-60.0f, 3.0f, 0.0f, -60.0f, -60.0f};
    CardMeterBallistics outMeter{-60.0f, 3.0f, 0.0f, -60.0f, -60.0f};
    float inPeakFloor = -90.0f, inPeakHold = -90.0f;
    float outPeakFloor = -90.0f, outPeakHold = -90.0f;
    StereoImage stereo;
    double lastTickMs = -1.0;

private:
    std::vector<Knob*> knobs() { return {&gainKnob, &panKnob, &monoKnob, &lpfKnob, &hpfKnob, &mixKnob}; }

    JUCE_DECLARE_NON_COPYABLE (UtilityCard)
};

} // namespace kolvaray::ui
