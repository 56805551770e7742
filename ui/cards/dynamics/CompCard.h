#pragma once

// The COMP slot's card: mode and six controls over a 4 s scope of input, output and gain reduction, the static
// transfer curve with a dot at the present level, a threshold line dragged across both plots and a hanging
// gain-reduction meter.

#include "dsp/modules/CompDsp.h"
#include "ui/cards/dynamics/DynamicsCardParts.h"
#include "ui/cards/framework/CardKit.h"
#include "ui/toolkit/controls/Segments.h"
#include "ui/toolkit/knob/Knob.h"

namespace kolvaray::ui
{

// The static curve the card draws.
struct CompCurve
{
    float threshold = -18.0f; // dB
    float ratio = 4.0f;       // x:1
    float knee = 10.0f;       // dB, full width
    float makeup = 0.0f;      // dB
};

// The curve of a COMP slot's settings: its knee and ratio follow the mode.
CompCurve compCurveFor (const SlotRecord& record) noexcept;
float compTransferDb (const CompCurve& curve, float inputDb) noexcept;

// GLUE's stepped ratio: 2, 4 or 10, and its text.
int glueRatioIndex (float ratio) noexcept;
juce::String glueRatioText (float ratio);

// The card's rectangles for the display area (everything above the knobs and under the mode selector).
struct CompLayout
{
    juce::Rectangle<float> header, plot, scope, grScale, levelScale, thresholdTag, transfer, transferAxis, grMeter;
};

CompLayout compLayout (juce::Rectangle<float> display) noexcept;

class CompCard final : public DynTapCard<CompDsp>
{
public:
    static constexpr float reductionRangeDb = 24.0f;
    static constexpr float levelFloorDb = -60.0f;

    CompCard (const Palette* palette, LiveSource liveSource, juce::String prefix);
    ~CompCard() override;

    void setSlotState (juce::ValueTree channel);
    void applyMode();
    CompCurve curveParams() const;

    void resized() override;
    void paint (juce::Graphics& g) override;
    void timerCallback() override;
    // The tick's work once the snapshot is taken: the tap pull, the ballistics and the repaint.
    void tickAt (double nowMs);

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

    juce::String tipTextAt (juce::Point<float> point) override;
    std::vector<juce::Rectangle<float>> resetAreas() override;
    juce::Rectangle<float> mainPlotArea() override;

    bool isOverThreshold (juce::Point<float> p) const;
    DbAxis levelAxis() const noexcept { return curvedLevelAxis (layout.scope, levelFloorDb); }
    // The input level's x on the transfer plot: -60 dB at its left, 0 dB at its right.
    float inputX (float db) const noexcept;
    void pushScopeColumn (const TapColumn& column);

    Segments modeSelector;
    Knob thresholdKnob, ratioKnob, attackKnob, releaseKnob, makeupKnob, mixKnob;
    int lastMode = -1;
    CompLayout layout;
    ScrollingScope scope;
    ScopeTraces traces;
    PlateCache plotPlate;
    CardMeterBallistics grMeter{0.0f, 3.0f, 1e9f, 0.0f, 0.0f};
    MarkerDrag marker;
    float inputDotDb = -90.0f;
    double lastTickMs = -1.0;

private:
    std::vector<Knob*> knobs();
    void setThresholdHot (bool hot);
    void paintTransfer (juce::Graphics& g);

    JUCE_DECLARE_NON_COPYABLE (CompCard)
};

} // namespace kolvaray::ui
