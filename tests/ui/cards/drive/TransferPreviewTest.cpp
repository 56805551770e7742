/*
 * Checks the values and the drawing behind a distortion slot's transfer display. Some tests build
 * a preview from a slot record and measure its level table and its one-cycle waveform; others fill
 * the level table by hand, so that the geometry helpers can be compared with exact pixels without
 * running a shaper. The last test paints the plot and the trace into images and asks only that
 * something was drawn. The level table runs from -60 to +6 dBFS in 1.5 dB steps, so indices 0, 16,
 * 32 and 44 stand for -60, -36, -12 and +6 dBFS.
 */
#include "ui/cards/drive/TransferPreview.h"

#include "engine/model/ModuleTypes.h"
#include "engine/model/SlotRecords.h"
#include "ui/UiHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace kolvaray::ui
{
namespace
{
    // Goes through readSlotRecord instead of filling a SlotRecord directly, so the "d1" property
    // names take part in the tests too. The nullptr undo manager keeps these writes out of any
    // undo history.
    SlotRecord distortRecord (int algorithm, float driveDb, float character = 0.5f, float bias = 0.0f)
    {
        juce::ValueTree channel ("MASTER");
        channel.setProperty ("d1Algo", algorithm, nullptr);
        channel.setProperty ("d1Drive", driveDb, nullptr);
        channel.setProperty ("d1Char", character, nullptr);
        channel.setProperty ("d1Bias", bias, nullptr);
        return readSlotRecord (channel, "d1");
    }

    TransferPreview built (int algorithm, float driveDb, float character = 0.5f, float bias = 0.0f)
    {
        TransferPreview preview;
        buildTransferPreview (preview, distortRecord (algorithm, driveDb, character, bias));
        return preview;
    }

    // The largest difference between the cycle's second half and its first half negated: 0 for a shaper that
    // treats both half waves alike.
    float halfWaveAsymmetry (const TransferPreview& preview)
    {
        // Sample k is paired with the one half a cycle later. In a symmetric cycle they are v and
        // -v and sum to 0, while 1.0 against -0.6 leaves 0.4. An odd size rounds down here, so k +
        // half stays in range.
        const auto half = preview.cycle.size() / 2;
        float worst = 0.0f;
        for (size_t k = 0; k < half; ++k)
            worst = std::max (worst, std::abs (preview.cycle[k + half] + preview.cycle[k]));
        return worst;
    }

    struct SymmetryCase
    {
        const char* name;
        int algorithm;
        float character;
        // The expected verdict, which selects the bound that the test applies.
        bool symmetric;
    };

    class TransferPreviewShaper : public ::testing::TestWithParam<SymmetryCase>
    {
    };

    TEST_P (TransferPreviewShaper, TheCycleIsOddSymmetricExactlyForTheSymmetricAlgorithms)
    {
        const auto c = GetParam();
        const auto preview = built (c.algorithm, 24.0f, c.character);

        ASSERT_TRUE (preview.valid);
        ASSERT_EQ (preview.cycle.size(), (size_t) TransferPreview::cycleLength);

        float largest = 0.0f;
        for (const auto v : preview.cycle)
        {
            // Must come before the maximum: comparisons with NaN are false, so std::max would keep
            // the old value and hide it.
            ASSERT_TRUE (std::isfinite (v));
            largest = std::max (largest, std::abs (v));
        }
        EXPECT_NEAR (largest, 1.0f, 1.0e-6f) << "the -6 dBFS cycle is scaled to its largest magnitude";

        // The bounds leave a gap between 0.06 and 0.15 in which either kind fails, so a shaper
        // cannot slide unnoticed from one class into the other.
        if (c.symmetric)
            EXPECT_LT (halfWaveAsymmetry (preview), 0.06f) << "what is left of the DC blocker's start";
        else
            EXPECT_GT (halfWaveAsymmetry (preview), 0.15f);
    }

    // Only the triode row moves character off 0.5. The generator at the end turns each row's name
    // into a test name; googletest needs these to be unique and made of letters, digits and
    // underscores, so new rows must keep to that.
    INSTANTIATE_TEST_SUITE_P (Algorithms, TransferPreviewShaper,
                              ::testing::Values (SymmetryCase{"softClip", 41, 0.5f, true},
                                                 SymmetryCase{"hardClip", 43, 0.5f, true},
                                                 SymmetryCase{"opAmpClip", 9, 0.5f, true},
                                                 SymmetryCase{"siliconSquare", 12, 0.5f, true},
                                                 SymmetryCase{"triodeWarmAsymmetric", 0, 1.0f, false},
                                                 SymmetryCase{"halfWave", 17, 0.5f, false}),
                              [] (const auto& info) { return std::string (info.param.name); });

    TEST (TransferPreview, AClipperFollowsItsInputWhenQuietAndFlattensWhenDriven)
    {
        const auto preview = built (43, 0.0f);
        ASSERT_TRUE (preview.valid);

        // Starts at 1 because each level is compared with the one before it. A dip of up to 0.05
        // dB between neighbours is tolerated.
        for (int i = 1; i < TransferPreview::numLevels; ++i)
            EXPECT_GE (preview.outputDb[(size_t) i], preview.outputDb[(size_t) i - 1] - 0.05f) << "level " << i;

        // 24 dB of input between -60 and -36 dBFS come out as 24 dB at no drive.
        EXPECT_NEAR (preview.outputDb[16] - preview.outputDb[0], 24.0f, 1.0f);

        const auto driven = built (43, 36.0f);
        // The input rises by 18 dB between these two entries, so a rise below 3 dB means that most
        // of it was flattened.
        const auto topRise = driven.outputDb[44] - driven.outputDb[32]; // -12 .. +6 dBFS in
        EXPECT_LT (topRise, 3.0f) << "a driven hard clip holds its output";
        EXPECT_GT (driven.outputDb[0], preview.outputDb[0] + 30.0f) << "drive lifts the quiet end";
    }

    TEST (TransferPreview, ASilentInputGivesTheFloorNotMinusInfinity)
    {
        TransferPreview preview;
        auto record = distortRecord (41, 0.0f);
        // Written after the record was read from the tree, so the builder receives exactly this
        // value.
        record.params[1] = -120.0f; // a drive below -100 dB feeds the shaper nothing
        buildTransferPreview (preview, record);

        ASSERT_TRUE (preview.valid);
        for (const auto db : preview.outputDb)
            EXPECT_EQ (db, TransferPreview::floorDb);
        for (const auto v : preview.cycle)
            EXPECT_EQ (v, 0.0f) << "a silent cycle stays zero";
    }

    TEST (TransferPreview, OutputAtInterpolatesAndHoldsTheEnds)
    {
        TransferPreview preview;
        // The ramp climbs 2 dB per entry, which makes results easy to derive: -59.25 dB lies half
        // way between entries 0 and 1, so -100 and -98 give -99. Inputs outside the table, such as
        // -100 or 30 dB, take the first or last entry.
        for (int i = 0; i < TransferPreview::numLevels; ++i)
            preview.outputDb[(size_t) i] = -100.0f + 2.0f * (float) i;

        const struct
        {
            float input, expected;
        } cases[] = {
            {-60.0f, -100.0f}, {6.0f, -12.0f},     {-58.5f, -98.0f}, {-59.25f, -99.0f}, {4.5f, -14.0f},
            {5.25f, -13.0f},   {-100.0f, -100.0f}, {30.0f, -12.0f},  {-0.75f, -21.0f},  {-24.0f, -52.0f},
        };

        for (const auto& c : cases)
            EXPECT_FLOAT_EQ (preview.outputAt (c.input), c.expected) << c.input << " dB";
    }

    TEST (TransferPreview, PlotPointsSpanMinus60ToPlus6OnBothAxes)
    {
        // The 66 dB range gets 2 px per dB across and 1 px per dB upwards, so 0 dB lands at x = 10
        // + 60 * 2 = 130 and y = 86 - 60 = 26. The -90 and 20 dB rows show that levels outside the
        // range are held at the edges.
        const juce::Rectangle<float> plot (10.0f, 20.0f, 132.0f, 66.0f);
        const struct
        {
            float in, out, x, y;
        } cases[] = {
            {-60.0f, -60.0f, 10.0f, 86.0f}, {6.0f, 6.0f, 142.0f, 20.0f},    {0.0f, 0.0f, 130.0f, 26.0f},
            {-27.0f, -27.0f, 76.0f, 53.0f}, {-90.0f, -90.0f, 10.0f, 86.0f}, {20.0f, 20.0f, 142.0f, 20.0f},
        };

        for (const auto& c : cases)
        {
            const auto p = transferPlotPoint (plot, c.in, c.out);
            EXPECT_FLOAT_EQ (p.x, c.x) << c.in;
            EXPECT_FLOAT_EQ (p.y, c.y) << c.out;
        }
    }

    TEST (TransferPreview, TheDotIsHotAbove0dBAndItsCrosshairNeedsLength)
    {
        const juce::Rectangle<float> plot (0.0f, 0.0f, 132.0f, 132.0f);
        TransferPreview preview;
        // A flat table returns -12 dB for whatever goes in. At 2 px per dB that is 48 dB, or 96
        // px, above the bottom: y = 132 - 96 = 36.
        preview.outputDb.fill (-12.0f);
        preview.valid = true;

        const auto mid = transferDot (plot, preview, -12.0f);
        EXPECT_FALSE (mid.hot);
        EXPECT_FLOAT_EQ (mid.centre.x, 96.0f);
        EXPECT_FLOAT_EQ (mid.centre.y, 36.0f);
        EXPECT_EQ (mid.down, juce::Rectangle<float> (96.0f, 36.0f, 1.0f, 96.0f));
        EXPECT_EQ (mid.across, juce::Rectangle<float> (0.0f, 36.0f, 96.0f, 1.0f));

        // The output is still -12 dB, so it is the input level that makes the dot hot, and exactly
        // 0 dB does not count.
        EXPECT_TRUE (transferDot (plot, preview, 0.5f).hot);
        EXPECT_FALSE (transferDot (plot, preview, 0.0f).hot);

        EXPECT_TRUE (transferDot (plot, preview, -60.0f).across.isEmpty()) << "on the left edge";
        preview.outputDb.fill (-60.0f);
        EXPECT_TRUE (transferDot (plot, preview, -30.0f).down.isEmpty()) << "on the bottom edge";
        preview.outputDb.fill (-120.0f);
        EXPECT_TRUE (transferDot (plot, preview, -30.0f).down.isEmpty()) << "clamped to the bottom";
    }

    TEST (TransferPreview, CycleTracePointsSpanThePlot)
    {
        // With 100 points over 99 px, point i sits at x = i. A value of 1 moves the trace by 40
        // px, so -5 is first held at -1.2 and ends at 50 + 1.2 * 40 = 98, still inside the plot.
        const juce::Rectangle<float> plot (0.0f, 0.0f, 99.0f, 100.0f);
        const auto points =
            cycleTracePoints (100, plot, [] (int i) { return i == 0 ? 1.0f : (i == 99 ? -5.0f : 0.0f); });
        ASSERT_EQ (points.size(), 100u);
        EXPECT_FLOAT_EQ (points[0].x, 0.0f);
        EXPECT_FLOAT_EQ (points[0].y, 10.0f) << "+1 is 40 % of the height above the middle";
        EXPECT_FLOAT_EQ (points[50].y, 50.0f);
        EXPECT_FLOAT_EQ (points[99].x, 99.0f);
        EXPECT_FLOAT_EQ (points[99].y, 98.0f) << "clamped at -1.2";
        EXPECT_TRUE (cycleTracePoints (0, plot, [] (int) { return 0.0f; }).empty());
    }

    class TransferPreviewPaint : public testing::UiTest
    {
    };

    TEST_F (TransferPreviewPaint, PlotAndTracePaintWithAndWithoutAPreview)
    {
        const auto shades = look::accentShades (juce::Colour (0xFFFF2D3E));
        const TransferPreview empty;
        const auto preview = built (0, 18.0f);

        // Each preview passes its own valid flag, so the plot is also drawn for one that was never
        // built.
        for (const auto* p : {&empty, &preview})
        {
            const auto image = testing::paintToImage (
                160, 160,
                [&] (juce::Graphics& g) {
                    drawTransferPlot (g, {8.0f, 8.0f, 140.0f, 140.0f}, *p, -6.0f, p->valid, shades);
                });
            EXPECT_FALSE (testing::isBlank (image)) << "grid and no-change line at least";
        }

        const auto trace = testing::paintToImage (
            160, 80,
            [&] (juce::Graphics& g)
            {
                // Samples are fetched by index through the callback, so the count must match the
                // array that the callback reads.
                drawCycleTrace ((int) preview.cycle.size(), {0.0f, 0.0f, 160.0f, 80.0f}, g,
                                [&] (int i) { return preview.cycle[(size_t) i]; }, shades.light, 2.0f);
            });
        EXPECT_FALSE (testing::isBlank (trace));
    }

} // namespace
} // namespace kolvaray::ui
