/*
 * Computes the shared values, colours and curves from which a frame of the reactor face is drawn.
 * makeFaceFrame takes its tint and audio strength from the eye value passed in, but its side and
 * brightness from the eased eye. buildEyeShape blends the lid tables first, then derives rims,
 * curves, brow, spikes and plate heights from them, so its steps depend on their order. Heights
 * grow downward: a smaller y is higher on the face.
 */
#include "ui/editor/reactor/ReactorShape.h"
#include "dsp/base/DspMath.h"

#include <cmath>

namespace kolvaray::ui
{

namespace
{
    // Face pixels per table unit: the middle of the neutral upper lid, -0.86, lands about 101
    // pixels above the centre.
    constexpr float unit = 118.0f;

    using Table = std::array<float, EyeShape::numLidPoints>;

    // Lid heights in units below the centre: neutral, DESTROY (slanted, narrowing to the right), ENHANCE
    // (wide open).
    constexpr Table upperNeutral{0.1f, -0.55f, -0.8f, -0.86f, -0.8f, -0.55f, 0.1f};
    constexpr Table upperDestroy{0.0f, -0.5f, -0.52f, -0.4f, -0.22f, -0.02f, 0.16f};
    constexpr Table upperEnhance{-0.02f, -0.74f, -0.95f, -1.0f, -0.95f, -0.74f, -0.02f};
    constexpr Table lowerNeutral{0.1f, 0.52f, 0.74f, 0.8f, 0.74f, 0.52f, 0.1f};
    // The upper and lower tables agree at both ends so the lids meet in the corners, except at the
    // left end of DESTROY, where a gap of 0.08 units (about 9 pixels) stays open.
    constexpr Table lowerDestroy{0.08f, 0.34f, 0.42f, 0.42f, 0.38f, 0.28f, 0.16f};
    constexpr Table lowerEnhance{-0.02f, 0.64f, 0.9f, 1.0f, 0.9f, 0.64f, -0.02f};

    constexpr juce::uint32 iceTint = 0xFFEAF2FF;
    constexpr juce::uint32 destroyTint = 0xFFFF2D3E;
    constexpr juce::uint32 enhanceTint = 0xFF3FE3FF;
} // namespace

juce::Colour eyeTint (float eye)
{
    const auto amount = std::abs (eye);

    // Written as a negated test so that NaN also gives the ice colour.
    if (!(amount >= 0.01f))
        return juce::Colour (iceTint);

    // An eye of 0.2 is 60 % of the way from ice to its side's colour.
    return juce::Colour (iceTint).interpolatedWith (juce::Colour (eye < 0.0f ? destroyTint : enhanceTint),
                                                    std::min (3.0f * amount, 1.0f));
}

FaceFrame makeFaceFrame (float width, float height, float eye, const ReactorMotion& motion, float physicalScale)
{
    FaceFrame f;
    f.cx = width / 2.0f;
    f.cy = height * 0.5f;
    f.width = width;
    f.height = height;
    f.unit = unit;
    f.eyeAbs = std::abs (eye);
    f.destroy = std::max (-motion.shownEye, 0.0f);
    f.enhance = std::max (motion.shownEye, 0.0f);
    // Reaches 1 at an eased eye of 0.8, so the last fifth of the travel no longer changes it.
    f.bright = smoothstep01 (1.25f * f.enhance);
    // The glows breathe, faster on the DESTROY side.
    f.glow = (0.85f + 0.15f * std::sin ((6.0f * f.destroy + 2.0f) * motion.clock)) * (0.55f + 0.45f * f.eyeAbs);
    f.openness = smoothstep01 (f.enhance / 0.8f);
    // The floor keeps the division away from zero and limits a hairline to 4 face pixels.
    f.hairline = 1.0f / std::max (physicalScale, 0.25f);
    f.tint = eyeTint (eye);

    const auto& levels = motion.levels;

    if (levels.full > 0.0f || levels.pulse > 0.0f || levels.low > 0.0f)
    {
        const auto k = 0.35f + 0.65f * f.eyeAbs;
        f.loud = levels.full * k;
        f.hit = levels.pulse * k;
        // With full and pulse at 1 and the eye at either end, the glow grows by a factor of 1.7.
        f.glow *= 1.0f + 0.3f * f.loud + 0.4f * f.hit;
    }

    return f;
}

EyeShape::Curve lidCurve (const EyeShape::Points7& p, float tension)
{
    EyeShape::Curve curve{};
    int n = 0;

    for (int k = 0; k < 6; ++k)
    {
        // The end points stand in for their missing neighbours, so the first and last spans need
        // no special case.
        const auto a = p[(size_t) std::max (k - 1, 0)];
        const auto b = p[(size_t) k];
        const auto c = p[(size_t) k + 1];
        const auto d = p[(size_t) std::min (k + 2, 6)];

        for (int j = 0; j < 6; ++j)
        {
            const auto t = (float) j / 6.0f;
            const auto line = b + (c - b) * t;
            // At t = 0 this is exactly b, so each lid point stays on the curve whatever the
            // tension: point k is at index 6k.
            const auto spline = (b * 2.0f + (c - a) * t + (a * 2.0f - b * 5.0f + c * 4.0f - d) * (t * t) +
                                 (b * 3.0f - a - c * 3.0f + d) * (t * t * t)) *
                                0.5f;
            curve[(size_t) n++] = line + (spline - line) * tension;
        }
    }

    // The spans stop short of their right end, so the last point is added here: 6 x 6 + 1 = 37.
    curve[(size_t) n] = p[6];
    return curve;
}

int shakeStep (float clock) noexcept
{
    constexpr double stepsPerTurn = 8.0;
    // At a clock of 0.1 s this is about 0.75 turns, which rounds to step 6. Rounding up to a full
    // turn wraps to 0.
    const auto turns = 47.0 * (double) clock / (2.0 * (double) piFloat);
    const auto step = std::isfinite (turns) ? std::llround (turns * stepsPerTurn) % 8 : 0;
    return (int) (step < 0 ? step + 8 : step);
}

EyeShape buildEyeShape (float shownEye, float blink, float clock, float kickOffset, float cx, float cy)
{
    EyeShape s;
    const auto d = std::max (-shownEye, 0.0f);
    const auto p = std::max (shownEye, 0.0f);
    const auto bright = smoothstep01 (1.25f * p);
    const auto gloom = smoothstep01 (1.25f * d);

    s.bright = bright;
    s.halfWidth = 248.0f + 14.0f * bright;
    // A blink closes and reopens the eye; at full ENHANCE only to 60 %.
    const auto close = std::sin (piFloat * blink) * (1.0f - 0.4f * bright);
    // Starts at 0.7 on the DESTROY side and grows to 2.2 pixels at the end: 0.85 gives 1.1.
    const auto shake = d > 0.7f ? (d - 0.7f) / 0.3f * 2.2f : 0.0f;
    const auto shakePhase = (float) shakeStep (clock) * 2.0f * piFloat / 8.0f;
    const auto rimSpread = 42.0f + 14.0f * bright;

    for (size_t i = 0; i < EyeShape::numLidPoints; ++i)
    {
        // At most one of gloom and bright is above 0, so this blends neutral with a single look.
        auto up = upperNeutral[i] + (upperDestroy[i] - upperNeutral[i]) * gloom +
                  (upperEnhance[i] - upperNeutral[i]) * bright;
        auto lo = lowerNeutral[i] + (lowerDestroy[i] - lowerNeutral[i]) * gloom +
                  (lowerEnhance[i] - lowerNeutral[i]) * bright;
        // A full blink brings the lids to 0.2 and 0.22, a little below the centre, leaving a slit
        // of about 2 pixels.
        up += (0.2f - up) * close;
        lo += (0.22f - lo) * close;

        const auto u = 2.0f * (float) i / 6.0f - 1.0f;
        const auto x = cx + u * s.halfWidth;
        // The 1.7 radians between points make the lid ripple instead of moving as one piece. The
        // lower lid moves the opposite way by half as much.
        const auto j = std::sin (shakePhase + 1.7f * (float) i) * shake;
        s.upperLid[i] = {x, cy + unit * up + j};
        s.lowerLid[i] = {x, cy + unit * lo - 0.5f * j};

        // Only the corner points move outward, so the socket reaches around the eye's ends.
        const auto rimX = i == 0 ? x - rimSpread : (i == 6 ? x + rimSpread : x);
        const auto bulge = 1.0f - u * u;
        // bulge is 1 in the middle and 0 at the corners: the neutral upper rim stands 36 pixels
        // above the lid in the middle and 20 at the ends.
        s.upperRim[i] = {rimX, s.upperLid[i].y - (16.0f * bulge + 20.0f) * (1.0f - 0.3f * bright)};
        s.lowerRim[i] = {rimX, s.lowerLid[i].y + 10.0f * bulge + 16.0f};
    }

    s.tension = 0.35f * bright;
    s.upperCurve = lidCurve (s.upperLid, s.tension);
    s.lowerCurve = lidCurve (s.lowerLid, s.tension);

    // On the DESTROY side the brow tilts: up on the left, down on the right.
    const auto w = 1.55f * s.halfWidth;
    s.brow[0] = {cx - w, s.upperRim[0].y - 10.0f - 6.0f * d - 26.0f * bright};

    for (size_t k = 1; k <= 7; ++k)
    {
        // Runs from -1 at k = 1 through 0 at k = 4 to 1 at k = 7, so full DESTROY lifts the left
        // by 26 pixels and drops the right by as much.
        const auto tilt = -1.0f + (float) (k - 1) / 3.0f;
        const auto& rim = s.upperRim[k - 1];
        s.brow[k] = {rim.x, rim.y - 8.0f - 6.0f * bright + 26.0f * d * tilt};
    }

    s.brow[8] = {cx + w, s.upperRim[6].y - 2.0f + 30.0f * d - 34.0f * bright};

    for (size_t k = 0; k < s.brow.size(); ++k)
    {
        const auto& b = s.brow[k];
        const auto u = (b.x - cx) / w;
        const auto q = 1.0f - u * u;
        // A neutral spike rises 42 pixels in the middle and 12 at the brow's ends. Full ENHANCE
        // evens this out to 30 and 8.
        const auto rise = (30.0f * q + 12.0f + 8.0f * d) * (1.0f - bright) + (22.0f * q + 8.0f) * bright;
        s.spikes[k] = {b.x + 10.0f * u, b.y - rise};
    }

    s.kick = kickOffset;
    s.plateRight = s.lowerRim[5].y + 46.0f;
    s.plateLeft = s.lowerRim[1].y + 46.0f;

    if (p > 0.0f)
    {
        // The spikes stay inside the face; a kick drops the brow and lifts the lower plate.
        for (size_t k = 0; k < s.brow.size(); ++k)
        {
            // The limit comes before the kick is added, so a spike held at 16 still moves together
            // with the brow.
            s.spikes[k].y = std::max (s.spikes[k].y, 16.0f) + kickOffset;
            s.brow[k].y += kickOffset;
        }

        // Keeps the plate at least 8 pixels below the middle of the lower rim before the kick
        // lifts it.
        s.plateRight = std::max (s.lowerRim[3].y + 8.0f, s.plateRight) - kickOffset;
        s.plateLeft = std::max (s.lowerRim[3].y + 8.0f, s.plateLeft) - kickOffset;
    }

    return s;
}

void makeEyeOutline (juce::Path& outline, const EyeShape& shape)
{
    // Clearing first lets the caller reuse one path every frame without old points piling up.
    outline.clear();
    addThereAndBack (outline, shape.upperCurve, shape.lowerCurve);
}

void makeLidPath (juce::Path& path, const EyeShape::Curve& curve)
{
    path.clear();
    path.startNewSubPath (curve[0]);

    for (size_t i = 1; i < curve.size(); ++i)
        path.lineTo (curve[i]);
}

} // namespace kolvaray::ui
