/*
 * Shows four range segments and turns a mouse release on one of them into a new range, reported
 * through onChange. Painting and hit testing both take their rectangles from segmentBounds, so
 * what is drawn is what reacts. The pill holds only its own range value; applying it to a plot is
 * left to the callback.
 */
#include "ui/cards/eq/EqRangePill.h"

#include "ui/toolkit/look/Look.h"
#include "ui/toolkit/look/Tokens.h"
#include "ui/toolkit/paint/PaintKit.h"

namespace kolvaray::ui
{

namespace
{
    constexpr house::tokens::TypeRole segmentValue{4, 12.5f, 14.0f, 0.04f, 0xFFC3C9D2, 0};
}

EqRangePill::EqRangePill (const Palette* paletteToUse) : palette (paletteToUse)
{
    setTooltip ("The plot's range in dB, either side of 0. A view setting: the point's own GAIN is always +-18.");
}

EqRangePill::~EqRangePill()
{
    onChange = nullptr;
}

// The segments are anchored to the right edge: four of 30 px end 4 px before it. At a width of 190
// they start at 66, 96, 126 and 156, just clear of the RANGE label, which ends at 63.
juce::Rectangle<float> EqRangePill::segmentBounds (int k, juce::Rectangle<int> size) noexcept
{
    const float x0 = (float) size.getWidth() - 124.0f + 30.0f * (float) k;
    return {x0, 2.0f, 30.0f, (float) size.getHeight() - 4.0f};
}

int EqRangePill::segmentAt (juce::Point<float> p) const noexcept
{
    for (int k = 0; k < (int) ranges.size(); ++k)
    {
        const auto s = segmentBounds (k, getLocalBounds());
        // The right edge is exclusive, so a point on a shared border belongs to the segment on its
        // right and to no other.
        if (p.x >= s.getX() && p.x < s.getRight() && p.y >= 2.0f && p.y < (float) getHeight() - 2.0f)
            return k;
    }
    return -1;
}

void EqRangePill::mouseUp (const juce::MouseEvent& e)
{
    const int k = segmentAt (e.position);
    if (k < 0)
        return;

    // The range is stored before the callback runs, so a callback that reads it sees the new
    // value. Releasing on the segment already chosen calls it again.
    range = ranges[(size_t) k];
    repaint();
    if (onChange)
        onChange (range);
}

void EqRangePill::paint (juce::Graphics& g)
{
    const float h = (float) getHeight();
    drawWell (g, getLocalBounds().toFloat(), 6.0f);

    g.setFont (look::font (house::tokens::readout, 11.0f));
    g.setColour (juce::Colour (0xFF949DAB));
    g.drawText ("RANGE", juce::Rectangle<float> (9.0f, 0.0f, 54.0f, h), juce::Justification::centredLeft, false);

    const auto shades = look::accentShades (palette != nullptr ? palette->ice : Palette{}.ice);
    const auto valueFont = look::font (segmentValue, 0.0f);

    for (int k = 0; k < (int) ranges.size(); ++k)
    {
        const auto segment = segmentBounds (k, getLocalBounds());
        const bool on = ranges[(size_t) k] == range;

        if (on)
        {
            const juce::Rectangle<float> plate (segment.getX() + 1.0f, 4.0f, 28.0f, std::max (h - 8.0f, 0.0f));
            g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xFF1B1E24), plate.getY(),
                                                               juce::Colour (0xFF15171C), plate.getBottom()));
            g.fillRoundedRectangle (plate, 5.0f);

            // The rounded clip trims the 2 px accent strip to the plate's lower corners. The saved
            // state ends with this block, otherwise the clip would also cut the text and the
            // segments drawn after it.
            juce::Graphics::ScopedSaveState saved (g);
            juce::Path clip;
            clip.addRoundedRectangle (plate, 5.0f);
            g.reduceClipRegion (clip);
            g.setColour (shades.base);
            g.fillRect (plate.withTop (plate.getBottom() - 2.0f));
        }

        g.setFont (valueFont);
        g.setColour (juce::Colour (on ? 0xFFF2F4F7 : 0xFF949DAB));
        g.drawText (juce::String (ranges[(size_t) k]), segment, juce::Justification::centred, false);
    }
}

} // namespace kolvaray::ui
