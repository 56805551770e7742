#pragma once

#include "dsp/base/CaptureRing.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace kolvaray
{

// A single-producer, single-consumer ring of floats that the audio thread fills for a view. The writer
// owns the write index and the reader the read index; one place stays free, so equal indices mean empty.
// Samples that do not fit are dropped rather than overwriting what the reader has not taken.
class AnalysisFifo
{
public:
    explicit AnalysisFifo (int capacityToUse) : capacity (std::max (capacityToUse, 2)), samples ((size_t) capacity) {}

    int getCapacity() const noexcept { return capacity; }

    // Audio thread. Returns how many were taken in.
    int push (const float* source, int count) noexcept
    {
        const int write = writeIndex.load (std::memory_order_relaxed);
        const int read = readIndex.load (std::memory_order_acquire);
        const int used = (write - read + capacity) % capacity;
        const int toWrite = std::min (std::max (count, 0), capacity - 1 - used);

        for (int i = 0; i < toWrite; ++i)
            samples[(size_t) ((write + i) % capacity)] = source[i];

        writeIndex.store ((write + toWrite) % capacity, std::memory_order_release);
        return toWrite;
    }

    // Reader thread. Returns how many were copied out.
    int pop (float* destination, int maxCount) noexcept
    {
        const int read = readIndex.load (std::memory_order_relaxed);
        const int write = writeIndex.load (std::memory_order_acquire);
        const int available = (write - read + capacity) % capacity;
        const int toRead = std::min (std::max (maxCount, 0), available);

        for (int i = 0; i < toRead; ++i)
            destination[i] = samples[(size_t) ((read + i) % capacity)];

        readIndex.store ((read + toRead) % capacity, std::memory_order_release);
        return toRead;
    }

    int getNumReady() const noexcept
    {
        const int write = writeIndex.load (std::memory_order_acquire);
        const int read = readIndex.load (std::memory_order_acquire);
        return (write - read + capacity) % capacity;
    }

private:
    const int capacity;
    std::atomic<int> readIndex{0};
    std::atomic<int> writeIndex{0};
    std::vector<float> samples;
};

// The last 4096 samples of the final output for the editor's scope, read without a lock. The audio thread
// is the only writer; a reader copies the samples behind writeCount while the writer goes on, so the
// values are atomics and read() drops whatever the writer reached during the copy (see CaptureRing.h).
struct OutputScopeRing
{
    static constexpr int preparedSize = 4096;

    std::unique_ptr<CaptureValue[]> left, right;
    int size = 0; // 0 until prepared
    int mask = 0;
    std::atomic<std::uint32_t> writeCount{0};

    // Message thread, audio stopped.
    void prepare()
    {
        if (size != preparedSize)
        {
            left = std::make_unique<CaptureValue[]> ((size_t) preparedSize);
            right = std::make_unique<CaptureValue[]> ((size_t) preparedSize);
        }

        for (int i = 0; i < preparedSize; ++i)
        {
            left[(size_t) i].store (0.0f, std::memory_order_relaxed);
            right[(size_t) i].store (0.0f, std::memory_order_relaxed);
        }

        size = preparedSize;
        mask = preparedSize - 1;
        writeCount.store (0, std::memory_order_release);
    }

    // Audio thread; right may be the same channel as left for a mono block. The count is published after
    // every sample, as the readers' lap test assumes: a sample is never rewritten ahead of the count.
    void write (const float* l, const float* r, int numSamples) noexcept
    {
        if (size == 0)
            return;

        auto count = writeCount.load (std::memory_order_relaxed);

        for (int i = 0; i < numSamples; ++i)
        {
            const auto index = (size_t) (count & (std::uint32_t) mask);
            capture::put (left[index], l[i]);
            capture::put (right[index], r[i]);
            writeCount.store (++count, std::memory_order_release);
        }
    }

    // Reader: the samples from `from` up to the write count, at most maxSamples of the newest, into outLeft
    // and outRight (room for maxSamples each). Samples the ring no longer held during the copy are left out;
    // the result says which were copied. Nothing before prepare.
    capture::Range read (std::uint32_t from, int maxSamples, float* outLeft, float* outRight) const noexcept
    {
        if (size == 0)
            return {published(), 0};

        const CaptureValue* const lanes[2]{left.get(), right.get()};
        float* const out[2]{outLeft, outRight};
        return capture::readRange (lanes, (std::uint32_t) size, writeCount, from, maxSamples, out);
    }

    std::uint32_t published() const noexcept { return capture::published (writeCount); }
};

} // namespace kolvaray
