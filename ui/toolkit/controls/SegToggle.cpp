/*
 * Keeps its choice in a plain public field and redraws from it. Moving the pointer updates the
 * hover, and a release on another segment stores the choice, repaints and then calls the owner.
 */
#include "ui/toolkit/controls/SegToggle.h"

#include "ui/toolkit/controls/ControlKit.h"

namespace kolvaray::ui
{

SegToggle::SegToggle (const Palette* paletteToUse, juce::StringArray captions)
    : palette (paletteToUse), labels (std::move (captions))
{
}

SegToggle::~SegToggle() = default;

void SegToggle::mouseMove (const juce::MouseEvent& e)
{
    trackSegmentHover (*this, labels, hovered, e.position);
}

void SegToggle::mouseExit (const juce::MouseEvent&)
{
    clearSegmentHover (*this, hovered);
}

void SegToggle::mouseUp (const juce::MouseEvent& e)
{
    const int index = segmentUnder (*this, labels, e.position);

    if (index < 0 || index == selected)
        return;

    // Stored before the callback, so an owner that reads the field there sees the new choice.
    selected = index;
    repaint();

    if (onChange)
        onChange (index);
}

void SegToggle::paint (juce::Graphics& g)
{
    paintSegmentControl (g, *this, labels, selected, hovered, controlAccent (palette), true);
}

} // namespace kolvaray::ui
