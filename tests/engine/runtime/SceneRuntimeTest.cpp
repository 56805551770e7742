/*
 * Renders whole scenes through EngineRig and checks how bands are split, summed, soloed and muted.
 * Each test builds a value tree, hands it to the rig with use, places the eye and then renders
 * buffers in place. A later edit of the tree is followed by another use before the next render.
 * Flatness is judged against a scene without bands, solo by the level of a steady tone, and mute
 * by following the fade sample by sample.
 */
#include "EngineRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{
using namespace kolvaray;
using namespace kolvaray::enginetest;

struct FlatCase
{
    // Power of two of the factor shown in the test name: 0 to 3 read as x1, x2, x4 and x8.
    int factorIndex;
    int bands;
};

// Band layouts whose edges are stored out of frequency order; 1 and 2 bands leave gaps that pass
// unprocessed around them.
juce::ValueTree bandLayout (int count)
{
    auto tree = makeEngineTree();
    auto scene = sceneOf (tree, 0);
    scene.setProperty ("multi", 1, nullptr);
    std::vector<juce::ValueTree> bands;

    if (count == 1)
    {
        bands.push_back (makeBand (100.0, 5000.0, 7));
    }
    else if (count == 2)
    {
        bands.push_back (makeBand (60.0, 600.0, 3));
        bands.push_back (makeBand (600.0, 9000.0, 11));
    }
    else
    {
        for (int j = 0; j < count; ++j)
        {
            // Edges are spaced evenly in log frequency from 30 Hz to 30 * 600 = 18000 Hz. With 20
            // bands each is about 1.38 times as wide as the one below, the first running from 30
            // to about 41.3 Hz. One band's hi and the next one's lo come from the same expression,
            // so they match exactly.
            const double lo = 30.0 * std::pow (600.0, (double) j / count);
            const double hi = 30.0 * std::pow (600.0, (double) (j + 1) / count);
            bands.push_back (makeBand (lo, hi, j));
        }
    }

    std::mt19937 rng (9u);
    std::shuffle (bands.begin(), bands.end(), rng);

    for (auto& band : bands)
        scene.appendChild (band, nullptr);

    return tree;
}

std::vector<float> renderNoise (EngineRig& rig, const std::vector<float>& noise)
{
    std::vector<std::vector<float>> io{noise, noise};
    rig.render (io);
    return io[0];
}

class BandSum : public ::testing::TestWithParam<FlatCase>
{
};

// Empty band chains split the scene and add it back flat: white noise through the bands has the
// magnitude response of white noise through the single channel.
TEST_P (BandSum, EmptyBandChainsSumFlat)
{
    const int order = 14;
    const auto noise = periodicNoise (order, 4, 5u, 0.3f);
    EngineRig reference (GetParam().factorIndex);
    reference.use (makeEngineTree());
    reference.setEye (-100.0f, true);
    const auto flat = renderNoise (reference, noise);

    EngineRig split (GetParam().factorIndex);
    split.use (bandLayout (GetParam().bands));
    split.setEye (-100.0f, true);
    ASSERT_EQ (split.config->scenes[0].bandCount, GetParam().bands);
    // Both responses below are taken with the reference's latency, so the two rigs must agree on
    // it.
    ASSERT_EQ (split.latency(), reference.latency());
    const auto banded = renderNoise (split, noise);

    const auto a = periodicResponse (noise, flat, order, 2, reference.latency());
    const auto b = periodicResponse (noise, banded, order, 2, reference.latency());
    const double binHz = 48000.0 / (1 << order);
    double worst = 0.0;

    // A bin is 48000 / 16384 = 2.93 Hz wide, so k runs from 7 to 6826. Dividing by the reference
    // cancels what both paths share; the limit of 0.05 dB is about 0.6 % in magnitude.
    for (int k = (int) std::ceil (20.0 / binHz); k <= (int) (20000.0 / binHz); ++k)
        worst = std::max (worst, std::abs (20.0 * std::log10 (b[(size_t) k] / a[(size_t) k])));

    EXPECT_LT (worst, 0.05) << "largest deviation " << worst << " dB";
}

INSTANTIATE_TEST_SUITE_P (Layouts, BandSum,
                          ::testing::Values (FlatCase{0, 1}, FlatCase{0, 2}, FlatCase{0, 20}, FlatCase{1, 1},
                                             FlatCase{1, 2}, FlatCase{1, 20}, FlatCase{2, 1}, FlatCase{2, 2},
                                             FlatCase{2, 20}, FlatCase{3, 1}, FlatCase{3, 2}, FlatCase{3, 20}),
                          [] (const auto& info) {
                              return "x" + std::to_string (1 << info.param.factorIndex) + "Bands" +
                                     std::to_string (info.param.bands);
                          });

float steadyGainDb (EngineRig& rig, double frequency)
{
    const int total = 24000;
    std::vector<std::vector<float>> io (2, std::vector<float> ((size_t) total));

    for (int i = 0; i < total; ++i)
        io[0][(size_t) i] = io[1][(size_t) i] = 0.25f * (float) std::sin (2.0 * pi * frequency * i / 48000.0);

    rig.render (io);
    float peak = 0.0f;

    // Only the second half, 0.25 s, is measured, so the filters' onset does not count.
    for (int i = total / 2; i < total; ++i)
        peak = std::max (peak, std::abs (io[0][(size_t) i]));

    // The floor keeps log10 away from zero: total silence reads as about -168 dB, still above the
    // -200 dB lower bound of the solo cases.
    return 20.0f * std::log10 (std::max (peak, 1.0e-9f) / 0.25f);
}

struct SoloCase
{
    double frequency;
    float lowestDb;
    float highestDb;
};

class SoloedBand : public ::testing::TestWithParam<SoloCase>
{
};

TEST_P (SoloedBand, SilencesEverythingFarOutsideItsEdges)
{
    auto tree = makeEngineTree();
    auto scene = sceneOf (tree, 0);
    scene.setProperty ("multi", 1, nullptr);
    auto solo = makeBand (200.0, 2000.0, 1);
    solo.setProperty ("solo", 1, nullptr);
    // The neighbours cover 40 Hz and 10 kHz, so those tones fall silent because of the solo and
    // not because no band holds them. The soloed band is stored between them, out of frequency
    // order.
    scene.appendChild (makeBand (2000.0, 20000.0, 2), nullptr);
    scene.appendChild (solo, nullptr);
    scene.appendChild (makeBand (20.0, 200.0, 0), nullptr);

    EngineRig rig (1);
    rig.use (tree);
    rig.setEye (-100.0f, true);
    const float gain = steadyGainDb (rig, GetParam().frequency);
    EXPECT_GE (gain, GetParam().lowestDb);
    EXPECT_LE (gain, GetParam().highestDb);
}

INSTANTIATE_TEST_SUITE_P (Tones, SoloedBand,
                          ::testing::Values (SoloCase{40.0, -200.0f, -40.0f}, SoloCase{630.0, -0.5f, 0.5f},
                                             SoloCase{10000.0, -200.0f, -40.0f}));

// Muting a band fades it out over 10 ms, after which its chain stops and reads 0; unmuting fades it
// back in over 10 ms.
TEST (BandMute, FadesOverTenMilliseconds)
{
    auto tree = makeEngineTree();
    auto scene = sceneOf (tree, 0);
    scene.setProperty ("multi", 1, nullptr);
    auto band = makeBand (20.0, 20000.0, 4);
    scene.appendChild (band, nullptr);

    EngineRig rig (0, 240);
    rig.use (tree);
    rig.setEye (-100.0f, true);
    const int latency = rig.latency();
    // 10 ms at 48 kHz.
    const int fade = 480;

    auto renderConstant = [&rig] (int samples)
    {
        std::vector<std::vector<float>> io{std::vector<float> ((size_t) samples, 0.5f)};
        rig.render (io);
        return io[0];
    };

    const auto before = renderConstant (2400);
    EXPECT_FLOAT_EQ (before.back(), 0.5f);

    // A ValueTree is a handle to shared data, so this also changes the band inside tree; use then
    // passes the new state to the rig.
    band.setProperty ("mute", 1, nullptr);
    rig.use (tree);
    const auto muting = renderConstant (2400);
    const auto after = renderConstant (480);

    for (int k = 0; k < fade + 10; ++k)
    {
        // The fade appears in the output after the latency. The first sample is 0.5 * 479 / 480 =
        // 0.499, k = 479 reaches 0, and the ten samples after it must stay there.
        const float expected = 0.5f * std::max (0.0f, 1.0f - (float) (k + 1) / fade);
        ASSERT_NEAR (muting[(size_t) (latency + k)], expected, 1.0e-4f) << "sample " << k;
    }

    EXPECT_EQ (after.back(), 0.0f);
    // The chain is found under 4, the last argument given to makeBand.
    EXPECT_EQ (rig.engine().scenes[0].chains[4]->peak.load(), 0.0f);

    band.setProperty ("mute", 0, nullptr);
    rig.use (tree);
    const auto unmuting = renderConstant (2400);

    for (int k = 0; k < fade + 10; ++k)
    {
        // The mirror of the fade out: k = 0 gives 0.5 / 480 = 0.001, and 0.5 is reached at k = 479
        // and held.
        const float expected = 0.5f * std::min (1.0f, (float) (k + 1) / fade);
        ASSERT_NEAR (unmuting[(size_t) (latency + k)], expected, 1.0e-4f) << "sample " << k;
    }
}

} // namespace
