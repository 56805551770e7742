/*
 * Checks the numbers behind the amp's response plot, its grid and its live dot. Curves are arrays
 * of dB values on one logarithmic frequency grid; the model's response and the cabinet's curve are
 * combined by ampResponseCurve, which shifts the top to 0 dB, and ampLiveDot reads such a curve at
 * the frequency of the note. The tests give AmpVoicing its rate before asking it for a response,
 * and use the cabinet responses' rate for it. Cabinet curves are kept between calls and handed out
 * by reference.
 */
#include "ui/cards/drive/AmpResponse.h"

#include "dsp/drive/AmpVoicing.h"
#include "dsp/drive/CabinetIrs.h"
#include "dsp/drive/DriveTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kolvaray::ui
{
namespace
{
    // The right edge is at 610 and the bottom at 230; the expected positions below follow from
    // these edges.
    const juce::Rectangle<float> plot (40.0f, 30.0f, 570.0f, 200.0f);

    // gainDb is 6 throughout, yet model 0 with flat tone controls is expected at 0 dB, so the
    // response must leave the gain out.
    AmpControls settingsFor (int model, float bass = 0.0f, float mid = 0.0f, float treble = 0.0f)
    {
        AmpControls settings;
        settings.model = model;
        settings.gainDb = 6.0f;
        settings.bass = bass;
        settings.mid = mid;
        settings.treble = treble;
        return settings;
    }

    // Distance is taken as a log ratio because the points are spaced that way. A tie keeps the
    // lower index, and hz must be above zero.
    int nearestPoint (float hz)
    {
        int best = 0;
        for (int i = 0; i < ampResponsePoints; ++i)
            if (std::abs (std::log (ampResponseFrequency (i) / hz)) <
                std::abs (std::log (ampResponseFrequency (best) / hz)))
                best = i;
        return best;
    }

    TEST (AmpResponse, PointsRunLogarithmicallyFrom20HzTo20kHz)
    {
        EXPECT_FLOAT_EQ (ampResponseFrequency (0), 20.0f);
        // Index 95 is the last of 96 points, so neighbours differ by a factor of 1000^(1/95),
        // about 1.075.
        EXPECT_NEAR (ampResponseFrequency (95), 20000.0f, 0.5f);
        EXPECT_NEAR (ampResponseFrequency (2) / ampResponseFrequency (1),
                     ampResponseFrequency (1) / ampResponseFrequency (0), 1.0e-4f);
    }

    TEST (AmpResponse, CascadeMagnitudeMatchesTheDesignedBand)
    {
        // The magnitude is a product over the sections, so an empty cascade gives 1.
        EXPECT_DOUBLE_EQ (cascadeMagnitude (initCascade(), 1000.0, 96000.0), 1.0) << "no sections pass unchanged";

        CascadeRequest bell;
        bell.frequency = 650.0f;
        bell.gainDb = 9.0f;
        bell.q = 0.7f;
        BiquadCascade cascade;
        designCascade (cascade, BandType::bell1, bell, 96000.0);

        EXPECT_NEAR (20.0 * std::log10 (cascadeMagnitude (cascade, 650.0, 96000.0)), 9.0, 0.1);
        EXPECT_NEAR (20.0 * std::log10 (cascadeMagnitude (cascade, 20.0, 96000.0)), 0.0, 0.3);
    }

    TEST (AmpResponse, TheTriodeToneStackMovesItsThreeBands)
    {
        AmpVoicing voicing;
        voicing.setRate (cabinetIrRate);

        struct Case
        {
            AmpControls settings;
            float hz;
            float db;
        };

        // Each band is read where its full setting should show: bass at 30 Hz, mid at 650 Hz and
        // treble at 18 kHz. The two flat cases make sure that the stack adds nothing at rest.
        for (const auto& c :
             {Case{settingsFor (0), 1000.0f, 0.0f}, Case{settingsFor (0), 40.0f, 0.0f},
              Case{settingsFor (0, 12.0f), 30.0f, 12.0f}, Case{settingsFor (0, 0.0f, -9.0f), 650.0f, -9.0f},
              Case{settingsFor (0, 0.0f, 0.0f, 12.0f), 18000.0f, 12.0f}})
            EXPECT_NEAR (modelResponseDb (voicing, c.settings, c.hz), c.db, 0.5) << c.hz;
    }

    TEST (AmpResponse, EveryModelGivesAFiniteCurveWithItsTopAtZero)
    {
        AmpVoicing voicing;
        voicing.setRate (cabinetIrRate);

        for (int model = 0; model < numAmpModels; ++model)
            for (const int cabinet : {0, 3, 15})
            {
                // The last argument picks the balanced cabinet table, so even and odd models cover
                // both tables between them.
                const auto curve =
                    ampResponseCurve (voicing, settingsFor (model, 3.0f, -2.0f, 1.0f), cabinet, model % 2 == 0);
                EXPECT_FLOAT_EQ (*std::max_element (curve.begin(), curve.end()), 0.0f) << model;
                // The lower bound matters as much as the finite check: a magnitude of zero would
                // turn into minus infinity in dB and break the drawing of the curve.
                for (const float db : curve)
                    ASSERT_TRUE (std::isfinite (db) && db >= -300.0f) << model << " / " << cabinet;
            }
    }

    TEST (AmpResponse, TheTriodeAtRestShowsTheCabinetAlone)
    {
        AmpVoicing voicing;
        voicing.setRate (cabinetIrRate);

        const auto& cab = cabinetCurve (3, false);
        const auto curve = ampResponseCurve (voicing, settingsFor (0), 3, false);
        const float top = *std::max_element (cab.begin(), cab.end());

        // The cabinet's own curve is not shifted to 0 dB, so its top is subtracted before
        // comparing.
        for (int i = 0; i < ampResponsePoints; ++i)
            EXPECT_NEAR (curve[(size_t) i], cab[(size_t) i] - top, 0.05f) << i;

        // A closed 4x12 rolls off at both ends.
        EXPECT_LT (curve[0], -6.0f);
        EXPECT_LT (curve[(size_t) nearestPoint (18000.0f)], -6.0f);
    }

    TEST (AmpResponse, EachCabinetIsMeasuredOncePerMark)
    {
        // Addresses are compared, not values, to show that a repeated request returns the stored
        // curve. Index -3 lands on 0 and 40 on 31, in either table.
        const auto* first = &cabinetCurve (5, false);
        EXPECT_EQ (&cabinetCurve (5, false), first) << "kept, not measured again";
        EXPECT_NE (&cabinetCurve (5, true), first) << "the balanced table is apart";
        EXPECT_EQ (&cabinetCurve (-3, false), &cabinetCurve (0, false)) << "indexes clamp";
        EXPECT_EQ (&cabinetCurve (40, true), &cabinetCurve (31, true));
    }

    TEST (AmpResponse, KeysDifferOnAnyValueAndOnNaN)
    {
        const AmpResponseKey key{3.0f, 2.0f, 0.5f, 0.0f, 0.0f, 0.0f, 1.0f};
        EXPECT_TRUE (sameResponseKey (key, key));

        for (size_t i = 0; i < key.size(); ++i)
        {
            auto other = key;
            other[i] += 0.25f;
            EXPECT_FALSE (sameResponseKey (key, other)) << i;
            // The key is compared with itself on purpose. Comparing the bytes would call the two
            // equal, while comparing the floats does not, so a key holding a NaN can never count
            // as unchanged.
            other[i] = std::numeric_limits<float>::quiet_NaN();
            EXPECT_FALSE (sameResponseKey (other, other)) << "a NaN never matches";
        }
    }

    TEST (AmpResponse, FrequencyGridAndLabelsStayApartAndInside)
    {
        const auto lines = ampFrequencyGrid (plot);
        ASSERT_EQ (lines.size(), 10u);
        EXPECT_EQ (lines.front().position, 40);
        EXPECT_EQ (lines.back().position, 610);
        EXPECT_EQ (lines[2].alpha, 0.09f) << "100 Hz is a decade line";
        EXPECT_EQ (lines[1].alpha, 0.045f);

        // As the plot narrows, labels in between may be dropped, but both ends must stay.
        // Neighbours may touch and must not overlap.
        for (const float width : {570.0f, 200.0f, 90.0f})
        {
            const auto narrow = plot.withWidth (width);
            const auto labels = ampFrequencyLabels (narrow, narrow.withY (narrow.getBottom()).withHeight (16.0f));
            ASSERT_GE (labels.size(), 2u);
            EXPECT_EQ (labels.front().text, "20");
            EXPECT_EQ (labels.back().text, "20k") << "the end label stays";
            EXPECT_EQ (labels.back().bounds.getRight(), narrow.getRight());

            for (size_t i = 1; i < labels.size(); ++i)
                EXPECT_LE (labels[i - 1].bounds.getRight(), labels[i].bounds.getX()) << width << ": " << labels[i].text;

            if (width == 570.0f)
                EXPECT_EQ (labels.size(), 10u) << "all ten fit the full plot";
        }

        const auto labels = ampFrequencyLabels (plot, plot.withHeight (16.0f));
        EXPECT_EQ (labels[5].text, "1k");
        EXPECT_EQ (labels[4].text, "500");
    }

    TEST (AmpResponse, TheLiveDotSitsOnTheCurveAtTheNote)
    {
        // A straight slope of -0.25 dB per point makes each interpolated value easy to work out by
        // hand.
        AmpCurve curve{};
        for (int i = 0; i < ampResponsePoints; ++i)
            curve[(size_t) i] = -0.25f * (float) i;

        struct Case
        {
            bool valid;
            float hz;
            bool shown;
        };

        // Both ends of the range count as inside: 20 Hz and 20 kHz show the dot, 19 Hz and 20001
        // Hz do not.
        for (const auto& c : {Case{true, 19.0f, false}, Case{true, 20001.0f, false}, Case{false, 440.0f, false},
                              Case{true, 20.0f, true}, Case{true, 440.0f, true}, Case{true, 20000.0f, true}})
            EXPECT_EQ (ampLiveDot (plot, &curve, c.valid, c.hz).shown, c.shown) << c.hz;

        EXPECT_FALSE (ampLiveDot (plot, nullptr, true, 440.0f).shown) << "no curve, no dot";

        // Between two points the dB is interpolated; the label reads the note and its level.
        const float between = 20.0f * std::pow (1000.0f, 10.5f / 95.0f);
        // The exponent 10.5 / 95 lands halfway between points 10 and 11, so the level is the mean
        // of -2.5 and -2.75 dB, which is -2.625.
        const auto dot = ampLiveDot (plot, &curve, true, between);
        EXPECT_NEAR (dot.db, -2.625f, 1.0e-3f);
        EXPECT_NEAR (dot.centre.x, ampFreqToX (plot, between), 1.0e-3f);
        // The plot spans 48 dB from +6 at its top, so -2.625 dB lies 8.625 / 48 * 200 = 35.94 px
        // down, at y = 65.94.
        EXPECT_NEAR (dot.centre.y, plot.getY() + (6.0f + 2.625f) / 48.0f * plot.getHeight(), 1.0e-2f);

        EXPECT_EQ (ampLiveDot (plot, &curve, true, 440.0f).label,
                   "440 Hz  " + juce::String (ampCurveDbAt (curve, 440.0f), 1) + " dB");
        EXPECT_TRUE (ampLiveDot (plot, &curve, true, 2500.0f).label.startsWith ("2.50 kHz  "));

        // Near the right edge the label moves left, near the top it moves down.
        AmpCurve top{};
        top.fill (ampPlotTopDb);
        const auto high = ampLiveDot (plot, &top, true, 19000.0f);
        // The dot at 19 kHz sits about 4 px from the right edge, too close for a box of 130 px.
        // The box is held 2 px inside the edge, from x = 478 to 608.
        EXPECT_EQ (high.labelBox.getX(), plot.getRight() - 132.0f);
        EXPECT_EQ (high.labelBox.getY(), plot.getY());
        EXPECT_EQ (high.labelBox.getWidth(), 130.0f);
    }

} // namespace
} // namespace kolvaray::ui
