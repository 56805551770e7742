#pragma once

#include "dsp/base/TruePeakDetector.h"
#include "dsp/modules/DynamicsBlocks.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <vector>

namespace kolvaray
{

// The brickwall true-peak limiter of the output. It looks ahead by about 1 ms: the gain reaches the
// reduction an inter-sample peak needs as the delayed peak leaves, through two box averages, and a
// slow follower takes out the low-frequency error the gain's movement would leave behind.
//
// Whenever the lookahead mode is in force the output is delayed by getDelay() samples, also with the
// limiting faded out; with the mode off the caller only keeps the delay lines filled, so switching the
// mode on never starts from silence.
class CeilingLimiter
{
public:
    CeilingLimiter();

    // Message thread, audio stopped: sizes every buffer for the rate and resets with the limiting off.
    void prepare (double sampleRate);

    // -24..0 dBTP; the gain glides to it over about 20 ms.
    void setCeilingDb (float dB) noexcept;

    // on: the limiting starts fully in (1) or faded out (0).
    void reset (bool on) noexcept;
    void clearGainReduction() noexcept;

    // Lookahead mode off: the audio passes unchanged and only feeds the delay lines.
    void keepDelayFilled (const juce::AudioBuffer<float>& buffer) noexcept;

    // Lookahead mode on: up to two channels in place, delayed by getDelay(). The limiting fades in or
    // out over 5 ms as on changes; forceOff takes it out at once (bypass).
    void process (juce::AudioBuffer<float>& buffer, bool on, bool forceOff) noexcept;

    int getLookahead() const noexcept { return lookahead; }
    int getDelay() const noexcept { return delay; }
    int getWindow() const noexcept { return window; }
    float getAmount() const noexcept { return amount; }
    float getCeilingGain() const noexcept { return ceilingGain; }

    // The lookahead delay at a rate: twice 1 ms (at least 4 samples) plus the detector's lag.
    static int delayAtRate (double sampleRate) noexcept;

private:
    void allocate();
    void spreadInterpolator() noexcept;
    // Forced inline: each runs once per sample inside process.
    forcedinline void heldContributions (bool hold, float held[2]) noexcept;
    forcedinline void highFrequencyContent (float content[2]) const noexcept;
    forcedinline float slidingMinimum (float wanted) noexcept;
    forcedinline float smoothGain (float g) noexcept;

    static constexpr int ringLength = 32; // a power of two, so a mask wraps the position
    static_assert ((ringLength & (ringLength - 1)) == 0);
    static constexpr int interpolatorTaps = 16;
    static constexpr int estimatorTaps = 9;

    TruePeakDetector detectors[2];
    float interpolator[3][interpolatorTaps] = {};
    // Tap by tap, once per channel of a stored pair: phases 0, 0, 1, 1, 2, 2, then two zeros.
    alignas (16) float pairedInterpolator[interpolatorTaps][8] = {};
    // Left and right side by side, every pair stored twice, so any 16 in a row are contiguous.
    alignas (16) float rings[2 * ringLength][2] = {};
    int ringPosition = 0;
    float heldPeak[2] = {};
    float highFrequencyEnvelope[2] = {};
    float highFrequencyDecay = 0.96f;
    float estimator[estimatorTaps] = {};
    // Each tap in every lane, so the loop loads it whole instead of spreading it per sample.
    alignas (16) float spreadEstimator[estimatorTaps][4] = {};

    std::vector<float> delayLines[2];
    int delayWrite = 0;

    // The sliding minimum's queue: a ring of (value, time) pairs of a power-of-two size, its head and tail
    // running freely and masked on use.
    struct MinimumEntry
    {
        float value;
        std::uint32_t time;
    };

    std::vector<MinimumEntry> minimumRing;
    std::uint32_t minimumMask = 0;
    std::uint32_t minimumHead = 0;
    std::uint32_t minimumTail = 0;

    std::vector<float> smoothingRings[2];
    double smoothingSums[2] = {};
    int smoothingPosition = 0;
    std::uint32_t clock = 0;

    // The last logarithm and exponential taken, for a minimum or an envelope that holds from one sample to
    // the next: the same argument gives the same result.
    float lastMinimum = 1.0f;
    float lastMinimumLog = 0.0f;
    float lastEnvelope = 0.0f;
    float lastEnvelopeGain = 1.0f;

    int lookahead = 48;
    int delay = 110;
    int window = 576;
    int unityCounter = 96;

    float envelope = 0.0f;
    float slowFollower = 0.0f;
    float releaseFast = 0.001f;
    float releaseSlow = 0.0001f;
    float followerCoefficient = 0.0001f;

    float ceilingGain = 0.88f;
    float ceilingTarget = 0.88f;
    float ceilingSmoothing = 0.001f;
    float ceilingDb = -1.0f;

    float corrections[2] = {};
    float amount = 0.0f;
    float amountStep = 0.004f;
    bool correctionActive = false;
    GainFollower follower;
};

} // namespace kolvaray
