/*
 * Turns one input sample at a time into one distorted output sample, by one of several curves that
 * an algorithm number selects. The plain state computes its curves directly in single precision.
 * The other two mostly pair a curve with its antiderivative and hand both to a slot that
 * suppresses aliasing. Rates have to be prepared first and controls configured next, since poles,
 * gains and stage counts are derived there and only read while processing. Envelopes, phases and
 * held samples advance with each call, so an instance serves one signal and is called once per
 * sample.
 */
#include "ShaperAlgorithms.h"
#include "dsp/base/DspMath.h"

#include <algorithm>
#include <cmath>

namespace kolvaray
{

namespace
{
    constexpr double muLawLog = 5.5451775; // ln 256

    // Zero, negative and NaN rates all fail the comparison and become 96000, so the divisions by
    // the rate below stay finite.
    double safeRate (double sampleRate) noexcept
    {
        return sampleRate > 0.0 ? sampleRate : 96000.0;
    }
} // namespace

//==============================================================================
ShaperPlainState::ShaperPlainState()
{
    prepare (96000.0, 1.0);
}

// Followers given in hertz use exp(-2 pi f / fs), those given in seconds use exp(-1 / (t fs)). At
// 96000 the 40 Hz sag attack pole is about 0.9974. preFilterPole also depends on the rate but is
// not touched here, so setPreFilterFrequency has to be called again after a rate change.
void ShaperPlainState::prepare (double sampleRate, double rateFactor)
{
    const double fs = safeRate (sampleRate);
    sagAttackPole = (float) std::exp (-twoPi * 40.0 / fs);
    sagReleasePole = (float) std::exp (-twoPi * 3.0 / fs);
    gapReleasePole = (float) std::exp (-1.0 / (0.08 * fs));
    sputterAttackPole = (float) std::exp (-1.0 / (0.003 * fs));
    sputterReleasePole = (float) std::exp (-1.0 / (0.08 * fs));
    // Stored as one minus the pole, because the octave follower adds this share of the error
    // instead of blending with a pole.
    octaveCoefficient = (float) (1.0 - std::exp (-twoPi * 12.0 / fs));
    rateIncrement = rateFactor;
    reset();
}

// Signal memories only: preFilterPole and driveLinear are settings and survive. The fixed seeds
// make the noise start from the same point after each reset.
void ShaperPlainState::reset() noexcept
{
    noiseSeed = 0x1234567u;
    noiseSeed2 = 0x2545F491u;
    preFilterState = 0.0f;
    sagEnvelope = 0.0f;
    heldSample = 0.0f;
    previousInput = 0.0f;
    ratePhase = 0.0;
    octaveEnvelope = 0.0f;
    gapEnvelope = 0.0f;
    sputterEnvelope = 0.0f;
}

// A frequency of zero or less gives pole 0, with which lowpass returns its input unchanged.
void ShaperPlainState::setPreFilterFrequency (double frequencyHz, double sampleRate) noexcept
{
    preFilterPole = frequencyHz > 0.0 ? (float) std::exp (-twoPi * frequencyHz / safeRate (sampleRate)) : 0.0f;
}

// Advances preFilterState, which several algorithms share, so it may run only once per sample.
// Callers get the high band as x minus the result.
float ShaperPlainState::lowpass (float x) noexcept
{
    preFilterState += (1.0f - preFilterPole) * (x - preFilterState);
    return preFilterState;
}

// Expects x with the drive already applied. Several cases update followers, phases or noise even
// when the result is small, so a second call for the same sample changes what follows.
float ShaperPlainState::shapePlain (int algorithm, float x, float c, const ShaperBehaviour& behaviour) noexcept
{
    using C = ShaperCurves;
    const float ax = std::abs (x);

    switch (algorithm)
    {
        case DistAlgorithm::triodeWarm:
        {
            // k is the bias point. Subtracting tanh(k) maps silence to 0, and dividing by the
            // slope there, 1 - tanh(k)^2, keeps the small-signal gain near 0.7 whatever c is.
            const float k = 0.45f * c + 0.1f;
            const float tk = std::tanh (k);
            return 0.7f * (std::tanh (k + x) - tk) / (1.0f - tk * tk + 1e-6f);
        }
        case DistAlgorithm::pentodePush:
            return C::powerClip (x, 8.0f * c + 2.0f);
        case DistAlgorithm::rectifierSag:
        {
            // The envelope rises faster than it falls and is updated before use. With c = 1 and an
            // envelope settled at 1, the input is divided by 4.
            const float q = ax > sagEnvelope ? sagAttackPole : sagReleasePole;
            sagEnvelope = (1.0f - q) * ax + q * sagEnvelope;
            return std::tanh (x / (1.0f + 3.0f * c * sagEnvelope) + sagOffset) - std::tanh (sagOffset);
        }
        case DistAlgorithm::tape15Ips:
        {
            // The difference to the last sample lifts fast changes. For a constant input d is 0
            // and only 0.92 * tanh(1.1 x) remains.
            const float d = x - previousInput;
            previousInput = x;
            return 0.92f * std::tanh (1.1f * (x + 0.25f * d));
        }
        case DistAlgorithm::tapeCrush:
            return C::signOf (x) * (1.0f - std::exp (-(4.0f * c + 1.0f) * ax));
        case DistAlgorithm::consoleGlow:
        {
            // The cubic term would otherwise win over the linear one: at c = 0 the sum v - 0.18
            // v^3 changes sign beyond |v| = 2.36. Limiting v to 1.6 keeps it at 0.86 there.
            const float v = std::clamp (x, -1.6f, 1.6f);
            return std::tanh (v + 0.3f * c * v * v - 0.18f * (1.0f - c) * v * v * v);
        }
        case DistAlgorithm::transformerIron:
        {
            // Only the low band meets the character-dependent gain; the high band joins unshaped,
            // and both then share the outer tanh.
            const float l = lowpass (x);
            return std::tanh (0.9f * std::tanh ((4.0f * c + 1.0f) * l) + x - l);
        }
        case DistAlgorithm::midScreamer:
        {
            // Lows are kept at 0.18 of their level. A constant input settles on 0.8 * tanh(0.54
            // x).
            const float l = lowpass (x);
            return 0.8f * std::tanh (3.0f * (x - l + 0.18f * l));
        }
        case DistAlgorithm::bluesBreak:
            if (x >= 0.0f)
                return std::tanh (x);
            // The negative half bends back for c above 0: at c = 1, x = -1 gives -0.5 but x = -2
            // gives -2 / 17 = -0.118.
            return x / (std::pow (ax, 3.0f * c + 1.0f) + 1.0f);
        case DistAlgorithm::opAmpClip:
            return 0.75f * C::powerClip (1.5f * x, 22.0f * c + 3.0f) / 1.5f;
        case DistAlgorithm::highGainStack:
        {
            const float l = lowpass (x);
            const float s = std::tanh (4.0f * std::tanh (3.0f * (x - l)) + 0.08f);
            return 0.8f * (c * std::tanh (5.0f * s) + (1.0f - c) * s);
        }
        case DistAlgorithm::germanium:
        {
            // Below g the output is also scaled by (|x| / g)^2, which reaches 1 at g and so joins
            // without a step. At c = 1, g is 0.19 and |x| = 0.095 is scaled by 0.25.
            const float g = 0.18f * c + 0.01f;
            const float s = x >= 0.0f ? std::tanh (2.2f * x) : 1.15f * std::tanh (0.9f * x);

            if (ax < g)
            {
                const float r = ax / g;
                return s * r * r;
            }

            return s;
        }
        case DistAlgorithm::siliconSquare:
            return 0.75f * std::tanh ((25.0f * c + 3.0f) * x);
        case DistAlgorithm::octaveUp:
            if (behaviour.octaveSubtractsEnvelope)
            {
                // The follower settles on the slow mean of the rectified signal, and subtracting
                // that removes the constant part which rectifying adds.
                octaveEnvelope += (2.0f * ax - octaveEnvelope) * octaveCoefficient;
                return 0.43f * std::tanh (3.0f * ((2.0f * ax - octaveEnvelope) * c + (1.0f - c) * x));
            }
            return 0.75f * std::tanh (3.0f * (2.0f * ax * c + (1.0f - c) * x));
        case DistAlgorithm::sineFold:
            return std::sin ((6.0f * c + 1.5f) * x);
        case DistAlgorithm::linearFold:
            return C::tri ((3.0f * c + 1.0f) * x);
        case DistAlgorithm::westCoast:
        {
            const float u = (3.0f * c + 1.0f) * x;
            return 0.25f * c * std::sin (3.0f * u) + 0.6f * std::sin (u) + 0.2f * std::tanh (u);
        }
        case DistAlgorithm::halfWave:
            return x >= 0.0f ? std::tanh (x) : std::tanh ((1.0f - c) * x);
        case DistAlgorithm::fullWave:
            // At c = 0.5 the two terms cancel for negative x, leaving a half wave; at c = 1 both
            // halves come out positive.
            return std::tanh (2.0f * (c * ax + (1.0f - c) * x));
        case DistAlgorithm::bitCrush:
        {
            // Steps per unit run from 32768 at c = 0 down to 4 at c = 1, where tanh(x) = 0.6
            // becomes round(2.4) / 4 = 0.5.
            const float levels = std::exp2 (15.0f - 13.0f * c);
            return std::round (std::tanh (x) * levels) / levels;
        }
        case DistAlgorithm::rateCrush:
        {
            // Hold length in units of the phase: c = 0 gives 1, c = 0.5 gives 1 + trunc(15.75) =
            // 16, c = 1 gives 64. The phase grows by rateIncrement per call, so an increment of
            // 0.25 holds four times as many calls.
            const double n = 1.0 + std::trunc (63.0 * (double) c * (double) c);
            const double p = ratePhase + rateIncrement;
            ratePhase = p;

            if (p >= n)
            {
                // With a whole increment the phase restarts at exactly 0. A fractional one keeps
                // its overshoot so the average hold time does not drift, and fmod keeps it below n
                // when c has just dropped.
                ratePhase = rateIncrement == 1.0 ? 0.0 : std::fmod (p - n, n);
                heldSample = std::tanh (x);
            }

            return heldSample;
        }
        case DistAlgorithm::dacMelt:
        {
            const float levels = std::exp2 (11.0f - 7.0f * c);
            const float n = C::nextNoise (noiseSeed);
            // Noise scaled to half a step goes in before rounding, so it decides between
            // neighbouring levels. Steps per unit fall from 2048 at c = 0 to 16 at c = 1.
            return std::round ((std::tanh (x) + n * 0.5f / levels) * levels) / levels +
                   0.04f * c * std::sin (37.0f * x);
        }
        case DistAlgorithm::blownSpeaker:
        {
            const float s = x >= 0.0f ? std::tanh (1.4f * x) : std::max (1.2f * x, -0.55f);

            if (ax > 0.35f)
            {
                float d = ax - 0.35f;

                // The bend starts at 0.5 with the same value and slope as the straight line and
                // approaches 1. For |x| = 1.35, d goes from 1 to 0.5 * tanh(1) + 0.5 = 0.88.
                if (behaviour.rattleSaturates && d >= 0.5f)
                    d = 0.5f * std::tanh (2.0f * (d - 0.5f)) + 0.5f;

                return s + C::nextNoise (noiseSeed) * d * 0.6f * c;
            }

            return s;
        }
        case DistAlgorithm::crossoverGap:
        {
            const float g = 0.3f * c + 0.01f;

            if (ax < g)
                return 0.0f;

            // Moving x inward by g makes the curve leave the dead zone at 0, and dividing by 1 - g
            // brings |x| = 1 back to 1 before the tanh.
            return std::tanh ((x - C::signOf (x) * g) / (1.0f - g));
        }
        case DistAlgorithm::destructor:
        // Numbers without a case of their own end here too.
        default:
            return std::clamp (c * C::tri (4.0f * x) + (1.0f - c) * std::tanh (3.0f * x), -1.0f, 1.0f);
    }
}

// driveLinear must not be zero, because two cases divide by it to get back the level ahead of the
// drive. Algorithms without a case here go to shapePlain with a default behaviour.
float ShaperPlainState::shapeSecondVersion (int algorithm, float x, float c) noexcept
{
    using C = ShaperCurves;
    const float ax = std::abs (x);

    switch (algorithm)
    {
        case DistAlgorithm::highGainStack:
        {
            const float l = lowpass (x);
            // Same chain as in shapePlain, but with a first gain of 0.075 instead of 3, a
            // fortieth.
            const float s = std::tanh (4.0f * std::tanh (0.075f * (x - l)) + 0.08f);
            return 0.8f * (c * std::tanh (5.0f * s) + (1.0f - c) * s);
        }
        case DistAlgorithm::germanium:
        {
            // Measured with the drive divided out, so turning the drive up does not move the point
            // where the sputter begins.
            const float level = ax / driveLinear;
            const float q = level > sputterEnvelope ? sputterAttackPole : sputterReleasePole;
            sputterEnvelope = (1.0f - q) * level + q * sputterEnvelope;
            const float s = x >= 0.0f ? std::tanh (2.2f * x) : 1.15f * std::tanh (0.9f * x);
            const float th = 0.3f * c + 0.01f;

            if (sputterEnvelope < th)
            {
                const float n = C::nextNoise (noiseSeed2);
                const float r = sputterEnvelope / th;
                // The noise term scales between 0.35 for n = -1 and 1 for n = 1, and r squared
                // fades the signal out as the envelope falls towards 0.
                return s * ((0.5f * n + 0.5f) * 0.65f + 0.35f) * r * r;
            }

            return s;
        }
        case DistAlgorithm::siliconSquare:
            return 0.75f * std::tanh (0.13f * (25.0f * c + 3.0f) * x);
        case DistAlgorithm::bitCrush:
        {
            const float levels = std::exp2 (9.5f * std::pow (1.0f - c, 1.5f) + 1.5f);
            // Rounds ahead of the tanh and at the level before the drive, so the step size follows
            // the input and the steps are then driven. There are 2048 steps per unit at c = 0 and
            // about 2.8 at c = 1.
            return std::tanh (std::round (x / driveLinear * levels) / levels * driveLinear);
        }
        case DistAlgorithm::crossoverGap:
        {
            // Jumps to a new peak at once and falls back over about 80 ms, so the gap scales with
            // recent loudness. With c = 1 and an envelope of 0.8, samples below 0.53 * 0.8 = 0.424
            // are silent.
            if (ax > gapEnvelope)
                gapEnvelope = ax;
            else
                gapEnvelope = (1.0f - gapReleasePole) * ax + gapReleasePole * gapEnvelope;

            const float w = std::min (0.5f * c + 0.03f, 0.6f);
            const float t = w * gapEnvelope;

            if (t > ax)
                return 0.0f;

            return std::tanh ((x - C::signOf (x) * t) / std::max (1.0f - w, 1e-6f));
        }
        default:
            return shapePlain (algorithm, x, c, ShaperBehaviour{});
    }
}

//==============================================================================
void computeChebyshevCoefficients (double character, std::array<double, 9>& coefficients) noexcept
{
    double t[10][10] = {};
    t[0][0] = 1.0;
    t[1][1] = 1.0;

    // Row n holds the coefficients of T(n) by power, built with T(n+1) = 2 x T(n) - T(n-1). Rows
    // up to 8 are needed, since the blend reads n + 1 with n at most 7.
    for (int n = 1; n < 9; ++n)
        for (int k = 0; k < 10; ++k)
            t[n + 1][k] = (k > 0 ? 2.0 * t[n][k - 1] : 0.0) - t[n - 1][k];

    const double v = 5.0 * character + 2.0;
    const int n = std::clamp ((int) std::trunc (v), 2, 7);
    // The fraction blends two neighbouring orders: character 0.5 gives v = 4.5, so T4 and T5 count
    // half each. Character 0 gives u^2 + 0.6 u once the constant is dropped, so silence stays at
    // 0.
    const double f = v - n;

    coefficients.fill (0.0);

    for (int k = 1; k <= 8; ++k)
        coefficients[(size_t) k] = 0.5 * ((1.0 - f) * t[n][k] + f * t[n + 1][k]);

    coefficients[1] += 0.6;
    coefficients[0] = 0.0;
}

//==============================================================================
ShaperAdaaState::ShaperAdaaState()
    : omegaTable (&getWrightOmegaTable()), langevinTable (&getLangevinTable()), lockhartGrid (&getLockhartGainGrid())
{
    // Unity gains, so the level gain is neutral until configure interpolates real ones.
    lockhartGain.gains.fill (1.0f);
    prepare (96000.0, 1.0);
}

void ShaperAdaaState::prepare (double sampleRate, double rateFactor)
{
    rate = safeRate (sampleRate);
    blockAttackPole = (float) std::exp (-twoPi * 160.0 / rate);

    if (rateFactor == 1.0)
    {
        fuzzRise = 0.98f;
        fuzzStep = 0.02f;
    }
    else
    {
        // Two steps at factor 0.5 add up to one at factor 1: 0.98^0.5 is 0.98995, so each step is
        // about 0.01005.
        fuzzStep = (float) (1.0 - std::pow (0.98, rateFactor));
        fuzzRise = 1.0f - fuzzStep;
    }

    fieldSmoothing = 1.0 - std::exp (-twoPi * 12000.0 / rate);
    lockhartRise = (float) (1.0 - std::exp (-1.0 / (0.002 * rate)));
    lockhartFall = (float) (1.0 - std::exp (-1.0 / (0.02 * rate)));
    // Values no real setting uses, so the next configure sees a change and recomputes what depends
    // on the new rate. Until then process takes its default branch.
    algorithm = -1;
    character = -1.0f;
    lockhartCharacter = -1.0;
    reset();
}

void ShaperAdaaState::configure (int newAlgorithm, float newCharacter) noexcept
{
    if (newAlgorithm != algorithm || newCharacter != character)
    {
        // What a slot remembers belongs to the old curve. Taking a difference between
        // antiderivatives of two curves would give a spike, so every slot has to start afresh.
        // Envelopes, slewState and the magnetisation carry on.
        for (auto& s : slots)
            s.valid = 0;

        algorithm = newAlgorithm;
        character = newCharacter;
        const double c = character;

        blockReleasePole = (float) std::exp (-1.0 / ((0.27 * c + 0.03) * rate));
        fuzzReleasePole = (float) std::exp (-twoPi * 2.0 / rate);
        // Largest move per sample: at 96000 it is about 1.31 for c = 0 and 0.0196 for c = 1.
        slewRate = (float) (std::pow (0.015, c) * twoPi * 20000.0 / rate);
        ringIncrement = std::pow (100.0, c) * twoPi * 30.0 / rate;
        hysteresisK = 0.6 * c + 0.12;
        muLevels = (float) std::exp2 (7.0 - 5.0 * c);
        // Divides out the input gain 0.35 and the gain between the two folds, leaving a factor of
        // 0.5. The same two gains appear in process and plainCurve and have to change together.
        lockhartOutputGain = 0.5 / ((2.5 * c + 1.5) * 0.35);

        if (algorithm == DistAlgorithm::chebyshev)
            computeChebyshevCoefficients (c, chebyshev);

        // c = 0.5 gives 2.5, hence 3 stages with the last weighted 0.5; c = 1 gives 4 stages at
        // full weight. The small subtraction stops a rounding error just above a whole number from
        // adding a stage of almost no weight.
        cascadeStages = std::clamp ((int) std::ceil (3.0 * c + 1.0 - 0.0001), 1, 4);
        cascadeFraction = (float) (3.0 * c + 1.0 - (cascadeStages - 1));
    }

    // Kept outside the block above because lockhartLevelGain can be switched on while algorithm
    // and character stay the same.
    if (algorithm == DistAlgorithm::lockhartFold && lockhartLevelGain && (double) character != lockhartCharacter)
    {
        lockhartCharacter = character;
        lockhartGrid->interpolate (character, lockhartGain);
    }
}

void ShaperAdaaState::reset() noexcept
{
    for (auto& s : slots)
        s.clear();

    blockEnvelope = 0.0f;
    fuzzEnvelope = 0.0f;
    fuzzCounter = 0;
    fuzzScale = 1.0;
    slewState = 0.0f;
    lockhartEnvelope = 0.0f;
    magnetisation = 0.0;
    previousField = 0.0;
    smoothedField = 0.0;
    ringPhase = 0.0;
}

// Has to name the same algorithms as the cases of plainCurve, which returns 0 for others.
bool ShaperAdaaState::isMemoryless (int a) noexcept
{
    return a == DistAlgorithm::singleEndedTriode || a == DistAlgorithm::diodeClipper || a == DistAlgorithm::jfetBoost ||
           a == DistAlgorithm::chebyshev || a == DistAlgorithm::lockhartFold || a == DistAlgorithm::cascadeFold ||
           a == DistAlgorithm::muLawCrush;
}

double ShaperAdaaState::blockingCurve (double v) noexcept
{
    return v >= 0.0 ? std::tanh (v) : std::tanh (2.5 * v) / 2.5;
}

// The factor 6.25 is 2.5 squared, once from the curve and once from the substitution. Both halves
// are 0 at v = 0, so a step across zero sees no jump.
double ShaperAdaaState::blockingIntegral (double v) noexcept
{
    return v >= 0.0 ? ShaperCurves::logcosh (v) : ShaperCurves::logcosh (2.5 * v) / 6.25;
}

double ShaperAdaaState::diodeCurve (double x, double c) noexcept
{
    return (1.0 - c) * std::asinh (4.0 * x) / 4.0 + c * std::tanh (1.5 * x) / 1.5;
}

// Not 0 at x = 0, which does no harm because only differences between two values count.
double ShaperAdaaState::diodeIntegral (double x, double c) noexcept
{
    return (1.0 - c) * 0.25 * (x * std::asinh (4.0 * x) - std::sqrt (16.0 * x * x + 1.0) / 4.0) +
           c * ShaperCurves::logcosh (1.5 * x) / 2.25;
}

double ShaperAdaaState::jfetCurve (double u, double c) noexcept
{
    const double k = ShaperCurves::clip3 (u);
    return k + 0.6 * c * k * k;
}

double ShaperAdaaState::jfetIntegral (double u, double c) noexcept
{
    // Integrates the squared clip, (u - u^3 / 3)^2 up to 1 and the constant 4 / 9 beyond. The long
    // constant is 1/3 - 2/15 + 1/63, the value at 1, so the pieces meet. An even function has an
    // odd integral, hence |u| here and the sign afterwards.
    const double a = std::abs (u);
    const double g = a <= 1.0 ? (1.0 / 3.0 - (2.0 / 15.0 - u * u / 63.0) * u * u) * a * a * a
                              : (a - 1.0) * 4.0 / 9.0 + 0.21587301587301588;
    return ShaperCurves::clip3Integral (u) + 0.6 * c * ShaperCurves::signOf (u) * g;
}

double ShaperAdaaState::chebyshevCurve (double x, const std::array<double, 9>& ck) noexcept
{
    // The tanh keeps u within -1 to 1, where Chebyshev polynomials stay within -1 to 1 as well.
    const double u = std::tanh (0.9 * x);
    double y = 0.0;

    for (int k = 8; k >= 0; --k)
        y = y * u + ck[(size_t) k];

    return y;
}

double ShaperAdaaState::chebyshevIntegral (double x, const std::array<double, 9>& ck) noexcept
{
    const double v = 0.9 * x;
    const double t = std::tanh (v);
    std::array<double, 9> integrals{};
    integrals[0] = v;
    integrals[1] = ShaperCurves::logcosh (v);
    double power = t; // t^(k-1)

    // Uses the reduction: the integral of tanh^k is that of tanh^(k-2) minus tanh^(k-1) / (k - 1),
    // starting from v and logcosh(v). The final division by 0.9 undoes v = 0.9 x.
    for (int k = 2; k <= 8; ++k)
    {
        integrals[(size_t) k] = integrals[(size_t) k - 2] - power / (k - 1);
        power *= t;
    }

    double sum = 0.0;

    for (size_t k = 0; k < 9; ++k)
        sum += ck[k] * integrals[k];

    return sum / 0.9;
}

// Scaling by h inside and out keeps unit slope for small input and limits the result to 2/3 h:
// headroom 6 stops at 4, and 1.5 stops at 1. The integral needs h squared to remain the exact
// antiderivative. Each slot number must serve a single curve within an algorithm.
double ShaperAdaaState::cubicClipSlot (int slot, double x, double h) noexcept
{
    return slots[(size_t) slot].process (
        x, tolerance, [h] (double v) { return h * ShaperCurves::clip3 (v / h); },
        [h] (double v) { return h * h * ShaperCurves::clip3Integral (v / h); });
}

double ShaperAdaaState::lockhartStage (int slot, double v) noexcept
{
    const auto& table = *omegaTable;
    return slots[(size_t) slot].process (
        v, tolerance, [&table] (double u) { return lockhartFold (table, u); },
        [&table] (double u) { return lockhartFoldIntegral (table, u); });
}

// Integrates magnetisation over the change of field since the last call, with midpoint steps. An
// unchanged field gives h = 0 and leaves m where it was, which is the memory of the effect.
double ShaperAdaaState::tapeHysteresisStep (double x) noexcept
{
    constexpr double alpha = 0.0016;
    constexpr double a = 0.3;
    const double k = hysteresisK;

    const double field = 4.5 * ShaperCurves::clip3 (x / 4.5);
    smoothedField += (field - smoothedField) * fieldSmoothing;
    const double dH = smoothedField - previousField;

    // Big jumps are split so a step covers about 0.25: a change of 1 takes 4 steps, while one of 5
    // would need 20 and is held at 12 to bound the cost.
    const int n = std::abs (dH) <= 0.25 ? 1 : std::min ((int) std::ceil (4.0 * std::abs (dH)), 12);
    const double h = dH / n;
    const double delta = h >= 0.0 ? 1.0 : -1.0;

    auto irreversible = [delta, k] (double d)
    {
        // The irreversible part counts only when the remaining distance points the way the field
        // moves; otherwise m would run against the field just after a reversal.
        const bool alongStep = delta > 0.0 ? d > 0.0 : d <= 0.0;
        return alongStep ? d * 0.85 / (delta * 0.85 * k - d * alpha) : 0.0;
    };

    double m = magnetisation;

    for (int i = 0; i < n; ++i)
    {
        const double hi = previousField + i * h;
        const auto l1 = langevin (*langevinTable, (m * alpha + hi) / a);
        const double r1 = irreversible (l1.value - m);
        const double mid = m + 0.5 * h * (0.5 * l1.slope + r1) * (1.0 + 0.0008 * l1.slope);
        const auto l2 = langevin (*langevinTable, (hi + 0.5 * h + mid * alpha) / a);
        const double r2 = irreversible (l2.value - mid);
        m = std::clamp (m + h * (0.5 * l2.slope + r2) * (1.0 + 0.0008 * l2.slope), -1.0, 1.0);
    }

    previousField = smoothedField;

    if (!std::isfinite (m))
    {
        magnetisation = 0.0;
        return 0.0;
    }

    magnetisation = m;
    return 0.9 * m;
}

float ShaperAdaaState::process (float input) noexcept
{
    const double x = input;
    const double c = character;

    switch (algorithm)
    {
        case DistAlgorithm::singleEndedTriode:
            return (float) plainCurve (x);

        case DistAlgorithm::gridBlocking:
        {
            const float positive = std::max (input, 0.0f);
            const float q = positive > blockEnvelope ? blockAttackPole : blockReleasePole;
            blockEnvelope = (1.0f - q) * positive + q * blockEnvelope;
            // Positive peaks charge the envelope, which pushes the signal down. At c = 1 and an
            // envelope of 1, an input of 1 arrives as 0.1; the shift never exceeds 2.7 for c up to
            // 1.
            const double v = x - 0.9 * c * std::min ((double) blockEnvelope, 3.0);
            return (float) slots[0].process (v, tolerance, blockingCurve, blockingIntegral);
        }

        case DistAlgorithm::tapeHysteresis:
            return (float) tapeHysteresisStep (x);

        case DistAlgorithm::diodeClipper:
            return (float) slots[0].process (
                x, tolerance, [c] (double v) { return diodeCurve (v, c); },
                [c] (double v) { return diodeIntegral (v, c); });

        case DistAlgorithm::jfetBoost:
        {
            const double u = 0.8 * x;
            return (float) (1.5 * slots[0].process (
                                      u, tolerance, [c] (double v) { return jfetCurve (v, c); },
                                      [c] (double v) { return jfetIntegral (v, c); }));
        }

        case DistAlgorithm::cmosFuzz:
        {
            // A new scale means a new curve and an invalid slot, so it is refreshed only every
            // eighth call. It uses the envelope of earlier output: c = 1 and envelope 1 give 1/3,
            // and 0.25 is the floor.
            if (++fuzzCounter >= 8)
            {
                fuzzCounter = 0;
                const double scale = std::max (1.0 / (2.0 * c * fuzzEnvelope + 1.0), 0.25);

                if (scale != fuzzScale)
                {
                    fuzzScale = scale;
                    slots[0].valid = 0;
                }
            }

            const double k = fuzzScale;
            const double y = slots[0].process (
                                 3.0 * x, tolerance, [k] (double u) { return k * std::tanh ((u + 0.04) / k); },
                                 [k] (double u) { return k * k * ShaperCurves::logcosh ((u + 0.04) / k); }) -
                             k * std::tanh (0.04 / k);
            const float ay = (float) std::abs (y);

            if (ay > fuzzEnvelope)
                fuzzEnvelope = fuzzRise * fuzzEnvelope + fuzzStep * ay;
            else
                fuzzEnvelope = (1.0f - fuzzReleasePole) * ay + fuzzReleasePole * fuzzEnvelope;

            return (float) y;
        }

        case DistAlgorithm::chebyshev:
        {
            const auto& ck = chebyshev;
            return (float) slots[0].process (
                x, tolerance, [&ck] (double v) { return chebyshevCurve (v, ck); },
                [&ck] (double v) { return chebyshevIntegral (v, ck); });
        }

        case DistAlgorithm::lockhartFold:
        {
            const double u = 0.35 * x;
            const double v = cubicClipSlot (0, u, 6.0);
            double gain = 1.0;

            if (lockhartLevelGain)
            {
                const float au = (float) std::abs (u);
                lockhartEnvelope += (au - lockhartEnvelope) * (au > lockhartEnvelope ? lockhartRise : lockhartFall);
                // The floor keeps the logarithm away from zero when the envelope is empty.
                const double level = std::max (1.2 * lockhartEnvelope, 0.003);
                // Spreads levels from 0.003 to 6 evenly in log over 40 intervals, so 0.134 lands
                // near p = 20. Stopping at 39.999 keeps i + 1 at 40 or less.
                const double p = std::clamp (40.0 * std::log (level / 0.003) / std::log (2000.0), 0.0, 39.999);
                const int i = (int) p;
                const double f = p - i;
                gain = lockhartGain.gains[(size_t) i] +
                       (lockhartGain.gains[(size_t) i + 1] - lockhartGain.gains[(size_t) i]) * f;
            }

            const double a = lockhartStage (1, v);
            const double b = lockhartStage (2, (2.5 * c + 1.5) * a);
            return (float) (b * lockhartOutputGain * gain);
        }

        case DistAlgorithm::cascadeFold:
        {
            double previous = 0.0;
            double last = cubicClipSlot (0, x, 1.8);

            for (int stage = 0; stage < cascadeStages; ++stage)
            {
                previous = last;
                // Slot 0 belongs to the clip, so the folds use slots 1 to 4.
                last = slots[(size_t) stage + 1].process (
                    previous, tolerance, [] (double v) { return std::sin (1.8 * v); },
                    [] (double v) { return (1.0 - std::cos (1.8 * v)) / 1.8; });
            }

            if (cascadeStages == 1)
                return (float) last;

            return (float) (previous + (last - previous) * cascadeFraction);
        }

        case DistAlgorithm::slewClip:
        {
            const double v = cubicClipSlot (1, x, 2.25);
            // The step is measured in units of slewRate and clipped to 1, so slewState moves at
            // most slewRate per call. At 96000 and c = 1 a rise of 1 takes at least 51 samples.
            const double d = (v - slewState) / slewRate;
            slewState += (float) (cubicClipSlot (0, d, 1.5) * slewRate);
            return std::tanh (slewState);
        }

        case DistAlgorithm::muLawCrush:
            return (float) plainCurve (x);

        default:
        {
            ringPhase += ringIncrement;

            // One subtraction is enough as long as the increment is below a full turn, that is, a
            // rate above the 3000 Hz reached at c = 1.
            if (ringPhase >= twoPi)
                ringPhase -= twoPi;

            return (float) ((0.5 * std::sin (ringPhase) + 0.5) * std::tanh (x));
        }
    }
}

// Repeats the static part of process, gains included, so a change to a curve there has to be made
// here too. For two algorithms process calls this directly.
double ShaperAdaaState::plainCurve (double x) const noexcept
{
    const double c = character;

    switch (algorithm)
    {
        case DistAlgorithm::singleEndedTriode:
        {
            const double t = 0.55 - 0.4 * c;
            const double k = 5.0 * c + 1.0;

            if (x < 0.0)
                return 1.3 * std::tanh (x / 1.3);

            if (x <= t)
                return x - 0.12 * x * x;

            // Continues from the knee t with the value t - 0.12 t^2 and slope 1 - 0.24 t of the
            // middle piece, so no corner appears. The ceiling is about 1.38 at c = 0 and 0.31 at c
            // = 1.
            return -std::expm1 (-(x - t) * k) * (1.0 - 0.24 * t) / k + t - 0.12 * t * t;
        }
        case DistAlgorithm::diodeClipper:
            return diodeCurve (x, c);
        case DistAlgorithm::jfetBoost:
            return 1.5 * jfetCurve (0.8 * x, c);
        case DistAlgorithm::chebyshev:
            return chebyshevCurve (x, chebyshev);
        case DistAlgorithm::lockhartFold:
        {
            const double v = 6.0 * ShaperCurves::clip3 (0.35 * x / 6.0);
            const double a = lockhartFold (*omegaTable, v);
            return lockhartFold (*omegaTable, (2.5 * c + 1.5) * a) * lockhartOutputGain;
        }
        case DistAlgorithm::cascadeFold:
        {
            double previous = 0.0;
            double last = 1.8 * ShaperCurves::clip3 (x / 1.8);

            for (int stage = 0; stage < cascadeStages; ++stage)
            {
                previous = last;
                last = std::sin (1.8 * previous);
            }

            return cascadeStages == 1 ? last : previous + (last - previous) * cascadeFraction;
        }
        case DistAlgorithm::muLawCrush:
        {
            const double t = std::tanh (x);
            const double m = std::log1p (255.0 * std::abs (t)) / muLawLog;
            const double levels = muLevels;
            // Rounding happens on the logarithmic scale, so steps are fine near zero and coarse
            // near full level. With 4 levels the magnitudes are 0, 3/255, 15/255, 63/255 and 1.
            return ShaperCurves::signOf (t) * std::expm1 (std::round (levels * m) / levels * muLawLog) / 255.0;
        }
        default:
            return 0.0;
    }
}

//==============================================================================
void CleanStage::clear() noexcept
{
    slot.clear();
    algorithm = -1;
    character = -1.0f;
}

// Algorithm and character are checked separately: a new character only marks the slot invalid, as
// its stored values belong to the old curve. After clear the character is -1, so knee and offset
// are computed again.
void CleanStage::configure (int newAlgorithm, float newCharacter) noexcept
{
    if (newAlgorithm != algorithm)
    {
        slot.clear();
        algorithm = newAlgorithm;
    }

    if (newCharacter != character)
    {
        character = newCharacter;
        slot.valid = 0;
        const double c = character;
        knee = (1.0 - c) * 0.5;
        offset = 0.35 * c;
        offsetSine = std::sin (1.2 * offset);
    }
}

double CleanStage::value (double x) const noexcept
{
    const double c = character;

    switch (algorithm)
    {
        case DistAlgorithm::softClip:
            return c * std::tanh (x) + (1.0 - c) * 1.5 * ShaperCurves::clip3 (x / 1.5);
        case DistAlgorithm::sineShaper:
            // Subtracting the sine of the offset brings silence back to 0 although the curve is
            // read off-centre.
            return std::sin (1.2 * (x + offset)) - offsetSine;
        default:
            return ShaperCurves::kneeClip (x, knee);
    }
}

// Must stay the exact antiderivative of value, case by case, or the output drifts away from the
// curve. Scaling by 1.5 inside and out turns into 2.25 here, and the constant offsetSine becomes a
// term linear in x.
double CleanStage::integral (double x) const noexcept
{
    const double c = character;

    switch (algorithm)
    {
        case DistAlgorithm::softClip:
            return c * ShaperCurves::logcosh (x) + (1.0 - c) * 2.25 * ShaperCurves::clip3Integral (x / 1.5);
        case DistAlgorithm::sineShaper:
            return -std::cos (1.2 * (x + offset)) / 1.2 - offsetSine * x;
        default:
            return ShaperCurves::kneeClipIntegral (x, knee);
    }
}

float CleanStage::process (float x) noexcept
{
    return (float) slot.process (
        x, 1e-5, [this] (double v) { return value (v); }, [this] (double v) { return integral (v); });
}

} // namespace kolvaray
