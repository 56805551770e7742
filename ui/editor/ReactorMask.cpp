/*
 * Draws the metal around the eye from the points of an EyeShape, back to front: cables, lower
 * plate and brow, then the socket ring with its light, screws and seams. drawSocket first builds
 * the socket path with the eye as a hole; the plate and the clip that keeps the glow off the eye
 * both use it, and it stays filled for the caller.
 */
#include "ui/editor/ReactorMask.h"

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

    // Strokes of the eye outline clipped to the socket, so that only their outer halves show on the metal.
    void strokeOnSocket (juce::Graphics& g, const juce::Path& socket, const juce::Path& outline,
                         std::initializer_list<GlowPass> passes, float widthFactor)
    {
        const juce::Graphics::ScopedSaveState clipped (g);
        // Half of each stroke falls inside the outline and is cut away: the 9 px pass at factor 1
        // shows 4.5 px, while the bloom's 26 px pass at factor 2 is stroked 52 px wide and shows
        // 26.
        reduceClipToPath (g, socket);

        for (const auto& pass : passes)
        {
            g.setColour (juce::Colour (pass.colour).withAlpha (pass.alpha));
            g.strokePath (outline, juce::PathStrokeType (pass.width * widthFactor));
        }
    }
} // namespace

void drawMaskPlates (juce::Graphics& g, const FaceFrame& f, const EyeShape& s, const MetalStyle& style)
{
    const auto& up = s.upperRim;
    const auto& lo = s.lowerRim;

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
    // The bottom edge reaches 0.7 of the half width to each side of the centre: with cx 400 and
    // halfWidth 200 it runs from 540 back to 260. plateRight and plateLeft are y positions, so it
    // can tilt.
    lower.lineTo (f.cx + 0.7f * s.halfWidth, s.plateRight);
    lower.lineTo (f.cx - 0.7f * s.halfWidth, s.plateLeft);
    lower.closeSubPath();
    drawMetalPlate (g, lower, f.height, 8.0f, 0.0f, style);

    juce::Path brow;
    addThereAndBack (brow, s.brow, s.spikes);
    // The brushing follows the brow's tilt.
    const auto angle = std::atan2 (s.brow[8].y - s.brow[0].y, s.brow[8].x - s.brow[0].x);
    drawMetalPlate (g, brow, f.height, 9.0f, angle, style);

    g.setColour (f.tint.withAlpha (0.1f + 0.25f * f.destroy * f.glow));

    for (size_t i = 0; i + 1 < s.brow.size(); ++i)
        g.drawLine ({s.brow[i], s.brow[i + 1]}, 1.4f);
}

void drawSocket (juce::Graphics& g, const FaceFrame& f, const EyeShape& s, const juce::Path& outline,
                 const MetalStyle& style, float kickFlash, juce::Path& socket)
{
    socket.clear();
    addThereAndBack (socket, s.upperRim, s.lowerRim);
    socket.addPath (outline);
    socket.setUsingNonZeroWinding (false); // the eye is a hole

    drawMetalPlate (g, socket, f.height, 8.0f, 0.0f, style);

    // The tinted light fades out toward full ENHANCE, where the cool bloom takes its place.
    const auto bloom = smoothstep01 ((f.enhance - 0.4f) / 0.6f);
    // The kick is added outside the bloom factor, so it still flashes at full ENHANCE. With
    // eyeAbs, glow and kickFlash all 1 and no bloom, intensity is 1.6 and the narrowest pass gets
    // alpha 0.88, within the 0..1 that withAlpha takes.
    const auto intensity = (0.35f + 0.65f * f.eyeAbs) * f.glow * (1.0f - bloom) + 0.6f * kickFlash;

    if (intensity > 0.01f)
    {
        const auto tint = f.tint.getARGB();
        strokeOnSocket (
            g, socket, outline,
            {{9.0f, intensity * 0.10f, tint}, {4.0f, intensity * 0.22f, tint}, {1.4f, intensity * 0.55f, tint}}, 1.0f);
    }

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

    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0xB2));

    // The lid and rim lists pair up by index, so a seam joins point i of one to point i of the
    // other; 2 and 4 lie evenly about the middle point 3.
    for (size_t i : {(size_t) 2, (size_t) 4})
    {
        g.drawLine ({s.upperLid[i], s.upperRim[i]}, 1.4f);
        g.drawLine ({s.lowerLid[i], s.lowerRim[i]}, 1.2f);
    }

    // The seams light up over enhance 0 to 0.4 and the bloom starts at 0.4, so one follows the
    // other; at 0.2 smoothstep01 is given 0.5.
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
                g.setColour (cold.withAlpha (0.12f * seamLight));
                g.drawLine (seam, 3.0f);
                g.setColour (core.withAlpha (0.5f * seamLight));
                g.drawLine (seam, 1.0f);
            }
        }
    }
}

} // namespace kolvaray::ui
