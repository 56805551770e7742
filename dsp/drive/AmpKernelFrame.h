#pragma once

#include "AmpKernels.h"

#include <algorithm>
#include <cmath>

namespace kolvaray::ampframe
{

// What a core sees of its channel: the stage states and the character peak, both
// local copies for the block, and the channel index for the cascade memories.
struct CoreChannel
{
    AmpChannelStageState& state;
    BiquadCascade& characterPeak;
    int channel;
};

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
    const float e = std::max (0.0f, g + b0 - k.biasThreshold);
    track (stage.fastBias, e, k.biasAttack, k.biasRelease);
    follow (stage.slowBias, stage.fastBias, k.biasSmoothing);
    return b0 - stage.slowBias * k.biasShift;
}

// A tube stage on the cubic soft clip; subtracting S(B) keeps silence silent at any bias.
inline float cubicTubeStage (TubeStageState& stage, const AmpKernelState& k, float g, float b0) noexcept
{
    const float b = stageBias (stage, k, g, b0);
    return cubicSoftClipAdaa (stage.cubic, g + b) - cubicSoftClip (b);
}

inline float coupled (TubeStageState& stage, const AmpKernelState& k, float y) noexcept
{
    return y - follow (stage.coupling, y, k.coupling);
}

inline float smoothed (TubeStageState& stage, const AmpKernelState& k, float y) noexcept
{
    return follow (stage.smoothing, y, k.smoothingLowPass);
}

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

    const int channels = std::min ({numChannels, 2, block.getNumChannels()});
    const int n = std::min (numSamples, block.getNumSamples());

    if (channels <= 0 || n <= 0)
        return;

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

            const float sagGain = sagAmount > 0.0f ? 1.0f / (1.0f + sagAmount * filters.sagEnvelope) : 1.0f;
            stages.sagGain = sagGain;

            const float u0 = allpass (hb.up[1], ap2, allpass (hb.up[0], ap0, x));
            const float u1 = allpass (hb.up[2], ap1, x);

            const float w0 = core (k, channel, u0);
            const float w1 = core (k, channel, u1);

            const float a = allpass (hb.down[1], ap2, allpass (hb.down[0], ap0, w0));
            const float b = allpass (hb.down[2], ap1, w1);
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
