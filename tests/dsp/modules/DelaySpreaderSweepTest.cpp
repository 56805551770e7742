/*
 * Renders the delay and spreader modules over a table of parameter sets and checks exact silence,
 * finite and bounded noise, and output that does not depend on the block size. Each test receives
 * an index into that table, builds a slot record from the entry, creates the module by type and
 * prepares it before the first render. Rendering works in place: the buffer that held the input
 * holds the output afterwards.
 */
#include "DynamicsTestTools.h"
#include "dsp/modules/DelayCompDsp.h"
#include "dsp/modules/SpreaderDsp.h"
#include "engine/model/ModuleTypes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>

namespace
{
using kolvaray::ComponentDsp;
namespace ModuleType = kolvaray::ModuleType;
using kolvaray::SlotRecord;

struct KindCase
{
    const char* name;
    int typeId;
    std::vector<std::pair<int, float>> params;
};

// Both suites take their index range from the size of this table, so a new row is tested without
// further edits. The names become part of test names, so they must be unique and hold only
// letters, digits and underscores.
const KindCase kinds[] = {
    {"DelayDefaults", ModuleType::delay, {}},
    {"DelayHotPingPong",
     ModuleType::delay,
     {{1, 1.0f}, {2, 0.95f}, {3, 20.0f}, {4, 20000.0f}, {5, 1.0f}, {6, 1.0f}, {7, 0.0f}}},
    {"DelayShortFull", ModuleType::delay, {{0, 1.0f}, {2, 0.95f}, {3, 20.0f}, {4, 20000.0f}, {6, 1.0f}}},
    {"SpreaderDefaults", ModuleType::spreader, {}},
    {"SpreaderInvertedShort", ModuleType::spreader, {{0, 0.0f}, {2, 20.0f}, {3, 1.0f}}},
};

std::unique_ptr<ComponentDsp> make (int typeId)
{
    // Any type other than delay falls through to the spreader, so a row with a third type would be
    // run as a spreader.
    if (typeId == ModuleType::delay)
        return std::make_unique<kolvaray::DelayCompDsp>();
    return std::make_unique<kolvaray::SpreaderDsp>();
}

SlotRecord slotFor (const KindCase& k)
{
    auto slot = dyntest::slotOf (k.typeId);
    // Only the listed indices are overwritten; DelayShortFull, for example, leaves 1 and 5 as
    // slotOf set them.
    for (const auto& [index, value] : k.params)
        slot.params[index] = value;
    return slot;
}

class DelaySpreaderSweep : public ::testing::TestWithParam<std::tuple<int, double, bool>>
{
};

// Silence stays exact silence; two seconds of hot noise stay finite and bounded (a feedback of at most
// 0.95 through filters that never boost can grow a repeat sum by at most twenty times).
TEST_P (DelaySpreaderSweep, SilenceStaysSilentAndNoiseStaysBounded)
{
    const auto& kind = kinds[std::get<0> (GetParam())];
    const double rate = std::get<1> (GetParam());
    const bool midSide = std::get<2> (GetParam());
    const auto slot = slotFor (kind);
    auto module = make (kind.typeId);
    module->prepare (rate, 512);

    juce::AudioBuffer<float> silence (2, (int) rate / 2);
    silence.clear();
    dyntest::render (*module, silence, slot, 512, midSide);
    EXPECT_EQ (dyntest::peak (silence, 0), 0.0f);
    EXPECT_EQ (dyntest::peak (silence, 1), 0.0f);

    // The noise goes through the same instance without another prepare, so it follows directly on
    // the silent run.
    auto noise = dyntest::lcgNoiseFloatBuffer (2, (int) (2 * rate), 77u, 1.0f);
    dyntest::render (*module, noise, slot, 512, midSide);
    ASSERT_TRUE (dyntest::allFinite (noise));
    EXPECT_LT (std::max (dyntest::peak (noise, 0), dyntest::peak (noise, 1)), 25.0f);
    // A module that went dead would pass the upper bound, so a lower one is needed too.
    EXPECT_GT (dyntest::rms (noise, 0), 0.05);
}

INSTANTIATE_TEST_SUITE_P (KindsRatesForms, DelaySpreaderSweep,
                          ::testing::Combine (::testing::Range (0, (int) std::size (kinds)),
                                              ::testing::Values (44100.0, 48000.0, 96000.0), ::testing::Bool()),
                          [] (const auto& info)
                          {
                              return std::string (kinds[std::get<0> (info.param)].name) + "_" +
                                     std::to_string ((int) std::get<1> (info.param)) +
                                     (std::get<2> (info.param) ? "_MidSide" : "_LeftRight");
                          });

class DelaySpreaderBlockSizes : public ::testing::TestWithParam<std::tuple<int, int>>
{
};

// With steady settings the host's block size changes nothing: any split gives one long render's output.
TEST_P (DelaySpreaderBlockSizes, SplitRendersMatchOneLongRender)
{
    const auto& kind = kinds[std::get<0> (GetParam())];
    const int block = std::get<1> (GetParam());
    const auto slot = slotFor (kind);
    constexpr int prepared = 512;

    auto whole = make (kind.typeId);
    auto split = make (kind.typeId);
    whole->prepare (48000.0, 8192);
    // The split module is prepared for 512, the largest block size in the suite, while the other
    // gets all 8192 samples in one call.
    split->prepare (48000.0, prepared);

    auto reference = dyntest::lcgNoiseFloatBuffer (2, 8192, 12u, 0.5f);
    // The copy has to be taken before rendering, since rendering replaces the reference input.
    auto signal = reference;
    dyntest::render (*whole, reference, slot, 8192, true);
    dyntest::render (*split, signal, slot, block, true);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < signal.getNumSamples(); ++i)
            ASSERT_NEAR (signal.getSample (ch, i), reference.getSample (ch, i), 1.0e-5f) << ch << " at " << i;
}

INSTANTIATE_TEST_SUITE_P (HostBlocks, DelaySpreaderBlockSizes,
                          ::testing::Combine (::testing::Range (0, (int) std::size (kinds)),
                                              ::testing::Values (1, 17, 64, 512)));

} // namespace
