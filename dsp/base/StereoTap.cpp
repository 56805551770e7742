/*
 * Gathers peaks and energies of a module's input and output into fixed-length frames and publishes
 * them to the rings. captureInput runs before the module and keeps a left/right copy, since
 * in-place processing would overwrite it; capture runs afterwards and pairs that copy with the
 * output sample by sample. The active flag links the two calls, and a frame may span several
 * blocks.
 */
#include "StereoTap.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace kolvaray
{

namespace
{
    // 48000 Hz gives 192 samples and 44100 Hz gives 176 (176.4 rounded). The negated test also
    // sends a NaN rate to 1, and the upper limit keeps the cast in range.
    std::int32_t samplesPerFrame (double sampleRate) noexcept
    {
        const double samples = std::nearbyint (0.004 * sampleRate);
        if (!(samples >= 1.0))
            return 1;
        return (std::int32_t) std::min (samples, (double) std::numeric_limits<std::int32_t>::max());
    }

    struct StereoSample
    {
        float left, right;
    };

    // Real left and right of sample i, whatever form the block is in.
    StereoSample leftRight (const float* c0, const float* c1, int i, bool midSide) noexcept
    {
        const float a = c0[i];
        const float b = c1[i];
        if (midSide)
            return {a + b, a - b};
        return {a, b};
    }
} // namespace

void StereoTap::prepare (double sampleRate, int maxBlockSize)
{
    const auto size = (size_t) std::max (1, maxBlockSize);
    inputLeft.resize (size, 0.0f);
    inputRight.resize (size, 0.0f);

    active = false;
    frameInterval = samplesPerFrame (sampleRate);
    frameSamples = 0;
    // Cleared before reset, which copies it into frameLevel.
    blockLevel = 0.0f;
    reset();
}

void StereoTap::reset() noexcept
{
    std::fill (std::begin (frameValues), std::end (frameValues), 0.0f);
    // A frame begun in mid-block still belongs to that block, so it starts from the block's level
    // instead of 0. The sample count is left to the callers.
    frameLevel = blockLevel;
}

bool StereoTap::captureInput (const juce::AudioBuffer<float>& block, int numSamples, bool midSide) noexcept
{
    if (readers.load (std::memory_order_acquire) >= 1 && block.getNumChannels() >= 1 && !inputLeft.empty())
    {
        active = true;

        const float* c0 = block.getReadPointer (0);
        const float* c1 = block.getNumChannels() > 1 ? block.getReadPointer (1) : c0;
        const int m = std::min ({(int) inputLeft.size(), numSamples, block.getNumSamples()});
        for (int i = 0; i < m; ++i)
        {
            const auto s = leftRight (c0, c1, i, midSide);
            inputLeft[(size_t) i] = s.left;
            inputRight[(size_t) i] = s.right;
        }

        blockLevel = 0.0f;
        return true;
    }

    // Drops the partial frame, so that no frame joins audio from both sides of a gap in capturing.
    frameSamples = 0;
    active = false;
    reset();
    return false;
}

void StereoTap::capture (const juce::AudioBuffer<float>& block, int numSamples, bool midSide) noexcept
{
    if (!active || block.getNumChannels() < 1)
        return;

    // The level is one value per block, so a frame that spans several blocks keeps the largest.
    frameLevel = std::max (frameLevel, blockLevel);

    const float* c0 = block.getReadPointer (0);
    const float* c1 = block.getNumChannels() > 1 ? block.getReadPointer (1) : c0;
    const int m = std::min ({(int) inputLeft.size(), numSamples, block.getNumSamples()});

    for (int i = 0; i < m; ++i)
    {
        const float inL = inputLeft[(size_t) i];
        const float inR = inputRight[(size_t) i];
        const auto out = leftRight (c0, c1, i, midSide);

        auto& v = frameValues;
        v[inputPeak] = std::max ({v[inputPeak], std::abs (inL), std::abs (inR)});
        v[outputPeakLeft] = std::max (v[outputPeakLeft], std::abs (out.left));
        v[outputPeakRight] = std::max (v[outputPeakRight], std::abs (out.right));
        v[inputLeftEnergy] += inL * inL;
        v[inputRightEnergy] += inR * inR;
        v[inputCrossEnergy] += inL * inR;
        v[outputLeftEnergy] += out.left * out.left;
        v[outputRightEnergy] += out.right * out.right;
        v[outputCrossEnergy] += out.left * out.right;

        if (++frameSamples >= frameInterval)
        {
            const float scale = 1.0f / (float) frameSamples;
            // Only the energies become means; peaks stay as they are. The loop relies on the six
            // energy lanes being last and contiguous in the enum.
            for (int k = inputLeftEnergy; k <= outputCrossEnergy; ++k)
                v[k] *= scale;
            v[moduleLevel] = frameLevel;

            capture::publish (lanes, writeCount, v);

            frameSamples = 0;
            reset();
        }
    }
}

} // namespace kolvaray
