#pragma once

#include "DynamicsTaps.h"
#include "dsp/base/ComponentDsp.h"
#include "engine/model/ModuleKinds.h"

#include <cstdint>

namespace kolvaray
{

struct GateParams
{
    float trim = 0.0f;        // dB
    float threshold = -80.0f; // dB, open threshold; -80 or below turns the gate off
    float range = 0.0f;       // dB, depth of the closed gate; 0 turns the gate off
    float attack = 0.5f;      // ms to open by the full range
    float hold = 20.0f;       // ms
    float release = 120.0f;   // ms to close by the full range
};

// Noise gate with 4 dB of threshold hysteresis and hold, whose gain moves by the range per attack or
// release time (linear in dB), followed by a smoothed trim gain. UTILITY runs it disabled for its gain.
struct GateCore
{
    double sampleRate = 48000.0;
    float detectorCoefficient = 0.0f; // 20 ms release of the level detector
    float envelope = 0.0f;
    float gain = 1.0f;
    float trimGain = -1.0f; // the previous block's trim, linear; -1 unset
    float gainReduction = 0.0f;
    std::int32_t holdCounter = 0;
    bool open = true;
    bool active = false;

    void prepare (double newSampleRate) noexcept;
    void reset() noexcept;

    void process (juce::AudioBuffer<float>& buffer, const GateParams& params) noexcept;

    void gateBlock (juce::AudioBuffer<float>& buffer, int numSamples, int numChannels, const GateParams& params,
                    bool gating) noexcept;
    void applyTrim (juce::AudioBuffer<float>& buffer, int numSamples, int numChannels, float trimDb) noexcept;

    std::int32_t holdSamples (float holdMs) const noexcept;
};

// GATE: the gate core on the slot's parameters; the chain mixes it. Meter: the gain reduction in dB.
class GateDsp final : public ComponentDsp
{
public:
    enum Param : int
    {
        thresholdParam = 0,
        rangeParam,
        attackParam,
        holdParam,
        releaseParam,
        mixParam
    };
    static_assert (namesEveryRow (moduleParams::gate, {{thresholdParam, "Thr"},
                                                       {rangeParam, "Range"},
                                                       {attackParam, "Atk"},
                                                       {holdParam, "Hold"},
                                                       {releaseParam, "Rel"},
                                                       {mixParam, "Mix"}}),
                   "the positions must name the rows of the GATE's parameter table");

    void prepare (double newSampleRate, int maxBlockSize) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& block, const SlotRecord& slot, const ProcessContext& ctx) override;
    float getMeter() override;

    ScopeTap tap;
    GateCore core;
    float meter = 0.0f;
};

} // namespace kolvaray
