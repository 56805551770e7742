/*
 * Paints a rotary knob face: drop shadow and track, value arc, link rings, cap, pointer, value
 * text and a count of further links. drawKnob is the entry point; it derives sizes from the face
 * and angles from proportions, then paints back to front, so later steps cover earlier ones.
 * Shadow-and-track and cap go through drawKnobLayer, which keeps them as images in the KnobFonts
 * caches, while what depends on value, colours or links is painted afresh. knobFonts supplies that
 * shared object, and the geometry helpers give painting and other callers the same angles and
 * radii.
 */
#include "ui/toolkit/knob/KnobFace.h"

#include "ui/toolkit/paint/PaintKit.h"

#include <cmath>
#include <tuple>

namespace kolvaray::ui
{

namespace
{
    constexpr float degrees = juce::MathConstants<float>::pi / 180.0f;
    // The sweep has to agree with knobAngle, which maps 0 to -135 degrees and 1 to +135. Zero
    // points straight up and angles grow clockwise, so the 90 degree gap is at the bottom.
    constexpr float trackStart = -135.0f * degrees;
    constexpr float trackEnd = 135.0f * degrees;

    juce::Path arcPath (juce::Point<float> centre, float radius, float from, float to)
    {
        juce::Path p;
        p.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, to, true);
        return p;
    }

    juce::PathStrokeType roundStroke (float width)
    {
        return {width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded};
    }

    // Takes a diameter, not a radius: the shadow disc passes 2 * r.
    juce::Path circleAround (juce::Point<float> centre, float diameter)
    {
        juce::Path p;
        p.addEllipse (centre.x - diameter / 2.0f, centre.y - diameter / 2.0f, diameter, diameter);
        return p;
    }

    void drawValueArc (juce::Graphics& g, juce::Point<float> centre, const KnobGeometry& geo, float originAngle,
                       float valueAngle, const look::Shades& shades, const KnobPaintState& state)
    {
        // An arc under half a degree, about 0.002 of the 270 degree sweep, is left out; otherwise
        // the round caps and glow would show a blob while the value sits at its origin.
        if (std::abs (valueAngle - originAngle) <= 0.5f * degrees)
            return;

        // The value may lie on either side of the origin, so the angles are sorted for drawing and
        // fromEnd remembers the direction for the gradient.
        const auto lo = juce::jmin (originAngle, valueAngle);
        const auto hi = juce::jmax (originAngle, valueAngle);

        if (!state.dimmed)
        {
            const auto spread = (state.highlighted ? 1.6f : 1.0f) * (geo.big ? 3.5f : 2.5f);
            drawGlowStroke (g, arcPath (centre, geo.arcRadius, lo, hi), shades.base, geo.ringWidth + 2.0f, spread,
                            state.highlighted ? 0.55f : 0.45f);
        }

        // A gradient along an arc is built from short strokes of one colour each. At full sweep a
        // segment covers 270 / 18 = 15 degrees.
        constexpr int segments = 18;
        const auto fromEnd = valueAngle < originAngle; // the gradient always runs from the origin to the value

        for (int i = 0; i < segments; ++i)
        {
            const auto from = lo + (hi - lo) * (float) i / (float) segments;
            // Each segment runs 0.6 degrees into the next to hide hairline seams between
            // antialiased butt ends; jmin stops the last one from passing the true end.
            const auto to = juce::jmin (hi, lo + (hi - lo) * (float) (i + 1) / (float) segments + 0.6f * degrees);
            const auto cap = (i == 0 || i == segments - 1) ? juce::PathStrokeType::rounded : juce::PathStrokeType::butt;

            auto colour = juce::Colour (0xFF2E323B);

            if (!state.dimmed)
            {
                auto t = ((float) i + 0.5f) / (float) segments;

                if (fromEnd)
                    t = 1.0f - t;

                // Segment centres give t from about 0.03 to 0.97, and u from about 0.32 to 0.98.
                // The arc therefore starts part way into the dark-to-base mix, passes the base
                // colour at u = 0.5 (t about 0.29) and ends close to light.
                const auto u = juce::jlimit (0.0f, 1.0f, t) * 0.7f + 0.3f;
                colour = u < 0.5f ? mixColour (shades.dark, shades.base, 2.0f * u)
                                  : mixColour (shades.base, shades.light, 2.0f * (u - 0.5f));
            }

            g.setColour (colour);
            g.strokePath (arcPath (centre, geo.arcRadius, from, to),
                          juce::PathStrokeType (geo.ringWidth, juce::PathStrokeType::curved, cap));
        }
    }

    // Draws up to two rings; drawMoreLinksLabel gives the number of the rest.
    void drawLinkRings (juce::Graphics& g, juce::Point<float> centre, const KnobGeometry& geo,
                        const std::vector<LinkRing>& rings, bool dimmed)
    {
        for (size_t i = 0; i < juce::jmin ((size_t) 2, rings.size()); ++i)
        {
            const auto& ring = rings[i];
            // With knobGeometryFor's sizes this comes to side / 2 + 2 for the first ring and side
            // / 2 + 5 for the second: 32 and 35 on a 60 unit face. Both lie outside the face, so
            // the component must leave room around it for the rings, their dots and the glow.
            const auto radius = geo.ringWidth / 2.0f + geo.arcRadius + 3.0f + 3.0f * (float) i;
            const auto ringColour = juce::Colour (ring.colour);
            g.setColour (
                (dimmed ? juce::Colour (look::textColours::faint) : ringColour).withAlpha ((juce::uint8) 0xE6));

            // from and to may come in either order, as a link can lower the value as well as raise
            // it.
            const auto lo = knobAngle (juce::jmin (ring.from, ring.to));
            const auto hi = knobAngle (juce::jmax (ring.from, ring.to));

            // Below 0.01 radians, about 0.6 degrees, a dot of the stroke's width stands in for the
            // arc, so a link with almost no range stays visible.
            if (hi - lo > 0.01f)
                g.strokePath (arcPath (centre, radius, lo, hi), roundStroke (2.0f));
            else
                g.fillPath (circleAround (knobPoint (centre, lo, radius), 2.0f));

            // A negative now means there is no current position to mark. NaN fails this comparison
            // too, so it draws no dot.
            if (ring.now >= 0.0f && !dimmed)
            {
                const auto dot =
                    circleAround (knobPoint (centre, knobAngle (juce::jmin (1.0f, ring.now)), radius), 5.2f);
                juce::DropShadow (ringColour.withAlpha ((juce::uint8) 0xE6), 6, {}).drawForPath (g, dot);
                g.setColour (ringColour);
                g.fillPath (dot);
            }
        }
    }

    void drawMoreLinksLabel (juce::Graphics& g, juce::Point<float> centre, const KnobGeometry& geo, size_t count,
                             bool dimmed, const juce::Font& moreFont)
    {
        if (count <= 2)
            return;

        g.setColour (juce::Colour (dimmed ? look::textColours::dim : look::textColours::text));
        // Five links show two rings and "+3".
        drawCentredText (g, moreFont, "+" + juce::String ((int) count - 2), centre.x,
                         centre.y + geo.side / 2.0f + 1.0f);
    }

    void drawKnobCap (juce::Graphics& g, juce::Point<float> centre, const KnobGeometry& geo, bool highlighted)
    {
        const auto r = geo.innerRadius;

        // Written as a negated comparison so that a NaN radius returns as well; the pointer uses
        // the same form.
        if (!(r > 2.0f))
            return;

        const auto k = 1.0f / (highlighted ? 1.08f : 1.0f);
        // Highlighting divides what is subtracted from 255 by 1.08, which lightens the colour: the
        // red channel goes from 255 - 213 = 42 to 57.
        const auto channel = [k] (float f) { return (juce::uint8) (int) (255.0f - f * k); };
        const auto top = juce::Colour (channel (213.0f), channel (209.0f), channel (200.0f));

        const auto disc = juce::Rectangle<float> (centre.x - r, centre.y - r, 2.0f * r, 2.0f * r);
        // A radial gradient centred 0.44 r above the middle with a radius of 1.56 r. The lowest
        // point of the disc is 1.44 r away, so the end colour is approached there but not reached.
        juce::ColourGradient body (top, centre.x, centre.y - 0.44f * r, juce::Colour (0xFF0A0B0E), centre.x,
                                   centre.y + 1.12f * r, true);
        body.addColour (0.55, juce::Colour (0xFF14161B));
        g.setGradientFill (body);
        g.fillEllipse (disc);

        const auto white = juce::Colour (0xFFFFFFFF);
        g.setGradientFill (juce::ColourGradient::vertical (white.withAlpha (highlighted ? 0.38f : 0.3f), centre.y - r,
                                                           white.withAlpha (0.0f), centre.y));
        g.drawEllipse (disc.reduced (0.5f), 1.0f);
    }

    void drawKnobPointer (juce::Graphics& g, juce::Point<float> centre, const KnobGeometry& geo, float angle,
                          const KnobPaintState& state)
    {
        const auto r = geo.innerRadius;

        if (!(r > 4.0f))
            return;

        // On a big face the pointer is a 5 unit tick near the edge, which leaves the middle to the
        // value text: with r = 19 it runs from 17 to 12. A small face has no text, so the line
        // reaches in to 0.38 r.
        const auto outer = knobPoint (centre, angle, geo.big ? r - 2.0f : r - 1.5f);
        const auto inner = knobPoint (centre, angle, geo.big ? r - 7.0f : 0.38f * r);
        juce::Path line;
        line.startNewSubPath (outer);
        line.lineTo (inner);
        g.setColour (juce::Colour (state.dimmed ? look::textColours::dim : look::textColours::bright));
        g.strokePath (line, roundStroke (geo.big ? 2.2f : 2.0f));
    }

    void drawKnobValueText (KnobFonts& fonts, juce::Graphics& g, juce::Point<float> centre, const KnobGeometry& geo,
                            const KnobTexts& texts, const KnobPaintState& state)
    {
        const auto maxW = 1.7f * geo.innerRadius;
        auto font = fonts.value;
        const auto tw = font.getStringWidthFloat (texts.value);

        // Shrinks the font in proportion to the excess width, but not below 11 points: a 20 point
        // text 40 wide with maxW = 32 becomes 16 points.
        if (tw > maxW && tw > 0.0f)
            font = font.withPointHeight (juce::jmax (11.0f, font.getHeightInPoints() * maxW / tw));

        g.setColour (juce::Colour (state.dimmed ? look::textColours::dim : look::textColours::bright));
        const auto baseline = centre.y + (texts.caption.isNotEmpty() ? 3.0f : 5.5f);

        // Measured again because the 11 point floor can leave the text too wide; the half unit
        // absorbs rounding. Text that still does not fit is squeezed horizontally, down to 0.7 of
        // its width, by drawFittedText.
        if (font.getStringWidthFloat (texts.value) <= maxW + 0.5f)
        {
            drawCentredText (g, font, texts.value, centre.x, baseline);
        }
        else
        {
            g.setFont (font);
            const auto area =
                juce::Rectangle<float> (centre.x - maxW / 2.0f, baseline - font.getAscent(), maxW, font.getHeight());
            g.drawFittedText (texts.value, area.toNearestInt(), juce::Justification::centred, 1, 0.7f);
        }

        if (texts.caption.isNotEmpty())
        {
            g.setColour (juce::Colour (look::textColours::dim));
            drawCentredText (g, fonts.caption, texts.caption.toUpperCase(), centre.x, baseline + 16.0f);
        }
    }

    void drawShadowAndTrack (KnobFonts& fonts, juce::Graphics& g, juce::Point<float> centre, const KnobGeometry& geo)
    {
        if (geo.innerRadius > 4.0f)
        {
            // Halves round up, so that a cached layer, whose image moves by whole pixels, rounds alike.
            const auto shadow = knobShadowImage (fonts, geo);
            // Adding a half and flooring behaves alike on both sides of zero: 2.5 gives 3 and -2.5
            // gives -2, so shifting the centre by whole pixels shifts the result by exactly as
            // many.
            const auto rounded = [] (float v) { return (int) std::floor (v + 0.5f); };
            // Images are drawn with the context's current opacity, which an earlier colour may
            // have lowered.
            g.setOpacity (1.0f);
            g.drawImageAt (shadow, rounded (centre.x - (float) shadow.getWidth() / 2.0f),
                           rounded (centre.y + 0.14f * geo.innerRadius - (float) shadow.getHeight() / 2.0f));
        }

        if (geo.arcRadius > 0.0f)
        {
            g.setColour (juce::Colour (0xFF20232A));
            g.strokePath (arcPath (centre, geo.arcRadius, trackStart, trackEnd), roundStroke (geo.ringWidth));
        }
    }

    // Used both for direct painting and for filling a cached image, so the two routes draw the
    // same thing. Anything added to a layer here must fit within layerHalfSize or the cached image
    // cuts it off.
    void paintLayer (KnobFonts& fonts, juce::Graphics& g, KnobLayer layer, const KnobGeometry& geo,
                     juce::Point<float> centre, bool highlighted)
    {
        switch (layer)
        {
            case KnobLayer::shadowAndTrack:
                drawShadowAndTrack (fonts, g, centre, geo);
                break;
            case KnobLayer::cap:
                drawKnobCap (g, centre, geo, highlighted);
                break;
            case KnobLayer::domeSheen:
                drawDomeSheen (g, centre, geo.innerRadius);
                break;
        }
    }

    // Half the side of a layer's image, whole pixels around the centre's pixel.
    int layerHalfSize (KnobLayer layer, const KnobGeometry& geo)
    {
        if (layer != KnobLayer::shadowAndTrack)
            return juce::jmax (1, (int) std::ceil (geo.innerRadius) + 2);

        // Repeats the blur of knobShadowImage; the two must change together. For a 60 unit face
        // blur is 9, shadowHalf is (38 + 36) / 2 + 2.66 = 39.66, and the result is 40 + 2 = 42.
        // The 2 spare pixels take up the centre's fraction and antialiased edges.
        const auto blur = (float) juce::roundToInt ((geo.big ? 4.0f : 2.5f) * 2.2f);
        const auto shadowHalf = (std::ceil (2.0f * geo.innerRadius) + 4.0f * blur) / 2.0f + 0.14f * geo.innerRadius;
        return juce::jmax (1, (int) std::ceil (juce::jmax (shadowHalf, geo.arcRadius + geo.ringWidth / 2.0f)) + 2);
    }

    // Cached layers hold one pixel per unit, so at another scale they would be resampled and look
    // soft; drawKnobLayer then paints directly.
    bool mapsUnitsToPixels (juce::Graphics& g)
    {
        return g.getInternalContext().getPhysicalPixelScaleFactor() == 1.0f;
    }
} // namespace

KnobFonts& knobFonts()
{
    auto* holder = look::LookHolder::getInstance();

    if (holder == nullptr)
    {
        // Without a LookHolder, callers still get usable fonts and caches, shared for the rest of
        // the process.
        static KnobFonts fallback{juce::Font (15.0f), juce::Font (10.0f), juce::Font (11.0f), {}, {}};
        return fallback;
    }

    // Built on first use and owned by the holder, so the returned reference lasts only as long as
    // the holder keeps this object. No lock guards the creation, so calls must come from one
    // thread.
    if (holder->knobFonts == nullptr)
        holder->knobFonts.reset (new KnobFonts{look::font (house::tokens::knobValue, 0.0f),
                                               look::font (house::tokens::knobCaption, 0.0f),
                                               look::font (house::tokens::readout, 11.0f),
                                               {},
                                               {}});

    return *holder->knobFonts;
}

KnobGeometry knobGeometryFor (float side)
{
    KnobGeometry geo;
    geo.side = side;
    geo.big = side >= 60.0f;
    geo.ringWidth = geo.big ? 5.0f : 3.2f;
    const auto inset = geo.big ? 2.5f : 1.6f;
    geo.arcRadius = side / 2.0f - inset - 1.0f;
    geo.innerRadius = geo.arcRadius - inset - (geo.big ? 5.0f : 3.0f);
    return geo;
}

float knobAngle (float proportion)
{
    // A value that is not finite is shown as 0, so no NaN reaches the path coordinates.
    const auto t = std::isfinite (proportion) ? juce::jlimit (0.0f, 1.0f, proportion) : 0.0f;
    return (t * 270.0f - 135.0f) * degrees;
}

juce::Point<float> knobPoint (juce::Point<float> centre, float angle, float radius)
{
    return {centre.x + std::sin (angle) * radius, centre.y - std::cos (angle) * radius};
}

// Rounds the radius to quarter units, so nearly equal sizes share one shadow, and keeps the big
// flag in the lowest bit because it changes the blur. Radius 19 on a big face gives 2 * 76 + 1 =
// 153.
int knobShadowKey (const KnobGeometry& geometry)
{
    return 2 * juce::roundToInt (4.0f * geometry.innerRadius) + (geometry.big ? 1 : 0);
}

juce::Image knobShadowImage (KnobFonts& fonts, const KnobGeometry& geometry)
{
    const auto key = knobShadowKey (geometry);

    if (auto found = fonts.shadowCache.find (key); found != fonts.shadowCache.end())
        return found->second;

    const auto r = geometry.innerRadius;
    const auto blur = juce::roundToInt ((geometry.big ? 4.0f : 2.5f) * 2.2f);
    // Leaves two blur widths on each side of the disc for the shadow to fade out: 38 + 4 * 9 = 74
    // pixels for a 60 unit face.
    const auto size = (int) std::ceil (2.0f * r) + 4 * blur;

    juce::Image image (juce::Image::ARGB, size, size, true);
    {
        juce::Graphics g (image);
        const auto c = (float) size / 2.0f;
        const auto disc = circleAround ({c, c}, 2.0f * r);
        const auto shadow = juce::Colour (0xFF000000).withAlpha ((juce::uint8) 0x8C);
        juce::DropShadow (shadow, blur, {}).drawForPath (g, disc);
        g.setColour (shadow);
        g.fillPath (disc);
    }

    // juce::Image shares its pixels between copies, so the cached and returned images are the same
    // picture and callers must not draw into it.
    fonts.shadowCache.emplace (key, image);
    return image;
}

// Every field that changes the pixels must be compared here, or two different layers would share
// one image. NaN would break the ordering; drawKnobLayer turns it away before building a key.
bool KnobLayerKey::operator<(const KnobLayerKey& other) const noexcept
{
    return std::tie (layer, big, highlighted, innerRadius, phaseX, phaseY) <
           std::tie (other.layer, other.big, other.highlighted, other.innerRadius, other.phaseX, other.phaseY);
}

bool KnobLayerKey::operator== (const KnobLayerKey& other) const noexcept
{
    return !(*this < other) && !(other < *this);
}

// The highlight counts for the cap alone, so the other layers keep one image for both states. With
// knobGeometryFor's sizes, big and innerRadius also fix the arc radius. The phases are the
// centre's fraction of a pixel, from 0 up to 1 even for negative positions: -0.25 gives 0.75.
KnobLayerKey knobLayerKey (KnobLayer layer, const KnobGeometry& geometry, bool highlighted, juce::Point<float> centre)
{
    return {layer,
            geometry.big,
            layer == KnobLayer::cap && highlighted,
            geometry.innerRadius,
            centre.x - std::floor (centre.x),
            centre.y - std::floor (centre.y)};
}

void drawKnobLayer (KnobFonts& fonts, juce::Graphics& g, KnobLayer layer, const KnobGeometry& geometry,
                    juce::Point<float> centre, bool highlighted)
{
    // Bounds the centre before it is converted to int and the radius before it sets an image size.
    // Anything outside is painted directly.
    const auto placeable = std::abs (centre.x) < 1.0e6f && std::abs (centre.y) < 1.0e6f && // NaN fails too
                           geometry.innerRadius > -1.0e4f && geometry.innerRadius < 1.0e4f;

    if (!placeable || !mapsUnitsToPixels (g))
    {
        paintLayer (fonts, g, layer, geometry, centre, highlighted);
        return;
    }

    // The image holds the centre's pixel at its middle.
    const auto key = knobLayerKey (layer, geometry, highlighted, centre);
    const auto half = layerHalfSize (layer, geometry);
    auto found = fonts.layerCache.find (key);

    if (found == fonts.layerCache.end())
    {
        // A full cache is emptied at once, and layers still in use are rebuilt as they are next
        // painted. This happens before the insertion, so the new entry's iterator stays valid.
        if (fonts.layerCache.size() >= KnobFonts::maxCachedLayers)
            fonts.layerCache.clear();

        juce::Image image (juce::Image::ARGB, 2 * half + 1, 2 * half + 1, true);
        {
            juce::Graphics layerGraphics (image);
            paintLayer (fonts, layerGraphics, layer, geometry, {(float) half + key.phaseX, (float) half + key.phaseY},
                        highlighted);
        }
        found = fonts.layerCache.emplace (key, image).first;
    }

    g.setOpacity (1.0f);
    // Whole-pixel placement avoids resampling, since the fraction is already in the image. For a
    // centre of (50.25, 40.5) and half = 42, the image holds the centre at (42.25, 42.5) and goes
    // to (8, -2).
    g.drawImageAt (found->second, (int) std::floor (centre.x) - half, (int) std::floor (centre.y) - half);
}

void drawKnob (KnobFonts& fonts, juce::Graphics& g, juce::Rectangle<float> face, float proportion,
               const look::Shades& shades, const KnobPaintState& state, const KnobTexts& texts,
               const std::vector<LinkRing>& rings)
{
    // The shorter side sets the size, so the knob stays round and centred in a face that is not
    // square.
    const auto geo = knobGeometryFor (juce::jmin (face.getWidth(), face.getHeight()));
    const auto centre = face.getCentre();
    const auto valueAngle = knobAngle (proportion);
    const auto originAngle = knobAngle (state.origin);

    // Matches the tests inside drawShadowAndTrack, so a face too small for either part does not
    // take up a cache entry with an empty image.
    if (geo.innerRadius > 4.0f || geo.arcRadius > 0.0f)
        drawKnobLayer (fonts, g, KnobLayer::shadowAndTrack, geo, centre, false);

    if (geo.arcRadius > 0.0f)
        drawValueArc (g, centre, geo, originAngle, valueAngle, shades, state);

    if (!rings.empty())
        drawLinkRings (g, centre, geo, rings, state.dimmed);

    if (geo.innerRadius > 2.0f)
        drawKnobLayer (fonts, g, KnobLayer::cap, geo, centre, state.highlighted);
    drawKnobPointer (g, centre, geo, valueAngle, state);

    // Small faces show no text at all, not even the caption, which is drawn along with the value.
    if (geo.big && texts.value.isNotEmpty())
        drawKnobValueText (fonts, g, centre, geo, texts, state);

    drawMoreLinksLabel (g, centre, geo, rings.size(), state.dimmed, fonts.more);
}

} // namespace kolvaray::ui
