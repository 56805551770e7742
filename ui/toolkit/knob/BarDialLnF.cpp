/*
 * Paints a JUCE rotary slider with the shared knob face. JUCE passes the bounds and the position
 * as a proportion; the helpers derive the face's area, the arc's origin and the sheen, which is
 * drawn last over the face.
 */
#include "ui/toolkit/knob/BarDialLnF.h"

#include "ui/toolkit/knob/KnobFace.h"
#include "ui/toolkit/paint/PaintKit.h"

namespace kolvaray::ui
{

BarDialLnF::BarDialLnF() = default;

BarDialLnF::~BarDialLnF() = default;

juce::Rectangle<float> barDialArea (int x, int y, int width, int height)
{
    // A 40 by 40 box at 0, 0 gives a 32 by 32 face at 4, 4; a side under 8 px gives 0.
    return {(float) x + 4.0f, (float) y + 4.0f, (float) juce::jmax (width - 8, 0), (float) juce::jmax (height - 8, 0)};
}

float barDialOrigin (juce::Slider& slider)
{
    // An unskewed range of -24 to 24 gives 0.5, while -60 to 0 only touches zero and starts at 0.
    return slider.getMinimum() < 0.0 && slider.getMaximum() > 0.0 ? (float) slider.valueToProportionOfLength (0.0)
                                                                  : 0.0f;
}

DomeLight barDialSheen (juce::Rectangle<float> area)
{
    return {area.getCentre(), knobGeometryFor (juce::jmin (area.getWidth(), area.getHeight())).innerRadius};
}

void BarDialLnF::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float,
                                   float, juce::Slider& slider)
{
    const auto area = barDialArea (x, y, width, height);
    const KnobPaintState state{false, slider.isMouseOverOrDragging(), barDialOrigin (slider)};

    drawKnob (knobFonts(), g, area, sliderPos, look::accentShades (accent), state, {}, {});

    const auto sheen = barDialSheen (area);
    drawDomeSheen (g, sheen.centre, sheen.radius);
}

} // namespace kolvaray::ui
