#pragma once

#include "ui/toolkit/look/Palette.h"
#include "ui/toolkit/paint/PaintKit.h"

#include <juce_gui_basics/juce_gui_basics.h>

// What the small controls share: their accent, and the settings, hit test and painting of the segmented ones,
// which span their whole component with the caption style and the default layout.
namespace kolvaray::ui
{

// The base shade of the palette's ice colour; the editor's ice without a palette.
juce::Colour controlAccent (const Palette* palette);

// The plate a control is drawn on: its bounds less half a pixel on the right and bottom, stroked on pixel
// centres.
juce::Rectangle<float> controlPlate (const juce::Component& control);

juce::Font segmentCaptionFont();

// The layout the segmented controls use unless they give their own: 8 px around each caption, horizontal.
segmentLayout controlSegmentLayout() noexcept;

// The segment of a control under a point in its own coordinates, -1 for none.
int segmentUnder (const juce::Component& control, const juce::StringArray& labels, juce::Point<float> point,
                  const segmentLayout& layout = controlSegmentLayout());

// Follows the pointer over a segmented control and repaints it only when the segment under it changed.
void trackSegmentHover (juce::Component& control, const juce::StringArray& labels, int& hover, juce::Point<float> point,
                        const segmentLayout& layout = controlSegmentLayout());
void clearSegmentHover (juce::Component& control, int& hover);

void paintSegmentControl (juce::Graphics& g, const juce::Component& control, const juce::StringArray& labels,
                          int selected, int hover, juce::Colour accent, bool relevant,
                          const segmentLayout& layout = controlSegmentLayout());

} // namespace kolvaray::ui
