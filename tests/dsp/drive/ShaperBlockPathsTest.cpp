/*
 * Holds the block and stereo forms of the shaper code to the exact bits of its per-sample forms.
 * Most tests keep two sets of objects with the same settings, run one set through the block calls
 * and the other sample by sample, and compare the outputs. State carries over between blocks, so
 * an error at a block boundary or a mixed-up lane can show in later samples too. Both sets must
 * therefore get the same configuration, input, resets and order of samples. The last test compares
 * logcosh with its full formula in the same bitwise way.
 */
#include "dsp/drive/DistDsp.h"
#include "dsp/drive/HalfbandFilters.h"
#include "dsp/drive/Shaper.h"
#include "dsp/drive/ShaperCurves.h"
#include "engine/model/SlotRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace kolvaray
{
namespace
{
    // Different material per channel, with loud stretches and exact zeros, so lanes that drifted apart or
    // swapped would show.
    std::vector<float> testSignal (uint32_t seed, int length)
    {
        std::mt19937 rng (seed);
        std::uniform_real_distribution<float> spread (-1.0f, 1.0f);
        std::vector<float> x ((size_t) length);

        for (int i = 0; i < length; ++i)
        {
            // Runs of 97 samples repeat as one loud and two quiet, and runs of 211 as four with
            // signal and one of zeros: samples 844 to 1054 are the first silent stretch. The
            // periods, 291 and 1055, drift against each other.
            const float burst = (i / 97) % 3 == 0 ? 4.0f : 0.7f;
            x[(size_t) i] = (i / 211) % 5 == 4 ? 0.0f : burst * spread (rng) + 0.3f * std::sin (0.01f * (float) i);
        }

        return x;
    }

    // Stricter than == in telling -0.0 from 0.0, and looser in accepting two NaNs with the same
    // bits. The tests feed both NaN and signed zero, so both differences count.
    bool sameBits (float a, float b)
    {
        return std::memcmp (&a, &b, sizeof (float)) == 0;
    }

    // A call that mixes float and double is ambiguous between the two overloads and does not
    // compile, so no value is converted unnoticed before the comparison.
    bool sameBits (double a, double b)
    {
        return std::memcmp (&a, &b, sizeof (double)) == 0;
    }

    struct MatchCase
    {
        double rate;
        bool useFir;
        double preDelay;
    };

    class DryMatchStereo : public ::testing::TestWithParam<MatchCase>
    {
    };

    TEST_P (DryMatchStereo, GivesTheSamplesOfPerChannelProcessingAcrossBlocks)
    {
        const auto p = GetParam();
        DryMatch stereo[2], plain[2];

        for (auto* d : {&stereo[0], &stereo[1], &plain[0], &plain[1]})
        {
            d->prepare (p.rate);
            d->useFir = p.useFir;
            d->preDelay = p.preDelay;
        }

        const auto left = testSignal (1, 1500), right = testSignal (2, 1500);
        std::vector<float> outLeft (left.size()), outRight (left.size());
        int start = 0;

        // The lengths add up to the 1500 samples of the signal. A first block of 1 and other odd
        // lengths make later blocks start at uneven positions in the matcher's ring.
        for (const int length : {1, 64, 513, 7, 915})
        {
            DryMatch::processStereo (stereo[0], stereo[1], left.data() + start, right.data() + start,
                                     outLeft.data() + start, outRight.data() + start, length);
            start += length;
        }

        for (size_t i = 0; i < left.size(); ++i)
        {
            // The reference advances inside the assertion, one call per sample, so this loop has
            // to visit the samples in order from the first.
            ASSERT_TRUE (sameBits (outLeft[i], plain[0].process (left[i]))) << "left sample " << i;
            ASSERT_TRUE (sameBits (outRight[i], plain[1].process (right[i]))) << "right sample " << i;
        }
    }

    INSTANTIATE_TEST_SUITE_P (Settings, DryMatchStereo,
                              ::testing::Values (MatchCase{48000.0, false, 0.0}, MatchCase{48000.0, true, 0.0},
                                                 MatchCase{48000.0, true, 2.37}, MatchCase{96000.0, false, 5.5},
                                                 MatchCase{192000.0, true, 0.0}, MatchCase{192000.0, true, 3.81},
                                                 MatchCase{192000.0, false, 1.0}));

    TEST (DryMatchStereo, MatchersOutOfStepStillGiveTheirOwnSamples)
    {
        DryMatch stereo[2], plain[2];

        for (auto* d : {&stereo[0], &stereo[1], &plain[0], &plain[1]})
        {
            d->prepare (48000.0);
            d->useFir = true;
            d->preDelay = 2.5;
        }

        // The right matcher has run ahead by three samples, so its ring position differs.
        for (const float x : {0.5f, -0.25f, 0.75f})
        {
            // Both right matchers take the same three samples, so they still agree with each other
            // while the two stereo matchers stand at different positions. A joint loop that used
            // one position for both channels would fail here.
            stereo[1].process (x);
            plain[1].process (x);
        }

        const auto left = testSignal (3, 300), right = testSignal (4, 300);
        std::vector<float> outLeft (left.size()), outRight (left.size());
        DryMatch::processStereo (stereo[0], stereo[1], left.data(), right.data(), outLeft.data(), outRight.data(),
                                 (int) left.size());

        for (size_t i = 0; i < left.size(); ++i)
        {
            ASSERT_TRUE (sameBits (outLeft[i], plain[0].process (left[i]))) << i;
            ASSERT_TRUE (sameBits (outRight[i], plain[1].process (right[i]))) << i;
        }
    }

#if defined(__SSE2__)
    TEST (HalfbandIirPair, RunsEachLaneAsTheScalarResampler)
    {
        HalfbandIir left, right, plainLeft, plainRight;
        const auto a = testSignal (5, 400), b = testSignal (6, 400);

        for (int block = 0; block < 4; ++block)
        {
            // The filter states travel from left and right into the pair here and back through
            // store after the block, so the four blocks of 100 samples also test that round trip.
            HalfbandIirPair pair (left, right);

            for (int i = block * 100; i < block * 100 + 100; ++i)
            {
                __m128d even, odd;
                // _mm_set_pd takes the high lane first, so the left sample a goes to lane 0 and
                // the right sample b to lane 1. _mm_storeu_pd below writes lane 0 first, which
                // puts left in lanes[0].
                pair.up (_mm_set_pd (b[(size_t) i], a[(size_t) i]), even, odd);
                // Run the halves through different curves, as a nonlinearity would.
                const __m128d y = pair.down (_mm_mul_pd (even, even), _mm_sub_pd (odd, even));

                const auto pl = plainLeft.up (a[(size_t) i]);
                const auto pr = plainRight.up (b[(size_t) i]);
                // Repeats the lane arithmetic in the same operations; a form that is equal on
                // paper could round differently and fail the bit comparison.
                const double yl = plainLeft.down (pl.even * pl.even, pl.odd - pl.even);
                const double yr = plainRight.down (pr.even * pr.even, pr.odd - pr.even);

                double lanes[2];
                _mm_storeu_pd (lanes, y);
                ASSERT_TRUE (sameBits (lanes[0], yl)) << i;
                ASSERT_TRUE (sameBits (lanes[1], yr)) << i;
            }

            pair.store (left, right);
        }
    }
#endif

    struct OutputCase
    {
        int algorithm;
        float character;
        float bias;
        float tone;
        // Chooses processSample as the reference when true and processSampleDirect when false, and
        // is passed to shapeForOutput to match.
        bool foldPath;
        bool slotV12;
    };

    class ShaperBlockOutput : public ::testing::TestWithParam<OutputCase>
    {
    };

    TEST_P (ShaperBlockOutput, MatchesPerSampleProcessing)
    {
        const auto p = GetParam();
        Shaper block[2], plain[2];

        for (auto* s : {&block[0], &block[1], &plain[0], &plain[1]})
        {
            s->prepare (48000.0);
            // slotV13 is set to the opposite of slotV12, so each row picks one of the two
            // behaviours.
            s->behaviour = slotBehaviourFor ({.channelV12 = true, .slotV12 = p.slotV12, .slotV13 = !p.slotV12}).shaper;
            s->setDriveDb (12.0f);
            s->configure (p.algorithm, p.character, p.bias, p.tone);
        }

        const auto left = testSignal (7, 1200), right = testSignal (8, 1200);

        for (int start = 0; start < 1200; start += 400)
        {
            std::vector<float> l (left.begin() + start, left.begin() + start + 400);
            std::vector<float> r (right.begin() + start, right.begin() + start + 400);

            for (int i = 0; i < 400; ++i)
            {
                // Shapes the whole block before the output path runs, while the reference does
                // both for each sample in turn. The two orders can match only while the output
                // path hands nothing back to the shaping.
                l[(size_t) i] = block[0].shapeForOutput (l[(size_t) i], p.foldPath);
                r[(size_t) i] = block[1].shapeForOutput (r[(size_t) i], p.foldPath);
            }

            Shaper::runOutputPaths (block[0], block[1], l.data(), r.data(), 400);

            for (int i = 0; i < 400; ++i)
            {
                const float x = left[(size_t) (start + i)], y = right[(size_t) (start + i)];
                const float el = p.foldPath ? plain[0].processSample (x) : plain[0].processSampleDirect (x);
                const float er = p.foldPath ? plain[1].processSample (y) : plain[1].processSampleDirect (y);
                ASSERT_TRUE (sameBits (l[(size_t) i], el)) << start + i;
                ASSERT_TRUE (sameBits (r[(size_t) i], er)) << start + i;
            }
        }

        // A mono block through the single-channel form continues the same way.
        std::vector<float> mono (left.begin(), left.begin() + 200);

        // The input starts again at the first sample but the state does not: block[0] and plain[0]
        // have both already run 1200 samples.
        for (auto& v : mono)
            v = block[0].shapeForOutput (v, p.foldPath);

        block[0].runOutputPath (mono.data(), (int) mono.size());

        for (size_t i = 0; i < mono.size(); ++i)
            ASSERT_TRUE (sameBits (mono[i], p.foldPath ? plain[0].processSample (left[i])
                                                       : plain[0].processSampleDirect (left[i])))
                << i;
    }

    INSTANTIATE_TEST_SUITE_P (Algorithms, ShaperBlockOutput,
                              ::testing::Values (OutputCase{0, 0.5f, 0.0f, 0.0f, false, false},
                                                 OutputCase{3, 0.8f, 0.3f, -0.7f, false, false},
                                                 OutputCase{9, 0.2f, -0.4f, 0.9f, false, false},
                                                 OutputCase{15, 0.6f, 0.2f, 0.4f, true, true},
                                                 OutputCase{27, 0.5f, 0.0f, -1.0f, false, false},
                                                 OutputCase{41, 0.3f, 0.1f, 0.2f, false, false}));

    // The stereo shape call against each shaper on its own: the paired path (TAPE HYSTERESIS on the circuit path
    // below and above the halfband rate, with and without the tape marks; the tube algorithms, CONSOLE GLOW,
    // TRANSFORMER IRON, TAPE 15 IPS and TAPE CRUSH in lanes, at the doubled rate and above it; the composite
    // algorithms in lanes but OCTAVE UP, CROSSOVER GAP and a fold on the fold path)
    // and the per-channel ones beside it (the clean, fold, composite and plain algorithms), over uneven blocks with
    // loud, tiny and non-finite input, a stretch where only the left channel runs, a character change and a reset part
    // way.
    struct StereoShapeCase
    {
        const char* name;
        int algorithm;
        float character;
        float bias;
        double rate;
        bool slotV12;
        bool slotV13;
        // Sets slotV143 and slotV143b together, so the cases here do not tell the two apart.
        bool tapeMarks;
        bool foldPath;
    };

    // Rows of one algorithm vary the rate, flags or character to reach different paths:
    // SoftClipHalf and SoftClipComposite differ in slotV13 alone, WestCoast and WestCoastFold in
    // foldPath alone. The names become test names and must be unique.
    constexpr StereoShapeCase stereoShapeCases[] = {
        {"Hysteresis48k", 27, 0.5f, 0.2f, 48000.0, false, true, false, false},
        {"HysteresisMarked96k", 27, 0.8f, -0.3f, 96000.0, false, true, true, false},
        {"Hysteresis192k", 27, 0.3f, 0.0f, 192000.0, false, true, true, false},
        {"HysteresisPlain", 27, 0.5f, 0.1f, 48000.0, false, false, false, false},
        {"HysteresisSecondVersion", 27, 0.6f, 0.0f, 48000.0, true, false, false, false},
        {"Tape15", 3, 0.5f, 0.1f, 96000.0, false, true, true, false},
        {"Tape15Plain", 3, 0.7f, -0.3f, 48000.0, false, true, false, false},
        {"Tape15Marked192k", 3, 0.2f, 0.2f, 192000.0, false, true, true, false},
        {"Console", 5, 0.6f, 0.2f, 48000.0, false, true, false, false},
        {"Console192k", 5, 0.3f, -0.4f, 192000.0, false, true, false, false},
        {"Iron", 6, 0.5f, 0.1f, 48000.0, false, true, false, false},
        {"IronSoftKnee", 6, 0.7f, -0.2f, 96000.0, false, true, true, false},
        {"IronSoftKnee192k", 6, 0.4f, 0.0f, 192000.0, false, true, true, false},
        {"Iron192k", 6, 0.9f, 0.3f, 192000.0, false, true, false, false},
        {"SoftClipHalf", 41, 0.5f, 0.0f, 96000.0, false, false, false, false},
        {"SoftClipComposite", 41, 0.5f, 0.0f, 96000.0, false, true, false, false},
        {"SoftClipBiased", 41, 0.9f, -0.6f, 48000.0, false, false, false, false},
        {"SoftClipEdges", 41, 0.0f, 0.4f, 48000.0, true, false, false, false},
        {"SoftClipFull", 41, 1.0f, 0.0f, 48000.0, false, false, false, false},
        {"SineShaper", 42, 0.4f, 0.2f, 48000.0, false, false, false, false},
        {"HardClip", 43, 0.7f, 0.0f, 48000.0, false, true, false, false},
        {"MidScreamer", 7, 0.6f, 0.1f, 48000.0, false, true, false, false},
        {"BluesBreak", 8, 0.3f, -0.2f, 96000.0, false, true, false, false},
        {"HighGainStack", 10, 0.2f, 0.0f, 48000.0, false, true, false, false},
        {"Germanium", 11, 0.5f, 0.3f, 48000.0, false, true, false, false},
        {"OctaveUp", 13, 0.7f, 0.0f, 48000.0, false, true, false, false},
        {"SineFold", 14, 0.8f, 0.1f, 192000.0, false, true, false, false},
        {"WestCoast", 16, 0.4f, 0.0f, 48000.0, false, true, false, false},
        {"WestCoastFold", 16, 0.4f, 0.0f, 48000.0, false, true, false, true},
        {"FullWave", 18, 0.6f, -0.1f, 48000.0, false, true, false, false},
        {"DacMelt", 21, 0.5f, 0.2f, 48000.0, false, true, false, false},
        {"BlownSpeaker", 22, 0.9f, 0.0f, 96000.0, false, true, false, false},
        {"CrossoverGap", 23, 0.5f, 0.1f, 48000.0, false, true, false, false},
        {"Destructor", 24, 0.7f, -0.3f, 48000.0, false, true, false, false},
        {"Fold", 15, 0.6f, 0.2f, 48000.0, true, false, false, true},
        {"Plain", 0, 0.5f, 0.0f, 48000.0, false, true, false, false},
        {"TubeCompress", 1, 0.6f, 0.3f, 96000.0, false, true, false, false},
        {"TubeSag192k", 2, 0.5f, -0.2f, 192000.0, false, true, false, false},
        {"TubeSoftOnly", 26, 0.7f, 0.1f, 48000.0, false, true, false, false},
        {"TubeShelf", 29, 0.4f, 0.0f, 48000.0, false, true, true, false},
        {"TapeCrush", 4, 0.6f, 0.2f, 48000.0, false, true, false, false},
        {"TapeCrush192k", 4, 0.3f, -0.1f, 192000.0, false, true, true, false},
    };

    // GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
    // type; without it a case would be printed as raw bytes.
    void PrintTo (const StereoShapeCase& c, std::ostream* os)
    {
        *os << c.name;
    }

    class ShaperStereoShape : public ::testing::TestWithParam<StereoShapeCase>
    {
    };

    TEST_P (ShaperStereoShape, GivesEachChannelWhatItsOwnShapeGives)
    {
        const auto& p = GetParam();
        Shaper stereo[2], plain[2];

        for (auto* s : {&stereo[0], &stereo[1], &plain[0], &plain[1]})
        {
            s->prepare (p.rate);
            s->behaviour = slotBehaviourFor ({.channelV12 = true,
                                              .slotV12 = p.slotV12,
                                              .slotV13 = p.slotV13,
                                              .slotV143 = p.tapeMarks,
                                              .slotV143b = p.tapeMarks})
                               .shaper;
            s->setDriveDb (9.0f);
            s->configure (p.algorithm, p.character, p.bias, 0.3f);
        }

        auto left = testSignal (11, 2000), right = testSignal (12, 2000);
        const float inf = std::numeric_limits<float>::infinity();
        // Samples 300 to 305 fall in the 513-sample block. The special values sit in one channel
        // at a time, so a paired path that lets a NaN or infinity cross lanes changes the other
        // channel's bits. Whatever they leave in a shaper's state has to match its reference as
        // well.
        left[300] = std::numeric_limits<float>::quiet_NaN();
        right[301] = inf;
        left[302] = -inf;
        right[303] = 1e30f;
        // Below the smallest normal float, about 1.18e-38, so code that flushes such values to
        // zero can differ from code that keeps them.
        left[304] = 1e-40f;
        right[305] = -0.0f;
        // The right channel reaches samples 1200 to 1259 in the last stereo block, which covers
        // its samples 975 to 1389.
        std::fill (right.begin() + 1200, right.begin() + 1260, 1e-42f);

        enum class Kind
        {
            stereo,
            leftOnly,
            recharacter,
            reset
        };

        struct Step
        {
            int length;
            Kind kind;
        };

        // After the first left-only step the left channel is 50 samples ahead, at 628 against 578,
        // so later stereo calls read the two signals at different offsets and the shapers have
        // different histories. In total left takes 1457 samples and right 1390; added or longer
        // steps must stay within the 2000 provided.
        constexpr Step steps[] = {{1, Kind::stereo},    {64, Kind::stereo}, {513, Kind::stereo},
                                  {50, Kind::leftOnly}, {7, Kind::stereo},  {0, Kind::recharacter},
                                  {90, Kind::stereo},   {0, Kind::reset},   {300, Kind::stereo},
                                  {17, Kind::leftOnly}, {415, Kind::stereo}};

        const float gain = 1.7f;
        std::vector<float> outLeft (left.size()), outRight (right.size());
        int l = 0, r = 0;

        const auto expectChannel = [&] (Shaper& s, const std::vector<float>& in, const std::vector<float>& out,
                                        int start, int length, const char* side)
        {
            for (int i = start; i < start + length; ++i)
            {
                // The gain is multiplied in here, while the block calls receive it as an argument
                // and have to arrive at the same rounded product.
                const float want = s.shapeForOutput (in[(size_t) i] * gain, p.foldPath);
                ASSERT_TRUE (sameBits (out[(size_t) i], want)) << side << " sample " << i;
            }
        };

        for (const auto& step : steps)
        {
            if (step.kind == Kind::reset)
            {
                // The read positions l and r are not rewound, so the reset shapers carry on from
                // the middle of the signal.
                for (auto* s : {&stereo[0], &stereo[1], &plain[0], &plain[1]})
                    s->reset();

                continue;
            }

            if (step.kind == Kind::recharacter)
            {
                // Maps 0 to 1 onto 0.35 to 0.85, so 0.5 becomes 0.6. It falls between two stereo
                // blocks, so the change has to act from the same sample in both forms.
                for (auto* s : {&stereo[0], &stereo[1], &plain[0], &plain[1]})
                    s->configure (p.algorithm, 0.35f + 0.5f * p.character, p.bias, 0.3f);

                continue;
            }

            if (step.kind == Kind::leftOnly)
            {
                // The right shapers of both sets stand still meanwhile, so they are still in step
                // when the next stereo block starts.
                stereo[0].shapeBlockForOutput (left.data() + l, gain, p.foldPath, outLeft.data() + l, step.length);
                expectChannel (plain[0], left, outLeft, l, step.length, "left");
                l += step.length;

                // An ASSERT inside the lambda leaves the lambda but not the test, so the test has
                // to look for the failure and stop; otherwise the next steps would add follow-on
                // failures.
                if (HasFatalFailure())
                    return;

                continue;
            }

            Shaper::shapeBlocksForOutput (stereo[0], stereo[1], left.data() + l, right.data() + r, gain, p.foldPath,
                                          outLeft.data() + l, outRight.data() + r, step.length);
            expectChannel (plain[0], left, outLeft, l, step.length, "left");
            expectChannel (plain[1], right, outRight, r, step.length, "right");
            l += step.length;
            r += step.length;

            if (HasFatalFailure())
                return;
        }
    }

    INSTANTIATE_TEST_SUITE_P (Cases, ShaperStereoShape, ::testing::ValuesIn (stereoShapeCases),
                              [] (const auto& info) { return std::string (info.param.name); });

    TEST (ShaperCurvesLogcosh, EqualsTheFullFormulaBitForBitOnBothSidesOfTheLinearTail)
    {
        const auto full = [] (double u)
        {
            const double a = std::abs (u);
            // For a of about 17 and more, log1p (exp (-2a)) is under half the spacing of doubles
            // near a, and the sum rounds to a. At 18 the term is about 2.3e-16 against a spacing
            // of 3.6e-15, so a - ln2 gives the same bits there.
            return a + std::log1p (std::exp (-2.0 * a)) - ShaperCurves::ln2;
        };

        const double inf = std::numeric_limits<double>::infinity();
        // Gathers around 18 from both sides, down to the neighbouring doubles, and adds the
        // extremes: for infinity the exponential is 0 and the result stays infinite.
        const double cases[] = {0.0,
                                -0.0,
                                1e-300,
                                1e-9,
                                0.3,
                                -1.7,
                                5.0,
                                17.0,
                                17.999,
                                18.0,
                                -18.0,
                                18.001,
                                19.5,
                                -25.0,
                                33.3,
                                1e3,
                                -1e9,
                                1e300,
                                inf,
                                -inf,
                                std::nextafter (18.0, 0.0),
                                std::nextafter (18.0, 100.0)};

        for (const double u : cases)
            EXPECT_TRUE (sameBits (ShaperCurves::logcosh (u), full (u))) << u;

        std::mt19937_64 rng (9);
        std::uniform_real_distribution<double> spread (16.0, 40.0);

        for (int i = 0; i < 20000; ++i)
        {
            const double u = (i % 2 == 0 ? 1.0 : -1.0) * spread (rng);
            ASSERT_TRUE (sameBits (ShaperCurves::logcosh (u), full (u))) << u;
        }

        // Tested with isnan instead of sameBits, because the sign and payload of a NaN result are
        // not part of what is required.
        EXPECT_TRUE (std::isnan (ShaperCurves::logcosh (std::numeric_limits<double>::quiet_NaN())));
    }
} // namespace
} // namespace kolvaray
