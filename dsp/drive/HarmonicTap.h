#pragma once

#include "dsp/base/CaptureRing.h"
#include "dsp/base/DoubleBiquad.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

namespace kolvaray
{

// Capture block behind the harmonic analyzer of the DISTORT and AMP cards. The audio
// thread writes it only while a card holds a reader; the card reads it without locks.
// Three signals are kept decimated to between about 44.1 and 88.2 kHz: the input's mid,
// the output's mid and the input's side.
//
// Reader contract: increment `readers` while attached. When `generation` changes,
// re-prepare for `decimatedRate` and restart at the current `writeCount`; take the frames
// since with read, which leaves out those the writer has overwritten (see CaptureRing.h).
class HarmonicTap
{
public:
    static constexpr int ringSize = 16384;
    static constexpr int sectionsPerChain = 4;
    static constexpr int maxDecimation = 64;

    HarmonicTap() = default;

    // Message thread, from the owning module's prepare.
    void prepare (double sampleRate, int maxBlockSize);
    void configureDecimation (double sampleRate);

    // Audio thread: first thing in the module's process.
    void captureInput (const juce::AudioBuffer<float>& buffer, int numSamples, bool midSide) noexcept;

    // Audio thread: at the end of the module's process.
    void captureOutput (const juce::AudioBuffer<float>& buffer, int numSamples, bool midSide) noexcept;

    // Any thread: copies the frames from `from` on, at most maxFrames of the newest, into out
    // (input mid, output mid, input side).
    capture::Range read (std::uint32_t from, int maxFrames, float* const (&out)[3]) const noexcept;

    std::atomic<std::int32_t> readers{0};
    CaptureValue rings[3][ringSize] = {}; // input mid, output mid, input side
    std::atomic<std::uint32_t> writeCount{0};
    std::array<std::array<DoubleBiquad, sectionsPerChain>, 3> chains{};
    std::int32_t decimation = 1;
    std::int32_t decimationCounter = 0;
    double decimatedRate = 48000.0;
    std::atomic<std::int32_t> generation{0};
    std::vector<float> inputMid;
    std::vector<float> inputSide;
    bool captured = false;

    JUCE_DECLARE_NON_COPYABLE (HarmonicTap)
};

} // namespace kolvaray
