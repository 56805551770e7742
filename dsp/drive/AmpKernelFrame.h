/*
 * Runs an amp model's nonlinear core at twice the sample rate inside a shared set of filters, and
 * supplies small stage helpers that a core can be built from. runFrame splits each input sample
 * into two phases, calls the core on both, folds them back into one sample and then applies sag,
 * output low-pass and tone stack. With SSE2 a two-channel block takes a lane version that must
 * match the one-channel loop step for step. Running state is copied out of AmpKernelState before
 * the samples and written back after them, so coefficients must be set up before the block.
 */
#pragma once

#include "AmpKernels.h"
#include "dsp/base/SimdLanes.h"

#include <algorithm>
#include <cmath>

namespace kolvaray::ampframe
{

// What a core sees of its channel: the stage states and the character peak, both
// local copies for the block, and the channel index for the cascade memories.
struct CoreChannel
{
    // The references point at copies that must outlive the core calls. In the stereo path both
    // channels share one characterPeak, and channel selects the memory inside it.
    AmpChannelStageState& state;
    BiquadCascade& characterPeak;
    int channel;
};

// One-pole low-pass: the memory moves towards x by the fraction k and is itself the output. From 0
// with x = 1 and k = 0.25 it gives 0.25, then 0.4375. Subtracting the result from x gives the
// matching high-pass.
inline float follow (float& memory, float x, float k) noexcept
{
    memory += (x - memory) * k;
    return memory;
}

// A level that rises with one coefficient and falls with another.
inline void track (float& level, float x, float attack, float release) noexcept
{
    level += (x - level) * (x > level ? attack : release);
}

// First-order allpass, (a + z^-1) / (1 + a z^-1): it shifts phase but leaves the level of each
// frequency alone. A steady input settles to the same value at the output, so the halfband has
// unity gain at DC.
inline float allpass (AmpAllpassMemory& m, float a, float x) noexcept
{
    const float y = a * (x - m.y1) + m.x1;
    m.x1 = x;
    m.y1 = y;
    return y;
}

// The stage's bias: peaks beyond the threshold pull it down, and it recovers slowly.
inline float stageBias (TubeStageState& stage, const AmpKernelState& k, float g, float b0) noexcept
{
    // Only the positive side counts. With g = 0.9, b0 = 0.1 and a threshold of 0.6 the excess is
    // 0.4; if that is held, fastBias and then slowBias settle at 0.4 and the bias becomes 0.1 -
    // 0.4 * biasShift.
    const float e = std::max (0.0f, g + b0 - k.biasThreshold);
    track (stage.fastBias, e, k.biasAttack, k.biasRelease);
    follow (stage.slowBias, stage.fastBias, k.biasSmoothing);
    return b0 - stage.slowBias * k.biasShift;
}

// A tube stage on the cubic soft clip; subtracting S(B) keeps silence silent at any bias.
inline float cubicTubeStage (TubeStageState& stage, const AmpKernelState& k, float g, float b0) noexcept
{
    // This advances the stage's bias memories, so a stage may run only once per oversampled
    // sample. The clip and the subtraction must use the same b, or silence would leave an offset.
    const float b = stageBias (stage, k, g, b0);
    return cubicSoftClipAdaa (stage.cubic, g + b) - cubicSoftClip (b);
}

// High-pass after a stage: the slow average kept in stage.coupling is subtracted, which removes a
// standing offset.
inline float coupled (TubeStageState& stage, const AmpKernelState& k, float y) noexcept
{
    return y - follow (stage.coupling, y, k.coupling);
}

// Low-pass after a stage. Its memory is separate from that of coupled, so both can follow the same
// stage.
inline float smoothed (TubeStageState& stage, const AmpKernelState& k, float y) noexcept
{
    return follow (stage.smoothing, y, k.smoothingLowPass);
}

#if defined(__SSE2__)
// The frame's filters for both channels at once, left in the first lane and right in the second:
// the same operations per lane as the one-channel helpers above, so the output is unchanged.
namespace lanes
{
    inline __m128 follow (__m128& memory, __m128 x, __m128 k) noexcept
    {
        memory = _mm_add_ps (memory, _mm_mul_ps (_mm_sub_ps (x, memory), k));
        return memory;
    }

    inline void track (__m128& level, __m128 x, __m128 attack, __m128 release) noexcept
    {
        // The comparison gives an all-ones or all-zeros mask per lane, so each channel picks
        // attack or release on its own without a branch.
        const __m128 rising = _mm_cmpgt_ps (x, level);
        const __m128 k = _mm_or_ps (_mm_and_ps (rising, attack), _mm_andnot_ps (rising, release));
        level = _mm_add_ps (level, _mm_mul_ps (_mm_sub_ps (x, level), k));
    }

    struct AllpassPair
    {
        __m128 x1;
        __m128 y1;
    };

    inline __m128 allpass (AllpassPair& m, __m128 a, __m128 x) noexcept
    {
        const __m128 y = _mm_add_ps (_mm_mul_ps (a, _mm_sub_ps (x, m.y1)), m.x1);
        m.x1 = x;
        m.y1 = y;
        return y;
    }

    // tickCascade on both channel memories of every section.
    inline __m128 tickCascade (BiquadCascade& cascade, __m128 x) noexcept
    {
        for (int i = 0; i < cascade.count; ++i)
        {
            auto& s = cascade.sections[i];
            // Transposed direct form II: y needs only the first memory, and the new s1 must be
            // formed from the old s2 before s2 is overwritten.
            const __m128 y = _mm_add_ps (_mm_mul_ps (_mm_set1_ps (s.b0), x), loadPair (s.s1));
            storePair (s.s1,
                       _mm_add_ps (_mm_sub_ps (_mm_mul_ps (_mm_set1_ps (s.b1), x), _mm_mul_ps (_mm_set1_ps (s.a1), y)),
                                   loadPair (s.s2)));
            storePair (s.s2, _mm_sub_ps (_mm_mul_ps (_mm_set1_ps (s.b2), x), _mm_mul_ps (_mm_set1_ps (s.a2), y)));
            // Sections run in series; with a count of 0 the input passes through unchanged.
            x = y;
        }
        return x;
    }

    // runFrame's loop for a stereo block: the filters in lanes, the core once per channel and
    // per phase in the one-channel order (phase 0 before phase 1 of each sample).
    template <typename Core>
    inline void runStereo (AmpKernelState& k, float* left, float* right, int n, Core&& core) noexcept
    {
        // These three must equal the constants in runFrame, or mono and stereo blocks would be
        // filtered differently.
        const __m128 ap0 = _mm_set1_ps (0.11149108f);
        const __m128 ap1 = _mm_set1_ps (0.3908479f);
        const __m128 ap2 = _mm_set1_ps (0.7652045f);
        const __m128 half = _mm_set1_ps (0.5f);
        const __m128 one = _mm_set1_ps (1.0f);

        // A coefficient of 0 has to skip the filter: with k = 0 the low-pass would put out its
        // frozen memory instead of the signal.
        const bool inputHighPassOn = k.inputHighPass > 0.0f;
        const bool outputLowPassOn = k.outputLowPass > 0.0f;
        const bool sagOn = k.sagAmount > 0.0f;
        const bool extraPeakOn = k.extraPeakOn;
        const __m128 inputHighPass = _mm_set1_ps (k.inputHighPass);
        const __m128 outputLowPass = _mm_set1_ps (k.outputLowPass);
        const __m128 inputGain = _mm_set1_ps (k.inputGain);
        const __m128 sagAmount = _mm_set1_ps (k.sagAmount);
        const __m128 sagAttack = _mm_set1_ps (k.sagAttack);
        const __m128 sagRelease = _mm_set1_ps (k.sagRelease);
        const __m128 sagShare = _mm_set1_ps (0.6f);
        const __m128 sagFloor = _mm_set1_ps (0.4f);

        const auto& hbL = k.halfband[0];
        const auto& hbR = k.halfband[1];
        AllpassPair up[3], down[3];
        for (int j = 0; j < 3; ++j)
        {
            up[j] = {pairOf (hbL.up[j].x1, hbR.up[j].x1), pairOf (hbL.up[j].y1, hbR.up[j].y1)};
            down[j] = {pairOf (hbL.down[j].x1, hbR.down[j].x1), pairOf (hbL.down[j].y1, hbR.down[j].y1)};
        }
        __m128 delayedBranch = pairOf (hbL.delayedBranch, hbR.delayedBranch);

        const auto& fL = k.filterStates[0];
        const auto& fR = k.filterStates[1];
        __m128 highPassMemory = pairOf (fL.inputHighPass, fR.inputHighPass);
        __m128 lowPassMemory = pairOf (fL.outputLowPass, fR.outputLowPass);
        __m128 sagEnvelope = pairOf (fL.sagEnvelope, fR.sagEnvelope);

        // The core works on these copies. Stage memories written straight into k would be lost
        // when the copies are stored after the loop.
        AmpChannelStageState stagesL = k.stageStates[0];
        AmpChannelStageState stagesR = k.stageStates[1];
        // One copy of each cascade serves both channels, since a section keeps a separate memory
        // for each.
        BiquadCascade bass = k.bass;
        BiquadCascade mid = k.mid;
        BiquadCascade treble = k.treble;
        BiquadCascade extraPeak = k.extraPeak;
        BiquadCascade characterPeak = k.characterPeak;
        CoreChannel channelL{stagesL, characterPeak, 0};
        CoreChannel channelR{stagesR, characterPeak, 1};

        for (int i = 0; i < n; ++i)
        {
            __m128 x = pairOf (left[i], right[i]);

            if (inputHighPassOn)
                x = _mm_sub_ps (x, follow (highPassMemory, x, inputHighPass));

            x = _mm_mul_ps (x, inputGain);

            // Uses the envelope left by the previous sample, as this sample's output is not known
            // yet. With sagAmount 6 and an envelope of 0.25 the gain is 1 / 2.5 = 0.4.
            const __m128 sagGain =
                sagOn ? _mm_div_ps (one, _mm_add_ps (one, _mm_mul_ps (sagAmount, sagEnvelope))) : one;
            stagesL.sagGain = firstOf (sagGain);
            stagesR.sagGain = secondOf (sagGain);

            // Polyphase upsampling: both allpass branches take the same input at the base rate,
            // and u0 and u1 are the two consecutive oversampled samples, so no zeros have to be
            // inserted and filtered.
            const __m128 u0 = allpass (up[1], ap2, allpass (up[0], ap0, x));
            const __m128 u1 = allpass (up[2], ap1, x);

            // The stage memories carry from one oversampled sample to the next, so swapping the
            // phases would run time backwards within the pair.
            const float w0L = core (k, channelL, firstOf (u0));
            const float w1L = core (k, channelL, firstOf (u1));
            const float w0R = core (k, channelR, secondOf (u0));
            const float w1R = core (k, channelR, secondOf (u1));

            const __m128 a = allpass (down[1], ap2, allpass (down[0], ap0, pairOf (w0L, w0R)));
            const __m128 b = allpass (down[2], ap1, pairOf (w1L, w1R));
            // The phase 1 branch enters one input sample late, which pairs phase 0 with the
            // oversampled sample just before it. Halving the sum restores unity gain: two branches
            // at 1 give 1.
            __m128 y = _mm_mul_ps (half, _mm_add_ps (a, delayedBranch));
            delayedBranch = b;

            if (sagOn)
            {
                // The envelope tracks the squared output before the cut on the next line, so that
                // cut does not feed directly into its own detector.
                track (sagEnvelope, _mm_mul_ps (y, y), sagAttack, sagRelease);
                // Only part of the sag reaches the output: a gain of 0.4 gives 0.6 * 0.4 + 0.4 =
                // 0.64, and the factor does not fall below 0.4 however high the envelope rises.
                y = _mm_mul_ps (y, _mm_add_ps (_mm_mul_ps (sagShare, sagGain), sagFloor));
            }

            if (outputLowPassOn)
                y = follow (lowPassMemory, y, outputLowPass);

            if (extraPeakOn)
                y = tickCascade (extraPeak, y);

            // The tone stack is linear and creates no new harmonics, so it can run at the base
            // rate after the decimator.
            y = tickCascade (bass, y);
            y = tickCascade (mid, y);
            y = tickCascade (treble, y);

            left[i] = firstOf (y);
            right[i] = secondOf (y);
        }

        for (int ch = 0; ch < 2; ++ch)
        {
            // Lane 0 is channel 0 and lane 1 is channel 1, the same mapping as when the memories
            // were gathered.
            const auto lane = [ch] (__m128 v) { return ch == 0 ? firstOf (v) : secondOf (v); };
            auto& hb = k.halfband[ch];
            for (int j = 0; j < 3; ++j)
            {
                hb.up[j] = {lane (up[j].x1), lane (up[j].y1)};
                hb.down[j] = {lane (down[j].x1), lane (down[j].y1)};
            }
            hb.delayedBranch = lane (delayedBranch);
            k.filterStates[ch].inputHighPass = lane (highPassMemory);
            k.filterStates[ch].outputLowPass = lane (lowPassMemory);
            k.filterStates[ch].sagEnvelope = lane (sagEnvelope);
        }
        // Without the write-back the next block would resume from this block's starting memories,
        // and the signal would jump at the boundary.
        k.stageStates[0] = stagesL;
        k.stageStates[1] = stagesR;
        k.bass = bass;
        k.mid = mid;
        k.treble = treble;
        k.extraPeak = extraPeak;
        k.characterPeak = characterPeak;
    }
} // namespace lanes
#endif

// The frame every model kernel shares: input high-pass, gain, sag gain, 2x halfband
// up, the core twice, halfband down, sag, output low-pass, extra peak and tone stack.
// Core is float (const AmpKernelState&, CoreChannel&, float u).
template <typename Core>
inline void runFrame (AmpKernelState& k, juce::AudioBuffer<float>& block, int numChannels, int numSamples,
                      Core&& core) noexcept
{
    constexpr float ap0 = 0.11149108f;
    constexpr float ap1 = 0.3908479f;
    constexpr float ap2 = 0.7652045f;

    // The smallest count wins, so a request larger than the block cannot run past its data.
    // Channels beyond the second are left untouched.
    const int channels = std::min ({numChannels, 2, block.getNumChannels()});
    const int n = std::min (numSamples, block.getNumSamples());

    if (channels <= 0 || n <= 0)
        return;

#if defined(__SSE2__)
    // With SSE2 the loop further down is left with mono blocks; without it, that loop handles both
    // channels in turn.
    if (channels == 2)
    {
        lanes::runStereo (k, block.getWritePointer (0), block.getWritePointer (1), n, core);
        return;
    }
#endif

    const float inputHighPass = k.inputHighPass;
    const float outputLowPass = k.outputLowPass;
    const float inputGain = k.inputGain;
    const float sagAmount = k.sagAmount;
    const float sagAttack = k.sagAttack;
    const float sagRelease = k.sagRelease;
    const bool extraPeakOn = k.extraPeakOn;

    for (int ch = 0; ch < channels; ++ch)
    {
        AmpHalfbandState hb = k.halfband[ch];
        AmpChannelFilterState filters = k.filterStates[ch];
        AmpChannelStageState stages = k.stageStates[ch];
        // Each copy holds the memories of both channels. The second channel copies only after the
        // first has been written back, so it does not overwrite the first one's memories with old
        // ones.
        BiquadCascade bass = k.bass;
        BiquadCascade mid = k.mid;
        BiquadCascade treble = k.treble;
        BiquadCascade extraPeak = k.extraPeak;
        BiquadCascade characterPeak = k.characterPeak;
        CoreChannel channel{stages, characterPeak, ch};

        float* data = block.getWritePointer (ch);

        for (int i = 0; i < n; ++i)
        {
            float x = data[i];

            if (inputHighPass > 0.0f)
                x -= follow (filters.inputHighPass, x, inputHighPass);

            x *= inputGain;

            // With sag off the gain is 1 and the envelope is not advanced; it keeps its last value
            // until sag is on again or the state is reset.
            const float sagGain = sagAmount > 0.0f ? 1.0f / (1.0f + sagAmount * filters.sagEnvelope) : 1.0f;
            stages.sagGain = sagGain;

            const float u0 = allpass (hb.up[1], ap2, allpass (hb.up[0], ap0, x));
            const float u1 = allpass (hb.up[2], ap1, x);

            const float w0 = core (k, channel, u0);
            const float w1 = core (k, channel, u1);

            const float a = allpass (hb.down[1], ap2, allpass (hb.down[0], ap0, w0));
            const float b = allpass (hb.down[2], ap1, w1);
            // delayedBranch still holds the previous sample's branch here and must be read before
            // the next line replaces it.
            float y = 0.5f * (a + hb.delayedBranch);
            hb.delayedBranch = b;

            if (sagAmount > 0.0f)
            {
                track (filters.sagEnvelope, y * y, sagAttack, sagRelease);
                y *= 0.6f * sagGain + 0.4f;
            }

            if (outputLowPass > 0.0f)
                y = follow (filters.outputLowPass, y, outputLowPass);

            if (extraPeakOn)
                y = tickCascade (extraPeak, ch, y);

            y = tickCascade (bass, ch, y);
            y = tickCascade (mid, ch, y);
            y = tickCascade (treble, ch, y);

            data[i] = y;
        }

        k.halfband[ch] = hb;
        k.filterStates[ch] = filters;
        k.stageStates[ch] = stages;
        k.bass = bass;
        k.mid = mid;
        k.treble = treble;
        k.extraPeak = extraPeak;
        k.characterPeak = characterPeak;
    }
}

} // namespace kolvaray::ampframe
