/*
 * Sweeps three dynamics modules over parameter sets, sample rates and stereo or mid/side
 * operation, checking properties that hold whatever the exact gain law. A table of kinds is
 * crossed with the rates and modes into sweep cases, which refer to their kind by index. The
 * fixture turns the current case into a slot and a prepared module made by the factory, so the
 * tests reach the modules through their common base. Each test makes its own instances, so no
 * state passes from one to another.
 */
#include "DynamicsTestTools.h"

#include "dsp/modules/CompDsp.h"
#include "dsp/modules/LimiterDsp.h"
#include "dsp/modules/OttDsp.h"
#include "engine/runtime/ModuleFactory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

using namespace kolvaray;

namespace
{
struct KindCase
{
    // Goes into the generated test name, so it must be unique and made of letters and digits.
    const char* name;
    int typeId;
    std::vector<std::pair<int, float>> params;
    // Chooses the behaviour the slot is given, apart from its parameters. Two of the three limiter
    // kinds set it.
    bool v13;
    // Several bounds are plain ceilings in linear form: 15.85 is +24 dB, 0.8913 is -1 dB and
    // 0.2513 lies just over the -12 dB that LimiterDriven sets.
    float noiseBound; // largest output sample for noise peaking at 1
};

const std::vector<KindCase>& kindCases()
{
    // A function-local static is built on first use and lives until exit, so the table is ready
    // when the sweep is generated and references to its entries stay valid.
    static const std::vector<KindCase> cases = {
        {"CompDefaults", ModuleType::comp, {}, false, 1.0f},
        {"CompDrumHot",
         ModuleType::comp,
         {{0, 0.0f}, {1, -60.0f}, {2, 20.0f}, {3, 0.1f}, {4, 10.0f}, {6, 24.0f}},
         false,
         15.85f},
        {"CompVocalHalfMix", ModuleType::comp, {{0, 2.0f}, {1, -40.0f}, {6, 12.0f}, {7, 0.5f}}, false, 8.5f},
        {"LimiterDefaults", ModuleType::limiter, {}, true, 0.8913f},
        {"LimiterDriven", ModuleType::limiter, {{1, -12.0f}, {2, 1.0f}, {4, 36.0f}}, true, 0.2513f},
        {"LimiterClip", ModuleType::limiter, {{0, 1.0f}, {4, 24.0f}}, false, 0.8913f},
        {"OttDefaults", ModuleType::ott, {}, false, 15.85f},
        {"OttExtreme",
         ModuleType::ott,
         {{0, 1.0f}, {1, 0.0f}, {2, 2.0f}, {3, 2.0f}, {5, 24.0f}, {6, 24.0f}, {12, 12.0f}, {13, 12.0f}, {14, 12.0f}},
         false,
         15.85f},
        {"OttLegacy", ModuleType::ott, {{9, 1.0f}, {0, 1.0f}, {6, 24.0f}, {4, 0.6f}}, false, 15.85f},
    };
    return cases;
}

struct SweepCase
{
    size_t kind;
    double rate;
    bool midSide;
};

std::vector<SweepCase> sweepCases()
{
    // 9 kinds x 3 rates x 2 modes give 54 cases, and each of the four tests runs on all of them.
    std::vector<SweepCase> cases;
    for (size_t k = 0; k < kindCases().size(); ++k)
        for (double rate : {44100.0, 48000.0, 96000.0})
            for (bool midSide : {false, true})
                cases.push_back ({k, rate, midSide});
    return cases;
}

std::unique_ptr<ComponentDsp> makeKind (int typeId)
{
    return createDsp (typeId);
}

class CompLimiterOttSweep : public ::testing::TestWithParam<SweepCase>
{
protected:
    const KindCase& kind() const { return kindCases()[GetParam().kind]; }

    SlotRecord slot() const
    {
        auto s = dyntest::slotOf (kind().typeId);
        // The behaviour has to be set besides the parameters, as it is what separates kinds with
        // v13 from the rest.
        s.behaviour = slotBehaviourFor ({.slotV13 = kind().v13});
        for (const auto& [index, value] : kind().params)
            s.params[index] = value;
        return s;
    }

    std::unique_ptr<ComponentDsp> prepared() const
    {
        auto module = makeKind (kind().typeId);
        // 512 is the largest block the tests pass to these modules; a longer one would need a
        // larger value here.
        module->prepare (GetParam().rate, 512);
        return module;
    }
};

TEST_P (CompLimiterOttSweep, FactoryMakesTheKindsClass)
{
    const auto module = makeKind (kind().typeId);
    // Applied to the dereferenced pointer, typeid gives the class of the object and not of the
    // base. The comparison is exact, so a class derived from the expected one would fail.
    const auto& made = typeid (*module);
    switch (kind().typeId)
    {
        case ModuleType::comp:
            EXPECT_TRUE (made == typeid (CompDsp));
            break;
        case ModuleType::limiter:
            EXPECT_TRUE (made == typeid (LimiterDsp));
            break;
        default:
            EXPECT_TRUE (made == typeid (OttDsp));
            break;
    }
}

TEST_P (CompLimiterOttSweep, SilenceStaysSilence)
{
    auto module = prepared();
    juce::AudioBuffer<float> signal (2, (int) GetParam().rate);
    signal.clear();
    dyntest::render (*module, signal, slot(), 512, GetParam().midSide);
    // Makeup and upward gain have nothing to lift here, so the output must be exactly zero,
    // without a trace of noise or offset.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < signal.getNumSamples(); ++i)
            ASSERT_EQ (signal.getSample (ch, i), 0.0f) << ch << " " << i;
}

TEST_P (CompLimiterOttSweep, NoiseStaysFiniteAndBounded)
{
    auto module = prepared();
    auto signal = dyntest::lcgNoiseFloatBuffer (2, (int) GetParam().rate, 101u, 1.0f);
    dyntest::render (*module, signal, slot(), 512, GetParam().midSide);

    ASSERT_TRUE (dyntest::allFinite (signal));
    // Under mid/side a bound on left and right holds for mid and side as well.
    EXPECT_LE (std::max (dyntest::peak (signal, 0), dyntest::peak (signal, 1)), kind().noiseBound);
    // The lower bound keeps a module that mutes its output from passing as bounded. It looks at
    // the second half, when the start has passed.
    EXPECT_GT (dyntest::rms (signal, 0, signal.getNumSamples() / 2), 1e-3);
}

// Host block sizes change nothing once the per-block glides have settled. (OTT's splits stop gliding within
// 0.01 Hz of their target, a little sooner or later by block size, which leaves a difference far under the signal.)
TEST_P (CompLimiterOttSweep, OddHostBlocksGiveTheSameOutput)
{
    auto whole = prepared();
    auto chunked = prepared();
    const int total = (int) GetParam().rate;
    auto a = dyntest::lcgNoiseFloatBuffer (2, total, 103u, 0.7f);
    auto b = a;
    dyntest::render (*whole, a, slot(), 512, GetParam().midSide);

    ProcessContext ctx;
    ctx.midSide = GetParam().midSide;
    int start = 0, k = 0;
    // The sizes repeat every 1108 samples and range from a single sample to the prepared maximum,
    // so block borders keep shifting.
    const int sizes[] = {1, 17, 64, 511, 512, 3};
    while (start < total)
    {
        const int n = std::min (sizes[k++ % 6], total - start);
        // This buffer refers to b's memory from start onward without copying, so the module writes
        // its output straight into b.
        juce::AudioBuffer<float> block (b.getArrayOfWritePointers(), 2, start, n);
        chunked->process (block, slot(), ctx);
        start += n;
    }

    double difference = 0.0, level = 0.0;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = total / 2; i < total; ++i)
        {
            difference += std::pow ((double) a.getSample (ch, i) - b.getSample (ch, i), 2.0);
            level += std::pow ((double) a.getSample (ch, i), 2.0);
        }
    // The energy of the difference must lie 60 dB below that of the signal. The floor of 1e-30
    // keeps the logarithm finite when both outputs match exactly.
    EXPECT_LT (10.0 * std::log10 (std::max (difference, 1e-30) / level), -60.0);
}

INSTANTIATE_TEST_SUITE_P (Kinds, CompLimiterOttSweep, ::testing::ValuesIn (sweepCases()),
                          [] (const auto& info)
                          {
                              // Gives names such as CompDefaultsAt44100MidSide. The kind, the rate
                              // and the mode all take part, since two cases with one name would
                              // clash.
                              return std::string (kindCases()[info.param.kind].name) + "At" +
                                     std::to_string ((int) info.param.rate) + (info.param.midSide ? "MidSide" : "");
                          });
} // namespace
