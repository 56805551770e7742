/*
 * Checks the scrolling spectrogram: how levels become values from 0 to 1, how frequency bands
 * spread over image rows, how values pick colours from a warm or a cool map, and when the image is
 * redrawn. The static functions are tested with plain numbers, and the whole path through refresh
 * with a short note. The image has 256 columns with the newest analysis in column 255, and a pixel
 * equal to mapEntry (0) counts as dark. What refresh has to redraw depends on what changed since
 * the last call, so some tests refresh one object several times.
 */
#include "HarmonicSignals.h"

#include "ui/cards/drive/HarmonicSpectrogram.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kolvaray
{
namespace
{
    using testing::note;
    using ui::HarmonicAnalyzer;
    using ui::HarmonicSpectrogram;

    const juce::Colour red{0xFFFF2D3E}, cyan{0xFF3FE3FF};

    // An analyzer that has run `analyses` analyses of a 1 kHz note (input at -6 dB, output with an H3).
    struct Rig
    {
        explicit Rig (int analyses)
        {
            analyzer.prepare ({}, 48000.0);
            play (analyses);
        }

        // Pushes just enough samples for the given number of further analyses, which must be at
        // least one. On a new analyzer play (3) pushes 8192 + 2 * 1024 samples, on a running one 3
        // * 1024. The note starts from its first sample in each call, so the wave is not
        // continuous from one call to the next.
        void play (int analyses)
        {
            const int samples = analyzer.getAnalysisCount() == 0 ? 8192 + 1024 * (analyses - 1) : 1024 * analyses;
            const auto in = note (1000.0, 48000.0, samples, {{1, -6}});
            const auto out = note (1000.0, 48000.0, samples, {{1, -6}, {3, -20}});
            analyzer.push (in.data(), out.data(), samples);
        }

        HarmonicAnalyzer analyzer;
    };

    // Reads one column from the top row down, so index 0 is the highest frequency.
    std::vector<juce::Colour> columnOf (const juce::Image& image, int x)
    {
        std::vector<juce::Colour> c;
        for (int y = 0; y < image.getHeight(); ++y)
            c.push_back (image.getPixelAt (x, y));
        return c;
    }

    // The mended fault: the ratio of bands to rows took the image area's rows, so a 1-pixel (or empty) area
    // divided by zero. The image keeps two rows, and the ratio takes the image's.
    TEST (HarmonicSpectrogram, ATinyImageAreaGetsTwoRowsMappedFromBothEnds)
    {
        Rig rig (1);

        for (const int rows : {1, 0, -4})
        {
            SCOPED_TRACE (rows);
            HarmonicSpectrogram spectrogram;
            spectrogram.refresh (rig.analyzer, rows, HarmonicSpectrogram::inputView, red);
            const auto& image = spectrogram.getImage();
            ASSERT_EQ (image.getWidth(), 256);
            ASSERT_EQ (image.getHeight(), 2);

            // 1 kHz lies in the upper half of 20 Hz .. 20 kHz: the top row takes the loudest of those bands.
            const auto newest = columnOf (image, 255);
            EXPECT_NE (newest[0], spectrogram.mapEntry (0)) << "top row lit by the note";
            EXPECT_EQ (newest[1], spectrogram.mapEntry (0)) << "bottom row dark";
            EXPECT_EQ (columnOf (image, 254)[0], spectrogram.mapEntry (0)) << "an empty frame";
        }

        // valuesForRows counts rows from the lowest band upwards, while image rows count from the
        // top, so drawing has to flip them.
        float rowValues[2] = {-1.0f, -1.0f};
        float bandValues[160] = {};
        bandValues[0] = 0.25f;
        bandValues[159] = 0.75f;
        HarmonicSpectrogram::valuesForRows (bandValues, 160, 2, rowValues);
        EXPECT_EQ (rowValues[0], 0.25f);
        EXPECT_EQ (rowValues[1], 0.75f);
    }

    TEST (HarmonicSpectrogram, RowsFollowTheBandsAndANarrowPeakLightsItsRow)
    {
        struct Case
        {
            int bands, rows, peakBand;
        };

        // The cases cover fewer rows than bands, where several bands compete for a row and the
        // loudest must win, and more rows than bands, where rows fall between two bands.
        for (const auto c : {Case{160, 40, 77}, Case{160, 7, 3}, Case{160, 300, 159}, Case{5, 9, 2}, Case{2, 2, 0}})
        {
            SCOPED_TRACE (::testing::Message() << c.bands << " bands in " << c.rows << " rows");
            std::vector<float> bands ((size_t) c.bands, 0.1f), rows ((size_t) c.rows, -1.0f);
            bands[(size_t) c.peakBand] = 0.9f;
            HarmonicSpectrogram::valuesForRows (bands.data(), c.bands, c.rows, rows.data());

            float largest = 0.0f;
            for (const float v : rows)
            {
                EXPECT_TRUE (std::isfinite (v));
                // A row may mix neighbouring bands but not leave their range of 0.1 to 0.9. A row
                // that was never written would fail here with its initial -1.
                EXPECT_GE (v, 0.1f - 1e-6f);
                EXPECT_LE (v, 0.9f + 1e-6f);
                largest = std::max (largest, v);
            }
            EXPECT_FLOAT_EQ (largest, 0.9f) << "the peak shows in some row";

            // The first and last bands sit on the first and last rows. Band 77 of 160 in 40 rows
            // falls at 77 * 39 / 159 = 18.9, so row 19 must carry the peak.
            const float rowOfPeak = (float) c.peakBand * (float) (c.rows - 1) / (float) (c.bands - 1);
            EXPECT_FLOAT_EQ (rows[(size_t) std::lround (rowOfPeak)], 0.9f) << "in the row nearest to it";
        }
    }

    TEST (HarmonicSpectrogram, BandValuesShowLevelsOrOnlyWhatTheOutputAdds)
    {
        struct Case
        {
            int view;
            float inputDb, outputDb, value;
        };

        // Levels map linearly from 0 at -100 dB to 1 at -10 dB and clamp outside: -55 dB gives 45
        // / 90 = 0.5. Views 0 and 1 each ignore the other side's level, as the first row shows
        // with its loud output. In view 2 an output 1.4 dB over the input still counts as
        // unchanged.
        const Case cases[] = {
            {0, -100.0f, 0.0f, 0.0f},   {0, -10.0f, -100.0f, 1.0f},
            {0, -55.0f, -120.0f, 0.5f}, {1, 0.0f, -100.0f, 0.0f},
            {1, -120.0f, 5.0f, 1.0f},   {1, -120.0f, -55.0f, 0.5f},
            {2, -40.0f, -40.0f, 0.0f},  {2, -40.0f, -50.0f, 0.0f},
            {2, -40.0f, -38.6f, 0.0f},  {2, -120.0f, -20.0f, 80.0f / 90.0f},
        };

        for (const auto& c : cases)
            EXPECT_NEAR (HarmonicSpectrogram::bandValue (c.view, c.inputDb, c.outputDb), c.value, 1e-3)
                << c.view << " " << c.inputDb << " " << c.outputDb;

        // 6 dB over the input: fully weighted, at the level of the difference of powers.
        const float excess = (float) (10.0 * std::log10 (std::pow (10.0, -3.4) - std::pow (10.0, -4.0)));
        // Powers are subtracted, not decibels: 10^-3.4 - 10^-4 is 2.98e-4 or -35.3 dB, which maps
        // to 64.7 / 90 = 0.72.
        EXPECT_NEAR (HarmonicSpectrogram::bandValue (2, -40.0f, -34.0f), (excess + 100.0f) / 90.0f, 1e-3);
        // 3 dB over: faded in halfway along the smooth step.
        const float half = HarmonicSpectrogram::bandValue (2, -40.0f, -37.0f);
        EXPECT_GT (half, 0.0f);
        EXPECT_LT (half, HarmonicSpectrogram::bandValue (2, -40.0f, -34.0f));
    }

    TEST (HarmonicSpectrogram, BluishAccentsTakeTheCoolMapOthersTheWarm)
    {
        EXPECT_TRUE (HarmonicSpectrogram::warmMapFor (red));
        // Grey has no hue to judge by and must fall to the warm map.
        EXPECT_TRUE (HarmonicSpectrogram::warmMapFor (juce::Colour (0xFF808080)));
        EXPECT_FALSE (HarmonicSpectrogram::warmMapFor (cyan));

        // Both maps start from the same dark colour, so empty areas look alike under either
        // accent.
        const auto warm = HarmonicSpectrogram::buildMap (true), cool = HarmonicSpectrogram::buildMap (false);
        EXPECT_EQ (warm[0].getInARGBMaskOrder(), 0xFF0A0C10u);
        EXPECT_EQ (cool[0].getInARGBMaskOrder(), 0xFF0A0C10u);
        EXPECT_EQ (warm[255].getInARGBMaskOrder(), 0xFFFFE2B0u);
        EXPECT_EQ (cool[255].getInARGBMaskOrder(), 0xFFE6F6FFu);

        // Brightness rises along the map.
        for (const auto* map : {&warm, &cool})
            for (size_t i = 1; i < 256; ++i)
                EXPECT_GE (juce::Colour ((*map)[i].getInARGBMaskOrder()).getPerceivedBrightness() + 1e-3f,
                           juce::Colour ((*map)[i - 1].getInARGBMaskOrder()).getPerceivedBrightness())
                    << i;

        Rig rig (1);
        HarmonicSpectrogram spectrogram;
        spectrogram.refresh (rig.analyzer, 50, 2, red);
        EXPECT_TRUE (spectrogram.isWarm());
        // The analyzer has nothing new since the last refresh, so the accent alone must cause the
        // rebuild.
        spectrogram.refresh (rig.analyzer, 50, 2, cyan);
        EXPECT_FALSE (spectrogram.isWarm()) << "a new accent rebuilds the map";
        EXPECT_EQ (spectrogram.mapEntry (255), juce::Colour (0xFFE6F6FF));
    }

    // New analyses scroll in at the right; a re-prepared analyzer (its count back at zero) redraws all.
    TEST (HarmonicSpectrogram, NewFramesScrollInAndAResetRedrawsEverything)
    {
        Rig rig (1);
        HarmonicSpectrogram spectrogram;
        spectrogram.refresh (rig.analyzer, 64, HarmonicSpectrogram::outputView, red);
        const auto firstFrame = columnOf (spectrogram.getImage(), 255);
        const auto dark = std::vector<juce::Colour> (64, spectrogram.mapEntry (0));
        EXPECT_NE (firstFrame, dark);
        EXPECT_EQ (columnOf (spectrogram.getImage(), 254), dark);

        rig.play (2);
        spectrogram.refresh (rig.analyzer, 64, HarmonicSpectrogram::outputView, red);
        // Two more analyses move the first frame from column 255 to 253 with its colours intact.
        // Column 252 must still be dark, which rules out a frame drawn twice.
        EXPECT_EQ (columnOf (spectrogram.getImage(), 253), firstFrame) << "scrolled by two columns";
        EXPECT_NE (columnOf (spectrogram.getImage(), 255), dark);
        EXPECT_EQ (columnOf (spectrogram.getImage(), 252), dark);

        rig.analyzer.prepare ({}, 48000.0);
        // The count drops from 3 to 0, so it gives no distance to scroll by. Without a full redraw
        // the old frames in columns 253 to 255 would stay.
        spectrogram.refresh (rig.analyzer, 64, HarmonicSpectrogram::outputView, red);
        // Steps of 17 run from the oldest column to the newest, as 15 * 17 = 255.
        for (int x = 0; x < 256; x += 17)
            EXPECT_EQ (columnOf (spectrogram.getImage(), x), dark) << x;
        EXPECT_EQ (columnOf (spectrogram.getImage(), 255), dark);
    }

    TEST (HarmonicSpectrogram, TheAddedViewShowsOnlyWhatTheStageMade)
    {
        Rig rig (1);
        HarmonicSpectrogram spectrogram;
        // With 160 rows each band has a row of its own, so a frequency can be looked up without
        // mixing in its neighbours.
        spectrogram.refresh (rig.analyzer, 160, HarmonicSpectrogram::addedView, red);
        const auto added = columnOf (spectrogram.getImage(), 255);

        // Rows count from the bottom; band b of 160 sits at row b, image row 159 - b.
        auto rowOf = [] (double hz)
        { return 159 - (int) std::lround (159.0 * std::log (hz / 20.0) / std::log (1000.0)); };
        // 1 kHz falls on band 159 * 0.566 = 90, which is image row 69, and the H3 at 3 kHz on band
        // 115, row 44.
        EXPECT_EQ (added[(size_t) rowOf (1000.0)], spectrogram.mapEntry (0)) << "the note passes unchanged";
        EXPECT_NE (added[(size_t) rowOf (3000.0)], spectrogram.mapEntry (0)) << "the H3 the stage made";

        // No analysis has been added, so the note can only appear if the frame already shown is
        // drawn again for the new view.
        spectrogram.refresh (rig.analyzer, 160, HarmonicSpectrogram::inputView, red);
        EXPECT_NE (columnOf (spectrogram.getImage(), 255)[(size_t) rowOf (1000.0)], spectrogram.mapEntry (0))
            << "a view change redraws";
    }
} // namespace
} // namespace kolvaray
