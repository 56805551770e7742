/*
 * Shapes attacks and sustain by comparing a fast and a slow envelope of the signal. Their ratio in
 * dB sets a target gain every eight samples, which is smoothed, blended with the mix and
 * multiplied onto the block. TransientDsp follows the same input with a second set of envelopes
 * for its tap, separate from the core's, and must do so before the core overwrites the block.
 */
#include "TransientDsp.h"

#include "dsp/base/ModuleCreation.h"

#include <algorithm>
#include <cmath>

namespace kolvaray
{

namespace
{
    // Floor of -100 dB, which keeps the logarithms finite and the ratio from dividing by zero.
    constexpr float silentLevel = 1.0e-5f;
    constexpr float maxShapeDb = 15.0f;
    constexpr std::int32_t targetInterval = 8;

    float coefficient (double seconds, double sampleRate) noexcept
    {
        // Share of the old value kept per sample: 0.5 ms at 48 kHz gives exp (-1 / 24), about
        // 0.959.
        return (float) std::exp (-1.0 / (seconds * sampleRate));
    }

    float peakAt (const float* c0, const float* c1, int i) noexcept
    {
        return std::max (std::abs (c0[i]), std::abs (c1[i]));
    }
} // namespace

void TransientEnvelopes::setCoefficients (double sampleRate) noexcept
{
    fastAttack = coefficient (0.001, sampleRate);
    fastRelease = coefficient (0.020, sampleRate);
    slowAttack = coefficient (0.020, sampleRate);
    slowRelease = coefficient (0.300, sampleRate);
}

float TransientEnvelopes::ratioDb() const noexcept
{
    if (fast < silentLevel && slow < silentLevel)
        return 0.0f;
    return 20.0f * std::log10 (std::max (fast, silentLevel) / std::max (slow, silentLevel));
}

//==============================================================================
void TransientCore::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    envelopes.setCoefficients (newSampleRate);
    smoothing = coefficient (0.0005, newSampleRate);
    reset();
}

void TransientCore::reset() noexcept
{
    gain = 1.0f;
    target = 1.0f;
    envelopes.fast = envelopes.slow = 0.0f;
    countdown = 0;
    // Negative means no earlier block, so the next one starts at its own mix without a ramp.
    lastMix = -1.0f;
}

void TransientCore::process (juce::AudioBuffer<float>& buffer, float attack, float sustain, float mix) noexcept
{
    const int n = buffer.getNumSamples();
    const int c = std::min (buffer.getNumChannels(), 2);
    if (n <= 0 || c <= 0)
        return;

    const float m = std::clamp (mix, 0.0f, 1.0f);
    if (lastMix < 0.0f)
        lastMix = m;

    // Skips the work when the output would equal the input: the mix is 0 at both ends of its ramp,
    // or both controls are 0 and the gain has come back to exactly 1.
    const bool idle =
        (m <= 0.0f && lastMix <= 0.0f) || (attack == 0.0f && sustain == 0.0f && gain == 1.0f && lastMix == m);
    if (idle)
    {
        gain = target = 1.0f;
        envelopes.fast = envelopes.slow = 0.0f;
        lastMix = m;
        return;
    }

    const float a = 1.5f * std::clamp (attack, -1.0f, 1.0f);
    const float s = std::clamp (sustain, -1.0f, 1.0f);
    const bool flat = attack == 0.0f && sustain == 0.0f;
    const float step = (m - lastMix) / (float) n;

    float* c0 = buffer.getWritePointer (0);
    // With one channel both pointers are the same, which suits peakAt; the write below checks c so
    // that the gain is not applied twice.
    float* c1 = c > 1 ? buffer.getWritePointer (1) : c0;

    for (int k = 1; k <= n; ++k)
    {
        const int i = k - 1;
        envelopes.follow (peakAt (c0, c1, i));

        // After a reset the first sample sets a target, then every eighth does. The count runs on
        // across blocks, so the spacing does not depend on block size.
        if (--countdown < 0)
        {
            if (flat || (envelopes.fast < silentLevel && envelopes.slow < silentLevel))
            {
                target = 1.0f;
            }
            else
            {
                const float d = 20.0f * std::log10 (std::max (envelopes.fast, silentLevel) /
                                                    std::max (envelopes.slow, silentLevel));
                // A positive d means the fast envelope leads, an attack. With attack 1, d = 6
                // gives 9 dB and d = 12 is held at 15; with sustain 1, d = -6 gives +6 dB.
                const float g = std::clamp (d > 0.0f ? d * a : -d * s, -maxShapeDb, maxShapeDb);
                target = std::pow (10.0f, g * 0.05f);
            }
            countdown = targetInterval - 1;
        }

        gain = (gain - target) * smoothing + target;
        // Lands exactly on the target, which the idle test's comparison with 1 relies on.
        if (std::abs (gain - target) < 1.0e-6f)
            gain = target;

        // Mix scales the gain's distance from 1: at 0.5 a gain of 2 acts as 1.5. The ramp reaches
        // the new mix at k = n.
        const float f = 1.0f + (lastMix + (float) k * step) * (gain - 1.0f);
        c0[i] *= f;
        if (c > 1)
            c1[i] *= f;
    }

    lastMix = m;
}

//==============================================================================
void TransientDsp::prepare (double newSampleRate, int maxBlockSize)
{
    core.prepare (newSampleRate);
    tap.prepare (newSampleRate, maxBlockSize);
    tapDetector.envelopes.setCoefficients (newSampleRate);
    tapDetector.envelopes.fast = tapDetector.envelopes.slow = 0.0f;
    ComponentDsp::prepare (newSampleRate, maxBlockSize);
}

void TransientDsp::reset()
{
    core.reset();
    ComponentDsp::reset();
}

void TransientDsp::process (juce::AudioBuffer<float>& block, const SlotRecord& slot, const ProcessContext& ctx)
{
    const int n = block.getNumSamples();
    const bool capturing = tap.beginBlock (block, n, ctx.midSide);

    if (capturing)
    {
        const float* c0 = block.getReadPointer (0);
        const float* c1 = block.getNumChannels() > 1 ? block.getReadPointer (1) : c0;
        const int captured = tap.capturedSamples (n);
        auto& d = tapDetector;
        for (int i = 0; i < captured; ++i)
        {
            d.envelopes.follow (peakAt (c0, c1, i));
            // The ratio is refreshed every eighth sample, counted from the block's start, and held
            // in between.
            if (i % targetInterval == 0)
                d.lastValueDb = d.envelopes.ratioDb();
            tap.auxiliary[(size_t) i] = d.lastValueDb;
        }
    }

    // Works in place, so the detector above has to read the block first.
    core.process (block, slot.params[attackParam], slot.params[sustainParam], slot.params[mixParam]);

    if (capturing)
        tap.endBlock (block, n, ctx.midSide);
}

// The module factory makes this kind's module through this.
template std::unique_ptr<ComponentDsp> createModule<TransientDsp>();

} // namespace kolvaray
