/*
 * Filters a block in place with a state-variable filter or one of the character filters, while an
 * envelope follower on the input moves the cutoff. process runs the envelope, the ramps and the
 * filter for each sample, and calls updateControl every eighth sample for the costly maths; g then
 * moves to its new target in eight equal steps. The initialised flag separates a fresh start,
 * where smoothed values jump to their targets, from normal running, where they glide. prepare must
 * run first, as the smoothing factors depend on the sample rate.
 */
#include "FilterCore.h"
#include "dsp/base/DspMath.h"

#include <algorithm>
#include <cmath>

namespace kolvaray
{

namespace
{
    constexpr float sqrt2 = 1.41421356f;

    // Maps -48 dB to 0 and 0 dB to 1, so a level of 0.063, about -24 dB, gives 0.5. The floor
    // keeps silence out of the logarithm.
    float envelopePosition (float level) noexcept
    {
        const float dB = 20.0f * std::log10 (std::max (level, 1.0e-6f));
        return std::clamp ((dB + 48.0f) / 48.0f, 0.0f, 1.0f);
    }
} // namespace

void FilterCore::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    characterSampleRate = newSampleRate;
    clearSvfStates();
    clearCharacterStates();
    smoothedResonance = -1.0f;
    smoothedDrive = -1.0f;
    // One step per control update, hence the 8: at 48 kHz, 10 ms is 480 samples and the factor
    // exp(-8 / 480), about 0.983. mixStep, in contrast, is applied per sample and crosses the full
    // range in 5 ms.
    controlSmoothing = (float) std::exp (-8.0 / (0.01 * newSampleRate));
    mixStep = (float) (1.0 / (0.005 * newSampleRate));
    knobGlideFactor = (float) std::exp (-8.0 / (0.015 * newSampleRate));
    reset();
}

void FilterCore::reset() noexcept
{
    clearSvfStates();
    clearCharacterStates();
    hasCoefficients = false;
    smoothedResonance = -1.0f;
    smoothedDrive = -1.0f;
    envelopeLevel = 0.0f;
    liveCutoff = 1000.0f;
    // g, the damping and the knob glide are left as they are, because the next process call seeds
    // them while this flag is false.
    initialised = false;
    silent = true;
    // Negative means no mix has been taken yet; process then adopts the first one without a fade.
    smoothedMix = -1.0f;
}

void FilterCore::clearSvfStates() noexcept
{
    for (auto& s : svfStates)
        s[0] = s[1] = 0.0f;
}

void FilterCore::clearCharacterStates() noexcept
{
    // The lengths are channels times states per channel, such as 2 * 5, and must follow the array
    // sizes in the struct.
    std::fill (&ladderStates[0][0], &ladderStates[0][0] + 10, 0.0f);
    std::fill (&ms20LowPassStates[0][0], &ms20LowPassStates[0][0] + 6, 0.0f);
    std::fill (&ms20HighPassStates[0][0], &ms20HighPassStates[0][0] + 6, 0.0f);
    std::fill (&ms20SecondHighPassStates[0][0], &ms20SecondHighPassStates[0][0] + 6, 0.0f);
    std::fill (&formantStates[0][0], &formantStates[0][0] + 8, 0.0f);
}

// Works in octaves, so glides move evenly in pitch. It reads initialised but does not set it; on a
// fresh start the caller does so afterwards.
void FilterCore::updateControl (const FilterSettings& settings) noexcept
{
    const float sf = controlSmoothing;
    log2CutoffTarget = std::log2 (std::clamp (settings.cutoff, 20.0f, 20000.0f));

    // A knob move of the stored cutoff arrives through a third-order glide; the eye and the macros,
    // which only move the live cutoff, pass at once.
    if (settings.storedCutoff > 0.0f)
    {
        const float s = std::log2 (std::clamp (settings.storedCutoff, 20.0f, 20000.0f));
        if (!initialised)
            knobGlide[0] = knobGlide[1] = knobGlide[2] = s;

        const float gf = knobGlideFactor;
        // Each stage follows the one before it, so the order matters. Only the remaining lag is
        // added to the target: if both cutoffs jump from 1000 to 2000 Hz, the offset starts near
        // -1 octave and fades to 0. A move of the live cutoff alone leaves the lag untouched.
        knobGlide[0] = (knobGlide[0] - s) * gf + s;
        knobGlide[1] = (knobGlide[1] - knobGlide[0]) * gf + knobGlide[0];
        knobGlide[2] = (knobGlide[2] - knobGlide[1]) * gf + knobGlide[1];
        if (knobGlide[2] != s)
            log2CutoffTarget += knobGlide[2] - s;
    }

    smoothedLog2Cutoff =
        initialised ? (smoothedLog2Cutoff - log2CutoffTarget) * sf + log2CutoffTarget : log2CutoffTarget;

    const float e = envelopePosition (envelopeLevel);
    const float fs = (float) sampleRate;
    const float top = std::min (0.45f * fs, 20000.0f);
    // Envelope and cutoff add in octaves: 1000 Hz with an amount of 2 and a position of 0.5 gives
    // 2000 Hz. The upper limit keeps the tangent below its pole.
    const float cutoff =
        std::clamp (std::exp2 (std::clamp (settings.envelopeAmount, -6.0f, 6.0f) * e + smoothedLog2Cutoff), 20.0f, top);
    liveCutoff = cutoff;
    gTarget = (float) std::tan (pi * (double) cutoff / sampleRate);

    const float r = std::clamp (settings.resonance, 0.0f, 1.0f);
    // Both laws end at a damping of about 0.05 for full resonance, so the filter never loses all
    // damping; they start at 1.414 and 2.
    const float dampingTarget =
        settings.exponentialResonance ? sqrt2 * std::pow (0.03535534f, r) : std::max (0.05f, 2.0f * (1.0f - r));
    damping = initialised ? (damping - dampingTarget) * sf + dampingTarget : dampingTarget;

    // These are per-sample factors, unlike controlSmoothing. The minimum times keep the divisor
    // above zero.
    attackFactor = (float) std::exp (-1.0 / ((double) std::max (settings.attack, 0.1f) * 0.001 * sampleRate));
    releaseFactor = (float) std::exp (-1.0 / ((double) std::max (settings.release, 1.0f) * 0.001 * sampleRate));
}

float FilterCore::tickSvf (int channel, float x, int mode, int preStages) noexcept
{
    if (preStages > 0)
    {
        // Pre-stages use a fixed damping of sqrt(2), so they steepen the slope without a resonance
        // peak; only the main stage follows the resonance setting.
        const float a1 = 1.0f / ((g + sqrt2) * g + 1.0f);
        const float a2 = g * a1;
        const float a3 = g * a2;
        for (int i = 0; i < preStages; ++i)
        {
            // Channel 1 at pre-stage 2 uses index 2 + 4 + 1 = 7, the last row, so preStages must
            // not exceed 3.
            float* s = svfStates[2 + 2 * i + channel];
            const float d = x - s[1];
            const float bp = a1 * s[0] + a2 * d;
            const float lp = s[1] + a2 * s[0] + a3 * d;
            s[0] = 2.0f * bp - s[0];
            s[1] = 2.0f * lp - s[1];
            switch (mode)
            {
                case FilterMode::lowPass:
                    x = lp;
                    break;
                case FilterMode::highPass:
                    x = x - sqrt2 * bp - lp;
                    break;
                case FilterMode::bandPass:
                    x = sqrt2 * bp;
                    break;
                default:
                    x = x - sqrt2 * bp;
                    break;
            }
        }
    }

    const float k = damping;
    const float a1 = 1.0f / ((k + g) * g + 1.0f);
    const float a2 = g * a1;
    const float a3 = g * a2;
    float* s = svfStates[channel];
    const float d = x - s[1];
    const float bp = a2 * d + a1 * s[0];
    const float lp = s[1] + a2 * s[0] + a3 * d;
    s[1] = 2.0f * lp - s[1];
    // Holds the band state within plus or minus 4 when the resonance rings.
    s[0] = 4.0f * filterSaturator ((2.0f * bp - s[0]) * 0.25f);

    switch (mode)
    {
        case FilterMode::lowPass:
            return lp;
        case FilterMode::highPass:
            return x - k * bp - lp;
        case FilterMode::bandPass:
            return k * bp;
        default:
            return x - k * bp;
    }
}

void FilterCore::process (juce::AudioBuffer<float>& block, const FilterSettings& settings) noexcept
{
    const int n = block.getNumSamples();
    const int channels = std::min (2, block.getNumChannels());
    if (n <= 0 || channels <= 0)
        return;

    const int mode = std::clamp ((int) settings.mode, 0, 3);
    const int preStages = std::clamp ((int) settings.slope, 0, 3);
    const int kind = std::clamp ((int) settings.character, 0, 3);
    const bool characterFilter = kind != FilterCharacter::svf;

    const float m = std::clamp (settings.mix, 0.0f, 1.0f);
    // Skips the work only once the fade to dry has finished. States are cleared on the first such
    // block, so a later return does not replay an old tail.
    if (m <= 0.0f && smoothedMix <= 0.0f)
    {
        if (!silent)
        {
            clearSvfStates();
            if (characterFilter)
            {
                clearCharacterStates();
                hasCoefficients = false;
            }
            envelopeLevel = 0.0f;
            initialised = false;
            silent = true;
        }
        return;
    }

    silent = false;
    if (smoothedMix < 0.0f)
        smoothedMix = m;

    if (!initialised)
    {
        // Must come before initialised is set, since updateControl and the design then take
        // targets directly. g jumps too, leaving nothing to ramp.
        updateControl (settings);
        g = gTarget;
        smoothedLog2Cutoff = log2CutoffTarget;
        gStep = 0.0f;
        if (characterFilter)
            designCharacter (kind, mode, liveCutoff, settings.resonance, settings.drive, controlSmoothing, true);
        controlCountdown = 7;
        initialised = true;
    }

    // Ladder and MS-20 apply drive inside their own stages, so only the other two kinds are
    // saturated here.
    const bool saturatesInput =
        settings.drive > 0.0f && (kind == FilterCharacter::svf || kind == FilterCharacter::formant);
    const float driveGain = settings.drive > 0.0f ? std::pow (10.0f, std::min (settings.drive, 36.0f) / 20.0f) : 1.0f;
    const bool sumEnvelope = settings.summedEnvelope && channels == 2;

    float* data[2] = {block.getWritePointer (0), channels > 1 ? block.getWritePointer (1) : nullptr};

    for (int i = 0; i < n; ++i)
    {
        float e = std::abs (data[0][i]);
        // One envelope serves both channels, keeping their cutoffs equal. It reads the samples
        // before the loop below overwrites them.
        if (channels > 1)
            e = sumEnvelope ? e + std::abs (data[1][i]) : std::max (e, std::abs (data[1][i]));
        envelopeLevel = e + (envelopeLevel - e) * (e > envelopeLevel ? attackFactor : releaseFactor);

        // The countdown is a member, so the eight-sample grid runs on across block borders and a
        // ramp begun in one block ends in the next.
        if (--controlCountdown < 0)
        {
            updateControl (settings);
            gStep = (gTarget - g) * 0.125f;
            controlCountdown = 7;
            if (characterFilter)
                designCharacter (kind, mode, liveCutoff, settings.resonance, settings.drive, controlSmoothing, false);
        }

        if (characterFilter)
            stepCharacterCoefficients();

        g += gStep;

        // Clamping to m lets the linear fade land exactly on its target.
        if (smoothedMix < m)
            smoothedMix = std::min (smoothedMix + mixStep, m);
        else if (smoothedMix > m)
            smoothedMix = std::max (smoothedMix - mixStep, m);

        for (int ch = 0; ch < channels; ++ch)
        {
            // The dry signal is taken before the drive, so a mix of 0 returns the input unchanged.
            const float dry = data[ch][i];
            const float x = saturatesInput ? filterSaturator (driveGain * dry) : dry;
            const float y = characterFilter ? tickCharacter (ch, x) : tickSvf (ch, x, mode, preStages);
            data[ch][i] = dry + (y - dry) * smoothedMix;
        }
    }
}

} // namespace kolvaray
