/*
 * Pins down the spectrum display of the engine page: grid lines and labels, the cached background,
 * curve repaint strips, added-content shapes, and the page's texts, boxes and colours. The first
 * half calls the layout and text functions directly and compares exact strings, columns and
 * rectangles. The second half builds a page model in a fixture and paints it into images, where
 * most checks ask only whether something was drawn. There the caches and their key strings live in
 * the fixture, so successive paints within one test show what is reused and what is rendered
 * again.
 */
#include "ui/UiHarness.h"

#include "ui/engine/page/EnginePagePaint.h"
#include "ui/engine/spectrum/SpectrumAnalysis.h"
#include "ui/engine/spectrum/SpectrumPaint.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using namespace kolvaray;
using namespace kolvaray::ui;
using kolvaray::testing::isBlank;
using kolvaray::testing::paintToImage;

// One zoom of the grid with everything expected of it. Columns follow the logarithm of the
// frequency: in the first case 100 Hz lies at 16 + 968 * log(100/20) / log(20000/20), about 241.5,
// which matches 241 within the tolerance of one pixel.
struct GridCase
{
    juce::Rectangle<float> area;
    float lo, hi;
    std::vector<std::pair<float, int>> lines; // frequency, column
    // The subset of the lines expected to carry the decade flag. These are the powers of ten only,
    // so the ends at 20 and 20000 do not count although they are lines.
    std::vector<float> decades;
    juce::StringArray labels;
};

class SpectrumGridTable : public ::testing::TestWithParam<GridCase>
{
};

// Across more than a factor 40 only the 1, 2 and 5 lines; closer in all nine of each decade. Labels stay wholly
// inside the spectrum and at least 34 px apart.
TEST_P (SpectrumGridTable, LinesAndLabels)
{
    const auto& c = GetParam();
    const auto grid = spectrumGridFor (c.area, c.lo, c.hi);

    // Fatal on a mismatch, because the loop below indexes both lists with the same i.
    ASSERT_EQ (grid.lines.size(), c.lines.size());
    std::vector<float> decades;

    for (size_t i = 0; i < c.lines.size(); ++i)
    {
        EXPECT_EQ (grid.lines[i].frequency, c.lines[i].first);
        EXPECT_NEAR (grid.lines[i].x, c.lines[i].second, 1);

        if (grid.lines[i].decade)
            decades.push_back (grid.lines[i].frequency);
    }

    EXPECT_EQ (decades, c.decades);

    juce::StringArray labels;

    for (const auto& label : grid.labels)
    {
        labels.add (label.text);
        // A label that would stick out of the area is left out rather than shifted, which is why
        // no expected list names a frequency lying on the left or right edge, such as 20 or 20k.
        EXPECT_GE (label.box.getX(), c.area.getX());
        EXPECT_LE (label.box.getRight(), c.area.getRight());
        EXPECT_EQ (label.box.getBottom(), c.area.getBottom());
        // Labels take the lowest 20 px of the spectrum, the same strip that spectrumPlotArea
        // leaves free: 282 px of spectrum give 262 px of plot.
        EXPECT_EQ (label.box.getHeight(), 20.0f);
    }

    EXPECT_EQ (labels, c.labels);
}

// The 200 px case shows the label spacing. 50 Hz sits at column 26 and takes a label, 100 Hz at 46
// is only 20 px on and is skipped, 200 Hz at 66 is 40 px on and is kept. In the same way 500, 2k
// and 10k drop out, while their lines stay.
INSTANTIATE_TEST_SUITE_P (Zooms, SpectrumGridTable,
                          ::testing::Values (GridCase{{16.0f, 78.0f, 968.0f, 282.0f},
                                                      20.0f,
                                                      20000.0f,
                                                      {{20.0f, 16},
                                                       {50.0f, 144},
                                                       {100.0f, 241},
                                                       {200.0f, 338},
                                                       {500.0f, 467},
                                                       {1000.0f, 564},
                                                       {2000.0f, 661},
                                                       {5000.0f, 789},
                                                       {10000.0f, 886},
                                                       {20000.0f, 984}},
                                                      {100.0f, 1000.0f, 10000.0f},
                                                      {"50", "100", "200", "500", "1k", "2k", "5k", "10k"}},
                                             GridCase{{0.0f, 0.0f, 1000.0f, 300.0f},
                                                      200.0f,
                                                      2000.0f,
                                                      {{200.0f, 0},
                                                       {300.0f, 176},
                                                       {400.0f, 301},
                                                       {500.0f, 397},
                                                       {600.0f, 477},
                                                       {700.0f, 544},
                                                       {800.0f, 602},
                                                       {900.0f, 653},
                                                       {1000.0f, 698},
                                                       {2000.0f, 999}},
                                                      {1000.0f},
                                                      {"300", "400", "500", "600", "700", "800", "900", "1k"}},
                                             GridCase{{0.0f, 0.0f, 200.0f, 100.0f},
                                                      20.0f,
                                                      20000.0f,
                                                      {{20.0f, 0},
                                                       {50.0f, 26},
                                                       {100.0f, 46},
                                                       {200.0f, 66},
                                                       {500.0f, 93},
                                                       {1000.0f, 113},
                                                       {2000.0f, 133},
                                                       {5000.0f, 159},
                                                       {10000.0f, 179},
                                                       {20000.0f, 199}},
                                                      {100.0f, 1000.0f, 10000.0f},
                                                      {"50", "200", "1k", "5k"}}));

// Frequencies below 1000 are shown as whole numbers, so 440.4 gives "440". From 1000 on they are
// in k, with a decimal only where it is not zero: "1.5k" but "2k".
struct FreqTextCase
{
    float hz;
    const char* text;
};

class FreqShortText : public ::testing::TestWithParam<FreqTextCase>
{
};

TEST_P (FreqShortText, AxisLabels)
{
    EXPECT_EQ (formatFreqShort (GetParam().hz), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P (Values, FreqShortText,
                          ::testing::Values (FreqTextCase{20.0f, "20"}, FreqTextCase{440.4f, "440"},
                                             FreqTextCase{1000.0f, "1k"}, FreqTextCase{1500.0f, "1.5k"},
                                             FreqTextCase{2000.0f, "2k"}, FreqTextCase{9500.0f, "9.5k"},
                                             FreqTextCase{10000.0f, "10k"}, FreqTextCase{20000.0f, "20k"}));

// The key names everything the background shows: size, zoom with two decimals, side and scale.
TEST (SpectrumBackgroundCache, KeyNamesSizeZoomSideAndScale)
{
    // The area's position is not part of the key, so a spectrum that moves without changing its
    // size keeps its image.
    EXPECT_EQ (spectrumCacheKeyFor ({16, 78, 968, 282}, 20.0f, 20000.0f, 0, 1.0f), "968x282|20.00|20000.00|0|1.00");
    EXPECT_EQ (spectrumCacheKeyFor ({16, 78, 968, 262}, 200.0f, 2000.0f, 1, 1.5f), "968x262|200.00|2000.00|1|1.50");
}

// The background is rendered at device resolution once and drawn again from the image until its key changes.
TEST (SpectrumBackgroundCache, RendersOnlyWhenTheKeyChanges)
{
    kolvaray::testing::ensureGui();
    juce::Image cache;
    juce::String key;
    const juce::Rectangle<int> area (16, 78, 968, 282);

    // Smaller than the area at twice the scale, which shows that the cached image is sized from
    // the area and the scale and not from what fits the target.
    juce::Image target (juce::Image::ARGB, 1000, 400, true);
    {
        juce::Graphics g (target);
        // The scale in the key is read from the graphics context, so this transform alone turns
        // 968 x 282 into a cache of 1936 x 564 pixels.
        g.addTransform (juce::AffineTransform::scale (2.0f));
        drawCachedSpectrumBackground (g, area, 20.0f, 20000.0f, 0, nullptr, cache, key);
    }

    EXPECT_EQ (key, "968x282|20.00|20000.00|0|2.00");
    EXPECT_EQ (cache.getWidth(), 1936);
    EXPECT_EQ (cache.getHeight(), 564);
    EXPECT_FALSE (isBlank (cache));

    // A juce::Image is a handle to shared pixel data, so an unchanged pointer after the second
    // draw shows that no new image took the place of the first.
    const auto* pixels = cache.getPixelData();
    {
        juce::Graphics g (target);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        drawCachedSpectrumBackground (g, area, 20.0f, 20000.0f, 0, nullptr, cache, key);
    }
    EXPECT_EQ (cache.getPixelData(), pixels);

    {
        // No transform this time, so both the zoom and the scale differ from the stored key and
        // the new image is back at one pixel per point.
        juce::Graphics g (target);
        drawCachedSpectrumBackground (g, area, 200.0f, 2000.0f, 0, nullptr, cache, key);
    }
    EXPECT_EQ (key, "968x282|200.00|2000.00|0|1.00");
    EXPECT_EQ (cache.getWidth(), 968);
}

// Runs of points with added content, and the shape of one: half a point wider than its points on each side,
// inside the plot, from the output curve down to the input curve.
// A tick repaints of the spectrum only the band its curves moved through: a still curve asks for a thin
// strip around itself, a point that moved for the stretch from where it was to where it is, never the fills
// below both curves or the grid above them.
TEST (SpectrumCurveChanges, CoverWhereTheCurvesWereAndAre)
{
    // With the plot's top at +6 dB and 90 dB over its height, -42 dB lies at 78 + 262 * 48 / 90,
    // about y 217.7, and 0 dB at about y 95.5. The moved strip has to span at least that stretch.
    const juce::Rectangle<float> plot (16.0f, 78.0f, 968.0f, 262.0f);
    SpectrumCurve before, after, output;
    before.fill (-42.0f); // halfway down the 90 dB span
    output.fill (-42.0f);
    after = before;
    after[100] = 0.0f; // one point jumps up to 6 dB below the top

    const auto yOf = [&plot] (float db) { return plot.getY() + plot.getHeight() * (6.0f - db) / 90.0f; };
    // The first two curves are the ones last painted, the next two the ones to paint now. Passing
    // the same pair twice gives the strips of a frame in which nothing moved, used below as the
    // reference.
    const auto still = spectrumCurveChanges (plot, before.data(), output.data(), before.data(), output.data());
    const auto moved = spectrumCurveChanges (plot, before.data(), output.data(), after.data(), output.data());
    // The strips are compared index by index, so their number must not depend on what the curves
    // do.
    ASSERT_EQ (still.size(), moved.size());

    // The 240 points span the plot from edge to edge, so neighbours are 968 / 239 px apart and
    // point 100 lies at about x 421.
    const auto xOf100 = plot.getX() + 100.0f * plot.getWidth() / 239.0f;
    int holding = 0;

    for (size_t i = 0; i < moved.size(); ++i)
    {
        // Everywhere a thin strip around the still curve.
        EXPECT_LE (still[i].getHeight(), 8) << i;
        EXPECT_TRUE (still[i].contains (still[i].getCentreX(), juce::roundToInt (yOf (-42.0f)))) << i;

        // Both ends count as inside, so a point exactly on the border of two strips is held by
        // both of them. That is why the count below is at least one and not exactly one.
        if (moved[i].getX() <= xOf100 && xOf100 <= moved[i].getRight())
        {
            ++holding;
            EXPECT_LE ((float) moved[i].getY(), yOf (0.0f)) << "up to where the point is";
            EXPECT_GE ((float) moved[i].getBottom(), yOf (-42.0f)) << "down to where it was";
        }
        else
        {
            EXPECT_EQ (moved[i], still[i]) << i;
        }
    }

    // Without this the loop could pass with no strip ever reaching the moved point. The two checks
    // after it make sure the strips reach both sides of the plot, so no part of a curve at the
    // edges is left stale.
    EXPECT_GE (holding, 1);
    EXPECT_LE (moved.front().getX(), (int) plot.getX());
    EXPECT_GE (moved.back().getRight(), (int) plot.getRight());
}

TEST (AddedContentShape, RunsAndTheirShapes)
{
    SpectrumCurve input, output, added{};
    input.fill (-60.0f);
    output.fill (-60.0f);

    // Three runs: one at the left edge, a single point in the middle and one at the right edge, so
    // both clamps and the shortest possible run are covered.
    for (int i : {0, 1, 2, 100, 239})
        added[(size_t) i] = 0.5f;

    // Only the first run lifts the output above the input. At points 100 and 239 the two curves
    // coincide, so those shapes have no height and only their horizontal extent is checked.
    for (int i = 0; i <= 2; ++i)
        output[(size_t) i] = -15.0f;

    const auto runs = addedContentRuns (added.data());
    ASSERT_EQ (runs.size(), 3u);
    // A run is a pair of first and last point, both inclusive, so a single point is a pair of
    // equal numbers.
    EXPECT_EQ (runs[0], std::make_pair (0, 2));
    EXPECT_EQ (runs[1], std::make_pair (100, 100));
    EXPECT_EQ (runs[2], std::make_pair (239, 239));

    // 478 px over 239 steps gives 2 px a point, and 90 px over 90 dB gives 1 px a dB. Points 0 to
    // 2 lie at x 10 to 14; half a point more on each side would be 9 to 15, and the left end is
    // cut to 10.
    const juce::Rectangle<float> plot (10.0f, 0.0f, 478.0f, 90.0f); // 2 px a point
    const SpectrumCurves curves{input.data(), output.data(), added.data()};
    juce::Path edge;
    const auto first = addedContentShape (curves, runs[0], plot, &edge).getBounds();
    EXPECT_NEAR (first.getX(), 10.0f, 1.0e-3f); // clamped to the plot
    EXPECT_NEAR (first.getRight(), 15.0f, 1.0e-3f);
    EXPECT_NEAR (first.getY(), 21.0f, 1.0e-3f);                 // -15 dB
    EXPECT_NEAR (first.getBottom(), 66.0f, 1.0e-3f);            // -60 dB
    // The output is at y 21 on point 2 and at y 66 on point 3, so halfway between them the edge
    // ends at (21 + 66) / 2 = 43.5.
    EXPECT_NEAR (edge.getBounds().getBottom(), 43.5f, 1.0e-3f); // the outer end meets its neighbour halfway

    const auto middle = addedContentShape (curves, runs[1], plot).getBounds();
    // Point 100 lies at 10 + 200 = 210, and half a point on each side makes it 2 px wide. A lone
    // point therefore still has a width to fill.
    EXPECT_NEAR (middle.getX(), 209.0f, 1.0e-3f);
    EXPECT_NEAR (middle.getRight(), 211.0f, 1.0e-3f);

    const auto last = addedContentShape (curves, runs[2], plot).getBounds();
    EXPECT_NEAR (last.getRight(), plot.getRight(), 1.0e-3f);

    const auto gradient = addedContentGradient (curves, runs, plot, 1.0f, true);
    ASSERT_GE (gradient.getNumColours(), 9); // a stop per point and per run end (JUCE merges those at 0)
    EXPECT_EQ (gradient.getColourPosition (0), 0.0);
    EXPECT_EQ (gradient.getColourPosition (gradient.getNumColours() - 1), 1.0);

    // Equal positions are allowed, since a run's end and a point may fall on the same spot, but a
    // stop may never lie before the one ahead of it.
    for (int i = 1; i < gradient.getNumColours(); ++i)
        EXPECT_GE (gradient.getColourPosition (i), gradient.getColourPosition (i - 1));
}

// Widths 55 and 56 sit on either side of the switch from the bare number to the name with its
// flags.
struct TabCase
{
    float tabWidth;
    bool on, solo, mute;
    const char* text;
};

class BandTabText : public ::testing::TestWithParam<TabCase>
{
};

TEST_P (BandTabText, NumberOnNarrowTabsNameAndFlagsOnWideOnes)
{
    const auto c = GetParam();
    SpectrumBand band;
    band.tab = {0.0f, 0.0f, c.tabWidth, 20.0f};
    band.on = c.on;
    band.solo = c.solo;
    band.mute = c.mute;
    // The index counts from 0 and the text from 1, so band 2 reads "BAND 3".
    EXPECT_EQ (bandTabText (band, 2), c.text);
}

// Solo hides mute when both are set, while OFF is appended after whichever flag is shown. On a
// narrow tab the flags are dropped altogether, as in the first case with solo on.
INSTANTIATE_TEST_SUITE_P (Tabs, BandTabText,
                          ::testing::Values (TabCase{55.0f, true, true, false, "3"},
                                             TabCase{56.0f, true, false, false, "BAND 3"},
                                             TabCase{84.0f, true, true, true, "BAND 3  S"},
                                             TabCase{84.0f, true, false, true, "BAND 3  MUTE"},
                                             TabCase{84.0f, false, false, true, "BAND 3  MUTE  OFF"},
                                             TabCase{84.0f, false, false, false, "BAND 3  OFF"}));

// The texts and boxes of the caption strip, the headers and the badge.
TEST (EnginePageTexts, CaptionHintPillHeadersAndBadge)
{
    EXPECT_EQ (spectrumCaptionText (false), "MASTER  -  FULL SPECTRUM");
    EXPECT_EQ (spectrumCaptionText (true), "BANDS  -  FULL SPECTRUM");
    // Outside MULTI the number of bands does not matter. In MULTI it selects between the hint for
    // drawing a first band and the one for editing bands that exist.
    EXPECT_EQ (spectrumHintText (false, 3), "Click the spectrum to open the channel  -  wheel zooms, shift+wheel pans");
    EXPECT_EQ (spectrumHintText (true, 0), "Drag across the spectrum to draw a band  -  wheel zooms, shift+wheel pans");
    EXPECT_EQ (spectrumHintText (true, 2),
               "Drag edges to resize, body to move  -  click a band's name to open it  -  wheel zooms");

    // Small deviations from the full range of 20 to 20000 Hz do not count as zoomed: 20.4 and
    // 19950 are still full, 20.6 or 19890 alone is enough to show the pill.
    EXPECT_FALSE (isZoomed (20.0f, 20000.0f));
    EXPECT_FALSE (isZoomed (20.4f, 19950.0f));
    EXPECT_TRUE (isZoomed (20.6f, 20000.0f));
    EXPECT_TRUE (isZoomed (20.0f, 19890.0f));
    // The factor is a ratio of logarithmic widths: log(20000/20) / log(2000/200) = 3.0, and for
    // 100 to 400 Hz log(1000) / log(4) = 4.98, shown as 5.0.
    EXPECT_EQ (zoomPillText (200.0f, 2000.0f), "ZOOM 3.0X  -  RESET");
    EXPECT_EQ (zoomPillText (100.0f, 400.0f), "ZOOM 5.0X  -  RESET");

    const juce::Rectangle<int> caption (16, 56, 968, 22);
    // The numbers fit a pill of 140 x 20 centred in the last 150 px of the caption: 984 - 150 + 5
    // = 839. When zoomed the hint ends 160 px before the right edge, at 824, and so stays clear of
    // the pill.
    EXPECT_EQ (zoomPillBounds (caption), juce::Rectangle<float> (839.0f, 57.0f, 140.0f, 20.0f));
    EXPECT_EQ (spectrumHintBounds (caption, true).getRight(), 984.0f - 160.0f);
    EXPECT_EQ (spectrumHintBounds (caption, false).getRight(), 984.0f - 2.0f);
    // A caption narrower than the pill is not an error: the pill keeps its width and is centred on
    // the caption, 50 - 70 = -20, sticking out on both sides.
    EXPECT_EQ (zoomPillBounds ({0, 0, 100, 20}).getX(), -20.0f);

    EXPECT_EQ (bandsHeaderSubtitle (1), "1 band  -  click a band or a slot to open it");
    EXPECT_EQ (bandsHeaderSubtitle (3), "3 bands  -  click a band or a slot to open it");
    EXPECT_EQ (masterHeaderSubtitle (4), "4 of 10 slots  -  click a slot to open it, drag to reorder");

    EXPECT_EQ (inactiveBadgeText (0), "Not active - turn the eye to DESTROY to hear this side");
    EXPECT_EQ (inactiveBadgeText (1), "Not active - turn the eye to ENHANCE to hear this side");

    const juce::Rectangle<float> spectrum (16.0f, 78.0f, 968.0f, 282.0f);
    const auto plot = spectrumPlotArea (spectrum);
    EXPECT_EQ (plot, juce::Rectangle<float> (16.0f, 78.0f, 968.0f, 262.0f));
    // The badge is centred on the spectrum, 500 - 220 = 280, and ends 11 px above the bottom of
    // the plot at 340. The flash below takes the last 24 px of the plot over its full width.
    EXPECT_EQ (inactiveBadgeBounds (spectrum, plot), juce::Rectangle<float> (280.0f, 307.0f, 440.0f, 22.0f));
    EXPECT_EQ (flashBounds (plot), juce::Rectangle<float> (16.0f, 316.0f, 968.0f, 24.0f));
    EXPECT_EQ (draftBandText (120.0f, 2500.0f), "120 - 2.50k Hz");
}

// Captions dim to 35 % and band colours turn toward grey on the side the eye is not on.
TEST (EnginePageColours, FollowTheLiveness)
{
    Palette palette;
    palette.ice = palette.destroy;
    const auto live = pageColoursFor (palette, 1.0f);
    const auto idle = pageColoursFor (palette, 0.0f);

    EXPECT_EQ (live.accent, palette.destroy);
    EXPECT_EQ (live.caption, live.shade.base);
    EXPECT_NEAR (idle.caption.getFloatAlpha(), 0.35f, 0.01f);
    EXPECT_EQ (live.band, live.shade.base);
    // At liveness 0 a band's colour goes 85 % of the way to the grey, so a trace of the accent
    // remains. Captions keep their hue and lose only opacity.
    EXPECT_EQ (idle.band, live.shade.base.interpolatedWith (juce::Colour (0xFF6F7279), 0.85f));

    ModulationSnapshot snapshot;
    snapshot.destroySide = false;
    // The palette only points to the snapshot. Once one is attached its destroySide decides the
    // accent, even though ice still holds the DESTROY colour here.
    palette.aux = &snapshot;
    EXPECT_EQ (pageColoursFor (palette, 1.0f).accent, palette.enhance);
}

// A page model as the page fills it: three bands in MULTI (the upper two glued, one showing its SPLIT handle),
// curves with added content, the MASTER header.
class EnginePagePainting : public kolvaray::testing::UiTest
{
protected:
    // The model holds pointers to the curves and the palette and not copies. A test can refill a
    // curve or change the palette between two paints and the next paint sees it without touching
    // the model.
    void SetUp() override
    {
        input.fill (-60.0f);
        output.fill (-60.0f);
        added.fill (0.0f);

        // Points 80 to 199 carry output 40 dB above the input together with added content, so the
        // fill between the curves has something to show in the page tests.
        for (int i = 80; i < 200; ++i)
        {
            output[(size_t) i] = -20.0f;
            added[(size_t) i] = 0.8f;
        }

        palette.aux = &snapshot;
        palette.ice = palette.destroy;

        model.bounds = {0, 0, 1000, 520};
        model.topBar = {0, 0, 1000, 54};
        model.spectrumCaption = {16, 56, 968, 22};
        model.spectrumArea = {16, 78, 968, 282};
        model.masterHeader = {16, 366, 968, 24};
        model.palette = &palette;
        model.curves = {input.data(), output.data(), added.data()};
        model.addedAmount = 0.6f;
        model.masterComponents = 2;
    }

    // Call before painting to turn the single-mode model into MULTI. The spectrum loses 20 px of
    // height for the bands' rows, which shows in the background key as 968x262.
    void goMulti()
    {
        model.multi = true;
        model.spectrumArea = {16, 78, 968, 262};
        model.bandsHeader = {16, 346, 968, 24};
        model.bandBlock = {16, 370, 968, 40};
        model.masterHeader = {16, 410, 968, 24};

        // 242 is the spectrum's 262 less the 20 px of the label strip, so the columns end where
        // the plot does.
        const float top = 78.0f, height = 242.0f;
        SpectrumBand low, mid, high;
        low.column = {150.0f, top, 180.0f, height};
        low.tab = {198.0f, 86.0f, 84.0f, 20.0f};
        low.meterLevel = 0.7f;
        mid.column = {330.0f, top, 40.0f, height};
        // 20 px is too narrow for a name, so this band's tab shows only its number, while the 84
        // px tabs of the other two show name and flags.
        mid.tab = {340.0f, 86.0f, 20.0f, 20.0f};
        mid.solo = true;
        high.column = {370.0f, top, 300.0f, height};
        high.tab = {478.0f, 86.0f, 84.0f, 20.0f};
        high.gluedBelow = true;
        high.splitShown = true;
        high.mute = true;
        high.on = false;
        // Each of these columns ends at the x where the next one begins (330 and 370), and their
        // right edge is turned off there.
        low.rightEdge = false;
        mid.rightEdge = false;
        model.bands = {low, mid, high};
    }

    // Paints the whole page at its model size. The caches are fixture members, so a second call
    // within a test reuses what the first one left, while each test starts with empty ones.
    juce::Image paint()
    {
        return paintToImage (1000, 520,
                             [this] (juce::Graphics& g) {
                                 paintEnginePage (g, model, {pageCache, cache, key});
                             });
    }

    SpectrumCurve input, output, added;
    ModulationSnapshot snapshot;
    Palette palette;
    EnginePageModel model;
    LayerCache pageCache;
    juce::Image cache;
    juce::String key;
};

// The page background is kept by the accent and the liveness: the eye's shading or a glide renders it again,
// the curves moving do not.
TEST_F (EnginePagePainting, SingleModePaintsFromItsCaches)
{
    const auto image = paint();
    EXPECT_FALSE (isBlank (image));
    // The spectrum's background is kept with the wash under its corners: its key holds the wash's.
    EXPECT_TRUE (key.startsWith ("968x282|20.00|20000.00|0|1.00|on " + pageBackgroundKey (palette.destroy, 1.0f)))
        << key;
    const auto background = pageCache.getKey();
    const auto spectrumBackground = key;
    EXPECT_TRUE (background.startsWith (pageBackgroundKey (palette.destroy, 1.0f)));

    // Changes what the model's curve pointer refers to, so the next paint draws another curve
    // while both background keys must stay as they were.
    input.fill (-30.0f);
    paint();
    EXPECT_EQ (pageCache.getKey(), background);
    EXPECT_EQ (key, spectrumBackground);

    // The spectrum's key contains the page background's key, so a change of liveness has to renew
    // both.
    model.liveness = 0.5f;
    paint();
    EXPECT_NE (pageCache.getKey(), background);
    EXPECT_NE (key, spectrumBackground);
    EXPECT_EQ (pageBackgroundKey (juce::Colour (0xFFFF2D3E), 0.5f), "FFFF2D3E|0.500");
}

// The band layer calls the strip painter once per band in view, in frequency order, and the bubble painter
// once; MULTI with no bands shows the empty-state texts instead.
TEST_F (EnginePagePainting, MultiModePaintsTheBandLayer)
{
    goMulti();
    std::vector<int> strips;
    int bubbles = 0;
    model.paintBandStrip = [&strips] (juce::Graphics&, int band, juce::Colour) { strips.push_back (band); };
    model.paintBandBubbles = [&bubbles] (juce::Graphics&) { ++bubbles; };

    EXPECT_FALSE (isBlank (paint()));
    EXPECT_EQ (strips, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ (bubbles, 1);

    // The page is 1000 px wide, so a column starting at 2000 lies wholly outside it. The remaining
    // bands keep their own index when one is skipped.
    model.bands[2].column.setX (2000.0f); // out of view: no tab, no strip
    strips.clear();
    paint();
    EXPECT_EQ (strips, (std::vector<int>{0, 1}));

    model.bands.clear();
    // With no bands but a drag under way, the draft band is drawn from its two x positions and a
    // text that was formatted beforehand.
    model.drafting = true;
    model.draftFromX = 300.0f;
    model.draftToX = 420.0f;
    model.draftText = draftBandText (200.0f, 400.0f);
    EXPECT_FALSE (isBlank (paint()));

    // Neither bands nor a draft: the empty state, here on a zoomed spectrum so that the zoom shows
    // up in the key as well.
    model.drafting = false;
    model.zoomLo = 200.0f;
    model.zoomHi = 2000.0f;
    EXPECT_FALSE (isBlank (paint()));
    EXPECT_TRUE (key.startsWith ("968x262|200.00|2000.00|0|1.00|on ")) << key;
}

// The ENHANCE side, not live: the veil, the badge and no grain; each painter draws on its own.
TEST_F (EnginePagePainting, InactiveSceneBadgeAndFlash)
{
    model.editIndex = 1;
    snapshot.destroySide = false;
    palette.ice = palette.enhance;
    model.liveness = 0.0f;
    model.flashText = "NOT ENOUGH ROOM HERE FOR A BAND";
    EXPECT_FALSE (isBlank (paint()));
    EXPECT_TRUE (key.startsWith ("968x282|20.00|20000.00|1|1.00|on ")) << key;

    const juce::Rectangle<float> spectrum (0.0f, 0.0f, 500.0f, 100.0f);
    const auto plot = spectrumPlotArea (spectrum);
    EXPECT_FALSE (isBlank (
        paintToImage (500, 100, [&] (juce::Graphics& g) { paintInactiveBadge (g, spectrum, plot, 0.3f, 1); })));
    // Close to full liveness the badge is gone altogether. The blank result also shows that
    // paintToImage adds nothing of its own, which gives the non-blank checks around it their
    // meaning.
    EXPECT_TRUE (isBlank (
        paintToImage (500, 100, [&] (juce::Graphics& g) { paintInactiveBadge (g, spectrum, plot, 0.99f, 1); })));
    EXPECT_FALSE (isBlank (paintToImage (
        500, 100,
        [&] (juce::Graphics& g) { paintFlashMessage (g, plot, "20-BAND CEILING REACHED", palette.destroy); })));
}

// Curves alone, at two sizes; a plot with no height draws nothing and does not fail.
TEST_F (EnginePagePainting, CurvesPaintAtTwoSizes)
{
    for (const auto size : {juce::Point<int> (968, 262), juce::Point<int> (300, 80)})
    {
        const auto image = paintToImage (
            size.x, size.y,
            [&] (juce::Graphics& g)
            { paintSpectrumCurves (g, juce::Rectangle<int> (size.x, size.y).toFloat(), model.curves, 1.0f, true); });
        EXPECT_FALSE (isBlank (image));
    }

    // The image is dropped on purpose of this check being the call itself: mapping dB to a height
    // of 0 must come back without failing.
    paintToImage (100, 20,
                  [&] (juce::Graphics& g) {
                      paintSpectrumCurves (g, {0.0f, 0.0f, 100.0f, 0.0f}, model.curves, 0.5f, false);
                  });
}

} // namespace
