/*
 * Exercises the drive circuit models by their measured behaviour: delay, small-signal gain, sag,
 * droop correction, recovery from bad input, and agreement between the paired and the single path.
 * Most tests prepare a CircuitStage at a rate, configure an algorithm with character and bias,
 * push a signal through sample by sample and compare a tone measurement or peak with an expected
 * figure. Stages keep state between calls, so a test either builds a fresh stage for each setting
 * or relies on that carry-over, as the sag test does. The latency test builds its reference from a
 * linear copy of the resampling path, which has to follow the circuit's own choice of filters.
 */
#include "ShaperSignalTools.h"

#include "dsp/drive/HalfbandFilters.h"
#include "dsp/drive/ShaperCircuit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

namespace kolvaray::shapertest
{
namespace
{

    /** The dry path an owner lines up with a circuit model: the model's latency as a plain delay, then the
        curve's resampling and anti-aliasing kernel with an identity curve. */
    std::vector<float> replicaPath (const std::vector<float>& input, int algorithm, int latency, double rate)
    {
        // 44.1 to 96 kHz go through the halfband pair at twice the rate; 176.4 and 192 kHz run the
        // kernel directly. The switch has to fall where the circuit's own does, or the two paths
        // would differ by the filter's delay.
        const bool oversampled = rate < 150000.0;
        const bool compensated = algorithm == 6;
        // The design frequency is taken against the doubled rate. At 48 kHz, 16 kHz of 96 kHz
        // gives w1 = pi/3.
        const double w1 = 2.0 * pi * std::min (0.6 * rate, 16000.0) / (2.0 * rate);
        // Taps -k3, 1 + 2 k3, -k3 have gain 1 + 2 k3 (1 - cos w), unity at DC. Solving for
        // 1/cos(w1/2) at w1 undoes the two-point average there: at 48 kHz, (1.1547 - 1) / (2 *
        // 0.5) = 0.1547.
        const double k3 = (1.0 / std::cos (w1 / 2.0) - 1.0) / (2.0 * (1.0 - std::cos (w1)));
        const double w2 = 2.0 * pi * std::min (0.3 * rate, 16000.0) / rate;
        const double c1 = std::cos (w2 / 2.0);
        // Taps k4, 0.5 - k4, 0.5 - k4, k4 sum to 1 and have gain cos(w/2) + 2 k4 (cos(1.5w) -
        // cos(w/2)), which this k4 makes 1/cos(w2/2) at w2. At 192 kHz, w2 = pi/6 and k4 is about
        // -0.134.
        const double k4 = (c1 - 1.0 / c1) / (2.0 * (c1 - std::cos (1.5 * w2)));

        HalfbandIir halfband;
        double previous = 0.0;
        // Past averages, newest first. The 3-tap form uses two of them, the 4-tap form three.
        double h[3]{};

        auto kernel = [&] (double v)
        {
            // With an identity curve the integral u*u/2 divided over a step gives the midpoint:
            // from 2 to 4, (8 - 2) / 2 = 3. The anti-aliased curve therefore reduces to a
            // two-point average, half a sample late.
            const double s = 0.5 * (v + previous);
            previous = v;

            if (oversampled)
            {
                if (!compensated)
                    return s;

                // Centred on h[0], so the correction adds one sample at the doubled rate, half a
                // sample at the input rate.
                const double y = (1.0 + 2.0 * k3) * h[0] - k3 * (s + h[1]);
                h[1] = h[0];
                h[0] = s;
                return y;
            }

            // Algorithm 27 gets the bare average at high rates, so its path is 1.5 samples shorter
            // than that of the other algorithms there.
            if (algorithm == 27)
                return s;

            // Symmetric about the point between h[0] and h[1], 1.5 samples back; with the
            // average's half sample the path is 2 samples late.
            const double y = (0.5 - k4) * (h[0] + h[1]) + k4 * (s + h[2]);
            h[2] = h[1];
            h[1] = h[0];
            h[0] = s;
            return y;
        };

        std::vector<float> out (input.size(), 0.0f);

        for (size_t n = 0; n < input.size(); ++n)
        {
            // Silence stands in for the input until the delay has filled.
            const double x = n >= (size_t) latency ? input[n - (size_t) latency] : 0.0;

            if (oversampled)
            {
                const auto p = halfband.up (x);
                // Even before odd: the kernel carries its previous value from one call to the
                // next, so the two halves must go through in time order.
                const double e = kernel (p.even);
                const double o = kernel (p.odd);
                out[n] = (float) halfband.down (e, o);
            }
            else
            {
                out[n] = (float) kernel (x);
            }
        }

        return out;
    }

    // The stage is taken by reference and not reset, so a second call carries on from the state
    // the first one left.
    std::vector<float> runStage (CircuitStage& stage, int algorithm, const std::vector<float>& input)
    {
        std::vector<float> y (input.size());

        for (size_t n = 0; n < input.size(); ++n)
            y[n] = stage.process (algorithm, input[n]);

        return y;
    }

    //==============================================================================
    struct LatencyCase
    {
        int algorithm;
        double rate;
        // In samples at the case's own rate, since that is the unit delayBetween returns.
        double tolerance;
    };

    class CircuitLatency : public ::testing::TestWithParam<LatencyCase>
    {
    };

    // An owner lines its dry signal up with a circuit model by delaying it by the reported latency and running
    // it through the same resampler; at 12 kHz, where the tape models set their delay lines, the two agree.
    TEST_P (CircuitLatency, ReportedLatencyIsTheDelayMeasuredAtTwelveKilohertz)
    {
        const auto c = GetParam();
        const double frequency = 12000.0;
        // A tenth of a second is left out of the measurement so that filter and delay-line
        // start-up does not count.
        const size_t settle = (size_t) (0.1 * c.rate);
        // One full wow cycle (0.9 Hz, seven flutter cycles) so that the tape's pitch modulation averages out.
        const size_t window = (size_t) std::round (c.rate / 0.9);
        // A level of 0.01 keeps the curves close to linear, which the comparison with an identity
        // curve depends on.
        const auto input = sine ((int) (settle + window), frequency, c.rate, 0.01);

        for (float character : {0.0f, 1.0f})
        {
            SCOPED_TRACE (::testing::Message() << "character " << character);
            CircuitStage stage;
            stage.prepare (c.rate);
            stage.configure (c.algorithm, character, 0.0f);
            const int latency = stage.getLatencySamples (c.algorithm);
            // The stage and the free function must report the same number, as an owner may ask
            // either one.
            EXPECT_EQ (latency, circuitLatency (c.algorithm, c.rate));

            const auto wet = toneAt (runStage (stage, c.algorithm, input), settle, window, frequency, c.rate);
            const auto dry =
                toneAt (replicaPath (input, c.algorithm, latency, c.rate), settle, window, frequency, c.rate);
            // Dry is the reference, so a positive result means the circuit comes out later than
            // its reported latency says.
            EXPECT_NEAR (delayBetween (dry, wet, frequency, c.rate), 0.0, c.tolerance) << "latency " << latency;
        }
    }

    // The rates fall on both sides of the halfband switch. Test names are built from algorithm and
    // whole-number rate, as in Algorithm0At44100, so a pair of the two may appear just once.
    INSTANTIATE_TEST_SUITE_P (
        Models, CircuitLatency,
        ::testing::Values (LatencyCase{0, 44100.0, 0.01}, LatencyCase{0, 192000.0, 0.01}, LatencyCase{1, 48000.0, 0.01},
                           LatencyCase{2, 48000.0, 0.01}, LatencyCase{17, 96000.0, 0.01},
                           LatencyCase{25, 48000.0, 0.01}, LatencyCase{26, 176400.0, 0.01},
                           LatencyCase{29, 48000.0, 0.1}, LatencyCase{5, 48000.0, 0.05}, LatencyCase{6, 48000.0, 0.1},
                           LatencyCase{6, 192000.0, 0.1}, LatencyCase{3, 44100.0, 0.06}, LatencyCase{3, 96000.0, 0.06},
                           LatencyCase{3, 192000.0, 0.06}, LatencyCase{4, 48000.0, 0.3}, LatencyCase{4, 192000.0, 0.3},
                           LatencyCase{27, 48000.0, 0.3}, LatencyCase{27, 96000.0, 0.3},
                           LatencyCase{27, 192000.0, 0.3}),
        [] (const auto& info) {
            return "Algorithm" + std::to_string (info.param.algorithm) + "At" + std::to_string ((int) info.param.rate);
        });

    TEST (CircuitTapeLatency, OnlyTheTapeModelsCarryALatency)
    {
        for (int a : {0, 1, 2, 5, 6, 17, 25, 26, 29})
            EXPECT_EQ (circuitLatency (a, 48000.0), 0) << "algorithm " << a;

        for (int a : {3, 4, 27})
        {
            EXPECT_GT (circuitLatency (a, 48000.0), 0) << "algorithm " << a;
            // A rate of 0 has to yield the 96 kHz latency, so asking without a real rate still
            // gives a usable positive figure.
            EXPECT_EQ (circuitLatency (a, 0.0), circuitLatency (a, 96000.0)) << "algorithm " << a;
        }
    }

    //==============================================================================
    struct GainCase
    {
        int algorithm;
        double frequency;
        // Linear ratio of output to input amplitude, not decibels: 1.05 means 0.00105 out for
        // 0.001 in.
        double gain;
        double tolerance;
    };

    class CircuitSmallSignal : public ::testing::TestWithParam<GainCase>
    {
    };

    // The tube stage is normalised to its output level at the operating point; the transformer core and the
    // tape models keep their small-signal level.
    TEST_P (CircuitSmallSignal, KeepsItsNormalisedGain)
    {
        const auto c = GetParam();

        for (double rate : {48000.0, 192000.0})
            for (float character : {0.0f, 0.6f, 1.0f})
            {
                SCOPED_TRACE (::testing::Message() << "rate " << rate << " character " << character);
                CircuitStage stage;
                stage.prepare (rate);
                stage.configure (c.algorithm, character, 0.0f);
                const auto y = runStage (stage, c.algorithm, sine ((int) (0.3 * rate), c.frequency, rate, 0.001));
                // Measures the last 0.1 s of 0.3 s, after 0.2 s of settling. That is 20 whole
                // cycles at 200 Hz and 100 at 1 kHz.
                const auto tone = toneAt (y, (size_t) (0.2 * rate), (size_t) (0.1 * rate), c.frequency, rate);
                EXPECT_NEAR (std::abs (tone) / 0.001, c.gain, c.tolerance);
            }
    }

    // Tests are named by algorithm alone, so each algorithm can have one row here.
    INSTANTIATE_TEST_SUITE_P (Models, CircuitSmallSignal,
                              ::testing::Values (GainCase{0, 200.0, 1.05, 0.002}, GainCase{1, 200.0, 1.05, 0.002},
                                                 GainCase{2, 200.0, 1.05, 0.002}, GainCase{17, 200.0, 1.05, 0.002},
                                                 GainCase{25, 200.0, 1.05, 0.002}, GainCase{26, 200.0, 1.05, 0.002},
                                                 GainCase{29, 200.0, 1.03, 0.003}, GainCase{5, 200.0, 1.05, 0.003},
                                                 GainCase{6, 200.0, 1.0, 0.003}, GainCase{3, 1000.0, 1.0, 0.02},
                                                 GainCase{4, 1000.0, 1.05, 0.02}, GainCase{27, 1000.0, 1.0, 0.02}),
                              [] (const auto& info) { return "Algorithm" + std::to_string (info.param.algorithm); });

    TEST (CircuitTube, RectifierSagShrinksItsHeadroomAndRecovers)
    {
        const double rate = 48000.0;
        CircuitStage stage;
        stage.prepare (rate);
        stage.configure (2, 1.0f, 0.0f); // sag amount 1, release 0.38 s
        const auto burst = sine ((int) rate, 100.0, rate, 3.0);
        const auto first = runStage (stage, 2, burst);
        // 480 samples are 10 ms, one cycle of the 100 Hz burst, which catches the peak before the
        // sag has built up.
        const double fresh = testsig::peak (first, 0, 480);
        // The last 0.1 s of the burst, by which time the sag has had 0.9 s to develop.
        const double sagged = testsig::peak (first, 43200, 48000);
        // Sag amount 1 puts the floor at 1/(1 + 1) = 0.5, so a fresh peak of 1.0 must settle
        // between 0.48 and 0.6; the lower bound leaves a little room for measurement.
        EXPECT_LT (sagged, 0.6 * fresh);
        EXPECT_GT (sagged, 0.48 * fresh) << "the headroom never shrinks below 1/(1 + sag amount)";

        // Run for its effect on the stage, with the output dropped: 1.5 s of silence over a 0.38 s
        // release is 3.9 release times.
        runStage (stage, 2, std::vector<float> ((size_t) (1.5 * rate), 0.0f));
        EXPECT_GT (testsig::peak (runStage (stage, 2, burst), 0, 480), 0.9 * fresh) << "four release times later";
    }

    //==============================================================================
    TEST (CircuitCurveWrapper, DroopCompensationRestoresTheLevelAtItsDesignFrequency)
    {
        // The curve and its antiderivative must belong together, because the anti-aliasing works
        // from the integral's difference across a step.
        auto identity = [] (double u) { return u; };
        auto identityIntegral = [] (double u) { return 0.5 * u * u; };

        // Returns the gain and the delay in samples, taken from the second half of the run so the
        // filters' start-up is left out.
        auto gainAt = [&] (double rate, bool compensate, double frequency)
        {
            OversampledCurve curve;
            curve.prepare (rate, compensate);
            const auto input = sine ((int) (0.05 * rate), frequency, rate, 0.5);
            std::vector<float> y (input.size());

            for (size_t n = 0; n < input.size(); ++n)
                y[n] = (float) curve.process (input[n], identity, identityIntegral);

            const size_t start = input.size() / 2;
            const auto out = toneAt (y, start, input.size() - start, frequency, rate);
            const auto in = toneAt (input, start, input.size() - start, frequency, rate);
            return std::pair{std::abs (out / in), delayBetween (in, out, frequency, rate)};
        };

        // Without oversampling the 4-tap correction is linear phase about 1.5 samples (2 with the averaging)
        // and exact at min(0.3 rate, 16 kHz).
        const auto at16k = gainAt (192000.0, false, 16000.0);
        EXPECT_NEAR (at16k.first, 1.0, 1e-4);
        EXPECT_NEAR (at16k.second, 2.0, 1e-6);
        // The correction is exact at one frequency and slightly off elsewhere: at 4 kHz the taps
        // give about 1.0024 against an averaging gain of 0.9979, about 1.0003 together.
        EXPECT_NEAR (gainAt (192000.0, false, 4000.0).first, 1.0, 2e-3);

        // At twice the rate the requested 3-tap correction lifts exactly the averaging droop at 16 kHz.
        const double w1 = 2.0 * pi * 16000.0 / (2.0 * 48000.0);
        // Dividing by the uncorrected run cancels the halfband filters and the averaging, leaving
        // the 3-tap gain alone: 1/cos(pi/6), about 1.1547.
        EXPECT_NEAR (gainAt (48000.0, true, 16000.0).first / gainAt (48000.0, false, 16000.0).first,
                     1.0 / std::cos (w1 / 2.0), 1e-4);
    }

    TEST (CircuitTape, MagnetisationRestartsAfterANonFiniteStep)
    {
        TapeMagnetisation m;
        m.configure (0.0, 48000.0, true);

        // Builds up a non-zero magnetisation first, so that the zero checked below must come from
        // the restart.
        for (int n = 0; n < 100; ++n)
            tapeMagnetisationStep (m, std::sin (0.1 * n));

        // The bad step must return exactly 0 and clear the state; a NaN left in either place would
        // fail these comparisons, as NaN equals nothing.
        EXPECT_EQ (tapeMagnetisationStep (m, std::numeric_limits<double>::quiet_NaN()), 0.0);
        EXPECT_EQ (m.magnetisation, 0.0);

        for (int n = 0; n < 100; ++n)
            ASSERT_TRUE (std::isfinite (tapeMagnetisationStep (m, 0.5 * std::sin (0.1 * n)))) << "step " << n;
    }

    // The pair entry against each stage on its own: TAPE HYSTERESIS at each mark, bias and rate (192 kHz runs
    // without the halfband), the two channels alike for a stretch and apart after it, a reset part way, loud
    // and non-finite input; channels with different marks and other algorithms take the single path. The tube
    // algorithms in each of their forms (shelf, compressor, sag, blends with one term left out, no halfband at
    // 192 kHz), CONSOLE GLOW, TRANSFORMER IRON and TAPE 15 IPS in each form and TAPE CRUSH, whose lanes give way to
    // each stage's own path once a non-finite input has reached it and to the single path when the forms differ.
    struct PairCase
    {
        const char* name;
        int algorithm;
        double rate;
        float character;
        float bias;
        // Non-zero turns on the soft tape knee in the left stages. The right ones always have it,
        // so 0 here makes the two channels' knees differ.
        uint8_t v143Left;
        // This and the right-hand flag each set tape emphasis and the soft iron knee together for
        // their channel; unequal values give the channels different forms.
        uint8_t v143bLeft;
        uint8_t v143bRight;
    };

    // Names become test names, so they must be unique and made of letters and digits.
    constexpr PairCase pairCases[] = {
        {"Plain48k", 27, 48000.0, 0.5f, 0.1f, 0, 0, 0},      {"Marked96k", 27, 96000.0, 0.2f, -0.3f, 1, 1, 1},
        {"Above192k", 27, 192000.0, 0.9f, 0.4f, 1, 1, 1},    {"Plain192k", 27, 192000.0, 0.0f, 0.0f, 0, 0, 0},
        {"MarksApart", 27, 48000.0, 0.7f, 0.2f, 1, 1, 0},    {"Tape15", 3, 48000.0, 0.5f, 0.1f, 1, 1, 1},
        {"Tube48k", 0, 48000.0, 0.5f, 0.1f, 0, 0, 0},        {"TubeCompress96k", 1, 96000.0, 0.7f, -0.2f, 0, 0, 0},
        {"TubeCubicOnly", 1, 48000.0, 1.0f, 0.0f, 0, 0, 0},  {"TubeSag192k", 2, 192000.0, 0.6f, 0.3f, 0, 0, 0},
        {"TubeSag48k", 2, 48000.0, 0.9f, -0.4f, 0, 0, 0},    {"TubeNegativeGain", 17, 48000.0, 0.8f, 0.0f, 0, 0, 0},
        {"TubeGrid", 25, 96000.0, 0.3f, 0.2f, 0, 0, 0},      {"TubeSoftOnly", 26, 48000.0, 0.4f, -0.1f, 0, 0, 0},
        {"TubeShelf", 29, 48000.0, 0.5f, 0.2f, 0, 0, 0},     {"TubeShelf192k", 29, 192000.0, 0.2f, 0.0f, 0, 0, 0},
        {"Crush48k", 4, 48000.0, 0.5f, 0.1f, 0, 0, 0},       {"Crush192k", 4, 192000.0, 0.8f, -0.3f, 0, 0, 0},
        {"CrushMarked96k", 4, 96000.0, 0.2f, 0.0f, 1, 1, 1}, {"Tape15Knee192k", 3, 192000.0, 0.7f, -0.2f, 1, 0, 0},
        {"Tape15Apart", 3, 96000.0, 0.3f, 0.3f, 1, 1, 0},    {"Tape15KneeApart", 3, 48000.0, 0.6f, 0.0f, 0, 0, 0},
        {"Console48k", 5, 48000.0, 0.6f, 0.2f, 0, 0, 0},     {"Console96k", 5, 96000.0, 1.0f, -0.5f, 0, 0, 0},
        {"Console192k", 5, 192000.0, 0.2f, 0.1f, 0, 0, 0},   {"Iron48k", 6, 48000.0, 0.5f, 0.1f, 0, 0, 0},
        {"IronKnee96k", 6, 96000.0, 0.8f, -0.3f, 1, 1, 1},   {"Iron192k", 6, 192000.0, 0.3f, 0.4f, 0, 0, 0},
        {"IronKnee192k", 6, 192000.0, 0.0f, 0.0f, 1, 1, 1},  {"IronApart", 6, 48000.0, 0.6f, 0.2f, 0, 1, 0},
    };

    // GoogleTest finds this by argument-dependent lookup, so it must stay in PairCase's namespace;
    // failures then show the case name instead of raw bytes.
    void PrintTo (const PairCase& c, std::ostream* os)
    {
        *os << c.name;
    }

    class CircuitPair : public ::testing::TestWithParam<PairCase>
    {
    };

    TEST_P (CircuitPair, GivesEachChannelWhatItsOwnStageGives)
    {
        const auto& c = GetParam();
        // Stages 0 and 1 run as the pair, 2 and 3 alone as references. Even indices are left and
        // odd ones right, so 0 matches 2 and 1 matches 3.
        CircuitStage stages[4];

        for (int i = 0; i < 4; ++i)
        {
            auto& stage = stages[i];
            const bool left = i % 2 == 0;
            stage.softKneeTape = left ? c.v143Left != 0 : true;
            stage.tapeEmphasis = stage.softKneeIron = left ? c.v143bLeft != 0 : c.v143bRight != 0;
            stage.driveDb = 9.0f;
            stage.prepare (c.rate);
            stage.configure (c.algorithm, c.character, c.bias);
        }

        // Comparing bit patterns tells 0.0 from -0.0 and lets identical NaNs count as equal,
        // neither of which a float comparison does.
        const auto bits = [] (float v) { return std::bit_cast<uint32_t> (v); };

        for (int n = 0; n < 8000; ++n)
        {
            // Pair and references are reset at the same sample, so they must agree from a cleared
            // state too, after 2000 samples that followed the NaN.
            if (n == 5000)
                for (auto& stage : stages)
                    stage.reset();

            float x = (float) (2.5 * std::sin (0.01 * n) + 0.4 * std::sin (0.9 * n));
            // The channels are identical for 2000 samples and then separate, which covers both
            // equal and unequal lanes.
            float y = n < 2000 ? x : (float) (1.5 * std::sin (0.017 * n + 0.5));

            // Set after y has been derived, so the NaN reaches the left channel alone and the
            // right one must stay unaffected.
            if (n == 3000)
                x = std::numeric_limits<float>::quiet_NaN();

            if (n == 3500)
                y = 1e30f;

            // processPair writes its results over its arguments, so copies are passed and x and y
            // stay intact for the reference stages.
            float l = x, r = y;
            CircuitStage::processPair (stages[0], stages[1], c.algorithm, l, r);
            const float wantLeft = stages[2].process (c.algorithm, x);
            const float wantRight = stages[3].process (c.algorithm, y);
            // Stops at the first mismatch, since the states would differ from there on and later
            // samples would say nothing new.
            ASSERT_EQ (bits (l), bits (wantLeft)) << "left, sample " << n;
            ASSERT_EQ (bits (r), bits (wantRight)) << "right, sample " << n;
        }
    }

    INSTANTIATE_TEST_SUITE_P (Cases, CircuitPair, ::testing::ValuesIn (pairCases),
                              [] (const auto& info) { return std::string (info.param.name); });

} // namespace
} // namespace kolvaray::shapertest
