#include "dsp/base/TruePeakDetector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

using namespace kolvaray;

namespace
{
constexpr double pi = 3.14159265358979323846;

TruePeakDetector designed()
{
    TruePeakDetector d;
    d.design (5.0);
    return d;
}

// Largest result once the window is full of the signal.
float steadyEstimate (TruePeakDetector& d, const std::vector<float>& signal, float threshold)
{
    float largest = 0.0f;
    for (size_t i = 0; i < signal.size(); ++i)
    {
        const float e = d.process (signal[i], threshold);
        if (i >= 64)
            largest = std::max (largest, e);
    }
    return largest;
}

// A fixed linear congruential noise in [-1, 1), the same on every run.
struct TestNoise
{
    std::uint32_t state;

    float operator()() noexcept
    {
        state = state * 1664525u + 1013904223u;
        return (float) (state >> 8) / 8388608.0f - 1.0f;
    }
};

std::vector<float> quarterRateSine (float amplitude, double phase, int length = 256)
{
    std::vector<float> s ((size_t) length);
    for (int i = 0; i < length; ++i)
        s[(size_t) i] = amplitude * (float) std::sin (pi / 2.0 * i + phase);
    return s;
}
} // namespace

TEST (TruePeakDetector, BesselSeries)
{
    EXPECT_DOUBLE_EQ (besselI0 (0.0), 1.0);
    EXPECT_NEAR (besselI0 (1.0), 1.2660658777520082, 1.0e-13);
    EXPECT_NEAR (besselI0 (5.0), 27.239871823604442, 1.0e-11);
    EXPECT_NEAR (besselI0 (-2.0), 2.2795853023360673, 1.0e-13);
}

TEST (TruePeakDetector, ConstantIsItsOwnPeak)
{
    for (float threshold : {0.0f, 0.1f})
    {
        auto d = designed();
        float e = 0.0f;
        for (int i = 0; i < 40; ++i)
            e = d.process (0.5f, threshold);
        EXPECT_NEAR (e, 0.5f, 1.0e-6f) << "threshold " << threshold;
    }
}

// Samples at +-0.7071 of a full-scale sine at fs/4 hide a peak of 1.0 between them.
TEST (TruePeakDetector, FindsTheInterSamplePeakOfAQuarterRateSine)
{
    auto d = designed();
    const float e = steadyEstimate (d, quarterRateSine (1.0f, pi / 4.0), 0.0f);
    EXPECT_NEAR (e, 1.0f, 0.02f);
    EXPECT_GT (20.0 * std::log10 (e / 0.70710678), 2.8);

    auto onSamples = designed();
    EXPECT_NEAR (steadyEstimate (onSamples, quarterRateSine (1.0f, 0.0), 0.0f), 1.0f, 0.02f);
}

TEST (TruePeakDetector, ThresholdChoosesBetweenSamplePeakAndTruePeak)
{
    struct Case
    {
        float threshold;
        float expected;
        float tolerance;
    };
    const Case cases[] = {
        {0.0f, 0.1f, 0.002f},       // 0 never takes the fast path
        {0.05f, 0.1f, 0.002f},      // sample peak above the threshold: interpolated
        {0.5f, 0.070711f, 1.0e-5f}, // quiet: the window's sample peak
    };
    for (const auto& c : cases)
    {
        auto d = designed();
        EXPECT_NEAR (steadyEstimate (d, quarterRateSine (0.1f, pi / 4.0), c.threshold), c.expected, c.tolerance)
            << "threshold " << c.threshold;
    }

    auto scaled = designed();
    scaled.samplePeakFactor = 10.0f;
    EXPECT_NEAR (steadyEstimate (scaled, quarterRateSine (0.1f, pi / 4.0), 0.5f), 0.1f, 0.002f);
}

TEST (TruePeakDetector, LagsSixteenSamplesAndHoldsOneMore)
{
    auto d = designed();
    std::vector<float> out;
    for (int i = 0; i < 40; ++i)
        out.push_back (d.process (i == 0 ? 1.0f : 0.0f, 0.0f));

    for (int i = 0; i < 40; ++i)
    {
        if (i >= 15 && i <= 17)
            EXPECT_GE (out[(size_t) i], 0.999f) << i;
        else
            EXPECT_LT (out[(size_t) i], 0.9f) << i;
    }
}

TEST (TruePeakDetector, ResetClearsHistoryButKeepsTheDesign)
{
    auto d = designed();
    for (int i = 0; i < 100; ++i)
        d.process (0.9f, 0.0f);
    d.reset();
    EXPECT_EQ (d.writeIndex, 0);
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ (d.process (0.0f, 0.0f), 0.0f);

    float e = 0.0f;
    for (int i = 0; i < 40; ++i)
        e = d.process (0.5f, 0.0f);
    EXPECT_NEAR (e, 0.5f, 1.0e-6f);
}

namespace
{
// The detector as first written: the window kept as a list, each phase summed tap by tap when asked.
struct ReadWholeDetector
{
    const TruePeakDetector& design;
    std::vector<float> window = std::vector<float> (TruePeakDetector::taps, 0.0f);
    float previous = 0.0f;

    float process (float x, float threshold)
    {
        window.erase (window.begin());
        window.push_back (x);

        float m = 0.0f;
        for (float s : window)
            m = std::max (m, std::abs (s));
        m *= design.samplePeakFactor;

        float estimate = m;
        if (!(threshold > 0.0f && m < threshold))
        {
            estimate = std::max (std::abs (window[15]), std::abs (window[16]));
            for (int p = 1; p < TruePeakDetector::phases; ++p)
            {
                float y = 0.0f;
                for (int k = 0; k < TruePeakDetector::taps; ++k)
                    y += design.coefficients[k * TruePeakDetector::phases + p] * window[(size_t) k];
                estimate = std::max (estimate, std::abs (y));
            }
        }

        const float result = std::max (previous, estimate);
        previous = estimate;
        return result;
    }

    void reset()
    {
        std::fill (window.begin(), window.end(), 0.0f);
        previous = 0.0f;
    }
};
} // namespace

// The vector form must give, sample for sample, what the window read one tap at a time gives: the same
// sample peak (a NaN passed over), the same sums in tap order and the same choice at the threshold.
TEST (TruePeakDetector, VectorFormMatchesTheTapByTapReading)
{
    auto d = designed();
    ReadWholeDetector reference{d};
    TestNoise next{12345u};

    for (int i = 0; i < 4000; ++i)
    {
        const float x = i == 1500 ? std::numeric_limits<float>::quiet_NaN() : (i / 500 % 2 == 0 ? 0.3f : 1.1f) * next();
        const float threshold = i % 3 == 0 ? 0.0f : 0.45f;
        const float expected = reference.process (x, threshold);
        const float got = d.process (x, threshold);

        if (std::isnan (expected))
            ASSERT_TRUE (std::isnan (got)) << i;
        else
            ASSERT_EQ (got, expected) << i;
    }
}

namespace
{
struct RunPattern
{
    const char* name;
    int loudRun;  // samples at full scale, then
    int quietRun; // samples far below the threshold
    float threshold;
    int specialEvery; // every so many samples a NaN, an infinity or a huge value; 0: none
    int resetAt;      // -1: never
};
} // namespace

// However loud samples enter and leave the window, at whatever place of the history, with NaNs, infinities
// and resets among them, the detector gives bit for bit what reading each window whole gives: the same
// sample peak, the same choice at the threshold and the same interpolated sums.
TEST (TruePeakDetector, MatchesTheWholeWindowReadAcrossLoudAndQuietRuns)
{
    constexpr int taps = TruePeakDetector::taps;
    const RunPattern patterns[] = {
        {"always interpolated", 1, 0, 0.0f, 0, -1},
        {"always quiet", 0, 1, 0.45f, 0, -1},
        {"loud throughout, threshold set", 1, 0, 0.45f, 0, -1},
        {"single loud samples a window apart", 1, taps - 1, 0.45f, 0, -1},
        {"single loud samples a window and one apart", 1, taps, 0.45f, 0, -1},
        {"single loud samples three apart", 1, 2, 0.45f, 0, -1},
        {"single loud samples five apart", 1, 4, 0.45f, 0, -1},
        {"bursts shorter than a window", 7, 50, 0.45f, 0, -1},
        {"bursts longer than a window", 40, 129, 0.45f, 0, -1},
        {"NaN, infinity and huge values", 300, 200, 0.45f, 97, -1},
        {"NaN, infinity and huge values, always interpolated", 300, 200, 0.0f, 13, -1},
        {"reset while loud", 500, 100, 0.45f, 0, 1234},
        {"reset while quiet", 100, 500, 0.45f, 0, 1450},
    };

    for (const auto& pattern : patterns)
    {
        SCOPED_TRACE (pattern.name);
        auto d = designed();
        ReadWholeDetector reference{d};
        TestNoise next{777u};

        const int period = pattern.loudRun + pattern.quietRun;
        for (int i = 0; i < 6000; ++i)
        {
            if (i == pattern.resetAt)
            {
                d.reset();
                reference.reset();
            }

            const bool loud = i % period < pattern.loudRun;
            float x = (loud ? 1.2f : 0.05f) * next();
            if (pattern.specialEvery > 0 && i % pattern.specialEvery == 0)
            {
                const float specials[] = {std::numeric_limits<float>::quiet_NaN(),
                                          std::numeric_limits<float>::infinity(), -3.0e38f, 0.0f};
                x = specials[(i / pattern.specialEvery) % 4];
            }

            const float expected = reference.process (x, pattern.threshold);
            const float got = d.process (x, pattern.threshold);

            if (std::isnan (expected))
                ASSERT_TRUE (std::isnan (got)) << i;
            else
                ASSERT_EQ (got, expected) << i;
        }
    }
}

// The interpolated sums of a window are begun by the samples before it, and only trusted after enough
// interpolated samples in a row. Runs of interpolation just short of, at and past that length, broken by
// runs on the sample peak, a reset or a new design, must still give the whole-window reading bit for bit.
TEST (TruePeakDetector, MatchesTheWholeWindowReadAcrossInterpolatedRunsOfEveryLength)
{
    struct Case
    {
        int interpolated; // samples with threshold 0, then
        int samplePeak;   // samples with a threshold above any sample peak
    };
    const Case cases[] = {{1, 1},  {7, 1},  {8, 9},  {16, 3},  {23, 1}, {24, 1},
                          {25, 1}, {25, 8}, {31, 2}, {33, 40}, {100, 0}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.interpolated << " interpolated, " << c.samplePeak << " on the peak");
        auto d = designed();
        ReadWholeDetector reference{d};
        TestNoise next{4242u};

        const int period = c.interpolated + c.samplePeak;
        for (int i = 0; i < 3000; ++i)
        {
            if (i == 1000)
            {
                d.reset();
                reference.reset();
            }

            if (i == 2000)
                d.design (3.0);

            const float threshold = i % period < c.interpolated ? 0.0f : 1.0e30f;
            const float x = 0.9f * next();
            const float expected = reference.process (x, threshold);
            ASSERT_EQ (d.process (x, threshold), expected) << i;
        }
    }
}

namespace
{
enum class Input
{
    silence,
    denormals,
    negativeConstant,
    fullScaleNoise,
    hugeValues,
    nanAndInfinities,
    loudAndQuietBursts,
};

struct PathCase
{
    const char* name;
    Input input;
    float threshold; // below 0: alternate runs of 0 and 0.45 of a few lengths
    int resetAt;     // -1: never
    int redesignAt;  // -1: never
};

const PathCase pathCases[] = {
    {"silence, interpolated", Input::silence, 0.0f, -1, -1},
    {"silence, quick path", Input::silence, 0.45f, -1, -1},
    {"denormals", Input::denormals, 0.0f, 2000, -1},
    {"denormals under a threshold", Input::denormals, 1.0e-39f, -1, -1},
    {"negative constant", Input::negativeConstant, 0.0f, -1, 1500},
    {"full-scale noise", Input::fullScaleNoise, 0.0f, 1234, 2345},
    {"full-scale noise, switching", Input::fullScaleNoise, -1.0f, 1000, 3000},
    {"huge values", Input::hugeValues, 0.0f, -1, -1},
    {"huge values, switching", Input::hugeValues, -1.0f, -1, -1},
    {"NaN and infinities", Input::nanAndInfinities, 0.0f, 2500, -1},
    {"NaN and infinities, switching", Input::nanAndInfinities, -1.0f, -1, 1800},
    {"loud and quiet bursts", Input::loudAndQuietBursts, 0.45f, 1450, -1},
    {"loud and quiet bursts, switching", Input::loudAndQuietBursts, -1.0f, 777, 3333},
};

float pathInput (Input input, int i, TestNoise& next)
{
    const float n = next();
    switch (input)
    {
        case Input::silence:
            return 0.0f;
        case Input::denormals:
            return n * 1.0e-39f;
        case Input::negativeConstant:
            return -0.75f;
        case Input::fullScaleNoise:
            return n;
        case Input::hugeValues:
            return n * 3.0e38f;
        case Input::nanAndInfinities:
        {
            const float specials[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                      -std::numeric_limits<float>::infinity(), -0.0f};
            return i % 37 == 0 ? specials[(i / 37) % 4] : n;
        }
        case Input::loudAndQuietBursts:
            return (i % 170 < 45 ? 1.2f : 0.05f) * n;
    }
    return 0.0f;
}

float pathThreshold (const PathCase& c, int i)
{
    if (c.threshold >= 0.0f)
        return c.threshold;
    const int runs[] = {1, 24, 3, 25, 8, 40, 23, 2};
    int position = i % 126;
    for (int k = 0; k < 8; ++k)
    {
        if (position < runs[k])
            return k % 2 == 0 ? 0.0f : 0.45f;
        position -= runs[k];
    }
    return 0.0f;
}

bool sameResult (float a, float b)
{
    return (std::isnan (a) && std::isnan (b)) || std::memcmp (&a, &b, sizeof (float)) == 0;
}

// Runs one case through detector a and b side by side; false at the first sample where they differ.
template <typename A, typename B, typename Redesign>
::testing::AssertionResult pathsAgree (const PathCase& c, A& a, B& b, Redesign redesign)
{
    TestNoise next{2024u};
    for (int i = 0; i < 5000; ++i)
    {
        if (i == c.resetAt)
        {
            a.reset();
            b.reset();
        }
        if (i == c.redesignAt)
            redesign();

        const float x = pathInput (c.input, i, next);
        const float threshold = pathThreshold (c, i);
        const float fromA = a.process (x, threshold);
        const float fromB = b.process (x, threshold);
        if (!sameResult (fromA, fromB))
            return ::testing::AssertionFailure() << "sample " << i << ": " << fromA << " against " << fromB;
    }
    return ::testing::AssertionSuccess();
}
} // namespace

// The SSE path, kept for processors without AVX, against the window read whole.
TEST (TruePeakDetector, SsePathMatchesTheWholeWindowRead)
{
    for (const auto& c : pathCases)
    {
        SCOPED_TRACE (c.name);
        TruePeakDetector sse;
        sse.design (5.0, false);
        ASSERT_FALSE (sse.useAvx);
        ReadWholeDetector reference{sse};

        const auto redesign = [&] { sse.design (3.0, false); };
        EXPECT_TRUE (pathsAgree (c, sse, reference, redesign));
    }
}

// All 8 phases in one AVX register must give the SSE path's result bit for bit, NaN where it gives NaN.
TEST (TruePeakDetector, AvxPathMatchesTheSsePathBitForBit)
{
    TruePeakDetector probe;
    probe.design (5.0);
    if (!probe.useAvx)
        GTEST_SKIP() << "no AVX on this processor";

    for (const auto& c : pathCases)
    {
        SCOPED_TRACE (c.name);
        TruePeakDetector avx, sse;
        avx.design (5.0);
        sse.design (5.0, false);
        ASSERT_TRUE (avx.useAvx);

        const auto redesign = [&]
        {
            avx.design (3.0);
            sse.design (3.0, false);
        };
        EXPECT_TRUE (pathsAgree (c, avx, sse, redesign));
    }
}
