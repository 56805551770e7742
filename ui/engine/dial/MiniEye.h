#pragma once

#include "ui/toolkit/look/Palette.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

// The ENGINE page's small eye dial on the host parameter "reactor": its lids narrow toward the side the eye is
// turned to. A vertical drag turns the eye, a double-click returns it to the clean point; every change is a
// parameter gesture, which the processor's undo session records as one step.
namespace kolvaray::ui
{

class MiniEye : public juce::Component
{
public:
    struct Geometry
    {
        float boxWidth, eyeWidth, eyeHeight, centreX, centreY;
        float upperControlY, lowerControlY; // the lids' control points
        float irisRadius;
        juce::Rectangle<float> well, label, value;
    };

    static Geometry geometryFor (int width, int height, float eye);
    static juce::Path outlineOf (const Geometry& geometry);
    static juce::Colour accentFor (const Palette& palette, float eye);

    // "+35", "0", "-100".
    static juce::String valueText (float eye);

    // 150 px turn one side completely; moving up turns toward ENHANCE. fine is 0.2 with Shift or Ctrl.
    static float eyeAfterDrag (float startEye, float pixelsUp, float fine);

    MiniEye (const Palette* palette, juce::RangedAudioParameter& reactor);
    ~MiniEye() override;

    float getEye() const noexcept { return eye; } // -1..1

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

private:
    const Palette* palette;
    float eye = 0.0f;
    float dragStartEye = 0.0f, dragStartY = 0.0f;
    bool gestureOpen = false; // between the press and the release
    juce::ParameterAttachment attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MiniEye)
};

} // namespace kolvaray::ui
