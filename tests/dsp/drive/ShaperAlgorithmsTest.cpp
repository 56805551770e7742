/*
 * Tests waveshaping curves, selected by algorithm number and a character value, both as static
 * functions and as running stages. Four adapters turn the different stage types into one callable
 * form, so shared parameterised tests can check symmetry, slope at zero and limits across them.
 * Further tests feed stages a constant and expect the output to settle on the static curve, or
 * check lookup tables against the equations that define them. The last group pins down behaviour
 * that depends on a running signal, such as sample holding, quantisation and gating. A composite
 * stage gets its drive before update, because update builds the curve from it.
 */
#include "ShaperCurveRunner.h"
#include "ShaperSignalTools.h"

#include "dsp/drive/ShaperTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

namespace kolvaray::shapertest
{
namespace
{

    using Curve = std::function<double (double)>;

    Curve plainCurve (int algorithm, float c)
    {
        return [algorithm, c] (double x)
        {
            // A fresh state per evaluation keeps earlier inputs from influencing the result, so
            // the curve depends on x alone.
            ShaperPlainState s;
            return (double) s.shapePlain (algorithm, (float) x, c, ShaperBehaviour{});
        };
    }

    Curve adaaCurve (int algorithm, float c)
    {
        // std::function needs a copyable callable, so the stage sits behind a shared pointer:
        // copies of the curve use one configured stage, which lives as long as the last copy. The
        // same holds for the two adapters below.
        auto stage = std::make_shared<ShaperAdaaState>();
        stage->configure (algorithm, c);
        // Reads the static curve rather than process, so neither anti-aliasing nor sample history
        // enters the comparison.
        return [stage] (double x) { return stage->plainCurve (x); };
    }

    Curve cleanCurve (int algorithm, float c)
    {
        auto stage = std::make_shared<CleanStage>();
        stage->configure (algorithm, c);
        return [stage] (double x) { return stage->value (x); };
    }

    Curve compositeCurve (int algorithm, float c, double drive = 4.0)
    {
        auto stage = std::make_shared<CompositeStage>();
        // The drive is set first because update derives the curve from it; a drive set afterwards
        // would need another update.
        stage->setDrive (drive);
        stage->update (algorithm, c);
        return [stage] (double x) { return stage->compositeValue (x); };
    }

    struct NamedCurve
    {
        // Used as the suffix of the generated test name, so it must be unique within its table and
        // made of characters allowed in a test name.
        const char* name;
        // Holds a factory instead of a finished curve, so the stage is built when the test runs
        // and not while the tests are being registered.
        std::function<Curve()> make;
    };

    //==============================================================================
    class OddCurves : public ::testing::TestWithParam<NamedCurve>
    {
    };

    TEST_P (OddCurves, AreOddSymmetric)
    {
        const auto f = GetParam().make();

        // The first point, x = 0, also requires the curve to pass through zero within 5e-6. The
        // uneven step gives about 584 points that do not keep landing on round values.
        for (double x = 0.0; x <= 8.0; x += 0.0137)
            ASSERT_NEAR (f (-x), -f (x), 1e-5) << "x = " << x;
    }

    // Only curves meant to be symmetric belong here. Germanium, for example, is left out because
    // it saturates at 1.0 on one side and -1.15 on the other.
    INSTANTIATE_TEST_SUITE_P (
        Curves, OddCurves,
        ::testing::Values (NamedCurve{"PentodePush", [] { return plainCurve (1, 0.4f); }},
                           NamedCurve{"OpAmpClip", [] { return plainCurve (9, 0.4f); }},
                           NamedCurve{"SiliconSquare", [] { return plainCurve (12, 0.4f); }},
                           NamedCurve{"SineFold", [] { return plainCurve (14, 0.4f); }},
                           NamedCurve{"LinearFold", [] { return plainCurve (15, 0.4f); }},
                           NamedCurve{"WestCoast", [] { return plainCurve (16, 0.4f); }},
                           NamedCurve{"BitCrush", [] { return plainCurve (19, 0.4f); }},
                           NamedCurve{"Destructor", [] { return plainCurve (24, 0.4f); }},
                           NamedCurve{"DiodeClipper", [] { return adaaCurve (28, 0.4f); }},
                           NamedCurve{"LockhartFold", [] { return adaaCurve (32, 0.4f); }},
                           NamedCurve{"CascadeFold", [] { return adaaCurve (33, 0.4f); }},
                           NamedCurve{"MuLawCrush", [] { return adaaCurve (35, 0.4f); }},
                           NamedCurve{"SoftClip", [] { return cleanCurve (41, 0.4f); }},
                           NamedCurve{"HardClip", [] { return cleanCurve (43, 0.4f); }},
                           NamedCurve{"CompositeMidScreamer", [] { return compositeCurve (7, 0.4f); }},
                           NamedCurve{"CompositeOpAmp", [] { return compositeCurve (9, 0.4f); }},
                           NamedCurve{"CompositeSilicon", [] { return compositeCurve (12, 0.4f); }},
                           NamedCurve{"CompositeWestCoast", [] { return compositeCurve (16, 0.4f); }},
                           NamedCurve{"CompositeDestructor", [] { return compositeCurve (24, 0.4f); }},
                           NamedCurve{"CompositeSoftClip", [] { return compositeCurve (41, 0.4f); }},
                           NamedCurve{"CompositeHardClip", [] { return compositeCurve (43, 0.4f); }},
                           NamedCurve{"TapeSoftKnee", [] { return Curve (tapeSoftKnee); }}),
        [] (const auto& info) { return std::string (info.param.name); });

    //==============================================================================
    struct GainCase
    {
        const char* name;
        std::function<Curve()> make;
        // The expected derivative at zero, that is, the gain a very quiet signal receives.
        double slope;
    };

    class SmallSignalCurves : public ::testing::TestWithParam<GainCase>
    {
    };

    TEST_P (SmallSignalCurves, HaveTheirSmallSignalGain)
    {
        const auto f = GetParam().make();
        const double h = 1e-4;
        // A central difference cancels the even terms of the curve, so a bend or an offset at zero
        // hardly affects the estimate. For a unity curve it is 2e-4 / 2e-4 = 1.
        EXPECT_NEAR ((f (h) - f (-h)) / (2.0 * h), GetParam().slope, 1e-3);
    }

    // SoftClip and HardClip appear at both ends of the character range, because character may
    // change the knee but not the gain of quiet signals. Algorithm 21 is the one row with a slope
    // other than 1.
    INSTANTIATE_TEST_SUITE_P (
        Curves, SmallSignalCurves,
        ::testing::Values (GainCase{"PentodePush", [] { return plainCurve (1, 0.0f); }, 1.0},
                           GainCase{"SoftClipKneeLow", [] { return cleanCurve (41, 0.0f); }, 1.0},
                           GainCase{"SoftClipKneeHigh", [] { return cleanCurve (41, 1.0f); }, 1.0},
                           GainCase{"HardClipSoft", [] { return cleanCurve (43, 0.0f); }, 1.0},
                           GainCase{"HardClipHard", [] { return cleanCurve (43, 1.0f); }, 1.0},
                           GainCase{"TapeSoftKnee", [] { return Curve (tapeSoftKnee); }, 1.0},
                           GainCase{"IronCurve",
                                    []
                                    { return Curve ([] (double v) { return ShaperCurves::mixClip (v, 0.85, 0.6); }); },
                                    1.0},
                           GainCase{"CompositeHardClip", [] { return compositeCurve (43, 0.5f); }, 1.0},
                           GainCase{"CompositeSoftSaturation", [] { return compositeCurve (21, 0.5f); }, 0.97}),
        [] (const auto& info) { return std::string (info.param.name); });

    //==============================================================================
    struct LimitCase
    {
        const char* name;
        std::function<Curve()> make;
        // The two limits are separate because several curves are asymmetric.
        double positive;
        double negative;
    };

    class SaturatingCurves : public ::testing::TestWithParam<LimitCase>
    {
    };

    TEST_P (SaturatingCurves, ReachTheirLimitsAtExtremeInput)
    {
        const auto f = GetParam().make();

        // Inputs spread over four decades must give the same value, which shows that the curve has
        // gone flat and that large arguments do not overflow or lose precision.
        for (double x : {1.0e3, 1.0e5, 1.0e7})
        {
            EXPECT_NEAR (f (x), GetParam().positive, 1e-4) << "x = " << x;
            EXPECT_NEAR (f (-x), GetParam().negative, 1e-4) << "x = " << -x;
        }
    }

    // Two rows spell out how their limits arise. The triode's positive one is v - 0.12 v² at v =
    // 0.15 plus one sixth of the slope there: 0.1473 + 0.1607, about 0.308. The JFET limits are
    // 1.5 (v + 0.6 v²) at v = 2/3 and v = -2/3, which gives 1.4 and -0.6.
    INSTANTIATE_TEST_SUITE_P (
        Curves, SaturatingCurves,
        ::testing::Values (LimitCase{"PentodePushSoft", [] { return plainCurve (1, 0.0f); }, 1.0, -1.0},
                           LimitCase{"PentodePushHard", [] { return plainCurve (1, 1.0f); }, 1.0, -1.0},
                           LimitCase{"OpAmpClipHard", [] { return plainCurve (9, 1.0f); }, 0.5, -0.5},
                           LimitCase{"TapeCrush", [] { return plainCurve (4, 0.3f); }, 1.0, -1.0},
                           LimitCase{"SiliconSquare", [] { return plainCurve (12, 0.3f); }, 0.75, -0.75},
                           LimitCase{"Germanium", [] { return plainCurve (11, 0.3f); }, 1.0, -1.15},
                           LimitCase{"SingleEndedTriode", [] { return adaaCurve (25, 1.0f); },
                                     0.15 - 0.12 * 0.0225 + (1.0 - 0.24 * 0.15) / 6.0, -1.3},
                           LimitCase{"JfetBoost", [] { return adaaCurve (29, 1.0f); },
                                     1.5 * (2.0 / 3.0 + 0.6 * 4.0 / 9.0), 1.5 * (-2.0 / 3.0 + 0.6 * 4.0 / 9.0)},
                           LimitCase{"HardClip", [] { return cleanCurve (43, 0.2f); }, 1.0, -1.0},
                           LimitCase{"CompositeHardClip", [] { return compositeCurve (43, 0.2f); }, 1.0, -1.0},
                           LimitCase{"TapeSoftKnee", [] { return Curve (tapeSoftKnee); }, 0.9287, -0.9287}),
        [] (const auto& info) { return std::string (info.param.name); });

    //==============================================================================
    // A constant input settles every memoryless anti-aliased path on the plain value of its curve.
    TEST (ShaperAntiAliasedStages, ConstantInputSettlesOnThePlainValue)
    {
        for (int algorithm : {25, 28, 29, 31, 32, 33, 35})
            for (float c : {0.0f, 0.35f, 1.0f})
                for (double x : {-2.5, -0.3, 0.0, 0.7, 4.0})
                {
                    // Each combination gets a new stage, so no history leaks from one case into
                    // the next.
                    ShaperAdaaState stage;
                    stage.prepare (48000.0, 1.0);
                    stage.configure (algorithm, c);
                    float y = 0.0f;

                    // Early outputs may still mix in the initial state, so only the last of the
                    // eight is compared.
                    for (int n = 0; n < 8; ++n)
                        y = stage.process ((float) x);

                    // The argument is rounded to float just as the input was, so both sides
                    // evaluate the same number.
                    ASSERT_NEAR (y, stage.plainCurve ((float) x), 1e-6)
                        << "algorithm " << algorithm << " character " << c << " x " << x;
                }

        for (int algorithm : {41, 42, 43})
            for (float c : {0.0f, 0.35f, 1.0f})
                for (double x : {-2.5, -0.3, 0.0, 0.7, 4.0})
                {
                    CleanStage stage;
                    stage.configure (algorithm, c);
                    float y = 0.0f;

                    // Four repeats are enough here, and this stage type is used without a prepare
                    // call.
                    for (int n = 0; n < 4; ++n)
                        y = stage.process ((float) x);

                    ASSERT_NEAR (y, stage.value ((float) x), 1e-6)
                        << "algorithm " << algorithm << " character " << c << " x " << x;
                }
    }

    // Its output correction has unity gain at DC, so the composite path settles on the composite value.
    TEST (ShaperAntiAliasedStages, CompositeConstantSettlesOnTheCompositeValue)
    {
        for (int algorithm : {8, 9, 12, 14, 15, 16, 18, 24, 41, 43})
            for (float c : {0.0f, 0.35f, 1.0f})
                for (double x : {-2.5, -0.3, 0.7, 4.0})
                {
                    CompositeStage stage;
                    stage.prepare (48000.0);
                    stage.setDrive (8.0);
                    stage.update (algorithm, c);
                    float y = 0.0f;

                    // The output correction has memory and needs time to die away; 400 samples are
                    // about 8 ms at 48 kHz.
                    for (int n = 0; n < 400; ++n)
                        y = stage.process ((float) x);

                    ASSERT_NEAR (y, stage.compositeValue ((float) x), 1e-6)
                        << "algorithm " << algorithm << " character " << c << " x " << x;
                }
    }

    TEST (ShaperAntiAliasedStages, CompositeRebuildsOnlyWhenItsInputsChange)
    {
        const auto input = sine (4000, 440.0, 48000.0, 2.0);
        // This stage is updated once and serves as the reference; the other one repeats the same
        // update every 64 samples.
        CompositeStage once;
        once.prepare (48000.0);
        once.setDrive (2.0);
        EXPECT_TRUE (once.update (9, 0.2f));
        CompositeStage everyBlock;
        everyBlock.prepare (48000.0);
        everyBlock.setDrive (2.0);

        for (size_t n = 0; n < input.size(); ++n)
        {
            if (n % 64 == 0)
            {
                const bool rebuilt = everyBlock.update (9, 0.2f);
                // The first call builds the curve and returns true. Later calls with unchanged
                // drive, algorithm and character must return false.
                EXPECT_EQ (rebuilt, n == 0);
            }

            // Equality is exact, so a redundant update may not disturb the running state even in
            // the last bit.
            ASSERT_EQ (everyBlock.process (input[n]), once.process (input[n])) << "sample " << n;
        }

        // OP-AMP CLIP's scale follows the drive below character 0.5.
        const double before = once.compositeValue (0.5);
        // A new drive makes the next update rebuild although its own arguments are the same.
        // Character 0.2 lies in the range where drive matters, so going from 2 to 8 must lower the
        // curve.
        once.setDrive (8.0);
        EXPECT_TRUE (once.update (9, 0.2f));
        EXPECT_LT (once.compositeValue (0.5), before);
    }

    //==============================================================================
    TEST (ShaperTables, WrightOmegaSolvesItsEquation)
    {
        const auto& table = getWrightOmegaTable();
        // Comparing addresses shows that repeated calls return the same object instead of building
        // another table.
        EXPECT_EQ (&table, &getWrightOmegaTable()) << "one process-wide table";

        for (double x = -30.0; x <= 299.0; x += 0.0371)
        {
            const double w = wrightOmega (table, x);
            ASSERT_GT (w, 0.0);
            // Substitutes the result back into w + ln(w) = x, so no reference values are needed; x
            // = 1 gives w = 1. The tolerance grows with x, for instance to 2e-4 at x = 200. At the
            // low end w is near exp(-30), hence the check that it stays positive before the
            // logarithm.
            ASSERT_NEAR (w + std::log (w), x, 1e-6 * std::max (1.0, std::abs (x))) << "x = " << x;
        }
    }

    TEST (ShaperTables, LangevinMatchesItsClosedForm)
    {
        const auto& table = getLangevinTable();

        // The sweep starts at 0.02 because the closed form subtracts nearly equal numbers close to
        // zero: there both terms are about 50 and the result is about 0.0067.
        for (double q = 0.02; q <= 30.0; q += 0.0173)
        {
            const double coth = 1.0 / std::tanh (q);
            const auto l = langevin (table, q);
            ASSERT_NEAR (l.value, coth - 1.0 / q, 1e-5) << "q = " << q;
            // The derivative of coth(q) is 1 - coth²(q), which is where the bracket comes from.
            ASSERT_NEAR (l.slope, 1.0 / (q * q) - (coth * coth - 1.0), 1e-4) << "q = " << q;

            // The function is odd and its slope even. Exact equality requires negative arguments
            // to mirror the positive side without a separate rounding.
            const auto m = langevin (table, -q);
            ASSERT_EQ (m.value, -l.value);
            ASSERT_EQ (m.slope, l.slope);
        }
    }

    TEST (ShaperTables, LockhartGainsComeFromTheCharacterGridWithoutBoosting)
    {
        const auto& omega = getWrightOmegaTable();

        for (float c : {0.0f, 0.123f, 0.5f + 1.0f / 128.0f, 0.97f, 1.0f})
        {
            ShaperAdaaState stage;
            // Set before configure, so that the gains read below are prepared with the option on.
            stage.lockhartLevelGain = true;
            stage.configure (32, c);
            ASSERT_EQ (stage.getLockhartCharacter(), (double) c);
            // Computed directly for this character, as the reference for the gains the stage takes
            // from its grid. The 2e-3 tolerance leaves room for the grid's approximation.
            LockhartGainTable exact;
            computeLockhartGainTable (omega, c, exact);
            const auto& gains = stage.getLockhartGains().gains;
            // Requires at least one gain below 0.9; a table of plain ones would otherwise pass the
            // no-boost check.
            bool reduces = false;

            for (size_t k = 0; k < gains.size(); ++k)
            {
                ASSERT_NEAR (gains[k], exact.gains[k], 2e-3) << "character " << c << " level " << k;
                ASSERT_LE (gains[k], 1.0f);
                reduces = reduces || gains[k] < 0.9f;
            }

            EXPECT_EQ (gains.front(), 1.0f) << "quiet levels keep their gain";
            EXPECT_TRUE (reduces) << "loud levels are brought down toward the level of 0.7";
        }
    }

    //==============================================================================
    TEST (ShaperPlainAlgorithms, RateCrushHoldsForItsRate)
    {
        struct Case
        {
            float character;
            double rateFactor;
            // Expected number of samples for which one output value is kept. At character 1,
            // lowering the rate factor from 1 to 0.25 stretches it from 64 to 256.
            int hold;
        };

        for (const auto c : {Case{0.0f, 1.0, 1}, Case{1.0f, 1.0, 64}, Case{1.0f, 0.25, 256}, Case{0.5f, 1.0, 16}})
        {
            ShaperPlainState s;
            s.prepare (48000.0, c.rateFactor);
            std::vector<float> y;

            // The input rises with each sample, so a newly captured value differs from the held
            // one and a change in the output marks a capture. Four hold lengths plus one sample
            // make room for several complete runs: 257 samples for a hold of 64.
            for (int n = 0; n < 4 * c.hold + 1; ++n)
                y.push_back (s.shapePlain (20, 0.001f * (float) (n + 1), c.character, ShaperBehaviour{}));

            int changes = 0;
            int lastChange = -1;
            int smallestRun = 1 << 30;

            for (int n = 1; n < (int) y.size(); ++n)
                if (y[(size_t) n] != y[(size_t) n - 1])
                {
                    // A run is measured only between two changes, so the stretch before the first
                    // change, which may be partial, does not count.
                    if (lastChange >= 0)
                        smallestRun = std::min (smallestRun, n - lastChange);
                    lastChange = n;
                    ++changes;
                }

            SCOPED_TRACE (::testing::Message() << "character " << c.character << " rate factor " << c.rateFactor);
            // Three changes enclose two complete runs, so smallestRun has been measured and no
            // longer holds its huge starting value.
            EXPECT_GE (changes, 3);
            EXPECT_EQ (smallestRun, c.hold);
        }
    }

    TEST (ShaperAntiAliasedStages, MuLawCrushQuantisesToItsLevels)
    {
        for (const auto [character, levels] : {std::pair{0.0f, 128}, std::pair{1.0f, 4}})
        {
            ShaperAdaaState stage;
            stage.configure (35, character);
            std::set<float> magnitudes;

            // Growing by 0.1 percent per step gives roughly 16000 inputs from 1e-6 to 12, dense at
            // small amplitudes, so that narrow levels near zero are hit too.
            for (double x = 1.0e-6; x < 12.0; x *= 1.001)
                magnitudes.insert (std::abs (stage.process ((float) x)));

            // Silence is not counted as a level, so 128 and 4 are the numbers of nonzero
            // magnitudes.
            magnitudes.erase (0.0f);
            EXPECT_EQ ((int) magnitudes.size(), levels) << "character " << character;
        }
    }

    TEST (ShaperAntiAliasedStages, ChebyshevBlendsNeighbouringOrders)
    {
        std::array<double, 9> c{};
        computeChebyshevCoefficients (1.0, c);
        // Half of T7 = 64u^7 - 112u^5 + 56u^3 - 7u, plus 0.6u, listed from the constant term
        // upwards. The linear entry combines both parts: -3.5 + 0.6 = -2.9.
        const std::array<double, 9> halfT7PlusU{0.0, -3.5 + 0.6, 0.0, 28.0, 0.0, -56.0, 0.0, 32.0, 0.0};

        for (size_t k = 0; k < 9; ++k)
            EXPECT_NEAR (c[k], halfT7PlusU[k], 1e-12) << "coefficient " << k;

        computeChebyshevCoefficients (0.0, c);
        // Half of T2 = 2u² - 1 gives u² - 0.5. The expected constant term is 0, so the -0.5 offset
        // must be absent from the result.
        const std::array<double, 9> halfT2PlusU{0.0, 0.6, 1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0};

        for (size_t k = 0; k < 9; ++k)
            EXPECT_NEAR (c[k], halfT2PlusU[k], 1e-12) << "coefficient " << k;
    }

    TEST (ShaperAntiAliasedStages, CascadeFoldRunsOneToFourStages)
    {
        auto fold = [] (double v) { return std::sin (1.8 * v); };
        const double x = 0.83;
        // The input is limited once, ahead of the first fold; later folds work directly on the
        // previous result.
        const double clipped = 1.8 * ShaperCurves::clip3 (x / 1.8);

        ShaperAdaaState one;
        one.configure (33, 0.0f);
        EXPECT_NEAR (one.plainCurve (x), fold (clipped), 1e-12);

        ShaperAdaaState half;
        half.configure (33, 0.5f);
        // Character 0.5 lies midway between one and four stages, at 2.5, so the expected value is
        // the mean of two folds and three folds.
        EXPECT_NEAR (half.plainCurve (x), 0.5 * (fold (fold (clipped)) + fold (fold (fold (clipped)))), 1e-9);
    }

    TEST (ShaperCompositeAlgorithms, DacMeltAtCharacterZeroIsSevenBitQuantisation)
    {
        CompositeStage stage;
        stage.prepare (48000.0);
        stage.update (21, 0.0f);

        for (const float x : sine (3000, 313.0, 48000.0, 3.0))
        {
            // Seven-bit output lies on multiples of 1/127, so scaling by 127 must give whole
            // numbers. The sine's amplitude of 3 overdrives the stage, and the second check shows
            // that no step goes beyond full scale.
            const double steps = stage.process (x) * 127.0;
            ASSERT_NEAR (steps, std::round (steps), 1e-4);
            ASSERT_LE (std::abs (steps), 127.0 + 1e-4);
        }
    }

    TEST (ShaperPlainAlgorithms, GermaniumSputtersBelowItsGate)
    {
        // A driven level that stays under 0.3c + 0.01 leaves noise-modulated fragments of the plain curve.
        const float character = 1.0f;
        // With a drive of 1 the level peaks at 0.2, below the gate at 0.3 * 1 + 0.01 = 0.31.
        const auto quiet = sine (9600, 200.0, 48000.0, 0.2);
        ShaperPlainState gated;
        gated.prepare (48000.0, 1.0);
        gated.driveLinear = 1.0f;
        ShaperPlainState plain;
        plain.prepare (48000.0, 1.0);
        double gatedEnergy = 0.0;
        double plainEnergy = 0.0;
        std::set<float> ratios;

        // Both stages see their first sample at index 4800 and then run over the same 4800
        // samples, which are 20 full periods of 200 Hz, so their energies can be compared
        // directly.
        for (size_t n = 4800; n < quiet.size(); ++n)
        {
            const float g = gated.shapeSecondVersion (11, quiet[n], character);
            const float p = plain.shapePlain (11, quiet[n], character, ShaperBehaviour{});
            gatedEnergy += (double) g * g;
            plainEnergy += (double) p * p;

            // Skips points near the zero crossings, where the quotient would be unreliable.
            // Rounding to thousandths stops tiny float differences from counting as separate
            // ratios; a fixed gain would leave about one value in the set.
            if (std::abs (p) > 1e-3f)
                ratios.insert (std::round (g / p * 1000.0f));
        }

        // A quarter of the energy corresponds to half the RMS level.
        EXPECT_LT (gatedEnergy, 0.25 * plainEnergy);
        EXPECT_GT (ratios.size(), 20u) << "the fragments are modulated by noise, not a fixed gain";
    }

} // namespace
} // namespace kolvaray::shapertest
