/*
 * Fits the limiter core to the module interface: every processed block turns the slot's parameters
 * into fresh settings and passes them to the core together with the module's own tap. The core
 * does all the delaying, so bypassed blocks run through it as well. Preparing and resetting do the
 * module's own parts first and the base class last.
 */
#include "LimiterDsp.h"

#include "dsp/base/ModuleCreation.h"
#include "engine/model/ModuleKinds.h"

namespace kolvaray
{
namespace
{
    using enum LimiterDsp::Param;
} // namespace

LimiterSettings makeLimiterSettings (const SlotRecord& slot) noexcept
{
    LimiterSettings settings;
    // Parameters are stored as floats, so the cast drops any fraction: 1.0 becomes mode 1, the
    // soft clip.
    settings.mode = (std::int32_t) slot.params[modeParam];
    settings.ceiling = slot.params[ceilingParam];
    settings.release = slot.params[releaseParam];
    settings.mix = slot.params[mixParam];
    settings.input = slot.params[inputParam];
    settings.correction = slot.behaviour.limiterLowCorrection ? 1 : 0;
    return settings;
}

LimiterDsp::~LimiterDsp() = default;

void LimiterDsp::prepare (double newSampleRate, int maxBlockSize)
{
    core.prepare (newSampleRate);
    tap.prepare (newSampleRate, maxBlockSize);
    ComponentDsp::prepare (newSampleRate, maxBlockSize);
}

void LimiterDsp::reset()
{
    core.reset();
    ComponentDsp::reset();
}

void LimiterDsp::process (juce::AudioBuffer<float>& block, const SlotRecord& slot, const ProcessContext& ctx)
{
    core.process (block, makeLimiterSettings (slot), ctx.midSide, &tap);
}

void LimiterDsp::processBypassed (juce::AudioBuffer<float>& block, const ProcessContext& ctx)
{
    core.processBypassed (block, ctx.midSide);
}

void LimiterDsp::resetForBypass()
{
    core.resetForBypass();
    lastMix = -1.0f;
}

float LimiterDsp::getMeter()
{
    return core.largestReduction.load (std::memory_order_relaxed);
}

int LimiterDsp::getLatencySamples()
{
    return core.getLatency();
}

// The module factory makes this kind's module through this.
template std::unique_ptr<ComponentDsp> createModule<LimiterDsp>();

} // namespace kolvaray
