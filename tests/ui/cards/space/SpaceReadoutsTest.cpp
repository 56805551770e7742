/*
 * Checks the stereo image and wet peak readouts from measured data to painted pixels. Signals go
 * through a real StereoTap, or energies and levels are written straight into a StereoFold, and the
 * update functions turn that fold into a StereoImage or WetPeakArea kept between calls. The view
 * functions then derive texts, colours and rectangles from that state, which most tests compare
 * without drawing anything. The first valid image update sets the state directly and later ones
 * smooth it, so the order of calls within a test matters. The last tests paint the readouts and
 * sample the result.
 */
#include "ui/cards/space/SpaceReadouts.h"

#include "ui/PixelProbe.h"
#include "ui/UiHarness.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kolvaray::ui
{
namespace
{
    // The folds of every frame a real StereoTap captured of a block of two channels.
    StereoFold captureFold (const std::function<std::pair<float, float> (int)>& signal, int& frames)
    {
        StereoTap tap;
        tap.prepare (48000.0, 4800);
        // Registers a reader before anything is captured, as a card does while it is open.
        tap.readers = 1;

        juce::AudioBuffer<float> block (2, 4800);
        for (int i = 0; i < block.getNumSamples(); ++i)
        {
            // The signal function is asked once per sample index and returns the left and right
            // values together.
            const auto [l, r] = signal (i);
            block.setSample (0, i, l);
            block.setSample (1, i, r);
        }

        // The same block is handed over as input and then as output, so the tap sees a module that
        // changes nothing.
        tap.captureInput (block, block.getNumSamples(), false);
        tap.capture (block, block.getNumSamples(), false);

        StereoFold fold;
        // Reset here so that a caller can pass the same counter to several captures, as the left
        // and right test does.
        frames = 0;
        for (std::uint32_t f = 0; f < tap.writeCount.load(); ++f)
        {
            float values[StereoTap::numLanes];
            // A frame that can't be read is neither folded nor counted, which keeps the count in
            // step with the fold that updateStereoImage receives along with it.
            if (tap.readFrame (f, values))
            {
                fold.add (StereoTapFolding::folds, values);
                ++frames;
            }
        }

        return fold;
    }

    float sine (int i)
    {
        // At 440 Hz the 4800 samples hold exactly 44 cycles, so the energies aren't skewed by a
        // partial cycle.
        return 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * i / 48000.0);
    }

    // Fills in the output energies alone. The input lanes keep their default values, which is how
    // the smoothing test gets an image without input energy.
    StereoFold energies (float ll, float rr, float lr)
    {
        StereoFold fold;
        fold.lanes[StereoTap::outputLeftEnergy] = ll;
        fold.lanes[StereoTap::outputRightEnergy] = rr;
        fold.lanes[StereoTap::outputCrossEnergy] = lr;
        return fold;
    }

    const juce::Rectangle<float> imageArea{0.0f, 0.0f, 240.0f, 120.0f};

    TEST (SpaceReadoutsWidth, FromEnergies)
    {
        struct Case
        {
            float ll, rr, lr, width;
        };

        // The width is the square root of side over mid energy, (ll + rr - 2 lr) / (ll + rr + 2
        // lr). For 2, 2, 1 this is 2 / 6, the root of a third. With lr = -1 the mid is zero and
        // the result is capped at 4, while silence gives 0 instead of dividing zero by zero.
        for (const auto& c : {Case{1, 1, 1, 0}, Case{1, 1, 0, 1}, Case{1, 1, -1, 4}, Case{0, 0, 0, 0}, Case{1, 0, 0, 1},
                              Case{2, 2, 1, std::sqrt (1.0f / 3.0f)}})
            EXPECT_NEAR (stereoWidthFromEnergies (c.ll, c.rr, c.lr), c.width, 1e-6f)
                << c.ll << " " << c.rr << " " << c.lr;
    }

    TEST (SpaceReadoutsStereoImage, AMonoSineIsNarrowCorrelatedAndCentred)
    {
        int frames = 0;
        const auto fold = captureFold ([] (int i) { return std::pair{sine (i), sine (i)}; }, frames);
        // With no frames the update would leave the image unprimed, and the text checks below
        // would then fail on dashes without showing the cause.
        ASSERT_GT (frames, 0);

        StereoImage image;
        updateStereoImage (image, fold, frames, 0.033);
        const auto rows = stereoImageView (imageArea, image);

        EXPECT_EQ (rows[0].label, "WIDTH HEARD");
        EXPECT_EQ (rows[0].value, "0%");
        EXPECT_EQ (rows[1].value, "+1.00");
        EXPECT_EQ (rows[2].value, "C");
        EXPECT_FLOAT_EQ (rows[0].fill.getWidth(), 0.0f);
    }

    TEST (SpaceReadoutsStereoImage, LeftOnlyReadsFullyLeft)
    {
        int frames = 0;
        const auto fold = captureFold ([] (int i) { return std::pair{sine (i), 0.0f}; }, frames);

        StereoImage image;
        updateStereoImage (image, fold, frames, 0.0);
        const auto rows = stereoImageView (imageArea, image);

        EXPECT_EQ (rows[1].value, "+1.00") << "one silent channel has no correlation to measure";
        // With one channel silent the level difference has no finite value, so the readout stops
        // at 24 dB.
        EXPECT_EQ (rows[2].value, "L 24.0 dB");
        const auto& bar = rows[2].bar;
        // The fill lies 1.5 px inside the bar at both ends and grows from the middle, so one side
        // has half of the rest: (220 - 3) / 2 = 108.5 px.
        const auto span = (bar.getWidth() - 3.0f) / 2.0f;
        EXPECT_NEAR (rows[2].fill.getWidth(), span, 1e-4f) << "the bar is full to the left";
        EXPECT_NEAR (rows[2].fill.getX(), bar.getX() + 1.5f, 1e-4f);

        const auto right = captureFold ([] (int i) { return std::pair{0.0f, sine (i)}; }, frames);
        StereoImage other;
        updateStereoImage (other, right, frames, 0.0);
        EXPECT_EQ (stereoImageView (imageArea, other)[2].value, "R 24.0 dB");
    }

    TEST (SpaceReadoutsStereoImage, OppositePolarityIsWideAndRed)
    {
        int frames = 0;
        const auto fold = captureFold ([] (int i) { return std::pair{sine (i), -sine (i)}; }, frames);

        StereoImage image;
        updateStereoImage (image, fold, frames, 0.0);
        const auto rows = stereoImageView (imageArea, image);

        // Opposite channels cancel in the mid signal, so the side to mid ratio has no bound and
        // the cap of 4 shows as 400%.
        EXPECT_EQ (rows[0].value, "400%");
        EXPECT_EQ (rows[1].value, "-1.00");
        EXPECT_EQ (rows[1].valueColour, 0xFFE4595Bu);
        // The text is opaque while the bar has the same red with an alpha of CC, so the two need
        // separate expectations.
        EXPECT_EQ (rows[1].fillColour, 0xCCE4595Bu);
    }

    TEST (SpaceReadoutsStereoImage, TheFirstUpdateSnapsAndTheNextSmooths)
    {
        StereoImage image;
        // Five seconds have passed, yet the value must be exactly 1: the first update takes the
        // measurement as it is.
        updateStereoImage (image, energies (1, 1, 0), 10, 5.0);
        EXPECT_TRUE (image.primed);
        EXPECT_FLOAT_EQ (image.heardWidth, 1.0f);
        EXPECT_FLOAT_EQ (image.inputWidth, 1.0f) << "without input energy the input follows the output";

        updateStereoImage (image, energies (1, 1, 1), 10, 0.1);
        // The target is now 0 and 0.1 s closes 1 - exp (-0.4) of the gap, a time constant of 0.25
        // s. What remains of the width is exp (-0.4), about 0.67.
        EXPECT_NEAR (image.heardWidth, 1.0f - (1.0f - std::exp (-0.4f)), 1e-5f);
    }

    TEST (SpaceReadoutsStereoImage, SilenceFreezesAndAnUnprimedImageShowsDashes)
    {
        StereoImage image;
        // Frames did arrive but hold no energy. They must not prime the image, or it would show a
        // measurement of nothing.
        updateStereoImage (image, energies (0, 0, 0), 10, 0.1);
        EXPECT_FALSE (image.primed);

        for (const auto& row : stereoImageView (imageArea, image))
        {
            EXPECT_EQ (row.value, "--");
            EXPECT_TRUE (row.fill.isEmpty());
        }

        updateStereoImage (image, energies (1, 1, 0), 10, 0.1);
        const auto before = image.heardWidth;
        // No frames with a valid fold, then frames with a silent fold: either one has to leave the
        // last reading untouched, hence the exact comparison.
        updateStereoImage (image, energies (1, 1, 1), 0, 0.1);
        updateStereoImage (image, energies (0, 0, 0), 10, 0.1);
        EXPECT_EQ (image.heardWidth, before);
        EXPECT_TRUE (image.primed);
    }

    TEST (SpaceReadoutsStereoImage, ValueTextsAndColours)
    {
        struct Case
        {
            float width, correlation, balance;
            const char *widthText, *corrText, *balanceText;
            juce::uint32 corrColour;
        };

        // The cases sit around the limits. A width of 12 would be 1200% and stops at 999%, a
        // correlation of -0.1 is still bright while -0.11 is red, and balances of 0.4 and -0.49 dB
        // count as centred.
        const Case cases[] = {
            {0.5f, -0.1f, 0.4f, "50%", "-0.10", "C", 0xFFF2F4F7},
            {12.0f, -0.11f, -3.0f, "999%", "-0.11", "L 3.0 dB", 0xFFE4595B},
            {1.0f, 0.5f, 24.0f, "100%", "+0.50", "R 24.0 dB", 0xFFF2F4F7},
            {0.0f, 0.0f, -0.49f, "0%", "+0.00", "C", 0xFFF2F4F7},
        };

        for (const auto& c : cases)
        {
            const StereoImage image{c.width, 0.25f, c.correlation, c.balance, true};
            const auto rows = stereoImageView (imageArea, image);
            EXPECT_EQ (rows[0].value, c.widthText);
            EXPECT_EQ (rows[1].value, c.corrText);
            EXPECT_EQ (rows[1].valueColour, c.corrColour) << c.correlation;
            EXPECT_EQ (rows[2].value, c.balanceText);

            const auto fullWidth = rows[0].bar.getWidth() - 3.0f;
            // The bar is full at a width of 1, so 12 fills the same 217 px as 1 does, although
            // their texts differ.
            EXPECT_NEAR (rows[0].fill.getWidth(), fullWidth * std::clamp (c.width, 0.0f, 1.0f), 1e-4f);
            // The mark shows the input width, the second value of the image: 10 + 1.5 + 217 x 0.25
            // = 65.75 px.
            EXPECT_NEAR (rows[0].mark.getCentreX(), rows[0].bar.getX() + 1.5f + fullWidth * 0.25f, 1e-4f);
        }
    }

    TEST (SpaceReadoutsImageLayout, ThreeRowsDownTheAreaAndNoNegativeSizes)
    {
        const auto rows = stereoImageView (imageArea, StereoImage{});
        // Inner height 104: rows of 34.67 px, a 15 px label line and a 14 px bar centred in what is left.
        EXPECT_FLOAT_EQ (rows[0].bar.getX(), 10.0f);
        EXPECT_FLOAT_EQ (rows[0].bar.getWidth(), 220.0f);
        EXPECT_FLOAT_EQ (rows[0].bar.getHeight(), 14.0f);
        // Worked out, 23 + 5.67 / 2 gives 25.83: the padding and the label line, then half of the
        // space left over in the row.
        EXPECT_NEAR (rows[0].bar.getY(), 8.0f + 15.0f + (104.0f / 3.0f - 29.0f) / 2.0f, 1e-4f);
        EXPECT_NEAR (rows[1].bar.getY() - rows[0].bar.getY(), 104.0f / 3.0f, 1e-4f);

        // The area is smaller than its own padding, 10 px wide against 20 and 12 px high against
        // 16, so a plain subtraction would give negative sizes.
        for (const auto& row : stereoImageView ({0, 0, 10, 12}, StereoImage{0.5f, 0.5f, -0.5f, 3.0f, true}))
        {
            EXPECT_GE (row.bar.getWidth(), 0.0f);
            EXPECT_GE (row.bar.getHeight(), 0.0f);
            EXPECT_GE (row.fill.getHeight(), 0.0f);
        }
    }

    TEST (SpaceReadoutsPeakText, Formats)
    {
        struct Case
        {
            float db;
            const char* text;
        };

        // The sign comes from the value before rounding, so 0.04 reads +0.0 while an exact 0 has
        // no sign. At -89 and below the text is -inf; -88.9 is still printed as a number.
        for (const auto& c : {Case{-89.0f, "-inf"}, Case{-200.0f, "-inf"}, Case{0.04f, "+0.0"}, Case{-12.34f, "-12.3"},
                              Case{3.0f, "+3.0"}, Case{0.0f, "0.0"}, Case{-88.9f, "-88.9"}})
            EXPECT_EQ (formatPeakDb (c.db), c.text) << c.db;
    }

    TEST (SpaceReadoutsWetPeak, TheReadoutHoldsTheHighestWetLevelUntilReset)
    {
        WetPeakArea area;
        EXPECT_EQ (wetPeakReadout (area).text, "-inf");

        // Not at the default any more, but still under the -89 dB limit, so the text doesn't
        // change. Note that -inf comes without the dB unit.
        area.peakHold = -89.96f;
        EXPECT_EQ (wetPeakReadout (area).text, "-inf");

        StereoFold fold;
        fold.lanes[StereoTap::moduleLevel] = 0.5f;
        // The level is a linear gain: 20 log10 (0.5) is -6.02 dB. The last argument is a time in
        // milliseconds, which has to advance from call to call.
        EXPECT_TRUE (updateWetPeak (area, fold, true, 0.0));
        EXPECT_EQ (wetPeakReadout (area).text, "-6.0 dB");
        EXPECT_EQ (wetPeakReadout (area).colour, 0xFFF2F4F7u);

        fold.lanes[StereoTap::moduleLevel] = 0.1f;
        updateWetPeak (area, fold, true, 33.0);
        EXPECT_EQ (wetPeakReadout (area).text, "-6.0 dB") << "the hold only rises";

        fold.lanes[StereoTap::moduleLevel] = 2.0f;
        updateWetPeak (area, fold, true, 66.0);
        EXPECT_EQ (wetPeakReadout (area).text, "+6.0 dB");
        // A hold above 0 dB turns the readout red.
        EXPECT_EQ (wetPeakReadout (area).colour, 0xFFE4595Bu);

        resetWetPeak (area);
        EXPECT_EQ (wetPeakReadout (area).text, "-inf");
    }

    TEST (SpaceReadoutsWetPeak, TheMeterFallsWhenNoFramesArrive)
    {
        WetPeakArea area;
        StereoFold fold;
        fold.lanes[StereoTap::moduleLevel] = 1.0f;
        updateWetPeak (area, fold, true, 0.0);
        EXPECT_FLOAT_EQ (area.ballistics.shownDb, 0.0f);

        // The fold still holds a level of 1, but the false flag says no new frames came, so it
        // must be ignored and the meter falls by 40 dB/s x 0.5 s = 20 dB.
        EXPECT_TRUE (updateWetPeak (area, fold, false, 500.0));
        EXPECT_FLOAT_EQ (area.ballistics.shownDb, -20.0f) << "40 dB/s";

        // The meter reaches -60 at t = 1500 and the remaining calls must hold it there rather than
        // let it sink further.
        for (double t = 1000.0; t < 10000.0; t += 500.0)
            updateWetPeak (area, fold, false, t);
        EXPECT_FLOAT_EQ (area.ballistics.shownDb, -60.0f);
        // The return value tells whether the meter still has something to show; at the floor with
        // no frames it is false.
        EXPECT_FALSE (updateWetPeak (area, fold, false, 10033.0)) << "idle at the floor";
    }

    TEST (SpaceReadoutsWetLayout, PlotLabelsMeterAndReadout)
    {
        WetPeakArea area;
        layoutWetPeakArea (area, {10.0f, 20.0f, 300.0f, 150.0f});

        // Inner box (18, 26, 284, 138); a 24 px strip and a 14 px caption line below the plot.
        EXPECT_EQ (area.readoutArea, juce::Rectangle<float> (152.0f, 142.0f, 150.0f, 20.0f));
        EXPECT_EQ (area.meterArea, juce::Rectangle<float> (290.0f, 26.0f, 12.0f, 100.0f));
        EXPECT_EQ (area.labelArea, juce::Rectangle<float> (18.0f, 26.0f, 28.0f, 100.0f));
        EXPECT_EQ (area.plotArea, juce::Rectangle<float> (50.0f, 26.0f, 234.0f, 100.0f));
        EXPECT_EQ (area.scope.image.getWidth(), 234);
        EXPECT_EQ (area.scope.image.getHeight(), 100);
        EXPECT_NEAR (wetFramesPerColumn (area), 1000.0f / 234.0f, 1e-4f);

        WetPeakArea tiny;
        layoutWetPeakArea (tiny, {0.0f, 0.0f, 10.0f, 10.0f});
        EXPECT_GE (tiny.plotArea.getWidth(), 0.0f);
        EXPECT_GE (tiny.plotArea.getHeight(), 0.0f);
        // The image keeps at least one column even where the plot has no width.
        EXPECT_EQ (tiny.scope.image.getWidth(), 1);
        // The largest float below 1000. The scope's 1000 frames spread over one column stay
        // strictly under 1000, and the same holds for an area that was never laid out.
        EXPECT_FLOAT_EQ (wetFramesPerColumn (tiny), 999.99994f);
        EXPECT_FLOAT_EQ (wetFramesPerColumn (WetPeakArea{}), 999.99994f);
    }

    TEST (SpaceReadoutsWetScope, ColumnRowsSpanPlusThreeToMinusSixty)
    {
        StereoFold column;
        column.lanes[StereoTap::outputPeakLeft] = 0.25f;
        column.lanes[StereoTap::outputPeakRight] = 1.0f; // 0 dB: row 100 x 3 / 63
        column.lanes[StereoTap::moduleLevel] = 0.001f;   // -60 dB: the bottom

        const auto spans = wetColumnSpans (column, 100);
        ASSERT_EQ (spans.count, 2);
        // The louder channel sets the height: 0 dB is 3 dB below the top of a 63 dB range, so 100
        // x 3 / 63 = 4.76, rounded to row 5.
        EXPECT_EQ (spans.spans[0].top, 5);
        EXPECT_EQ (spans.spans[0].bottom, 100);
        EXPECT_EQ (spans.spans[0].fill, 0xE63C3C3Cu);
        EXPECT_EQ (spans.spans[1].top, 100);
        EXPECT_EQ (spans.spans[1].edgeColour, 0xE6D6D6D6u);

        EXPECT_EQ (wetColumnSpans (StereoFold{}, 100).spans[0].top, 100) << "silence sits at the bottom";

        WetPeakArea noImage;
        // Before any layout there is no image to scroll. The push must do nothing, neither crash
        // nor create one.
        pushWetColumn (noImage, column);
        EXPECT_FALSE (noImage.scope.image.isValid());
    }

    class SpaceReadoutsPaint : public testing::UiTest
    {
    };

    TEST_F (SpaceReadoutsPaint, BothReadoutsPaint)
    {
        const StereoImage image{0.6f, 0.3f, -0.4f, 2.0f, true};
        EXPECT_FALSE (testing::isBlank (
            testing::paintToImage (240, 120, [&] (juce::Graphics& g) { paintStereoImage (g, imageArea, image); })));

        WetPeakArea area;
        layoutWetPeakArea (area, {0.0f, 0.0f, 300.0f, 150.0f});
        StereoFold column;
        column.lanes[StereoTap::outputPeakLeft] = 0.5f;
        column.lanes[StereoTap::moduleLevel] = 0.2f;
        // Several columns are pushed so the scope has a visible width of content before the area
        // is painted.
        for (int i = 0; i < 50; ++i)
            pushWetColumn (area, column);
        updateWetPeak (area, column, true, 0.0);

        EXPECT_FALSE (testing::isBlank (
            testing::paintToImage (300, 150, [&] (juce::Graphics& g) { paintWetPeakArea (area, g); })));
    }

    // The CORR value turns red below -0.1 and its bar red below 0, as painted: the value sampled in the right
    // half of the row's label line, the bar in the middle of its fill.
    TEST_F (SpaceReadoutsPaint, TheCorrelationIsPaintedRedWhereItWarns)
    {
        constexpr float scale = 3.0f;
        const juce::Colour red (0xFFE4595B), bright (0xFFF2F4F7);
        // A sampled pixel holds the blend of fill and track, so the expected colours are composed
        // the same way instead of using the fill's own translucent colour.
        const auto track = juce::Colour (0xD907080B);

        // The two limits are tested apart: at -0.09 and -0.1 the bar is red already while the
        // value stays bright, and at -0.11 both are red.
        const struct
        {
            float correlation;
            juce::Colour value, fill;
        } cases[] = {
            {0.5f, bright, track.overlaidWith (juce::Colour (0xB89C9C9C))},
            {-0.09f, bright, track.overlaidWith (juce::Colour (0xCCE4595B))},
            {-0.1f, bright, track.overlaidWith (juce::Colour (0xCCE4595B))},
            {-0.11f, red, track.overlaidWith (juce::Colour (0xCCE4595B))},
            {-0.8f, red, track.overlaidWith (juce::Colour (0xCCE4595B))},
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.correlation);
            const StereoImage image{0.6f, 0.3f, c.correlation, 0.0f, true};
            const auto corr = stereoImageView (imageArea, image)[1];
            const auto painted =
                testing::paintToImage ((int) (imageArea.getWidth() * scale), (int) (imageArea.getHeight() * scale),
                                       [&] (juce::Graphics& g)
                                       {
                                           // Scaling through the transform leaves the layout in
                                           // its own units, so the rectangles from stereoImageView
                                           // need the same factor before they are used to sample
                                           // the image.
                                           g.addTransform (juce::AffineTransform::scale (scale));
                                           paintStereoImage (g, imageArea, image);
                                       });

            // Ends 1 px above the bar, so no bar pixels are mistaken for the text's ink.
            const juce::Rectangle<float> line (corr.bar.getX(), corr.bar.getY() - 15.0f, corr.bar.getWidth(), 14.0f);
            const auto valueBox = line.withTrimmedLeft (line.getWidth() / 2.0f) * scale;
            EXPECT_TRUE (testing::coloursNear (testing::inkIn (painted, valueBox.toNearestInt()), c.value));

            const auto fillCentre = (corr.fill.getCentre() * scale).roundToInt();
            EXPECT_TRUE (testing::coloursNear (testing::pixelAt (painted, fillCentre), c.fill, 3));
        }
    }

} // namespace
} // namespace kolvaray::ui
