/*
 * Checks the impulse responses built for each cabinet index: their length, normalisation,
 * repeatability and spectral shape. Parameterised tests run the three builds of a cabinet side by
 * side, while single tests look at the raw synthesised responses for known filter bands,
 * resonances and echo patterns. Spectral checks go through cabPowerAt, which is averaged over a
 * band or the full range where one frequency would be too erratic. Nothing is shared between
 * tests, as each builds the responses it needs.
 */
#include "dsp/drive/CabinetIrs.h"
#include "TestSignals.h"
#include "dsp/drive/DriveTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace kolvaray
{
namespace
{
    std::vector<double> toVector (const juce::AudioBuffer<float>& b)
    {
        const float* d = b.getReadPointer (0);
        return std::vector<double> (d, d + b.getNumSamples());
    }

    double energy (const std::vector<double>& v)
    {
        double e = 0.0;
        for (const double s : v)
            e += s * s;
        return e;
    }

    // 256 points spaced evenly in log frequency from 20 Hz to 20 kHz, so each octave carries the
    // same weight.
    double meanPowerFullBand (const std::vector<double>& v)
    {
        double sum = 0.0;
        for (int k = 0; k < 256; ++k)
            sum += cabPowerAt (v, 20.0 * std::pow (1000.0, k / 255.0));
        return sum / 256.0;
    }

    // The same seven-point band mean the resonance correction aims at.
    double bandPowerDb (const std::vector<double>& v, double centreHz)
    {
        // The points run from 1/24 octave below the centre to 1/24 above; around 1000 Hz that is
        // about 971.5 to 1029.3 Hz. The mean is taken over power, before the change to dB.
        double sum = 0.0;
        for (int i = 0; i < 7; ++i)
            sum += cabPowerAt (v, centreHz * std::pow (2.0, -1.0 / 24.0 + i / 72.0));
        return 10.0 * std::log10 (sum / 7.0);
    }

    bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        // The sizes must be compared first, since std::equal takes its length from a alone and
        // would read past a shorter b.
        if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
            return false;
        return std::equal (a.getReadPointer (0), a.getReadPointer (0) + a.getNumSamples(), b.getReadPointer (0));
    }

    std::string cabinetLabel (const ::testing::TestParamInfo<int>& info)
    {
        // Test names allow only letters, digits and underscores, so "4x12 CLOSED" at index 3
        // becomes "3_4x12_CLOSED". The index in front keeps labels unique even if two names turn
        // out the same.
        std::string s = std::to_string (info.param) + "_" + getCabinetName (info.param);
        for (auto& c : s)
            if (!std::isalnum ((unsigned char) c))
                c = '_';
        return s;
    }

    int expectedLength (int cabinet)
    {
        // Lengths at 96 kHz: 1.2 s, 0.6 s and 1.6 s for the three long spaces, and 45 ms for the
        // rest.
        return cabinet == 13 ? 115200 : cabinet == 14 ? 57600 : cabinet == 15 ? 153600 : 4320;
    }

    class CabinetIrsEach : public ::testing::TestWithParam<int>
    {
    };

    TEST_P (CabinetIrsEach, EveryBuilderGivesAFiniteResponseNormalisedAsSpecified)
    {
        const int cabinet = GetParam();
        const bool modelled = getCabinetModel (cabinet) != nullptr;

        const auto energyNormalised = buildCabinetIr (cabinet, false);
        const auto rmsNormalised = buildCabinetIr (cabinet, true);
        const auto balanced = buildCabinetIrBalanced (cabinet);

        for (const auto* b : {&energyNormalised, &rmsNormalised, &balanced})
        {
            ASSERT_EQ (b->getNumChannels(), 1);
            EXPECT_EQ (b->getNumSamples(), expectedLength (cabinet));
            EXPECT_TRUE (testsig::allFinite (*b));
        }

        // The three builds differ in what they hold constant: the sum of squared samples, the RMS
        // magnitude (1.3), or the mean power over the full band.
        EXPECT_NEAR (energy (toVector (energyNormalised)), 1.0, 1e-5);
        EXPECT_NEAR (cabRmsMagnitude (toVector (rmsNormalised)), 1.3, 1e-5);
        if (modelled)
            EXPECT_NEAR (meanPowerFullBand (toVector (balanced)), 1.0, 1e-5);
        else
            EXPECT_TRUE (identical (balanced, rmsNormalised))
                << "without a model row the balanced build is the RMS one";
    }

    TEST_P (CabinetIrsEach, RebuildingGivesTheSameSamples)
    {
        // Two builds in a row must match bit for bit, so no build may leave state behind that
        // alters the next.
        const int cabinet = GetParam();
        EXPECT_TRUE (identical (buildCabinetIr (cabinet, false), buildCabinetIr (cabinet, false)));
        EXPECT_TRUE (identical (buildCabinetIrBalanced (cabinet), buildCabinetIrBalanced (cabinet)));
    }

    INSTANTIATE_TEST_SUITE_P (AllCabinets, CabinetIrsEach, ::testing::Range (0, numCabinets), cabinetLabel);

    // Two cabinets that share a response would mean a recipe or seed landed on the wrong row.
    TEST (CabinetIrs, AllThirtyTwoResponsesAreDistinct)
    {
        for (const bool balanced : {false, true})
        {
            std::vector<std::vector<double>> irs;
            // Each response is built once up front, because every one of them is then compared
            // with all those after it.
            for (int c = 0; c < numCabinets; ++c)
                irs.push_back (toVector (balanced ? buildCabinetIrBalanced (c) : buildCabinetIr (c, false)));

            for (int a = 0; a < numCabinets; ++a)
                for (int b = a + 1; b < numCabinets; ++b)
                {
                    // Lengths differ, so only the shared start is compared: the first 4320 samples
                    // when a short cabinet meets a long space.
                    const auto n = std::min (irs[(size_t) a].size(), irs[(size_t) b].size());
                    double largest = 0.0;
                    for (size_t i = 0; i < n; ++i)
                        largest = std::max (largest, std::abs (irs[(size_t) a][i] - irs[(size_t) b][i]));
                    EXPECT_GT (largest, 1e-3)
                        << getCabinetName (a) << " and " << getCabinetName (b) << (balanced ? " (balanced)" : "");
                }
        }
    }

    TEST (CabinetIrs, NoCabinetIsTheUnitImpulse)
    {
        const auto ir = buildCabinetIr (0, false);
        ASSERT_EQ (ir.getNumSamples(), 4320);
        // Energy normalisation leaves a unit impulse alone, since its energy is already 1, so
        // exact comparison is possible.
        EXPECT_EQ (ir.getSample (0, 0), 1.0f);
        for (int i = 1; i < ir.getNumSamples(); ++i)
            ASSERT_EQ (ir.getSample (0, i), 0.0f) << i;
    }

    TEST (CabinetIrs, HornCabinetsUseTheModelledResponseInEveryBuilder)
    {
        for (const int cabinet : {30, 31})
        {
            const auto model = synthesizeModelledCabinetIr (cabinet);
            // The general synthesis must hand back the modelled response sample for sample; the
            // builders below may only change its scale.
            EXPECT_EQ (synthesizeCabinetIr (cabinet), model);

            for (const auto& built :
                 {buildCabinetIr (cabinet, false), buildCabinetIr (cabinet, true), buildCabinetIrBalanced (cabinet)})
            {
                const auto v = toVector (built);
                ASSERT_EQ (v.size(), model.size());
                // The scale is read from the first sample, so the model must not start with zero
                // there. The tolerance below grows with it to leave room for rounding to float.
                const double scale = v[0] / model[0];
                for (size_t i = 0; i < v.size(); ++i)
                    ASSERT_NEAR (v[i], model[i] * scale, 1e-6 * std::abs (scale) + 1e-9) << cabinet << " at " << i;
            }
        }
    }

    TEST (CabinetIrs, ModelledCabinetsCarryTheirBodyResonanceAboveOneKilohertz)
    {
        for (int cabinet = 0; cabinet < numCabinets; ++cabinet)
        {
            const auto* model = getCabinetModel (cabinet);
            if (model == nullptr)
                continue;
            const auto v = synthesizeModelledCabinetIr (cabinet);
            // Measured relative to 1 kHz, so the overall level of the response cancels out and
            // only the shape counts.
            const double lift = bandPowerDb (v, model->resonanceHz) - bandPowerDb (v, 1000.0);
            // The correction only ever raises the resonance: where the voicing already lifts it further
            // (2x15 BASS) it stays above, everywhere else the two passes land on the level.
            EXPECT_GT (lift, model->resonanceDb - 0.2) << getCabinetName (cabinet);
            EXPECT_LT (lift, model->resonanceDb + 6.0) << getCabinetName (cabinet);
        }
    }

    struct BandCase
    {
        int cabinet;
        double quietHz;
        double loudHz;
        // The least number of dB by which the loud frequency must exceed the quiet one; 30 dB is a
        // power ratio of 1000.
        double minimumDb;
    };

    // Filter shapes that a swapped type or a lost section would break.
    TEST (CabinetIrs, RecipesShapeTheBandsTheyName)
    {
        const BandCase cases[]{
            {7, 100.0, 1500.0, 30.0},    // AM RADIO: double high-pass at 400 Hz
            {8, 100.0, 1100.0, 30.0},    // TELEPHONE
            {9, 150.0, 2000.0, 30.0},    // MEGAPHONE
            {17, 5000.0, 200.0, 30.0},   // PILLOW: double low-pass at 800 Hz
            {28, 15000.0, 1600.0, 30.0}, // WALKIE TALKIE
            {3, 15000.0, 3000.0, 20.0},  // 4x12 CLOSED: low-passed at 4.8 kHz
            {6, 20.0, 60.0, 6.0},        // 8x10 FRIDGE: high-pass at 40 Hz under a 60 Hz boost
        };
        for (const auto& c : cases)
        {
            // The raw synthesis is enough here, because a normalising gain would move both
            // frequencies equally.
            const auto v = synthesizeCabinetIr (c.cabinet);
            const double quiet = 10.0 * std::log10 (cabPowerAt (v, c.quietHz));
            const double loud = 10.0 * std::log10 (cabPowerAt (v, c.loudHz));
            EXPECT_GT (loud - quiet, c.minimumDb) << getCabinetName (c.cabinet);
        }
    }

    TEST (CabinetIrs, StairwellFlutterLandsEveryEighteenMilliseconds)
    {
        const auto v = synthesizeCabinetIr (15);
        double level = 0.55;
        // 18 ms at 96 kHz is 1728 samples. The first four indices are one below its multiples and
        // the fifth is exactly 5 * 1728.
        for (const int position : {1727, 3455, 5183, 6911, 8640})
        {
            // Lowered before the comparison, so the first echo is expected at 0.55 * 0.86 = 0.473
            // and the second at about 0.407.
            level *= 0.86;
            EXPECT_NEAR (v[(size_t) position], level, 0.04) << position;
            // Both neighbours must be at least four times smaller, which pins the echo to this
            // exact sample.
            EXPECT_GT (std::abs (v[(size_t) position]), 4.0 * std::abs (v[(size_t) position - 1])) << position;
            EXPECT_GT (std::abs (v[(size_t) position]), 4.0 * std::abs (v[(size_t) position + 1])) << position;
        }
    }

    TEST (CabinetIrs, SpringEchoesRepeatEveryThirtyFiveMillisecondsAtFallingLevel)
    {
        const auto v = synthesizeCabinetIr (13);
        // 35 ms at 96 kHz. Each window of this length holds one repeat, and eight of them take
        // 26880 of the 115200 samples.
        constexpr size_t spacing = 3360;
        std::vector<double> echoes;
        for (size_t start = 0; start + spacing <= v.size() && echoes.size() < 8; start += spacing)
        {
            double e = 0.0;
            for (size_t i = start; i < start + spacing; ++i)
                e += v[i] * v[i];
            echoes.push_back (e);
        }
        ASSERT_EQ (echoes.size(), 8u);
        // Energy goes with the square of the amplitude, so a repeat at 0.62 of the level before it
        // has about 0.384 of its energy. Dividing neighbours also removes the overall scale.
        for (size_t k = 1; k < echoes.size(); ++k)
            EXPECT_NEAR (echoes[k] / echoes[k - 1], 0.62 * 0.62, 0.02) << "echo " << k;
    }

} // namespace
} // namespace kolvaray
