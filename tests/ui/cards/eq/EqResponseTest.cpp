/*
 * Checks the numbers behind the EQ display: response curves, their cache, point labels, plot
 * geometry, grid lines and the key that detects changes. The drawn curves are compared with sound,
 * because measuredGainDb sends a sine through the audio code and the result has to match the curve
 * within 0.1 dB. eqRecord turns a short property list into the slot record that both the display
 * code and the audio module read. The remaining tests call the helpers directly and compare them
 * with worked values.
 */
#include "ui/cards/eq/EqResponse.h"
#include "dsp/modules/EqCompDsp.h"
#include "ui/toolkit/paint/PaintKit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kolvaray
{
namespace
{
    constexpr double rate = 48000.0;

    // Writes the properties under the slot name "e1" and reads them back as a record. Properties
    // left out take their defaults, so an empty list gives a low cut at 20 Hz with 24 dB/oct.
    SlotRecord eqRecord (const std::vector<std::pair<const char*, float>>& properties)
    {
        juce::ValueTree channel ("MASTER");
        for (const auto& [name, value] : properties)
            channel.setProperty (juce::String ("e1") + name, value, nullptr);
        return readSlotRecord (channel, "e1");
    }

    // The level in dB of a sine at hz after the processor, measured over whole periods once it settled.
    template <class Process> float measuredGainDb (float hz, Process&& process)
    {
        constexpr int block = 256;
        // A period in samples, which need not be a whole number: 48 at 1000 Hz, but 19.2 at 2500
        // Hz.
        const double period = rate / hz;
        // Waits half a second or 20 periods, whichever is longer, so the filter's starting
        // transient is not measured.
        const int settle = (int) std::max (rate * 0.5, 20.0 * period);
        // Rounds the window up to whole periods, since a partial one would skew the energy sums.
        // At 1000 Hz it is 9600 samples or 200 periods; at 40 Hz 20 periods need 24000 samples.
        const int measure = (int) std::round (std::ceil (std::max (9600.0, 20.0 * period) / period) * period);

        juce::AudioBuffer<float> buffer (2, block);
        double sumIn = 0.0, sumOut = 0.0;
        long n = 0;
        for (int done = 0; done < settle + measure; done += block)
        {
            for (int i = 0; i < block; ++i)
            {
                // The phase comes from the running sample index, so the sine continues without a
                // jump from one block to the next. n itself only advances in the loop after
                // processing.
                const auto x = (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * (double) (n + i) / rate);
                buffer.setSample (0, i, x);
                buffer.setSample (1, i, x);
            }
            process (buffer);
            for (int i = 0; i < block; ++i, ++n)
                if (n >= settle && n < settle + measure)
                {
                    // The input is computed again because process has overwritten the buffer in
                    // place.
                    const double x = std::sin (2.0 * juce::MathConstants<double>::pi * hz * (double) n / rate);
                    sumIn += x * x;
                    sumOut += (double) buffer.getSample (0, i) * buffer.getSample (0, i);
                }
        }
        // The sums hold squared samples, hence 10 and not 20 times the logarithm.
        return (float) (10.0 * std::log10 (sumOut / sumIn));
    }

    // slope is an index: going by the case names, 0 stands for 6 dB/oct, 1 for 12, 3 for 24 and 5
    // for 48.
    struct BandCase
    {
        const char* name;
        int band;
        float hz, gain, q;
        int slope;
    };

    class EqBandResponse : public ::testing::TestWithParam<BandCase>
    {
    };

    // The cached curve of a band against a sine through the EQ module running that band.
    TEST_P (EqBandResponse, TheCachedCurveIsWhatTheModuleDoesToASine)
    {
        const auto c = GetParam();
        const auto prefix = "eq" + juce::String (c.band);
        // The raw pointers belong to temporary strings that live until the end of this statement,
        // by which time eqRecord has copied the names. Moving the list into a variable of its own
        // would leave them dangling.
        const auto slot = eqRecord ({{(prefix + "f").toRawUTF8(), c.hz},
                                     {(prefix + "g").toRawUTF8(), c.gain},
                                     {(prefix + "q").toRawUTF8(), c.q},
                                     {(prefix + "s").toRawUTF8(), (float) c.slope}});

        ui::EqResponseCache cache;
        ui::EqResponseCache::Bands bands;
        for (int b = 0; b < 8; ++b)
            bands[(size_t) b] = EqCompDsp::bandSettings (slot, b);
        const juce::Rectangle<float> plot (34.0f, 2.0f, 400.0f, 200.0f);
        ASSERT_TRUE (cache.update (bands, {}, {}, rate, plot));
        // A flat entry would mean that the band under test adds nothing and the comparison below
        // proves little.
        ASSERT_FALSE (cache.entries[(size_t) c.band].flat);

        // Columns are 2 px apart, so on this 400 px plot column 100 is the middle, about 632 Hz.
        for (const int column : {5, 30, 60, 85, 100, 115, 140, 170, 195})
        {
            const float drawn = cache.mainCurve[(size_t) column];
            // Leaves out the depths of a cut: column 5 is near 24 Hz, where the 24 dB/oct low cut
            // at 150 Hz is already down by roughly 64 dB.
            if (drawn < -40.0f)
                continue;

            // A new module for each column, so no filter state from the previous frequency leaks
            // into the measurement.
            EqCompDsp module;
            module.prepare (rate, 256);
            ProcessContext ctx;
            const float hz = ui::EqResponseCache::columnFreq (column, plot.getWidth());
            const float heard =
                measuredGainDb (hz, [&] (juce::AudioBuffer<float>& b) { module.process (b, slot, ctx); });
            EXPECT_NEAR (drawn, heard, 0.1f) << c.name << " at " << hz << " Hz";
        }
    }

    INSTANTIATE_TEST_SUITE_P (Bands, EqBandResponse,
                              ::testing::Values (BandCase{"bell", 3, 1000.0f, 9.0f, 2.0f, 3},
                                                 BandCase{"narrow cut bell", 4, 3500.0f, -12.0f, 6.0f, 3},
                                                 BandCase{"low shelf", 1, 200.0f, -6.0f, 1.0f, 3},
                                                 BandCase{"high shelf", 6, 6000.0f, 7.5f, 1.0f, 3},
                                                 BandCase{"low cut 24", 0, 150.0f, 0.0f, 1.0f, 3},
                                                 BandCase{"low cut 6", 0, 400.0f, 0.0f, 1.0f, 0},
                                                 BandCase{"high cut 12", 7, 3000.0f, 0.0f, 1.0f, 1},
                                                 BandCase{"high cut 48", 7, 8000.0f, 0.0f, 1.0f, 5}));

    struct StyleCase
    {
        EqStyleSettings settings;
        float lowDb, highDb; // far below and far above the corners
    };

    // The TILT and BAXANDALL curves against the module's own style filter running a sine, and against their ends.
    TEST (EqStyleCurve, TheCurveIsWhatTheStyleFilterDoesAndItsReciprocalUndoesIt)
    {
        // Style 1 turns around its frequency: 6 dB gives -6 at the low end and +6 at the high end.
        // Style 2 takes the levels of its two ends from the last two numbers.
        const StyleCase cases[] = {
            {{1, 6.0f, 800.0f, 0.0f, 0.0f}, -6.0f, 6.0f},
            {{1, -4.5f, 300.0f, 0.0f, 0.0f}, 4.5f, -4.5f},
            {{2, 0.0f, 800.0f, 9.0f, -6.0f}, 9.0f, -6.0f},
            {{2, 0.0f, 1500.0f, -12.0f, 12.0f}, -12.0f, 12.0f},
        };

        for (const auto& c : cases)
        {
            EXPECT_NEAR (ui::styleResponseDb (c.settings, 2.0f, rate, false), c.lowDb, 0.3f);
            // 23999 Hz is just under half the sample rate, the highest frequency that 48 kHz can
            // carry.
            EXPECT_NEAR (ui::styleResponseDb (c.settings, 23999.0f, rate, false), c.highDb, 0.6f);

            for (const float hz : {40.0f, 200.0f, 800.0f, 2500.0f, 9000.0f})
            {
                EqBandFilter filter;
                filter.sampleRate = rate;
                // With from and target equal, the filter has no change of settings to work through
                // while it is measured.
                filter.from = filter.target = c.settings;
                // Matches the block size that measuredGainDb feeds in.
                filter.blockLength = 256;
                const float heard =
                    measuredGainDb (hz, [&] (juce::AudioBuffer<float>& b) { filter.process (b, false); });
                EXPECT_NEAR (ui::styleResponseDb (c.settings, hz, rate, false), heard, 0.1f) << hz;
                // The last argument asks for the reciprocal, which in dB is the same curve with
                // its sign reversed.
                EXPECT_NEAR (ui::styleResponseDb (c.settings, hz, rate, true),
                             -ui::styleResponseDb (c.settings, hz, rate, false), 1e-3f);
            }
        }

        // Style 0 yields exactly 0 dB although the gains are set to 6.
        EXPECT_EQ (ui::styleResponseDb ({0, 6.0f, 800.0f, 6.0f, 6.0f}, 1000.0f, rate, false), 0.0f);
    }

    TEST (EqResponseCache, ColumnsEveryTwoPixelsAndOnlyMovedBandsAreEvaluated)
    {
        // 200 px give 200 / 2 + 1 = 101 columns, and a plot that is too narrow or has a negative
        // width still gets 2.
        EXPECT_EQ (ui::EqResponseCache::columnCount (200.0f), 101);
        EXPECT_EQ (ui::EqResponseCache::columnCount (1.0f), 2);
        EXPECT_EQ (ui::EqResponseCache::columnCount (-5.0f), 2);

        auto slot = eqRecord ({{"eq2g", 6.0f}, {"eq5g", -3.0f}});
        ui::EqResponseCache::Bands bands;
        for (int b = 0; b < 8; ++b)
            bands[(size_t) b] = EqCompDsp::bandSettings (slot, b);
        ui::EqResponseCache::Lanes lanes{};
        ui::EqResponseCache::Offsets offsets{};
        const juce::Rectangle<float> plot (34.0f, 2.0f, 200.0f, 100.0f);

        // The same cache serves the whole test and updates keeps adding up, so each expected count
        // builds on the steps before it.
        ui::EqResponseCache cache;
        ASSERT_TRUE (cache.update (bands, lanes, offsets, rate, plot));
        // Only bands 2 and 5 have a gain; the other six are parked.
        EXPECT_EQ (cache.updates, 2) << "parked bands are not evaluated";
        EXPECT_TRUE (cache.entries[3].flat);
        EXPECT_EQ (cache.mainCurve.size(), 101u);
        EXPECT_FALSE (cache.sidePresent);

        // Nothing changed, so update returns false and evaluates nothing.
        EXPECT_FALSE (cache.update (bands, lanes, offsets, rate, plot));
        EXPECT_EQ (cache.updates, 2);

        // One point moves: one band is evaluated again.
        bands[2].frequency = 400.0f;
        EXPECT_TRUE (cache.update (bands, lanes, offsets, rate, plot));
        EXPECT_EQ (cache.updates, 3);

        // A lane alone re-sums without evaluating; all sounding bands on Side leave the main curve flat.
        lanes[2] = lanes[5] = 2;
        EXPECT_TRUE (cache.update (bands, lanes, offsets, rate, plot));
        EXPECT_EQ (cache.updates, 3);
        EXPECT_TRUE (cache.sidePresent);
        for (const float v : cache.mainCurve)
            EXPECT_EQ (v, 0.0f);
        // The 6 dB bell of band 2 must now show up in the side curve instead.
        EXPECT_GT (*std::max_element (cache.sideCurve.begin(), cache.sideCurve.end()), 5.0f);

        // A live offset on a bell is a change of its gain; on a cut it is ignored.
        offsets[3] = 4.0f;
        offsets[0] = 4.0f;
        EXPECT_TRUE (cache.update (bands, lanes, offsets, rate, plot));
        EXPECT_EQ (cache.updates, 4);
        EXPECT_FALSE (cache.entries[3].flat);

        // New geometry or rate evaluates every sounding band.
        EXPECT_TRUE (cache.update (bands, lanes, offsets, 96000.0, plot));
        // Bands 2, 3 and 5 sound by now, so the count goes from 4 to 7.
        EXPECT_EQ (cache.updates, 7);
    }

    TEST (EqPointModel, ParkedDynamicAndHoverTexts)
    {
        struct Case
        {
            std::vector<std::pair<const char*, float>> properties;
            int band;
            bool parked, dynamic;
            juce::String label;
        };
        // The values sit close to the limits. A gain of 0.04 dB counts as parked and is shown as
        // 0.0, and so does a high cut at 19999.6 Hz, while a low cut at 21 Hz does not. Dynamics
        // need a range above 0.02 as well as the switch, and a cut is not dynamic even when
        // switched on.
        const Case cases[] = {
            {{{"eq3f", 1000.0f}, {"eq3g", -2.5f}, {"eq3q", 0.7f}}, 3, false, false, "1.00 kHz  -2.5 dB  Q 0.70"},
            {{{"eq3f", 1000.0f}, {"eq3g", -2.5f}, {"eq3q", 0.7f}, {"eq3DynOn", 1.0f}, {"eq3DynRange", 0.02f}},
             3,
             false,
             false,
             "1.00 kHz  -2.5 dB  Q 0.70"},
            {{{"eq4g", 3.0f}, {"eq4DynOn", 1.0f}}, 4, false, true, "3.50 kHz  +3.0 dB  Q 1.00  DYN"},
            {{{"eq1g", 0.04f}}, 1, true, false, "90 Hz  +0.0 dB"},
            {{{"eq6g", -4.0f}}, 6, false, false, "12.0 kHz  -4.0 dB"},
            {{}, 0, true, false, "20 Hz  24 dB/oct"},
            {{{"eq0f", 21.0f}, {"eq0s", 0.0f}}, 0, false, false, "21 Hz  6 dB/oct"},
            {{{"eq7f", 19999.6f}, {"eq7s", 5.0f}, {"eq7DynOn", 1.0f}}, 7, true, false, "20.0 kHz  48 dB/oct"},
        };

        for (const auto& c : cases)
        {
            const auto slot = eqRecord (c.properties);
            EXPECT_EQ (ui::eqplot::isParked (slot, c.band), c.parked) << c.label;
            EXPECT_EQ (ui::eqplot::isDynamic (slot, c.band), c.dynamic) << c.label;
            EXPECT_EQ (ui::eqplot::pointLabel (slot, c.band), c.label);
        }
    }

    TEST (EqPlotGeometry, AxesAndTheAbsoluteDragMapping)
    {
        // The margins are 34 px on the left, 36 on the right, 2 at the top and 17 at the bottom.
        const auto plot = ui::eqplot::plotRect (470.0f, 219.0f);
        EXPECT_EQ (plot, juce::Rectangle<float> (34.0f, 2.0f, 400.0f, 200.0f));
        EXPECT_FLOAT_EQ (ui::eqplot::freqToX (plot, 20.0f), 34.0f);
        EXPECT_FLOAT_EQ (ui::eqplot::freqToX (plot, 20000.0f), 434.0f);
        // Frequencies below the axis are held at the left edge.
        EXPECT_FLOAT_EQ (ui::eqplot::freqToX (plot, 5.0f), 34.0f);
        // 632.456 Hz is the square root of 20 x 20000, the middle of a logarithmic axis.
        EXPECT_NEAR (ui::eqplot::freqToX (plot, 632.456f), 234.0f, 0.01f);
        EXPECT_FLOAT_EQ (ui::eqplot::dbToY (plot, 0.0f, 18.0f), 102.0f);
        EXPECT_FLOAT_EQ (ui::eqplot::dbToY (plot, 18.0f, 18.0f), 2.0f);
        EXPECT_FLOAT_EQ (ui::eqplot::dbToY (plot, -6.0f, 6.0f), 202.0f);

        // Takes the width of the whole component, 470, and not that of the plot.
        EXPECT_NEAR (ui::eqplot::xToFreq (234.0f, 470.0f), 632.456f, 0.01f);
        EXPECT_FLOAT_EQ (ui::eqplot::xToFreq (0.0f, 470.0f), 20.0f);
        EXPECT_FLOAT_EQ (ui::eqplot::xToFreq (900.0f, 470.0f), 20000.0f);
        // The top of a 6 dB plot still writes +18 (clamped), not +6.
        EXPECT_FLOAT_EQ (ui::eqplot::yToGain (102.0f, 200.0f, 6.0f), 0.0f);
        // y -400 is 502 px above the 0 dB line at 100 px per 6 dB, which makes 30.12 dB before the
        // clamp.
        EXPECT_FLOAT_EQ (ui::eqplot::yToGain (-400.0f, 200.0f, 6.0f), 18.0f);
        EXPECT_FLOAT_EQ (ui::eqplot::yToGain (2.0f, 200.0f, 30.0f), 18.0f);
        // 50 px above the 0 dB line is half of the upper 100 px, so half of 12 dB.
        EXPECT_FLOAT_EQ (ui::eqplot::yToGain (52.0f, 200.0f, 12.0f), 6.0f);
    }

    TEST (ViewKey, EveryInputMovesTheKey)
    {
        const auto base = ui::ViewKey{}.add (1.0f).add (2).value;
        // An int and a float of the same value have to give the same key.
        EXPECT_EQ (base, ui::ViewKey{}.add (1.0f).add (2.0f).value);
        // The order of the inputs counts, so swapping two values is noticed as a change.
        EXPECT_NE (base, ui::ViewKey{}.add (2.0f).add (1).value);
        EXPECT_NE (base, ui::ViewKey{}.add (1.0f).add (3).value);
        EXPECT_NE (base, ui::ViewKey{}.value);
    }
} // namespace
} // namespace kolvaray

namespace kolvaray
{
namespace
{
    TEST (EqPlotGrid, DbLinesByRangeBandTintAndHoverBubble)
    {
        // The spacing follows the range: 3 dB at 6, 6 dB at 12 and 18, 10 dB at 30, with 0 dB
        // included each time.
        const std::pair<float, std::vector<float>> grids[] = {
            {6.0f, {-6.0f, -3.0f, 0.0f, 3.0f, 6.0f}},
            {12.0f, {-12.0f, -6.0f, 0.0f, 6.0f, 12.0f}},
            {18.0f, {-18.0f, -12.0f, -6.0f, 0.0f, 6.0f, 12.0f, 18.0f}},
            {30.0f, {-30.0f, -20.0f, -10.0f, 0.0f, 10.0f, 20.0f, 30.0f}},
        };
        for (const auto& [range, values] : grids)
            EXPECT_EQ (ui::eqplot::dbGridValues (range), values) << range;

        const juce::Rectangle<float> plot (34.0f, 2.0f, 400.0f, 200.0f);
        // A band that spans the whole axis gets no tint.
        EXPECT_TRUE (ui::eqplot::bandTint (plot, 20.0f, 20000.0f).isEmpty());
        const auto tint = ui::eqplot::bandTint (plot, 200.0f, 2000.0f);
        EXPECT_FLOAT_EQ (tint.getX(), ui::eqplot::freqToX (plot, 200.0f));
        EXPECT_FLOAT_EQ (tint.getRight(), ui::eqplot::freqToX (plot, 2000.0f));
        EXPECT_EQ (tint.getY(), 2.0f);
        EXPECT_EQ (tint.getHeight(), 200.0f);

        struct Bubble
        {
            juce::Point<float> point;
            float textWidth;
            juce::Rectangle<float> expected;
        };
        // A bubble is the text width plus 16 px and 20 px high. Its top is 34 px above the point,
        // 100 - 34 = 66, or 14 px below it if that would leave the plot. It keeps 2 px from the
        // sides, hence x from 36 to 332 at a width of 100, and a width of at most 396.
        const Bubble bubbles[] = {
            {{200.0f, 100.0f}, 84.0f, {150.0f, 66.0f, 100.0f, 20.0f}},  // centred above
            {{200.0f, 20.0f}, 84.0f, {150.0f, 34.0f, 100.0f, 20.0f}},   // too high: below
            {{40.0f, 100.0f}, 84.0f, {36.0f, 66.0f, 100.0f, 20.0f}},    // kept inside on the left
            {{430.0f, 100.0f}, 84.0f, {332.0f, 66.0f, 100.0f, 20.0f}},  // and on the right
            {{200.0f, 195.0f}, 500.0f, {36.0f, 161.0f, 396.0f, 20.0f}}, // wider than the plot
        };
        for (const auto& b : bubbles)
            EXPECT_EQ (ui::eqplot::hoverBubble (plot, b.point, b.textWidth), b.expected) << b.point.toString();
    }
} // namespace
} // namespace kolvaray
