#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace kolvaray
{

// A soft clipper that protects the rendered sound when no lookahead limiter follows. Its knee
// fades in and out over 5 ms when it is switched, so turning it on or off never clicks; with the
// correction on, the clipper's slow offset is taken out and a hard bound follows.
struct SafetyClip
{
    bool correctionOn = false; // the audible scene's MASTER asks for the correction
    float ceiling = 0.0f;
    float maxKneeWidth = 0.0f;
    float boundMargin = 0.0f;
    float correctionCoefficient = 0.001f;
    float correctionState[2] = {};
    float amountStep = 0.001f;
    float amount = 0.0f;
    float kneeWidth = 1.0f;
    float kneeThreshold = 0.0f;

    // The stage ahead of the down-sampling, at the engine rate: ceiling -1.2 dBFS.
    static SafetyClip engineRateStage() noexcept;

    // The stage after it, at the host rate: its knee reaches from -1.2 to -0.3 dBFS.
    static SafetyClip hostRateStage() noexcept;

    // Amount back to 0 and a fresh correction, for the rate the stage will run at.
    void setRamps (double sampleRate) noexcept;

    // Up to two channels in place; stereo means the block holds mid and side.
    void process (juce::AudioBuffer<float>& buffer, bool stereo, bool on) noexcept;

    float softClip (float x) const noexcept;
    float correct (int channel, float input, float clipped) noexcept;
};

} // namespace kolvaray
