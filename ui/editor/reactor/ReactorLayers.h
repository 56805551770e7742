#pragma once

#include "ui/editor/reactor/ReactorCanvas.h"
#include "ui/editor/reactor/ReactorMotion.h"

#include <array>

namespace kolvaray::ui
{

// What the layers that follow the eye's shape depend on, as one value: the shape's inputs (the shown eye,
// the blink and the kick, each rounded to far less than a pixel shows of it; the clock while the eye
// shakes, since the shake moves with it), the face's size and the canvas's device pixels per face pixel.
juce::uint64 shapeKey (const ReactorMotion& motion, float width, float height, juce::Point<float> deviceScale);

// Mixes a value into a key.
juce::uint64 mixKey (juce::uint64 key, juce::uint64 value) noexcept;

// The layers of the face that look the same from frame to frame while the eye keeps its shape, and the glows
// whose shape does while their colours breathe: one set, for one shape key.
struct ShapeLayers
{
    FaceLayer plates;                       // cables, lower and brow plates, and the brow's edge unless it breathes
    FaceLayer socket;                       // the socket plate
    FaceLayer details;                      // bloom, rivets and seams, over the light the eye spills onto the socket
    FaceLayer lidShades;                    // the lids' shadows and the reflections, inside the eye
    BreathingLayer dial;                    // the dial gauge, inside the eye, for its eye value and tint
    CoverageCache socketLight, outlineGlow; // the glows along the eye's edge, in each frame's colours
    CoverageCache eyeArea;                  // the eye's inside, where the picture turns
    SpanMask hidden;                        // what the plates, the socket and the eye's fill cover opaquely
    juce::uint64 hiddenKey = 0;             // the shape the mask is for, once there is one
    bool hiddenBuilt = false;
    juce::uint64 key = 0; // the shape the set holds, once it holds one
    bool holds = false;
    juce::uint64 lastUsed = 0; // the frame that last drew from it
    bool steady = false;       // this frame draws from the set's caches
};

// The face's sets of shape layers: the shape a still eye holds, while the eye shakes one per phase of the
// shake, and one per step of a blink, whose shapes repeat from one blink to the next while the eye stays. A
// frame draws from a set once its shape came back within the last twenty seconds or so, or at once when it
// is expected to; a shape seen for the first time, as while the eye eases, is drawn directly, and the sets
// stay for when a shape returns.
class ShapeLayerBank
{
public:
    // A still eye, the eight phases of the shake, or a blink of up to 27 steps at full ENHANCE and a kick.
    static constexpr int numSets = 32;
    static constexpr int historyFrames = 640;

    // Takes this frame's shape key; the set to draw with (its steady flag says whether its caches serve). A
    // shape expected to return (a step of a blink of a still eye) takes a set at first sight.
    ShapeLayers& follow (juce::uint64 key, bool expectedToReturn = false) noexcept;

    // The set the last frame drew with.
    const ShapeLayers& current() const noexcept { return sets[(size_t) currentSet]; }
    const std::array<ShapeLayers, numSets>& allSets() const noexcept { return sets; }

private:
    std::array<ShapeLayers, numSets> sets;
    std::array<juce::uint64, historyFrames> recentKeys{};
    int numRecent = 0, nextRecent = 0, currentSet = 0;
    juce::uint64 frame = 0;
};

} // namespace kolvaray::ui
