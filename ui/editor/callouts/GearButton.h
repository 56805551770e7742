#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace kolvaray::ui
{

// Where the gear glyph lies in a button: a ring around the centre and eight spokes from an inner to an outer
// radius, the first along +x, then every 45 degrees.
struct GearGlyph
{
    juce::Point<float> centre;
    float ringDiameter = 6.72f;
    float ringStroke = 1.76f;
    float spokeInner = 4.0f;
    float spokeOuter = 6.56f;
    float spokeStroke = 1.44f;
};

GearGlyph gearGlyphFor (juce::Rectangle<float> bounds);

// The header's settings button: a house plate with a gear; the window sets its tooltip and its click.
class GearButton : public juce::Button
{
public:
    GearButton();
    ~GearButton() override;

    static juce::Colour glyphColour (bool highlighted);

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GearButton)
};

} // namespace kolvaray::ui
