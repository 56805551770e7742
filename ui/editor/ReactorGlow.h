#pragma once

#include "ui/editor/ReactorCanvas.h"
#include "ui/editor/ReactorMotion.h"
#include "ui/editor/ReactorShape.h"

#include <juce_graphics/juce_graphics.h>

namespace kolvaray::ui
{

// A radial gradient from `inner` at the centre to `outer` at `radius`, squashed vertically about the centre
// by `squash`: a soft ellipse.
void fillSoftEllipse (juce::Graphics& g, juce::Point<float> centre, float radius, float squash, juce::Colour inner,
                      juce::Colour outer);

// Four strokes of the eye outline in the tint, wide and faint to narrow and bright.
void drawOutlineGlow (juce::Graphics& g, const juce::Path& outline, juce::Colour tint, float glow);

// The live particles onto the frame's canvas (deviceScale device pixels per face pixel): embers flicker,
// sparks and drift particles fade in and out over their lives.
void drawParticles (juce::Image& canvas, float deviceScale, const ReactorMotion& motion, const FaceFrame& frame);

// How strongly particle p shows now, 0..1.
float particleStrength (const Particle& p, float clock, float eyeAbs) noexcept;

// On the DESTROY side the face's corners pulse in the tint; blended onto the canvas of the frame.
void drawDestroyVignette (GlowCache& cache, juce::Image& canvas, const FaceFrame& frame, float clock,
                          float deviceScale);

} // namespace kolvaray::ui
