#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// Where the segments of a segmented selector lie, from the widths of their captions. The paint kit measures
// the captions in a font and hands the widths here; tests give widths directly.
namespace kolvaray::ui
{

struct segmentLayout
{
    float margin = 8.0f;     // space on each side of a caption in a horizontal selector
    bool vertical = false;   // segments stacked top to bottom
    float rowHeight = 24.0f; // carried for the owners; the geometry does not read it
};

// 4 + 2 x (n - 1) gaps + the sum of (ceil (caption width) + 2 x margin).
float measureSegmentWidths (const std::vector<float>& captionWidths, float margin);

// One rectangle per caption: horizontal segments share the room left over and overflow to the right when the
// captions do not fit; vertical ones share the height. No captions, no segments.
std::vector<juce::Rectangle<float>> segmentRects (juce::Rectangle<float> bounds,
                                                  const std::vector<float>& captionWidths, const segmentLayout& layout);

// The first segment whose rectangle grown by 1 px on every side (right and bottom edges exclusive) holds the
// point; -1 for none.
int segmentIndexAt (const std::vector<juce::Rectangle<float>>& rects, juce::Point<float> point);

} // namespace kolvaray::ui
