/*
 * Times five kinds of dynamics and stereo modules through a single benchmark whose argument is an
 * index into a table of settings. Each run turns its row into a slot record, builds and prepares
 * the matching module, attaches a tap reader if the row asks for one, and then processes the same
 * generated input block by block. The row's type id picks the class in makeModule and again in
 * attachReader, so those two functions and the table have to agree.
 */
#include "StereoBlockLoop.h"
#include "dsp/modules/ClipDsp.h"
#include "dsp/modules/GateDsp.h"
#include "dsp/modules/TransientDsp.h"
#include "dsp/modules/UtilityDsp.h"
#include "dsp/modules/WidthDsp.h"
#include "engine/model/ModuleTypes.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
using namespace kolvaray;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;
// A whole number of blocks: 16384 samples, about 0.34 s, which holds three full hits and part of a
// fourth.
constexpr int loopLength = 64 * blockSize;

// Decaying noise hits over a quiet floor, so gates open and close and clippers clip part of the time.
std::array<std::vector<float>, 2> makeInput()
{
    std::array<std::vector<float>, 2> input;
    // The fixed seed gives each run the same input. Both channels draw from this one generator, so
    // they share the envelope but not the noise.
    std::mt19937 rng (11u);
    std::normal_distribution<float> noise (0.0f, 0.2f);

    for (size_t c = 0; c < input.size(); ++c)
    {
        input[c].resize ((size_t) loopLength);
        for (int n = 0; n < loopLength; ++n)
        {
            const int t = n % 4800;
            // A hit starts every 4800 samples (100 ms) and falls by a factor of e every 600 (12.5
            // ms). The envelope is 1.002 at t = 0, about 0.37 at 600 and about 0.0023 just before
            // the next hit; times the deviation of 0.2, that runs from about -14 dB down to -67
            // dB.
            const float envelope = 0.002f + (float) std::exp (-t / 600.0);
            input[c][(size_t) n] = envelope * noise (rng);
        }
    }
    return input;
}

struct Setting
{
    const char* label;
    int typeId;
    // Pairs of parameter index and value, laid over the type's defaults; an empty list leaves them
    // all as they are.
    std::vector<std::pair<int, float>> params;
    bool v12;
    bool reader; // a card attached to the module's tap
};

const std::vector<Setting>& settings()
{
    // A row's position is its benchmark argument, so inserting or moving rows renumbers the
    // results.
    static const std::vector<Setting> list = {
        {"GATE", ModuleType::gate, {{0, -30.0f}}, false, false},
        {"GATE + card", ModuleType::gate, {{0, -30.0f}}, false, true},
        {"TRANSIENT", ModuleType::transient, {{0, 0.8f}, {1, -0.5f}}, false, false},
        {"TRANSIENT + card", ModuleType::transient, {{0, 0.8f}, {1, -0.5f}}, false, true},
        {"CLIP", ModuleType::clip, {{0, 12.0f}}, false, false},
        {"CLIP V12", ModuleType::clip, {{0, 12.0f}}, true, false},
        {"CLIP V12 + card", ModuleType::clip, {{0, 12.0f}}, true, true},
        {"UTILITY defaults", ModuleType::utility, {}, false, false},
        {"UTILITY all stages",
         ModuleType::utility,
         {{0, 3.0f}, {1, 0.2f}, {4, 120.0f}, {5, 12000.0f}, {6, 40.0f}},
         false,
         false},
        {"WIDTH 1.5", ModuleType::width, {{0, 1.5f}}, false, false},
        {"WIDTH 1.5, mono below 150 Hz", ModuleType::width, {{0, 1.5f}, {1, 150.0f}}, false, false},
    };
    return list;
}

std::unique_ptr<ComponentDsp> makeModule (int typeId)
{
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
        // Any type without a case ends up here, so a new type in settings() needs its own case or
        // WIDTH would be measured under its label.
        default:
            return std::make_unique<WidthDsp>();
    }
}

// The casts are unchecked: typeId must be the one the module was made with. UTILITY and WIDTH have
// no branch, so the reader flag would change nothing for them.
void attachReader (ComponentDsp& module, int typeId)
{
    if (typeId == ModuleType::gate)
        static_cast<GateDsp&> (module).tap.attachReader();
    else if (typeId == ModuleType::transient)
        static_cast<TransientDsp&> (module).tap.attachReader();
    else if (typeId == ModuleType::clip)
        static_cast<ClipDsp&> (module).tap.attachReader();
}

// The per-sample cost of one stereo module at 48 kHz, processed the way the chain calls it: one call
// per block, in mid/side.
void dynamicsStereo48k (benchmark::State& state)
{
    // Flushes denormals to zero for the whole run, since decaying filter and envelope states could
    // otherwise slow the arithmetic and distort the timing.
    const juce::ScopedNoDenormals noDenormals;
    const auto& setting = settings()[(size_t) state.range (0)];

    SlotRecord slot;
    slot.typeId = (std::uint8_t) setting.typeId;
    slot.instance = 1;
    slot.behaviour = slotBehaviourFor ({.slotV12 = setting.v12});
    const auto& info = getModuleTypeInfo (setting.typeId);
    // Defaults go in first and the row's values over them. "UTILITY all stages", for example, sets
    // 0, 1, 4, 5 and 6, while 2 and 3 keep their defaults.
    for (int i = 0; i < info.paramCount; ++i)
        slot.params[i] = info.params[i].defaultValue;
    for (const auto& [index, value] : setting.params)
        slot.params[index] = value;

    auto module = makeModule (setting.typeId);
    module->prepare (sampleRate, blockSize);
    module->record = slot;
    // Attached before the loop so that every timed block includes the tap's work. Nothing here
    // pulls from the tap, so a "+ card" row adds the module's side of the cost and not the card's.
    if (setting.reader)
        attachReader (*module, setting.typeId);

    ProcessContext ctx;
    ctx.midSide = true;

    const auto input = makeInput();
    juce::AudioBuffer<float> buffer (2, blockSize);
    runStereoBlocks (state, input, buffer,
                     [&] (juce::AudioBuffer<float>& block) { module->process (block, slot, ctx); });
    state.SetLabel (setting.label);
}

// The range must cover the table exactly: 11 rows, arguments 0 to 10. The index is not checked, so
// a larger argument would read past the end, and a row added without raising the limit would not
// run.
BENCHMARK (dynamicsStereo48k)->DenseRange (0, 10, 1)->ArgName ("setting");

} // namespace
