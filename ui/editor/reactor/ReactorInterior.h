#pragma once

#include "ui/editor/reactor/ReactorCanvas.h"
#include "ui/editor/reactor/ReactorShape.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

namespace kolvaray::ui
{

// An ARGB copy of the source at size x size in a tint: dark parts take the tint, parts brighter than
// 0.72 burn toward white, so the core glows white-hot with a coloured halo.
juce::Image makeTintedImage (const juce::Image& source, juce::Colour tint, int size);

// Tinted copies of the reactor picture at device resolution, one entry per colour, rendered again when the
// size they are drawn at, rounded up to 64 px, changes. Never pruned: in use it holds the base and the
// ENHANCE tints.
class TintCache
{
public:
    using Loader = std::function<juce::Image()>;

    struct Entry
    {
        juce::uint32 colour;
        juce::Image image;
    };

    // The image rendered for a physical size: ceil(px / 64) x 64, within 64..2048.
    static int sizeFor (float physicalPixels) noexcept;

    // The cached image of this colour at the size for px; the loader is called only to render.
    const juce::Image& get (juce::Colour colour, float physicalPixels, const Loader& loader);

    // Colour in the high 32 bits, size in the low: one value per entry to print.
    static juce::uint64 keyOf (const Entry& entry) noexcept;

    const std::vector<Entry>& entries() const noexcept { return list; }
    int renders() const noexcept { return renderCount; }

private:
    std::vector<Entry> list;
    int renderCount = 0;
};

// The embedded picture as JUCE's image cache holds it (decoded once while in use).
juce::Image loadReactorPicture();

// The reactor picture in the eye's colours: the tint cache for the clean point and the ENHANCE side, two
// fixed 512 x 512 copies for the DESTROY side, made the first time that side is painted.
struct ReactorImages
{
    TintCache tints;
    juce::Image destroyBase, destroyTint;
    TintCache::Loader loader = loadReactorPicture;
    std::vector<juce::PixelARGB> span; // the smoothed picture's row buffer, kept between frames

    // The picture as turned for the last step, where the eye can show it: while the picture turns by less
    // than a step a frame (the clean point, the ENHANCE side), it is drawn at whole steps of its spin that
    // move its rim by half a device pixel, and each frame of a step lays this copy.
    struct Turned
    {
        juce::Image image; // premultiplied ARGB, at area's position on the canvas
        juce::Rectangle<int> area;
        juce::uint64 key = 0;
        float lastSpin = 0.0f;
        int renders = 0;
    } turned;
};

// Where the picture lands when it is drawn straight onto the frame's canvas: the canvas, the coverage of the
// eye's inside (the clip of the graphics drawing around it) and the graphics' transform to device pixels.
struct CanvasTarget
{
    juce::Image& canvas;
    const juce::EdgeTable& eyeArea;
    juce::AffineTransform toDevice;
    // The device pixels eyeArea covers, when known: then a slowly turning picture is kept between frames.
    juce::Rectangle<int> eyeBounds = {};
};

// The turning picture: the base tint with the side's tint over it in proportion to the eye. Onto the canvas
// when there is one, as the graphics would draw it there; else through the graphics.
void drawReactorImage (ReactorImages& images, juce::Graphics& g, const FaceFrame& frame, float eye, float spin,
                       float physicalScale, const CanvasTarget* target = nullptr);

// Layer 5, drawn clipped to the eye outline: what moves from frame to frame (the dark fill, the picture, the
// core and level glows, the dial gauge), then what changes only with the eye's shape (the lids' shadows and,
// toward ENHANCE, reflections). Without the dial the caller draws it last (from a cache).
void drawEyeDepths (ReactorImages& images, juce::Graphics& g, const FaceFrame& frame, const juce::Path& outline,
                    float eye, float spin, float clock, float physicalScale, const CanvasTarget* target = nullptr,
                    bool withDial = true);

void drawLidShades (juce::Graphics& g, const FaceFrame& frame, const EyeShape& shape);

// The dial's angle for an eye value: -135..135 degrees clockwise from straight up, in radians.
float dialAngle (float eye) noexcept;

// Whether tick i (-9..9, 15 degrees apart) of the dial is lit at angle phi.
bool dialTickLit (int i, float phi) noexcept;

void drawDialGauge (juce::Graphics& g, juce::Point<float> centre, float eye, juce::Colour tint, float glow);

// Layer 9: the knurled knob and pointer that ride a ring around the centre at the eye's angle.
void drawPointer (juce::Graphics& g, juce::Point<float> centre, float eye, juce::Colour tint, float glow);

} // namespace kolvaray::ui
