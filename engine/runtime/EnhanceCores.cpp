/*
 * Enhances one sample frame at a time with saturation, added harmonics, equalisation and
 * level-dependent gains. prepareEnhanceCores sets the rate and must come first;
 * updateEnhanceControls and designEnhanceFilters then turn the amount p and the per-core amounts
 * into parameters and filter coefficients. The legacy path runs its whole chain here, while the
 * current path hands the main work to cores.engine. Both end in the same glue and punch gains,
 * which are computed from the peak over the channels so that the stereo balance is kept.
 */
#include "EnhanceCores.h"
#include "dsp/base/DspMath.h"

#include <algorithm>
#include <cmath>

namespace kolvaray
{
namespace
{
    constexpr double ln2 = 0.69314718055994530942;
    constexpr double adaaThreshold = 1e-7;

    // Positions in the ten-entry amounts array, so the values must match the order its caller
    // uses.
    enum Core
    {
        console = 5,
        exciter = 6,
        air = 7,
        presence = 8,
        punch = 9
    };

    float decayCoefficient (double seconds, double rate) noexcept
    {
        // The envelopes compute target + (state - target) * coefficient, so the remaining distance
        // falls to 1/e after the given time. At 96000 Hz, 1 ms gives exp(-1 / 96), about 0.99.
        return (float) std::exp (-1.0 / (seconds * rate));
    }

    float smoothStep (float x) noexcept
    {
        const float c = std::clamp (x, 0.0f, 1.0f);
        return (3.0f - 2.0f * c) * c * c;
    }

    struct EyeHalves
    {
        float a; // first half of the travel
        float b; // second half
    };

    // At p = 0.25 the halves are 0.5 and 0; at p = 0.75 they are 1 and 0.5. The second starts only
    // once the first is full.
    EyeHalves halvesOf (float p) noexcept
    {
        return {std::min (2.0f * p, 1.0f), std::clamp (2.0f * p - 1.0f, 0.0f, 1.0f)};
    }

    struct LegacyEqualiser
    {
        int bandType;
        float q;
    };

    // Entry i belongs with frequency[i] and gainDb[i] in designEnhanceFilters and with
    // cores.equalisers[i], so all four must keep one order.
    constexpr LegacyEqualiser legacyEqualisers[5] = {
        {BandType::bell1, 0.45f},       {BandType::bell1, 0.5f}, {BandType::highShelf, 0.7071f},
        {BandType::highShelf, 0.7071f}, {BandType::bell2, 0.7f},
    };
} // namespace

void ConsoleSaturator::setShape (double g, double b, double n) noexcept
{
    // An unchanged shape keeps the stored antiderivatives, which are still valid for it.
    if (g == drive && b == bias && n == normaliser)
        return;
    drive = g;
    bias = b;
    normaliser = n;
    tanhBias = std::tanh (b);
    // The stored values belong to the old curve. Subtracting them from values of the new one would
    // give a false jump, so step recomputes them from the previous input, which is kept.
    noPrevious[0] = noPrevious[1] = 1;
}

void ConsoleSaturator::clearMemory() noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        previousAntiderivative[c] = 0.0;
        previousInput[c] = 0.0;
        // The antiderivative at input 0 is not 0 when there is a bias, so the zero stored above
        // must not be used.
        noPrevious[c] = 1;
    }
}

double ConsoleSaturator::curve (double x) const noexcept
{
    // Subtracting tanhBias maps 0 to 0 despite the bias. The normaliser from updateEnhanceControls
    // makes the slope there 1, so quiet signals pass at unchanged level.
    return (std::tanh (drive * x + bias) - tanhBias) * normaliser;
}

double ConsoleSaturator::antiderivative (double x) const noexcept
{
    // Uses ln cosh(v) = v + ln(1 + exp(-2v)) - ln 2, which does not overflow for large v as cosh
    // would. The absolute value is allowed because cosh is even. The drive must not be 0.
    const double v = std::abs (drive * x + bias);
    return ((std::log1p (std::exp (-2.0 * v)) + v - ln2) / drive - x * tanhBias) * normaliser;
}

// Returns the mean of the curve between the previous input and this one, as the difference of
// antiderivatives over the input step. This reduces aliasing, and each channel's samples must
// arrive in order.
double ConsoleSaturator::step (int channel, double x) noexcept
{
    const double previous = previousInput[channel];
    const double f1 = antiderivative (x);
    const double f0 = noPrevious[channel] != 0 ? antiderivative (previous) : previousAntiderivative[channel];
    // Stored before the branch below, so the next call finds a matching pair whichever way this
    // one returns.
    previousInput[channel] = x;
    previousAntiderivative[channel] = f1;
    noPrevious[channel] = 0;

    const double dx = x - previous;
    // Dividing two tiny differences would magnify rounding errors, or divide by 0 on a repeated
    // input. The curve at the midpoint is a close match over so short a step.
    if (std::abs (dx) <= adaaThreshold)
        return curve (0.5 * (x + previous));
    return (f1 - f0) / dx;
}

void designEnhanceSection (FloatSection& section, double sampleRate, double frequency, bool highPass) noexcept
{
    section.designButterworth (sampleRate, frequency, highPass);
}

// The cutoffs come from the arguments, not from the numbers in the section names. The air times
// are shorter than the glue ones: the fast attack is 1 ms against 10 ms.
void EnhanceBank::design (double fs, double warmthLowpass, double warmthPostLowpass, double airLowpass,
                          double airHighpass, double airBandLowpass) noexcept
{
    designEnhanceSection (lowpass250, fs, warmthLowpass, false);
    designEnhanceSection (lowpass600, fs, warmthPostLowpass, false);
    designEnhanceSection (highpass3000, fs, airHighpass, true);
    designEnhanceSection (lowpass12000, fs, airBandLowpass, false);
    airLowpassCoefficient = (float) std::exp (-2.0 * pi * airLowpass / fs);
    fastAttack = decayCoefficient (0.001, fs);
    fastRelease = decayCoefficient (0.05, fs);
    slowCoefficient = decayCoefficient (0.4, fs);
    gainGlide = decayCoefficient (0.005, fs);
    glueFastAttack = decayCoefficient (0.01, fs);
    glueFastRelease = decayCoefficient (0.06, fs);
    glueSlowCoefficient = decayCoefficient (0.6, fs);
    glueGainGlide = decayCoefficient (0.008, fs);
}

void EnhanceBank::reset() noexcept
{
    for (auto* s : {&lowpass250, &lowpass600, &highpass3000, &lowpass12000})
        s->clear();
    for (int c = 0; c < 2; ++c)
    {
        airLow[c] = fastEnvelope[c] = slowEnvelope[c] = 0.0f;
        // Gains rest at 1, so processing resumes at unity instead of fading in from silence.
        expansionGain[c] = 1.0f;
    }
    glueFast = glueSlow = 0.0f;
    glueGain = 1.0f;
}

void prepareEnhanceCores (EnhanceCores& cores, double sampleRate) noexcept
{
    const double fs = sampleRate > 0.0 ? sampleRate : 96000.0;
    // The fallback rate is stored too, because designEnhanceFilters designs from this field.
    cores.sampleRate = fs;
    cores.bank.design (fs, 250.0, 600.0, 4000.0, 3000.0, 12000.0);
    cores.highpass3000.designButterworth (fs, 3000.0, true);
    cores.highpass500.designButterworth (fs, 500.0, true);
    cores.dcCoefficient = (float) std::exp (-2.0 * pi * 5.0 / fs);
    cores.punchFastAttack = decayCoefficient (0.0003, fs);
    cores.punchSlowAttack = decayCoefficient (0.015, fs);
    cores.punchRelease = decayCoefficient (0.08, fs);
    for (auto& e : cores.equalisers)
        e = initCascade();
    cores.engine.prepare (fs);
    resetEnhanceCores (cores);
}

void resetEnhanceCores (EnhanceCores& cores) noexcept
{
    cores.console.clearMemory();
    cores.bank.reset();
    cores.signalUp.reset();
    cores.exciterUp.reset();
    cores.decimator.reset();
    cores.highpass3000.clear();
    cores.highpass500.clear();
    // Only the running state is zeroed. The coefficients stay, so a reset needs no new design.
    for (auto& e : cores.equalisers)
        for (auto& s : e.sections)
            s.s1[0] = s.s1[1] = s.s2[0] = s.s2[1] = 0.0f;
    for (int c = 0; c < 2; ++c)
    {
        cores.pathDelay[c] = 0.0f;
        cores.dcInput[c] = cores.dcOutput[c] = 0.0f;
    }
    cores.punchFast = cores.punchSlow = 0.0f;
    cores.engine.reset();
}

void updateEnhanceControls (EnhanceCores& cores, float p, const float (&amounts)[10], float el,
                            bool currentVoicing) noexcept
{
    auto& params = cores.params;
    const auto [a, b] = halvesOf (p);
    const auto& voicing = cores.engine.getVoicing();

    // In the legacy formula the gain rises to 1 dB at p = 0.5, is back at 0 at p = 0.75 (0.5 -
    // 0.5) and ends at -1 dB.
    const float gainDb =
        currentVoicing ? voicing.outputGainA * a + (voicing.outputGainB - voicing.outputGainA) * b : (1.0f - b) * a - b;
    cores.outputGain = std::pow (10.0f, gainDb / 20.0f);

    if (currentVoicing)
        cores.engine.setInputs (p, amounts, el);

    const double g = std::pow (10.0, 14.0 * a * amounts[console] / 20.0);
    const double bias = 0.6 * a;
    const double tanhBias = std::tanh (bias);
    // The inverse of the curve's slope at 0. With a = 1 and an amount of 1, g is about 5.01 and
    // the bias 0.6, giving about 1 / (0.712 * 5.01) = 0.28.
    const double normaliser = 1.0 / ((1.0 - tanhBias * tanhBias) * g);
    params.consoleDrive = (float) g;
    params.consoleBias = (float) bias;
    params.tanhConsoleBias = (float) tanhBias;
    params.consoleNormaliser = (float) normaliser;
    cores.console.setShape (g, bias, normaliser);

    params.consoleSoftLimitGain = std::pow (10.0f, 10.0f * a * amounts[console] / 20.0f);
    // Zero up to a = 0.1, then a smooth rise: a = 0.55 gives 0.5 * 0.8 = 0.4 at an amount of 1.
    // The cap keeps the blend at 0.8 or less for larger amounts.
    params.consoleBlend = smoothStep ((a - 0.1f) / 0.9f) * 0.8f * std::min (amounts[console], 1.0f);

    params.exciterGain = (0.05f * a + 0.05f * b) * amounts[exciter];
    params.punchExponent = (0.2f * b + 0.7f * a) * amounts[punch];

    // Depends on b alone, so the glue target stays at 1 through the first half of the travel.
    params.glueExponent = (currentVoicing ? voicing.glueFactor : 0.6f) * b * amounts[punch];
    params.glueLimit = currentVoicing ? voicing.glueLimit : 4.0f;

    params.consoleWarmth = b * amounts[console];
    params.warmthDrive = std::pow (10.0f, 12.0f / 20.0f);
    params.warmthBias = 0.5f;
    params.tanhWarmthBias = std::tanh (0.5f);
    // Gives the warmth curve a slope of 1 at 0, which lets processEnhanceLegacy subtract the dry
    // low band and keep mostly the distortion.
    params.warmthNormaliser = 1.0f / ((1.0f - params.tanhWarmthBias * params.tanhWarmthBias) * params.warmthDrive);

    params.airExpansion = b * amounts[air];
    params.expansionExponent = 0.6f;
    params.expansionLimit = 2.5f;
}

void designEnhanceFilters (EnhanceCores& cores, float p, const float (&amounts)[10]) noexcept
{
    // The absolute value gives a negative p the same filters as the positive one.
    const auto [a, b] = halvesOf (std::abs (p));
    const float frequency[5] = {95.0f - 8.0f * b, 2500.0f, 10000.0f, 15000.0f, 6500.0f};
    // At p = 0.75 with amounts of 1 the first band gets 8.5 + 1.75 = 10.25 dB and the second 10 -
    // 0.75 = 9.25 dB. The last two stay at 0 dB until the second half begins.
    const float gainDb[5] = {
        (8.5f * a + 3.5f * b) * amounts[presence],
        (10.0f * a - 1.5f * b) * amounts[presence],
        7.5f * a * amounts[air],
        6.0f * b * amounts[air],
        5.0f * b * amounts[air],
    };

    for (int i = 0; i < 5; ++i)
    {
        CascadeRequest request;
        request.frequency = frequency[i];
        request.gainDb = gainDb[i];
        request.q = legacyEqualisers[i].q;
        request.slope = 3;
        request.extraA = -30.0f;
        request.extraB = 0.0f;

        BiquadCascade design;
        designCascade (design, legacyEqualisers[i].bandType, request, cores.sampleRate);
        copyCascadeKeepingState (cores.equalisers[i], design);
    }
}

// The channel loop leaves each channel's result in out and gathers one peak of the input above 500
// Hz. Glue and punch follow the loop because they need every channel.
void processEnhanceLegacy (EnhanceCores& cores, const float* in, float* out, int channels) noexcept
{
    const auto& params = cores.params;
    auto& bank = cores.bank;
    channels = std::clamp (channels, 1, 2);
    float peak = 0.0f;

    for (int c = 0; c < channels; ++c)
    {
        const float x = in[c];
        const float h3 = cores.highpass3000.process (c, x);
        peak = std::max (peak, std::abs (cores.highpass500.process (c, x)));

        const auto xs = cores.signalUp.upsample (c, x);
        const auto es = cores.exciterUp.upsample (c, h3);
        const float signal2x[2] = {xs.y0, xs.y1};
        const float exciter2x[2] = {es.y0, es.y1};
        float shaped[2];
        for (int j = 0; j < 2; ++j)
        {
            // Runs at twice the rate, so the two samples must go through in time order for the
            // saturator's history to be right.
            const float s = (float) cores.console.step (c, signal2x[j]);
            const float t = params.consoleSoftLimitGain * s;
            // A soft limiter with slope 1 at 0 that approaches 1 / consoleSoftLimitGain: a gain of
            // 3.16 holds the result under about 0.32.
            const float r = t / std::sqrt (t * t + 1.0f) / params.consoleSoftLimitGain;
            const float blended = s + (r - s) * params.consoleBlend;
            shaped[j] = blended + std::tanh (4.0f * exciter2x[j]) * params.exciterGain;
        }

        // Takes the decimator output of the previous call, so this path lags by one extra sample.
        float z = cores.pathDelay[c];
        cores.pathDelay[c] = cores.decimator.downsample (c, shaped[0], shaped[1]);

        if (params.consoleWarmth > 0.0f)
        {
            const float l = bank.lowpass250.process (c, z);
            // The shaped low band minus the low band itself, so only the change made by the
            // saturation is filtered and added back.
            const float v = (std::tanh (l * params.warmthDrive + params.warmthBias) - params.tanhWarmthBias) *
                                params.warmthNormaliser -
                            l;
            z += bank.lowpass600.process (c, v) * params.consoleWarmth;
        }

        // A DC blocker with its corner at about 5 Hz. Its output is stored before the air and
        // equaliser stages change y, as its feedback must see only its own result.
        float y = z - cores.dcInput[c] + cores.dcCoefficient * cores.dcOutput[c];
        cores.dcInput[c] = z;
        cores.dcOutput[c] = y;

        bank.airLow[c] += (y - bank.airLow[c]) * (1.0f - bank.airLowpassCoefficient);
        const float k = std::abs (bank.lowpass12000.process (c, bank.highpass3000.process (c, y)));
        // The envelopes run even when the expansion is off, so they are up to date when it is
        // turned on.
        bank.fastEnvelope[c] =
            k + (bank.fastEnvelope[c] - k) * (k > bank.fastEnvelope[c] ? bank.fastAttack : bank.fastRelease);
        bank.slowEnvelope[c] = k + (bank.slowEnvelope[c] - k) * bank.slowCoefficient;
        if (params.airExpansion > 0.0f)
        {
            // The ratio exceeds 1 when the high band has dropped below its slower average, and is
            // under 1 on an onset. The small offsets pull it to 1 in silence and avoid dividing by
            // 0.
            const float ratio = clampedPowerGain ((bank.slowEnvelope[c] + 1e-5f) / (bank.fastEnvelope[c] + 1e-5f),
                                                  params.expansionExponent, params.expansionLimit);
            bank.expansionGain[c] = ratio + (bank.expansionGain[c] - ratio) * bank.gainGlide;
            // Only the part above the air lowpass is scaled, so a gain of 1 leaves y unchanged.
            y += (bank.expansionGain[c] - 1.0f) * params.airExpansion * (y - bank.airLow[c]);
        }

        for (auto& e : cores.equalisers)
            y = tickCascade (e, c, y);

        out[c] = y;
    }

    applyGlueGain (bank, params, out, channels);
    punchTransientGain (cores, out, channels, peak);
}

void processEnhanceCurrent (EnhanceCores& cores, const float* x, const float* d, float* out, int channels) noexcept
{
    channels = std::clamp (channels, 1, 2);
    float peak = 0.0f;
#if defined(__SSE2__)
    if (channels == 2)
    {
        float high[4];
        _mm_storeu_ps (high, processPair (cores.highpass500, loadScalars (x)));
        // Only the first two lanes carry channels; the others are ignored.
        peak = std::max (std::max (peak, std::abs (high[0])), std::abs (high[1]));
    }
    else
#endif
        for (int c = 0; c < channels; ++c)
            peak = std::max (peak, std::abs (cores.highpass500.process (c, x[c])));

    // The loudness measurement has to see the glue and transient gains, so it runs after them.
    cores.engine.setFinishedByCaller (true);
    // The peak was measured on the input above, so the punch gain follows the incoming transients
    // and not the engine's output.
    cores.engine.process (x, d, out, channels);
    applyGlueGain (cores.bank, cores.params, out, channels);
    punchTransientGain (cores, out, channels, peak);
    cores.engine.finish (d, out, channels);
}

float applyGlueGain (EnhanceBank& bank, const EnhanceParams& params, float* out, int channels) noexcept
{
    float peak = 0.0f;
    for (int c = 0; c < channels; ++c)
        peak = std::max (peak, std::abs (out[c]));

    // A sudden rise lifts the fast envelope first, so slow / fast drops below 1: 0.25 against 0.5
    // gives 0.5. The envelopes also run while the exponent is 0.
    bank.glueFast = peak + (bank.glueFast - peak) * (peak > bank.glueFast ? bank.glueFastAttack : bank.glueFastRelease);
    bank.glueSlow = peak + (bank.glueSlow - peak) * bank.glueSlowCoefficient;

    float target = 1.0f;
    if (params.glueExponent > 0.0f)
        target =
            clampedPowerGain ((bank.glueSlow + 1e-5f) / (bank.glueFast + 1e-5f), params.glueExponent, params.glueLimit);
    // Glides over about 8 ms, so the gain returns smoothly to 1 when the glue is turned off.
    bank.glueGain = target + (bank.glueGain - target) * bank.glueGainGlide;

    if (bank.glueGain != 1.0f)
        for (int c = 0; c < channels; ++c)
            out[c] *= bank.glueGain;
    return bank.glueGain;
}

float punchTransientGain (EnhanceCores& cores, float* out, int channels, float peak) noexcept
{
    // Both envelopes share one release and differ only in attack, 0.3 ms against 15 ms, so their
    // ratio opens on an onset. They are updated before the early return to stay current while
    // punch is off.
    cores.punchFast =
        peak + (cores.punchFast - peak) * (peak > cores.punchFast ? cores.punchFastAttack : cores.punchRelease);
    cores.punchSlow =
        peak + (cores.punchSlow - peak) * (peak > cores.punchSlow ? cores.punchSlowAttack : cores.punchRelease);
    const float exponent = cores.params.punchExponent;
    if (exponent <= 0.0f)
        return 1.0f;

    // The lower limit of 1 means that this stage only boosts. A ratio of 4 with exponent 0.7 would
    // give about 2.64, which the next line caps at 2.
    const float ratio = std::clamp ((cores.punchFast + 1e-6f) / (cores.punchSlow + 1e-6f), 1.0f, 4.0f);
    // 1 to any power is 1.
    const float gain = ratio == 1.0f ? 1.0f : std::min (std::pow (ratio, exponent), 2.0f);
    for (int c = 0; c < channels; ++c)
        out[c] *= gain;
    return gain;
}

} // namespace kolvaray
