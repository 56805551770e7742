#include "ui/toolkit/paint/OpaqueBlit.h"
#include "../../PixelProbe.h"

#include <gtest/gtest.h>

namespace kolvaray::ui
{
namespace
{
    using testing::pixelAt;

    const auto background = juce::Colour (0xFF203040);

    // Every pixel a colour of its own, opaque.
    juce::Image pattern (juce::Image::PixelFormat format)
    {
        juce::Image image (format, 40, 30, true);

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                image.setPixelAt (x, y,
                                  juce::Colour ((juce::uint8) (x * 6), (juce::uint8) (y * 8), (juce::uint8) (x + y)));

        return image;
    }

    juce::Image window (juce::Image::PixelFormat format)
    {
        juce::Image image (format, 80, 60, true);
        image.clear (image.getBounds(), background);
        return image;
    }

    struct BlitCase
    {
        const char* name;
        juce::Image::PixelFormat windowFormat, imageFormat;
    };

    class OpaqueBlit : public ::testing::TestWithParam<BlitCase>
    {
    };

    // Where the copy lands and what it leaves alone, against JUCE's own drawing of the same image through the
    // same clip: a window's repaint region of two rectangles, a component's origin and a part of the image.
    TEST_P (OpaqueBlit, LandsAsJuceDrawsItWithinTheClip)
    {
        const auto image = pattern (GetParam().imageFormat);
        const juce::Rectangle<int> part (4, 2, 30, 25);
        juce::RectangleList<int> region (juce::Rectangle<int> (5, 5, 20, 10));
        region.addWithoutMerging ({30, 20, 25, 30});
        const auto place = juce::AffineTransform::translation (7.0f, 9.0f);

        auto copied = window (GetParam().windowFormat);
        auto drawn = window (GetParam().windowFormat);

        {
            juce::LowLevelGraphicsSoftwareRenderer context (copied, {2, 1}, region);
            juce::Graphics g (context);
            EXPECT_TRUE (blitOpaqueImage (g, image, part, place));
        }

        {
            juce::LowLevelGraphicsSoftwareRenderer context (drawn, {2, 1}, region);
            juce::Graphics g (context);
            g.reduceClipRegion (part.transformedBy (place));
            g.drawImageTransformed (image, place);
        }

        // Inside both rectangles, at their edges, between them and outside the image's landing place.
        for (const auto p : {juce::Point<int> (15, 12),
                             {13, 12},
                             {24, 14},
                             {40, 25},
                             {54, 37},
                             {30, 20},
                             {27, 12},
                             {60, 45},
                             {56, 30},
                             {20, 18},
                             {10, 3}})
            EXPECT_EQ (pixelAt (copied, p).getARGB(), pixelAt (drawn, p).getARGB()) << p.toString();

        // The part's corner lands at the origin plus the move plus its own place in the image.
        EXPECT_EQ (pixelAt (copied, {13, 12}).getARGB(), image.getPixelAt (4, 2).getARGB());
        EXPECT_EQ (pixelAt (copied, {27, 12}).getARGB(), background.getARGB()); // between the rectangles
    }

    INSTANTIATE_TEST_SUITE_P (Formats, OpaqueBlit,
                              ::testing::Values (BlitCase{"ArgbOntoArgb", juce::Image::ARGB, juce::Image::ARGB},
                                                 BlitCase{"RgbOntoArgb", juce::Image::ARGB, juce::Image::RGB},
                                                 BlitCase{"ArgbOntoRgb", juce::Image::RGB, juce::Image::ARGB},
                                                 BlitCase{"RgbOntoRgb", juce::Image::RGB, juce::Image::RGB}),
                              [] (const auto& info) { return std::string (info.param.name); });

    // What it cannot copy row by row it leaves to the caller, drawing nothing.
    TEST (OpaqueBlitRefuses, ResamplingAPartialOpacityOrAPathClip)
    {
        const auto image = pattern (juce::Image::ARGB);
        auto target = window (juce::Image::ARGB);

        const auto refused = [&] (auto&& prepare, const juce::AffineTransform& place)
        {
            juce::Graphics g (target);
            prepare (g);
            return !blitOpaqueImage (g, image, image.getBounds(), place);
        };

        const auto nothing = [] (juce::Graphics&) {};
        EXPECT_TRUE (refused (nothing, juce::AffineTransform::scale (2.0f)));
        EXPECT_TRUE (refused (nothing, juce::AffineTransform::rotation (0.1f)));
        EXPECT_TRUE (refused (nothing, juce::AffineTransform::translation (0.5f, 0.0f)));
        EXPECT_TRUE (refused ([] (juce::Graphics& g) { g.setOpacity (0.5f); }, {}));
        EXPECT_TRUE (refused (
            [] (juce::Graphics& g)
            {
                juce::Path round;
                round.addEllipse (0.0f, 0.0f, 30.0f, 30.0f);
                g.reduceClipRegion (round);
            },
            {}));

        EXPECT_EQ (pixelAt (target, {5, 5}).getARGB(), background.getARGB());

        // A half-pixel move at low quality lands where JUCE rounds it to.
        {
            juce::Graphics g (target);
            g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
            EXPECT_TRUE (
                blitOpaqueImage (g, image, image.getBounds(), juce::AffineTransform::translation (0.5f, 0.0f)));
        }

        auto drawn = window (juce::Image::ARGB);
        {
            juce::Graphics g (drawn);
            g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
            g.drawImageTransformed (image, juce::AffineTransform::translation (0.5f, 0.0f));
        }

        for (const auto p : {juce::Point<int> (0, 0), {1, 0}, {39, 29}, {40, 29}, {41, 29}})
            EXPECT_EQ (pixelAt (target, p).getARGB(), pixelAt (drawn, p).getARGB()) << p.toString();
    }
} // namespace
} // namespace kolvaray::ui
