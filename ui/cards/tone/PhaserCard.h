#pragma once

// The PHASER slot's card: a 200 px control column (mode chooser, STAGES, and SHAPE or, in BARBER, DIRECTION),
// eight knobs below, and the notch response at the sweep's live centre with a dot at that centre, a tick at the
// CENTER knob and chips for the live centre and the RATE. The live centre comes from the slot's snapshot and the
// curve's rate from the module in it; there is no tap.

#include "ui/cards/framework/CardKit.h"
#include "ui/cards/space/SpaceCardKit.h"
#include "ui/toolkit/controls/Chooser.h"
#include "ui/toolkit/controls/Segments.h"
#include "ui/toolkit/knob/Knob.h"

#include <vector>

namespace kolvaray::ui
{

// "OFF", "0.25 Hz", "2.5 Hz".
juce::String phaserRateText (float hz);
// "+30%", "0%", "-95%".
juce::String signedPercentText (float value);
// "NOTCHES  -  6 STAGES".
juce::String phaserCaption (int stageCount);
// The mode chooser's item and group texts: "CLASSIC" in "SWEEP", "STATIC" in "FIXED", ...
juce::String phaserModeName (int mode);
juce::String phaserModeGroup (int mode);

// The curve's rate: the module's when it has one of at least 8 kHz, else 96 kHz.
double phaserCurveRate (const ComponentDsp* module) noexcept;

// Where the card's parts go in the area above its knobs.
struct PhaserLayout
{
    juce::Rectangle<int> mode, stages, shape; // shape is also where DIRECTION goes
    juce::Rectangle<float> plotRegion, caption, plot, graph, dbScale, freqLabels, liveChip, rateChip;
};

PhaserLayout layoutPhaserCard (juce::Rectangle<int> area);

class PhaserCard final : public LiveCard
{
public:
    PhaserCard (const Palette* palette, LiveSource liveSource, juce::String prefix);
    ~PhaserCard() override;

    void setSlotState (juce::ValueTree tree);

    // After the chooser's choice: seeds STEREO's spread once, then shows SHAPE or DIRECTION.
    void modeChanged();

    juce::String tipTextAt (juce::Point<float> point) override;
    std::vector<juce::Rectangle<float>> resetAreas() override { return {captionArea}; }
    juce::Rectangle<float> mainPlotArea() override { return plotRegion; }
    std::vector<juce::Rectangle<float>> plotAreas() override { return {graphArea}; }

    void resized() override;
    void paint (juce::Graphics& g) override;

    // The 33 ms tick: SHAPE or DIRECTION, the relevance of the knobs and selectors, and the live centre.
    void timerCallback() override;
    // The tick's work after its snapshot.
    void updateLive();

    int mode() const;
    float settingCentre() const;
    double curveRate();
    juce::String captionText() const;
    juce::String rateChipText() const;
    juce::Point<float> sweepDotPosition();
    float centreTickX() const;

    Chooser modeChooser;
    Segments stagesSelector, shapeSelector, directionSelector;
    Knob rateKnob, centerKnob, depthKnob, feedbackKnob, phaseKnob, mixKnob, envAttackKnob, envReleaseKnob;
    juce::Rectangle<float> captionArea, plotRegion, plotArea, graphArea, dbScaleArea, freqLabelArea, liveChipArea,
        rateChipArea;
    PlotImageCache responseImage;
    float markerHz = 1500.0f; // the CENTER default until the first tick
    bool hasTicked = false;
    SlotPropertyWatch settingsWatch; // redraws the plot however what it shows changes (undo, presets)

private:
    void showModeSelectors();
    void updateRelevance();
    void renderGrid (juce::Graphics& g) const;
    float curveY (float level) const noexcept;
    void repaintPlot() { repaint (plotRegion.getSmallestIntegerContainer()); }

    std::vector<Knob*> knobs()
    {
        return {&rateKnob,  &centerKnob, &depthKnob,     &feedbackKnob,
                &phaseKnob, &mixKnob,    &envAttackKnob, &envReleaseKnob};
    }

    JUCE_DECLARE_NON_COPYABLE (PhaserCard)
};

} // namespace kolvaray::ui
