#pragma once

#include "DynamicsTaps.h"
#include "LimiterCore.h"
#include "dsp/base/ComponentDsp.h"
#include "engine/model/ModuleKinds.h"

namespace kolvaray
{

// Builds the per-block limiter settings from a LIMITER slot.
LimiterSettings makeLimiterSettings (const SlotRecord& slot) noexcept;

// The LIMITER module: a LimiterCore that writes its own dynamics tap. It keeps delaying while bypassed,
// so its latency holds either way.
class LimiterDsp : public ComponentDsp
{
public:
    // Places in the parameter table; the card reads the same positions.
    enum Param : int
    {
        modeParam = 0,
        ceilingParam,
        releaseParam,
        mixParam,
        inputParam
    };
    static_assert (namesEveryRow (moduleParams::limiter, {{modeParam, "Mode"},
                                                          {ceilingParam, "Ceil"},
                                                          {releaseParam, "Rel"},
                                                          {mixParam, "Mix"},
                                                          {inputParam, "In"}}),
                   "the positions must name the rows of the LIMITER's parameter table");

    LimiterDsp() = default;
    ~LimiterDsp() override;

    void prepare (double newSampleRate, int maxBlockSize) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& block, const SlotRecord& slot, const ProcessContext& ctx) override;
    void processBypassed (juce::AudioBuffer<float>& block, const ProcessContext& ctx) override;
    void resetForBypass() override;
    float getMeter() override;
    int getLatencySamples() override;

    DynTap tap;
    LimiterCore core;
};

} // namespace kolvaray
