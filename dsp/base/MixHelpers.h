#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace kolvaray
{

// (a, b) -> (a + b, a - b): the engine's mid/side block back to left and right.
void encodeMidSide (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

// (a, b) -> ((a + b) / 2, (a - b) / 2): left and right into the engine's mid/side form.
void decodeMidSide (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

// Largest magnitude over the first numSamples of channels 0 and 1; 0 for a cleared buffer.
float peakOfBuffer (const juce::AudioBuffer<float>& buffer, int numSamples) noexcept;

// Dry/wet crossfade for modules that apply their own Mix and have no latency of their own:
// pushDry before the module runs in place, mixWet after it. The mix ramps linearly across
// each block from where the previous block ended.
struct DryWetMixer
{
    juce::AudioBuffer<float> dry;
    float previousMix = -1.0f; // -1: unset, the next block starts at its target
    float targetMix = 1.0f;
    bool active = false;

    void prepare (int blockSize);

    // force keeps a dry copy even when the mix is fully wet (a module that reads it itself).
    void pushDry (const juce::AudioBuffer<float>& buffer, float mix, int numSamples, bool force = false) noexcept;

    void mixWet (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;
};

} // namespace kolvaray
