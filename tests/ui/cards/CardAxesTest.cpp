/*
 * Checks the arithmetic behind the cards' axes: values to pixels and back, marker hits, grid
 * lines, and the texts and places of labels. Most tests use an axis of 0 to -60 dB over 120 px, 2
 * px per dB, so the expected numbers can be worked out by hand. The functions take an axis by
 * value in a braced list: the value at each end, the pixel at each end, then for dB axes the curve
 * and its knee. The last test runs the drawing functions and asks only that each one leaves
 * something in the image.
 */
#include "ui/cards/framework/CardAxes.h"

#include "ui/UiHarness.h"

#include <cmath>
#include <limits>

namespace kolvaray
{
namespace
{
    // Starting the GUI first matters here even without a window: label widths come from measured
    // text, which needs the font in place.
    class CardAxes : public testing::UiTest
    {
    };

    // Reduces labels to their texts in order, so one comparison checks which labels were kept and
    // how they are sorted. Labels of frequency and time axes have the same type and go through it
    // too.
    juce::StringArray textsOf (const std::vector<ui::DbLabel>& labels)
    {
        juce::StringArray texts;
        for (const auto& label : labels)
            texts.add (label.text);
        return texts;
    }

    TEST_F (CardAxes, ALinearAxisMapsAndClamps)
    {
        // 0 dB is at pixel 10 and -60 dB at 130, so -30 dB falls at 10 + 30 * 2 = 70. Values
        // beyond either end stay on that end's pixel: -90 gives 130 and +6 gives 10.
        const ui::DbAxis axis{0.0f, -60.0f, 10.0f, 130.0f, 0.0f, 0.0f};
        const struct
        {
            float db, pixel;
        } cases[] = {{0.0f, 10.0f}, {-30.0f, 70.0f}, {-60.0f, 130.0f}, {-90.0f, 130.0f}, {6.0f, 10.0f}};

        for (const auto& c : cases)
            EXPECT_FLOAT_EQ (ui::dbToPixel (axis, c.db), c.pixel) << c.db;

        // A NaN passes through ordinary comparisons as false, so it needs an answer of its own:
        // the pixel of the axis's lowest value.
        EXPECT_FLOAT_EQ (ui::dbToPixel (axis, std::numeric_limits<float>::quiet_NaN()), 130.0f);

        // 0 dB is at 300 and -60 dB at 0; a quarter of the way down is 300 - 75 = 225.
        const ui::DbAxis horizontal{0.0f, -60.0f, 300.0f, 0.0f, 0.0f, 0.0f};
        EXPECT_FLOAT_EQ (ui::dbToPixel (horizontal, -15.0f), 225.0f) << "pixels may run the other way";

        const ui::DbAxis flat{0.0f, 0.0f, 10.0f, 130.0f, 0.0f, 0.0f};
        EXPECT_FLOAT_EQ (ui::dbToPixel (flat, -10.0f), 10.0f) << "an axis without range does not divide by 0";
    }

    TEST_F (CardAxes, ACurvedAxisGivesMoreRoomJustBelowTheKnee)
    {
        const ui::DbAxis linear{0.0f, -60.0f, 0.0f, 100.0f, 0.0f, 0.0f};
        // Same range and pixels as the linear axis, with a curve of 4 below a knee at -24 dB. Both
        // place the knee at 24 / 60 * 100 = 40 px.
        const ui::DbAxis curved{0.0f, -60.0f, 0.0f, 100.0f, 4.0f, -24.0f};

        EXPECT_FLOAT_EQ (ui::dbToPixel (curved, -24.0f), ui::dbToPixel (linear, -24.0f)) << "the knee stays put";
        EXPECT_FLOAT_EQ (ui::dbToPixel (curved, -12.0f), ui::dbToPixel (linear, -12.0f)) << "linear above the knee";
        EXPECT_FLOAT_EQ (ui::dbToPixel (curved, -60.0f), 100.0f);
        EXPECT_FLOAT_EQ (ui::dbToPixel (curved, 0.0f), 0.0f);

        // Larger pixels lie further down, so a greater result means that the stretch from the knee
        // to this value takes more room than on the linear axis.
        for (const float db : {-30.0f, -40.0f, -50.0f, -58.0f})
            EXPECT_GT (ui::dbToPixel (curved, db), ui::dbToPixel (linear, db)) << db;

        // Below the first pixel, 0, so that the strict comparison holds for 0 dB too. Each further
        // dB must move on strictly: were two values to share a pixel, it could not be read back to
        // one of them.
        float previous = -1.0f;
        for (float db = 0.0f; db >= -60.0f; db -= 1.0f)
        {
            const auto y = ui::dbToPixel (curved, db);
            EXPECT_GT (y, previous) << db;
            previous = y;
        }
    }

    TEST_F (CardAxes, APixelReadsBackItsValueOnTheStep)
    {
        const ui::DbAxis axes[] = {
            {0.0f, -60.0f, 10.0f, 130.0f, 0.0f, 0.0f},
            {0.0f, -60.0f, 0.0f, 200.0f, 4.0f, -24.0f},
            {6.0f, -90.0f, 5.0f, 305.0f, 2.0f, -30.0f},
        };

        for (const auto& axis : axes)
            for (const float v : {0.0f, -3.5f, -18.0f, -24.0f, -41.0f, -59.5f})
            {
                // The limits -100 and 10 are wider than any of the three axes, so clamping cannot
                // hide a wrong result. The values are multiples of 0.5 already, so each must come
                // back as itself, on both sides of a knee.
                const auto back = ui::pixelToDb (axis, ui::dbToPixel (axis, v), 0.5f, -100.0f, 10.0f);
                EXPECT_FLOAT_EQ (back, std::round (v / 0.5f) * 0.5f) << v << " curve " << axis.curve;
            }

        // 128 px for 64 dB is 2 px per dB, and these numbers are exact in binary: pixel 61 is
        // exactly -30.5, a true tie between -30 and -31.
        const ui::DbAxis exact{0.0f, -64.0f, 0.0f, 128.0f, 0.0f, 0.0f};
        EXPECT_FLOAT_EQ (ui::pixelToDb (exact, 61.0f, 1.0f, -64.0f, 0.0f), -31.0f) << "-30.5 rounds away from zero";

        const ui::DbAxis axis{0.0f, -60.0f, 10.0f, 130.0f, 0.0f, 0.0f};
        // Pixel -50 lies above the axis, whose own end is 0 dB; the upper limit of -6 passed in is
        // tighter and wins. In the same way pixel 500 stops at -48, not at the axis's -60.
        EXPECT_FLOAT_EQ (ui::pixelToDb (axis, -50.0f, 1.0f, -60.0f, -6.0f), -6.0f) << "clamped to the range";
        EXPECT_FLOAT_EQ (ui::pixelToDb (axis, 500.0f, 1.0f, -48.0f, 0.0f), -48.0f);
        // (71 - 10) / 2 = 30.5 dB below the top. A step of 0 must skip the rounding, which would
        // divide by it.
        EXPECT_NEAR (ui::pixelToDb (axis, 71.0f, 0.0f, -60.0f, 0.0f), -30.5f, 1.0e-4f) << "no step, no rounding";
    }

    TEST_F (CardAxes, AMarkerLineIsHitWithinItsTolerance)
    {
        // The marker at -30 dB is at y = 60. The tolerance of 5 px includes its edge, so 65 hits
        // and 66 misses. Across, the area runs from 10 up to but not including 110. The tolerance
        // also reaches past the area's top and bottom, so markers at the ends of the range can be
        // taken from outside: y = -4 for 0 dB, y = 124 for -60 dB.
        const ui::DbAxis axis{0.0f, -60.0f, 0.0f, 120.0f, 0.0f, 0.0f};
        const juce::Rectangle<float> area (10.0f, 0.0f, 100.0f, 120.0f);
        const struct
        {
            float db;
            juce::Point<float> point;
            bool hit;
        } cases[] = {
            {-30.0f, {50.0f, 60.0f}, true}, {-30.0f, {50.0f, 65.0f}, true},   {-30.0f, {50.0f, 66.0f}, false},
            {-30.0f, {5.0f, 60.0f}, false}, {-30.0f, {110.0f, 60.0f}, false}, {0.0f, {50.0f, -4.0f}, true},
            {0.0f, {50.0f, -6.0f}, false},  {-60.0f, {50.0f, 124.0f}, true},
        };

        for (const auto& c : cases)
            EXPECT_EQ (ui::hitMarkerLine (axis, c.db, c.point, area, 5.0f), c.hit) << c.db << " " << c.point.toString();
    }

    TEST_F (CardAxes, GridLinesFallOnTheirStepsAndBrightenOnTheMajorOnes)
    {
        const ui::DbAxis axis{0.0f, -60.0f, 0.0f, 120.0f, 0.0f, 0.0f};
        // Steps of 6 dB are 12 px apart, and 0 to -60 with both ends gives 11 lines. Every fourth
        // one is a multiple of 24 dB and gets the higher alpha.
        const auto lines = ui::dbGridLines (axis, 6.0f, 24.0f);
        ASSERT_EQ (lines.size(), 11u);

        for (size_t i = 0; i < lines.size(); ++i)
        {
            EXPECT_EQ (lines[i].position, (int) i * 12) << i;
            EXPECT_FLOAT_EQ (lines[i].alpha, i % 4 == 0 ? 0.09f : 0.045f) << i;
        }

        EXPECT_TRUE (ui::dbGridLines (axis, 0.0f, 24.0f).empty()) << "a step of 0 draws nothing, and ends";

        // 100 px for 60 dB puts the 12 dB steps 20 px apart. Major lines are multiples of 24 dB
        // counted from 0, not from the left edge: -60 is a minor line, -48 the first major one.
        const auto vertical = ui::linearGridX ({0.0f, 0.0f, 100.0f, 50.0f}, -60.0f, 0.0f, 12.0f, 24.0f);
        ASSERT_EQ (vertical.size(), 6u);
        const float alphas[] = {0.045f, 0.09f, 0.045f, 0.09f, 0.045f, 0.09f};
        for (size_t i = 0; i < vertical.size(); ++i)
        {
            EXPECT_EQ (vertical[i].position, (int) i * 20) << i;
            EXPECT_FLOAT_EQ (vertical[i].alpha, alphas[i]) << i;
        }

        const auto freq = ui::freqGridLines ({20.0f, 20000.0f, 0.0f, 1000.0f});
        EXPECT_EQ (freq.size(), 26u) << "30..90, 100..900, 1k..9k and 10k: not the edges themselves";
        // The first line is 30 Hz, placed by its logarithm: log (30 / 20) / log (20000 / 20) of
        // 1000 px, which rounds to 59.
        EXPECT_EQ (freq.front().position, (int) std::lround (1000.0 * std::log (1.5) / std::log (1000.0)));
        int decades = 0;
        for (const auto& line : freq)
            decades += line.alpha == 0.09f ? 1 : 0;
        // The brighter lines are 100 Hz, 1 kHz and 10 kHz.
        EXPECT_EQ (decades, 3);
    }

    TEST_F (CardAxes, FrequencyAndTimeTexts)
    {
        // Rounding comes before the choice of unit, so 999.6 reads "1k" and not "1000", and a
        // decimal that rounds to 0 is dropped: 1005 gives "1k", 2004 ms gives "2 s". Times from
        // 100 ms to below a second go without a unit.
        const struct
        {
            juce::String text, expected;
        } cases[] = {
            {ui::formatFreqShort (999.6f), "1k"},     {ui::formatFreqShort (1000.0f), "1k"},
            {ui::formatFreqShort (15000.0f), "15k"},  {ui::formatFreqShort (2500.0f), "2.5k"},
            {ui::formatFreqShort (440.0f), "440"},    {ui::formatFreqShort (2000.0f), "2k"},
            {ui::formatFreqShort (12000.0f), "12k"},  {ui::formatFreqShort (1005.0f), "1k"},
            {ui::formatFreqShort (20.0f), "20"},      {ui::formatTimeLabel (50.0f), "50 ms"},
            {ui::formatTimeLabel (250.0f), "250"},    {ui::formatTimeLabel (1000.0f), "1 s"},
            {ui::formatTimeLabel (1500.0f), "1.5 s"}, {ui::formatTimeLabel (0.0f), "0 ms"},
            {ui::formatTimeLabel (100.0f), "100"},    {ui::formatTimeLabel (2004.0f), "2 s"},
        };

        for (const auto& c : cases)
            EXPECT_EQ (c.text, c.expected);
    }

    TEST_F (CardAxes, FrequencyLabelsKeepTheirGapAndStayNearTheArea)
    {
        const juce::Rectangle<float> area (0.0f, 100.0f, 1000.0f, 12.0f);
        const ui::FreqAxis axis{20.0f, 20000.0f, 0.0f, 1000.0f};

        const auto all = ui::makeFreqAxisLabels (area, axis, 30.0f);
        EXPECT_EQ (textsOf (all), juce::StringArray ("20", "50", "100", "200", "500", "1k", "2k", "5k", "10k", "20k"));
        // A box as wide as the 34 px one checked below, centred on pixel 0, would start at -17; it
        // is moved in to -8.
        EXPECT_FLOAT_EQ (all.front().bounds.getX(), -8.0f) << "kept within 8 px of the area";
        EXPECT_FLOAT_EQ (all.back().bounds.getRight(), 1008.0f);
        EXPECT_FLOAT_EQ (all[3].bounds.getWidth(), 34.0f);
        EXPECT_FLOAT_EQ (all[3].bounds.getHeight(), 12.0f);

        // The gap is counted between label positions, not between box edges. 50 Hz is 133 px from
        // 20 Hz and stays; 100 Hz is only 100 px from 50 Hz and is dropped; 200 Hz, 201 px from 50
        // Hz, stays. The last label at 20 kHz is kept as well.
        const auto sparse = ui::makeFreqAxisLabels (area, axis, 120.0f);
        EXPECT_EQ (textsOf (sparse), juce::StringArray ("20", "50", "200", "500", "2k", "5k", "20k"));

        // Candidates outside the axis (20, 50 and 20k) are left out, while those exactly on its
        // ends stay.
        const auto narrow = ui::makeFreqAxisLabels (area, {100.0f, 10000.0f, 0.0f, 1000.0f}, 10.0f);
        EXPECT_EQ (textsOf (narrow), juce::StringArray ("100", "200", "500", "1k", "2k", "5k", "10k"));

        // 1000 ms over 400 px puts "500" at 200. Unlike the frequency labels, the outer ones are
        // held fully inside the area: the first starts at 0 and the last ends at 400.
        const auto time = ui::makeTimeAxisLabels ({0.0f, 0.0f, 400.0f, 12.0f}, {1000.0f, 0.0f, 400.0f}, 250.0f);
        EXPECT_EQ (textsOf (time), juce::StringArray ("0 ms", "250", "500", "750", "1 s"));
        EXPECT_FLOAT_EQ (time.front().bounds.getX(), 0.0f);
        EXPECT_FLOAT_EQ (time[2].bounds.getX(), 178.0f);
        EXPECT_FLOAT_EQ (time.back().bounds.getRight(), 400.0f);
        EXPECT_TRUE (ui::makeTimeAxisLabels ({0.0f, 0.0f, 400.0f, 12.0f}, {1000.0f, 0.0f, 400.0f}, 0.0f).empty());
    }

    TEST_F (CardAxes, DbLabelsSitOnTheirValuesAndKeepApart)
    {
        const ui::DbAxis axis{0.0f, -60.0f, 0.0f, 120.0f, 0.0f, 0.0f};
        const juce::Rectangle<float> area (0.0f, 0.0f, 40.0f, 120.0f);

        // -30 dB is at y = 60, and a box 11 px high centred there starts at 54.5. The
        // justification decides which side of the area the box touches; its width follows the
        // text, but never exceeds the area's.
        const auto right = ui::makeDbLabel (area, axis, -30.0f, juce::Justification::right);
        EXPECT_EQ (right.text, "-30");
        EXPECT_FLOAT_EQ (right.bounds.getY(), 54.5f);
        EXPECT_FLOAT_EQ (right.bounds.getHeight(), 11.0f);
        EXPECT_FLOAT_EQ (right.bounds.getRight(), 40.0f);
        EXPECT_FLOAT_EQ (right.bounds.getWidth(), ui::labelWidth ("-30"));
        EXPECT_FLOAT_EQ (ui::makeDbLabel (area, axis, -30.0f, juce::Justification::left).bounds.getX(), 0.0f);
        EXPECT_FLOAT_EQ (ui::makeDbLabel (area, axis, -30.0f, juce::Justification::centred).bounds.getCentreX(), 20.0f);
        EXPECT_LE (
            ui::makeDbLabel ({0.0f, 0.0f, 8.0f, 120.0f}, axis, -30.0f, juce::Justification::right).bounds.getWidth(),
            8.0f);

        // 2 px per dB: labels every 6 dB would be 12 px apart, so a 14 px gap widens the stride to 12 dB.
        EXPECT_EQ (textsOf (ui::dbLabelsFor (area, axis, 6.0f, juce::Justification::right, 14.0f, {})),
                   juce::StringArray ("0", "-12", "-24", "-36", "-48", "-60"));
        // The 12 px between 6 dB labels satisfies a gap of 10 px, so the stride stays and all 11
        // values show.
        EXPECT_EQ (ui::dbLabelsFor (area, axis, 6.0f, juce::Justification::right, 10.0f, {}).size(), 11u);

        // The area to avoid spans y = 20 to 30. The label of -12 dB, at y = 24, covers 18.5 to
        // 29.5 and is left out; its neighbours at 0 and 48 are clear of it.
        const auto avoided =
            ui::dbLabelsFor (area, axis, 6.0f, juce::Justification::right, 14.0f, {0.0f, 20.0f, 40.0f, 10.0f});
        EXPECT_EQ (textsOf (avoided), juce::StringArray ("0", "-24", "-36", "-48", "-60")) << "-12 lies under it";

        const ui::DbAxis curved{0.0f, -60.0f, 0.0f, 120.0f, 6.0f, -18.0f};
        const auto labels = ui::dbLabelsFor (area, curved, 6.0f, juce::Justification::right, 16.0f, {});
        ASSERT_GE (labels.size(), 3u);
        for (size_t i = 1; i < labels.size(); ++i)
        {
            EXPECT_LT (labels[i].value, labels[i - 1].value) << "sorted from the top";
            // On a curved axis equal dB steps differ in pixels, so the gap has to hold for each
            // pair and not just for a common stride.
            EXPECT_GE (ui::dbToPixel (curved, labels[i].value) - ui::dbToPixel (curved, labels[i - 1].value), 16.0f);
        }
        EXPECT_EQ (labels.front().text, "0") << "multiples of twice the step come first";
    }

    TEST_F (CardAxes, HorizontalAxisLabels)
    {
        const juce::Rectangle<float> labels (0.0f, 100.0f, 300.0f, 14.0f);
        const juce::Rectangle<float> plot (0.0f, 0.0f, 300.0f, 100.0f);

        // Only multiples of 24 dB between -60 and 6 appear, so neither end has a label. 0 dB lies
        // 60 of 66 dB along the 300 px, at about 272.7.
        const auto linear = ui::makeLinearXLabels (labels, plot, -60.0f, 6.0f, 24.0f, true);
        EXPECT_EQ (textsOf (linear), juce::StringArray ("-48", "-24", "0"));
        EXPECT_FLOAT_EQ (linear[2].bounds.getCentreX(), 300.0f * 60.0f / 66.0f);
        EXPECT_FLOAT_EQ (linear[0].bounds.getHeight(), 11.0f);
        EXPECT_FLOAT_EQ (linear[0].bounds.getCentreY(), 107.0f);
        // The last argument drops the label on the left end: with it set "-60" is missing, and
        // without it "-60" is the first label.
        EXPECT_EQ (textsOf (ui::makeLinearXLabels (labels, plot, -60.0f, 0.0f, 12.0f, true)).indexOf ("-60"), -1);
        EXPECT_EQ (textsOf (ui::makeLinearXLabels (labels, plot, -60.0f, 0.0f, 12.0f, false)).indexOf ("-60"), 0);

        const ui::DbAxis axis{0.0f, -60.0f, 300.0f, 0.0f, 0.0f, 0.0f};
        const auto onAxis = ui::makeInputAxisLabelsOnAxis (labels, plot, axis, 6.0f);
        ASSERT_GE (onAxis.size(), 3u);
        for (size_t i = 1; i < onAxis.size(); ++i)
        {
            EXPECT_LT (onAxis[i - 1].bounds.getX(), onAxis[i].bounds.getX()) << "left to right";
            // Widening one box by 4 px on each side asks for at least that much space before the
            // next.
            EXPECT_FALSE (onAxis[i - 1].bounds.expanded (4.0f, 0.0f).intersects (onAxis[i].bounds)) << i;
        }
        EXPECT_EQ (onAxis.back().text, "0") << "0 dB at the plot's right";
    }

    TEST_F (CardAxes, ThePaintersDraw)
    {
        const ui::DbAxis axis{0.0f, -60.0f, 0.0f, 120.0f, 0.0f, 0.0f};
        const std::function<void (juce::Graphics&)> painters[] = {
            [&] (juce::Graphics& g) { ui::drawDbGridLines (g, 0.0f, 200.0f, axis, 6.0f, 24.0f); },
            [&] (juce::Graphics& g) {
                ui::drawLinearGridX (g, {0, 0, 200, 120}, -60.0f, 0.0f, 6.0f, 24.0f);
            },
            [&] (juce::Graphics& g) {
                ui::drawFreqGridLines (g, {0, 0, 200, 120}, {20.0f, 20000.0f, 0.0f, 200.0f});
            },
            [&] (juce::Graphics& g) {
                ui::drawFreqAxisLabels (g, {0, 100, 200, 14}, {20.0f, 20000.0f, 0.0f, 200.0f}, 20.0f);
            },
            [&] (juce::Graphics& g) {
                ui::drawTimeAxisLabels (g, {0, 100, 200, 14}, {500.0f, 0.0f, 200.0f}, 100.0f);
            },
            [&] (juce::Graphics& g)
            {
                ui::drawDbScaleLabels (g, {0, 0, 40, 120}, axis, 12.0f, juce::Colours::white,
                                       juce::Justification::right, 12.0f, {});
            },
            [&] (juce::Graphics& g) {
                ui::drawLinearXLabels (g, {0, 100, 200, 14}, {0, 0, 200, 100}, -60, 0, 12, 0);
            },
            [&] (juce::Graphics& g) {
                ui::drawInputAxisLabelsOnAxis (g, {0, 100, 200, 14}, {0, 0, 200, 100}, {0, -60, 200, 0, 0, 0}, 12);
            },
            [&] (juce::Graphics& g) {
                ui::drawSmallText (g, {0, 0, 200, 14}, "READOUT", juce::Justification::left, juce::Colours::white);
            },
        };

        for (size_t i = 0; i < std::size (painters); ++i)
            for (const float scale : {1.0f, 2.0f})
            {
                // The image grows with the scale and the transform enlarges the drawing to match,
                // so each painter works in the same 200 x 120 layout at both scales.
                const auto image = testing::paintToImage (200 * (int) scale, 120 * (int) scale,
                                                          [&] (juce::Graphics& g)
                                                          {
                                                              g.addTransform (juce::AffineTransform::scale (scale));
                                                              painters[i](g);
                                                          });
                EXPECT_FALSE (testing::isBlank (image)) << "painter " << i << " at scale " << scale;
            }
    }

} // namespace
} // namespace kolvaray
