/*
 * Checks the tape magnetisation model and the wow and flutter delay line against plain
 * computations written out here. The Langevin function is compared with a long double form. The
 * scalar magnetisation step is run beside a reference step that starts from a copy of the same
 * configured state, and the pair step must then match two scalar steps bit for bit. The delay line
 * is compared with an interpolation over the stored input. Tables of cases drive the parameterised
 * tests, and state carries over from step to step, so both sides must see the same inputs in the
 * same order.
 */
#include "dsp/drive/ShaperTape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace kolvaray
{
namespace
{
    constexpr double pi = 3.14159265358979323846;
    constexpr double epsilon = std::numeric_limits<double>::epsilon();

    // The defining forms in long double: coth q - 1/q and 1/q^2 - 1/sinh^2 q, and below 1e-3 their series one
    // term further than the model takes them.
    LangevinPoint referenceLangevin (double q)
    {
        const long double x = q;

        // At q = 1e-4 the closed form would subtract numbers near 1e4 to leave 3.3e-5, losing
        // about eight digits, so the series takes over.
        if (std::abs (q) < 1e-3)
            return {(double) (x / 3.0L - x * x * x / 45.0L + 2.0L * x * x * x * x * x / 945.0L),
                    (double) (1.0L / 3.0L - x * x / 15.0L + 2.0L * x * x * x * x / 189.0L)};

        // Near q = 700 sinh is about 5e303. Where long double is no wider than double, s * s
        // becomes infinite and its reciprocal 0, which leaves the correct 1/q^2.
        const long double s = std::sinh (x);
        return {(double) (std::cosh (x) / s - 1.0L / x), (double) (1.0L / (x * x) - 1.0L / (s * s))};
    }

    struct LangevinRange
    {
        double from;
        double to;
    };

    // The series below 1e-3, the expm1 part, the plain exponential from 0.25, and far out where coth is 1.
    constexpr LangevinRange langevinRanges[] = {
        {1e-6, 1e-3}, {1e-3, 0.01}, {0.01, 0.25}, {0.25, 2.0}, {2.0, 20.0}, {20.0, 700.0},
    };

    TEST (TapeLangevin, MatchesTheDefiningFormsOverTheWholeRange)
    {
        for (const auto& range : langevinRanges)
        {
            // Steps are geometric, so small and large q are sampled equally densely: from 20 to
            // 700 each q is about 1.00089 times the last.
            const double ratio = std::pow (range.to / range.from, 1.0 / 4000.0);

            for (double magnitude = range.from; magnitude < range.to; magnitude *= ratio)
            {
                for (const double q : {magnitude, -magnitude})
                {
                    const auto got = langevinClosedForm (q);
                    const auto want = referenceLangevin (q);

                    // Near 0 both forms subtract terms of size 1/q and 1/q^2 that nearly cancel; no double
                    // evaluation gets closer than a few of their last places.
                    const double valueTolerance =
                        1e-9 * std::abs (want.value) + (std::abs (q) < 1e-3 ? 0.0 : 4.0 * epsilon / std::abs (q));
                    // The slope's extra slack grows with 1/q^2: at q = 0.001 it is about 8.9e-10
                    // beside a relative part of 3.3e-10, and at q = 1 it is negligible.
                    const double slopeTolerance =
                        1e-9 * std::abs (want.slope) + (std::abs (q) < 1e-3 ? 0.0 : 4.0 * epsilon / (q * q));

                    ASSERT_NEAR (got.value, want.value, valueTolerance) << "q = " << q;
                    ASSERT_NEAR (got.slope, want.slope, slopeTolerance) << "q = " << q;
                }
            }
        }
    }

    TEST (TapeLangevin, EndsAndZero)
    {
        constexpr double inf = std::numeric_limits<double>::infinity();

        // The closed form has no value at 0, where it subtracts infinity from infinity, so the
        // limits 0 and 1/3 are expected exactly.
        EXPECT_EQ (langevinClosedForm (0.0).value, 0.0);
        EXPECT_EQ (langevinClosedForm (0.0).slope, 1.0 / 3.0);
        EXPECT_EQ (langevinClosedForm (inf).value, 1.0);
        EXPECT_EQ (langevinClosedForm (-inf).value, -1.0);
        EXPECT_EQ (langevinClosedForm (inf).slope, 0.0);
        // The true slope here, about 1e-600, is below the smallest double, so exactly 0 is right.
        EXPECT_EQ (langevinClosedForm (-1e300).slope, 0.0);
        EXPECT_TRUE (std::isnan (langevinClosedForm (std::numeric_limits<double>::quiet_NaN()).value));
    }

    // The magnetisation written out plainly: two half steps, each integrated with the midpoint rule in up to
    // eight sub-steps, the Jiles-Atherton slope with sinh and tanh, then the clamp and the anhysteretic pull.
    double referenceStep (TapeMagnetisation& st, double field)
    {
        constexpr double alpha = 0.0016;
        constexpr double a = 0.3;
        // These two come from the configured state, so the reference follows each case's settings
        // without repeating how they are derived.
        const double c = st.reversibility;
        const double k = st.coercivity;

        // Slope of magnetisation against field. The magnetisation feeds back into q through alpha,
        // and delta is the direction in which the field moves.
        const auto dmdh = [&] (double m, double h, double delta)
        {
            const double q = (h + alpha * m) / a;
            double l, dl;

            if (std::abs (q) < 0.001)
            {
                l = q / 3.0 - q * q * q / 45.0;
                dl = 1.0 / 3.0 - q * q / 15.0;
            }
            else
            {
                l = 1.0 / std::tanh (q) - 1.0 / q;
                dl = 1.0 / (q * q) - 1.0 / (std::sinh (q) * std::sinh (q));
            }

            const double d = l - m;
            // The irreversible part acts only while the gap to the Langevin value points the way
            // the field moves. With delta = 1, l = 0.2 and m = 0.5 the gap is -0.3, so it
            // contributes nothing.
            const bool pinned = delta > 0.0 ? d > 0.0 : d <= 0.0;
            const double irreversible = pinned ? (1.0 - c) * d / ((1.0 - c) * delta * k - alpha * d) : 0.0;
            // dl is a slope per unit of q, so dividing by a makes it per unit of field. As q
            // contains m, the wanted slope stands on both sides of the equation, and this
            // denominator solves for it.
            return (c * dl / a + irreversible) / (1.0 - c * alpha * dl / a);
        };

        const double half = 0.5 * (field - st.previousField);
        double m = st.magnetisation;
        double sum = 0.0;

        for (int part = 0; part < 2; ++part)
        {
            const double start = st.previousField + part * half;
            // Sub-steps stay at or below 0.25 until the cap: a half step of -0.6 gives ceil(2.4) =
            // 3 sub-steps of -0.2, and above 1.75 the count stays at 8.
            const int steps = std::abs (half) <= 0.25 ? 1 : std::min ((int) std::ceil (4.0 * std::abs (half)), 8);
            const double h = half / steps;
            const double delta = h >= 0.0 ? 1.0 : -1.0;

            for (int i = 0; i < steps; ++i)
            {
                const double h0 = start + i * h;
                // The slope at the start carries m to the middle of the sub-step; the slope found
                // there then carries it across the whole sub-step.
                const double mMid = m + 0.5 * h * dmdh (m, h0, delta);
                m += h * dmdh (mMid, h0 + 0.5 * h, delta);
            }

            const double end = start + half;
            m = std::clamp (m, -1.0, 1.0);
            // The pull is strongest at zero field and fades quickly: at a field of 0.02 the
            // divisor is 2, at 1 it is 2501. It follows the clamp, so it starts from a value
            // within -1 to 1.
            m += (st.saturation * end - m) * st.pull / (1.0 + 2500.0 * end * end);
            sum += m;
        }

        // Stored before the finite check, so the next step measures its change from this field
        // even when the result is discarded.
        st.previousField = field;

        // A NaN left in the state would spoil the steps that follow, so the magnetisation restarts
        // from 0.
        if (!std::isfinite (m) || !std::isfinite (sum))
        {
            st.magnetisation = 0.0;
            return 0.0;
        }

        st.magnetisation = m;
        // The output is the mean of the two half-step results, while the state keeps only the
        // second.
        return 0.5 * sum;
    }

    struct MagnetisationCase
    {
        // Becomes the suffix of the generated test name, so it must be unique and hold only
        // characters GoogleTest accepts there.
        const char* name;
        double b;
        double rate;
        bool oversampled;
        double amplitude;
        double frequency;
        double jump; // added every 3000 steps, so that a step spans several sub-steps
    };

    // In the last case the jump makes a half step of about 1.35, hence six sub-steps; the other
    // cases stay at one.
    constexpr MagnetisationCase magnetisationCases[] = {
        {"Quiet", 0.0, 48000.0, true, 0.001, 440.0, 0.0},
        {"Moderate", 0.0, 48000.0, true, 0.3, 110.0, 0.0},
        {"Loud", 0.6, 48000.0, true, 2.5, 1000.0, 0.0},
        {"NegativeBias", -0.8, 44100.0, true, 1.0, 60.0, 0.0},
        {"HighBiasHighRate", 1.0, 192000.0, false, 1.5, 5000.0, 0.0},
        {"Jumps", 0.2, 48000.0, true, 0.5, 200.0, 2.7},
    };

    // GoogleTest finds this by argument type and prints the case name on failure instead of the
    // raw bytes.
    void PrintTo (const MagnetisationCase& c, std::ostream* os)
    {
        *os << c.name;
    }

    class TapeMagnetisationSweep : public ::testing::TestWithParam<MagnetisationCase>
    {
    };

    TEST_P (TapeMagnetisationSweep, FollowsThePlainFormOfTheModel)
    {
        const auto& c = GetParam();
        TapeMagnetisation model;
        model.configure (c.b, c.rate, c.oversampled);
        // Copied after configure, so both start with equal coefficients and state and then advance
        // separately.
        TapeMagnetisation reference = model;

        // Keeps the frequency in Hz whatever the step rate: 440 Hz at 48 kHz with four steps a
        // sample takes about 436 steps a period.
        const double stepRate = c.rate * (c.oversampled ? 4.0 : 2.0);
        std::vector<double> got, want;

        for (int n = 0; n < 24000; ++n)
        {
            // The small fast sine makes the field turn back around the peaks of the slow one, so
            // both directions and both pinning outcomes are exercised.
            const double field = c.amplitude * std::sin (2.0 * pi * c.frequency * n / stepRate) +
                                 (n % 3000 == 1500 ? c.jump : 0.0) + 0.1 * c.amplitude * std::sin (0.37 * n);
            got.push_back (tapeMagnetisationStep (model, field));
            want.push_back (referenceStep (reference, field));
        }

        double peak = 0.0;

        for (const double w : want)
            peak = std::max (peak, std::abs (w));

        // The tolerances below scale with this peak, so an all-zero reference must fail here.
        ASSERT_GT (peak, 0.0);

        for (size_t n = 0; n < got.size(); ++n)
            ASSERT_NEAR (got[n], want[n], 1e-9 * peak) << "step " << n;

        // The outputs are means of two half steps, so the final state is compared on its own.
        EXPECT_NEAR (model.magnetisation, reference.magnetisation, 1e-9 * peak);
    }

    INSTANTIATE_TEST_SUITE_P (Cases, TapeMagnetisationSweep, ::testing::ValuesIn (magnetisationCases),
                              [] (const auto& info) { return std::string (info.param.name); });

    // Fields for the pair step, one function per channel: the two channels alike and apart, sub-step counts that
    // differ between them, the series range near 0, denormal and huge fields, and non-finite ones in one lane.
    struct PairCase
    {
        const char* name;
        double bLeft;
        double bRight;
        // Maps the step number to a field. A plain function pointer accepts the lambdas in the
        // table as long as they capture nothing.
        double (*left) (int);
        double (*right) (int);
    };

    double programme (int n)
    {
        // Every 700 steps a single spike of 2.1 makes the half step about 1.05, which takes four
        // or five sub-steps by the reference's rule.
        return 1.2 * std::sin (0.013 * n) + 0.2 * std::sin (0.61 * n) + (n % 700 == 350 ? 2.1 : 0.0);
    }

    // In the divergent case the left field climbs by 1.9, giving four sub-steps, then falls by
    // 7.6, giving the full eight, while the right channel needs one.
    const PairCase pairCases[] = {
        {"Mono", 0.2, 0.2, programme, programme},
        {"Apart", -0.6, 0.9, programme, [] (int n) { return 0.7 * std::sin (0.021 * n + 1.0); }},
        {"DivergentSubSteps", 0.0, 0.0, [] (int n) { return (n % 5) * 1.9 - 3.8; },
         [] (int n) { return 0.01 * std::sin (0.1 * n); }},
        {"SeriesRange", 0.3, -0.2, [] (int n) { return 2e-4 * std::sin (0.3 * n); },
         [] (int n) { return n % 3 == 0 ? 0.0 : (n % 3 == 1 ? -0.0 : 5e-4); }},
        {"Denormal", 0.0, 0.5, [] (int n) { return (n % 2 == 0 ? 1.0 : -1.0) * 4.9e-320 * (n % 7); },
         [] (int n) { return n % 4 == 0 ? 1e-310 : 0.3 * std::sin (0.05 * n); }},
        {"Huge", 0.0, 0.0, [] (int n) { return n % 50 == 0 ? 1e6 : std::sin (0.02 * n); },
         [] (int n) { return n % 90 == 0 ? -1e300 : 3.0 * std::sin (0.002 * n); }},
        {"NonFinite", 0.1, 0.1,
         [] (int n)
         {
             // Ordinary fields follow each bad one, so recovery is compared too, and the right
             // lane must stay undisturbed throughout.
             if (n % 400 == 100)
                 return std::numeric_limits<double>::quiet_NaN();

             return n % 400 == 300 ? -std::numeric_limits<double>::infinity() : programme (n);
         },
         programme},
    };

    void PrintTo (const PairCase& c, std::ostream* os)
    {
        *os << c.name;
    }

    class TapeMagnetisationPair : public ::testing::TestWithParam<PairCase>
    {
    };

    TEST_P (TapeMagnetisationPair, GivesEachChannelItsOwnStepBitForBit)
    {
        const auto& c = GetParam();
        TapeMagnetisation pairLeft, pairRight;
        pairLeft.configure (c.bLeft, 48000.0, true);
        pairRight.configure (c.bRight, 48000.0, true);
        TapeMagnetisation oneLeft = pairLeft, oneRight = pairRight;
        // Comparing bits tells -0.0 from 0.0 and lets identical NaNs match, neither of which ==
        // does.
        const auto bits = [] (double v) { return std::bit_cast<uint64_t> (v); };

        for (int n = 0; n < 6000; ++n)
        {
            // A reset of both channels part way, as a transport jump gives it.
            if (n == 4000)
                for (auto* m : {&pairLeft, &pairRight, &oneLeft, &oneRight})
                    m->reset();

            const double fieldLeft = c.left (n), fieldRight = c.right (n);
            // Starting values that make an output the pair step fails to write likely to show as a
            // mismatch.
            double gotLeft = -1.0, gotRight = -1.0;
            tapeMagnetisationStepPair (pairLeft, pairRight, fieldLeft, fieldRight, gotLeft, gotRight);
            const double wantLeft = tapeMagnetisationStep (oneLeft, fieldLeft);
            const double wantRight = tapeMagnetisationStep (oneRight, fieldRight);

            ASSERT_EQ (bits (gotLeft), bits (wantLeft)) << "left, step " << n;
            ASSERT_EQ (bits (gotRight), bits (wantRight)) << "right, step " << n;
            // State is compared as well as output, so a divergence is caught at the step where it
            // begins.
            ASSERT_EQ (bits (pairLeft.magnetisation), bits (oneLeft.magnetisation)) << "step " << n;
            ASSERT_EQ (bits (pairRight.magnetisation), bits (oneRight.magnetisation)) << "step " << n;
            ASSERT_EQ (bits (pairLeft.previousField), bits (oneLeft.previousField)) << "step " << n;
            ASSERT_EQ (bits (pairRight.previousField), bits (oneRight.previousField)) << "step " << n;
        }
    }

    INSTANTIATE_TEST_SUITE_P (Cases, TapeMagnetisationPair, ::testing::ValuesIn (pairCases),
                              [] (const auto& info) { return std::string (info.param.name); });

    // Delay and depths are in samples, the two rates in Hz.
    struct LineCase
    {
        const char* name;
        double baseDelay;
        double depth1;
        double depth2;
        double wowHz;
        double flutterHz;
    };

    // With zero depths the delay holds still even though the rates run. In the last case it would
    // swing from -1.8 to 4.2, so its lower part is held at 1.
    constexpr LineCase lineCases[] = {
        {"Pad", 3.37, 0.0, 0.0, 0.0, 0.0},           {"WholePad", 7.0, 0.0, 0.0, 0.9, 6.3},
        {"WowAndFlutter", 12.5, 4.2, 1.1, 0.9, 6.3}, {"FlutterOnly", 2.0, 0.0, 0.8, 0.0, 19.0},
        {"Clamped", 1.2, 3.0, 0.0, 2.0, 0.0},
    };

    void PrintTo (const LineCase& c, std::ostream* os)
    {
        *os << c.name;
    }

    class WowFlutterSweep : public ::testing::TestWithParam<LineCase>
    {
    };

    TEST_P (WowFlutterSweep, ReadsTheDelayedInputByCatmullRom)
    {
        const auto& c = GetParam();
        constexpr double rate = 96000.0;
        WowFlutterLine line;
        line.setRates (c.wowHz, c.flutterHz, rate);
        line.depth1 = c.depth1;
        line.depth2 = c.depth2;
        line.baseDelay = c.baseDelay;
        // Reset comes after the settings and puts the line in the state the reference assumes: no
        // past input and the starting phases below.
        line.reset();

        std::vector<double> input;
        double phase1 = 0.0, phase2 = 1.3;
        const double step1 = 2.0 * pi * c.wowHz / rate, step2 = 2.0 * pi * c.flutterHz / rate;

        // Counts back from the newest sample, which is 0; anything before the first input reads as
        // silence.
        const auto past = [&input] (int back)
        { return back < (int) input.size() ? input[input.size() - 1 - (size_t) back] : 0.0; };

        for (int n = 0; n < 20000; ++n)
        {
            const double x = std::sin (0.05 * n) + 0.3 * std::sin (1.9 * n + 0.4);
            input.push_back (x);
            const double got = line.process (x);

            // The phases advance before they are used, so the first sample already sees one step
            // of modulation.
            phase1 = std::fmod (phase1 + step1, 2.0 * pi);
            phase2 = std::fmod (phase2 + step2, 2.0 * pi);
            // The lower limit of 1 keeps whole - 1 from going negative, so the newest point needed
            // is the current input.
            const double delay =
                std::clamp (c.baseDelay + c.depth1 * std::sin (phase1) + c.depth2 * std::sin (phase2), 1.0, 124.0);
            const int whole = (int) delay;
            const double f = delay - whole;
            // The read point lies between p1 and p2. A delay of 3.37 gives whole = 3 and f = 0.37,
            // and uses the samples 2, 3, 4 and 5 back.
            const double p0 = past (whole - 1), p1 = past (whole), p2 = past (whole + 1), p3 = past (whole + 2);
            // The cubic passes through its inner points: f = 0 gives p1 exactly, and as f nears 1
            // the terms reduce to p2, so the output stays continuous when whole changes.
            const double want = 0.5 * (2.0 * p1 + (p2 - p0) * f + (2.0 * p0 - 5.0 * p1 + 4.0 * p2 - p3) * f * f +
                                       (3.0 * p1 - 3.0 * p2 + p3 - p0) * f * f * f);

            ASSERT_NEAR (got, want, 1e-9) << "sample " << n;
        }
    }

    INSTANTIATE_TEST_SUITE_P (Cases, WowFlutterSweep, ::testing::ValuesIn (lineCases),
                              [] (const auto& info) { return std::string (info.param.name); });

} // namespace
} // namespace kolvaray
