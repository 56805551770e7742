#pragma once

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

// The AMP's cabinet: its own zero-latency convolver for responses of up to 16384 samples at the
// running rate, a JUCE convolution for longer ones, and another for chains stored before the
// own convolver existed. New responses are installed without stopping the audio.
class CabStage
{
public:
    enum Mode : std::int32_t
    {
        legacyMode = 0,
        ownEngineMode = 1,
        longMode = 2
    };

    // The queue's background thread prepares the JUCE convolutions' engines.
    explicit CabStage (juce::dsp::ConvolutionMessageQueue& queue);

    // Message thread: prepares every path for the rate and block size, then loads the stored
    // response for the new rate.
    void prepare (double sampleRate, int maximumBlockSize, bool allowAvx = true);

    // Message thread: keeps a copy of the (trimmed) response at its rate, hands it to the legacy
    // convolution and installs it for the running rate.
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

private:
    std::int32_t wantedMode() const noexcept
    {
        if (useOwnEngine == 0)
            return legacyMode;
        return hasLongImpulse() ? longMode : ownEngineMode;
    }

    juce::dsp::Convolution legacyConvolution;
    juce::dsp::Convolution longConvolution;
    CabConvolver convolver;
    juce::AudioBuffer<float> impulse;
    juce::AudioBuffer<float> scratch;
    double impulseRate = 0.0;
    double targetRate = 0.0;
    std::atomic<std::uint8_t> longImpulse{0};
    std::uint8_t useOwnEngine = 0;
    std::int32_t mode = legacyMode;
};

} // namespace kolvaray
