#pragma once

// The WIDTH card: WIDTH, MONO BELOW and MIX, a fan on the left that opens with the width setting (100 % is the
// source's own image) under a header spelling out the settings, and the output's stereo image on the right.

#include "dsp/modules/WidthDsp.h"
#include "ui/cards/framework/CardKit.h"
#include "ui/cards/space/StereoImagePanel.h"
#include "ui/toolkit/knob/Knob.h"
#include "ui/toolkit/look/Look.h"

#include <memory>

namespace kolvaray::ui
{

// Where the card puts its parts in the area above its knob row.
struct WidthLayout
{
    juce::Rectangle<float> body, fanPanel, fanBox, image, fanHeader, imageHeader;
};

WidthLayout widthLayoutFor (juce::Rectangle<float> area) noexcept;

// "WIDTH SETTING 150%  -  MONO BELOW 120 Hz"; the mono part only above 20 Hz.
juce::String widthHeaderText (float width, float monoHz);

// MONO BELOW: "OFF" at 20 Hz and below, else "120 Hz".
juce::String widthMonoText (float hz);

// The fan's pie segment in its box: centre of its baseline, radius and the angles (0 straight up, clockwise).
struct WidthFan
{
    juce::Point<float> centre;
    float radius = 0.0f;
    float fromAngle = 0.0f, toAngle = 0.0f;

    bool isVisible() const noexcept { return radius > 0.0f; }
};

WidthFan widthFanFor (juce::Rectangle<float> area, float halfAngle, float centreAngle) noexcept;

// Half the fan's opening for a WIDTH setting: 0.6 rad at 100 %, 1.2 rad at 200 %, a 0.02 rad sliver at 0.
float widthFanHalfAngle (float width) noexcept;

void drawWidthFan (juce::Graphics& g, juce::Rectangle<float> area, float halfAngle, float centreAngle,
                   const look::Shades& shades);

class WidthCard final : public SpaceTapCard<WidthDsp>
{
public:
    WidthCard (const Palette* palette, LiveSource liveSource, juce::String prefix);
    ~WidthCard() override;

    void setSlotState (juce::ValueTree channel);

    juce::String tipTextAt (juce::Point<float> point) override;
    std::vector<juce::Rectangle<float>> resetAreas() override { return {fanHeader, imageHeader}; }
    juce::Rectangle<float> mainPlotArea() override { return bodyArea; }
    std::vector<juce::Rectangle<float>> plotAreas() override;

    void resized() override;
    void paint (juce::Graphics& g) override;

    // The fan header's text and the fan's half angle, from the slot's settings.
    juce::String headerText() const;
    float fanHalfAngle() const;

    // The 33 ms tick (tests drive it directly): the snapshot, then refresh.
    void timerCallback() override;
    // The tick's work after its snapshot at a time in ms: the tap's new frames into the stereo image. True when
    // what the image box shows changed and the box was repainted.
    bool refresh (double nowMs);

    // The image box's panel; the card may have none.
    void setStereoImagePanel (std::unique_ptr<StereoImagePanel> panel) { stereo = std::move (panel); }

    Knob widthKnob, monoKnob, mixKnob;
    juce::Rectangle<float> bodyArea, fanPanel, fanBox, imageArea, fanHeader, imageHeader;
    PlateCache plotPlate;
    std::unique_ptr<StereoImagePanel> stereo;
    double lastTickMs = -1.0;

private:
    juce::Colour accent() const;
};

} // namespace kolvaray::ui
