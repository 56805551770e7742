#pragma once

#include "ui/editor/reactor/ReactorCanvas.h"
#include "ui/editor/reactor/ReactorMotion.h"
#include "ui/editor/reactor/ReactorShape.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace kolvaray::ui
{

// A radial gradient from `inner` at the centre to `outer` at `radius`, squashed vertically about the centre
// by `squash`: a soft ellipse.
void fillSoftEllipse (juce::Graphics& g, juce::Point<float> centre, float radius, float squash, juce::Colour inner,
                      juce::Colour outer);

// A stroke of a glow: its width and the share of the glow its alpha takes.
struct GlowStroke
{
    float width, alpha;
};

// Four strokes of the eye outline in the tint, wide and faint to narrow and bright.
inline constexpr std::array<GlowStroke, 4> outlineGlowStrokes{
    {{16.0f, 0.05f}, {8.0f, 0.12f}, {3.0f, 0.45f}, {1.2f, 0.9f}}};

void drawOutlineGlow (juce::Graphics& g, const juce::Path& outline, juce::Colour tint, float glow);

// The same glow onto the frame's canvas from the strokes' coverage, kept in the cache for the outline's
// shape (key); toDevice and physicalScale are those of the canvas's graphics.
void fillOutlineGlow (CoverageCache& cache, juce::uint64 key, juce::Image& canvas, const juce::Path& outline,
                      const juce::AffineTransform& toDevice, float physicalScale, juce::Colour tint, float glow,
                      const FrameRegion* region = nullptr);

// The live particles onto the frame's canvas (deviceScale device pixels per face pixel), or onto an image
// that holds the canvas's pixel (0, 0) at offset: embers flicker, sparks and drift particles fade in and out
// over their lives.
void drawParticles (juce::Image& canvas, float deviceScale, const ReactorMotion& motion, const FaceFrame& frame,
                    const FrameRegion* region = nullptr, juce::Point<int> offset = {});

// The device pixels particle p may touch on a canvas of deviceScale device pixels per face pixel.
juce::Rectangle<int> particleArea (const Particle& p, float deviceScale) noexcept;

// How strongly particle p shows now, 0..1.
float particleStrength (const Particle& p, float clock, float eyeAbs) noexcept;

// On the DESTROY side the face's corners pulse in the tint; blended onto the canvas of the frame.
void drawDestroyVignette (GlowCache& cache, juce::Image& canvas, const FaceFrame& frame, float clock, float deviceScale,
                          const FrameRegion* region = nullptr);

// The same, left for the caller to lay: the cache holds the vignette at its strongest, to be laid at the
// returned opacity (0 where the frame has none).
float prepareDestroyVignette (GlowCache& cache, const FaceFrame& frame, float clock, float deviceScale);

// The share of its strongest that the vignette shows at this clock, 0 where it is not drawn.
float vignetteShare (const FaceFrame& frame, float clock) noexcept;

} // namespace kolvaray::ui
