#pragma once

#include "ui/editor/reactor/ReactorGlow.h"
#include "ui/editor/reactor/ReactorShape.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

namespace kolvaray::ui
{

// The panels behind the reactor face's mask, rendered at the device size they are drawn at and kept until
// that size changes: the base panel with four screws and without the top-left one, and the worn ENHANCE
// panel that fades in over it. The tint glow is kept as an image for its colour and size.
struct BackdropCache
{
    std::array<juce::Image, 2> basePlate;
    juce::Image enhanceBackdrop;

    // Device pixels (width in the high 32 bits, height in the low) of the panels drawn last; 0 before.
    juce::uint64 key = 0;
    int renders = 0; // panels rendered so far

    // The panels as the frame shows them, opaque ARGB: the ENHANCE panel over the base one at the
    // frame's opacity, with the fading screw between them.
    juce::Image panels;
    juce::uint32 panelsKey = 0; // 1 + the panel's opacity byte + 256 x the screw's + 65536 x the base variant
    int panelRenders = 0;

    GlowCache tintGlow; // key: its colour in the high 32 bits, 64 x its radius in the low
};

// The strongest the tint glows breathe: at full breath, loud and on a hit.
inline constexpr float maxGlow = 1.7f;

// The device size of a face of this size painted at this physical pixel scale (never below 1), as a cache
// key.
juce::uint64 backdropKey (float width, float height, float physicalScale);

// The backdrop layer onto the frame's canvas (ARGB, of the face's device size at deviceScale, at least 1):
// the base panel, the top-left screw fading out, the ENHANCE panel fading in, and the breathing glow in the
// eye's tint. The glow is laid at a share of its strongest breath in 256ths: tintGlowLevel's for the frame
// unless glowLevel gives another (0..256). What hidden holds is left for the layers that cover it.
void drawBackdrop (BackdropCache& cache, juce::Image& canvas, const FaceFrame& frame, float deviceScale,
                   const FrameRegion* region = nullptr, int glowLevel = -1, const SpanMask* hidden = nullptr);

// The share of its strongest breath at which the frame's tint glow is laid, in 256ths.
int tintGlowLevel (const FaceFrame& frame) noexcept;

// The strongest alpha (0..255) of the tint glow as cached, in each tile of a grid of tile device pixels over a
// canvas of this size, row by row: a change of the glow's level by n 256ths moves no channel of a tile by
// more than n x that alpha / 256 of a colour step.
std::vector<juce::uint8> tintGlowTileAlpha (const BackdropCache& cache, juce::Rectangle<int> canvasBounds, int tile);

// The panels, each a new RGB image of pw x ph drawn in face pixels through scale.
juce::Image renderBasePlate (int variant, int pw, int ph, float scale, float width, float height);
juce::Image renderEnhanceBackdrop (int pw, int ph, float scale, float width, float height, float cy,
                                   const std::array<juce::Point<float>, 4>& boltPoints);

// A hexagon bolt head.
void drawBolt (juce::Graphics& g, juce::Point<float> centre, float r);

// The fixed grain of the ENHANCE panel: -4..4 added to each channel of device pixel (x, y).
int grainOffset (juce::uint32 x, juce::uint32 y) noexcept;

} // namespace kolvaray::ui
