/*
 * Computes the soft clip's bend and its integral, designs the crossover filters, and sizes and
 * clears the lookahead gain and the gain follower. The per-sample loops in the header rely on the
 * ring sizes, masks and coefficients set here. Both prepare methods end in reset, so processing
 * starts at unity gain with empty history.
 */
#include "DynamicsBlocks.h"
#include "dsp/base/DspMath.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace kolvaray
{
namespace
{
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
    // A knee this narrow would divide by almost nothing, so it becomes a hard clip.
    if (w <= 1e-6f)
        return sign * std::min (ceiling, a);
    // tanh has slope 1 at 0, so the curve leaves the straight part without a corner. With ceiling
    // 1 and t 0.65, an input of 1 gives 0.65 + 0.35 * tanh (1), about 0.917.
    return sign * (t + w * std::tanh ((a - t) / w));
}

double softKneeClipIntegral (float x, double t, double w) noexcept
{
    const double a = std::abs ((double) x);
    if (a <= t)
        return a * a / 2.0;
    const double u = (a - t) / w;
    // The first bracket is ln (cosh (u)) in a form that does not overflow for large u. It is 0 at
    // u = 0, so both branches meet at t * t / 2. w must be above 0 here.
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

    // Each path is the same section twice, so the design is computed once. Only coefficients are
    // copied, as copying s1 and s2 would make a moving split click.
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

    // The queue holds at most lookahead + 1 entries.
    std::uint32_t capacity = 1;
    // A power of two lets a mask wrap the indices: at 48 kHz lookahead is 96, so 97 entries round
    // up to 128.
    while (capacity < (std::uint32_t) lookahead + 1)
        capacity *= 2;
    window.assign (capacity, WindowEntry{1.0f, 0});
    windowMask = capacity - 1;
    windowLength = (std::uint32_t) lookahead;

    averageLength = lookahead;
    averageLengthValue = averageLength;
    average.assign ((size_t) averageLength, 1.0f);

    for (int c = 0; c < 2; ++c)
        delayLine[c].assign ((size_t) lookahead + 1, 0.0f);

    prepared = true;
    reset();
}

void LookaheadGain::resetAverage() noexcept
{
    std::fill (average.begin(), average.end(), 1.0f);
    // advance only adds differences to this sum, so it must match the refilled ring exactly.
    averageSum = averageLength;
    averagePosition = 0;
}

void LookaheadGain::reset() noexcept
{
    // Equal indices mean an empty queue, so old window entries need no clearing.
    head = tail = 0;
    clock = 0;
    resetAverage();
    for (int c = 0; c < 2; ++c)
    {
        std::fill (delayLine[c].begin(), delayLine[c].end(), 0.0f);
        delayIndex[c] = 0;
    }
    envelope = 1.0;
}

float LookaheadGain::reductionDecibels (float gain) noexcept
{
    // The floor of 1e-7 caps the figure at 140 dB and keeps the logarithm finite at gain 0.
    return gain < 0.9999f ? -20.0f * std::log10 (std::max (gain, 1e-7f)) : 0.0f;
}

void GainFollower::prepare (double sampleRate) noexcept
{
    // One-pole coefficient for 5 Hz, as 2 * pi * 5 = 10 * pi; about 0.00065 at 48 kHz.
    coefficient = (float) (1.0 - std::exp (-10.0 * pi / usableRate (sampleRate)));
    reset();
}

void GainFollower::reset() noexcept
{
    gain1 = gain2 = 1.0;
    publishedGain = 1.0f;
    std::fill (std::begin (first), std::end (first), 0.0f);
    std::fill (std::begin (second), std::end (second), 0.0f);
}

} // namespace kolvaray
