#include "ui/editor/reactor/ReactorShape.h"
#include "ui/editor/reactor/ReactorGlow.h"
#include "ui/editor/reactor/ReactorInterior.h"
#include "ui/editor/reactor/ReactorLayers.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include <cmath>

namespace kolvaray
{
namespace
{
    using ui::buildEyeShape;
    using ui::EyeShape;

    constexpr float cx = 500.0f, cy = 260.0f, unit = 118.0f;

    TEST (ReactorTint, IceAtTheCleanPointAndTheFullAccentFromAThirdOfTheTravel)
    {
        const struct
        {
            float eye;
            juce::uint32 tint;
        } cases[] = {
            {0.0f, 0xFFEAF2FF},  {0.0099f, 0xFFEAF2FF}, {-0.0099f, 0xFFEAF2FF}, {-0.34f, 0xFFFF2D3E},
            {-1.0f, 0xFFFF2D3E}, {0.34f, 0xFF3FE3FF},   {1.0f, 0xFF3FE3FF},
        };

        for (const auto& c : cases)
            EXPECT_EQ (ui::eyeTint (c.eye).getARGB(), c.tint) << c.eye;

        // Halfway to the full accent, halfway between the colours.
        const auto half = ui::eyeTint (1.0f / 6.0f);
        EXPECT_NEAR (half.getRed(), (0xEA + 0x3F) / 2, 1);
        EXPECT_NEAR (half.getGreen(), (0xF2 + 0xE3) / 2, 1);
    }

    TEST (ReactorShape, NeutralLidsAreStraightPolylinesOnTheNeutralTable)
    {
        const auto s = buildEyeShape (0.0f, 0.0f, 0.0f, 0.0f, cx, cy);
        EXPECT_EQ (s.halfWidth, 248.0f);
        EXPECT_EQ (s.tension, 0.0f);

        const float upper[] = {0.1f, -0.55f, -0.8f, -0.86f, -0.8f, -0.55f, 0.1f};
        const float lower[] = {0.1f, 0.52f, 0.74f, 0.8f, 0.74f, 0.52f, 0.1f};

        for (size_t i = 0; i < 7; ++i)
        {
            EXPECT_NEAR (s.upperLid[i].x, cx + (2.0f * (float) i / 6.0f - 1.0f) * 248.0f, 1.0e-3f);
            EXPECT_NEAR (s.upperLid[i].y, cy + unit * upper[i], 1.0e-3f);
            EXPECT_NEAR (s.lowerLid[i].y, cy + unit * lower[i], 1.0e-3f);
        }

        // Tension 0: every curve point lies on the segment between two lid points.
        for (size_t n = 0; n < 37; ++n)
        {
            const auto k = std::min<size_t> (n / 6, 5);
            const auto t = (float) (n - 6 * k) / 6.0f;
            const auto expected = s.upperLid[k] + (s.upperLid[k + 1] - s.upperLid[k]) * t;
            EXPECT_NEAR (s.upperCurve[n].getDistanceFrom (expected), 0.0f, 1.0e-3f) << n;
        }

        EXPECT_EQ (s.upperCurve[36], s.upperLid[6]);
    }

    TEST (ReactorShape, ABlinkHalfwayClosesTheLidsToASlit)
    {
        const auto s = buildEyeShape (0.0f, 0.5f, 0.0f, 0.0f, cx, cy);

        for (size_t i = 0; i < 7; ++i)
        {
            EXPECT_NEAR (s.upperLid[i].y, cy + 0.2f * unit, 1.0e-3f);
            EXPECT_NEAR (s.lowerLid[i].y - s.upperLid[i].y, 0.02f * unit, 1.0e-3f);
        }

        // At full ENHANCE a blink closes the eye only to 60 %.
        const auto open = buildEyeShape (1.0f, 0.0f, 0.0f, 0.0f, cx, cy);
        const auto blinking = buildEyeShape (1.0f, 0.5f, 0.0f, 0.0f, cx, cy);
        EXPECT_NEAR (blinking.upperLid[3].y - open.upperLid[3].y, (0.2f - (-1.0f)) * 0.6f * unit, 1.0e-2f);
    }

    TEST (ReactorShape, TheEyeShakesOnlyBelowSeventyPercentDestroy)
    {
        // How far the upper lid point i travels over a few seconds of the clock.
        const auto travel = [] (float shownEye, size_t i)
        {
            float lowest = 1.0e9f, highest = -1.0e9f;

            for (int step = 0; step < 4000; ++step)
            {
                const auto y = buildEyeShape (shownEye, 0.0f, 0.001f * (float) step, 0.0f, cx, cy).upperLid[i].y;
                lowest = std::min (lowest, y);
                highest = std::max (highest, y);
            }

            return highest - lowest;
        };

        // The shake's phase is taken in eighths of its period, so a point reaches at least cos (pi / 8) of
        // its full swing.
        const auto least = std::cos (juce::MathConstants<float>::pi / 8.0f);
        EXPECT_EQ (travel (-0.7f, 3), 0.0f);
        EXPECT_EQ (travel (0.5f, 3), 0.0f);

        for (size_t i = 0; i < 7; ++i)
        {
            SCOPED_TRACE (i);
            EXPECT_LE (travel (-1.0f, i), 2.0f * 2.2f + 1.0e-3f); // +-2.2 px at full DESTROY
            EXPECT_GE (travel (-1.0f, i), 2.0f * 2.2f * least);
            EXPECT_LE (travel (-0.85f, i), 2.0f * 1.1f + 1.0e-3f);
            EXPECT_GE (travel (-0.85f, i), 2.0f * 1.1f * least);
        }

        // Eight phases, over and over: a period of the tremble later the shape is the same.
        const auto period = 2.0f * juce::MathConstants<float>::pi / 47.0f;
        std::set<float> shapes;

        for (int step = 0; step < 200; ++step)
        {
            const auto clock = 0.013f * (float) step;
            const auto now = buildEyeShape (-1.0f, 0.0f, clock, 0.0f, cx, cy);
            const auto later = buildEyeShape (-1.0f, 0.0f, clock + 3.0f * period, 0.0f, cx, cy);
            EXPECT_NEAR (now.upperLid[3].y, later.upperLid[3].y, 1.0e-3f);
            shapes.insert (std::round (now.upperLid[3].y * 1000.0f));
        }

        EXPECT_EQ (shapes.size(), 8u);

        // The lower lid shakes half as far, the other way.
        const auto a = buildEyeShape (-1.0f, 0.0f, 0.3f, 0.0f, cx, cy);
        const auto b = buildEyeShape (-1.0f, 0.0f, 0.0f, 0.0f, cx, cy);
        EXPECT_NEAR (a.lowerLid[2].y - b.lowerLid[2].y, -0.5f * (a.upperLid[2].y - b.upperLid[2].y), 1.0e-3f);
    }

    TEST (ReactorShape, OnTheEnhanceSideNoSpikeRisesAboveTheTopBeforeTheKick)
    {
        for (const auto eye : {0.2f, 0.6f, 1.0f})
        {
            const auto s = buildEyeShape (eye, 0.0f, 0.0f, 0.0f, cx, cy);

            for (const auto& spike : s.spikes)
                EXPECT_GE (spike.y, 16.0f) << eye;

            // The kick drops brow and spikes and lifts the lower plate by the same amount.
            const auto kicked = buildEyeShape (eye, 0.0f, 0.0f, 3.0f, cx, cy);

            for (size_t k = 0; k < 9; ++k)
            {
                EXPECT_NEAR (kicked.brow[k].y - s.brow[k].y, 3.0f, 1.0e-4f);
                EXPECT_NEAR (kicked.spikes[k].y - s.spikes[k].y, 3.0f, 1.0e-4f);
            }

            EXPECT_NEAR (s.plateLeft - kicked.plateLeft, 3.0f, 1.0e-4f);
        }

        // On the DESTROY side the brow tilts: up on the left, down on the right.
        const auto d = buildEyeShape (-1.0f, 0.0f, 0.0f, 0.0f, cx, cy);
        EXPECT_LT (d.brow[1].y - d.upperRim[0].y, d.brow[7].y - d.upperRim[6].y);
    }

    TEST (ReactorShape, TheEnhanceLidsAreSmoothedTowardTheSpline)
    {
        const auto s = buildEyeShape (1.0f, 0.0f, 0.0f, 0.0f, cx, cy);
        EXPECT_NEAR (s.tension, 0.35f, 1.0e-6f);
        EXPECT_EQ (s.halfWidth, 262.0f);

        // Between two lid points the curve leaves the straight segment toward the spline.
        const auto onLine = s.upperLid[1] + (s.upperLid[2] - s.upperLid[1]) * 0.5f;
        EXPECT_GT (s.upperCurve[9].getDistanceFrom (onLine), 0.1f);
        // The curve passes through every lid point.
        for (size_t k = 0; k < 7; ++k)
            EXPECT_NEAR (s.upperCurve[6 * k].getDistanceFrom (s.upperLid[k]), 0.0f, 1.0e-3f);
    }

    TEST (ReactorShape, TheOutlineRunsAlongBothLids)
    {
        const auto s = buildEyeShape (0.3f, 0.0f, 1.0f, 0.0f, cx, cy);
        juce::Path outline;
        ui::makeEyeOutline (outline, s);

        const auto bounds = outline.getBounds();
        EXPECT_NEAR (bounds.getX(), cx - s.halfWidth, 1.0e-2f);
        EXPECT_NEAR (bounds.getRight(), cx + s.halfWidth, 1.0e-2f);
        EXPECT_TRUE (outline.contains (cx, cy));
        EXPECT_FALSE (outline.contains (cx, s.upperLid[3].y - 2.0f));

        // Reusing the path leaves no trace of the last frame.
        ui::makeEyeOutline (outline, buildEyeShape (-1.0f, 0.0f, 0.0f, 0.0f, cx, cy));
        EXPECT_LT (outline.getBounds().getHeight(), bounds.getHeight());
    }

    TEST (ReactorDial, LitTicksFollowTheEye)
    {
        const auto lit = [] (float eye)
        {
            int n = 0, major = 0;

            for (int i = -9; i <= 9; ++i)
                if (ui::dialTickLit (i, ui::dialAngle (eye)))
                {
                    ++n;
                    major += i % 3 == 0 ? 1 : 0;
                }

            return std::pair (n, major);
        };

        EXPECT_EQ (lit (0.0f), std::pair (0, 0));
        EXPECT_EQ (lit (1.0f), std::pair (10, 4));
        EXPECT_EQ (lit (-1.0f), std::pair (10, 4));
        EXPECT_EQ (lit (1.5f), std::pair (10, 4));       // clamped
        EXPECT_EQ (lit (1.0f / 9.0f), std::pair (2, 1)); // exactly on the 15 degree tick
        EXPECT_EQ (lit (0.1f), std::pair (1, 1));
    }

    TEST (ReactorParticles, EmbersFlickerAndOthersFadeInAndOut)
    {
        ui::Particle drift;
        drift.maxLife = 2.0f;
        drift.life = 1.0f;
        EXPECT_NEAR (ui::particleStrength (drift, 0.0f, 1.0f), 0.7f, 1.0e-4f);
        drift.life = 2.0f;
        EXPECT_NEAR (ui::particleStrength (drift, 0.0f, 1.0f), 0.0f, 1.0e-4f);

        ui::Particle ember = drift;
        ember.wobble = 1;
        ember.life = 0.0f;
        EXPECT_EQ (ui::particleStrength (ember, 3.0f, 1.0f), 0.0f); // fades to nothing at its end
    }

    // The key of the shape's layers moves with what moves the shape by a visible fraction of a pixel, and
    // with the clock only while the eye shakes.
    TEST (ReactorShapeKey, FollowsWhatMovesTheShape)
    {
        ui::ReactorMotion base;
        base.shownEye = 0.6f;
        base.clock = 3.0f;
        const auto keyOf = [] (const ui::ReactorMotion& m, float width = 1000.0f, float scale = 1.0f) {
            return ui::shapeKey (m, width, 520.0f, {scale, scale});
        };
        const auto reference = keyOf (base);

        const struct
        {
            const char* name;
            void (*change) (ui::ReactorMotion&);
            bool moves;
        } cases[] = {
            {"the clock off the shake", [] (ui::ReactorMotion& m) { m.clock += 1.0f / 30.0f; }, false},
            {"the eye by a ten-millionth", [] (ui::ReactorMotion& m) { m.shownEye += 1.0e-7f; }, false},
            {"the eye by a ten-thousandth", [] (ui::ReactorMotion& m) { m.shownEye += 1.0e-4f; }, true},
            {"a blink", [] (ui::ReactorMotion& m) { m.blink = 0.5f; }, true},
            {"the kick by a hundredth of a pixel", [] (ui::ReactorMotion& m) { m.kickOffset += 0.01f; }, true},
        };

        for (const auto& c : cases)
        {
            auto m = base;
            c.change (m);
            EXPECT_EQ (keyOf (m) != reference, c.moves) << c.name;
        }

        EXPECT_NE (keyOf (base, 720.0f), reference);
        EXPECT_NE (keyOf (base, 1000.0f, 1.44f), reference);

        auto shaking = base;
        shaking.shownEye = -0.9f;
        auto later = shaking;
        later.clock += 1.0f / 30.0f;
        EXPECT_NE (keyOf (later), keyOf (shaking)) << "the shake moves with the clock";
    }

    TEST (ReactorTintCache, SizesRoundUpToSixtyFourWithinLimits)
    {
        const struct
        {
            float px;
            int size;
        } cases[] = {{254.88f, 256}, {509.76f, 512}, {1.0f, 64}, {0.0f, 64}, {4000.0f, 2048}, {256.01f, 320}};

        for (const auto& c : cases)
            EXPECT_EQ (ui::TintCache::sizeFor (c.px), c.size) << c.px;
    }

    TEST (ReactorTintCache, RendersOncePerColourAndSizeAndCallsTheLoaderOnlyThen)
    {
        juce::Image source (juce::Image::RGB, 128, 128, true);
        source.setPixelAt (64, 64, juce::Colours::white);
        int loads = 0;
        const ui::TintCache::Loader loader = [&]
        {
            ++loads;
            return source;
        };

        ui::TintCache cache;
        const auto ice = juce::Colour (0xFFEAF2FF), cyan = juce::Colour (0xFF3FE3FF);

        for (int frame = 0; frame < 5; ++frame)
        {
            EXPECT_EQ (cache.get (ice, 254.88f, loader).getWidth(), 256);
            EXPECT_EQ (cache.get (cyan, 254.88f, loader).getWidth(), 256);
        }

        EXPECT_EQ (loads, 2);
        ASSERT_EQ (cache.entries().size(), 2u);
        EXPECT_EQ (ui::TintCache::keyOf (cache.entries()[0]), (juce::uint64) 0xFFEAF2FF << 32 | 256u);

        // A new display scale renders the entry again in place.
        EXPECT_EQ (cache.get (ice, 509.76f, loader).getWidth(), 512);
        EXPECT_EQ (cache.entries().size(), 2u);
        EXPECT_EQ (loads, 3);
        EXPECT_EQ (cache.renders(), 3);
    }

    // A picture that turns by less than a step a frame is laid from the copy kept for its step. Turned in such
    // frames by 0.3 rad, near the centre (where a step's rounding moves nothing) it is the picture drawn at that
    // spin directly, as a fresh face, whose first frame jumps, draws it; a copy gone stale would show it 0.3 rad
    // back, five pixels along the spokes there. Within one step nothing is drawn anew.
    TEST (ReactorTurnedPicture, ASlowTurnIsLaidFromItsStepAndFollowsTheSpin)
    {
        juce::Image spokes (juce::Image::RGB, 256, 256, false);

        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
            {
                const auto angle = std::atan2 ((float) y - 127.5f, (float) x - 127.5f);
                spokes.setPixelAt (x, y,
                                   ((int) std::floor (angle * 8.0f / juce::MathConstants<float>::pi) & 1) != 0
                                       ? juce::Colour (0xFFB0B0B0)
                                       : juce::Colour (0xFF101010));
            }

        ui::FaceFrame f;
        f.cx = 200.0f;
        f.cy = 150.0f;
        f.unit = 118.0f;
        f.eyeAbs = 0.1f; // the ENHANCE picture at 0.3 over the base one
        constexpr float eye = 0.1f;

        juce::Path outline;
        outline.addEllipse (20.0f, 60.0f, 360.0f, 180.0f);
        const juce::Rectangle<int> bounds (400, 300);
        const juce::EdgeTable eyeArea (bounds, outline, {});
        const auto eyeBounds = outline.getBounds().getSmallestIntegerContainer();

        const auto frame = [&] (ui::ReactorImages& images, float spin)
        {
            juce::Image canvas (juce::Image::ARGB, 400, 300, false);
            canvas.clear (bounds, juce::Colour (0xFF030306));
            juce::Graphics g (canvas);
            const ui::CanvasTarget target{canvas, eyeArea, {}, eyeBounds};
            ui::drawReactorImage (images, g, f, eye, spin, 1.0f, &target);
            return canvas;
        };

        ui::ReactorImages turning;
        turning.loader = [&] { return spokes; };
        const auto first = frame (turning, 0.0f);
        const auto sameStep = frame (turning, 0.001f);
        ASSERT_EQ (turning.turned.renders, 1);

        std::vector<juce::Point<int>> samples;

        for (int i = 0; i < 12; ++i)
            samples.push_back (
                juce::Point<float> (200.0f, 150.0f).getPointOnCircumference (14.0f, (float) i * 0.52f).toInt());

        for (const auto& p : samples)
            EXPECT_EQ (sameStep.getPixelAt (p.x, p.y), first.getPixelAt (p.x, p.y)) << p.toString();

        juce::Image turned;

        for (int n = 1; n <= 100; ++n)
            turned = frame (turning, 0.003f * (float) n);

        EXPECT_GT (turning.turned.renders, 50);

        ui::ReactorImages fresh;
        fresh.loader = [&] { return spokes; };
        const auto direct = frame (fresh, 0.3f);
        EXPECT_EQ (fresh.turned.renders, 0);

        int moved = 0;

        for (const auto& p : samples)
        {
            const auto want = direct.getPixelAt (p.x, p.y), got = turned.getPixelAt (p.x, p.y);
            EXPECT_NEAR (got.getRed(), want.getRed(), 10) << p.toString();
            EXPECT_NEAR (got.getBlue(), want.getBlue(), 10) << p.toString();
            moved += std::abs (first.getPixelAt (p.x, p.y).getRed() - want.getRed()) > 40 ? 1 : 0;
        }

        EXPECT_GE (moved, 3);
    }

    TEST (ReactorTintCache, AUniformPictureTintsEveryPixelAlikeEdgesIncluded)
    {
        // Rescaled down, up and not at all, from RGB as the embedded picture is and from ARGB: every pixel,
        // the edge rows and columns too, is the one tinted grey, opaque.
        const struct
        {
            juce::Image::PixelFormat format;
            int sourceSize, size;
        } cases[] = {{juce::Image::RGB, 128, 64},
                     {juce::Image::RGB, 32, 64},
                     {juce::Image::RGB, 64, 64},
                     {juce::Image::ARGB, 128, 64}};
        const auto tint = juce::Colour (0xFF3FE3FF);
        const auto grey = juce::Colour (0xFF666666);

        juce::Image onePixel (juce::Image::ARGB, 1, 1, true);
        onePixel.setPixelAt (0, 0, grey);
        const auto expected = ui::makeTintedImage (onePixel, tint, 1).getPixelAt (0, 0);
        ASSERT_EQ (expected.getAlpha(), 255);

        for (const auto& c : cases)
        {
            juce::Image source (c.format, c.sourceSize, c.sourceSize, false);
            source.clear (source.getBounds(), grey);
            const auto tinted = ui::makeTintedImage (source, tint, c.size);
            ASSERT_EQ (tinted.getWidth(), c.size);
            int wrong = 0;

            for (int y = 0; y < c.size; ++y)
                for (int x = 0; x < c.size; ++x)
                    wrong += tinted.getPixelAt (x, y) == expected ? 0 : 1;

            EXPECT_EQ (wrong, 0) << c.sourceSize << " to " << c.size;
        }
    }

    TEST (ReactorTintCache, DarkTakesTheTintAndBrightBurnsToWhite)
    {
        // Columns: black, grey 0x66, white, a colour whose brightest channel is 0x80, grey 0x80.
        const juce::uint32 columns[] = {0xFF000000, 0xFF666666, 0xFFFFFFFF, 0xFF804020, 0xFF808080};
        juce::Image source (juce::Image::RGB, 5, 5, true);

        for (int x = 0; x < 5; ++x)
            for (int y = 0; y < 5; ++y)
                source.setPixelAt (x, y, juce::Colour (columns[x]));

        const auto tinted = ui::makeTintedImage (source, juce::Colour (0xFFFF2D3E), 5);
        ASSERT_EQ (tinted.getFormat(), juce::Image::ARGB);
        ASSERT_EQ (tinted.getWidth(), 5);

        const auto dark = tinted.getPixelAt (0, 0);
        EXPECT_EQ (dark.getARGB(), 0xFF000000);

        const auto mid = tinted.getPixelAt (1, 0);
        EXPECT_GT (mid.getRed(), 100);
        EXPECT_LT (mid.getBlue(), mid.getRed() / 3); // the tint's own hue

        const auto hot = tinted.getPixelAt (2, 0);
        EXPECT_GT (hot.getGreen(), 200); // burnt toward white
        EXPECT_EQ (hot.getRed(), 255);

        // Only the brightest channel counts.
        EXPECT_EQ (tinted.getPixelAt (3, 2), tinted.getPixelAt (4, 2));
    }
} // namespace
} // namespace kolvaray
