#pragma once

#include "ui/toolkit/controls/ControlKit.h"
#include "ui/toolkit/look/Palette.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace kolvaray::ui
{

// A segmented picker for a processor parameter with one choice per caption. Its selection changes only when
// the parameter reports a change, so host automation, undo and preset loads show as its own clicks do.
class ParamSeg : public juce::Component
{
public:
    // The captions are drawn as given. The picker shows the parameter's value from the start.
    ParamSeg (const Palette* palette, juce::RangedAudioParameter& parameter, juce::StringArray labels);
    ~ParamSeg() override;

    // Called with the new index after every change of the parameter that reaches the picker.
    std::function<void (int)> onChange;

    // The space on each side of a caption; 8 unless the owner narrows it.
    void setTextMargin (float margin) noexcept { layout.margin = margin; }
    const segmentLayout& getLayout() const noexcept { return layout; }

    int getSelected() const noexcept { return selected; }
    int getHover() const noexcept { return hover; }

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

protected:
    int segmentAtPoint (juce::Point<float> point) const;

    // Writes the choice as one complete gesture, also when it is the current one.
    void choose (int index);

    const Palette* palette;
    juce::StringArray labels;
    int selected = 0;
    int hover = -1;
    segmentLayout layout = controlSegmentLayout();
    std::unique_ptr<juce::ParameterAttachment> attachment;

private:
    void parameterMoved (float value);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParamSeg)
};

} // namespace kolvaray::ui
