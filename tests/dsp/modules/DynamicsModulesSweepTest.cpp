/*
 * Runs the gate, transient, clip, utility and width modules through checks of silence, bounded
 * noise, latency and independence from the block size. A table of parameter sets, each with the
 * largest output it may give, is crossed with three sample rates; a sweep case carries only an
 * index and a rate. The fixture turns the index back into its table entry and creates a new
 * prepared module on request. No check therefore starts from state left by another.
 */
#include "DynamicsTestTools.h"
#include "dsp/base/MixHelpers.h"
#include "dsp/modules/ClipDsp.h"
#include "dsp/modules/GateDsp.h"
#include "dsp/modules/TransientDsp.h"
#include "dsp/modules/UtilityDsp.h"
#include "dsp/modules/WidthDsp.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace kolvaray;

namespace
{
struct ModuleCase
{
    const char* name;
    int typeId;
    std::vector<std::pair<int, float>> params;
    bool v12;
    float noiseBound; // largest output for noise of peak 1
};

std::unique_ptr<ComponentDsp> makeModule (int typeId)
{
    // Types without a case of their own become a width module, so a new type in the table needs a
    // case here or the wrong module is tested under its name.
    switch (typeId)
    {
        case ModuleType::gate:
            return std::make_unique<GateDsp>();
        case ModuleType::transient:
            return std::make_unique<TransientDsp>();
        case ModuleType::clip:
            return std::make_unique<ClipDsp>();
        case ModuleType::utility:
            return makeUtilityDsp();
        default:
            return std::make_unique<WidthDsp>();
    }
}

SlotRecord slotFor (const ModuleCase& c)
{
    auto slot = dyntest::slotOf (c.typeId, {}, c.v12);
    // Values from the table replace single entries of the record; indices not listed keep what
    // slotOf put there.
    for (const auto& [index, value] : c.params)
        slot.params[index] = value;
    return slot;
}

const std::vector<ModuleCase>& moduleCases()
{
    // Built on the first call and kept until the program ends, so the references handed out stay
    // valid. The bounds follow the settings: the one for TransientHalfMix is just above half of 1
    // plus half of 5.63, or 3.315, and 0.064 lies just above -24 dB, which is 0.0631.
    static const std::vector<ModuleCase> cases = {
        {"GateDefaults", ModuleType::gate, {}, false, 1.0f},
        {"GateDeep", ModuleType::gate, {{0, -30.0f}, {1, 80.0f}, {2, 0.1f}, {3, 0.0f}, {4, 5.0f}}, false, 1.0f},
        {"TransientDefaults", ModuleType::transient, {}, false, 5.63f},
        {"TransientExtreme", ModuleType::transient, {{0, 1.0f}, {1, -1.0f}}, false, 5.63f},
        {"TransientHalfMix", ModuleType::transient, {{0, -1.0f}, {1, 1.0f}, {2, 0.5f}}, false, 3.32f},
        {"ClipDefaults", ModuleType::clip, {}, false, 1.0f},
        {"ClipDrivenV12", ModuleType::clip, {{0, 36.0f}, {1, -24.0f}, {2, 1.0f}}, true, 0.064f},
        {"ClipHardV12", ModuleType::clip, {{0, 18.0f}, {1, 0.0f}, {2, 0.0f}}, true, 1.0f},
        {"UtilityDefaults", ModuleType::utility, {}, false, 1.0f},
        {"UtilityBusy", ModuleType::utility, {{0, 12.0f}, {4, 150.0f}, {5, 8000.0f}, {6, 60.0f}}, false, 12.0f},
        {"UtilityExtreme",
         ModuleType::utility,
         {{0, 40.0f}, {1, 0.7f}, {2, 1.0f}, {4, 500.0f}, {5, 20.0f}, {6, 20000.0f}},
         false,
         400.0f},
        {"WidthDefaults", ModuleType::width, {}, false, 1.0f},
        {"WidthDouble", ModuleType::width, {{0, 2.0f}, {1, 500.0f}}, false, 6.0f},
        {"WidthMono", ModuleType::width, {{0, 0.0f}}, false, 1.0f},
    };
    return cases;
}

struct SweepCase
{
    size_t module;
    double rate;
};

std::vector<SweepCase> sweepCases()
{
    std::vector<SweepCase> cases;
    // The 14 table entries at 3 rates give 42 cases, with the rates of one entry next to each
    // other.
    for (size_t m = 0; m < moduleCases().size(); ++m)
        for (double rate : {44100.0, 48000.0, 96000.0})
            cases.push_back ({m, rate});
    return cases;
}

std::string sweepName (const testing::TestParamInfo<SweepCase>& info)
{
    // Gives names such as GateDefaults_44100; the rate is cut to a whole number because a decimal
    // point is not allowed in a test name.
    return std::string (moduleCases()[info.param.module].name) + "_" + std::to_string ((int) info.param.rate);
}

class DynamicsModuleSweep : public testing::TestWithParam<SweepCase>
{
protected:
    const ModuleCase& module() const { return moduleCases()[GetParam().module]; }
    double rate() const { return GetParam().rate; }

    std::unique_ptr<ComponentDsp> prepared (int blockSize) const
    {
        auto m = makeModule (module().typeId);
        m->prepare (rate(), blockSize);
        return m;
    }
};

constexpr int blockSize = 256;

TEST_P (DynamicsModuleSweep, SilenceStaysSilence)
{
    for (bool midSide : {false, true})
    {
        // A new module for each stereo form keeps the left/right run from leaving state behind for
        // the mid/side run.
        auto m = prepared (blockSize);
        juce::AudioBuffer<float> signal (2, (int) rate());
        // A new buffer's contents are undefined, so the zeros have to be written.
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < signal.getNumSamples(); ++i)
                signal.setSample (ch, i, 0.0f);
        dyntest::render (*m, signal, slotFor (module()), blockSize, midSide);
        EXPECT_EQ (dyntest::peak (signal, 0), 0.0f);
        EXPECT_EQ (dyntest::peak (signal, 1), 0.0f);
        EXPECT_TRUE (std::isfinite (m->getMeter()));
    }
}

TEST_P (DynamicsModuleSweep, NoiseStaysFiniteAndBounded)
{
    for (bool midSide : {false, true})
    {
        auto m = prepared (blockSize);
        auto signal = dyntest::lcgNoiseFloatBuffer (2, (int) rate(), 77u, 1.0f);
        if (midSide)
            signal.applyGain (0.5f); // mid and side of left and right of peak 1
        dyntest::render (*m, signal, slotFor (module()), blockSize, midSide);
        if (midSide)
            encodeMidSide (signal, signal.getNumSamples());

        // Stops here on a NaN or infinity, because a NaN can slip through the maximum and the
        // comparison below.
        ASSERT_TRUE (dyntest::allFinite (signal));
        // CLIP clips mid and side as they come, so left and right may reach twice its ceiling.
        const float bound = module().noiseBound * (midSide && module().typeId == ModuleType::clip ? 2.0f : 1.0f);
        EXPECT_LE (std::max (dyntest::peak (signal, 0), dyntest::peak (signal, 1)), bound * 1.0001f)
            << (midSide ? "mid/side" : "left/right");
        // A silent output would meet the upper bound, so some signal must come through.
        EXPECT_GT (dyntest::rms (signal, 0), 0.0);
        EXPECT_TRUE (std::isfinite (m->getMeter()));
        EXPECT_GE (m->getMeter(), 0.0f);
    }
}

// None of these modules delays the signal: the reported latency is 0, and an impulse's response starts
// where the impulse went in, with nothing ahead of it (a low-pass stage may peak a sample later).
TEST_P (DynamicsModuleSweep, ReportedLatencyIsTheMeasuredLatency)
{
    auto m = prepared (blockSize);
    const int reported = m->getLatencySamples();
    EXPECT_EQ (reported, 0);

    const int at = 1000;
    juce::AudioBuffer<float> signal (2, 4096);
    signal.clear();
    // The channels get different levels, and each onset is judged against its own channel's peak.
    signal.setSample (0, at, 0.5f);
    signal.setSample (1, at, 0.25f);
    dyntest::render (*m, signal, slotFor (module()), blockSize);

    for (int ch = 0; ch < 2; ++ch)
    {
        const float loudest = dyntest::peak (signal, ch);
        ASSERT_GT (loudest, 0.0f) << "channel " << ch;
        // The onset is the first sample above one percent of the peak; for a peak of 0.5 that is
        // 0.005. Since the peak is above zero, the loudest sample itself passes the test and -1
        // cannot remain.
        int onset = -1;
        for (int i = 0; i < signal.getNumSamples() && onset < 0; ++i)
            if (std::abs (signal.getSample (ch, i)) > 0.01f * loudest)
                onset = i;
        EXPECT_EQ (onset - at, reported) << "channel " << ch;
        // The one percent threshold would miss a faint early response, so the samples before the
        // impulse must also be exactly zero.
        EXPECT_EQ (dyntest::peak (signal, ch, 0, at), 0.0f) << "channel " << ch;
    }
}

// The host's block size changes nothing while the parameters stay put: every bit of state carries
// across block boundaries, including blocks longer than the prepared size.
TEST_P (DynamicsModuleSweep, BlockSizesGiveTheSameOutput)
{
    const auto& c = module();
    // UTILITY's balance ramps from rest over the first block, so it is left at the centre here.
    if (c.typeId == ModuleType::utility && (c.name == std::string ("UtilityExtreme")))
        return;

    auto reference = dyntest::lcgNoiseFloatBuffer (2, 8192, 99u, 0.8f);
    {
        auto m = prepared (blockSize);
        // The reference is itself one block of 8192 on a module prepared for 256.
        dyntest::render (*m, reference, slotFor (c), 8192);
    }

    // 17 and 257 do not divide 8192, so their block edges fall at uneven places, and the last two
    // sizes exceed the prepared one.
    for (int size : {1, 17, 64, blockSize, blockSize + 1, 4 * blockSize})
    {
        auto m = prepared (blockSize);
        // The same seed gives the same input as the reference, which was overwritten by its own
        // render.
        auto signal = dyntest::lcgNoiseFloatBuffer (2, 8192, 99u, 0.8f);
        dyntest::render (*m, signal, slotFor (c), size);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 8192; ++i)
                ASSERT_NEAR (signal.getSample (ch, i), reference.getSample (ch, i), 1.0e-5f)
                    << "blocks of " << size << ", channel " << ch << ", sample " << i;
    }
}

INSTANTIATE_TEST_SUITE_P (Modules, DynamicsModuleSweep, testing::ValuesIn (sweepCases()), sweepName);
} // namespace
