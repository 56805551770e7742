/*
 * Runs a segmented picker as a loop through its parameter. A click goes out through the
 * attachment, and the parameter's report comes back to parameterMoved, which sets the selection,
 * repaints and then tells the owner. The hover index is display state that stays in the component.
 */
#include "ui/toolkit/controls/ParamSeg.h"

#include "ui/toolkit/controls/ControlKit.h"

namespace kolvaray::ui
{

ParamSeg::ParamSeg (const Palette* paletteToUse, juce::RangedAudioParameter& parameter, juce::StringArray captions)
    : palette (paletteToUse), labels (std::move (captions))
{
    attachment = std::make_unique<juce::ParameterAttachment> (
        parameter, [this] (float value) { parameterMoved (value); }, nullptr);
    // Reaches parameterMoved while onChange is still empty, so the first value sets the selection
    // without a callback.
    attachment->sendInitialUpdate();
}

ParamSeg::~ParamSeg()
{
    // The attachment's callback captures this, so it goes before the members the callback uses.
    attachment.reset();
}

void ParamSeg::parameterMoved (float value)
{
    // The attachment delivers the value in the parameter's own range, so a choice arrives as its
    // index in a float.
    selected = juce::roundToInt (value);
    repaint();

    if (onChange)
        onChange (selected);
}

int ParamSeg::segmentAtPoint (juce::Point<float> point) const
{
    return segmentUnder (*this, labels, point, layout);
}

void ParamSeg::choose (int index)
{
    if (attachment == nullptr)
        return;

    // The attachment's own complete gesture sends nothing for the current value.
    attachment->beginGesture();
    attachment->setValueAsPartOfGesture ((float) index);
    attachment->endGesture();
}

void ParamSeg::mouseMove (const juce::MouseEvent& e)
{
    trackSegmentHover (*this, labels, hover, e.position, layout);
}

void ParamSeg::mouseExit (const juce::MouseEvent&)
{
    clearSegmentHover (*this, hover);
}

void ParamSeg::mouseUp (const juce::MouseEvent& e)
{
    if (const int index = segmentAtPoint (e.position); index >= 0)
        choose (index);
}

void ParamSeg::paint (juce::Graphics& g)
{
    paintSegmentControl (g, *this, labels, selected, hover, controlAccent (palette), true, layout);
}

} // namespace kolvaray::ui
