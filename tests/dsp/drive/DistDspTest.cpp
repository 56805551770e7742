#include "DistSignalTools.h"
#include "dsp/drive/DriveTables.h"
#include "dsp/drive/ShaperTape.h"

#include <gtest/gtest.h>

using namespace kolvaray;
using namespace kolvaray::disttest;

namespace
{
struct RateAlgorithm
{
    double rate;
    int algorithm;
};

std::vector<RateAlgorithm> everyAlgorithmAt (std::initializer_list<double> rates)
{
    std::vector<RateAlgorithm> cases;

    for (double r : rates)
        for (int a = 0; a < 44; ++a)
            cases.push_back ({r, a});

    return cases;
}

std::string caseName (const testing::TestParamInfo<RateAlgorithm>& info)
{
    return "rate" + std::to_string ((int) info.param.rate) + "_algo" + std::to_string (info.param.algorithm);
}

std::vector<float> impulseAt (int length, int position, float height = 0.01f)
{
    std::vector<float> s ((size_t) length, 0.0f);
    s[(size_t) position] = height;
    return s;
}

int peakIndex (const std::vector<float>& s)
{
    int best = 0;

    for (int i = 1; i < (int) s.size(); ++i)
        if (std::abs (s[(size_t) i]) > std::abs (s[(size_t) best]))
            best = i;

    return best;
}
} // namespace

//==============================================================================
// The latency the module reports is the one its output has, dry and wet, per algorithm.
class DistDspLatency : public testing::TestWithParam<RateAlgorithm>
{
};

// Wet paths without one broadband delay to compare: TAPE 15 IPS moves its delay with wow and
// flutter, RATE CRUSH holds samples, DISPERSE FOLD smears by design, and CASCADE FOLD leaves a
// fraction that the first-order fractional stage renders exactly only at low frequencies.
bool wetIsTimeable (int algorithm)
{
    return algorithm != 3 && algorithm != 20 && algorithm != 33 && algorithm != 40;
}

TEST_P (DistDspLatency, ReportedLatencyIsMeasuredOnDryAndWetPaths)
{
    const auto [rate, algorithm] = GetParam();
    auto slot = currentSlot (algorithm);
    slot.params[drive] = 0.0f;
    const int expected =
        maxDistLatency (rate, circuitLatency (3, rate), circuitLatency (4, rate), circuitLatency (27, rate));

    Rig impulseRig (rate);
    EXPECT_EQ (impulseRig.module.getLatencySamples(), 0) << "nothing reported before a V13 record arrives";
    slot.params[mix] = 0.0f;
    const auto dryImpulse = impulseRig.renderMono (impulseAt (4096, 1000), slot);
    ASSERT_EQ (impulseRig.module.getLatencySamples(), expected);
    EXPECT_EQ (peakIndex (dryImpulse) - 1000, expected);

    const auto noise = whiteNoise ((int) rate / 2, 0.03, 99);
    const int from = (int) rate / 10;
    const int length = (int) rate / 4;
    Rig dryRig (rate);
    const double dry = correlationDelay (noise, dryRig.renderMono (noise, slot), from, length, expected + 8);

    if (DistDsp::isCircuitAlgorithm (algorithm))
        EXPECT_NEAR (dry, expected, 0.6) << "matched dry of a circuit algorithm";
    else
        EXPECT_NEAR (dry, expected, 1e-3);

    slot.params[mix] = 1.0f;
    Rig wetRig (rate);
    const double wet = correlationDelay (noise, wetRig.renderMono (noise, slot), from, length, expected + 8);

    if (wetIsTimeable (algorithm))
        EXPECT_NEAR (wet, dry, 0.35);
}

INSTANTIATE_TEST_SUITE_P (Rates, DistDspLatency, testing::ValuesIn (everyAlgorithmAt ({44100.0, 48000.0, 96000.0})),
                          caseName);
