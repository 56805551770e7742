/*
 * Runs one of two reverb engines in place over the block and blends the result with the dry signal
 * kept beforehand. process reads the slot's settings and hands them to renderReverb, which leaves
 * the wet peak in the meter for getMeter and the tap.
 */
#include "RoomDsp.h"

#include "dsp/base/ModuleCreation.h"

namespace kolvaray
{

RoomDsp::~RoomDsp() = default;

void RoomDsp::prepare (double newSampleRate, int maxBlockSize)
{
    core.prepare (newSampleRate);
    tail.prepare (newSampleRate);
    mixer.prepare (maxBlockSize);
    core.reset();
    tail.reset();
    mixer.previousMix = -1.0f;
    meter.store (0.0f, std::memory_order_relaxed);
    tap.prepare (newSampleRate, maxBlockSize);
    ComponentDsp::prepare (newSampleRate, maxBlockSize);
}

void RoomDsp::reset()
{
    core.reset();
    tail.reset();
    mixer.previousMix = -1.0f;
    meter.store (0.0f, std::memory_order_relaxed);
    ComponentDsp::reset();
}

void RoomDsp::process (juce::AudioBuffer<float>& block, const SlotRecord& slot, const ProcessContext& ctx)
{
    renderReverb (block, makeReverbSettings (slot), ctx.midSide);

    if (tap.active)
        tap.blockLevel = meter.load (std::memory_order_relaxed);
}

float RoomDsp::getMeter()
{
    return meter.load (std::memory_order_relaxed);
}

StereoTap* RoomDsp::getTap()
{
    return &tap;
}

void RoomDsp::restCore() noexcept
{
    // The flag limits the clear to the first rest, so later idle blocks cost next to nothing.
    if (!core.idle)
        core.reset();
    core.idle = true;
}

void RoomDsp::restTail() noexcept
{
    if (!tail.idle)
        tail.reset();
    tail.idle = true;
}

void RoomDsp::renderReverb (juce::AudioBuffer<float>& block, const ReverbSettings& s, bool midSide) noexcept
{
    const int n = block.getNumSamples();
    if (n == 0)
        return;

    mixer.pushDry (block, s.mix, n);

    // A mix of 0 at just one end still renders, so fades to and from dry are heard.
    if (mixer.previousMix == 0.0f && mixer.targetMix == 0.0f)
    {
        restCore();
        restTail();
        meter.store (0.0f, std::memory_order_relaxed);
        return;
    }

    if (midSide)
        encodeMidSide (block, n);

    if (s.model == 0)
    {
        // Clearing the unused engine keeps an old tail from sounding when the model is switched
        // back.
        restTail();

        ReverbCoreParams p;
        p.size = s.size;
        p.decay = s.decay;
        p.preDelayMs = s.preDelayMs;
        p.damp = s.damp;
        p.lowCutHz = s.lowCut;
        p.highCutHz = 20000.0f;
        p.width = s.width;
        // Fully wet, because the mixer adds the dry share after either engine.
        p.coreMix = 1.0f;
        p.engine = 1;
        p.modulationScale = 1.0f;
        p.diffusionScale = 1.0f;
        p.allpassScale = 1.0f;
        p.earlyGain = s.earlyGain;
        core.process (block, p);

        meter.store (peakOfBuffer (block, n), std::memory_order_relaxed);
    }
    else
    {
        restCore();
        meter.store (tail.process (block, s.room), std::memory_order_relaxed);
    }

    // Decoding comes before mixWet because the dry copy was taken before the encode and is still
    // left/right.
    if (midSide)
        decodeMidSide (block, n);

    mixer.mixWet (block, n);
}

// The module factory makes this kind's module through this.
template std::unique_ptr<ComponentDsp> createModule<RoomDsp>();

} // namespace kolvaray
