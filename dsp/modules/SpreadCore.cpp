/*
 * Widens a stereo block by feeding a delayed, high-passed copy of its mid into the side. Each
 * sample passes the crossover into a ring, is read back at the gliding delay and is added under a
 * ramped gain. State carries over between blocks, and negative values from reset mean that the
 * next block takes its setting at once.
 */
#include "dsp/modules/SpreadCore.h"

#include <algorithm>
#include <cmath>

namespace kolvaray
{

void SpreadCore::prepare (double newSampleRate)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 48000.0;
    // Holds the longest delay plus the older neighbour the interpolation reads: 1440 + 4 samples
    // at 48 kHz.
    delayBuffer.assign ((size_t) std::ceil (0.03 * sampleRate) + 4, 0.0f);
    smoothing = (float) std::exp (-1.0 / (0.02 * sampleRate));
    reset();
}

void SpreadCore::reset() noexcept
{
    std::fill (delayBuffer.begin(), delayBuffer.end(), 0.0f);
    writeIndex = 0;
    crossover.clear();
    currentDelay = -1.0f;
    currentAmount = 0.0f;
    designedHz = -1.0f;
    glidedHz = -1.0f;
    firstBlock = true;
}

void SpreadCore::process (juce::AudioBuffer<float>& block, const SpreadParams& params, bool midSide) noexcept
{
    const int n = block.getNumSamples();
    const int size = (int) delayBuffer.size();

    if (n == 0 || block.getNumChannels() < 2 || size == 0)
        return;

    float amount = std::clamp (params.mix, 0.0f, 1.0f) * std::clamp (params.width, 0.0f, 1.0f);

    if (params.invert)
        amount = -amount;

    if (firstBlock)
    {
        currentAmount = amount;
        firstBlock = false;
    }

    const float target = std::clamp (params.delayMs, 0.0f, 30.0f) * 0.001f * (float) sampleRate;

    if (currentDelay < 0.0f)
        currentDelay = target;

    float corner = std::clamp (params.lowMonoHz, 20.0f, 300.0f);

    // From 150 towards 250 Hz the blocks give 175, then 193.75.
    if (glidedHz >= 0.0f)
        corner = glidedHz + (corner - glidedHz) * 0.25f;

    glidedHz = corner;

    if (std::abs (corner - designedHz) >= 0.01f)
    {
        designedHz = corner;
        crossover.design (corner, sampleRate);
    }

    // Silence skips just the mixing; the ring, crossover and delay keep running, so a returning
    // amount finds current signal.
    const bool silent = currentAmount == 0.0f && amount == 0.0f;
    const float step = (amount - currentAmount) / (float) n;
    float* left = block.getWritePointer (0);
    float* right = block.getWritePointer (1);

    for (int i = 0; i < n; ++i)
    {
        const float m = midSide ? left[i] : (left[i] + right[i]) * 0.5f;
        delayBuffer[(size_t) writeIndex] = crossover.split (m).high;

        currentDelay = (currentDelay - target) * smoothing + target;
        const int whole = (int) currentDelay;
        int j = writeIndex - whole;

        if (j < 0)
            j += size;

        int j1 = j - 1;

        if (j1 < 0)
            j1 += size;

        const float s = delayBuffer[(size_t) j] +
                        (delayBuffer[(size_t) j1] - delayBuffer[(size_t) j]) * (currentDelay - (float) whole);

        if (++writeIndex >= size)
            writeIndex = 0;

        if (!silent)
        {
            // i + 1 makes the last sample land exactly on the new amount.
            const float a = (currentAmount + (float) (i + 1) * step) * s;

            if (midSide)
            {
                right[i] += a;
            }
            else
            {
                // Opposite signs leave left + right, and so the mono sum, unchanged.
                left[i] += a;
                right[i] -= a;
            }
        }
    }

    currentAmount = amount;
}

} // namespace kolvaray
