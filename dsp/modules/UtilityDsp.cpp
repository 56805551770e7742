/*
 * Processes a block in place through a series of stages: the width core held at width 1, the gate
 * core fed from the gain parameter, a ramped factor per channel for balance and polarity, then two
 * one-pole filters. The stages carry gains, fades and filter state from one block to the next, so
 * a parameter change glides instead of jumping. prepare must run before process, because the glide
 * and fade steps are derived from the sample rate, and both filters read them from one
 * OnePoleShared.
 */
#include "UtilityDsp.h"
#include "dsp/base/DspMath.h"

#include "dsp/base/ModuleCreation.h"

#include <algorithm>
#include <cmath>

namespace kolvaray
{

namespace
{
    constexpr float lowPassOff = 20000.0f;
    constexpr float highPassOff = 20.0f;
} // namespace

void OnePoleShared::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    // The distance to the target shrinks to 1/e in 10 ms: at 48 kHz the factor is about 0.9979 per
    // sample, over 480 samples. The fade is linear instead, 1/240 per sample at that rate.
    smoothing = (float) std::exp (-1.0 / (0.01 * newSampleRate));
    fadeStep = (float) (1.0 / (0.005 * newSampleRate));
}

void OnePoleFilter::reset() noexcept
{
    state[0] = state[1] = 0.0f;
    // A negative g marks the filter as unset, so the next active block jumps to its frequency and
    // seeds the state.
    g = -1.0f;
    fade = 0.0f;
}

void OnePoleFilter::process (juce::AudioBuffer<float>& buffer, const OnePoleShared& shared, bool active,
                             float frequency, bool highPass) noexcept
{
    // An inactive filter keeps running until its fade reaches exactly 0. Only then is it skipped,
    // and unsetting g makes the next switch-on start afresh.
    if (!active && fade == 0.0f)
    {
        g = -1.0f;
        return;
    }

    const int n = buffer.getNumSamples();
    const int channels = std::min (buffer.getNumChannels(), 2);
    if (n <= 0 || channels <= 0)
        return;

    // The tangent grows without bound towards half the sample rate, so the corner stops at 0.45 of
    // the rate, 21600 Hz at 48 kHz. The lower limit keeps gt above 0, which leaves negative values
    // free to mean unset.
    const double f = frequency < 20.0f ? 20.0 : std::min ((double) frequency, 0.45 * shared.sampleRate);
    const float gt = (float) std::tan (pi * f / shared.sampleRate);

    // A filter switched on starts from the signal, not from silence.
    if (g < 0.0f)
    {
        g = gt;
        for (int ch = 0; ch < channels; ++ch)
            state[ch] = highPass ? 0.0f : buffer.getSample (ch, 0);
    }

    float* data[2] = {buffer.getWritePointer (0), channels > 1 ? buffer.getWritePointer (1) : nullptr};

    for (int i = 0; i < n; ++i)
    {
        // Once within a millionth of the target, g lands on it exactly and the glide ends.
        g = std::abs (g - gt) <= 1.0e-6f * gt ? gt : gt + (g - gt) * shared.smoothing;
        const float G = g / (1.0f + g);
        fade = std::clamp (active ? fade + shared.fadeStep : fade - shared.fadeStep, 0.0f, 1.0f);

        for (int ch = 0; ch < channels; ++ch)
        {
            float& z = state[ch];
            const float x = data[ch][i];
            // v is half the state's change: the output sits at z + v and the state moves on to z +
            // 2v. With z = 0, x = 1 and G = 0.5, lp is 0.5, the new state is 1 and the high-pass
            // gives 0.5.
            const float v = (x - z) * G;
            const float lp = z + v;
            z = lp + v;
            const float filtered = highPass ? x - lp : lp;
            data[ch][i] = fade == 1.0f ? filtered : x + (filtered - x) * fade;
        }
    }
}

//==============================================================================
void UtilityDsp::prepare (double newSampleRate, int maxBlockSize)
{
    width.prepare (newSampleRate);
    gainStage.prepare (newSampleRate);
    filters.shared.prepare (newSampleRate);
    UtilityDsp::reset();
    tap.prepare (newSampleRate, maxBlockSize);
    ComponentDsp::prepare (newSampleRate, maxBlockSize);
}

void UtilityDsp::reset()
{
    width.reset();
    gainStage.reset();
    // After a reset the next block ramps from unity to its targets, even if they are inverted.
    lastLeftGain = lastRightGain = 1.0f;
    filters.lowPass.reset();
    filters.highPass.reset();
    ComponentDsp::reset();
}

void UtilityDsp::process (juce::AudioBuffer<float>& block, const SlotRecord& slot, const ProcessContext& ctx)
{
    if (block.getNumSamples() <= 0)
        return;

    width.process (block, 1.0f, slot.params[monoParam], ctx.midSide);

    GateParams gain;
    gain.trim = std::clamp (slot.params[gainParam], -40.0f, 40.0f);
    gain.threshold = -80.0f;
    gain.range = 0.0f;
    gain.attack = 0.5f;
    gain.hold = 20.0f;
    gain.release = 120.0f;
    gainStage.process (block, gain);

    applyBalancePolarity (block, slot, ctx.midSide);

    const float lpf = slot.params[lowPassParam];
    const float hpf = slot.params[highPassParam];
    // The filters are called even when switched off, because the call itself runs the fade-out.
    filters.lowPass.process (block, filters.shared, lpf < lowPassOff, lpf, false);
    filters.highPass.process (block, filters.shared, hpf > highPassOff, hpf, true);
}

void UtilityDsp::applyBalancePolarity (juce::AudioBuffer<float>& block, const SlotRecord& slot, bool midSide) noexcept
{
    const int n = block.getNumSamples();
    const int channels = std::min (block.getNumChannels(), 2);
    if (n <= 0 || channels <= 0)
        return;

    const float p = std::clamp (slot.params[panParam], -1.0f, 1.0f);
    // Balance only turns down the side being moved away from: a pan of 0.25 gives left 0.75 and
    // right 1. Polarity is the sign, so an inverted left becomes -0.75.
    const float targetLeft = (slot.params[invertLeftParam] != 0.0f ? -1.0f : 1.0f) * (p > 0.0f ? 1.0f - p : 1.0f);
    const float targetRight = (slot.params[invertRightParam] != 0.0f ? -1.0f : 1.0f) * (p < 0.0f ? 1.0f + p : 1.0f);

    // The last gains are tested too, otherwise the ramp back to unity would be skipped and the
    // level would jump.
    if (targetLeft == 1.0f && targetRight == 1.0f && lastLeftGain == 1.0f && lastRightGain == 1.0f)
        return;

    const float stepLeft = (targetLeft - lastLeftGain) / (float) n;
    const float stepRight = (targetRight - lastRightGain) / (float) n;
    float* c0 = block.getWritePointer (0);
    float* c1 = channels > 1 ? block.getWritePointer (1) : nullptr;

    for (int j = 1; j <= n; ++j)
    {
        const int i = j - 1;
        // j counts from 1 so that the last sample reaches the target: from 1 to 0 over four
        // samples gives 0.75, 0.5, 0.25, 0.
        const float gl = lastLeftGain + (float) j * stepLeft;
        const float gr = lastRightGain + (float) j * stepRight;

        if (c1 == nullptr)
        {
            c0[i] *= gl;
        }
        else if (midSide)
        {
            // The gains belong to left and right, so mid/side is decoded, scaled and encoded
            // again. Mid 1 and side 0 with gains 1 and 0 give mid 0.5 and side 0.5.
            const float l = (c0[i] + c1[i]) * gl;
            const float r = (c0[i] - c1[i]) * gr;
            c0[i] = (l + r) * 0.5f;
            c1[i] = (l - r) * 0.5f;
        }
        else
        {
            c0[i] *= gl;
            c1[i] *= gr;
        }
    }

    // Storing the target itself, not the last ramp value, keeps rounding out of the comparison
    // with 1 in the next block.
    lastLeftGain = targetLeft;
    lastRightGain = targetRight;
}

StereoTap* UtilityDsp::getTap()
{
    return &tap;
}

std::unique_ptr<UtilityDsp> makeUtilityDsp()
{
    return std::make_unique<UtilityDsp>();
}

// The module factory makes this kind's module through this.
template std::unique_ptr<ComponentDsp> createModule<UtilityDsp>();

} // namespace kolvaray
