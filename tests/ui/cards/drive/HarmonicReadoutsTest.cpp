/*
 * Checks how a HarmonicResult turns into readouts: the distortion text, the even and odd bar, and
 * the twelve harmonic bars with their scale, names and colours. Results are mostly filled in by
 * hand, while one test sends real notes through the analyzer to tie the texts to signals. The
 * geometry functions return plain rectangles, so positions are checked without drawing, and the
 * paint test only asks that something appears. Two flags outrank the numbers: valid says that
 * there is a note, somethingAdded that the stage made harmonics.
 */
#include "HarmonicSignals.h"

#include "ui/UiHarness.h"
#include "ui/cards/drive/HarmonicReadouts.h"

#include <gtest/gtest.h>

namespace kolvaray
{
namespace
{
    using testing::analyseOnce;
    using testing::note;
    using testing::scaled;
    using ui::HarmonicResult;

    // Shades of one red accent, shared by the colour test and the paint test.
    const auto shades = look::accentShades (juce::Colour (0xFFFF2D3E));

    // Builds a result with a note at 440 Hz. The levels of the single harmonics keep their
    // defaults, so a test that looks at bars sets addedDb and inputDb itself. balanceDb is the
    // even energy over the odd, positive when the even harmonics dominate.
    HarmonicResult validResult (float thd, float balanceDb, bool added = true)
    {
        HarmonicResult r;
        r.valid = true;
        r.fundamentalHz = 440.0f;
        r.addedThd = thd;
        r.addedBalanceDb = balanceDb;
        r.somethingAdded = added;
        return r;
    }

    TEST (HarmonicReadouts, ThdTextTakesTwoDecimalsBelowTenPercentAndOneAbove)
    {
        struct Case
        {
            HarmonicResult result;
            const char* text;
        };

        // With nothing added the text is 0.00 % even though the second row carries a THD of 3. The
        // number of decimals is chosen before rounding: 9.996 is under ten, keeps two decimals and
        // reads 10.00, while 10.0 itself reads 10.0.
        const Case cases[] = {
            {HarmonicResult{}, "--"},
            {validResult (3.0f, 0.0f, false), "0.00 %"},
            {validResult (3.14159f, 0.0f), "3.14 %"},
            {validResult (9.996f, 0.0f), "10.00 %"},
            {validResult (10.0f, 0.0f), "10.0 %"},
            {validResult (49.54f, 0.0f), "49.5 %"},
            {validResult (0.0f, 0.0f), "0.00 %"},
        };

        for (const auto& c : cases)
            EXPECT_EQ (ui::thdText (c.result), c.text) << c.result.addedThd;
    }

    // The texts of real analyses: silence, a clean stage that attenuates, and a stage that adds H2 at -20 dB
    // and H3 at -30 dB against its note.
    TEST (HarmonicReadouts, AnalysesReadAsTheirTexts)
    {
        const double rate = 48000.0;
        // analyseOnce pushes getFftSize() samples from both vectors, so none of these may be
        // shorter than that.
        const auto silence = std::vector<float> (8192, 0.0f);
        const auto clean = note (1000.0, rate, 8192, {{1, -30}});
        const auto plain = note (440.0, rate, 8192, {{1, -6}});
        const auto driven = note (440.0, rate, 8192, {{1, -6}, {2, -26}, {3, -36}});

        struct Case
        {
            const char* name;
            // The inputs are the vectors above, held by reference. The output is a copy of its own
            // because the scaled signal is made inside its row.
            const std::vector<float>& input;
            std::vector<float> output;
            const char *thd, *even, *odd;
        };

        // THD is the root of the summed powers against the note: sqrt (0.01 + 0.001) = 0.1049,
        // shown as 10.5 %. The even share is 0.01 / 0.011 = 0.909, hence 91 and 9. A plain gain of
        // 0.2 makes no harmonics, so it reads as zero and has no balance to show.
        const Case cases[] = {
            {"silence", silence, silence, "--", "EVEN --", "-- ODD"},
            {"clean, attenuating", clean, scaled (clean, 0.2), "0.00 %", "EVEN --", "-- ODD"},
            {"H2 -20 dB, H3 -30 dB", plain, driven, "10.5 %", "EVEN 91", "9 ODD"},
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            // A new analyzer for each row keeps the samples of one signal out of the next.
            ui::HarmonicAnalyzer analyzer;
            const auto r = analyseOnce (analyzer, c.input, c.output, rate);
            EXPECT_EQ (ui::thdText (r), c.thd);
            const auto bar = ui::evenOddBar ({0.0f, 0.0f, 200.0f, 24.0f}, r);
            EXPECT_EQ (bar.evenText, c.even);
            EXPECT_EQ (bar.oddText, c.odd);
        }
    }

    TEST (HarmonicReadouts, EvenOddBarSharesTheAddedEnergy)
    {
        struct Case
        {
            HarmonicResult result;
            bool numbers;
            const char *even, *odd;
            float share;
        };

        // The balance is a power ratio in dB: 10 dB is 10 to 1, so the even share is 10 / 11 =
        // 0.909. The rows at 300 dB either way must saturate at 0 and 1. Without a note or added
        // harmonics the share rests at a neutral 0.5, whatever balance the result carries.
        const Case cases[] = {
            {HarmonicResult{}, false, "EVEN --", "-- ODD", 0.5f},
            {validResult (2.0f, 10.0f, false), false, "EVEN --", "-- ODD", 0.5f},
            {validResult (2.0f, 10.0f), true, "EVEN 91", "9 ODD", 1.0f / 1.1f},
            {validResult (2.0f, 0.0f), true, "EVEN 50", "50 ODD", 0.5f},
            {validResult (2.0f, -300.0f), true, "EVEN 0", "100 ODD", 0.0f},
            {validResult (2.0f, 300.0f), true, "EVEN 100", "0 ODD", 1.0f},
        };

        const juce::Rectangle<float> area (0.0f, 0.0f, 200.0f, 24.0f);
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.even);
            const auto bar = ui::evenOddBar (area, c.result);
            EXPECT_EQ (bar.hasNumbers, c.numbers);
            EXPECT_EQ (bar.evenText, c.even);
            EXPECT_EQ (bar.oddText, c.odd);
            EXPECT_NEAR (bar.evenShare, c.share, 1e-4);

            // Padding of 8, texts of 52 and gaps of 4 on both sides leave 200 - 2 * 64 = 72 px for
            // the bar. Its height of 6 is centred at (24 - 6) / 2 = 9.
            EXPECT_EQ (bar.evenArea, juce::Rectangle<float> (8.0f, 0.0f, 52.0f, 24.0f));
            EXPECT_EQ (bar.oddArea, juce::Rectangle<float> (140.0f, 0.0f, 52.0f, 24.0f));
            EXPECT_EQ (bar.barArea, juce::Rectangle<float> (64.0f, 9.0f, 72.0f, 6.0f));
            // At 10 dB the filled part is 72 * 0.909 = 65.5 px wide. Without numbers it has no
            // width, so the neutral 0.5 cannot be mistaken for a measured tie.
            EXPECT_NEAR (bar.shareArea.getWidth(), c.numbers ? 72.0f * c.share : 0.0f, 1e-3);
            EXPECT_EQ (bar.shareArea.getX(), 64.0f) << "the even share grows from the left";
        }

        // Less room than the texts: nothing has a negative size.
        for (const float w : {0.0f, 10.0f, 40.0f, 100.0f})
        {
            const auto bar = ui::evenOddBar ({5.0f, 5.0f, w, 20.0f}, validResult (1.0f, 3.0f));
            for (const auto& r : {bar.evenArea, bar.oddArea, bar.barArea, bar.shareArea})
                EXPECT_GE (r.getWidth(), 0.0f) << w;
            // The odd text keeps 8 px of padding on the right, so it ends by 5 + 100 - 8 = 97 in
            // the widest case. Where that would pass the left padding, as 5 + 10 - 8 = 7 does, the
            // limit is 5 + 8 = 13.
            EXPECT_LE (bar.oddArea.getRight(), std::max (5.0f + w - 8.0f, 13.0f)) << w;
        }
    }

    TEST (HarmonicReadouts, BarsLayoutKeepsTheScaleRightAndTheNamesBelow)
    {
        struct Case
        {
            juce::Rectangle<float> area, bars, scale, labels;
        };

        // The scale takes up to 30 px of the width and the names up to 14 px of the height before
        // the bars get anything. In 20 x 10 the scale uses the whole width and the names the whole
        // height, which leaves bars of 0 x 0.
        const Case cases[] = {
            {{10, 20, 300, 114}, {10, 20, 270, 100}, {280, 20, 30, 100}, {10, 120, 270, 14}},
            {{0, 0, 20, 10}, {0, 0, 0, 0}, {0, 0, 20, 0}, {0, 0, 0, 10}},
            {{5, 5, 0, 0}, {5, 5, 0, 0}, {5, 5, 0, 0}, {5, 5, 0, 0}},
        };

        for (const auto& c : cases)
        {
            // A copy, because harmonicBarsLayout changes the rectangle it is given.
            auto area = c.area;
            ui::HarmonicBarsLayout layout;
            ui::harmonicBarsLayout (area, layout);
            EXPECT_EQ (layout.barsArea, c.bars);
            EXPECT_EQ (layout.scaleArea, c.scale);
            EXPECT_EQ (layout.labelArea, c.labels);
            EXPECT_EQ (area, c.bars) << "the area shrinks to the bars";
            // 0 dB is the top of the bars and -80 dB the bottom. With no height both must land on
            // the same pixel.
            EXPECT_EQ (ui::dbToPixel (layout.axis, 0.0f), c.bars.getY());
            EXPECT_EQ (ui::dbToPixel (layout.axis, -80.0f), c.bars.getBottom());
        }
    }

    TEST (HarmonicReadouts, BarsRiseToTheAddedLevelWithTheInputAsATick)
    {
        auto area = juce::Rectangle<float> (10.0f, 20.0f, 300.0f, 114.0f);
        ui::HarmonicBarsLayout layout;
        ui::harmonicBarsLayout (area, layout); // bars 270 x 100 over 0 .. -80 dB: 1.25 px per dB

        auto r = validResult (5.0f, 0.0f);
        // Index i stands for harmonic i + 1. The levels probe the limits: the top, the middle, the
        // exact bottom, below it, and 0.3 dB above it.
        r.addedDb = {0.0f, -40.0f, -80.0f, -100.0f, -20.0f, -79.7f, -120, -120, -120, -120, -120, -120};
        // At -120 dB the input lies under the plot, so a tick can appear only where a higher level
        // is set below.
        r.inputDb.fill (-120.0f);
        r.inputDb[1] = -60.0f;
        r.inputDb[4] = -79.8f; // less than half a pixel above the bottom: no tick
        const auto bars = ui::harmonicBars (layout, r);

        // Each slot is 22.5 px wide and leaves 14 % free on either side, 3.15 px, so a bar is 16.2
        // px wide.
        const float slot = 270.0f / 12.0f, pad = 0.14f * slot;
        EXPECT_TRUE (bars[0].shown);
        EXPECT_FALSE (bars[0].tick) << "H1 has no input tick";
        EXPECT_FLOAT_EQ (bars[0].bar.getX(), 10.0f + pad);
        EXPECT_FLOAT_EQ (bars[0].bar.getWidth(), slot - 2.0f * pad);
        EXPECT_FLOAT_EQ (bars[0].bar.getY(), 20.0f);
        EXPECT_FLOAT_EQ (bars[0].bar.getBottom(), 120.0f);

        EXPECT_TRUE (bars[1].shown);
        // 40 dB down at 1.25 px per dB is 50 px below the top at 20. The input's -60 dB lands at
        // 20 + 75 = 95; its tick starts half a pixel higher and overhangs the bar by one pixel on
        // each side.
        EXPECT_FLOAT_EQ (bars[1].bar.getY(), 70.0f);
        EXPECT_FLOAT_EQ (bars[1].bar.getX(), 10.0f + slot + pad);
        ASSERT_TRUE (bars[1].tick);
        EXPECT_FLOAT_EQ (bars[1].tickArea.getY(), 95.0f - 0.5f);
        EXPECT_FLOAT_EQ (bars[1].tickArea.getHeight(), 1.5f);
        EXPECT_FLOAT_EQ (bars[1].tickArea.getX(), bars[1].bar.getX() - 1.0f);
        EXPECT_FLOAT_EQ (bars[1].tickArea.getWidth(), bars[1].bar.getWidth() + 2.0f);

        EXPECT_FALSE (bars[2].shown) << "-80 dB is the plot bottom";
        EXPECT_FALSE (bars[3].shown) << "below the plot: clamped to its bottom";
        EXPECT_TRUE (bars[4].shown);
        EXPECT_FALSE (bars[4].tick);
        EXPECT_FALSE (bars[5].shown) << "0.375 px is under half a pixel";

        for (const auto& bar : ui::harmonicBars (layout, HarmonicResult{}))
            EXPECT_FALSE (bar.shown) << "no note, no bars";
    }

    TEST (HarmonicReadouts, HarmonicNamesDropTheHInNarrowSlotsAndTakeTheirColours)
    {
        // The limit is inclusive: a slot of exactly 24 px still gets the H, one of 23.9 px does
        // not.
        EXPECT_EQ (ui::harmonicName (7, 24.0f), "H7");
        EXPECT_EQ (ui::harmonicName (12, 30.0f), "H12");
        EXPECT_EQ (ui::harmonicName (7, 23.9f), "7");
        EXPECT_EQ (ui::harmonicName (1, 10.0f), "1");

        // H1 is odd but has its own colour, so it must be told apart before even and odd are. The
        // even harmonics share a fixed colour, while the odd ones follow the accent.
        EXPECT_EQ (ui::harmonicNameColour (1, shades), juce::Colour (0xFF949DAB));
        for (const int h : {2, 4, 12})
            EXPECT_EQ (ui::harmonicNameColour (h, shades), juce::Colour (0xFFF0C08A)) << h;
        for (const int h : {3, 5, 11})
            EXPECT_EQ (ui::harmonicNameColour (h, shades), shades.light) << h;
    }

    class HarmonicReadoutsPaint : public testing::UiTest
    {
    };

    TEST_F (HarmonicReadoutsPaint, EveryReadoutPaintsInEveryState)
    {
        auto r = validResult (10.5f, 10.0f);
        // These levels agree with the 10.5 % and 10 dB above: H2 and H3 lie 20 and 30 dB below H1.
        r.addedDb = {-6.0f, -26.0f, -36.0f, -120, -120, -120, -120, -120, -120, -120, -120, -120};
        r.inputDb = r.addedDb;
        const HarmonicResult states[] = {HarmonicResult{}, validResult (0.0f, 0.0f, false), r};

        // 120 x 40 is the tight case: the bars get 90 x 26 px, and the even and odd bar gets 60 px
        // where its texts and margins alone need 128.
        for (const auto& state : states)
            for (const auto size : {juce::Point<int> (320, 140), juce::Point<int> (120, 40)})
            {
                SCOPED_TRACE (::testing::Message() << state.valid << state.somethingAdded << " " << size.x);
                const auto bars = testing::paintToImage (size.x, size.y,
                                                         [&] (juce::Graphics& g)
                                                         {
                                                             auto area = juce::Rectangle<float> (
                                                                 0.0f, 0.0f, (float) size.x, (float) size.y);
                                                             ui::HarmonicBarsLayout layout;
                                                             ui::harmonicBarsLayout (area, layout);
                                                             ui::drawHarmonicBars (g, layout, state, shades);
                                                         });
                EXPECT_FALSE (testing::isBlank (bars));

                const auto tiles =
                    testing::paintToImage (size.x, 24,
                                           [&] (juce::Graphics& g)
                                           {
                                               const auto half = (float) size.x / 2.0f;
                                               ui::drawThdReadout (g, {0.0f, 0.0f, half, 24.0f}, state);
                                               ui::drawEvenOddBar (g, {half, 0.0f, half, 24.0f}, state, shades);
                                           });
                EXPECT_FALSE (testing::isBlank (tiles));
            }
    }
} // namespace
} // namespace kolvaray
