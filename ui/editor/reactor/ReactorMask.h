#pragma once

#include "ui/editor/reactor/MetalPlate.h"
#include "ui/editor/reactor/ReactorGlow.h"
#include "ui/editor/reactor/ReactorShape.h"

namespace kolvaray::ui
{

// The machined mask that holds the eye. The cables that anchor it to the face's edges, the lower plate,
// the brow plate with its spikes and the brow's lit edge.
void drawMaskPlates (juce::Graphics& g, const FaceFrame& frame, const EyeShape& shape, const MetalStyle& style);

// The parts of the mask plates: the cables and the two plates, and the brow's lit edge over them.
void drawCablesAndPlates (juce::Graphics& g, const FaceFrame& frame, const EyeShape& shape, const MetalStyle& style);
void drawBrowEdge (juce::Graphics& g, const FaceFrame& frame, const EyeShape& shape);

// Whether the brow's edge changes with the breathing glow (it does on the DESTROY side).
bool browEdgeBreathes (const FaceFrame& frame) noexcept;

// The socket around the eye, in the order drawn: its path (the outline is its hole; into the path's
// storage), the plate, the light the eye spills onto it (a kick flashes it), and the cool ENHANCE bloom,
// rivets and seams over that.
void makeSocketPath (juce::Path& socket, const EyeShape& shape, const juce::Path& outline);
void drawSocketPlate (juce::Graphics& g, const FaceFrame& frame, const juce::Path& socket, const MetalStyle& style);
void drawSocketLight (juce::Graphics& g, const FaceFrame& frame, const juce::Path& socket, const juce::Path& outline,
                      float kickFlash);
// The same light onto the frame's canvas from its strokes' coverage, kept in the cache for the socket's shape
// (key); toDevice and physicalScale are those of the canvas's graphics.
void fillSocketLight (CoverageCache& cache, juce::uint64 key, juce::Image& canvas, const FaceFrame& frame,
                      const juce::Path& socket, const juce::Path& outline, const juce::AffineTransform& toDevice,
                      float physicalScale, float kickFlash, const FrameRegion* region = nullptr);
void drawSocketDetails (juce::Graphics& g, const FaceFrame& frame, const EyeShape& shape, const juce::Path& socket,
                        const juce::Path& outline);

} // namespace kolvaray::ui
