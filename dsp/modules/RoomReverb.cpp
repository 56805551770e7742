#include "RoomReverb.h"

#include <algorithm>
#include <cmath>

namespace kolvaray
{
namespace
{
    constexpr double twoPi = 6.283185307179586;

    // Input diffusers, left chain then right chain, in samples at 48 kHz.
    constexpr int diffuserLength[8] = {131, 97, 353, 263, 139, 103, 367, 271};

    void setShelf (Biquad& section, const std::array<double, 5>& c) noexcept
    {
        section.b0 = (float) c[0];
        section.b1 = (float) c[1];
        section.b2 = (float) c[2];
        section.a1 = (float) c[3];
        section.a2 = (float) c[4];
    }

    double shelfGain (float dB) noexcept
    {
        const float limited = std::clamp (dB, -18.0f, 0.0f);
        return limited <= -100.0f ? 0.0 : std::pow (10.0, 0.05 * limited);
    }
} // namespace

ReverbTail::ReverbTail() noexcept = default;

void ReverbTail::prepare (double newSampleRate)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 48000.0;
    const double fs = sampleRate;

    const auto earlySize = pow2Size (16u + (std::uint32_t) (0.32 * fs));
    earlyLeft.prepare (earlySize);
    earlyRight.prepare (earlySize);

    const auto preDelaySize = pow2Size (16u + (std::uint32_t) (0.21 * fs));
    preDelayLeft.prepare (preDelaySize);
    preDelayRight.prepare (preDelaySize);

    for (int j = 0; j < 8; ++j)
        diffusers[j].line.prepare (pow2Size (18u + (std::uint32_t) (diffuserLength[j] * fs / 48000.0)));

    core.prepare (fs);

    c30 = (float) (1.0 - std::exp (-1.0 / (0.03 * fs)));
    c50 = (float) (1.0 - std::exp (-1.0 / (0.05 * fs)));
    c80 = (float) (1.0 - std::exp (-1.0 / (0.08 * fs)));

    reset();
}

void ReverbTail::reset() noexcept
{
    earlyLeft.clear();
    earlyRight.clear();
    preDelayLeft.clear();
    preDelayRight.clear();
    for (auto& d : diffusers)
        d.line.clear();
    core.reset();
    absorbLeft.clear();
    absorbRight.clear();
    shelfLeft.clear();
    shelfRight.clear();
    for (auto& channel : lowCutState)
        channel[0] = channel[1] = 0.0f;
    lowPassState[0] = lowPassState[1] = 0.0f;
    snap = true;
    isDesigned = false;
}

void ReverbTail::design (const RoomParams& rp) noexcept
{
    designed = rp;
    isDesigned = true;
    tuning = computeReverbTuning (rp);

    const double fs = sampleRate;
    const float k = (float) (0.001 * fs);
    for (int j = 0; j < numTaps; ++j)
    {
        const float gain = tuning[RoomTankState::gains + j];
        tapDelayTarget[j] = std::clamp (std::round (k * tuning[RoomTankState::times + j]), 1.0f, 318.0f * k);
        const float x = (tuning[RoomTankState::pans + j] + 1.0f) * 0.5f;
        tapGainLeftTarget[j] = std::sqrt (2.0f * (1.0f - x)) * gain;
        tapGainRightTarget[j] = std::sqrt (2.0f * x) * gain;
    }

    computeRoomDecay (core, roomSizeScale (rp.volume), rp.rt60, rp.lfHz, rp.lfRatio, rp.hfHz, rp.hfRatio, rp.density);

    // The network's output taps lead its input by 12 ratio + 4 samples.
    const float lead = core.getRatio() * 12.0f + 4.0f;
    preDelay.target = std::clamp (std::round (k * tuning[RoomTankState::latePreDelayMs] - lead), 0.0f, 208.0f * k);
    direct.target = tuning[RoomTankState::directGain];
    late.target = tuning[RoomTankState::lateGain];
    width.target = std::clamp (rp.width, 0.0f, 1.5f);

    const float cd = std::clamp (rp.model == 2 ? rp.density * 0.14f : rp.density * 0.6f / 0.85f, 0.0f, 0.75f);
    for (int j = 0; j < 8; ++j)
    {
        diffusers[j].delay = std::max (2, (int) (diffuserLength[j] * fs / 48000.0));
        diffusers[j].g = cd;
    }

    const double shelfHz = std::clamp (rp.shelfHz, 1000.0f, 16000.0f);
    const auto absorb = designRbjShelf (true, fs, shelfHz, shelfGain (rp.absorbDb));
    setShelf (absorbLeft, absorb);
    setShelf (absorbRight, absorb);
    const auto shelf = designRbjShelf (true, fs, shelfHz, shelfGain (rp.shelfDb));
    setShelf (shelfLeft, shelf);
    setShelf (shelfRight, shelf);

    const float a = (float) (1.0 - std::exp (-twoPi * std::clamp (rp.lowCutHz, 20.0f, 1000.0f) / fs));
    lowCutCoefficient[0] = lowCutCoefficient[1] = a;

    lowPassOn = rp.model == 2;
    lowPassCoefficient = (float) (1.0 - std::exp (-twoPi * 13000.0 / fs));
}

ReverbTail::Early ReverbTail::processEarly (float inL, float inR) noexcept
{
    earlyLeft.write (inL);
    earlyRight.write (inR);

    float erL = 0.0f;
    float erR = 0.0f;
    for (int j = 0; j < numTaps; ++j)
    {
        tapDelay[j] += (tapDelayTarget[j] - tapDelay[j]) * c50;
        tapGainLeft[j] += (tapGainLeftTarget[j] - tapGainLeft[j]) * c30;
        tapGainRight[j] += (tapGainRightTarget[j] - tapGainRight[j]) * c30;
        erL += tapGainLeft[j] * earlyLeft.readFrac (tapDelay[j]);
        erR += tapGainRight[j] * earlyRight.readFrac (tapDelay[j]);
    }

    return {absorbLeft.process (erL), absorbRight.process (erR)};
}

float ReverbTail::process (juce::AudioBuffer<float>& block, const RoomParams& rp) noexcept
{
    const int n = block.getNumSamples();
    if (n < 1 || block.getNumChannels() < 1)
        return 0.0f;
    idle = false;

    if (!isDesigned || !(rp == designed))
        design (rp);

    if (snap)
    {
        snap = false;
        std::copy (std::begin (tapDelayTarget), std::end (tapDelayTarget), std::begin (tapDelay));
        std::copy (std::begin (tapGainLeftTarget), std::end (tapGainLeftTarget), std::begin (tapGainLeft));
        std::copy (std::begin (tapGainRightTarget), std::end (tapGainRightTarget), std::begin (tapGainRight));
        for (auto* s : {&preDelay, &direct, &late, &width})
            s->current = s->target;
    }

    const bool stereo = block.getNumChannels() > 1;
    float* left = block.getWritePointer (0);
    float* right = stereo ? block.getWritePointer (1) : nullptr;
    float peak = 0.0f;

    for (int i = 0; i < n; ++i)
    {
        const float xL = left[i];
        const float xR = stereo ? right[i] : xL;

        const auto er = processEarly (xL, xR);

        preDelayLeft.write (xL);
        preDelayRight.write (xR);
        preDelay.current += (preDelay.target - preDelay.current) * c80;
        float pL = shelfLeft.process (preDelayLeft.readFrac (preDelay.current));
        float pR = shelfRight.process (preDelayRight.readFrac (preDelay.current));
        if (lowPassOn)
        {
            lowPassState[0] += (pL - lowPassState[0]) * lowPassCoefficient;
            lowPassState[1] += (pR - lowPassState[1]) * lowPassCoefficient;
            pL = lowPassState[0];
            pR = lowPassState[1];
        }

        for (int j = 0; j < 4; ++j)
        {
            pL = diffusers[j].step (pL);
            pR = diffusers[4 + j].step (pR);
        }

        const auto lateOut = core.process (pL, pR);

        late.current += (late.target - late.current) * c30;
        float w[2] = {late.current * lateOut.left + er.left, late.current * lateOut.right + er.right};

        for (int ch = 0; ch < 2; ++ch)
        {
            auto* st = lowCutState[ch];
            st[0] += (w[ch] - st[0]) * lowCutCoefficient[0];
            w[ch] -= st[0];
            st[1] += (w[ch] - st[1]) * lowCutCoefficient[1];
            w[ch] -= st[1];
        }

        width.current += (width.target - width.current) * c30;
        const float mid = (w[0] + w[1]) * 0.5f;
        const float side = (w[0] - w[1]) * 0.5f * width.current;
        const float oL = mid + side;
        const float oR = mid - side;
        peak = std::max ({peak, std::abs (oL), std::abs (oR)});

        direct.current += (direct.target - direct.current) * c30;
        left[i] = direct.current * xL + oL;
        if (stereo)
            right[i] = direct.current * xR + oR;
    }

    return peak;
}

} // namespace kolvaray
