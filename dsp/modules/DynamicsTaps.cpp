/*
 * Turns the audio around a dynamics module into frames of meter values, each covering one interval
 * of about 4 ms. beginBlock runs before the module and stores the input in vectors sized by
 * prepare; endBlock runs after it on the processed buffer, pairs each stored sample with its
 * output and folds both into running maxima or sums. When count reaches interval, the totals are
 * published to the lanes and cleared. Count and totals carry over between blocks, so frame length
 * does not depend on block size. Without a reader nothing is captured and a half-filled frame is
 * dropped.
 */
#include "DynamicsTaps.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace kolvaray
{

namespace
{
    constexpr double truePeakBeta = 5.0;
    constexpr float truePeakThreshold = 0.05f;

    struct Pair
    {
        float left, right;
    };

    // Left and right of sample i; a mono buffer reads channel 0 twice.
    Pair leftRight (const float* c0, const float* c1, int i, bool midSide) noexcept
    {
        const float a = c0[i];
        const float b = c1[i];
        // The sum and difference are not halved: mid 0.5 and side 0.25 give left 0.75 and right
        // 0.25.
        if (midSide)
            return {a + b, a - b};
        return {a, b};
    }

    float peakOf (const float* c0, const float* c1, int i, bool midSide) noexcept
    {
        const auto s = leftRight (c0, c1, i, midSide);
        return std::max (std::abs (s.left), std::abs (s.right));
    }

    // Needs at least one channel, which the callers check first.
    const float* secondChannel (const juce::AudioBuffer<float>& buffer) noexcept
    {
        return buffer.getNumChannels() > 1 ? buffer.getReadPointer (1) : buffer.getReadPointer (0);
    }

    // beginBlock and endBlock both take their loop length from here, so with equal arguments
    // endBlock reads just the entries beginBlock stored. The smallest size wins: a vector of 512,
    // a request for 1024 and a buffer of 700 give 512. A negative request gives 0.
    int measuredSamples (size_t vectorSize, int numSamples, const juce::AudioBuffer<float>& buffer) noexcept
    {
        return std::max (0, std::min ({(int) vectorSize, numSamples, buffer.getNumSamples()}));
    }

} // namespace

std::int32_t dynamicsTapInterval (double sampleRate) noexcept
{
    // 48000 Hz gives 192 samples; 44100 Hz gives 176, rounded from 176.4.
    const double samples = std::nearbyint (0.004 * sampleRate);
    // The negated test also catches NaN, for which every comparison is false, so the interval is
    // at least 1.
    if (!(samples >= 1.0))
        return 1;
    // Limiting the value while it is still a double keeps the cast in range.
    return (std::int32_t) std::min (samples, (double) std::numeric_limits<std::int32_t>::max());
}

//==============================================================================
void ScopeTap::prepare (double sampleRate, int maxBlockSize)
{
    const auto size = (size_t) std::max (1, maxBlockSize);
    // Both vectors get their memory here, so the block methods write into them without allocating.
    // A block longer than maxBlockSize is measured only up to their size.
    inputPeaks.assign (size, 0.0f);
    auxiliary.assign (size, 0.0f);
    // A frame begun at the old rate is dropped, since its count would not fit the new interval.
    count = 0;
    inputMaximum = outputMaximum = auxiliarySum = 0.0f;
    capturing = false;
    interval = dynamicsTapInterval (sampleRate);
}

int ScopeTap::capturedSamples (int numSamples) const noexcept
{
    return capturing ? std::max (0, std::min ((int) auxiliary.size(), numSamples)) : 0;
}

bool ScopeTap::beginBlock (const juce::AudioBuffer<float>& buffer, int numSamples, bool midSide) noexcept
{
    if (hasReader() && buffer.getNumChannels() >= 1 && !inputPeaks.empty() && !auxiliary.empty())
    {
        capturing = true;
        const float* c0 = buffer.getReadPointer (0);
        const float* c1 = secondChannel (buffer);
        const int m = measuredSamples (std::min (inputPeaks.size(), auxiliary.size()), numSamples, buffer);
        for (int i = 0; i < m; ++i)
        {
            inputPeaks[(size_t) i] = peakOf (c0, c1, i, midSide);
            // Samples the module leaves unwritten then enter the mean as 0 instead of as a value
            // from an earlier block.
            auxiliary[(size_t) i] = 0.0f;
        }
        return true;
    }

    // Dropping the started frame keeps audio from before the gap out of the first frame a later
    // reader gets.
    count = 0;
    inputMaximum = outputMaximum = auxiliarySum = 0.0f;
    capturing = false;
    return false;
}

void ScopeTap::endBlock (const juce::AudioBuffer<float>& buffer, int numSamples, bool midSide) noexcept
{
    if (!capturing || buffer.getNumChannels() < 1)
        return;

    const float* c0 = buffer.getReadPointer (0);
    const float* c1 = secondChannel (buffer);
    const int m = measuredSamples (std::min (inputPeaks.size(), auxiliary.size()), numSamples, buffer);

    for (int i = 0; i < m; ++i)
    {
        inputMaximum = std::max (inputMaximum, inputPeaks[(size_t) i]);
        outputMaximum = std::max (outputMaximum, peakOf (c0, c1, i, midSide));
        auxiliarySum += auxiliary[(size_t) i];

        // With an interval of 192 and blocks of 128, the first block leaves count at 128; the
        // second publishes at i = 63 and puts its other 64 samples into the next frame.
        if (++count >= interval)
        {
            // The values stand in the order of the Lane enum. count equals interval here, so the
            // third one is the mean over the frame.
            const float frame[numLanes] = {inputMaximum, outputMaximum, auxiliarySum / (float) count};
            publish (frame);
            count = 0;
            inputMaximum = outputMaximum = auxiliarySum = 0.0f;
        }
    }
}

//==============================================================================
DynTap::DynTap()
{
    for (auto& detector : truePeak)
        detector.design (truePeakBeta);
}

void DynTap::prepare (double sampleRate, int maxBlockSize)
{
    inputPeaks.assign ((size_t) std::max (1, maxBlockSize), 0.0f);
    interval = dynamicsTapInterval (sampleRate);
    for (auto& detector : truePeak)
        detector.reset();
    count = 0;
    std::fill (std::begin (maxima), std::end (maxima), 0.0f);
    capturing = false;
}

bool DynTap::beginBlock (const juce::AudioBuffer<float>& buffer, int numSamples, bool midSide) noexcept
{
    // The reader count can change on another thread, so it is loaded once and both decisions below
    // use the same answer.
    const bool reader = hasReader();
    capturing = reader;

    if (reader && buffer.getNumChannels() >= 1 && !inputPeaks.empty())
    {
        const float* c0 = buffer.getReadPointer (0);
        const float* c1 = secondChannel (buffer);
        const int m = measuredSamples (inputPeaks.size(), numSamples, buffer);
        for (int i = 0; i < m; ++i)
            inputPeaks[(size_t) i] = peakOf (c0, c1, i, midSide);
        return true;
    }

    // If a reader is attached but the buffer has no channels, only this block is skipped and the
    // running frame is kept.
    if (!reader)
    {
        count = 0;
        std::fill (std::begin (maxima), std::end (maxima), 0.0f);
    }
    capturing = false;
    return false;
}

// Must follow the beginBlock of the same block with the same numSamples and midSide, because
// output sample i is compared with the stored input peak i.
void DynTap::endBlock (const juce::AudioBuffer<float>& buffer, int numSamples, bool midSide, float gainStart,
                       float gainEnd, float gainReduction, bool computeReduction) noexcept
{
    if (!capturing || buffer.getNumChannels() < 1)
        return;

    const float step = (gainEnd - gainStart) / (float) (numSamples < 2 ? 1 : numSamples);
    const float* c0 = buffer.getReadPointer (0);
    const float* c1 = secondChannel (buffer);
    const int m = measuredSamples (inputPeaks.size(), numSamples, buffer);

    for (int i = 0; i < m; ++i)
    {
        const auto out = leftRight (c0, c1, i, midSide);
        // Counting from i + 1 lets the last sample reach gainEnd: from 1 to 2 over 4 samples the
        // gains are 1.25, 1.5, 1.75 and 2.
        const float in = (gainStart + (float) (i + 1) * step) * inputPeaks[(size_t) i];

        float gr = gainReduction;
        if (computeReduction)
        {
            const float o = std::max (std::abs (out.left), std::abs (out.right));
            // An input of 1.0 against an output of 0.5 gives about 6.02 dB. The factor 1.0001
            // keeps rounding differences from showing as reduction, and the floor on o rules out a
            // division by zero; an output at or below it reads as 0 dB.
            gr = (in > 1.0001f * o && o > 1.0e-9f) ? 20.0f * std::log10 (in / o) : 0.0f;
        }

        maxima[inputPeakLane] = std::max (maxima[inputPeakLane], in);
        // Reduction counts as positive dB. The lane starts each frame at 0, so a negative
        // gainReduction leaves it unchanged.
        maxima[gainReductionLane] = std::max (maxima[gainReductionLane], gr);
        maxima[outputPeakRightLane] = std::max (maxima[outputPeakRightLane], std::abs (out.right));
        maxima[outputPeakLeftLane] = std::max (maxima[outputPeakLeftLane], std::abs (out.left));
        maxima[truePeakLeftLane] =
            std::max (maxima[truePeakLeftLane], truePeak[0].process (out.left, truePeakThreshold));
        maxima[truePeakRightLane] =
            std::max (maxima[truePeakRightLane], truePeak[1].process (out.right, truePeakThreshold));

        if (++count >= interval)
        {
            publish (maxima);
            count = 0;
            std::fill (std::begin (maxima), std::end (maxima), 0.0f);
        }
    }
}

//==============================================================================
void OttTap::prepare (double newSampleRate, int maxBlockSize)
{
    sampleRate = newSampleRate;
    const auto size = (size_t) std::max (1, maxBlockSize);
    input0.assign (size, 0.0f);
    input1.assign (size, 0.0f);
    interval = dynamicsTapInterval (newSampleRate);
    for (auto* record : {&inputFilters, &outputFilters})
        for (auto& split : record->splits)
            split.clear();
    capturing = false;
    count = 0;
    std::fill (std::begin (values), std::end (values), 0.0f);
    // No real split frequency equals -1, so the next captured endBlock designs the filters at the
    // new rate.
    lastLowSplit = lastHighSplit = -1.0f;
}

bool OttTap::beginBlock (const juce::AudioBuffer<float>& buffer, int numSamples, bool midSide) noexcept
{
    if (hasReader() && buffer.getNumChannels() >= 1 && !input0.empty() && !input1.empty())
    {
        capturing = true;
        const float* c0 = buffer.getReadPointer (0);
        const float* c1 = secondChannel (buffer);
        const int m = measuredSamples (std::min (input0.size(), input1.size()), numSamples, buffer);
        for (int i = 0; i < m; ++i)
        {
            // The signed samples are kept rather than their peak, because the band filters in
            // endBlock need each channel's waveform.
            const auto s = leftRight (c0, c1, i, midSide);
            input0[(size_t) i] = s.left;
            input1[(size_t) i] = s.right;
        }
        return true;
    }

    capturing = false;
    count = 0;
    std::fill (std::begin (values), std::end (values), 0.0f);
    return false;
}

void OttTap::endBlock (const juce::AudioBuffer<float>& buffer, int numSamples, bool midSide, float inputGain,
                       float lowSplit, float highSplit, const float (&bandGainsDb)[numBands]) noexcept
{
    if (!capturing || buffer.getNumChannels() < 1)
        return;

    // Designing only on a change spares the work on steady blocks. Both records get the same
    // splits, so input and output band peaks stay comparable.
    if (lowSplit != lastLowSplit || highSplit != lastHighSplit)
    {
        lastLowSplit = lowSplit;
        lastHighSplit = highSplit;
        for (auto* record : {&inputFilters, &outputFilters})
        {
            record->splits[0].design (lowSplit, sampleRate);
            record->splits[1].design (highSplit, sampleRate);
            record->splits[2].design (lowSplit, sampleRate);
            record->splits[3].design (highSplit, sampleRate);
        }
    }

    // Peaks of the low, mid and high band of a pair through one record.
    auto bandPeaks = [] (BandFilters& record, float x0, float x1, float (&peaks)[numBands]) noexcept
    {
        const float x[2] = {x0, x1};
        for (int b = 0; b < numBands; ++b)
            peaks[b] = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
        {
            // Channel 0 uses splits 0 and 1, channel 1 uses 2 and 3. The high output of the low
            // split feeds the high split, whose low output is the mid band.
            const auto lowSplitBands = record.splits[2 * ch].split (x[ch]);
            const auto highSplitBands = record.splits[2 * ch + 1].split (lowSplitBands.high);
            peaks[0] = std::max (peaks[0], std::abs (lowSplitBands.low));
            peaks[1] = std::max (peaks[1], std::abs (highSplitBands.low));
            peaks[2] = std::max (peaks[2], std::abs (highSplitBands.high));
        }
    };

    const float* c0 = buffer.getReadPointer (0);
    const float* c1 = secondChannel (buffer);
    const int m = measuredSamples (std::min (input0.size(), input1.size()), numSamples, buffer);

    for (int i = 0; i < m; ++i)
    {
        const auto out = leftRight (c0, c1, i, midSide);
        const float in0 = inputGain * input0[(size_t) i];
        const float in1 = inputGain * input1[(size_t) i];

        float inBands[numBands], outBands[numBands];
        bandPeaks (inputFilters, in0, in1, inBands);
        bandPeaks (outputFilters, out.left, out.right, outBands);

        values[inputPeakLane] = std::max ({values[inputPeakLane], std::abs (in0), std::abs (in1)});
        values[outputPeakLane] = std::max ({values[outputPeakLane], std::abs (out.left), std::abs (out.right)});
        for (int b = 0; b < numBands; ++b)
        {
            // Bands 0 to 2 land in lanes 2 to 4 for the input, 5 to 7 for the output and 8 to 10
            // for the gain.
            values[bandInputPeakLane + b] = std::max (values[bandInputPeakLane + b], inBands[b]);
            values[bandOutputPeakLane + b] = std::max (values[bandOutputPeakLane + b], outBands[b]);
            // Gains can be negative, so the largest magnitude wins and keeps its sign: -6 dB
            // followed by 4 dB stays -6. The test runs per sample although the gains hold for the
            // whole block, because a frame can end inside the block and the next one starts from
            // 0.
            if (std::abs (bandGainsDb[b]) > std::abs (values[bandGainLane + b]))
                values[bandGainLane + b] = bandGainsDb[b];
        }

        if (++count >= interval)
        {
            publish (values);
            count = 0;
            std::fill (std::begin (values), std::end (values), 0.0f);
        }
    }
}

} // namespace kolvaray
