#pragma once

#include "DynamicsBlocks.h"
#include "dsp/base/CaptureRing.h"
#include "dsp/base/TruePeakDetector.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>
#include <vector>

namespace kolvaray
{

// Capture rings of the dynamics modules. The owning module's audio thread is the only writer and
// fills them only while a card is attached; cards read them on the message thread without locks.
//
// Every 4 ms of audio one frame (one value per lane) is written at position frameCounter & laneMask
// of every lane, and only then frameCounter moves on, with release order (see CaptureRing.h). A
// reader attaches with attachReader and takes the frames below framesWritten() with readFrame, which
// refuses a frame the writer has overwritten or reached while it was copied; the ring holds the last
// laneSize - 1 frames.

// Samples per frame for a rate: 4 ms, at least one.
std::int32_t dynamicsTapInterval (double sampleRate) noexcept;

// Shared reader side of the three taps.
struct DynamicsTapReaders
{
    static constexpr int laneSize = 2048;
    static constexpr std::uint32_t laneMask = laneSize - 1;

    std::atomic<std::int32_t> readers{0};

    void attachReader() noexcept { readers.fetch_add (1, std::memory_order_acq_rel); }
    void detachReader() noexcept { readers.fetch_sub (1, std::memory_order_acq_rel); }
    bool hasReader() const noexcept { return readers.load (std::memory_order_acquire) >= 1; }

protected:
    DynamicsTapReaders() = default;
    DynamicsTapReaders (const DynamicsTapReaders&) = delete;
    DynamicsTapReaders& operator= (const DynamicsTapReaders&) = delete;
};

// The rings of a tap with Lanes values a frame.
template <int Lanes> struct DynamicsTapRing : DynamicsTapReaders
{
    static constexpr int numLanes = Lanes;

    CaptureValue lanes[numLanes][laneSize] = {};
    std::atomic<std::uint32_t> frameCounter{0};

    std::uint32_t framesWritten() const noexcept { return frameCounter.load (std::memory_order_acquire); }

    // Any thread: copies frame `frame`; false when the ring no longer (or not yet) holds it.
    bool readFrame (std::uint32_t frame, float (&out)[numLanes]) const noexcept
    {
        return capture::readFrame (lanes, frameCounter, frame, out);
    }

    // Audio thread: the next frame, one value per lane.
    void publish (const float* values) noexcept { capture::publish (lanes, frameCounter, values); }

protected:
    DynamicsTapRing() = default;
};

// GATE and TRANSIENT: input peak, output peak and the mean of a value the module writes per sample.
struct ScopeTap : DynamicsTapRing<3>
{
    enum Lane : int
    {
        inputPeakLane = 0,
        outputPeakLane,
        auxiliaryLane
    };

    std::vector<float> inputPeaks;
    std::vector<float> auxiliary; // the module writes these between beginBlock and endBlock
    std::int32_t interval = 192;
    std::int32_t count = 0;
    float inputMaximum = 0.0f;
    float outputMaximum = 0.0f;
    float auxiliarySum = 0.0f;
    bool capturing = false;

    ScopeTap() = default;

    // Message thread, while the module does not process. Counter and rings stay.
    void prepare (double sampleRate, int maxBlockSize);

    // Before the module: true when this block is captured (the auxiliary values are then zeroed).
    bool beginBlock (const juce::AudioBuffer<float>& buffer, int numSamples, bool midSide) noexcept;

    void endBlock (const juce::AudioBuffer<float>& buffer, int numSamples, bool midSide) noexcept;

    // Samples of the current block that are captured.
    int capturedSamples (int numSamples) const noexcept;
};

// COMP, CLIP and LIMITER: input peak, output peaks, gain reduction and true peaks.
struct DynTap : DynamicsTapRing<6>
{
    enum Lane : int
    {
        inputPeakLane = 0,
        outputPeakLeftLane,
        outputPeakRightLane,
        gainReductionLane,
        truePeakLeftLane,
        truePeakRightLane
    };

    std::vector<float> inputPeaks;
    TruePeakDetector truePeak[2];
    std::int32_t interval = 192;
    std::int32_t count = 0;
    float maxima[numLanes] = {};
    bool capturing = false;

    DynTap();

    void prepare (double sampleRate, int maxBlockSize);
    bool beginBlock (const juce::AudioBuffer<float>& buffer, int numSamples, bool midSide) noexcept;

    // The input peaks are scaled by a gain ramping from gainStart to gainEnd (the module's drive).
    // With computeReduction the reduction is measured from input and output, else gainReduction is used.
    void endBlock (const juce::AudioBuffer<float>& buffer, int numSamples, bool midSide, float gainStart, float gainEnd,
                   float gainReduction, bool computeReduction) noexcept;
};

// OTT: overall and per-band peaks before and after, and each band's gain in dB.
struct OttTap : DynamicsTapRing<11>
{
    static constexpr int numBands = 3;

    enum Lane : int
    {
        inputPeakLane = 0,
        outputPeakLane,
        bandInputPeakLane, // + band
        bandOutputPeakLane = bandInputPeakLane + numBands,
        bandGainLane = bandOutputPeakLane + numBands
    };

    // Per record: low split of channel 0, high split of channel 0, low split of channel 1, high split of channel 1.
    struct BandFilters
    {
        Lr4Crossover splits[4];
    };

    BandFilters inputFilters;
    BandFilters outputFilters;
    std::vector<float> input0;
    std::vector<float> input1;
    double sampleRate = 48000.0;
    std::int32_t interval = 192;
    std::int32_t count = 0;
    float values[numLanes] = {};
    float lastLowSplit = -1.0f;
    float lastHighSplit = -1.0f;
    bool capturing = false;

    OttTap() = default;

    void prepare (double newSampleRate, int maxBlockSize);
    bool beginBlock (const juce::AudioBuffer<float>& buffer, int numSamples, bool midSide) noexcept;
    void endBlock (const juce::AudioBuffer<float>& buffer, int numSamples, bool midSide, float inputGain,
                   float lowSplit, float highSplit, const float (&bandGainsDb)[numBands]) noexcept;
};

} // namespace kolvaray
