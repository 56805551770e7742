/*
 * Covers the card meters from level to pixels: the ballistics that make the shown level and the
 * peak hold fall over time, the layout of bar and column, and the drawing. update takes a level
 * and an absolute time in milliseconds and keeps its state between calls, so the rows of the first
 * test form one sequence and cannot be reordered. The layout functions return plain rectangles
 * that can be checked exactly, while the drawing is tested just for leaving something in the
 * image.
 */
#include "ui/cards/framework/CardMeters.h"

#include "ui/UiHarness.h"

#include <limits>

namespace kolvaray
{
namespace
{
    class CardMeters : public testing::UiTest
    {
    };

    TEST_F (CardMeters, TheShownLevelFallsAndTheHoldWaitsTwoSeconds)
    {
        // The first value is the floor in dB; the last two are the shown level and the hold, both
        // starting at -10.
        ui::CardMeterBallistics meter{-60.0f, 0.0f, 0.0f, -10.0f, -10.0f};
        EXPECT_FALSE (meter.update (-10.0f, 0.0)) << "the first update has no time step";

        // The shown level drops 40 dB per second, from -10 to -14 in 100 ms, and stops at the
        // input level. The hold stays until 2000 ms, then drops 20 dB per second: -12, -14, and
        // after another 500 ms -24, which the level raises to -20. A louder level lifts both at
        // once. In the last row the shown level stops at the floor of -60, whereas the hold goes
        // down to the raw -80.
        const struct
        {
            double ms;
            float level, shown, hold;
        } steps[] = {
            {100.0, -20.0f, -14.0f, -10.0f},  {200.0, -20.0f, -18.0f, -10.0f},  {300.0, -20.0f, -20.0f, -10.0f},
            {2000.0, -20.0f, -20.0f, -10.0f}, {2100.0, -20.0f, -20.0f, -12.0f}, {2200.0, -20.0f, -20.0f, -14.0f},
            {2700.0, -20.0f, -20.0f, -20.0f}, {2800.0, -5.0f, -5.0f, -5.0f},    {2900.0, -80.0f, -9.0f, -5.0f},
            {9000.0, -80.0f, -60.0f, -80.0f},
        };

        for (const auto& s : steps)
        {
            meter.update (s.level, s.ms);
            EXPECT_NEAR (meter.shownDb, s.shown, 1.0e-4f) << s.ms;
            EXPECT_NEAR (meter.holdDb, s.hold, 1.0e-4f) << s.ms;
        }

        // The result says whether something changed: with the level still at -80 both values stay
        // put, and the jump to -30 moves them.
        EXPECT_FALSE (meter.update (-80.0f, 9100.0)) << "nothing moved";
        EXPECT_TRUE (meter.update (-30.0f, 9200.0));

        ui::CardMeterBallistics silent;
        silent.update (std::numeric_limits<float>::quiet_NaN(), 0.0);
        EXPECT_FLOAT_EQ (silent.shownDb, -60.0f) << "a level that is not a number is silence";
        EXPECT_FALSE (std::isnan (silent.holdDb));
    }

    TEST_F (CardMeters, TheBarsLayoutFollowsItsRanges)
    {
        // A border of 1.5 px leaves 100 px for 60 dB, so -30 dB lights the lower 50 px from y =
        // 51.5.
        const auto bar = ui::meterBarLayout ({0.0f, 0.0f, 10.0f, 103.0f}, -30.0f, -6.0f, -60.0f, 0.0f, {-60.0f, 0.0f},
                                             {-60.0f, 0.0f});
        EXPECT_EQ (bar.inner, juce::Rectangle<float> (1.5f, 1.5f, 7.0f, 100.0f));
        EXPECT_EQ (bar.lit, juce::Rectangle<float> (1.5f, 51.5f, 7.0f, 50.0f));
        const float ticks[] = {11.0f, 21.0f, 41.0f, 81.0f}; // -6, -12, -24, -48; not 0 dB
        ASSERT_EQ (bar.tickYs.size(), std::size (ticks));
        // A tick lies half a pixel above its level: -6 dB is 10 px down, at 11.5, so the tick
        // starts at 11.0.
        for (size_t i = 0; i < std::size (ticks); ++i)
            EXPECT_NEAR (bar.tickYs[i], ticks[i], 1.0e-4f) << i;
        // The peak line is 2 px high and centred on its level, 11.5 - 1 = 10.5.
        EXPECT_EQ (bar.peak, juce::Rectangle<float> (1.5f, 10.5f, 7.0f, 2.0f));
        ASSERT_EQ (bar.stops.size(), 6u);
        // Stops are measured from the bottom of the range: -24 dB gives 36 / 60 = 0.6 and -6 dB
        // gives 0.9.
        EXPECT_FLOAT_EQ (bar.stops[1].position, 0.6f);
        EXPECT_FLOAT_EQ (bar.stops[2].position, 0.9f);
        EXPECT_FLOAT_EQ (bar.stops[3].position, 0.975f);
        EXPECT_FLOAT_EQ (bar.stops[4].position, 1.0f);
        EXPECT_EQ (bar.stops[3].argb, 0xFFE4C65Bu);

        const auto quiet = ui::meterBarLayout ({0.0f, 0.0f, 10.0f, 103.0f}, -90.0f, -60.2f, -60.0f, 6.0f,
                                               {-60.0f, 6.0f}, {-60.0f, 6.0f});
        EXPECT_TRUE (quiet.lit.isEmpty());
        EXPECT_TRUE (quiet.peak.isEmpty()) << "no peak line within 0.5 dB of the floor";
        EXPECT_EQ (quiet.tickYs.size(), 5u) << "0 dB lies below a top of +6";

        // Twice the border is 3 px, more than the 2 px of the bar, so the inner size has to stop
        // at zero instead of turning negative.
        const auto tiny = ui::meterBarLayout ({0.0f, 0.0f, 2.0f, 2.0f}, 0.0f, 0.0f, -60.0f, 6.0f, {-60, 6}, {-60, 6});
        EXPECT_GE (tiny.inner.getWidth(), 0.0f);
        EXPECT_GE (tiny.inner.getHeight(), 0.0f);

        // The axis ends at 1.5 and 101.5, the inner edges of a 103 px bar, so its pixels agree
        // with the bar's.
        const ui::DbAxis curved{6.0f, -60.0f, 1.5f, 101.5f, 3.0f, -18.0f};
        const auto onAxis =
            ui::meterBarLayoutOnAxis ({0.0f, 0.0f, 10.0f, 103.0f}, -30.0f, -6.0f, -60.0f, 6.0f, curved, curved);
        EXPECT_FLOAT_EQ (onAxis.lit.getY(), ui::dbToPixel (curved, -30.0f));
        EXPECT_FLOAT_EQ (onAxis.peak.getY(), ui::dbToPixel (curved, -6.0f) - 1.0f);
        // axisFraction counts from the top and stops count from the bottom, hence the 1 - x.
        EXPECT_FLOAT_EQ (onAxis.stops[1].position, 1.0f - ui::axisFraction (curved, -24.0f));
    }

    TEST_F (CardMeters, AColumnShorterThanItsTextsKeepsABarOfNoHeight)
    {
        // In 100 px, the peak text takes 14 at the top, the caption 14 at the bottom, and a 1 px
        // gap on both sides leaves 70 for the bar. The peak text is 6 px wider than the column on
        // either side. When space runs out it is served first: at 20 px the caption gets the
        // remaining 6, at 5 px nothing.
        const struct
        {
            juce::Rectangle<float> area;
            juce::Rectangle<float> peak, caption, bar;
        } cases[] = {
            {{0, 0, 20, 100}, {-6, 0, 32, 14}, {0, 86, 20, 14}, {0, 15, 20, 70}},
            {{0, 0, 20, 20}, {-6, 0, 32, 14}, {0, 14, 20, 6}, {0, 15, 20, 0}},
            {{0, 0, 20, 5}, {-6, 0, 32, 5}, {0, 5, 20, 0}, {0, 5, 20, 0}},
            {{0, 0, 20, 0}, {-6, 0, 32, 0}, {0, 0, 20, 0}, {0, 0, 20, 0}},
        };

        for (const auto& c : cases)
        {
            const auto layout = ui::meterColumnLayout (c.area, true);
            EXPECT_EQ (layout.peakText, c.peak) << c.area.toString();
            EXPECT_EQ (layout.caption, c.caption) << c.area.toString();
            EXPECT_EQ (layout.bar, c.bar) << c.area.toString();
        }

        // Without the texts the bar gets the whole area, gaps included.
        EXPECT_EQ (ui::meterColumnLayout ({3, 4, 10, 50}, false).bar, juce::Rectangle<float> (3, 4, 10, 50));

        ui::CardMeterBallistics meter;
        EXPECT_EQ (ui::meterPeakText (meter), "-inf");
        meter.holdDb = -3.3f;
        EXPECT_EQ (ui::meterPeakText (meter), "-3.3");
        // A hold within half a dB of the floor reads as silence, like the untouched meter above.
        meter.holdDb = -59.6f;
        EXPECT_EQ (ui::meterPeakText (meter), "-inf");
    }

    TEST_F (CardMeters, MetersPaint)
    {
        ui::CardMeterBallistics linear{-60.0f, 0.0f, 0.0f, -12.0f, -3.0f};
        ui::CardMeterBallistics curved{-60.0f, 3.0f, -18.0f, -20.0f, 1.0f};

        const std::function<void (juce::Graphics&, juce::Rectangle<float>)> painters[] = {
            [] (juce::Graphics& g, juce::Rectangle<float> r) {
                ui::drawMeterBar (g, r, -12.0f, -3.0f, -60.0f, 6.0f, {-60.0f, 6.0f}, {-60.0f, 6.0f});
            },
            [] (juce::Graphics& g, juce::Rectangle<float> r)
            {
                // Built from r, because the axis has to end on the bar's inner edges at whatever
                // size is painted.
                const ui::DbAxis axis{6.0f, -60.0f, r.getY() + 1.5f, r.getBottom() - 1.5f, 3.0f, -18.0f};
                ui::drawMeterBarOnAxis (g, r, -12.0f, -3.0f, -60.0f, 6.0f, axis, axis);
            },
            [&] (juce::Graphics& g, juce::Rectangle<float> r)
            { ui::drawMeterColumn (g, r, linear, 6.0f, "IN", juce::Colours::grey, true); },
            [&] (juce::Graphics& g, juce::Rectangle<float> r)
            { ui::drawMeterColumn (g, r, curved, 6.0f, "OUT", juce::Colours::grey, false); },
        };

        for (const auto& paint : painters)
            for (const auto& size : {juce::Point<int> (24, 140), juce::Point<int> (12, 40)})
            {
                const auto image = testing::paintToImage (
                    size.x, size.y,
                    [&] (juce::Graphics& g) { paint (g, juce::Rectangle<int> (size.x, size.y).toFloat()); });
                EXPECT_FALSE (testing::isBlank (image)) << size.toString();
            }

        // The column gets 10 of the 40 px. The peak text uses them up and the bar has no height,
        // so what is visible comes from text.
        const auto bar = testing::paintToImage (
            24, 40,
            [&] (juce::Graphics& g) {
                ui::drawMeterColumn (g, {0, 0, 24, 10}, linear, 6, "IN", juce::Colours::grey, true);
            });
        EXPECT_FALSE (testing::isBlank (bar)) << "a column without room for its bar still draws its texts";
    }

} // namespace
} // namespace kolvaray
