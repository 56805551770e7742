/*
 * Draws the metal around the eye and the light that falls on it. The cables go under the lower and
 * brow plates, and the socket path built from the rims and the eye outline serves as a fill for
 * the socket plate and as a clip for the light and the bloom. The spilled light has two routes,
 * strokes through the graphics or cached coverage filled straight onto the canvas, both fed by the
 * same stroke table and intensity. No state is kept here: the path and the cache belong to the
 * caller.
 */
#include "ui/editor/reactor/ReactorMask.h"

#include <cmath>

namespace kolvaray::ui
{

namespace
{
    struct GlowPass
    {
        float width, alpha;
        juce::uint32 colour;
    };

    // The light the eye spills onto the socket, in its tint: widths and shares of the light's intensity.
    constexpr std::array<GlowStroke, 3> socketLightStrokes{{{9.0f, 0.10f}, {4.0f, 0.22f}, {1.4f, 0.55f}}};

    // The tinted light fades out toward full ENHANCE, where the cool bloom takes its place.
    float bloomOf (const FaceFrame& f) noexcept
    {
        // The ramp's input is 0 at enhance 0.4, 0.5 at 0.7 and 1 at 1.0.
        return smoothstep01 ((f.enhance - 0.4f) / 0.6f);
    }

    float socketLightIntensity (const FaceFrame& f, float kickFlash) noexcept
    {
        // The kick's share stands outside the fade, so a kick still lights the socket at full
        // bloom: kickFlash 1 gives 0.6 there. With no bloom, no kick and glow 1, the light runs
        // from 0.35 at eyeAbs 0 to 1.0 at eyeAbs 1.
        return (0.35f + 0.65f * f.eyeAbs) * f.glow * (1.0f - bloomOf (f)) + 0.6f * kickFlash;
    }

    // Strokes of the eye outline clipped to the socket, so that only their outer halves show on the metal.
    void strokeOnSocket (juce::Graphics& g, const juce::Path& socket, const juce::Path& outline,
                         std::initializer_list<GlowPass> passes, float widthFactor)
    {
        // Restores the clip on return, so the layers drawn later aren't cut to the socket.
        const juce::Graphics::ScopedSaveState clipped (g);
        reduceClipToPath (g, socket);

        for (const auto& pass : passes)
        {
            g.setColour (juce::Colour (pass.colour).withAlpha (pass.alpha));
            // A stroke is centred on the outline and the socket has a hole there, so half its
            // width shows: 9 at factor 1 reaches 4.5 outward, 26 at factor 2 reaches 26.
            g.strokePath (outline, juce::PathStrokeType (pass.width * widthFactor));
        }
    }
} // namespace

void drawMaskPlates (juce::Graphics& g, const FaceFrame& f, const EyeShape& s, const MetalStyle& style)
{
    drawCablesAndPlates (g, f, s, style);
    drawBrowEdge (g, f, s);
}

void drawCablesAndPlates (juce::Graphics& g, const FaceFrame& f, const EyeShape& s, const MetalStyle& style)
{
    const auto& up = s.upperRim;
    const auto& lo = s.lowerRim;

    // Cables come first, so the plates paint over them where they overlap. Indices 0 and 6 are
    // taken as the rims' ends.
    drawCable (g, up[0].x, up[0].y + 10.0f, 0.0f, f.cy - 120.0f);
    drawCable (g, up[6].x, up[6].y + 10.0f, f.width, f.cy - 120.0f);
    drawCable (g, lo[0].x, lo[0].y - 4.0f, 60.0f, f.height);
    drawCable (g, lo[6].x, lo[6].y - 4.0f, f.width - 60.0f, f.height);
    drawCable (g, f.cx - 150.0f, 0.0f, f.cx - 120.0f, up[1].y - 40.0f);
    drawCable (g, f.cx + 150.0f, 0.0f, f.cx + 120.0f, up[5].y - 40.0f);

    juce::Path lower;
    lower.startNewSubPath (lo[0].x - 30.0f, lo[0].y);

    for (const auto& point : lo)
        lower.lineTo (point.x, point.y + 4.0f);

    lower.lineTo (lo[6].x + 30.0f, lo[6].y);
    // plateRight and plateLeft are heights (y); the bottom corners' x lies 0.7 of the half width
    // from the centre, 140 for a half width of 200.
    lower.lineTo (f.cx + 0.7f * s.halfWidth, s.plateRight);
    lower.lineTo (f.cx - 0.7f * s.halfWidth, s.plateLeft);
    lower.closeSubPath();
    drawMetalPlate (g, lower, f.height, 8.0f, 0.0f, style);

    juce::Path brow;
    addThereAndBack (brow, s.brow, s.spikes);
    // The brushing follows the brow's tilt.
    const auto angle = std::atan2 (s.brow[8].y - s.brow[0].y, s.brow[8].x - s.brow[0].x);
    drawMetalPlate (g, brow, f.height, 9.0f, angle, style);
}

bool browEdgeBreathes (const FaceFrame& f) noexcept
{
    // Below this its alpha moves by less than a tenth of a step.
    return f.destroy > 0.001f;
}

void drawBrowEdge (juce::Graphics& g, const FaceFrame& f, const EyeShape& s)
{
    // Alpha is 0.1 at destroy 0, whatever the glow, and 0.35 when destroy and glow are both 1.
    g.setColour (f.tint.withAlpha (0.1f + 0.25f * f.destroy * f.glow));

    for (size_t i = 0; i + 1 < s.brow.size(); ++i)
        g.drawLine ({s.brow[i], s.brow[i + 1]}, 1.4f);
}

// Clears the socket before adding the outline, so the two must be different paths. A point in the
// eye lies within both contours, and an even count leaves it unfilled.
void makeSocketPath (juce::Path& socket, const EyeShape& s, const juce::Path& outline)
{
    socket.clear();
    addThereAndBack (socket, s.upperRim, s.lowerRim);
    socket.addPath (outline);
    socket.setUsingNonZeroWinding (false); // the eye is a hole
}

void drawSocketPlate (juce::Graphics& g, const FaceFrame& f, const juce::Path& socket, const MetalStyle& style)
{
    drawMetalPlate (g, socket, f.height, 8.0f, 0.0f, style);
}

void drawSocketLight (juce::Graphics& g, const FaceFrame& f, const juce::Path& socket, const juce::Path& outline,
                      float kickFlash)
{
    const auto intensity = socketLightIntensity (f, kickFlash);

    if (intensity > 0.01f)
    {
        const auto tint = f.tint.getARGB();
        const auto& p = socketLightStrokes;
        strokeOnSocket (g, socket, outline,
                        {{p[0].width, intensity * p[0].alpha, tint},
                         {p[1].width, intensity * p[1].alpha, tint},
                         {p[2].width, intensity * p[2].alpha, tint}},
                        1.0f);
    }
}

// The key must stand for all that shapes the coverage: socket, outline, transform, scale and
// canvas bounds. Tint and intensity are applied at the fill, so they can change each frame under
// the same key.
void fillSocketLight (CoverageCache& cache, juce::uint64 key, juce::Image& canvas, const FaceFrame& f,
                      const juce::Path& socket, const juce::Path& outline, const juce::AffineTransform& toDevice,
                      float physicalScale, float kickFlash, const FrameRegion* region)
{
    const auto intensity = socketLightIntensity (f, kickFlash);

    // Returns before the cache is touched, so no coverage is built while the light is out.
    if (!(intensity > 0.01f))
        return;

    cache.update (key,
                  [&] (std::vector<juce::EdgeTable>& tables)
                  {
                      // Cut to the socket as the clip to it cuts the strokes.
                      const juce::EdgeTable inside (canvas.getBounds(), socket, toDevice);

                      // One table per stroke, in the order of socketLightStrokes, since the fill
                      // below pairs them by index.
                      for (const auto& pass : socketLightStrokes)
                          tables.push_back (strokeCoverage (outline, pass.width, canvas.getBounds(), toDevice,
                                                            physicalScale, &inside));
                  });

    for (size_t i = 0; i < socketLightStrokes.size(); ++i)
        cache.fill (canvas, i, f.tint.withAlpha (intensity * socketLightStrokes[i].alpha), region);
}

void drawSocketDetails (juce::Graphics& g, const FaceFrame& f, const EyeShape& s, const juce::Path& socket,
                        const juce::Path& outline)
{
    const auto bloom = bloomOf (f);

    // Widest and darkest first, so the narrow, bright strokes stay on top at the eye's edge.
    if (bloom > 0.0f)
        strokeOnSocket (g, socket, outline,
                        {{26.0f, 0.18f * bloom, 0xFF34506F},
                         {15.0f, 0.20f * bloom, 0xFF465D7C},
                         {8.0f, 0.24f * bloom, 0xFF6F8FB0},
                         {3.0f, 0.30f * bloom, 0xFFCFE2F4}},
                        2.0f);

    if (f.width > 700.0f)
    {
        for (size_t i : {(size_t) 1, (size_t) 5})
        {
            drawScrew (g, {s.upperLid[i].x, s.upperLid[i].y - 9.0f}, 3.6f);
            drawScrew (g, {s.lowerLid[i].x, s.lowerLid[i].y + 9.0f}, 3.6f);
        }
    }

    // The cast picks the byte overload of withAlpha; 0xB2 is 178 of 255, about 0.7.
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0xB2));

    for (size_t i : {(size_t) 2, (size_t) 4})
    {
        g.drawLine ({s.upperLid[i], s.upperRim[i]}, 1.4f);
        g.drawLine ({s.lowerLid[i], s.lowerRim[i]}, 1.2f);
    }

    // Reaches its end at enhance 0.4, just where the bloom begins.
    const auto seamLight = smoothstep01 (f.enhance / 0.4f);

    if (seamLight > 0.0f)
    {
        const auto cold = juce::Colour (0xFF8FDCFF);
        const auto core = juce::Colour (0xFFFFF3DC).interpolatedWith (cold, 0.5f);

        for (size_t i : {(size_t) 2, (size_t) 4})
        {
            for (const auto& seam :
                 {juce::Line<float> (s.upperLid[i], s.upperRim[i]), juce::Line<float> (s.lowerLid[i], s.lowerRim[i])})
            {
                // The halo is wider than the dark seam beneath and shows on both sides of it; the
                // core is narrower and leaves the seam's dark edges.
                g.setColour (cold.withAlpha (0.12f * seamLight));
                g.drawLine (seam, 3.0f);
                g.setColour (core.withAlpha (0.5f * seamLight));
                g.drawLine (seam, 1.0f);
            }
        }
    }
}

} // namespace kolvaray::ui
