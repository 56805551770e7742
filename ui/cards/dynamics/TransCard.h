#pragma once

// The TRANSIENT card: ATTACK, SUSTAIN and MIX, and over the last 4 s the audio before and after the shaper on the
// GATE card's mirrored dB scale, above a lane with the shaper's gain (+-15 dB about its centre line), bright
// where ATTACK acts on an onset and grey where SUSTAIN acts on a tail.

#include "dsp/modules/TransientDsp.h"
#include "ui/cards/framework/CardKit.h"
#include "ui/toolkit/knob/Knob.h"

#include <array>
#include <cstdint>

namespace kolvaray::ui
{

// Where the card puts its parts in the area above its knob row.
struct TransLayout
{
    juce::Rectangle<float> header, plot, scale, scope, gainLabel, gain;
};

TransLayout transLayoutFor (juce::Rectangle<float> area) noexcept;

// ATTACK and SUSTAIN: "+30%", "0%", "-25%".
juce::String transientPercentText (float value);

// The header legend, from the right: the SUSTAIN label and its swatch, then the ATTACK label and its swatch,
// in the right 60 % of the header; labels take their text width (+ 4 px) while there is room.
struct TransLegend
{
    juce::Rectangle<float> sustainLabel, sustainSwatch, attackLabel, attackSwatch;
};

TransLegend transLegendFor (juce::Rectangle<float> header, float sustainTextWidth, float attackTextWidth) noexcept;

// A column's gain: out over in within +-15 dB, 0 while the input is silent.
float transColumnGainDb (float in, float out) noexcept;

// The lane shows the mean of the last three column gains.
struct TransGainHistory
{
    std::array<float, 3> gains{};
    std::uint32_t count = 0;

    // Stores a gain and returns the mean of the three kept (the zeros of the start count).
    float push (float gainDb) noexcept;
};

// The rows of a lane column of the image height: a bar from the centre row to the tip row of the gain.
struct TransBar
{
    int top = 0, bottom = 0; // rows top..bottom - 1
    int tip = 0;             // the row of the line at the bar's tip
};

TransBar transBarFor (float gainDb, int height) noexcept;

// The bar's colour: the light accent while ATTACK acts (the shaper's signal above +1 dB), grey while SUSTAIN acts
// (below -1 dB), a faint neutral grey otherwise or while the input is silent.
juce::Colour transBarColour (float in, float shaperDb, juce::Colour accent);

class TransCard final : public ScopeCard<TransientDsp>
{
public:
    TransCard (const Palette* palette, LiveSource liveSource, juce::String prefix);
    ~TransCard() override;

    void setSlotState (juce::ValueTree channel);

    juce::String tipTextAt (juce::Point<float> point) override;
    std::vector<juce::Rectangle<float>> resetAreas() override { return {headerArea}; }
    juce::Rectangle<float> mainPlotArea() override { return plotArea; }

    void resized() override;
    void paint (juce::Graphics& g) override;

    // The 33 ms tick (tests drive it directly): the snapshot, then refresh.
    void timerCallback() override;
    // The tick's work after its snapshot: the tap's new frames into the scopes, and the repaint.
    // True when it asked for a repaint.
    bool refresh();

    // The column callback of the tap pull: one column into the signal scope and one into the lane.
    void addScopeColumn (const TapColumn& column);

    Knob attackKnob, sustainKnob, mixKnob;
    juce::Rectangle<float> gainArea, scaleArea, gainLabelArea;
    ScrollingScope gainScope;
    PlateCache plotPlate, gainPlate;
    TransGainHistory gainHistory;
    float shownGainDb = 0.0f; // the lane's newest bar
    juce::Colour shownColour; // and its colour

private:
    juce::Colour accent() const;
};

} // namespace kolvaray::ui
