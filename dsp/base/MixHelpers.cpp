/*
 * Converts stereo blocks in place between left/right and sum/difference form, measures a block's
 * peak, and crossfades a processed block with its untouched copy. For the crossfade, pushDry fixes
 * the block's target mix and stores the copy, then mixWet ramps from the previous mix to that
 * target and remembers it. Sample counts are limited to what the buffers hold.
 */
#include "MixHelpers.h"

#include <algorithm>
#include <cmath>

namespace kolvaray
{

namespace
{
    int usableSamples (const juce::AudioBuffer<float>& buffer, int numSamples) noexcept
    {
        return std::clamp (numSamples, 0, buffer.getNumSamples());
    }
} // namespace

void encodeMidSide (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    if (buffer.getNumChannels() < 2)
        return;

    const int n = usableSamples (buffer, numSamples);
    auto* c0 = buffer.getWritePointer (0);
    auto* c1 = buffer.getWritePointer (1);
    for (int i = 0; i < n; ++i)
    {
        const float a = c0[i];
        const float b = c1[i];
        // Both inputs are read before either write, since the block is its own output. 0.5 and
        // 0.25 become 0.75 and 0.25, which decodeMidSide halves back to 0.5 and 0.25.
        c0[i] = a + b;
        c1[i] = a - b;
    }
}

void decodeMidSide (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    if (buffer.getNumChannels() < 2)
        return;

    const int n = usableSamples (buffer, numSamples);
    auto* c0 = buffer.getWritePointer (0);
    auto* c1 = buffer.getWritePointer (1);
    for (int i = 0; i < n; ++i)
    {
        const float a = c0[i];
        const float b = c1[i];
        c0[i] = 0.5f * (a + b);
        c1[i] = 0.5f * (a - b);
    }
}

float peakOfBuffer (const juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    if (buffer.hasBeenCleared())
        return 0.0f;

    const int n = usableSamples (buffer, numSamples);
    const int channels = std::min (buffer.getNumChannels(), 2);
    float peak = 0.0f;
    for (int ch = 0; ch < channels; ++ch)
    {
        const auto* data = buffer.getReadPointer (ch);
        // A NaN sample is passed over, because std::max keeps its first argument when the
        // comparison is false.
        for (int i = 0; i < n; ++i)
            peak = std::max (peak, std::abs (data[i]));
    }
    return peak;
}

void DryWetMixer::prepare (int blockSize)
{
    const int size = std::max (1, blockSize);
    if (dry.getNumChannels() != 2 || dry.getNumSamples() != size)
    {
        dry.setSize (2, size);
        dry.clear();
    }
    previousMix = -1.0f;
}

void DryWetMixer::pushDry (const juce::AudioBuffer<float>& buffer, float mix, int numSamples, bool force) noexcept
{
    targetMix = juce::jlimit (0.0f, 1.0f, mix);
    if (previousMix < 0.0f)
        previousMix = targetMix;

    // Only a block that starts and ends fully wet needs no dry signal; a ramp from 1 to 0.5 still
    // does.
    active = !(previousMix == 1.0f && targetMix == 1.0f);
    if (!active && !force)
        return;

    const int n = std::min (usableSamples (buffer, numSamples), dry.getNumSamples());
    const int channels = std::min ({buffer.getNumChannels(), 2, dry.getNumChannels()});
    for (int ch = 0; ch < channels; ++ch)
        dry.copyFrom (ch, 0, buffer, ch, 0, n);
}

void DryWetMixer::mixWet (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    if (!active)
        return;

    const int n = std::min (usableSamples (buffer, numSamples), dry.getNumSamples());
    const int channels = std::min (buffer.getNumChannels(), dry.getNumChannels());

    // An early return is fine here, as previousMix already equals the target.
    if (previousMix == 0.0f && targetMix == 0.0f)
    {
        for (int ch = 0; ch < channels; ++ch)
            buffer.copyFrom (ch, 0, dry, ch, 0, n);
        return;
    }

    if (n > 0)
    {
        // The ramp reaches its target on the last sample: from 0 to 1 over 4 samples the mix is
        // 0.25, 0.5, 0.75, 1.
        const float step = (targetMix - previousMix) / (float) n;
        for (int ch = 0; ch < channels; ++ch)
        {
            const auto* d = dry.getReadPointer (ch);
            auto* w = buffer.getWritePointer (ch);
            for (int i = 0; i < n; ++i)
                w[i] = d[i] + (w[i] - d[i]) * (previousMix + (float) (i + 1) * step);
        }
    }
    previousMix = targetMix;
}

} // namespace kolvaray
