#pragma once

#include "CabLongConvolver.h"
#include "PartitionedConvolver.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <cstdint>

namespace kolvaray
{

// One channel cut after the last sample within -60 dB of the peak; an empty buffer stays empty.
juce::AudioBuffer<float> trimImpulseResponse (const juce::AudioBuffer<float>& buffer);

// Resampled from sourceRate to targetRate and scaled by sourceRate / targetRate so the response
// keeps its gain. Message thread only.
juce::AudioBuffer<float> resampleImpulse (const juce::AudioBuffer<float>& buffer, double sourceRate, double targetRate);

// The longest cabinet response at the running rate, the long convolver's capacity.
int longestCabinetTaps (double rate) noexcept;

// The AMP's cabinet: its own zero-latency convolver for responses of up to 16384 samples at the
// running rate and a non-uniformly partitioned one for longer ones. Chains stored before the own
// convolver existed ran every response through one convolution of JUCE's; the same two convolvers now
// give them that sound. Every engine is built on the message thread and published before the audio
// thread can need it, so the blocks after a load never depend on another thread's timing. New
// responses are installed without stopping the audio.
class CabStage
{
public:
    enum Mode : std::int32_t
    {
        legacyMode = 0,
        ownEngineMode = 1,
        longMode = 2
    };

    CabStage();

    // Message thread: prepares both convolvers for the rate, then loads the stored response for it.
    void prepare (double sampleRate, int maximumBlockSize, bool allowAvx = true);

    // Message thread: keeps a copy of the (trimmed) response at its rate and installs it for the
    // running rate.
    void setImpulse (const juce::AudioBuffer<float>& response, double responseRate);

    // Message thread: installs the stored response for the running rate.
    void loadImpulse();

    void reset();

    // Audio thread, in place over up to two channels.
    void process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept;

    // The slot's compatibility mark that selects the own and long paths, written before every block.
    void setUseOwnEngine (bool shouldUse) noexcept { useOwnEngine = shouldUse ? 1 : 0; }

    std::int32_t getMode() const noexcept { return mode; }
    bool hasLongImpulse() const noexcept { return longImpulse.load (std::memory_order_acquire) != 0; }
    const juce::AudioBuffer<float>& getImpulse() const noexcept { return impulse; }
    CabConvolver& getConvolver() noexcept { return convolver; }
    CabLongConvolver& getLongConvolver() noexcept { return longConvolver; }

private:
    std::int32_t wantedMode() const noexcept
    {
        if (useOwnEngine == 0)
            return legacyMode;
        return hasLongImpulse() ? longMode : ownEngineMode;
    }

    CabConvolver convolver;
    CabLongConvolver longConvolver;
    juce::AudioBuffer<float> impulse;
    double impulseRate = 0.0;
    double targetRate = 0.0;
    std::atomic<std::uint8_t> longImpulse{0};
    std::uint8_t useOwnEngine = 0;
    std::uint8_t longRunning = 0;
    std::int32_t mode = legacyMode;
};

} // namespace kolvaray
