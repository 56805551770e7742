#include "ReverbEngines.h"

#include <algorithm>
#include <cmath>

namespace kolvaray
{
namespace
{
    constexpr double twoPi = 6.283185307179586;

    constexpr ReverbEarlyTap engineOneTaps[] = {
        {4.3f, 0.62f, -0.6f},  {7.1f, 0.55f, 0.7f},   {10.4f, 0.48f, -0.25f}, {14.8f, 0.41f, 0.45f},
        {19.3f, 0.33f, -0.8f}, {24.9f, 0.27f, 0.15f}, {31.6f, 0.21f, 0.85f},  {39.4f, 0.16f, -0.45f},
    };

    constexpr ReverbEngineInfo engineOne{10.0f, 0.25f, 1.2f,  0.22f, 0.55f, 9000.0f,       2200.0f, 0.85f,
                                         16.0f, 0.9f,  0.58f, 0.9f,  0.85f, engineOneTaps, 8};

    // Input diffusers, left chain then right chain, in samples at 48 kHz.
    constexpr int diffuserLength[8] = {142, 107, 379, 277, 149, 113, 397, 293};

    float onePoleCoefficient (double hz, double fs) noexcept
    {
        return (float) (1.0 - std::exp (-twoPi * hz / fs));
    }
} // namespace

std::uint32_t pow2Size (std::uint32_t n, std::uint32_t start) noexcept
{
    std::uint32_t size = std::max<std::uint32_t> (start, 1u);
    while (size < n)
        size <<= 1;
    return size;
}

void ReverbPrimitives::DelayLine::prepare (std::uint32_t size)
{
    buffer.assign (size, 0.0f);
    mask = size > 0 ? size - 1u : 0u;
    writeIndex = 0;
}

void ReverbPrimitives::DelayLine::clear() noexcept
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
    writeIndex = 0;
}

void hadamard8 (float* v) noexcept
{
    for (int span = 1; span < 8; span <<= 1)
    {
        for (int block = 0; block < 8; block += 2 * span)
        {
            for (int j = block; j < block + span; ++j)
            {
                const float a = v[j];
                const float b = v[j + span];
                v[j] = a + b;
                v[j + span] = a - b;
            }
        }
    }

    for (int j = 0; j < 8; ++j)
        v[j] *= 0.35355338f;
}

ReverbEngineInfo getReverbEngineInfo (std::int32_t) noexcept
{
    return engineOne;
}

void ReverbLateNet::prepare (double fs, float maxScale)
{
    sampleRate = fs > 0.0 ? fs : 48000.0;
    ratio = (float) (sampleRate / 48000.0);

    for (int k = 0; k < numLines; ++k)
    {
        lines[k].prepare (pow2Size ((std::uint32_t) (ratio * maxScale * (float) reverbLineLength[k]) + 80u));

        inc[k] = (float) (2.0 * (0.31 * std::pow (1.6180339887, k * 0.25) / sampleRate));
        ph[k] = 0.13f * (float) k - 1.0f;

        cur[k] = tgt[k] = ratio * (float) reverbLineLength[k];

        const int dA = (int) ((float) reverbAllpassLengthA[k] * ratio);
        allpassA[k].line.prepare (pow2Size ((std::uint32_t) dA + 14u));
        allpassA[k].delay = std::max (2, dA);
        allpassA[k].g = 0.7f;
        baseA[k] = dA;

        const int dB = (int) ((float) reverbAllpassLengthB[k] * ratio);
        allpassB[k].line.prepare (pow2Size ((std::uint32_t) dB + 14u));
        allpassB[k].delay = std::max (2, dB);
        allpassB[k].g = 0.7f;
        baseB[k] = dB;
    }

    reset();
}

void ReverbLateNet::reset() noexcept
{
    for (int k = 0; k < numLines; ++k)
    {
        lines[k].clear();
        allpassA[k].line.clear();
        allpassB[k].line.clear();
        s[k] = 0.0f;
        lo[k] = 0.0f;
    }
}

void ReverbLateNet::configure (float sizeScale, float rt60, float dampHz, float lowMul, float depth,
                               float apScale) noexcept
{
    const double fs = sampleRate > 0.0 ? sampleRate : 48000.0;
    const float T = std::max (rt60, 0.05f);
    const float Tl = juce::jlimit (0.2f, 3.0f, lowMul) * T;

    const float dampCoefficient = onePoleCoefficient (dampHz, fs);
    const float crossoverCoefficient = onePoleCoefficient (400.0, fs);
    const float apCoefficient = juce::jlimit (-0.85f, 0.85f, juce::jlimit (0.0f, 0.8f, 0.7f * apScale));

    for (int k = 0; k < numLines; ++k)
    {
        tgt[k] = sizeScale * (float) reverbLineLength[k] * ratio;
        const float loop = ratio * (float) reverbAllpassLengthA[k] + tgt[k] + ratio * (float) reverbAllpassLengthB[k];
        gH[k] = (float) std::min (0.9995, std::pow (10.0, -3.0 * loop / (fs * T)));
        gL[k] = (float) std::min (0.9995, std::pow (10.0, -3.0 * loop / (fs * Tl)));
        aD[k] = dampCoefficient;
        aX[k] = crossoverCoefficient;
        allpassA[k].delay = std::max (2, baseA[k]);
        allpassB[k].delay = std::max (2, baseB[k]);
        allpassA[k].g = apCoefficient;
        allpassB[k].g = apCoefficient;
    }

    modDepth = juce::jlimit (0.0f, 56.0f, depth);
}

ReverbLateNet::Output ReverbLateNet::process (float inL, float inR) noexcept
{
    float t[numLines];
    float y[numLines];

    for (int k = 0; k < numLines; ++k)
    {
        cur[k] += (tgt[k] - cur[k]) * 0.0004f;
        ph[k] += inc[k];
        if (ph[k] > 1.0f)
            ph[k] -= 2.0f;
        const float d = std::max (2.0f, cur[k] + 4.0f * ph[k] * (1.0f - std::abs (ph[k])) * modDepth);
        t[k] = lines[k].readFrac (d);
    }

    for (int k = 0; k < numLines; ++k)
    {
        s[k] += (t[k] - s[k]) * aD[k];
        lo[k] += (s[k] - lo[k]) * aX[k];
        y[k] = (s[k] - lo[k]) * gH[k] + lo[k] * gL[k];
    }

    hadamard8 (y);

    for (int k = 0; k < numLines; ++k)
        y[k] = allpassB[k].step (allpassA[k].step (y[k]));

    lines[0].write (y[0] + inL);
    lines[1].write (y[1] - inR);
    lines[2].write (y[2] + inL);
    lines[3].write (y[3] + inR);
    lines[4].write (y[4] - inL);
    lines[5].write (y[5] + inR);
    lines[6].write (y[6] + inL);
    lines[7].write (y[7] - inR);

    return {(t[0] - t[2] + t[5] - t[7]) * 0.5f, (t[1] - t[3] + t[4] - t[6]) * 0.5f};
}

void ReverbCore::prepare (double newSampleRate)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 48000.0;
    ratio = (float) (sampleRate / 48000.0);
    const double fs = sampleRate;

    const auto preDelaySize = pow2Size (16u + (std::uint32_t) (0.6 * fs));
    preDelayLeft.prepare (preDelaySize);
    preDelayRight.prepare (preDelaySize);

    for (int k = 0; k < 8; ++k)
        diffusers[k].line.prepare (pow2Size (26u + (std::uint32_t) (1.4f * (float) diffuserLength[k] * ratio)));

    const auto earlySize = pow2Size (16u + (std::uint32_t) (0.18 * fs));
    earlyLeft.prepare (earlySize);
    earlyRight.prepare (earlySize);

    late.prepare (fs, 1.5f);

    preDelay.reset ((int) std::floor (0.08 * fs));
    coreMix.reset ((int) std::floor (0.02 * fs));
    width.reset ((int) std::floor (0.05 * fs));
    early.reset ((int) std::floor (0.05 * fs));
    preDelay.setCurrentAndTargetValue (0.0f);
    coreMix.setCurrentAndTargetValue (0.0f);
    width.setCurrentAndTargetValue (1.0f);
    early.setCurrentAndTargetValue (1.0f);

    reset();
}

void ReverbCore::reset() noexcept
{
    preDelayLeft.clear();
    preDelayRight.clear();
    for (auto& d : diffusers)
        d.line.clear();
    earlyLeft.clear();
    earlyRight.clear();
    for (auto& channel : filterState)
        std::fill (std::begin (channel), std::end (channel), 0.0f);
    late.reset();
}

void ReverbCore::updateParams (const ReverbEngineInfo& e, const ReverbCoreParams& p) noexcept
{
    const double fs = rateOrDefault();

    const float sz = juce::jlimit (0.0f, 1.0f, p.size);
    const float sizeScale = e.sizeMin + (e.sizeMax - e.sizeMin) * sz;
    const float rt60 = e.rtMin + (e.rtMax - e.rtMin) * juce::jlimit (0.0f, 1.0f, p.decay);
    const float dampHz =
        (float) (e.dampHzOpen * std::pow ((double) e.dampHzClosed / e.dampHzOpen, juce::jlimit (0.0f, 1.0f, p.damp)));

    late.configure (sizeScale, rt60, dampHz, e.lowRtMultiplier,
                    juce::jlimit (0.0f, 2.0f, p.modulationScale) * e.modDepth,
                    juce::jlimit (0.0f, 2.0f, p.allpassScale));

    const float diffusion = juce::jlimit (0.0f, 2.0f, p.diffusionScale);

    if (e.earlyTaps != nullptr)
    {
        tapCount = std::clamp (e.earlyTapCount, 0, maxEarlyTaps);
        for (int k = 0; k < tapCount; ++k)
        {
            const auto& tap = e.earlyTaps[k];
            tapDelay[k] = std::max (1.0f, (float) ((0.6f * sz + 0.6f) * tap.timeMs * 0.001 * fs));
            const float x = (tap.pan + 1.0f) * 0.5f;
            tapGainLeft[k] = std::sqrt (1.0f - x) * tap.gain;
            tapGainRight[k] = std::sqrt (x) * tap.gain;

            if (diffusion != 1.0f && tapCount > 1)
            {
                const float fade = std::pow (diffusion, (float) k / (float) (tapCount - 1));
                tapGainLeft[k] *= fade;
                tapGainRight[k] *= fade;
            }
        }
    }
    else
    {
        tapCount = 0;
    }

    const float diffuserCoefficient = juce::jlimit (-0.85f, 0.85f, diffusion * e.diffuserCoef);
    for (int k = 0; k < 8; ++k)
    {
        diffusers[k].delay = std::max (2, (int) (e.diffuserScale * (float) diffuserLength[k] * ratio));
        diffusers[k].g = diffuserCoefficient;
    }

    aLo = onePoleCoefficient (juce::jlimit (20.0f, 2000.0f, p.lowCutHz), fs);
    aHi = onePoleCoefficient (juce::jlimit (500.0f, 20000.0f, p.highCutHz), fs);
}

void ReverbCore::process (juce::AudioBuffer<float>& block, const ReverbCoreParams& p) noexcept
{
    const int n = block.getNumSamples();
    if (n < 1 || block.getNumChannels() < 1)
        return;

    idle = false;

    const auto e = getReverbEngineInfo (p.engine);
    updateParams (e, p);

    const double fs = rateOrDefault();
    coreMix.setTargetValue (juce::jlimit (0.0f, 1.0f, p.coreMix));
    width.setTargetValue (juce::jlimit (0.0f, 2.0f, p.width));
    early.setTargetValue (juce::jlimit (0.0f, 4.0f, p.earlyGain));
    preDelay.setTargetValue (
        (float) juce::jlimit (0.0, 0.6 * fs - 4.0, (std::max (p.preDelayMs, 0.0f) + e.basePreDelayMs) * 0.001 * fs));

    const bool stereo = block.getNumChannels() > 1;
    float* left = block.getWritePointer (0);
    float* right = stereo ? block.getWritePointer (1) : nullptr;

    for (int i = 0; i < n; ++i)
    {
        const float xL = left[i];
        const float xR = stereo ? right[i] : xL;

        const float pd = preDelay.getNextValue();
        preDelayLeft.write (xL);
        preDelayRight.write (xR);
        const float pL = preDelayLeft.readFrac (pd);
        const float pR = preDelayRight.readFrac (pd);

        float erL = 0.0f;
        float erR = 0.0f;
        if (tapCount != 0)
        {
            earlyLeft.write (pL);
            earlyRight.write (pR);
            for (int k = 0; k < tapCount; ++k)
            {
                erL += tapGainLeft[k] * earlyLeft.readFrac (tapDelay[k]);
                erR += tapGainRight[k] * earlyRight.readFrac (tapDelay[k]);
            }
        }

        float dL = pL;
        float dR = pR;
        for (int k = 0; k < 4; ++k)
        {
            dL = diffusers[k].step (dL);
            dR = diffusers[4 + k].step (dR);
        }

        const auto lateOut = late.process (dL, dR);

        const float g = early.getNextValue();
        float w[2] = {g * e.earlyMix * erL + e.lateMix * lateOut.left,
                      g * e.earlyMix * erR + e.lateMix * lateOut.right};

        for (int ch = 0; ch < 2; ++ch)
        {
            auto* st = filterState[ch];
            st[0] += (w[ch] - st[0]) * aLo;
            const float h1 = w[ch] - st[0];
            st[1] += (h1 - st[1]) * aHi;
            st[2] += (st[1] - st[2]) * aLo;
            const float h2 = st[1] - st[2];
            st[3] += (h2 - st[3]) * aHi;
            w[ch] = st[3];
        }

        const float wd = width.getNextValue();
        const float mid = (w[0] + w[1]) * 0.5f;
        const float side = (w[0] - w[1]) * 0.5f * wd;

        const float m = coreMix.getNextValue();
        left[i] = (mid + side) * m + (1.0f - m) * xL;
        if (stereo)
            right[i] = (mid - side) * m + (1.0f - m) * xR;
    }
}

} // namespace kolvaray
