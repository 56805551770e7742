/*
 * Distorts samples with one selected nonlinearity and smooths the result through recursive
 * filters. configure turns the controls into stage settings and cut-off frequencies, which
 * updateFilters converts to coefficients. The per-sample and block entry points add the bias,
 * choose a stage and leave DC removal, tone and tilt to the output path. Stage choice is written
 * out both in shape and in shapeBlockForOutput, so a change in one has to be made in the other.
 * The filter memories carry over between calls, whichever entry point ran last.
 */
#include "Shaper.h"
#include "dsp/base/DspMath.h"

#include "RateFactor.h"

#include <algorithm>
#include <array>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kolvaray
{

namespace
{
    // Corner of the one-pole split behind the tone control; at 96 kHz its pole is exp (-2 pi * 900
    // / 96000), about 0.943.
    constexpr float tiltFrequency = 900.0f;

    // The tone lowpass of each algorithm where it does not depend on the character.
    constexpr std::array<float, Shaper::numAlgorithms> toneFrequencies{
        16000.0f, 16000.0f, 16000.0f, 16000.0f, 16000.0f, 16000.0f, 16000.0f, 5200.0f,  16000.0f, 6500.0f,  6000.0f,
        16000.0f, 16000.0f, 16000.0f, 16000.0f, 16000.0f, 16000.0f, 16000.0f, 16000.0f, 16000.0f, 16000.0f, 16000.0f,
        4500.0f,  16000.0f, 16000.0f, 16000.0f, 24000.0f, 14000.0f, 7500.0f,  24000.0f, 24000.0f, 24000.0f, 24000.0f,
        24000.0f, 16000.0f, 16000.0f, 16000.0f, 16000.0f, 16000.0f, 16000.0f, 40000.0f, 40000.0f, 40000.0f, 40000.0f};
} // namespace

Shaper::Shaper()
{
    // The cached filter keys start at values no valid setting can equal, so this first call always
    // computes the coefficients.
    updateFilters();
}

void Shaper::prepare (double newSampleRate)
{
    // The comparison is also false for NaN, which therefore falls back to 96000 as well.
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 96000.0;
    // Read from the calling thread, so a ScopedRateFactor has to be alive on this very thread
    // during the call; the three stages given r depend on it.
    const double r = getRateFactor();

    adaaStage.prepare (sampleRate, r);
    auxStage.prepare (sampleRate, r);
    plainState.prepare (sampleRate, r);
    compositeStage.prepare (sampleRate);
    circuitStage.prepare (sampleRate);

    // 10 Hz corner of the DC blocker: about 0.99935 at 96 kHz, nearer to 1 at higher rates so that
    // the corner stays put.
    dcPole = (float) std::exp (-twoPi * 10.0 / sampleRate);
    updateFilters();
    reset();
}

// Clears the output path together with the stages. A previousShaped left over from older audio
// would enter the DC blocker's first difference and be heard as a step.
void Shaper::reset() noexcept
{
    plainState.reset();
    toneState = 0.0f;
    previousShaped = 0.0f;
    dcOutput = 0.0f;
    tiltLowState = 0.0f;
    adaaStage.reset();
    auxStage.reset();
    cleanStage.clear();
    compositeStage.reset();
    circuitStage.reset();
}

// Hands the stages different views of one drive: clamped dB, linear gain or the dB value as given.
// At -80 dB the linear value is 0.0001; the composite stage receives that, while the plain state
// gets its floor of 0.001. At -100 dB and below the linear value is exactly 0.
void Shaper::setDriveDb (float dB) noexcept
{
    auxStage.setDriveDb (std::clamp (dB, -60.0f, 96.0f));

    const double linear = dB > -100.0f ? std::pow (10.0, (double) dB / 20.0) : 0.0;
    plainState.driveLinear = std::max ((float) linear, 0.001f);
    compositeStage.setDrive (linear);
    circuitStage.driveDb = dB;
}

void Shaper::configure (int newAlgorithm, float newCharacter, float bias, float newTone) noexcept
{
    const int a = std::clamp (newAlgorithm, 0, numAlgorithms - 1);

    // Compared before algorithm is overwritten, because the clean-up depends on which algorithm is
    // being left.
    if (a != algorithm)
    {
        // A move between two auxiliary algorithms keeps the stage's memory; only leaving the
        // family resets it.
        if (isAuxiliaryAlgorithm (algorithm) && !isAuxiliaryAlgorithm (a))
            auxStage.reset();

        // Unlike the auxiliary case, this clears on a switch from one clean algorithm to another
        // too.
        if (algorithm >= DistAlgorithm::softClip)
            cleanStage.clear();
    }

    algorithm = a;
    character = std::clamp (newCharacter, 0.0f, 1.0f);
    // Full bias shifts the nonlinearity's input by 0.5, not 1.
    biasOffset = std::clamp (bias, -1.0f, 1.0f) * 0.5f;
    tone = std::clamp (newTone, -1.0f, 1.0f);

    // These flags reach the stages only here, so a change to behaviour takes effect in them at the
    // next configure. circuitModels and secondVersionCurves are also read while processing, and
    // changing them without configure would pair a new curve with the old filter frequencies.
    adaaStage.lockhartLevelGain = behaviour.lockhartLevelGain;
    circuitStage.softKneeTape = behaviour.softKneeTape;
    circuitStage.tapeEmphasis = behaviour.tapeEmphasis;
    circuitStage.softKneeIron = behaviour.softKneeIron;

    const float c = character;
    float toneHz = toneFrequencies[(size_t) a];
    float preHz = 0.0f;

    // Character moves some corners: at 0.5 the tape lowpass sits at 10500 Hz, the diode clipper's
    // at 6250 Hz and the screamer's pre-filter at 800 Hz.
    if (a == DistAlgorithm::tape15Ips)
        toneHz = 16000.0f - 11000.0f * c;
    else if (a == DistAlgorithm::diodeClipper)
        toneHz = 7500.0f - 2500.0f * c;
    else if (a == DistAlgorithm::transformerIron)
        preHz = 180.0f;
    else if (a == DistAlgorithm::midScreamer)
        preHz = 350.0f + 900.0f * c;
    else if (a == DistAlgorithm::highGainStack)
        preHz = 140.0f;

    // The families in the table's order: plain 0..24 (with the folds 14..16), the anti-aliased stage
    // 25..36, the auxiliary stage 37..40, the clean stage 41..43.
    if (hasAuxiliaryFold (a))
    {
        // The fold is set up whatever the behaviour flags say, because processSample and the fold
        // path use it ahead of every other form.
        auxStage.setAlgorithm (a, c, biasOffset);

        if (behaviour.secondVersionCurves)
            toneHz = 9000.0f;
    }
    else if (a >= DistAlgorithm::singleEndedTriode && a <= DistAlgorithm::ringBurn)
    {
        adaaStage.configure (a, c);
    }
    else if (a >= DistAlgorithm::tear && a <= DistAlgorithm::disperseFold)
    {
        auxStage.setAlgorithm (a, c, biasOffset);
    }
    else if (a >= DistAlgorithm::softClip)
    {
        cleanStage.configure (a, c);
    }

    // Runs after the family setup so that its frequencies win: a circuit algorithm replaces both
    // preHz and toneHz, and the composite WEST COAST replaces the 9000 Hz that may have been set
    // above.
    if (behaviour.circuitModels)
    {
        if (isCircuitAlgorithm (a))
        {
            const auto frequencies = circuitStage.configure (a, c, biasOffset);
            preHz = (float) frequencies.preFilter;
            toneHz = (float) frequencies.tone;
        }
        else if (isCompositeAlgorithm (a))
        {
            compositeStage.update (a, (double) c);

            if (a == DistAlgorithm::westCoast)
                toneHz = 12000.0f;
        }
    }

    toneFrequency = toneHz;
    preFilterFrequency = preHz;
    updateFilters();
}

void Shaper::updateFilters() noexcept
{
    // Exact comparison is enough, since unchanged controls yield bit-identical values; it spares
    // the exponentials and powers when configure is called per block. Any new input to the
    // coefficients has to join this test.
    if (filtersRate == sampleRate && filtersToneFrequency == toneFrequency &&
        filtersPreFilterFrequency == preFilterFrequency && filtersTone == tone)
        return;

    filtersRate = sampleRate;
    filtersToneFrequency = toneFrequency;
    filtersPreFilterFrequency = preFilterFrequency;
    filtersTone = tone;

    const double fs = sampleRate;
    plainState.setPreFilterFrequency ((double) preFilterFrequency, fs);
    // The cut-off is held to 0.45 of the rate: the 40000 Hz entries become 21600 Hz at 48 kHz but
    // pass unchanged at 96 kHz, where the limit is 43200 Hz.
    tonePole = (float) std::exp (-twoPi * std::min (0.45 * fs, (double) toneFrequency) / fs);
    tiltPole = (float) std::exp (-twoPi * (double) tiltFrequency / fs);
    // The two gains mirror each other: tone 1 gives about 0.501 below the tilt corner and 1.995
    // above it, tone 0 gives 1 for both.
    lowGain = (float) std::pow (10.0, -6.0 * (double) tone / 20.0);
    highGain = (float) std::pow (10.0, 6.0 * (double) tone / 20.0);
}

// Picks the stage by a fixed precedence: circuit, composite, second version, then the index
// ranges. The ranges cover every algorithm, so the special forms have to be tested first or they
// would never run.
float Shaper::shape (float x) noexcept
{
    if (behaviour.circuitModels)
    {
        if (isCircuitAlgorithm (algorithm))
            return circuitStage.process (algorithm, x);

        if (isCompositeAlgorithm (algorithm))
            return compositeStage.process (x);
    }

    if (behaviour.secondVersionCurves && ShaperPlainState::hasSecondVersion (algorithm))
        return plainState.shapeSecondVersion (algorithm, x, character);

    if (algorithm <= DistAlgorithm::destructor)
        return plainState.shapePlain (algorithm, x, character, behaviour);

    // An upper bound suffices because lower indices have already returned; reordering these range
    // tests would send algorithms to the wrong stage.
    if (algorithm <= DistAlgorithm::ringBurn)
        return adaaStage.process (x);

    if (algorithm <= DistAlgorithm::disperseFold)
        return auxStage.process (x);

    return cleanStage.process (x);
}

void Shaper::shapeBlockForOutput (const float* input, float gain, bool foldPath, float* output, int numSamples) noexcept
{
    // shapeForOutput per sample, its choice of stage made once: nothing it reads changes within a block.
    const float bias = biasOffset;
    const int a = algorithm;
    const float c = character;

    // Each curve gets its own copy of this loop, which keeps the stage choice out of it. An input
    // sample is read before its output is written, so both pointers may be the same array.
    const auto run = [&] (auto&& curve) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
            output[i] = curve (input[i] * gain + bias);
    };

    // The fold precedes the circuit and composite tests, so on the fold path WEST COAST uses the
    // auxiliary stage even with circuitModels on.
    if (foldPath && hasAuxiliaryFold (a))
        run ([this] (float u) -> float { return auxStage.fold (u); });
    else if (behaviour.circuitModels && isCircuitAlgorithm (a))
        run ([this, a] (float u) -> float { return circuitStage.process (a, u); });
    else if (behaviour.circuitModels && isCompositeAlgorithm (a))
        run ([this] (float u) -> float { return compositeStage.process (u); });
    else if (behaviour.secondVersionCurves && ShaperPlainState::hasSecondVersion (a))
        run ([this, a, c] (float u) -> float { return plainState.shapeSecondVersion (a, u, c); });
    else if (a <= DistAlgorithm::destructor)
        run ([this, a, c] (float u) -> float { return plainState.shapePlain (a, u, c, behaviour); });
    else if (a <= DistAlgorithm::ringBurn)
        run ([this] (float u) -> float { return adaaStage.process (u); });
    else if (a <= DistAlgorithm::disperseFold)
        run ([this] (float u) -> float { return auxStage.process (u); });
    else
        run ([this] (float u) -> float { return cleanStage.process (u); });
}

void Shaper::shapeBlocksForOutput (Shaper& left, Shaper& right, const float* leftInput, const float* rightInput,
                                   float gain, bool foldPath, float* leftOutput, float* rightOutput,
                                   int numSamples) noexcept
{
    // The channels share no state, so running them sample by sample together changes only the order of
    // independent work; each channel's own operations keep their order and the output is unchanged.
    const int a = left.algorithm;
    // A shared register needs one algorithm for both lanes; if the shapers differ in algorithm or
    // either has circuit models off, each channel runs by itself.
    const bool circuitsAlike = left.behaviour.circuitModels && right.behaviour.circuitModels && a == right.algorithm;
    const bool circuitPair = circuitsAlike && CircuitStage::pairsInLanes (a);
    // On the fold path the folds belong to the auxiliary stage, so they must not be paired as
    // composites.
    const bool compositePair = circuitsAlike && CompositeStage::pairsInLanes (a) && !(foldPath && hasAuxiliaryFold (a));

    if (circuitPair || compositePair)
    {
        // Gain and each shaper's own bias go into the output buffers first, and the paired
        // routines then work on those in place. leftOutput must not overlap rightInput, as it is
        // written before the right channel is read.
        for (int i = 0; i < numSamples; ++i)
        {
            leftOutput[i] = leftInput[i] * gain + left.biasOffset;
            rightOutput[i] = rightInput[i] * gain + right.biasOffset;
        }

        if (circuitPair)
            CircuitStage::processPairs (left.circuitStage, right.circuitStage, a, leftOutput, rightOutput, numSamples);
        else
            CompositeStage::processPairs (left.compositeStage, right.compositeStage, leftOutput, rightOutput,
                                          numSamples);

        return;
    }

    left.shapeBlockForOutput (leftInput, gain, foldPath, leftOutput, numSamples);
    right.shapeBlockForOutput (rightInput, gain, foldPath, rightOutput, numSamples);
}

// Runs the DC blocker, the tone lowpass and the tilt in that order. A constant input of 1 first
// passes as 1, then decays by dcPole per sample towards 0.
float Shaper::outputPath (float y) noexcept
{
    const float d = y - previousShaped + dcPole * dcOutput;
    previousShaped = y;
    dcOutput = d;

    toneState += (1.0f - tonePole) * (d - toneState);
    // Uses the toneState just updated, so the low part and the remainder below add up to the same
    // sample; with both gains at 1 the tilt changes nothing beyond rounding.
    tiltLowState += (1.0f - tiltPole) * (toneState - tiltLowState);
    return tiltLowState * lowGain + (toneState - tiltLowState) * highGain;
}

void Shaper::runOutputPath (float* samples, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        samples[i] = outputPath (samples[i]);
}

void Shaper::runOutputPaths (Shaper& left, Shaper& right, float* leftSamples, float* rightSamples,
                             int numSamples) noexcept
{
#if defined(__SSE2__)
    // Both channels in one register: the same operations per lane as outputPath, so the output is unchanged.
    const auto pair = [] (float l, float r) { return _mm_setr_ps (l, r, 0.0f, 0.0f); };
    // Lane 0 is left and lane 1 right, the upper two stay zero. Coefficients are loaded per
    // channel, so the shapers may have different tones or rates.
    const __m128 dcPole = pair (left.dcPole, right.dcPole);
    const __m128 toneStep = pair (1.0f - left.tonePole, 1.0f - right.tonePole);
    const __m128 tiltStep = pair (1.0f - left.tiltPole, 1.0f - right.tiltPole);
    const __m128 lowGain = pair (left.lowGain, right.lowGain);
    const __m128 highGain = pair (left.highGain, right.highGain);
    __m128 previous = pair (left.previousShaped, right.previousShaped);
    __m128 dc = pair (left.dcOutput, right.dcOutput);
    __m128 toneState = pair (left.toneState, right.toneState);
    __m128 tiltLow = pair (left.tiltLowState, right.tiltLowState);

    for (int i = 0; i < numSamples; ++i)
    {
        const __m128 y = _mm_unpacklo_ps (_mm_load_ss (leftSamples + i), _mm_load_ss (rightSamples + i));
        const __m128 d = _mm_add_ps (_mm_sub_ps (y, previous), _mm_mul_ps (dcPole, dc));
        previous = y;
        dc = d;
        // Order matters as in outputPath: the tone state advances first, and the tilt follows its
        // new value.
        toneState = _mm_add_ps (toneState, _mm_mul_ps (toneStep, _mm_sub_ps (d, toneState)));
        tiltLow = _mm_add_ps (tiltLow, _mm_mul_ps (tiltStep, _mm_sub_ps (toneState, tiltLow)));
        const __m128 out =
            _mm_add_ps (_mm_mul_ps (tiltLow, lowGain), _mm_mul_ps (_mm_sub_ps (toneState, tiltLow), highGain));
        _mm_store_ss (leftSamples + i, out);
        // The shuffle brings lane 1 down to lane 0, the only one the scalar store writes.
        _mm_store_ss (rightSamples + i, _mm_shuffle_ps (out, out, 1));
    }

    const auto store = [] (__m128 v, float& l, float& r)
    {
        l = _mm_cvtss_f32 (v);
        r = _mm_cvtss_f32 (_mm_shuffle_ps (v, v, 1));
    };

    // The memories go back to the shapers so that the next block, or a per-sample call, continues
    // without a jump.
    store (previous, left.previousShaped, right.previousShaped);
    store (dc, left.dcOutput, right.dcOutput);
    store (toneState, left.toneState, right.toneState);
    store (tiltLow, left.tiltLowState, right.tiltLowState);
#else
    left.runOutputPath (leftSamples, numSamples);
    right.runOutputPath (rightSamples, numSamples);
#endif
}

// Sends the folds straight to the auxiliary stage, past the behaviour tests in shape.
float Shaper::processSample (float x) noexcept
{
    const float u = x + biasOffset;
    const float y = hasAuxiliaryFold (algorithm) ? auxStage.fold (u) : shape (u);
    return outputPath (y);
}

// Here the folds follow shape's precedence, so the behaviour flags decide which form they take.
float Shaper::processSampleDirect (float x) noexcept
{
    return outputPath (shape (x + biasOffset));
}

} // namespace kolvaray
