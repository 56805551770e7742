/*
 * Tests what AmpVoicing derives from a model number and a set of AmpControls, and what its process
 * call does with it. Each test sets the rate and resets a voicing, then either calls design and
 * inspects the resulting coefficients and gains, or calls process and compares audio. Filters are
 * judged by ear of a sine probe: measuredGainDb runs a one-pole or a copied cascade sample by
 * sample, and the level is compared with a closed formula or with a cascade designed from a table
 * row. The tables filterCases and toneRows hold the expected values by model index, 0 to 14. The
 * later tests cover state: what a redesign keeps, what reset and a change of model clear, and
 * which kernel process runs.
 */
#include "dsp/drive/AmpVoicing.h"
#include "TestSignals.h"
#include "dsp/drive/AmpLowLatencyKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>
#include <string>
#include <vector>

namespace kolvaray
{
namespace
{
    using namespace testsig;

    // The rate is set before the reset, so the voicing comes back cleared and ready for design or
    // process at that rate.
    AmpVoicing preparedVoicing (double rate)
    {
        AmpVoicing voicing;
        voicing.setRate (rate);
        voicing.reset();
        return voicing;
    }

    // The tone controls default to 0 dB and the low-latency path, so a test names only the
    // settings it depends on. The bool is stored as the 0 or 1 that modelPath holds.
    AmpControls controlsFor (int model, float gainDb, float character, float bass = 0.0f, float mid = 0.0f,
                             float treble = 0.0f, bool modelPath = false)
    {
        AmpControls c;
        c.model = model;
        c.gainDb = gainDb;
        c.character = character;
        c.bass = bass;
        c.mid = mid;
        c.treble = treble;
        c.modelPath = modelPath ? 1 : 0;
        return c;
    }

    // Amplitude in dB of a sine after `process` has run it sample by sample, over whole cycles once the
    // filter has settled.
    template <typename Process> double measuredGainDb (double frequency, double rate, Process&& process)
    {
        // A tenth of a second of whole cycles, but at least 8 so that low frequencies still
        // average over several periods. At 48 kHz, 330 Hz gives 33 cycles in 4800 samples, while
        // 25 Hz gives 8 cycles in 15360.
        const int cycles = std::max (8, (int) std::floor (0.1 * frequency));
        const int window = (int) std::lround (cycles * rate / frequency);
        // The window is a whole number of samples, so the probe is shifted slightly to fit its
        // cycles exactly into it; otherwise the correlation would pick up an error from the cut
        // cycle. For 5477.2256 Hz at 48 kHz, 547 cycles round to 4794 samples and the probe
        // becomes about 5476.85 Hz.
        const double f = cycles * rate / window;
        // A fifth of a second is discarded first. A one-pole at 20 Hz has a time constant of about
        // 8 ms, so its starting transient has died away long before the measurement.
        const int settle = (int) rate / 5;

        double re = 0.0, im = 0.0;
        for (int n = 0; n < settle + window; ++n)
        {
            const float y = process ((float) std::sin (2.0 * pi * f * n / rate));
            if (n >= settle)
            {
                // The phase counts from the start of the window, not of the sine. That only
                // rotates re and im together, and hypot ignores the rotation.
                const double phase = 2.0 * pi * f * (n - settle) / rate;
                re += y * std::cos (phase);
                im -= y * std::sin (phase);
            }
        }
        // Correlating a sine of amplitude A over whole cycles sums to A * window / 2, hence the
        // factor 2 / window: an unchanged unit sine reads 0 dB. There is no floor, so a silent
        // output gives minus infinity.
        return 20.0 * std::log10 (2.0 * std::hypot (re, im) / window);
    }

    // A one-pole memory following its input, as the kernels run it.
    double onePoleLowPassDb (float coefficient, double frequency, double rate)
    {
        // The memory is a float, as the coefficient is, so the measurement includes
        // single-precision rounding; the tolerances of the callers have to allow for it.
        float memory = 0.0f;
        return measuredGainDb (frequency, rate,
                               [&] (float x)
                               {
                                   memory += (x - memory) * coefficient;
                                   return memory;
                               });
    }

    // The high-pass is the input minus the low-pass memory, taken after the memory has moved.
    // Subtracting before the update would give a different response from the one idealHighPassDb
    // computes.
    double onePoleHighPassDb (float coefficient, double frequency, double rate)
    {
        float memory = 0.0f;
        return measuredGainDb (frequency, rate,
                               [&] (float x)
                               {
                                   memory += (x - memory) * coefficient;
                                   return x - memory;
                               });
    }

    // The response of a one-pole whose corner is `corner` Hz, from the definition k = 1 - exp(-2 pi f / fs).
    std::complex<double> idealLowPass (double corner, double frequency, double rate)
    {
        // The share of the distance to the input covered per sample. A 7000 Hz corner at 48 kHz
        // gives k = 1 - exp(-0.9163), about 0.6.
        const double k = 1.0 - std::exp (-2.0 * pi * corner / rate);
        // One sample of delay at the probed frequency, as a point on the unit circle. At 0 Hz it
        // is 1 and the response is k / k = 1. At the corner the level is not exactly -3 dB: with k
        // = 0.6 at 7000 Hz and 48 kHz it is about -2.7 dB, which is why the tests compare with
        // this formula and not with a fixed figure.
        const auto z1 = std::polar (1.0, -2.0 * pi * frequency / rate);
        return k / (1.0 - (1.0 - k) * z1);
    }

    double idealLowPassDb (double corner, double frequency, double rate)
    {
        return 20.0 * std::log10 (std::abs (idealLowPass (corner, frequency, rate)));
    }

    // The subtraction is done on the complex response, before the magnitude is taken, because the
    // low-pass also shifts the phase; 1 minus its magnitude would be a different curve.
    double idealHighPassDb (double corner, double frequency, double rate)
    {
        return 20.0 * std::log10 (std::abs (1.0 - idealLowPass (corner, frequency, rate)));
    }

    double cascadeGainDb (const BiquadCascade& designed, double frequency, double rate)
    {
        // Ticking moves the filter memories, so the measurement runs on a copy and the cascade
        // under test stays as it was designed. Channel 0 stands for both, since the coefficients
        // are shared.
        auto cascade = designed;
        return measuredGainDb (frequency, rate, [&] (float x) { return tickCascade (cascade, 0, x); });
    }

    // Builds the expected filter from table numbers through designCascade. Comparing against it
    // checks which type, frequency, gain and Q the voicing chose; the absolute levels are checked
    // separately at the corners. Request fields not set here keep their defaults.
    BiquadCascade reference (int bandType, double frequency, double gainDb, double q, double rate)
    {
        CascadeRequest request;
        request.frequency = (float) frequency;
        request.gainDb = (float) gainDb;
        request.q = (float) q;
        BiquadCascade cascade;
        designCascade (cascade, bandType, request, rate);
        return cascade;
    }

    // The per-model filters the voicing must build, written out as the amp's design states them.
    struct FilterCase
    {
        // The model is the index passed to design, and character goes with it because some corners
        // move with that control.
        int model;
        float character;
        double rate;
        double inputHighPassHz; // 0 = none
        double outputLowPassHz; // 0 = none
        double couplingHz;      // 0 = none
    };

    // Models 2 and 4 appear at several characters because their corners move geometrically: model
    // 2 goes from 12000 Hz to 2500 Hz, with sqrt(12000 * 2500) = 5477.2256 Hz half way, and model
    // 4 from 60 Hz to 400 Hz with 154.91933 Hz half way. The row at 22050 Hz shows the limit of
    // 0.45 times the rate, where 12000 Hz becomes 9922.5 Hz.
    const FilterCase filterCases[] = {
        {0, 0.5f, 48000.0, 0.0, 0.0, 0.0},        {1, 0.5f, 48000.0, 0.0, 0.0, 30.0},
        {2, 0.0f, 48000.0, 0.0, 12000.0, 0.0},    {2, 0.5f, 48000.0, 0.0, 5477.2256, 0.0},
        {2, 1.0f, 48000.0, 0.0, 2500.0, 0.0},     {2, 0.0f, 22050.0, 0.0, 9922.5, 0.0},
        {3, 0.5f, 44100.0, 0.0, 0.0, 160.0},      {4, 0.0f, 48000.0, 60.0, 0.0, 90.0},
        {4, 0.5f, 48000.0, 154.91933, 0.0, 90.0}, {4, 1.0f, 96000.0, 400.0, 0.0, 90.0},
        {5, 0.5f, 48000.0, 0.0, 6000.0, 0.0},     {6, 0.5f, 48000.0, 0.0, 0.0, 20.0},
        {7, 0.5f, 44100.0, 0.0, 8000.0, 0.0},     {8, 0.5f, 48000.0, 0.0, 0.0, 0.0},
        {9, 0.5f, 48000.0, 0.0, 0.0, 0.0},        {10, 0.5f, 96000.0, 0.0, 9000.0, 0.0},
        {11, 0.5f, 48000.0, 0.0, 0.0, 0.0},       {12, 0.5f, 48000.0, 200.0, 0.0, 0.0},
        {13, 0.5f, 48000.0, 70.0, 8000.0, 30.0},  {14, 0.5f, 48000.0, 0.0, 9000.0, 25.0},
    };

    // GoogleTest finds this overload through the namespace of FilterCase and uses it to name a
    // failing parameter; otherwise it would print the raw bytes of the struct.
    void PrintTo (const FilterCase& c, std::ostream* os)
    {
        *os << "model " << c.model << ", character " << c.character << " at " << c.rate << " Hz";
    }

    class AmpVoicingFilters : public ::testing::TestWithParam<FilterCase>
    {
    };

    // Each coefficient is run as a filter and compared with the ideal response at half, one and
    // two times the expected corner, so a wrong corner shows up as a level error.
    TEST_P (AmpVoicingFilters, OnePolesSitAtTheModelsCorners)
    {
        const auto& c = GetParam();
        auto voicing = preparedVoicing (c.rate);
        voicing.design (c.model, controlsFor (c.model, 6.0f, c.character));

        const auto checkLowPass = [&] (const char* what, float coefficient, double corner)
        {
            SCOPED_TRACE (what);
            // An absent filter must have a coefficient of exactly 0. It cannot be measured
            // instead: a memory with coefficient 0 never leaves 0, and its level would be the
            // logarithm of zero.
            if (corner <= 0.0)
            {
                EXPECT_EQ (coefficient, 0.0f) << "no filter";
                return;
            }
            // Probes at or above 0.49 of the rate are skipped, as they reach or pass half the
            // rate. For the 9922.5 Hz corner at 22050 Hz the limit is 10804.5 Hz, so the first two
            // points run and 19845 Hz does not.
            for (double relative : {0.5, 1.0, 2.0})
                if (corner * relative < 0.49 * c.rate)
                    EXPECT_NEAR (onePoleLowPassDb (coefficient, corner * relative, c.rate),
                                 idealLowPassDb (corner, corner * relative, c.rate), 0.02)
                        << "at " << corner * relative << " Hz";
        };

        // No upper limit on the probes is needed here: the highest high-pass corner in the table
        // is 400 Hz, so the highest probe is 800 Hz.
        const auto checkHighPass = [&] (const char* what, float coefficient, double corner)
        {
            SCOPED_TRACE (what);
            if (corner <= 0.0)
            {
                EXPECT_EQ (coefficient, 0.0f) << "no filter";
                return;
            }
            for (double relative : {0.5, 1.0, 2.0})
                EXPECT_NEAR (onePoleHighPassDb (coefficient, corner * relative, c.rate),
                             idealHighPassDb (corner, corner * relative, c.rate), 0.02)
                    << "at " << corner * relative << " Hz";
        };

        checkHighPass ("input high-pass", voicing.inputHighPass, c.inputHighPassHz);
        checkLowPass ("output low-pass", voicing.outputLowPass, c.outputLowPassHz);
        checkHighPass ("coupling", voicing.coupling, c.couplingHz);
        // These three corners are the same for every row, whatever the model, character or rate,
        // so they are written here and not in the table.
        checkLowPass ("stage low-pass", voicing.stageLowPass, 7000.0);
        checkLowPass ("envelope attack", voicing.envelopeAttack, 50.0);
        checkLowPass ("iron split", voicing.ironSplit, 150.0);
    }

    INSTANTIATE_TEST_SUITE_P (PerModel, AmpVoicingFilters, ::testing::ValuesIn (filterCases));

    // The tone-stack constants of each model: bass, mid, treble, extra frequency, Q and gain.
    struct ToneRow
    {
        // Two conventions apply to the extra bell: a gain of 0 means there is none, and a
        // frequency equal to mid means it is merged into the mid bell.
        double bass, mid, treble, extraFrequency, extraQ, extraDb;
    };

    // The row number is the model number, so the order matters. Models 0 and 8 have no extra bell,
    // and models 1, 3 and 4 have theirs at the mid frequency.
    constexpr ToneRow toneRows[15] = {
        {120, 650, 3200, 0, 0.7, 0},     {100, 450, 2500, 450, 0.6, -4}, {110, 800, 2800, 2200, 1.2, 4},
        {100, 700, 3000, 700, 0.7, 3},   {90, 750, 3500, 750, 0.8, -7},  {100, 600, 2000, 1200, 0.8, 2},
        {90, 500, 3000, 3500, 1.0, 2},   {120, 600, 2500, 900, 0.7, 2},  {60, 500, 2500, 0, 0.7, 0},
        {100, 1000, 4000, 2500, 1.0, 3}, {120, 800, 3000, 250, 0.8, 2},  {80, 1600, 8000, 100, 0.7, 1.5},
        {150, 1200, 3000, 1500, 1.4, 5}, {80, 900, 3000, 2500, 1.0, 4},  {60, 500, 2500, 3200, 0.9, 2},
    };

    struct ToneCase
    {
        int model;
        float character;
    };

    // Both ends of character for each of the 15 models, 30 cases in all. For most models the
    // expected tone stack is the same at both ends; model 3's treble and model 8's growl bell are
    // the ones that move.
    std::vector<ToneCase> toneCases()
    {
        std::vector<ToneCase> cases;
        for (int m = 0; m < 15; ++m)
            for (float c : {0.0f, 1.0f})
                cases.push_back ({m, c});
        return cases;
    }

    void PrintTo (const ToneCase& c, std::ostream* os)
    {
        *os << "model " << c.model << ", character " << c.character;
    }

    class AmpVoicingToneStack : public ::testing::TestWithParam<ToneCase>
    {
    };

    // Measures each tone filter twice: at its own frequency against an absolute level, then at
    // other frequencies against a reference design, which also pins down the Q and the filter
    // type.
    TEST_P (AmpVoicingToneStack, FiltersMeasureAsTheModelsRowSays)
    {
        const auto [model, character] = GetParam();
        const double rate = 48000.0;
        const auto& row = toneRows[model];
        // Three different values, so a control routed to the wrong band gives a wrong level.
        const float bass = 12.0f, mid = -6.0f, treble = 9.0f;

        auto voicing = preparedVoicing (rate);
        voicing.design (model, controlsFor (model, 6.0f, character, bass, mid, treble));

        // When the extra bell shares the mid frequency, the two gains add up in one bell that
        // takes the extra Q. Model 4 with mid at -6 dB and an extra of -7 dB must give -13 dB at
        // 750 Hz with a Q of 0.8. The exact comparison is fine, as both numbers are literals from
        // the table.
        const bool merged = row.extraFrequency == row.mid;
        const double midDb = mid + (merged ? row.extraDb : 0.0);
        const double midQ = merged ? row.extraQ : 0.7;
        // Model 3 adds its character to the treble shelf: at character 1 the 9 dB control becomes
        // 18 dB, so the level at the 3000 Hz corner is 9 dB.
        const double trebleDb = treble + (model == 3 ? 9.0 * character : 0.0);

        // The corners: a shelf is half way at its frequency, a bell at its full gain.
        EXPECT_NEAR (cascadeGainDb (voicing.bass, row.bass, rate), bass / 2.0, 0.05);
        EXPECT_NEAR (cascadeGainDb (voicing.mid, row.mid, rate), midDb, 0.05);
        EXPECT_NEAR (cascadeGainDb (voicing.treble, row.treble, rate), trebleDb / 2.0, 0.05);

        // The shapes: against filters designed from the row, an octave and two either side.
        const auto bassReference = reference (BandType::lowShelf, row.bass, bass, 0.7, rate);
        const auto midReference = reference (BandType::bell1, row.mid, midDb, midQ, rate);
        const auto trebleReference = reference (BandType::highShelf, row.treble, trebleDb, 0.7, rate);
        for (double relative : {0.25, 0.5, 2.0, 4.0})
        {
            EXPECT_NEAR (cascadeGainDb (voicing.bass, row.bass * relative, rate),
                         cascadeGainDb (bassReference, row.bass * relative, rate), 0.01);
            EXPECT_NEAR (cascadeGainDb (voicing.mid, row.mid * relative, rate),
                         cascadeGainDb (midReference, row.mid * relative, rate), 0.01);
            // Keeps the probe well below half the rate. The limit is 21600 Hz here, which drops
            // only model 11's 4 * 8000 = 32000 Hz.
            if (row.treble * relative < 0.45 * rate)
                EXPECT_NEAR (cascadeGainDb (voicing.treble, row.treble * relative, rate),
                             cascadeGainDb (trebleReference, row.treble * relative, rate), 0.01);
        }

        // The flag must be off both when the row has no extra gain and when that gain is already
        // in the mid bell; leaving it on for a merged row would apply the gain twice.
        const bool extraExpected = row.extraDb != 0.0 && !merged;
        EXPECT_EQ (voicing.extraBellOn, extraExpected);
        if (extraExpected)
        {
            EXPECT_NEAR (cascadeGainDb (voicing.extraBell, row.extraFrequency, rate), row.extraDb, 0.05);
            const auto extraReference = reference (BandType::bell1, row.extraFrequency, row.extraDb, row.extraQ, rate);
            for (double relative : {0.5, 2.0})
                EXPECT_NEAR (cascadeGainDb (voicing.extraBell, row.extraFrequency * relative, rate),
                             cascadeGainDb (extraReference, row.extraFrequency * relative, rate), 0.01);
        }

        // Model 8 has one more bell, at 700 Hz with a Q of 1, whose gain is 9 dB times character.
        // At character 0 it must therefore be flat, and at 1 it must reach the full 9 dB.
        if (model == 8)
        {
            EXPECT_NEAR (cascadeGainDb (voicing.growl, 700.0, rate), 9.0 * character, 0.05) << "the GROWL bell";
            const auto growlReference = reference (BandType::bell1, 700.0, 9.0 * character, 1.0, rate);
            EXPECT_NEAR (cascadeGainDb (voicing.growl, 350.0, rate), cascadeGainDb (growlReference, 350.0, rate), 0.01);
            EXPECT_EQ (voicing.growl.count, 1);
        }
    }

    INSTANTIATE_TEST_SUITE_P (PerModel, AmpVoicingToneStack, ::testing::ValuesIn (toneCases()));

    // The treble control stays at 0 dB, so all of the lift comes from character: none at 0, and a
    // 9 dB shelf at 1. The probe at 16 kHz lies far above the 3000 Hz corner and still below half
    // of 44.1 kHz.
    TEST (AmpVoicing, PresenceLiftsTheTrebleShelfByNineDecibels)
    {
        const double rate = 44100.0;
        double far[2] = {};
        for (int i = 0; i < 2; ++i)
        {
            auto voicing = preparedVoicing (rate);
            voicing.design (3, controlsFor (3, 6.0f, (float) i));
            far[i] = cascadeGainDb (voicing.treble, 16000.0, rate);
        }
        EXPECT_NEAR (far[0], 0.0, 0.01);
        EXPECT_GT (far[1], 8.0) << "far above the corner the shelf reaches most of its 9 dB";
        EXPECT_LT (far[1], 9.05);
    }

    // Checks the scalar results of design, including both limits of character and gains low enough
    // to be expected as 0.
    TEST (AmpVoicing, StagesGainsAndSuppliesFollowTheControls)
    {
        struct Case
        {
            int model;
            float character;
            float gainDb;
            float gain, voltage, crossover, window, headroom, ironDrive;
        };

        // gain, then the supply v, the dead zone t = (0.08c + 0.002) g', the class-A window p = 0.04 g'
        // with g' = min(0.17782836 g, 1), the headroom 1 + 3c and the iron drive 1 + 8c.
        const Case cases[] = {
            {7, 0.5f, 36.0f, 63.095734f, 0.6f, 0.042f, 0.04f, 2.5f, 5.0f},
            {12, 0.0f, 0.0f, 1.0f, 0.25f, 0.00035566f, 0.0071131f, 1.0f, 1.0f},
            {12, 1.0f, 6.0f, 1.9952623f, 1.0f, 0.0290948f, 0.0141926f, 4.0f, 9.0f},
            {9, 1.0f, 15.0f, 5.6234133f, 1.0f, 0.082f, 0.04f, 4.0f, 9.0f},
            {5, 1.0f, -100.0f, 0.0f, 1.0f, 0.0f, 0.0f, 4.0f, 9.0f},
            {6, 0.25f, -130.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.75f, 3.0f},
            {1, 2.0f, 0.0f, 1.0f, 1.0f, 0.0145819f, 0.0071131f, 4.0f, 9.0f},
            {11, -1.0f, 0.0f, 1.0f, 1.0f, 0.00035566f, 0.0071131f, 1.0f, 1.0f},
        };

        // The constant 0.17782836 is the linear value of -15 dB, so g' reaches its limit of 1 at a
        // gain of 15 dB. At 6 dB, g' = 0.17782836 * 1.9952623 = 0.354815, which at character 1
        // gives a dead zone of 0.082 * 0.354815 = 0.0290948. The characters 2 and -1 must act as 1
        // and 0.
        for (const auto& c : cases)
        {
            SCOPED_TRACE ("model " + std::to_string (c.model) + ", character " + std::to_string (c.character) +
                          ", gain " + std::to_string (c.gainDb));
            auto voicing = preparedVoicing (48000.0);
            voicing.design (c.model, controlsFor (c.model, c.gainDb, c.character));
            // The tolerance grows with the gain because a float keeps a relative precision: at
            // 63.095734 it is about 0.00063, while for gains up to 1 it stays at 0.00001.
            EXPECT_NEAR (voicing.gain, c.gain, 1e-5f * std::max (1.0f, c.gain));
            EXPECT_NEAR (voicing.voltage, c.voltage, 1e-6f);
            // The stored inverses must match their values after every design; a product of 1
            // proves that the pair was updated together.
            EXPECT_NEAR (voicing.inverseVoltage * voicing.voltage, 1.0f, 1e-6f);
            EXPECT_NEAR (voicing.crossoverWidth, c.crossover, 1e-6f);
            EXPECT_NEAR (voicing.classAWindow, c.window, 1e-6f);
            EXPECT_NEAR (voicing.headroom, c.headroom, 1e-6f);
            EXPECT_NEAR (voicing.inverseHeadroom * voicing.headroom, 1.0f, 1e-6f);
            EXPECT_NEAR (voicing.ironDrive, c.ironDrive, 1e-6f);
            EXPECT_NEAR (voicing.inverseIronDrive * voicing.ironDrive, 1.0f, 1e-6f);
            EXPECT_FLOAT_EQ (voicing.character, std::clamp (c.character, 0.0f, 1.0f));
        }
    }

    // Models 3 and 4 run a chain of stages with their own gains and biases. For the other models
    // the chain must be empty, even when one of these two was designed just before.
    TEST (AmpVoicing, OnlyTheStackModelsGetCascadedStages)
    {
        struct Case
        {
            int model;
            int count;
            float gains[5];
            float biases[5];
        };
        const Case cases[] = {
            {3, 4, {1.0f, 2.2f, 2.2f, 1.6f, 0.0f}, {0.1f, -0.08f, 0.1f, 0.0f, 0.0f}},
            {4, 5, {1.0f, 2.5f, 2.5f, 2.5f, 1.5f}, {0.1f, -0.1f, 0.1f, -0.1f, 0.0f}},
        };

        for (const auto& c : cases)
        {
            auto voicing = preparedVoicing (48000.0);
            voicing.design (c.model, controlsFor (c.model, 6.0f, 0.5f));
            // An assertion that ends the test, since the loop below indexes the stages by this
            // count.
            ASSERT_EQ (voicing.stackCount, c.count) << "model " << c.model;
            for (int k = 0; k < c.count; ++k)
            {
                EXPECT_FLOAT_EQ (voicing.stackGains[k], c.gains[k]) << "model " << c.model << ", stage " << k;
                EXPECT_FLOAT_EQ (voicing.stackBiases[k], c.biases[k]) << "model " << c.model << ", stage " << k;
                // Each stage also stores the soft clip of its bias alone, so this value has to
                // follow the bias whenever that changes.
                EXPECT_FLOAT_EQ (voicing.stackBiasClips[k], cubicSoftClip (c.biases[k]));
            }
        }

        for (int model = 0; model < 15; ++model)
            if (model != 3 && model != 4)
            {
                auto voicing = preparedVoicing (48000.0);
                // Model 4 goes first because it fills the most stages, five. On a fresh voicing,
                // entries that design forgot to clear could already be zero and the check would
                // prove nothing.
                voicing.design (4, controlsFor (4, 6.0f, 0.5f));
                voicing.design (model, controlsFor (model, 6.0f, 0.5f));
                EXPECT_EQ (voicing.stackCount, 0) << "model " << model;
                for (int k = 0; k < maxStackStages; ++k)
                    EXPECT_EQ (voicing.stackGains[k], 0.0f) << "model " << model;
            }
    }

    TEST (AmpVoicing, ADesignKeepsNothingOfThePreviousModel)
    {
        // Designing a model after any other gives what designing it on a fresh voicing gives.
        const double rate = 48000.0;
        // All 225 ordered pairs, including a model after itself, because a leftover may show only
        // for one particular predecessor.
        for (int previous = 0; previous < 15; ++previous)
            for (int model = 0; model < 15; ++model)
            {
                SCOPED_TRACE ("model " + std::to_string (model) + " after " + std::to_string (previous));
                auto fresh = preparedVoicing (rate);
                auto used = preparedVoicing (rate);
                // The previous design differs from the next in gain, character and all three tone
                // controls, so a value that is not rewritten stands out.
                used.design (previous, controlsFor (previous, 30.0f, 1.0f, 5.0f, 5.0f, 5.0f));
                const auto controls = controlsFor (model, 3.0f, 0.2f, -2.0f, 1.0f, 4.0f);
                fresh.design (model, controls);
                used.design (model, controls);

                // Both voicings must have gone through the same arithmetic, so the fields are
                // compared exactly, with no tolerance.
                const float freshFields[] = {fresh.gain,           fresh.character,         fresh.inputHighPass,
                                             fresh.outputLowPass,  fresh.coupling,          fresh.voltage,
                                             fresh.crossoverWidth, fresh.classAWindow,      fresh.headroom,
                                             fresh.ironDrive,      (float) fresh.stackCount};
                const float usedFields[] = {used.gain,     used.character, used.inputHighPass,     used.outputLowPass,
                                            used.coupling, used.voltage,   used.crossoverWidth,    used.classAWindow,
                                            used.headroom, used.ironDrive, (float) used.stackCount};
                for (size_t i = 0; i < std::size (freshFields); ++i)
                    EXPECT_EQ (usedFields[i], freshFields[i]) << "field " << i;
                EXPECT_EQ (used.extraBellOn, fresh.extraBellOn);

                // Compares the coefficients only, not the filter memories. The counts come first,
                // so that sections are read only up to a count both cascades share.
                const auto sameCoefficients = [] (const BiquadCascade& a, const BiquadCascade& b)
                {
                    if (a.count != b.count)
                        return false;
                    for (int i = 0; i < a.count; ++i)
                        if (a.sections[i].b0 != b.sections[i].b0 || a.sections[i].b1 != b.sections[i].b1 ||
                            a.sections[i].b2 != b.sections[i].b2 || a.sections[i].a1 != b.sections[i].a1 ||
                            a.sections[i].a2 != b.sections[i].a2)
                            return false;
                    return true;
                };
                EXPECT_TRUE (sameCoefficients (used.bass, fresh.bass));
                EXPECT_TRUE (sameCoefficients (used.mid, fresh.mid));
                EXPECT_TRUE (sameCoefficients (used.treble, fresh.treble));
                // The extra bell is compared only when it is switched on, and the growl bell only
                // for model 8. What they hold at other times is not part of this check.
                if (fresh.extraBellOn)
                    EXPECT_TRUE (sameCoefficients (used.extraBell, fresh.extraBell));
                if (model == 8)
                    EXPECT_TRUE (sameCoefficients (used.growl, fresh.growl));
            }
    }

    // Moving a control during playback must not restart the filters: a memory set back to zero in
    // the middle of a signal would be heard as a click.
    TEST (AmpVoicing, RedesignMovesCoefficientsButKeepsTheMemories)
    {
        const double rate = 48000.0;
        auto voicing = preparedVoicing (rate);
        juce::AudioBuffer<float> block (2, 512);
        const auto input = uniformNoiseDoubleDraws (512, 0.5, 3u);
        block.copyFrom (0, 0, input.data(), 512);
        block.copyFrom (1, 0, input.data(), 512);
        // Model 8 is used because its growl bell gives a fourth cascade to check. Noise through
        // all the filters leaves their memories away from zero.
        voicing.process (block, 2, 512, controlsFor (8, 20.0f, 0.5f, 3.0f, 3.0f, 3.0f));

        // A full copy taken after the block and before the redesign, so any difference comes from
        // design alone. Every control that shapes a filter changes next; character from 0.5 to
        // 0.9, for example, moves the growl bell from 4.5 dB to 8.1 dB.
        const auto before = voicing;
        voicing.design (8, controlsFor (8, 20.0f, 0.9f, -6.0f, 9.0f, -3.0f));

        for (const auto [now, then] :
             {std::pair{&voicing.bass, &before.bass}, std::pair{&voicing.mid, &before.mid},
              std::pair{&voicing.treble, &before.treble}, std::pair{&voicing.growl, &before.growl}})
        {
            EXPECT_NE (now->sections[0].b0, then->sections[0].b0) << "the new design is in place";
            for (int ch = 0; ch < 2; ++ch)
            {
                // Guards the comparison below: if the memory were still zero, a design that
                // cleared it would pass unnoticed.
                EXPECT_NE (then->sections[0].s1[ch], 0.0f) << "the block left the filter running";
                EXPECT_EQ (now->sections[0].s1[ch], then->sections[0].s1[ch]);
                EXPECT_EQ (now->sections[0].s2[ch], then->sections[0].s2[ch]);
            }
        }
    }

    TEST (AmpVoicing, ResetGivesBackTheFreshSoundOnBothPaths)
    {
        const double rate = 96000.0;
        const auto input = sine (4096, 330.0, rate, 0.7);

        // With the model path off, model 13 still runs through the model kernels, as the
        // low-latency kernels end at model 12. Both kinds of state are therefore covered either
        // way.
        for (const bool modelPath : {false, true})
            for (int model : {0, 5, 8, 12, 13})
            {
                const auto controls = controlsFor (model, 24.0f, 0.8f, 6.0f, 0.0f, -6.0f, modelPath);
                juce::AudioBuffer<float> expected (2, 4096), actual (2, 4096);
                for (int ch = 0; ch < 2; ++ch)
                {
                    expected.copyFrom (ch, 0, input.data(), 4096);
                    actual.copyFrom (ch, 0, input.data(), 4096);
                }

                auto fresh = preparedVoicing (rate);
                fresh.process (expected, 2, 4096, controls);

                // The loud warm-up uses the same controls as the measured run, so no change of
                // model takes place that could clear the memories. Only the reset can make the two
                // outputs agree.
                auto used = preparedVoicing (rate);
                juce::AudioBuffer<float> loud (2, 2048);
                const auto n = uniformNoiseDoubleDraws (2048, 2.0, 9u);
                loud.copyFrom (0, 0, n.data(), 2048);
                loud.copyFrom (1, 0, n.data(), 2048);
                used.process (loud, 2, 2048, controls);
                used.reset();
                used.process (actual, 2, 4096, controls);

                for (int i = 0; i < 4096; ++i)
                    ASSERT_EQ (actual.getSample (0, i), expected.getSample (0, i))
                        << "model " << model << (modelPath ? " on the model path" : "") << ", sample " << i;
            }
    }

    TEST (AmpVoicing, ProcessRunsTheKernelOfItsModelAndPath)
    {
        // The low-latency path of models 0 to 12 through the named kernels; everything else, and every model
        // with the model path asked for, through the model kernels with their own per-block sequence.
        const double rate = 48000.0;
        const auto input = uniformNoiseDoubleDraws (1536, 0.6, 21u);

        using Kernel = void (*) (AmpVoicing&, juce::AudioBuffer<float>&, int, int) noexcept;
        // Indexed by model number. Entry 0 is null because model 0's kernel takes the controls as
        // an extra argument and does not fit this signature; it is called on its own below and the
        // null is never reached.
        const Kernel kernels[13] = {nullptr,
                                    lowLatencyCleanTwoStage,
                                    lowLatencyBritClassA,
                                    lowLatencyBritStack,
                                    lowLatencyModernHighGain,
                                    lowLatencyTweedBreakup,
                                    lowLatencyPushPullPower,
                                    lowLatencyStarvedPlate,
                                    lowLatencyBassTube,
                                    lowLatencySolidState,
                                    lowLatencyGermaniumPre,
                                    lowLatencyConsolePre,
                                    lowLatencyPracticeAmp};

        for (int model = 0; model < 15; ++model)
            for (const bool modelPath : {false, true})
            {
                SCOPED_TRACE ("model " + std::to_string (model) + (modelPath ? ", model path" : ""));
                const auto controls = controlsFor (model, 18.0f, 0.6f, 2.0f, -3.0f, 4.0f, modelPath);
                auto voicing = preparedVoicing (rate);
                auto direct = preparedVoicing (rate);
                // The kernel record is prepared by hand as the voicing is expected to do it: both
                // rates first, with the oversampled one at twice the module rate, then the reset.
                AmpKernelState state;
                state.moduleRate = rate;
                state.oversampledRate = 2.0 * rate;
                resetAmpKernel (state);

                juce::AudioBuffer<float> viaVoicing (2, 512), viaKernel (2, 512);
                // Three blocks in a row, so the comparison also covers the memories carried from
                // one block to the next. Both buffers are refilled each time because the kernels
                // work in place.
                for (int start = 0; start < 1536; start += 512)
                {
                    for (int ch = 0; ch < 2; ++ch)
                    {
                        viaVoicing.copyFrom (ch, 0, input.data() + start, 512);
                        viaKernel.copyFrom (ch, 0, input.data() + start, 512);
                    }
                    voicing.process (viaVoicing, 2, 512, controls);

                    if (!modelPath && model == 0)
                        lowLatencyClassicTriode (direct, viaKernel, 2, 512, controls);
                    else if (!modelPath && model < 13)
                    {
                        // The low-latency kernels read their settings from the voicing, so design
                        // has to come before the kernel in each block.
                        direct.design (model, controls);
                        kernels[model](direct, viaKernel, 2, 512);
                    }
                    else
                    {
                        // The record is cleared only when its model changes. Clearing it for each
                        // block would lose the memories between blocks, and the setup must come
                        // after the reset so that its values survive.
                        if (state.model != model)
                        {
                            resetAmpKernel (state);
                            state.model = model;
                        }
                        setupAmpKernel (state, model, controls);
                        getAmpModelKernel (model) (state, viaKernel, 2, 512);
                    }

                    // Exact equality, because the same operations in the same order must give the
                    // same samples; another kernel or a skipped design would show here.
                    for (int i = 0; i < 512; ++i)
                        ASSERT_EQ (viaVoicing.getSample (0, i), viaKernel.getSample (0, i)) << start + i;
                }
            }
    }

    TEST (AmpVoicing, ANewLowLatencyModelStartsFromClearedMemories)
    {
        // A constant input leaves the practice amp's 200 Hz input high-pass holding it. Were that memory
        // handed to the next model, its own input high-pass would turn silence into a loud step.
        const double rate = 48000.0;
        auto voicing = preparedVoicing (rate);
        juce::AudioBuffer<float> block (2, 4800);

        // Half a second of constant input, far longer than the 0.8 ms time constant of a 200 Hz
        // one-pole, so the memory settles at the held level. The block is refilled each time
        // because process overwrites it.
        for (int b = 0; b < 5; ++b)
        {
            for (int ch = 0; ch < 2; ++ch)
                juce::FloatVectorOperations::fill (block.getWritePointer (ch), 0.5f, 4800);
            voicing.process (block, 2, 4800, controlsFor (12, 0.0f, 0.5f));
        }
        // Makes sure there is something to leak; with an empty memory the silence check below
        // would pass without testing the change of model.
        ASSERT_NE (voicing.channelStates[0].inputHighPass, 0.0f);

        block.clear();
        // At 36 dB the gain is about 63, so a leftover of 0.5 would enter the stages at about 31.
        voicing.process (block, 2, 4800, controlsFor (4, 36.0f, 0.5f));
        float peak = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 4800; ++i)
                peak = std::max (peak, std::abs (block.getSample (ch, i)));
        EXPECT_LT (peak, 1e-4f);
    }

    // The same rule for the model path: after a change of model the output must equal, sample for
    // sample, that of a voicing that never ran the earlier model. The pairs cover neighbours among
    // the low and the high model numbers and a jump between the two ranges.
    TEST (AmpVoicing, ANewModelKernelStartsFromAClearedRecord)
    {
        const double rate = 48000.0;
        const auto loud = uniformNoiseDoubleDraws (4096, 1.5, 4u);
        const auto input = sine (4096, 220.0, rate, 0.4);

        for (const auto [from, to] : {std::pair{3, 4}, std::pair{13, 14}, std::pair{8, 13}})
        {
            auto fresh = preparedVoicing (rate);
            auto switched = preparedVoicing (rate);
            juce::AudioBuffer<float> expected (2, 4096), actual (2, 4096), warmUp (2, 4096);
            for (int ch = 0; ch < 2; ++ch)
            {
                expected.copyFrom (ch, 0, input.data(), 4096);
                actual.copyFrom (ch, 0, input.data(), 4096);
                warmUp.copyFrom (ch, 0, loud.data(), 4096);
            }

            // The warm-up output is thrown away; its purpose is to fill the record under the first
            // model at a high gain. No reset follows, so the clearing has to happen inside the
            // next process call.
            switched.process (warmUp, 2, 4096, controlsFor (from, 30.0f, 0.7f, 0.0f, 0.0f, 0.0f, true));
            switched.process (actual, 2, 4096, controlsFor (to, 12.0f, 0.4f, 0.0f, 0.0f, 0.0f, true));
            fresh.process (expected, 2, 4096, controlsFor (to, 12.0f, 0.4f, 0.0f, 0.0f, 0.0f, true));

            for (int i = 0; i < 4096; ++i)
                ASSERT_EQ (actual.getSample (0, i), expected.getSample (0, i)) << from << " to " << to << ", " << i;
        }
    }

    // A rate of zero or below would make the coefficient formulas meaningless, so setRate must
    // replace it with 96 kHz. The kernel record has to receive the replaced value too, with its
    // oversampled rate at twice that, or the two paths would be tuned to different rates.
    TEST (AmpVoicing, RateFallsBackToNinetySixKilohertz)
    {
        for (const double rate : {0.0, -44100.0})
        {
            AmpVoicing voicing;
            voicing.setRate (rate);
            EXPECT_EQ (voicing.rate, 96000.0);
            EXPECT_EQ (voicing.kernel.moduleRate, 96000.0);
            EXPECT_EQ (voicing.kernel.oversampledRate, 192000.0);
        }
    }

} // namespace
} // namespace kolvaray
