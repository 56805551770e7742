/*
 * Draws the light around the eye: soft ellipses, the glow along the outline, the particles and the
 * pulsing corners of the DESTROY side. What is costly to work out, stroke coverage and the
 * vignette's gradient, is kept in caches passed in by the caller, while the strength that changes
 * from frame to frame is applied as alpha when the cached result is laid down. Functions that take
 * a region hand it on to the blending calls. Strengths come from the motion's clock and the
 * frame's values, so nothing here keeps state of its own.
 */
#include "ui/editor/reactor/ReactorGlow.h"

#include <cmath>

namespace kolvaray::ui
{

void fillSoftEllipse (juce::Graphics& g, juce::Point<float> c, float radius, float squash, juce::Colour inner,
                      juce::Colour outer)
{
    const juce::Graphics::ScopedSaveState state (g);
    // Scaling about the centre squashes the gradient together with the circle, so the fade still
    // ends at the ellipse's edge.
    g.addTransform (juce::AffineTransform::scale (1.0f, squash, c.x, c.y));
    g.setGradientFill (juce::ColourGradient (inner, c, outer, {c.x + radius, c.y}, true));
    g.fillEllipse (c.x - radius, c.y - radius, 2.0f * radius, 2.0f * radius);
}

void drawOutlineGlow (juce::Graphics& g, const juce::Path& outline, juce::Colour tint, float glow)
{
    for (const auto& pass : outlineGlowStrokes)
    {
        g.setColour (tint.withAlpha (juce::jmin (1.0f, glow * pass.alpha))); // a loud glow passes 1: opaque
        g.strokePath (outline, juce::PathStrokeType (pass.width));
    }
}

void fillOutlineGlow (CoverageCache& cache, juce::uint64 key, juce::Image& canvas, const juce::Path& outline,
                      const juce::AffineTransform& toDevice, float physicalScale, juce::Colour tint, float glow,
                      const FrameRegion* region)
{
    // Tint and glow are left out of the tables: they can change without the strokes being
    // rasterised again. The tables must be pushed in the order of outlineGlowStrokes, since the
    // loop below picks them by the same index.
    cache.update (key,
                  [&] (std::vector<juce::EdgeTable>& tables)
                  {
                      for (const auto& pass : outlineGlowStrokes)
                          tables.push_back (
                              strokeCoverage (outline, pass.width, canvas.getBounds(), toDevice, physicalScale));
                  });

    for (size_t i = 0; i < outlineGlowStrokes.size(); ++i)
        cache.fill (canvas, i, tint.withAlpha (juce::jmin (1.0f, glow * outlineGlowStrokes[i].alpha)), region);
}

float particleStrength (const Particle& p, float clock, float eyeAbs) noexcept
{
    const auto f = p.life / p.maxLife;

    // The flicker swings between 0.2 and 1 and fades in step with the remaining life.
    if (p.wobble != 0)
        return (0.6f + 0.4f * std::sin (31.0f * clock + p.x)) * f;

    // Zero at both ends of the life and strongest in its middle, where it is 0.35 at the clean
    // point and 0.7 at a full eye value.
    return std::sin (3.14159f * f) * (0.35f + 0.35f * eyeAbs);
}

namespace
{
    float haloRadius (const Particle& p) noexcept
    {
        return (p.kind == 1 ? 1.6f : 2.5f) * p.size;
    }
} // namespace

// Has to use the same radii as drawParticles(): a smaller area would leave part of a particle out.
juce::Rectangle<int> particleArea (const Particle& p, float deviceScale) noexcept
{
    // The halo is the larger of the two discs.
    return discArea (juce::Point<float> (p.x, p.y) * deviceScale,
                     std::max (haloRadius (p), 0.5f * p.size) * deviceScale);
}

void drawParticles (juce::Image& canvas, float deviceScale, const ReactorMotion& motion, const FaceFrame& f,
                    const FrameRegion* region, juce::Point<int> offset)
{
    const auto ember = f.tint.interpolatedWith (juce::Colour (0xFFFFB347), 0.35f);
    const auto spark = juce::Colour (0xFFFFD98A);

    for (const auto& p : motion.particles)
    {
        if (p.life <= 0.0f)
            continue;

        const auto strength = particleStrength (p, motion.clock, f.eyeAbs);
        const auto isSpark = p.kind == 1;
        const auto colour = p.wobble != 0 ? ember : (isSpark ? spark : f.tint);
        const auto halo = haloRadius (p);

        // The offset is in device pixels, so it is added after the scaling.
        const auto centre = juce::Point<float> (p.x, p.y) * deviceScale + offset.toFloat();
        blendDisc (canvas, centre, halo * deviceScale, colour.withAlpha ((isSpark ? 0.1f : 0.25f) * strength), region);
        blendDisc (canvas, centre, 0.5f * p.size * deviceScale, colour.withAlpha (strength), region);
    }
}

namespace
{
    // The vignette is rendered at the strongest corner alpha and drawn at the share of it that a frame has.
    constexpr float strongestVignette = 0.16f;
} // namespace

float vignetteShare (const FaceFrame& f, float clock) noexcept
{
    if (f.destroy <= 0.05f)
        return 0.0f;

    // The two sines drift against each other, so the pulse does not look regular. Their product
    // stays within -1..1, which keeps the share between 0.5 and 1 times destroy.
    return (0.75f + 0.25f * std::sin (13.0f * clock) * std::sin (7.3f * clock)) * f.destroy;
}

float prepareDestroyVignette (GlowCache& cache, const FaceFrame& f, float clock, float deviceScale)
{
    if (f.destroy <= 0.05f)
        return 0.0f;

    constexpr float strongest = strongestVignette;
    const auto a = vignetteShare (f, clock) * strongest;
    const auto face = juce::Rectangle<float> (f.width, f.height);
    const auto size =
        ((juce::uint64) (juce::uint32) juce::roundToInt (f.width) << 16) ^ (juce::uint64) juce::roundToInt (f.height);

    // The key holds tint and size but not the pulse, which goes into the returned opacity instead.
    // The gradient is clear at the eye's centre and reaches its full alpha at the distance of the
    // top left corner.
    cache.prepare ((juce::uint64) f.tint.getARGB() << 32 | size, face, deviceScale,
                   [&] (juce::Graphics& target)
                   {
                       target.setGradientFill (juce::ColourGradient (f.tint.withAlpha (0.0f), f.cx, f.cy,
                                                                     f.tint.withAlpha (strongest), 0.0f, 0.0f, true));
                       target.fillRect (face);
                   });
    return a / strongest;
}

void drawDestroyVignette (GlowCache& cache, juce::Image& canvas, const FaceFrame& f, float clock, float deviceScale,
                          const FrameRegion* region)
{
    // Must come before the cache's image is read, as it brings that image up to date.
    const auto opacity = prepareDestroyVignette (cache, f, clock, deviceScale);

    if (opacity > 0.0f)
        blendPixels (canvas, cache.image, cache.deviceArea.getPosition(), opacity, region);
}

} // namespace kolvaray::ui
