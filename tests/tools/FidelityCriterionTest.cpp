/*
 * Checks the render comparison against figures that can be worked out by hand from seeded noise,
 * so that a run repeats exactly. compareRenders needs both renders at once, while a Sketch is
 * taken from the reference first and later meets the test render alone, so its estimate is held to
 * the exact result. Either way the outcome is a margin in dB for the whole render and one per
 * window: a larger margin means a smaller difference, and infinity means none. The last tests
 * cover the text form of sketches and the allowance for a reference that does not repeat itself
 * exactly.
 */
#include "TestSignals.h"
#include "tools/render/Fidelity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace kolvaray::render
{
namespace
{
    constexpr double rate = 48000.0;
    // At 48 kHz a window is 2400 samples, or 50 ms, and 48000 / 2400 gives the 20 margins the
    // tests count on.
    constexpr int length = 48000; // twenty windows

    // Sums into a fresh copy, so neither input changes. Both inputs must have at least two
    // channels and `length` samples, because the loop does not look at their sizes.
    juce::AudioBuffer<float> plus (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        juce::AudioBuffer<float> sum;
        sum.makeCopyOf (a);
        for (int c = 0; c < 2; ++c)
            sum.addFrom (c, 0, b, c, 0, length);
        return sum;
    }

    struct ScaleCase
    {
        // Must be above zero, since the expected margin is taken from its logarithm: 1.0e-5 gives
        // 100 dB, 2.0e-5 gives 94 dB and 1.0e-4 gives 80 dB.
        double error; // relative
        bool passes;
    };

    class FidelityScaledCopy : public ::testing::TestWithParam<ScaleCase>
    {
    };

    // A copy off by a constant factor is off by that factor everywhere: the margins are exactly its size.
    TEST_P (FidelityScaledCopy, MarginsAreTheRelativeErrorInDecibels)
    {
        const auto c = GetParam();
        const auto reference = testsig::uniformNoiseBuffer (2, length, 0.5f, 1u);
        juce::AudioBuffer<float> test;
        test.makeCopyOf (reference);
        // A float near 1 moves in steps of about 1.2e-7, so a gain of 1 + 1.0e-5 is really 1 +
        // 1.0014e-5. That shifts the margin by about 0.01 dB, well inside the 0.2 dB allowed
        // below.
        test.applyGain ((float) (1.0 + c.error));

        const auto result = compareRenders (reference, test, rate);
        const double want = -20.0 * std::log10 (c.error);
        EXPECT_NEAR (result.wholeMarginDb, want, 0.2);
        ASSERT_EQ (result.windowMarginsDb.size(), 20u);
        for (double m : result.windowMarginsDb)
            EXPECT_NEAR (m, want, 0.2);
        EXPECT_EQ (result.passes(), c.passes);
    }

    // The pass limit for the whole render lies between the second and third case, that is between
    // 94 and 80 dB.
    INSTANTIATE_TEST_SUITE_P (Table, FidelityScaledCopy,
                              ::testing::Values (ScaleCase{1.0e-5, true}, ScaleCase{2.0e-5, true},
                                                 ScaleCase{1.0e-4, false}, ScaleCase{1.0e-2, false}));

    // 5 ms of 1 % error in the ninth window shows there, 13 dB worse than over the whole render, and
    // nowhere else.
    TEST (FidelityCriterion, ALocalErrorShowsInItsOwnWindow)
    {
        const auto reference = testsig::uniformNoiseBuffer (2, length, 0.5f, 2u);
        juce::AudioBuffer<float> test;
        test.makeCopyOf (reference);
        // Samples 20200 to 20439 lie well inside window 8, which covers 19200 to 21599, so no
        // neighbouring window shares the error.
        for (int i = 0; i < 240; ++i)
            test.setSample (0, 8 * 2400 + 1000 + i, reference.getSample (0, 8 * 2400 + 1000 + i) * 1.01f);

        const auto result = compareRenders (reference, test, rate);
        const auto worst = result.worstWindows (2);
        ASSERT_EQ (worst.size(), 2u);
        EXPECT_EQ (worst[0].window, 8);
        // The error energy is the same in both margins, but the window holds about a twentieth of
        // the reference's energy, hence 10 log10 (20), or 13 dB.
        EXPECT_NEAR (result.wholeMarginDb - worst[0].marginDb, 10.0 * std::log10 (20.0), 0.5);
        EXPECT_LT (worst[0].marginDb, windowMarginDb);
        // Every other window is a sample-for-sample copy, so even the second worst has no
        // difference to measure.
        EXPECT_EQ (worst[1].marginDb, std::numeric_limits<double>::infinity());
        EXPECT_FALSE (result.passes());
    }

    TEST (FidelityCriterion, QuietWindowsAreJudgedAgainstMinus120Dbfs)
    {
        // A new AudioBuffer does not zero its samples, so both are cleared before one sample is
        // set.
        juce::AudioBuffer<float> silent (2, length), test (2, length);
        silent.clear();
        test.clear();
        test.setSample (0, 100, 1.0e-9f); // 240 dB under full scale over the window: rounding, not drift
        EXPECT_TRUE (compareRenders (silent, test, rate).passes());

        // The same sample made 10000 times larger raises the error by 80 dB, enough to cross the
        // criterion although the reference is still silent.
        test.setSample (0, 100, 1.0e-5f); // audible against silence
        EXPECT_FALSE (compareRenders (silent, test, rate).passes());
    }

    TEST (FidelityCriterion, RendersOfDifferentLengthsFail)
    {
        const auto reference = testsig::uniformNoiseBuffer (2, length, 0.5f, 3u);
        // One sample short is already a mismatch, for the exact comparison and for the sketch
        // alike.
        juce::AudioBuffer<float> shorter (2, length - 1);
        shorter.clear();
        const auto result = compareRenders (reference, shorter, rate);
        EXPECT_FALSE (result.lengthsMatch);
        EXPECT_FALSE (result.passes());
        EXPECT_FALSE (Sketch::of (reference, rate).compare (shorter).passes());
    }

    struct SketchCase
    {
        float differenceLevel;
    };

    class FidelitySketch : public ::testing::TestWithParam<SketchCase>
    {
    };

    // The sketch's estimate of the difference agrees with the exact comparison closely over the whole
    // render and within a few dB in every window; of an identical render it sees no difference at all.
    TEST_P (FidelitySketch, EstimatesTheDifferenceItCannotSee)
    {
        const auto reference = testsig::uniformNoiseBuffer (2, length, 0.5f, 4u);
        // The added noise has its own seed. With the reference's seed it could be a scaled copy of
        // it, and the case would test a mere change of gain.
        const auto test = plus (reference, testsig::uniformNoiseBuffer (2, length, GetParam().differenceLevel, 5u));
        const auto sketch = Sketch::of (reference, rate);

        const auto exact = compareRenders (reference, test, rate);
        const auto estimate = sketch.compare (test);
        EXPECT_NEAR (estimate.wholeMarginDb, exact.wholeMarginDb, 1.5);
        for (size_t w = 0; w < exact.windowMarginsDb.size(); ++w)
            EXPECT_NEAR (estimate.windowMarginsDb[w], exact.windowMarginsDb[w], 7.0) << "window " << w;
        // An estimate may be off by some dB, but it must still reach the same verdict as the exact
        // comparison.
        EXPECT_EQ (estimate.passes(), exact.passes());

        const auto same = sketch.compare (reference);
        EXPECT_EQ (same.wholeMarginDb, std::numeric_limits<double>::infinity());
        EXPECT_TRUE (same.passes());
    }

    // Against a reference at 0.5 these levels put the difference about 114, 84 and 54 dB down, so
    // the cases fall on both sides of the criterion.
    INSTANTIATE_TEST_SUITE_P (Table, FidelitySketch,
                              ::testing::Values (SketchCase{1.0e-6f}, SketchCase{3.0e-5f}, SketchCase{1.0e-3f}));

    TEST (FidelitySketch, AFileOfSketchesReadsBackAsWrittenAndSkipsWhatIsMalformed)
    {
        const auto reference = testsig::uniformNoiseBuffer (2, length, 0.3f, 6u);
        // A rate other than the 48 kHz used elsewhere shows that the entry's own rate is read
        // back.
        auto withFloor = Sketch::of (reference, 44100.0);
        withFloor.floor =
            compareRenders (reference, plus (reference, testsig::uniformNoiseBuffer (2, length, 1.0e-4f, 7u)), 44100.0);
        withFloor.hasFloor = true;
        const auto plain = Sketch::of (testsig::uniformNoiseBuffer (2, length, 0.3f, 8u), rate);

        // The malformed entry stands between two good ones, so the reader has to drop it and still
        // find the start of the next.
        const auto text = sketchFileEntry ("a.f32", withFloor) + "render broken.f32\n48000 12 9\n1 2\n" +
                          sketchFileEntry ("b.f32", plain);
        const auto read = readSketchFile (text);
        ASSERT_EQ (read.size(), 2u);
        ASSERT_EQ (read.count ("a.f32"), 1u);
        ASSERT_EQ (read.count ("b.f32"), 1u);

        const auto& a = read.at ("a.f32");
        EXPECT_EQ (a.rate, 44100.0);
        EXPECT_EQ (a.length, length);
        // Energies and projections must survive the text form exactly, while the floor's margins
        // may lose digits beyond a thousandth of a dB.
        EXPECT_EQ (a.energy, withFloor.energy);
        EXPECT_EQ (a.project, withFloor.project);
        ASSERT_TRUE (a.hasFloor);
        EXPECT_NEAR (a.floor.wholeMarginDb, withFloor.floor.wholeMarginDb, 1.0e-3);
        ASSERT_EQ (a.floor.windowMarginsDb.size(), withFloor.floor.windowMarginsDb.size());
        EXPECT_FALSE (read.at ("b.f32").hasFloor);
        EXPECT_EQ (read.at ("b.f32").project, plain.project);
    }

    // Margins in dB, so a test value below its floor value means the test render is further off
    // than the reference is from itself.
    struct FloorCase
    {
        double testWhole, testWindow, floorWhole, floorWindow;
        bool within;
    };

    class FidelityNoiseFloor : public ::testing::TestWithParam<FloorCase>
    {
    };

    TEST_P (FidelityNoiseFloor, AllowsWhatTheReferenceDoesToItself)
    {
        const auto c = GetParam();
        Comparison test, floor;
        test.wholeMarginDb = c.testWhole;
        floor.wholeMarginDb = c.floorWhole;
        // The outer windows agree at 100 dB, which leaves the middle window and the whole-render
        // margin to decide the case.
        test.windowMarginsDb = {100.0, c.testWindow, 100.0};
        floor.windowMarginsDb = {100.0, c.floorWindow, 100.0};
        EXPECT_EQ (withinNoiseFloor (test, floor), c.within);
    }

    // In the fifth case 92 and 61 are far below the floor's 120 and still pass, because meeting
    // the plain criterion is enough. In the last, the window's 70 is better than that 61, so it is
    // the 85 over the whole render that fails.
    INSTANTIATE_TEST_SUITE_P (Table, FidelityNoiseFloor,
                              ::testing::Values (FloorCase{75, 65, 75, 65, true},   // as far off as the reference
                                                 FloorCase{70, 56, 75, 65, true},   // within the slack
                                                 FloorCase{68, 65, 75, 65, false},  // more than 6 dB worse in all
                                                 FloorCase{75, 54, 75, 65, false},  // one window 11 dB worse
                                                 FloorCase{92, 61, 120, 120, true}, // a clean floor: the criterion
                                                 FloorCase{85, 70, 120, 120, false}));
} // namespace
} // namespace kolvaray::render
