#include "ui/PixelProbe.h"
#include "ui/UiHarness.h"

#include "ui/toolkit/paint/PaintKit.h"

#include <cmath>
#include <limits>

namespace kolvaray
{
namespace
{
    using testing::isBlank;
    using testing::paintToImage;

    struct MixCase
    {
        juce::uint32 a, b;
        float t;
        juce::uint32 expected;
    };

    TEST (PaintKitMaths, MixColourRoundsClampsAndIsOpaque)
    {
        const MixCase cases[] = {
            {0xFF000000, 0xFFFFFFFF, 0.5f, 0xFF808080},
            {0xFF000000, 0xFFFFFFFF, 0.0f, 0xFF000000},
            {0x00102030, 0x80405060, 1.0f, 0xFF405060},  // alpha of neither input
            {0xFF000000, 0xFFFFFFFF, 2.0f, 0xFFFFFFFF},  // past the end: clamped, not wrapped to 0xFE
            {0xFF808080, 0xFFFFFFFF, -1.5f, 0xFF000000}, // before the start: clamped, not wrapped
            {0xFF6C4DFF, 0xFFA98BFF, 0.6f, 0xFF9172FF},
            {0xFF6C4DFF, 0xFFA98BFF, std::numeric_limits<float>::quiet_NaN(), 0xFF000000},
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.t);
            EXPECT_EQ (ui::mixColour (juce::Colour (c.a), juce::Colour (c.b), c.t).getARGB(), c.expected);
        }
    }

    TEST (PaintKitMaths, FormatHz)
    {
        const struct
        {
            float hz;
            const char* full;
            const char* shortForm;
        } cases[] = {
            {440.4f, "440 Hz", "440"},       {440.5f, "441 Hz", "441"},
            {999.6f, "1.00 kHz", "1.00k"},   {1000.0f, "1.00 kHz", "1.00k"},
            {1500.0f, "1.50 kHz", "1.50k"},  {9999.0f, "10.0 kHz", "10.0k"},
            {10000.0f, "10.0 kHz", "10.0k"}, {12345.0f, "12.3 kHz", "12.3k"},
            {20000.0f, "20.0 kHz", "20.0k"}, {0.0f, "0 Hz", "0"},
            {-2.5f, "-3 Hz", "-3"},
        };

        for (const auto& c : cases)
        {
            EXPECT_EQ (ui::formatHz (c.hz), c.full) << c.hz;
            EXPECT_EQ (ui::formatHzShort (c.hz), c.shortForm) << c.hz;
        }

        EXPECT_EQ (ui::formatHz (std::numeric_limits<float>::quiet_NaN()), "0 Hz");
    }

    TEST (PaintKitMaths, EyeMapAmountCountsOnlyTheViewedSide)
    {
        EXPECT_FLOAT_EQ (ui::eyeMapAmount (true, -1.5f), 1.0f);
        EXPECT_FLOAT_EQ (ui::eyeMapAmount (true, -0.4f), 0.4f);
        EXPECT_FLOAT_EQ (ui::eyeMapAmount (true, 0.3f), 0.0f);
        EXPECT_FLOAT_EQ (ui::eyeMapAmount (false, 0.3f), 0.3f);
        EXPECT_FLOAT_EQ (ui::eyeMapAmount (false, 1.2f), 1.0f);
        EXPECT_FLOAT_EQ (ui::eyeMapAmount (false, -0.3f), 0.0f);

        ui::ModulationSnapshot snapshot;
        snapshot.eye = -0.25f;
        EXPECT_FLOAT_EQ (ui::eyeMapAmount (&snapshot), 0.25f) << "a new snapshot edits the DESTROY side";
        snapshot.destroySide = false;
        EXPECT_FLOAT_EQ (ui::eyeMapAmount (&snapshot), 0.0f);
        EXPECT_FLOAT_EQ (ui::eyeMapAmount (nullptr), 0.0f);
    }

    TEST (SegmentGeometry, HorizontalSegmentsShareTheRoomWithTwoPixelGaps)
    {
        const std::vector<float> widths{29.2f, 40.0f};
        EXPECT_FLOAT_EQ (ui::measureSegmentWidths (widths, 8.0f), 4.0f + 2.0f + (30.0f + 16.0f) + (40.0f + 16.0f));

        const auto rects = ui::segmentRects ({10.0f, 5.0f, 200.0f, 30.0f}, widths, {});
        ASSERT_EQ (rects.size(), 2u);
        const auto extra = (200.0f - 108.0f) / 2.0f;
        EXPECT_EQ (rects[0], juce::Rectangle<float> (12.0f, 7.0f, 46.0f + extra, 26.0f));
        EXPECT_EQ (rects[1], juce::Rectangle<float> (rects[0].getRight() + 2.0f, 7.0f, 56.0f + extra, 26.0f));
        EXPECT_FLOAT_EQ (rects[1].getRight(), 208.0f) << "they fill the rectangle less 2 px on each side";
    }

    TEST (SegmentGeometry, CaptionsTooWideKeepTheirWidthsAndOverflow)
    {
        const auto rects = ui::segmentRects ({0.0f, 0.0f, 50.0f, 24.0f}, {30.0f, 40.0f}, {});
        ASSERT_EQ (rects.size(), 2u);
        EXPECT_FLOAT_EQ (rects[0].getWidth(), 46.0f);
        EXPECT_FLOAT_EQ (rects[1].getX(), 50.0f);
        EXPECT_FLOAT_EQ (rects[1].getWidth(), 56.0f);
        EXPECT_GT (rects[1].getRight(), 50.0f);
    }

    TEST (SegmentGeometry, VerticalSegmentsShareTheHeight)
    {
        ui::segmentLayout layout;
        layout.vertical = true;
        const auto rects = ui::segmentRects ({0.0f, 0.0f, 100.0f, 64.0f}, {10.0f, 80.0f, 300.0f}, layout);
        ASSERT_EQ (rects.size(), 3u);
        const auto sh = (60.0f - 4.0f) / 3.0f;

        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (rects[(size_t) i], juce::Rectangle<float> (2.0f, 2.0f + (float) i * (sh + 2.0f), 96.0f, sh));

        layout.vertical = true;
        const auto squashed = ui::segmentRects ({0.0f, 0.0f, 3.0f, 3.0f}, {10.0f, 10.0f}, layout);
        for (const auto& r : squashed)
            EXPECT_TRUE (r.getWidth() >= 0.0f && r.getHeight() >= 0.0f);
    }

    TEST (SegmentGeometry, NoCaptionsNoSegments)
    {
        EXPECT_TRUE (ui::segmentRects ({0.0f, 0.0f, 100.0f, 24.0f}, {}, {}).empty());
        ui::segmentLayout vertical;
        vertical.vertical = true;
        EXPECT_TRUE (ui::segmentRects ({0.0f, 0.0f, 100.0f, 24.0f}, {}, vertical).empty());
        EXPECT_EQ (ui::segmentIndexAt ({}, {5.0f, 5.0f}), -1);
    }

    TEST (SegmentGeometry, HitsReachOnePixelPastEachSegment)
    {
        const auto rects = ui::segmentRects ({0.0f, 0.0f, 108.0f, 24.0f}, {30.0f, 40.0f}, {});
        ASSERT_EQ (rects.size(), 2u); // {2, 2, 46, 20} and {50, 2, 56, 20}

        EXPECT_EQ (ui::segmentIndexAt (rects, {1.0f, 12.0f}), 0) << "one pixel left of the first";
        EXPECT_EQ (ui::segmentIndexAt (rects, {0.9f, 12.0f}), -1);
        EXPECT_EQ (ui::segmentIndexAt (rects, {20.0f, 1.0f}), 0) << "one pixel above";
        EXPECT_EQ (ui::segmentIndexAt (rects, {20.0f, 22.9f}), 0);
        EXPECT_EQ (ui::segmentIndexAt (rects, {20.0f, 23.0f}), -1) << "the bottom edge is exclusive";
        EXPECT_EQ (ui::segmentIndexAt (rects, {48.5f, 12.0f}), 0) << "the gap's first pixel";
        EXPECT_EQ (ui::segmentIndexAt (rects, {49.0f, 12.0f}), 1) << "the gap's second pixel";
        EXPECT_EQ (ui::segmentIndexAt (rects, {106.9f, 12.0f}), 1);
        EXPECT_EQ (ui::segmentIndexAt (rects, {107.0f, 12.0f}), -1);

        // Overlapping grown rectangles: the earlier segment wins.
        const std::vector<juce::Rectangle<float>> touching{{0.0f, 0.0f, 10.0f, 10.0f}, {10.5f, 0.0f, 10.0f, 10.0f}};
        EXPECT_EQ (ui::segmentIndexAt (touching, {10.2f, 5.0f}), 0);
    }

    class PaintKit : public testing::UiTest
    {
    };

    TEST_F (PaintKit, SegmentsFoundInARealFontAtTheirCentres)
    {
        const auto font = look::font (house::tokens::buttonCaption, 0.0f);
        const juce::StringArray labels{"OFF", "2X", "4X", "8X", "AUTO"};
        const juce::Rectangle<float> bounds (0.0f, 0.0f, 260.0f, 24.0f);
        const auto rects = ui::segmentRects (bounds, ui::captionWidths (font, labels), {});
        ASSERT_EQ ((int) rects.size(), labels.size());

        for (int i = 0; i < labels.size(); ++i)
            EXPECT_EQ (ui::segmentAt (bounds, font, labels, rects[(size_t) i].getCentre(), {}), i);

        EXPECT_LE (ui::measureSegments (font, labels, {}), 260.0f) << "the five captions fit";
    }

    TEST_F (PaintKit, PanelHeaderReturnsTheContentArea)
    {
        const auto shades = look::accentShades (juce::Colour (0xFF3FE3FF));
        juce::Rectangle<float> content, titled;

        paintToImage (
            200, 120,
            [&] (juce::Graphics& g)
            {
                content = ui::drawPanelHeader (g, {0.0f, 0.0f, 200.0f, 120.0f}, {}, true, shades, true);
                titled = ui::drawPanelHeader (g, {10.0f, 20.0f, 180.0f, 90.0f}, "Character", true, shades, true);
            });

        EXPECT_EQ (content, juce::Rectangle<float> (0.0f, 8.0f, 200.0f, 112.0f));
        EXPECT_EQ (titled, juce::Rectangle<float> (10.0f, 48.0f, 180.0f, 62.0f));

        juce::Rectangle<float> flat;
        paintToImage (50, 10,
                      [&] (juce::Graphics& g) {
                          flat = ui::drawPanelHeader (g, {0, 0, 50, 10}, "X", false, shades, false);
                      });
        EXPECT_EQ (flat.getHeight(), 0.0f) << "never a negative height";
    }

    // A plate lights under the pointer and darkens by a tenth when pressed, but only while its control is
    // enabled: a disabled control keeps the plain plate. Sampled near the top and the bottom of a tall plate,
    // where its vertical gradient is at its two colours.
    TEST_F (PaintKit, AButtonPlateLightsAndDarkensOnlyWhileEnabled)
    {
        const juce::Colour plainTop (0xFF1B1E24), plainBottom (0xFF15171C);
        const juce::Colour hoverTop (0xFF272A30), hoverBottom (0xFF222428);
        // Every byte times 0.9090909, truncated.
        const juce::Colour pressedTop (0xFF181B20), pressedBottom (0xFF131419);
        const juce::Colour hoverPressedTop (0xFF23262B), hoverPressedBottom (0xFF1E2024);

        const struct
        {
            ui::ButtonState state;
            juce::Colour top, bottom;
        } cases[] = {
            {{false, false, true}, plainTop, plainBottom},    {{true, false, true}, hoverTop, hoverBottom},
            {{false, true, true}, pressedTop, pressedBottom}, {{true, true, true}, hoverPressedTop, hoverPressedBottom},
            {{true, false, false}, plainTop, plainBottom},    {{false, true, false}, plainTop, plainBottom},
            {{true, true, false}, plainTop, plainBottom},
        };

        constexpr float height = 400.0f;

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String ("hover ") + (c.state.hover ? "1" : "0") + " down " +
                          (c.state.down ? "1" : "0") + " enabled " + (c.state.enabled ? "1" : "0"));
            const auto image = paintToImage (60, (int) height,
                                             [&] (juce::Graphics& g) {
                                                 ui::drawButtonPlate (g, {0.0f, 0.0f, 60.0f, height}, c.state, 7.0f,
                                                                      juce::Colours::transparentBlack);
                                             });

            const auto at = [&] (int y) { return c.top.interpolatedWith (c.bottom, ((float) y + 0.5f) / height); };
            EXPECT_TRUE (testing::coloursNear (testing::pixelAt (image, {30, 4}), at (4), 1));
            EXPECT_TRUE (testing::coloursNear (testing::pixelAt (image, {30, 395}), at (395), 1));
        }
    }

    // Each painter at two sizes: it draws something and survives the small one.
    TEST_F (PaintKit, EveryPainterDrawsAtTwoSizes)
    {
        const auto accent = juce::Colour (0xFFFF2D3E);
        const auto shades = look::accentShades (accent);
        const auto font = look::font (house::tokens::toggleLabel, 0.0f);
        const juce::StringArray labels{"LOW", "MID", "HIGH"};
        const ui::ButtonState hovered{true, true, true};
        const ui::ButtonState normal{};

        const struct
        {
            const char* name;
            std::function<void (juce::Graphics&, juce::Rectangle<float>)> paint;
        } painters[] = {
            {"button plate", [&] (auto& g, auto r) { ui::drawButtonPlate (g, r, hovered, 7.0f, accent); }},
            {"lit button", [&] (auto& g, auto r) { ui::drawLitButton (g, r, true, accent, normal); }},
            {"unlit button", [&] (auto& g, auto r) { ui::drawLitButton (g, r, false, accent, normal); }},
            {"lamp button on",
             [&] (auto& g, auto r) { ui::drawLampButton (g, r, "BYPASS", font, true, accent, normal); }},
            {"lamp button off",
             [&] (auto& g, auto r) { ui::drawLampButton (g, r, "BYPASS", font, false, accent, hovered); }},
            {"lamp on", [&] (auto& g, auto r) { ui::drawLamp (g, r, true, shades.base, shades.light, normal); }},
            {"lamp off", [&] (auto& g, auto r) { ui::drawLamp (g, r, false, shades.base, shades.light, hovered); }},
            {"sheen", [&] (auto& g, auto r) { ui::drawSheen (g, r, 7.0f); }},
            {"dome sheen", [&] (auto& g, auto r) { ui::drawDomeSheen (g, r.getCentre(), r.getHeight() / 2.0f); }},
            {"header band", [&] (auto& g, auto r) { ui::drawEditorBackground (g, r, false); }},
            {"footer band", [&] (auto& g, auto r) { ui::drawEditorBackground (g, r, true); }},
            {"page", [&] (auto& g, auto r) { ui::drawPageBackground (g, r); }},
            {"well", [&] (auto& g, auto r) { ui::drawWell (g, r, 6.0f); }},
            {"panel", [&] (auto& g, auto r) { ui::drawPanelHeader (g, r, "Character", true, shades, true); }},
            {"segments", [&] (auto& g, auto r) { ui::drawSegments (g, r, labels, font, 1, 2, accent, {}, true); }},
            {"segments, none chosen",
             [&] (auto& g, auto r) { ui::drawSegments (g, r, labels, font, -1, -1, accent, {}, false); }},
            {"step arrow", [&] (auto& g, auto r) { ui::drawStepArrow (g, r, true, juce::Colours::white); }},
            {"chevron", [&] (auto& g, auto r) { ui::drawPresetChevron (g, r, juce::Colours::white); }},
            {"centred text",
             [&] (auto& g, auto r)
             {
                 g.setColour (juce::Colours::white);
                 ui::drawCentredText (g, font, "+2", r.getCentreX(), r.getCentreY());
             }},
            {"glow stroke",
             [&] (auto& g, auto r)
             {
                 juce::Path p;
                 p.addLineSegment ({r.getTopLeft(), r.getBottomRight()}, 0.0f);
                 ui::drawGlowStroke (g, p, accent, 3.0f, 2.5f, 0.45f);
             }},
            {"value line",
             [&] (auto& g, auto r)
             {
                 ui::drawValueLine (
                     g, r, {"-12.5", "dB"}, {},
                     {look::font (house::tokens::readout, 12.0f), look::font (house::tokens::knobCaption, 0.0f)},
                     false);
             }},
            {"value line squeezed to its fallback",
             [&] (auto& g, auto r)
             {
                 ui::drawValueLine (
                     g, r.withWidth (12.0f), {"20000.0", "Hz"}, {"20k", {}},
                     {look::font (house::tokens::readout, 12.0f), look::font (house::tokens::knobCaption, 0.0f)}, true);
             }},
        };

        for (const auto& painter : painters)
        {
            for (const auto size : {juce::Point<int> (120, 28), juce::Point<int> (300, 60)})
            {
                SCOPED_TRACE (juce::String (painter.name) + " at " + size.toString());
                const auto image = paintToImage (
                    size.x, size.y,
                    [&] (juce::Graphics& g) { painter.paint (g, juce::Rectangle<int> (size.x, size.y).toFloat()); });
                EXPECT_FALSE (isBlank (image));
            }
        }
    }

    TEST_F (PaintKit, PaintersWithNoRoomDrawNothing)
    {
        const ui::ValueLineFonts fonts{look::font (house::tokens::readout, 12.0f),
                                       look::font (house::tokens::knobCaption, 0.0f)};

        const struct
        {
            const char* name;
            std::function<void (juce::Graphics&)> paint;
        } cases[] = {
            {"sheen under 4 px high",
             [] (auto& g) {
                 ui::drawSheen (g, {0.0f, 0.0f, 40.0f, 3.0f}, 2.0f);
             }},
            {"dome sheen under radius 3",
             [] (auto& g) {
                 ui::drawDomeSheen (g, {20.0f, 20.0f}, 2.9f);
             }},
            // A line with no room used to be drawn at a negative scale, mirrored across its centre.
            {"value line 2 px wide",
             [&] (auto& g) {
                 ui::drawValueLine (g, {10.0f, 0.0f, 2.0f, 20.0f}, {"12", "dB"}, {}, fonts, false);
             }},
            {"value line of no width",
             [&] (auto& g) {
                 ui::drawValueLine (g, {10.0f, 0.0f, 0.0f, 20.0f}, {"12", "dB"}, {}, fonts, false);
             }},
            {"value line without a value",
             [&] (auto& g) {
                 ui::drawValueLine (g, {0.0f, 0.0f, 40.0f, 20.0f}, {{}, "dB"}, {}, fonts, false);
             }},
        };

        for (const auto& c : cases)
            EXPECT_TRUE (isBlank (paintToImage (40, 40, c.paint))) << c.name;

        // No captions: the track only, no segment.
        EXPECT_FALSE (isBlank (paintToImage (
            60, 24,
            [] (juce::Graphics& g) {
                ui::drawSegments (g, {0, 0, 60, 24}, {}, juce::Font (10.0f), 0, 0, juce::Colours::red, {}, true);
            })));
    }
} // namespace
} // namespace kolvaray
