// Draws the reactor face's core picture and writes it as a PNG: a bright core disc with a soft falloff on
// black, a ring of light around it, two rings of swept blades and a metal rim. Only arithmetic on the pixel
// position, so every run writes the same picture.
//
//   kolvaray_make_reactor_image resources/reactor_core.png

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <cstdint>
#include <iostream>

namespace
{
constexpr int side = 1024;
constexpr int samplesPerAxis = 3; // 9 samples per pixel keep the blade edges smooth
constexpr double pi = 3.14159265358979323846;

double clamp01 (double x)
{
    return x < 0.0 ? 0.0 : (x > 1.0 ? 1.0 : x);
}

double smoothstep (double edge0, double edge1, double x)
{
    const auto t = clamp01 ((x - edge0) / (edge1 - edge0));
    return t * t * (3.0 - 2.0 * t);
}

// 1 inside [from, to] with soft edges `soft` wide.
double band (double x, double from, double to, double soft)
{
    return smoothstep (from - soft, from + soft, x) * (1.0 - smoothstep (to - soft, to + soft, x));
}

// A fixed integer hash for the fine grain of the metal, the same on every machine.
double grain (int x, int y)
{
    auto h = (std::uint32_t) x * 0x9E3779B1u ^ (std::uint32_t) y * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return (double) (h & 1023u) / 1023.0 - 0.5;
}

// One ring of blades between the radii r0 and r1 (fractions of the disc radius), swept by `sweep` radians
// from the inner to the outer edge.
double blades (double r, double angle, double r0, double r1, int count, double sweep, double width)
{
    const auto span = band (r, r0, r1, 0.006);

    if (span <= 0.0)
        return 0.0;

    const auto along = clamp01 ((r - r0) / (r1 - r0));
    const auto phase = (angle + sweep * along) * count / (2.0 * pi);
    const auto f = phase - std::floor (phase); // 0..1 across one blade and its gap
    const auto blade = band (f, 0.5 - width, 0.5 + width, 0.02);
    // A lit leading edge and a darker trailing face give the blades their bevel.
    const auto bevel = 0.55 + 0.45 * std::sin ((f - 0.5 + width) / (2.0 * width) * pi);
    return span * (0.05 + blade * (0.09 + 0.09 * bevel) * (0.7 + 0.3 * along));
}

// The brightness 0..1 of the picture at a point, in units of the disc radius from the centre.
double brightness (double dx, double dy)
{
    const auto r = std::sqrt (dx * dx + dy * dy);

    if (r >= 1.0)
        return 0.0;

    const auto angle = std::atan2 (dy, dx);

    const auto core = 1.0 - smoothstep (0.04, 0.30, r);                      // the bright core disc and its falloff
    const auto halo = 0.5 * std::exp (-r / 0.2);                             // soft light around it
    const auto ring = 0.35 * std::exp (-std::pow ((r - 0.25) / 0.025, 2.0)); // the glowing ring core
    const auto inner = blades (r, angle, 0.33, 0.58, 18, 0.9, 0.22);
    const auto outer = blades (r, angle, 0.62, 0.86, 30, -0.6, 0.2);
    const auto rim = band (r, 0.89, 0.985, 0.004) * (0.16 + 0.08 * std::cos (angle - 2.3)) // light from the top left
                     + 0.12 * band (r, 0.935, 0.945, 0.003);                               // a groove catching light
    const auto edge = 1.0 - smoothstep (0.985, 1.0, r);

    return clamp01 ((core + halo + ring + inner + outer + rim) * edge);
}

juce::Image drawReactorImage()
{
    juce::Image image (juce::Image::RGB, side, side, true);
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    constexpr double radius = 0.5 * side - 6.0;

    for (int y = 0; y < side; ++y)
    {
        for (int x = 0; x < side; ++x)
        {
            double sum = 0.0;

            for (int sy = 0; sy < samplesPerAxis; ++sy)
                for (int sx = 0; sx < samplesPerAxis; ++sx)
                {
                    const auto px = x + (sx + 0.5) / samplesPerAxis - 0.5 * side;
                    const auto py = y + (sy + 0.5) / samplesPerAxis - 0.5 * side;
                    sum += brightness (px / radius, py / radius);
                }

            auto v = sum / (samplesPerAxis * samplesPerAxis);

            if (v > 0.0)
                v = clamp01 (v + 0.025 * grain (x, y) * (1.0 - v));

            // A faint warm cast: the face tints the picture by its brightest channel.
            const auto level = v * 255.0;
            const auto red = (juce::uint8) std::lround (level);
            const auto green = (juce::uint8) std::lround (level * 0.97);
            const auto blue = (juce::uint8) std::lround (level * 0.92);
            pixels.setPixelColour (x, y, juce::Colour (red, green, blue));
        }
    }

    return image;
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: kolvaray_make_reactor_image output.png\n";
        return 2;
    }

    const juce::File output (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const auto image = drawReactorImage();

    output.deleteFile();
    juce::FileOutputStream stream (output);
    juce::PNGImageFormat png;

    if (stream.failedToOpen() || !png.writeImageToStream (image, stream))
    {
        std::cerr << "cannot write " << output.getFullPathName() << "\n";
        return 1;
    }

    return 0;
}
