/*
 * Supplies the default behaviour of a chain module and the slot step that runs it. processSlot
 * brackets the step with the module's tap, and processSlotWithMix keeps a dry copy, lets the
 * module overwrite the block and blends the two. lastMix carries the blend from one block to the
 * next.
 */
#include "ComponentDsp.h"

#include "dsp/base/StereoTap.h"
#include "engine/model/ModuleTypes.h"

#include <algorithm>

namespace kolvaray
{

ComponentDsp::~ComponentDsp() = default;

void ComponentDsp::prepare (double newSampleRate, int maxBlockSize)
{
    sampleRate = newSampleRate;

    const int size = std::max (0, maxBlockSize);
    if (dry.getNumChannels() != 2 || dry.getNumSamples() != size)
        dry.setSize (2, size, false, true, false);

    reset();
}

// A negative lastMix makes the next mixed block start at its own Mix instead of ramping from an
// old one. An override that skips this base version keeps the old ramp start.
void ComponentDsp::reset()
{
    lastMix = -1.0f;
}

bool ComponentDsp::needsGlide (const SlotRecord&)
{
    return false;
}

void ComponentDsp::applyStructural (const SlotRecord&) {}

void ComponentDsp::applyStructuralIfSilent (const SlotRecord&) {}

void ComponentDsp::processBypassed (juce::AudioBuffer<float>&, const ProcessContext&) {}

void ComponentDsp::resetForBypass()
{
    reset();
}

void ComponentDsp::refreshOffline (int, int) {}

float ComponentDsp::getMeter()
{
    return 0.0f;
}

int ComponentDsp::getLatencySamples()
{
    return 0;
}

StereoTap* ComponentDsp::getTap()
{
    return nullptr;
}

void processSlot (ComponentDsp& module, juce::AudioBuffer<float>& block, const SlotRecord& slot,
                  const ProcessContext& ctx)
{
    if (!getModuleTypeInfo (slot.typeId).isModule)
        return;

    auto* tap = module.getTap();
    const int n = block.getNumSamples();

    // The input has to be captured before the module overwrites the block; the output is captured
    // only if captureInput returned true.
    if (tap != nullptr && tap->captureInput (block, n, ctx.midSide))
    {
        processSlotWithMix (module, block, slot, ctx);
        tap->capture (block, n, ctx.midSide);
        return;
    }

    processSlotWithMix (module, block, slot, ctx);
}

void processSlotWithMix (ComponentDsp& module, juce::AudioBuffer<float>& block, const SlotRecord& slot,
                         const ProcessContext& ctx)
{
    const auto& info = getModuleTypeInfo (slot.typeId);
    // Here the module's output stands as it is, and lastMix is left untouched.
    if (info.selfMix || info.mixIndex < 0 || info.mixIndex >= kMaxParamsPerModule)
    {
        module.process (block, slot, ctx);
        return;
    }

    const float mix = juce::jlimit (0.0f, 1.0f, slot.params[info.mixIndex]);
    if (module.lastMix < 0.0f)
        module.lastMix = mix;

    // Both ends of the ramp must be fully wet to skip the dry copy; a move from 0.5 to 1 still has
    // to blend.
    if (mix >= 1.0f && module.lastMix >= 1.0f)
    {
        module.process (block, slot, ctx);
        return;
    }

    // The dry copy holds at most the prepared block; samples past it keep the wet signal.
    const int n = block.getNumSamples();
    const int mixed = std::min (n, module.dry.getNumSamples());
    const int channels = std::min ({block.getNumChannels(), 2, module.dry.getNumChannels()});

    for (int ch = 0; ch < channels; ++ch)
        module.dry.copyFrom (ch, 0, block, ch, 0, mixed);

    module.process (block, slot, ctx);

    const float start = module.lastMix;
    // Using i + 1 below puts the last sample on the new Mix: from 0 to 1 over four samples gives
    // 0.25, 0.5, 0.75, 1.
    const float step = n > 1 ? (mix - start) / (float) n : mix - start;

    for (int ch = 0; ch < channels; ++ch)
    {
        const float* d = module.dry.getReadPointer (ch);
        float* w = block.getWritePointer (ch);
        if (step == 0.0f)
        {
            for (int i = 0; i < mixed; ++i)
                w[i] = d[i] + (w[i] - d[i]) * mix;
        }
        else
        {
            for (int i = 0; i < mixed; ++i)
                w[i] = d[i] + (w[i] - d[i]) * (start + (float) (i + 1) * step);
        }
    }

    module.lastMix = mix;
}

} // namespace kolvaray
