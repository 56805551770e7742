/*
 * Turns the signal down while its level stays under a threshold, then applies a trim gain that
 * ramps between blocks. GateCore::process decides whether the gate runs, gateBlock follows the
 * level and moves one gain shared by both channels, and applyTrim comes last. Gain, envelope and
 * hold counter carry over from block to block. GateDsp fills the core's parameters from the slot
 * and brackets the call with the scope tap.
 */
#include "GateDsp.h"
#include "dsp/base/DspMath.h"

#include "dsp/base/ModuleCreation.h"

#include <algorithm>
#include <cmath>

namespace kolvaray
{

void GateCore::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    // Per-sample decay factor: the envelope keeps about 37 percent of its height over the input
    // after 20 ms.
    detectorCoefficient = (float) std::exp (-1.0 / (0.02 * newSampleRate));
    reset();
}

void GateCore::reset() noexcept
{
    gain = 1.0f;
    envelope = 0.0f;
    gainReduction = 0.0f;
    holdCounter = 0;
    open = true;
    active = false;
    // A negative value marks the trim as unset, so the first block takes its trim directly instead
    // of ramping to it.
    trimGain = -1.0f;
}

std::int32_t GateCore::holdSamples (float holdMs) const noexcept
{
    return (std::int32_t) ((double) std::max (holdMs, 0.0f) * 0.001 * sampleRate);
}

void GateCore::process (juce::AudioBuffer<float>& buffer, const GateParams& params) noexcept
{
    const int n = buffer.getNumSamples();
    // Channels past the second are left as they are.
    const int c = std::min (buffer.getNumChannels(), 2);
    if (n <= 0 || c <= 0)
        return;

    const bool enabled = params.threshold > -80.0f && params.range > 0.0f;
    if (enabled)
    {
        // A gate switched on starts open with a full hold, so it never clicks shut at once.
        if (!active)
        {
            open = true;
            holdCounter = holdSamples (params.hold);
        }
        active = true;
        gateBlock (buffer, n, c, params, true);
    }
    else
    {
        active = false;
        // A gate switched off while closed still has to reopen. gateBlock keeps running with
        // gating off until the gain is back at exactly 1, which avoids a jump.
        if (gain != 1.0f)
            gateBlock (buffer, n, c, params, false);
    }

    applyTrim (buffer, n, c, params.trim);

    // Reads the gain left by the block's last sample. The lower limit of 1e-6 caps the figure at
    // 120 dB and keeps the logarithm finite.
    gainReduction = gain >= 1.0f ? 0.0f : -20.0f * std::log10 (std::max (gain, 1.0e-6f));
}

void GateCore::gateBlock (juce::AudioBuffer<float>& buffer, int numSamples, int numChannels, const GateParams& params,
                          bool gating) noexcept
{
    const float openThreshold = dbToGain (params.threshold, -100.0f);
    // With a threshold of -40 dB the gate opens at -40 and starts to close only under -44. In
    // between, neither the open state nor the hold counter changes.
    const float closeThreshold = dbToGain (params.threshold - 4.0f, -100.0f);
    const float floor = gating ? dbToGain (-std::max (params.range, 0.0f), -100.0f) : 1.0f;

    // Equal factors per sample give a straight line in dB. A range of 60 dB with a 0.5 ms attack
    // at 48 kHz takes 24 samples, so each raises the gain by 2.5 dB. A range under 1 dB counts as
    // 1, so the gain still moves when the range is 0 and the gate is reopening.
    const double stepDb = (double) std::max (params.range, 1.0f) / 20.0;
    const double attackSamples = std::max ((double) std::max (params.attack, 0.05f) * 0.001 * sampleRate, 1.0);
    const double releaseSamples = std::max ((double) std::max (params.release, 1.0f) * 0.001 * sampleRate, 1.0);
    const float up = (float) std::pow (10.0, stepDb / attackSamples);
    const float down = (float) (1.0 / std::pow (10.0, stepDb / releaseSamples));
    const std::int32_t hold = holdSamples (params.hold);

    float* c0 = buffer.getWritePointer (0);
    float* c1 = numChannels > 1 ? buffer.getWritePointer (1) : nullptr;

    for (int i = 0; i < numSamples; ++i)
    {
        const float p = c1 != nullptr ? std::max (std::abs (c0[i]), std::abs (c1[i])) : std::abs (c0[i]);
        // Rises at once with a peak and falls back smoothly, so the dips inside each wave cycle
        // don't close the gate.
        envelope = p > envelope ? p : p + (envelope - p) * detectorCoefficient;

        if (envelope >= openThreshold)
        {
            open = true;
            holdCounter = hold;
        }
        else if (envelope < closeThreshold)
        {
            // The counter must run out first: 20 ms at 48 kHz is 960 samples under the closing
            // threshold, and the next one closes the gate.
            if (holdCounter > 0)
                --holdCounter;
            else
                open = false;
        }

        if (gating && !open)
            gain = gain > floor ? std::max (gain * down, floor) : std::min (gain * up, floor);
        else
            gain = std::min (std::max (gain, 1.0e-6f) * up, 1.0f);

        c0[i] *= gain;
        if (c1 != nullptr)
            c1[i] *= gain;
    }
}

void GateCore::applyTrim (juce::AudioBuffer<float>& buffer, int numSamples, int numChannels, float trimDb) noexcept
{
    const float t = dbToGain (trimDb, -200.0f);
    if (trimGain < 0.0f)
        trimGain = t;

    if (trimGain == t)
    {
        // A cleared buffer stays silent under any gain, so it is left untouched and keeps its
        // cleared mark.
        if (t != 1.0f && !buffer.hasBeenCleared())
            for (int ch = 0; ch < numChannels; ++ch)
                juce::FloatVectorOperations::multiply (buffer.getWritePointer (ch), t, numSamples);
        return;
    }

    if (!buffer.hasBeenCleared())
    {
        const float start = trimGain;
        // The ramp stops one step short of the target, where the next block begins. From 1 to 0.5
        // over 4 samples it gives 1, 0.875, 0.75 and 0.625.
        const float step = (t - start) / (float) numSamples;
        for (int ch = 0; ch < numChannels; ++ch)
        {
            float* x = buffer.getWritePointer (ch);
            for (int i = 0; i < numSamples; ++i)
                x[i] *= start + (float) i * step;
        }
    }
    // Taken over even when the buffer was silent, so the next block doesn't ramp from an outdated
    // trim.
    trimGain = t;
}

//==============================================================================
void GateDsp::prepare (double newSampleRate, int maxBlockSize)
{
    core.prepare (newSampleRate);
    tap.prepare (newSampleRate, maxBlockSize);
    ComponentDsp::prepare (newSampleRate, maxBlockSize);
}

void GateDsp::reset()
{
    core.reset();
    ComponentDsp::reset();
}

void GateDsp::process (juce::AudioBuffer<float>& block, const SlotRecord& slot, const ProcessContext& ctx)
{
    const int n = block.getNumSamples();
    // The tap has to see the block before the core overwrites it in place; endBlock then gets the
    // gated result.
    const bool capturing = tap.beginBlock (block, n, ctx.midSide);

    GateParams params;
    params.trim = 0.0f;
    params.threshold = slot.params[thresholdParam];
    params.range = slot.params[rangeParam];
    params.attack = slot.params[attackParam];
    params.hold = slot.params[holdParam];
    params.release = slot.params[releaseParam];
    core.process (block, params);

    meter.store (core.gainReduction, std::memory_order_relaxed);

    if (capturing)
        tap.endBlock (block, n, ctx.midSide);
}

float GateDsp::getMeter()
{
    return meter.load (std::memory_order_relaxed);
}

// The module factory makes this kind's module through this.
template std::unique_ptr<ComponentDsp> createModule<GateDsp>();

} // namespace kolvaray
