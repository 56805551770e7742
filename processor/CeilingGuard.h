#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace kolvaray
{

// A zero-latency guard that keeps the rendered sound's inter-sample peaks under the output
// ceiling when no lookahead limiter follows: it estimates the peak between samples and the
// crest of steep slopes, and pulls the gain down at once and back up within milliseconds.
struct CeilingGuard
{
    static constexpr int historyLength = 16;
    static constexpr float restingCrest = 1.05f;

    float interpolator[3][historyLength] = {};
    float history[2][historyLength] = {}; // newest first
    float peakFollower[2] = {};
    float peakDecay = 0.999f;
    float crest = restingCrest;
    float gain = 1.0f;
    float gainRelease = 0.005f;
    float crestRelease = 0.999f;
    float correctionCoefficient = 0.001f;
    float correctionState[2] = {};
    float ceiling = 0.96605f;
    bool armed = false; // the audible scene's MASTER asks for the guard; the render guards only then

    CeilingGuard() noexcept;

    void prepare (double sampleRate) noexcept;

    // -0.3 dB exactly is the safety clip's ceiling; NaN gives silence while enabled.
    void setCeilingDb (float dB) noexcept;

    void reset() noexcept;
    bool isAtRest() const noexcept;

    // gainAhead: the gain still applied after the guard, so that the peak is judged where it leaves.
    void process (juce::AudioBuffer<float>& buffer, bool stereo, bool enabled, float gainAhead) noexcept;

private:
    float channelFactor (int channel, float x) noexcept;
};

} // namespace kolvaray
