/*
 * Checks that the latency reported by the engine, and by the processor to its host, is the sample
 * at which an impulse really comes out when LIMITER slots sit in the chain. Each case sets up
 * limiters that are on or bypassed, renders one impulse and compares the index of the output peak
 * with the reported value. The engine cases cross four chain layouts with four oversampling
 * factors. The processor cases cross the factors with bypass and a state mark, and read the
 * latency only after the oversampling switch has settled.
 */
#include "../../engine/runtime/EngineRig.h"
#include "../../processor/ProcessorRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
using namespace kolvaray;
using namespace kolvaray::enginetest;

enum class Layout
{
    masterLimiter,
    masterLimiterBypassed,
    bandLimiterBypassedAndMasterLimiter,
    twoMasterLimitersOneBypassed
};

// The text becomes part of a GoogleTest case name, so it may hold only letters, digits and
// underscores and must differ for each layout.
const char* layoutName (Layout layout)
{
    switch (layout)
    {
        case Layout::masterLimiter:
            return "MasterLimiter";
        case Layout::masterLimiterBypassed:
            return "MasterLimiterBypassed";
        case Layout::bandLimiterBypassedAndMasterLimiter:
            return "BandLimiterBypassedAndMasterLimiter";
        case Layout::twoMasterLimitersOneBypassed:
            return "TwoMasterLimitersOneBypassed";
    }
    return "";
}

// Appends a slot to the channel's comma-separated order and stores its properties under the slot's
// id as prefix. On an empty channel instance 1 gives the order "l1", and instance 2 then makes it
// "l1,l2". The instance must be new to the channel, or its id would be listed twice. The ValueTree
// is passed by value but shares its data, so the caller's tree changes.
void addLimiter (juce::ValueTree channel, int instance, bool bypassed)
{
    const juce::String id = "l" + juce::String (instance);
    const auto order = channel.getProperty ("order").toString();
    channel.setProperty ("order", order.isEmpty() ? id : order + "," + id, nullptr);
    channel.setProperty (id + "Power", bypassed ? 0 : 1, nullptr);
    for (const char* mark : {"V12", "V13", "V143", "V143b", "V143c"})
        channel.setProperty (id + mark, 1, nullptr);
}

juce::ValueTree makeLayout (Layout layout)
{
    auto tree = makeEngineTree();

    for (int k = 0; k < 2; ++k)
    {
        auto master = masterOf (tree, k);

        switch (layout)
        {
            case Layout::masterLimiter:
                addLimiter (master, 1, false);
                break;
            case Layout::masterLimiterBypassed:
                addLimiter (master, 1, true);
                break;
            case Layout::bandLimiterBypassedAndMasterLimiter:
            {
                // Only the upper band holds a limiter, so the two bands line up again only if the
                // lower one is delayed by the same amount; the master's limiter adds its own delay
                // on top.
                auto scene = sceneOf (tree, k);
                scene.setProperty ("multi", 1, nullptr);
                scene.appendChild (makeBand (20.0, 400.0, 0), nullptr);
                auto upper = makeBand (400.0, 20000.0, 1);
                addLimiter (upper, 1, true);
                scene.appendChild (upper, nullptr);
                addLimiter (master, 2, false);
                break;
            }
            case Layout::twoMasterLimitersOneBypassed:
                addLimiter (master, 1, false);
                addLimiter (master, 2, true);
                break;
        }
    }

    return tree;
}

struct LatencyCase
{
    // Exponent of the oversampling factor: 0 to 3 stand for 1x, 2x, 4x and 8x.
    int factorIndex;
    Layout layout;
};

class LimiterChainLatency : public ::testing::TestWithParam<LatencyCase>
{
};

// The LIMITER delays its chain by its lookahead whether it processes or is bypassed; the engine's reported
// latency is where an impulse comes out, at every oversampling factor.
TEST_P (LimiterChainLatency, ReportedLatencyIsTheMeasuredImpulseDelay)
{
    EngineRig rig (GetParam().factorIndex);
    rig.use (makeLayout (GetParam().layout));
    rig.setEye (-100.0f, true);

    const int total = 8192;
    // Leaves 5191 samples behind the impulse, which bounds the latency this buffer can show.
    const int at = 3000;
    std::vector<std::vector<float>> io (2, std::vector<float> ((size_t) total, 0.0f));
    io[0][(size_t) at] = 0.05f;
    io[1][(size_t) at] = 0.05f;
    rig.render (io);

    const int latency = rig.latency();
    // Rules out an agreement of two zeros, where nothing is delayed and nothing is reported.
    EXPECT_GT (latency, 100);
    EXPECT_EQ (peakIndex (io[0]) - at, latency);
    EXPECT_EQ (peakIndex (io[1]) - at, latency);
    // Even near silence has a peak index, so the impulse must also keep more than a fifth of its
    // 0.05.
    EXPECT_GT (std::abs (io[0][(size_t) (at + latency)]), 0.01f);
}

std::vector<LatencyCase> latencyCases()
{
    std::vector<LatencyCase> cases;
    for (int f = 0; f <= 3; ++f)
        for (auto layout : {Layout::masterLimiter, Layout::masterLimiterBypassed,
                            Layout::bandLimiterBypassedAndMasterLimiter, Layout::twoMasterLimitersOneBypassed})
            cases.push_back ({f, layout});
    return cases;
}

INSTANTIATE_TEST_SUITE_P (Factors, LimiterChainLatency, ::testing::ValuesIn (latencyCases()),
                          [] (const auto& info) {
                              return std::string ("x") + std::to_string (1 << info.param.factorIndex) +
                                     layoutName (info.param.layout);
                          });

struct ProcessorCase
{
    int oversample; // "OFF", "2x", "4x", "8x"
    bool bypassed;
    bool lookahead; // the "v13lim" mark: the output ceiling limiter's delay comes on top
};

class LimiterProcessorLatency : public ::testing::TestWithParam<ProcessorCase>
{
};

// What the host is told is where the sound arrives: a MASTER LIMITER, processing or bypassed, after a switch to
// every oversampling factor.
TEST_P (LimiterProcessorLatency, ReportedLatencyIsWhereTheImpulseArrives)
{
    const auto c = GetParam();
    processortest::ProcessorRig rig;
    if (c.lookahead)
        rig.markState ("v13lim");

    rig.coresOff();
    for (int scene = 0; scene < 2; ++scene)
        addLimiter (rig.master (scene), 1, c.bypassed);
    rig.setParameter ("reactor", -100.0f);
    rig.prepare();
    rig.settle();

    rig.setParameter ("oversample", (float) c.oversample);
    rig.sync();
    rig.settle();
    // The switch must be in force before the latency is read, or the previous factor would be
    // tested instead.
    ASSERT_EQ (rig.processor.activeOversamplingIndex.load(), c.oversample);

    const int latency = rig.latency();
    auto buffer = processortest::impulse (2, 8192, 1000, 0.25f);
    rig.render (buffer);

    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_EQ (processortest::peakIndex (buffer, ch), 1000 + latency) << "channel " << ch;
        EXPECT_GT (std::abs (buffer.getSample (ch, 1000 + latency)), 0.2f) << "channel " << ch;
    }
}

std::vector<ProcessorCase> processorCases()
{
    std::vector<ProcessorCase> cases;
    for (int f = 0; f <= 3; ++f)
        for (bool bypassed : {false, true})
            for (bool lookahead : {false, true})
                cases.push_back ({f, bypassed, lookahead});
    return cases;
}

INSTANTIATE_TEST_SUITE_P (Factors, LimiterProcessorLatency, ::testing::ValuesIn (processorCases()),
                          [] (const auto& info)
                          {
                              // Index 3, bypassed and without the mark, gives "x8Bypassed".
                              return std::string ("x") + std::to_string (1 << info.param.oversample) +
                                     (info.param.bypassed ? "Bypassed" : "Processing") +
                                     (info.param.lookahead ? "Lookahead" : "");
                          });
} // namespace
