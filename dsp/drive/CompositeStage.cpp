/*
 * Shapes audio through drive curves built from weighted basic shapes, using their antiderivatives
 * to reduce aliasing. The caller sets the drive and calls update before a block; update turns
 * algorithm, character and drive into terms for a positive and a negative half. For each sample,
 * process filters the input where the algorithm asks for it, takes divided differences of the
 * curve's second antiderivative over the last three inputs, corrects the result with a two-pole
 * filter and applies a per-algorithm finish. Two algorithms rebuild their terms inside process
 * because their curves follow an envelope. processPairs does the same work for two stages at once
 * and must stay in step with process.
 */
#include "CompositeStage.h"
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
    // Wraps u into -1 up to 3, one period of the triangle. For u = 3.5 the floor is 1 and the
    // result -0.5; for u = 2.5 it is 2.5, which shapeValue then folds to -0.5.
    double triangleFold (double u) noexcept
    {
        return u - 4.0 * std::floor ((u + 1.0) / 4.0);
    }

    // The distance below which two inputs count as equal. It grows with their size and never falls
    // under 1e-4: two inputs near 1 give about 3e-4. Smaller steps would divide rounding error by
    // almost nothing.
    double tolerance (double p, double q) noexcept
    {
        return (std::abs (p) + 1.0 + std::abs (q)) * 1e-4;
    }
} // namespace

//==============================================================================
double CompositeStage::shapeValue (int shape, double u, double k) noexcept
{
    switch (shape)
    {
        case 1:
            return u / std::sqrt (1.0 + u * u);
        case 2:
            return ShaperCurves::kneeClip (u, k);
        case 3:
            return ShaperCurves::clip3 (u);
        case 4:
            return std::sin (u);
        case 5:
        {
            const double v = triangleFold (u);
            return v <= 1.0 ? v : 2.0 - v;
        }
        case 6:
            return u / (std::abs (u) + 1.0);
        case 7:
            return u / (u * u + 1.0);
        default:
            return u;
    }
}

double CompositeStage::shapeIntegral (int shape, double u, double k) noexcept
{
    switch (shape)
    {
        case 1:
            // Equals sqrt(1 + u * u) - 1, written without the subtraction, which would lose its
            // digits near u = 0. The sine case uses 2 * sin(u / 2) squared for 1 - cos(u) for the
            // same reason.
            return u * u / (std::sqrt (1.0 + u * u) + 1.0);
        case 2:
            return ShaperCurves::kneeClipIntegral (u, k);
        case 3:
            return ShaperCurves::clip3Integral (u);
        case 4:
        {
            const double s = std::sin (0.5 * u);
            return 2.0 * s * s;
        }
        case 5:
        {
            const double v = triangleFold (u);
            // The triangle averages zero over a period, so its integral is periodic too and needs
            // just v. Both branches give 0.5 at v = 1, and v = 3 gives 0.5 again, matching v = -1
            // where the next period starts.
            return v <= 1.0 ? v * v * 0.5 : 2.0 * v - v * v * 0.5 - 1.0;
        }
        case 6:
        {
            const double a = std::abs (u);
            // Below 0.01 the first three series terms replace a - log1p(a), whose two parts nearly
            // cancel.
            return a < 0.01 ? (0.5 - a / 3.0 + u * u / 4.0) * u * u : a - std::log1p (a);
        }
        case 7:
            return 0.5 * std::log1p (u * u);
        default:
            return u * u * 0.5;
    }
}

// The results are about u cubed over 6 near zero, while the closed forms subtract far larger,
// almost equal numbers. Each shape written out here with such a cancellation therefore has a short
// series below 0.01. The callers divide differences of these values by small steps twice, so lost
// digits would be heard as noise.
double CompositeStage::shapeSecondIntegral (int shape, double u, double k) noexcept
{
    const double a = std::abs (u);
    const double sign = u < 0.0 ? -1.0 : 1.0;

    switch (shape)
    {
        case 1:
        {
            if (a < 0.01)
                return (1.0 / 6.0 - u * u / 40.0) * u * u * u;

            const double r = std::sqrt (u * u + 1.0);
            // Works on the magnitude and restores the sign, since log(r + u) would cancel for a
            // large negative u.
            return sign * ((std::log (r + a) + a * r) * 0.5 - a);
        }
        case 2:
            return ShaperCurves::kneeClipSecondIntegral (u, k);
        case 3:
            return ShaperCurves::clip3SecondIntegral (u);
        case 4:
            if (a < 0.01)
                return (1.0 / 6.0 - u * u / 120.0) * u * u * u;
            return u - std::sin (u);
        case 5:
        {
            const double v = triangleFold (u);

            if (v <= 1.0)
                return v * v * v / 6.0 - v * 0.5 + u * 0.5;

            // The first integral averages 0.5 over a period, hence the u * 0.5 that grows while
            // the rest repeats. The branches join: at u = 3 this form with v = 3 and the one above
            // with v = -1 both give 11/6.
            return v * v - v * v * v / 6.0 - 1.5 * v + 1.0 / 3.0 + u * 0.5;
        }
        case 6:
            if (a < 0.01)
                return (a * a / 20.0 + 1.0 / 6.0 - a / 12.0) * sign * a * a * a;
            return sign * (a * a * 0.5 - (a + 1.0) * std::log1p (a) + a);
        case 7:
            if (a < 0.01)
                return (1.0 / 6.0 - u * u / 20.0) * u * u * u;
            return (std::log1p (u * u) * u - 2.0 * u + 2.0 * std::atan (u)) * 0.5;
        default:
            return u * u * u / 6.0;
    }
}

bool CompositeStage::handles (int a) noexcept
{
    // The range tests depend on the order of the DistAlgorithm enumerators, so inserting or moving
    // one changes what is accepted here.
    return (a >= DistAlgorithm::midScreamer && a <= DistAlgorithm::westCoast) || a == DistAlgorithm::fullWave ||
           (a >= DistAlgorithm::dacMelt && a <= DistAlgorithm::destructor) || a == DistAlgorithm::softClip ||
           a == DistAlgorithm::hardClip;
}

//==============================================================================
void CompositeStage::prepare (double sampleRate)
{
    rate = sampleRate > 0.0 ? sampleRate : 96000.0;
    // One-pole coefficients: a 12 Hz follower for the octave envelope, an 80 ms release for the
    // gap, and 3 ms attack with 80 ms release for the sputter. At 96 kHz, 80 ms is 7680 samples to
    // fall to 1/e.
    octaveStep = 1.0 - std::exp (-twoPi * 12.0 / rate);
    gapReleasePole = std::exp (-1.0 / (0.08 * rate));
    sputterAttackPole = std::exp (-1.0 / (0.003 * rate));
    sputterReleasePole = std::exp (-1.0 / (0.08 * rate));
    reset();
}

void CompositeStage::clearMemories() noexcept
{
    x1 = x2 = f2x1 = divided = 0.0;
    valid = 0;
    y1 = y2 = 0.0;
    preFilterState = 0.0;
}

void CompositeStage::reset() noexcept
{
    clearMemories();
    octaveEnvelope = 0.0;
    gapEnvelope = 0.0;
    sputterEnvelope = 0.0;
    seed = 0x2545F491u;
    algorithm = -1;
}

void CompositeStage::clearHalves() noexcept
{
    // The old terms stay in the array; count decides which ones are read.
    for (auto& h : halves)
    {
        h.count = 0;
        h.deadZone = 0.0;
    }
}

void CompositeStage::addTerm (Half& half, int shape, double a, double s, double b, double k) noexcept
{
    if (half.count >= (int) half.terms.size())
        return;

    auto& t = half.terms[(size_t) half.count++];
    t.shape = (uint8_t) shape;
    t.a = a;
    t.s = s;
    t.b = b;
    t.k = k;
    // The values at b are subtracted later so that the term's integrals start at 0. With b = 0
    // they are 0 already and need no evaluation.
    t.f1b = b != 0.0 ? shapeIntegral (shape, b, k) : 0.0;
    t.f2b = b != 0.0 ? shapeSecondIntegral (shape, b, k) : 0.0;
}

void CompositeStage::addSoftSaturation (Half& half, double a, double s, double b) noexcept
{
    addTerm (half, 1, 0.6 * a, 0.95 * s, 0.95 * b, 0.0);
    // The weight carries 1.5 / 0.95 and the input scale its inverse, so together they contribute
    // 0.4 * a * s to the slope, while the 1.5 sets the level at which this part clips.
    addTerm (half, 3, 0.4 * a * 1.5 / 0.95, 0.95 * s / 1.5, 0.95 * b / 1.5, 0.0);
}

void CompositeStage::configure (int a, double c, double linearDrive) noexcept
{
    clearHalves();
    symmetric = 1;
    const double d = std::max (linearDrive, 1.0);
    // Below c = 0.5 this takes back part of the drive: with a drive of 16, c = 0 gives 0.25, c =
    // 0.25 gives 0.5, and from 0.5 up it is 1. Holding d at 1 or more keeps p from exceeding 1.
    const double p = c < 0.5 ? std::pow (d, c - 0.5) : 1.0;
    auto& pos = halves[0];
    auto& neg = halves[1];

    switch (a)
    {
        case DistAlgorithm::midScreamer:
            addSoftSaturation (pos, 0.8, 3.0, 0.0);
            break;
        case DistAlgorithm::bluesBreak:
            symmetric = 0;
            addSoftSaturation (pos, 1.0, 1.0, 0.0);
            // The negative half fades from a sigmoid to a bump that falls back towards zero for
            // large input. At c = 0.5 the weights are 0.25 and 1.5.
            addTerm (neg, 6, (1.0 - c) * (1.0 - c), 1.0, 0.0, 0.0);
            addTerm (neg, 7, 2.0 * (1.0 - (1.0 - c) * (1.0 - c)), 1.0, 0.0, 0.0);
            break;
        case DistAlgorithm::opAmpClip:
            addTerm (pos, 2, 0.5, 1.5 * p, 0.0, 0.6 * (1.0 - c) + 0.02);
            break;
        case DistAlgorithm::highGainStack:
            // Here symmetric means that one set of terms serves both signs, not that the curve is
            // odd. The offsets 0.08 and 0.12 make it lopsided.
            addSoftSaturation (pos, 0.8 * (1.0 - c), 0.3 * p, 0.08);
            addTerm (pos, 2, 0.8 * c, 1.5, 0.12, 0.45);
            break;
        case DistAlgorithm::germanium:
            symmetric = 0;
            addSoftSaturation (pos, 1.0, 2.2, 0.0);
            addSoftSaturation (neg, 1.15, 0.9, 0.0);
            break;
        case DistAlgorithm::siliconSquare:
        {
            const double m = 0.13 * (25.0 * c + 3.0);
            addSoftSaturation (pos, 0.75 * (1.0 - c), p * m, 0.0);
            addTerm (pos, 2, 0.75 * c, m, 0.0, 0.2);
            break;
        }
        case DistAlgorithm::sineFold:
            addTerm (pos, 4, 1.0, 6.0 * c + 1.5, 0.0, 0.0);
            break;
        case DistAlgorithm::linearFold:
            addTerm (pos, 5, 1.0, 3.0 * c + 1.0, 0.0, 0.0);
            break;
        case DistAlgorithm::westCoast:
        {
            const double s = 3.0 * c + 1.0;
            addTerm (pos, 4, 0.6, s, 0.0, 0.0);
            addTerm (pos, 4, 0.25 * c, 3.0 * s, 0.0, 0.0);
            addSoftSaturation (pos, 0.2, s, 0.0);
            break;
        }
        case DistAlgorithm::fullWave:
            symmetric = 0;
            addSoftSaturation (pos, 1.0, 2.0, 0.0);
            // The negative scale runs from 2 at c = 0 through 0 at c = 0.5, which silences that
            // half, to -2 at c = 1, which flips it into a full-wave rectifier. The integrals need
            // their zero-scale branch for the middle value.
            addSoftSaturation (neg, 1.0, 2.0 * (1.0 - 2.0 * c), 0.0);
            break;
        case DistAlgorithm::dacMelt:
            addSoftSaturation (pos, 1.0, 1.0, 0.0);
            break;
        case DistAlgorithm::blownSpeaker:
            symmetric = 0;
            addSoftSaturation (pos, 1.0, 1.4, 0.0);
            addTerm (neg, 2, 0.55, 2.1818181818181817, 0.0, 0.1);
            break;
        case DistAlgorithm::destructor:
            addSoftSaturation (pos, 1.0 - c, 3.0, 0.0);
            addTerm (pos, 5, c, 4.0, 0.0, 0.0);
            break;
        case DistAlgorithm::softClip:
        {
            // The exponent starts at c = 0.25 and reaches 1 at c = 1: c = 0.625 gives e = 0.5 and
            // a scale of d to the power -0.25.
            const double e = 1.0 - c < 0.75 ? (0.75 - (1.0 - c)) / 0.75 : 0.0;
            addTerm (pos, 3, 1.5 * (1.0 - c), 2.0 / 3.0, 0.0, 0.0);
            addSoftSaturation (pos, c, std::pow (d, -0.5 * e), 0.0);
            break;
        }
        case DistAlgorithm::hardClip:
            addTerm (pos, 2, 1.0, p, 0.0, std::max (0.5 * (1.0 - c), 0.0));
            break;
        default:
            // The algorithms whose curve is built per sample also land here; process replaces this
            // identity term before evaluating anything.
            addTerm (pos, 0, 1.0, 1.0, 0.0, 0.0);
            break;
    }
}

bool CompositeStage::update (int a, double c) noexcept
{
    bool rebuild = true;

    if (a != algorithm)
        clearMemories();
    else if (c == character && drive == lastDrive)
        rebuild = false;

    if (rebuild)
    {
        character = c;
        lastDrive = drive;
        algorithm = a;
        configure (a, c, drive);
        // The input history x1 and x2 survives a rebuild, but the stored antiderivatives belong to
        // the old curve. Mixing them with values from the new one would give a jump divided by a
        // small step, so process derives them again.
        valid = 0;
    }

    preFilterPole = a == DistAlgorithm::midScreamer ? std::exp (-twoPi * (900.0 * c + 350.0) / rate)
                                                    : std::exp (-twoPi * 140.0 / rate);
    return rebuild;
}

//==============================================================================
const CompositeStage::Half* CompositeStage::halfFor (double v, double& u) const noexcept
{
    const Half* half = (v >= 0.0 || symmetric != 0) ? &halves[0] : &halves[1];
    const double t = half->deadZone;
    u = v >= 0.0 ? v - t : v + t;

    // Shifting by the dead zone moved the input across zero, so it lies inside the zone and the
    // curve is 0 there. With a zone of 0.15, 0.1 becomes -0.05 and gives null, while -0.2 becomes
    // -0.05 and is shaped.
    if ((v >= 0.0 && u < 0.0) || (v < 0.0 && u > 0.0))
        return nullptr;

    return half;
}

double CompositeStage::compositeValue (double v) const noexcept
{
    double u = 0.0;
    const Half* half = halfFor (v, u);

    if (half == nullptr)
        return 0.0;

    double sum = 0.0;

    for (int i = 0; i < half->count; ++i)
    {
        const auto& t = half->terms[(size_t) i];
        sum += t.a * shapeValue (t.shape, t.s * u + t.b, t.k);
    }

    return sum;
}

double CompositeStage::compositeIntegral (double v) const noexcept
{
    double u = 0.0;
    const Half* half = halfFor (v, u);

    if (half == nullptr)
        return 0.0;

    double sum = 0.0;

    for (int i = 0; i < half->count; ++i)
    {
        const auto& t = half->terms[(size_t) i];

        // With almost no scale the term is the constant g(b), whose integral is g(b) * u; the
        // general form would divide by zero.
        if (std::abs (t.s) < 1e-9)
            sum += t.a * shapeValue (t.shape, t.b, t.k) * u;
        else
            sum += t.a * (shapeIntegral (t.shape, t.s * u + t.b, t.k) - t.f1b) / t.s;
    }

    return sum;
}

double CompositeStage::compositeSecondIntegral (double v) const noexcept
{
    double u = 0.0;
    const Half* half = halfFor (v, u);

    if (half == nullptr)
        return 0.0;

    double sum = 0.0;

    for (int i = 0; i < half->count; ++i)
    {
        const auto& t = half->terms[(size_t) i];

        if (std::abs (t.s) < 1e-9)
            sum += t.a * shapeValue (t.shape, t.b, t.k) * u * u * 0.5;
        else
            sum += t.a * (shapeSecondIntegral (t.shape, t.s * u + t.b, t.k) - t.f2b - t.s * u * t.f1b) / (t.s * t.s);
    }

    return sum;
}

double CompositeStage::firstDividedDifference (double p, double q, double f2p, double f2q) const noexcept
{
    // For nearly equal inputs the quotient tends to the derivative, so the first integral at the
    // midpoint stands in for it.
    if (std::abs (p - q) <= tolerance (p, q))
        return compositeIntegral ((p + q) * 0.5);

    return (f2p - f2q) / (p - q);
}

float CompositeStage::process (float input) noexcept
{
    const double x = input;
    const double c = character;
    double v = x;

    switch (algorithm)
    {
        case DistAlgorithm::midScreamer:
            preFilterState += (1.0 - preFilterPole) * (x - preFilterState);
            // Subtracts the low-passed signal and returns 18% of it, so lows are reduced rather
            // than removed.
            v = x - preFilterState + 0.18 * preFilterState;
            break;
        case DistAlgorithm::highGainStack:
            preFilterState += (1.0 - preFilterPole) * (x - preFilterState);
            v = x - preFilterState;
            break;
        case DistAlgorithm::octaveUp:
        {
            symmetric = 0;
            clearHalves();
            octaveEnvelope += (2.0 * std::abs (x) - octaveEnvelope) * octaveStep;
            // Both halves get the same offset, so they agree at zero input. The negative scale
            // below reaches zero at c = 1/3 and changes sign above it.
            const double b = -3.0 * c * octaveEnvelope;
            addSoftSaturation (halves[0], 0.43, 3.0 * (c + 1.0), b);
            addSoftSaturation (halves[1], 0.43, 3.0 * (1.0 - 3.0 * c), b);
            break;
        }
        case DistAlgorithm::crossoverGap:
        {
            symmetric = 1;
            clearHalves();
            const double ax = std::abs (x);
            gapEnvelope = ax > gapEnvelope ? ax : (1.0 - gapReleasePole) * ax + gapReleasePole * gapEnvelope;
            const double w = std::min (0.5 * c + 0.03, 0.6);
            halves[0].deadZone = w * gapEnvelope;
            // The scale makes up for the gap at the envelope's peak. With c = 0.5, w is 0.28; a
            // peak of 0.5 loses 0.14, and 0.36 / 0.72 is 0.5 again. The dead zone has to be set
            // after clearHalves, which zeroes it.
            addSoftSaturation (halves[0], 1.0, 1.0 / std::max (1.0 - w, 1e-6), 0.0);
            break;
        }
        default:
            break;
    }

    // Algorithms with a moving curve need their history evaluated on the current terms at each
    // sample, not just after a rebuild.
    if (valid == 0 || algorithm == DistAlgorithm::octaveUp || algorithm == DistAlgorithm::crossoverGap)
    {
        f2x1 = compositeSecondIntegral (x1);
        divided = firstDividedDifference (x1, x2, f2x1, compositeSecondIntegral (x2));
        valid = 1;
    }

    const double f2v = compositeSecondIntegral (v);
    const double next = firstDividedDifference (v, x1, f2v, f2x1);
    // Twice the second divided difference averages the curve over the last three inputs. For the
    // identity curve with inputs 0, 1, 2 the differences are 1/6 and 7/6, giving 2 * 1 / 2 = 1.
    // When v returns close to x2 the divisor vanishes and closeCurvature takes over.
    const double r =
        std::abs (v - x2) > tolerance (v, x2) ? 2.0 * (next - divided) / (v - x2) : closeCurvature (v, x1, x2, f2x1);

    x2 = x1;
    x1 = v;
    f2x1 = f2v;
    divided = next;

    // The coefficients give unity gain at DC, as 1 + 0.75 + 0.5625 = 2.3125, and lift the highs
    // that the averaging dulls. The filter keeps y as it is before finishSample, so added noise
    // and steps never feed back.
    const double y = 2.3125 * r - 0.75 * y1 - 0.5625 * y2;
    y2 = y1;
    y1 = y;
    return (float) finishSample (x, y);
}

double CompositeStage::closeCurvature (double v, double p1, double p2, double f2p1) const noexcept
{
    const double m = (v + p2) * 0.5;
    const double e = m - p1;

    // Treats v and p2 as one point m and uses the limit of the formula. For the identity with p1 =
    // 0 and m = 1 it gives 2 * (1/2 - 1/6) = 2/3, the mean of 1, 0 and 1. If p1 is close as well,
    // the plain curve value is used.
    if (std::abs (e) > tolerance (m, p1))
        return (2.0 / e) * (compositeIntegral (m) + (f2p1 - compositeSecondIntegral (m)) / e);

    return compositeValue ((p1 + m) * 0.5);
}

double CompositeStage::finishSample (double x, double y) noexcept
{
    const double c = character;

    switch (algorithm)
    {
        case DistAlgorithm::germanium:
        {
            // Dividing by the drive makes the sputter depend on the level before the drive; the
            // floor of 0.001 covers a drive of zero.
            const double level = std::abs (x) / std::max (drive, 0.001);
            const double q = level > sputterEnvelope ? sputterAttackPole : sputterReleasePole;
            sputterEnvelope = (1.0 - q) * level + q * sputterEnvelope;
            const double th = 0.3 * c + 0.01;

            if (sputterEnvelope < th)
            {
                const double n = ShaperCurves::nextNoise (seed);
                const double ratio = sputterEnvelope / th;
                // The gain falls with the square of the envelope: at half the threshold the ratio
                // contributes 0.25, on top of the random factor.
                y *= ((0.5 * n + 0.5) * 0.65 + 0.35) * ratio * ratio;
            }
            break;
        }
        case DistAlgorithm::blownSpeaker:
        {
            const double ax = std::abs (x);

            if (ax > 0.35)
            {
                double d = ax - 0.35;

                if (d >= 0.5)
                    d = 0.5 * std::tanh (2.0 * (d - 0.5)) + 0.5;

                y += ShaperCurves::nextNoise (seed) * d * 0.6 * c;
            }
            break;
        }
        case DistAlgorithm::dacMelt:
        {
            // Seven-bit magnitude rebuilt with uneven bit weights. At c = 1, code 63 gives 68.56 /
            // 127 = 0.54 but code 64 just 43.52 / 127 = 0.34, so the output can drop as the input
            // rises. At c = 0 it is plain quantisation.
            const long bits = std::lround (std::min (std::abs (y), 1.0) * 127.0);
            const double weights[7] = {1.0 + 0.08 * c,         2.0 * (1.0 + 0.1 * c),  4.0 * (1.0 - 0.12 * c),
                                       8.0 * (1.0 + 0.16 * c), 16.0 * (1.0 - 0.2 * c), 32.0 * (1.0 + 0.24 * c),
                                       64.0 * (1.0 - 0.32 * c)};
            double sum = 0.0;

            for (int j = 0; j < 7; ++j)
                if ((bits >> j) & 1)
                    sum += weights[j];

            y = ShaperCurves::signOf (y) * sum / 127.0;
            break;
        }
        default:
            break;
    }

    return y;
}

void CompositeStage::processPairs (CompositeStage& left, CompositeStage& right, float* l, float* r,
                                   int numSamples) noexcept
{
    const int a = left.algorithm;
    const int n = numSamples;

#if defined(__SSE2__)
    // Which of two NaNs a sum passes on is the compiler's choice of operand order, in the one-channel code as in
    // the lanes. From finite input and state everything stays finite (a float input cubed is far from the double
    // range), and a non-finite input stays in the memories until a reset, so such blocks take each stage's own
    // path.
    const auto finite = [] (const CompositeStage& s)
    {
        return std::isfinite (s.x1) && std::isfinite (s.x2) && std::isfinite (s.f2x1) && std::isfinite (s.divided) &&
               std::isfinite (s.y1) && std::isfinite (s.y2) && std::isfinite (s.preFilterState) &&
               std::isfinite (s.sputterEnvelope);
    };

    const auto allFinite = [] (const float* x, int count)
    {
        for (int i = 0; i < count; ++i)
            if (!std::isfinite (x[i]))
                return false;

        return true;
    };

    if (a == right.algorithm && pairsInLanes (a) && n > 0 && finite (left) && finite (right) && allFinite (l, n) &&
        allFinite (r, n))
    {
        // The memory re-derived after a rebuild is the same whether taken now or at the first sample: the
        // curve stays as it is over the block and the inputs it starts from are those held now.
        for (auto* s : {&left, &right})
        {
            if (s->valid == 0)
            {
                s->f2x1 = s->compositeSecondIntegral (s->x1);
                s->divided = s->firstDividedDifference (s->x1, s->x2, s->f2x1, s->compositeSecondIntegral (s->x2));
                s->valid = 1;
            }
        }

        const __m128d one = _mm_set1_pd (1.0), half = _mm_set1_pd (0.5), spread = _mm_set1_pd (1e-4);
        // The left stage sits in the low lane and the right one in the high lane throughout, so
        // bit 0 of each mask below is left and bit 1 right.
        const __m128d preStep = pairOf (1.0 - left.preFilterPole, 1.0 - right.preFilterPole);
        __m128d preFilter = pairOf (left.preFilterState, right.preFilterState);
        __m128d p1 = pairOf (left.x1, right.x1), p2 = pairOf (left.x2, right.x2);
        __m128d f2p1 = pairOf (left.f2x1, right.f2x1), divided = pairOf (left.divided, right.divided);
        __m128d y1 = pairOf (left.y1, right.y1), y2 = pairOf (left.y2, right.y2);
        const bool finishes =
            a == DistAlgorithm::germanium || a == DistAlgorithm::blownSpeaker || a == DistAlgorithm::dacMelt;

        // tolerance (p, q) per lane.
        const auto toleranceOf = [&] (__m128d p, __m128d q)
        { return _mm_mul_pd (_mm_add_pd (_mm_add_pd (absOf (p), one), absOf (q)), spread); };

        for (int i = 0; i < n; ++i)
        {
            const __m128d x = _mm_cvtps_pd (_mm_unpacklo_ps (_mm_load_ss (l + i), _mm_load_ss (r + i)));
            __m128d v = x;

            if (a == DistAlgorithm::midScreamer)
            {
                preFilter = _mm_add_pd (preFilter, _mm_mul_pd (preStep, _mm_sub_pd (x, preFilter)));
                v = _mm_add_pd (_mm_sub_pd (x, preFilter), _mm_mul_pd (_mm_set1_pd (0.18), preFilter));
            }
            else if (a == DistAlgorithm::highGainStack)
            {
                preFilter = _mm_add_pd (preFilter, _mm_mul_pd (preStep, _mm_sub_pd (x, preFilter)));
                v = _mm_sub_pd (x, preFilter);
            }

            // Evaluated by each stage separately, as the two may hold different terms.
            const __m128d f2v =
                pairOf (left.compositeSecondIntegral (firstOf (v)), right.compositeSecondIntegral (secondOf (v)));

            // firstDividedDifference (v, x1, f2v, f2x1) per lane.
            const __m128d step = _mm_sub_pd (v, p1);
            // A lane whose step is zero yields a useless quotient here, which the midpoint value
            // replaces below.
            __m128d next = _mm_div_pd (_mm_sub_pd (f2v, f2p1), step);
            const int near = _mm_movemask_pd (_mm_cmple_pd (absOf (step), toleranceOf (v, p1)));

            if (near != 0)
            {
                const __m128d mid = _mm_mul_pd (_mm_add_pd (v, p1), half);
                next = pairOf ((near & 1) != 0 ? left.compositeIntegral (firstOf (mid)) : firstOf (next),
                               (near & 2) != 0 ? right.compositeIntegral (secondOf (mid)) : secondOf (next));
            }

            const __m128d back = _mm_sub_pd (v, p2);
            __m128d curvature = _mm_div_pd (_mm_mul_pd (_mm_set1_pd (2.0), _mm_sub_pd (next, divided)), back);
            const int far = _mm_movemask_pd (_mm_cmpgt_pd (absOf (back), toleranceOf (v, p2)));

            if (far != 3)
                curvature = pairOf (
                    (far & 1) != 0 ? firstOf (curvature)
                                   : left.closeCurvature (firstOf (v), firstOf (p1), firstOf (p2), firstOf (f2p1)),
                    (far & 2) != 0
                        ? secondOf (curvature)
                        : right.closeCurvature (secondOf (v), secondOf (p1), secondOf (p2), secondOf (f2p1)));

            p2 = p1;
            p1 = v;
            f2p1 = f2v;
            divided = next;

            // The operations keep the order used in process; regrouping them would change the
            // rounding and break bit equality.
            __m128d y = _mm_sub_pd (
                _mm_sub_pd (_mm_mul_pd (_mm_set1_pd (2.3125), curvature), _mm_mul_pd (_mm_set1_pd (0.75), y1)),
                _mm_mul_pd (_mm_set1_pd (0.5625), y2));
            y2 = y1;
            y1 = y;

            // finishSample updates the sputter envelope and the noise seed in the stages
            // themselves, so neither is among the values stored after the loop.
            if (finishes)
                y = pairOf (left.finishSample (firstOf (x), firstOf (y)),
                            right.finishSample (secondOf (x), secondOf (y)));

            const __m128 out = _mm_cvtpd_ps (y);
            _mm_store_ss (l + i, out);
            _mm_store_ss (r + i, _mm_shuffle_ps (out, out, 1));
        }

        // Writing the state back lets the next block take either path.
        storePair (preFilter, left.preFilterState, right.preFilterState);
        storePair (p1, left.x1, right.x1);
        storePair (p2, left.x2, right.x2);
        storePair (f2p1, left.f2x1, right.f2x1);
        storePair (divided, left.divided, right.divided);
        storePair (y1, left.y1, right.y1);
        storePair (y2, left.y2, right.y2);
        return;
    }
#endif

    for (int i = 0; i < n; ++i)
    {
        l[i] = left.process (l[i]);
        r[i] = right.process (r[i]);
    }
}

} // namespace kolvaray
