#pragma once

#include "CompressorCore.h"
#include "DynamicsTaps.h"
#include "dsp/base/ChainModuleHooks.h"
#include "dsp/base/ComponentDsp.h"
#include "engine/model/ModuleKinds.h"

#include <atomic>

namespace kolvaray
{

// Builds the compressor settings of a COMP slot; a fused clip sets the output clip's ceiling and knee.
CompCoreSettings makeCompSettings (const SlotRecord& slot, const FusedClip& clip) noexcept;

// The COMP module: one CompressorCore in DRUM, GLUE or VOCAL, mixing itself. Its output clip sits out of
// reach at +24 dB unless the chain hands it the ceiling and knee of the CLIP right after it, which the
// chain then skips.
class CompDsp : public ComponentDsp, public FusedClipHost
{
public:
    // Places in the parameter table; the card reads the same positions.
    enum Param : int
    {
        modeParam = 0,
        thresholdParam,
        ratioParam,
        attackParam,
        releaseParam,
        depthParam,
        makeupParam,
        mixParam
    };
    static_assert (namesEveryRow (moduleParams::comp, {{modeParam, "Mode"},
                                                       {thresholdParam, "Thr"},
                                                       {ratioParam, "Ratio"},
                                                       {attackParam, "Atk"},
                                                       {releaseParam, "Rel"},
                                                       {depthParam, "Depth"},
                                                       {makeupParam, "Makeup"},
                                                       {mixParam, "Mix"}}),
                   "the positions must name the rows of the COMP's parameter table");

    CompDsp() = default;
    ~CompDsp() override;

    void prepare (double newSampleRate, int maxBlockSize) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& block, const SlotRecord& slot, const ProcessContext& ctx) override;
    float getMeter() override;

    DynTap tap;
    CompressorCore core;
    std::atomic<float> meter{0.0f}; // the block's largest gain reduction in dB, output clip included

private:
    void processChunk (juce::AudioBuffer<float>& block, const CompCoreSettings& settings, const ProcessContext& ctx);
};

} // namespace kolvaray
