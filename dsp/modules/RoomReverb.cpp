/*
 * Renders a room from RoomParams in two stages: design turns the parameters into targets and
 * filter coefficients, and process runs the audio towards them sample by sample. The dry input
 * feeds processEarly for the reflections and, in parallel, the pre-delay, shelf, optional
 * low-pass, four diffuser stages and RoomCore for the late sound. Both parts are summed, low-cut
 * and widened, and the direct sound is added last. prepare sizes the rings and ends in reset,
 * which makes the next process call design again and take its targets without gliding. Until
 * prepare has run the rings are empty, and the sample code branches around them.
 */
#include "RoomReverb.h"
#include "ReverbLanes.h"
#include "dsp/base/DspMath.h"

#include <algorithm>
#include <cmath>

namespace kolvaray
{
namespace
{

    // Input diffusers, left chain then right chain, in samples at 48 kHz.
    constexpr int diffuserLength[8] = {131, 97, 353, 263, 139, 103, 367, 271};

    // Copies coefficients and leaves the section's s1 and s2 alone, so a redesign in mid-signal
    // carries on from the running filter state.
    void setShelf (Biquad& section, const std::array<double, 5>& c) noexcept
    {
        section.b0 = (float) c[0];
        section.b1 = (float) c[1];
        section.b2 = (float) c[2];
        section.a1 = (float) c[3];
        section.a2 = (float) c[4];
    }

    // Converts dB to linear amplitude after limiting to -18 .. 0, so a shelf can cut but not
    // boost: -6 gives 0.501, and -24 is held at -18 and gives 0.126.
    double shelfGain (float dB) noexcept
    {
        const float limited = std::clamp (dB, -18.0f, 0.0f);
        return limited <= -100.0f ? 0.0 : std::pow (10.0, 0.05 * limited);
    }
} // namespace

ReverbTail::ReverbTail() noexcept = default;

void ReverbTail::PairRing::prepare (std::uint32_t size)
{
    // A frame takes two floats, left then right. size must be a power of two, since size - 1
    // serves as the wrap mask and writeIndex is left to count up freely.
    buffer.assign (2 * (size_t) size, 0.0f);
    mask = size - 1u;
    writeIndex = 0;
}

void ReverbTail::PairRing::clear() noexcept
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
    writeIndex = 0;
}

void ReverbTail::prepare (double newSampleRate)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 48000.0;
    const double fs = sampleRate;

    // Must exceed the longest tap design allows, 318 ms: at 48 kHz that is 15264 samples against
    // the 15376 requested here.
    const auto earlySize = pow2Size (16u + (std::uint32_t) (0.32 * fs));
    early.prepare (earlySize);
    earlyLimit = reverblanes::readLimit (earlySize);

    // The same margin for the pre-delay, which design caps at 208 ms: 9984 samples at 48 kHz
    // against 10096 requested.
    const auto preDelaySize = pow2Size (16u + (std::uint32_t) (0.21 * fs));
    preDelayRing.prepare (preDelaySize);
    preDelayLimit = reverblanes::readLimit (preDelaySize);

    // The diffuser delays follow the rate alone, so their read positions are fixed here.
    for (int j = 0; j < 4; ++j)
    {
        std::uint32_t size[2];
        for (int ch = 0; ch < 2; ++ch)
            size[ch] = pow2Size (18u + (std::uint32_t) (diffuserLength[4 * ch + j] * fs / 48000.0));
        // Two channels of different length share one ring, so it takes the larger size, while the
        // read limit below still comes from the channel's own size.
        diffuserRing[j].prepare (std::max (size[0], size[1]));
        for (int ch = 0; ch < 2; ++ch)
        {
            // process reads a stage before writing it, so offset 0 is already one sample old.
            // Hence delay - 1: a length of 131 at 48 kHz is read at offset 130. The floor of 2
            // keeps the offset at 1 or more.
            const int delay = std::max (2, (int) (diffuserLength[4 * ch + j] * fs / 48000.0));
            reverblanes::fixedRead ((float) (delay - 1), reverblanes::readLimit (size[ch]), diffuserOffset[j][ch],
                                    diffuserFrac[j][ch]);
        }
    }

    core.prepare (fs);

    // One-pole steps with time constants of 30, 50 and 80 ms: c30 glides the gains and the width,
    // c50 the tap delays and c80 the pre-delay. At 48 kHz c30 is about 0.0007 per sample.
    c30 = (float) (1.0 - std::exp (-1.0 / (0.03 * fs)));
    c50 = (float) (1.0 - std::exp (-1.0 / (0.05 * fs)));
    c80 = (float) (1.0 - std::exp (-1.0 / (0.08 * fs)));

    reset();
}

void ReverbTail::reset() noexcept
{
    early.clear();
    preDelayRing.clear();
    for (auto& ring : diffuserRing)
        ring.clear();
    core.reset();
    absorbLeft.clear();
    absorbRight.clear();
    shelfLeft.clear();
    shelfRight.clear();
    for (auto& channel : lowCutState)
        channel[0] = channel[1] = 0.0f;
    lowPassState[0] = lowPassState[1] = 0.0f;
    // Both flags matter after a rate change: unchanged parameters would otherwise skip design,
    // leaving delays and coefficients made for the old rate.
    snap = true;
    isDesigned = false;
}

void ReverbTail::design (const RoomParams& rp) noexcept
{
    designed = rp;
    isDesigned = true;
    tuning = computeReverbTuning (rp);

    const double fs = sampleRate;
    // Samples per millisecond, 48 at 48 kHz.
    const float k = (float) (0.001 * fs);
    for (int j = 0; j < numTaps; ++j)
    {
        const float gain = tuning[RoomTankState::gains + j];
        // Targets are whole samples, so a settled tap needs no interpolation; fractions occur
        // while it glides. 10 ms at 48 kHz becomes 480.
        tapDelayTarget[j] = std::clamp (std::round (k * tuning[RoomTankState::times + j]), 1.0f, 318.0f * k);
        // Equal-power pan, scaled so that the centre has unit gain: pan 0 gives x = 0.5 and 1 in
        // both channels, pan -1 gives 1.414 left and 0 right. The squares always add up to 2
        // before the tap gain.
        const float x = (tuning[RoomTankState::pans + j] + 1.0f) * 0.5f;
        tapGainTarget[2 * j] = std::sqrt (2.0f * (1.0f - x)) * gain;
        tapGainTarget[2 * j + 1] = std::sqrt (2.0f * x) * gain;
    }

    computeRoomDecay (core, roomSizeScale (rp.volume), rp.rt60, rp.lfHz, rp.lfRatio, rp.hfHz, rp.hfRatio, rp.density);

    // The network's output taps lead its input by 12 ratio + 4 samples.
    const float lead = core.getRatio() * 12.0f + 4.0f;
    // Subtracting the lead makes the late sound arrive at the tuned time. With ratio 1 the lead is
    // 16 samples, so 20 ms at 48 kHz becomes 960 - 16 = 944; a pre-delay shorter than the lead
    // ends at 0.
    preDelay.target = std::clamp (std::round (k * tuning[RoomTankState::latePreDelayMs] - lead), 0.0f, 208.0f * k);
    direct.target = tuning[RoomTankState::directGain];
    late.target = tuning[RoomTankState::lateGain];
    width.target = std::clamp (rp.width, 0.0f, 1.5f);

    // A density of 0.85 gives 0.6 outside model 2 and 0.119 in it. The cap of 0.75 keeps the
    // diffusers' feedback below 1, which their stability depends on.
    const float cd = std::clamp (rp.model == 2 ? rp.density * 0.14f : rp.density * 0.6f / 0.85f, 0.0f, 0.75f);
    diffuserGain = cd;

    const double shelfHz = std::clamp (rp.shelfHz, 1000.0f, 16000.0f);
    const auto absorb = designRbjShelf (true, fs, shelfHz, shelfGain (rp.absorbDb));
    setShelf (absorbLeft, absorb);
    setShelf (absorbRight, absorb);
    const auto shelf = designRbjShelf (true, fs, shelfHz, shelfGain (rp.shelfDb));
    setShelf (shelfLeft, shelf);
    setShelf (shelfRight, shelf);

    // One-pole coefficient for the corner, about 0.013 for 100 Hz at 48 kHz. Both low-cut stages
    // share it.
    const float a = (float) (1.0 - std::exp (-twoPi * std::clamp (rp.lowCutHz, 20.0f, 1000.0f) / fs));
    lowCutCoefficient[0] = lowCutCoefficient[1] = a;

    lowPassOn = rp.model == 2;
    lowPassCoefficient = (float) (1.0 - std::exp (-twoPi * 13000.0 / fs));
}

ReverbTail::Early ReverbTail::processEarly (float inL, float inR) noexcept
{
    // Unprepared, the line is empty and every tap reads 0.
    if (early.buffer.empty())
    {
        for (int j = 0; j < numTaps; ++j)
        {
            // The glides move on here as in the normal path, so their state does not depend on
            // whether the ring exists.
            tapDelay[j] += (tapDelayTarget[j] - tapDelay[j]) * c50;
            tapGain[2 * j] += (tapGainTarget[2 * j] - tapGain[2 * j]) * c30;
            tapGain[2 * j + 1] += (tapGainTarget[2 * j + 1] - tapGain[2 * j + 1]) * c30;
        }
        return {absorbLeft.process (0.0f), absorbRight.process (0.0f)};
    }

    float* const ring = early.buffer.data();
    const std::uint32_t mask = early.mask;
    // Written before the taps are read, so a delay of 0 would return the current input.
    Lanes::pair (inL, inR).storePair (ring + (early.writeIndex & mask) * 2u);
    ++early.writeIndex;

    // Every tap's glides side by side; the taps are then summed one by one in their own order,
    // both channels at once.
    const Lanes glideDelay = Lanes::fill (c50);
    const Lanes glideGain = Lanes::fill (c30);
    const Lanes zero = Lanes::fill (0.0f);
    const Lanes limit = Lanes::fill (earlyLimit);
    alignas (16) std::uint32_t whole[paddedTaps];
    alignas (16) float frac[paddedTaps];
    for (int j = 0; j < paddedTaps; j += 4)
    {
        Lanes d = Lanes::load (tapDelay + j);
        d = d + (Lanes::load (tapDelayTarget + j) - d) * glideDelay;
        d.store (tapDelay + j);
        // Splits the limited delay for interpolation: 480.25 becomes whole 480 and fraction 0.25.
        // Limiting first keeps the index inside the ring, while the stored glide value stays
        // unlimited.
        const Lanes limited = limitTo (zero, limit, d);
        (limited - truncated (limited, whole + j)).store (frac + j);
    }
    for (int j = 0; j < 2 * paddedTaps; j += 4)
    {
        Lanes g = Lanes::load (tapGain + j);
        g = g + (Lanes::load (tapGainTarget + j) - g) * glideGain;
        g.store (tapGain + j);
    }

    const std::uint32_t newest = early.writeIndex - 1u;
    Lanes er = zero;
    for (int j = 0; j < numTaps; ++j)
    {
        // Unsigned subtraction may wrap below zero; the mask still lands on the right frame
        // because the ring size is a power of two.
        const std::uint32_t idx = (newest - whole[j]) & mask;
        const Lanes a = Lanes::loadPair (ring + idx * 2u);
        const Lanes b = Lanes::loadPair (ring + ((idx - 1u) & mask) * 2u);
        // b is one sample older than a, so a growing fraction moves the read further into the
        // past.
        er = er + Lanes::loadPair (tapGain + 2 * j) * (a + (b - a) * Lanes::fill (frac[j]));
    }

    return {absorbLeft.process (er.first()), absorbRight.process (er.second())};
}

float ReverbTail::process (juce::AudioBuffer<float>& block, const RoomParams& rp) noexcept
{
    const int n = block.getNumSamples();
    if (n < 1 || block.getNumChannels() < 1)
        return 0.0f;
    idle = false;

    // Compares against the parameters of the last design, so an unchanged room costs one
    // comparison per block.
    if (!isDesigned || !(rp == designed))
        design (rp);

    // Has to follow design, which sets the targets copied here. The first block after a reset thus
    // starts at its settings instead of sweeping from old ones.
    if (snap)
    {
        snap = false;
        std::copy (std::begin (tapDelayTarget), std::end (tapDelayTarget), std::begin (tapDelay));
        std::copy (std::begin (tapGainTarget), std::end (tapGainTarget), std::begin (tapGain));
        for (auto* s : {&preDelay, &direct, &late, &width})
            s->current = s->target;
    }

    const bool stereo = block.getNumChannels() > 1;
    float* left = block.getWritePointer (0);
    float* right = stereo ? block.getWritePointer (1) : nullptr;
    float peak = 0.0f;

    // The shelf, the low-pass and the low cut with both channels side by side for the block.
    const Lanes sb0 = Lanes::pair (shelfLeft.b0, shelfRight.b0);
    const Lanes sb1 = Lanes::pair (shelfLeft.b1, shelfRight.b1);
    const Lanes sb2 = Lanes::pair (shelfLeft.b2, shelfRight.b2);
    const Lanes sa1 = Lanes::pair (shelfLeft.a1, shelfRight.a1);
    const Lanes sa2 = Lanes::pair (shelfLeft.a2, shelfRight.a2);
    // Filter states live in locals during the loop and are written back after it; a return from
    // inside the loop would lose them.
    Lanes shelfS1 = Lanes::pair (shelfLeft.s1, shelfRight.s1);
    Lanes shelfS2 = Lanes::pair (shelfLeft.s2, shelfRight.s2);
    const Lanes lowPass = Lanes::fill (lowPassCoefficient);
    Lanes lowPassLanes = Lanes::loadPair (lowPassState);
    const Lanes lowCut0 = Lanes::fill (lowCutCoefficient[0]);
    const Lanes lowCut1 = Lanes::fill (lowCutCoefficient[1]);
    Lanes cut0 = Lanes::pair (lowCutState[0][0], lowCutState[1][0]);
    Lanes cut1 = Lanes::pair (lowCutState[0][1], lowCutState[1][1]);

    for (int i = 0; i < n; ++i)
    {
        const float xL = left[i];
        const float xR = stereo ? right[i] : xL;

        const auto er = processEarly (xL, xR);

        // Glides even while the ring is empty, like the taps.
        preDelay.current += (preDelay.target - preDelay.current) * c80;
        Lanes x = Lanes::fill (0.0f);
        if (!preDelayRing.buffer.empty())
        {
            float* const ring = preDelayRing.buffer.data();
            const std::uint32_t mask = preDelayRing.mask;
            Lanes::pair (xL, xR).storePair (ring + (preDelayRing.writeIndex & mask) * 2u);
            ++preDelayRing.writeIndex;
            std::uint32_t offset;
            float frac;
            reverblanes::fixedRead (preDelay.current, preDelayLimit, offset, frac);
            const std::uint32_t idx = (preDelayRing.writeIndex - 1u - offset) & mask;
            const Lanes a = Lanes::loadPair (ring + idx * 2u);
            const Lanes b = Lanes::loadPair (ring + ((idx - 1u) & mask) * 2u);
            x = a + (b - a) * Lanes::fill (frac);
        }

        // Transposed direct form II. The order matters: shelfS1 needs the previous shelfS2, so
        // shelfS2 is updated last.
        const Lanes y = sb0 * x + shelfS1;
        shelfS1 = sb1 * x - sa1 * y + shelfS2;
        shelfS2 = sb2 * x - sa2 * y;
        x = y;
        if (lowPassOn)
        {
            lowPassLanes = lowPassLanes + (x - lowPassLanes) * lowPass;
            x = lowPassLanes;
        }

        if (!diffuserRing[0].buffer.empty())
        {
            // Left stage j beside right stage j: the allpass step of each chain, lane by lane.
            const Lanes g = Lanes::fill (diffuserGain);
            for (int j = 0; j < 4; ++j)
            {
                auto& stage = diffuserRing[j];
                float* const ring = stage.buffer.data();
                const std::uint32_t mask = stage.mask;
                // Taken before this sample is written, so it points at the previous frame, which
                // the offsets from prepare allow for.
                const std::uint32_t newest = stage.writeIndex - 1u;
                const std::uint32_t idxL = (newest - diffuserOffset[j][0]) & mask;
                const std::uint32_t idxR = (newest - diffuserOffset[j][1]) & mask;
                const Lanes a = Lanes::pair (ring[idxL * 2u], ring[idxR * 2u + 1u]);
                const Lanes b = Lanes::pair (ring[((idxL - 1u) & mask) * 2u], ring[((idxR - 1u) & mask) * 2u + 1u]);
                const Lanes d = a + (b - a) * Lanes::loadPair (diffuserFrac[j]);
                // Allpass step: with g = 0.6 an impulse of 1 leaves first as -0.6 and, one delay
                // later, as 1 - 0.6 * 0.6 = 0.64.
                const Lanes v = x + g * d;
                v.storePair (ring + (stage.writeIndex & mask) * 2u);
                ++stage.writeIndex;
                x = d - g * v;
            }
        }
        else
        {
            // Unprepared, each diffuser reads 0 and passes 0 - g (x + 0).
            const Lanes g = Lanes::fill (diffuserGain);
            const Lanes zero = Lanes::fill (0.0f);
            for (int j = 0; j < 4; ++j)
                x = zero - g * (x + g * zero);
        }

        const auto lateOut = core.process (x.first(), x.second());

        late.current += (late.target - late.current) * c30;
        Lanes w =
            Lanes::fill (late.current) * Lanes::pair (lateOut.left, lateOut.right) + Lanes::pair (er.left, er.right);
        // Two one-pole high-passes in series: each stage tracks the lows and subtracts them, and
        // the second works on what the first leaves. The reflections are already in w, so they are
        // cut as well.
        cut0 = cut0 + (w - cut0) * lowCut0;
        w = w - cut0;
        cut1 = cut1 + (w - cut1) * lowCut1;
        w = w - cut1;
        const float wL = w.first();
        const float wR = w.second();

        width.current += (width.target - width.current) * c30;
        const float mid = (wL + wR) * 0.5f;
        // Width 0 folds the wet sound to mono and 1 leaves it unchanged. At 1.5, an input of (1,
        // 0) gives mid 0.5 and side 0.75, hence (1.25, -0.25).
        const float side = (wL - wR) * 0.5f * width.current;
        const float oL = mid + side;
        const float oR = mid - side;
        // Measured before the direct sound is added. A mono block counts oR too, though it is not
        // written out.
        peak = std::max ({peak, std::abs (oL), std::abs (oR)});

        direct.current += (direct.target - direct.current) * c30;
        left[i] = direct.current * xL + oL;
        if (stereo)
            right[i] = direct.current * xR + oR;
    }

    shelfLeft.s1 = shelfS1.first();
    shelfRight.s1 = shelfS1.second();
    shelfLeft.s2 = shelfS2.first();
    shelfRight.s2 = shelfS2.second();
    lowPassLanes.storePair (lowPassState);
    lowCutState[0][0] = cut0.first();
    lowCutState[1][0] = cut0.second();
    lowCutState[0][1] = cut1.first();
    lowCutState[1][1] = cut1.second();

    return peak;
}

} // namespace kolvaray
