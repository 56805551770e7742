/*
 * Shapes each sample through equalisation, a band split, a clipper or voice set at twice the rate,
 * and then cleanup filters, an added noise-like layer, multiband dynamics and a final equaliser.
 * One function derives the depth-dependent controls and another designs the filters; both leave
 * their results in the shared DestroyCores state, which the per-sample code reads.
 * processDestroySample wraps the chain with the voice's refresh, optional band splitting and
 * advance. Preparation has to come first and ends in a reset, so coefficients exist before any
 * state runs.
 */
#include "DestroyCores.h"
#include "dsp/base/DspMath.h"

#include "CoreStage.h"
#include "dsp/base/SimdLanes.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kolvaray
{
namespace
{
    // Indices into the stage's coreAmounts, so the values must follow the order of that array.
    enum Core
    {
        drive = 0,
        fuzz = 1,
        fold = 2,
        ott = 3,
        grunge = 4
    };

    // Per-sample factor of a one-pole decay that falls to 1/e after the given time: 0.002 s at
    // 96000 Hz is exp(-1/192), about 0.9948. Seconds and rate must both be above zero.
    float decayCoefficient (double seconds, double rate) noexcept
    {
        return (float) std::exp (-1.0 / (seconds * rate));
    }

#if defined(__SSE2__)
    // tickBiquad for both channels, one per lane: the same operations in the same order.
    __m128 tickPair (float b0, float b1, float b2, float a1, float a2, float (&s1)[2], float (&s2)[2],
                     __m128 x) noexcept
    {
        // Transposed direct form II: y needs the old s1, and the new s1 needs the old s2, so s2
        // has to be stored last.
        const __m128 y = _mm_add_ps (_mm_mul_ps (_mm_set1_ps (b0), x), loadPair (s1));
        storePair (s1, _mm_add_ps (_mm_sub_ps (_mm_mul_ps (_mm_set1_ps (b1), x), _mm_mul_ps (_mm_set1_ps (a1), y)),
                                   loadPair (s2)));
        storePair (s2, _mm_sub_ps (_mm_mul_ps (_mm_set1_ps (b2), x), _mm_mul_ps (_mm_set1_ps (a2), y)));
        return y;
    }

    __m128 tickCascadePair (BiquadCascade& cascade, __m128 x) noexcept
    {
        for (int i = 0; i < cascade.count; ++i)
        {
            auto& s = cascade.sections[i];
            x = tickPair (s.b0, s.b1, s.b2, s.a1, s.a2, s.s1, s.s2, x);
        }
        return x;
    }

    __m128 tickSectionPair (FloatSection& s, __m128 x) noexcept
    {
        return tickPair (s.b0, s.b1, s.b2, s.a1, s.a2, s.s1, s.s2, x);
    }
#endif

    // Designs into a scratch cascade and copies only the coefficients over, so retuning while
    // audio runs does not clear the filter memory and click.
    void designBand (BiquadCascade& cascade, int bandType, float frequency, float q, float gainDb, double rate) noexcept
    {
        CascadeRequest request;
        request.frequency = frequency;
        request.gainDb = gainDb;
        request.q = q;
        request.slope = 3;
        request.extraA = -30.0f;
        request.extraB = 0.0f;

        BiquadCascade design;
        designCascade (design, bandType, request, rate);
        copyCascadeKeepingState (cascade, design);
    }
} // namespace

void designFizzSection (FizzState& fizz, int type, double frequency) noexcept
{
    auto& section = type == 1 ? fizz.highpass : fizz.lowpass;
    section.designButterworth (fizz.sampleRate, frequency, type == 1);
}

// The rate is stored first because designFizzSection reads it. The two sections together pass
// roughly 2 to 5 kHz, and the envelope rises in 2 ms and falls in 80 ms.
void prepareFizz (FizzState& fizz, double sampleRate) noexcept
{
    fizz.sampleRate = sampleRate > 0.0 ? sampleRate : 96000.0;
    designFizzSection (fizz, 1, 2000.0);
    designFizzSection (fizz, 0, 5000.0);
    fizz.attack = decayCoefficient (0.002, fizz.sampleRate);
    fizz.release = decayCoefficient (0.08, fizz.sampleRate);
    resetFizz (fizz);
}

void resetFizz (FizzState& fizz) noexcept
{
    fizz.highpass.clear();
    fizz.lowpass.clear();
    fizz.envelope[0] = fizz.envelope[1] = 0.0f;
}

void prepareDestroyCores (DestroyCores& cores, double sampleRate)
{
    const double fs = sampleRate > 0.0 ? sampleRate : 96000.0;

    cores.ott.prepare (fs);
    const float depths[MultibandUpDown::numBands] = {1.0f, 1.0f, 1.0f};
    cores.ott.setup (decayCoefficient (0.006, fs), decayCoefficient (0.14, fs), decayCoefficient (0.005, fs), depths,
                     depths);

    // Pole of a 10 Hz DC blocker; at 96000 Hz it is about 0.99935.
    cores.dcCoefficient = (float) std::exp (-2.0 * pi * 10.0 / fs);
    // Only a starting value: designCoreFilters replaces it with a corner that depends on depth.
    cores.toneCoefficient = (float) std::exp (-2.0 * pi * 14000.0 / fs);
    cores.lowpass4500.designButterworth (fs, 4500.0, false);
    cores.lowpass150.designButterworth (fs, 150.0, false);
    cores.pre = initCascade();
    cores.post[0] = initCascade();
    cores.post[1] = initCascade();

    cores.voice.prepare (fs, cores.clipper);
    prepareFizz (cores.fizz, fs);
    resetDestroyCores (cores);
}

void resetDestroyCores (DestroyCores& cores) noexcept
{
    cores.ott.reset();
    cores.clipper.resetMemory();
    for (auto* resampler : {&cores.mainUp, &cores.branchUp, &cores.lowsUp, &cores.decimator})
        resampler->reset();
    // Clears the memory of every section, whatever the cascade's count, and leaves the
    // coefficients alone, so no redesign is needed after a reset.
    for (auto* cascade : {&cores.pre, &cores.post[0], &cores.post[1]})
        for (auto& s : cascade->sections)
            s.s1[0] = s.s1[1] = s.s2[0] = s.s2[1] = 0.0f;
    cores.lowpass150.clear();
    cores.lowpass4500.clear();
    for (int c = 0; c < 2; ++c)
    {
        cores.shelfState[c] = 0.0f;
        cores.pathDelay[c] = 0.0f;
        cores.dcInput[c] = cores.dcOutput[c] = 0.0f;
        cores.tone[c] = 0.0f;
    }
    cores.voice.reset();
    resetFizz (cores.fizz);
}

// Maps depth d to the clipper record, the voice sets' controls and the layer gains. It reads the
// voice's weight, so it must run again when that weight moves, even at a constant d.
void updateDestroyControls (CoreStage& stage, float d) noexcept
{
    auto& cores = stage.destroy;
    const auto& amounts = stage.coreAmounts;
    const float weight = noShaperWeight (stage);
    auto S = smoothStepClamped;

    // The ramps stagger the effects over depth. Their arguments go from 0 to 1 over these ranges
    // of d: s1 0 to 0.35, s2 0.35 to 0.7, s3 0.7 to 1, s4 0.35 to 0.55, s5 0.62 to 0.95, s6 0.4 to
    // 0.78 and s7 0.3 to 0.55.
    const float s1 = S (d / 0.35f);
    const float s2 = S ((d - 0.35f) / 0.35f);
    const float s3 = S ((d - 0.7f) / 0.3f);
    const float s4 = S ((d - 0.35f) / 0.2f);
    const float s5 = S ((d - 0.62f) / 0.33f);
    const float s6 = S ((d - 0.4f) / 0.38f);
    const float s7 = S ((d - 0.3f) * 4.0f);

    // The amount scales decibels, not linear gain. At d = 1 and amount 1 this is 38 + 4.5 - 5.5 =
    // 37 dB, a gain of about 70.8; amount 0.5 gives 18.5 dB, about 8.4, and amount 0 gives unity.
    // The s4 and s5 terms form a dip of up to 5 dB that opens above 0.35 and closes by 0.95.
    const double driveDb = (38.0 * d + 4.5 - 5.5 * s3 - 5.0 * (1.0 - s5) * s4) * amounts[drive];
    const double g = driveDb <= -100.0 ? 0.0 : std::pow (10.0, driveDb / 20.0);

    DestroyRecord r;
    r.k = g;
    r.b = 0.06 + 0.12 * s1 + 0.16 * s2;
    r.m = std::min ((double) s6 * amounts[fuzz], 1.0);
    r.scale = 1.15 + 0.65 * s2 + 1.2 * s3;
    r.positiveLimit = 1.0 - 0.45 * s2 + 0.2 * s3;
    r.negativeLimit = 1.0;
    r.foldMix = std::min (0.2 * s3 * amounts[fold], 1.0);
    r.deadZone = 0.0;
    // The cap stops the fold frequency at 31.428571 * 0.35 = 11 however high the drive goes.
    r.foldFrequency = std::min (g, 31.428571) * 0.35;
    // The second gain follows the drive up to 18 dB, about 7.94.
    r.k2 = std::min (std::pow (10.0, 0.9), g);
    r.b2 = 0.25;
    r.lowsLevel = s7;
    r.lowsFactor = 1.0;

    // Toward the voicing of a set without an algorithm: the drive never below unity, more bias, a deeper fold
    // and quieter lows.
    if (weight > 0.0f)
    {
        // k keeps the unblended drive, because r.k is overwritten before r.k2 is computed from it.
        // Each line moves linearly by weight: lowsFactor is 1 at weight 0, about 0.74 at 0.5 and
        // about 0.47 at 1.
        const double k = r.k;
        r.k = k + (std::max (k, 1.0) - k) * weight;
        r.k2 = r.k2 + (std::min (std::pow (10.0, 24.0 / 20.0), std::max (k, 1.0)) - r.k2) * weight;
        r.b += 0.4 * S (d / 0.7f) * weight;
        r.foldMix += (std::min (0.8 * S ((d - 0.5f) / 0.5f) * amounts[fold], 1.0) - r.foldMix) * weight;
        r.lowsFactor = 1.0 + (std::pow (10.0, -6.5 / 20.0) - 1.0) * weight;
    }

    // The square root lifts low settings: a target of 0.25 reaches a gain of 1 once d is 0.5 or
    // more.
    cores.fizz.gain = S (2.0f * d) * 2.0f * std::sqrt (std::clamp (cores.fizz.target, 0.0f, 1.0f));
    cores.lowsKeep = s7;
    cores.record = r;
    // Configured before r.k2 is lowered below, so the shared clipper keeps the 18 dB cap and only
    // the voice sets receive the 3 dB one.
    cores.clipper.configure (r);

    auto& voice = cores.voice;
    if (voice.isVoicing())
    {
        r.k2 = std::min (std::pow (10.0, 0.15), r.k);
        // During a crossfade the outgoing set needs the same controls, or it would stay at an old
        // depth while still audible.
        voice.currentSet().setDestroyControls (d, amounts, r);
        if (voice.crossfading != 0)
            voice.previousSet().setDestroyControls (d, amounts, r);
    }

    // The two curve weights add up to 1, so at full depth with amount 1 the result is 0.3, falling
    // to 0.03 as the empty-set weight reaches 1.
    const float ottCurve = 0.85f * S ((d - 0.55f) / 0.45f) + 0.15f * S ((d - 0.2f) / 0.4f);
    cores.ottAmount = std::clamp (ottCurve * 0.3f * amounts[ott] * (1.0f - 0.9f * weight), 0.0f, 1.0f);
}

// Uses the magnitude of p, so both signs give the same destroy filters. Coefficients change while
// state is kept, which lets processCoreStage call this in the middle of a block.
void designCoreFilters (CoreStage& stage, float p) noexcept
{
    auto& cores = stage.destroy;
    const auto& amounts = stage.coreAmounts;
    const double fs = stage.sampleRate;
    const float d = std::abs (p);
    const float weight = noShaperWeight (stage);
    auto S = smoothStepClamped;

    designBand (cores.pre, BandType::bell1, 1100.0f, 0.9f,
                S (2.0f * (d - 0.3f)) * (3.0f + 3.0f * weight) * amounts[grunge], fs);

    // The treble cut and the filters after the clipper share the ramp r, which starts at 0.3, or
    // 0.33 at full weight, and completes at 0.9.
    const float corner = 0.3f + 0.03f * weight;
    const float r = S ((d - corner) / (0.9f - corner));
    const double shelfGain = std::pow (10.0, ((-6.0 - 6.0 * weight) * r) / 20.0);
    const double t = std::tan (pi * 2500.0 / fs);
    // First-order shelf at 2500 Hz. At DC the gain is (b0 + b1) / (1 + a1) = 2t / 2t = 1; at
    // Nyquist it is (b0 - b1) / (1 - a1) = shelfGain, so only the highs drop, to about 0.5 at -6
    // dB.
    cores.shelfB0 = (shelfGain + t) / (1.0 + t);
    cores.shelfB1 = (t - shelfGain) / (1.0 + t);
    cores.shelfA1 = (t - 1.0) / (1.0 + t);

    designBand (cores.post[0], BandType::lowShelf, 160.0f, 0.70710678f, (3.5f - 2.5f * weight) * r, fs);
    designBand (cores.post[1], BandType::bell1, 3800.0f, 0.6f, (-5.0f - 10.0f * weight) * r, fs);

    // a covers the lower half of the depth and b the upper. The legacy corner falls from 14000 Hz
    // to 9000 at d = 0.5 and reaches post at d = 1; the empty-set corner passes 10000 and ends no
    // lower than 7000.
    const float a = std::clamp (2.0f * d, 0.0f, 1.0f);
    const float b = std::clamp (2.0f * d - 1.0f, 0.0f, 1.0f);
    const float post = cores.voice.postCorner();
    const float legacyCorner = 14000.0f - 5000.0f * S (a) - (9000.0f - post) * S (b);
    const float emptySetCorner = 14000.0f - 4000.0f * S (a) - (10000.0f - std::max (7000.0f, post)) * S (b);
    const float toneCorner = legacyCorner + (emptySetCorner - legacyCorner) * weight;
    cores.toneCoefficient = (float) std::exp (-2.0 * pi * toneCorner / fs);

    // The enhance filters get the signed p, unlike the ones above.
    if (!stage.currentVoicing)
        designEnhanceFilters (stage.enhance, p, amounts);
}

void processDestroyCores (CoreStage& stage, const float* in, float* out, int channels) noexcept
{
    auto& cores = stage.destroy;
    auto& voice = cores.voice;
    auto& fizz = cores.fizz;
    channels = std::clamp (channels, 1, 2);

    // A fade needs both sets and their full inputs, so both shortcuts below are limited to the
    // steady state. An empty set is replaced by the bare clipper, and a direct voice leaves the
    // 4500 Hz branch at zero and skips its filter and upsampler.
    const bool crossfade = voice.crossfading != 0;
    auto& currentSet = voice.currentSet();
    const bool clipperOnly = !crossfade && currentSet.isEmpty();
    const bool directSteady =
        !crossfade && !currentSet.isEmpty() && currentSet.voicing().category == AlgorithmVoicing::directVoice;

    // The channels go through each stage in turn so that the resamplers take both at once; every channel
    // still sees the same operations in the same order.
    float main[2] = {}, branch[2] = {}, lows[2] = {};
    float equalised[2] = {in[0], channels > 1 ? in[1] : 0.0f};
#if defined(__SSE2__)
    if (channels > 1)
        storePair (equalised, tickCascadePair (cores.pre, loadPair (equalised)));
    else
#endif
        for (int c = 0; c < channels; ++c)
            equalised[c] = tickCascade (cores.pre, c, in[c]);

    // The shelf is computed in double and rounded when stored; its state takes the unrounded
    // output.
    float shelvedPair[2] = {};
    for (int c = 0; c < channels; ++c)
    {
        const float y = equalised[c];
        const double shelved = cores.shelfB0 * y + cores.shelfState[c];
        cores.shelfState[c] = (float) (cores.shelfB1 * y - cores.shelfA1 * shelved);
        shelvedPair[c] = (float) shelved;
    }

#if defined(__SSE2__)
    if (channels > 1)
    {
        // main is what remains after lows are taken out, so the two always sum to u: with u = 1, a
        // filter output of 0.4 and lowsKeep 0.5, lows is 0.2 and main 0.8.
        const __m128 u = loadPair (shelvedPair);
        const __m128 lowPart = _mm_mul_ps (tickSectionPair (cores.lowpass150, u), _mm_set1_ps (cores.lowsKeep));
        storePair (lows, lowPart);
        storePair (main, _mm_sub_ps (u, lowPart));
        if (!directSteady)
            storePair (branch, tickSectionPair (cores.lowpass4500, loadPair (main)));
    }
    else
#endif
        for (int c = 0; c < channels; ++c)
        {
            const float u = shelvedPair[c];
            lows[c] = cores.lowpass150.process (c, u) * cores.lowsKeep;
            main[c] = u - lows[c];
            if (!directSteady)
                branch[c] = cores.lowpass4500.process (c, main[c]);
        }

    float decimated[2] = {};
#if defined(__SSE2__)
    if (channels > 1)
    {
        // Both channels in lanes through the resamplers and the clipper: each channel's steps keep their order.
        __m128 e0, e1, q0 = _mm_setzero_ps(), q1 = _mm_setzero_ps(), l0, l1;
        // Each input sample becomes two, and suffix 0 is the earlier one.
        cores.mainUp.upsampleStereo (loadPair (main), e0, e1);
        if (!directSteady)
            cores.branchUp.upsampleStereo (loadPair (branch), q0, q1);
        cores.lowsUp.upsampleStereo (loadPair (lows), l0, l1);

        __m128 o0, o1;
        if (clipperOnly)
        {
            // The first half-step must go through the clipper before the second, since the clipper
            // carries memory from one call to the next.
            o0 = cores.clipper.processStereo (_mm_cvtps_pd (e0), _mm_cvtps_pd (q0), _mm_cvtps_pd (l0));
            o1 = cores.clipper.processStereo (_mm_cvtps_pd (e1), _mm_cvtps_pd (q1), _mm_cvtps_pd (l1));
        }
        else
        {
            // Regroups the seven signals from one vector per signal to one array per channel. The
            // order has to match the scalar inputs list further down; only the first two lanes are
            // used.
            alignas (16) float lanes[ShaperSet::numInputs][4];
            const __m128 sources[ShaperSet::numInputs] = {loadPair (main), e0, e1, q0, q1, l0, l1};
            for (int i = 0; i < ShaperSet::numInputs; ++i)
                _mm_store_ps (lanes[i], sources[i]);
            float inputs[2][ShaperSet::numInputs];
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < ShaperSet::numInputs; ++i)
                    inputs[c][i] = lanes[i][c];

            currentSet.processStereo (cores.clipper, inputs, o0, o1);
            if (crossfade)
            {
                __m128 p0, p1;
                voice.previousSet().processStereo (cores.clipper, inputs, p0, p1);
                // A gain of 0 is all previous set and 1 all current: 0.2 fading to 0.6 at gain
                // 0.25 gives 0.3.
                const __m128 g = _mm_set1_ps (voice.gain);
                o0 = _mm_add_ps (p0, _mm_mul_ps (_mm_sub_ps (o0, p0), g));
                o1 = _mm_add_ps (p1, _mm_mul_ps (_mm_sub_ps (o1, p1), g));
            }
        }
        storePair (decimated, cores.decimator.downsampleStereo (o0, o1));
    }
    else
#endif
    {
        // Used for mono, and for stereo where SSE2 is not available. Mono touches only channel 0
        // of the resamplers.
        HalfbandFir23::Pair e[2], q[2], l[2];
        if (channels > 1)
        {
            cores.mainUp.upsampleStereo (main, e);
            if (!directSteady)
                cores.branchUp.upsampleStereo (branch, q);
            cores.lowsUp.upsampleStereo (lows, l);
        }
        else
        {
            e[0] = cores.mainUp.upsample (0, main[0]);
            if (!directSteady)
                q[0] = cores.branchUp.upsample (0, branch[0]);
            l[0] = cores.lowsUp.upsample (0, lows[0]);
        }

        float o0[2] = {}, o1[2] = {};
        for (int c = 0; c < channels; ++c)
        {
            if (clipperOnly)
            {
                o0[c] = cores.clipper.process (c, e[c].y0, q[c].y0, l[c].y0);
                o1[c] = cores.clipper.process (c, e[c].y1, q[c].y1, l[c].y1);
            }
            else
            {
                const float inputs[ShaperSet::numInputs] = {main[c], e[c].y0, e[c].y1, q[c].y0,
                                                            q[c].y1, l[c].y0, l[c].y1};
                currentSet.processSample (cores.clipper, c, inputs, o0[c], o1[c]);
                if (crossfade)
                {
                    float p0, p1;
                    voice.previousSet().processSample (cores.clipper, c, inputs, p0, p1);
                    o0[c] = p0 + (o0[c] - p0) * voice.gain;
                    o1[c] = p1 + (o1[c] - p1) * voice.gain;
                }
            }
        }

        if (channels > 1)
            cores.decimator.downsampleStereo (o0, o1, decimated);
        else
            decimated[0] = cores.decimator.downsample (0, o0[0], o1[0]);
    }

    for (int c = 0; c < channels; ++c)
    {
        // The fizz layer works on the raw input, ahead of the equaliser and band split, so
        // depth-dependent filtering does not alter its trigger.
        const float x = in[c];
        // Delays the shaped path by one sample, so the old value must be read before the new one
        // is stored. The fizz layer does not go through this delay.
        const float z = cores.pathDelay[c];
        cores.pathDelay[c] = decimated[c];

        // The DC blocker removes the offset that biased, asymmetric clipping leaves, and the
        // one-pole tone filter then smooths its output.
        const float v = z - cores.dcInput[c] + cores.dcCoefficient * cores.dcOutput[c];
        cores.dcInput[c] = z;
        cores.dcOutput[c] = v;
        cores.tone[c] += (v - cores.tone[c]) * (1.0f - cores.toneCoefficient);

        float result = cores.tone[c];
        // With a gain of zero the envelope and both filters stand still and keep their state.
        if (fizz.gain > 0.0f)
        {
            const float level = std::abs (x);
            fizz.envelope[c] =
                level + (fizz.envelope[c] - level) * (level > fizz.envelope[c] ? fizz.attack : fizz.release);
            // Inputs beyond about 0.016 (1/63) hit the limit, so this carries little of the level;
            // the envelope restores it after the band filters.
            const float clipped = std::clamp (63.0f * x, -1.0f, 1.0f);
            const float n = fizz.lowpass.process (c, fizz.highpass.process (c, clipped));
            result += fizz.gain * fizz.envelope[c] * n;
        }
        out[c] = result;
    }

    // The dynamics stage takes a right sample even in mono; the flag tells it that this one is
    // only a placeholder. It runs after the fizz is added, so it acts on the sum.
    float right = channels > 1 ? out[1] : 0.0f;
    cores.ott.processSample (out[0], right, channels > 1, cores.ottAmount);
    if (channels > 1)
        out[1] = right;

#if defined(__SSE2__)
    if (channels > 1)
    {
        float pair[2] = {out[0], out[1]};
        // The low shelf in post[0] runs before the bell in post[1], as in the scalar loop; the
        // return keeps stereo from being filtered twice.
        storePair (pair, tickCascadePair (cores.post[1], tickCascadePair (cores.post[0], loadPair (pair))));
        out[0] = pair[0];
        out[1] = pair[1];
        return;
    }
#endif
    for (int c = 0; c < channels; ++c)
        out[c] = tickCascade (cores.post[1], c, tickCascade (cores.post[0], c, out[c]));
}

void processDestroySample (CoreStage& stage, int sampleIndex, float d, const float* x, const float* dry, float* wet,
                           float* reference, int channels) noexcept
{
    auto& voice = stage.destroy.voice;
    // Refresh comes before the split and the cores, so this sample uses the voice's updated state;
    // advance comes last, once the sample is done.
    voice.refresh (sampleIndex, d, stage.coreAmounts);

    const bool splitting = stage.currentVoicing && voice.recordSplitsBands();
    float band[2] = {x[0], channels > 1 ? x[1] : 0.0f};
#if defined(__SSE2__)
    if (splitting && channels > 1)
    {
        // Only the band goes through the cores. Its reference is dry minus the delayed remainder,
        // so levels are compared like for like: dry 0.5 with remainder 0.2 gives 0.3, and the
        // caller's mix then returns the 0.2 untouched.
        const float input[2] = {x[0], x[1]};
        float delayedRemainder[2];
        voice.splitBandStereo (input, band, delayedRemainder);
        for (int c = 0; c < 2; ++c)
            reference[c] = dry[c] - delayedRemainder[c];
    }
    else
#endif
        for (int c = 0; c < channels; ++c)
        {
            reference[c] = dry[c];
            if (splitting)
            {
                float delayedRemainder = 0.0f;
                band[c] = voice.splitBand (c, x[c], delayedRemainder);
                reference[c] = dry[c] - delayedRemainder;
            }
        }

    processDestroyCores (stage, band, wet, channels);
    voice.advance (splitting);
}

} // namespace kolvaray
