#pragma once

// The LIMITER slot's card: input gain, ceiling, release and mix over a 4 s scope of input, output and gain
// reduction, a ceiling line dragged on it, true-peak output meters, a gain-reduction meter, and the highest true
// peak and deepest reduction since the user last clicked them. A slot in the legacy clip mode wears a badge.

#include "dsp/modules/LimiterDsp.h"
#include "ui/cards/dynamics/DynamicsCardParts.h"
#include "ui/cards/framework/CardKit.h"
#include "ui/toolkit/knob/Knob.h"

namespace kolvaray::ui
{

struct LimiterLayout
{
    juce::Rectangle<float> header, plot, scope, grScale, levelScale, ceilingTag, grMeter, outLeft, outRight, truePeak,
        grMax;
};

// The card's rectangles for the display area above the knobs.
LimiterLayout limiterLayout (juce::Rectangle<float> display) noexcept;

// Whether the LIMITER has an input gain to show a knob for.
bool limiterHasInputParam() noexcept;

// The click-to-reset readouts: the highest true peak against the ceiling, and the deepest reduction.
Readout truePeakReadout (float truePeakMaxDb, float resetDb, float ceilingDb);
Readout grMaxReadout (float grMaxDb, float resetDb);

class LimiterCard final : public DynTapCard<LimiterDsp>
{
public:
    static constexpr float reductionRangeDb = 12.0f;
    static constexpr float levelFloorDb = -36.0f;
    static constexpr float defaultCeilingDb = -1.0f;

    LimiterCard (const Palette* palette, LiveSource liveSource, juce::String prefix);
    ~LimiterCard() override;

    void setSlotState (juce::ValueTree channel);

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

    // The slot runs the legacy clipper (its "Mode" is 1); never without a tree.
    bool isLegacyClip() const;
    // The ceiling the card shows: the stored one, -1 dB without a tree.
    float ceilingDb() const;
    bool isOverCeiling (juce::Point<float> p) const;
    DbAxis levelAxis() const noexcept { return curvedLevelAxis (layout.scope, levelFloorDb); }
    void pushScopeColumn (const TapColumn& column);

    Knob inputKnob, ceilingKnob, releaseKnob, mixKnob;
    LimiterLayout layout;
    ScrollingScope scope;
    ScopeTraces traces;
    PlateCache plotPlate;
    CardMeterBallistics outLeftMeter{-36.0f, 3.0f, 1e9f, -36.0f, -36.0f};
    CardMeterBallistics outRightMeter{-36.0f, 3.0f, 1e9f, -36.0f, -36.0f};
    CardMeterBallistics grMeter{0.0f, 3.0f, 1e9f, 0.0f, 0.0f};
    const float grMaxReset = 0.0f;
    float grMaxDb = 0.0f;
    const float truePeakReset = -90.0f;
    float truePeakMaxDb = -90.0f;
    MarkerDrag marker;

private:
    std::vector<juce::Component*> laidOutKnobs();
    void setCeilingHot (bool hot);
    void paintMeterCaptions (juce::Graphics& g);
    void paintLegacyBadge (juce::Graphics& g);

    JUCE_DECLARE_NON_COPYABLE (LimiterCard)
};

} // namespace kolvaray::ui
