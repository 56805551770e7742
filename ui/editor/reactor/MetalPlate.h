#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>

namespace kolvaray::metal
{

// The brushed-metal texture every plate of every reactor face in the process shares: a translucent
// 256 x 128 tile of light and dark streaks that repeats without a seam sideways, made once from a fixed
// seed and deleted by JUCE's shutdown.
class BrushTileHolder : private juce::DeletedAtShutdown
{
public:
    static constexpr int tileWidth = 256;
    static constexpr int tileHeight = 128;

    ~BrushTileHolder() override;

    // The holder, made on the first call. Null while JUCE's GUI is not running (nothing would delete a
    // holder made then).
    static BrushTileHolder* getInstance();

    // The holder if it exists; never makes one.
    static BrushTileHolder* getInstanceWithoutCreating() noexcept;

    // The streaks of seed 4242: rows of a drift-free random walk, grey 0.5 fully transparent.
    static juce::Image generateTile();

    juce::Image tile;

private:
    BrushTileHolder();

    JUCE_DECLARE_NON_COPYABLE (BrushTileHolder)
};

} // namespace kolvaray::metal

namespace kolvaray::ui
{

// The colours of a metal plate: a banded gradient fixed to the face, from the top (stop 0) to the bottom
// (stop 6), with the brushed texture's opacity and the strength of the engraved highlight.
struct MetalStyle
{
    struct Stop
    {
        float position;
        juce::uint32 colour;
    };

    std::array<Stop, 7> stops;
    float tileOpacity;
    float highlight;
};

// The base style, moved toward the ENHANCE colours by openness 0..1.
MetalStyle metalStyleFor (float openness);

// A plate: a stepped drop shadow (none when shadowDepth is 0), the banded body over the face's height, the
// brushed texture turned by tileAngle, engraved inner edges and a dark outline.
void drawMetalPlate (juce::Graphics& g, const juce::Path& path, float height, float shadowDepth, float tileAngle,
                     const MetalStyle& style);

// Clips to a path's inside. JUCE builds a path clip over the whole current clip, and every fill under it
// over that area too: narrowing to the path's bounds first makes the fills under the clip many times cheaper.
void reduceClipToPath (juce::Graphics& g, const juce::Path& path);

// A round head with a drop shadow and a light from the top left, shading from `light` to `dark`: the head of
// a screw or of a bolt.
void drawRoundHead (juce::Graphics& g, juce::Point<float> centre, float r, juce::Colour light, juce::Colour dark);

// A slotted screw head.
void drawScrew (juce::Graphics& g, juce::Point<float> centre, float r);

// A dark wire with a faint highlight below it.
void drawCable (juce::Graphics& g, float x1, float y1, float x2, float y2);

} // namespace kolvaray::ui
