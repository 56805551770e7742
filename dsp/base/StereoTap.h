#pragma once

#include "CaptureRing.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>
#include <vector>

namespace kolvaray
{

// Capture block of the space modules. While a card is attached it publishes, every 4 ms
// of audio, one frame of ten values (peaks, energies, the module's own level) into ten
// lock-free rings (see CaptureRing.h). The audio thread is the only writer; the slot step
// drives it around the module, so a module only owns it, prepares and resets it, and may
// set blockLevel. Readers take frames below writeCount with readFrame.
struct StereoTap
{
    static constexpr int numLanes = 10;
    static constexpr int laneSize = 2048;
    static constexpr std::uint32_t laneMask = laneSize - 1;

    // Lane order of a frame.
    enum Lane : int
    {
        inputPeak = 0,
        outputPeakLeft,
        outputPeakRight,
        moduleLevel,
        inputLeftEnergy,
        inputRightEnergy,
        inputCrossEnergy,
        outputLeftEnergy,
        outputRightEnergy,
        outputCrossEnergy
    };

    // Cards add 1 on attach and subtract 1 on detach; nothing is captured while below 1.
    std::atomic<std::int32_t> readers{0};

    // Frame f sits at position f & laneMask of every lane.
    CaptureValue lanes[numLanes][laneSize] = {};

    // Frames published so far; stored with release order after the frame's lane values.
    std::atomic<std::uint32_t> writeCount{0};

    std::vector<float> inputLeft;
    std::vector<float> inputRight;
    float frameValues[numLanes] = {};
    float frameLevel = 0.0f;
    float blockLevel = 0.0f; // the module's own level for this block (wet peak), set during process
    std::int32_t frameInterval = 192;
    std::int32_t frameSamples = 0;
    bool active = false; // this block's input was captured: the module may store blockLevel

    StereoTap() = default;
    StereoTap (const StereoTap&) = delete;
    StereoTap& operator= (const StereoTap&) = delete;

    // Message thread, while the module does not process.
    void prepare (double sampleRate, int maxBlockSize);

    void reset() noexcept;

    // Any thread: copies frame `frame`; false when the rings no longer (or not yet) hold it.
    bool readFrame (std::uint32_t frame, float (&out)[numLanes]) const noexcept
    {
        return capture::readFrame (lanes, writeCount, frame, out);
    }

    // Before the module: copies the input as left and right when a reader is attached.
    bool captureInput (const juce::AudioBuffer<float>& block, int numSamples, bool midSide) noexcept;

    // After the module and its dry/wet mix, for a block whose input was captured.
    void capture (const juce::AudioBuffer<float>& block, int numSamples, bool midSide) noexcept;
};

} // namespace kolvaray
