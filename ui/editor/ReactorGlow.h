#pragma once

#include "ui/editor/ReactorMotion.h"
#include "ui/editor/ReactorShape.h"

#include <juce_graphics/juce_graphics.h>

namespace kolvaray::ui
{

// A smooth translucent fill rendered once into an image at device resolution and drawn at an opacity each
// frame: a JUCE radial gradient costs several image blits per pixel. Rendered again when what it shows (its
// key) or the device scale changes.
struct GlowCache
{
    juce::Image image;
    juce::uint64 key = 0; // what it was rendered from; 0 before
    float scale = 0.0f;   // the device scale it was rendered at
    juce::Rectangle<int> deviceArea;
    int renders = 0;

    // Renders paint (g in face pixels, clipped to area) when needed, then draws it at opacity 0..1.
    template <class Paint>
    void draw (juce::Graphics& g, juce::uint64 newKey, juce::Rectangle<float> area, float physicalScale, float opacity,
               Paint&& paint)
    {
        const auto s = std::max (physicalScale, 0.25f);

        if (newKey != key || s != scale || !image.isValid())
        {
            deviceArea = (area * s).getSmallestIntegerContainer();
            image = juce::Image (juce::Image::ARGB, std::max (deviceArea.getWidth(), 1),
                                 std::max (deviceArea.getHeight(), 1), true);
            juce::Graphics target (image);
            target.addTransform (
                juce::AffineTransform::scale (s).translated ((float) -deviceArea.getX(), (float) -deviceArea.getY()));
            paint (target);
            key = newKey;
            scale = s;
            ++renders;
        }

        blit (g, opacity);
    }

private:
    void blit (juce::Graphics& g, float opacity) const;
};

// A radial gradient from `inner` at the centre to `outer` at `radius`, squashed vertically about the centre
// by `squash`: a soft ellipse.
void fillSoftEllipse (juce::Graphics& g, juce::Point<float> centre, float radius, float squash, juce::Colour inner,
                      juce::Colour outer);

// Four strokes of the eye outline in the tint, wide and faint to narrow and bright.
void drawOutlineGlow (juce::Graphics& g, const juce::Path& outline, juce::Colour tint, float glow);

// The live particles: embers flicker, sparks and drift particles fade in and out over their lives.
void drawParticles (juce::Graphics& g, const ReactorMotion& motion, const FaceFrame& frame);

// How strongly particle p shows now, 0..1.
float particleStrength (const Particle& p, float clock, float eyeAbs) noexcept;

// On the DESTROY side the face's corners pulse in the tint.
void drawDestroyVignette (GlowCache& cache, juce::Graphics& g, const FaceFrame& frame, float clock,
                          float physicalScale);

} // namespace kolvaray::ui
