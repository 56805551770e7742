/*
 * Tests the design and the running of biquad cascades by measuring what they do to a signal. Most
 * response tests design a cascade, feed it a sine and compare the measured gain with a formula or
 * a known value; others compare coefficients directly to find limits and fallbacks. The rest look
 * at the filter memories: a redesign empties them, each channel has its own, and
 * copyCascadeKeepingState carries them over while the shape stays the same. Coefficient
 * comparisons use the double-precision set, which such a copy can leave behind the float set.
 */
#include "dsp/base/BiquadCascade.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <utility>
#include <vector>

using namespace kolvaray;

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double rate = 48000.0;

// Steady-state gain of a sine at f through a copy of the cascade, by lock-in over whole periods.
double measuredGainDb (BiquadCascade cascade, double f, double fs = rate)
{
    // One second lets the start-up transient die away before half a second is measured. At
    // whole-number rates the window holds whole periods only if f is an even number of hertz, as
    // the probes here are: 250 Hz gives 125 periods. An odd one would leave part of a period in
    // the sums and bias the result.
    const int settle = (int) fs;
    const int window = (int) fs / 2;
    double re = 0.0, im = 0.0;
    for (int i = 0; i < settle + window; ++i)
    {
        const double phase = 2.0 * pi * f * (double) i / fs;
        const float y = tickCascade (cascade, 0, (float) std::sin (phase));
        if (i >= settle)
        {
            re += (double) y * std::sin (phase);
            im += (double) y * std::cos (phase);
        }
    }
    // Correlating with both sine and cosine makes the result independent of the filter's phase
    // shift. A sine of amplitude A sums to A * window / 2, hence the factor 2 / window. The floor
    // of 1.0e-12 turns silence into -240 dB instead of the logarithm of zero.
    const double amplitude = 2.0 * std::sqrt (re * re + im * im) / (double) window;
    return 20.0 * std::log10 (std::max (amplitude, 1.0e-12));
}

BiquadCascade design (int type, float frequency, float gainDb, float q, int slope, double fs = rate)
{
    BiquadCascade c;
    CascadeRequest r;
    r.frequency = frequency;
    r.gainDb = gainDb;
    r.q = q;
    r.slope = slope;
    designCascade (c, type, r, fs);
    return c;
}

// Compares only the double-precision coefficients and the section count, not the float set or the
// memories. The tolerance is absolute, for settings that agree up to float rounding, such as a
// limit that has no exact float value.
bool nearCoefficients (const BiquadCascade& a, const BiquadCascade& b, double tolerance)
{
    if (a.count != b.count)
        return false;
    for (int i = 0; i < a.count; ++i)
    {
        const auto& x = a.sections[i];
        const auto& y = b.sections[i];
        for (auto [p, q] : {std::pair{x.b0d, y.b0d}, {x.b1d, y.b1d}, {x.b2d, y.b2d}, {x.a1d, y.a1d}, {x.a2d, y.a2d}})
            if (std::abs (p - q) > tolerance)
                return false;
    }
    return true;
}

// Exact equality is meant here: two requests limited to the same values must run through the same
// arithmetic and give the same bits.
bool sameCoefficients (const BiquadCascade& a, const BiquadCascade& b)
{
    if (a.count != b.count)
        return false;
    for (int i = 0; i < a.count; ++i)
    {
        const auto& x = a.sections[i];
        const auto& y = b.sections[i];
        if (x.b0d != y.b0d || x.b1d != y.b1d || x.b2d != y.b2d || x.a1d != y.a1d || x.a2d != y.a2d)
            return false;
    }
    return true;
}

// Slope is the index given to the design, not dB per octave. Each section covers up to two orders,
// so index 2, 18 dB per octave or order 3, needs two sections, and index 4, order 6, needs three.
struct CutCase
{
    int type;
    int slope;
    int expectedSections;
};

class BiquadCutResponse : public ::testing::TestWithParam<CutCase>
{
};
} // namespace

// A digital Butterworth by the bilinear transform: |H|^2 = 1 / (1 + r^2N) with r the ratio of prewarped frequencies.
TEST_P (BiquadCutResponse, MatchesButterworthOfTheSlope)
{
    const auto c = GetParam();
    const double fc = 1000.0;
    const auto cascade = design (c.type, (float) fc, 0.0f, 0.7f, c.slope);
    ASSERT_EQ (cascade.count, c.expectedSections);

    const int order = slopeDbPerOctave (c.slope) / 6;
    for (double f : {250.0, 500.0, 1000.0, 2000.0, 4000.0, 12000.0})
    {
        // The bilinear transform bends the frequency axis, so the ratio is taken between tangents:
        // 2000 Hz against 1000 Hz gives about 2.009, not 2. A type 7 cut of order 8 then expects
        // about -48.5 dB there. Type 0 attenuates below its cutoff, so its ratio is inverted. At
        // the cutoff r is 1 and the result -3.01 dB for any order.
        const double ratio = std::tan (pi * f / rate) / std::tan (pi * fc / rate);
        const double r = c.type == 0 ? 1.0 / ratio : ratio;
        const double expected = -10.0 * std::log10 (1.0 + std::pow (r, 2.0 * order));
        const double measured = measuredGainDb (cascade, f);
        // At -60 dB a tolerance of 0.05 dB is an absolute error of only about 6e-6 for a
        // full-scale sine, so anything deeper just has to stay under -55 dB.
        if (expected > -60.0)
            EXPECT_NEAR (measured, expected, 0.05) << "type " << c.type << " slope " << c.slope << " at " << f << " Hz";
        else
            EXPECT_LT (measured, -55.0) << "type " << c.type << " slope " << c.slope << " at " << f << " Hz";
    }
}

// The last two cases use slope indices outside 0 to 5: -3 must act as the lowest slope with one
// section, 9 as the steepest with four.
INSTANTIATE_TEST_SUITE_P (BiquadCascade, BiquadCutResponse,
                          ::testing::Values (CutCase{0, 0, 1}, CutCase{0, 1, 1}, CutCase{0, 2, 2}, CutCase{0, 3, 2},
                                             CutCase{0, 4, 3}, CutCase{0, 5, 4}, CutCase{7, 0, 1}, CutCase{7, 1, 1},
                                             CutCase{7, 2, 2}, CutCase{7, 3, 2}, CutCase{7, 4, 3}, CutCase{7, 5, 4},
                                             CutCase{7, -3, 1}, CutCase{0, 9, 4}));

TEST (BiquadCascade, EighteenDbSlopeIsFirstOrderThenResonantSection)
{
    const auto c = design (7, 2000.0f, 0.0f, 0.7f, 2);
    ASSERT_EQ (c.count, 2);
    // Without second-delay terms the section is first order. It supplies the odd order, and the
    // remaining pair of poles sits in section 1.
    EXPECT_EQ (c.sections[0].b2d, 0.0);
    EXPECT_EQ (c.sections[0].a2d, 0.0);

    // Q 1 at the cutoff: a second-order low-pass section passes exactly 20 log10 (Q) there.
    BiquadCascade second;
    second.sections[0] = c.sections[1];
    second.count = 1;
    EXPECT_NEAR (measuredGainDb (second, 2000.0), 0.0, 0.02);
}

struct ToneCase
{
    const char* what;
    int type;
    float frequency;
    float gainDb;
    float q;
    double probeHz;
    double expectedDb;
    double tolerance;
};

class BiquadToneResponse : public ::testing::TestWithParam<ToneCase>
{
};

TEST_P (BiquadToneResponse, GainAtProbe)
{
    const auto c = GetParam();
    // The slope index is passed for these types too, but must not add sections: a bell or shelf
    // stays a single biquad.
    const auto cascade = design (c.type, c.frequency, c.gainDb, c.q, 3);
    EXPECT_EQ (cascade.count, 1);
    EXPECT_NEAR (measuredGainDb (cascade, c.probeHz), c.expectedDb, c.tolerance) << c.what;
}

// Shelves reach half their gain in dB at the corner, so 12 dB reads 6 and -9 dB reads -4.5. The
// bell probes far from the centre have to come back to 0 dB, and type 11 must behave like a bell.
INSTANTIATE_TEST_SUITE_P (
    BiquadCascade, BiquadToneResponse,
    ::testing::Values (ToneCase{"bell at its centre", 2, 1000.0f, 9.0f, 2.0f, 1000.0, 9.0, 0.02},
                       ToneCase{"bell cut at its centre", 5, 3000.0f, -12.0f, 4.0f, 3000.0, -12.0, 0.02},
                       ToneCase{"bell far below", 3, 1000.0f, 9.0f, 2.0f, 40.0, 0.0, 0.05},
                       ToneCase{"bell far above", 4, 1000.0f, 9.0f, 2.0f, 20000.0, 0.0, 0.1},
                       ToneCase{"unknown type is a bell", 11, 1000.0f, 6.0f, 1.0f, 1000.0, 6.0, 0.02},
                       ToneCase{"low shelf below", 1, 200.0f, 6.0f, 0.7f, 20.0, 6.0, 0.1},
                       ToneCase{"low shelf at its corner", 1, 500.0f, 12.0f, 0.7f, 500.0, 6.0, 0.05},
                       ToneCase{"low shelf above", 1, 200.0f, 6.0f, 0.7f, 10000.0, 0.0, 0.05},
                       ToneCase{"high shelf above", 6, 3000.0f, -9.0f, 0.7f, 22000.0, -9.0, 0.1},
                       ToneCase{"high shelf at its corner", 6, 3000.0f, -9.0f, 0.7f, 3000.0, -4.5, 0.05},
                       ToneCase{"high shelf below", 6, 3000.0f, -9.0f, 0.7f, 100.0, 0.0, 0.05}));

TEST (BiquadCascade, ZeroGainBellsAndShelvesPassTheSignal)
{
    std::mt19937 rng (7);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    for (int type : {1, 2, 5, 6})
    {
        auto c = design (type, 700.0f, 0.0f, 3.0f, 3);
        for (int i = 0; i < 2000; ++i)
        {
            const float x = noise (rng);
            // Comparing sample by sample also catches a phase shift or delay, which a gain
            // measurement would miss. The tolerance leaves room for float rounding.
            ASSERT_NEAR (tickCascade (c, 1, x), x, 1.0e-5f) << "type " << type;
        }
    }
}

TEST (BiquadCascade, FrequencyAndQAreLimited)
{
    // Pairs just outside and exactly on a limit must design alike: 10 Hz at the bottom, 0.49 times
    // the rate at the top (23520 Hz at 48 kHz), Q between 0.1 and 18, and a rate of zero taken as
    // 48 kHz. The two EXPECT_FALSE lines show that the comparisons can tell different settings
    // apart.
    EXPECT_TRUE (sameCoefficients (design (0, 5.0f, 0.0f, 0.7f, 3), design (0, 10.0f, 0.0f, 0.7f, 3)));
    EXPECT_TRUE (sameCoefficients (design (7, 30000.0f, 0.0f, 0.7f, 3), design (7, 23520.0f, 0.0f, 0.7f, 3)));
    // 0.1 is not a float: the limit is exact only in double precision.
    EXPECT_TRUE (nearCoefficients (design (2, 1000.0f, 6.0f, 0.0f, 3), design (2, 1000.0f, 6.0f, 0.1f, 3), 1.0e-7));
    EXPECT_FALSE (nearCoefficients (design (2, 1000.0f, 6.0f, 0.05f, 3), design (2, 1000.0f, 6.0f, 0.11f, 3), 1.0e-7));
    EXPECT_TRUE (sameCoefficients (design (2, 1000.0f, 6.0f, 40.0f, 3), design (2, 1000.0f, 6.0f, 18.0f, 3)));
    EXPECT_TRUE (
        sameCoefficients (design (6, 2000.0f, 3.0f, 1.0f, 3, 0.0), design (6, 2000.0f, 3.0f, 1.0f, 3, 48000.0)));
    EXPECT_FALSE (sameCoefficients (design (2, 1000.0f, 6.0f, 1.0f, 3), design (2, 1000.0f, 6.0f, 2.0f, 3)));
}

TEST (BiquadCascade, RedesignClearsMemoriesAndEmptyCascadePasses)
{
    BiquadCascade c = initCascade();
    EXPECT_EQ (c.count, 0);
    EXPECT_EQ (tickCascade (c, 0, 0.25f), 0.25f);

    c = design (7, 500.0f, 0.0f, 0.7f, 5);
    // A constant input fills the memories first; without it the zero checks after the redesign
    // would pass for a design that leaves them alone.
    for (int i = 0; i < 100; ++i)
        tickCascade (c, 0, 1.0f);
    CascadeRequest r;
    r.frequency = 500.0f;
    r.slope = 5;
    designCascade (c, 7, r, rate);
    for (int i = 0; i < c.count; ++i)
    {
        EXPECT_EQ (c.sections[i].s1[0], 0.0f);
        EXPECT_EQ (c.sections[i].s2[0], 0.0f);
    }
}

TEST (BiquadCascade, ChannelsKeepSeparateMemories)
{
    auto c = design (7, 300.0f, 0.0f, 0.7f, 3);
    auto reference = c;
    for (int i = 0; i < 500; ++i)
    {
        // Channel 1 gets a full-scale alternating signal that the reference never sees. Any leak
        // into channel 0 would break the exact match, since both cascades otherwise do identical
        // arithmetic.
        tickCascade (c, 1, i % 2 == 0 ? 1.0f : -1.0f);
        const float x = (float) std::sin (0.01 * i);
        ASSERT_EQ (tickCascade (c, 0, x), tickCascade (reference, 0, x));
    }
}

TEST (BiquadCascade, CopyKeepingStateMovesOnlyCoefficientsForTheSameShape)
{
    const auto one = design (2, 1000.0f, 6.0f, 1.0f, 3);
    BiquadCascade running = initCascade();
    // An empty cascade and a one-section bell differ in shape, so this first copy takes
    // everything, the double coefficients included.
    copyCascadeKeepingState (running, one);
    EXPECT_TRUE (sameCoefficients (running, one));
    EXPECT_EQ (running.sections[0].b0, one.sections[0].b0);

    for (int i = 0; i < 50; ++i)
        tickCascade (running, 0, 0.5f);
    const float s1 = running.sections[0].s1[0];
    const float s2 = running.sections[0].s2[0];
    const double b0dBefore = running.sections[0].b0d;
    // A memory of zero would make the later checks for kept state pass without proving anything.
    ASSERT_NE (s1, 0.0f);

    const auto other = design (2, 2000.0f, -3.0f, 2.0f, 3);
    copyCascadeKeepingState (running, other);
    EXPECT_EQ (running.sections[0].b0, other.sections[0].b0);
    EXPECT_EQ (running.sections[0].a2, other.sections[0].a2);
    EXPECT_EQ (running.sections[0].s1[0], s1);
    EXPECT_EQ (running.sections[0].s2[0], s2);
    // With the shape unchanged only the float coefficients used for running move, and the double
    // set still describes the earlier design. Do not use sameCoefficients after such a copy.
    EXPECT_EQ (running.sections[0].b0d, b0dBefore);

    // Going from one section to four makes the old memories meaningless, so the whole cascade is
    // taken over, with its empty memories.
    const auto steep = design (0, 100.0f, 0.0f, 0.7f, 5);
    copyCascadeKeepingState (running, steep);
    EXPECT_EQ (running.count, 4);
    EXPECT_TRUE (sameCoefficients (running, steep));
    EXPECT_EQ (running.sections[0].s1[0], 0.0f);
}

// Moving a running low-pass by copying coefficients keeps the output continuous,
// where a fresh design restarts from empty memories and jumps.
TEST (BiquadCascade, CopyKeepingStateDoesNotClick)
{
    auto largestJump = [] (bool keepState)
    {
        auto running = design (7, 2000.0f, 0.0f, 0.7f, 3);
        float previous = 0.0f, jump = 0.0f;
        for (int i = 0; i < 4800; ++i)
        {
            // The cutoff alternates between 2500 and 2000 Hz every 480 samples. That is 2.3
            // periods of the 230 Hz tone, so the changes fall at different phases and not always
            // near a zero crossing, where a restart would hardly show.
            if (i > 0 && i % 480 == 0)
            {
                const auto next = design (7, i % 960 == 0 ? 2000.0f : 2500.0f, 0.0f, 0.7f, 3);
                if (keepState)
                    copyCascadeKeepingState (running, next);
                else
                    running = next;
            }
            const float y = tickCascade (running, 0, 0.8f * (float) std::sin (2.0 * pi * 230.0 * i / rate));
            if (i > 480)
                jump = std::max (jump, std::abs (y - previous));
            previous = y;
        }
        return jump;
    };

    // The steepest step between neighbouring samples of the input sine is about 0.024. Kept state
    // must stay under twice that, while a restart has to exceed five times it, which shows that
    // the test can detect a click.
    const float natural = 0.8f * (float) (2.0 * pi * 230.0 / rate);
    EXPECT_LT (largestJump (true), 2.0f * natural);
    EXPECT_GT (largestJump (false), 5.0f * natural);
}

TEST (BiquadCascade, BandNamesAndSlopes)
{
    const char* names[] = {"LC", "LS", "1", "2", "3", "4", "HS", "HC"};
    const bool bells[] = {false, false, true, true, true, true, false, false};
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_STREQ (eqBandShortName (i), names[i]);
        EXPECT_EQ (isBellBand (i), bells[i]);
    }
    EXPECT_STREQ (eqBandShortName (-3), "LC");
    EXPECT_STREQ (eqBandShortName (12), "HC");

    // The array is shifted by one so that index -1 can be tested: -1 reads 6 like index 0, and 6
    // reads 48 like index 5.
    const int slopes[] = {6, 6, 12, 18, 24, 36, 48, 48};
    for (int i = -1; i <= 6; ++i)
        EXPECT_EQ (slopeDbPerOctave (i), slopes[i + 1]);
}
