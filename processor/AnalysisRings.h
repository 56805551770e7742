#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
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

// The last 4096 samples of the final output for the editor's scope, read without a lock: the reader
// takes writeCount and reads the samples behind it.
struct OutputScopeRing
{
    static constexpr int preparedSize = 4096;

    std::vector<float> left, right;
    int size = 0; // 0 until prepared
    int mask = 0;
    std::atomic<std::uint32_t> writeCount{0};

    // Message thread, audio stopped.
    void prepare()
    {
        if (size != preparedSize)
        {
            left.assign ((size_t) preparedSize, 0.0f);
            right.assign ((size_t) preparedSize, 0.0f);
        }

        size = preparedSize;
        mask = preparedSize - 1;
        writeCount.store (0, std::memory_order_release);
    }

    // Audio thread; right may be the same channel as left for a mono block.
    void write (const float* l, const float* r, int numSamples) noexcept
    {
        if (size == 0)
            return;

        auto count = writeCount.load (std::memory_order_relaxed);

        for (int i = 0; i < numSamples; ++i, ++count)
        {
            const auto index = (size_t) (count & (std::uint32_t) mask);
            left[index] = l[i];
            right[index] = r[i];
        }

        writeCount.store (count, std::memory_order_release);
    }
};

} // namespace kolvaray
