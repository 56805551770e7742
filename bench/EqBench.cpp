/*
 * Measures EqCompDsp on blocks of stereo noise under a fixed list of settings, one benchmark run
 * per setting. The benchmark's argument picks the setting, whose values are laid over the module
 * type's defaults to form a slot record. The module is prepared, given that record and, if asked,
 * has readers attached to its taps, all before timing starts. Each timed pass then copies a fresh
 * block in and processes it in place.
 */
#include "dsp/modules/EqCompDsp.h"
#include "engine/model/ModuleTypes.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace
{
using namespace kolvaray;

constexpr double eqRate = 48000.0;
constexpr int eqBlock = 256;

struct EqSetting
{
    const char* label;
    // Pairs of parameter index and value. Parameters not named here keep their defaults.
    std::vector<std::pair<int, float>> params;
    // The two settings with eight bands share their values but differ both in this flag and in
    // readers, so the gap between their times holds both costs.
    bool v12;
    bool readers; // the EQ view attached to both taps
};

const std::vector<EqSetting>& eqSettings()
{
    static const std::vector<EqSetting> list = {
        {"defaults (all bands silent)", {}, true, false},
        {"eight static bands",
         {{0, 40.0f}, {6, 3.0f}, {11, -4.0f}, {16, 5.0f}, {21, -2.0f}, {26, 2.0f}, {31, 3.0f}, {35, 16000.0f}},
         false,
         false},
        {"eight smoothed bands + view",
         {{0, 40.0f}, {6, 3.0f}, {11, -4.0f}, {16, 5.0f}, {21, -2.0f}, {26, 2.0f}, {31, 3.0f}, {35, 16000.0f}},
         true,
         true},
        {"six dynamic bands",
         {{52, 1.0f},
          {57, 1.0f},
          {62, 1.0f},
          {67, 1.0f},
          {72, 1.0f},
          {77, 1.0f},
          {53, -40.0f},
          {58, -40.0f},
          {63, -40.0f},
          {68, -40.0f},
          {73, -40.0f},
          {78, -40.0f}},
         true,
         false},
        {"TILT", {{41, 1.0f}, {43, 4.0f}}, true, false},
        {"BAXANDALL", {{41, 2.0f}, {45, 6.0f}, {46, -6.0f}}, true, false},
    };
    return list;
}

// Per stereo sample at 48 kHz, one call per block in mid/side as the chain makes it.
void eqStereo48k (benchmark::State& state)
{
    const juce::ScopedNoDenormals noDenormals;
    const auto& setting = eqSettings()[(size_t) state.range (0)];

    SlotRecord slot;
    slot.typeId = (std::uint8_t) ModuleType::eq;
    slot.instance = 1;
    slot.behaviour = slotBehaviourFor ({.slotV12 = setting.v12});
    const auto& info = getModuleTypeInfo (ModuleType::eq);
    // Defaults go in first because the setting's own values must overwrite them.
    for (int i = 0; i < info.paramCount; ++i)
        slot.params[i] = info.params[i].defaultValue;
    for (const auto& [index, value] : setting.params)
        slot.params[index] = value;

    auto eq = std::make_unique<EqCompDsp>();
    eq->prepare (eqRate, eqBlock);
    eq->applyStructural (slot);
    if (setting.readers)
    {
        eq->preTap.attachReader();
        eq->postTap.attachReader();
    }

    std::mt19937 rng (5u);
    std::normal_distribution<float> noise (0.0f, 0.2f);
    // The source holds 16 blocks, 4096 samples, so successive passes see different noise.
    juce::AudioBuffer<float> source (2, eqBlock * 16), block (2, eqBlock);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < source.getNumSamples(); ++i)
            source.setSample (c, i, noise (rng));

    ProcessContext ctx;
    ctx.midSide = true;
    int offset = 0;
    for (auto _ : state)
    {
        // Processing overwrites the block, so it is refilled each pass, or the EQ would be fed its
        // own output. This copy is part of the measured time.
        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, source, c, offset, eqBlock);
        eq->record = slot;
        eq->process (block, slot, ctx);
        benchmark::DoNotOptimize (block.getReadPointer (0));
        // Steps 0, 256 and so on to 3840, then back to 0. The source length must stay a multiple
        // of the block, or a copy could run past its end.
        offset = (offset + eqBlock) % source.getNumSamples();
    }

    state.SetLabel (setting.label);
    state.SetItemsProcessed ((int64_t) state.iterations() * eqBlock);
}

// The range is the index into eqSettings(), six entries, so a new entry needs a higher upper bound
// to be run.
BENCHMARK (eqStereo48k)->DenseRange (0, 5);
} // namespace
