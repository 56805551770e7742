/*
 * Delays a signal by a whole part read from a ring and a fractional part made by a one-pole
 * allpass. setDelay divides the requested delay between the two, and the process methods advance
 * the ring and the allpass memory together, sample by sample. The stereo path works on local
 * copies of two objects' state and writes them back at the end, so scalar and paired calls can
 * follow one another on the same objects.
 */
#pragma once

#include "dsp/base/SimdLanes.h"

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
    // Changing the integer delay reads k + 1 slots back from the next write slot, so k = 30
    // reaches 31 slots back, still inside the 32-slot ring.
    static constexpr int maxIntegerDelay = 30;
    // Delays below this pass unchanged.
    static constexpr double smallestDelay = 0.05;

    void setDelay (double d) noexcept
    {
        skip = d < smallestDelay ? 1 : 0;
        // Keeps the allpass share f between 1.5 and 2.5 once d reaches 2.5; smaller delays go
        // wholly to the allpass. For d = 7.2, k = floor (5.7) = 5 and f = 2.2, so the coefficient
        // is -1.2 / 3.2 = -0.375. Past d = 32.5 the cap holds k at 30 and f takes the rest.
        const int k = d >= 2.5 ? (int) std::fmin (std::floor (d - 1.5), (double) maxIntegerDelay) : 0;
        const double f = d - k;
        coefficient = (1.0 - f) / (1.0 + f);

        // A new k moves the read point, so the allpass's last input is replaced by the sample the
        // new k would have read one step earlier. Keeping the old value would pair two inputs that
        // are not neighbours.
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
        // Written before the skip test, so the ring holds current history when a longer delay is
        // set later.
        ring[writePosition] = x;
        const double read =
            integerDelay == 0 ? x : ring[(writePosition - (std::uint32_t) integerDelay) & (ringSize - 1)];
        writePosition = (writePosition + 1u) & (ringSize - 1);

        if (skip)
            return input;

        // The gain at DC is (c + 1) / (1 + c) = 1, and a positive f keeps the coefficient's
        // magnitude below 1, so the recursion decays.
        const double y = coefficient * read + previousInput - coefficient * previousOutput;
        previousInput = read;
        previousOutput = y;
        return (float) y;
    }

    static void processStereo (FracDelay& first, FracDelay& second, float* channel0, float* channel1,
                               int numSamples) noexcept
    {
#if defined(__SSE2__)
        // Both allpasses in one register, each lane repeating processSample's operations in its order, so every
        // sample is unchanged; it needs the two delays in step, which they are unless one was set alone.
        if (first.integerDelay == second.integerDelay && first.skip == second.skip &&
            first.writePosition == second.writePosition && first.skip == 0)
        {
            const __m128d c = pairOf (first.coefficient, second.coefficient);
            __m128d previousIn = pairOf (first.previousInput, second.previousInput);
            __m128d previousOut = pairOf (first.previousOutput, second.previousOutput);
            const std::uint32_t k = (std::uint32_t) first.integerDelay;
            std::uint32_t w = first.writePosition;

            for (int i = 0; i < numSamples; ++i)
            {
                const double x0 = channel0[i], x1 = channel1[i];
                first.ring[w] = x0;
                second.ring[w] = x1;
                // Unsigned wraparound and the mask make this valid for w < k: w = 2 and k = 5 give
                // slot 29.
                const std::uint32_t r = (w - k) & (ringSize - 1);
                const __m128d read = k == 0 ? pairOf (x0, x1) : pairOf (first.ring[r], second.ring[r]);
                w = (w + 1u) & (ringSize - 1);
                const __m128d y =
                    _mm_sub_pd (_mm_add_pd (_mm_mul_pd (c, read), previousIn), _mm_mul_pd (c, previousOut));
                previousIn = read;
                previousOut = y;
                const __m128 out = _mm_cvtpd_ps (y);
                channel0[i] = firstOf (out);
                channel1[i] = secondOf (out);
            }

            first.writePosition = second.writePosition = w;
            storePair (previousIn, first.previousInput, second.previousInput);
            storePair (previousOut, first.previousOutput, second.previousOutput);
            return;
        }
#endif

        // Taken without SSE2, when the two objects are out of step, or when both are skipped.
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

    double getCoefficient() const noexcept
    {
        return coefficient;
    }
    int getIntegerDelay() const noexcept
    {
        return integerDelay;
    }
    bool isSkipped() const noexcept
    {
        return skip != 0;
    }

private:
    // Zero is the value for f = 1, so an object whose delay was not set gives its input one sample
    // late.
    double coefficient = 0.0;
    double previousInput = 0.0;
    double previousOutput = 0.0;
    double ring[ringSize]{};
    int integerDelay = 0;
    // The next slot to write, kept within 0 to 31 by the mask.
    std::uint32_t writePosition = 0;
    std::uint8_t skip = 0;
};

} // namespace kolvaray
