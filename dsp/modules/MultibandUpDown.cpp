/*
 * Splits each frame into three bands, moves each band's level in dB toward its thresholds, and
 * sums the scaled bands back into the frame. Settings live in the per-band and per-filter structs
 * and are copied into four-lane arrays, which the SSE2 path reads; the scalar path uses the
 * structs directly. A change to either set of structs therefore needs its pack step before the
 * next frame. Prepare comes first, setup before each block, then one call per frame. Smoothed
 * levels, gains and filter states carry over between blocks until a reset.
 */
#include "MultibandUpDown.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
    #include <emmintrin.h>
#endif

namespace kolvaray
{
namespace
{
    // One factor serves both directions. In the low band at full amounts, a level of -10 dB is 12
    // dB over -22 and aims at -9 dB of gain, while -40 dB is 6 dB under the lower threshold of -34
    // and aims at +4.5 dB.
    struct BandVoicing
    {
        float upperThreshold;
        float factor;
        float maximumUpwardGain;
    };

    // Low, mid, high; the lower threshold sits 12 dB under the upper one.
    constexpr BandVoicing bandVoicing[MultibandUpDown::numBands] = {
        {-22.0f, 0.75f, 18.0f},
        {-24.0f, 0.75f, 18.0f},
        {-27.0f, 0.75f, 18.0f},
    };
    // Between the two thresholds the target gain is 0 dB, so each band has a 12 dB zone that is
    // left alone.
    constexpr float lowerThresholdDistance = 12.0f;

    // Material this quiet is never lifted.
    constexpr float silenceLevel = -62.0f;

    // Levels are taken in dB no lower than this.
    constexpr float levelFloor = 1e-7f;
} // namespace

// Fills the lanes from the default band settings, so that they agree with the structs even before
// the first setup.
MultibandUpDown::MultibandUpDown() noexcept
{
    packBands();
}

// Puts both split frequencies back to their defaults, so an owner that wants others must set them
// and design the crossovers again afterwards.
void MultibandUpDown::prepare (double rate) noexcept
{
    sampleRate = rate > 0.0 ? rate : 48000.0;
    lowSplit = 120.0f;
    highSplit = 2500.0f;
    // A 5 ms time constant: at 48 kHz this is exp(-1/240), about 0.9958 kept per sample, so a step
    // from 1 to 2 has reached about 1.63 after 240 samples.
    outputSmoothing = (float) std::exp (-1.0 / (0.005 * sampleRate));
    designCrossovers();
    reset();
}

void MultibandUpDown::reset() noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        lowSplitFilter[c].clear();
        highSplitFilter[c].clear();
        lowBandAllpass[c].clear();
        for (auto& band : bands[c])
        {
            // This lies under the silence level, so a band starts with no lift until its detector
            // has risen.
            band.level = -100.0f;
            band.gain = 0.0f;
            band.gainCopy = 0.0f;
        }
    }
    for (int b = 0; b < numBands; ++b)
    {
        bandMeters[b] = 0.0f;
        // Lands the gains on their targets at once, so no glide is heard after a reset.
        outputGains[b] = outputTargets[b];
    }
    // The lane sections hold states of their own, apart from the filters cleared above.
    clearLaneStates();
    packBands();
}

void MultibandUpDown::packBands() noexcept
{
    floorLog = std::log10 (levelFloor);
    for (int c = 0; c < 2; ++c)
    {
        auto& lanes = bandLanes[c];
        for (int b = 0; b < numBands; ++b)
        {
            const auto& band = bands[c][b];
            // bandStep multiplies (1 - c) by 20 before the logarithm, so folding these two factors
            // together keeps its rounding.
            lanes.levelTake[b] = (1.0f - band.levelCoefficient) * 20.0f;
            lanes.levelKeep[b] = band.levelCoefficient;
            lanes.upperThreshold[b] = band.upperThreshold;
            lanes.lowerThreshold[b] = band.lowerThreshold;
            lanes.downwardFactor[b] = band.downwardFactor;
            lanes.downwardAmount[b] = band.downwardAmount;
            lanes.upwardFactor[b] = band.upwardFactor;
            lanes.upwardAmount[b] = band.upwardAmount;
            lanes.maximumUpwardGain[b] = band.maximumUpwardGain;
            lanes.attack[b] = band.attack;
            lanes.attackTake[b] = 1.0f - band.attack;
            lanes.release[b] = band.release;
            lanes.releaseTake[b] = 1.0f - band.release;
        }
    }
}

void MultibandUpDown::designCrossovers() noexcept
{
    for (int c = 0; c < 2; ++c)
    {
        lowSplitFilter[c].design (lowSplit, sampleRate);
        highSplitFilter[c].design (highSplit, sampleRate);
        // The low band never passes the high split, so it gets an allpass at that frequency.
        // Without it, its phase would not match that of mid plus high, and the sum would not stay
        // flat around the low split.
        lowBandAllpass[c].design (highSplit, sampleRate);
    }
    packCrossovers();
}

// Copies coefficients only. The lane states stay as they are, which lets a split move while audio
// runs.
void MultibandUpDown::packCrossovers() noexcept
{
    // This order must match LaneSplitIndex, because splitBands picks its splits by those names.
    const Lr4Crossover* sources[numLaneSplits] = {lowSplitFilter, lowBandAllpass, highSplitFilter};
    for (int i = 0; i < numLaneSplits; ++i)
    {
        auto pack = [] (LaneSection& lanes, int lane, const Biquad& from)
        {
            lanes.b0[lane] = from.b0;
            lanes.b1[lane] = from.b1;
            lanes.b2[lane] = from.b2;
            lanes.a1[lane] = from.a1;
            lanes.a2[lane] = from.a2;
        };
        for (int c = 0; c < 2; ++c)
        {
            const auto& crossover = sources[i][c];
            pack (laneSplits[i].first, c, crossover.lowPass1);
            pack (laneSplits[i].second, c, crossover.lowPass2);
            pack (laneSplits[i].first, 2 + c, crossover.highPass1);
            pack (laneSplits[i].second, 2 + c, crossover.highPass2);
        }
    }
}

void MultibandUpDown::clearLaneStates() noexcept
{
    for (auto& split : laneSplits)
        for (auto* section : {&split.first, &split.second})
            for (int lane = 0; lane < 4; ++lane)
                section->s1[lane] = section->s2[lane] = 0.0f;
}

#if defined(__SSE2__)
namespace
{
    // Biquad::process on four lanes: the same operations in the same order, so each lane's result is the
    // single-section result. In mono the right lanes keep their states.
    __m128 tickLanes (float (&s1)[4], float (&s2)[4], const float (&b0)[4], const float (&b1)[4],
                      const float (&b2)[4], const float (&a1)[4], const float (&a2)[4], __m128 x, __m128 keep) noexcept
    {
        // Both states are read before either is stored, since the new s1 needs the old s2.
        const __m128 oldS1 = _mm_load_ps (s1);
        const __m128 oldS2 = _mm_load_ps (s2);
        const __m128 y = _mm_add_ps (_mm_mul_ps (_mm_load_ps (b0), x), oldS1);
        const __m128 newS1 =
            _mm_add_ps (_mm_sub_ps (_mm_mul_ps (_mm_load_ps (b1), x), _mm_mul_ps (_mm_load_ps (a1), y)), oldS2);
        const __m128 newS2 = _mm_sub_ps (_mm_mul_ps (_mm_load_ps (b2), x), _mm_mul_ps (_mm_load_ps (a2), y));
        // Where the mask is set the old state is written back, elsewhere the new one.
        _mm_store_ps (s1, _mm_or_ps (_mm_and_ps (keep, oldS1), _mm_andnot_ps (keep, newS1)));
        _mm_store_ps (s2, _mm_or_ps (_mm_and_ps (keep, oldS2), _mm_andnot_ps (keep, newS2)));
        return y;
    }
} // namespace
#endif

void MultibandUpDown::splitBands (const float (&input)[2], bool stereo, float (&bandSamples)[2][numBands]) noexcept
{
#if defined(__SSE2__)
    // The arguments run from lane 3 down to lane 0, so in mono lanes 1 and 3, the right channel's,
    // keep their states.
    const __m128 keep = stereo ? _mm_setzero_ps() : _mm_castsi128_ps (_mm_set_epi32 (-1, 0, -1, 0));
    // Two second-order sections in series give each lane its fourth-order slope.
    auto run = [keep] (LaneSplit& split, __m128 x)
    {
        auto& a = split.first;
        auto& b = split.second;
        const __m128 y = tickLanes (a.s1, a.s2, a.b0, a.b1, a.b2, a.a1, a.a2, x, keep);
        return tickLanes (b.s1, b.s2, b.b0, b.b1, b.b2, b.a1, b.a2, y, keep);
    };

    // lanes: low of left, low of right, high of left, high of right
    alignas (16) float lowAndUpper[4];
    _mm_store_ps (lowAndUpper, run (laneSplits[lowSplitLanes], _mm_set_ps (input[1], input[0], input[1], input[0])));

    alignas (16) float allpass[4], midAndHigh[4];
    // Both low bands enter the low-pass and the high-pass lanes alike, so that the two outputs can
    // be added to an allpass below.
    _mm_store_ps (allpass, run (laneSplits[lowBandAllpassLanes], _mm_set_ps (lowAndUpper[1], lowAndUpper[0],
                                                                             lowAndUpper[1], lowAndUpper[0])));
    _mm_store_ps (midAndHigh, run (laneSplits[highSplitLanes], _mm_set_ps (lowAndUpper[3], lowAndUpper[2],
                                                                          lowAndUpper[3], lowAndUpper[2])));
    for (int c = 0; c < 2; ++c)
    {
        // Low-pass plus high-pass of the same split gives a flat magnitude with only the phase
        // turned.
        bandSamples[c][0] = allpass[c] + allpass[2 + c];
        bandSamples[c][1] = midAndHigh[c];
        bandSamples[c][2] = midAndHigh[2 + c];
    }
#else
    for (int c = 0; c < (stereo ? 2 : 1); ++c)
    {
        const auto lowAndUpper = lowSplitFilter[c].split (input[c]);
        const auto midAndHigh = highSplitFilter[c].split (lowAndUpper.high);
        bandSamples[c][0] = lowBandAllpass[c].sumAllpass (lowAndUpper.low);
        bandSamples[c][1] = midAndHigh.low;
        bandSamples[c][2] = midAndHigh.high;
    }
#endif
}

// Rewrites the voicing and coefficients of both channels but leaves levels and gains alone, so
// calling it before each block does not disturb the smoothing. Negative amounts count as 0, as
// they would otherwise turn lift into cut and cut into lift.
void MultibandUpDown::setup (float attackCoefficient, float releaseCoefficient, float levelCoefficient,
                             const float (&upAmounts)[numBands], const float (&downAmounts)[numBands]) noexcept
{
    for (auto& channel : bands)
        for (int b = 0; b < numBands; ++b)
        {
            auto& band = channel[b];
            band.upperThreshold = bandVoicing[b].upperThreshold;
            band.lowerThreshold = bandVoicing[b].upperThreshold - lowerThresholdDistance;
            band.downwardFactor = bandVoicing[b].factor;
            band.upwardFactor = bandVoicing[b].factor;
            band.maximumUpwardGain = bandVoicing[b].maximumUpwardGain;
            band.attack = attackCoefficient;
            band.release = releaseCoefficient;
            band.levelCoefficient = levelCoefficient;
            band.upwardAmount = std::max (upAmounts[b], 0.0f);
            band.downwardAmount = std::max (downAmounts[b], 0.0f);
        }
    packBands();
}

// Smooths the level in dB, derives a target gain from it, smooths that gain and returns it as a
// linear factor. A zero sample reads as -140 dB through the floor rather than minus infinity,
// which would stick in the smoothed level.
float MultibandUpDown::bandStep (MultibandBand& band, float y, float amount) noexcept
{
    const float c = band.levelCoefficient;
    band.level = (1.0f - c) * 20.0f * std::log10 (std::max (std::abs (y), levelFloor)) + c * band.level;

    float target = 0.0f;
    if (band.level > band.upperThreshold)
        target = -(band.level - band.upperThreshold) * band.downwardFactor * band.downwardAmount;
    else if (band.level < band.lowerThreshold)
        target = std::min ((band.lowerThreshold - band.level) * band.upwardFactor * band.upwardAmount,
                           band.maximumUpwardGain);
    // Overrides the lift worked out above. At full amounts it also keeps the high band from its 18
    // dB limit: at -62 dB it is 23 dB under its lower threshold of -39, which gives 17.25 dB.
    if (band.level < silenceLevel)
        target = 0.0f;
    target *= amount;

    // Attack applies whenever the gain falls and release whenever it rises, so a lift builds up at
    // the release rate and is taken away at the attack rate.
    const float k = band.gain > target ? band.attack : band.release;
    band.gain = (1.0f - k) * target + k * band.gain;
    band.gainCopy = band.gain;
    return std::pow (10.0f, band.gain / 20.0f);
}

#if defined(__SSE2__)
// Any change here needs the same change in bandStep, including the order of the multiplications,
// or the two paths stop agreeing. The fourth lane is computed along but never read back.
void MultibandUpDown::bandSteps (int channel, const float (&y)[numBands], float amount,
                                 float (&factors)[numBands]) noexcept
{
    const auto& k = bandLanes[channel];
    auto& band = bands[channel];
    // Clearing this bit gives the absolute value, and flipping it negates.
    const __m128 signBit = _mm_set1_ps (-0.0f);
    auto select = [] (__m128 mask, __m128 ifSet, __m128 otherwise)
    { return _mm_or_ps (_mm_and_ps (mask, ifSet), _mm_andnot_ps (mask, otherwise)); };

    alignas (16) float magnitudes[4];
    // The magnitude is the second operand so that a NaN comes through, as it does from the
    // std::max in bandStep.
    _mm_store_ps (magnitudes, _mm_max_ps (_mm_set1_ps (levelFloor),
                                          _mm_andnot_ps (signBit, _mm_set_ps (0.0f, y[2], y[1], y[0]))));
    alignas (16) float logs[4] = {};
    for (int b = 0; b < numBands; ++b)
        logs[b] = magnitudes[b] == levelFloor ? floorLog : std::log10 (magnitudes[b]);

    const __m128 previousLevel = _mm_set_ps (0.0f, band[2].level, band[1].level, band[0].level);
    const __m128 level = _mm_add_ps (_mm_mul_ps (_mm_load_ps (k.levelTake), _mm_load_ps (logs)),
                                     _mm_mul_ps (_mm_load_ps (k.levelKeep), previousLevel));

    const __m128 upper = _mm_load_ps (k.upperThreshold);
    const __m128 lower = _mm_load_ps (k.lowerThreshold);
    const __m128 down = _mm_mul_ps (_mm_mul_ps (_mm_xor_ps (signBit, _mm_sub_ps (level, upper)),
                                                _mm_load_ps (k.downwardFactor)),
                                    _mm_load_ps (k.downwardAmount));
    const __m128 up =
        _mm_min_ps (_mm_load_ps (k.maximumUpwardGain),
                    _mm_mul_ps (_mm_mul_ps (_mm_sub_ps (lower, level), _mm_load_ps (k.upwardFactor)),
                                _mm_load_ps (k.upwardAmount)));
    const __m128 zero = _mm_setzero_ps();
    // The silence test comes after the threshold choice, as in bandStep, so it wins over the lift.
    __m128 target = select (_mm_cmpgt_ps (level, upper), down, select (_mm_cmplt_ps (level, lower), up, zero));
    target = select (_mm_cmplt_ps (level, _mm_set1_ps (silenceLevel)), zero, target);
    target = _mm_mul_ps (target, _mm_set1_ps (amount));

    const __m128 previousGain = _mm_set_ps (0.0f, band[2].gain, band[1].gain, band[0].gain);
    const __m128 falling = _mm_cmpgt_ps (previousGain, target);
    const __m128 keep = select (falling, _mm_load_ps (k.attack), _mm_load_ps (k.release));
    const __m128 take = select (falling, _mm_load_ps (k.attackTake), _mm_load_ps (k.releaseTake));
    const __m128 gain = _mm_add_ps (_mm_mul_ps (take, target), _mm_mul_ps (keep, previousGain));

    alignas (16) float levels[4], gains[4], exponents[4];
    _mm_store_ps (levels, level);
    _mm_store_ps (gains, gain);
    _mm_store_ps (exponents, _mm_div_ps (gain, _mm_set1_ps (20.0f)));
    for (int b = 0; b < numBands; ++b)
    {
        band[b].level = levels[b];
        band[b].gain = band[b].gainCopy = gains[b];
        // 10^0 is exactly 1, which a band at rest needs no call for.
        factors[b] = exponents[b] == 0.0f ? 1.0f : std::pow (10.0f, exponents[b]);
    }
}
#endif

// Runs once per frame, not per channel, so both channels are scaled by the same band gains and the
// glide time does not depend on the channel count.
void MultibandUpDown::glideOutputGains() noexcept
{
    for (int b = 0; b < numBands; ++b)
    {
        float& outputGain = outputGains[b];
        const float outputTarget = outputTargets[b];
        if (outputGain != outputTarget)
        {
            // A glide that single precision can no longer move lands on its target as well.
            const float moved = outputTarget + (outputGain - outputTarget) * outputSmoothing;
            // Landing exactly on the target lets the comparison above skip settled bands.
            outputGain = std::abs (moved - outputTarget) < 1e-7f || moved == outputGain ? outputTarget : moved;
        }
    }
}

// Each channel has its own detectors and gains, so a loud left channel does not pull the right one
// down. An amount of 0 lets the gains settle at 0 dB; with output gains of 1 the frame then keeps
// its spectrum but not its phase.
void MultibandUpDown::processSample (float& x0, float& x1, bool stereo, float amount) noexcept
{
    const int channels = stereo ? 2 : 1;
    float bandSamples[2][numBands] = {};
    const float input[2] = {x0, x1};

    splitBands (input, stereo, bandSamples);

    glideOutputGains();

    float sum[2] = {};
    for (int c = 0; c < channels; ++c)
    {
#if defined(__SSE2__)
        float factors[numBands];
        bandSteps (c, bandSamples[c], amount, factors);
        for (int b = 0; b < numBands; ++b)
            sum[c] += factors[b] * bandSamples[c][b] * outputGains[b];
#else
        for (int b = 0; b < numBands; ++b)
        {
            const float y = bandSamples[c][b];
            sum[c] += bandStep (bands[c][b], y, amount) * y * outputGains[b];
        }
#endif
    }

    for (int b = 0; b < numBands; ++b)
        bandMeters[b] = bands[0][b].gain;

    x0 = sum[0];
    if (stereo)
        x1 = sum[1];
}

} // namespace kolvaray
