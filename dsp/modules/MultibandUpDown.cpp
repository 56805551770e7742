#include "MultibandUpDown.h"

#include <algorithm>
#include <cmath>

namespace kolvaray
{
namespace
{
    struct BandVoicing
    {
        float upperThreshold;
        float factor;
        float maximumUpwardGain;
    };

    // Low, mid, high; the lower threshold sits 12 dB under the upper one.
    constexpr BandVoicing bandVoicing[MultibandUpDown::numBands] = {
        {-22.0f, 0.75f, 18.0f},
        {-24.0f, 0.75f, 18.0f},
        {-27.0f, 0.75f, 18.0f},
    };
    constexpr float lowerThresholdDistance = 12.0f;

    // Material this quiet is never lifted.
    constexpr float silenceLevel = -62.0f;
} // namespace

void MultibandUpDown::prepare (double rate) noexcept
{
    sampleRate = rate > 0.0 ? rate : 48000.0;
    lowSplit = 120.0f;
    highSplit = 2500.0f;
    outputSmoothing = (float) std::exp (-1.0 / (0.005 * sampleRate));
    designCrossovers();
    reset();
}

void MultibandUpDown::reset() noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        lowSplitFilter[c].clear();
        highSplitFilter[c].clear();
        lowBandAllpass[c].clear();
        for (auto& band : bands[c])
        {
            band.level = -100.0f;
            band.gain = 0.0f;
            band.gainCopy = 0.0f;
        }
    }
    for (int b = 0; b < numBands; ++b)
    {
        bandMeters[b] = 0.0f;
        outputGains[b] = outputTargets[b];
    }
}

void MultibandUpDown::designCrossovers() noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        lowSplitFilter[c].design (lowSplit, sampleRate);
        highSplitFilter[c].design (highSplit, sampleRate);
        lowBandAllpass[c].design (highSplit, sampleRate);
    }
}

void MultibandUpDown::setup (float attackCoefficient, float releaseCoefficient, float levelCoefficient,
                             const float (&upAmounts)[numBands], const float (&downAmounts)[numBands]) noexcept
{
    for (auto& channel : bands)
        for (int b = 0; b < numBands; ++b)
        {
            auto& band = channel[b];
            band.upperThreshold = bandVoicing[b].upperThreshold;
            band.lowerThreshold = bandVoicing[b].upperThreshold - lowerThresholdDistance;
            band.downwardFactor = bandVoicing[b].factor;
            band.upwardFactor = bandVoicing[b].factor;
            band.maximumUpwardGain = bandVoicing[b].maximumUpwardGain;
            band.attack = attackCoefficient;
            band.release = releaseCoefficient;
            band.levelCoefficient = levelCoefficient;
            band.upwardAmount = std::max (upAmounts[b], 0.0f);
            band.downwardAmount = std::max (downAmounts[b], 0.0f);
        }
}

float MultibandUpDown::bandStep (MultibandBand& band, float y, float amount) noexcept
{
    const float c = band.levelCoefficient;
    band.level = (1.0f - c) * 20.0f * std::log10 (std::max (std::abs (y), 1e-7f)) + c * band.level;

    float target = 0.0f;
    if (band.level > band.upperThreshold)
        target = -(band.level - band.upperThreshold) * band.downwardFactor * band.downwardAmount;
    else if (band.level < band.lowerThreshold)
        target = std::min ((band.lowerThreshold - band.level) * band.upwardFactor * band.upwardAmount,
                           band.maximumUpwardGain);
    if (band.level < silenceLevel)
        target = 0.0f;
    target *= amount;

    const float k = band.gain > target ? band.attack : band.release;
    band.gain = (1.0f - k) * target + k * band.gain;
    band.gainCopy = band.gain;
    return std::pow (10.0f, band.gain / 20.0f);
}

void MultibandUpDown::processSample (float& x0, float& x1, bool stereo, float amount) noexcept
{
    const int channels = stereo ? 2 : 1;
    float bandSamples[2][numBands];
    const float input[2] = {x0, x1};

    for (int c = 0; c < channels; ++c)
    {
        const auto lowAndUpper = lowSplitFilter[c].split (input[c]);
        const auto midAndHigh = highSplitFilter[c].split (lowAndUpper.high);
        bandSamples[c][0] = lowBandAllpass[c].sumAllpass (lowAndUpper.low);
        bandSamples[c][1] = midAndHigh.low;
        bandSamples[c][2] = midAndHigh.high;
    }

    float sum[2] = {};
    for (int b = 0; b < numBands; ++b)
    {
        float& outputGain = outputGains[b];
        const float outputTarget = outputTargets[b];
        if (outputGain != outputTarget)
        {
            // A glide that single precision can no longer move lands on its target as well.
            const float moved = outputTarget + (outputGain - outputTarget) * outputSmoothing;
            outputGain = std::abs (moved - outputTarget) < 1e-7f || moved == outputGain ? outputTarget : moved;
        }

        for (int c = 0; c < channels; ++c)
        {
            const float y = bandSamples[c][b];
            sum[c] += bandStep (bands[c][b], y, amount) * y * outputGain;
        }
        bandMeters[b] = bands[0][b].gain;
    }

    x0 = sum[0];
    if (stereo)
        x1 = sum[1];
}

} // namespace kolvaray
