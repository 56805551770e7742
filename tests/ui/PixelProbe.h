#pragma once

// Reading a colour out of a painted image, for the tests where the colour at a place is the reading (a warning
// red, an accent against grey). Never compare whole images: sample where the colour must be.
//
//   const auto image = paintToImage (strip, 3.0f);           // text strokes get fully covered pixels at 3x
//   EXPECT_TRUE (coloursNear (inkIn (image, textBox * 3), juce::Colour (0xFFE4C65B)));
//   EXPECT_TRUE (coloursNear (pixelAt (image, {12, 30}), expectedFill));

#include <gtest/gtest.h>

#include <juce_graphics/juce_graphics.h>

#include <cstdlib>
#include <map>

namespace kolvaray::testing
{

inline juce::Colour pixelAt (const juce::Image& image, juce::Point<int> p)
{
    return image.getPixelAt (p.x, p.y);
}

// The ink of text or of a thin mark inside an area: the area's most common pixel is taken as the background,
// and the pixel that differs most from it (compared premultiplied, so that faint edge pixels of an
// antialiased stroke weigh little) is the most covered pixel of the ink. Over a transparent background its
// unpremultiplied colour is the ink's own; over an opaque one, paint large enough for strokes to cover pixels.
inline juce::Colour inkIn (const juce::Image& image, juce::Rectangle<int> area)
{
    area = area.getIntersection (image.getBounds());

    if (area.isEmpty())
    {
        ADD_FAILURE() << "no pixel to sample in " << area.toString();
        return {};
    }

    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    std::map<juce::uint32, int> counts;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            ++counts[pixels.getPixelColour (x, y).getPixelARGB().getNativeARGB()];

    juce::uint32 background = 0;
    int most = 0;

    for (const auto& [argb, count] : counts)
        if (count > most)
        {
            most = count;
            background = argb;
        }

    const auto distance = [background] (juce::uint32 argb)
    {
        int sum = 0;

        for (int shift = 0; shift < 32; shift += 8)
            sum += std::abs ((int) ((argb >> shift) & 0xFF) - (int) ((background >> shift) & 0xFF));

        return sum;
    };

    juce::Colour ink;
    int farthest = -1;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto colour = pixels.getPixelColour (x, y);
            const auto d = distance (colour.getPixelARGB().getNativeARGB());

            if (d > farthest)
            {
                farthest = d;
                ink = colour;
            }
        }

    return ink;
}

// The same colour within a tolerance on each of red, green and blue (alpha is not compared: over a
// transparent background it is the coverage).
inline ::testing::AssertionResult coloursNear (juce::Colour actual, juce::Colour expected, int tolerance = 8)
{
    const auto off = [&] (juce::uint8 a, juce::uint8 b) { return std::abs ((int) a - (int) b) > tolerance; };

    if (off (actual.getRed(), expected.getRed()) || off (actual.getGreen(), expected.getGreen()) ||
        off (actual.getBlue(), expected.getBlue()))
        return ::testing::AssertionFailure() << "0x" << actual.toDisplayString (true) << " is not 0x"
                                             << expected.toDisplayString (true) << " within " << tolerance;

    return ::testing::AssertionSuccess();
}

} // namespace kolvaray::testing
