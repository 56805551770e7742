/*
 * Produces the late reverberation with eight modulated delay lines in a feedback loop. For one
 * sample, process reads the lines, filters and mixes them, passes them through two allpass banks,
 * adds the input and writes the result back. computeRoomDecay sets the line lengths, shelves and
 * gains that make the loop fade at the requested times. prepare allocates the buffers and must
 * come before useful output; it also voids the stored design, so computeRoomDecay has to run after
 * it and after reset.
 */
#include "RoomNetwork.h"
#include "ReverbLanes.h"
#include "dsp/base/DspMath.h"

#include <algorithm>
#include <cmath>

namespace kolvaray
{
namespace
{
    // c holds b0, b1, b2, a1, a2 with a0 divided out, and w is the inverse of z.
    std::complex<double> sectionResponse (const std::array<double, 5>& c, std::complex<double> w) noexcept
    {
        return (c[0] + c[1] * w + c[2] * w * w) / (1.0 + c[3] * w + c[4] * w * w);
    }
} // namespace

float roomSizeScale (float volume) noexcept
{
    // 632 m3 gives 0.85; eight times that volume would double it to 1.7 and is held at 1.5.
    return std::clamp (0.85f * std::cbrt (volume / 632.0f), 0.45f, 1.5f);
}

// Second-order shelf with a linear gain at its shelf end and 1 at the other. A is the root of that
// gain, because the filter applies A twice: gain 0.25 gives A = 0.5.
std::array<double, 5> designRbjShelf (bool high, double fs, double f, double gain) noexcept
{
    // Keeps the corner below Nyquist at low sample rates.
    const double fc = std::min (std::max (f, 10.0), 0.45 * fs);
    const double A = std::sqrt (std::max (gain, 1e-6));
    const double w = twoPi * fc / fs;
    const double cs = std::cos (w);
    const double t = std::sin (w) * 0.5 * std::sqrt (2.0) * 2.0 * std::sqrt (A);

    if (!high)
    {
        const double a0 = (A + 1) + (A - 1) * cs + t;
        return {A * ((A + 1) - (A - 1) * cs + t) / a0, 2 * A * ((A - 1) - (A + 1) * cs) / a0,
                A * ((A + 1) - (A - 1) * cs - t) / a0, -2 * ((A - 1) + (A + 1) * cs) / a0,
                ((A + 1) + (A - 1) * cs - t) / a0};
    }

    const double a0 = (A + 1) - (A - 1) * cs + t;
    return {A * ((A + 1) + (A - 1) * cs + t) / a0, -2 * A * ((A - 1) + (A + 1) * cs) / a0,
            A * ((A + 1) + (A - 1) * cs - t) / a0, 2 * ((A - 1) - (A + 1) * cs) / a0,
            ((A + 1) - (A - 1) * cs - t) / a0};
}

RoomCore::RoomCore() noexcept
{
    // Pass-through sections until a design replaces them.
    for (auto& c : coefficients)
        c = {1.0, 0.0, 0.0, 0.0, 0.0};
    makeProbes();
}

void RoomCore::makeProbes() noexcept
{
    const double fs = sampleRate;
    probeRate = fs;
    probeCount = 0;
    for (int i = 0; i < maxProbes; ++i)
    {
        // Log-spaced from 10 Hz: i = 20 gives about 490 Hz and i = 40 gives 24 kHz. Points at or
        // above Nyquist are dropped, so probeCount depends on the rate.
        const double f = 10.0 * std::pow (2400.0, i / 40.0);
        if (f >= 0.5 * fs)
            break;
        // The stored value is the conjugate of the usual inverse z. With real coefficients the
        // magnitude is the same, and the stability check uses just that.
        const double w = -twoPi * f / fs;
        probeInverse[probeCount++] = 1.0 / std::complex<double> (std::cos (w), std::sin (w));
    }
}

void RoomCore::ShelfLanes::set (int line, const std::array<double, 5>& c) noexcept
{
    b0[line] = (float) c[0];
    b1[line] = (float) c[1];
    b2[line] = (float) c[2];
    a1[line] = (float) c[3];
    a2[line] = (float) c[4];
}

void RoomCore::ShelfLanes::clear() noexcept
{
    std::fill (std::begin (s1), std::end (s1), 0.0f);
    std::fill (std::begin (s2), std::end (s2), 0.0f);
}

void RoomCore::prepare (double newSampleRate)
{
    // Zero, negative and NaN rates fall back to 48 kHz, the rate at which the line and allpass
    // lengths are stated.
    sampleRate = newSampleRate > 0.0 ? newSampleRate : 48000.0;
    ratio = (float) (sampleRate / 48000.0);
    makeProbes();

    std::uint32_t total = 0, sizeA = 0, sizeB = 0;
    std::uint32_t limitA[numLines], limitB[numLines];
    for (int k = 0; k < numLines; ++k)
    {
        // Room for the longest size scale of 1.5, the modulation swing of 12 samples at 48 kHz and
        // a margin. The power of two lets reads and writes wrap with a mask.
        lineSize[k] = pow2Size (
            (std::uint32_t) (12.0f * ratio) + (std::uint32_t) (1.5f * (float) reverbLineLength[k] * ratio) + 24u, 16u);
        lineBase[k] = total;
        // The extra samples hold a copy of the line's start, so a four-point load may run past the
        // end.
        total += lineSize[k] + 4u;
        // Longest delay the cubic read may use without its oldest points running into newly
        // written samples.
        lineTop[k] = std::max (1.0f, (float) (lineSize[k] - 1u) - 4.0f);

        const int dA = (int) ((float) reverbAllpassLengthA[k] * ratio);
        baseA[k] = dA;
        limitA[k] = pow2Size ((std::uint32_t) dA + 14u);
        sizeA = std::max (sizeA, limitA[k]);

        const int dB = (int) ((float) reverbAllpassLengthB[k] * ratio);
        baseB[k] = dB;
        limitB[k] = pow2Size ((std::uint32_t) dB + 14u);
        sizeB = std::max (sizeB, limitB[k]);

        lfoIncrement[k] = (float) (2.0 * (0.29 * std::pow (1.6180339887, k * 0.25) / sampleRate));
        lfoPhase[k] = 0.17f * (float) k - 1.0f;

        current[k] = target[k] = (float) reverbLineLength[k] * ratio;
    }

    lineData.assign (total, 0.0f);
    allpassRingA.assign ((size_t) sizeA * numLines, 0.0f);
    allpassRingB.assign ((size_t) sizeB * numLines, 0.0f);
    // One mask serves all lines of a bank, so the ring is sized by the largest requirement.
    allpassMaskA = sizeA - 1u;
    allpassMaskB = sizeB - 1u;

    // The allpass delays never change, so their read positions are fixed here.
    for (int k = 0; k < numLines; ++k)
    {
        reverblanes::fixedRead ((float) (std::max (2, baseA[k]) - 1), reverblanes::readLimit (limitA[k]),
                                allpassOffsetA[k], allpassFracA[k]);
        reverblanes::fixedRead ((float) (std::max (2, baseB[k]) - 1), reverblanes::readLimit (limitB[k]),
                                allpassOffsetB[k], allpassFracB[k]);
    }
    allpassGain = 0.6f;

    reset();
}

// Silences the network and snaps the lengths to their targets, so a restart has no pitch glide.
// The modulation phases run on; prepare alone restarts them.
void RoomCore::reset() noexcept
{
    // roomSizeScale returns at least 0.45 for a valid volume, so -1 forces the next
    // computeRoomDecay to redesign.
    std::fill (std::begin (designInputs), std::end (designInputs), -1.0f);
    std::fill (lineData.begin(), lineData.end(), 0.0f);
    std::fill (allpassRingA.begin(), allpassRingA.end(), 0.0f);
    std::fill (allpassRingB.begin(), allpassRingB.end(), 0.0f);
    lineWrite = 0;
    allpassWrite = 0;
    lowShelves.clear();
    highShelves.clear();
    for (int k = 0; k < numLines; ++k)
        current[k] = target[k];
}

namespace
{

    // The four-point cubic read of lines h .. h + 3 at delays d (each within 1 .. its line's top):
    // the points come from one load per line, turned into one register per point.
    Lanes cubicLanes (const float* data, const std::uint32_t* base, const std::uint32_t* size, std::uint32_t newest,
                      Lanes d) noexcept
    {
        alignas (16) std::uint32_t whole[4];
        const Lanes f = d - truncated (d, whole);

        Lanes r[4];
        // Loads delays whole + 2 down to whole - 1, oldest first. A delay under 1 would reach past
        // the newest sample.
        for (int k = 0; k < 4; ++k)
            r[k] = Lanes::load (data + base[k] + ((newest - whole[k] - 2u) & (size[k] - 1u)));
        Lanes::transpose (r[0], r[1], r[2], r[3]);
        const Lanes x3 = r[0], x2 = r[1], x1 = r[2], x0 = r[3];

        const Lanes half = Lanes::fill (0.5f);
        // Catmull-Rom coefficients: f = 0 returns x1 exactly, and f nearing 1 approaches x2, one
        // sample older.
        const Lanes a = x0 - Lanes::fill (2.5f) * x1 + Lanes::fill (2.0f) * x2 - half * x3;
        const Lanes b = Lanes::fill (1.5f) * (x1 - x2) + half * (x3 - x0);
        return ((a + b * f) * f + half * (x2 - x0)) * f + x1;
    }

    Lanes shelfLanes (RoomCore::ShelfLanes& q, int h, Lanes x) noexcept
    {
        // Transposed direct form II. The s1 update needs the old s2, so s2 is stored last.
        const Lanes y = Lanes::load (q.b0 + h) * x + Lanes::load (q.s1 + h);
        (Lanes::load (q.b1 + h) * x - Lanes::load (q.a1 + h) * y + Lanes::load (q.s2 + h)).store (q.s1 + h);
        (Lanes::load (q.b2 + h) * x - Lanes::load (q.a2 + h) * y).store (q.s2 + h);
        return y;
    }
} // namespace

RoomCore::Output RoomCore::process (float inL, float inR) noexcept
{
    // Unprepared, every line is empty and reads 0.
    if (lineData.empty())
        return {};

    const Lanes one = Lanes::fill (1.0f);
    const Lanes two = Lanes::fill (2.0f);
    const Lanes four = Lanes::fill (4.0f);
    // Moves lengths 0.04 % of the remaining way per sample, a time constant of 2500 samples or
    // about 52 ms at 48 kHz, so size changes bend the pitch instead of clicking.
    const Lanes glide = Lanes::fill (0.0004f);
    const Lanes depth = Lanes::fill (12.0f * ratio);

    for (int h = 0; h < numLines; h += 4)
    {
        Lanes c = Lanes::load (current + h);
        c = c + (Lanes::load (target + h) - c) * glide;
        c.store (current + h);

        // The parabola 4p(1 - |p|) stands in for a sine and peaks at 1 when p is 0.5, so a line
        // swings by up to 12 samples at 48 kHz.
        const Lanes p = wrapPhase (Lanes::load (lfoPhase + h) + Lanes::load (lfoIncrement + h));
        p.store (lfoPhase + h);

        (c + four * p * (one - absOf (p)) * depth).store (modulated + h);
    }

    const float* const data = lineData.data();
    const std::uint32_t newest = lineWrite - 1u;
    const Lanes off = Lanes::fill (std::max (0.0f, current[0] - (12.0f * ratio + 4.0f)));

    Lanes y[2];
    alignas (16) float o[numLines];
    for (int h = 0; h < 2; ++h)
    {
        const int k = 4 * h;
        const Lanes top = Lanes::load (lineTop + k);
        const Lanes m = Lanes::load (modulated + k);
        const Lanes t = cubicLanes (data, lineBase + k, lineSize + k, newest, limitTo (one, top, maxOf (two, m)));
        // The output tap is unfiltered and does not feed back; the read above it carries the loop.
        cubicLanes (data, lineBase + k, lineSize + k, newest, limitTo (one, top, maxOf (one, m - off))).store (o + k);
        // Must stay the same chain as responseAtInverse, which computeRoomDecay relies on to bound
        // the loop.
        y[h] = Lanes::load (gain + k) * shelfLanes (highShelves, k, shelfLanes (lowShelves, k, t));
    }

    reverblanes::hadamardLanes (y[0], y[1]);
    reverblanes::allpassBank (allpassRingA.data(), allpassMaskA, allpassWrite, allpassOffsetA, allpassFracA,
                              allpassGain, y[0], y[1]);
    reverblanes::allpassBank (allpassRingB.data(), allpassMaskB, allpassWrite, allpassOffsetB, allpassFracB,
                              allpassGain, y[0], y[1]);
    // Advances once, after both banks have used the same position.
    ++allpassWrite;

    // x - y is x + (-y) bit for bit, so the input's signs per line go into the added lanes.
    alignas (16) float v[numLines];
    (y[0] + Lanes::of (inL, -inR, inL, inR)).store (v);
    (y[1] + Lanes::of (-inL, inR, inL, -inR)).store (v + 4);
    float* const lines = lineData.data();
    for (int k = 0; k < numLines; ++k)
    {
        const std::uint32_t position = lineWrite & (lineSize[k] - 1u);
        float* const line = lines + lineBase[k];
        line[position] = v[k];
        // Mirrors the first three samples behind the line for the loads in cubicLanes that cross
        // its end.
        if (position < 3u)
            line[lineSize[k] + position] = v[k];
    }
    ++lineWrite;

    // Left and right draw on separate sets of four lines, which decorrelates them. The 0.5 offsets
    // the power of summing four uncorrelated signals.
    return {(o[0] - o[2] + o[5] - o[7]) * normaliser * 0.5f, (o[1] - o[3] + o[4] - o[6]) * normaliser * 0.5f};
}

void computeRoomDecay (RoomCore& core, float sizeScale, float rt60, float lfHz, float lfRatio, float hfHz,
                       float hfRatio, float density) noexcept
{
    // Raw inputs are compared before clamping, so an unchanged room skips the costly probe loop.
    const float inputs[7] = {sizeScale, rt60, lfHz, lfRatio, hfHz, hfRatio, density};
    if (std::equal (std::begin (inputs), std::end (inputs), std::begin (core.designInputs)))
        return;
    std::copy (std::begin (inputs), std::end (inputs), std::begin (core.designInputs));

    const double fs = core.sampleRate;
    if (core.probeRate != fs)
        core.makeProbes();
    // The upper limit matches the factor prepare used to size the lines.
    const float s = std::clamp (sizeScale, 0.4f, 1.5f);
    const float T = std::clamp (rt60, 0.1f, 12.0f);
    const float TL = T * std::clamp (lfRatio, 0.1f, 2.0f);
    const float TH = T * std::clamp (hfRatio, 0.1f, 2.0f);
    // Density 0.85 gives an allpass gain of 0.7; the cap of 0.78 is reached near 0.95.
    const float ac = std::clamp (density * 0.7f / 0.85f, 0.0f, 0.78f);

    // Gain per pass that falls 60 dB in the given time. A loop of 4800 samples at 48 kHz and 1 s
    // gives 0.501, or -6 dB ten times a second. The cap keeps very long decays below unity.
    auto loopGain = [fs] (double loop, double seconds)
    { return std::min (0.9995, std::pow (10.0, -3.0 * loop / (fs * seconds))); };

    double loopSum = 0.0;
    for (int k = 0; k < RoomCore::numLines; ++k)
    {
        core.target[k] = s * (float) reverbLineLength[k] * core.ratio;
        // The signal crosses both allpasses on the way round, so their delays count toward the
        // loop.
        const float L = (float) (core.baseA[k] + core.baseB[k]) + core.target[k];
        core.loopLength[k] = L;
        loopSum += L;

        const double gM = loopGain (L, T);

        const double fLow = std::min (std::max ((double) std::clamp (lfHz, 20.0f, 4000.0f), 10.0), 0.45 * fs);
        const double gL = loopGain (L, TL);
        // The shelf holds just the ratio to the mid gain, since gM multiplies all bands. With gM
        // 0.501 and a low ratio of 2, gL is 0.708 and the shelf gain 1.41.
        core.coefficients[k] = designRbjShelf (false, fs, fLow, std::max (gL / gM, 1e-6));

        const double fHigh = std::min (std::max ((double) std::clamp (hfHz, 500.0f, 20000.0f), 10.0), 0.45 * fs);
        const double gH = loopGain (L, TH);
        core.coefficients[RoomCore::numLines + k] = designRbjShelf (true, fs, fHigh, std::max (gH / gM, 1e-6));

        core.gain[k] = (float) gM;

        // Overlapping shelves can lift the loop above either target. The gain is set before this
        // scan because the response includes it, then lowered so the highest probed magnitude is
        // 0.9995.
        double m = 0.0;
        for (int i = 0; i < core.probeCount; ++i)
            m = std::max (m, std::abs (RoomModel::responseAtInverse (core, k, core.probeInverse[i])));
        if (m > 0.9995)
            core.gain[k] = (float) (core.gain[k] * 0.9995 / m);

        core.lowShelves.set (k, core.coefficients[k]);
        core.highShelves.set (k, core.coefficients[RoomCore::numLines + k]);
    }
    core.allpassGain = std::clamp (ac, -0.85f, 0.85f);

    const double meanLoop = loopSum / RoomCore::numLines;
    const double g = loopGain (meanLoop, T);
    // Evens out loudness across decay times, since a loop with more gain builds up more energy: g
    // = 0.5 gives 0.93 and g = 0.9 gives 0.57.
    core.normaliser = (float) std::sqrt (std::max ((1.0 - g * g) / (1.0 - 0.5 * g * g), 1e-6));
}

namespace RoomModel
{
    // z must not be 0, because its inverse is taken here.
    std::complex<double> responseAt (const RoomCore& core, int k, std::complex<double> z) noexcept
    {
        return responseAtInverse (core, k, 1.0 / z);
    }

    std::complex<double> responseAtInverse (const RoomCore& core, int k, std::complex<double> w) noexcept
    {
        return (double) core.gain[k] * sectionResponse (core.coefficients[RoomCore::numLines + k], w) *
               sectionResponse (core.coefficients[k], w);
    }
} // namespace RoomModel

} // namespace kolvaray
