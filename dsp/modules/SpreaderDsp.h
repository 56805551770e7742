#pragma once

#include "dsp/base/ComponentDsp.h"
#include "dsp/base/StereoTap.h"
#include "dsp/modules/SpreadCore.h"
#include "engine/model/ModuleKinds.h"

namespace kolvaray
{

// SPREADER: the Haas spread core on the slot's parameters. It mixes itself (its Mix scales the added
// side rather than crossfading) and owns a stereo tap for its card, whose module level it leaves alone.
class SpreaderDsp final : public ComponentDsp
{
public:
    enum Param : int
    {
        delayParam = 0,
        widthParam,
        lowMonoParam,
        invertParam,
        mixParam
    };
    static_assert (namesEveryRow (moduleParams::spreader, {{delayParam, "Delay"},
                                                           {widthParam, "Width"},
                                                           {lowMonoParam, "LowMono"},
                                                           {invertParam, "Pol"},
                                                           {mixParam, "Mix"}}),
                   "the positions must name the rows of the SPREADER's parameter table");

    void prepare (double newSampleRate, int maxBlockSize) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& block, const SlotRecord& slot, const ProcessContext& ctx) override;
    StereoTap* getTap() override;

    static SpreadParams paramsFrom (const SlotRecord& slot) noexcept;

    StereoTap tap;
    SpreadCore core;
};

} // namespace kolvaray
