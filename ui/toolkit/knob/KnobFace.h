#pragma once

#include "ui/toolkit/look/Look.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <vector>

// The round face of every rotary control: cached shadow, 270 degree track, value arc with its glow, up to two
// link rings, cap, pointer, an optional inner readout and a "+n" count of further links. Callers decide the
// proportion, colours and state; the painter keeps only its fonts and the shadow cache.
namespace kolvaray::ui
{

// The layers of a face that do not depend on its value, each drawn in one piece.
enum class KnobLayer
{
    shadowAndTrack = 0, // under the value arc
    cap = 1,            // over it, under the pointer
    domeSheen = 2       // the light on the cap, over the pointer (drawn by the knob, not by drawKnob)
};

// What a cached layer image depends on: the layer, the size class, the inner radius, the highlight (the cap's
// only) and where the centre lies within its pixel.
struct KnobLayerKey
{
    KnobLayer layer = KnobLayer::shadowAndTrack;
    bool big = false, highlighted = false;
    float innerRadius = 0.0f, phaseX = 0.0f, phaseY = 0.0f;

    bool operator<(const KnobLayerKey& other) const noexcept;
    bool operator== (const KnobLayerKey& other) const noexcept;
};

// One per process, owned by the look holder; made by the first knobFonts () call.
struct KnobFonts
{
    juce::Font value;   // JetBrains Mono SemiBold 15
    juce::Font caption; // IBM Plex Sans Medium 10
    juce::Font more;    // JetBrains Mono SemiBold 11
    std::map<int, juce::Image> shadowCache;
    std::map<KnobLayerKey, juce::Image> layerCache; // see drawKnobLayer
    static constexpr size_t maxCachedLayers = 512;
};

struct KnobPaintState
{
    bool dimmed = false;      // the parameter does not matter under the current settings
    bool highlighted = false; // the mouse is over the control or dragging it
    float origin = 0.0f;      // proportion where the value arc starts
};

// The readout inside big knobs; empty when the caller shows its text elsewhere.
struct KnobTexts
{
    juce::String value, caption;
};

// One ring outside the track: the range from..to in proportions and the current position (now < 0: no dot).
struct LinkRing
{
    juce::uint32 colour = 0xFFFFFFFF;
    float from = 0.0f, to = 0.0f, now = -1.0f;
};

struct KnobGeometry
{
    float side = 0.0f;
    float ringWidth = 0.0f;
    float arcRadius = 0.0f;
    float innerRadius = 0.0f;
    bool big = false;
};

// The painter's fonts, in the look holder. Without a holder (JUCE not running) a record of default fonts that
// lives until the process ends.
KnobFonts& knobFonts();

// Faces of 60 px or more are big: wider ring and inset.
KnobGeometry knobGeometryFor (float side);

// The angle of a proportion in radians, clockwise from twelve o'clock: clamp (t, 0, 1) x 270 - 135 degrees.
// A non-finite proportion counts as 0.
float knobAngle (float proportion);

// The point at an angle (knobAngle) on a radius around a centre.
juce::Point<float> knobPoint (juce::Point<float> centre, float angle, float radius);

// The shadow cache key: the inner radius to a quarter pixel, doubled, plus the size class.
int knobShadowKey (const KnobGeometry& geometry);

// The blurred shadow under a cap, rendered once per key and then taken from the cache.
juce::Image knobShadowImage (KnobFonts& fonts, const KnobGeometry& geometry);

KnobLayerKey knobLayerKey (KnobLayer layer, const KnobGeometry& geometry, bool highlighted, juce::Point<float> centre);

// Paints a layer around a face centre. Where one unit is one device pixel it comes from the painter's cache:
// rendered once per key into an image at the centre's position within its pixel and blitted at whole pixels,
// so the picture is the one painted directly up to the rounding of compositing. Under a scaling transform it
// paints directly. The cache forgets everything when it holds maxCachedLayers images (a layout being resized
// smoothly), and refills with what is painted next.
void drawKnobLayer (KnobFonts& fonts, juce::Graphics& g, KnobLayer layer, const KnobGeometry& geometry,
                    juce::Point<float> centre, bool highlighted);

void drawKnob (KnobFonts& fonts, juce::Graphics& g, juce::Rectangle<float> face, float proportion,
               const look::Shades& shades, const KnobPaintState& state, const KnobTexts& texts,
               const std::vector<LinkRing>& rings);

} // namespace kolvaray::ui
