#include "dsp/drive/Shaper.h"
#include "TestSignals.h"
#include "dsp/drive/DriveTables.h"
#include "dsp/drive/LevelMatchFollower.h"
#include "dsp/drive/RateFactor.h"
#include "engine/model/SlotRecords.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace kolvaray
{
namespace
{
    using namespace testsig;

    struct Marks
    {
        uint8_t channelV12 = 0;
        uint8_t slotV12 = 0;
        uint8_t slotV13 = 0;
        uint8_t slotV143 = 0;
        uint8_t slotV143b = 0;
    };

    // What a new slot in a new channel carries.
    constexpr Marks currentMarks{1, 1, 1, 1, 1};
    constexpr Marks noMarks{};

    struct Controls
    {
        float character = 0.5f;
        float driveDb = 0.0f;
        float bias = 0.0f;
        float tone = 0.0f;
    };

    void applyMarks (Shaper& s, const Marks& m)
    {
        s.behaviour = slotBehaviourFor ({.channelV12 = m.channelV12 != 0,
                                         .slotV12 = m.slotV12 != 0,
                                         .slotV13 = m.slotV13 != 0,
                                         .slotV143 = m.slotV143 != 0,
                                         .slotV143b = m.slotV143b != 0})
                          .shaper;
    }

    void configure (Shaper& s, int algorithm, const Controls& c)
    {
        s.setDriveDb (c.driveDb);
        s.configure (algorithm, c.character, c.bias, c.tone);
    }

    std::unique_ptr<Shaper> makeShaper (int algorithm, double rate, const Marks& marks, const Controls& controls = {})
    {
        auto s = std::make_unique<Shaper>();
        s->prepare (rate);
        applyMarks (*s, marks);
        configure (*s, algorithm, controls);
        return s;
    }

    enum class Path
    {
        direct,
        withFold,
        shapeOnly
    };

    // The owner applies the drive gain to the input, as the modules do.
    std::vector<float> render (Shaper& s, const std::vector<float>& input, float driveDb = 0.0f,
                               Path path = Path::direct)
    {
        const juce::ScopedNoDenormals noDenormals;
        const float gain = (float) std::pow (10.0, driveDb / 20.0);
        std::vector<float> out (input.size());

        for (size_t n = 0; n < input.size(); ++n)
        {
            const float x = input[n] * gain;
            out[n] = path == Path::direct     ? s.processSampleDirect (x)
                     : path == Path::withFold ? s.processSample (x)
                                              : s.shape (x);
        }

        return out;
    }

    std::vector<float> gaussianNoise (double deviation, int length, unsigned seed)
    {
        std::mt19937 rng (seed);
        std::normal_distribution<double> d (0.0, deviation);
        std::vector<float> x ((size_t) length);
        for (auto& v : x)
            v = (float) d (rng);
        return x;
    }

    double standardDeviation (const std::vector<float>& x)
    {
        double mean = 0.0;
        for (const float v : x)
            mean += v;
        mean /= (double) x.size();

        double sum = 0.0;
        for (const float v : x)
            sum += (v - mean) * (v - mean);
        return std::sqrt (sum / (double) x.size());
    }

    // Complex amplitude of one frequency over [start, start + length).
    std::complex<double> toneAt (const std::vector<float>& x, size_t start, size_t length, double frequency,
                                 double rate)
    {
        std::complex<double> sum = 0.0;
        for (size_t n = start; n < start + length; ++n)
            sum += (double) x[n] * std::polar (1.0, -2.0 * pi * frequency * (double) n / rate);
        return sum * (2.0 / (double) length);
    }

    // Energy away from the harmonics of a sine of `cycles` periods in the last `length` samples, against the
    // energy of the harmonics, in dB. With `cycles` odd and `length` a power of two, aliases of the harmonics
    // never land on a harmonic.
    double aliasToHarmonicDb (const std::vector<float>& y, size_t length, int cycles)
    {
        const size_t start = y.size() - length;
        double mean = 0.0;
        for (size_t n = start; n < y.size(); ++n)
            mean += y[n];
        mean /= (double) length;

        double total = 0.0;
        for (size_t n = start; n < y.size(); ++n)
            total += (y[n] - mean) * (y[n] - mean);
        total /= (double) length;

        double harmonic = 0.0;
        for (int k = cycles; 2 * (size_t) k < length; k += cycles)
            harmonic += 0.5 * std::norm (toneAt (y, start, length, (double) k, (double) length));

        return 10.0 * std::log10 (std::max (total - harmonic, 1e-30) / harmonic);
    }

    // The lag of the output behind its input, in samples: the peak of their cross-correlation, refined by a
    // parabola through its neighbours. With Gaussian input every memoryless curve keeps the lag of the linear
    // path around it.
    double measuredDelay (const std::vector<float>& input, const std::vector<float>& output, int maxLag, size_t settle)
    {
        std::vector<double> r ((size_t) maxLag + 3);

        for (int k = -1; k <= maxLag + 1; ++k)
        {
            double sum = 0.0;
            for (size_t n = settle; n + (size_t) (maxLag + 1) < input.size(); ++n)
                sum += (double) input[n] * (double) output[(size_t) ((int) n + k)];
            r[(size_t) (k + 1)] = sum;
        }

        int best = 0;
        for (int k = 0; k <= maxLag; ++k)
            if (std::abs (r[(size_t) k + 1]) > std::abs (r[(size_t) best + 1]))
                best = k;

        const double a = r[(size_t) best], b = r[(size_t) best + 1], c = r[(size_t) best + 2];
        const double den = a - 2.0 * b + c;
        return best + (den != 0.0 ? 0.5 * (a - c) / den : 0.0);
    }

    std::string algorithmName (int algorithm)
    {
        std::string name = getDistAlgorithmInfo (algorithm).name;
        for (auto& ch : name)
            if (!std::isalnum ((unsigned char) ch))
                ch = '_';
        return std::to_string (algorithm) + "_" + name;
    }

    //==============================================================================
    struct SweepCase
    {
        int algorithm;
        double rate;
        bool current;
    };

    std::vector<SweepCase> sweepCases()
    {
        std::vector<SweepCase> cases;
        for (int a = 0; a < Shaper::numAlgorithms; ++a)
            for (double rate : {44100.0, 48000.0, 96000.0})
                for (bool current : {false, true})
                    cases.push_back ({a, rate, current});
        return cases;
    }

    std::string sweepName (const ::testing::TestParamInfo<SweepCase>& info)
    {
        return algorithmName (info.param.algorithm) + "_" + std::to_string ((int) info.param.rate) +
               (info.param.current ? "_current" : "_unmarked");
    }

    class ShaperSweep : public ::testing::TestWithParam<SweepCase>
    {
    protected:
        int algorithm() const { return GetParam().algorithm; }
        double rate() const { return GetParam().rate; }
        Marks marks() const { return GetParam().current ? currentMarks : noMarks; }
    };

    // A loud sine at both ends of the character, bias and tone: every algorithm stays finite and bounded and
    // makes sound.
    TEST_P (ShaperSweep, SineStaysFiniteBoundedAndAudible)
    {
        const auto input = sine ((int) (0.5 * rate()), 220.0, rate(), 0.5);

        for (const Controls controls :
             {Controls{0.0f, 24.0f, 0.0f, 0.0f}, Controls{1.0f, 24.0f, 1.0f, 1.0f}, Controls{0.5f, 0.0f, -0.4f, -1.0f}})
        {
            SCOPED_TRACE (controls.character);
            auto s = makeShaper (algorithm(), rate(), marks(), controls);

            for (const auto path : {Path::direct, Path::withFold})
            {
                s->reset();
                const auto out = render (*s, input, controls.driveDb, path);
                ASSERT_TRUE (allFinite (out));
                EXPECT_LT (peak (out), 10.0);
                EXPECT_GT (rms (out, out.size() / 2, out.size()), 0.01);
            }
        }
    }

    TEST_P (ShaperSweep, NoiseStaysFiniteAndBounded)
    {
        const auto input = gaussianNoise (0.5, (int) (0.5 * rate()), 7u);

        for (const float driveDb : {0.0f, 36.0f})
        {
            auto s = makeShaper (algorithm(), rate(), marks(), Controls{0.5f, driveDb, 0.3f, 0.5f});
            const auto out = render (*s, input, driveDb);
            ASSERT_TRUE (allFinite (out)) << driveDb;

            // The first BLOWN SPEAKER rattles in proportion to the driven excursion; its second version limits it.
            const bool rattleGrows = algorithm() == 22 && marks().channelV12 == 0;
            const double bound = rattleGrows ? 2.0 + 0.6 * 0.5 * peak (input) * std::pow (10.0, driveDb / 20.0) : 10.0;
            EXPECT_LT (peak (out), bound) << driveDb;
        }
    }

    // Without bias, silence in settles on silence out (a curve with an offset of its own leaves a constant that
    // the DC blocker removes), and the tail of a loud sine dies away.
    TEST_P (ShaperSweep, SilenceStaysSilentAndTailsDecay)
    {
        auto s = makeShaper (algorithm(), rate(), marks(), Controls{1.0f, 24.0f, 0.0f, 0.0f});

        const auto start = render (*s, std::vector<float> ((size_t) rate(), 0.0f), 24.0f);
        EXPECT_LT (peak (start, start.size() - (size_t) (0.25 * rate())), 1e-5);

        render (*s, sine ((int) (0.25 * rate()), 220.0, rate(), 0.5), 24.0f);
        const auto tail = render (*s, std::vector<float> ((size_t) (3.0 * rate()), 0.0f), 24.0f);
        EXPECT_LT (peak (tail, tail.size() - (size_t) (0.25 * rate())), 1e-4);
    }

    // After a reset a shaper renders exactly what an unused one with the same controls renders: no memory,
    // follower, noise generator or anti-aliasing state survives.
    TEST_P (ShaperSweep, ResetMatchesAnUnusedShaper)
    {
        const Controls controls{0.7f, 18.0f, 0.2f, 0.3f};
        const auto first = gaussianNoise (0.4, 4000, 3u);
        const auto second = sine (4000, 330.0, rate(), 0.6);

        auto used = makeShaper (algorithm(), rate(), marks(), controls);
        render (*used, first, controls.driveDb);
        used->reset();
        configure (*used, algorithm(), controls);
        const auto afterReset = render (*used, second, controls.driveDb);

        auto unused = makeShaper (algorithm(), rate(), marks(), controls);
        unused->reset();
        configure (*unused, algorithm(), controls);
        const auto expected = render (*unused, second, controls.driveDb);

        for (size_t n = 0; n < expected.size(); ++n)
            ASSERT_EQ (afterReset[n], expected[n]) << "sample " << n;
    }

    INSTANTIATE_TEST_SUITE_P (AllAlgorithms, ShaperSweep, ::testing::ValuesIn (sweepCases()), sweepName);

    //==============================================================================
    struct LatencyCase
    {
        int algorithm;
        double rate;
    };

    // RATE CRUSH holds samples, PHASE WARP and DISPERSE FOLD spread their delay over frequency by design: their
    // tables reserve no alignment that a single lag could be checked against.
    bool hasSingleLag (int algorithm)
    {
        return algorithm != 20 && algorithm != 38 && algorithm != 40;
    }

    std::vector<LatencyCase> latencyCases()
    {
        std::vector<LatencyCase> cases;
        for (int a = 0; a < Shaper::numAlgorithms; ++a)
            if (hasSingleLag (a))
                for (double rate : {44100.0, 48000.0, 96000.0, 192000.0})
                    cases.push_back ({a, rate});
        return cases;
    }

    std::string latencyName (const ::testing::TestParamInfo<LatencyCase>& info)
    {
        return algorithmName (info.param.algorithm) + "_" + std::to_string ((int) info.param.rate);
    }

    class ShaperLatency : public ::testing::TestWithParam<LatencyCase>
    {
    };

    // Under the current marks DISTORT aligns each algorithm to the latency the drive tables give for it: a
    // circuit model arrives after its own fixed latency plus the whole-sample delay of its resampled curve (within
    // a fraction of a sample: the rest is matched on the dry path, and the tape filters spread their delay a little
    // over frequency); every other algorithm arrives no later than its table latency, which the module tops up
    // with a fractional delay. All of it fits inside the latency DISTORT reserves.
    TEST_P (ShaperLatency, MeasuredLagMatchesTheTables)
    {
        const int a = GetParam().algorithm;
        const double rate = GetParam().rate;
        auto s = makeShaper (a, rate, currentMarks);

        const auto input = gaussianNoise (0.02, 1 << 15, 11u);
        const auto output = render (*s, input);
        const double lag = measuredDelay (input, output, 48, 2000);

        const int reserved =
            maxDistLatency (rate, s->circuitStage.getLatencySamples (3), s->circuitStage.getLatencySamples (4),
                            s->circuitStage.getLatencySamples (27));

        if (Shaper::isCircuitAlgorithm (a))
        {
            const bool halfband = rate < 150000.0;
            const int resampler = halfband ? (a == 6 ? 4 : 3) : (a == 27 ? 0 : 2);
            const int expected = s->circuitStage.getLatencySamples (a) + resampler;
            EXPECT_NEAR (lag, expected, 0.8);
            EXPECT_LE (expected, reserved);
        }
        else
        {
            const int table = latencyAtRate (getDistLatencyRow (a), rate);
            EXPECT_GE (lag, -0.05);
            EXPECT_LE (lag, table + 0.05);
            EXPECT_LE (table, reserved);
        }
    }

    INSTANTIATE_TEST_SUITE_P (AllAlgorithms, ShaperLatency, ::testing::ValuesIn (latencyCases()), latencyName);

    //==============================================================================
    TEST (Shaper, AlgorithmIsClampedIntoTheTable)
    {
        const auto input = sine (2000, 440.0, 48000.0, 0.8);

        for (const auto [requested, used] : {std::pair{-5, 0}, std::pair{-1, 0}, std::pair{44, 43}, std::pair{99, 43}})
        {
            auto clamped = makeShaper (requested, 48000.0, noMarks);
            auto reference = makeShaper (used, 48000.0, noMarks);
            EXPECT_EQ (clamped->getAlgorithm(), used);
            EXPECT_EQ (render (*clamped, input, 6.0f), render (*reference, input, 6.0f)) << requested;
        }
    }

    TEST (Shaper, DriveReachesTheStagesWithinItsLimits)
    {
        struct Case
        {
            float dB;
            float auxDb;
            float linear;
        };

        for (const auto c : {Case{-200.0f, -60.0f, 0.001f}, Case{-70.0f, -60.0f, 0.001f}, Case{12.0f, 12.0f, 3.98107f},
                             Case{120.0f, 96.0f, 1.0e6f}})
        {
            Shaper s;
            s.prepare (48000.0);
            s.setDriveDb (c.dB);
            EXPECT_FLOAT_EQ (s.auxStage.getDriveDb(), c.auxDb) << c.dB;
            EXPECT_NEAR (s.getDriveLinear(), c.linear, c.linear * 1e-4) << c.dB;
            EXPECT_FLOAT_EQ (s.circuitStage.driveDb, c.dB) << c.dB;
        }
    }

    // The tilt around 900 Hz: a tone of +1 takes the lows down 6 dB and the highs up 6 dB, -1 the reverse (within
    // what a one-pole split leaves of the other side).
    TEST (Shaper, ToneTiltsAroundNineHundredHertz)
    {
        const double rate = 96000.0;
        struct Case
        {
            float tone;
            double frequency;
            double expectedDb;
        };

        auto gainAt = [rate] (float tone, double frequency)
        {
            // SOFT CLIP at a small level is a straight line with a wide-open tone lowpass.
            auto s = makeShaper (41, rate, noMarks, Controls{1.0f, 0.0f, 0.0f, tone});
            const int length = (int) rate;
            const auto input = sine (length, frequency, rate, 0.001);
            const auto out = render (*s, input);
            const size_t start = (size_t) length / 2;
            return std::abs (toneAt (out, start, (size_t) length / 2, frequency, rate)) /
                   std::abs (toneAt (input, start, (size_t) length / 2, frequency, rate));
        };

        for (const auto c :
             {Case{1.0f, 60.0, -6.0}, Case{1.0f, 20000.0, 6.0}, Case{-1.0f, 60.0, 6.0}, Case{-1.0f, 20000.0, -6.0},
              Case{0.0f, 60.0, 0.0}, Case{0.0f, 900.0, 0.0}, Case{0.0f, 20000.0, 0.0}})
        {
            const double relative = toDb (gainAt (c.tone, c.frequency) / gainAt (0.0f, c.frequency));
            EXPECT_NEAR (relative, c.expectedDb, 1.0) << c.tone << " at " << c.frequency << " Hz";
        }

        EXPECT_NEAR (toDb (gainAt (0.0f, 900.0)), 0.0, 0.2);
    }

    // Bias 1 offsets the input by 0.5 ahead of the nonlinearity; the DC blocker then removes the constant with a
    // 10 Hz corner (a time constant of about 16 ms).
    TEST (Shaper, BiasOffsetIsRemovedByTheDcBlocker)
    {
        const double rate = 48000.0;
        auto s = makeShaper (12, rate, noMarks, Controls{0.0f, 0.0f, 1.0f, 0.0f});
        EXPECT_FLOAT_EQ (s->getBiasOffset(), 0.5f);

        const auto out = render (*s, std::vector<float> ((size_t) rate, 0.0f));
        const float expectedStart = 0.75f * std::tanh (3.0f * 0.5f);
        const size_t settled = 4; // past the rise of the tone lowpass
        EXPECT_NEAR (out[settled], expectedStart, 0.05 * expectedStart);

        const size_t tau = (size_t) std::lround (rate / (2.0 * pi * 10.0));
        EXPECT_NEAR (out[settled + tau] / out[settled], std::exp (-1.0), 0.01);
        EXPECT_LT (std::abs (out.back()), 1e-6);
    }

    // TEAR rings on through its feedback delay. Switching to another algorithm of the auxiliary family, or out of
    // it, clears the delay line; coming back finds it silent.
    TEST (Shaper, ChangingOutOfOrInsideTheAuxiliaryFamilyClearsItsStage)
    {
        const double rate = 48000.0;
        const auto burst = sine (4800, 300.0, rate, 0.5);
        const std::vector<float> silence (4800, 0.0f);
        const Controls controls{0.2f, 40.0f, 0.0f, 0.0f};

        struct Case
        {
            int via;
            bool rings;
        };

        for (const auto c : {Case{37, true}, Case{0, false}, Case{39, false}, Case{14, false}, Case{43, false}})
        {
            auto s = makeShaper (37, rate, noMarks, controls);
            render (*s, burst, controls.driveDb, Path::shapeOnly);
            configure (*s, c.via, controls);
            configure (*s, 37, controls);
            const auto tail = render (*s, silence, controls.driveDb, Path::shapeOnly);

            if (c.rings)
                EXPECT_GT (rms (tail, 0, tail.size()), 1e-3) << "via " << c.via;
            else
                EXPECT_LT (peak (tail), 1e-6) << "via " << c.via;
        }
    }

    //==============================================================================
    // The compatibility flags switch individual algorithms between versions. Each row renders the same input with
    // and without one flag and compares the level of the result.
    struct MarkCase
    {
        const char* what;
        int algorithm;
        Marks marks;
        float character;
        double amplitude;
        double frequency;
        double minDb;
        double maxDb;
    };

    TEST (ShaperMarks, SecondVersionsChangeTheLevel)
    {
        const double rate = 48000.0;

        for (const auto& c : {
                 // 0.13 times the gain inside the tanh: 17.7 dB down while the curve is still straight.
                 MarkCase{"SILICON SQUARE v12", 12, {0, 1, 0, 0, 0}, 0.0f, 0.01, 500.0, -18.2, -17.2},
                 // The stage gain drops from 3 to 0.075 ahead of the saturation.
                 MarkCase{"HIGH GAIN STACK v12", 10, {0, 1, 0, 0, 0}, 0.0f, 0.01, 500.0, -40.0, -25.0},
                 // The gate closes below 0.3c + 0.01 of the driven level.
                 MarkCase{"GERMANIUM v12", 11, {0, 1, 0, 0, 0}, 1.0f, 0.1, 500.0, -20.0, -6.0},
                 // The gap follows the level instead of a fixed width: a signal below the fixed gap, which the
                 // first version silences completely, passes.
                 MarkCase{"CROSSOVER GAP v12", 23, {0, 1, 0, 0, 0}, 1.0f, 0.2, 500.0, 100.0, 1000.0},
                 // The level table of the fold pulls a loud input toward the level of a 0.7 input and never
                 // boosts a quiet one.
                 MarkCase{"LOCKHART FOLD channel v12 loud", 32, {1, 0, 0, 0, 0}, 0.5f, 4.0, 500.0, -20.0, -8.0},
                 MarkCase{"LOCKHART FOLD channel v12 quiet", 32, {1, 0, 0, 0, 0}, 0.5f, 0.1, 500.0, -0.1, 0.1},
             })
        {
            auto plain = makeShaper (c.algorithm, rate, noMarks, Controls{c.character});
            auto marked = makeShaper (c.algorithm, rate, c.marks, Controls{c.character});
            const auto input = sine ((int) rate, c.frequency, rate, c.amplitude);
            const auto a = render (*plain, input);
            const auto b = render (*marked, input);
            const size_t start = (size_t) rate / 2;
            const double relative = toDb (rms (b, start, b.size()) / std::max (rms (a, start, a.size()), 1e-30));
            EXPECT_GE (relative, c.minDb) << c.what;
            EXPECT_LE (relative, c.maxDb) << c.what;
        }
    }

    // OCTAVE UP with the channel mark subtracts the rectified level's own mean before the saturation, so its
    // curve no longer pushes the whole signal to one side.
    TEST (ShaperMarks, OctaveUpSecondVersionLosesItsOffset)
    {
        const double rate = 48000.0;
        const auto input = sine ((int) rate, 200.0, rate, 0.5);

        auto meanOf = [&] (const Marks& marks)
        {
            auto s = makeShaper (13, rate, marks, Controls{1.0f});
            const auto y = render (*s, input, 0.0f, Path::shapeOnly);
            double sum = 0.0;
            for (size_t n = y.size() / 2; n < y.size(); ++n)
                sum += y[n];
            return sum / (double) (y.size() / 2);
        };

        EXPECT_GT (meanOf (noMarks), 0.5);
        EXPECT_LT (std::abs (meanOf ({1, 0, 0, 0, 0})), 0.1);
    }

    // BLOWN SPEAKER with the channel mark limits the rattle of a large excursion to a soft ceiling.
    TEST (ShaperMarks, BlownSpeakerSecondVersionLimitsTheRattle)
    {
        const std::vector<float> loud (20000, 3.0f);

        auto spreadOf = [&] (const Marks& marks)
        {
            auto s = makeShaper (22, 48000.0, marks, Controls{1.0f});
            return standardDeviation (render (*s, loud, 0.0f, Path::shapeOnly));
        };

        // Uniform noise of half-width 0.6c d: d = 2.65 unlimited, just below 1 limited.
        EXPECT_NEAR (spreadOf (noMarks), 0.6 * 2.65 / std::sqrt (3.0), 0.1);
        EXPECT_NEAR (spreadOf ({1, 0, 0, 0, 0}), 0.6 / std::sqrt (3.0), 0.05);
    }

    // BIT CRUSH with the slot mark quantises the undriven input to far fewer steps.
    TEST (ShaperMarks, BitCrushSecondVersionUsesFewerSteps)
    {
        std::vector<float> ramp (20000);
        for (size_t n = 0; n < ramp.size(); ++n)
            ramp[n] = -1.0f + 2.0f * (float) n / (float) ramp.size();

        auto stepsOf = [&] (const Marks& marks)
        {
            auto s = makeShaper (19, 48000.0, marks, Controls{0.5f});
            const auto y = render (*s, ramp, 0.0f, Path::shapeOnly);
            return std::set<float> (y.begin(), y.end()).size();
        };

        // 2^8.5 levels of tanh(x) against 2^(9.5 * 0.5^1.5 + 1.5) levels of x.
        EXPECT_GT (stepsOf (noMarks), 500u);
        EXPECT_LT (stepsOf ({0, 1, 0, 0, 0}), 70u);
        EXPECT_GT (stepsOf ({0, 1, 0, 0, 0}), 50u);
    }

    // The fold algorithms take a 9 kHz tone lowpass under the slot mark instead of 16 kHz.
    TEST (ShaperMarks, FoldToneLowpassMovesDownUnderTheSlotMark)
    {
        const double rate = 48000.0;

        auto highToLowDb = [&] (const Marks& marks)
        {
            auto levelAt = [&] (double frequency)
            {
                auto s = makeShaper (14, rate, marks, Controls{0.0f});
                const auto y = render (*s, sine ((int) rate, frequency, rate, 0.001), 0.0f, Path::withFold);
                return std::abs (toneAt (y, (size_t) rate / 2, (size_t) rate / 2, frequency, rate));
            };
            return toDb (levelAt (12000.0) / levelAt (500.0));
        };

        auto onePoleDb = [&] (double corner, double frequency)
        {
            const double p = std::exp (-2.0 * pi * corner / rate);
            return toDb ((1.0 - p) / std::abs (1.0 - p * std::polar (1.0, -2.0 * pi * frequency / rate)));
        };

        const double expected = (onePoleDb (9000.0, 12000.0) - onePoleDb (9000.0, 500.0)) -
                                (onePoleDb (16000.0, 12000.0) - onePoleDb (16000.0, 500.0));
        EXPECT_NEAR (highToLowDb ({0, 1, 0, 0, 0}) - highToLowDb (noMarks), expected, 0.3);
        EXPECT_LT (expected, -2.0);
    }

    // "V13" runs the curves of the composite set with second-order anti-aliasing: a bright sine folds back far less
    // energy between its harmonics.
    TEST (ShaperMarks, CompositePathFoldsBackLessUnderV13)
    {
        const double rate = 44100.0;
        const size_t length = 1 << 14;
        const int cycles = 1501; // about 4 kHz

        struct Case
        {
            int algorithm;
            float character;
            float driveDb;
        };

        for (const auto c : {Case{9, 1.0f, 0.0f}, Case{12, 0.5f, 0.0f}, Case{13, 0.5f, 12.0f}, Case{14, 0.5f, 12.0f},
                             Case{15, 1.0f, 0.0f}, Case{18, 1.0f, 12.0f}})
        {
            const auto input = sine ((int) (2 * length), rate * cycles / (double) length, rate, 0.7);
            const Controls controls{c.character, c.driveDb};
            auto plain = makeShaper (c.algorithm, rate, noMarks, controls);
            auto composite = makeShaper (c.algorithm, rate, {0, 0, 1, 0, 0}, controls);
            const double plainDb = aliasToHarmonicDb (render (*plain, input, c.driveDb), length, cycles);
            const double compositeDb = aliasToHarmonicDb (render (*composite, input, c.driveDb), length, cycles);
            EXPECT_LT (compositeDb, plainDb - 6.0) << algorithmName (c.algorithm);
        }
    }

    // "V143" and "V143b" select variants inside the circuit models, so they must reach the circuit stage.
    TEST (ShaperMarks, CircuitVariantsFollowTheirMarks)
    {
        const double rate = 48000.0;
        const auto input = gaussianNoise (0.2, 24000, 5u);
        const Marks base{1, 1, 1, 0, 0};

        struct Case
        {
            int algorithm;
            Marks marks;
        };

        for (const auto c : {Case{3, {1, 1, 1, 1, 0}}, Case{27, {1, 1, 1, 1, 0}}, Case{3, {1, 1, 1, 0, 1}},
                             Case{6, {1, 1, 1, 0, 1}}, Case{27, {1, 1, 1, 0, 1}}})
        {
            auto older = makeShaper (c.algorithm, rate, base, Controls{0.5f, 12.0f});
            auto newer = makeShaper (c.algorithm, rate, c.marks, Controls{0.5f, 12.0f});
            const auto a = render (*older, input, 12.0f);
            const auto b = render (*newer, input, 12.0f);

            std::vector<float> difference (a.size());
            for (size_t n = 0; n < a.size(); ++n)
                difference[n] = a[n] - b[n];

            EXPECT_GT (toDb (rms (difference, 2000, a.size()) / rms (a, 2000, a.size())), -40.0)
                << algorithmName (c.algorithm) << " V143 " << (int) c.marks.slotV143 << " V143b "
                << (int) c.marks.slotV143b;
        }
    }

    //==============================================================================
    TEST (RateFactor, IsOneOnEveryThreadAndKeptPerThread)
    {
        EXPECT_EQ (getRateFactor(), 1.0);

        {
            const ScopedRateFactor scope (0.25);
            EXPECT_EQ (getRateFactor(), 0.25);

            double seenElsewhere = 0.0;
            std::thread other ([&seenElsewhere] { seenElsewhere = getRateFactor(); });
            other.join();
            EXPECT_EQ (seenElsewhere, 1.0);

            {
                const ScopedRateFactor inner (getRateFactor() * 2.0);
                EXPECT_EQ (getRateFactor(), 0.5);
            }

            EXPECT_EQ (getRateFactor(), 0.25);
        }

        EXPECT_EQ (getRateFactor(), 1.0);

        setRateFactor (2.0);
        EXPECT_EQ (getRateFactor(), 2.0);
        setRateFactor (1.0);
    }

    // Each engine instance prepares under 2 / its oversampling factor. RATE CRUSH then holds each sample for the
    // same time in seconds in every instance: 64 steps of the 2x engine at its full character.
    TEST (RateFactor, RateCrushHoldsForTheSameTimeAtEveryFactor)
    {
        const double hostRate = 48000.0;

        for (const int factor : {1, 2, 4, 8})
        {
            const double rate = hostRate * factor;
            std::unique_ptr<Shaper> s;
            {
                const ScopedRateFactor scope (2.0 / factor);
                s = makeShaper (20, rate, noMarks, Controls{1.0f});
            }
            EXPECT_EQ (s->getRateIncrement(), 2.0 / factor);

            std::vector<float> ramp ((size_t) (0.02 * rate));
            for (size_t n = 0; n < ramp.size(); ++n)
                ramp[n] = 0.001f * (float) (n + 1);

            const auto held = render (*s, ramp, 0.0f, Path::shapeOnly);
            std::vector<size_t> changes;
            for (size_t n = 1; n < held.size(); ++n)
                if (held[n] != held[n - 1])
                    changes.push_back (n);

            ASSERT_GE (changes.size(), 3u) << factor;
            const double holdSeconds = (double) (changes[2] - changes[1]) / rate;
            EXPECT_NEAR (holdSeconds, 64.0 / 96000.0, 1e-9) << "factor " << factor;
        }
    }

    // A prepare under a rate factor keeps the durations in seconds of what was tuned for the 2x engine: the level
    // follower's gain glide and the fastest phase movement of PHASE WARP.
    TEST (RateFactor, PrepareKeepsDurationsInSeconds)
    {
        struct Case
        {
            double rate;
            double factor;
        };

        const double referenceRemainder = std::pow (1.0 - 0.0015, 0.01 * 96000.0);

        for (const auto c : {Case{96000.0, 1.0}, Case{48000.0, 2.0}, Case{192000.0, 0.5}, Case{384000.0, 0.25}})
        {
            SCOPED_TRACE (c.factor);
            const ScopedRateFactor scope (c.factor);

            LevelMatchFollower follower;
            follower.gain = 0.3f;
            follower.prepare (c.rate);
            const double remainder = std::pow (1.0 - (double) follower.gainStep, 0.01 * c.rate);
            EXPECT_NEAR (remainder, referenceRemainder, 1e-4);
            EXPECT_NEAR (std::pow ((double) follower.averagingPole, 0.3 * c.rate), std::exp (-1.0), 1e-3);
            EXPECT_FLOAT_EQ (follower.gain, 1.0f);
            EXPECT_FLOAT_EQ (follower.minimumGain, (float) std::pow (10.0, -1.2));
            EXPECT_FLOAT_EQ (follower.limitGain, (float) std::pow (10.0, 0.6));

            // Radians per second; the 1x engine keeps the step of the 2x engine instead of doubling it.
            auto s = makeShaper (38, c.rate, noMarks, Controls{0.5f, 48.0f});
            const double radiansPerSecond = (double) s->auxStage.getMaxPhaseStep() * c.rate;
            EXPECT_NEAR (radiansPerSecond, 3.0 * std::min (c.factor, 1.0) * c.rate, 1e-3 * radiansPerSecond);

            if (c.factor <= 1.0)
                EXPECT_NEAR (radiansPerSecond, 3.0 * 96000.0, 1.0);
        }

        LevelMatchFollower atTwoX;
        atTwoX.prepare (96000.0);
        EXPECT_EQ (atTwoX.gainStep, 0.0015f);
    }

} // namespace
} // namespace kolvaray
