/*
 * Times FilterDsp and PhaserDsp through their common ComponentDsp interface, with one benchmark
 * run per entry of a settings table. The benchmark's argument picks the entry, whose type decides
 * both the default parameters and the class that is built. The entry's values are laid over those
 * defaults in a slot record, which goes to the module before the loop and again with each block.
 * The noise is made beforehand, and runStereoBlocks drives the processing through a callback.
 */
#include "StereoBlockLoop.h"
#include "dsp/modules/FilterDsp.h"
#include "dsp/modules/PhaserDsp.h"
#include "engine/model/ModuleTypes.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace
{
using namespace kolvaray;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
// 16384 samples, about a third of a second, and a whole number of blocks.
constexpr int loopLength = 64 * blockSize;

// Noise under a slow swell, so envelopes move the cutoff and the sweep.
std::array<std::vector<float>, 2> makeInput()
{
    // Both channels draw from one generator in turn, so they carry different noise under the same
    // swell, and the fixed seed repeats it from run to run.
    std::array<std::vector<float>, 2> input;
    std::mt19937 rng (23u);
    std::normal_distribution<float> noise (0.0f, 0.2f);
    for (auto& channel : input)
    {
        channel.resize ((size_t) loopLength);
        // The gain moves between 0.1 and 1.0 and repeats about every 3142 samples, some 65 ms: it
        // is 0.1 at n = 0, peaks near n = 1571 and is back near 0.1 at n = 3142.
        for (int n = 0; n < loopLength; ++n)
            channel[(size_t) n] = (0.1f + 0.9f * (float) std::abs (std::sin (n * 1.0e-3))) * noise (rng);
    }
    return input;
}

struct Setting
{
    const char* label;
    // Must be the filter or the phaser type, as the benchmark builds a PhaserDsp for anything that
    // is not a filter.
    int typeId;
    // Pairs of parameter index and value. The indices belong to the class that typeId selects, so
    // FilterDsp and PhaserDsp constants must not be mixed in one entry.
    std::vector<std::pair<int, float>> params;
    bool v13;
};

const std::vector<Setting>& settings()
{
    // An entry's position is its benchmark argument, so inserting one in the middle renumbers
    // those after it. PHASER CLASSIC 12 and PHASER STATIC 12 each have a V13 twin with the same
    // parameters, so the difference within a pair comes from the flag alone.
    static const std::vector<Setting> list = {
        {"FILTER SVF 12", ModuleType::filter, {{FilterDsp::slopeParam, 0.0f}, {FilterDsp::envelopeParam, 2.0f}}, false},
        {"FILTER SVF 48", ModuleType::filter, {{FilterDsp::slopeParam, 3.0f}, {FilterDsp::envelopeParam, 2.0f}}, true},
        {"FILTER SVF 24 drive", ModuleType::filter, {{FilterDsp::driveParam, 12.0f}}, false},
        {"FILTER LADDER",
         ModuleType::filter,
         {{FilterDsp::characterParam, 1.0f}, {FilterDsp::envelopeParam, 2.0f}},
         false},
        {"FILTER MS-20 BP",
         ModuleType::filter,
         {{FilterDsp::characterParam, 2.0f}, {FilterDsp::modeParam, 2.0f}},
         false},
        {"FILTER FORMANT",
         ModuleType::filter,
         {{FilterDsp::characterParam, 3.0f}, {FilterDsp::envelopeParam, 2.0f}},
         false},
        {"PHASER CLASSIC 6", ModuleType::phaser, {{PhaserDsp::rateParam, 0.5f}}, false},
        {"PHASER CLASSIC 12 V13",
         ModuleType::phaser,
         {{PhaserDsp::rateParam, 0.5f}, {PhaserDsp::stagesParam, 4.0f}},
         true},
        {"PHASER STEREO 8",
         ModuleType::phaser,
         {{PhaserDsp::modeParam, 4.0f},
          {PhaserDsp::stagesParam, 3.0f},
          {PhaserDsp::rateParam, 1.0f},
          {PhaserDsp::spreadParam, 90.0f}},
         false},
        {"PHASER ENV 6", ModuleType::phaser, {{PhaserDsp::modeParam, 2.0f}}, false},
        {"PHASER BARBER 6", ModuleType::phaser, {{PhaserDsp::modeParam, 3.0f}, {PhaserDsp::rateParam, 0.3f}}, false},
        {"PHASER BARBER 12",
         ModuleType::phaser,
         {{PhaserDsp::modeParam, 3.0f}, {PhaserDsp::stagesParam, 4.0f}, {PhaserDsp::rateParam, 0.3f}},
         false},
        // As the factory presets voice it: still, no depth, no feedback.
        {"PHASER STATIC 12",
         ModuleType::phaser,
         {{PhaserDsp::modeParam, 1.0f},
          {PhaserDsp::stagesParam, 4.0f},
          {PhaserDsp::centreParam, 3000.0f},
          {PhaserDsp::depthParam, 0.0f},
          {PhaserDsp::feedbackParam, 0.0f}},
         false},
        {"PHASER CLASSIC 12",
         ModuleType::phaser,
         {{PhaserDsp::rateParam, 0.5f}, {PhaserDsp::stagesParam, 4.0f}},
         false},
        {"PHASER STATIC 6",
         ModuleType::phaser,
         {{PhaserDsp::modeParam, 1.0f},
          {PhaserDsp::stagesParam, 2.0f},
          {PhaserDsp::centreParam, 800.0f},
          {PhaserDsp::depthParam, 0.0f},
          {PhaserDsp::feedbackParam, 0.0f}},
         false},
        {"PHASER STATIC 12 V13",
         ModuleType::phaser,
         {{PhaserDsp::modeParam, 1.0f},
          {PhaserDsp::stagesParam, 4.0f},
          {PhaserDsp::centreParam, 3000.0f},
          {PhaserDsp::depthParam, 0.0f},
          {PhaserDsp::feedbackParam, 0.0f}},
         true},
        {"PHASER STATIC 8 feedback",
         ModuleType::phaser,
         {{PhaserDsp::modeParam, 1.0f},
          {PhaserDsp::stagesParam, 3.0f},
          {PhaserDsp::centreParam, 1500.0f},
          {PhaserDsp::depthParam, 0.0f},
          {PhaserDsp::feedbackParam, 0.5f}},
         false},
    };
    return list;
}

// The per-sample cost of one stereo FILTER or PHASER at 48 kHz, one call per block as the chain makes it.
void filterPhaserStereo48k (benchmark::State& state)
{
    // Flushes denormals to zero while in scope, so that decaying filter states don't slow the
    // arithmetic and distort the timing.
    const juce::ScopedNoDenormals noDenormals;
    const auto& setting = settings()[(size_t) state.range (0)];

    SlotRecord slot;
    slot.typeId = (std::uint8_t) setting.typeId;
    slot.instance = 1;
    slot.behaviour = slotBehaviourFor ({.slotV13 = setting.v13});
    const auto& info = getModuleTypeInfo (setting.typeId);
    for (int i = 0; i < info.paramCount; ++i)
        slot.params[i] = info.params[i].defaultValue;
    // Runs after the defaults so that the setting's values win. PHASER CLASSIC 6, for example,
    // changes the rate alone and keeps the default stage count.
    for (const auto& [index, value] : setting.params)
        slot.params[index] = value;
    // The filter's record holds the cutoff in a second place too. The copy is made after the
    // overrides so that a setting which changes the cutoff would have both places agree; the
    // present ones leave it at its default.
    if (setting.typeId == ModuleType::filter)
        slot.params[FilterDsp::storedCutoffPlace] = slot.params[FilterDsp::cutoffParam];

    std::unique_ptr<ComponentDsp> module;
    if (setting.typeId == ModuleType::filter)
        module = std::make_unique<FilterDsp>();
    else
        module = std::make_unique<PhaserDsp>();
    // Prepared for the same block size as the buffer below, so the two must change together.
    module->prepare (sampleRate, blockSize);
    module->record = slot;

    ProcessContext ctx;
    // The noise is not encoded first: the two channels are simply handed over as mid and side.
    ctx.midSide = true;

    const auto input = makeInput();
    juce::AudioBuffer<float> buffer (2, blockSize);
    // The callback captures the module, slot and context by reference, and they outlive the call.
    // The block is processed in place.
    runStereoBlocks (state, input, buffer,
                     [&] (juce::AudioBuffer<float>& block) { module->process (block, slot, ctx); });
    state.SetLabel (setting.label);
}

// Covers the 17 entries of settings(), 0 to 16, so the upper bound must follow the table's length:
// a larger one would index past its end, a smaller one would skip entries.
BENCHMARK (filterPhaserStereo48k)->DenseRange (0, 16, 1)->ArgName ("setting");

} // namespace
