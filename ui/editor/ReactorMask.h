#pragma once

#include "ui/editor/MetalPlate.h"
#include "ui/editor/ReactorShape.h"

namespace kolvaray::ui
{

// The machined mask that holds the eye. The cables that anchor it to the face's edges, the lower plate,
// the brow plate with its spikes and the brow's lit edge.
void drawMaskPlates (juce::Graphics& g, const FaceFrame& frame, const EyeShape& shape, const MetalStyle& style);

// The socket plate around the eye (the outline is its hole), the light the eye spills onto it (a kick
// flashes it), the cool ENHANCE bloom, rivets and seams. Uses the path's storage for the socket.
void drawSocket (juce::Graphics& g, const FaceFrame& frame, const EyeShape& shape, const juce::Path& outline,
                 const MetalStyle& style, float kickFlash, juce::Path& socket);

} // namespace kolvaray::ui
