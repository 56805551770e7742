/*
 * Runs the ladder, MS-20 and formant characters of the filter. designCharacter turns cutoff,
 * resonance and drive into target coefficients and sets increments that reach them in eight
 * samples. stepCharacterCoefficients must then run once per sample, before tickCharacter is called
 * for each channel, since the channels share coefficients but have their own states. Gains such as
 * the ladder's feedback change at once at a design; only the coefficient array is ramped.
 */
#include "FilterCore.h"
#include "dsp/base/DspMath.h"

#include <algorithm>
#include <cmath>

namespace kolvaray
{

namespace
{
    // Equals the lowest value ms20K can take, so the second stage of the MS-20 band-pass stays at
    // minimum resonance whatever the knob says.
    constexpr float ms20BandK = 0.586f;

    // Level correction for the saturators: about 1.0 at a drive of 1, falling to about 0.396 at 6.
    // The drive must be above zero; the callers pass 1 to 6.
    float ladderNormaliser (float drive) noexcept
    {
        return 0.6103f * std::pow (drive, -2.642f) + 0.3903f;
    }
} // namespace

void FilterCore::designCharacter (int newCharacter, int mode, float cutoffHz, float resonance, float drive,
                                  float smoothing, bool initial) noexcept
{
    const double fs = characterSampleRate;
    const float fc = std::clamp (cutoffHz, 20.0f, std::min (0.45f * (float) fs, 20000.0f));

    character = newCharacter;
    // The ladder has no notch output, so that mode falls back to low-pass here, and the mix and
    // output choices below follow characterMode.
    characterMode = (newCharacter == FilterCharacter::ladder && mode == FilterMode::notch) ? FilterMode::lowPass : mode;

    // A negative smoothedResonance marks that no value has been taken yet, so the first design
    // adopts the settings without a glide.
    if (smoothedResonance >= 0.0f && !initial)
    {
        smoothedResonance = (smoothedResonance - resonance) * smoothing + resonance;
        smoothedDrive = (smoothedDrive - drive) * smoothing + drive;
    }
    else
    {
        smoothedResonance = resonance;
        smoothedDrive = drive;
    }

    const float r = std::clamp (smoothedResonance, 0.0f, 1.0f);
    const float d = std::clamp (smoothedDrive / 24.0f, 0.0f, 1.0f);

    float design[7] = {};

    switch (newCharacter)
    {
        case FilterCharacter::ladder:
        {
            design[0] = (float) (1.0 - std::exp (-2.0 * pi * (double) fc / fs));
            ladderInputDrive = 1.0f + 5.0f * d;
            ladderFeedbackDrive = 0.96f + 0.04f * ladderInputDrive;
            ladderInputNormaliser = ladderNormaliser (ladderInputDrive);
            ladderFeedbackNormaliser = ladderNormaliser (ladderFeedbackDrive);
            // Dividing by the feedback drive and its normaliser cancels their small-signal gain,
            // as the saturator has slope 1 at zero. The loop gain for quiet signals is thus 0.4 to
            // 4.32 over the resonance range, whatever the drive.
            ladderK = (0.98f * r + 0.1f) * 4.0f / (ladderFeedbackDrive * ladderFeedbackNormaliser);
            ladderPassbandMix = characterMode == FilterMode::highPass ? 0.0f : 0.5f;
            // Undoes the input stage's small-signal gain, leaving a fixed factor of 1.2, so more
            // drive adds saturation rather than level on quiet signals.
            ladderOutputGain = 1.2f / (ladderInputNormaliser * ladderInputDrive);
            coefficientCount = 1;
            break;
        }

        case FilterCharacter::ms20:
        {
            const double t = std::tan (pi * (double) fc / fs);
            design[0] = (float) (t / (1.0 + t));
            ms20K = 1.474f * std::sqrt (r) + 0.586f;
            // The 0.02 keeps this above zero for the reciprocal below.
            ms20D = 1.2f * r * r * r + 6.0f * d + 0.02f;
            ms20InvD = 1.0f / ms20D;
            coefficientCount = 1;
            break;
        }

        default:
        {
            // Cutoff picks a vowel here, not a corner frequency: about 632 Hz, halfway from 20 Hz
            // to 20 kHz on a log scale, gives position 2 and so 270 and 2290 Hz.
            const auto formants = vowelFormantsAt (cutoffToVowelPosition (fc));
            formantDamping = 1.0f / (4.0f * std::pow (8.0f, r));
            const float top = 0.45f * (float) fs;
            const float frequencies[2] = {formants.f1, formants.f2};
            for (int j = 0; j < 2; ++j)
            {
                const float gf = (float) std::tan (pi * (double) std::clamp (frequencies[j], 20.0f, top) / fs);
                const float a1 = 1.0f / (1.0f + gf * (gf + formantDamping));
                design[3 * j] = a1;
                design[3 * j + 1] = gf * a1;
                design[3 * j + 2] = gf * gf * a1;
            }
            coefficientCount = 6;
            break;
        }
    }

    if (initial || !hasCoefficients)
    {
        for (int j = 0; j < coefficientCount; ++j)
        {
            coefficients[j] = design[j];
            increments[j] = 0.0f;
        }
    }
    else
    {
        // An eighth of the distance per sample matches the eight samples between designs.
        // Measuring from the current value keeps rounding from building up.
        for (int j = 0; j < coefficientCount; ++j)
            increments[j] = (design[j] - coefficients[j]) * 0.125f;
    }
    hasCoefficients = true;
}

void FilterCore::stepCharacterCoefficients() noexcept
{
    for (int j = 0; j < coefficientCount; ++j)
        coefficients[j] += increments[j];

    const float c0 = coefficients[0];
    if (character == FilterCharacter::ladder)
    {
        // The two weights add up to c0, so each ladder stage passes a constant input at unity
        // gain.
        ladderA = c0 * 0.7692308f;
        ladderB = c0 * 0.23076923f;
    }
    else if (character == FilterCharacter::ms20)
    {
        // loop peaks at 0.25 when c0 is 0.5, and ms20K reaches at most 2.06, so the divisor stays
        // above 0.48. It must follow c0 each sample, or the solved feedback no longer fits the
        // coefficient.
        const float loop = (1.0f - c0) * c0;
        ms20Compensation = 1.0f / (1.0f - loop * ms20K);
        ms20BandCompensation = 1.0f / (1.0f - loop * ms20BandK);
    }
}

// Unity slope near zero and a ceiling of 1 / ms20D. At the lowest settings the curve is skipped
// and the signal stays linear.
float FilterCore::saturate (float u) const noexcept
{
    return ms20D <= 0.03f ? u : filterSaturator (ms20D * u) * ms20InvD;
}

float FilterCore::tickLadder (int channel, float x) noexcept
{
    float* s = ladderStates[channel];
    const float a = ladderA;
    const float b = ladderB;

    const float u = filterSaturator (x * ladderInputDrive) * ladderInputNormaliser;
    const float f = filterSaturator (s[4] * ladderFeedbackDrive) * ladderFeedbackNormaliser;
    // Feedback comes from the previous sample's output, so no equation has to be solved. The input
    // share offsets the bass lost to resonance: for quiet lows and a loop gain of 4, a mix of 0.5
    // passes 3/5 of the input instead of 1/5.
    const float in = (u * ladderPassbandMix - f) * ladderK + u;

    const float y1 = s[1] + a * (in - s[1]) + b * (s[0] - s[1]);
    const float y2 = s[2] + a * (y1 - s[2]) + b * (s[1] - s[2]);
    const float y3 = s[3] + a * (y2 - s[3]) + b * (s[2] - s[3]);
    const float y4 = s[4] + a * (y3 - s[4]) + b * (s[3] - s[4]);
    // Each stage above needs its predecessor's old value, so states are written only after all
    // four outputs exist.
    s[0] = in;
    s[1] = y1;
    s[2] = y2;
    s[3] = y3;
    s[4] = y4;

    switch (characterMode)
    {
        case FilterMode::highPass:
            // Binomial weights cancel when all stages agree, which removes constant input.
            return ladderOutputGain * (in - 4.0f * y1 + 6.0f * y2 - 4.0f * y3 + y4);
        case FilterMode::bandPass:
            return ladderOutputGain * (y2 - 2.0f * y3 + y4);
        default:
            return ladderOutputGain * y4;
    }
}

float FilterCore::tickMs20LowPass (float* s, float x, float k, float compensation) const noexcept
{
    const float g = coefficients[0];
    const float h = 1.0f - g;
    const float v = (x - s[0]) * g;
    const float l1 = v + s[0];
    s[0] = l1 + v;
    // Solves the feedback loop for the current sample as if it were linear, then subtracts the
    // direct signal. Only the feedback part is saturated before l1 is added back.
    const float u = (l1 + k * (h * h * s[1] - h * s[2])) * compensation - l1;
    const float w = (saturate (u) + l1 - s[1]) * g;
    const float l2 = w + s[1];
    s[1] = l2 + w;
    const float z = (l2 - s[2]) * g;
    s[2] += 2.0f * z;
    return l2;
}

float FilterCore::tickMs20HighPass (float* s, float x, float k, float compensation) const noexcept
{
    const float g = coefficients[0];
    const float h = 1.0f - g;
    const float v = (x - s[0]) * g;
    const float hp = x - (v + s[0]);
    s[0] = v + s[0] + v;
    // Same solution as in the low-pass, but here the feedback is the low-passed output of the
    // second high-pass.
    const float u = (hp + k * (h * s[2] - h * g * s[1])) * compensation - hp;
    const float p = saturate (u) + hp;
    const float w = (p - s[1]) * g;
    const float out = p - (w + s[1]);
    s[1] += 2.0f * w;
    const float z = (out - s[2]) * g;
    s[2] += 2.0f * z;
    return out;
}

float FilterCore::tickFormant (int channel, float x) noexcept
{
    float* s = formantStates[channel];
    float band[2];
    for (int j = 0; j < 2; ++j)
    {
        const float a1 = coefficients[3 * j];
        const float a2 = coefficients[3 * j + 1];
        const float a3 = coefficients[3 * j + 2];
        float& ic1 = s[2 * j];
        float& ic2 = s[2 * j + 1];
        const float d = x - ic2;
        const float lp = a2 * ic1 + ic2 + a3 * d;
        const float bp = a1 * ic1 + a2 * d;
        // Both outputs are computed before either state changes, as each depends on the two old
        // states.
        ic1 = 2.0f * bp - ic1;
        ic2 = 2.0f * lp - ic2;
        band[j] = bp;
    }
    // Multiplying by the damping holds each resonance peak level as it narrows; the second formant
    // is mixed in at 0.7.
    return 2.0f * (formantDamping * band[0] + 0.7f * formantDamping * band[1]);
}

float FilterCore::tickCharacter (int channel, float x) noexcept
{
    switch (character)
    {
        case FilterCharacter::ladder:
            return tickLadder (channel, x);

        case FilterCharacter::ms20:
            switch (characterMode)
            {
                case FilterMode::lowPass:
                    return tickMs20LowPass (ms20LowPassStates[channel], x, ms20K, ms20Compensation);
                case FilterMode::highPass:
                    return tickMs20HighPass (ms20HighPassStates[channel], x, ms20K, ms20Compensation);
                case FilterMode::bandPass:
                {
                    // Low-pass into high-pass in series, with a separate state set for the second
                    // stage. The notch below instead sums both filters fed with the same input.
                    const float low = tickMs20LowPass (ms20LowPassStates[channel], x, ms20K, ms20Compensation);
                    return tickMs20HighPass (ms20SecondHighPassStates[channel], low, ms20BandK, ms20BandCompensation);
                }
                default:
                    return tickMs20LowPass (ms20LowPassStates[channel], x, ms20K, ms20Compensation) +
                           tickMs20HighPass (ms20HighPassStates[channel], x, ms20K, ms20Compensation);
            }

        default:
            return tickFormant (channel, x);
    }
}

} // namespace kolvaray
