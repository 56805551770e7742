/*
 * Provides the parts of the drive path: a three-branch clipper that lowers aliasing through
 * antiderivatives, a 2x half-band resampler and second-order Butterworth filters. The clipper
 * averages its curve between the previous and the present input, so samples have to arrive in time
 * order, and configure has to run before the first one. Single-channel and SSE2 calls work on the
 * same memories, rings and filter states, so a caller can change between them from one sample to
 * the next. Any change to a formula therefore has to be made in both forms, with the operations in
 * the same order.
 */
#include "DrivePrimitives.h"
#include "dsp/base/DspMath.h"
#include "dsp/base/SimdLanes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace kolvaray
{
namespace
{
    constexpr double ln2 = 0.69314718055994530942;

    // Below this spacing the difference quotient loses its digits and the curve at the midpoint is used.
    constexpr double adaaThreshold = 1e-7;

    // Keeps the divisions of the antiderivatives finite should a gain ever reach zero.
    constexpr double smallestGain = 1e-9;

    // A corner at or above Nyquist would make the section unstable (22.05 kHz hosts and the 12 kHz bank filters).
    double usableFrequency (double frequency, double sampleRate) noexcept
    {
        // At 22.05 kHz a 12 kHz corner is lowered to 10804.5 Hz.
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

    // The coefficients are divided by a0, so the filters subtract a1 and a2 times the past outputs
    // and need no further scaling. The low-pass has a gain of 1 at 0 Hz: both 2 * (1 - cw) / a0 in
    // the numerator and the denominator sum come to the same value.
    ButterworthDesign designButterworth (double sampleRate, double frequency, bool highPass) noexcept
    {
        const double fs = usableRate (sampleRate);
        const double w = 2.0 * pi * usableFrequency (frequency, fs) / fs;
        const double cw = std::cos (w);
        // This is sin(w) / (2 Q) with Q at about 0.7071, which puts the corner 3 dB down.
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

    // The design stays in double until here; a[0] and a[1] hold a1 and a2, as the leading 1 is
    // implied.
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
        // atanh is infinite at -1 and 1. This edge limits its result to about 14.2 either way.
        constexpr double edge = 1.0 - 1e-12;
        return std::clamp (v, -edge, edge);
    }
} // namespace

// Antiderivative of tanh(gain * x + bias) - tanhBias, with ln cosh(v) written as v + log1p(exp(-2
// v)) - ln 2. cosh itself would overflow for large v. As cosh is even, the absolute value is
// enough and keeps the exponent at or below zero.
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

// May be called while audio runs. The previous inputs are kept, so the next step still joins on to
// the last one, but the stored antiderivatives belong to the old curve and are marked as stale.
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

    // The biased curve reaches at most (1 - tanhB) * scale upward and (1 + tanhB) * scale
    // downward. Holding the limits to 98 % of that makes sure the curve crosses them at a finite
    // input. With b = 0, scale = 2 and a limit of 3, positiveClip is 1.96.
    positiveClip = std::min (r.positiveLimit, (1.0 - tanhB) * scale * 0.98);
    negativeClip = std::min (r.negativeLimit, scale * 0.98 * (tanhB + 1.0));
    // The inputs at which the scaled curve meets its limits, found by inverting it. In the example
    // above xPos is atanh(0.98) / k, about 2.3 / k.
    xNeg = (std::atanh (clampUnitOpen (tanhB - negativeClip / scale)) - b) / k;
    xPos = (std::atanh (clampUnitOpen (positiveClip / scale + tanhB)) - b) / k;
    // Values of the scaled antiderivative at both corners; the straight pieces of
    // hardAntiderivative start from them, so the function has no jump there.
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

// With a dead zone of 0.1 an input of 0.3 becomes 0.2, and everything from -0.1 to 0.1 becomes
// zero.
inline double AdaaClipper::shapedInput (double x) const noexcept
{
    if (deadZone > 0.0)
        return std::copysign (std::max (std::abs (x) - deadZone, 0.0), x);
    return x;
}

// Beyond a corner the clipped curve is constant, so its antiderivative is a straight line with the
// limit as slope. Between the corners it is the scaled soft term, which the caller has already
// computed.
inline double AdaaClipper::hardAntiderivative (double u, double logCosh) const noexcept
{
    if (u < xNeg)
        return fNeg - (u - xNeg) * negativeClip;
    if (u > xPos)
        return (u - xPos) * positiveClip + fPos;
    return scale * logCosh;
}

// The curves themselves, used where two inputs lie too close for a quotient. Each must remain the
// derivative of its counterpart in antiderivativeOf, or the output would jump when a step changes
// from one method to the other.
template <AdaaClipper::Branch branch> double AdaaClipper::curveOf (double x) const noexcept
{
    if constexpr (branch == Branch::main)
    {
        const double u = shapedInput (x);
        const double s = std::tanh (k * u + b) - tanhB;
        const double h = std::clamp (scale * s, -negativeClip, positiveClip);
        // m blends from the soft curve at 0 to the scaled and clamped one at 1.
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
        // Putting the shaped input into the antiderivative is valid because the curve is zero at u
        // = 0. Inside the dead zone u and the antiderivative both stand still, and outside it u
        // moves one for one with x. The fold branch relies on the same property.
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
        // Uses 1 - cos(y) = 2 sin(y / 2)^2, which keeps its digits for small y, where subtracting
        // the cosine from 1 would lose them.
        const double s = std::sin (0.5 * w * shapedInput (x));
        return 2.0 * s * s / w;
    }
    else
    {
        return logCoshTerm (x, k2, b2, tanhB2);
    }
}

// A step too small for the difference quotient uses neither antiderivative, so neither is evaluated: the one of
// the new input is left to the next step that needs it, unless the input is the previous one bit for bit and its
// value is at hand already.
void AdaaClipper::holdSmallStep (Memory& memory, int channel, double x, double previous) noexcept
{
    // An unchanged input leaves the flag alone: a stored antiderivative still belongs to it, and a
    // stale one stays marked.
    if (std::memcmp (&x, &previous, sizeof (double)) != 0)
        memory.noPrevious[channel] = 1;
    memory.previousInput[channel] = x;
}

// The quotient (F(x) - F(previous)) / dx is the mean of the curve over the segment between the two
// inputs. With both inputs above xPos, m = 1 and a limit of 0.5, the antiderivative grows by 0.5 *
// dx and the output is 0.5.
template <AdaaClipper::Branch branch> double AdaaClipper::stepOn (Memory& memory, int channel, double x) noexcept
{
    const double previous = memory.previousInput[channel];
    const double dx = x - previous;
    if (std::abs (dx) <= adaaThreshold)
    {
        holdSmallStep (memory, channel, x, previous);
        return curveOf<branch> (0.5 * (x + previous));
    }

    const double f1 = antiderivativeOf<branch> (x);
    // A stale value is worked out again with the present curve. Taking the two ends from different
    // curves would leave an offset that the division by a small dx turns into a spike.
    const double f0 =
        memory.noPrevious[channel] != 0 ? antiderivativeOf<branch> (previous) : memory.previousAntiderivative[channel];
    memory.previousInput[channel] = x;
    memory.previousAntiderivative[channel] = f1;
    memory.noPrevious[channel] = 0;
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
    // Reached only with a value outside the enum.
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

// Keeps a bypassed branch in step with its input. When the branch returns, its first difference
// spans two neighbouring samples and not the whole pause.
void AdaaClipper::storeOnly (Memory& memory, int channel, double x) noexcept
{
    memory.previousInput[channel] = x;
    memory.noPrevious[channel] = 1;
}

// Takes the inputs of the main, fold and lows branches. foldMix fades between main and fold, while
// the lows are added on top at their own level. Each call advances the channel's memories by one
// sample, so it must run once per sample.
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

// As process, but an outside signal y takes the share t of the main branch. With r = 0.4, y = 0.8,
// t = 0.5 and a foldMix of 0.25, the main part is 0.6 * 0.75 = 0.45.
float AdaaClipper::processBlend (int channel, double y, double t, double e, double q, double l) noexcept
{
    double r = 0.0;
    // From t = 1 on the clipped signal is not computed and r stays 0, so a t of 1.2 gives y a gain
    // of 1.2 and does not subtract any r.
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

#if defined(__SSE2__)
namespace
{
    inline __m128d absPair (__m128d x) noexcept
    {
        // -0.0 has just the sign bit set, so this clears the sign of both lanes.
        return _mm_andnot_pd (_mm_set1_pd (-0.0), x);
    }

    // Each mask lane must be all ones or all zeros, as the SSE2 comparisons give it.
    inline __m128d selectPair (__m128d mask, __m128d ifSet, __m128d otherwise) noexcept
    {
        return _mm_or_pd (_mm_and_pd (mask, ifSet), _mm_andnot_pd (mask, otherwise));
    }

    // logCoshTerm on two lanes; the libm calls run only for the lanes set in lanes, the others read 0 there.
    __m128d logCoshPair (__m128d x, double gain, double bias, double tanhBias, int lanes) noexcept
    {
        const __m128d v = absPair (_mm_add_pd (_mm_mul_pd (_mm_set1_pd (gain), x), _mm_set1_pd (bias)));
        alignas (16) double vs[2];
        alignas (16) double soft[2] = {};
        _mm_store_pd (vs, v);
        for (int c = 0; c < 2; ++c)
        {
            // Written as a negated comparison so that a NaN skips the exponential, as it does in
            // logCoshTerm. A lane that was not asked for still gets a number, which the caller has
            // to ignore.
            if ((lanes & (1 << c)) == 0 || !(vs[c] < 18.0))
                continue;
            const double t = std::exp (-2.0 * vs[c]);
            soft[c] = vs[c] > 8.5 ? t - t * t * (0.5 - t * (1.0 / 3.0)) : std::log1p (t);
        }
        const __m128d sum = _mm_sub_pd (_mm_add_pd (_mm_load_pd (soft), v), _mm_set1_pd (ln2));
        return _mm_sub_pd (_mm_div_pd (sum, _mm_set1_pd (gain)), _mm_mul_pd (x, _mm_set1_pd (tanhBias)));
    }
} // namespace

inline __m128d AdaaClipper::shapedPair (__m128d x) const noexcept
{
    if (!(deadZone > 0.0))
        return x;
    const __m128d sign = _mm_set1_pd (-0.0);
    // _mm_max_pd returns its second operand when either is a NaN. With the difference in second
    // place a NaN passes through, as it does in shapedInput.
    const __m128d magnitude = _mm_max_pd (_mm_setzero_pd(), _mm_sub_pd (absPair (x), _mm_set1_pd (deadZone)));
    return _mm_or_pd (_mm_andnot_pd (sign, magnitude), _mm_and_pd (sign, x));
}

// Bit 0 of lanes asks for channel 0, bit 1 for channel 1. The result is meaningful just for the
// lanes asked for.
template <AdaaClipper::Branch branch> __m128d AdaaClipper::antiderivativePair (__m128d x, int lanes) const noexcept
{
    if constexpr (branch == Branch::main)
    {
        const __m128d u = shapedPair (x);
        const __m128d logCosh = logCoshPair (u, k, b, tanhB, lanes);
        if (m == 0.0)
            return logCosh;
        const __m128d below = _mm_sub_pd (_mm_set1_pd (fNeg),
                                          _mm_mul_pd (_mm_sub_pd (u, _mm_set1_pd (xNeg)), _mm_set1_pd (negativeClip)));
        const __m128d above = _mm_add_pd (_mm_mul_pd (_mm_sub_pd (u, _mm_set1_pd (xPos)), _mm_set1_pd (positiveClip)),
                                          _mm_set1_pd (fPos));
        const __m128d inside = _mm_mul_pd (_mm_set1_pd (scale), logCosh);
        // All three pieces are computed and then picked per lane, with the lower corner tested
        // first as in hardAntiderivative.
        const __m128d hard = selectPair (_mm_cmplt_pd (u, _mm_set1_pd (xNeg)), below,
                                         selectPair (_mm_cmpgt_pd (u, _mm_set1_pd (xPos)), above, inside));
        return _mm_add_pd (_mm_mul_pd (_mm_set1_pd (1.0 - m), logCosh), _mm_mul_pd (_mm_set1_pd (m), hard));
    }
    else if constexpr (branch == Branch::fold)
    {
        if (std::abs (w) < smallestGain)
            return _mm_setzero_pd();
        alignas (16) double arguments[2];
        alignas (16) double s[2] = {};
        _mm_store_pd (arguments, _mm_mul_pd (_mm_set1_pd (0.5 * w), shapedPair (x)));
        for (int c = 0; c < 2; ++c)
            if ((lanes & (1 << c)) != 0)
                s[c] = std::sin (arguments[c]);
        const __m128d sine = _mm_load_pd (s);
        return _mm_div_pd (_mm_mul_pd (_mm_mul_pd (_mm_set1_pd (2.0), sine), sine), _mm_set1_pd (w));
    }
    else
    {
        return logCoshPair (x, k2, b2, tanhB2, lanes);
    }
}

// stepOn for two channels, which may need different methods in the same sample: one can stand
// still while the other moves.
template <AdaaClipper::Branch branch> __m128d AdaaClipper::stepPair (Memory& memory, __m128d x) noexcept
{
    const __m128d previous = _mm_loadu_pd (memory.previousInput);
    const __m128d dx = _mm_sub_pd (x, previous);
    // One bit per channel whose input hardly moved; quotient is the other bits. If just channel 0
    // stands still, small is 1 and quotient is 2.
    const int small = _mm_movemask_pd (_mm_cmple_pd (absPair (dx), _mm_set1_pd (adaaThreshold)));
    const int quotient = ~small & 3;

    // The common step: both lanes take the difference quotient from the antiderivative already at hand.
    if (small == 0 && (memory.noPrevious[0] | memory.noPrevious[1]) == 0)
    {
        const __m128d f1 = antiderivativePair<branch> (x, 3);
        const __m128d f0 = _mm_loadu_pd (memory.previousAntiderivative);
        _mm_storeu_pd (memory.previousInput, x);
        _mm_storeu_pd (memory.previousAntiderivative, f1);
        return _mm_div_pd (_mm_sub_pd (f1, f0), dx);
    }

    // The previous inputs are copied out first, because holdSmallStep overwrites them before the
    // midpoint is formed.
    alignas (16) double xs[2], previousValues[2], f0[2] = {}, f1[2] = {};
    _mm_store_pd (xs, x);
    _mm_store_pd (previousValues, previous);
    if (quotient != 0)
        _mm_store_pd (f1, antiderivativePair<branch> (x, quotient));

    alignas (16) double curveValues[2] = {};
    for (int c = 0; c < 2; ++c)
    {
        if ((small & (1 << c)) != 0)
        {
            holdSmallStep (memory, c, xs[c], previousValues[c]);
            curveValues[c] = curveOf<branch> (0.5 * (xs[c] + previousValues[c]));
            continue;
        }
        // Has to read the stored antiderivative before the lines below replace it.
        f0[c] =
            memory.noPrevious[c] != 0 ? antiderivativeOf<branch> (previousValues[c]) : memory.previousAntiderivative[c];
        memory.previousInput[c] = xs[c];
        memory.previousAntiderivative[c] = f1[c];
        memory.noPrevious[c] = 0;
    }

    // A lane with a small step may divide by zero here; its result is dropped by the selection
    // that follows.
    const __m128d slope = _mm_div_pd (_mm_sub_pd (_mm_load_pd (f1), _mm_load_pd (f0)), dx);
    return selectPair (_mm_castsi128_pd (_mm_set_epi64x ((small & 2) != 0 ? -1 : 0, (small & 1) != 0 ? -1 : 0)),
                       _mm_load_pd (curveValues), slope);
}

void AdaaClipper::storeOnlyPair (Memory& memory, __m128d x) noexcept
{
    _mm_storeu_pd (memory.previousInput, x);
    memory.noPrevious[0] = memory.noPrevious[1] = 1;
}

// The common end of both stereo calls, with the same order of additions as in process. The result
// sits in float lanes 0 and 1.
__m128 AdaaClipper::addFoldAndLowsPair (__m128d out, __m128d q, __m128d l) noexcept
{
    if (foldMix > 0.0)
        out = _mm_add_pd (out, _mm_mul_pd (stepPair<Branch::fold> (foldMemory, q), _mm_set1_pd (foldMix)));
    else
        storeOnlyPair (foldMemory, q);

    if (lowsMix > 0.0)
        out = _mm_add_pd (out, _mm_mul_pd (stepPair<Branch::lows> (lowsMemory, l), _mm_set1_pd (lowsMix)));
    else
        storeOnlyPair (lowsMemory, l);

    return _mm_cvtpd_ps (out);
}

__m128 AdaaClipper::processStereo (__m128d e, __m128d q, __m128d l) noexcept
{
    __m128d out = _mm_mul_pd (stepPair<Branch::main> (mainMemory, e), _mm_set1_pd (1.0 - foldMix));

    return addFoldAndLowsPair (out, q, l);
}

__m128 AdaaClipper::processBlendStereo (__m128d y, double t, __m128d e, __m128d q, __m128d l) noexcept
{
    __m128d r = _mm_setzero_pd();
    if (t >= 1.0)
        storeOnlyPair (mainMemory, e);
    else
        r = stepPair<Branch::main> (mainMemory, e);

    const __m128d blended = _mm_add_pd (_mm_mul_pd (_mm_set1_pd (1.0 - t), r), _mm_mul_pd (_mm_set1_pd (t), y));
    __m128d out = _mm_mul_pd (blended, _mm_set1_pd (1.0 - foldMix));

    return addFoldAndLowsPair (out, q, l);
}
#endif

// Designs a windowed sinc low-pass at a quarter of the higher rate. At odd n other than 11, v is a
// whole number and the sinc is zero, so just the even taps and the centre are kept. This is what
// lets each resampling step skip about half of the products.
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
    // Dividing by the sum gives a gain of 1 at 0 Hz.
    for (int j = 0; j < evenTaps; ++j)
        coefficients[j] = (float) (h[2 * j] / sum);
    coefficients[evenTaps] = (float) (h[11] / sum);
#if defined(__SSE2__)
    // Each coefficient is repeated across a register for the stereo sums, and the last row holds
    // the doubled centre tap for upsampling. These rows are read with aligned loads, so the array
    // has to stay on a 16-byte boundary.
    for (int j = 0; j <= evenTaps; ++j)
        std::fill (std::begin (coefficientLanes[j]), std::end (coefficientLanes[j]), coefficients[j]);
    std::fill (std::begin (coefficientLanes[evenTaps + 1]), std::end (coefficientLanes[evenTaps + 1]),
               2.0f * coefficients[evenTaps]);
#endif
    reset();
}

void HalfbandFir23::reset() noexcept
{
    history = History{};
}

namespace
{
    // Steps the write position backward, so ring[position + j] is the sample from j steps ago.
    // Callers write each sample twice, one ring length apart, so a window read from any position
    // does not wrap. With a length of 12, position 0 goes to 11 and the sample lands at 11 and 23.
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

        // A copy is needed because the old and new places overlap. It has room for evenTaps
        // samples, so no ring with a longer history may be passed in.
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
    __m128 evenSum (const float (*coefficientLanes)[4], const float (*window)[2]) noexcept
    {
        __m128 sum = _mm_setzero_ps();
        for (int j = 0; j < HalfbandFir23::evenTaps; ++j)
            sum = _mm_add_ps (sum, _mm_mul_ps (_mm_load_ps (coefficientLanes[j]), loadPair (window[j])));
        return sum;
    }
#endif
} // namespace

// Acts as if a zero followed each input sample: the first output then meets the even taps, the
// second the centre tap alone. The factor 2 makes up for the level lost to the zeros.
HalfbandFir23::Pair HalfbandFir23::upsample (int channel, float x) noexcept
{
    const int p = newestFirst (history.interpolatorPosition[channel], evenTaps);
    auto* ring = history.interpolator;
    ring[p][channel] = ring[p + evenTaps][channel] = x;

    float sum = 0.0f;
    for (int j = 0; j < evenTaps; ++j)
        sum += coefficients[j] * ring[p + j][channel];
    // The centre is tap 11, and the second output lies one fine step later, so it meets the input
    // from (11 - 1) / 2 = 5 samples ago.
    return {2.0f * sum, 2.0f * coefficients[evenTaps] * ring[p + 5][channel]};
}

// a is the earlier and b the later sample of the 2x pair. The even taps fall on the a samples and
// the centre tap on the oldest b in its ring. The filter runs once per pair, as the output between
// would be thrown away.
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
    // The registers hold one output time for both channels, while a Pair holds both times of one
    // channel.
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
// Both rings must stand at the same position before one register can cover the two channels.
// Writing the position back to channel 1 keeps them so, and the alignment then costs one
// comparison.
void HalfbandFir23::upsampleStereo (__m128 x, __m128& y0, __m128& y1) noexcept
{
    alignSecondChannel (history.interpolator, history.interpolatorPosition, evenTaps);
    const int p = newestFirst (history.interpolatorPosition[0], evenTaps);
    history.interpolatorPosition[1] = p;
    auto* ring = history.interpolator;
    storePair (ring[p], x);
    storePair (ring[p + evenTaps], x);

    y0 = _mm_mul_ps (_mm_set1_ps (2.0f), evenSum (coefficientLanes, ring + p));
    y1 = _mm_mul_ps (_mm_load_ps (coefficientLanes[evenTaps + 1]), loadPair (ring[p + 5]));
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

    const __m128 centre = _mm_mul_ps (_mm_load_ps (coefficientLanes[evenTaps]), loadPair (odd[q + oddHistory - 1]));
    // The centre product is added last, as in downsample, so that rounding comes out the same.
    return _mm_add_ps (evenSum (coefficientLanes, even + p), centre);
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

// Replaces the coefficients and leaves the state alone, so a running section can be redesigned
// without being silenced.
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

// All sections share one set of coefficients. Two of them double the slope and are about 6 dB down
// at the corner. The state is kept, which lets DominantVoice redesign a limit while it glides.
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
    // Clears the sections beyond count too, so a later design with more sections does not start
    // from old values.
    for (auto& channel : state)
        for (auto& section : channel)
            section[0] = section[1] = 0.0;
}

float RepeatedBiquad::processSample (int channel, float x) noexcept
{
    double v = x;
    // The clamp keeps the loop inside the state array; a count of 0 passes the input through.
    const int n = std::clamp ((int) count, 0, maxSections);
    for (int i = 0; i < n; ++i)
    {
        double* s = state[channel][i];
        const double y = b0 * v + s[0];
        // Takes the old s[1], so it has to run before the next line replaces it.
        s[0] = b1 * v - a1 * y + s[1];
        s[1] = b2 * v - a2 * y;
        v = y;
    }
    return (float) v;
}

#if defined(__SSE2__)
__m128 RepeatedBiquad::processPair (__m128 x) noexcept
{
    __m128d v = _mm_cvtps_pd (x);
    const int n = std::clamp ((int) count, 0, maxSections);
    for (int i = 0; i < n; ++i)
    {
        const __m128d left = _mm_loadu_pd (state[0][i]);
        const __m128d right = _mm_loadu_pd (state[1][i]);
        // The state is stored by channel, while the arithmetic needs one register per state
        // variable with a channel in each lane. The same unpacking after the step turns it back,
        // so processSample can carry on from it.
        const __m128d s0 = _mm_unpacklo_pd (left, right);
        const __m128d s1 = _mm_unpackhi_pd (left, right);
        const __m128d y = _mm_add_pd (_mm_mul_pd (_mm_set1_pd (b0), v), s0);
        const __m128d next0 =
            _mm_add_pd (_mm_sub_pd (_mm_mul_pd (_mm_set1_pd (b1), v), _mm_mul_pd (_mm_set1_pd (a1), y)), s1);
        const __m128d next1 = _mm_sub_pd (_mm_mul_pd (_mm_set1_pd (b2), v), _mm_mul_pd (_mm_set1_pd (a2), y));
        _mm_storeu_pd (state[0][i], _mm_unpacklo_pd (next0, next1));
        _mm_storeu_pd (state[1][i], _mm_unpackhi_pd (next0, next1));
        v = y;
    }
    return _mm_cvtpd_ps (v);
}
#endif

} // namespace kolvaray
