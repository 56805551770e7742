#include "DynamicsBlocks.h"

#include <algorithm>
#include <cmath>

namespace kolvaray
{
namespace
{
    constexpr double pi = 3.14159265358979323846;
    constexpr double ln2 = 0.69314718055994530942;

    double usableRate (double sampleRate) noexcept
    {
        return sampleRate > 0.0 ? sampleRate : 48000.0;
    }
} // namespace

float softKneeClipAbove (float x, float ceiling, float t) noexcept
{
    const float a = std::abs (x);
    const float sign = x < 0.0f ? -1.0f : 1.0f;
    const float w = ceiling - t;
    if (w <= 1e-6f)
        return sign * std::min (ceiling, a);
    return sign * (t + w * std::tanh ((a - t) / w));
}

double softKneeClipIntegral (float x, double t, double w) noexcept
{
    const double a = std::abs ((double) x);
    if (a <= t)
        return a * a / 2.0;
    const double u = (a - t) / w;
    return (std::log1p (std::exp (-2.0 * u)) + u - ln2) * w * w + (t * t / 2.0 + (a - t) * t);
}

void designButterworth2 (Biquad& section, float frequency, double sampleRate, bool highPass) noexcept
{
    const double fs = usableRate (sampleRate);
    float f = frequency < 10.0f ? 10.0f : frequency;
    f = std::min (f, (float) (0.45 * fs));

    const double w = 2.0 * pi * (double) f / fs;
    const double cw = std::cos (w);
    const double alpha = std::sin (w) / std::sqrt (2.0);
    const double a0 = 1.0 + alpha;

    if (highPass)
    {
        section.b0 = section.b2 = (float) ((1.0 + cw) / 2.0 / a0);
        section.b1 = (float) (-(1.0 + cw) / a0);
    }
    else
    {
        section.b0 = section.b2 = (float) ((1.0 - cw) / 2.0 / a0);
        section.b1 = (float) ((1.0 - cw) / a0);
    }
    section.a1 = (float) (-2.0 * cw / a0);
    section.a2 = (float) ((1.0 - alpha) / a0);
}

void Lr4Crossover::design (float frequency, double sampleRate) noexcept
{
    designButterworth2 (lowPass1, frequency, sampleRate, false);
    designButterworth2 (highPass1, frequency, sampleRate, true);

    const auto copyCoefficients = [] (Biquad& to, const Biquad& from)
    {
        to.b0 = from.b0;
        to.b1 = from.b1;
        to.b2 = from.b2;
        to.a1 = from.a1;
        to.a2 = from.a2;
    };
    copyCoefficients (lowPass2, lowPass1);
    copyCoefficients (highPass2, highPass1);
}

void Lr4Crossover::clear() noexcept
{
    lowPass1.clear();
    lowPass2.clear();
    highPass1.clear();
    highPass2.clear();
}

void LookaheadGain::prepare (double sampleRate)
{
    const double fs = usableRate (sampleRate);
    lookahead = (std::int32_t) std::max (2L, std::lround (0.002 * fs));

    capacity = lookahead + 1;
    windowValues.assign ((size_t) capacity, 1.0f);
    windowTimes.assign ((size_t) capacity, 0);
    windowLength = lookahead;
    head = tail = count = 0;

    averageLength = lookahead;
    average.assign ((size_t) averageLength, 1.0f);
    averageSum = averageLength;
    averagePosition = 0;

    for (int c = 0; c < 2; ++c)
    {
        delayLine[c].assign ((size_t) lookahead + 1, 0.0f);
        delayIndex[c] = 0;
    }

    reset();
}

void LookaheadGain::resetAverage() noexcept
{
    std::fill (average.begin(), average.end(), 1.0f);
    averageSum = averageLength;
    averagePosition = 0;
}

void LookaheadGain::reset() noexcept
{
    head = tail = count = 0;
    clock = 0;
    resetAverage();
    for (int c = 0; c < 2; ++c)
    {
        std::fill (delayLine[c].begin(), delayLine[c].end(), 0.0f);
        delayIndex[c] = 0;
    }
    envelope = 1.0;
}

float LookaheadGain::process (float& left, float* right, float ceiling, float releaseCoefficient) noexcept
{
    // Not prepared: nothing to hold the window or the delay in, so pass the sample on.
    if (!isPrepared())
        return 0.0f;

    const float peak = right != nullptr ? std::max (std::abs (left), std::abs (*right)) : std::abs (left);
    const float gain = advance (peak, ceiling, releaseCoefficient);

    // The ring holds lookahead + 1 samples; the one lookahead - 1 behind the newest is two places ahead.
    const std::int32_t ringSize = lookahead + 1;
    const auto delay = [&] (int channel, float x)
    {
        auto& line = delayLine[channel];
        std::int32_t& index = delayIndex[channel];
        line[(size_t) index] = x;
        std::int32_t read = index + 2;
        if (read >= ringSize)
            read -= ringSize;
        const float delayed = line[(size_t) read];
        index = index + 1 < ringSize ? index + 1 : 0;
        return delayed;
    };

    left = gain * delay (0, left);
    if (right != nullptr)
        *right = gain * delay (1, *right);

    return reductionDecibels (gain);
}

float LookaheadGain::nextGain (float peak, float ceiling, float releaseCoefficient) noexcept
{
    return isPrepared() ? advance (peak, ceiling, releaseCoefficient) : 1.0f;
}

float LookaheadGain::reductionDecibels (float gain) noexcept
{
    return gain < 0.9999f ? -20.0f * std::log10 (std::max (gain, 1e-7f)) : 0.0f;
}

bool LookaheadGain::isPrepared() const noexcept
{
    return !(windowValues.empty() || average.empty() || delayLine[0].empty());
}

float LookaheadGain::advance (float peak, float ceiling, float releaseCoefficient) noexcept
{
    const float target = peak > ceiling ? ceiling / std::max (peak, 1e-9f) : 1.0f;

    // Wraps by comparison: a division per index would cost more than the rest of the sample.
    const auto following = [] (std::int32_t index, std::int32_t size) { return index + 1 < size ? index + 1 : 0; };

    while (count > 0)
    {
        const std::int32_t newest = tail > 0 ? tail - 1 : capacity - 1;
        if (windowValues[(size_t) newest] < target)
            break;
        tail = newest;
        --count;
    }
    windowValues[(size_t) tail] = target;
    windowTimes[(size_t) tail] = clock;
    tail = following (tail, capacity);
    ++count;

    while (count > 0 && windowTimes[(size_t) head] <= clock - windowLength)
    {
        head = following (head, capacity);
        --count;
    }
    ++clock;

    const double windowMinimum = windowValues[(size_t) head];
    const double r = releaseCoefficient;
    envelope = std::min (r * envelope + (1.0 - r), windowMinimum);

    const float held = (float) envelope;
    averageSum += (double) held - (double) average[(size_t) averagePosition];
    average[(size_t) averagePosition] = held;
    averagePosition = following (averagePosition, averageLength);
    return std::clamp ((float) (averageSum / averageLength), 0.0f, 1.0f);
}

void GainFollower::prepare (double sampleRate) noexcept
{
    coefficient = (float) (1.0 - std::exp (-10.0 * pi / usableRate (sampleRate)));
    gain1 = gain2 = 1.0;
    publishedGain = 1.0f;
    for (int c = 0; c < 2; ++c)
        for (int s = 0; s < 2; ++s)
            outputLow[c][s] = inputLow[c][s] = 0.0f;
}

float GainFollower::advance (float target) noexcept
{
    gain1 += ((double) target - gain1) * coefficient;
    gain2 += (gain1 - gain2) * coefficient;

    if (target >= 1.0f && gain1 > 0.999999 && gain2 > 0.999999)
        gain1 = gain2 = 1.0;

    publishedGain = (float) gain2;
    return publishedGain;
}

float GainFollower::correction (int channel, float y, float d, float smoothedGain) noexcept
{
    float* p = outputLow[channel];
    float* q = inputLow[channel];

    p[0] += (y - p[0]) * coefficient;
    p[1] += (p[0] - p[1]) * coefficient;
    q[0] += (d - q[0]) * coefficient;
    q[1] += (q[0] - q[1]) * coefficient;

    if (smoothedGain >= 1.0f && std::abs (p[0] - q[0]) < 1e-9f && std::abs (p[1] - q[1]) < 1e-9f)
    {
        p[0] = q[0];
        p[1] = q[1];
        return 0.0f;
    }
    return p[1] - q[1] * smoothedGain;
}

} // namespace kolvaray
