/*
 * Holds the geometry, accent and hover handling that the segmented controls and small buttons have
 * in common. Hit testing and painting both take the control's whole local bounds and the same
 * caption font, so a click lands on the segment that was drawn as long as the caller passes the
 * same captions and layout to both. The hover index belongs to the control and comes in by
 * reference, with -1 for no segment.
 */
#include "ui/toolkit/controls/ControlKit.h"

namespace kolvaray::ui
{

segmentLayout controlSegmentLayout() noexcept
{
    return {8.0f, false, 24.0f};
}

juce::Colour controlAccent (const Palette* palette)
{
    return look::accentShades (palette != nullptr ? palette->ice : Palette{}.ice).base;
}

juce::Rectangle<float> controlPlate (const juce::Component& control)
{
    // A 100 by 20 control gives a plate from 0.5 to 99.5 across and 0.5 to 19.5 down. The floor of
    // 0 keeps an empty control from getting a negative size.
    return {0.5f, 0.5f, (float) juce::jmax (0, control.getWidth() - 1),
            (float) juce::jmax (0, control.getHeight() - 1)};
}

juce::Font segmentCaptionFont()
{
    return look::font (house::tokens::buttonCaption, 0.0f);
}

int segmentUnder (const juce::Component& control, const juce::StringArray& labels, juce::Point<float> point,
                  const segmentLayout& layout)
{
    return segmentAt (control.getLocalBounds().toFloat(), segmentCaptionFont(), labels, point, layout);
}

void trackSegmentHover (juce::Component& control, const juce::StringArray& labels, int& hover, juce::Point<float> point,
                        const segmentLayout& layout)
{
    const int under = segmentUnder (control, labels, point, layout);

    if (under != hover)
    {
        hover = under;
        control.repaint();
    }
}

void clearSegmentHover (juce::Component& control, int& hover)
{
    if (hover != -1)
    {
        hover = -1;
        control.repaint();
    }
}

void paintSegmentControl (juce::Graphics& g, const juce::Component& control, const juce::StringArray& labels,
                          int selected, int hover, juce::Colour accent, bool relevant, const segmentLayout& layout)
{
    drawSegments (g, control.getLocalBounds().toFloat(), labels, segmentCaptionFont(), selected, hover, accent, layout,
                  relevant);
}

} // namespace kolvaray::ui
