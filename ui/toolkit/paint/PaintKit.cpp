/*
 * Paints the toolkit's buttons, lamps, panels, segment bars and value lines from layered gradients
 * and thin translucent lines, and formats frequencies as text. Nothing is kept between calls:
 * geometry, colours and state come in as arguments. Larger pieces build on smaller ones, as the
 * lit and lamp buttons start from the button plate and the panel header adds a sheen and a lamp.
 * Measuring, hit-testing and drawing segments go through the same caption widths, so they agree on
 * where each segment lies. Layers are painted back to front, so the order of the calls within a
 * function matters.
 */
#include "ui/toolkit/paint/PaintKit.h"

#include <cmath>

namespace kolvaray::ui
{

namespace
{
    const juce::Colour white (0xFFFFFFFF);
    const juce::Colour black (0xFF000000);

    // A one-pixel stroke is centred on its path, so moving the path in by half a pixel makes the
    // stroke fill whole pixels: 0..100 becomes 0.5..99.5, and the stroke covers 0..1 and 99..100.
    // Sizes stop at zero for tiny rectangles.
    juce::Rectangle<float> insetHalf (juce::Rectangle<float> r)
    {
        return {r.getX() + 0.5f, r.getY() + 0.5f, juce::jmax (0.0f, r.getWidth() - 1.0f),
                juce::jmax (0.0f, r.getHeight() - 1.0f)};
    }

    juce::Path roundedRect (juce::Rectangle<float> r, float radius)
    {
        juce::Path p;
        p.addRoundedRectangle (r, radius);
        return p;
    }

    juce::Path circle (juce::Rectangle<float> r)
    {
        juce::Path p;
        p.addEllipse (r);
        return p;
    }

    // The gradient's ends are independent of the area: beyond them the end colours continue, and
    // topY may lie below bottomY, as drawEditorBackground uses it for the header.
    void fillVertical (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour top, float topY,
                       juce::Colour bottom, float bottomY)
    {
        g.setGradientFill (juce::ColourGradient::vertical (top, topY, bottom, bottomY));
        g.fillRect (area);
    }

    // Divides each channel by 1.1 and cuts off the fraction: 27 gives 24.5, stored as 24. Alpha is
    // kept.
    juce::Colour darkenedByTenth (juce::Colour c)
    {
        const auto scaled = [] (juce::uint8 v) { return (juce::uint8) (int) ((float) v * 0.9090909f); };
        return juce::Colour (scaled (c.getRed()), scaled (c.getGreen()), scaled (c.getBlue()), c.getAlpha());
    }

    juce::uint8 mixChannel (juce::uint8 a, juce::uint8 b, float t)
    {
        // Adding 0.5 before the cut to an integer rounds to nearest: 10 to 20 at 0.25 is 12.5,
        // plus 0.5 makes 13.
        const auto v = ((double) b - (double) a) * (double) t + (double) a + 0.5;

        if (!(v > 0.0)) // NaN too
            return 0;

        // A t outside 0..1 extrapolates, so the result is capped: 100 to 200 at t = 2 gives 300.5,
        // stored as 255.
        return (juce::uint8) juce::jmin (255.0, v);
    }
} // namespace

// Blends channel by channel, with t = 0 giving a and t = 1 giving b. The result is opaque whatever
// alpha a and b have.
juce::Colour mixColour (juce::Colour a, juce::Colour b, float t)
{
    return juce::Colour (mixChannel (a.getRed(), b.getRed(), t), mixChannel (a.getGreen(), b.getGreen(), t),
                         mixChannel (a.getBlue(), b.getBlue(), t), (juce::uint8) 0xFF);
}

// Picks the two gradient colours first, then paints fill, highlight and outline in that order, so
// that the outline covers the edges of the fill. A disabled button shows neither hover nor press.
void drawButtonPlate (juce::Graphics& g, juce::Rectangle<float> r, const ButtonState& state, float cornerRadius,
                      juce::Colour outline)
{
    auto top = juce::Colour (0xFF1B1E24);
    auto bottom = juce::Colour (0xFF15171C);

    if (state.hover && state.enabled)
    {
        top = juce::Colour (0xFF272A30);
        bottom = juce::Colour (0xFF222428);
    }

    // Comes after the hover choice, so a pressed button under the mouse darkens the hover colours:
    // 0x27 (39) becomes 35.
    if (state.down && state.enabled)
    {
        top = darkenedByTenth (top);
        bottom = darkenedByTenth (bottom);
    }

    g.setGradientFill (juce::ColourGradient::vertical (top, r.getY(), bottom, r.getBottom()));
    g.fillRoundedRectangle (r, cornerRadius);

    // The highlight spans only the straight part of the top edge; with a radius of 7 the plate
    // must be wider than 14. Its y is rounded to a whole pixel, so the line stays one crisp row at
    // fractional positions.
    if (r.getRight() - cornerRadius > r.getX() + cornerRadius)
    {
        g.setColour (white.withAlpha ((juce::uint8) 0x0D));
        g.fillRect (juce::Rectangle<float> (r.getX() + cornerRadius, (float) juce::roundToInt (r.getY() + 1.0f),
                                            r.getWidth() - 2.0f * cornerRadius, 1.0f));
    }

    g.setColour (outline);
    g.drawRoundedRectangle (insetHalf (r), cornerRadius, 1.0f);
}

// Unlike drawLampButton, this shows the accent whenever lit is set, enabled or not.
void drawLitButton (juce::Graphics& g, juce::Rectangle<float> r, bool lit, juce::Colour accent,
                    const ButtonState& state)
{
    drawButtonPlate (g, r, state, 7.0f,
                     lit ? accent.withAlpha ((juce::uint8) 0xB2) : white.withAlpha ((juce::uint8) 0x14));

    if (lit)
    {
        // The outline covers the outermost pixel; an inset of 1.5 puts this fainter ring on the
        // pixel just inside it, with the radius reduced from 7 to 6 to stay parallel.
        g.setColour (accent.withAlpha ((juce::uint8) 0x40));
        g.drawRoundedRectangle ({r.getX() + 1.5f, r.getY() + 1.5f, juce::jmax (0.0f, r.getWidth() - 3.0f),
                                 juce::jmax (0.0f, r.getHeight() - 3.0f)},
                                6.0f, 1.0f);
    }
}

void drawLampButton (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& label, const juce::Font& font,
                     bool on, juce::Colour accent, const ButtonState& state)
{
    // A disabled button that is on is drawn as if it were off.
    const auto lit = on && state.enabled;
    drawButtonPlate (g, r, state, 7.0f,
                     lit ? accent.withAlpha ((juce::uint8) 0xBF) : white.withAlpha ((juce::uint8) 0x14));

    const auto lamp = juce::Rectangle<float> (r.getX() + 10.0f, r.getCentreY() - 3.0f, 6.0f, 6.0f);

    if (lit)
    {
        // The glow goes down first, so the solid lamp sits on top of it.
        juce::DropShadow (accent, 6, {}).drawForPath (g, circle (lamp));
        g.setColour (accent);
        g.fillEllipse (lamp);
    }
    else
    {
        // A 5-pixel ring with a one-pixel stroke covers the same 6 pixels as the filled lamp, so
        // the lamp does not change size when switched.
        g.setColour (juce::Colour (look::textColours::dim));
        g.drawEllipse ({r.getX() + 10.5f, r.getCentreY() - 2.5f, 5.0f, 5.0f}, 1.0f);
    }

    // The label starts 6 pixels after the lamp (10 + 6 + 6) and stops 7 short of the right edge. A
    // button 100 wide leaves 71; one 25 wide would leave -4, which becomes 0.
    const auto left = r.getX() + 22.0f;
    const auto labelArea =
        juce::Rectangle<int> (juce::roundToInt (left), juce::roundToInt (r.getY()),
                              juce::roundToInt (juce::jmax (0.0f, juce::jmax (0.0f, r.getRight() - left) - 7.0f)),
                              juce::roundToInt (r.getHeight()));

    g.setFont (font);
    g.setColour (
        juce::Colour (lit || (state.hover && state.enabled) ? look::textColours::bright : look::textColours::text));
    // A minimum scale of 1 forbids squeezing the letters; a label too long for its one line is
    // shortened instead.
    g.drawFittedText (label, labelArea, juce::Justification::centredLeft, 1, 1.0f);
}

void drawLamp (juce::Graphics& g, juce::Rectangle<float> r, bool on, juce::Colour accent, juce::Colour centre,
               const ButtonState& state)
{
    // The lamp is at most 14 across, shrinks with a smaller area and stays centred: in 30 x 20 it
    // starts at (8, 3).
    const auto s = juce::jmin (14.0f, r.getWidth(), r.getHeight());
    const auto lamp =
        juce::Rectangle<float> (r.getX() + (r.getWidth() - s) / 2.0f, r.getY() + (r.getHeight() - s) / 2.0f, s, s);

    if (on && state.enabled)
    {
        juce::DropShadow (accent.withAlpha ((juce::uint8) 0xB2), 8, {}).drawForPath (g, circle (lamp));
        const auto cx = lamp.getCentreX();
        // The light spot sits a little above the middle, and the gradient reaches the full accent
        // 0.55 of the diameter away, 7.7 pixels for a lamp of 14.
        const auto y = lamp.getY() + 0.4f * s;
        g.setGradientFill (juce::ColourGradient (centre, cx, y, accent, cx + 0.55f * s, y, true));
        g.fillEllipse (lamp);
        return;
    }

    // This dark face with a ring also serves a lamp that is on but disabled.
    g.setColour (juce::Colour (0xFF040507));
    g.fillEllipse (lamp);
    g.setColour (juce::Colour (state.hover ? look::textColours::dim : look::textColours::faint));
    g.drawEllipse (insetHalf (lamp), 1.0f);
}

// Lays a soft light over the upper part of a surface already painted, so call it after the fill.
// Areas under 4 pixels high get none.
void drawSheen (juce::Graphics& g, juce::Rectangle<float> r, float cornerRadius)
{
    if (r.getHeight() < 4.0f)
        return;

    // The saved state undoes the clip on return; without it the caller's later drawing would stay
    // confined to this shape.
    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (roundedRect (r, cornerRadius));
    // Both ends are white and only the alpha falls, so the fade does not turn grey. For an area
    // 100 high it is gone 55 pixels down.
    fillVertical (g, r, white.withAlpha (0.085f), r.getY(), white.withAlpha (0.0f), r.getY() + 0.55f * r.getHeight());

    g.setColour (white.withAlpha (0.11f));
    g.fillRect (
        juce::Rectangle<float> (r.getX() + cornerRadius, r.getY() + 1.0f, r.getWidth() - 2.0f * cornerRadius, 1.0f));
}

void drawDomeSheen (juce::Graphics& g, juce::Point<float> centre, float radius)
{
    // Written as a negation so that a NaN radius is turned away along with the small ones.
    if (!(radius >= 3.0f))
        return;

    const auto disc = juce::Rectangle<float> (centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius);
    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (circle (disc));

    // The light sits up and to the left of the centre. With radius 10 it is at (-3.2, -4.2) from
    // the centre and fades out 7.8 away; the second gradient point only sets that distance.
    const auto light = juce::Point<float> (centre.x - 0.32f * radius, centre.y - 0.42f * radius);
    g.setGradientFill (juce::ColourGradient (white.withAlpha (0.22f), light, white.withAlpha (0.0f),
                                             light.translated (0.78f * radius, 0.0f), true));
    g.fillEllipse (disc);

    juce::Path arc;
    // JUCE measures these angles in radians clockwise from twelve o'clock, so the arc runs from
    // -85 to -25 degrees along the upper left rim. The path lies 0.75 inside the rim and half the
    // stroke is 0.6, which keeps the line within the disc.
    arc.addCentredArc (centre.x, centre.y, radius - 0.75f, radius - 0.75f, 0.0f, -1.4835298f, -0.43633232f, true);
    g.setColour (white.withAlpha (0.34f));
    g.strokePath (arc, juce::PathStrokeType (1.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void drawEditorBackground (juce::Graphics& g, juce::Rectangle<float> band, bool isFooter)
{
    // The inner edge is the one facing the page: the bottom of the header band, the top of the
    // footer band. The light is strongest there and fades outwards.
    const auto inner = isFooter ? band.getY() : band.getBottom();
    const auto outer = isFooter ? band.getBottom() : band.getY();
    fillVertical (g, band, white.withAlpha (0.05f), inner, white.withAlpha (0.0f), outer);

    const auto x = band.getX();
    const auto w = band.getWidth();
    g.setColour (white.withAlpha (0.15f));
    // The two lines lie side by side, the dark one on the edge itself and the light one next to it
    // inside the band. For a header at 0..40 the light line is at 38..39 and the dark one at
    // 39..40; a footer mirrors this.
    g.fillRect (juce::Rectangle<float> (x, isFooter ? band.getY() + 1.0f : band.getBottom() - 2.0f, w, 1.0f));
    g.setColour (black.withAlpha (0.28f));
    g.fillRect (juce::Rectangle<float> (x, isFooter ? band.getY() : band.getBottom() - 1.0f, w, 1.0f));
}

void drawPageBackground (juce::Graphics& g, juce::Rectangle<float> r)
{
    const auto cx = r.getCentreX();
    // A radial gradient whose centre lies above the page. For a page 100 high at y = 0 the centre
    // is at -12 and the radius 142, so the middle colour at 0.55 falls near y = 66, and the bottom
    // edge has not yet reached the darkest one.
    juce::ColourGradient gradient (juce::Colour (0xFF0E1015), cx, r.getY() - 0.12f * r.getHeight(),
                                   juce::Colour (0xFF030406), cx, r.getBottom() + 0.3f * r.getHeight(), true);
    gradient.addColour (0.55, juce::Colour (0xFF07080B));
    g.setGradientFill (gradient);
    g.fillRect (r);
}

void drawWell (juce::Graphics& g, juce::Rectangle<float> r, float cornerRadius)
{
    const auto x = r.getX() + 0.3f * r.getWidth();
    // The glow is centred on the top edge, 30% in from the left, with the well's height as its
    // radius; anything farther away has the dark end colour.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xFF0B0D12), x, r.getY(), juce::Colour (0xFF040507), x,
                                             r.getBottom(), true));
    g.fillRoundedRectangle (r, cornerRadius);

    const juce::Graphics::ScopedSaveState saved (g);
    // The shadow is filled as a plain rectangle, so the clip is what keeps it out of the rounded
    // corners, and inside a well less than 6 pixels high.
    g.reduceClipRegion (roundedRect (r, cornerRadius));
    fillVertical (g, r.withHeight (6.0f), black.withAlpha ((juce::uint8) 0x8C), r.getY(), black.withAlpha (0.0f),
                  r.getY() + 6.0f);
}

// Paints the background of the whole panel, then the title row, and returns the area left for the
// content. The row is laid out from left to right: left is the next free x and iw the width still
// unused, and each piece takes at most what remains, so iw does not fall below zero.
juce::Rectangle<float> drawPanelHeader (juce::Graphics& g, juce::Rectangle<float> r, const juce::String& title, bool on,
                                        const look::Shades& shades, bool showLamp)
{
    const auto x = r.getX();
    const auto y = r.getY();
    const auto w = r.getWidth();

    g.setGradientFill (
        juce::ColourGradient::vertical (juce::Colour (0xFF121419), y, juce::Colour (0xFF0D0F13), r.getBottom()));
    g.fillRoundedRectangle (r, 10.0f);
    g.setColour (white.withAlpha ((juce::uint8) 0x13));
    g.drawRoundedRectangle (insetHalf (r), 10.0f, 1.0f);

    if (r.getRight() - 10.0f > x + 10.0f)
    {
        g.setColour (white.withAlpha ((juce::uint8) 0x14));
        g.fillRect (juce::Rectangle<float> (x + 10.0f, (float) juce::roundToInt (y + 1.0f), w - 20.0f, 1.0f));
    }

    drawSheen (g, r, 10.0f);

    // A panel shorter than the offset gives an area of zero height, not a negative one.
    const auto contentBelow = [&] (float offset)
    { return juce::Rectangle<float> (x, y + offset, w, juce::jmax (0.0f, r.getBottom() - (y + offset))); };

    // Without a title there is no row, so neither lamp nor rule is drawn and the content starts 8
    // pixels down.
    if (title.isEmpty())
        return contentBelow (8.0f);

    auto left = x + 12.0f;
    auto iw = juce::jmax (0.0f, w - 24.0f);
    const auto hh = juce::jmin (24.0f, juce::jmax (0.0f, r.getHeight()));

    if (showLamp)
    {
        const auto ls = juce::jmin (iw, 14.0f);
        // The lamp is always given 14 x 14. When less width remains, the shift centres it on that
        // width and it overhangs both sides equally.
        drawLamp (g, {left + (ls - 14.0f) / 2.0f, y + (hh - 14.0f) / 2.0f, 14.0f, 14.0f}, on, shades.base, shades.light,
                  {false, false, true});
        const auto gap = juce::jmin (iw - ls, 8.0f);
        // In a panel 200 wide at x = 0 the row starts with left 12 and iw 176; after lamp and gap
        // they are 34 and 154.
        left += ls + gap;
        iw -= ls + gap;
    }

    const auto font = look::font (house::tokens::sectionHeading, 0.0f);
    const auto text = title.toUpperCase();
    // The 2 extra pixels keep a title that just fits from being cut to an ellipsis.
    const auto tw = juce::jmin (iw, font.getStringWidthFloat (text) + 2.0f);
    g.setFont (font);
    g.setColour (on ? shades.base : juce::Colour (look::textColours::dim));
    g.drawText (text, juce::Rectangle<float> (left, y, tw, hh), juce::Justification::centredLeft, true);

    // The rule gets what the title leaves: of 154, a title taking 62 and a gap of 8 leave 84,
    // starting at x = 104.
    const auto gap = juce::jmin (iw - tw, 8.0f);
    const auto rx = left + tw + gap;
    const auto rw = iw - tw - gap;
    const auto rule = (on ? shades.base : juce::Colour (look::textColours::faint)).withAlpha ((juce::uint8) 0x80);

    // With no width left, both ends of the gradient would fall on the same point, so the rule is
    // skipped.
    if (rw > 0.0f)
    {
        g.setGradientFill (juce::ColourGradient::horizontal (rule, rx, rule.withAlpha (0.0f), rx + rw));
        g.fillRect (juce::Rectangle<float> (rx, y + (hh - 1.0f) / 2.0f, rw, 1.0f));
    }

    // The title row is at most 24 high; the other 4 pixels separate it from the content.
    return contentBelow (28.0f);
}

// One width per label, in the order of the labels, which is what ties a segment's index to its
// label.
std::vector<float> captionWidths (const juce::Font& font, const juce::StringArray& labels)
{
    std::vector<float> widths;
    widths.reserve ((size_t) labels.size());

    for (const auto& label : labels)
        widths.push_back (font.getStringWidthFloat (label));

    return widths;
}

float measureSegments (const juce::Font& font, const juce::StringArray& labels, const segmentLayout& layout)
{
    return measureSegmentWidths (captionWidths (font, labels), layout.margin);
}

// Rebuilds the rectangles exactly as drawSegments does. Pass the same area, font, labels and
// layout to both, or clicks will miss the segments on screen.
int segmentAt (juce::Rectangle<float> r, const juce::Font& font, const juce::StringArray& labels,
               juce::Point<float> point, const segmentLayout& layout)
{
    return segmentIndexAt (segmentRects (r, captionWidths (font, labels), layout), point);
}

// Paints the recessed track, then each segment with its caption on top. An index that matches no
// segment, such as -1, leaves nothing selected or hovered. relevant only changes the colour of the
// selected segment's bar.
void drawSegments (juce::Graphics& g, juce::Rectangle<float> r, const juce::StringArray& labels, const juce::Font& font,
                   int selected, int hover, juce::Colour accent, const segmentLayout& layout, bool relevant)
{
    g.setColour (juce::Colour (0xFF040507));
    g.fillRoundedRectangle (r, 7.0f);

    {
        // The inner block ends the clip once the shadow is painted, before the segments are drawn.
        const juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (roundedRect (r, 7.0f));
        fillVertical (g, r.withHeight (3.0f), black.withAlpha ((juce::uint8) 0x99), r.getY(), black.withAlpha (0.0f),
                      r.getY() + 3.0f);
    }

    g.setFont (font);
    const auto rects = segmentRects (r, captionWidths (font, labels), layout);

    for (int i = 0; i < (int) rects.size(); ++i)
    {
        const auto& seg = rects[(size_t) i];
        // Hover only sets the starting colour; the selected segment replaces it below, so
        // selection wins when both fall on one segment.
        auto captionColour = juce::Colour (i == hover ? look::textColours::text : look::textColours::dim);

        if (i == selected)
        {
            g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xFF1B1E24), seg.getY(),
                                                               juce::Colour (0xFF15171C), seg.getBottom()));
            g.fillRoundedRectangle (seg, 5.0f);

            {
                const juce::Graphics::ScopedSaveState saved (g);
                // The clip makes the ends of the 2-pixel bar follow the segment's rounded bottom
                // corners.
                g.reduceClipRegion (roundedRect (seg, 5.0f));
                g.setColour (relevant ? accent : juce::Colour (look::textColours::faint));
                g.fillRect (juce::Rectangle<float> (seg.getX(), seg.getBottom() - 2.0f, seg.getWidth(), 2.0f));
            }

            captionColour = juce::Colour (look::textColours::bright);
        }

        g.setColour (captionColour);
        g.drawFittedText (labels[i], seg.toNearestInt(), juce::Justification::centred, 1, 1.0f);
    }
}

void drawStepArrow (juce::Graphics& g, juce::Rectangle<float> r, bool pointsRight, juce::Colour colour)
{
    // Centres a triangle 6 wide and 9 high: in an area 20 x 21 its corner is at (7, 6). It is not
    // scaled, so a smaller area is overrun evenly on both sides.
    const auto x0 = r.getX() + (r.getWidth() - 6.0f) / 2.0f;
    const auto y0 = r.getY() + (r.getHeight() - 9.0f) / 2.0f;
    juce::Path p;

    if (pointsRight)
        p.addTriangle (x0, y0, x0 + 6.0f, y0 + 4.5f, x0, y0 + 9.0f);
    else
        p.addTriangle (x0 + 6.0f, y0, x0, y0 + 4.5f, x0 + 6.0f, y0 + 9.0f);

    g.setColour (colour);
    g.fillPath (p);
}

void drawPresetChevron (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour colour)
{
    // The downward triangle is 7 wide and 4.5 high and ends 8 pixels from the right edge. Starting
    // 2 above the middle, it reaches 2.5 below it.
    const auto ex = r.getRight() - 8.0f;
    const auto ey = r.getCentreY() - 2.0f;
    juce::Path p;
    p.addTriangle (ex - 7.0f, ey, ex, ey, ex - 3.5f, ey + 4.5f);
    g.setColour (colour);
    g.fillPath (p);
}

void drawCentredText (juce::Graphics& g, const juce::Font& font, const juce::String& text, float cx, float baselineY)
{
    juce::GlyphArrangement glyphs;
    // Laid out at x = 0 first, because the width is known only afterwards; the whole run is then
    // moved sideways, which leaves the baseline where the caller put it. In these calls -1 means
    // all the glyphs.
    glyphs.addLineOfText (font, text, 0.0f, baselineY);
    const auto box = glyphs.getBoundingBox (0, -1, true);
    glyphs.moveRangeOfGlyphs (0, -1, cx - box.getCentreX(), 0.0f);
    glyphs.draw (g);
}

// Imitates a blur with four translucent strokes over one another, widest first. The colour's own
// alpha is replaced in every pass.
void drawGlowStroke (juce::Graphics& g, const juce::Path& path, juce::Colour colour, float coreWidth, float spread,
                     float intensity)
{
    struct Pass
    {
        float k, widthFactor;
    };

    // With coreWidth 2 and spread 5 the strokes are 18, 12.4, 7.6 and 2 wide. At intensity 1 their
    // alphas are 0.10, 0.13, 0.17 and 0.27, which add up to about 0.52 where all four overlap, so
    // the glow strengthens towards the path.
    static constexpr Pass passes[] = {{0.045f, 1.6f}, {0.058f, 1.04f}, {0.078f, 0.56f}, {0.12f, 0.0f}};

    for (const auto& pass : passes)
    {
        g.setColour (colour.withAlpha (juce::jmin (1.0f, intensity * pass.k / 0.45f)));
        g.strokePath (path, juce::PathStrokeType (coreWidth + 2.0f * spread * pass.widthFactor,
                                                  juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }
}

// Fits a value and its unit on one centred line by trying, in order: the given font, the value at
// 11 points, the fallback texts, and finally a horizontal squeeze. Each step runs only if the line
// is still too wide.
void drawValueLine (juce::Graphics& g, juce::Rectangle<float> r, const ValueLineTexts& texts,
                    const ValueLineTexts& fallback, const ValueLineFonts& fonts, bool dimmed)
{
    const auto avail = r.getWidth() - 2.0f;

    // A line squeezed into no room would be mirrored or vanish into a point: draw nothing.
    if (texts.value.isEmpty() || !(avail > 0.0f))
        return;

    auto shown = texts;
    auto valueFont = fonts.value;
    const auto& unitFont = fonts.unit;

    // Captures by reference, so each call measures the texts and font as they are at that moment.
    // It must be called again after either changes.
    const auto totalWidth = [&]
    {
        return valueFont.getStringWidthFloat (shown.value) +
               (shown.unit.isEmpty() ? 0.0f : unitFont.getStringWidthFloat (shown.unit) + 2.0f);
    };

    auto total = totalWidth();

    if (total > avail)
    {
        valueFont = valueFont.withPointHeight (11.0f);
        total = totalWidth();
    }

    if (total > avail && fallback.value.isNotEmpty())
    {
        // The fallback is measured with the value font already reduced to 11 points; the larger
        // size is not tried again.
        shown = fallback;
        total = totalWidth();
    }

    // In an area 52 wide at x = 0, avail is 50; a line of 80 is scaled by 0.625 to 50 and starts
    // at 26 - 25 = 1. Only x is scaled, so height and baseline stay put.
    const auto scale = total > avail ? avail / total : 1.0f;
    // Centres the span from ascent to descent: ascent 12 and descent 4 around y = 20 put the
    // baseline at 24, and the text reaches from 12 to 28.
    const auto baseline = r.getCentreY() + (valueFont.getAscent() - valueFont.getDescent()) / 2.0f;
    const auto transform =
        juce::AffineTransform::scale (scale, 1.0f).translated (r.getCentreX() - scale * total / 2.0f, 0.0f);

    juce::GlyphArrangement value;
    value.addLineOfText (valueFont, shown.value, 0.0f, baseline);
    g.setColour (juce::Colour (dimmed ? look::textColours::dim : look::textColours::bright));
    value.draw (g, transform);

    if (shown.unit.isNotEmpty())
    {
        juce::GlyphArrangement unit;
        // Placed in unscaled coordinates, with the same 2-pixel gap totalWidth counted; the shared
        // transform then squeezes value and unit together.
        unit.addLineOfText (unitFont, shown.unit, valueFont.getStringWidthFloat (shown.value) + 2.0f, baseline);
        g.setColour (juce::Colour (look::textColours::dim));
        unit.draw (g, transform);
    }
}

// Each direction answers to its own half of the range and returns 0..1: with down set, -0.4 gives
// 0.4 and 0.4 gives 0. NaN fails both comparisons and gives 0.
float eyeMapAmount (bool down, float value)
{
    if (down)
        return value < 0.0f ? juce::jlimit (0.0f, 1.0f, -value) : 0.0f;

    return value > 0.0f ? juce::jmin (1.0f, value) : 0.0f;
}

float eyeMapAmount (const ModulationSnapshot* snapshot)
{
    // The DESTROY side reads the negative half of eye, the other side the positive half.
    return snapshot != nullptr ? eyeMapAmount (snapshot->destroySide, snapshot->eye) : 0.0f;
}

namespace
{
    // The kHz figure with its decimals, or whole when it lies close enough to a whole number.
    template <typename Real> juce::String kiloFigure (Real khz, int decimals, float wholeWithin)
    {
        const auto whole = std::round (khz);

        // A negative wholeWithin turns the closeness test off. With 2 decimals and 0.005, 2.001
        // reads "2" and 2.01 reads "2.01". Zero decimals must go this way too, since juce::String
        // would otherwise print as many digits as it needs.
        if (decimals <= 0 || (wholeWithin >= 0.0f && std::abs (khz - whole) < (Real) wholeWithin))
            return juce::String ((juce::int64) std::llround (khz));

        return juce::String ((double) khz, decimals);
    }

    template <typename Real> juce::String kiloText (Real khz, const FrequencyStyle& style)
    {
        // The text is read back so that the rounded figure decides, not the raw one: with 2
        // decimals 9.996 prints as "10.00" and is formatted again with decimalsFrom10k, while 9.99
        // stays as it is.
        const auto below10k = kiloFigure (khz, style.decimals, style.wholeWithin);

        // A figure that rounds up to 10 reads as 10 kHz does.
        if (below10k.getDoubleValue() < 10.0)
            return below10k + style.kiloSuffix;

        return kiloFigure (khz, style.decimalsFrom10k, style.wholeWithin) + style.kiloSuffix;
    }
} // namespace

juce::String formatFrequency (float hz, const FrequencyStyle& style)
{
    // Infinity and NaN read as 0; they cannot be rounded to an integer.
    if (!std::isfinite (hz))
        hz = 0.0f;

    if (hz < 1000.0f)
    {
        // The two roundings differ only on exact halves: 2.5 becomes 2 with halvesToEven and 3
        // without. 999.6 rounds to 1000 and goes on to the kHz branch.
        const auto hertz = style.halvesToEven ? (juce::int64) juce::roundToInt (hz) : (juce::int64) std::llround (hz);

        // A value that rounds up to 1000 reads as 1 kHz does.
        if (hertz < 1000)
            return juce::String (hertz) + style.hertzSuffix;
    }

    // The type chosen here carries through the template, so the division and the closeness test
    // run in float or in double; figures right at a rounding edge can come out differently.
    if (style.singlePrecision)
        return kiloText (hz / 1000.0f, style);

    return kiloText ((double) hz / 1000.0, style);
}

juce::String formatHz (float hz)
{
    return formatFrequency (hz, {});
}

juce::String formatHzShort (float hz)
{
    // Only the suffixes differ from formatHz: 440 reads "440", and figures in kHz end in "k".
    return formatFrequency (hz, {.hertzSuffix = "", .kiloSuffix = "k"});
}

} // namespace kolvaray::ui
