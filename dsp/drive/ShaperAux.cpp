/*
 * Runs the drive algorithms that need memory from one sample to the next: anti-aliased wave
 * folders, a saturated feedback delay, a phase modulator, a pair of formant filters and an
 * all-pass chain feeding a folder. The setters store the controls and call configure, which
 * recomputes coefficients and targets only when something changed; fold and process then handle
 * one sample per call. prepare sizes the delay buffer and sets the rate-dependent constants, so it
 * belongs before any audio. A change of algorithm goes through reset, after which configure jumps
 * to its targets instead of gliding. fold and processDisperse share foldMemory, so one object
 * follows one signal.
 */
#include "ShaperAux.h"
#include "dsp/base/DspMath.h"

#include "ShaperCurves.h"

#include <algorithm>
#include <cmath>

namespace kolvaray
{

namespace
{
    // Input steps smaller than this would make the divided difference in antiAliased a ratio of
    // two rounding errors.
    constexpr double midpointTolerance = 1.0e-5;

    // Formant frequencies in Hz for character 0, 0.5 and 1; configure interpolates between
    // neighbouring entries.
    const double firstFormant[3] = {300.0, 730.0, 270.0};
    const double secondFormant[3] = {870.0, 1090.0, 2290.0};

    double logcosh (double u) noexcept
    {
        return ShaperCurves::logcosh (u);
    }

    // fmod keeps the sign of its first argument, so -1 gives -1 and needs the added 4 to become 3.
    double wrapModulo4 (double v) noexcept
    {
        double m = std::fmod (v, 4.0);
        if (m < 0.0)
            m += 4.0;
        return m;
    }

    // Triangle wave of period 4 with slope 1 through the origin: tri(0) = 0, tri(1) = 1, tri(2) =
    // 0 and tri(3) = -1.
    double tri (double u) noexcept
    {
        return std::abs (wrapModulo4 (u + 3.0) - 2.0) - 1.0;
    }

    // Returns the mean of f between the previous and the current input, taken as the difference of
    // F divided by the step. F has to be an exact antiderivative of f; a constant offset in it
    // cancels.
    template <typename Antiderivative, typename Curve>
    double antiAliased (AntiAliasMemory& m, double x, Antiderivative&& F, Curve&& f) noexcept
    {
        // After a parameter change the stored antiderivative belongs to the old curve. Deriving it
        // again from the same previous input keeps two different curves out of one difference,
        // which a small step would blow up into a click.
        if (!m.valid)
        {
            m.previousAntiderivative = F (m.previousInput);
            m.valid = 1;
        }

        const double Fx = F (x);
        const double diff = x - m.previousInput;
        const double y = std::abs (diff) < midpointTolerance ? f (0.5 * (x + m.previousInput))
                                                             : (Fx - m.previousAntiderivative) / diff;
        m.previousInput = x;
        m.previousAntiderivative = Fx;
        return y;
    }

    double antiAliasedTanh (AntiAliasMemory& m, double x) noexcept
    {
        return antiAliased (
            m, x, [] (double v) { return logcosh (v); }, [] (double v) { return std::tanh (v); });
    }

    // Dividing by g undoes the chain rule, so g must not be zero; configure sets fold gains of 1
    // or more.
    double antiAliasedSineFold (AntiAliasMemory& m, double x, double g) noexcept
    {
        return antiAliased (
            m, x, [g] (double v) { return -std::cos (g * v) / g; }, [g] (double v) { return std::sin (g * v); });
    }

    // Taylor polynomials are accurate enough once the phase is folded into [-pi/2, pi/2].
    void polynomialSinCos (double phase, double& s, double& c) noexcept
    {
        // Brings any phase into -pi to pi first. A phase of 4 becomes -2.283, and the fold below
        // turns that into -0.858 with sign -1, giving sin = -0.757 and cos = -0.654.
        double p = phase - twoPi * std::floor ((phase + pi) / twoPi);
        double sign = 1.0;
        if (p > 0.5 * pi)
        {
            // Mirroring about pi/2 leaves the sine unchanged and negates the cosine, which is why
            // only the cosine takes the sign.
            p = pi - p;
            sign = -1.0;
        }
        else if (p < -0.5 * pi)
        {
            p = -pi - p;
            sign = -1.0;
        }

        const double p2 = p * p;
        s = p *
            (1.0 + p2 * (-1.0 / 6.0 +
                         p2 * (1.0 / 120.0 + p2 * (-1.0 / 5040.0 + p2 * (1.0 / 362880.0 + p2 * (-1.0 / 39916800.0))))));
        c = sign * (1.0 + p2 * (-0.5 + p2 * (1.0 / 24.0 +
                                             p2 * (-1.0 / 720.0 + p2 * (1.0 / 40320.0 + p2 * (-1.0 / 3628800.0))))));
    }

    int smallestPowerOfTwoAtLeast (int n) noexcept
    {
        int size = 1;
        while (size < n)
            size <<= 1;
        return size;
    }
} // namespace

// The 16 zeros match the default mask of 15, so masked reads stay inside the buffer even before
// prepare.
ShaperAuxStage::ShaperAuxStage() : tearBuffer (16, 0.0f) {}

void ShaperAuxStage::prepare (double sampleRate, double rateFactorValue)
{
    // The negated sense of the test also sends a NaN rate to the fallback.
    rate = sampleRate > 0.0 ? sampleRate : 96000.0;

    // The longest delay is one period of 40 Hz, and the 8 extra samples leave room for the
    // interpolation taps. At 96000 Hz this asks for 2408 and gets 4096. A power of two lets the
    // mask wrap indices, negative ones included.
    const int length = smallestPowerOfTwoAtLeast ((int) std::ceil (rate / 40.0) + 8);
    tearBuffer.assign ((size_t) length, 0.0f);
    mask = length - 1;

    loopLowpass = (float) (1.0 - std::exp (-twoPi * 6000.0 / rate));
    dcPole = (float) std::exp (-twoPi * 10.0 / rate);
    // Delay and feedback glide with a 10 ms time constant, and a tap crossfade lasts 10 ms.
    glide = (float) (1.0 - std::exp (-1.0 / (0.01 * rate)));
    crossfadeLength = (float) (0.01 * rate);

    splitter.prepare (rate, 20.0);
    // Limits how far the warp phase may turn per sample, in radians; rate factors below 1 lower
    // the limit in proportion.
    maxStep = (float) (3.0 * std::min (rateFactorValue, 1.0));

    // Second-order all-pass at 1 kHz with a Q of 0.7, normalised so that only a1 and a2 are
    // needed.
    const double w = twoPi * 1000.0 / rate;
    const double alpha = std::sin (w) / 1.4;
    a1 = -2.0 * std::cos (w) / (1.0 + alpha);
    a2 = (1.0 - alpha) / (1.0 + alpha);

    // The controls may equal the configured ones although the rate has changed, so the cached
    // algorithm is voided to force a full pass. reset voids it again, and the next setter call
    // then starts from the targets.
    configuredAlgorithm = -1;
    configure();
    reset();
}

void ShaperAuxStage::setAlgorithm (int newAlgorithm, float newCharacter, float newBias)
{
    // Resetting only on a new algorithm lets character and bias move during playback without
    // cutting off the tail. It has to precede configure, which reads the first-time flags that
    // reset raises.
    if (newAlgorithm != algorithm)
        reset();

    algorithm = newAlgorithm;
    character = std::clamp (newCharacter, 0.0f, 1.0f);
    bias = newBias;
    configure();
}

void ShaperAuxStage::setDriveDb (float dB)
{
    driveDb = std::clamp (dB, -60.0f, 96.0f);
    configure();
}

void ShaperAuxStage::configure()
{
    if (algorithm == configuredAlgorithm && character == configuredCharacter && driveDb == configuredDrive &&
        bias == configuredBias)
        return;

    configuredAlgorithm = algorithm;
    configuredCharacter = character;
    configuredDrive = driveDb;
    configuredBias = bias;
    // The fold gain may change below, so fold and processDisperse must derive their stored
    // antiderivative again. The tanh memories stay valid because their curve has no parameters.
    foldMemory.valid = 0;
    inverseDrive = (float) std::pow (10.0, -driveDb / 20.0);

    const double c = character;
    const double D = driveDb;

    switch (algorithm)
    {
        case DistAlgorithm::sineFold:
            foldGain = 6.0 * c + 1.5;
            break;

        case DistAlgorithm::linearFold:
        case DistAlgorithm::westCoast:
            foldGain = 3.0 * c + 1.0;
            break;

        case DistAlgorithm::tear:
        {
            const double bufferLength = (double) tearBuffer.size();
            // Character sweeps the loop from 40 Hz to 2000 Hz, or 2400 to 48 samples at 96000 Hz.
            // The limits keep all four interpolation taps on samples already written and not yet
            // overwritten.
            targetDelay = std::clamp (rate / (40.0 * std::pow (50.0, c)), 4.0, bufferLength - 6.0);
            // The first term makes the loop fall by 60 dB in 0.3 s whatever the delay; 2400
            // samples at 96000 Hz give 0.56 per pass. Drive caps it, from 0.2 at 0 dB to 0.92 at
            // 40 dB and above.
            targetFeedback = (float) std::min (std::pow (10.0, -3.0 * targetDelay / (0.3 * rate)),
                                               0.2 + 0.72 * std::clamp (D / 40.0, 0.0, 1.0));
            tearTanhBias = std::tanh ((double) bias);
            // Square root of the drive gain: 40 dB gives 10, not 100.
            halfDriveGain = (float) std::pow (10.0, D / 40.0);

            // The first pass after a reset jumps to the targets; later ones leave the glide to
            // processTear.
            if (firstConfigure)
            {
                delay = targetDelay;
                feedback = targetFeedback;
                firstConfigure = 0;
                updateTearInterpolation();
            }
            break;
        }

        case DistAlgorithm::phaseWarp:
        {
            const double w = twoPi * 120.0 * std::pow (2.0, 6.0 * c);
            followStep = (float) (1.0 - std::exp (-w / rate));
            // Up to 24 dB the second smoother is four times as fast as the first; by 48 dB both
            // run at the same cutoff.
            const double d = std::clamp ((D - 24.0) / 24.0, 0.0, 1.0);
            clipStep = (float) (1.0 - std::exp (-std::pow (4.0, 1.0 - d) * w / rate));
            depth = (float) (std::clamp (D, 0.0, 48.0) * (15.0 * pi / 48.0));
            break;
        }

        case DistAlgorithm::vowelGrowl:
        {
            const double p = 2.0 * c;
            // The segment index stops at 1, so s + 1 stays within the three entries even at
            // character 1, where f becomes 1.
            const int s = p < 1.0 ? 0 : 1;
            const double f = p - s;
            // Damping is the inverse of Q, which rises from 4 at 0 dB to 12 at 48 dB.
            const double k = 1.0 / (8.0 * std::clamp (D, 0.0, 48.0) / 48.0 + 4.0);
            const double* points[2] = {firstFormant, secondFormant};

            for (int i = 0; i < 2; ++i)
            {
                const double* P = points[i];
                // Interpolates by ratio, so character 0.25 puts the first formant at 468 Hz, the
                // geometric mean of 300 and 730. The cap keeps the tangent below away from its
                // pole at half the rate.
                const double frequency = std::min (P[s] * std::pow (P[s + 1] / P[s], f), 0.45 * rate);
                auto& filter = formants[i];
                filter.g = std::tan (pi * frequency / rate);
                filter.k = k;
                filter.h = 1.0 / (1.0 + filter.g * filter.k + filter.g * filter.g);
            }
            vowelTanhBias = std::tanh ((double) bias);
            break;
        }

        case DistAlgorithm::disperseFold:
        {
            foldGain = 6.0 * std::clamp (D / 48.0, 0.0, 1.0) + 1.5;
            // Selects 2 to 12 sections, so the index stays inside the 13 taps.
            const int n = (int) std::lround (10.0 * c) + 2;

            if (disperseFirstConfigure)
            {
                std::fill (std::begin (weights), std::end (weights), 0.0f);
                weights[n] = 1.0f;
                tap = n;
                progress = 1.0f;
                disperseFirstConfigure = 0;
            }
            else if (n != tap)
            {
                // Freeze the current mix so the next crossfade starts where this one is.
                const float q = 0.5f * (1.0f - (float) std::cos (pi * progress));
                // If a fade from tap 5 to 8 is half done when tap 3 is chosen, the weights freeze
                // at 0.5 and 0.5 and the new fade starts from there.
                for (int k = 0; k < disperseTaps; ++k)
                {
                    const float target = k == tap ? 1.0f : 0.0f;
                    weights[k] += (target - weights[k]) * q;
                }
                tap = n;
                progress = 0.0f;
            }
            break;
        }

        default:
            break;
    }
}

// Clears signal state only; the controls and rate constants survive. The raised first-time flags
// and the voided algorithm make the next configure run in full.
void ShaperAuxStage::reset()
{
    std::fill (tearBuffer.begin(), tearBuffer.end(), 0.0f);
    writeIndex = 0;
    lowpassState = 0.0f;
    previousLowpass = 0.0f;
    highpassState = 0.0f;
    std::fill (std::begin (interpolation), std::end (interpolation), 0.0f);
    interpolationStale = 1;
    firstConfigure = 1;

    splitter.reset();
    phase = 0.0f;
    followState = 0.0f;
    clipState = 0.0f;

    std::fill (std::begin (disperseS1), std::end (disperseS1), 0.0);
    std::fill (std::begin (disperseS2), std::end (disperseS2), 0.0);

    for (auto& filter : formants)
    {
        filter.s1 = 0.0;
        filter.s2 = 0.0;
    }

    foldMemory.clear();
    tearOutputMemory.clear();
    vowelInputMemory.clear();
    disperseFirstConfigure = 1;
    configuredAlgorithm = -1;
}

void ShaperAuxStage::restoreConstructionControls() noexcept
{
    algorithm = 37;
    configuredAlgorithm = -1;
    character = 0.5f;
    bias = 0.0f;
    driveDb = 0.0f;
    configuredCharacter = -1.0f;
    configuredDrive = -1.0f;
    configuredBias = 99.0f;
    inverseDrive = 1.0f;
}

// Inverts the tangent in configure, so it reports the frequency after the cap.
double ShaperAuxStage::getFormantFrequency (int index) const noexcept
{
    return std::atan (formants[std::clamp (index, 0, 1)].g) * rate / pi;
}

float ShaperAuxStage::fold (float input) noexcept
{
    const double u = input;
    const double g = foldGain;

    switch (algorithm)
    {
        case DistAlgorithm::linearFold:
            return (float) antiAliased (
                foldMemory, u,
                [g] (double v)
                {
                    // The triangle has zero mean, so its integral repeats every period and can be
                    // computed from the wrapped phase. The two pieces meet at 0.5 for t = 1, and
                    // both ends of the period give 0.5 as well.
                    const double t = wrapModulo4 (g * v + 1.0) - 1.0;
                    return (t <= 1.0 ? 0.5 * t * t : 2.0 * t - 0.5 * t * t - 1.0) / g;
                },
                [g] (double m) { return tri (g * m); });

        case DistAlgorithm::westCoast:
        {
            const double c = character;
            return (float) antiAliased (
                foldMemory, u,
                [g, c] (double v) {
                    return (-0.6 * std::cos (g * v) - 0.25 * c * std::cos (3.0 * g * v) / 3.0 + 0.2 * logcosh (g * v)) /
                           g;
                },
                [g, c] (double m)
                { return 0.25 * c * std::sin (3.0 * g * m) + 0.6 * std::sin (g * m) + 0.2 * std::tanh (g * m); });
        }

        default:
            return (float) antiAliasedSineFold (foldMemory, u, g);
    }
}

float ShaperAuxStage::process (float u) noexcept
{
    switch (algorithm)
    {
        case DistAlgorithm::tear:
            return processTear (u);
        case DistAlgorithm::phaseWarp:
            return processPhaseWarp (u);
        case DistAlgorithm::vowelGrowl:
            return processVowel (u);
        case DistAlgorithm::disperseFold:
            return processDisperse (u);
        default:
            return u;
    }
}

// Third-order Lagrange weights for reading between samples. A whole delay gives f = 1 and puts all
// the weight on tap 2; half a sample gives -0.0625, 0.5625, 0.5625 and -0.0625.
void ShaperAuxStage::updateTearInterpolation() noexcept
{
    integerDelay = (int) delay;
    const double f = 1.0 - (delay - integerDelay);
    interpolation[0] = (float) (-f * (f - 1.0) * (f - 2.0) / 6.0);
    interpolation[1] = (float) ((f + 1.0) * (f - 1.0) * (f - 2.0) / 2.0);
    interpolation[2] = (float) (-(f + 1.0) * f * (f - 2.0) / 2.0);
    interpolation[3] = (float) (f * (f + 1.0) * (f - 1.0) / 6.0);
    interpolationStale = 0;
}

float ShaperAuxStage::processTear (float u) noexcept
{
    if (delay != targetDelay)
    {
        delay += (targetDelay - delay) * glide;
        // Landing exactly on the target ends the glide, so the weights are no longer recomputed
        // per sample.
        if (std::abs (targetDelay - delay) < 0.001)
            delay = targetDelay;
        updateTearInterpolation();
    }
    else if (interpolationStale)
    {
        updateTearInterpolation();
    }

    if (feedback != targetFeedback)
        feedback += (targetFeedback - feedback) * glide;

    const float x = (u - bias) * inverseDrive;

    // Index of the oldest of the four taps. It may be negative, and the mask wraps it.
    const int base = writeIndex - integerDelay - 2;
    float r = 0.0f;
    for (int i = 0; i < 4; ++i)
        r += interpolation[i] * tearBuffer[(size_t) ((base + i) & mask)];

    lowpassState += (r - lowpassState) * loopLowpass;
    // DC blocker inside the loop, so that an offset cannot build up through the feedback.
    highpassState = dcPole * highpassState + lowpassState - previousLowpass;
    previousLowpass = lowpassState;

    // The tanh keeps every stored value within -1 to 1, whatever the input and feedback.
    const float y = std::tanh (x + feedback * highpassState);
    tearBuffer[(size_t) writeIndex] = y;
    writeIndex = (writeIndex + 1) & mask;

    // With the loop silent, v equals bias and the subtraction returns exactly the resting level to
    // zero.
    const double v = (double) halfDriveGain * y + bias;
    return (float) (antiAliasedTanh (tearOutputMemory, v) - tearTanhBias);
}

float ShaperAuxStage::processPhaseWarp (float u) noexcept
{
    const double x = (double) inverseDrive * u;
    const auto iq = splitter.split (x);

    // The modulator follows the input with drive still applied, while the signal being rotated has
    // it removed.
    followState += (u - followState) * followStep;
    const float v = std::clamp (followState, -3.0f, 3.0f);
    // Rational approximation of tanh that reaches exactly 1 at v = 3, which is why the value is
    // clamped there first.
    const float s = (v * v + 27.0f) * v / (9.0f * v * v + 27.0f);
    clipState += (s - clipState) * clipStep;

    phase += std::clamp (clipState * depth - phase, -maxStep, maxStep);

    double sine = 0.0, cosine = 1.0;
    polynomialSinCos (phase, sine, cosine);
    // Rotates the split pair by phase: phase 0 passes iq.a unchanged.
    return (float) (iq.a * cosine - iq.b * sine);
}

float ShaperAuxStage::processVowel (float u) noexcept
{
    const double x = antiAliasedTanh (vowelInputMemory, u) - vowelTanhBias;

    double bands[2];
    for (int i = 0; i < 2; ++i)
    {
        auto& f = formants[i];
        // Solves the filter's feedback within the sample, using h from configure, so the two
        // states must be updated in this order.
        const double hp = (x - (f.g + f.k) * f.s1 - f.s2) * f.h;
        const double b = f.g * hp + f.s1;
        f.s1 = b + f.g * hp;
        const double l = f.g * b + f.s2;
        f.s2 = l + f.g * b;
        bands[i] = b;
    }

    return (float) (0.3 * x + bands[0] + 0.7079 * bands[1]);
}

float ShaperAuxStage::processDisperse (float u) noexcept
{
    double taps[disperseTaps];
    taps[0] = u;

    double x = u;
    for (int i = 0; i < disperseSections; ++i)
    {
        // All-pass section: it changes phase but not level, so the taps differ only in dispersion.
        // taps[i] holds the signal after i sections.
        const double y = a2 * x + disperseS1[i];
        disperseS1[i] = a1 * (x - y) + disperseS2[i];
        disperseS2[i] = x - a2 * y;
        x = y;
        taps[i + 1] = y;
    }

    double v = 0.0;
    if (progress < 1.0f)
    {
        // Must stay the same curve as the freeze in configure, or changing taps during a fade
        // would jump.
        const double q = 0.5 * (1.0 - std::cos (pi * progress));
        for (int k = 0; k < disperseTaps; ++k)
        {
            const double target = k == tap ? 1.0 : 0.0;
            v += (weights[k] + (target - weights[k]) * q) * taps[k];
        }
        progress = std::min (progress + 1.0f / crossfadeLength, 1.0f);
    }
    else
    {
        v = taps[tap];
    }

    return (float) antiAliasedSineFold (foldMemory, v, foldGain);
}

} // namespace kolvaray
