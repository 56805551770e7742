#include "DrivePrimitives.h"
#include "FloatPairs.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace kolvaray
{
namespace
{
    constexpr double pi = 3.14159265358979323846;
    constexpr double ln2 = 0.69314718055994530942;

    // Below this spacing the difference quotient loses its digits and the curve at the midpoint is used.
    constexpr double adaaThreshold = 1e-7;

    // Keeps the divisions of the antiderivatives finite should a gain ever reach zero.
    constexpr double smallestGain = 1e-9;

    // A corner at or above Nyquist would make the section unstable (22.05 kHz hosts and the 12 kHz bank filters).
    double usableFrequency (double frequency, double sampleRate) noexcept
    {
        return std::min (frequency, 0.49 * sampleRate);
    }

    double usableRate (double sampleRate) noexcept
    {
        return sampleRate > 0.0 ? sampleRate : 48000.0;
    }

    struct ButterworthDesign
    {
        double b0, b1, b2, a1, a2;
    };

    ButterworthDesign designButterworth (double sampleRate, double frequency, bool highPass) noexcept
    {
        const double fs = usableRate (sampleRate);
        const double w = 2.0 * pi * usableFrequency (frequency, fs) / fs;
        const double cw = std::cos (w);
        const double alpha = std::sin (w) / 1.4142;
        const double a0 = 1.0 + alpha;

        ButterworthDesign d{};
        if (highPass)
        {
            d.b0 = d.b2 = (1.0 + cw) / 2.0 / a0;
            d.b1 = -(1.0 + cw) / a0;
        }
        else
        {
            d.b0 = d.b2 = (1.0 - cw) / 2.0 / a0;
            d.b1 = (1.0 - cw) / a0;
        }
        d.a1 = -2.0 * cw / a0;
        d.a2 = (1.0 - alpha) / a0;
        return d;
    }

    void storeDesign (const ButterworthDesign& d, float (&b)[3], float (&a)[2]) noexcept
    {
        b[0] = (float) d.b0;
        b[1] = (float) d.b1;
        b[2] = (float) d.b2;
        a[0] = (float) d.a1;
        a[1] = (float) d.a2;
    }

    double clampUnitOpen (double v) noexcept
    {
        constexpr double edge = 1.0 - 1e-12;
        return std::clamp (v, -edge, edge);
    }
} // namespace

double AdaaClipper::logCoshTerm (double x, double gain, double bias, double tanhBias) noexcept
{
    const double v = std::abs (gain * x + bias);
    // From 18 on log1p(exp(-2 v)) is under half an ulp of v, so adding it leaves v as it is. Between 8.5
    // and 18 its argument is below 4.2e-8 and three terms of its series carry every digit of the sum.
    double soft = 0.0;
    if (v < 18.0)
    {
        const double t = std::exp (-2.0 * v);
        soft = v > 8.5 ? t - t * t * (0.5 - t * (1.0 / 3.0)) : std::log1p (t);
    }
    return (soft + v - ln2) / gain - x * tanhBias;
}

void AdaaClipper::configure (const DestroyRecord& r) noexcept
{
    k = std::max (r.k, smallestGain);
    b = r.b;
    m = r.m;
    scale = std::max (r.scale, smallestGain);
    foldMix = r.foldMix;
    deadZone = r.deadZone;
    w = r.foldFrequency;
    k2 = std::max (r.k2, smallestGain);
    b2 = r.b2;
    tanhB = std::tanh (b);
    tanhB2 = std::tanh (b2);
    lowsMix = r.lowsLevel * r.lowsFactor;

    positiveClip = std::min (r.positiveLimit, (1.0 - tanhB) * scale * 0.98);
    negativeClip = std::min (r.negativeLimit, scale * 0.98 * (tanhB + 1.0));
    xNeg = (std::atanh (clampUnitOpen (tanhB - negativeClip / scale)) - b) / k;
    xPos = (std::atanh (clampUnitOpen (positiveClip / scale + tanhB)) - b) / k;
    fNeg = scale * logCoshTerm (xNeg);
    fPos = scale * logCoshTerm (xPos);

    for (auto* memory : {&mainMemory, &foldMemory, &lowsMemory})
        memory->noPrevious[0] = memory->noPrevious[1] = 1;
}

void AdaaClipper::resetMemory() noexcept
{
    for (auto* memory : {&mainMemory, &foldMemory, &lowsMemory})
        *memory = Memory{};
}

inline double AdaaClipper::shapedInput (double x) const noexcept
{
    if (deadZone > 0.0)
        return std::copysign (std::max (std::abs (x) - deadZone, 0.0), x);
    return x;
}

inline double AdaaClipper::hardAntiderivative (double u, double logCosh) const noexcept
{
    if (u < xNeg)
        return fNeg - (u - xNeg) * negativeClip;
    if (u > xPos)
        return (u - xPos) * positiveClip + fPos;
    return scale * logCosh;
}

template <AdaaClipper::Branch branch> double AdaaClipper::curveOf (double x) const noexcept
{
    if constexpr (branch == Branch::main)
    {
        const double u = shapedInput (x);
        const double s = std::tanh (k * u + b) - tanhB;
        const double h = std::clamp (scale * s, -negativeClip, positiveClip);
        return (1.0 - m) * s + m * h;
    }
    else if constexpr (branch == Branch::fold)
    {
        return std::sin (w * shapedInput (x));
    }
    else
    {
        return std::tanh (k2 * x + b2) - tanhB2;
    }
}

template <AdaaClipper::Branch branch> double AdaaClipper::antiderivativeOf (double x) const noexcept
{
    if constexpr (branch == Branch::main)
    {
        const double u = shapedInput (x);
        const double logCosh = logCoshTerm (u);
        // Without the hard blend its term is a signed zero and the sum is the soft term alone.
        if (m == 0.0)
            return logCosh;
        return (1.0 - m) * logCosh + m * hardAntiderivative (u, logCosh);
    }
    else if constexpr (branch == Branch::fold)
    {
        // (1 - cos) / w: the same slope as -cos / w without its large constant.
        if (std::abs (w) < smallestGain)
            return 0.0;
        const double s = std::sin (0.5 * w * shapedInput (x));
        return 2.0 * s * s / w;
    }
    else
    {
        return logCoshTerm (x, k2, b2, tanhB2);
    }
}

template <AdaaClipper::Branch branch> double AdaaClipper::stepOn (Memory& memory, int channel, double x) noexcept
{
    const double previous = memory.previousInput[channel];
    const double f1 = antiderivativeOf<branch> (x);
    const double f0 =
        memory.noPrevious[channel] != 0 ? antiderivativeOf<branch> (previous) : memory.previousAntiderivative[channel];
    memory.previousInput[channel] = x;
    memory.previousAntiderivative[channel] = f1;
    memory.noPrevious[channel] = 0;

    const double dx = x - previous;
    if (std::abs (dx) <= adaaThreshold)
        return curveOf<branch> (0.5 * (x + previous));
    return (f1 - f0) / dx;
}

double AdaaClipper::curve (double x, Branch branch) const noexcept
{
    switch (branch)
    {
        case Branch::main:
            return curveOf<Branch::main> (x);
        case Branch::fold:
            return curveOf<Branch::fold> (x);
        case Branch::lows:
            return curveOf<Branch::lows> (x);
    }
    return 0.0;
}

double AdaaClipper::antiderivative (double x, Branch branch) const noexcept
{
    switch (branch)
    {
        case Branch::main:
            return antiderivativeOf<Branch::main> (x);
        case Branch::fold:
            return antiderivativeOf<Branch::fold> (x);
        case Branch::lows:
            return antiderivativeOf<Branch::lows> (x);
    }
    return 0.0;
}

double AdaaClipper::step (Memory& memory, int channel, double x, Branch branch) noexcept
{
    switch (branch)
    {
        case Branch::main:
            return stepOn<Branch::main> (memory, channel, x);
        case Branch::fold:
            return stepOn<Branch::fold> (memory, channel, x);
        case Branch::lows:
            return stepOn<Branch::lows> (memory, channel, x);
    }
    return 0.0;
}

void AdaaClipper::storeOnly (Memory& memory, int channel, double x) noexcept
{
    memory.previousInput[channel] = x;
    memory.noPrevious[channel] = 1;
}

float AdaaClipper::process (int channel, double e, double q, double l) noexcept
{
    double out = stepOn<Branch::main> (mainMemory, channel, e) * (1.0 - foldMix);

    if (foldMix > 0.0)
        out += stepOn<Branch::fold> (foldMemory, channel, q) * foldMix;
    else
        storeOnly (foldMemory, channel, q);

    if (lowsMix > 0.0)
        out += stepOn<Branch::lows> (lowsMemory, channel, l) * lowsMix;
    else
        storeOnly (lowsMemory, channel, l);

    return (float) out;
}

float AdaaClipper::processBlend (int channel, double y, double t, double e, double q, double l) noexcept
{
    double r = 0.0;
    if (t >= 1.0)
        storeOnly (mainMemory, channel, e);
    else
        r = stepOn<Branch::main> (mainMemory, channel, e);

    double out = ((1.0 - t) * r + t * y) * (1.0 - foldMix);

    if (foldMix > 0.0)
        out += stepOn<Branch::fold> (foldMemory, channel, q) * foldMix;
    else
        storeOnly (foldMemory, channel, q);

    if (lowsMix > 0.0)
        out += stepOn<Branch::lows> (lowsMemory, channel, l) * lowsMix;
    else
        storeOnly (lowsMemory, channel, l);

    return (float) out;
}

HalfbandFir23::HalfbandFir23() noexcept
{
    double h[23];
    double sum = 0.0;
    for (int n = 0; n < 23; ++n)
    {
        const double v = (n - 11) / 2.0;
        const double sinc = n == 11 ? 1.0 : std::sin (pi * v) / (pi * v);
        const double window = 0.42 - 0.5 * std::cos (2.0 * pi * n / 22.0) + 0.08 * std::cos (4.0 * pi * n / 22.0);
        h[n] = 0.5 * sinc * window;
        sum += h[n];
    }
    for (int j = 0; j < evenTaps; ++j)
        coefficients[j] = (float) (h[2 * j] / sum);
    coefficients[evenTaps] = (float) (h[11] / sum);
    reset();
}

void HalfbandFir23::reset() noexcept
{
    history = History{};
}

namespace
{
    std::int32_t newestFirst (std::int32_t& position, int length) noexcept
    {
        position = position == 0 ? length - 1 : position - 1;
        return position;
    }

#if defined(__SSE2__)
    // Moves the second channel's samples to the first channel's position, so that after mono calls have put the
    // channels out of step the stereo calls still run both in one register.
    void alignSecondChannel (float (*ring)[2], std::int32_t (&position)[2], int length) noexcept
    {
        if (position[1] == position[0])
            return;

        float newest[HalfbandFir23::evenTaps];
        for (int j = 0; j < length; ++j)
            newest[j] = ring[position[1] + j][1];
        position[1] = position[0];
        for (int j = 0; j < length; ++j)
        {
            const int k = (position[0] + j) % length;
            ring[k][1] = ring[k + length][1] = newest[j];
        }
    }

    // The same products added in the same order as the single-channel loop, one channel per lane.
    __m128 evenSum (const float* coefficients, const float (*window)[2]) noexcept
    {
        __m128 sum = _mm_setzero_ps();
        for (int j = 0; j < HalfbandFir23::evenTaps; ++j)
            sum = _mm_add_ps (sum, _mm_mul_ps (_mm_set1_ps (coefficients[j]), loadPair (window[j])));
        return sum;
    }
#endif
} // namespace

HalfbandFir23::Pair HalfbandFir23::upsample (int channel, float x) noexcept
{
    const int p = newestFirst (history.interpolatorPosition[channel], evenTaps);
    auto* ring = history.interpolator;
    ring[p][channel] = ring[p + evenTaps][channel] = x;

    float sum = 0.0f;
    for (int j = 0; j < evenTaps; ++j)
        sum += coefficients[j] * ring[p + j][channel];
    return {2.0f * sum, 2.0f * coefficients[evenTaps] * ring[p + 5][channel]};
}

float HalfbandFir23::downsample (int channel, float a, float b) noexcept
{
    const int p = newestFirst (history.evenPosition[channel], evenTaps);
    const int q = newestFirst (history.oddPosition[channel], oddHistory);
    auto* even = history.even;
    auto* odd = history.odd;
    even[p][channel] = even[p + evenTaps][channel] = a;
    odd[q][channel] = odd[q + oddHistory][channel] = b;

    float sum = 0.0f;
    for (int j = 0; j < evenTaps; ++j)
        sum += coefficients[j] * even[p + j][channel];
    return sum + coefficients[evenTaps] * odd[q + oddHistory - 1][channel];
}

void HalfbandFir23::upsampleStereo (const float (&x)[2], Pair (&out)[2]) noexcept
{
#if defined(__SSE2__)
    __m128 y0, y1;
    upsampleStereo (loadPair (x), y0, y1);
    float first[4], second[4];
    _mm_storeu_ps (first, y0);
    _mm_storeu_ps (second, y1);
    out[0] = {first[0], second[0]};
    out[1] = {first[1], second[1]};
#else
    out[0] = upsample (0, x[0]);
    out[1] = upsample (1, x[1]);
#endif
}

void HalfbandFir23::downsampleStereo (const float (&a)[2], const float (&b)[2], float (&out)[2]) noexcept
{
#if defined(__SSE2__)
    storePair (out, downsampleStereo (loadPair (a), loadPair (b)));
#else
    out[0] = downsample (0, a[0], b[0]);
    out[1] = downsample (1, a[1], b[1]);
#endif
}

#if defined(__SSE2__)
void HalfbandFir23::upsampleStereo (__m128 x, __m128& y0, __m128& y1) noexcept
{
    alignSecondChannel (history.interpolator, history.interpolatorPosition, evenTaps);
    const int p = newestFirst (history.interpolatorPosition[0], evenTaps);
    history.interpolatorPosition[1] = p;
    auto* ring = history.interpolator;
    storePair (ring[p], x);
    storePair (ring[p + evenTaps], x);

    y0 = _mm_mul_ps (_mm_set1_ps (2.0f), evenSum (coefficients, ring + p));
    y1 = _mm_mul_ps (_mm_set1_ps (2.0f * coefficients[evenTaps]), loadPair (ring[p + 5]));
}

__m128 HalfbandFir23::downsampleStereo (__m128 a, __m128 b) noexcept
{
    alignSecondChannel (history.even, history.evenPosition, evenTaps);
    alignSecondChannel (history.odd, history.oddPosition, oddHistory);
    const int p = newestFirst (history.evenPosition[0], evenTaps);
    const int q = newestFirst (history.oddPosition[0], oddHistory);
    history.evenPosition[1] = p;
    history.oddPosition[1] = q;
    auto* even = history.even;
    auto* odd = history.odd;
    storePair (even[p], a);
    storePair (even[p + evenTaps], a);
    storePair (odd[q], b);
    storePair (odd[q + oddHistory], b);

    const __m128 centre = _mm_mul_ps (_mm_set1_ps (coefficients[evenTaps]), loadPair (odd[q + oddHistory - 1]));
    return _mm_add_ps (evenSum (coefficients, even + p), centre);
}
#endif

void butterworthLowpass (double sampleRate, double frequency, float (&b)[3], float (&a)[2]) noexcept
{
    storeDesign (designButterworth (sampleRate, frequency, false), b, a);
}

void butterworthHighpass (double sampleRate, double frequency, float (&b)[3], float (&a)[2]) noexcept
{
    storeDesign (designButterworth (sampleRate, frequency, true), b, a);
}

void FloatSection::setCoefficients (const float (&b)[3], const float (&a)[2]) noexcept
{
    b0 = b[0];
    b1 = b[1];
    b2 = b[2];
    a1 = a[0];
    a2 = a[1];
}

void FloatSection::designButterworth (double sampleRate, double frequency, bool highPass) noexcept
{
    float b[3], a[2];
    if (highPass)
        butterworthHighpass (sampleRate, frequency, b, a);
    else
        butterworthLowpass (sampleRate, frequency, b, a);
    setCoefficients (b, a);
}

void FloatSection::clear() noexcept
{
    s1[0] = s1[1] = s2[0] = s2[1] = 0.0f;
}

void RepeatedBiquad::design (double sampleRate, double frequency, bool highPass, int sectionCount) noexcept
{
    const auto d = designButterworth (sampleRate, frequency, highPass);
    b0 = d.b0;
    b1 = d.b1;
    b2 = d.b2;
    a1 = d.a1;
    a2 = d.a2;
    count = std::clamp (sectionCount, 1, maxSections);
}

void RepeatedBiquad::clear() noexcept
{
    for (auto& channel : state)
        for (auto& section : channel)
            section[0] = section[1] = 0.0;
}

float RepeatedBiquad::processSample (int channel, float x) noexcept
{
    double v = x;
    const int n = std::clamp ((int) count, 0, maxSections);
    for (int i = 0; i < n; ++i)
    {
        double* s = state[channel][i];
        const double y = b0 * v + s[0];
        s[0] = b1 * v - a1 * y + s[1];
        s[1] = b2 * v - a2 * y;
        v = y;
    }
    return (float) v;
}

} // namespace kolvaray
