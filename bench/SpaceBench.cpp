/*
 * Times the delay and spreader modules on stereo noise, one benchmark argument per entry of a
 * settings table. A slot is filled from the module type's defaults, then the entry's overrides are
 * laid over it. The prepared module goes to runStereoBlocks, which copies in each block, calls
 * processSlot on it and reports the cost per stereo sample.
 */
#include "dsp/modules/DelayCompDsp.h"
#include "dsp/modules/SpreaderDsp.h"
#include "engine/model/ModuleTypes.h"
#include "StereoBlockLoop.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <random>
#include <vector>

namespace
{
using namespace kolvaray;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
// 16384 samples, about 0.34 s. Being a multiple of blockSize, it brings the read position back to
// exactly 0, so no block runs past the end.
constexpr int loopLength = 64 * blockSize;

std::array<std::vector<float>, 2> makeInput()
{
    std::array<std::vector<float>, 2> input;
    // The fixed seed gives each setting and each run the same noise.
    std::mt19937 rng (5u);
    std::normal_distribution<float> noise (0.0f, 0.2f);
    for (auto& channel : input)
    {
        channel.resize ((size_t) loopLength);
        for (auto& sample : channel)
            sample = noise (rng);
    }
    return input;
}

struct Setting
{
    const char* label;
    int typeId;
    std::vector<std::pair<int, float>> params;
    bool reader; // a card attached to the module's tap
};

const std::vector<Setting>& settings()
{
    static const std::vector<Setting> list = {
        {"DELAY defaults", ModuleType::delay, {}, false},
        {"DELAY synced ping-pong, feedback 0.9", ModuleType::delay, {{1, 1.0f}, {2, 0.9f}, {5, 1.0f}}, false},
        {"DELAY fully wet + card", ModuleType::delay, {{6, 1.0f}}, true},
        {"SPREADER defaults", ModuleType::spreader, {}, false},
        {"SPREADER inverted, half mix", ModuleType::spreader, {{3, 1.0f}, {4, 0.5f}}, false},
    };
    return list;
}

std::unique_ptr<ComponentDsp> makeModule (int typeId)
{
    // Each id other than delay gets a spreader, so a setting for a third type needs its own
    // branch.
    if (typeId == ModuleType::delay)
        return std::make_unique<DelayCompDsp>();
    return std::make_unique<SpreaderDsp>();
}

// The per-sample cost of one stereo space module at 48 kHz, called the way the chain does: one slot step
// per block, in mid/side, at 120 BPM.
void spaceStereo48k (benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals;
    const auto& setting = settings()[(size_t) state.range (0)];

    SlotRecord slot;
    slot.typeId = (std::uint8_t) setting.typeId;
    slot.instance = 1;
    const auto& info = getModuleTypeInfo (setting.typeId);
    for (int i = 0; i < info.paramCount; ++i)
        slot.params[i] = info.params[i].defaultValue;
    // Overrides come after the defaults, so parameters a setting does not list keep their default.
    for (const auto& [index, value] : setting.params)
        slot.params[index] = value;

    auto module = makeModule (setting.typeId);
    module->prepare (sampleRate, blockSize);
    module->record = slot;
    if (setting.reader)
        module->getTap()->readers.store (1);

    ProcessContext ctx;
    ctx.midSide = true;
    ctx.bpm = 120.0;

    const auto input = makeInput();
    juce::AudioBuffer<float> buffer (2, blockSize);
    runStereoBlocks (state, input, buffer, [&] (juce::AudioBuffer<float>& block) { processSlot (*module, block, slot, ctx); });
    state.SetLabel (setting.label);
}

// The range indexes settings() unchecked: 0 to 4 for its five entries. Change both together.
BENCHMARK (spaceStereo48k)->DenseRange (0, 4, 1)->ArgName ("setting");

} // namespace
