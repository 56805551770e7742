#pragma once

// The CLIP slot's card: input gain, ceiling, knee and mix beside the clipper's transfer curve in dBFS (a dot at
// the present input level, a tick at its recent peak), a 4 s strip of the signal at the clipper with what went
// over the ceiling in red and the ceiling line dragged on it, a CEILING readout, and IN and OUT meters.

#include "dsp/modules/ClipDsp.h"
#include "ui/cards/dynamics/DynamicsCardParts.h"
#include "ui/cards/framework/CardKit.h"
#include "ui/toolkit/knob/Knob.h"

namespace kolvaray::ui
{

// The clipper's settings as the curve uses them.
struct ClipSettings
{
    float inputDb = 0.0f;
    float ceilingDb = -0.3f;
    float knee = 0.35f;
};

ClipSettings clipSettingsFor (const SlotRecord& record) noexcept;
// The static curve: the output in dB for an input in dB before the INPUT gain; -90 for silence.
float clipCurveDb (const ClipSettings& settings, float inputDb) noexcept;

struct ClipLayout
{
    juce::Rectangle<float> header, plot, transfer, scope, scopeTitle, transferScale, transferAxis, scopeScale, inMeter,
        outMeter;
};

// The card's rectangles for the display area above the knobs.
ClipLayout clipLayout (juce::Rectangle<float> display) noexcept;

// The transfer plot's axes: output +3 .. -48 dB top to bottom, input -48 .. 0 dB left to right; the strip's
// +12 .. -36 dB.
DbAxis clipOutputAxis (juce::Rectangle<float> transfer) noexcept;
float clipInputX (juce::Rectangle<float> transfer, float inputDb) noexcept;
DbAxis clipStripAxis (juce::Rectangle<float> strip) noexcept;
// A level's row on the strip image: +12 dB at row 0, -36 dB at the bottom.
int clipStripRow (float db, int height) noexcept;

// "PEAK -3", and where it goes beside the tick: nowhere when it would leave the plot or cross the curve.
juce::String clipPeakText (float peakDb);
juce::Rectangle<float> clipPeakLabelArea (juce::Rectangle<float> transfer, const ClipSettings& settings, float peakDb,
                                          float inputDotDb);

class ClipCard final : public DynTapCard<ClipDsp>
{
public:
    static constexpr float defaultCeilingDb = -0.3f;

    ClipCard (const Palette* palette, LiveSource liveSource, juce::String prefix);
    ~ClipCard() override;

    void setSlotState (juce::ValueTree channel);
    // The curve under the current settings.
    float clipOutputDb (float inputDb) const;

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
    std::vector<juce::Rectangle<float>> plotAreas() override;

    // The ceiling the card shows: the stored one, -0.3 dB without a tree.
    float ceilingDb() const;
    bool isOverCeiling (juce::Point<float> p) const;
    DbAxis stripAxis() const noexcept { return clipStripAxis (layout.scope); }
    juce::Rectangle<float> ceilingChipArea() const noexcept;

    // The CEILING readout: the ceiling at one decimal, lit while the line is hovered or dragged.
    struct Chip
    {
        juce::String text;
        bool highlighted = false;
    };

    Chip ceilingChip() const;
    void pushScopeColumn (const TapColumn& column);

    Knob inputKnob, ceilingKnob, kneeKnob, mixKnob;
    ClipLayout layout;
    ScrollingScope scope;
    ScopeTraces traces;
    PlateCache plotPlate, scopePlate;
    CardMeterBallistics inMeter{-60.0f, 0.0f, 1e9f, -60.0f, -60.0f};
    CardMeterBallistics outMeter{-60.0f, 0.0f, 1e9f, -60.0f, -60.0f};
    MarkerDrag marker;
    float inputDotDb = -90.0f;
    float peakDb = -90.0f;
    double lastTickMs = -1.0;
    double peakTimeMs = 0.0;
    float columnCeilingDb = defaultCeilingDb; // the ceiling the strip's columns mark, read once a tick

private:
    void setCeilingHot (bool hot);
    void paintTransfer (juce::Graphics& g, const ClipSettings& settings);
    void paintScopeStrip (juce::Graphics& g, float ceiling);

    JUCE_DECLARE_NON_COPYABLE (ClipCard)
};

} // namespace kolvaray::ui
