/*
 * Paints the fixed pieces of a card's plot into the caller's graphics context and works out where
 * they go. Placement is kept apart from painting: plotFrameLayout, valueTagRect and
 * markerHandleRect are plain arithmetic, and the painters draw into exactly the rectangles these
 * return, so hit areas and pixels agree. What lasts between paints is the caller's PlateCache,
 * which drawCachedPlate refills when the pixel size or scale changes. That function restores the
 * graphics state it alters, while the other painters leave their last colour and font set in g.
 */
#include "ui/cards/framework/CardPlates.h"

#include "ui/cards/framework/CardAxes.h"
#include "ui/cards/framework/CardHelpers.h"
#include "ui/toolkit/paint/PaintKit.h"

#include <algorithm>
#include <cmath>

namespace kolvaray::ui
{

namespace
{
    const juce::Colour dimGrey{0xFF949DAB};
    const juce::Colour bright{0xFFF2F4F7};
    // Has zero alpha, so it is invisible until withAlpha gives it an opacity, as each use here
    // does.
    const juce::Colour markerWhite = juce::Colour (0x00F2F4F7);

    float outlineAlpha (const HandleState& state) noexcept
    {
        return state.isActive() ? 0.8f : 0.5f;
    }
} // namespace

void drawCachedPlate (PlateCache& cache, juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius)
{
    if (area.getWidth() <= 0.0f || area.getHeight() <= 0.0f)
        return;

    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    // Rounded up so a fractional size still has a pixel for its last part: 100.5 units at scale
    // 1.5 are 150.75 pixels, giving an image 151 wide.
    const auto width = (int) std::ceil (area.getWidth() * scale);
    const auto height = (int) std::ceil (area.getHeight() * scale);

    if (!cache.image.isValid() || cache.image.getWidth() != width || cache.image.getHeight() != height ||
        cache.scale != scale)
    {
        // The image starts out transparent, so pixels that drawWell leaves untouched let the
        // card's background show through.
        cache.image = juce::Image (juce::Image::ARGB, width, height, true);
        cache.scale = scale;

        juce::Graphics ig (cache.image);
        // Lets drawWell work in the area's own units while the result has the full physical
        // resolution.
        ig.addTransform (juce::AffineTransform::scale (scale));
        drawWell (ig, {area.getWidth(), area.getHeight()}, cornerRadius);
    }

    const juce::Graphics::ScopedSaveState saved (g);
    // Images are drawn with the opacity of the current fill, so a translucent colour set earlier
    // by the caller would otherwise fade the plate.
    g.setOpacity (1.0f);

    // Where one unit is one device pixel, a plate at whole pixels is a plain copy, not a resampled draw.
    const auto origin = area.getPosition();
    // The size test fails when the ceil above rounded up: an area 100.4 wide has a 101 pixel image
    // and takes the scaled draw below.
    if (scale == 1.0f && origin == origin.roundToInt().toFloat() && area.getWidth() == (float) width &&
        area.getHeight() == (float) height)
    {
        g.drawImageAt (cache.image, (int) origin.x, (int) origin.y);
        return;
    }

    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImage (cache.image, area);
}

PlotFrameLayout plotFrameLayout (juce::Rectangle<float> area, float captionTextWidth) noexcept
{
    // Leaves a margin of 7 on each side. The caption takes its width first and the value gets the
    // rest: in an area 100 wide with caption text of 30, the caption is 34 wide from x + 7 and the
    // value 52 wide, ending at x + 93. A caption too long for the box leaves the value no width.
    const auto inner = std::max (0.0f, area.getWidth() - 14.0f);
    const auto captionWidth = std::clamp (captionTextWidth + 4.0f, 0.0f, inner);
    const juce::Rectangle<float> caption (area.getX() + 7.0f, area.getY(), captionWidth, area.getHeight());
    return {caption, {caption.getRight(), area.getY(), inner - captionWidth, area.getHeight()}};
}

void drawPlotFrame (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& caption,
                    const juce::String& valueText, juce::Colour valueColour, bool highlighted)
{
    g.setColour (juce::Colour (0xD907080B));
    g.fillRoundedRectangle (area, 4.0f);
    g.setColour (juce::Colours::white.withAlpha (highlighted ? 0.32f : 0.16f));
    // Moving the outline in by half its thickness keeps the whole 1 unit stroke inside the area.
    g.drawRoundedRectangle (area.reduced (0.5f), 4.0f, 1.0f);

    // The same font measures the caption here and draws it below; a different one would make the
    // layout's caption width wrong.
    const auto captionFont = labelFont();
    const auto layout = plotFrameLayout (area, captionFont.getStringWidthFloat (caption));

    g.setFont (captionFont);
    g.setColour (dimGrey);
    g.drawText (caption, layout.caption, juce::Justification::centredLeft, true);

    g.setFont (captionFont.withHeight (11.5f));
    g.setColour (valueColour);
    g.drawText (valueText, layout.value, juce::Justification::centredRight, true);
}

void drawPlotHandle (juce::Graphics& g, juce::Point<float> centre, juce::Colour colour, bool active)
{
    const auto radius = active ? 6.5f : 5.0f;
    const auto disc = juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre);

    g.setColour (juce::Colour (0xE607080B));
    g.fillEllipse (disc);
    // The cast picks the overload that takes alpha as a byte from 0 to 255 rather than a float
    // from 0 to 1; 0xD9 is about 85 percent.
    g.setColour (colour.withAlpha ((juce::uint8) (active ? 0xFF : 0xD9)));
    // The stroke is centred on the disc's edge, so the handle reaches 0.8 beyond its radius, 7.3
    // from the centre while active.
    g.drawEllipse (disc, 1.6f);
    g.setColour (bright);
    g.fillEllipse (juce::Rectangle<float> (3.0f, 3.0f).withCentre (centre));
}

void drawCurveDot (juce::Graphics& g, juce::Point<float> centre, juce::Colour colour, bool hot)
{
    g.setColour (colour);
    // This wide disc has the alpha of the colour passed in, so the caller decides how strongly it
    // glows around the opaque core.
    g.fillEllipse (juce::Rectangle<float> (18.0f, 18.0f).withCentre (centre));

    const auto core = juce::Rectangle<float> (9.0f, 9.0f).withCentre (centre);
    g.setColour (juce::Colours::white);
    g.fillEllipse (core);
    g.setColour (hot ? juce::Colour (0xFFE4595B) : colour);
    g.drawEllipse (core, 2.0f);
}

void drawMarkerLine (const HandleState& state, juce::Graphics& g, juce::Rectangle<float> area, float y)
{
    if (area.getWidth() <= 0.0f)
        return;

    static constexpr float dashes[] = {5.0f, 4.0f};
    g.setColour (markerWhite.withAlpha (state.isActive() ? 1.0f : 0.85f));
    g.drawDashedLine ({area.getX(), y, area.getRight(), y}, dashes, 2, 1.0f);
}

juce::Rectangle<float> valueTagRect (juce::Rectangle<float> area, float y) noexcept
{
    // Not kept inside the area vertically: a y at the area's top edge puts half of the tag above
    // it.
    return {area.getX(), y - 8.0f, std::min (38.0f, std::max (0.0f, area.getWidth())), 16.0f};
}

juce::Rectangle<float> drawValueTag (const HandleState& state, juce::Graphics& g, juce::Rectangle<float> area, float y,
                                     const juce::String& text)
{
    const auto tag = valueTagRect (area, y);

    g.setColour (juce::Colour (0xFF07080B));
    g.fillRoundedRectangle (tag, 4.0f);
    g.setColour (markerWhite.withAlpha (outlineAlpha (state)));
    g.drawRoundedRectangle (tag.reduced (0.5f), 4.0f, 1.0f);
    g.setColour (bright);
    g.setFont (labelFont());
    g.drawText (text, tag, juce::Justification::centred, true);
    return tag;
}

juce::Rectangle<float> markerHandleRect (juce::Rectangle<float> area, float y, float textWidth, float maxX) noexcept
{
    // The 24 extra units are the 16 that drawMarkerHandle trims off for the grip, plus 8 that
    // leave 4 on each side of the centred text. Change both numbers together.
    const auto width = textWidth + 24.0f;
    // With text 20 wide the tag is 44 wide; in an area ending at x = 200 it starts at 154 at the
    // latest, leaving 2 free on the right, or at maxX if that is smaller.
    const juce::Rectangle<float> tag (std::min (maxX, area.getRight() - width - 2.0f), y + 5.0f, width, 18.0f);
    // A plot lower than its margins keeps the tag at no height rather than above the plot.
    const juce::Rectangle<float> room (area.getX(), std::min (area.getY() + 1.0f, area.getBottom()), area.getWidth(),
                                       std::max (0.0f, area.getHeight() - 2.0f));
    return fitRectInside (tag, room);
}

juce::Rectangle<float> drawMarkerHandle (const HandleState& state, juce::Graphics& g, juce::Rectangle<float> area,
                                         float y, const juce::String& text, float maxX)
{
    // Drawn before the tag so the tag covers it where they overlap, and drawn even when there is
    // no room for a tag.
    drawMarkerLine (state, g, area, y);

    const auto font = labelFont();
    const auto tag = markerHandleRect (area, y, font.getStringWidthFloat (text), maxX);

    // The empty rectangle goes back to the caller, so a tag that was not drawn offers nothing to
    // grab.
    if (tag.isEmpty())
        return tag;

    g.setColour (juce::Colour (0xEB07080B));
    g.fillRoundedRectangle (tag, 4.0f);
    g.setColour (markerWhite.withAlpha (outlineAlpha (state)));
    g.drawRoundedRectangle (tag.reduced (0.5f), 4.0f, 1.0f);

    g.setColour (dimGrey);
    for (const auto x : {tag.getX() + 7.0f, tag.getX() + 11.0f})
        g.fillRect (x, tag.getCentreY() - 4.5f, 1.0f, 9.0f);

    g.setColour (bright);
    g.setFont (font);
    g.drawText (text, tag.withTrimmedLeft (16.0f), juce::Justification::centred, true);
    return tag;
}

juce::Colour rampColour (float t, float alpha)
{
    static const juce::Colour stops[] = {juce::Colour (0xFF3A3A3A), juce::Colour (0xFF6C6C6C),
                                         juce::Colour (0xFF9C9C9C), juce::Colour (0xFFD6D6D6)};
    // NaN is replaced first because clamp would let it through to the integer cast. t = 0 gives u
    // = 0.9, most of the way from the first stop to the second; t = 1 gives 2.16, just past the
    // third.
    const auto u = std::clamp (0.3f + 0.42f * (std::isnan (t) ? 0.0f : t), 0.0f, 1.0f) * 3.0f;
    // At the top of the ramp u is 3, and without the limit stops[i + 1] would read past the array;
    // with i = 2 the mix fraction becomes 1, the last stop.
    const auto i = std::min (2, (int) std::floor (u));
    return mixColour (stops[i], stops[i + 1], u - (float) i).withAlpha (std::clamp (alpha, 0.0f, 1.0f));
}

} // namespace kolvaray::ui
