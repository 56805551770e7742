/*
 * Keeps a cabinet impulse response, fits it to the running sample rate and convolves audio with it
 * in place. A response given to setImpulse is stored at its own rate; loadImpulse resamples the
 * copy, hands it to the short or the long convolver according to its length, and then sets a flag
 * naming the one in use. process reads that flag each block and runs the matching convolver. A
 * response set before prepare is just stored, and prepare installs it.
 */
#include "CabinetStage.h"

#include "CabinetIrs.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace kolvaray
{

juce::AudioBuffer<float> trimImpulseResponse (const juce::AudioBuffer<float>& buffer)
{
    const int length = buffer.getNumSamples();
    if (buffer.getNumChannels() <= 0 || length <= 0)
        return {};

    const bool clear = buffer.hasBeenCleared();
    const float* source = buffer.getReadPointer (0);
    const float peak = clear ? 0.0f : buffer.getMagnitude (0, 0, length);
    const float threshold = 0.001f * peak;

    int last = 0;
    // A peak of 0.5 puts the threshold at 0.0005, and the cut falls after the last sample that
    // reaches it. A silent buffer keeps its full length, because its final sample already meets
    // the test.
    for (int i = length - 1; i >= 0; --i)
        if (clear || std::abs (source[i]) >= threshold)
        {
            last = i;
            break;
        }

    juce::AudioBuffer<float> out (1, last + 1);
    if (clear)
        out.clear();
    else
        out.copyFrom (0, 0, source, last + 1);
    return out;
}

juce::AudioBuffer<float> resampleImpulse (const juce::AudioBuffer<float>& buffer, double sourceRate, double targetRate)
{
    juce::AudioBuffer<float> out;
    if (buffer.getNumChannels() <= 0 || buffer.getNumSamples() <= 0 || sourceRate <= 0.0 || targetRate <= 0.0 ||
        juce::approximatelyEqual (sourceRate, targetRate))
    {
        out.makeCopyOf (buffer);
    }
    else
    {
        // Going from 48 kHz to 96 kHz gives a ratio of 0.5, so 1000 samples become 2000. The lower
        // bound of 1.0 keeps a very short response from rounding to no samples.
        const double ratio = sourceRate / targetRate;
        const int length = (int) std::nearbyint (std::max (1.0, buffer.getNumSamples() / ratio));

        juce::AudioBuffer<float> source;
        source.makeCopyOf (buffer);
        juce::MemoryAudioSource memory (source, true, false);
        juce::ResamplingAudioSource resampler (&memory, false, buffer.getNumChannels());
        resampler.setResamplingRatio (ratio);
        resampler.prepareToPlay (length, sourceRate);

        out.setSize (buffer.getNumChannels(), length);
        out.clear();
        resampler.getNextAudioBlock (juce::AudioSourceChannelInfo (out));
        resampler.releaseResources();
    }

    // Twice as many taps would sum to twice the gain, so that example is scaled by 0.5.
    if (sourceRate > 0.0 && targetRate > 0.0)
        out.applyGain ((float) (sourceRate / targetRate));
    return out;
}

int longestCabinetTaps (double rate) noexcept
{
    int longest = 0;
    for (int cabinet = 0; cabinet < 32; ++cabinet)
        longest = std::max (longest, cabinetIrLength (cabinet));
    // Rounding up and adding one tap keeps the capacity above the rounded length that
    // resampleImpulse produces.
    return rate > 0.0 ? (int) std::ceil (longest * rate / cabinetIrRate) + 1 : longest;
}

CabStage::CabStage() = default;

void CabStage::prepare (double sampleRate, int, bool allowAvx)
{
    convolver.prepare (sampleRate, allowAvx);
    longConvolver.prepare (sampleRate, longestCabinetTaps (sampleRate), allowAvx);
    targetRate = sampleRate > 0.0 ? sampleRate : 0.0;
    longRunning = 0;
    loadImpulse();
}

void CabStage::setImpulse (const juce::AudioBuffer<float>& response, double responseRate)
{
    impulse.makeCopyOf (response);
    impulseRate = responseRate;
    loadImpulse();
}

void CabStage::loadImpulse()
{
    // An empty response leaves the published engine and the flag as they were.
    if (targetRate <= 0.0 || impulse.getNumChannels() <= 0 || impulse.getNumSamples() <= 0)
        return;

    const auto resampled = resampleImpulse (impulse, impulseRate, targetRate);
    const int length = resampled.getNumSamples();
    const bool isLong = length > cabMaxTaps;
    if (isLong)
    {
        // Only a response longer than any cabinet's needs more room, and only before the long
        // convolver first ran (the audio thread leaves it alone until then).
        if (length > longConvolver.getCapacity() && !longConvolver.isReady())
            longConvolver.prepare (targetRate, length);
        longConvolver.publish (longConvolver.makeEngine (resampled.getReadPointer (0), length));
    }
    else
    {
        convolver.publish (std::make_unique<CabEngine> (resampled.getReadPointer (0), length));
    }

    // The flag is stored after publish, with release order, so an audio thread that sees the new
    // value through hasLongImpulse also sees the engine published before it.
    longImpulse.store (isLong ? 1 : 0, std::memory_order_release);
}

void CabStage::reset()
{
    convolver.reset();
    longConvolver.reset();
    longRunning = hasLongImpulse() ? 1 : 0;
    mode = wantedMode();
}

void CabStage::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    // Chains without the mark take the same two convolvers: their one long JUCE convolution gave the
    // same response.
    const std::uint8_t useLong = hasLongImpulse() ? 1 : 0;
    // The convolver taking over is reset before its first block, as it has not followed the audio
    // since it last ran.
    if (useLong != longRunning)
    {
        if (useLong != 0)
            longConvolver.reset();
        else
            convolver.reset();
        longRunning = useLong;
    }
    // The mode is a report for getMode; the choice of convolver below rests on the flag alone.
    mode = wantedMode();

    auto& block = context.getOutputBlock();
    const int numChannels = std::min ((int) block.getNumChannels(), 2);
    const int numSamples = (int) block.getNumSamples();
    if (numChannels <= 0 || numSamples <= 0)
        return;

    float* channels[2]{block.getChannelPointer (0), numChannels > 1 ? block.getChannelPointer (1) : nullptr};
    if (useLong != 0)
        longConvolver.process (channels, numChannels, numSamples);
    else
        convolver.process (channels, numChannels, numSamples);
}

} // namespace kolvaray
