/*
 * Compares anti-aliased waveshaping with the bare curve it is built from. makeSubject turns a
 * table row into two callables, one that runs the stateful stage and one that evaluates the curve
 * at a point. One parameterised test drives both with a high sine and requires the stage to leave
 * less energy outside the harmonics. The other drives the stage with a slow sine and looks for the
 * delay at which its output lies on the curve. Rows whose curve depends on past input go to the
 * first test alone.
 */
#include "ShaperCurveRunner.h"
#include "ShaperSignalTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <memory>

namespace kolvaray::shapertest
{
namespace
{

    constexpr double rate = 48000.0;
    constexpr int fftOrder = 13;
    constexpr int fftSize = 1 << fftOrder;
    // An odd bin number shares no factor with the power-of-two FFT size, so the tone is exactly
    // periodic in the window. Harmonics 1 to 4 lie at bins 1001 to 4004, below the Nyquist bin
    // 4096; the fifth, at 5005, folds to 8192 - 5005 = 3187, well away from the third at 3003.
    constexpr int toneBin = 1001; // about 5.9 kHz; its folded harmonics miss the true ones

    /** An anti-aliased path and the plain curve it evaluates, both built for one setting. */
    struct AliasSubject
    {
        // Advances the stage by one sample, so it must be called once per sample and in order. For
        // a memoryless row, plain may be called at points in any order.
        std::function<float (float)> antiAliased;
        std::function<double (double)> plain;
        // Type-erased, because each path builds a different stage type. The lambdas that use a
        // stage also hold a shared pointer to it, so copies of a subject share one running state.
        std::shared_ptr<void> owner;
    };

    struct AliasCase
    {
        const char* name;
        int algorithm;
        CurvePath path;
        float character;
        double amplitude;
        double minimumGainDb;
        // False keeps the row out of the fidelity suite, which evaluates the curve at shifted
        // times and needs it to depend on the input alone.
        bool memoryless = true;
    };

    AliasSubject makeSubject (const AliasCase& c)
    {
        AliasSubject s;

        switch (c.path)
        {
            case CurvePath::adaa:
            {
                auto stage = std::make_shared<ShaperAdaaState>();
                stage->prepare (rate, 1.0);
                stage->configure (c.algorithm, c.character);
                s.antiAliased = [stage] (float x) { return stage->process (x); };
                s.plain = [stage] (double x) { return stage->plainCurve (x); };
                s.owner = stage;
                break;
            }
            case CurvePath::clean:
            {
                auto stage = std::make_shared<CleanStage>();
                stage->configure (c.algorithm, c.character);
                s.antiAliased = [stage] (float x) { return stage->process (x); };
                s.plain = [stage] (double x) { return stage->value (x); };
                s.owner = stage;
                break;
            }
            case CurvePath::composite:
            {
                auto stage = std::make_shared<CompositeStage>();
                stage->prepare (rate);
                stage->setDrive (4.0);
                stage->update (c.algorithm, c.character);
                s.antiAliased = [stage] (float x) { return stage->process (x); };
                s.plain = [stage] (double x) { return stage->compositeValue (x); };
                s.owner = stage;
                break;
            }
            case CurvePath::circuit:
            {
                // The nonlinearity of a circuit model in the stage's 2x wrapper: the tube curve of the algorithm,
                // or for TRANSFORMER IRON its core curve with the droop compensation it asks for.
                auto curve = std::make_shared<OversampledCurve>();
                const bool iron = c.algorithm == 6;
                curve->prepare (rate, iron);
                const auto k = CircuitConstants::forAlgorithm (c.algorithm, c.character);
                // Both lambdas capture by value, since they outlive this call. They must be
                // changed together: integral has to stay the antiderivative of value for the same
                // arguments.
                auto value = [k, iron] (double u) { return iron ? ShaperCurves::mixClip (u, 0.85, 0.6) : k.curve (u); };
                auto integral = [k, iron] (double u)
                { return iron ? ShaperCurves::mixClipIntegral (u, 0.85, 0.6) : k.curveIntegral (u); };
                s.antiAliased = [curve, value, integral] (float x)
                { return (float) curve->process (x, value, integral); };
                s.plain = value;
                s.owner = curve;
                break;
            }
            // An unlisted path leaves both functions empty, and the first call to either throws
            // std::bad_function_call.
            default:
                break;
        }

        return s;
    }

    class ShaperAntiAlias : public ::testing::TestWithParam<AliasCase>
    {
    };

    TEST_P (ShaperAntiAlias, FoldsBackClearlyLessThanThePlainCurve)
    {
        const auto c = GetParam();
        const auto input = sine (fftSize + 2048, toneBin * rate / fftSize, rate, c.amplitude);
        auto subject = makeSubject (c);
        std::vector<float> antiAliased (input.size());
        std::vector<float> plain (input.size());

        for (size_t n = 0; n < input.size(); ++n)
        {
            // The stage runs first, so a curve that follows the level is read in the state this
            // same sample has just left.
            antiAliased[n] = subject.antiAliased (input[n]);
            plain[n] = (float) subject.plain (input[n]);
        }

        const double withAntiAliasing = splitHarmonics (antiAliased, fftOrder, toneBin).otherToHarmonicDb();
        const double without = splitHarmonics (plain, fftOrder, toneBin).otherToHarmonicDb();
        // The margin is relative to the plain curve for the same input: if that measures -20 dB
        // and the row asks for 5 dB, the stage must reach -25 dB or lower.
        EXPECT_LE (withAntiAliasing, without - c.minimumGainDb)
            << "aliased to harmonic energy " << withAntiAliasing << " dB against " << without << " dB";
    }

    class ShaperAntiAliasFidelity : public ::testing::TestWithParam<AliasCase>
    {
    };

    // The anti-aliased output of a slow sine is the plain curve a fixed fraction of a sample later; a wrong
    // antiderivative shows up here as a large error.
    TEST_P (ShaperAntiAliasFidelity, FollowsThePlainCurveAtLowFrequency)
    {
        const auto c = GetParam();

        auto subject = makeSubject (c);
        const double frequency = 10.0;
        const int length = 4900; // one period after the first hundred samples
        // Takes a fractional sample index, so a delayed input is computed directly instead of
        // interpolated.
        auto at = [&] (double n) { return c.amplitude * std::sin (2.0 * pi * frequency * n / rate); };
        std::vector<double> y ((size_t) length);

        for (int n = 0; n < length; ++n)
            y[(size_t) n] = subject.antiAliased ((float) at (n));

        // Worst absolute difference over samples 100 to 4899, which is 4800 samples or one full 10
        // Hz period at 48 kHz. Leaving out the start keeps the stage's initial state from counting
        // as error.
        auto errorAt = [&] (double delay)
        {
            double error = 0.0;

            for (int n = 100; n < length; ++n)
                error = std::max (error, std::abs (y[(size_t) n] - subject.plain (at (n - delay))));

            return error;
        };

        double bestDelay = 0.0;
        double best = errorAt (0.0);

        for (double delay = 0.05; delay <= 4.0; delay += 0.05)
        {
            const double error = errorAt (delay);

            if (error < best)
            {
                best = error;
                bestDelay = delay;
            }
        }

        // Refines the coarse result in steps a tenth as large. This lowers best but leaves
        // bestDelay alone, so the failure message reports the coarse delay.
        for (double delay = bestDelay - 0.05; delay <= bestDelay + 0.05; delay += 0.005)
            best = std::min (best, errorAt (delay));

        EXPECT_LT (best, 0.01) << "best match " << bestDelay << " samples late";
    }

    // Each name becomes part of a test name, so it must be unique and made of letters, digits or
    // underscores. An algorithm may appear under several paths, as 41 and 43 do. The circuit rows
    // are held to 30 dB, the others to 5 dB.
    const std::vector<AliasCase> aliasCases{
        AliasCase{"DiodeClipper", 28, CurvePath::adaa, 0.5f, 2.0, 5.0},
        AliasCase{"JfetBoost", 29, CurvePath::adaa, 0.5f, 2.0, 5.0},
        AliasCase{"Chebyshev", 31, CurvePath::adaa, 0.5f, 1.5, 5.0},
        AliasCase{"LockhartFold", 32, CurvePath::adaa, 0.5f, 3.0, 5.0},
        AliasCase{"CascadeFold", 33, CurvePath::adaa, 0.5f, 2.0, 5.0},
        AliasCase{"SoftClip", 41, CurvePath::clean, 0.5f, 2.0, 5.0},
        AliasCase{"SineShaper", 42, CurvePath::clean, 0.5f, 2.0, 5.0},
        AliasCase{"HardClip", 43, CurvePath::clean, 0.5f, 2.0, 5.0},
        AliasCase{"CompositeBluesBreak", 8, CurvePath::composite, 0.5f, 2.0, 5.0},
        AliasCase{"CompositeOpAmp", 9, CurvePath::composite, 0.5f, 2.0, 5.0},
        AliasCase{"CompositeGermanium", 11, CurvePath::composite, 0.5f, 2.0, 5.0, false},
        AliasCase{"CompositeSilicon", 12, CurvePath::composite, 0.5f, 2.0, 5.0},
        AliasCase{"CompositeSineFold", 14, CurvePath::composite, 0.5f, 1.5, 5.0},
        AliasCase{"CompositeLinearFold", 15, CurvePath::composite, 0.5f, 1.5, 5.0},
        AliasCase{"CompositeWestCoast", 16, CurvePath::composite, 0.5f, 1.5, 5.0},
        AliasCase{"CompositeFullWave", 18, CurvePath::composite, 0.5f, 2.0, 5.0},
        AliasCase{"CompositeDestructor", 24, CurvePath::composite, 0.5f, 1.5, 5.0},
        AliasCase{"CompositeSoftClip", 41, CurvePath::composite, 0.5f, 2.0, 5.0},
        AliasCase{"CompositeHardClip", 43, CurvePath::composite, 0.5f, 2.0, 5.0},
        AliasCase{"TubeTriode", 0, CurvePath::circuit, 0.5f, 2.0, 30.0},
        AliasCase{"TubeJfet", 29, CurvePath::circuit, 0.5f, 2.0, 30.0},
        AliasCase{"IronWrapper", 6, CurvePath::circuit, 0.5f, 2.0, 30.0}};

    std::vector<AliasCase> memorylessCases()
    {
        std::vector<AliasCase> cases;
        std::copy_if (aliasCases.begin(), aliasCases.end(), std::back_inserter (cases),
                      [] (const AliasCase& c) { return c.memoryless; });
        return cases;
    }

    INSTANTIATE_TEST_SUITE_P (Curves, ShaperAntiAlias, ::testing::ValuesIn (aliasCases),
                              [] (const auto& info) { return std::string (info.param.name); });

    // GERMANIUM's gate follows the level, so its curve is not one fixed function of the input.
    INSTANTIATE_TEST_SUITE_P (Curves, ShaperAntiAliasFidelity, ::testing::ValuesIn (memorylessCases()),
                              [] (const auto& info) { return std::string (info.param.name); });

} // namespace
} // namespace kolvaray::shapertest
