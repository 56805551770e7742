#pragma once

#include <algorithm>
#include <cstring>
#include <vector>

namespace kolvaray
{

// Power-of-two ring that delays a block in place by up to maxDelay samples.
class AlignDelay
{
public:
    // One stored sample so an unprepared line passes audio through unchanged.
    AlignDelay() : buffer (1, 0.0f) {}

    // Message thread. The storage is the smallest power of two that holds
    // maxDelay + 1 samples and at least minimumSize.
    void prepare (int newMaxDelay, int minimumSize = 0)
    {
        maxDelay = std::max (0, newMaxDelay);
        const int needed = std::max (maxDelay + 1, minimumSize);
        size = 1;
        while (size < needed)
            size <<= 1;
        buffer.assign ((size_t) size, 0.0f);
        writeIndex = 0;
    }

    void reset() noexcept
    {
        std::fill (buffer.begin(), buffer.end(), 0.0f);
        writeIndex = 0;
    }

    void process (float* samples, int count, int delay) noexcept
    {
        const int d = std::clamp (delay, 0, maxDelay);
        const int mask = size - 1;
        const int chunkLimit = size - maxDelay;

        while (count > 0)
        {
            const int n = std::min (count, chunkLimit);
            copyIntoRing (samples, n, writeIndex);
            copyFromRing (samples, n, (writeIndex - d) & mask);
            writeIndex = (writeIndex + n) & mask;
            samples += n;
            count -= n;
        }
    }

    int getSize() const noexcept { return size; }
    int getMaxDelay() const noexcept { return maxDelay; }

private:
    void copyIntoRing (const float* source, int n, int position) noexcept
    {
        const int first = std::min (n, size - position);
        std::memcpy (buffer.data() + position, source, sizeof (float) * (size_t) first);
        std::memcpy (buffer.data(), source + first, sizeof (float) * (size_t) (n - first));
    }

    void copyFromRing (float* destination, int n, int position) const noexcept
    {
        const int first = std::min (n, size - position);
        std::memcpy (destination, buffer.data() + position, sizeof (float) * (size_t) first);
        std::memcpy (destination + first, buffer.data(), sizeof (float) * (size_t) (n - first));
    }

    std::vector<float> buffer;
    int size = 1;
    int maxDelay = 0;
    int writeIndex = 0;
};

} // namespace kolvaray
