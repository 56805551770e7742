/*
 * Holds the SIMD forms of the enhancement code to the plain ones, bit for bit. Each test feeds the
 * same samples to a two-lane form and to one-channel references that keep their own state, and
 * compares after every step, so a rounding difference shows where it first arises. The tests go
 * from the quadrature splitter, filter sections and even-harmonic stage up to whole engines,
 * stereo against mono. Those that use SSE registers directly are built only where SSE2 is
 * available. The last test compares a power function with its plain formula.
 */
#include "engine/runtime/EnhanceLanes.h"
#include "engine/runtime/EnhanceEngine.h"

#include "CoreSignalTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

using namespace kolvaray;
using namespace kolvaray::coretest;

namespace
{
// Bit for bit, with any NaN equal to any other.
bool same (float a, float b)
{
    // Comparing bits tells 0.0 from -0.0, which == would call equal. NaNs need their own test,
    // since their sign and payload bits may differ between two correct results.
    return (std::isnan (a) && std::isnan (b)) || std::bit_cast<std::uint32_t> (a) == std::bit_cast<std::uint32_t> (b);
}

// Without this overload doubles would convert to float, and differences in the low bits of the
// splitter or envelope values would go unnoticed.
bool same (double a, double b)
{
    return (std::isnan (a) && std::isnan (b)) || std::bit_cast<std::uint64_t> (a) == std::bit_cast<std::uint64_t> (b);
}

#if defined(__SSE2__)
struct FloatLanes
{
    float v[4];
};

// v[0] is the lowest lane, the first argument of the _mm_setr calls below, so index c in the
// result is channel c.
FloatLanes lanesOf (__m128 x)
{
    FloatLanes l;
    _mm_storeu_ps (l.v, x);
    return l;
}

struct DoubleLanes
{
    double v[2];
};

DoubleLanes lanesOf (__m128d x)
{
    DoubleLanes l;
    _mm_storeu_pd (l.v, x);
    return l;
}
#endif

} // namespace

class EnhanceQuadratureRates : public ::testing::TestWithParam<double>
{
};

TEST_P (EnhanceQuadratureRates, MatchesThePolyphaseSplitter)
{
    const double fs = GetParam();
    constexpr int length = 2000;
    const std::vector<float> input[2] = {lcgNoiseRms (length, 0.4, 21u), sine (length, 90.0, fs, 0.6)};

    // The stereo split with both paths in one AVX register (where the processor has it) and without.
    for (const bool avx : {true, false})
    {
        EnhanceQuadrature lanes;
        lanes.prepare (fs, 20.0);
        // The flag is only cleared here, never set: forcing it on could run AVX instructions on a
        // processor that lacks them. On such a machine both passes take the same path.
        if (!avx)
            lanes.useAvx = false;
        PolyphaseHalfband reference[2];
        for (auto& r : reference)
            r.prepare (fs, 20.0);

        for (int n = 0; n < length; ++n)
        {
            const auto i = (size_t) n;
            double a[2] = {}, b[2] = {};
#if defined(__SSE2__)
            // Mono stretches in between put the channels through the one-channel form.
            if (n >= 100 && (n / 300) % 3 != 2)
            {
                // The two-channel form runs for samples 100 to 599, 900 to 1499 and from 1800 on,
                // the one-channel form in between. Each switch hands over the filter memory, so
                // both forms must store it alike or the outputs part right after the change.
                __m128d pa, pb;
                lanes.split (_mm_setr_pd (input[0][i], input[1][i]), pa, pb);
                const auto la = lanesOf (pa), lb = lanesOf (pb);
                a[0] = la.v[0], a[1] = la.v[1], b[0] = lb.v[0], b[1] = lb.v[1];
            }
            else
#endif
                for (int c = 0; c < 2; ++c)
                    lanes.split (c, input[c][i], a[c], b[c]);

            for (int c = 0; c < 2; ++c)
            {
                const auto expected = reference[c].split (input[c][i]);
                ASSERT_TRUE (same (a[c], expected.a)) << "avx " << avx << " n " << n << " channel " << c;
                ASSERT_TRUE (same (b[c], expected.b)) << "avx " << avx << " n " << n << " channel " << c;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Rates, EnhanceQuadratureRates, ::testing::Values (44100.0, 96000.0, 192000.0, 384000.0));

#if defined(__SSE2__)
TEST (EnhanceLanes, SectionsInOneRegisterMatchTheOneChannelForms)
{
    constexpr double fs = 96000.0;
    constexpr int length = 3000;
    const std::vector<float> input[2] = {lcgNoiseRms (length, 0.5, 31u), lcgNoiseRms (length, 0.1, 32u)};

    RepeatedBiquad repeated;
    repeated.design (fs, 700.0, true, 1);
    EnhanceSection section;
    section.setCoefficients (repeated.b0, repeated.b1, repeated.b2, repeated.a1, repeated.a2);

    EnhanceFloatSection floatLanes, floatSingle;
    floatLanes.designButterworth (fs, 9000.0, false);
    floatSingle.designButterworth (fs, 9000.0, false);
    FloatSection floatReference;
    floatReference.designButterworth (fs, 9000.0, false);

    CascadeRequest request;
    request.frequency = 3500.0f;
    request.gainDb = 6.0f;
    request.q = 0.7f;
    BiquadCascade cascadeLanes = initCascade();
    designCascade (cascadeLanes, BandType::highShelf, request, fs);
    // An empty cascade would leave both sides with no section to compute, and the comparison would
    // prove nothing.
    ASSERT_GT (cascadeLanes.count, 0);
    // The copy is taken before the first sample, so both cascades start with the same coefficients
    // and the same memory and then advance separately.
    BiquadCascade cascadeReference = cascadeLanes;
    CascadeLanes coefficients;
    coefficients.load (cascadeLanes);

    for (int n = 0; n < length; ++n)
    {
        const auto i = (size_t) n;
        const auto s = lanesOf (roundToFloat (section.process (_mm_setr_pd (input[0][i], input[1][i]))));
        const __m128 x = _mm_setr_ps (input[0][i], input[1][i], 0.0f, 0.0f);
        const auto f = lanesOf (processPair (floatLanes, x));
        const auto e = lanesOf (tickCascadePair (cascadeLanes, coefficients, x));

        for (int c = 0; c < 2; ++c)
        {
            ASSERT_TRUE (same ((float) s.v[c], repeated.processSample (c, input[c][i]))) << "n " << n;
            // The reference is ticked once and its result kept for two comparisons. A second call
            // would advance its memory twice for one sample.
            const float expected = floatReference.process (c, input[c][i]);
            ASSERT_TRUE (same (f.v[c], expected)) << "n " << n;
            ASSERT_TRUE (same (floatSingle.process (c, input[c][i]), expected)) << "n " << n;
            ASSERT_TRUE (same (e.v[c], tickCascade (cascadeReference, c, input[c][i]))) << "n " << n;
        }
    }
}

TEST (EnhanceLanes, EvenHarmonicPairMatchesTheOneChannelFormOverExtremeInputs)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    const double inputs[] = {0.0,   -0.0, 1e-300, -1e-12, 0.3, -0.7, 5.0,
                             -40.0, 1e6,  1e300,  -1e300, inf, -inf, std::numeric_limits<double>::quiet_NaN()};
    struct Shape
    {
        double drive, beta, scale, levelFloor;
    };
    const Shape shapes[] = {{1.0, 0.5, 1.0, 0.001}, {5.0, 0.3, 0.2238721, 0.001}, {2.2, 0.5, 0.1778279, 0.0}};

    for (const auto& shape : shapes)
    {
        HarmonicSaturator set;
        set.set (shape.drive, shape.beta);
        for (double x : inputs)
        {
            // A short run around the input, so the envelope is seen rising, falling and holding; the other lane
            // takes the same run in the opposite sign.
            const double run[] = {0.2, x, -0.5 * x, 0.1, 0.0};
            // The register form takes both envelopes through one pointer, and aligned SSE loads
            // and stores need 16-byte alignment. The one-channel calls get an array of their own,
            // because each call moves the envelope on.
            alignas (16) double envelope[2] = {};
            double expectedEnvelope[2] = {};
            for (double v : run)
            {
                const auto h = lanesOf (
                    evenHarmonic (set, _mm_setr_pd (v, -v), envelope, 0.99, 0.999, shape.scale, shape.levelFloor));
                const double expected[2] = {
                    evenHarmonic (set, v, expectedEnvelope[0], 0.99, 0.999, shape.scale, shape.levelFloor),
                    evenHarmonic (set, -v, expectedEnvelope[1], 0.99, 0.999, shape.scale, shape.levelFloor)};
                for (int c = 0; c < 2; ++c)
                {
                    EXPECT_TRUE (same (h.v[c], expected[c])) << "x " << x << " run value " << v << " lane " << c;
                    // The envelopes are compared as well, since a wrong one might not show in the
                    // output until a later value of the run.
                    EXPECT_TRUE (same (envelope[c], expectedEnvelope[c])) << "x " << x << " lane " << c;
                }
            }
        }
    }
}
#endif

namespace
{
struct EngineCase
{
    float p;
    float el;
    float amount; // every ENHANCE core
};

// Runs a stereo engine against mono engines of the same settings. With the leveller off the channels do not
// touch, so each stereo channel must equal a mono engine fed that channel; with it on, both channels carry the
// same signal and must equal one mono engine, loudness gains included.
class EnhanceEngineLanes : public ::testing::TestWithParam<EngineCase>
{
protected:
    std::unique_ptr<EnhanceEngine> makeEngine() const
    {
        const auto& c = GetParam();
        float amounts[10] = {};
        for (int i = 5; i <= 9; ++i)
            amounts[i] = c.amount;
        auto engine = std::make_unique<EnhanceEngine>();
        engine->prepare (96000.0);
        engine->setInputs (c.p, amounts, c.el);
        engine->update();
        return engine;
    }
};
} // namespace

TEST_P (EnhanceEngineLanes, StereoMatchesMonoSampleForSample)
{
    const auto& c = GetParam();
    const bool coupled = c.el >= 12.0f;
    constexpr int length = 57600;
    // Coupled cases use the same noise seed twice, which makes the channels identical. Otherwise
    // noise and a sine are used, so that swapped or mixed channels would show.
    std::vector<float> input[2] = {lcgNoiseRms (length, 0.25, 41u),
                                   coupled ? lcgNoiseRms (length, 0.25, 41u) : sine (length, 220.0, 96000.0, 0.5)};
    // 0.4 s loud, then quiet: the air expansion's slow envelope stays above its fast one and its gain moves.
    for (auto& channel : input)
        for (size_t i = 38400; i < channel.size(); ++i)
            channel[i] *= 0.03f;

    auto stereo = makeEngine();
    std::unique_ptr<EnhanceEngine> mono[2] = {makeEngine(), makeEngine()};
    const int monoCount = coupled ? 1 : 2;
    ASSERT_EQ (stereo->isOctaveEnabled(), c.p > 0.0f && c.amount > 0.0f);

    for (int n = 0; n < length; ++n)
    {
        const auto i = (size_t) n;
        const float x[2] = {input[0][i], input[1][i]};
        const float d[2] = {n >= 12 ? input[0][i - 12] : 0.0f, n >= 12 ? input[1][i - 12] : 0.0f};
        float out[2] = {};
        stereo->process (x, d, out, 2);

        for (int m = 0; m < monoCount; ++m)
        {
            float single = 0.0f;
            mono[m]->process (x + m, d + m, &single, 1);
            ASSERT_TRUE (same (out[m], single)) << "n " << n << " channel " << m;
        }
        if (coupled)
        {
            ASSERT_TRUE (same (out[1], out[0])) << "n " << n;
            // The loudness gains are compared only here, where the mono engine hears the same
            // programme as each stereo channel.
            ASSERT_TRUE (same (stereo->getLevelGain(), mono[0]->getLevelGain())) << "n " << n;
            ASSERT_TRUE (same (stereo->getMakeupGain(), mono[0]->getMakeupGain())) << "n " << n;
        }
    }
}

// The two cases with el 11 run the channels independently, the three from 12 up run them coupled.
// Position 0.3 leaves the second-half terms at zero, 0.75 has them partly in, and position 0
// checks that the octave stays off although the amounts are set.
INSTANTIATE_TEST_SUITE_P (Settings, EnhanceEngineLanes,
                          ::testing::Values (EngineCase{0.3f, 11.0f, 1.0f}, EngineCase{1.0f, 11.0f, 1.5f},
                                             EngineCase{0.75f, 13.0f, 1.0f}, EngineCase{1.0f, 12.0f, 1.5f},
                                             EngineCase{0.0f, 13.0f, 1.0f}));

TEST (EnhanceEngine, ClampedPowerGainEqualsTheClampedPower)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float ratios[] = {
        0.0f,  -0.0f, 1e-30f, 1e-5f, 0.5f, std::nextafter (1.0f, 0.0f), 1.0f, std::nextafter (1.0f, 2.0f), 1.3f, 4.0f,
        1e30f, inf,   -0.5f,  -inf,  nan};
    // The signs matter for any shortcut. A ratio below 1 gives a gain of 1 only with a positive
    // exponent: 0.5 to the power of -0.6 is about 1.52. With 0.6, a ratio of 4 gives about 2.30
    // and is cut to 2.2. Negative ratios with a fractional exponent give NaN, which std::clamp
    // passes through, and a NaN exponent still gives 1 at a ratio of exactly 1.
    const float exponents[] = {0.6f, 0.27f, 1e-6f, 2.0f, 0.0f, -0.6f, nan};
    const float limits[] = {2.2f, 1.0f};

    for (float limit : limits)
        for (float exponent : exponents)
            for (float ratio : ratios)
                EXPECT_TRUE (same (clampedPowerGain (ratio, exponent, limit),
                                   std::clamp (std::pow (ratio, exponent), 1.0f, limit)))
                    << "ratio " << ratio << " exponent " << exponent << " limit " << limit;
}
