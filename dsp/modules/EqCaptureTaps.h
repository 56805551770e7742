#pragma once

#include "dsp/base/CaptureRing.h"
#include "dsp/base/DoubleBiquad.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>

namespace kolvaray
{

// Mid and side of the EQ's input or output, decimated by a power of two to below 88198 Hz behind an
// eighth-order Butterworth low-pass, for the EQ view's spectra. One writer (the audio thread) fills
// it only while a reader is attached; a pair is written before the write counter moves on (release),
// so a reader that loads the counter (acquire) may read every pair before it (see CaptureRing.h).
// A reader more than maxRead behind skips ahead.
struct EqCaptureTap
{
    static constexpr int ringSize = 16384;
    static constexpr std::uint32_t ringMask = ringSize - 1;
    static constexpr int maxRead = 8192;
    static constexpr int numSections = 4;

    std::atomic<std::int32_t> readers{0};
    CaptureValue mid[ringSize] = {};
    CaptureValue side[ringSize] = {};
    std::atomic<std::uint32_t> writeCounter{0};
    DoubleBiquad antiAlias[2][numSections];
    std::int32_t factor = 1;
    std::int32_t phase = 0;
    double decimatedRate = 48000.0;
    std::atomic<std::uint32_t> generation{0};

    void attachReader() noexcept { readers.fetch_add (1, std::memory_order_acq_rel); }
    void detachReader() noexcept { readers.fetch_sub (1, std::memory_order_acq_rel); }
    std::uint32_t written() const noexcept { return writeCounter.load (std::memory_order_acquire); }

    // Message thread, while the module does not process.
    void prepare (double sampleRate) noexcept;

    // Audio thread; ms: the block holds mid and side already.
    void push (const juce::AudioBuffer<float>& block, int length, bool ms) noexcept;
};

// A view's cursor into an EqCaptureTap: restarts at the current counter whenever the tap was
// prepared again, and hands over what was written since the last poll, at most maxRead pairs.
struct EqCaptureReader
{
    std::uint32_t generation = 0;
    std::uint32_t position = 0;
    double rate = 0.0;
    bool started = false;

    // Copies the new pairs into mid and side (room for maxRead each) and returns their number. Pairs
    // the writer overwrote during the copy are left out.
    int poll (const EqCaptureTap& tap, float* midOut, float* sideOut) noexcept;
};

} // namespace kolvaray
