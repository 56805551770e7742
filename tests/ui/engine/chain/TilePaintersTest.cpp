/*
 * Checks the helpers that draw a chain tile, from plain numbers up to pixels. The first tests hold
 * the functions that turn a level into a colour, a meter fraction or a set of rectangles against
 * tables of expected values, clamped and NaN input included. FitText then measures with the tile's
 * own fonts, so its widths are worked out at run time rather than written down. The last tests run
 * the painters on small images and ask whether anything was drawn, with one pixel comparison for
 * the meter strip.
 */
#include "ui/engine/chain/TilePainters.h"

#include "engine/model/ModuleTypes.h"
#include "ui/UiHarness.h"
#include "ui/toolkit/look/Look.h"

#include <cmath>
#include <limits>
#include <optional>

namespace kolvaray
{
namespace
{
    using testing::isBlank;
    using testing::paintToImage;

    // Each colour channel may be off by one because blending between two stops rounds, and the
    // expected values are whole bytes. Alpha has no such slack: the ramp has to stay fully opaque
    // at every t.
    void expectColourNear (juce::Colour actual, juce::uint32 expected, const std::string& what)
    {
        const juce::Colour e (expected);
        EXPECT_NEAR (actual.getRed(), e.getRed(), 1) << what;
        EXPECT_NEAR (actual.getGreen(), e.getGreen(), 1) << what;
        EXPECT_NEAR (actual.getBlue(), e.getBlue(), 1) << what;
        EXPECT_EQ (actual.getAlpha(), 0xFF) << what;
    }

    // The stops lie at t = 0, 1/3, 2/3 and 1, with a straight blend between neighbours, and t
    // outside 0..1 takes the nearer end. At t = 1/6 the red channel is halfway from 0x5C (92) to
    // 0xD1 (209), which is 150.5 and rounds to 0x97 (151).
    TEST (TilePainters, HeatRampRunsThroughItsFourStopsPerSide)
    {
        const struct
        {
            float t;
            bool destroy;
            juce::uint32 expected;
        } cases[] = {
            {0.0f, true, 0xFF5C170E},         {1.0f / 3.0f, true, 0xFFD1301A}, {2.0f / 3.0f, true, 0xFFFF7E1E},
            {1.0f, true, 0xFFFFE6A6},         {1.5f, true, 0xFFFFE6A6},        {-0.5f, true, 0xFF5C170E},
            {1.0f / 6.0f, true, 0xFF972414}, // halfway between the first two stops
            {5.0f / 6.0f, true, 0xFFFFB262},  {0.0f, false, 0xFF17406F},       {1.0f / 3.0f, false, 0xFF2C86D9},
            {2.0f / 3.0f, false, 0xFF58D7FF}, {1.0f, false, 0xFFE3F8FF},       {0.5f, false, 0xFF42AFEC},
        };

        for (const auto& c : cases)
            expectColourNear (ui::heatColour (c.t, c.destroy), c.expected,
                              std::to_string (c.t) + (c.destroy ? " destroy" : " enhance"));

        // NaN compares false with every number, so a plain range check can let it through to the
        // stop lookup. It has to come out as the first stop, the same colour as t = 0.
        expectColourNear (ui::heatColour (std::numeric_limits<float>::quiet_NaN(), true), 0xFF5C170E, "NaN");
    }

    // Neutral grey covers levels up to and including 0.02; above that the colour comes from the
    // heat ramp. The two neutral cases need an exact match, as no blending is involved.
    TEST (TilePainters, LevelColourIsNeutralUpToTheHeatThreshold)
    {
        EXPECT_EQ (ui::levelColour (0.0f, true), juce::Colour (0xFF8D9097));
        EXPECT_EQ (ui::levelColour (0.02f, true), juce::Colour (0xFF8D9097)) << "exactly 0.02 is not active";
        // An active level does not enter the ramp at its dark end: level 0.5 is drawn at t = 0.65
        // and level 1 at t = 1. Both pairs fit t = 0.3 + 0.7 x level, since 0.3 + 0.35 = 0.65.
        EXPECT_EQ (ui::levelColour (0.5f, true), ui::heatColour (0.65f, true));
        EXPECT_EQ (ui::levelColour (1.0f, false), ui::heatColour (1.0f, false));
    }

    // The level is a linear gain, and the strip is linear in decibels: fraction = (dB + 60) / 60,
    // held to 0..1. Gain 0.5 is -6.0206 dB, so it fills 53.9794 / 60, about 0.9. Gain 1e-6 is -120
    // dB and gives 0, while gain 4 is about +12 dB and gives 1.
    TEST (TilePainters, MeterFractionMapsMinusSixtyToZeroDecibelsOntoTheStrip)
    {
        const struct
        {
            // No reading at all is a case of its own, but it draws like silence. Zero, negative
            // and NaN levels have no usable logarithm and must give 0 as well, whereas infinity
            // fills the strip.
            std::optional<float> level;
            float expected;
        } cases[] = {
            {std::nullopt, 0.0f},
            {0.0f, 0.0f},
            {-1.0f, 0.0f},
            {std::numeric_limits<float>::quiet_NaN(), 0.0f},
            {1.0e-6f, 0.0f},
            {0.001f, 0.0f},       // -60 dB
            {0.01f, 1.0f / 3.0f}, // -40 dB
            {0.1f, 2.0f / 3.0f},  // -20 dB
            {0.5f, (60.0f - 6.0206f) / 60.0f},
            {1.0f, 1.0f},
            {4.0f, 1.0f},
            {std::numeric_limits<float>::infinity(), 1.0f},
        };

        for (const auto& c : cases)
            EXPECT_NEAR (ui::meterFraction (c.level), c.expected, 1.0e-4f)
                << (c.level.has_value() ? std::to_string (*c.level) : std::string ("none"));
    }

    // One row of the layout table. The bounds are in the parent's coordinates, so every part moves
    // with the tile's x, and extra is the height that further summary lines add. An empty glyph
    // rectangle means that the tile shows no glyph.
    struct ExpectedLayout
    {
        juce::Rectangle<float> bounds;
        float extra;
        juce::Rectangle<float> number, lamp, glyph, name, subtitle, meter;
    };

    // The header hangs from the top, while meter, subtitle and name are stacked upwards from the
    // bottom edge, and the glyph is centred in the space left between them.
    TEST (TilePainters, TileLayoutStacksItsPartsFromTheBottom)
    {
        // In the first tile the meter ends 6 px above the bottom, at 114. The subtitle ends 5 px
        // above the meter, at 105, and the name sits on the subtitle, from 76 to 91. The header
        // ends at 20, so the middle of the free space is 48 and the 20 px glyph starts at 38. With
        // 12 px extra the name starts at 64, the middle is 42 and the glyph starts at 32.
        const ExpectedLayout cases[] = {
            // The SINGLE row's tile: glyph between the header and the name.
            {{0, 0, 92.4f, 120},
             0,
             {7, 6, 66.4f, 14},
             {74.4f, 8, 10, 10},
             {31.2f, 38, 30, 20},
             {7, 76, 78.4f, 15},
             {7, 91, 78.4f, 14},
             {7, 110, 78.4f, 4}},
            // Two summary lines take 12 px more.
            {{0, 0, 92.4f, 120},
             12,
             {7, 6, 66.4f, 14},
             {74.4f, 8, 10, 10},
             {31.2f, 32, 30, 20},
             {7, 64, 78.4f, 15},
             {7, 79, 78.4f, 26},
             {7, 110, 78.4f, 4}},
            // The MULTI row's tile is compact: no glyph, tighter insets.
            {{98.4f, 0, 92.4f, 76},
             0,
             {105.4f, 5, 66.4f, 14},
             {172.8f, 7, 10, 10},
             {},
             {105.4f, 35, 78.4f, 15},
             {105.4f, 50, 78.4f, 14},
             {105.4f, 67, 78.4f, 4}},
            // Too low for anything below the header.
            {{0, 0, 40, 20}, 0, {7, 5, 14, 10}, {22, 5, 10, 10}, {}, {7, 15, 26, 0}, {7, 15, 26, 0}, {7, 15, 26, 0}},
        };

        const auto near = [] (juce::Rectangle<float> a, juce::Rectangle<float> b)
        {
            // Widths such as 92.4 have no exact float value, so the edges are compared within a
            // thousandth of a pixel.
            return std::abs (a.getX() - b.getX()) < 1.0e-3f && std::abs (a.getY() - b.getY()) < 1.0e-3f &&
                   std::abs (a.getWidth() - b.getWidth()) < 1.0e-3f &&
                   std::abs (a.getHeight() - b.getHeight()) < 1.0e-3f;
        };

        for (const auto& c : cases)
        {
            const auto layout = ui::chainTileLayout (c.bounds, c.extra);
            const auto what = c.bounds.toString() + " extra " + juce::String (c.extra);
            EXPECT_TRUE (near (layout.numberArea, c.number)) << what << " number " << layout.numberArea.toString();
            EXPECT_TRUE (near (layout.lampArea, c.lamp)) << what << " lamp " << layout.lampArea.toString();
            // Where no glyph is expected, its rectangle only has to be empty; the position of an
            // empty rectangle carries no meaning and is left open.
            EXPECT_TRUE (c.glyph.isEmpty() ? layout.glyphArea.isEmpty() : near (layout.glyphArea, c.glyph))
                << what << " glyph " << layout.glyphArea.toString();
            EXPECT_TRUE (near (layout.nameArea, c.name)) << what << " name " << layout.nameArea.toString();
            EXPECT_TRUE (near (layout.subtitleArea, c.subtitle))
                << what << " subtitle " << layout.subtitleArea.toString();
            EXPECT_TRUE (near (layout.meterArea, c.meter)) << what << " meter " << layout.meterArea.toString();
        }
    }

    // Text fitting, measured with the tile's own fonts; the monospaced summary font makes a line's width
    // grow with its length, so which break is narrowest is plain from the texts.
    class FitText : public testing::UiTest
    {
    protected:
        juce::Font mono = look::font (ui::tileText::summary, 0.0f);
        juce::Font name = look::font (ui::tileText::name, 0.0f);

        // Measures the text as the fitting has to see it, at a given kerning. The kerning is
        // replaced, not added to what the font already has.
        static float width (const juce::Font& font, float kerning, const juce::String& text)
        {
            return font.withExtraKerningFactor (kerning).getStringWidthFloat (text);
        }
    };

    // Tightening comes before breaking: the text contains a blank and two lines are allowed, yet
    // it stays on one line as long as some kerning step makes it fit.
    TEST_F (FitText, TightensTheKerningStepByStepUntilTheTextFits)
    {
        const juce::String text ("DISPERSE FOLD");
        ASSERT_NEAR (name.getExtraKerningFactor(), 0.12f, 1.0e-6f);

        // With exactly the natural width available, the font must come back with its own kerning
        // of 0.12.
        auto fitted = ui::fitTextToWidth (text, name, width (name, 0.12f, text), 2);
        EXPECT_EQ (fitted.lines, juce::StringArray (text));
        EXPECT_NEAR (fitted.font.getExtraKerningFactor(), 0.12f, 1.0e-6f);

        for (const float k : {0.09f, 0.06f, 0.03f, 0.0f, -0.04f})
        {
            // Gives just enough room for kerning k. The extra hundredth of a pixel keeps float
            // rounding from pushing the text over the limit.
            const float room = width (name, k, text) + 0.01f;
            // Makes sure that a looser kerning would not fit in this room; otherwise the check of
            // the chosen step would prove nothing.
            ASSERT_LT (room, width (name, k + 0.03f, text)) << k;
            fitted = ui::fitTextToWidth (text, name, room, 2);
            EXPECT_EQ (fitted.lines, juce::StringArray (text)) << k;
            EXPECT_NEAR (fitted.font.getExtraKerningFactor(), k, 1.0e-5f);
        }

        // From no kerning the steps are 0, -0.03 and the floor -0.04.
        const float room = width (mono, -0.04f, text) + 0.01f;
        // The last step is shortened from -0.03 to the floor of -0.04, so the room has to lie
        // between these two widths to reach it.
        ASSERT_LT (room, width (mono, -0.03f, text));
        fitted = ui::fitTextToWidth (text, mono, room, 1);
        EXPECT_EQ (fitted.lines, juce::StringArray (text));
        EXPECT_NEAR (fitted.font.getExtraKerningFactor(), -0.04f, 1.0e-5f);
    }

    // Breaking is tried once the tightest kerning is still too wide. Of the breaks whose lines
    // both fit, the one with the narrower widest line wins. "AAA BBB CCC" gives 3 and 7 or 7 and 3
    // characters, a tie at 7, so the first break is kept.
    TEST_F (FitText, BreaksAtABlankOrHyphenOnlyWhenTwoLinesAreAllowedAndFit)
    {
        const auto tightest = [this] (const juce::String& t) { return width (mono, -0.04f, t); };

        const struct
        {
            const char* text;
            float room; // in characters of the tightest kerning
            int maxLines;
            juce::StringArray expected;
        } cases[] = {
            {"AAAA BBBB CCCCCCCCCCCC", 14.0f, 2, {"AAAA BBBB", "CCCCCCCCCCCC"}}, // the later break is narrower
            {"AAA BBB CCC", 8.0f, 2, {"AAA", "BBB CCC"}},                        // a tie keeps the earlier break
            {"AAAAA-BBBB", 7.0f, 2, {"AAAAA-", "BBBB"}},                         // the hyphen stays on line 1
            {"AAAA BBBBBBBBBBBB", 8.0f, 2, {"AAAA BBBBBBBBBBBB"}},               // no break fits: one line
            {"AAAAAAAAAAAAAAAA", 8.0f, 2, {"AAAAAAAAAAAAAAAA"}},                 // nowhere to break
            {"AAAA BBBB CCCCCCCCCCCC", 14.0f, 1, {"AAAA BBBB CCCCCCCCCCCC"}},    // one line allowed
        };

        // Averages ten characters, so that the table can state its room in characters instead of
        // pixels that depend on the font.
        const float perChar = tightest ("AAAAAAAAAA") / 10.0f;

        for (const auto& c : cases)
        {
            const auto fitted = ui::fitTextToWidth (c.text, mono, c.room * perChar + 0.01f, c.maxLines);
            EXPECT_EQ (fitted.lines, c.expected) << c.text << " in " << c.room;
            // The kerning stays at its floor in each row, whether the text was broken or is still
            // too wide for the room.
            EXPECT_NEAR (fitted.font.getExtraKerningFactor(), -0.04f, 1.0e-5f) << c.text;
        }
    }

    // Even with no width at all the result holds one line, an empty one, so code that reads the
    // first line needs no check for an empty list.
    TEST_F (FitText, EmptyTextIsOneEmptyLine)
    {
        const auto fitted = ui::fitTextToWidth ({}, mono, 0.0f, 2);
        EXPECT_EQ (fitted.lines, juce::StringArray (juce::String()));
    }

    class TilePaint : public testing::UiTest
    {
    };

    TEST_F (TilePaint, PaintersDrawSomethingOnTheirOwn)
    {
        const auto painted = [] (std::function<void (juce::Graphics&)> paint)
        { return !isBlank (paintToImage (40, 40, paint)); };

        EXPECT_TRUE (painted (
            [] (juce::Graphics& g) {
                ui::drawRoundLamp (g, {10, 10, 10, 10}, true, juce::Colours::red, juce::Colours::white);
            }));
        EXPECT_TRUE (painted (
            [] (juce::Graphics& g) {
                ui::drawRoundLamp (g, {10, 10, 10, 10}, false, juce::Colours::red, juce::Colours::white);
            }));
        EXPECT_TRUE (painted (
            [] (juce::Graphics& g) {
                ui::drawMeterStrip (g, {2, 18, 36, 4}, 0.5f, juce::Colours::orange, 1.0f);
            }));
        EXPECT_TRUE (painted (
            [] (juce::Graphics& g) {
                ui::drawTilePlate (g, {0, 0, 40, 40}, true, juce::Colours::white, 0.085f, 1.0f, nullptr);
            }));
        EXPECT_TRUE (painted ([] (juce::Graphics& g) { ui::paintEmptyChainTile (g, {0, 0, 40, 40}, 0, true); }));
        EXPECT_TRUE (painted ([] (juce::Graphics& g) { ui::paintEmptyChainTile (g, {0, 0, 40, 40}, 4, false); }));

        // A meter strip's fill shows only from one whole pixel on.
        const auto strip = [] (float level)
        {
            // The image is exactly as large as the strip, so a level of 1 has to colour the middle
            // pixel too. Comparing two levels leaves the strip's own background colour open.
            return paintToImage (40, 4,
                                 [level] (juce::Graphics& g) {
                                     ui::drawMeterStrip (g, {0, 0, 40, 4}, level, juce::Colours::white, 1.0f);
                                 });
        };
        EXPECT_EQ (strip (0.0f).getPixelAt (20, 2), strip (0.02f).getPixelAt (20, 2));
        EXPECT_NE (strip (0.0f).getPixelAt (20, 2), strip (1.0f).getPixelAt (20, 2));
    }

    // The two heights choose the two layouts, 120 px with a glyph and 76 px compact, and each is
    // drawn active and bypassed. The kind none is included because a tile may be painted for a
    // slot that holds no component.
    TEST_F (TilePaint, ComponentTilesPaintAtBothRowHeights)
    {
        for (const int kind : {(int) ModuleType::distort, (int) ModuleType::reverb, (int) ModuleType::none})
            for (const float height : {120.0f, 76.0f})
                for (const bool bypassed : {false, true})
                {
                    SlotRecord slot;
                    slot.typeId = (std::uint8_t) kind;
                    slot.instance = 2;
                    slot.bypassed = bypassed;
                    const ui::TileColours colours{juce::Colour (0xFFFF2D3E), juce::Colour (0xFFFF8A94), true, nullptr};

                    const auto image =
                        paintToImage (92, (int) height,
                                      [&] (juce::Graphics& g) {
                                          ui::paintChainTile (g, {0, 0, 92.4f, height}, slot, 3, 0.6f, colours, true);
                                      });
                    EXPECT_FALSE (isBlank (image)) << kind << " " << height << " " << bypassed;
                }
    }

} // namespace
} // namespace kolvaray
