#pragma once

#include "DynamicsBlocks.h"
#include "DynamicsTaps.h"
#include "dsp/base/TruePeakDetector.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <vector>

namespace kolvaray
{

struct LimiterSettings
{
    std::int32_t mode = 0;  // 1: the soft clip ("CLIP (LEGACY)"), anything else the true-peak limiter
    float ceiling = -1.0f;  // dB
    float release = 100.0f; // ms
    float mix = 1.0f;
    float input = 0.0f;          // dB of drive
    std::uint8_t correction = 0; // low-frequency correction of the gain modulation
};

// True-peak lookahead brickwall limiter with a drive, a soft-clip mode it crossfades to over 10 ms, and a
// dry/wet mix against a dry signal delayed by its latency. Its latency is the 2 ms lookahead plus the
// true-peak detector's 15 samples, processed and bypassed alike.
class LimiterCore
{
public:
    LimiterCore();

    // Latency in samples at a rate (48 kHz when the rate is not positive).
    static std::int32_t latencyFor (double sampleRate) noexcept;

    // Message thread: allocates the lookahead stage and the delay lines.
    void prepare (double sampleRate);

    // Also clears the delay lines.
    void reset() noexcept;

    // On return from bypass: detectors, gains and ramps start afresh; the delay lines keep running.
    void resetForBypass() noexcept;

    // Up to two channels in place. With a tap, it is written sample by sample while a reader listens.
    void process (juce::AudioBuffer<float>& buffer, const LimiterSettings& settings, bool midSide,
                  DynTap* tap) noexcept;

    // The input delayed by the latency, while the lines the limiter reads keep being fed.
    void processBypassed (juce::AudioBuffer<float>& buffer, bool midSide) noexcept;

    std::int32_t getLatency() const noexcept { return latencyFor (sampleRate); }
    double getSampleRate() const noexcept { return sampleRate; }

    // Results of the last block.
    float largestReduction = 0.0f; // dB
    float inputPeak = 0.0f;
    float outputPeak = 0.0f;

private:
    // One channel's three rings of latency + 1 samples (the input for bypass, the undriven and the driven
    // signal), read latency samples back. They are always pushed together, so they share one index.
    struct ChannelLines
    {
        // Length 1 until prepared: a ring of one passes every sample straight on.
        std::vector<float> bypass = std::vector<float> (1, 0.0f);
        std::vector<float> undriven = std::vector<float> (1, 0.0f);
        std::vector<float> driven = std::vector<float> (1, 0.0f);
        std::int32_t index = 0;

        void allocate (size_t size);
        void clear() noexcept;
    };

    // What process works out once per block.
    struct BlockSettings
    {
        int numSamples;
        bool toLeftRight;
        bool clipMode;
        bool capturing;
        float ceiling;
        float release;
        float modeTarget;
        float inputGain;
        float gainStep;
        float mixStep;
    };

    // The sample loop, one copy per channel count and correction setting so neither is asked per sample.
    template <bool stereo, bool correct>
    void run (float* c0, float* c1, const BlockSettings& block, DynTap* tap) noexcept;

    double sampleRate = 48000.0;
    LookaheadGain lookahead;
    ChannelLines lines[2];
    TruePeakDetector truePeak[2];
    float detectorThresholdScale = 1.0f; // the detectors' quick-path threshold as a share of the limiter's
    float modeAmount = -1.0f;            // 0 limiter, 1 clip; -1 unset
    float lastMix = -1.0f;
    float modeStep = 1.0f / 480.0f;
    float lastInputGain = -1.0f;
    GainFollower follower;
    float corrections[2] = {};

    JUCE_DECLARE_NON_COPYABLE (LimiterCore)
};

} // namespace kolvaray
