/*
 * Turns caption widths into segment rectangles and finds the one under a point. Layout and
 * measurement share one sum, a 2 px border, 2 px gaps and rounded-up captions, so both must change
 * together.
 */
#include "ui/toolkit/paint/SegmentGeometry.h"

#include <cmath>

namespace kolvaray::ui
{

float measureSegmentWidths (const std::vector<float>& captionWidths, float margin)
{
    const auto n = (int) captionWidths.size();
    auto total = 4.0f + 2.0f * (float) juce::jmax (0, n - 1);

    for (auto width : captionWidths)
        total += std::ceil (width) + 2.0f * margin;

    return total;
}

std::vector<juce::Rectangle<float>> segmentRects (juce::Rectangle<float> bounds,
                                                  const std::vector<float>& captionWidths, const segmentLayout& layout)
{
    std::vector<juce::Rectangle<float>> rects;
    const auto n = (int) captionWidths.size();

    // Also keeps the divisions by n below from dividing by zero.
    if (n < 1)
        return rects;

    rects.reserve ((size_t) n);

    if (layout.vertical)
    {
        // Height 80 with three segments gives (76 - 4) / 3 = 24, with tops at 2, 28 and 54.
        const auto sh = (juce::jmax (0.0f, bounds.getHeight() - 4.0f) - 2.0f * (float) (n - 1)) / (float) n;
        const auto width = juce::jmax (0.0f, bounds.getWidth() - 4.0f);

        for (int i = 0; i < n; ++i)
            rects.emplace_back (bounds.getX() + 2.0f, bounds.getY() + 2.0f + (float) i * (sh + 2.0f), width,
                                juce::jmax (0.0f, sh));

        return rects;
    }

    // Captions 20.3 and 30 with margin 8 measure 89; bounds 99 wide leave 5 extra each, so widths
    // are 42 and 51.
    const auto extra =
        juce::jmax (0.0f, bounds.getWidth() - measureSegmentWidths (captionWidths, layout.margin)) / (float) n;
    const auto height = juce::jmax (0.0f, bounds.getHeight() - 4.0f);
    auto x = bounds.getX() + 2.0f;

    for (auto captionWidth : captionWidths)
    {
        const auto width = std::ceil (captionWidth) + 2.0f * layout.margin + extra;
        rects.emplace_back (x, bounds.getY() + 2.0f, width, height);
        x += width + 2.0f;
    }

    return rects;
}

int segmentIndexAt (const std::vector<juce::Rectangle<float>>& rects, juce::Point<float> point)
{
    // Growing by 1 px closes the 2 px gaps, so a point between neighbours still hits one.
    for (size_t i = 0; i < rects.size(); ++i)
        if (rects[i].expanded (1.0f).contains (point))
            return (int) i;

    return -1;
}

} // namespace kolvaray::ui
