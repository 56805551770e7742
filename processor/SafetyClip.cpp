/*
 * Bends samples above a knee towards a ceiling, in place, and can take back the slow drift that
 * clipping causes. process moves amount one step per sample towards on or off and derives the knee
 * from it; softClip reads that knee, and correct filters the difference between input and clipped
 * output, with one state per channel. setRamps has to run first for the rate in use, since the
 * fade step and the filter depend on it.
 */
#include "processor/SafetyClip.h"

#include <algorithm>
#include <cmath>

namespace kolvaray
{

namespace
{
    constexpr float engineStageCeiling = 0.87096f;
    constexpr float hostStageCeiling = 0.96605f;

    SafetyClip makeStage (float ceiling, float maxKneeWidth, float boundMargin) noexcept
    {
        SafetyClip clip;
        clip.ceiling = ceiling;
        clip.maxKneeWidth = maxKneeWidth;
        clip.boundMargin = boundMargin;
        clip.correctionCoefficient = 0.001f;
        clip.amountStep = 0.001f;
        clip.amount = 0.0f;
        clip.kneeWidth = 1.0f;
        clip.kneeThreshold = ceiling - clip.kneeWidth;
        return clip;
    }
} // namespace

SafetyClip SafetyClip::engineRateStage() noexcept
{
    return makeStage (engineStageCeiling, 0.4f * engineStageCeiling, 0.09f);
}

SafetyClip SafetyClip::hostRateStage() noexcept
{
    // Fully open, this knee starts at 0.87096, the other stage's ceiling, so lower peaks pass
    // unbent.
    return makeStage (hostStageCeiling, hostStageCeiling - engineStageCeiling, 0.0f);
}

void SafetyClip::setRamps (double sampleRate) noexcept
{
    const double rate = sampleRate > 0.0 ? sampleRate : 48000.0;
    // At 48 kHz this is 1/240, so a full fade takes 240 samples.
    amountStep = (float) (1.0 / (0.005 * rate));
    amount = 0.0f;
    // The knee must not narrow to zero, as softClip divides by its width.
    kneeWidth = maxKneeWidth * 0.1f;
    kneeThreshold = ceiling - kneeWidth;
    correctionCoefficient = (float) (1.0 - std::exp (-2.0 * juce::MathConstants<double>::pi * 10.0 / rate));
    correctionState[0] = correctionState[1] = 0.0f;
}

float SafetyClip::softClip (float x) const noexcept
{
    const float magnitude = std::abs (x);

    if (magnitude <= kneeThreshold)
        return x;

    // The slope is 1 at the knee, so the curve joins without a corner, and tanh keeps it from
    // passing the ceiling. With ceiling 0.87096 and width 0.34838, an input of 1.0 gives about
    // 0.829.
    const float shaped = kneeThreshold + kneeWidth * std::tanh ((magnitude - kneeThreshold) / kneeWidth);
    return x < 0.0f ? -shaped : shaped;
}

float SafetyClip::correct (int channel, float input, float clipped) noexcept
{
    if (!correctionOn)
        return clipped;

    float& state = correctionState[channel];
    state += (clipped - input - state) * correctionCoefficient;

    if (clipped == input && std::abs (state) < 1.0e-12f)
        state = 0.0f;

    // Subtracting the state can lift a sample above the ceiling again, hence the hard bound.
    const float bound = ceiling + boundMargin;
    return std::clamp (clipped - state, -bound, bound);
}

void SafetyClip::process (juce::AudioBuffer<float>& buffer, bool stereo, bool on) noexcept
{
    const float target = on ? 1.0f : 0.0f;

    if (amount == 0.0f && target == 0.0f)
        return;

    const int channels = std::min (buffer.getNumChannels(), 2);
    const int samples = buffer.getNumSamples();

    if (channels == 0 || samples == 0)
        return;

    float* a = buffer.getWritePointer (0);
    float* b = channels > 1 ? buffer.getWritePointer (1) : nullptr;
    const bool midSide = stereo && b != nullptr;

    for (int i = 0; i < samples; ++i)
    {
        if (amount != target)
        {
            amount = amount < target ? std::min (amount + amountStep, target) : std::max (amount - amountStep, target);
            kneeWidth = (amount * 0.9f + 0.1f) * maxKneeWidth;
            kneeThreshold = ceiling - kneeWidth;
        }

        if (amount <= 0.0f)
        {
            correctionState[0] = correctionState[1] = 0.0f;
            continue;
        }

        // The ceiling applies to left and right: mid 0.5 and side 0.5 both lie under a knee at
        // 0.52, yet left is 1.0.
        if (midSide)
        {
            const float left = a[i] + b[i];
            const float right = a[i] - b[i];
            const float l = correct (0, left, softClip (left));
            const float r = correct (1, right, softClip (right));

            // Untouched samples keep their exact mid and side instead of a rounded round trip.
            if (l != left || r != right)
            {
                a[i] = (l + r) * 0.5f;
                b[i] = (l - r) * 0.5f;
            }
        }
        else
        {
            a[i] = correct (0, a[i], softClip (a[i]));

            if (b != nullptr)
                b[i] = correct (1, b[i], softClip (b[i]));
        }
    }
}

} // namespace kolvaray
