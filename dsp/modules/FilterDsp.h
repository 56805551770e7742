#pragma once

#include "FilterCore.h"
#include "dsp/base/ComponentDsp.h"
#include "engine/model/ModuleKinds.h"

#include <cstdint>

namespace kolvaray
{

// FILTER: the filter core on the slot's parameters, mixed inside the module. Response, slope and
// character change only through configure, so a change while the filter sounds goes through the
// chain's glide. Meter: the live cutoff in Hz.
class FilterDsp final : public ComponentDsp
{
public:
    enum Param : int
    {
        modeParam = 0,
        slopeParam,
        cutoffParam,
        resonanceParam,
        driveParam,
        envelopeParam,
        attackParam,
        releaseParam,
        mixParam,
        characterParam
    };
    static_assert (namesEveryRow (moduleParams::filter, {{modeParam, "Mode"},
                                                         {slopeParam, "Slope"},
                                                         {cutoffParam, "Freq"},
                                                         {resonanceParam, "Reso"},
                                                         {driveParam, "Drive"},
                                                         {envelopeParam, "Env"},
                                                         {attackParam, "Atk"},
                                                         {releaseParam, "Rel"},
                                                         {mixParam, "Mix"},
                                                         {characterParam, "Char"}}),
                   "the positions must name the rows of the FILTER's parameter table");

    // The cutoff as stored in the tree, before the eye and the macros move it.
    static constexpr int storedCutoffPlace = kMaxParamsPerModule - 1;

    void prepare (double newSampleRate, int maxBlockSize) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& block, const SlotRecord& slot, const ProcessContext& ctx) override;
    bool needsGlide (const SlotRecord& slot) override;
    void applyStructural (const SlotRecord& slot) override;
    void applyStructuralIfSilent (const SlotRecord& slot) override;
    float getMeter() override;

    void configure (const SlotRecord& slot) noexcept;
    bool structureDiffers (const SlotRecord& slot) const noexcept;

    FilterCore core;
    float meter = 0.0f;
    std::int32_t mode = 0;
    std::int32_t slope = 0;
    std::int32_t character = 0;
    bool configured = false;
};

} // namespace kolvaray
