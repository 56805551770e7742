#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kolvaray::ui
{

// The look of the header's plain rotary sliders (dry/wet, IN, OUT): the shared knob face tinted with an
// accent the editor keeps in step with the eye. No caption, value text or rings of their own.
class BarDialLnF : public juce::LookAndFeel_V4
{
public:
    BarDialLnF();
    ~BarDialLnF() override;

    // The slider's own start and end angles are not used: the knob face has its own 270 degree sweep.
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

    juce::Colour accent{0xFFEAF2FF}; // the owner sets it and repaints the dials
};

// The face's area in the slider's bounds: 4 px in from each side.
juce::Rectangle<float> barDialArea (int x, int y, int width, int height);

// Where the value arc starts: the proportion of 0 when the range straddles it, else the start.
float barDialOrigin (juce::Slider& slider);

struct DomeLight
{
    juce::Point<float> centre;
    float radius = 0.0f;
};

// The sheen over the face's cap: centred on the area, as wide as the cap the knob face draws there, so it
// takes its radius from the smaller side like the face does.
DomeLight barDialSheen (juce::Rectangle<float> area);

} // namespace kolvaray::ui
