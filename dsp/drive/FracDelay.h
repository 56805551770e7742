#pragma once

#include <cmath>
#include <cstdint>

namespace kolvaray
{

// Integer delay from a 32-sample ring plus a first-order Thiran allpass for the
// fraction: tops up a wet path's fractional latency to a whole sample count.
class FracDelay
{
public:
    static constexpr int ringSize = 32;
    static constexpr int maxIntegerDelay = 30;
    // Delays below this pass unchanged.
    static constexpr double smallestDelay = 0.05;

    void setDelay (double d) noexcept
    {
        skip = d < smallestDelay ? 1 : 0;
        const int k = d >= 2.5 ? (int) std::fmin (std::floor (d - 1.5), (double) maxIntegerDelay) : 0;
        const double f = d - k;
        coefficient = (1.0 - f) / (1.0 + f);

        if (k != integerDelay)
            previousInput = ring[(writePosition - (std::uint32_t) k - 1u) & (ringSize - 1)];

        integerDelay = k;
    }

    // Clears the history; coefficient and integer delay are kept.
    void reset() noexcept
    {
        for (auto& s : ring)
            s = 0.0;
        previousInput = 0.0;
        previousOutput = 0.0;
        writePosition = 0;
    }

    float processSample (float input) noexcept
    {
        const double x = input;
        ring[writePosition] = x;
        const double read =
            integerDelay == 0 ? x : ring[(writePosition - (std::uint32_t) integerDelay) & (ringSize - 1)];
        writePosition = (writePosition + 1u) & (ringSize - 1);

        if (skip)
            return input;

        const double y = coefficient * read + previousInput - coefficient * previousOutput;
        previousInput = read;
        previousOutput = y;
        return (float) y;
    }

    static void processStereo (FracDelay& first, FracDelay& second, float* channel0, float* channel1,
                               int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
        {
            channel0[i] = first.processSample (channel0[i]);
            channel1[i] = second.processSample (channel1[i]);
        }
    }

    static void processMono (FracDelay& record, float* channel, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
            channel[i] = record.processSample (channel[i]);
    }

    double getCoefficient() const noexcept { return coefficient; }
    int getIntegerDelay() const noexcept { return integerDelay; }
    bool isSkipped() const noexcept { return skip != 0; }

private:
    double coefficient = 0.0;
    double previousInput = 0.0;
    double previousOutput = 0.0;
    double ring[ringSize]{};
    int integerDelay = 0;
    std::uint32_t writePosition = 0;
    std::uint8_t skip = 0;
};

} // namespace kolvaray
