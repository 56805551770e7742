/*
 * Draws the reactor face's background into the canvas: a base plate, an ENHANCE backdrop that
 * fades in over it with openness, and a tinted glow. The costly pictures are rendered at device
 * resolution and kept in the caller's BackdropCache under keys, so a frame with nothing changed
 * goes straight to the final copy and blend. A new pixel size drops the panels, a new openness
 * recomposes them from the stored pictures, and the glow's strength changes without a new
 * rendering. Scratches use a fixed seed and the grain depends on pixel position, so a repeated
 * rendering looks the same.
 */
#include "ui/editor/reactor/ReactorBackdrop.h"

#include "ui/editor/reactor/MetalPlate.h"

#include <cmath>

namespace kolvaray::ui
{

namespace
{
    constexpr float screwRadius = 5.5f;
    const auto scratchColour = juce::Colour (0xFFB4C4DC);

    // Upper left, upper right, lower left, lower right. The order matters: index 0 is the screw
    // that renderBasePlate leaves out for variant 1, and drawFadingScrew repeats its position as
    // 120, 90.
    std::array<juce::Point<float>, 4> screwPoints (float width, float height)
    {
        return {{{120.0f, 90.0f}, {width - 120.0f, 90.0f}, {150.0f, height - 70.0f}, {width - 150.0f, height - 70.0f}}};
    }

    juce::Rectangle<float> circle (juce::Point<float> c, float r)
    {
        return {c.x - r, c.y - r, 2.0f * r, 2.0f * r};
    }

    // Cleared: JUCE's fills read the pixels under them even where they paint opaquely.
    juce::Image newPanel (int pw, int ph)
    {
        return juce::Image (juce::Image::RGB, std::max (pw, 1), std::max (ph, 1), true);
    }

    void addGrain (juce::Image& image)
    {
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);

        for (int y = 0; y < pixels.height; ++y)
        {
            for (int x = 0; x < pixels.width; ++x)
            {
                auto* p = reinterpret_cast<juce::PixelRGB*> (pixels.getPixelPointer (x, y));
                // One offset for all three channels changes the brightness and hardly the hue;
                // near black or white the limit below stops it from wrapping, as 2 - 4 gives 0.
                const auto n = grainOffset ((juce::uint32) x, (juce::uint32) y);
                const auto add = [n] (juce::uint8 c) { return (juce::uint8) juce::jlimit (0, 255, (int) c + n); };
                p->setARGB (0xFF, add (p->getRed()), add (p->getGreen()), add (p->getBlue()));
            }
        }
    }
} // namespace

juce::uint64 backdropKey (float width, float height, float physicalScale)
{
    // A scale of 1.5 on a face of 1000 by 600 gives 1500 in the upper half of the key and 900 in
    // the lower. Neither half is ever 0.
    const auto scale = std::max (physicalScale, 1.0f);
    const auto pw = (juce::uint32) std::max (juce::roundToInt (width * scale), 1);
    const auto ph = (juce::uint32) std::max (juce::roundToInt (height * scale), 1);
    return ((juce::uint64) pw << 32) | ph;
}

int grainOffset (juce::uint32 x, juce::uint32 y) noexcept
{
    auto h = x * 0x165667B1u + y * 0x27D4EB2Fu;
    h = (h ^ (h >> 13)) * 0x4BF19F61u;
    h = h ^ (h >> 16);
    // The low byte becomes -128 to 127, and the division leaves -4 to 4, with 0 the most frequent
    // because everything from -25 to 25 lands there.
    const auto n = (int) (h & 255u) - 128;
    return n / 26; // truncated toward zero
}

void drawBolt (juce::Graphics& g, juce::Point<float> c, float r)
{
    drawRoundHead (g, c, r, juce::Colour (0xFF42536B), juce::Colour (0xFF1B212B));

    juce::Path hexagon;

    for (int k = 0; k < 6; ++k)
    {
        // Angles run clockwise from the top, so corners at 30 and 330 degrees give the hexagon a
        // level upper edge.
        const auto a = juce::degreesToRadians (30.0f + 60.0f * (float) k);
        const juce::Point<float> corner (c.x + 0.52f * r * std::sin (a), c.y - 0.52f * r * std::cos (a));

        if (k == 0)
            hexagon.startNewSubPath (corner);
        else
            hexagon.lineTo (corner);
    }

    hexagon.closeSubPath();
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0xD9));
    g.fillPath (hexagon);
    g.setColour (scratchColour.withAlpha ((juce::uint8) 0x40));
    g.strokePath (hexagon, juce::PathStrokeType (0.8f), juce::AffineTransform::translation (0.0f, 0.7f));
}

juce::Image renderBasePlate (int variant, int pw, int ph, float scale, float width, float height)
{
    auto image = newPanel (pw, ph);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));

    g.setGradientFill (
        juce::ColourGradient (juce::Colour (0xFF15171D), 0.0f, 0.0f, juce::Colour (0xFF07080A), 0.0f, height, false));
    g.fillRect (0.0f, 0.0f, width, height);

    const auto screws = screwPoints (width, height);

    // Variant 1 starts at the second screw, since drawFadingScrew draws the first at its own
    // opacity.
    for (size_t i = variant == 0 ? 0 : 1; i < screws.size(); ++i)
        drawScrew (g, screws[i], screwRadius);

    return image;
}

juce::Image renderEnhanceBackdrop (int pw, int ph, float scale, float width, float height, float cy,
                                   const std::array<juce::Point<float>, 4>& boltPoints)
{
    auto image = newPanel (pw, ph);

    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        const juce::Point<float> centre (width / 2.0f, cy);

        juce::ColourGradient panel (juce::Colour (0xFF10141B), 0.0f, 0.0f, juce::Colour (0xFF050608), 0.0f, height,
                                    false);
        panel.addColour (0.55, juce::Colour (0xFF0B0E13));
        g.setGradientFill (panel);
        g.fillRect (0.0f, 0.0f, width, height);

        // For a face of 800 by 500 the reach is 500; the darkening runs from nothing at the centre
        // to an alpha of 0x38 there.
        const auto reach = std::hypot (width / 2.0f, 0.6f * height);
        g.setGradientFill (juce::ColourGradient (juce::Colours::transparentBlack, centre,
                                                 juce::Colours::black.withAlpha ((juce::uint8) 0x38),
                                                 {centre.x + reach, centre.y}, true));
        g.fillRect (0.0f, 0.0f, width, height);

        // The shadow under the eye.
        const auto shade = juce::Colours::black.withAlpha ((juce::uint8) 0x59);
        fillSoftEllipse (g, centre, 400.0f, 220.0f / 400.0f, shade, shade.withAlpha ((juce::uint8) 0));

        g.setColour (scratchColour.withAlpha ((juce::uint8) 6));

        for (int i = 0; i < 9; ++i)
            g.drawEllipse (circle (centre, 140.0f + 20.0f * (float) i), 0.8f);

        // Side glows, upper left and lower right.
        for (const auto side : {-1.0f, 1.0f})
            fillSoftEllipse (g, {width / 2.0f + 312.0f * side, cy + 110.0f * side}, 150.0f, 0.7333333f,
                             juce::Colour (0x1242536B), juce::Colour (0x0042536B));

        // The draws are separate statements: their order fixes the scratches.
        juce::Random random (9137);

        // Fine scratches of 6 to 40 units. The bend of 1.2 rad is about 69 degrees, and the spread
        // is up to 0.45 rad to either side.
        for (int i = 0; i < 140; ++i)
        {
            const auto x = random.nextFloat() * width;
            const auto y = random.nextFloat() * height;
            const auto len = 6.0f + 34.0f * random.nextFloat();
            const auto bend = random.nextBool() ? 0.0f : 1.2f; // near the horizontal or near 70 degrees
            const auto angle = (random.nextFloat() - 0.5f) * 0.9f + bend;
            const auto alpha = 0.03f + 0.04f * random.nextFloat();
            g.setColour (scratchColour.withAlpha (alpha));
            g.drawLine (x, y, x + len * std::cos (angle), y + len * std::sin (angle), 0.7f);
        }

        // Deeper scratches, 60 to 180 long, each a dark line with a light one 0.8 above it. They
        // go on from the same random sequence, so another count in the loop above would move them.
        for (int i = 0; i < 6; ++i)
        {
            const auto x = random.nextFloat() * width;
            const auto y = random.nextFloat() * height;
            const auto len = 60.0f + 120.0f * random.nextFloat();
            const auto angle = (random.nextFloat() - 0.5f) * 0.5f;
            const auto dx = len * std::cos (angle), dy = len * std::sin (angle);
            g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x73));
            g.drawLine (x, y + 0.8f, x + dx, y + dy + 0.8f, 1.1f);
            g.setColour (scratchColour.withAlpha ((juce::uint8) 0x1A));
            g.drawLine (x, y, x + dx, y + dy, 0.7f);
        }

        for (const auto& bolt : boltPoints)
            drawBolt (g, bolt, screwRadius);
    }

    // The scope above has ended the Graphics, so its drawing is in the image before the pixels are
    // changed; the grain then covers the bolts too.
    addGrain (image);
    return image;
}

namespace
{
    int opacityByte (float opacity)
    {
        return juce::jlimit (0, 255, juce::roundToInt (opacity * 255.0f));
    }

    void drawFadingScrew (juce::Graphics& g, float fadeOut)
    {
        const juce::Point<float> screw (120.0f, 90.0f);
        const juce::Graphics::ScopedSaveState state (g);

        // A layer over the screw only: its shadow and head fade together.
        if (fadeOut < 1.0f)
        {
            // 16.5 units around the centre, ample for the shadow, which reaches 7.5 below it.
            g.reduceClipRegion (circle (screw, 3.0f * screwRadius).getSmallestIntegerContainer());
            g.beginTransparencyLayer (fadeOut);
        }

        drawScrew (g, screw, screwRadius);

        if (fadeOut < 1.0f)
            g.endTransparencyLayer();
    }
} // namespace

namespace
{
    float tintGlowPeak (const FaceFrame& f) noexcept
    {
        // From 0.2 of maxGlow at bright 0 down to 0.07 of it at bright 1.
        return (0.2f - 0.13f * f.bright) * maxGlow;
    }
} // namespace

int tintGlowLevel (const FaceFrame& f) noexcept
{
    // 256 stands for maxGlow, the strength the stored glow is rendered at; half of it gives 128.
    return juce::jlimit (0, 256, juce::roundToInt (f.glow / maxGlow * 256.0f));
}

// For each tile of the canvas, row by row, finds the highest alpha the stored glow has in it,
// before a frame's level is applied; 0 means the glow does not touch the tile.
std::vector<juce::uint8> tintGlowTileAlpha (const BackdropCache& cache, juce::Rectangle<int> canvasBounds, int tile)
{
    tile = std::max (tile, 1);
    // Rounded up so a partial tile counts: 100 pixels in tiles of 32 need 4 columns.
    const auto columns = (canvasBounds.getWidth() + tile - 1) / tile;
    const auto rows = (canvasBounds.getHeight() + tile - 1) / tile;
    std::vector<juce::uint8> alpha ((size_t) (columns * rows), 0);
    const auto& glow = cache.tintGlow;

    if (!glow.image.isValid())
        return alpha;

    const juce::Image::BitmapData pixels (glow.image, juce::Image::BitmapData::readOnly);

    for (int y = 0; y < pixels.height; ++y)
    {
        const auto cy = y + glow.deviceArea.getY();

        // Parts of the glow beyond the canvas would index outside the vector.
        if (cy < 0 || cy >= canvasBounds.getHeight())
            continue;

        for (int x = 0; x < pixels.width; ++x)
        {
            const auto cx = x + glow.deviceArea.getX();

            if (cx < 0 || cx >= canvasBounds.getWidth())
                continue;

            auto& a = alpha[(size_t) ((cy / tile) * columns + cx / tile)];
            a = std::max (a, pixels.getPixelPointer (x, y)[juce::PixelARGB::indexA]);
        }
    }

    return alpha;
}

// Prepares whatever pictures the frame lacks, in order of dependence: base and backdrop, the
// panels composed from them, then the glow; the canvas is written in one step at the end. A
// negative glowLevel takes the level from the frame, and a given one is held to 256.
void drawBackdrop (BackdropCache& cache, juce::Image& canvas, const FaceFrame& f, float deviceScale,
                   const FrameRegion* region, int glowLevel, const SpanMask* hidden)
{
    const auto key = backdropKey (f.width, f.height, deviceScale);

    if (key != cache.key)
    {
        cache.basePlate = {};
        cache.enhanceBackdrop = {};
        cache.panels = {};
        cache.key = key;
    }

    const auto pw = (int) (key >> 32), ph = (int) (key & 0xFFFFFFFFu);
    const auto scale = std::max (deviceScale, 1.0f);
    const auto variant = f.openness > 0.0f ? 1 : 0;
    auto& base = cache.basePlate[(size_t) variant];

    if (!base.isValid())
    {
        base = renderBasePlate (variant, pw, ph, scale, f.width, f.height);
        ++cache.renders;
    }

    if (f.openness > 0.0f && !cache.enhanceBackdrop.isValid())
    {
        auto bolts = screwPoints (f.width, f.height);
        // The first bolt sits beside the first screw, not on it; that screw fades out separately
        // at 120, 90.
        bolts[0] = {150.0f, 90.0f};
        cache.enhanceBackdrop = renderEnhanceBackdrop (pw, ph, scale, f.width, f.height, f.cy, bolts);
        ++cache.renders;
    }

    // JUCE draws at 8-bit opacities: the panels composed for one pair of them are what the frame shows.
    const auto fadeOut = 1.0f - smoothstep01 (f.openness / 0.35f);
    const auto screwByte = f.openness > 0.0f && fadeOut > 0.0f ? opacityByte (fadeOut) : 0;
    const auto panelByte = f.openness > 0.0f ? opacityByte (std::min (f.openness, 1.0f)) : 0;
    // Each byte has its own place, so no two combinations share a number, and the leading 1 keeps
    // the key from being 0: closed is 1, and panelByte 255 with screwByte 0 in variant 1 is 65792.
    const auto panelsKey = (juce::uint32) (1 + panelByte + 256 * screwByte + 65536 * variant);

    if (panelsKey != cache.panelsKey || !cache.panels.isValid())
    {
        cache.panels = juce::Image (juce::Image::ARGB, pw, ph, true);
        juce::Graphics g (cache.panels);
        g.drawImageAt (base, 0, 0); // the panels are at device resolution already

        // The screw goes between the base and the backdrop, so the backdrop covers it as it opens.
        // The transform is for the screw alone and has to end before the next image, which is
        // already in device pixels.
        if (screwByte > 0)
        {
            const juce::Graphics::ScopedSaveState faceUnits (g);
            g.addTransform (juce::AffineTransform::scale ((float) pw / f.width, (float) ph / f.height));
            drawFadingScrew (g, (float) screwByte / 255.0f);
        }

        if (panelByte > 0)
        {
            g.setOpacity ((float) panelByte / 255.0f);
            g.drawImageAt (cache.enhanceBackdrop, 0, 0);
        }

        cache.panelsKey = panelsKey;
        ++cache.panelRenders;
    }

    // The glow in the tint: one shape (a circular gradient cut by an ellipse of 47 by 30) that shrinks and
    // warms toward ENHANCE; rendered at the strongest breath and drawn at this frame's share of it.
    const auto rx = 470.0f - 170.0f * f.bright;
    // rx runs from 470 at bright 0 to 300 at bright 1, and ry from 300 to about 191.
    const auto ry = rx * 30.0f / 47.0f;
    const auto c = f.tint.interpolatedWith (juce::Colour (0xFFFFF3DC), 0.5f * f.bright);
    const auto peak = tintGlowPeak (f);
    const auto area =
        juce::Rectangle<float> (f.cx - rx, f.cy - ry, 2.0f * rx, 2.0f * ry).getIntersection ({f.width, f.height});
    // The peak alpha has no place of its own in the key: it depends on bright, and so does rx,
    // which is held in steps of 1/64, so that 300 becomes 19200.
    const auto glowKey = (juce::uint64) c.getARGB() << 32 | (juce::uint32) juce::roundToInt (rx * 64.0f);

    const auto level = glowLevel >= 0 ? std::min (glowLevel, 256) : tintGlowLevel (f);
    auto& glow = cache.tintGlow;
    glow.prepare (glowKey, area, scale,
                  [&] (juce::Graphics& g)
                  {
                      // Fades to the same colour at zero alpha, so the rim does not darken.
                      g.setGradientFill (juce::ColourGradient (c.withAlpha (peak), {f.cx, f.cy}, c.withAlpha (0.0f),
                                                               {f.cx + rx, f.cy}, true));
                      g.fillEllipse (f.cx - rx, f.cy - ry, 2.0f * rx, 2.0f * ry);
                  });

    copyAndBlendPixels (canvas, cache.panels, glow.image, glow.deviceArea.getPosition(), (float) level / 256.0f, region,
                        hidden);
}

} // namespace kolvaray::ui
