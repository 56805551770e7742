#pragma once

#include "DynamicsTaps.h"
#include "dsp/base/ComponentDsp.h"
#include "engine/model/ModuleKinds.h"

namespace kolvaray
{

// CLIP: input drive into the soft-knee clipper. A slot whose behaviour asks for it blends in a first-order
// anti-aliased form of the same curve around clipping only, so material below the knee stays bit-exact. The
// chain mixes it. Meter: the block's clip reduction in dB.
class ClipDsp final : public ComponentDsp
{
public:
    enum Param : int
    {
        inputParam = 0,
        ceilingParam,
        kneeParam,
        mixParam
    };
    static_assert (
        namesEveryRow (moduleParams::clip,
                       {{inputParam, "Input"}, {ceilingParam, "Ceil"}, {kneeParam, "Knee"}, {mixParam, "Mix"}}),
        "the positions must name the rows of the CLIP's parameter table");

    void prepare (double newSampleRate, int maxBlockSize) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& block, const SlotRecord& slot, const ProcessContext& ctx) override;
    float getMeter() override;

    float inputPeak = 0.0f;
    float outputPeak = 0.0f;
    float clipReduction = 0.0f;
    DynTap tap;
    float lastDrive = -1.0f;
    float previous[2] = {};
    float blend[2] = {};
    float blendAttackStep = 0.0625f;
    float blendReleaseStep = 0.0f;

private:
    float clipAntiAliased (float x, int channel, float ceiling, float knee) noexcept;
};

} // namespace kolvaray
