#pragma once

#include "ui/editor/ReactorCanvas.h"
#include "ui/editor/ReactorMotion.h"

namespace kolvaray::ui
{

// What the layers that follow the eye's shape depend on, as one value: the shape's inputs (the shown eye,
// the blink and the kick, each rounded to far less than a pixel shows of it; the clock while the eye
// shakes, since the shake moves with it), the face's size and the canvas's device pixels per face pixel.
juce::uint64 shapeKey (const ReactorMotion& motion, float width, float height, juce::Point<float> deviceScale);

// Mixes a value into a key.
juce::uint64 mixKey (juce::uint64 key, juce::uint64 value) noexcept;

// The layers of the face that look the same from frame to frame while the eye keeps its shape, and the glows
// whose shape does while their colours breathe. A frame draws them from these caches when its shape key is
// the one of the frame before; while the eye eases, blinks or shakes they are drawn directly, and the caches
// stay for when the shape comes back.
struct ShapeLayers
{
    FaceLayer plates;                       // cables, lower and brow plates, and the brow's edge unless it breathes
    FaceLayer socket;                       // the socket plate
    FaceLayer details;                      // bloom, rivets and seams, over the light the eye spills onto the socket
    FaceLayer lidShades;                    // the lids' shadows and the reflections, inside the eye
    CoverageCache socketLight, outlineGlow; // the glows along the eye's edge, in each frame's colours
    CoverageCache eyeArea;                  // the eye's inside, where the picture turns
    juce::uint64 lastKey = 0;
    bool steady = false;

    // Takes this frame's shape key; true when it is the one of the frame before.
    bool follow (juce::uint64 key) noexcept
    {
        steady = key == lastKey;
        lastKey = key;
        return steady;
    }
};

} // namespace kolvaray::ui
