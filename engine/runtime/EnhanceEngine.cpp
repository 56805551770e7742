/*
 * Generates even-harmonic low, mid, high and octave bands from the input, adds them to the dry
 * signal, and shapes the sum with DC removal, air expansion and five equalisers. prepare designs
 * the filters for a rate, clears the state and calls update; setInputs then stores the control
 * values, which update turns into drives, gains and equaliser coefficients at most once per 64
 * samples. process handles one sample per call, through the scalar loop or through processStereo,
 * and both work on the same filter and envelope members. finish follows each processed sample, run
 * by process or by the caller depending on finishedByCaller, and compares dry with output loudness
 * to steer the level and makeup gains.
 */
#include "EnhanceEngine.h"
#include "dsp/base/DspMath.h"
#include "dsp/base/SimdLanes.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace kolvaray
{
namespace
{
    // The Q of a single second-order Butterworth section; the next two are the Qs of the two
    // sections that together make a fourth-order Butterworth response.
    constexpr double butterworthQ = 0.70710678;
    constexpr double fourthOrderQ1 = 0.5411961;
    constexpr double fourthOrderQ2 = 1.30656296;
    // Counted in calls of process, so in core-rate samples. update recomputes saturators and
    // equalisers at this spacing, while the three shorter intervals below space out the log and
    // power calls behind gain targets; the gains themselves still glide on each sample.
    constexpr int updateInterval = 64;
    constexpr int levellerInterval = 16;
    constexpr int makeupInterval = 16;
    constexpr int airInterval = 4;

    // Indices into the ten-entry amounts array that setInputs copies, so the values must agree
    // with the order in which the caller fills it.
    enum Core
    {
        console = 5,
        exciter = 6,
        air = 7,
        presence = 8
    };

    // Per-sample weight of the old value in a one-pole follower: the distance to the target
    // shrinks to 1/e after the given time. For 0.05 s at 96000 Hz that is 4800 samples, giving
    // exp(-1/4800), about 0.99979. The product of seconds and rate must be positive.
    float decayCoefficient (double seconds, double rate) noexcept
    {
        return (float) std::exp (-1.0 / (seconds * rate));
    }

    // ITU-R BS.1770 K-weighting for any rate: the high-shelf pre-filter and the RLB high-pass.
    void designKWeighting (double fs, EnhanceSection& pre, EnhanceSection& rlb) noexcept
    {
        {
            const double f0 = 1681.974450955533;
            const double gainDb = 3.999843853973347;
            const double q = 0.7071752369554196;
            const double k = std::tan (pi * f0 / fs);
            const double vh = std::pow (10.0, gainDb / 20.0);
            const double vb = std::pow (vh, 0.4996667741545416);
            const double a0 = 1.0 + k / q + k * k;
            pre.setCoefficients ((vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0,
                                 (vh - vb * k / q + k * k) / a0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0);
        }
        {
            const double f0 = 38.13547087602444;
            const double q = 0.5003270373238773;
            const double k = std::tan (pi * f0 / fs);
            const double a0 = 1.0 + k / q + k * k;
            // The numerator stays at 1, -2, 1 instead of being divided by a0, which leaves a
            // constant gain factor. prepare designs the reference and output chains identically,
            // so that factor cancels in the loudness ratio formed by finish.
            rlb.setCoefficients (1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0);
        }
    }
} // namespace

// Precomputes what depends only on drive and bias, so the per-sample generator needs a single
// exponential. The normaliser is the reciprocal of the slope of tanh(g u + beta) at u = 0: drive 2
// and beta 0.5 give a slope of 2 x 0.7864 and a normaliser of about 0.636. The drive must not be
// zero; update passes either 1 or a gain converted from decibels.
void HarmonicSaturator::set (double drive, double beta) noexcept
{
    g = drive;
    tanhBeta = std::tanh (beta);
    normaliser = 1.0 / ((1.0 - tanhBeta * tanhBeta) * g);
    sinh2Beta = std::sinh (2.0 * beta);
    cosh2Beta = std::cosh (2.0 * beta);
}

// Returns the even part of tanh(g u + beta), less its value at u = 0, where u is x divided by its
// own envelope and times scale. The even part equals sinh(2 beta) / (cosh(2 g u) + cosh(2 beta)),
// which is tanh(beta) at u = 0, so silence gives zero. Dividing by the level and multiplying it
// back keeps the harmonic proportion steady: above the floor, doubling both x and the envelope
// doubles the result.
double evenHarmonic (const HarmonicSaturator& set, double x, double& envelope, double attack, double release,
                     double scale, double levelFloor) noexcept
{
    const double magnitude = std::abs (x);
    // A rise uses the attack weight and anything else the release weight. With an envelope of 0.2,
    // a magnitude of 1 and an attack weight of 0.9, the new envelope is 1 + (0.2 - 1) x 0.9 =
    // 0.28.
    envelope = magnitude + (envelope - magnitude) * (magnitude > envelope ? attack : release);
    // The 1e-9 keeps the division below defined when both the floor and the envelope are zero.
    const double level = std::max ({levelFloor, envelope, 1e-9});
    const double t = 2.0 * set.g * std::abs (x / level * scale);
    // The cap prevents overflow when x far exceeds a level that has not caught up yet. At 30 the
    // cosh is already about 5e12, so the fraction has practically vanished and the result sits at
    // its limit of -tanhBeta x normaliser x level / scale.
    const double e = std::exp (std::min (t, 30.0));
    const double c = 0.5 * (e + 1.0 / e);
    return (set.sinh2Beta / (c + set.cosh2Beta) - set.tanhBeta) * set.normaliser * level / scale;
}

#if defined(__SSE2__)
namespace
{
    // The generator in three steps (the envelope and exponent argument, the exponential, the shape), so that a
    // caller can gather the libm calls of several generators in one stretch and let their surrounding filters
    // overlap. Without a scale the multiplication and division by 1 are left out: both are exact.
    template <bool scaled>
    inline __m128d harmonicArgument (const HarmonicSaturator& set, __m128d x, double (&envelope)[2], double attack,
                                     double release, double scale, double levelFloor, __m128d& level) noexcept
    {
        // The operands of max and min are ordered so that a NaN lane picks what std::max and std::min pick.
        const __m128d magnitude = _mm_andnot_pd (_mm_set1_pd (-0.0), x);
        // Both channels run their own envelope, one per lane. The comparison has to see the
        // envelope from before this sample, as in the scalar version, and the mask then picks
        // attack or release separately for each lane.
        __m128d held = _mm_loadu_pd (envelope);
        const __m128d rising = _mm_cmpgt_pd (magnitude, held);
        const __m128d coefficient =
            _mm_or_pd (_mm_and_pd (rising, _mm_set1_pd (attack)), _mm_andnot_pd (rising, _mm_set1_pd (release)));
        held = _mm_add_pd (magnitude, _mm_mul_pd (_mm_sub_pd (held, magnitude), coefficient));
        _mm_storeu_pd (envelope, held);

        // Handed back to the caller because harmonicShape needs the level of this very sample. The
        // stored envelope may have moved on by then, as it does when the high band calls this
        // twice in a row.
        level = _mm_max_pd (_mm_set1_pd (1e-9), _mm_max_pd (held, _mm_set1_pd (levelFloor)));
        const __m128d s = _mm_set1_pd (scale);
        const __m128d t = _mm_mul_pd (
            _mm_set1_pd (2.0 * set.g),
            _mm_andnot_pd (_mm_set1_pd (-0.0), scaled ? _mm_mul_pd (_mm_div_pd (x, level), s) : _mm_div_pd (x, level)));
        return _mm_min_pd (_mm_set1_pd (30.0), t);
    }

    // Packed from registers: two 8-byte stores read back as one 16-byte load would stall.
    inline __m128d exponentialPair (__m128d clamped) noexcept
    {
        // Each lane goes through the same std::exp as the scalar generator, so the stereo path
        // obtains the same exponentials as the scalar one.
        const double e0 = std::exp (firstOf (clamped));
        const double e1 = std::exp (secondOf (clamped));
        return pairOf (e0, e1);
    }

    // Final step of the generator: rebuilds the cosh from e and 1/e, then applies the curve,
    // normaliser and level. It needs the same set, scale and template flag that harmonicArgument
    // was given for this sample, together with the level returned there.
    template <bool scaled>
    inline __m128d harmonicShape (const HarmonicSaturator& set, __m128d e, __m128d level, double scale) noexcept
    {
        const __m128d c = _mm_mul_pd (_mm_set1_pd (0.5), _mm_add_pd (e, _mm_div_pd (_mm_set1_pd (1.0), e)));
        const __m128d shaped =
            _mm_sub_pd (_mm_div_pd (_mm_set1_pd (set.sinh2Beta), _mm_add_pd (c, _mm_set1_pd (set.cosh2Beta))),
                        _mm_set1_pd (set.tanhBeta));
        const __m128d result = _mm_mul_pd (_mm_mul_pd (shaped, _mm_set1_pd (set.normaliser)), level);
        return scaled ? _mm_div_pd (result, _mm_set1_pd (scale)) : result;
    }

    // Runs the three steps back to back for a caller with a single generator. processStereo calls
    // the steps itself so that it can group the exponentials of four generators.
    template <bool scaled>
    inline __m128d evenHarmonicPair (const HarmonicSaturator& set, __m128d x, double (&envelope)[2], double attack,
                                     double release, double scale, double levelFloor) noexcept
    {
        __m128d level;
        const __m128d clamped = harmonicArgument<scaled> (set, x, envelope, attack, release, scale, levelFloor, level);
        return harmonicShape<scaled> (set, exponentialPair (clamped), level, scale);
    }
} // namespace

__m128d evenHarmonic (const HarmonicSaturator& set, __m128d x, double (&envelope)[2], double attack, double release,
                      double scale, double levelFloor) noexcept
{
    return evenHarmonicPair<true> (set, x, envelope, attack, release, scale, levelFloor);
}
#endif

// Blends in decibels while a scales linearly, so a = 0 gives exact silence. With the a and b used
// by update, position 0.25 gives a = 0.5, b = 0 and half the dB1 gain; position 0.75 gives a = 1,
// b = 0.5 and the gain midway between dB1 and dB2 in decibels.
float interpolatedGain (float a, float b, float dB1, float dB2) noexcept
{
    return a * (float) std::pow (10.0, (dB1 + (dB2 - dB1) * b) / 20.0);
}

// Second-order low-pass or high-pass from the bilinear cookbook formulas, normalised by a0. The q
// must be nonzero, since alpha divides by it.
void designRbjSection (EnhanceSection& section, double sampleRate, double frequency, double q, bool highPass) noexcept
{
    const double fs = sampleRate > 0.0 ? sampleRate : 48000.0;
    // Holds the corner below Nyquist, where the design would break down. A 20000 Hz corner at a
    // rate of 44100 becomes 19845 Hz.
    const double f = std::min (frequency, 0.45 * fs);
    const double w = 2.0 * pi * f / fs;
    const double cw = std::cos (w);
    const double alpha = std::sin (w) / (2.0 * q);
    const double a0 = 1.0 + alpha;

    const double outer = highPass ? (1.0 + cw) / 2.0 / a0 : (1.0 - cw) / 2.0 / a0;
    const double middle = highPass ? -(1.0 + cw) / a0 : (1.0 - cw) / a0;
    section.setCoefficients (outer, middle, outer, -2.0 * cw / a0, (1.0 - alpha) / a0);
}

void designFourthOrder (FourthOrderFilter& filter, double sampleRate, double frequency, bool highPass) noexcept
{
    designRbjSection (filter.first, sampleRate, frequency, fourthOrderQ1, highPass);
    designRbjSection (filter.second, sampleRate, frequency, fourthOrderQ2, highPass);
}

void designButterworth4Lowpass (FourthOrderFilter& filter, double sampleRate, double frequency) noexcept
{
    // alpha = sin w / 1.0823922 and sin w / 2.61312592: the two pole pairs' 2 Q.
    designRbjSection (filter.first, sampleRate, frequency, 1.0823922 / 2.0, false);
    designRbjSection (filter.second, sampleRate, frequency, 2.61312592 / 2.0, false);
}

// Gives the cascades and their stereo lanes a matching initial state before prepare has designed
// anything.
EnhanceEngine::EnhanceEngine() noexcept : voicing (enhanceVoicing)
{
    for (int i = 0; i < 5; ++i)
    {
        equalisers[i] = initCascade();
        equaliserLanes[i].load (equalisers[i]);
    }
}

// Must run before audio and again after a rate change, since nearly every coefficient depends on
// the rate. reset and update come last: update designs the equalisers from the new sampleRate and
// from whatever inputs were stored before, so values set afterwards wait for the usual interval.
void EnhanceEngine::prepare (double rate) noexcept
{
    sampleRate = rate > 0.0 ? rate : 96000.0;
    const double fs = sampleRate;
    const double fs2 = 2.0 * fs;
    const auto& v = voicing;

    designRbjSection (lowInputLowpass, fs, v.lowLowpass, butterworthQ, false);
    designRbjSection (lowHighpass, fs, v.lowHighpass, butterworthQ, true);
    designFourthOrder (lowPostLowpass, fs, v.lowPostLowpass, false);

    designFourthOrder (midHighpass, fs, v.midHighpass, true);
    designRbjSection (midLowpass, fs, v.midLowpass, butterworthQ, false);
    designRbjSection (midPostHighpass, fs, v.midPostHighpass, butterworthQ, true);
    designFourthOrder (midPostLowpass, fs, v.midPostLowpass, false);

    // The band filter runs at the core rate ahead of the interpolator; the generator's own filters
    // run at twice it.
    designFourthOrder (highHighpass, fs, v.highHighpass, true);
    designFourthOrder (highLowpass, fs, v.highLowpass, false);
    designFourthOrder (highPostHighpass, fs2, v.highPostHighpass, true);
    designRbjSection (highPostLowpass, fs2, v.highPostLowpass, butterworthQ, false);

    const float attacks[3] = {v.lowAttackMs, v.midAttackMs, v.highAttackMs};
    const float releases[3] = {v.lowReleaseMs, v.midReleaseMs, v.highReleaseMs};
    for (int b = 0; b < 3; ++b)
    {
        // The high generator is called twice per core sample, so its envelope times are converted
        // at the doubled rate. A 1 ms attack at a core rate of 96000 spans 96 steps in the low and
        // mid bands but 192 in the high band.
        const double bandRate = b == highBandIndex ? fs2 : fs;
        bandAttack[b] = std::exp (-1.0 / (0.001 * attacks[b] * bandRate));
        bandRelease[b] = std::exp (-1.0 / (0.001 * releases[b] * bandRate));
    }

    lowScale = std::pow (10.0, v.lowInputScaleDb / 20.0);
    midScale = std::pow (10.0, v.midInputScaleDb / 20.0);
    dcCoefficient = (float) std::exp (-2.0 * pi * 5.0 / fs);

    splitter.prepare (fs, 20.0);
    designButterworth4Lowpass (octaveInputLowpass, fs, v.octaveInputLowpass);
    designButterworth4Lowpass (octaveOutputLowpass, fs, v.octaveOutputLowpass);
    if (v.allpassCorner > 0.0f)
    {
        // First-order all-pass coefficient, which puts the 90 degree phase shift at allpassCorner.
        // With no positive corner the coefficient is left alone, and the octave code skips the
        // stage under the same condition.
        const double t = std::tan (pi * v.allpassCorner / fs);
        octaveAllpassCoefficient = (float) ((t - 1.0) / (t + 1.0));
    }
    octavePolarity = v.polarity;

    airHighpass.designButterworth (fs, v.airBandLow, true);
    airLowpassBand.designButterworth (fs, v.airBandHigh, false);
    // This is the step towards the new value, not the weight of the old one as in the decay
    // coefficients around it; the update of airLow multiplies the difference by it directly.
    airLowpassCoefficient = (float) (1.0 - std::exp (-2.0 * pi * v.airLowpass / fs));
    airFastAttack = decayCoefficient (0.001, fs);
    airFastRelease = decayCoefficient (0.05, fs);
    airSlow = decayCoefficient (0.4, fs);
    airGlide = decayCoefficient (0.005, fs);

    levellerEnergyCoefficient = decayCoefficient (0.001 * leveller.energyMs, fs);
    levellerGainCoefficient = decayCoefficient (0.001 * leveller.gainMs, fs);

    designKWeighting (fs, referencePre, referenceRlb);
    designKWeighting (fs, outputPre, outputRlb);
    designRbjSection (lowShare, fs, v.lowShareLowpass, butterworthQ, false);
    loudnessCoefficient = decayCoefficient (0.001 * v.loudnessMs, fs);
    gainLimitLow = (float) dbToGain ((double) (v.gainLimitLowDb));
    gainLimitHigh = (float) dbToGain ((double) (v.gainLimitHighDb));

    for (auto& e : equalisers)
        e = initCascade();

    reset();
    update();
}

// Starts the leveller at its resting point. With the mid energy at levellerLevelDb the computed
// level error is zero, so the target is just the offset gain, and the current gain is set to that
// same value to avoid a glide at the start.
void EnhanceEngine::resetLeveller() noexcept
{
    midEnergy = std::pow (10.0, levellerLevelDb / 10.0);
    sideEnergy = 0.0;
    levellerTarget = levellerGain = (float) dbToGain ((double) (levellerOffsetDb));
    levellerCounter = 0;
}

void EnhanceEngine::resetOctaveFilters() noexcept
{
    splitter.reset();
    octaveInputLowpass.clear();
    octaveOutputLowpass.clear();
    octaveAllpassInput[0] = octaveAllpassInput[1] = 0.0f;
    octaveAllpassOutput[0] = octaveAllpassOutput[1] = 0.0f;
}

// Clears signal history and returns the gains to neutral, but leaves coefficients, drives and band
// gains as update last set them. Zeroing the counters makes the next sample compute fresh air and
// makeup targets at once.
void EnhanceEngine::reset() noexcept
{
    for (auto* f : {&lowInputLowpass, &lowHighpass, &midLowpass, &midPostHighpass, &highPostLowpass, &lowShare})
        f->clear();
    for (auto* f : {&lowPostLowpass, &midHighpass, &midPostLowpass, &highHighpass, &highLowpass, &highPostHighpass})
        f->clear();

    for (auto& band : bandEnvelope)
        band[0] = band[1] = 0.0;

    for (int c = 0; c < 2; ++c)
    {
        dcInput[c] = dcOutput[c] = 0.0f;
        highDelay[c] = 0.0f;
        airLow[c] = airFast[c] = airSlowEnvelope[c] = 0.0f;
        airTarget[c] = airGain[c] = 1.0f;
    }
    for (auto* f : {&referencePre, &referenceRlb, &outputPre, &outputRlb})
        f->clear();
    highResampler.reset();
    airHighpass.clear();
    airLowpassBand.clear();

    resetLeveller();
    resetOctaveFilters();

    for (auto& e : equalisers)
        for (auto& s : e.sections)
            s.s1[0] = s.s1[1] = s.s2[0] = s.s2[1] = 0.0f;

    // Equal starting powers give a loudness ratio of 1, so the level gain starts from unity
    // without a jump.
    referenceMs = processedMs = 1e-6;
    levelGain = smoothedLevelGain = 1.0f;
    lowMs = 0.0;
    makeupGain = makeupTarget = 1.0f;
    updateCounter = 0;
    airCounter = 0;
    loudnessCounter = 0;
}

// Stores the controls and defers the costly work. If 64 samples have already passed since the last
// update, the values apply immediately; otherwise process applies the latest ones when the count
// is reached. Calling this on each sample therefore still causes one update per 64 samples, and
// intermediate values are dropped.
void EnhanceEngine::setInputs (float position, const float (&coreAmounts)[10], float revision) noexcept
{
    p = position;
    std::copy (std::begin (coreAmounts), std::end (coreAmounts), std::begin (amounts));
    el = revision;
    inputFresh = true;
    if (updateCounter >= updateInterval)
        update();
}

void EnhanceEngine::update() noexcept
{
    const auto& v = voicing;
    // Splits the position into two ramps: a rises from 0 to 1 over the lower half, b over the
    // upper half. A setting written as A x a + (B - A) x b thus runs from 0 to A at position 0.5
    // and on to B at 1; position 0.75 lands midway between A and B.
    const float a = std::min (2.0f * p, 1.0f);
    const float b = std::clamp (2.0f * p - 1.0f, 0.0f, 1.0f);
    inputFresh = false;
    updateCounter = 0;

    const bool levelled = el >= 12.0f;
    // Restarts the leveller on a change of state, because its energies and gain are not advanced
    // while it is off and would be stale.
    if (levelled != levellerOn)
    {
        levellerOn = levelled;
        resetLeveller();
    }
    const bool steep = el >= 13.0f;
    const float slopeStart = steep ? leveller.steepSlopeStart : leveller.slopeStart;
    const float slopeEnd = steep ? leveller.steepSlopeEnd : leveller.slopeEnd;
    const float consoleShare = std::clamp (
        (amounts[console] - leveller.consoleStart) / (leveller.consoleEnd - leveller.consoleStart), 0.0f, 1.0f);
    levellerSlope = slopeStart + (slopeEnd - slopeStart) * consoleShare;

    const float consoleAmount = amounts[console];
    // Drives are interpolated in decibels and scaled by the amount, so an amount of zero means 0
    // dB, a drive of 1, and the saturator's normaliser stays finite. The high band has a fixed
    // drive and is controlled by its gain alone.
    const float lowDrive = (v.lowDriveA * a + (v.lowDriveB - v.lowDriveA) * b) * consoleAmount;
    const float midDrive = (v.midDriveA * a + (v.midDriveB - v.midDriveA) * b) * consoleAmount;
    saturators[lowBand].set ((float) dbToGain ((double) lowDrive), v.lowBias);
    saturators[midBandIndex].set ((float) dbToGain ((double) midDrive), v.midBias);
    saturators[highBandIndex].set (1.0, v.highBias);

    bandGains[lowBand] = interpolatedGain (a, b, v.lowGainA, v.lowGainB) * consoleAmount;
    bandGains[midBandIndex] = interpolatedGain (a, b, v.midGainA, v.midGainB) * consoleAmount;
    bandGains[highBandIndex] = interpolatedGain (a, b, v.highGainA, v.highGainB) * amounts[exciter];

    const bool wasOctave = octaveEnabled;
    octaveGain = interpolatedGain (a, b, v.octaveGainA, v.octaveGainB) * consoleAmount;
    // A zero gain skips the octave filters entirely, so their histories stop advancing. They are
    // cleared on the way back in; otherwise old signal would be heard when the band returns.
    octaveEnabled = octaveGain > 0.0f;
    if (octaveEnabled && !wasOctave)
        resetOctaveFilters();

    const auto pairGain = [a, b] (float gainA, float gainB, float amount)
    { return (gainA * a + (gainB - gainA) * b) * amount; };
    // Pairs each equaliser with the amount that scales its gain. When the leveller is on, the
    // block below replaces the gains of 0, 3 and 4, with 0 and 3 then following the console
    // amount; 1 and 2 keep their values.
    const int eqAmount[5] = {presence, air, air, presence, presence};
    for (int i = 0; i < 5; ++i)
        equaliserGains[i] = pairGain (v.equalisers[i].gainA, v.equalisers[i].gainB, amounts[eqAmount[i]]);
    if (levellerOn)
    {
        equaliserGains[0] = pairGain (leveller.lowEqA, leveller.lowEqB, consoleAmount);
        equaliserGains[3] = pairGain (leveller.lowMidEqA, leveller.lowMidEqB, consoleAmount);
        equaliserGains[4] = pairGain (leveller.presenceEqA, leveller.presenceEqB, amounts[presence]);
    }

    // Uses b alone, so the expansion stays off up to position 0.5 and grows over the upper half.
    airAmount = v.airFactor * b * amounts[air];
    airExponent = v.airExponent;
    airLimit = v.airLimit;

    designEq();
}

// Designs into a temporary cascade and transfers it while keeping the filter histories, since
// clearing them on each update would click. The lanes are reloaded afterwards because the stereo
// path hands them to tickCascadePair along with the cascade. A gain under 0.01 dB either way
// switches the equaliser off.
void EnhanceEngine::designEq() noexcept
{
    for (int i = 0; i < 5; ++i)
    {
        const auto& e = voicing.equalisers[i];
        CascadeRequest request;
        request.frequency = e.frequency;
        request.gainDb = equaliserGains[i];
        request.q = e.q;
        request.slope = 3;
        request.extraA = -30.0f;
        request.extraB = 0.0f;

        BiquadCascade design;
        designCascade (design, e.bandType, request, sampleRate);
        copyCascadeKeepingState (equalisers[i], design);
        equaliserLanes[i].load (equalisers[i]);
        equaliserEnabled[i] = std::abs (equaliserGains[i]) >= 0.01f;
    }
}

// Takes the delayed dry sample through band filters, generator and post filters. The caller
// applies the band gain, and must call this once per channel and sample because filters and
// envelope advance each time.
float EnhanceEngine::midBand (int channel, float d) noexcept
{
    const auto& v = voicing;
    const float band = midLowpass.processSample (channel, midHighpass.process (channel, d));
    const double h = evenHarmonic (saturators[midBandIndex], band, bandEnvelope[midBandIndex][channel],
                                   bandAttack[midBandIndex], bandRelease[midBandIndex], midScale, v.levelFloor);
    return midPostLowpass.process (channel, midPostHighpass.processSample (channel, (float) h));
}

// Runs at twice the core rate: process calls it for y0 and then y1, and that order matters because
// both share one envelope and one set of filter histories.
float EnhanceEngine::highBand (int channel, float x) noexcept
{
    const double h = evenHarmonic (saturators[highBandIndex], x, bandEnvelope[highBandIndex][channel],
                                   bandAttack[highBandIndex], bandRelease[highBandIndex], 1.0, voicing.levelFloor);
    return highPostLowpass.processSample (channel, highPostHighpass.process (channel, (float) h));
}

// Doubles the frequency without clipping. For ia and ib a quarter cycle apart with amplitude A,
// the difference of squares is A squared times the cosine of the doubled phase, and dividing by
// the magnitude brings it back to A: amplitude 0.5 gives 0.25 / 0.5 = 0.5. Below amplitudeFloor
// the divisor stops shrinking, so quiet input fades faster and silence divides safely by a
// positive floor.
float EnhanceEngine::octaveBand (int channel, float d) noexcept
{
    const double v = octaveInputLowpass.process (channel, d);
    double ia = 0.0, ib = 0.0;
    splitter.split (channel, v, ia, ib);
    const double magnitude = std::sqrt (ia * ia + ib * ib);
    const double octave = (ia * ia - ib * ib) / std::max ((double) voicing.amplitudeFloor, magnitude);
    float o = octaveOutputLowpass.process (channel, (float) octave);

    if (voicing.allpassCorner > 0.0f)
    {
        const float y = octaveAllpassCoefficient * o + octaveAllpassInput[channel] -
                        octaveAllpassCoefficient * octaveAllpassOutput[channel];
        octaveAllpassInput[channel] = o;
        octaveAllpassOutput[channel] = y;
        o = y;
    }
    return o * octavePolarity;
}

// Processes one sample for one or two channels; other counts are clamped to that range. A due
// update runs first, so both channels see the same coefficients.
void EnhanceEngine::process (const float* x, const float* d, float* out, int channels) noexcept
{
    const auto& v = voicing;
    channels = std::clamp (channels, 1, 2);

    ++updateCounter;
    if (inputFresh && updateCounter >= updateInterval)
        update();

    float g = 1.0f;
    if (levellerOn)
    {
        const double mid = channels > 1 ? 0.5 * (d[0] + d[1]) : d[0];
        const double side = channels > 1 ? 0.5 * (d[0] - d[1]) : 0.0;
        // Tracks mid and side separately and uses the louder, so material that cancels in mono
        // still counts. The one gain is shared by both channels, and it scales the low, mid and
        // octave bands but not the dry signal or the high band.
        midEnergy = mid * mid + (midEnergy - mid * mid) * levellerEnergyCoefficient;
        sideEnergy = side * side + (sideEnergy - side * side) * levellerEnergyCoefficient;
        if (levellerCounter++ % levellerInterval == 0)
        {
            const double level = 10.0 * std::log10 (std::max (sideEnergy, midEnergy) + 1e-12);
            // Slope times distance from the reference level, limited in decibels. With a slope of
            // -0.1, a level 10 dB above the reference asks for -1 dB before the offset, provided
            // the limits allow it.
            const double shaped = std::clamp ((level - levellerLevelDb) * levellerSlope, (double) leveller.gainLowDb,
                                              (double) leveller.gainHighDb);
            levellerTarget = (float) dbToGain ((double) (shaped + levellerOffsetDb));
        }
        levellerGain = levellerTarget + (levellerGain - levellerTarget) * levellerGainCoefficient;
        g = levellerGain;
    }

    // Decided once before the channels are processed, so both refresh their air targets on the
    // same sample.
    const bool airTargets = airCounter++ % airInterval == 0;

#if defined(__SSE2__)
    if (channels == 2)
    {
        processStereo (x, d, out, g, airTargets);
        if (!finishedByCaller)
            finish (d, out, channels);
        return;
    }
#endif

    // Scalar path for mono, and for stereo where SSE2 is absent. processStereo performs the same
    // steps, so a change to either has to be mirrored in the other.
    for (int c = 0; c < channels; ++c)
    {
        const float lowInput = lowInputLowpass.processSample (c, d[c]);
        const double lowHarmonic = evenHarmonic (saturators[lowBand], lowInput, bandEnvelope[lowBand][c],
                                                 bandAttack[lowBand], bandRelease[lowBand], lowScale, v.levelFloor);
        const float low =
            lowPostLowpass.process (c, lowHighpass.processSample (c, (float) lowHarmonic)) * bandGains[lowBand];
        const float mid = midBand (c, d[c]) * bandGains[midBandIndex];

        // The high band starts from the stage input x rather than the delayed dry, leaving room
        // for the delay of its resampling.
        const float highInput = highLowpass.process (c, highHighpass.process (c, x[c]));
        const auto pair = highResampler.upsample (c, highInput);
        const float h0 = highBand (c, pair.y0);
        const float h1 = highBand (c, pair.y1);
        // Read before the next line overwrites it, which delays the high band by one further core
        // sample.
        const float high = highDelay[c] * bandGains[highBandIndex];
        highDelay[c] = highResampler.downsample (c, h0, h1);

        float y = d[c] + (low + mid) * g + high;
        if (octaveEnabled)
            y += octaveBand (c, d[c]) * g * octaveGain;

        // One-pole DC blocker. The generator's output lies on one side of zero and so carries an
        // offset. dcInput has to keep the sample from before blocking, dcOutput the one after.
        const float blocked = y - dcInput[c] + dcCoefficient * dcOutput[c];
        dcInput[c] = y;
        dcOutput[c] = blocked;
        y = blocked;

        // The low-pass and both envelopes run even when the air amount is zero, so they already
        // match the signal when the amount rises.
        airLow[c] += (y - airLow[c]) * airLowpassCoefficient;
        const float band = std::abs (airLowpassBand.process (c, airHighpass.process (c, y)));
        airFast[c] = band + (airFast[c] - band) * (band > airFast[c] ? airFastAttack : airFastRelease);
        airSlowEnvelope[c] = band + (airSlowEnvelope[c] - band) * airSlow;
        // The ratio of slow to fast envelope sets a gain that acts only on the part of y above the
        // airLow low-pass. A gain of 1.5 with an amount of 0.4 raises that part by 0.5 x 0.4, to
        // 1.2 times. The small constants make the ratio 1 in silence.
        if (airAmount > 0.0f)
        {
            if (airTargets)
                airTarget[c] =
                    clampedPowerGain ((airSlowEnvelope[c] + 1e-5f) / (airFast[c] + 1e-5f), airExponent, airLimit);
            airGain[c] = airTarget[c] + (airGain[c] - airTarget[c]) * airGlide;
            y += (airGain[c] - 1.0f) * airAmount * (y - airLow[c]);
        }

        for (int i = 0; i < 5; ++i)
            if (equaliserEnabled[i])
                y = tickCascade (equalisers[i], c, y);

        out[c] = y;
    }

    if (!finishedByCaller)
        finish (d, out, channels);
}

// Measures and updates gains without altering out. It must see each sample once, with d and out
// belonging to the same moment; when finishedByCaller is set, the caller has to make this call
// after process.
void EnhanceEngine::finish (const float* d, const float* out, int channels) noexcept
{
    channels = std::clamp (channels, 1, 2);
    const auto& v = voicing;

    double reference = 0.0, processed = 0.0, low = 0.0;
#if defined(__SSE2__)
    if (channels == 2)
        finishPair (d, out, reference, processed, low);
    else
#endif
        for (int c = 0; c < channels; ++c)
        {
            const double kd = referenceRlb.process (c, referencePre.process (c, d[c]));
            const double ko = outputRlb.process (c, outputPre.process (c, out[c]));
            // Filters the weighted reference, not the raw dry, so lowMs and referenceMs are
            // comparable and their quotient is a share of weighted energy.
            const double kl = lowShare.processSample (c, (float) kd);
            reference += kd * kd;
            processed += ko * ko;
            low += kl * kl;
        }
    // Halving is exact, so the product equals the quotient by the channel count (1 or 2).
    const double perChannel = channels == 2 ? 0.5 : 1.0;
    reference *= perChannel;
    processed *= perChannel;
    low *= perChannel;

    referenceMs = reference + (referenceMs - reference) * loudnessCoefficient;
    processedMs = processed + (processedMs - processed) * loudnessCoefficient;
    lowMs = low + (lowMs - low) * loudnessCoefficient;

    float ratio = 1.0f;
    // Below this power the target falls back to 1, so the level gain drifts to unity in silence
    // instead of chasing noise. Otherwise the square root turns a power ratio into a gain: output
    // at four times the reference power asks for 0.5, within the limits.
    if (referenceMs >= 1e-8)
        ratio =
            std::clamp ((float) std::sqrt ((referenceMs + 1e-9) / (processedMs + 1e-9)), gainLimitLow, gainLimitHigh);
    if (v.loudnessExponent != 1.0f)
        ratio = std::pow (ratio, v.loudnessExponent);
    levelGain += (ratio - levelGain) * v.loudnessStep;
    smoothedLevelGain = levelGain;

    if (loudnessCounter++ % makeupInterval == 0)
    {
        const float a = std::min (2.0f * p, 1.0f);
        const float b = std::clamp (2.0f * p - 1.0f, 0.0f, 1.0f);
        // Scales the makeup decibels by how much of the reference energy is low. For makeupA 1 dB,
        // makeupB 3 dB, position 0.75 and a share of 0.5, the target is (1 + 2 x 0.5) x 0.5 = 1
        // dB.
        const double share = std::clamp (lowMs / (referenceMs + 1e-9), 0.0, 1.0);
        makeupTarget = (float) dbToGain ((double) ((v.makeupA * a + (v.makeupB - v.makeupA) * b) * share));
    }
    makeupGain += (makeupTarget - makeupGain) * v.loudnessStep;
}

#if defined(__SSE2__)
// Two-lane counterpart of octaveBand, sharing its filters and all-pass memories. The rounding
// before the output low-pass stands for the scalar cast to float.
__m128 EnhanceEngine::octaveBandPair (__m128d d) noexcept
{
    const __m128d v = processPair (octaveInputLowpass, d);
    __m128d ia, ib;
    splitter.split (v, ia, ib);
    const __m128d aa = _mm_mul_pd (ia, ia), bb = _mm_mul_pd (ib, ib);
    const __m128d magnitude = _mm_sqrt_pd (_mm_add_pd (aa, bb));
    const __m128d octave =
        _mm_div_pd (_mm_sub_pd (aa, bb), _mm_max_pd (magnitude, _mm_set1_pd ((double) voicing.amplitudeFloor)));
    __m128 o = _mm_cvtpd_ps (processPair (octaveOutputLowpass, roundToFloat (octave)));

    if (voicing.allpassCorner > 0.0f)
    {
        const __m128 k = _mm_set1_ps (octaveAllpassCoefficient);
        const __m128 y = _mm_sub_ps (_mm_add_ps (_mm_mul_ps (k, o), loadPair (octaveAllpassInput)),
                                     _mm_mul_ps (k, loadPair (octaveAllpassOutput)));
        storePair (octaveAllpassInput, o);
        storePair (octaveAllpassOutput, y);
        o = y;
    }
    return _mm_mul_ps (o, _mm_set1_ps (octavePolarity));
}

inline __m128 EnhanceEngine::highPostPair (__m128d h) noexcept
{
    return _mm_cvtpd_ps (highPostLowpass.process (processPair (highPostHighpass, roundToFloat (h))));
}

// The roundToFloat calls repeat the places where the scalar path narrows to float; dropping one
// would make stereo results differ from the scalar ones.
void EnhanceEngine::processStereo (const float* x, const float* d, float* out, float g, bool airTargets) noexcept
{
    const auto& v = voicing;
    const __m128 dry = loadScalars (d);
    const __m128d dryWide = _mm_cvtps_pd (dry);

    // Every band's filters up to its exponentials first, the four generators' libm calls together, then the
    // rest: the bands are independent, so only the order of independent work changes and the output does not.
    const __m128d lowInput = roundToFloat (lowInputLowpass.process (dryWide));
    const __m128d midInput = roundToFloat (midLowpass.process (processPair (midHighpass, dryWide)));
    const __m128d highInput = processPair (highLowpass, processPair (highHighpass, _mm_cvtps_pd (loadScalars (x))));
    __m128 up0, up1;
    highResampler.upsampleStereo (_mm_cvtpd_ps (highInput), up0, up1);

    const auto& lowSet = saturators[lowBand];
    const auto& midSet = saturators[midBandIndex];
    const auto& highSet = saturators[highBandIndex];
    __m128d lowLevel, midLevel, highLevel0, highLevel1;
    const __m128d lowArgument = harmonicArgument<true> (lowSet, lowInput, bandEnvelope[lowBand], bandAttack[lowBand],
                                                        bandRelease[lowBand], lowScale, v.levelFloor, lowLevel);
    const __m128d midArgument =
        harmonicArgument<true> (midSet, midInput, bandEnvelope[midBandIndex], bandAttack[midBandIndex],
                                bandRelease[midBandIndex], midScale, v.levelFloor, midLevel);
    // This call must precede the one for up1, which continues from the envelope stored here. Each
    // keeps its own level for the shaping step.
    const __m128d highArgument0 =
        harmonicArgument<false> (highSet, _mm_cvtps_pd (up0), bandEnvelope[highBandIndex], bandAttack[highBandIndex],
                                 bandRelease[highBandIndex], 1.0, v.levelFloor, highLevel0);
    const __m128d highArgument1 =
        harmonicArgument<false> (highSet, _mm_cvtps_pd (up1), bandEnvelope[highBandIndex], bandAttack[highBandIndex],
                                 bandRelease[highBandIndex], 1.0, v.levelFloor, highLevel1);
    const __m128 octave = octaveEnabled ? octaveBandPair (dryWide) : _mm_setzero_ps();

    const __m128d lowExponential = exponentialPair (lowArgument);
    const __m128d midExponential = exponentialPair (midArgument);
    const __m128d highExponential0 = exponentialPair (highArgument0);
    const __m128d highExponential1 = exponentialPair (highArgument1);

    const __m128d lowHarmonic = harmonicShape<true> (lowSet, lowExponential, lowLevel, lowScale);
    const __m128d midHarmonic = harmonicShape<true> (midSet, midExponential, midLevel, midScale);
    // h0 goes first because the post filters carry their history from the first half-sample to the
    // second.
    const __m128 h0 = highPostPair (harmonicShape<false> (highSet, highExponential0, highLevel0, 1.0));
    const __m128 h1 = highPostPair (harmonicShape<false> (highSet, highExponential1, highLevel1, 1.0));

    const __m128 low = _mm_mul_ps (
        _mm_cvtpd_ps (processPair (lowPostLowpass, roundToFloat (lowHighpass.process (roundToFloat (lowHarmonic))))),
        _mm_set1_ps (bandGains[lowBand]));
    const __m128 mid =
        _mm_mul_ps (_mm_cvtpd_ps (processPair (midPostLowpass,
                                               roundToFloat (midPostHighpass.process (roundToFloat (midHarmonic))))),
                    _mm_set1_ps (bandGains[midBandIndex]));
    const __m128 high = _mm_mul_ps (loadPair (highDelay), _mm_set1_ps (bandGains[highBandIndex]));
    storePair (highDelay, highResampler.downsampleStereo (h0, h1));

    const __m128 gain = _mm_set1_ps (g);
    // Keeps the scalar order of additions and multiplications, as float sums depend on grouping.
    __m128 y = _mm_add_ps (_mm_add_ps (dry, _mm_mul_ps (_mm_add_ps (low, mid), gain)), high);
    if (octaveEnabled)
        y = _mm_add_ps (y, _mm_mul_ps (_mm_mul_ps (octave, gain), _mm_set1_ps (octaveGain)));

    const __m128 blocked =
        _mm_add_ps (_mm_sub_ps (y, loadPair (dcInput)), _mm_mul_ps (_mm_set1_ps (dcCoefficient), loadPair (dcOutput)));
    storePair (dcInput, y);
    storePair (dcOutput, blocked);
    y = blocked;

    const __m128 signBit = _mm_set1_ps (-0.0f);
    __m128 lowpassed = loadPair (airLow);
    lowpassed = _mm_add_ps (lowpassed, _mm_mul_ps (_mm_sub_ps (y, lowpassed), _mm_set1_ps (airLowpassCoefficient)));
    storePair (airLow, lowpassed);
    const __m128 band = _mm_andnot_ps (signBit, processPair (airLowpassBand, processPair (airHighpass, y)));
    __m128 fast = loadPair (airFast);
    const __m128 rising = _mm_cmpgt_ps (band, fast);
    const __m128 fastCoefficient = _mm_or_ps (_mm_and_ps (rising, _mm_set1_ps (airFastAttack)),
                                              _mm_andnot_ps (rising, _mm_set1_ps (airFastRelease)));
    fast = _mm_add_ps (band, _mm_mul_ps (_mm_sub_ps (fast, band), fastCoefficient));
    storePair (airFast, fast);
    storePair (airSlowEnvelope,
               _mm_add_ps (band, _mm_mul_ps (_mm_sub_ps (loadPair (airSlowEnvelope), band), _mm_set1_ps (airSlow))));
    if (airAmount > 0.0f)
    {
        if (airTargets)
            for (int c = 0; c < 2; ++c)
                airTarget[c] =
                    clampedPowerGain ((airSlowEnvelope[c] + 1e-5f) / (airFast[c] + 1e-5f), airExponent, airLimit);
        const __m128 target = loadScalars (airTarget);
        const __m128 airGains =
            _mm_add_ps (target, _mm_mul_ps (_mm_sub_ps (loadPair (airGain), target), _mm_set1_ps (airGlide)));
        storePair (airGain, airGains);
        y = _mm_add_ps (y, _mm_mul_ps (_mm_mul_ps (_mm_sub_ps (airGains, _mm_set1_ps (1.0f)), _mm_set1_ps (airAmount)),
                                       _mm_sub_ps (y, lowpassed)));
    }

    for (int i = 0; i < 5; ++i)
        if (equaliserEnabled[i])
            y = tickCascadePair (equalisers[i], equaliserLanes[i], y);

    storePair (out, y);
}

// Two-lane form of the loop in finish. It overwrites the three sums instead of adding to them, and
// leaves the division by the channel count to finish.
inline void EnhanceEngine::finishPair (const float* d, const float* out, double& reference, double& processed,
                                       double& low) noexcept
{
    const __m128d kd = referenceRlb.process (referencePre.process (_mm_cvtps_pd (loadScalars (d))));
    const __m128d ko = outputRlb.process (outputPre.process (_mm_cvtps_pd (loadScalars (out))));
    const __m128d kl = roundToFloat (lowShare.process (roundToFloat (kd)));

    // Each sum of the two channels' squares formed in its register.
    const auto sumOfLanes = [] (__m128d v) { return _mm_cvtsd_f64 (_mm_add_sd (v, _mm_unpackhi_pd (v, v))); };
    reference = sumOfLanes (_mm_mul_pd (kd, kd));
    processed = sumOfLanes (_mm_mul_pd (ko, ko));
    low = sumOfLanes (_mm_mul_pd (kl, kl));
}
#endif

} // namespace kolvaray
