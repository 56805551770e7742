/*
 * Copies opaque image pixels straight into the image a software renderer draws on, one clipped row
 * at a time. findLandingTarget inspects the renderer's state and either refuses or works out the
 * image, offset and rectangles; forEachLandingRow walks those rectangles; blitOpaqueImage supplies
 * the row callback that copies. Refusals come before a pixel is written, so on false the caller
 * can still draw the picture the ordinary way.
 */
#include "ui/toolkit/paint/OpaqueBlit.h"

#include <cmath>
#include <cstring>

namespace kolvaray::ui
{

namespace
{
    using SavedState = juce::RenderingHelpers::SoftwareRendererSavedState;
    using RectangleClip = juce::RenderingHelpers::ClipRegions<SavedState>::RectangleListRegion;

    // The renderer's current state (its image, clip and transform), which JUCE keeps protected: a pointer to
    // the member formed through a class derived from the renderer reaches it on any renderer.
    struct RendererState : juce::LowLevelGraphicsSoftwareRenderer
    {
        static SavedState* of (juce::LowLevelGraphicsSoftwareRenderer& renderer) noexcept
        {
            // The state belongs to the renderer, so don't keep this pointer past a change of the
            // graphics state.
            return (renderer.*(&RendererState::stack)).operator->();
        }
    };

    // One row of width pixels; the source pixels are opaque.
    void copyRow (juce::uint8* d, int destStride, const juce::uint8* s, int sourceStride, int width) noexcept
    {
        // copyRow moves bytes without reordering them; a platform with another layout stops
        // compiling here instead of swapping colours.
        static_assert (juce::PixelRGB::indexB == 0 && juce::PixelRGB::indexR == 2 && juce::PixelARGB::indexB == 0 &&
                           juce::PixelARGB::indexA == 3,
                       "both keep blue, green, red in that order, the alpha after them");

        if (destStride == sourceStride)
        {
            std::memcpy (d, s, (size_t) (width * destStride));
            return;
        }

        // Opaque premultiplied ARGB holds the plain colour, so only the alpha missing from RGB has
        // to be added.
        if (destStride == 4)
        {
            for (int x = 0; x < width; ++x, d += 4, s += 3)
            {
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
                d[3] = 0xFF;
            }

            return;
        }

        // Dropping the source's alpha loses nothing, because it is opaque.
        for (int x = 0; x < width; ++x, d += destStride, s += sourceStride)
        {
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
        }
    }

    bool copyable (juce::Image::PixelFormat format) noexcept
    {
        return format == juce::Image::ARGB || format == juce::Image::RGB;
    }
} // namespace

bool findLandingTarget (juce::Graphics& g, juce::Rectangle<int> source, const juce::AffineTransform& imageToUser,
                        LandingTarget& target)
{
    target.clip.clear();
    auto* renderer = dynamic_cast<juce::LowLevelGraphicsSoftwareRenderer*> (&g.getInternalContext());

    if (renderer == nullptr || source.isEmpty())
        return false;

    auto* state = RendererState::of (*renderer);

    if (state == nullptr)
        return false;

    // True with an empty clip tells the caller the job is done, so it does not fall back to
    // drawing.
    if (state->clip == nullptr)
        return true; // nothing of it shows

    // Other clip regions can cover pixels partly, which a plain copy cannot reproduce. The fill
    // colour's alpha carries the context's opacity.
    auto* rectangles = dynamic_cast<const RectangleClip*> (state->clip.get());

    if (rectangles == nullptr || state->fillType.colour.getAlpha() != 0xFF || !state->image.isValid() ||
        !copyable (state->image.getFormat()))
        return false;

    // The image's pixel at source's corner, through to the device, as JUCE's image drawing takes it: a move
    // of less than an eighth of a pixel (or any move at low quality) lands at the rounded whole pixel.
    const auto t = state->transform.getTransformWith (
        juce::AffineTransform::translation ((float) source.getX(), (float) source.getY()).followedBy (imageToUser));

    // Rules out scaling, rotation and shear; written as a negation so that NaN is refused too.
    if (!(std::abs (t.mat01) < 0.002f && std::abs (t.mat10) < 0.002f && std::abs (t.mat00 - 1.0f) < 0.002f &&
          std::abs (t.mat11 - 1.0f) < 0.002f))
        return false;

    // Fixed point with 8 fraction bits; 224 masks the bits worth an eighth or more. 10.1 gives
    // 2585, fraction 25, and lands at 10; 10.5 has fraction 128 and is refused.
    const auto tx = (int) (t.getTranslationX() * 256.0f), ty = (int) (t.getTranslationY() * 256.0f);

    if (state->interpolationQuality != juce::Graphics::lowResamplingQuality && ((tx | ty) & 224) != 0)
        return false;

    target.image = state->image;
    // A source corner (5, 0) landing at (105, 20) gives origin (100, 20).
    target.origin = juce::Point<int> ((tx + 128) >> 8, (ty + 128) >> 8) - source.getPosition();
    // Limiting to the image's bounds keeps row writes inside its memory.
    const auto landed = (source + target.origin).getIntersection (state->image.getBounds());

    for (const auto& r : rectangles->clip)
        if (const auto area = r.getIntersection (landed); !area.isEmpty())
            target.clip.addWithoutMerging (area);

    return true;
}

bool forEachLandingRow (juce::Graphics& g, juce::Rectangle<int> source, const juce::AffineTransform& imageToUser,
                        const LandingRow& row)
{
    LandingTarget target;

    if (!findLandingTarget (g, source, imageToUser, target))
        return false;

    if (target.clip.isEmpty())
        return true;

    // readWrite, because the rows may cover only part of the image and the rest must survive.
    const juce::Image::BitmapData to (target.image, juce::Image::BitmapData::readWrite);

    // Subtracting the origin turns device pixels into image pixels: with origin (100, 20), device
    // (107, 25) is image (7, 5).
    for (const auto& area : target.clip)
        for (int y = area.getY(); y < area.getBottom(); ++y)
            row (to.getPixelPointer (area.getX(), y), to.pixelStride, area.getX() - target.origin.x,
                 y - target.origin.y, area.getWidth());

    return true;
}

bool blitOpaqueImage (juce::Graphics& g, const juce::Image& image, juce::Rectangle<int> source,
                      const juce::AffineTransform& imageToUser)
{
    // Keeps the x and y passed to getPixelPointer below inside the image.
    source = source.getIntersection (image.getBounds());

    if (source.isEmpty() || !copyable (image.getFormat()))
        return false;

    const juce::Image::BitmapData from (image, juce::Image::BitmapData::readOnly);

    return forEachLandingRow (g, source, imageToUser,
                              [&] (juce::uint8* d, int stride, int x, int y, int width)
                              { copyRow (d, stride, from.getPixelPointer (x, y), from.pixelStride, width); });
}

} // namespace kolvaray::ui
