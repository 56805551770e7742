#pragma once

#include "ui/toolkit/look/Palette.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// Three small header buttons on one face, a lit plate with a sheen and a line icon: the level-match and
// brickwall-limiter toggles bound to boolean parameters, and the oversampling button that shows the
// "oversample" choice and leaves the choosing to its owner's call-out.
namespace kolvaray::ui
{

using IconPainter = void (*) (juce::Graphics& g, juce::Point<float> centre, juce::Colour colour, bool glow);

void drawLevelMatchIcon (juce::Graphics& g, juce::Point<float> centre, juce::Colour colour, bool glow);
void drawLimiterIcon (juce::Graphics& g, juce::Point<float> centre, juce::Colour colour, bool glow);
void drawOversamplingIcon (juce::Graphics& g, juce::Point<float> centre, juce::Colour colour);

// "OFF", "2X", "4X", "8X", "AUTO", in choice order; the oversampling call-out shares them.
juce::StringArray oversamplingChoiceLabels();

// An on/off toggle bound to a boolean parameter; it shows the parameter only as its attachment reports it.
class ParamIconToggle : public juce::Component, public juce::TooltipClient
{
public:
    ParamIconToggle (const Palette* palette, juce::RangedAudioParameter& parameter, juce::String caption,
                     juce::String description);
    ~ParamIconToggle() override;

    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    juce::String getTooltip() override;

    bool isOn() const noexcept { return on; }
    juce::Colour iconColour (bool hovered) const;

protected:
    ParamIconToggle (const Palette* palette, juce::RangedAudioParameter& parameter, juce::String caption,
                     juce::String description, IconPainter icon);

private:
    const Palette* palette;
    juce::String caption;
    juce::String description;
    bool on = false;
    IconPainter icon;
    juce::ParameterAttachment attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParamIconToggle)
};

// The brickwall limiter toggle, bound to "outCeilingOn".
class LimiterToggle : public ParamIconToggle
{
public:
    LimiterToggle (const Palette* palette, juce::RangedAudioParameter& ceilingOn);
};

class OversampleSelector : public juce::Component, public juce::TooltipClient
{
public:
    OversampleSelector (const Palette* palette, juce::RangedAudioParameter& oversample);
    ~OversampleSelector() override;

    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    juce::String getTooltip() override;

    // Set by the owner while the call-out that a click opened is showing.
    void setOpen (bool isShowing);
    bool isOpen() const noexcept { return open; }

    int getChoiceIndex() const noexcept { return choiceIndex; }
    juce::String getCaption() const;
    juce::Colour captionColour (bool hovered) const;
    juce::Colour iconColour (bool hovered) const;

    std::function<void()> onClick;

private:
    const Palette* palette;
    int choiceIndex = 0;
    bool open = false;
    juce::ParameterAttachment attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OversampleSelector)
};

} // namespace kolvaray::ui
