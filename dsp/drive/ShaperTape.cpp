/*
 * Models tape: it designs the equalisation and loss filters, works out their delay, wobbles a
 * delay line, integrates a hysteresis model and supplies a soft-knee curve with its
 * antiderivative. The delay functions design a temporary filter set and read its phase at 12 kHz,
 * so they leave running filters alone; the whole-sample latencies are built on these delays. The
 * hysteresis step moves the field in two halves, cuts each into sub-steps and returns the mean of
 * the two results. Its paired form does the same for two states at once, sharing the sub-steps
 * both need. Magnetisation and previous field carry over from step to step, so samples must be fed
 * in order.
 */
#include "ShaperTape.h"
#include "dsp/base/DspMath.h"
#include "dsp/base/SimdLanes.h"

#include "ShaperCurves.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kolvaray
{

namespace
{
    double safeRate (double rate) noexcept
    {
        // Zero, negative and NaN rates all fail the comparison and become 96000, so the divisions
        // by the rate below stay finite.
        return rate > 0.0 ? rate : 96000.0;
    }

    std::complex<double> unitDelay (double omega) noexcept
    {
        return std::polar (1.0, -omega);
    }
} // namespace

//==============================================================================
void FirstOrderSection::design (double zeroHz, double poleHz, double rate) noexcept
{
    // Bilinear transform with both corners prewarped. Holding them at 0.49 fs keeps the tangent's
    // argument below pi / 2, so k2 stays positive and the pole stable; poleHz must be above 0. The
    // gain at DC is 1, because b0 + b1 and 1 + a1 are both 2 / (k2 + 1).
    const double fs = safeRate (rate);
    // A zeroHz of 0 means no finite zero: k1 = 0 makes b0 equal b1, which puts the zero at Nyquist
    // and gives a plain first-order lowpass.
    const double k1 = zeroHz > 0.0 ? 1.0 / std::tan (pi * std::min (zeroHz, 0.49 * fs) / fs) : 0.0;
    const double k2 = 1.0 / std::tan (pi * std::min (poleHz, 0.49 * fs) / fs);
    b0 = (k1 + 1.0) / (k2 + 1.0);
    b1 = (1.0 - k1) / (k2 + 1.0);
    a1 = (1.0 - k2) / (k2 + 1.0);
}

std::complex<double> FirstOrderSection::response (double omega) const noexcept
{
    const auto z1 = unitDelay (omega);
    return (b0 + b1 * z1) / (1.0 + a1 * z1);
}

void TapeBiquad::designPeaking (double frequencyHz, double q, double gainDb, double rate) noexcept
{
    const double fs = safeRate (rate);
    // The divisor is 40 rather than 20 because the gain at the centre frequency is a squared:
    // alpha * a over alpha / a. For 2.4 dB, a is 1.148 and the peak 1.318.
    const double a = std::pow (10.0, gainDb / 40.0);
    const double w = twoPi * frequencyHz / fs;
    const double alpha = std::sin (w) / (2.0 * q);
    const double cw = std::cos (w);
    const double a0 = 1.0 + alpha / a;
    b0 = (1.0 + alpha * a) / a0;
    b1 = -2.0 * cw / a0;
    b2 = (1.0 - alpha * a) / a0;
    a1 = -2.0 * cw / a0;
    a2 = (1.0 - alpha / a) / a0;
}

void TapeBiquad::designHighpass (double frequencyHz, double q, double rate) noexcept
{
    const double fs = safeRate (rate);
    const double w = twoPi * frequencyHz / fs;
    const double alpha = std::sin (w) / (2.0 * q);
    const double cw = std::cos (w);
    const double a0 = 1.0 + alpha;
    // b0 + b1 + b2 is 0, so DC is blocked completely.
    b0 = (1.0 + cw) * 0.5 / a0;
    b1 = -(1.0 + cw) / a0;
    b2 = b0;
    a1 = -2.0 * cw / a0;
    a2 = (1.0 - alpha) / a0;
}

std::complex<double> TapeBiquad::response (double omega) const noexcept
{
    const auto z1 = unitDelay (omega);
    const auto z2 = z1 * z1;
    return (b0 + b1 * z1 + b2 * z2) / (1.0 + a1 * z1 + a2 * z2);
}

//==============================================================================
double TapeFilterSet::playback (double x) noexcept
{
    // The record shelf is not applied here, although response() includes it; a caller runs it
    // separately, ahead of this chain.
    double y = playbackShelf.process (x);

    for (int i = 0; i < headCount; ++i)
        y = heads[(size_t) i].process (y);

    return lowpass2.process (lowpass1.process (y));
}

void TapeFilterSet::reset() noexcept
{
    recordShelf.reset();
    playbackShelf.reset();

    // Clears heads beyond headCount too, so a later design that uses more of them does not start
    // from old state.
    for (auto& h : heads)
        h.reset();

    lowpass1.reset();
    lowpass2.reset();
}

std::complex<double> TapeFilterSet::response (double omega) const noexcept
{
    // Product of the linear stages, record shelf included. Both tape designs give the two shelves
    // swapped corners, so these cancel and the heads and lowpasses alone shape the result.
    auto h = recordShelf.response (omega) * playbackShelf.response (omega);

    for (int i = 0; i < headCount; ++i)
        h *= heads[(size_t) i].response (omega);

    return h * lowpass1.response (omega) * lowpass2.response (omega);
}

void designTapeFilters (TapeFilterSet& set, double ips, double wear, double rate) noexcept
{
    const double fs = safeRate (rate);
    const double speed = ips / 15.0;
    // At 15 ips the shelves sit at 2500 and 15000 Hz. They move with the square root of the speed,
    // while the head bumps and the loss corner move in proportion to it.
    const double f0 = 2500.0 * std::sqrt (speed);
    set.recordShelf.design (f0, 6.0 * f0, fs);
    set.playbackShelf.design (6.0 * f0, f0, fs);
    set.headCount = 2;
    set.heads[0].designPeaking (68.0 * speed, 1.6, 2.4, fs);
    set.heads[1].designPeaking (150.0 * speed, 1.4, -1.2, fs);
    // Wear lowers the loss corner: at 15 ips it falls from 24000 Hz at wear 0 to 9600 Hz at wear
    // 1. The 0.45 fs limit below keeps it under Nyquist at fast speeds or low rates.
    const double corner = (1.0 - 0.6 * wear) * 24000.0 * speed;
    set.lowpass1.design (0.0, std::min (0.45 * fs, corner), fs);
    set.lowpass2.design (0.0, std::min (0.45 * fs, 1.6 * corner), fs);
}

void designSoftKneeTapeFilters (TapeFilterSet& set, double ips, double wear, double rate, bool bassOption) noexcept
{
    const double fs = safeRate (rate);
    const double speed = ips / 15.0;
    // Both options share the upper corner of 15000 Hz at 15 ips (2500 * 6 or 5000 * 3); the bass
    // option only raises the lower one.
    const double f0 = std::sqrt (speed) * (bassOption ? 5000.0 : 2500.0);
    const double ratio = bassOption ? 3.0 : 6.0;
    set.recordShelf.design (f0, ratio * f0, fs);
    set.playbackShelf.design (ratio * f0, f0, fs);
    set.headCount = 3;
    // Unlike the other design, these head frequencies do not follow the tape speed.
    set.heads[0].designHighpass (29.8, 0.89, fs);
    set.heads[1].designPeaking (23.4, 1.72, 4.65, fs);
    set.heads[2].designPeaking (74.3, 0.31, -1.32, fs);
    // The corner rises faster than the speed: at wear 0 it is 40000 Hz at 15 ips and about 121000
    // Hz at 30 ips, where the 0.45 fs limit takes over at common rates.
    const double corner = std::pow (speed, 1.6) * 40000.0 * (1.0 - 0.7 * wear);
    set.lowpass1.design (0.0, std::min (0.45 * fs, corner), fs);
    set.lowpass2.design (0.0, std::min (0.45 * fs, 1.6 * corner), fs);
}

double omegaAt12k (double rate) noexcept
{
    return twoPi * 12000.0 / safeRate (rate);
}

double delayAt12k (std::complex<double> response, double rate) noexcept
{
    // Phase delay in samples at 12 kHz. std::arg wraps at pi, so the answer lies within half a
    // period, which is 4 samples at 96 kHz; a chain that lags more would be reported wrapped.
    return -std::arg (response) / omegaAt12k (rate);
}

double tapeGroupDelay (double ips, double wear, double rate) noexcept
{
    TapeFilterSet set;
    designTapeFilters (set, ips, wear, rate);
    return delayAt12k (set.response (omegaAt12k (rate)), rate);
}

double softKneeTapeGroupDelay (double ips, double wear, double rate) noexcept
{
    TapeFilterSet set;
    // The bass option has no bearing on the delay, because the record and playback shelves cancel
    // in the response either way.
    designSoftKneeTapeFilters (set, ips, wear, rate, true);
    return delayAt12k (set.response (omegaAt12k (rate)), rate);
}

double inputLowpassDelay (double rate) noexcept
{
    const double fs = safeRate (rate);
    FirstOrderSection lowpass;

    if (fs < 150000.0)
    {
        // Here the lowpass is designed for twice the rate, so its delay comes out in half-length
        // samples; the factor 0.5 turns it back into samples at fs.
        lowpass.design (0.0, 32000.0, 2.0 * fs);
        return 0.5 * delayAt12k (lowpass.response (omegaAt12k (2.0 * fs)), 2.0 * fs);
    }

    lowpass.design (0.0, 32000.0, fs);
    return delayAt12k (lowpass.response (omegaAt12k (fs)), fs) + 0.5;
}

double crushLowpassDelay (double rate) noexcept
{
    const double fs = safeRate (rate);
    const double w = twoPi * 16000.0 / fs;
    // Coefficient of the one-pole y += k (x - y), whose response h is evaluated below. It lies
    // between 0 and 1 at any positive rate; at 96 kHz w is 1.047 and k is 0.51.
    const double k = w / (w + 1.0);
    const std::complex<double> h = k / (1.0 - (1.0 - k) * unitDelay (omegaAt12k (fs)));
    return delayAt12k (h, fs);
}

double circuitFilterDelay (int algorithm, double character, double wear, double rate) noexcept
{
    switch (algorithm)
    {
        case DistAlgorithm::tape15Ips:
            return tapeGroupDelay (15.0, wear, rate);
        case DistAlgorithm::tapeCrush:
            return tapeGroupDelay (7.5, 0.2, rate) + crushLowpassDelay (rate);
        case DistAlgorithm::tapeHysteresis:
            // Character sets the speed on an exponential scale: 0 gives 7.5 ips, 0.5 gives 15 and
            // 1 gives 30. Wear is clamped and then limited to 0.8.
            return tapeGroupDelay (7.5 * std::pow (4.0, character), 0.8 * std::clamp (wear, 0.0, 1.0), rate) +
                   inputLowpassDelay (rate);
        default:
            return 0.0;
    }
}

int circuitLatency (int algorithm, double rate) noexcept
{
    // The latency depends on algorithm and rate alone, so it stays put while character and wear
    // move. The arguments used are therefore fixed ones, with full wear for the tape cases that
    // have a wear control. Rounding up gives whole samples.
    const double fs = safeRate (rate);

    switch (algorithm)
    {
        case DistAlgorithm::tape15Ips:
            // At 96 kHz the three added terms are 1.02, 1 and 2.43 samples, about 4.44 on top of
            // the filter delay.
            return (int) std::ceil (tapeGroupDelay (15.0, 1.0, fs) + fs * 6e-5 / (twoPi * 0.9) + 1.0 +
                                    fs * 0.001 / (twoPi * 6.3));
        case DistAlgorithm::tapeCrush:
            return (int) std::ceil (circuitFilterDelay (DistAlgorithm::tapeCrush, 0.0, 0.2, fs) + 1.25);
        case DistAlgorithm::tapeHysteresis:
            return (int) std::ceil (tapeGroupDelay (7.5, 0.8, fs) + inputLowpassDelay (fs) + 1.0);
        default:
            return 0;
    }
}

//==============================================================================
void WowFlutterLine::setRates (double wowHz, double flutterHz, double rate) noexcept
{
    const double fs = safeRate (rate);
    // Phase steps in radians per sample. The running phases are left alone, so a change of rate
    // does not make the delay jump.
    increment1 = twoPi * wowHz / fs;
    increment2 = twoPi * flutterHz / fs;
}

void WowFlutterLine::reset() noexcept
{
    buffer.fill (0.0);
    writeIndex = 0;
    phase1 = 0.0;
    // The second oscillator starts at 1.3 radians so that the two do not set off in step. Depths
    // and base delay are settings and survive a reset.
    phase2 = 1.3;
}

double WowFlutterLine::process (double x) noexcept
{
    constexpr int mask = 127;
    // The input is stored before reading because a delay of 1 uses it as the newest of the four
    // interpolation points.
    buffer[(size_t) writeIndex] = x;

    // The phases advance even when both depths are 0, so wobble that is turned on later picks up
    // from a running phase. One subtraction is enough to wrap as long as an increment stays below
    // a full turn.
    phase1 += increment1;
    phase2 += increment2;

    if (phase1 >= twoPi)
        phase1 -= twoPi;

    if (phase2 >= twoPi)
        phase2 -= twoPi;

    // As a plain pad (both depths 0) the sines add nothing, so they are not evaluated.
    const double swing = depth1 == 0.0 && depth2 == 0.0 ? 0.0 : depth1 * std::sin (phase1) + depth2 * std::sin (phase2);
    // The limits keep the four points inside the 128-sample history: at 1 the newest is the sample
    // just written, at 124 the oldest is 126 samples back.
    const double delay = std::clamp (baseDelay + swing, 1.0, 124.0);
    const int whole = (int) delay;
    const double f = delay - whole;
    // Masking also wraps negative indices, for example -1 to 127, which works only while the
    // length is a power of two.
    const double y0 = buffer[(size_t) ((writeIndex - whole + 1) & mask)];
    const double y1 = buffer[(size_t) ((writeIndex - whole) & mask)];
    const double y2 = buffer[(size_t) ((writeIndex - whole - 1) & mask)];
    const double y3 = buffer[(size_t) ((writeIndex - whole - 2) & mask)];
    writeIndex = (writeIndex + 1) & mask;

    // Catmull-Rom cubic from y1 at f = 0 to y2 at f = 1. A delay of 10.25 reads a quarter of the
    // way from the sample 10 back to the one 11 back.
    return y1 + 0.5 * f * (y2 - y0 + f * (2.0 * y0 - 5.0 * y1 + 4.0 * y2 - y3 + f * (3.0 * (y1 - y2) + y3 - y0)));
}

double wowFlutterRead (WowFlutterLine& line, double x) noexcept
{
    return line.process (x);
}

//==============================================================================
void TapeMagnetisation::configure (double b, double rate, bool oversampled) noexcept
{
    // For b from 0 to 1 the coercivity falls from 0.3 to 0.18 and the reversible share rises from
    // 0.8 to 0.95.
    coercivity = 0.3 - 0.12 * b;
    reversibility = std::clamp (0.8 + 0.15 * b, 0.05, 0.95);
    // Despite the name this is a slope: dM/dH of the reversible part at zero field, about 0.89 for
    // b = 0. The 0.0016 and the 0.9, which is 3 * 0.3, must match alpha and inverseA in
    // MagnetisationPart.
    saturation = (reversibility / 0.9) / (1.0 - 0.0016 * reversibility / 0.9);
    // The pull is applied once per half step, hence two per sample, or four when oversampled, with
    // rate being the rate before oversampling. The time constant is 1.5 ms; at 96 kHz without
    // oversampling the pull is about 0.0035.
    pull = 1.0 - std::exp (-1.0 / (safeRate (rate) * (oversampled ? 4.0 : 2.0) * 0.0015));
}

void TapeMagnetisation::reset() noexcept
{
    magnetisation = 0.0;
    previousField = 0.0;
}

namespace
{
    // Inlined into the magnetisation's inner loop, which evaluates it four times a step.
    inline LangevinPoint langevinAt (double q) noexcept
    {
        // Close to 0 the closed form subtracts two values near 1 / |q| and loses its digits, and
        // at 0 itself it would divide by zero.
        if (std::abs (q) < 0.001)
            return {q / 3.0 - q * q * q / 45.0, 1.0 / 3.0 - q * q / 15.0};

        // One exponential gives both: with e = exp(-2|q|) - 1, coth|q| = -(2 + e) / e and 1 / sinh^2 q =
        // 4 (1 + e) / e^2. The negative argument cannot overflow; far out e is -1 and the slope is 1 / q^2.
        // Near 0 e needs expm1; from 0.25 up the plain exponential is as good to 1e-13 and costs half.
        const double x = std::abs (q);
        const double e = x < 0.25 ? std::expm1 (-2.0 * x) : std::exp (-2.0 * x) - 1.0;
        const double r = 1.0 / e;
        const double inverse = 1.0 / x;
        const double value = -(2.0 + e) * r - inverse;
        return {q < 0.0 ? -value : value, inverse * inverse - 4.0 * (1.0 + e) * r * r};
    }
} // namespace

LangevinPoint langevinClosedForm (double q) noexcept
{
    return langevinAt (q);
}

namespace
{
    // One half step of one model: its constants, where it starts and how it is cut into sub-steps.
    struct MagnetisationPart
    {
        static constexpr double alpha = 0.0016;
        static constexpr double inverseA = 1.0 / 0.3;

        double irreversibleGain;
        double reversibleGain;
        // Carries the sign of the field's direction, so slope() needs no separate direction
        // factor.
        double pinning;
        double start;
        double h;
        int n;
        bool rising;

        MagnetisationPart (const TapeMagnetisation& st, double half, int part) noexcept
        {
            const double cr = st.reversibility;
            const double k = st.coercivity;
            irreversibleGain = 1.0 - cr;
            reversibleGain = cr * inverseA;
            // Both halves measure from the stored previous field, which must therefore stay
            // unchanged until the two are done.
            start = st.previousField + part * half;
            // Sub-steps are at most 0.25 of field wide until the cap of 8 is reached. A half of
            // 0.6 gives ceil (2.4) = 3 sub-steps of 0.2, while a half of 3 gives 8 of 0.375.
            n = std::abs (half) <= 0.25 ? 1 : std::min ((int) std::ceil (4.0 * std::abs (half)), 8);
            h = half / n;
            rising = h >= 0.0;
            pinning = irreversibleGain * (rising ? k : -k);
        }

        // dM/dH of the model; the reversible share's slope term appears again in the denominator.
        double slope (double mag, double fieldValue) const noexcept
        {
            const auto l = langevinAt ((mag * alpha + fieldValue) * inverseA);
            const double d = l.value - mag;
            const double reversible = reversibleGain * l.slope;
            const double denominator = 1.0 - alpha * reversible;
            // The irreversible share counts only while the gap d to the anhysteretic curve points
            // the way the field moves. Otherwise it would drive the magnetisation against the
            // field, so the reversible slope is used alone.
            const bool alongStep = rising ? d > 0.0 : d <= 0.0;

            if (!alongStep)
                return reversible / denominator;

            // pinned keeps the sign of pinning: at b = 1 pinning is 0.05 * 0.18 = 0.009 in size,
            // while even d = 2 shifts it by just 0.0032.
            const double pinned = pinning - alpha * d;
            return (reversible * pinned + irreversibleGain * d) / (pinned * denominator);
        }

        double subStep (double m, int i) const noexcept
        {
            // Midpoint rule: the slope at the start carries m half way, and the slope found there
            // carries it over the whole sub-step.
            const double hi = start + i * h;
            const double mid = m + 0.5 * slope (m, hi) * h;
            return m + slope (mid, hi + 0.5 * h) * h;
        }

        // The clamp and the pull toward the anhysteretic line that close the half step.
        double finish (const TapeMagnetisation& st, double m, double half) const noexcept
        {
            const double end = start + half;
            m = std::clamp (m, -1.0, 1.0);
            // The pull fades as the field grows: it is full at zero field, half at 0.02 and about
            // a hundredth at 0.2. It thus draws weak signals to the line and leaves strong ones to
            // the hysteresis.
            return m + (st.saturation * end - m) * st.pull / (1.0 + (50.0 * end) * (50.0 * end));
        }
    };

    double finishStep (TapeMagnetisation& st, double field, double m, double sum) noexcept
    {
        st.previousField = field;

        // std::clamp lets NaN through, so it is caught here: the output is 0 and the stored
        // magnetisation stays finite.
        if (!std::isfinite (m) || !std::isfinite (sum))
        {
            st.magnetisation = 0.0;
            return 0.0;
        }

        st.magnetisation = m;
        // Mean of the magnetisation after the two half steps.
        return sum * 0.5;
    }
} // namespace

#if defined(__SSE2__)
namespace
{
    // The shared sub-steps of two models in one register per quantity: + - * / and the comparisons are per
    // lane IEEE, the exponentials are called once per lane, and where the scalar form branches both sides are
    // formed and each lane keeps its own, so every lane is the scalar result bit for bit.
    struct MagnetisationLanes
    {
        __m128d irreversibleGain;
        __m128d reversibleGain;
        __m128d pinning;
        __m128d rising;
        __m128d start;
        __m128d h;

        MagnetisationLanes (const MagnetisationPart& a, const MagnetisationPart& b) noexcept
            : irreversibleGain (pairOf (a.irreversibleGain, b.irreversibleGain)),
              reversibleGain (pairOf (a.reversibleGain, b.reversibleGain)), pinning (pairOf (a.pinning, b.pinning)),
              rising (_mm_castsi128_pd (_mm_set_epi64x (b.rising ? -1 : 0, a.rising ? -1 : 0))),
              start (pairOf (a.start, b.start)), h (pairOf (a.h, b.h))
        {
        }

        static __m128d select (__m128d mask, __m128d ifTrue, __m128d ifFalse) noexcept
        {
            return _mm_or_pd (_mm_and_pd (mask, ifTrue), _mm_andnot_pd (mask, ifFalse));
        }

        static double exponentialPart (double x) noexcept
        {
            // Same threshold and formulas as langevinAt; a change to one must be made in the
            // other, or the lanes stop matching the scalar path.
            return x < 0.25 ? std::expm1 (-2.0 * x) : std::exp (-2.0 * x) - 1.0;
        }

        __m128d slope (__m128d mag, __m128d fieldValue) const noexcept
        {
            const __m128d alpha = _mm_set1_pd (MagnetisationPart::alpha);
            const __m128d one = _mm_set1_pd (1.0);
            const __m128d zero = _mm_setzero_pd();
            const __m128d signBit = _mm_set1_pd (-0.0);

            const __m128d q = _mm_mul_pd (_mm_add_pd (_mm_mul_pd (mag, alpha), fieldValue),
                                          _mm_set1_pd (MagnetisationPart::inverseA));
            const __m128d x = _mm_andnot_pd (signBit, q);

            const __m128d e = pairOf (exponentialPart (firstOf (x)), exponentialPart (secondOf (x)));
            const __m128d r = _mm_div_pd (one, e);
            const __m128d inverse = _mm_div_pd (one, x);
            // A lane with q = 0 divides by zero here and yields NaN. That is harmless because the
            // series replaces that lane further down.
            const __m128d closedValue =
                _mm_sub_pd (_mm_mul_pd (_mm_xor_pd (signBit, _mm_add_pd (_mm_set1_pd (2.0), e)), r), inverse);
            const __m128d closedSlope =
                _mm_sub_pd (_mm_mul_pd (inverse, inverse),
                            _mm_mul_pd (_mm_mul_pd (_mm_mul_pd (_mm_set1_pd (4.0), _mm_add_pd (one, e)), r), r));
            const __m128d signedValue = select (_mm_cmplt_pd (q, zero), _mm_xor_pd (signBit, closedValue), closedValue);

            const __m128d qq = _mm_mul_pd (q, q);
            const __m128d seriesValue =
                _mm_sub_pd (_mm_div_pd (q, _mm_set1_pd (3.0)), _mm_div_pd (_mm_mul_pd (qq, q), _mm_set1_pd (45.0)));
            const __m128d seriesSlope = _mm_sub_pd (_mm_set1_pd (1.0 / 3.0), _mm_div_pd (qq, _mm_set1_pd (15.0)));
            const __m128d series = _mm_cmplt_pd (x, _mm_set1_pd (0.001));
            const __m128d value = select (series, seriesValue, signedValue);
            const __m128d langevinSlope = select (series, seriesSlope, closedSlope);

            const __m128d d = _mm_sub_pd (value, mag);
            const __m128d reversible = _mm_mul_pd (reversibleGain, langevinSlope);
            const __m128d denominator = _mm_sub_pd (one, _mm_mul_pd (alpha, reversible));
            const __m128d alongStep = select (rising, _mm_cmpgt_pd (d, zero), _mm_cmple_pd (d, zero));
            const __m128d pinned = _mm_sub_pd (pinning, _mm_mul_pd (alpha, d));
            const __m128d numerator = _mm_add_pd (_mm_mul_pd (reversible, pinned), _mm_mul_pd (irreversibleGain, d));
            // Numerator and denominator are selected before dividing, so one division serves both
            // cases.
            return _mm_div_pd (select (alongStep, numerator, reversible),
                               select (alongStep, _mm_mul_pd (pinned, denominator), denominator));
        }

        __m128d subStep (__m128d m, int i) const noexcept
        {
            const __m128d halfH = _mm_mul_pd (_mm_set1_pd (0.5), h);
            const __m128d hi = _mm_add_pd (start, _mm_mul_pd (_mm_set1_pd ((double) i), h));
            const __m128d mid = _mm_add_pd (m, _mm_mul_pd (_mm_mul_pd (_mm_set1_pd (0.5), slope (m, hi)), h));
            return _mm_add_pd (m, _mm_mul_pd (slope (mid, _mm_add_pd (hi, halfH)), h));
        }
    };
} // namespace
#endif

double tapeMagnetisationStep (TapeMagnetisation& st, double field) noexcept
{
    // A move from 0 to 0.8 gives half = 0.4: the first part covers 0 to 0.4 and the second 0.4 to
    // 0.8, each in two sub-steps of 0.2.
    const double half = (field - st.previousField) * 0.5;
    double m = st.magnetisation;
    double sum = 0.0;

    for (int part = 0; part < 2; ++part)
    {
        const MagnetisationPart p (st, half, part);

        for (int i = 0; i < p.n; ++i)
            m = p.subStep (m, i);

        m = p.finish (st, m, half);
        sum += m;
    }

    return finishStep (st, field, m, sum);
}

// Gives the results of two tapeMagnetisationStep calls. The states must be distinct objects, since
// both are read before either is written back.
void tapeMagnetisationStepPair (TapeMagnetisation& a, TapeMagnetisation& b, double fieldA, double fieldB, double& outA,
                                double& outB) noexcept
{
    const double halfA = (fieldA - a.previousField) * 0.5;
    const double halfB = (fieldB - b.previousField) * 0.5;
    double mA = a.magnetisation;
    double mB = b.magnetisation;
    double sumA = 0.0;
    double sumB = 0.0;

    for (int part = 0; part < 2; ++part)
    {
        const MagnetisationPart pA (a, halfA, part);
        const MagnetisationPart pB (b, halfB, part);
        // Sub-steps that both models need run together, and the longer one finishes alone. With 3
        // and 1, one is shared and the first model then does its steps 1 and 2.
        const int shared = std::min (pA.n, pB.n);
        int i = 0;

#if defined(__SSE2__)
        if (shared > 0)
        {
            // Rebuilt for each half, because the starting fields differ.
            const MagnetisationLanes lanes (pA, pB);
            __m128d m = pairOf (mA, mB);

            for (; i < shared; ++i)
                m = lanes.subStep (m, i);

            mA = firstOf (m);
            mB = secondOf (m);
        }
#else
        // Written side by side, the two chains of divisions and exponentials overlap in the processor.
        for (; i < shared; ++i)
        {
            const double hiA = pA.start + i * pA.h;
            const double hiB = pB.start + i * pB.h;
            const double midA = mA + 0.5 * pA.slope (mA, hiA) * pA.h;
            const double midB = mB + 0.5 * pB.slope (mB, hiB) * pB.h;
            mA += pA.slope (midA, hiA + 0.5 * pA.h) * pA.h;
            mB += pB.slope (midB, hiB + 0.5 * pB.h) * pB.h;
        }
#endif

        for (int j = i; j < pA.n; ++j)
            mA = pA.subStep (mA, j);

        for (int j = i; j < pB.n; ++j)
            mB = pB.subStep (mB, j);

        mA = pA.finish (a, mA, halfA);
        mB = pB.finish (b, mB, halfB);
        sumA += mA;
        sumB += mB;
    }

    outA = finishStep (a, fieldA, mA, sumA);
    outB = finishStep (b, fieldB, mB, sumB);
}

//==============================================================================
namespace
{
    constexpr double kneePoint = 0.5592;
    constexpr double kneeQuartic = 0.398125;
    constexpr double kneeLimit = 0.9287;

    // Value and slope of the quartic section where it ends, about 0.520 and 0.722. The tanh
    // section starts from both, so the curve has no corner there.
    constexpr double kneeValue = kneePoint - kneeQuartic * kneePoint * kneePoint * kneePoint * kneePoint;
    constexpr double kneeSlope = 1.0 - 4.0 * kneeQuartic * kneePoint * kneePoint * kneePoint;
    // Chosen so that kneeSlope * kneeWidth is kneeLimit - kneeValue, which makes the curve level
    // off at 0.9287.
    constexpr double kneeWidth = (kneeLimit - kneeValue) / kneeSlope;
    constexpr double kneeIntegral =
        kneePoint * kneePoint * 0.5 - kneeQuartic * kneePoint * kneePoint * kneePoint * kneePoint * kneePoint / 5.0;
} // namespace

double tapeSoftKnee (double v) noexcept
{
    const double a = std::abs (v);
    const double s = v < 0.0 ? -1.0 : 1.0;

    // Working on the magnitude and restoring the sign keeps the curve odd, which the even power
    // a^4 would not do by itself.
    if (a <= kneePoint)
        return s * (a - kneeQuartic * a * a * a * a);

    return s * (kneeValue + kneeSlope * kneeWidth * std::tanh ((a - kneePoint) / kneeWidth));
}

double tapeSoftKneeIntegral (double v) noexcept
{
    const double a = std::abs (v);

    if (a <= kneePoint)
        return a * a * 0.5 - kneeQuartic * a * a * a * a * a / 5.0;

    // kneeIntegral is the lower section's area up to the knee, and logcosh (0) is 0, so the two
    // sections meet there. A gap would show up as a spike in a difference quotient taken across
    // the knee.
    return kneeIntegral + kneeValue * (a - kneePoint) +
           kneeSlope * kneeWidth * kneeWidth * ShaperCurves::logcosh ((a - kneePoint) / kneeWidth);
}

} // namespace kolvaray
