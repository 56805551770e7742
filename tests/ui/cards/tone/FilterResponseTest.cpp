/*
 * Checks the computed curve of the filter plot against independent references. The main test runs
 * a quiet sine through the real filter core, measures the gain and compares it with the model at
 * seven frequencies for a range of settings. The others compare the model with closed forms, with
 * expected slopes and with formant frequencies, then push it past its input ranges. The final test
 * covers the log axis that converts between frequencies and pixels in both directions.
 */
#include "ui/cards/tone/FilterResponse.h"

#include "dsp/modules/FilterCore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kolvaray::ui
{
namespace
{
    constexpr double pi = 3.14159265358979323846;

    struct Setting
    {
        int character, mode, slope;
        double cutoff;
        float reso, mix;
        // Turns on the exponential resonance and the summed envelope together in the core, and is
        // handed to the model as its last argument.
        bool v13;
        const char* name;
    };

    // The steady-state gain in dB of the FILTER core at 48 kHz for a quiet sine: what the module does.
    double measuredDb (const Setting& s, double f)
    {
        FilterCore core;
        core.prepare (filterModelRate);

        FilterSettings settings;
        settings.character = s.character;
        settings.mode = s.mode;
        settings.slope = s.slope;
        settings.cutoff = (float) s.cutoff;
        settings.resonance = s.reso;
        settings.mix = s.mix;
        settings.exponentialResonance = s.v13;
        settings.summedEnvelope = s.v13;

        // 480 samples are 10 ms at 48 kHz, which turns the block counts below into seconds.
        constexpr int block = 480;
        constexpr int settleBlocks = 150;  // 1.5 s: the control smoothing and the resonance have settled
        constexpr int measureBlocks = 100; // then 1 s, a whole number of cycles of every tested frequency
        constexpr double amplitude = 0.01; // small enough that the saturators stay linear
        juce::AudioBuffer<float> buffer (2, block);
        double re = 0.0, im = 0.0;
        // Counts samples across blocks, so the sine and the reference phase run on without a jump
        // at block borders.
        long n = 0;

        for (int b = 0; b < settleBlocks + measureBlocks; ++b)
        {
            for (int i = 0; i < block; ++i)
            {
                const auto x = (float) (amplitude * std::sin (2.0 * pi * f * (double) (n + i) / filterModelRate));
                buffer.setSample (0, i, x);
                buffer.setSample (1, i, x);
            }

            // Works in place: from here on the buffer holds the filter's output, which is why the
            // input is written afresh for each block.
            core.process (buffer, settings);

            if (b >= settleBlocks)
                for (int i = 0; i < block; ++i)
                {
                    // Correlating with both sine and cosine finds the level whatever phase shift
                    // the filter adds; the sine alone would read low for a shifted output.
                    const double phase = 2.0 * pi * f * (double) (n + i) / filterModelRate;
                    re += buffer.getSample (0, i) * std::sin (phase);
                    im += buffer.getSample (0, i) * std::cos (phase);
                }

            n += block;
        }

        // A sine of amplitude A over N samples correlates to A * N / 2, hence the factor 2 / N. An
        // unchanged input gives 0.01 * 48000 / 2 = 240, then 2 * 240 / 48000 / 0.01 = 1, which is
        // 0 dB.
        const double gain = 2.0 * std::sqrt (re * re + im * im) / (double) (measureBlocks * block) / amplitude;
        return 20.0 * std::log10 (gain);
    }

    class FilterResponseAgainstModule : public ::testing::TestWithParam<Setting>
    {
    };

    // Levels down to -40 dB at frequencies around the cutoff: the plot is what the module outputs.
    TEST_P (FilterResponseAgainstModule, MatchesTheCoreMeasuredWithASine)
    {
        const auto& s = GetParam();

        for (const double ratio : {0.25, 0.5, 0.8, 1.0, 1.25, 2.0, 4.0})
        {
            // Whole hertz values complete whole cycles in the one second measured, which keeps the
            // correlation exact: 632 * 0.8 = 505.6 is tested at 506 Hz.
            const double f = std::round (s.cutoff * ratio);
            const double model =
                filterResponseDb (s.character, s.mode, s.slope, f, s.cutoff, s.reso, 0.0f, s.mix, s.v13);

            // At -40 dB the output of the 0.01 sine is down to 0.0001, where a tiny absolute error
            // already weighs heavily in dB.
            if (model < -40.0)
                continue;

            EXPECT_NEAR (model, measuredDb (s, f), 0.15) << s.name << " at " << f << " Hz";
        }
    }

    // For FORMANT the cutoff selects a vowel instead of a corner frequency, so the ratios merely
    // pick sample points: a cutoff of 20 is measured from 5 to 80 Hz.
    INSTANTIATE_TEST_SUITE_P (
        Characters, FilterResponseAgainstModule,
        ::testing::Values (Setting{0, 0, 0, 1000.0, 0.2f, 1.0f, false, "SVF LP 12"},
                           Setting{0, 0, 3, 1000.0, 0.5f, 1.0f, false, "SVF LP 48"},
                           Setting{0, 1, 1, 2000.0, 0.7f, 1.0f, true, "SVF HP 24, exponential resonance"},
                           Setting{0, 2, 2, 1000.0, 0.4f, 1.0f, false, "SVF BP 36"},
                           Setting{0, 3, 0, 1000.0, 0.2f, 0.6f, false, "SVF NOTCH, mix 60 %"},
                           Setting{1, 0, 0, 1000.0, 0.3f, 1.0f, false, "LADDER LP"},
                           Setting{1, 1, 0, 1000.0, 0.6f, 1.0f, false, "LADDER HP"},
                           Setting{1, 2, 0, 1000.0, 0.5f, 1.0f, false, "LADDER BP"},
                           Setting{1, 3, 0, 1000.0, 0.5f, 1.0f, false, "LADDER NOTCH runs as LP"},
                           Setting{2, 0, 0, 1000.0, 0.0f, 1.0f, false, "MS-20 LP"},
                           Setting{2, 1, 0, 1000.0, 0.5f, 1.0f, false, "MS-20 HP"},
                           Setting{2, 2, 0, 1000.0, 0.3f, 1.0f, false, "MS-20 BP"},
                           Setting{2, 3, 0, 1000.0, 0.2f, 1.0f, false, "MS-20 NOTCH"},
                           Setting{3, 0, 0, 20.0, 0.3f, 1.0f, false, "FORMANT A"},
                           Setting{3, 0, 0, 632.0, 0.5f, 1.0f, false, "FORMANT I"},
                           Setting{3, 0, 0, 3000.0, 0.0f, 0.5f, false, "FORMANT between O and U, mix 50 %"}));

    // The members are in the order of the rows below, which are plain aggregates: swapping two
    // numeric fields would still compile and test something else.
    struct Point
    {
        int character, mode, slope;
        double f, cutoff;
        float reso, drive, mix;
        bool v13;
        double expectedDb, tolerance;
        const char* name;
    };

    // Closed forms of the analog prototypes at the points the text names.
    TEST (FilterResponse, KnownPointsOfThePrototypes)
    {
        // The half-power point, about -3.01 dB. A two-pole low-pass has the gain 1 / k at its
        // cutoff, so k = 2 gives one half, or -6.02 dB, and k = root 2 gives this value.
        const double butterworthAtCutoff = -10.0 * std::log10 (2.0);

        // Tolerances follow how exact each form is. In the 50 % mix row the wet part at 15 kHz is
        // more than six octaves above a 200 Hz cutoff, so it all but vanishes and the dry half
        // remains at -6.02 dB.
        const std::vector<Point> points{
            {0, 0, 0, 1000.0, 1000.0, 0.0f, 0.0f, 1.0f, false, -20.0 * std::log10 (2.0), 1e-6, "SVF LP, k 2: half"},
            {0, 0, 0, 1000.0, 1000.0, 0.0f, 0.0f, 1.0f, true, butterworthAtCutoff, 1e-4, "SVF LP, k root 2"},
            {0, 2, 0, 1000.0, 1000.0, 0.0f, 0.0f, 1.0f, false, 0.0, 1e-9, "SVF BP at the cutoff"},
            {0, 2, 0, 1000.0, 1000.0, 0.9f, 0.0f, 1.0f, false, 0.0, 1e-9, "SVF BP at the cutoff, high RESO"},
            {0, 2, 3, 1000.0, 1000.0, 0.5f, 0.0f, 1.0f, true, 0.0, 1e-5, "SVF BP 48 at the cutoff"},
            {0, 0, 1, 15000.0, 200.0, 0.0f, 0.0f, 0.5f, false, -20.0 * std::log10 (2.0), 0.01, "dry half of mix 50 %"},
            {0, 0, 2, 300.0, 5000.0, 0.7f, 0.0f, 0.0f, false, 0.0, 1e-12, "mix 0 is the dry signal"},
            {1, 0, 0, 5.0, 1000.0, 0.8f, 0.0f, 0.0f, false, 0.0, 1e-12, "mix 0 on a LADDER"},
            {2, 0, 0, 1000.0, 1000.0, 0.0f, 0.0f, 1.0f, false, butterworthAtCutoff, 0.01, "MS-20 LP at RESO 0"},
            {3, 0, 0, 1000.0, 20000.0, 0.0f, 0.0f, -1.0f, false, 0.0, 1e-12, "a negative mix counts as 0"},
        };

        for (const auto& p : points)
            EXPECT_NEAR (filterResponseDb (p.character, p.mode, p.slope, p.f, p.cutoff, p.reso, p.drive, p.mix, p.v13),
                         p.expectedDb, p.tolerance)
                << p.name;

        // The notches reach the floor rather than minus infinity.
        for (const int character : {0, 2})
        {
            // Exactly at the cutoff a notch lets nothing through, and the logarithm of zero has no
            // finite value to plot. The LADDER is left out because its NOTCH is a low-pass.
            const double notch = filterResponseDb (character, 3, 0, 1000.0, 1000.0, 0.2f, 0.0f, 1.0f, false);
            EXPECT_LT (notch, -200.0) << character;
            EXPECT_GE (notch, -300.0) << character;
        }
    }

    TEST (FilterResponse, TheLadderCutsAtTheCutoffAndItsNotchIsItsLowPass)
    {
        // Exact equality is intended, with resonance and drive both above zero so that they are
        // covered too.
        for (const double f : {100.0, 700.0, 1000.0, 3000.0})
            EXPECT_DOUBLE_EQ (filterResponseDb (1, 3, 0, f, 1000.0, 0.4f, 6.0f, 1.0f, false),
                              filterResponseDb (1, 0, 0, f, 1000.0, 0.4f, 6.0f, 1.0f, false));

        // Four poles: about 24 dB per octave well above the cutoff.
        const double octave = filterResponseDb (1, 0, 0, 8000.0, 500.0, 0.0f, 0.0f, 1.0f, false) -
                              filterResponseDb (1, 0, 0, 4000.0, 500.0, 0.0f, 0.0f, 1.0f, false);
        // Four equal one-pole stages would fall by 40 * log10(257 / 65) = 23.9 dB between 8 and 16
        // times the cutoff; the tolerance leaves room for the model's own shape.
        EXPECT_NEAR (octave, -24.0, 3.0);
    }

    TEST (FilterResponse, TheSvfSlopeAddsTwelveDbPerOctaveASection)
    {
        for (int slope = 0; slope < 4; ++slope)
        {
            // The two frequencies are 10 and 20 times the cutoff, where the curve has settled into
            // its straight fall, and still far below 24 kHz. Slope index 3 means four sections and
            // so -48 dB.
            const double octave = filterResponseDb (0, 0, slope, 2000.0, 100.0, 0.0f, 0.0f, 1.0f, true) -
                                  filterResponseDb (0, 0, slope, 1000.0, 100.0, 0.0f, 0.0f, 1.0f, true);
            EXPECT_NEAR (octave, -12.0 * (slope + 1), 0.6) << slope;
        }
    }

    // The two formants of the vowel are the two highest peaks of the curve.
    TEST (FilterResponse, FormantPeaksSitAtTheVowelsFormants)
    {
        struct Vowel
        {
            double cutoff, first, second;
        };

        // The ends of the cutoff range are pure vowels, 20 Hz being A and 20000 Hz being U, so no
        // blending shifts the peaks.
        for (const auto& vowel : {Vowel{20.0, 730.0, 1090.0}, Vowel{20000.0, 300.0, 870.0}})
        {
            std::vector<double> peaks;
            double previous = -1e9, current = -1e9;

            // Steps of 0.1 % are ten times finer than the 1 % tolerance on the peaks, and they
            // keep that resolution across the range.
            for (double f = 100.0; f < 5000.0; f *= 1.001)
            {
                const double next = filterResponseDb (3, 2, 3, f, vowel.cutoff, 0.8f, 0.0f, 1.0f, false);
                // A peak is a sample higher than both neighbours, and it is recognised one step
                // late, hence the division by 1.001. The curve has to rise at 100 Hz, or the first
                // sample would count as a peak against the -1e9 start value.
                if (current > previous && current > next)
                    peaks.push_back (f / 1.001);
                previous = current;
                current = next;
            }

            // Stops the test here on any other count, since the next lines index both entries.
            ASSERT_EQ (peaks.size(), 2u) << vowel.cutoff;
            EXPECT_NEAR (peaks[0], vowel.first, vowel.first * 0.01);
            EXPECT_NEAR (peaks[1], vowel.second, vowel.second * 0.01);
        }
    }

    TEST (FilterResponse, FrequenciesAboveTheModelsNyquistAreEvaluatedJustBelowIt)
    {
        for (int character = 0; character < 4; ++character)
        {
            // 23995.2 is 0.4999 of the 48 kHz model rate. Everything from 24000 Hz upwards must
            // give the value found here.
            const double at = filterResponseDb (character, 0, 1, 23995.2, 8000.0, 0.5f, 0.0f, 1.0f, false);
            for (const double f : {24000.0, 30000.0, 1e9})
            {
                const double above = filterResponseDb (character, 0, 1, f, 8000.0, 0.5f, 0.0f, 1.0f, false);
                EXPECT_NEAR (above, at, 1e-6) << character << " at " << f;
                EXPECT_TRUE (std::isfinite (above));
            }
        }
    }

    TEST (FilterResponse, EveryCharacterStaysFiniteAcrossItsInputs)
    {
        // Deliberately leaves the valid ranges: modes -1 and 4, slope 5, resonance -1 and 2, and
        // both a cutoff and a frequency of zero. The values themselves are not judged, as one
        // infinity or NaN would be enough to break a plotted curve.
        for (int character = 0; character < 4; ++character)
            for (int mode = -1; mode < 5; ++mode)
                for (const double cutoff : {0.0, 20.0, 1000.0, 20000.0, 1e6})
                    for (const float reso : {-1.0f, 0.0f, 1.0f, 2.0f})
                        for (const double f : {0.0, 1.0, 1000.0, 24000.0})
                            EXPECT_TRUE (std::isfinite (
                                filterResponseDb (character, mode, 5, f, cutoff, reso, 30.0f, 1.0f, true)))
                                << character << " " << mode << " " << cutoff << " " << reso << " " << f;
    }

    TEST (FilterResponse, LogAxisMapsBothWays)
    {
        // Three decades over 300 px make 100 px a decade. 632.46 Hz is 1.5 decades above 20 Hz, so
        // it lands at 10 + 150 = 160.
        const FreqAxis axis{20.0f, 20000.0f, 10.0f, 310.0f};

        EXPECT_DOUBLE_EQ (logAxisPixel (axis, 20.0), 10.0);
        EXPECT_DOUBLE_EQ (logAxisPixel (axis, 20000.0), 310.0);
        EXPECT_NEAR (logAxisPixel (axis, 632.455532), 160.0, 1e-6);
        // Frequencies outside the axis stop at its ends, so nothing is placed outside the graph.
        EXPECT_DOUBLE_EQ (logAxisPixel (axis, 5.0), 10.0);
        EXPECT_DOUBLE_EQ (logAxisPixel (axis, 1e6), 310.0);

        EXPECT_NEAR (logAxisValue (axis, 160.0), 632.455532, 1e-5);
        // The way back clamps too: a pixel left of the axis reads 20 Hz and one right of it 20000
        // Hz.
        EXPECT_DOUBLE_EQ (logAxisValue (axis, -50.0), 20.0);
        EXPECT_DOUBLE_EQ (logAxisValue (axis, 400.0), 20000.0);
        // Both pixel ends are equal here, so dividing by the width would be a division by zero.
        EXPECT_DOUBLE_EQ (logAxisValue ({20.0f, 20000.0f, 5.0f, 5.0f}, 5.0), 20.0) << "an empty axis reads its low end";
    }

} // namespace
} // namespace kolvaray::ui
