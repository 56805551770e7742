/*
 * Checks the measures and the painting of a knob face without a Knob component. The geometry tests
 * compare radii, angles and shadow keys with numbers worked out by hand. The painting tests draw
 * into an image and ask whether it is blank, not what it looks like. Shadow images are kept in a
 * KnobFonts record; ui::knobFonts() hands out a shared one, so tests that use it compare cache
 * sizes before and after instead of expecting a fixed count.
 */
#include "ui/UiHarness.h"

#include "ui/toolkit/knob/KnobFace.h"

#include <cmath>
#include <limits>

namespace kolvaray
{
namespace
{
    using testing::isBlank;
    using testing::paintToImage;

    constexpr float degrees = juce::MathConstants<float>::pi / 180.0f;

    TEST (KnobGeometry, SizeClassesAndRadii)
    {
        // The arc radius is half the side, less 1 and half the ring: 30 - 1 - 2.5 = 26.5. The
        // inner radius lies 7.5 further in on a big face and 4.6 on a small one: 26.5 - 7.5 = 19,
        // 18.4 - 4.6 = 13.8. The class changes at 60, so a side of 59.9 has the larger arc.
        const struct
        {
            float side, ring, arc, inner;
            bool big;
        } cases[] = {
            {60.0f, 5.0f, 26.5f, 19.0f, true},
            {42.0f, 3.2f, 18.4f, 13.8f, false},
            {59.9f, 3.2f, 27.35f, 22.75f, false}, // just under 60 is still small
            {80.0f, 5.0f, 36.5f, 29.0f, true},
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.side);
            const auto geo = ui::knobGeometryFor (c.side);
            EXPECT_EQ (geo.big, c.big);
            EXPECT_FLOAT_EQ (geo.side, c.side);
            EXPECT_FLOAT_EQ (geo.ringWidth, c.ring);
            EXPECT_NEAR (geo.arcRadius, c.arc, 1.0e-4f);
            EXPECT_NEAR (geo.innerRadius, c.inner, 1.0e-4f);
        }
    }

    TEST (KnobGeometry, ProportionsMapToTheTravelClamped)
    {
        // The angle is -135 + 270 * proportion, so 0.25 gives -67.5. Finite values outside 0..1
        // stop at the nearer end. Infinity is handled like NaN and goes to the start, not to the
        // end.
        const struct
        {
            float proportion, angleDegrees;
        } cases[] = {{0.0f, -135.0f},
                     {0.25f, -67.5f},
                     {0.5f, 0.0f},
                     {1.0f, 135.0f},
                     {1.3f, 135.0f},
                     {-0.2f, -135.0f},
                     {std::numeric_limits<float>::quiet_NaN(), -135.0f},
                     {std::numeric_limits<float>::infinity(), -135.0f}};

        for (const auto& c : cases)
            EXPECT_NEAR (ui::knobAngle (c.proportion), c.angleDegrees * degrees, 1.0e-5f) << c.proportion;

        // Angle 0 points up and angles grow clockwise, so 90 degrees is to the right.
        const auto top = ui::knobPoint ({50.0f, 50.0f}, 0.0f, 10.0f);
        EXPECT_NEAR (top.x, 50.0f, 1.0e-4f);
        EXPECT_NEAR (top.y, 40.0f, 1.0e-4f);
        const auto right = ui::knobPoint ({50.0f, 50.0f}, 90.0f * degrees, 10.0f);
        EXPECT_NEAR (right.x, 60.0f, 1.0e-4f);
        EXPECT_NEAR (right.y, 50.0f, 1.0e-4f);
    }

    TEST (KnobGeometry, ShadowKeysShareQuarterPixelsPerSizeClass)
    {
        // The key is twice the inner radius in rounded quarter pixels, plus 1 for a big face. 19 *
        // 4 = 76; 13.8 * 4 = 55.2 rounds to 55.
        EXPECT_EQ (ui::knobShadowKey (ui::knobGeometryFor (60.0f)), 2 * 76 + 1);
        EXPECT_EQ (ui::knobShadowKey (ui::knobGeometryFor (42.0f)), 2 * 55);

        // Inner radii 13.8 and 13.85 round to the same quarter pixel; 13.95 does not.
        EXPECT_EQ (ui::knobShadowKey (ui::knobGeometryFor (42.0f)), ui::knobShadowKey (ui::knobGeometryFor (42.1f)));
        // A side of 42.3 has an inner radius of 13.95, and 13.95 * 4 = 55.8 rounds to 56.
        EXPECT_NE (ui::knobShadowKey (ui::knobGeometryFor (42.0f)), ui::knobShadowKey (ui::knobGeometryFor (42.3f)));

        auto big = ui::knobGeometryFor (60.0f);
        auto small = big;
        small.big = false;
        EXPECT_NE (ui::knobShadowKey (big), ui::knobShadowKey (small)) << "the size class is part of the key";
    }

    class KnobFace : public testing::UiTest
    {
    protected:
        const look::Shades shades = look::accentShades (juce::Colour (0xFFEEF4FF));

        juce::Image paintKnob (int side, float proportion, const ui::KnobPaintState& state = {},
                               const ui::KnobTexts& texts = {}, const std::vector<ui::LinkRing>& rings = {})
        {
            // Leaves a margin of 5 px around the face.
            return paintToImage (side + 10, side + 10,
                                 [&] (juce::Graphics& g)
                                 {
                                     ui::drawKnob (ui::knobFonts(), g, {5.0f, 5.0f, (float) side, (float) side},
                                                   proportion, shades, state, texts, rings);
                                 });
        }
    };

    TEST_F (KnobFace, ShadowImagesAreRenderedOncePerKey)
    {
        auto& fonts = ui::knobFonts();
        const auto first = ui::knobShadowImage (fonts, ui::knobGeometryFor (42.0f));
        // Counted after the first call, when the entry for this key is sure to be there, whatever
        // other tests have put into the shared record.
        const auto entries = fonts.shadowCache.size();

        // juce::Image compares the pixel data it refers to, not the colours, so equality means one
        // shared image.
        EXPECT_EQ (ui::knobShadowImage (fonts, ui::knobGeometryFor (42.1f)), first) << "the same image, not a copy";
        EXPECT_EQ (fonts.shadowCache.size(), entries);
        // 2 * 13.8 = 27.6 goes up to 28, and a blur of 6 adds 24: 52 px. The big face below has 2
        // * 19 = 38 and a blur of 9, which gives 74.
        EXPECT_EQ (first.getWidth(), 28 + 4 * 6) << "ceil (2 r) + 4 blur";
        EXPECT_EQ (first.getHeight(), first.getWidth());
        EXPECT_FALSE (isBlank (first));

        const auto big = ui::knobShadowImage (fonts, ui::knobGeometryFor (60.0f));
        EXPECT_EQ (big.getWidth(), 38 + 4 * 9);
        EXPECT_NE (big, first);
    }

    TEST_F (KnobFace, PaintsAtBothSizeClassesInEveryState)
    {
        // The last ring holds a value of 1.2, beyond the 0..1 range, and must still paint.
        const std::vector<ui::LinkRing> threeRings{
            {0xFFF5A524, 0.2f, 0.7f, 0.5f}, {0xFFA3E635, 0.4f, 0.4f, -1.0f}, {0xFFA78BFA, 0.0f, 1.0f, 1.2f}};

        const struct
        {
            const char* name;
            float proportion;
            ui::KnobPaintState state;
            ui::KnobTexts texts;
            std::vector<ui::LinkRing> rings;
        } cases[] = {
            {"plain", 0.6f, {}, {}, {}},
            {"dimmed", 0.6f, {true, false, 0.0f}, {}, {}},
            {"highlighted", 0.6f, {false, true, 0.0f}, {}, {}},
            {"bipolar below its origin", 0.25f, {false, false, 0.5f}, {}, {}},
            {"at its origin", 0.5f, {false, false, 0.5f}, {}, {}},
            {"past its end", 1.3f, {}, {}, {}},
            {"with a readout", 0.4f, {}, {"-12.5", "Drive"}, {}},
            {"with a long readout", 0.4f, {}, {"12345.678 Hz", {}}, {}},
            {"with three rings", 0.4f, {}, {}, threeRings},
            {"with dimmed rings", 0.4f, {true, false, 0.0f}, {}, threeRings},
        };

        for (const auto& c : cases)
            for (const int side : {42, 60})
            {
                SCOPED_TRACE (juce::String (c.name) + " at " + juce::String (side));
                EXPECT_FALSE (isBlank (paintKnob (side, c.proportion, c.state, c.texts, c.rings)));
            }
    }

    TEST_F (KnobFace, TinyFacesDrawTheirTrackOnly)
    {
        // With the small-face radii a side of 10 has an arc radius of 5 - 2.6 = 2.4, but an inner
        // radius of 2.4 - 4.6, below zero. At a side of 3 the arc radius is negative too: 1.5 -
        // 2.6.
        EXPECT_FALSE (isBlank (paintKnob (10, 0.5f))) << "no cap or pointer fit, the track does";
        EXPECT_TRUE (isBlank (paintKnob (3, 0.5f))) << "no room for a track either";
    }

    TEST_F (KnobFace, PaintsWithoutTheLook)
    {
        // A record of its own with plain fonts, so the cache starts empty and the count below can
        // be exact.
        auto fallback = ui::KnobFonts{juce::Font (15.0f), juce::Font (10.0f), juce::Font (11.0f), {}};
        const auto image = paintToImage (70, 70,
                                         [&] (juce::Graphics& g) {
                                             ui::drawKnob (fallback, g, {5, 5, 60, 60}, 0.3f, shades, {},
                                                           {"1.0", "Mix"}, {{0xFF4ADE80, 0.1f, 0.9f, 0.5f}});
                                         });
        EXPECT_FALSE (isBlank (image));
        EXPECT_EQ (fallback.shadowCache.size(), 1u) << "the shadow goes into the record it is given";
    }
} // namespace
} // namespace kolvaray
