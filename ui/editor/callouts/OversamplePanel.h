#pragma once

#include "ui/toolkit/controls/ParamSeg.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace kolvaray::ui
{

// The oversampling call-out's content: the heading and a row of the five choices bound to "oversample". It is
// made for one showing at the window's scale and draws in design pixels.
class OversamplePanel : public juce::Component
{
public:
    static constexpr int designWidth = 174;
    static constexpr int designHeight = 48;

    // The choices, written through an attachment of their own without an undo manager: a choice of oversampling
    // is no undo step.
    class PickSeg : public ParamSeg
    {
    public:
        PickSeg (const Palette* palette, juce::RangedAudioParameter& oversample);
        ~PickSeg() override;

        // Writes the choice released on (when it differs from the stored one), then picks when released inside.
        void mouseUp (const juce::MouseEvent& e) override;

        // Where a choice lies in the row's own coordinates; empty for an index outside the choices.
        juce::Rectangle<float> choiceArea (int index) const;

        // Cuts the row loose from the parameter and its owner, for a window that goes while the panel shows.
        void detach();

        std::function<void()> pick;

    private:
        juce::RangedAudioParameter& parameter;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PickSeg)
    };

    OversamplePanel (const Palette* palette, juce::RangedAudioParameter& oversample, float scale);
    ~OversamplePanel() override;

    // Called after a release inside the row; the window closes the call-out from it.
    std::function<void()> onPicked;

    PickSeg& getRow() noexcept { return row; }

    void paint (juce::Graphics& g) override;

private:
    float scale;
    PickSeg row;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OversamplePanel)
};

} // namespace kolvaray::ui
