/*
 * Checks the functions behind the room card's plots with fixed inputs and hand-worked results. The
 * text and axis tests compare labels, pixel positions and grid steps on one shared plot rectangle,
 * so their literal coordinates follow from its edges. The decay tests take another path: they
 * prepare a RoomCore, let computeRoomDecay fill in its gains and filter coefficients, then read
 * the decay time back with roomDecayAt and compare it with the requested times and with a separate
 * calculation. The marker and shelf tests return to geometry, covering overlap, clamping and the
 * side a label falls on.
 */
#include "ui/cards/space/RoomPlots.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kolvaray::ui
{
namespace
{
    // Edges at x 30 and 330, y 20 and 130, with the centre at x 180. The pixel literals in the
    // tests below are derived from these numbers, so moving the rectangle means working them out
    // again.
    const juce::Rectangle<float> plot{30.0f, 20.0f, 300.0f, 110.0f};

    TEST (RoomPlotsText, CompactFrequencies)
    {
        struct Case
        {
            float f;
            const char* text;
        };

        // 999.4 rounds down to a plain 999, while 1000 already takes the k form with its one
        // decimal. 7104 shows rounding in that form: 7.104 becomes 7.1k.
        for (const auto& c : {Case{250.0f, "250"}, Case{1000.0f, "1.0k"}, Case{12500.0f, "12.5k"}, Case{999.4f, "999"},
                              Case{20.0f, "20"}, Case{7104.0f, "7.1k"}})
            EXPECT_EQ (formatFreqCompact (c.f), c.text) << c.f;
    }

    // A label is the RT60 times the ratio, in seconds: 6 s x 1.5 gives 9.0. The decimal is dropped
    // for the two-digit result, 6 x 2 = 12.
    TEST (RoomPlotsText, RatioLabelsFollowTheRt60)
    {
        // DECAY 0 (0.2 s) and DECAY 1 (6 s), ratio lines at 0.5, 1, 1.5 and 2.
        const float ratios[] = {0.5f, 1.0f, 1.5f, 2.0f};
        const char* shortRoom[] = {"0.1", "0.2", "0.3", "0.4"};
        const char* longRoom[] = {"3.0", "6.0", "9.0", "12"};

        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ (roomRatioLabel (0.2f, ratios[i]), shortRoom[i]);
            EXPECT_EQ (roomRatioLabel (6.0f, ratios[i]), longRoom[i]);
        }
    }

    TEST (RoomPlotsText, DirectReadout)
    {
        EXPECT_EQ (roomDirectText (0.0f), "OFF");
        EXPECT_EQ (roomDirectText (-0.1f), "OFF");
        EXPECT_EQ (roomDirectText (1.0f), "0.0 dB");
        EXPECT_EQ (roomDirectText (0.5f), "-6.0 dB");
        // Plain conversion of 1e-7 would give 20 log10 (1e-7) = -140 dB. The expected text shows
        // that such a tiny positive gain lands on a -200 dB floor instead, and is still told apart
        // from OFF, which is for zero and below.
        EXPECT_EQ (roomDirectText (1e-7f), "-200.0 dB");
    }

    TEST (RoomPlotsAxes, FrequencyAxisRoundTrips)
    {
        EXPECT_FLOAT_EQ (freqToX (plot, 20.0f), 30.0f);
        EXPECT_FLOAT_EQ (freqToX (plot, 20000.0f), 330.0f);
        // The axis is logarithmic, so its middle is sqrt (20 x 20000) = 632.456 Hz, at 30 + 300 /
        // 2 = 180 px.
        EXPECT_NEAR (freqToX (plot, 632.456f), 180.0f, 1e-3f) << "the geometric middle";
        // 5 Hz lies below the axis and is held at the left edge rather than drawn outside the
        // plot.
        EXPECT_FLOAT_EQ (freqToX (plot, 5.0f), 30.0f);

        // The tolerance grows with the frequency because a fixed pixel error on a log axis is a
        // fixed proportion of the value, not a fixed number of Hz.
        for (const auto f : {20.0f, 100.0f, 511.0f, 7104.0f, 20000.0f})
            EXPECT_NEAR (xToFreq (plot, freqToX (plot, f)), f, f * 1e-5f);

        // The inverse mapping clamps too: positions left of 30 or right of 330 give the end
        // frequencies.
        EXPECT_FLOAT_EQ (xToFreq (plot, 0.0f), 20.0f);
        EXPECT_FLOAT_EQ (xToFreq (plot, 1000.0f), 20000.0f);
        EXPECT_TRUE (std::isfinite (xToFreq ({10.0f, 10.0f, 0.0f, 0.0f}, 10.5f))) << "an empty plot counts as 1 px";

        // Ratio 0 sits on the bottom edge and 2.2 on the top one, linearly between: 1.1 is half of
        // the 110 px height, so 130 - 55 = 75. Ratios above 2.2 stay at the top.
        EXPECT_FLOAT_EQ (roomRatioY (plot, 0.0f), 130.0f);
        EXPECT_FLOAT_EQ (roomRatioY (plot, 2.2f), 20.0f);
        EXPECT_FLOAT_EQ (roomRatioY (plot, 5.0f), 20.0f);
        EXPECT_FLOAT_EQ (roomRatioY (plot, 1.1f), 75.0f);
    }

    TEST (RoomPlotsAxes, TimeGridAndMetresLabels)
    {
        struct Case
        {
            float span, timeStep, metresStep;
        };

        // The step alone doesn't settle which labels appear. With 90 ms over 300 px, 10 ms is 33.3
        // px, closer than the 40 px demanded below, so multiples such as 10 ms must be left out
        // while 20 ms, at 66.7 px, can stay.
        for (const auto& c : {Case{150.0f, 20.0f, 10.0f}, Case{60.0f, 10.0f, 5.0f}, Case{90.0f, 10.0f, 10.0f},
                              Case{201.0f, 50.0f, 20.0f}, Case{360.0f, 50.0f, 20.0f}})
        {
            EXPECT_FLOAT_EQ (roomTimeStep (c.span), c.timeStep) << c.span;
            EXPECT_FLOAT_EQ (roomMetresStep (c.span), c.metresStep) << c.span;

            const auto times = roomTimeLabels (plot, c.span);
            const auto metres = roomMetresLabels (plot, c.span);
            // Without these two checks the loops below would pass on an empty list.
            ASSERT_FALSE (times.empty());
            ASSERT_FALSE (metres.empty());

            // Starting from the left edge makes the 40 px rule hold for the first label as well,
            // which keeps it clear of the start of the axis.
            auto last = plot.getX();
            for (const auto t : times)
            {
                const auto x = roomTimeToX (plot, t, c.span);
                EXPECT_GE (x - last, 40.0f);
                EXPECT_GE (plot.getRight() - x, 16.0f);
                EXPECT_FLOAT_EQ (std::fmod (t, c.timeStep), 0.0f);
                last = x;
            }

            // Dividing by metresPerMs turns the distance back into travel time, the unit of the
            // span.
            for (const auto m : metres)
                EXPECT_LE (m / metresPerMs, c.span);
        }

        // 150 ms is 51.45 m of travel: labels at 10, 20, 30, 40 and 50 m, where they fit.
        EXPECT_EQ (roomMetresLabels ({0.0f, 0.0f, 600.0f, 100.0f}, 150.0f), (std::vector<float>{10, 20, 30, 40, 50}));
        // At 4 px per ms the labels are 80 px apart, and 140 ms falls at x 560, leaving 40 px on
        // the right.
        EXPECT_EQ (roomTimeLabels ({0.0f, 0.0f, 600.0f, 100.0f}, 150.0f),
                   (std::vector<float>{20, 40, 60, 80, 100, 120, 140}));
    }

    TEST (RoomPlotsAxes, TheSpanFitsTheRoomTheSourceAndTheEchoes)
    {
        RoomTankState t;
        RoomParams p;

        struct Case
        {
            float side, distance, tailStart, lastReflection, span;
        };

        // The expected spans fit two candidates: 1.15 times the travel time of the larger of side
        // and distance, plus 20 ms, and 1.3 times the later of tail start and last reflection,
        // plus 20 ms. The larger wins, held within 60 to 360 ms. For example 1.3 x 250 + 20 = 345,
        // while 1.3 x 300 + 20 = 410 is cut to 360.
        for (const auto& c : {Case{20.0f, 2.0f, 10.0f, 30.0f, 20.0f / 0.343f * 1.15f + 20.0f},
                              Case{8.6f, 40.0f, 10.0f, 30.0f, 40.0f / 0.343f * 1.15f + 20.0f},
                              Case{2.0f, 0.5f, 100.0f, 20.0f, 150.0f}, Case{1.0f, 0.5f, 1.0f, 1.0f, 60.0f},
                              Case{31.0f, 40.0f, 200.0f, 250.0f, 345.0f}, Case{31.0f, 40.0f, 200.0f, 300.0f, 360.0f}})
        {
            t[RoomTankState::cubeRootVolume] = c.side;
            t[RoomTankState::latePreDelayMs] = c.tailStart;
            t[RoomTankState::latestReflectionMs] = c.lastReflection;
            p.dist = c.distance;
            EXPECT_NEAR (roomResponseSpan (p, t), c.span, 1e-3f);
        }
    }

    // The decay the card draws against what the decay design sets out to give: the tail lasts RT60 between the
    // damping frequencies, LF RATIO x RT60 well below the LF frequency and HF RATIO x RT60 well above the HF one.
    TEST (RoomPlotsDecay, TheDecayPerFrequencyMatchesTheDesign)
    {
        struct Case
        {
            float size, rt60, lfHz, lfRatio, hfHz, hfRatio;
        };

        for (const auto& c :
             {Case{0.85f, 1.5f, 250.0f, 1.6f, 6000.0f, 0.4f}, Case{0.6f, 0.6f, 120.0f, 0.5f, 8000.0f, 1.5f},
              Case{1.2f, 3.0f, 511.0f, 1.37f, 7104.0f, 0.47f}, Case{0.85f, 2.0f, 250.0f, 1.0f, 6000.0f, 1.0f}})
        {
            RoomCore core;
            // The core is prepared before the design is computed, and at the same 48 kHz that the
            // hand calculation below assumes.
            core.prepare (48000.0);
            computeRoomDecay (core, c.size, c.rt60, c.lfHz, c.lfRatio, c.hfHz, c.hfRatio, 0.85f);

            // Far from both shelves, and mid-way between them on the log axis.
            const auto low = roomDecayAt (core, c.lfHz / 12.0f);
            const auto mid = roomDecayAt (core, std::sqrt (c.lfHz * c.hfHz));
            // The cap keeps the probe under the 24 kHz Nyquist limit. It would take effect for HF
            // frequencies above about 8214 Hz; the cases here stay just below that, 8000 x 2.8
            // being 22400.
            const auto high = roomDecayAt (core, std::min (c.hfHz * 2.8f, 23000.0f));

            EXPECT_NEAR (low, c.rt60 * c.lfRatio, 0.06f * c.rt60 * c.lfRatio) << c.rt60 << " low";
            EXPECT_NEAR (mid, c.rt60, 0.1f * c.rt60) << c.rt60 << " mid";
            EXPECT_NEAR (high, c.rt60 * c.hfRatio, 0.12f * c.rt60 * c.hfRatio) << c.rt60 << " high";

            // The same from the loop gain of one line, worked out here: a line of L samples that loses g per pass
            // falls 60 dB in -3 L / (fs log10 g) s.
            double sum = 0.0;
            const auto w = -2.0 * juce::MathConstants<double>::pi * 1000.0 / 48000.0;
            for (int k = 0; k < RoomCore::numLines; ++k)
            {
                // Only the magnitude is used further down, and real coefficients give the same
                // magnitude at w and -w, so the sign of the angle doesn't affect g.
                const std::complex<double> zInverse (std::cos (-w), std::sin (-w));
                // Coefficients are read as three numerator terms followed by two denominator
                // terms, with the leading denominator term taken as 1.
                auto section = [&] (const std::array<double, 5>& s)
                {
                    return (s[0] + s[1] * zInverse + s[2] * zInverse * zInverse) /
                           (1.0 + s[3] * zInverse + s[4] * zInverse * zInverse);
                };
                // A line passes through two filter sections per loop, stored numLines apart in the
                // same array, and its broadband gain.
                const auto g = std::abs ((double) core.gain[k] * section (core.coefficients[k]) *
                                         section (core.coefficients[RoomCore::numLines + k]));
                // With g = 0.5 and L = 4800 the result is 3 x 4800 / (48000 x 0.30103), about
                // 0.997 s. This needs g below 1, as log10 (1) is zero.
                sum += -3.0 * core.loopLength[k] / (48000.0 * std::log10 (g));
            }
            // The card's figure is the mean of the lines' times. The frequency here must match the
            // 1000 Hz in w.
            EXPECT_NEAR (roomDecayAt (core, 1000.0f), sum / RoomCore::numLines, 1e-3);
        }
    }

    // With both ratios at 1 the shelves have nothing to change, so the decay must stay at the
    // requested 1.2 s across the band.
    TEST (RoomPlotsDecay, ANeutralDesignIsFlat)
    {
        RoomCore core;
        core.prepare (48000.0);
        computeRoomDecay (core, 0.85f, 1.2f, 250.0f, 1.0f, 6000.0f, 1.0f, 0.85f);

        for (const auto f : {20.0f, 100.0f, 1000.0f, 5000.0f, 15000.0f})
            EXPECT_NEAR (roomDecayAt (core, f), 1.2f, 0.02f) << f;
    }

    TEST (RoomPlotsMarkers, ChipsKeepApartAndInside)
    {
        // The strip for the chips ends at y 20, exactly where the plot begins.
        const juce::Rectangle<float> metres (plot.getX(), 6.0f, plot.getWidth(), 14.0f);

        const auto first = distanceChipRect (plot, metres, 100.0f, 40.0f, {});
        EXPECT_EQ (first, juce::Rectangle<float> (80.0f, 6.0f, 40.0f, 14.0f));

        // Centred on 100, a 60 px chip would cover 70 to 130 and overlap the first one, which ends
        // at 120. It moves to start at 124.
        const auto second = distanceChipRect (plot, metres, 100.0f, 60.0f, first);
        EXPECT_FLOAT_EQ (second.getX(), first.getRight() + 4.0f) << "right of the first";

        const auto atEnd = distanceChipRect (plot, metres, 330.0f, 40.0f, {});
        EXPECT_FLOAT_EQ (atEnd.getRight(), 336.0f) << "kept inside, 6 px to spare";
        // To the right it would start at 340, past the 336 limit, so it ends at 292 instead, 4 px
        // before the chip at 296.
        const auto beside = distanceChipRect (plot, metres, 330.0f, 60.0f, atEnd);
        EXPECT_FLOAT_EQ (beside.getRight(), atEnd.getX() - 4.0f) << "left of it when the right has no room";

        const auto atStart = distanceChipRect (plot, metres, 30.0f, 40.0f, {});
        EXPECT_FLOAT_EQ (atStart.getX(), 24.0f);

        const auto light = juce::Colour (0xFF80E0FF);
        EXPECT_EQ (distanceMarkerColour (6.0f, 8.6f, light), light);
        // Equality keeps the colour passed in; the switch needs the first value to exceed the
        // second.
        EXPECT_EQ (distanceMarkerColour (8.6f, 8.6f, light), light);
        EXPECT_EQ (distanceMarkerColour (9.0f, 8.6f, light), juce::Colour (0xFFE4C65B));
    }

    TEST (RoomPlotsMarkers, CrosshairLabelsFaceTheMiddle)
    {
        // The box starts 8 px beside the point and ends 6 px above it. Left of the centre, and on
        // it, the box goes to the right; beyond it the box mirrors to the left, 250 - 8 - 24 =
        // 218.
        const auto left = crosshairLabel (plot, {100.0f, 80.0f});
        EXPECT_EQ (left.box, juce::Rectangle<float> (108.0f, 62.0f, 24.0f, 12.0f));
        EXPECT_EQ (left.justification, juce::Justification (juce::Justification::centredLeft));

        const auto centre = crosshairLabel (plot, {plot.getCentreX(), 80.0f});
        EXPECT_EQ (centre.justification, juce::Justification (juce::Justification::centredLeft));

        const auto right = crosshairLabel (plot, {250.0f, 80.0f});
        EXPECT_EQ (right.box, juce::Rectangle<float> (218.0f, 62.0f, 24.0f, 12.0f));
        EXPECT_EQ (right.justification, juce::Justification (juce::Justification::centredRight));
    }

    TEST (RoomPlotsShelves, FlatAtZeroAndDownToTheBottomAtTheFloor)
    {
        const auto flat = shelfResponsePath (plot, 5000.0f, 0.0f).getBounds();
        EXPECT_NEAR (flat.getY(), plot.getY(), 0.01f);
        EXPECT_NEAR (flat.getHeight(), 0.0f, 0.01f);
        EXPECT_FLOAT_EQ (flat.getX(), plot.getX());
        EXPECT_FLOAT_EQ (flat.getRight(), plot.getRight());

        // A cut of 30 dB is deeper than the 24 dB the plot's height stands for, so the curve must
        // stop at the bottom edge.
        const auto deep = shelfResponsePath (plot, 5000.0f, -30.0f).getBounds();
        EXPECT_NEAR (deep.getY(), plot.getY(), 0.5f) << "the low end is untouched";
        EXPECT_FLOAT_EQ (deep.getBottom(), plot.getBottom()) << "clamped at -24 dB";

        const auto off = shelfResponsePath (plot, 5000.0f, -120.0f).getBounds();
        EXPECT_FLOAT_EQ (off.getBottom(), plot.getBottom());

        // -12 dB reaches half way down at the top of the range.
        const auto half = shelfResponsePath (plot, 2000.0f, -12.0f).getBounds();
        // A shelf approaches its full cut gradually, hence the 1.5 px allowance around the level
        // line.
        EXPECT_NEAR (half.getBottom(), shelfLevelY (plot, -12.0f), 1.5f);
        EXPECT_FLOAT_EQ (shelfLevelY (plot, 0.0f), plot.getY());
        EXPECT_FLOAT_EQ (shelfLevelY (plot, -24.0f), plot.getBottom());
    }

} // namespace
} // namespace kolvaray::ui
