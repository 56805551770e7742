/*
 * Exercises ShaperAuxStage for the folds (14 to 16) and four further algorithms (37 to 40) through
 * its calls and state getters. A parameterised sweep checks what the seven have in common: bounded
 * output, silence for silence, and a complete reset. The later groups look at one algorithm or the
 * folds at a time, mixing getter checks on targets with measurements on rendered audio. makeStage
 * builds and configures a stage, and render feeds it sample by sample, so state carries on through
 * a whole input.
 */
#include "dsp/drive/ShaperAux.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <random>
#include <vector>

namespace kolvaray
{
namespace
{
    using namespace testsig;

    std::unique_ptr<ShaperAuxStage> makeStage (int algorithm, float character, float driveDb, double rate = 48000.0,
                                               float bias = 0.0f, double rateFactor = 1.0)
    {
        auto stage = std::make_unique<ShaperAuxStage>();
        stage->prepare (rate, rateFactor);
        stage->setAlgorithm (algorithm, character, bias);
        stage->setDriveDb (driveDb);
        return stage;
    }

    bool isFoldAlgorithm (int algorithm)
    {
        return algorithm >= 14 && algorithm <= 16;
    }

    // The folds have their own entry point, so a test that loops over algorithms must go through
    // here instead of calling process directly.
    float runSample (ShaperAuxStage& stage, int algorithm, float u)
    {
        return isFoldAlgorithm (algorithm) ? stage.fold (u) : stage.process (u);
    }

    std::vector<float> render (ShaperAuxStage& stage, int algorithm, const std::vector<float>& input)
    {
        std::vector<float> out (input.size());
        for (size_t n = 0; n < input.size(); ++n)
            out[n] = runSample (stage, algorithm, input[n]);
        return out;
    }

    // Magnitude of the tone at hz over x[start, end), normalised to a sine's peak.
    double toneLevel (const std::vector<float>& x, double hz, double rate, size_t start, size_t end)
    {
        std::complex<double> sum = 0.0;
        for (size_t n = start; n < end; ++n)
            sum += (double) x[n] * std::polar (1.0, -2.0 * pi * hz * (double) n / rate);
        // A sine of peak A correlates to A * N / 2 over N samples, so this scaling gives back A.
        // It is exact when the window holds whole cycles: 19200 samples of 500 Hz at 48 kHz are
        // 200 of them.
        return 2.0 * std::abs (sum) / (double) (end - start);
    }

    const int stageAlgorithms[] = {14, 15, 16, 37, 38, 39, 40};

    // Each algorithm's output bound for inputs of at most the drive gain.
    double outputBound (int algorithm)
    {
        // The bounds do not depend on drive: the sweep goes up to 96 dB and still expects them.
        // The folds and algorithm 40 take the default.
        switch (algorithm)
        {
            case 37:
                return 2.05;
            case 38:
                return 6.0;
            case 39:
                return 25.0;
            default:
                return 1.06;
        }
    }

    struct SweepCase
    {
        int algorithm;
        double rate;
    };

    class ShaperAuxSweep : public ::testing::TestWithParam<SweepCase>
    {
    };

    TEST_P (ShaperAuxSweep, NoiseAndSinesStayFiniteAndBounded)
    {
        const auto param = GetParam();
        for (const float character : {0.0f, 0.37f, 1.0f})
            for (const float driveDb : {-40.0f, 0.0f, 24.0f, 48.0f, 96.0f})
            {
                SCOPED_TRACE (testing::Message() << "character " << character << " drive " << driveDb);
                auto stage = makeStage (param.algorithm, character, driveDb, param.rate);
                const double gain = std::pow (10.0, driveDb / 20.0);

                std::mt19937 rng (1234);
                std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
                std::vector<float> input;
                // The drive gain is already in the samples, and the stage is told the same drive
                // through makeStage. At -40 dB the noise stays within 0.01, at 96 dB it reaches
                // about 63096.
                for (int n = 0; n < 4000; ++n)
                    input.push_back ((float) (gain * noise (rng)));
                for (const float s : sine (4000, 110.0, param.rate, gain))
                    input.push_back (s);
                for (const float s : sine (2000, 0.45 * param.rate, param.rate, gain))
                    input.push_back (s);

                const auto out = render (*stage, param.algorithm, input);
                double peak = 0.0;
                for (const float y : out)
                {
                    // Must come before the maximum: std::max keeps its first argument when the
                    // second is NaN, so a NaN would leave peak unchanged and slip past the bound
                    // check.
                    ASSERT_TRUE (std::isfinite (y));
                    peak = std::max (peak, (double) std::abs (y));
                }
                EXPECT_LE (peak, outputBound (param.algorithm));
            }
    }

    TEST_P (ShaperAuxSweep, SilenceStaysSilent)
    {
        const auto param = GetParam();
        for (const float character : {0.0f, 0.5f, 1.0f})
        {
            auto stage = makeStage (param.algorithm, character, 30.0f, param.rate);
            // Exact equality rules out a decaying residue or an offset, though -0.0 would still
            // compare equal. makeStage leaves the bias at 0 here.
            for (int n = 0; n < 5000; ++n)
                ASSERT_EQ (runSample (*stage, param.algorithm, 0.0f), 0.0f) << "sample " << n;
        }
    }

    TEST_P (ShaperAuxSweep, ResetReturnsToTheFreshState)
    {
        const auto param = GetParam();
        auto used = makeStage (param.algorithm, 0.6f, 30.0f, param.rate, 0.2f);
        auto fresh = makeStage (param.algorithm, 0.6f, 30.0f, param.rate, 0.2f);

        std::mt19937 rng (99);
        std::uniform_real_distribution<float> noise (-3.0f, 3.0f);
        for (int n = 0; n < 3000; ++n)
            runSample (*used, param.algorithm, noise (rng));
        // Both are reset so that both take their first configuration after it.
        used->reset();
        used->configure();
        fresh->reset();
        fresh->configure();

        for (int n = 0; n < 3000; ++n)
        {
            const float x = noise (rng);
            ASSERT_EQ (runSample (*used, param.algorithm, x), runSample (*fresh, param.algorithm, x)) << "sample " << n;
        }
    }

    INSTANTIATE_TEST_SUITE_P (AlgorithmsAndRates, ShaperAuxSweep,
                              ::testing::ValuesIn (
                                  []
                                  {
                                      std::vector<SweepCase> cases;
                                      for (const int a : stageAlgorithms)
                                          for (const double rate : {44100.0, 96000.0, 384000.0})
                                              cases.push_back ({a, rate});
                                      return cases;
                                  }()));

    TEST (ShaperAuxStage, PrepareSizesTheFeedbackBufferAndPhaseStep)
    {
        struct Case
        {
            double rate, rateFactor;
            int bufferLength;
            float maxStep;
        };
        // The expected step is 3 times the rate factor and no more than 3: 0.25 gives 0.75, 2.0
        // still gives 3. The lengths are powers of two that hold the longest tear delay, rate /
        // 40: at 384 kHz that is 9600 samples in 16384. A rate of 0 must still yield a buffer, of
        // 4096.
        for (const auto c :
             {Case{48000.0, 1.0, 2048, 3.0f}, Case{44100.0, 2.0, 2048, 3.0f}, Case{96000.0, 0.5, 4096, 1.5f},
              Case{384000.0, 0.25, 16384, 0.75f}, Case{0.0, 1.0, 4096, 3.0f}})
        {
            ShaperAuxStage stage;
            stage.prepare (c.rate, c.rateFactor);
            SCOPED_TRACE (c.rate);
            EXPECT_EQ (stage.getBufferLength(), c.bufferLength);
            EXPECT_FLOAT_EQ (stage.getMaxPhaseStep(), c.maxStep);
        }
    }

    TEST (ShaperAuxStage, DriveIsClampedToItsRange)
    {
        ShaperAuxStage stage;
        stage.prepare (48000.0, 1.0);
        stage.setDriveDb (-200.0f);
        EXPECT_EQ (stage.getDriveDb(), -60.0f);
        stage.setDriveDb (150.0f);
        EXPECT_EQ (stage.getDriveDb(), 96.0f);
    }

    TEST (ShaperAuxFold, FoldsBackAConstantlyRisingInput)
    {
        for (const int algorithm : {14, 15, 16})
        {
            auto stage = makeStage (algorithm, 1.0f, 0.0f);
            int turns = 0;
            // The first call sets the starting point, and the ramp then rises by 0.001 per sample.
            // direction starts at 0, so the first movement is not counted as a turn.
            float previous = stage->fold (-3.0f), direction = 0.0f;
            for (int n = 1; n <= 6000; ++n)
            {
                const float y = stage->fold (-3.0f + 6.0f * (float) n / 6000.0f);
                const float d = y - previous;
                // Steps of exactly zero are skipped and leave direction alone, so a rise, a flat
                // stretch and a fall count as one turn.
                if (d != 0.0f && direction != 0.0f && (d > 0.0f) != (direction > 0.0f))
                    ++turns;
                if (d != 0.0f)
                    direction = d;
                previous = y;
            }
            SCOPED_TRACE (algorithm);
            EXPECT_GE (turns, 4) << "a fold turns back on itself as the input rises";
        }
    }

    // Energy at bins other than the harmonics of the tone, relative to the whole.
    double inharmonicShare (const std::vector<float>& y, double hz, double rate)
    {
        const int n = (int) y.size();
        std::vector<std::complex<double>> spectrum (n / 2);
        double total = 0.0, inharmonic = 0.0;
        // Taking every seventh bin cuts the direct DFT to about a seventh of the work, and
        // starting at 1 leaves out DC. With 4800 samples at 48 kHz the bins are 10 Hz apart.
        for (int k = 1; k < n / 2; k += 7)
        {
            std::complex<double> sum = 0.0;
            for (int i = 0; i < n; ++i)
                sum += (double) y[(size_t) i] * std::polar (1.0, -2.0 * pi * k * i / n);
            const double e = std::norm (sum);
            total += e;
            const double f = k * rate / n;
            const double harmonic = std::round (f / hz);
            // For a 3931 Hz tone, bin 393 (3930 Hz) counts as harmonic, while bin 400 (4000 Hz) is
            // 69 Hz off and does not. The seventh harmonic, 27517 Hz, folds to 20483 Hz, 828 Hz
            // from the fifth, and so lands in the inharmonic sum.
            if (std::abs (f - harmonic * hz) > 30.0)
                inharmonic += e;
        }
        return inharmonic / total;
    }

    TEST (ShaperAuxFold, AntiAliasingLowersFoldedOverHarmonics)
    {
        const double rate = 48000.0, hz = 3931.0;
        for (const int algorithm : {14, 15, 16})
        {
            auto stage = makeStage (algorithm, 1.0f, 0.0f);
            const auto input = sine (4800, hz, rate, 1.5);
            const auto smooth = render (*stage, algorithm, input);

            // The plain curve, read from the midpoint branch by repeating each sample.
            auto point = makeStage (algorithm, 1.0f, 0.0f);
            std::vector<float> naive;
            for (const float u : input)
            {
                // Moves the stage's previous input to u; the result still spans the step from the
                // last sample and is dropped. The second call then sees no change in input.
                point->fold (u);
                naive.push_back (point->fold (u));
            }

            SCOPED_TRACE (algorithm);
            EXPECT_LT (inharmonicShare (smooth, hz, rate), 0.5 * inharmonicShare (naive, hz, rate));
        }
    }

    struct TearCase
    {
        double rate;
        float character;
        float driveDb;
        // In samples, rate / (40 * 50^character): at 96 kHz and character 0.5 the pitch is 282.84
        // Hz and the delay 339.41.
        double targetDelay;
        // Compared with a tolerance of 0.001 on both sides, so it is the feedback expected and not
        // just a ceiling. The rows fit 0.2 plus 0.018 per dB of drive, up to 0.92 at 40 dB, unless
        // the decay limit is lower: a 1200-sample loop lasts 25 ms, a twelfth of 300 ms, so it may
        // keep 10^(-3/12) = 0.5623 per pass.
        float maxFeedback;
    };

    TEST (ShaperAuxTear, PitchSetsTheLoopDelayAndDriveCapsTheFeedback)
    {
        // 40 Hz to 2 kHz over the knob; the loop decays by 60 dB in 300 ms at most.
        for (const auto c :
             {TearCase{48000.0, 0.0f, 0.0f, 1200.0, 0.2f}, TearCase{48000.0, 1.0f, 0.0f, 24.0, 0.2f},
              TearCase{48000.0, 1.0f, 40.0f, 24.0, 0.92f}, TearCase{48000.0, 1.0f, 96.0f, 24.0, 0.92f},
              TearCase{48000.0, 0.0f, 60.0f, 1200.0, 0.5624f}, TearCase{96000.0, 0.5f, 20.0f, 339.41, 0.56f},
              TearCase{44100.0, 0.0f, 0.0f, 1102.5, 0.2f}})
        {
            auto stage = makeStage (37, c.character, c.driveDb, c.rate);
            SCOPED_TRACE (testing::Message() << c.rate << " " << c.character << " " << c.driveDb);
            EXPECT_NEAR (stage->getTearTargetDelay(), c.targetDelay, 0.01);
            EXPECT_NEAR (stage->getTearTargetFeedback(), c.maxFeedback, 0.001);
            EXPECT_LE (stage->getTearTargetDelay(), stage->getBufferLength() - 6);
        }
    }

    TEST (ShaperAuxTear, ResonatesAtItsPitch)
    {
        const double rate = 48000.0;
        const float character = 0.5f;
        const double pitch = 40.0 * std::pow (50.0, 0.5);
        auto stage = makeStage (37, character, 40.0f, rate);

        std::vector<float> input (24000, 0.0f);
        // Half a sine cycle, 32 samples long, excites the loop, and after that the input is zero.
        // The levels are taken from sample 2000 on, so they measure the ringing loop and not the
        // pulse.
        for (int n = 0; n < 32; ++n)
            input[(size_t) n] = 50.0f * (float) std::sin (pi * n / 32.0);
        const auto out = render (*stage, 37, input);

        const double atPitch = toneLevel (out, pitch, rate, 2000, out.size());
        // Halfway between the first two resonances, where a feedback loop returns its signal in
        // opposite phase.
        const double between = toneLevel (out, 1.5 * pitch, rate, 2000, out.size());
        const double secondHarmonic = toneLevel (out, 2.0 * pitch, rate, 2000, out.size());
        EXPECT_GT (atPitch, 4.0 * between);
        EXPECT_GT (secondHarmonic, 4.0 * between);
    }

    TEST (ShaperAuxTear, NewPitchGlidesInsteadOfJumping)
    {
        auto stage = makeStage (37, 0.0f, 20.0f);
        for (int n = 0; n < 100; ++n)
            stage->process (0.1f);
        stage->setAlgorithm (37, 1.0f, 0.0f);
        // setAlgorithm moves the target but not the running delay, which is still 48000 / 40 until
        // the next sample is processed.
        EXPECT_EQ (stage->getTearDelay(), 1200.0);

        stage->process (0.1f);
        EXPECT_GT (stage->getTearDelay(), 1190.0);
        for (int n = 0; n < 9600; ++n)
            stage->process (0.1f);
        // The glide has to arrive exactly at 48000 / 2000 within about 200 ms; a delay that merely
        // came close would fail.
        EXPECT_EQ (stage->getTearDelay(), 24.0);
    }

    TEST (ShaperAuxTear, ChangingAlgorithmClearsTheLoop)
    {
        auto stage = makeStage (37, 0.2f, 40.0f);
        for (const float s : sine (2000, 300.0, 48000.0, 100.0))
            stage->process (s);
        // No sample runs between the two changes, so the loop has to be cleared by the change
        // itself; a check made on the next sample would see 37 before and after.
        stage->setAlgorithm (39, 0.2f, 0.0f);
        stage->setAlgorithm (37, 0.2f, 0.0f);
        // At character 0.2 the loop is about 549 samples long, so 4000 samples cover more than
        // seven passes over anything left in the buffer.
        for (int n = 0; n < 4000; ++n)
            ASSERT_EQ (stage->process (0.0f), 0.0f) << "sample " << n;
    }

    TEST (ShaperAuxPhaseWarp, BelowZeroDriveItPassesTheSplittersFirstPath)
    {
        const double rate = 48000.0;
        const float driveDb = -6.0f;
        auto stage = makeStage (38, 0.7f, driveDb, rate);
        EXPECT_EQ (stage->getPhaseWarpDepth(), 0.0f);

        PolyphaseHalfband reference;
        reference.prepare (rate, 20.0);
        // At -6 dB the gain is about 0.501, and this factor of about 1.995 undoes it: the stage is
        // expected to remove the drive before splitting.
        const float inverseDrive = (float) std::pow (10.0, 6.0 / 20.0);

        std::mt19937 rng (5);
        std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
        for (int n = 0; n < 2000; ++n)
        {
            const float u = noise (rng);
            const float expected = (float) reference.split ((double) (inverseDrive * u)).a;
            ASSERT_NEAR (stage->process (u), expected, 1.0e-6f) << "sample " << n;
        }
    }

    TEST (ShaperAuxPhaseWarp, DriveModulatesThePhaseIntoNewPartials)
    {
        const double rate = 48000.0, hz = 500.0;
        struct Case
        {
            float driveDb;
            double minHarmonicShare, maxHarmonicShare;
        };
        for (const auto c : {Case{-6.0f, 0.0, 0.001}, Case{36.0f, 0.1, 10.0}})
        {
            auto stage = makeStage (38, 0.3f, c.driveDb, rate);
            const double gain = std::pow (10.0, c.driveDb / 20.0);
            const auto out = render (*stage, 38, sine (24000, hz, rate, 0.5 * gain));
            const double fundamental = toneLevel (out, hz, rate, 4800, out.size());
            const double partials =
                toneLevel (out, 2.0 * hz, rate, 4800, out.size()) + toneLevel (out, 3.0 * hz, rate, 4800, out.size());
            SCOPED_TRACE (c.driveDb);
            EXPECT_GE (partials / fundamental, c.minHarmonicShare);
            EXPECT_LE (partials / fundamental, c.maxHarmonicShare);
        }
    }

    TEST (ShaperAuxPhaseWarp, PhaseStepIsLimitedPerSample)
    {
        // A full-scale step at the largest depth would swing the phase by 15 pi at once.
        auto stage = makeStage (38, 1.0f, 48.0f, 48000.0, 0.0f, 0.25);
        std::vector<float> input (2000, 0.0f);
        std::fill (input.begin() + 1000, input.end(), 300.0f);
        const auto out = render (*stage, 38, input);
        for (const float y : out)
            ASSERT_TRUE (std::isfinite (y));
        EXPECT_FLOAT_EQ (stage->getMaxPhaseStep(), 0.75f);
    }

    TEST (ShaperAuxVowel, CharacterMovesBetweenTheVowels)
    {
        struct Case
        {
            float character;
            double first, second;
        };
        // The last row shows that the formants move in equal frequency ratios: 0.25 gives sqrt
        // (300 * 730) = 468 Hz, where a linear path would give 515 Hz.
        for (const auto c : {Case{0.0f, 300.0, 870.0}, Case{0.5f, 730.0, 1090.0}, Case{1.0f, 270.0, 2290.0},
                             Case{0.25f, std::sqrt (300.0 * 730.0), std::sqrt (870.0 * 1090.0)}})
        {
            auto stage = makeStage (39, c.character, 0.0f);
            SCOPED_TRACE (c.character);
            EXPECT_NEAR (stage->getFormantFrequency (0), c.first, 0.01);
            EXPECT_NEAR (stage->getFormantFrequency (1), c.second, 0.01);
        }
    }

    TEST (ShaperAuxVowel, FormantsArePeaksOfTheResponse)
    {
        const double rate = 48000.0;
        struct Case
        {
            float character;
            double first, second;
        };
        for (const auto c : {Case{0.0f, 300.0, 870.0}, Case{1.0f, 270.0, 2290.0}})
        {
            auto levelAt = [&] (double hz)
            {
                // A new stage per frequency keeps the ringing of one measurement out of the next.
                // Dividing by the input peak of 0.01 turns the level into a gain.
                auto stage = makeStage (39, c.character, 0.0f, rate);
                const auto out = render (*stage, 39, sine (9600, hz, rate, 0.01));
                return toneLevel (out, hz, rate, 4800, out.size()) / 0.01;
            };
            // The geometric mean of the two formants, about 511 Hz for the first row and 786 Hz
            // for the second.
            const double valley = levelAt (std::sqrt (c.first * c.second));
            SCOPED_TRACE (c.character);
            EXPECT_GT (levelAt (c.first), 2.0 * valley);
            EXPECT_GT (levelAt (c.second), 2.0 * valley);
            EXPECT_GT (levelAt (c.first), 3.0) << "resonant gain above the direct path";
        }
    }

    TEST (ShaperAuxDisperse, CharacterChoosesTheTap)
    {
        struct Case
        {
            float character;
            int tap;
        };
        // The expected tap is 2 + 10 * character, rounded: 0.04 gives 2.4 and so 2, 0.96 gives
        // 11.6 and so 12.
        for (const auto c : {Case{0.0f, 2}, Case{0.5f, 7}, Case{1.0f, 12}, Case{0.04f, 2}, Case{0.96f, 12}})
        {
            auto stage = makeStage (40, c.character, 0.0f);
            EXPECT_EQ (stage->getDisperseTap(), c.tap) << c.character;
        }
    }

    double energyCentroid (const std::vector<float>& x)
    {
        // Energy-weighted mean sample index: equal energy at samples 10 and 30 gives 20. Silence
        // gives 0 / 0, a NaN that fails the comparisons made with it.
        double e = 0.0, m = 0.0;
        for (size_t n = 0; n < x.size(); ++n)
        {
            e += (double) x[n] * x[n];
            m += (double) n * x[n] * x[n];
        }
        return m / e;
    }

    TEST (ShaperAuxDisperse, MoreDispersionSmearsAClickLater)
    {
        std::vector<double> centroids;
        for (const float character : {0.0f, 1.0f})
        {
            auto stage = makeStage (40, character, -60.0f);
            std::vector<float> input (4000, 0.0f);
            input[0] = 0.05f;
            centroids.push_back (energyCentroid (render (*stage, 40, input)));
        }
        EXPECT_GT (centroids[1], 3.0 * centroids[0]);
        // The ratio alone would pass for a very small first centroid, so an absolute floor of 30
        // samples is needed too.
        EXPECT_GT (centroids[1], 30.0);
    }

    TEST (ShaperAuxDisperse, TurningTheKnobMidCrossfadeNeverJumps)
    {
        const double rate = 48000.0;
        const auto input = sine (9600, 1000.0, rate, 0.8);

        auto steady = makeStage (40, 0.0f, 0.0f, rate);
        const double naturalStep = largestJump (render (*steady, 40, input));

        auto stage = makeStage (40, 0.0f, 0.0f, rate);
        std::vector<float> out;
        for (size_t n = 0; n < input.size(); ++n)
        {
            if (n == 2000)
                stage->setAlgorithm (40, 1.0f, 0.0f);
            if (n == 2200)
                stage->setAlgorithm (40, 0.3f, 0.0f);
            if (n == 2300)
                stage->setAlgorithm (40, 0.8f, 0.0f);
            out.push_back (stage->process (input[n]));
        }
        // The last setting must win even when changes follow closely: 2 + 10 * 0.8 = 10. The jump
        // check alone would also pass if the later changes were dropped.
        EXPECT_EQ (stage->getDisperseTap(), 10);
        EXPECT_LT (largestJump (out), 1.5 * naturalStep);
    }

} // namespace
} // namespace kolvaray
