/*
 * Draws what lies inside the eye: the dark ground, the turning reactor picture, the core's glow,
 * the dial with its pointer, and the lids' shadows with their reflections. The picture is tinted
 * per side by makeTintedImage() and kept in ReactorImages; pictureDraws() picks one or two tinted
 * copies for the eye value, and drawReactorImage() lays them either from a copy already turned to
 * a nearby step or one by one. With a CanvasTarget the picture goes straight to the canvas's
 * pixels where that works, and through the Graphics otherwise. drawEyeDepths() paints from back to
 * front, so its order decides what covers what. The dial and pointer share dialAngle(), which
 * keeps ticks, arc and pointer in agreement.
 */
#include "ui/editor/reactor/ReactorInterior.h"
#include "dsp/base/DspMath.h"

#include "ui/editor/reactor/MetalPlate.h"
#include "ui/editor/reactor/ReactorGlow.h"
#include "ui/editor/reactor/ReactorLayers.h"

#include "BinaryData.h"

#include <array>
#include <cmath>

namespace kolvaray::ui
{

namespace
{
    constexpr float deg = piFloat / 180.0f;
    constexpr juce::uint32 baseTint = 0xFFEAF2FF;
    constexpr juce::uint32 enhanceTint = 0xFF3FE3FF;
    constexpr juce::uint32 destroyTint = 0xFFFF2D3E;
    // The DESTROY copies keep this size at every scale, unlike the tints from the cache, whose
    // size follows the device pixels.
    constexpr int destroyCopySize = 512;

    const auto reflection = juce::Colour (0xFFE6F7FF);

    // Angles here and in arc() follow JUCE: radians, clockwise, with 0 at twelve o'clock.
    juce::Point<float> polar (juce::Point<float> c, float radius, float angle)
    {
        return c.getPointOnCircumference (radius, angle);
    }

    juce::Path arc (juce::Point<float> c, float radius, float from, float to)
    {
        juce::Path path;
        path.addCentredArc (c.x, c.y, radius, radius, 0.0f, from, to, true);
        return path;
    }

    void strokeArc (juce::Graphics& g, juce::Point<float> c, float radius, float from, float to, float width,
                    juce::Colour colour)
    {
        g.setColour (colour);
        g.strokePath (arc (c, radius, from, to), juce::PathStrokeType (width, juce::PathStrokeType::curved));
    }

    juce::AffineTransform pictureTransform (const juce::Image& image, const FaceFrame& f, float spin, float diameter)
    {
        const auto iw = (float) image.getWidth(), ih = (float) image.getHeight();
        // The order matters: the picture's middle is brought to the origin first, so that it turns
        // and scales about itself, and is then moved to the eye's centre. Both axes are scaled by
        // the width, so the picture ends up diameter wide.
        return juce::AffineTransform::translation (-iw / 2.0f, -ih / 2.0f)
            .rotated (spin)
            .scaled (diameter / iw)
            .translated (f.cx, f.cy);
    }

    void drawPicture (ReactorImages& images, juce::Graphics& g, const CanvasTarget* target, const juce::Image& image,
                      const FaceFrame& f, float spin, float diameter, float opacity)
    {
        if (!image.isValid())
            return;

        const auto transform = pictureTransform (image, f, spin, diameter);

        // The direct way may decline by returning false; the Graphics then draws the same picture
        // with the same transform. toDevice is added for the canvas alone, because the Graphics
        // applies its own.
        if (target != nullptr && drawSmoothImage (target->canvas, target->eyeArea, image,
                                                  transform.followedBy (target->toDevice), opacity, images.span))
            return;

        g.setOpacity (opacity);
        g.drawImageTransformed (image, transform);
    }

    void drawReflections (juce::Graphics& g, const FaceFrame& f, const EyeShape& shape)
    {
        // Nothing shows up to an enhance of 0.2, and the full strength is reached at 0.6, scaled
        // by the frame's brightness.
        const auto s = smoothstep01 ((f.enhance - 0.2f) / 0.4f) * f.bright;

        if (!(s > 0.0f))
            return;

        const auto u = f.unit;
        const auto rx = 0.9f * u;
        // Reads the curve at index 18, so it must hold at least 19 points.
        const juce::Point<float> glint (f.cx, shape.lowerCurve[18].y - 0.1f * u);
        const auto warm = juce::Colour (0xFFFFF3DC);
        // The squash 0.14 * u / rx makes the ellipse 0.14 units high from its centre, whatever rx
        // is.
        fillSoftEllipse (g, glint, rx, 0.14f * u / rx, warm.withAlpha (0.25f * s), warm.withAlpha (0.0f));

        juce::Path rim;
        makeLidPath (rim, shape.lowerCurve);
        g.setColour (reflection.withAlpha (0.12f * s));
        g.strokePath (rim, juce::PathStrokeType (5.0f));
        g.setColour (reflection.withAlpha (0.6f * s));
        g.strokePath (rim, juce::PathStrokeType (std::max (1.2f, f.hairline)));

        // The catch light: an arc on the upper left of the disc, thin at its ends.
        const auto r = 0.96f * u;
        const auto at = [&] (int i)
        {
            // These angles go through cos and sin with y pointing down, so they start at three
            // o'clock, unlike those of polar(): 200 to 250 degrees lies on the upper left.
            const auto th = (200.0f + (float) i / 24.0f * 50.0f) * deg;
            return juce::Point<float> (f.cx + r * std::cos (th), f.cy + r * std::sin (th));
        };

        g.setColour (reflection.withAlpha (0.45f * s));

        // The width follows a half sine over the 24 segments: 1.8 at i = 12, about 0.23 at i = 1,
        // and not below the hairline, which also keeps the last segment visible where the sine is
        // zero.
        for (int i = 1; i <= 24; ++i)
            g.drawLine ({at (i - 1), at (i)}, std::max (1.8f * std::sin (piFloat * (float) i / 24.0f), f.hairline));

        g.setColour (reflection.withAlpha (0.8f * s));
        g.fillEllipse (f.cx + 0.62f * u - 1.1f, f.cy - 0.55f * u - 1.1f, 2.2f, 2.2f);
    }
} // namespace

namespace
{
    // The source at size x size in ARGB. JUCE's own rescaling and conversion of an RGB picture blend it over
    // pixels they never cleared, and a scaled image drawn leaves part of its last column uncovered: a fill of
    // the whole cleared image covers every pixel, its samples at the edges wrapping to the opposite edge.
    juce::Image resampledArgb (const juce::Image& source, int size)
    {
        // Returns the source itself, sharing its pixels, so callers must not write into the
        // result.
        if (source.getFormat() == juce::Image::ARGB && source.getWidth() == size && source.getHeight() == size)
            return source;

        juce::Image result (juce::Image::ARGB, size, size, true);
        juce::Graphics g (result);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.setFillType (
            juce::FillType (source, juce::AffineTransform::scale ((float) size / (float) source.getWidth(),
                                                                  (float) size / (float) source.getHeight())));
        g.fillAll();
        return result;
    }
} // namespace

// Recolours the picture by brightness: dark and middle values take the tint, the brightest turn
// toward white, and alpha stays. An invalid source or a size of zero or less gives an invalid
// image, which drawPicture() skips.
juce::Image makeTintedImage (const juce::Image& source, juce::Colour tint, int size)
{
    if (!source.isValid() || size <= 0)
        return {};

    const auto argb = resampledArgb (source, size);

    // v is one of 256 byte values: each output channel comes from a table.
    std::array<std::array<juce::uint8, 3>, 256> table{};
    const float tintChannels[3] = {tint.getFloatRed(), tint.getFloatGreen(), tint.getFloatBlue()};

    for (int value = 0; value < 256; ++value)
    {
        const auto v = (float) value / 255.0f;
        const auto gain = 1.18f * std::pow (v, 0.85f);
        // White starts to mix in at v = 0.72. At 0.86 hot is 0.5 and white about 0.21; at 1 white
        // is 0.85, so even a channel that the tint lacks comes out at 0.85.
        const auto hot = juce::jlimit (0.0f, 1.0f, (v - 0.72f) / 0.28f);
        const auto white = 0.85f * hot * hot;

        for (int c = 0; c < 3; ++c)
        {
            const auto out = juce::jlimit (0.0f, 1.0f, gain * tintChannels[c] * (1.0f - white) + white);
            table[(size_t) value][(size_t) c] = (juce::uint8) juce::roundToInt (out * 255.0f);
        }
    }

    // Can stay uncleared, since the loop below writes each of its pixels.
    juce::Image result (juce::Image::ARGB, size, size, false);
    const juce::Image::BitmapData in (argb, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData out (result, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < size; ++y)
    {
        for (int x = 0; x < size; ++x)
        {
            auto pixel = *reinterpret_cast<const juce::PixelARGB*> (in.getPixelPointer (x, y));
            // ARGB images hold colours multiplied by alpha. Without undoing that, a half
            // transparent bright pixel would be looked up as a dark one; the result is multiplied
            // again before it is left in the image.
            pixel.unpremultiply();
            const auto v = std::max ({pixel.getRed(), pixel.getGreen(), pixel.getBlue()});
            const auto& rgb = table[v];
            auto* target = reinterpret_cast<juce::PixelARGB*> (out.getPixelPointer (x, y));
            target->setARGB (pixel.getAlpha(), rgb[0], rgb[1], rgb[2]);
            target->premultiply();
        }
    }

    return result;
}

int TintCache::sizeFor (float px) noexcept
{
    // Rounding up to steps of 64 lets the window's scale change a little without a new picture:
    // 300 pixels ask for 320, and 310 for the same. The result stays within 64 and 2048.
    const auto steps = (int) std::ceil (std::max (px, 0.0f) / 64.0f);
    return juce::jlimit (64, 2048, steps * 64);
}

juce::uint64 TintCache::keyOf (const Entry& entry) noexcept
{
    // Colour in the upper half, width in the lower, so two tints or two sizes never share a key.
    return ((juce::uint64) entry.colour << 32) | (juce::uint32) entry.image.getWidth();
}

// Keeps one picture per colour; another size replaces it in place. The returned reference may
// dangle after the next call, when the list grows, so copy the image to keep it. If the picture
// could not be made its width is 0, which matches no size, and the next call tries again.
const juce::Image& TintCache::get (juce::Colour colour, float px, const Loader& loader)
{
    const auto size = sizeFor (px);
    const auto argb = colour.getARGB();

    for (auto& entry : list)
    {
        if (entry.colour != argb)
            continue;

        if (entry.image.getWidth() != size)
        {
            entry.image = makeTintedImage (loader(), colour, size);
            ++renderCount;
        }

        return entry.image;
    }

    list.push_back ({argb, makeTintedImage (loader(), colour, size)});
    ++renderCount;
    return list.back().image;
}

juce::Image loadReactorPicture()
{
    return juce::ImageCache::getFromMemory (BinaryData::reactor_core_png, BinaryData::reactor_core_pngSize);
}

namespace
{
    // The pictures a frame draws in turn, each at its opacity: the base one and the side's over it.
    struct PictureDraws
    {
        std::array<juce::Image, 2> images; // shared copies: a cache's own list may move as it grows
        std::array<float, 2> opacities{};
        int count = 0;

        // There is room for two and no check, which is enough for pictureDraws(): it adds the base
        // at most once and the side's picture at most once.
        void add (const juce::Image& image, float opacity)
        {
            images[(size_t) count] = image;
            opacities[(size_t) count] = opacity;
            ++count;
        }
    };

    // k is the share of the side's picture. At 0 the base stands alone, in between the side's
    // picture lies over it at opacity k, and at 1 the side's picture stands alone. An eye value of
    // exactly 0 takes the first branch with k = 0.
    PictureDraws pictureDraws (ReactorImages& images, float eye, float k, float physicalScale, float diameter)
    {
        PictureDraws draws;

        if (eye >= 0.0f)
        {
            // About one picture pixel per device pixel.
            const auto px = std::max (physicalScale, 0.25f) * diameter;

            // The tinted pictures are opaque: under a side's picture in full the base one would not show.
            if (k < 1.0f)
                draws.add (images.tints.get (juce::Colour (baseTint), px, images.loader), 1.0f);

            if (k > 0.0f)
                draws.add (images.tints.get (juce::Colour (enhanceTint), px, images.loader), k);
        }
        else
        {
            // Made at the first frame on this side and then kept, as their size and tints are
            // fixed. While the picture cannot be loaded, destroyBase stays invalid and the loader
            // is asked again.
            if (!images.destroyBase.isValid())
            {
                const auto picture = images.loader();
                // Scaled once for both tints: makeTintedImage() takes an ARGB picture of the right
                // size as it is.
                const auto scaled = picture.isValid() ? resampledArgb (picture, destroyCopySize) : juce::Image();
                images.destroyBase = makeTintedImage (scaled, juce::Colour (baseTint), destroyCopySize);
                images.destroyTint = makeTintedImage (scaled, juce::Colour (destroyTint), destroyCopySize);
            }

            if (k < 1.0f)
                draws.add (images.destroyBase, 1.0f);

            if (k > 0.0f)
                draws.add (images.destroyTint, k);
        }

        return draws;
    }

    // The picture at a whole step of its spin from the copy kept for that step; false when it turns too fast
    // for a step to last a frame, or the copy cannot be made.
    bool layTurnedPicture (ReactorImages& images, const CanvasTarget& target, const FaceFrame& f, float spin,
                           float diameter, const PictureDraws& draws)
    {
        auto& turned = images.turned;
        // The length of the transformed x axis is the number of device pixels per face unit, so
        // this is the picture's radius in device pixels.
        const auto rimPixels = 0.5f * diameter * std::hypot (target.toDevice.mat00, target.toDevice.mat10);
        // An angle that moves the rim by half a device pixel. With a rim radius of 200 pixels it
        // is 0.0025 radians.
        const auto step = 0.5f / std::max (rimPixels, 1.0f);
        const auto slow = std::abs (spin - turned.lastSpin) < step;
        // Stored before the early returns, so the next frame compares with this one even when no
        // copy was used.
        turned.lastSpin = spin;

        if (!slow || target.eyeBounds.isEmpty() || draws.count == 0)
            return false;

        // With a step of 0.0025 a spin of 0.0061 gives 2.44, rounded to 2, and the picture is
        // drawn at 0.005. The frames that round to the same step can share one copy.
        const auto whole = std::llround ((double) spin / (double) step);
        const auto stepped = (float) ((double) whole * (double) step);
        const auto& first = draws.images[0];

        if (!first.isValid())
            return false;

        const auto toCanvas = pictureTransform (first, f, stepped, diameter).followedBy (target.toDevice);
        // One pixel of margin leaves room for smoothed edges; cutting to the eye and the canvas
        // keeps the copy no larger than what can show.
        const auto area = juce::Rectangle<float> ((float) first.getWidth(), (float) first.getHeight())
                              .transformedBy (toCanvas)
                              .getSmallestIntegerContainer()
                              .expanded (1)
                              .getIntersection (target.eyeBounds)
                              .getIntersection (target.canvas.getBounds());

        // Nothing of the picture can be seen, which counts as done: false would make the caller
        // draw it again.
        if (area.isEmpty())
            return true;

        // The key gathers whatever changes the copy's pixels: the step, the pictures by the
        // identity of their pixel data, the second opacity, the area, the scale and the centre.
        // Anything new that alters the copy has to go in here too, or a stale one is shown.
        auto key = mixKey ((juce::uint64) whole, (juce::uint64) (juce::pointer_sized_uint) first.getPixelData());
        key = mixKey (key, (juce::uint64) (juce::pointer_sized_uint) draws.images[1].getPixelData());
        // The first picture's opacity needs no place in the key, as pictureDraws() gives it 1 in
        // each case. The second's counts in steps of 1/4096.
        key = mixKey (key, (juce::uint64) juce::roundToInt (draws.opacities[1] * 4096.0f));
        key = mixKey (key, (juce::uint64) (juce::uint32) area.getX() << 32 | (juce::uint32) area.getY());
        key = mixKey (key, (juce::uint64) (juce::uint32) area.getWidth() << 32 | (juce::uint32) area.getHeight());
        key = mixKey (key, (juce::uint64) juce::roundToInt (rimPixels * 1024.0f) << 32 |
                               (juce::uint32) juce::roundToInt ((f.cx + 4096.0f * f.cy) * 16.0f));

        if (key != turned.key || !turned.image.isValid())
        {
            turned.image = juce::Image (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
            // The copy is filled to its bounds without the eye's shape, which is applied when it
            // is blended below. So a lid that moves without changing the area needs no new copy.
            const juce::EdgeTable all (turned.image.getBounds());
            const auto toCopy = juce::AffineTransform::translation ((float) -area.getX(), (float) -area.getY());

            for (int i = 0; i < draws.count; ++i)
                if (draws.images[(size_t) i].isValid() &&
                    !drawSmoothImage (turned.image, all, draws.images[(size_t) i],
                                      pictureTransform (draws.images[(size_t) i], f, stepped, diameter)
                                          .followedBy (target.toDevice)
                                          .followedBy (toCopy),
                                      draws.opacities[(size_t) i], images.span))
                {
                    // A half drawn copy must not be found by the next frame, so it is dropped
                    // together with its key.
                    turned.key = 0;
                    turned.image = {};
                    return false;
                }

            turned.key = key;
            turned.area = area;
            ++turned.renders;
        }

        // Here the eye's coverage cuts the copy to shape.
        blendUnderCoverage (target.canvas, target.eyeArea, turned.image, turned.area.getPosition());
        return true;
    }
} // namespace

void drawReactorImage (ReactorImages& images, juce::Graphics& g, const FaceFrame& f, float eye, float spin,
                       float physicalScale, const CanvasTarget* target)
{
    const auto diameter = 2.16f * f.unit;
    // The side's picture is in full from a third of the way: an eye value of 0.2 gives 0.6, and
    // 0.34 already 1.
    const auto k = std::min (3.0f * f.eyeAbs, 1.0f);

    const auto draws = pictureDraws (images, eye, k, physicalScale, diameter);

    // The two ways exclude each other, since drawing the pictures over the turned copy would blend
    // them twice.
    if (target != nullptr && layTurnedPicture (images, *target, f, spin, diameter, draws))
        return;

    const juce::Graphics::ScopedSaveState state (g);

    // The cached tints are at about one picture pixel per device pixel; the DESTROY copies are drawn at the
    // context's quality.
    if (eye >= 0.0f)
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    for (int i = 0; i < draws.count; ++i)
        drawPicture (images, g, target, draws.images[(size_t) i], f, spin, diameter, draws.opacities[(size_t) i]);
}

void drawEyeDepths (ReactorImages& images, juce::Graphics& g, const FaceFrame& f, const juce::Path& outline, float eye,
                    float spin, float clock, float physicalScale, const CanvasTarget* target, bool withDial)
{
    g.setColour (juce::Colour (0xFF030306));
    g.fillPath (outline);

    // Comes after the ground, which shows wherever the picture does not cover, and before the
    // glows, which lie over it.
    drawReactorImage (images, g, f, eye, spin, physicalScale, target);

    const juce::Point<float> centre (f.cx, f.cy);
    const auto u = f.unit;

    {
        // The core is 0.19 units at the clean point, 0.11 at full DESTROY and 0.29 at full
        // ENHANCE, and breathes by 4 % with the clock. The gradient runs out at 2.4 times that
        // radius, where the ellipse ends, so no edge shows.
        const auto r = (0.19f - 0.08f * f.destroy + 0.1f * f.enhance) * u * (1.0f + 0.04f * std::sin (2.4f * clock));
        juce::ColourGradient core (juce::Colours::white.withAlpha ((juce::uint8) 0xF2), centre, f.tint.withAlpha (0.0f),
                                   {f.cx + 2.4f * r, f.cy}, true);
        // A loud input or a hit lifts the glow past 1; the colour's alpha stops at opaque.
        core.addColour (0.35, f.tint.withAlpha (juce::jmin (1.0f, 0.85f * f.glow)));
        g.setGradientFill (core);
        g.fillEllipse (f.cx - 2.4f * r, f.cy - 2.4f * r, 4.8f * r, 4.8f * r);
    }

    // Silence skips this second glow. A full hit widens it from 0.46 to 0.86 units, and its alpha
    // is capped at 1 when loudness and hit add up to more.
    if (f.loud > 0.0f || f.hit > 0.0f)
    {
        const auto r = (0.46f + 0.4f * f.hit) * u;
        const auto a = std::min (0.65f * f.hit + 0.55f * f.loud, 1.0f);
        juce::ColourGradient level (juce::Colours::white.withAlpha (a), centre, f.tint.withAlpha (0.0f),
                                    {f.cx + r, f.cy}, true);
        level.addColour (0.4, f.tint.interpolatedWith (juce::Colours::white, 0.6f).withAlpha (0.8f * a));
        g.setGradientFill (level);
        g.fillEllipse (f.cx - r, f.cy - r, 2.0f * r, 2.0f * r);
    }

    // Without the dial, the caller has to lay it over the result itself.
    if (withDial)
        drawDialGauge (g, centre, eye, f.tint, f.glow);
}

void drawLidShades (juce::Graphics& g, const FaceFrame& f, const EyeShape& shape)
{
    // The lids' shadows: only the half inside the eye shows.
    juce::Path upper, lower;
    makeLidPath (upper, shape.upperCurve);
    makeLidPath (lower, shape.lowerCurve);

    // The narrow stroke lies over the wide one, so the shadow deepens toward the lid: 0.3 alone,
    // about 0.62 where both overlap. The lower lid's are 0.6 as wide.
    for (const auto& [width, alpha] : {std::pair (34.0f, 0.3f), std::pair (18.0f, 0.45f)})
    {
        g.setColour (juce::Colours::black.withAlpha (alpha));
        g.strokePath (upper, juce::PathStrokeType (width));
        g.strokePath (lower, juce::PathStrokeType (0.6f * width));
    }

    // Drawn last so that the lids' shadows do not darken the reflections.
    drawReflections (g, f, shape);
}

float dialAngle (float eye) noexcept
{
    // Half way to ENHANCE is 67.5 degrees clockwise from the top; DESTROY turns the other way, and
    // values beyond the range stop at 135.
    return juce::jlimit (-1.0f, 1.0f, eye) * 135.0f * deg;
}

bool dialTickLit (int i, float phi) noexcept
{
    constexpr float tolerance = 0.0001f;
    const auto a = 15.0f * (float) i * deg;

    // At the clean point no tick is lit, not even the one at the top. The negated test also
    // returns false for a value that is not a number.
    if (!(std::abs (phi) > tolerance))
        return false;

    // Lit from the top to the pointer, on its side alone: 67.5 degrees lights the ticks at 0, 15,
    // 30, 45 and 60. The tolerance keeps a tick lit when the pointer stands right on it and
    // rounding puts the two a hair apart.
    return phi > 0.0f ? a >= -tolerance && a <= phi + tolerance : a <= tolerance && a >= phi - tolerance;
}

void drawDialGauge (juce::Graphics& g, juce::Point<float> c, float eye, juce::Colour tint, float glow)
{
    const auto phi = dialAngle (eye);
    // The glow can pass 1 on loud input, so it is limited before it scales alphas.
    const auto gl = juce::jlimit (0.0f, 1.0f, glow);
    const auto hot = tint.interpolatedWith (juce::Colours::white, 0.35f);
    const auto span = 140.0f * deg;
    const auto faintLine = juce::Colour (0x38DFE7F2);

    // A band 13 wide about 39.5 reaches from 33 to 46, which is where the two fine lines mark its
    // edges. It runs 5 degrees past the outermost ticks.
    strokeArc (g, c, 39.5f, -span, span, 13.0f, juce::Colour (0x8C05070A));
    strokeArc (g, c, 33.0f, -span, span, 0.6f, faintLine);
    strokeArc (g, c, 46.0f, -span, span, 0.6f, faintLine);

    // Nine steps of 15 degrees each way match the 135 degrees of dialAngle(), so the last tick is
    // where the pointer stops. Each third tick, at multiples of 45 degrees, is a long one.
    for (int i = -9; i <= 9; ++i)
    {
        const auto a = 15.0f * (float) i * deg;
        const auto major = i % 3 == 0;
        const juce::Line<float> tick (polar (c, major ? 35.0f : 36.5f, a), polar (c, major ? 44.0f : 42.0f, a));

        if (dialTickLit (i, phi))
        {
            g.setColour (tint.withAlpha (0.32f * gl));
            g.drawLine (tick, major ? 3.2f : 2.6f);
            g.setColour (hot.withAlpha ((juce::uint8) 0xF2));
            g.drawLine (tick, major ? 1.4f : 1.1f);
        }
        else
        {
            const juce::Point<float> down (0.0f, 0.6f);
            g.setColour (faintLine);
            // The pale line goes a little lower and first; the dark tick over it leaves a thin
            // light edge, so an unlit tick looks engraved.
            g.drawLine ({tick.getStart() + down, tick.getEnd() + down}, 0.7f);
            g.setColour (juce::Colour (0xC0040507));
            g.drawLine (tick, major ? 1.3f : 1.0f);
        }
    }

    if (std::abs (phi) > 0.0001f)
    {
        // min and max order the two ends, so the arc runs from the top to the pointer on either
        // side.
        strokeArc (g, c, 46.8f, std::min (phi, 0.0f), std::max (phi, 0.0f), 3.6f, tint.withAlpha (0.28f * gl));
        strokeArc (g, c, 46.8f, std::min (phi, 0.0f), std::max (phi, 0.0f), 1.2f, hot.withAlpha ((juce::uint8) 0xD9));
    }
}

void drawPointer (juce::Graphics& g, juce::Point<float> c, float eye, juce::Colour tint, float glow)
{
    const auto phi = dialAngle (eye);
    const auto gl = juce::jlimit (0.0f, 1.0f, glow);
    const auto from = phi - 7.5f * deg, to = phi + 7.5f * deg;

    // A knurled segment of a ring, 18 degrees wide.
    juce::Path knob;
    knob.startNewSubPath (polar (c, 44.8f, from));

    // Points 0.02 radians apart approximate the inner arc; its exact end is added after the loop,
    // as the steps do not land on it.
    for (int n = 1; from + 0.02f * (float) n < to; ++n)
        knob.lineTo (polar (c, 44.8f, from + 0.02f * (float) n));

    knob.lineTo (polar (c, 44.8f, to));
    knob.lineTo (polar (c, 45.7f, phi + 9.0f * deg));
    knob.lineTo (polar (c, 52.1f, phi + 9.0f * deg));

    // Back along the outer edge in steps of 2 degrees, with the radius switching between 53 and
    // 52.3: these are the grip's notches.
    for (int n = 0; to - 2.0f * deg * (float) n > from; ++n)
        knob.lineTo (polar (c, n % 2 == 0 ? 53.0f : 52.3f, to - 2.0f * deg * (float) n));

    knob.lineTo (polar (c, 52.1f, phi - 9.0f * deg));
    knob.lineTo (polar (c, 45.7f, phi - 9.0f * deg));
    knob.closeSubPath();

    const auto sinPhi = std::sin (phi), cosPhi = std::cos (phi);
    const auto base = polar (c, 50.5f, phi);
    const auto tip = polar (c, 34.5f, phi);
    juce::Path pointer;
    // (cosPhi, sinPhi) is the direction across the pointer, since angles count from the top. At
    // phi = 0 the base is 6.4 wide and level, and the tip points down toward the centre.
    pointer.addTriangle (base.x - 3.2f * cosPhi, base.y - 3.2f * sinPhi, base.x + 3.2f * cosPhi, base.y + 3.2f * sinPhi,
                         tip.x, tip.y);

    // The trail, brightest next to the knob, fading over 15 degrees each way.
    for (int i = -10; i <= 9; ++i)
    {
        const auto a = phi + 1.5f * (float) i * deg;
        // Measured at the segment's middle, which makes both sides alike: i = -1 and i = 0 both
        // give about 0.92, the outermost ones about 0.008.
        const auto w = std::pow (1.0f - std::abs (((float) i + 0.5f) / 10.0f), 1.6f);
        const auto b = a + 1.5f * deg;
        // The dark groove goes down before the tinted line of the same radius, which would be
        // hidden otherwise.
        strokeArc (g, c, 54.0f, a, b, 2.0f,
                   juce::Colour ((juce::uint8) 0x03, (juce::uint8) 0x04, (juce::uint8) 0x05,
                                 (juce::uint8) std::min (255, juce::roundToInt (208.0f * w))));
        strokeArc (g, c, 55.5f, a, b, 0.6f,
                   juce::Colour ((juce::uint8) 0xDF, (juce::uint8) 0xE7, (juce::uint8) 0xF2,
                                 (juce::uint8) std::min (255, juce::roundToInt (56.0f * w))));
        strokeArc (g, c, 54.0f, a, b, 0.8f, tint.withAlpha ((0.35f + 0.45f * gl) * w));
    }

    const auto shadowOffset = juce::AffineTransform::translation (0.4f, 0.8f);
    g.setColour (juce::Colour (0x8C000000));
    // Both shadows come before both shapes, so the pointer casts none onto the knob it overlaps.
    g.fillPath (knob, shadowOffset);
    g.fillPath (pointer, shadowOffset);

    const auto bounds = knob.getBounds();
    // Spans the knob's bounding box from top left to bottom right, so the light seems to come from
    // the same side wherever the knob stands.
    juce::ColourGradient body (juce::Colour (0xFF9CA5B2), bounds.getTopLeft(), juce::Colour (0xFF15181D),
                               bounds.getBottomRight(), false);
    body.addColour (0.5, juce::Colour (0xFF434A55));
    g.setGradientFill (body);
    g.fillPath (knob);

    const auto edge = juce::Colour (0xE0050608);
    strokeArc (g, c, 51.5f, phi - 7.0f * deg, phi + 7.0f * deg, 0.6f, juce::Colour (0x8CF2F6FC));
    g.setColour (edge);
    g.strokePath (knob, juce::PathStrokeType (0.6f));

    g.setColour (tint.withAlpha (0.4f * gl));
    // The glow's stroke lies half inside the pointer, and the fill that follows covers that half.
    g.strokePath (pointer, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved));
    g.setGradientFill (
        juce::ColourGradient (tint.interpolatedWith (juce::Colours::white, 0.75f), base, tint, tip, false));
    g.fillPath (pointer);
    g.setColour (edge);
    g.strokePath (pointer, juce::PathStrokeType (0.5f));
}

} // namespace kolvaray::ui
