/*
 * Adapts SpreadCore to the module interface: each block's slot values are turned into SpreadParams
 * and handed on with the context's mid/side flag, while the tap is prepared here and lent out
 * through getTap.
 */
#include "SpreaderDsp.h"

#include "dsp/base/ModuleCreation.h"

namespace kolvaray
{

void SpreaderDsp::prepare (double newSampleRate, int maxBlockSize)
{
    core.prepare (newSampleRate);
    tap.prepare (newSampleRate, maxBlockSize);
    ComponentDsp::prepare (newSampleRate, maxBlockSize);
}

void SpreaderDsp::reset()
{
    core.reset();
    ComponentDsp::reset();
}

SpreadParams SpreaderDsp::paramsFrom (const SlotRecord& slot) noexcept
{
    SpreadParams p;
    p.delayMs = slot.params[delayParam];
    p.width = slot.params[widthParam];
    p.lowMonoHz = slot.params[lowMonoParam];
    // Any nonzero value inverts, so 0.5 counts as on.
    p.invert = slot.params[invertParam] != 0.0f;
    p.mix = slot.params[mixParam];
    return p;
}

void SpreaderDsp::process (juce::AudioBuffer<float>& block, const SlotRecord& slot, const ProcessContext& ctx)
{
    core.process (block, paramsFrom (slot), ctx.midSide);
}

StereoTap* SpreaderDsp::getTap()
{
    return &tap;
}

// The module factory makes this kind's module through this.
template std::unique_ptr<ComponentDsp> createModule<SpreaderDsp>();

} // namespace kolvaray
