/*
 * Produces a stereo reverb from a pre-delay, panned early taps, a chain of allpass diffusers and
 * an eight-line feedback delay network. ReverbCore::process refreshes the coefficients once per
 * block, then takes each sample through pre-delay, diffusers and late net, adds the early taps,
 * and applies low cut, high cut, width and mix. The delay memories are power-of-two rings
 * addressed by free-running counters and a mask, with channels or lines interleaved so that one
 * frame loads into lanes. Both prepare methods size the rings and must run before there is any wet
 * sound.
 */
#include "ReverbEngines.h"
#include "ReverbLanes.h"
#include "dsp/base/DspMath.h"

#include <algorithm>
#include <cmath>

namespace kolvaray
{
namespace
{
    using namespace reverblanes;

    constexpr ReverbEarlyTap engineOneTaps[] = {
        {4.3f, 0.62f, -0.6f},  {7.1f, 0.55f, 0.7f},   {10.4f, 0.48f, -0.25f}, {14.8f, 0.41f, 0.45f},
        {19.3f, 0.33f, -0.8f}, {24.9f, 0.27f, 0.15f}, {31.6f, 0.21f, 0.85f},  {39.4f, 0.16f, -0.45f},
    };

    constexpr ReverbEngineInfo engineOne{10.0f, 0.25f, 1.2f,  0.22f, 0.55f, 9000.0f,       2200.0f, 0.85f,
                                         16.0f, 0.9f,  0.58f, 0.9f,  0.85f, engineOneTaps, 8};

    // Input diffusers, left chain then right chain, in samples at 48 kHz.
    constexpr int diffuserLength[8] = {142, 107, 379, 277, 149, 113, 397, 293};

    // Gives the step of a one-pole low-pass, y += c * (x - y). For 400 Hz at 48 kHz, c = 1 -
    // exp(-0.0524), about 0.051.
    float onePoleCoefficient (double hz, double fs) noexcept
    {
        return (float) (1.0 - std::exp (-twoPi * hz / fs));
    }
} // namespace

// Doubles start until it reaches n, so the result is a power of two only if start is one. From 1,
// n = 100 gives 128. The ring masks depend on this.
std::uint32_t pow2Size (std::uint32_t n, std::uint32_t start) noexcept
{
    std::uint32_t size = std::max<std::uint32_t> (start, 1u);
    while (size < n)
        size <<= 1;
    return size;
}

// The mask is size - 1, which wraps indices correctly only for a power-of-two size.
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

// Transforms eight values in place by butterflies over spans 1, 2 and 4. The final factor is 1 /
// sqrt(8), which keeps the energy: a single 1 becomes eight values of magnitude 0.354, whose
// squares again sum to 1.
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

// The engine number is ignored, so every value selects the same engine.
ReverbEngineInfo getReverbEngineInfo (std::int32_t) noexcept
{
    return engineOne;
}

// Allocates the rings for delays up to maxScale times the table lengths. All lines share one ring
// as long as the longest needs, yet each keeps a read limit from its own size. The decay and
// damping gains are not set here; configure supplies them.
void ReverbLateNet::prepare (double fs, float maxScale)
{
    sampleRate = fs > 0.0 ? fs : 48000.0;
    ratio = (float) (sampleRate / 48000.0);

    std::uint32_t lineSize = 0, sizeA = 0, sizeB = 0;

    for (int k = 0; k < numLines; ++k)
    {
        // The 80 extra samples cover the modulation, which configure caps at 56, and leave 24 for
        // the neighbour used in interpolation.
        const auto size = pow2Size ((std::uint32_t) (ratio * maxScale * (float) reverbLineLength[k]) + 80u);
        lineLimit[k] = readLimit (size);
        lineSize = std::max (lineSize, size);

        inc[k] = (float) (2.0 * (0.31 * std::pow (1.6180339887, k * 0.25) / sampleRate));
        ph[k] = 0.13f * (float) k - 1.0f;

        cur[k] = tgt[k] = ratio * (float) reverbLineLength[k];

        const int dA = (int) ((float) reverbAllpassLengthA[k] * ratio);
        const auto sizeOfA = pow2Size ((std::uint32_t) dA + 14u);
        allpassLimitA[k] = readLimit (sizeOfA);
        sizeA = std::max (sizeA, sizeOfA);
        baseA[k] = dA;

        const int dB = (int) ((float) reverbAllpassLengthB[k] * ratio);
        const auto sizeOfB = pow2Size ((std::uint32_t) dB + 14u);
        allpassLimitB[k] = readLimit (sizeOfB);
        sizeB = std::max (sizeB, sizeOfB);
        baseB[k] = dB;
    }

    lineRing.assign ((size_t) lineSize * numLines, 0.0f);
    allpassRingA.assign ((size_t) sizeA * numLines, 0.0f);
    allpassRingB.assign ((size_t) sizeB * numLines, 0.0f);
    lineMask = lineSize - 1u;
    allpassMaskA = sizeA - 1u;
    allpassMaskB = sizeB - 1u;

    for (int k = 0; k < numLines; ++k)
    {
        fixedRead ((float) (std::max (2, baseA[k]) - 1), allpassLimitA[k], allpassOffsetA[k], allpassFracA[k]);
        fixedRead ((float) (std::max (2, baseB[k]) - 1), allpassLimitB[k], allpassOffsetB[k], allpassFracB[k]);
    }
    allpassGain = 0.7f;

    reset();
}

// Silences the net but leaves the gliding delay lengths and modulation phases where they are.
void ReverbLateNet::reset() noexcept
{
    std::fill (lineRing.begin(), lineRing.end(), 0.0f);
    std::fill (allpassRingA.begin(), allpassRingA.end(), 0.0f);
    std::fill (allpassRingB.begin(), allpassRingB.end(), 0.0f);
    lineWrite = 0;
    allpassWrite = 0;

    for (int k = 0; k < numLines; ++k)
    {
        s[k] = 0.0f;
        lo[k] = 0.0f;
    }
}

// Turns decay times into a gain per trip around each line. The trip includes both allpasses, and
// the gain brings the level down 60 dB in T seconds: a loop of 4800 samples at 48 kHz with T = 1
// gives 10^-0.3, about 0.501, and ten trips give 0.001. Lows use their own time Tl.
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
        // The cap keeps the loop gain below 1 even for very long decay times.
        gH[k] = (float) std::min (0.9995, std::pow (10.0, -3.0 * loop / (fs * T)));
        gL[k] = (float) std::min (0.9995, std::pow (10.0, -3.0 * loop / (fs * Tl)));
        aD[k] = dampCoefficient;
        aX[k] = crossoverCoefficient;
        fixedRead ((float) (std::max (2, baseA[k]) - 1), allpassLimitA[k], allpassOffsetA[k], allpassFracA[k]);
        fixedRead ((float) (std::max (2, baseB[k]) - 1), allpassLimitB[k], allpassOffsetB[k], allpassFracB[k]);
    }

    allpassGain = apCoefficient;
    modDepth = juce::jlimit (0.0f, 56.0f, depth);
}

// Advances the net by one sample. The lines are read before the new frame is written, then damped,
// mixed by the Hadamard matrix, passed through both allpass banks and written back with the input
// added, left into even lines and right into odd ones.
ReverbLateNet::Output ReverbLateNet::process (float inL, float inR) noexcept
{
    if (lineRing.empty())
        return {};

    alignas (16) float d[numLines];
    alignas (16) float t[numLines];

    const Lanes zero = Lanes::fill (0.0f);
    const Lanes one = Lanes::fill (1.0f);
    const Lanes two = Lanes::fill (2.0f);
    const Lanes four = Lanes::fill (4.0f);
    // Each sample closes 0.04 % of the gap to the target length, a time constant of 2500 samples,
    // so a size change bends the pitch instead of jumping.
    const Lanes glide = Lanes::fill (0.0004f);
    const Lanes depth = Lanes::fill (modDepth);

    for (int h = 0; h < numLines; h += 4)
    {
        Lanes c = Lanes::load (cur + h);
        c = c + (Lanes::load (tgt + h) - c) * glide;
        c.store (cur + h);

        const Lanes p = wrapPhase (Lanes::load (ph + h) + Lanes::load (inc + h));
        p.store (ph + h);

        const Lanes delay = maxOf (two, c + four * p * (one - absOf (p)) * depth);
        limitTo (zero, Lanes::load (lineLimit + h), delay).store (d + h);
    }

    alignas (16) float a[numLines];
    alignas (16) float b[numLines];
    alignas (16) float whole[numLines];
    const std::uint32_t newest = lineWrite - 1u;
    for (int k = 0; k < numLines; ++k)
    {
        const auto i = (std::uint32_t) d[k];
        // The counters are unsigned and may wrap; the mask still yields the right frame. For a
        // delay of 100.25, a is 100 frames behind the newest, b is 101, and the tap lies a quarter
        // of the way from a to b.
        const std::uint32_t idx = (newest - i) & lineMask;
        a[k] = lineRing[idx * 8u + (std::uint32_t) k];
        b[k] = lineRing[((idx - 1u) & lineMask) * 8u + (std::uint32_t) k];
        whole[k] = (float) i;
    }

    Lanes y[2];
    for (int h = 0; h < 2; ++h)
    {
        const int o = 4 * h;
        const Lanes av = Lanes::load (a + o);
        const Lanes tap = av + (Lanes::load (b + o) - av) * (Lanes::load (d + o) - Lanes::load (whole + o));
        tap.store (t + o);

        Lanes sv = Lanes::load (s + o);
        sv = sv + (tap - sv) * Lanes::load (aD + o);
        sv.store (s + o);

        // Splits the damped signal at about 400 Hz, so that the part below and the rest can decay
        // at different rates.
        Lanes lv = Lanes::load (lo + o);
        lv = lv + (sv - lv) * Lanes::load (aX + o);
        lv.store (lo + o);

        y[h] = (sv - lv) * Lanes::load (gH + o) + lv * Lanes::load (gL + o);
    }

    hadamardLanes (y[0], y[1]);

    allpassBank (allpassRingA.data(), allpassMaskA, allpassWrite, allpassOffsetA, allpassFracA, allpassGain, y[0],
                 y[1]);
    allpassBank (allpassRingB.data(), allpassMaskB, allpassWrite, allpassOffsetB, allpassFracB, allpassGain, y[0],
                 y[1]);
    ++allpassWrite;

    // x - y is x + (-y) bit for bit, so the input's signs per line go into the added lanes.
    float* slot = lineRing.data() + (lineWrite & lineMask) * 8u;
    (y[0] + Lanes::of (inL, -inR, inL, inR)).store (slot);
    (y[1] + Lanes::of (-inL, inR, inL, -inR)).store (slot + 4);
    ++lineWrite;

    // The outputs use the taps before damping and mixing. Left and right draw on different lines,
    // which keeps them from being copies of each other.
    return {(t[0] - t[2] + t[5] - t[7]) * 0.5f, (t[1] - t[3] + t[4] - t[6]) * 0.5f};
}

// Interleaves left and right in one ring as long as the larger request, while each side keeps the
// read limit of its own size.
void ReverbCore::PairRing::prepare (std::uint32_t sizeLeft, std::uint32_t sizeRight)
{
    const auto size = std::max (sizeLeft, sizeRight);
    buffer.assign (2 * (size_t) size, 0.0f);
    mask = size - 1u;
    limitLeft = readLimit (sizeLeft);
    limitRight = readLimit (sizeRight);
}

void ReverbCore::prepare (double newSampleRate)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 48000.0;
    ratio = (float) (sampleRate / 48000.0);
    const double fs = sampleRate;

    const auto preDelaySize = pow2Size (16u + (std::uint32_t) (0.6 * fs));
    preDelayRing.prepare (preDelaySize, preDelaySize);

    for (int k = 0; k < numDiffusers; ++k)
    {
        // Leaves room for diffusers stretched to 1.4 times their table length at the current rate.
        const auto sizeOf = [this] (int j)
        { return pow2Size (26u + (std::uint32_t) (1.4f * (float) diffuserLength[j] * ratio)); };
        diffuserRing[k].prepare (sizeOf (k), sizeOf (numDiffusers + k));
    }

    const auto earlySize = pow2Size (16u + (std::uint32_t) (0.18 * fs));
    earlyRing.prepare (earlySize, earlySize);

    late.prepare (fs, 1.5f);

    // The smoothers count in samples: 80 ms for pre-delay, 20 ms for mix, 50 ms for width and
    // early level. The mix starts at 0, so the wet sound fades in after prepare.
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
    preDelayRing.clear();
    for (auto& ring : diffuserRing)
        ring.clear();
    earlyRing.clear();
    preDelayWrite = 0;
    earlyWrite = 0;
    diffuserWrite = 0;
    for (auto& channel : filterState)
        std::fill (std::begin (channel), std::end (channel), 0.0f);
    late.reset();
}

// Derives the coefficients from the engine's ranges and the block's parameters. The read limits it
// uses come from the rings, so prepare has to come first.
void ReverbCore::updateParams (const ReverbEngineInfo& e, const ReverbCoreParams& p) noexcept
{
    const double fs = rateOrDefault();

    const float sz = juce::jlimit (0.0f, 1.0f, p.size);
    const float sizeScale = e.sizeMin + (e.sizeMax - e.sizeMin) * sz;
    const float rt60 = e.rtMin + (e.rtMax - e.rtMin) * juce::jlimit (0.0f, 1.0f, p.decay);
    // Interpolates the damping frequency geometrically: ends of 8000 and 2000 Hz would give 4000
    // Hz at damp 0.5.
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
            // The size scales the tap times from 0.6 at 0 to 1.2 at 1, so a 10 ms tap moves
            // between 6 and 12 ms.
            tapDelay[k] = std::max (1.0f, (float) ((0.6f * sz + 0.6f) * tap.timeMs * 0.001 * fs));
            // Equal-power panning: pan -0.6 gives x = 0.2 and gains of 0.894 left and 0.447 right,
            // whose squares sum to 1.
            const float x = (tap.pan + 1.0f) * 0.5f;
            tapGain[k][0] = std::sqrt (1.0f - x) * tap.gain;
            tapGain[k][1] = std::sqrt (x) * tap.gain;

            if (diffusion != 1.0f && tapCount > 1)
            {
                // Tilts the taps by diffusion: the first is unchanged and the last is multiplied
                // by the full value, so 0.5 halves the eighth of eight taps.
                const float fade = std::pow (diffusion, (float) k / (float) (tapCount - 1));
                tapGain[k][0] *= fade;
                tapGain[k][1] *= fade;
            }

            fixedRead (tapDelay[k], earlyRing.limitLeft, tapOffset[k], tapFrac[k]);
        }
    }
    else
    {
        tapCount = 0;
    }

    diffuserGain = juce::jlimit (-0.85f, 0.85f, diffusion * e.diffuserCoef);
    for (int k = 0; k < numDiffusers; ++k)
    {
        const auto delayOf = [&] (int j)
        { return std::max (2, (int) (e.diffuserScale * (float) diffuserLength[j] * ratio)); };
        // One is subtracted because process counts from the frame before the one it is about to
        // write, so a delay of 142 samples is an offset of 141.
        fixedRead ((float) (delayOf (k) - 1), diffuserRing[k].limitLeft, diffuserOffset[k][0], diffuserFrac[k][0]);
        fixedRead ((float) (delayOf (numDiffusers + k) - 1), diffuserRing[k].limitRight, diffuserOffset[k][1],
                   diffuserFrac[k][1]);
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
    // The upper bound stays 4 samples inside the 0.6 s the ring was sized for. A total of 30 ms at
    // 48 kHz is 1440 samples.
    preDelay.setTargetValue (
        (float) juce::jlimit (0.0, 0.6 * fs - 4.0, (std::max (p.preDelayMs, 0.0f) + e.basePreDelayMs) * 0.001 * fs));

    const bool stereo = block.getNumChannels() > 1;
    float* left = block.getWritePointer (0);
    float* right = stereo ? block.getWritePointer (1) : nullptr;

    if (preDelayRing.buffer.empty())
    {
        // Unprepared, every line is empty and reads 0, so only the dry share is left.
        for (int i = 0; i < n; ++i)
        {
            const float xL = left[i];
            preDelay.getNextValue();
            early.getNextValue();
            width.getNextValue();
            const float m = coreMix.getNextValue();
            const float wet = 0.0f;
            left[i] = wet * m + (1.0f - m) * xL;
            if (stereo)
                right[i] = wet * m + (1.0f - m) * right[i];
        }
        return;
    }

    // Both channels side by side, left in the first lane and right in the second.
    float* const preData = preDelayRing.buffer.data();
    float* const earlyData = earlyRing.buffer.data();
    const std::uint32_t preMask = preDelayRing.mask;
    const std::uint32_t earlyMask = earlyRing.mask;
    const Lanes zero = Lanes::fill (0.0f);
    const Lanes lowCut = Lanes::fill (aLo);
    const Lanes highCut = Lanes::fill (aHi);
    const Lanes lateMix = Lanes::fill (e.lateMix);
    const Lanes diffuser = Lanes::fill (diffuserGain);

    Lanes st[4];
    for (int j = 0; j < 4; ++j)
        st[j] = Lanes::pair (filterState[0][j], filterState[1][j]);

    for (int i = 0; i < n; ++i)
    {
        const float xL = left[i];
        const float xR = stereo ? right[i] : xL;

        const float pd = preDelay.getNextValue();
        // The input is written before the read, so a pre-delay of 0 returns the current sample.
        Lanes::pair (xL, xR).storePair (preData + (preDelayWrite & preMask) * 2u);
        ++preDelayWrite;

        std::uint32_t preOffset;
        float preFrac;
        fixedRead (pd, preDelayRing.limitLeft, preOffset, preFrac);
        const std::uint32_t preIdx = (preDelayWrite - 1u - preOffset) & preMask;
        const Lanes preA = Lanes::loadPair (preData + preIdx * 2u);
        const Lanes preB = Lanes::loadPair (preData + ((preIdx - 1u) & preMask) * 2u);
        const Lanes pre = preA + (preB - preA) * Lanes::fill (preFrac);

        Lanes er = zero;
        if (tapCount != 0)
        {
            pre.storePair (earlyData + (earlyWrite & earlyMask) * 2u);
            ++earlyWrite;
            const std::uint32_t newest = earlyWrite - 1u;
            for (int k = 0; k < tapCount; ++k)
            {
                const std::uint32_t idx = (newest - tapOffset[k]) & earlyMask;
                const Lanes ta = Lanes::loadPair (earlyData + idx * 2u);
                const Lanes tb = Lanes::loadPair (earlyData + ((idx - 1u) & earlyMask) * 2u);
                er = er + Lanes::loadPair (tapGain[k]) * (ta + (tb - ta) * Lanes::fill (tapFrac[k]));
            }
        }

        Lanes dd = pre;
        // Here the read comes before the write, so the newest frame is the previous sample's. All
        // diffusers share one write counter, which therefore advances only after the whole chain.
        const std::uint32_t newest = diffuserWrite - 1u;
        for (int k = 0; k < numDiffusers; ++k)
        {
            float* const ring = diffuserRing[k].buffer.data();
            const std::uint32_t mask = diffuserRing[k].mask;
            const std::uint32_t idxL = (newest - diffuserOffset[k][0]) & mask;
            const std::uint32_t idxR = (newest - diffuserOffset[k][1]) & mask;
            const Lanes da = Lanes::pair (ring[idxL * 2u], ring[idxR * 2u + 1u]);
            const Lanes db = Lanes::pair (ring[((idxL - 1u) & mask) * 2u], ring[((idxR - 1u) & mask) * 2u + 1u]);
            const Lanes d = da + (db - da) * Lanes::loadPair (diffuserFrac[k]);
            // An allpass step: v goes into the ring and d - g * v goes on, which smears the signal
            // in time without colouring its steady spectrum. The gain limit of 0.85 keeps the
            // recursion stable.
            const Lanes v = dd + diffuser * d;
            v.storePair (ring + (diffuserWrite & mask) * 2u);
            dd = d - diffuser * v;
        }
        ++diffuserWrite;

        const auto lateOut = late.process (dd.first(), dd.second());

        const float g = early.getNextValue();
        const Lanes w = Lanes::fill (g * e.earlyMix) * er + lateMix * Lanes::pair (lateOut.left, lateOut.right);

        // Low cut and high cut run twice in series, for 12 dB per octave each. Subtracting a
        // low-pass from its input gives the low cut, and the high cut is the low-pass itself.
        st[0] = st[0] + (w - st[0]) * lowCut;
        const Lanes h1 = w - st[0];
        st[1] = st[1] + (h1 - st[1]) * highCut;
        st[2] = st[2] + (st[1] - st[2]) * lowCut;
        const Lanes h2 = st[1] - st[2];
        st[3] = st[3] + (h2 - st[3]) * highCut;

        const float wL = st[3].first();
        const float wR = st[3].second();

        const float wd = width.getNextValue();
        // Width scales only the side part: 0 makes both channels the mid, 1 restores wL and wR,
        // and 2 doubles their difference.
        const float mid = (wL + wR) * 0.5f;
        const float side = (wL - wR) * 0.5f * wd;

        const float m = coreMix.getNextValue();
        left[i] = (mid + side) * m + (1.0f - m) * xL;
        if (stereo)
            right[i] = (mid - side) * m + (1.0f - m) * xR;
    }

    // The filters ran on local lanes, so their state is stored back for the next block to continue
    // from.
    for (int j = 0; j < 4; ++j)
    {
        filterState[0][j] = st[j].first();
        filterState[1][j] = st[j].second();
    }
}

} // namespace kolvaray
