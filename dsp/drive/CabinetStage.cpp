#include "CabinetStage.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace kolvaray
{
namespace
{
    constexpr int juceHeadSize = 512;

    void loadIntoJuce (juce::dsp::Convolution& convolution, const juce::AudioBuffer<float>& response, double rate)
    {
        juce::AudioBuffer<float> copy;
        copy.makeCopyOf (response);
        convolution.loadImpulseResponse (std::move (copy), rate, juce::dsp::Convolution::Stereo::no,
                                         juce::dsp::Convolution::Trim::no, juce::dsp::Convolution::Normalise::no);
    }

    juce::dsp::AudioBlock<float> firstTwoChannels (const juce::dsp::AudioBlock<float>& block) noexcept
    {
        return block.getSubsetChannelBlock (0, std::min<size_t> (block.getNumChannels(), 2));
    }
} // namespace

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

    if (sourceRate > 0.0 && targetRate > 0.0)
        out.applyGain ((float) (sourceRate / targetRate));
    return out;
}

CabStage::CabStage (juce::dsp::ConvolutionMessageQueue& queue)
    : legacyConvolution (juce::dsp::Convolution::NonUniform{juceHeadSize}, queue),
      longConvolution (juce::dsp::Convolution::NonUniform{juceHeadSize}, queue)
{
}

void CabStage::prepare (double sampleRate, int maximumBlockSize, bool allowAvx)
{
    const int blockSize = std::max (1, maximumBlockSize);
    if (sampleRate > 0.0)
    {
        const juce::dsp::ProcessSpec spec{sampleRate, (juce::uint32) blockSize, 2};
        legacyConvolution.prepare (spec);
        longConvolution.prepare (spec);
    }
    convolver.prepare (sampleRate, allowAvx);
    targetRate = sampleRate > 0.0 ? sampleRate : 0.0;
    scratch.setSize (2, blockSize);
    scratch.clear();
    loadImpulse();
}

void CabStage::setImpulse (const juce::AudioBuffer<float>& response, double responseRate)
{
    impulse.makeCopyOf (response);
    impulseRate = responseRate;
    if (impulse.getNumChannels() > 0 && impulse.getNumSamples() > 0)
        loadIntoJuce (legacyConvolution, impulse, impulseRate);
    loadImpulse();
}

void CabStage::loadImpulse()
{
    if (targetRate <= 0.0 || impulse.getNumChannels() <= 0 || impulse.getNumSamples() <= 0)
        return;

    const auto resampled = resampleImpulse (impulse, impulseRate, targetRate);
    const bool isLong = resampled.getNumSamples() > cabMaxTaps;
    if (isLong)
        loadIntoJuce (longConvolution, impulse, impulseRate);
    else
        convolver.publish (std::make_unique<CabEngine> (resampled.getReadPointer (0), resampled.getNumSamples()));

    longImpulse.store (isLong ? 1 : 0, std::memory_order_release);
}

void CabStage::reset()
{
    legacyConvolution.reset();
    convolver.reset();
    if (scratch.getNumSamples() > 0)
    {
        scratch.clear();
        // One block of silence lets a response loaded on the background thread be taken up; the
        // convolution ignores it until prepared.
        juce::dsp::AudioBlock<float> block (scratch);
        longConvolution.process (juce::dsp::ProcessContextReplacing<float> (block));
        longConvolution.reset();
    }
    mode = wantedMode();
}

void CabStage::process (const juce::dsp::ProcessContextReplacing<float>& context) noexcept
{
    const auto newMode = wantedMode();
    if (newMode != mode)
    {
        if (newMode == legacyMode)
            legacyConvolution.reset();
        else if (newMode == ownEngineMode)
            convolver.reset();
        else
            longConvolution.reset();
        mode = newMode;
    }

    auto& block = context.getOutputBlock();
    const int numChannels = (int) block.getNumChannels();
    const int numSamples = (int) block.getNumSamples();
    if (numChannels <= 0 || numSamples <= 0)
        return;

    if (mode == ownEngineMode)
    {
        float* channels[2]{block.getChannelPointer (0), numChannels > 1 ? block.getChannelPointer (1) : nullptr};
        convolver.process (channels, std::min (numChannels, 2), numSamples);
        return;
    }

    auto stereo = firstTwoChannels (block);
    const juce::dsp::ProcessContextReplacing<float> twoChannels (stereo);
    if (mode == longMode)
        longConvolution.process (twoChannels);
    else
        legacyConvolution.process (twoChannels);
}

} // namespace kolvaray
