/*
 * Records a module's input and output as aligned frames for a reader on another thread.
 * captureInput saves the input's mid and side before the module changes the buffer, and
 * captureOutput joins them with the output's mid, filters and decimates the three signals, and
 * appends the frames to the rings. The captured flag ties the two calls together, so they must
 * come in that order for the same block. Decimation settings and filter memory carry over from
 * block to block.
 */
#include "HarmonicTap.h"

#include <algorithm>
#include <cmath>

namespace kolvaray
{

namespace
{
    // Twice the section Q values of an eighth-order Butterworth low-pass.
    constexpr double butterworthDampings[HarmonicTap::sectionsPerChain] = {1.01959116, 1.20268978, 1.79995244,
                                                                           5.1258309};

    // In mid/side mode channel 0 is already the mid, so it is taken as it is; averaging it with
    // the side would be wrong.
    float midOf (const juce::AudioBuffer<float>& buffer, int i, bool midSide) noexcept
    {
        if (midSide || buffer.getNumChannels() < 2)
            return buffer.getSample (0, i);

        return (buffer.getSample (0, i) + buffer.getSample (1, i)) * 0.5f;
    }

    float sideOf (const juce::AudioBuffer<float>& buffer, int i, bool midSide) noexcept
    {
        if (buffer.getNumChannels() < 2)
            return 0.0f;

        if (midSide)
            return buffer.getSample (1, i);

        return (buffer.getSample (0, i) - buffer.getSample (1, i)) * 0.5f;
    }
} // namespace

void HarmonicTap::prepare (double sampleRate, int maxBlockSize)
{
    // At least one element, so an empty inputMid means that prepare has not run, which
    // captureInput tests.
    const auto size = (size_t) std::max (1, maxBlockSize);
    inputMid.assign (size, 0.0f);
    inputSide.assign (size, 0.0f);
    configureDecimation (sampleRate);
}

void HarmonicTap::configureDecimation (double sampleRate)
{
    decimation = 1;

    // Doubles the factor while the halved rate stays at 44099 or more: 44100 keeps 1, 96000 gives
    // 2 and 192000 gives 4. The limit sits just under 44100 so that 88200 still divides by 2.
    while (decimation < maxDecimation && sampleRate / (2.0 * decimation) >= 44099.0)
        decimation *= 2;

    decimatedRate = sampleRate / decimation;

    // Places the cutoff at 90 percent of the decimated Nyquist frequency: 96000 with factor 2
    // gives 21600 Hz against 24000 Hz.
    const double fc = 0.45 * sampleRate / decimation;
    const double w = 2.0 * juce::MathConstants<double>::pi * fc / sampleRate;
    const double cosW = std::cos (w);

    for (auto& chain : chains)
    {
        for (int s = 0; s < sectionsPerChain; ++s)
        {
            const double alpha = std::sin (w) / butterworthDampings[s];
            const double a0 = 1.0 + alpha;
            auto& section = chain[(size_t) s];
            section.b0 = (1.0 - cosW) / (2.0 * a0);
            section.b1 = (1.0 - cosW) / a0;
            section.b2 = section.b0;
            section.a1 = -2.0 * cosW / a0;
            section.a2 = (1.0 - alpha) / a0;
            section.clearState();
        }
    }

    decimationCounter = 0;
    // Comes last with release order, so a reader that sees this new generation through an acquire
    // load also sees the rate stored before it.
    generation.fetch_add (1, std::memory_order_release);
}

void HarmonicTap::captureInput (const juce::AudioBuffer<float>& buffer, int numSamples, bool midSide) noexcept
{
    if (readers.load (std::memory_order_acquire) < 1 || buffer.getNumChannels() < 1 || inputMid.empty())
    {
        captured = false;
        return;
    }

    captured = true;
    const int m = std::min ({(int) inputMid.size(), numSamples, buffer.getNumSamples()});

    for (int i = 0; i < m; ++i)
    {
        inputMid[(size_t) i] = midOf (buffer, i, midSide);
        inputSide[(size_t) i] = sideOf (buffer, i, midSide);
    }
}

void HarmonicTap::captureOutput (const juce::AudioBuffer<float>& buffer, int numSamples, bool midSide) noexcept
{
    if (!captured)
        return;

    // Used up here, so a second output call without a new input call records nothing.
    captured = false;

    if (buffer.getNumChannels() < 1)
        return;

    const int m = std::min ({(int) inputMid.size(), numSamples, buffer.getNumSamples()});
    auto frames = writeCount.load (std::memory_order_relaxed);

    for (int i = 0; i < m; ++i)
    {
        double values[3] = {inputMid[(size_t) i], midOf (buffer, i, midSide), inputSide[(size_t) i]};

        // The filters run on the samples that are dropped as well, since their memory needs the
        // full-rate signal. All three signals pass the same filter, which keeps them aligned with
        // each other.
        if (decimation > 1)
            for (size_t r = 0; r < 3; ++r)
                for (auto& section : chains[r])
                    values[r] = section.process (values[r]);

        // The count survives the block end: with factor 4, a block of 6 writes one frame and
        // leaves 2, so the next block writes after its second sample.
        if (++decimationCounter >= decimation)
        {
            decimationCounter = 0;
            const float frame[3] = {(float) values[0], (float) values[1], (float) values[2]};
            capture::write (rings, writeCount, frames++, frame);
        }
    }
}

capture::Range HarmonicTap::read (std::uint32_t from, int maxFrames, float* const (&out)[3]) const noexcept
{
    const CaptureValue* const lanes[3] = {rings[0], rings[1], rings[2]};
    return capture::readRange (lanes, ringSize, writeCount, from, maxFrames, out);
}

} // namespace kolvaray
