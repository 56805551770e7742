#pragma once

// The GATE card: six knobs, and over the last 4 s what arrived at the gate and what it let through on one
// mirrored dB scale (open stretches tinted), a strip of the gate's state, a draggable threshold marker and a chip
// with the gain reduction of the last tick.

#include "dsp/modules/GateDsp.h"
#include "ui/cards/framework/CardKit.h"
#include "ui/toolkit/knob/Knob.h"

#include <cstdint>

namespace kolvaray::ui
{

// Where the card puts its parts in the area above its knob rows.
struct GateLayout
{
    juce::Rectangle<float> header, chip, plot, scale, scope, stateRow, state;
};

GateLayout gateLayoutFor (juce::Rectangle<float> area) noexcept;

// THRESH reads "OFF" at -80 dB and below, else "-50.0 dB"; RANGE reads "40 dB".
juce::String gateThresholdText (float db);
juce::String gateRangeText (float db);

// The marker's tag: "THRESH -50".
juce::String gateThresholdTag (float db);

// What one scope column shows. gainDb carries over from the previous column while the input is too quiet to
// measure.
struct GateColumn
{
    float gainDb = 0.0f;            // out over in, -80..0 dB
    bool open = false;              // tinted in the signal scope
    bool lit = false;               // the state strip shows the accent, else dim grey
    std::uint8_t stateAlpha = 0x29; // of that colour
};

GateColumn gateColumnFor (float in, float out, float previousGainDb) noexcept;

// The reduction of a pull from its largest input and output peaks, 0..80 dB; 0 while the input is silent.
float gateReductionDb (float maxIn, float maxOut) noexcept;

// The chip's value and its colour: the light accent while more than 0.5 dB is taken off, else dim grey.
struct GateChip
{
    juce::String text;
    juce::Colour colour;
};

GateChip gateChipFor (float reductionDb, juce::Colour accent);

// The threshold's two mirrored lines in the scope: a point within 6 px of either hits them (never when OFF).
bool hitGateThreshold (juce::Rectangle<float> scope, float thresholdDb, juce::Point<float> point) noexcept;

// The threshold a drag to height y sets: the centre line is -60 dB, the scope's edges 0 dB, whole dB; within 2 px
// of the centre it is OFF (-80).
float gateThresholdAt (juce::Rectangle<float> scope, float y) noexcept;

class GateCard final : public ScopeCard<GateDsp>
{
public:
    GateCard (const Palette* palette, LiveSource liveSource, juce::String prefix);
    ~GateCard() override;

    void setSlotState (juce::ValueTree channel);

    juce::String tipTextAt (juce::Point<float> point) override;
    std::vector<juce::Rectangle<float>> resetAreas() override { return {headerArea}; }
    juce::Rectangle<float> mainPlotArea() override { return plotArea; }

    void resized() override;
    void paint (juce::Graphics& g) override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

    // The 33 ms tick (tests drive it directly): the snapshot, then refresh.
    void timerCallback() override;
    // The tick's work after its snapshot: the tap's new frames into the scopes and the chip, and the repaints.
    // True when it asked for a repaint.
    bool refresh();

    // The column callback of the tap pull: one column into each scope.
    void addScopeColumn (const TapColumn& column);

    // The stored threshold, or -50 without a slot tree.
    float thresholdDb() const;
    bool hitsThreshold (juce::Point<float> point) const;

    Knob thresholdKnob, rangeKnob, attackKnob, holdKnob, releaseKnob, mixKnob;
    juce::Rectangle<float> stateRow, stateArea, scaleArea, gateChipArea;
    ScrollingScope stateScope;
    PlateCache plotPlate, statePlate;
    bool thresholdHot = false;
    bool dragging = false;
    float gainDb = 0.0f;
    float reductionDb = 0.0f;
    GateColumn lastColumn; // the newest column's model

private:
    void setThresholdHot (bool hot);
    void dragThresholdTo (float y);
    juce::Colour accent() const;
};

} // namespace kolvaray::ui
