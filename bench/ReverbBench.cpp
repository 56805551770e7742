/*
 * Times a RoomDsp on looped stereo noise, one benchmark run per entry of a settings table. The
 * run's argument picks the entry, whose values are laid over the module type's defaults in a slot
 * record. A callback then passes that record to the module with every block, so edits between
 * blocks reach the processing.
 */
#include "dsp/modules/RoomDsp.h"
#include "engine/model/ModuleTypes.h"
#include "StereoBlockLoop.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
using namespace kolvaray;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
// 64 whole blocks, 16384 samples, about 0.34 s at 48 kHz.
constexpr int loopLength = 64 * blockSize;

struct Setting
{
    const char* label;
    std::vector<std::pair<int, float>> params;
    bool moving; // a knob turns every block, so the room engine redesigns each time
};

const std::vector<Setting>& settings()
{
    static const std::vector<Setting> list = {
        {"algorithmic", {{ReverbParam::mix, 1.0f}}, false},
        {"algorithmic, SIZE moving", {{ReverbParam::mix, 1.0f}}, true},
        {"room (shoebox)", {{ReverbParam::mix, 1.0f}, {ReverbParam::model, 1.0f}}, false},
        {"room (shoebox), SIZE moving", {{ReverbParam::mix, 1.0f}, {ReverbParam::model, 1.0f}}, true},
        {"room (measured)", {{ReverbParam::mix, 1.0f}, {ReverbParam::model, 2.0f}}, false},
        {"room (shoebox), LINK off",
         {{ReverbParam::mix, 1.0f}, {ReverbParam::model, 1.0f}, {ReverbParam::link, 0.0f}},
         true},
        {"fully dry (resting)", {{ReverbParam::mix, 0.0f}}, false},
    };
    return list;
}

// The cost of one REVERB per stereo sample at 48 kHz, one call per block in mid/side as the chain
// calls it.
void reverbStereo48k (benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals;
    const auto& setting = settings()[(size_t) state.range (0)];

    SlotRecord slot;
    slot.typeId = ModuleType::reverb;
    slot.instance = 1;
    const auto& info = getModuleTypeInfo (ModuleType::reverb);
    for (int i = 0; i < info.paramCount; ++i)
        slot.params[i] = info.params[i].defaultValue;
    // Runs after the defaults so that the entry's values win; parameters it doesn't list keep
    // their defaults.
    for (const auto& [index, value] : setting.params)
        slot.params[index] = value;

    RoomDsp module;
    module.prepare (sampleRate, blockSize);
    module.record = slot;

    ProcessContext ctx;
    ctx.midSide = true;

    std::vector<float> input[2];
    std::mt19937 rng (5u);
    std::normal_distribution<float> noise (0.0f, 0.2f);
    // Both channels draw on one fixed-seed generator in turn, so they differ from each other but
    // repeat from run to run.
    for (auto& channel : input)
    {
        channel.resize ((size_t) loopLength);
        for (auto& x : channel)
            x = noise (rng);
    }

    juce::AudioBuffer<float> buffer (2, blockSize);
    int step = 0;

    runStereoBlocks (state, input, buffer,
                     [&] (juce::AudioBuffer<float>& block)
                     {
                         // Steps from 0.301 on the first block to 0.499 on the 199th, then drops
                         // to 0.3 and climbs again.
                         if (setting.moving)
                             slot.params[ReverbParam::size] = 0.3f + 0.001f * (float) (++step % 200);

                         module.process (block, slot, ctx);
                     });
    state.SetLabel (setting.label);
}

// The range is inclusive and must match the table's seven entries, as the lookup by argument is
// unchecked.
BENCHMARK (reverbStereo48k)->DenseRange (0, 6, 1)->ArgName ("setting");

} // namespace
