/*
 * Distorts one or two channels in place and keeps the clean signal lined up with the shaped one,
 * so the two can be mixed without comb filtering. Each block passes through a drive and shaper
 * stage, gain and mix, then delays that bring the total to the shared maxLatency, and finally slow
 * tape modulation and hiss. DryMatch imitates the filtering and delay of the circuit algorithms on
 * the dry path, while the other algorithms delay dry and wet separately. prepare must come first
 * because it sizes the buffers and delay lines. A change of algorithm is recorded by takeAlgorithm
 * and carried out in the next processChunk, which rebuilds filter and delay state from a ring of
 * past input.
 */
#include "DistDsp.h"
#include "dsp/base/DspMath.h"

#include "DistCompTables.h"
#include "DriveTables.h"
#include "ShaperTape.h"
#include "dsp/base/ModuleCreation.h"
#include "engine/model/ModuleKinds.h"

#include <algorithm>
#include <bit>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kolvaray
{

namespace
{
    // DryMatch filters at twice the rate below this and at the plain rate from here up.
    // drySettingFor, matchedPathSamples and the iron pad decide by the same limit, so their delay
    // counts hold only while they all use it.
    constexpr double halfbandRate = 150000.0;
    constexpr std::uint32_t zeroSeedReplacement = 0x2545F491u;
    constexpr std::uint32_t golden = 0x9E3779B9u;

    // Hiss level of Hiss = -72 dB at 48 kHz and Mix 1.
    constexpr double hissReference = 0.00036416;

    // Input replayed beyond the longest delay when a dry path is rebuilt: covers the matcher's
    // ring and lets its halfband filter settle far below audibility.
    constexpr int dryReplayMargin = 512;

    // Positions in slot.params. The assertion below ties each one to a row name, so reordering the
    // parameter table without this list fails to compile.
    enum Param
    {
        algoParam = 0,
        driveParam,
        toneParam,
        biasParam,
        charParam,
        mixParam,
        outParam,
        hissParam,
        motionParam
    };
    static_assert (namesEveryRow (moduleParams::distort, {{algoParam, "Algo"},
                                                          {driveParam, "Drive"},
                                                          {toneParam, "Tone"},
                                                          {biasParam, "Bias"},
                                                          {charParam, "Char"},
                                                          {mixParam, "Mix"},
                                                          {outParam, "Out"},
                                                          {hissParam, "Hiss"},
                                                          {motionParam, "Motion"}}),
                   "the positions must name the rows of the DISTORT's parameter table");

    // The parameter is truncated to an integer and clamped, so the result can index
    // latencyByAlgorithm directly.
    int algorithmOf (const SlotRecord& slot) noexcept
    {
        return std::clamp ((int) slot.params[algoParam], 0, numDistAlgorithms - 1);
    }

    // A xorshift generator started at zero stays at zero, and fmix32 maps zero to zero, so hashes
    // used as seeds go through here.
    std::uint32_t nonZero (std::uint32_t h) noexcept
    {
        return h == 0 ? zeroSeedReplacement : h;
    }

    // Lands exactly on the target instead of stepping past it. The hiss and motion code depends on
    // this, since it compares its ramps with 0.0 to decide whether it can stop.
    double moveToward (double value, double target, double step) noexcept
    {
        return value < target ? std::min (value + step, target) : std::max (value - step, target);
    }

    double tapeRate (double rate) noexcept
    {
        return rate > 0.0 ? rate : 96000.0;
    }

    // Whole samples of a circuit algorithm's post delay that its fractional pad takes over.
    constexpr int padWholeSamples = 2;

    // Whole samples the matched path of a circuit algorithm is counted at: its resampler and
    // anti-aliasing below the halfband rate, its averaging and compensation above.
    int matchedPathSamples (int algorithm, bool belowHalfband) noexcept
    {
        // These counts are subtracted from maxLatency in drySettingFor, so a change to the filters
        // in DryMatch has to be reflected here. Above the halfband rate the pair average delays by
        // 0.5 and the four-tap filter by 1.5, which gives the 2.
        if (belowHalfband)
            return algorithm == DistAlgorithm::transformerIron ? 4 : 3;

        return algorithm == DistAlgorithm::tapeHysteresis ? 0 : 2;
    }

    // Low-frequency delay of a dry matcher that runs its compensation: the centre of its impulse
    // response.
    double compensatedDryDelay (double rate)
    {
        // Feeds a unit impulse through the matcher and returns sum(n * h) / sum(h), which is the
        // delay at zero frequency. The 256 samples must cover the decay of the halfband filter,
        // because whatever lies beyond them is left out of the centre.
        DryMatch probe;
        probe.prepare (rate);
        probe.useFir = true;
        double area = 0.0, moment = 0.0;

        for (int n = 0; n < 256; ++n)
        {
            const double h = probe.process (n == 0 ? 1.0f : 0.0f);
            area += h;
            moment += n * h;
        }

        return moment / area;
    }
} // namespace

// The 32-bit finalizer of MurmurHash3. It is one-to-one, so different inputs give different
// outputs, and neighbouring keys end up with unrelated bits.
std::uint32_t fmix32 (std::uint32_t h) noexcept
{
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
}

//==============================================================================
void DryMatch::prepare (double newRate)
{
    rate = newRate;
    belowHalfbandRate = rate < halfbandRate;

    // Chooses k3 so that the three-tap filter undoes the pair average exactly at 16 kHz, measured
    // at the doubled rate. The average has gain cos(w/2) and the filter 1 + 2 * k3 * (1 - cos w),
    // and their product is set to 1. At 48 kHz w is pi/3 and k3 is about 0.155. The 0.6 * rate
    // limit lowers the matching point at low rates, keeping w away from pi.
    const double w = twoPi * std::min (0.6 * rate, 16000.0) / (2.0 * rate);
    k3 = (1.0 / std::cos (w / 2.0) - 1.0) / (2.0 * (1.0 - std::cos (w)));

    // The same match at the plain rate, for four symmetric taps k4, 0.5 - k4, 0.5 - k4, k4. Their
    // gain is c1 + 2 * k4 * (c3 - c1), set here to 1 / c1. At 192 kHz c1 is 0.966, c3 is 0.707 and
    // k4 comes to about -0.134; the negative outer taps lift the top of the band.
    const double v = twoPi * std::min (0.3 * rate, 16000.0) / rate;
    const double c1 = std::cos (v / 2.0);
    const double c3 = std::cos (1.5 * v);
    k4 = (c1 - 1.0 / c1) / (2.0 * (c1 - c3));

    latency3 = circuitLatency (DistAlgorithm::tape15Ips, rate);
    latency4 = circuitLatency (DistAlgorithm::tapeCrush, rate);
    latency27 = circuitLatency (DistAlgorithm::tapeHysteresis, rate);
    reset();
}

// Clears signal state only. useFir, preDelay and the coefficients stay, so a caller may set them
// before or after a reset.
void DryMatch::reset() noexcept
{
    ring.fill (0.0);
    writeIndex = 0;
    previous = 0.0;
    t1 = t2 = 0.0;
    s1 = s2 = s3 = 0.0;
    halfband.reset();
}

double DryMatch::filterSample (double v) noexcept
{
    // The average of two neighbouring samples delays by half a sample and dulls the highs. It runs
    // even without the compensation, so half a sample of delay is always present here.
    const double s = (v + previous) * 0.5;
    previous = v;

    if (!useFir)
        return s;

    // s lies between s1 and the input, so the taps are centred between s1 and s2, 1.5 samples
    // behind s. The taps add up to 1, leaving the level at zero frequency unchanged.
    if (!belowHalfbandRate)
    {
        const double result = (s1 + s2) * (0.5 - k4) + (s + s3) * k4;
        s3 = s2;
        s2 = s1;
        s1 = s;
        return result;
    }

    // Taps -k3, 1 + 2 * k3, -k3 centred on t1, one sample behind at the doubled rate. They also
    // add up to 1.
    const double result = (1.0 + 2.0 * k3) * t1 - k3 * (s + t2);
    t2 = t1;
    t1 = s;
    return result;
}

float DryMatch::process (float input) noexcept
{
    double x = input;

    // With no delay the ring is neither written nor advanced, so its contents stand still until
    // preDelay becomes positive.
    if (preDelay > 0.0)
    {
        ring[(size_t) writeIndex] = x;
        // Starts one sample early so that f falls between 1 and 2, the middle of the four points,
        // where cubic interpolation is most accurate. A delay of 5.3 gives i = 4 and f = 1.3, read
        // from the samples 4, 5, 6 and 7 back. Below a delay of 1, i stays at 0 because later
        // samples do not exist yet.
        const int i = std::max (0, (int) std::floor (preDelay) - 1);
        const double f = preDelay - i;
        // The mask wraps negative positions, which needs ringSize to be a power of two. The delay
        // must also leave room for i + 3 within the ring.
        const auto at = [this, i] (int k) { return ring[(size_t) ((writeIndex - i - k) & (ringSize - 1))]; };
        const double y0 = at (0), y1 = at (1), y2 = at (2), y3 = at (3);
        // Cubic Lagrange weights. At f = 1 they reduce to y1 and at f = 2 to y2, so whole-sample
        // delays pass through unaltered.
        x = -y0 * (f - 1.0) * (f - 2.0) * (f - 3.0) / 6.0 + y1 * f * (f - 2.0) * (f - 3.0) / 2.0 -
            y2 * f * (f - 1.0) * (f - 3.0) / 2.0 + y3 * f * (f - 1.0) * (f - 2.0) / 6.0;
        writeIndex = (writeIndex + 1) & (ringSize - 1);
    }

    if (!belowHalfbandRate)
        return (float) filterSample (x);

    // One input sample becomes two at the doubled rate. They must be filtered in time order, even
    // before odd, because filterSample carries its history from one call to the next.
    const auto p = halfband.up (x);
    const double even = filterSample (p.even);
    const double odd = filterSample (p.odd);
    return (float) halfband.down (even, odd);
}

void DryMatch::processStereo (DryMatch& left, DryMatch& right, const float* leftIn, const float* rightIn,
                              float* leftOut, float* rightOut, int numSamples) noexcept
{
#if defined(__SSE2__)
    // Both channels in one register, each lane repeating process's operations in its order, so every sample
    // is unchanged; it needs the two matchers in step, which they are unless one was used alone.
    const bool inStep = left.preDelay == right.preDelay && left.useFir == right.useFir &&
                        left.belowHalfbandRate == right.belowHalfbandRate && left.writeIndex == right.writeIndex &&
                        left.k3 == right.k3 && left.k4 == right.k4;

    if (inStep)
    {
        // _mm_set_pd takes the high lane first, so this puts left in the low lane and right in the
        // high lane. The stores at the end rely on that layout.
        const auto pair = [] (double l, double r) { return _mm_set_pd (r, l); };
        const bool delayed = left.preDelay > 0.0;
        const int offset = std::max (0, (int) std::floor (left.preDelay) - 1);
        const double f = left.preDelay - offset;
        const __m128d f0 = _mm_set1_pd (f), f1 = _mm_set1_pd (f - 1.0), f2 = _mm_set1_pd (f - 2.0),
                      f3 = _mm_set1_pd (f - 3.0), two = _mm_set1_pd (2.0), six = _mm_set1_pd (6.0),
                      half = _mm_set1_pd (0.5), sign = _mm_set1_pd (-0.0);
        const bool fir = left.useFir, below = left.belowHalfbandRate;
        const __m128d outer4 = _mm_set1_pd (0.5 - left.k4), inner4 = _mm_set1_pd (left.k4);
        const __m128d centre3 = _mm_set1_pd (1.0 + 2.0 * left.k3), outer3 = _mm_set1_pd (left.k3);
        // The state of both matchers is held in registers during the loop and written back
        // afterwards. Any state member added to DryMatch has to be loaded here and stored below,
        // or the two routes will diverge.
        __m128d previous = pair (left.previous, right.previous);
        __m128d t1 = pair (left.t1, right.t1), t2 = pair (left.t2, right.t2);
        __m128d s1 = pair (left.s1, right.s1), s2 = pair (left.s2, right.s2), s3 = pair (left.s3, right.s3);
        HalfbandIirPair halfband (left.halfband, right.halfband);
        int w = left.writeIndex;

        const auto filterSample = [&] (__m128d v)
        {
            const __m128d s = _mm_mul_pd (_mm_add_pd (v, previous), half);
            previous = v;

            if (!fir)
                return s;

            if (!below)
            {
                const __m128d result =
                    _mm_add_pd (_mm_mul_pd (_mm_add_pd (s1, s2), outer4), _mm_mul_pd (_mm_add_pd (s, s3), inner4));
                s3 = s2;
                s2 = s1;
                s1 = s;
                return result;
            }

            const __m128d result = _mm_sub_pd (_mm_mul_pd (centre3, t1), _mm_mul_pd (outer3, _mm_add_pd (s, t2)));
            t2 = t1;
            t1 = s;
            return result;
        };

        for (int k = 0; k < numSamples; ++k)
        {
            const double xl = leftIn[k], xr = rightIn[k];
            __m128d x = pair (xl, xr);

            if (delayed)
            {
                left.ring[(size_t) w] = xl;
                right.ring[(size_t) w] = xr;
                const auto at = [&] (int j)
                {
                    const auto index = (size_t) ((w - offset - j) & (ringSize - 1));
                    return pair (left.ring[index], right.ring[index]);
                };
                const __m128d y0 = at (0), y1 = at (1), y2 = at (2), y3 = at (3);
                // The exclusive-or with -0.0 flips the sign bit, matching the unary minus in
                // process. The order of the multiplications and divisions is kept too, since
                // regrouping them would change the rounding.
                const __m128d a =
                    _mm_div_pd (_mm_mul_pd (_mm_mul_pd (_mm_mul_pd (_mm_xor_pd (y0, sign), f1), f2), f3), six);
                const __m128d b = _mm_div_pd (_mm_mul_pd (_mm_mul_pd (_mm_mul_pd (y1, f0), f2), f3), two);
                const __m128d c = _mm_div_pd (_mm_mul_pd (_mm_mul_pd (_mm_mul_pd (y2, f0), f1), f3), two);
                const __m128d d = _mm_div_pd (_mm_mul_pd (_mm_mul_pd (_mm_mul_pd (y3, f0), f1), f2), six);
                x = _mm_add_pd (_mm_sub_pd (_mm_add_pd (a, b), c), d);
                w = (w + 1) & (ringSize - 1);
            }

            __m128d y;

            if (!below)
            {
                y = filterSample (x);
            }
            else
            {
                __m128d even, odd;
                halfband.up (x, even, odd);
                const __m128d e = filterSample (even);
                const __m128d o = filterSample (odd);
                y = halfband.down (e, o);
            }

            // Narrows to float only here, as process does on return. Lane 1 is shuffled down so
            // that a single-float store can write the right channel.
            const __m128 out = _mm_cvtpd_ps (y);
            _mm_store_ss (leftOut + k, out);
            _mm_store_ss (rightOut + k, _mm_shuffle_ps (out, out, 1));
        }

        const auto store = [] (__m128d v, double& l, double& r)
        {
            _mm_storel_pd (&l, v);
            _mm_storeh_pd (&r, v);
        };

        // w is shared, so both write positions leave here equal, which keeps the matchers in step
        // for the next block.
        left.writeIndex = right.writeIndex = w;
        store (previous, left.previous, right.previous);
        store (t1, left.t1, right.t1);
        store (t2, left.t2, right.t2);
        store (s1, left.s1, right.s1);
        store (s2, left.s2, right.s2);
        store (s3, left.s3, right.s3);
        halfband.store (left.halfband, right.halfband);
        return;
    }
#endif

    // The scalar route, used where SSE2 is absent or the two matchers differ. Each channel runs on
    // its own state.
    for (int k = 0; k < numSamples; ++k)
        leftOut[k] = left.process (leftIn[k]);

    for (int k = 0; k < numSamples; ++k)
        rightOut[k] = right.process (rightIn[k]);
}

//==============================================================================
double TapeHiss::Generator::gaussian() noexcept
{
    // The Box-Muller method makes two independent normal values from two uniform ones, so each
    // second call returns the one kept from the call before.
    if (hasSpare)
    {
        hasSpare = false;
        return spare;
    }

    // A 32-bit xorshift step, of which the upper 24 bits are used. Adding 0.5 before dividing by
    // 2^24 keeps the result strictly between 0 and 1, so the logarithm below stays finite. The
    // smallest value, 2^-25, limits the radius to about 5.89.
    auto draw = [this]
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return ((double) (state >> 8) + 0.5) * (1.0 / 16777216.0);
    };

    const double u1 = draw();
    const double u2 = draw();
    const double radius = std::sqrt (-2.0 * std::log (u1));
    const double angle = twoPi * u2;
    spare = radius * std::sin (angle);
    hasSpare = true;
    return radius * std::cos (angle);
}

void TapeHiss::prepare (double sampleRate)
{
    rate = tapeRate (sampleRate);
    const double pi = twoPi * 0.5;
    // The bilinear transform places a zero at 609 Hz and a pole at 74 Hz. In the usual form, with
    // a1 subtracted, the gain is 1 at zero frequency and falls to about 74/609, or -18 dB, at the
    // top. The 0.49 * rate limit keeps the tangent's argument under a quarter turn at very low
    // rates.
    const double k1 = 1.0 / std::tan (pi * std::min (0.49 * rate, 609.0) / rate);
    const double k2 = 1.0 / std::tan (pi * std::min (0.49 * rate, 74.0) / rate);

    for (auto& f : filters)
    {
        f.b0 = (k1 + 1.0) / (k2 + 1.0);
        f.b1 = (1.0 - k1) / (k2 + 1.0);
        f.a1 = (1.0 - k2) / (k2 + 1.0);
    }

    // 20 ms, which is 960 samples at 48 kHz. The floor of one sample keeps the division in process
    // finite.
    rampLength = std::max (0.02 * rate, 1.0);
    reseed();
}

void TapeHiss::reseed() noexcept
{
    // The seed depends on key alone, so the same key repeats the same noise after each reseed. The
    // arithmetic is unsigned so that overflow wraps in a defined way.
    const auto base = nonZero (fmix32 ((std::uint32_t) key * 668265263u - 972266264u));

    // The two generators get different seeds from one base, which makes the hiss in the two
    // channels independent.
    for (std::uint32_t g = 0; g < 2; ++g)
    {
        generators[g].state = nonZero (fmix32 ((base ^ (g + 1)) + golden));
        generators[g].hasSpare = false;
        generators[g].spare = 0.0;
        filters[g].s = 0.0;
    }

    // Starting from zero makes the hiss fade in again after a reseed instead of restarting at full
    // level.
    level = 0.0;
}

void TapeHiss::process (float* channel0, float* channel1, int numSamples, bool midSide, double target) noexcept
{
    // Stops only once the fade-out has reached zero exactly. The generators do not advance while
    // it rests.
    if (target == 0.0 && level == 0.0)
        return;

    // The step is sized so that the level of Hiss = -50 dB at Mix 1, 22 dB above the reference, is
    // reached in one full ramp. Quieter targets arrive sooner: -72 dB takes about 8% of the ramp,
    // or 1.6 ms.
    const double step = std::sqrt (rate / 48000.0) * hissReference * std::pow (10.0, 22.0 / 20.0) / rampLength;

    for (int i = 0; i < numSamples; ++i)
    {
        level = moveToward (level, target, step);
        const double hissA = 8.23 * filters[0].process (generators[0].gaussian());

        if (channel1 == nullptr)
        {
            channel0[i] += (float) (hissA * level);
            continue;
        }

        const double hissB = 8.23 * filters[1].process (generators[1].gaussian());

        // The hiss is made for left and right. In a mid/side block it is encoded as half the sum
        // and half the difference, so that decoding gives each side its own noise back.
        if (midSide)
        {
            channel0[i] += (float) ((hissA + hissB) * level * 0.5);
            channel1[i] += (float) ((hissA - hissB) * level * 0.5);
        }
        else
        {
            channel0[i] += (float) (hissA * level);
            channel1[i] += (float) (hissB * level);
        }
    }
}

//==============================================================================
void TapeMotion::prepare (double sampleRate)
{
    rate = tapeRate (sampleRate);
    rampLength = std::max (0.05 * rate, 1.0);
    reseed();
}

void TapeMotion::reseed() noexcept
{
    const auto base = nonZero (fmix32 ((std::uint32_t) key * 374761393u - 1265770134u));
    // Scales a hash to an angle between 0 and a full turn. The offsets 0 to 12 below give thirteen
    // separate phases, so an added sine needs an offset that is not yet taken.
    const auto phase = [] (std::uint32_t h) { return (double) nonZero (fmix32 (h)) * (1.0 / 4294967296.0) * twoPi; };

    for (std::uint32_t i = 0; i < 3; ++i)
    {
        phasesA[i] = phase (base + i + golden);
        phasesB[i] = phase (base + i + golden + 3u);
        phasesC[i] = phase (base + i + golden + 6u);
        phasesD[i] = phase (base + i + golden + 9u);
    }

    phaseE = phase (base + golden + 12u);
    amount = 0.0;
    // A counter of zero makes process compute the modulators at its next sample, before the zeros
    // set below can be used.
    counter = 0;
    m0 = m1 = m2 = m3 = 0.0;
    prevA = prevB = 0.0;
}

double TapeMotion::sumOfSines (const double* phases) noexcept
{
    // Each sine has a power of 1/2, so three of different frequencies add up to 3/2. The factor
    // brings the sum to an RMS value of 1, with peaks up to about 2.45, and the multipliers in
    // updateModulators can be read as RMS depths.
    return std::sqrt (2.0 / 3.0) * (std::sin (phases[0]) + std::sin (phases[1]) + std::sin (phases[2]));
}

void TapeMotion::updateModulators() noexcept
{
    static constexpr double frequenciesA[3] = {0.37, 0.89, 1.61};
    static constexpr double frequenciesB[3] = {0.43, 1.07, 1.93};
    static constexpr double frequenciesC[3] = {0.53, 0.97, 2.29};
    static constexpr double frequenciesD[3] = {0.61, 1.31, 2.57};
    // The phase advance per hertz over 32 samples. It must match the interval of the counter in
    // process, or the modulation would run at the wrong speed.
    const double x = 32.0 / rate * twoPi;

    for (int i = 0; i < 3; ++i)
    {
        phasesA[i] += x * frequenciesA[i];
        phasesB[i] += x * frequenciesB[i];
        phasesC[i] += x * frequenciesC[i];
        phasesD[i] += x * frequenciesD[i];
    }

    phaseE += x * 19.04;

    // m0 is the gain wobble shared by both channels; m1 and m2 belong to one channel each. m3 is a
    // time shift in samples, computed in microseconds and scaled by rate * 1e-6. Its RMS is
    // sqrt(0.68^2 + 0.6^2), about 0.91 microseconds, and its peak of about 2.5 microseconds is
    // 0.12 samples at 48 kHz.
    m0 = 0.025 * sumOfSines (phasesA);
    m1 = 0.01 * sumOfSines (phasesB);
    m2 = 0.01 * sumOfSines (phasesC);
    m3 = (0.68 * sumOfSines (phasesD) + 0.6 * std::sqrt (2.0) * std::sin (phaseE)) * rate * 1e-6;
}

void TapeMotion::process (float* channel0, float* channel1, int numSamples, bool midSide, double target,
                          double mix) noexcept
{
    if (numSamples <= 0)
        return;

    // While idle, the last sample pair is still remembered, decoded to left and right if needed.
    // The first sample after switching on then takes its difference from its true neighbour and
    // not from an old value.
    if (target == 0.0 && amount == 0.0)
    {
        if (channel1 != nullptr)
        {
            const double l = channel0[numSamples - 1];
            const double r = channel1[numSamples - 1];
            prevA = midSide ? l + r : l;
            prevB = midSide ? l - r : r;
        }
        return;
    }

    const double step = 1.0 / rampLength;

    for (int i = 0; i < numSamples; ++i)
    {
        amount = moveToward (amount, target, step);

        if (counter == 0)
            updateModulators();

        // Refreshes the modulators every 32 samples. The counter lives across blocks, so block
        // size does not affect the modulation.
        counter = (counter + 1) & 31;

        if (channel1 == nullptr)
        {
            // A single channel gets the shared gain wobble only, since the time shift below acts
            // between two channels.
            channel0[i] += (float) (amount * channel0[i] * m0 * mix);
            continue;
        }

        const double in0 = channel0[i];
        const double in1 = channel1[i];
        const double a = midSide ? in0 + in1 : in0;
        const double b = midSide ? in0 - in1 : in1;
        const double d = amount * m3;
        // Linear interpolation toward the previous sample delays this channel by d samples, and
        // the opposite sign below advances the other by d. The channels therefore drift apart by 2
        // * d while their common timing stays put.
        const double a2 = a - (a - prevA) * d;
        const double b2 = b + (b - prevB) * d;
        prevA = a;
        prevB = b;
        const double outA = a2 * ((m0 + m1) * amount + 1.0);
        const double outB = b2 * ((m0 + m2) * amount + 1.0);
        const double r0 = midSide ? (outA + outB) * 0.5 : outA;
        const double r1 = midSide ? (outA - outB) * 0.5 : outB;
        channel0[i] = (float) (in0 + (r0 - in0) * mix);
        channel1[i] = (float) (in1 + (r1 - in1) * mix);
    }
}

//==============================================================================
DistDsp::DistDsp()
{
    sampleRate = 96000.0;
    lastMix = -1.0f;
}

void DistDsp::prepare (double newSampleRate, int maxBlockSize)
{
    const double fs = newSampleRate > 0.0 ? newSampleRate : 96000.0;

    for (auto& s : shapers)
        s.prepare (fs);

    for (auto& d : dryMatch)
        d.prepare (fs);

    for (auto& d : outgoingMatch)
        d.prepare (fs);

    // One total for all algorithms: each path is delayed up to this figure, so changing the
    // algorithm does not change the latency the module reports.
    maxLatency = maxDistLatency (fs, circuitLatency (DistAlgorithm::tape15Ips, fs),
                                 circuitLatency (DistAlgorithm::tapeCrush, fs),
                                 circuitLatency (DistAlgorithm::tapeHysteresis, fs));

    const int alignDelay = std::max (maxLatency, 0);

    for (auto* pair : {&circuitAlign, &dryAlign, &wetAlign, &outgoingAlign})
        for (auto& line : *pair)
            line.prepare (alignDelay, alignDelay + 256);

    const int blockSize = std::max (maxBlockSize, 0);

    // Resizes only when the size differs, so preparing again with the same settings leaves the
    // buffer as it is.
    if (dryScratch.getNumChannels() != 2 || dryScratch.getNumSamples() != blockSize)
        dryScratch.setSize (2, blockSize);

    if (outgoingScratch.getNumChannels() != 2 || outgoingScratch.getNumSamples() != blockSize)
        outgoingScratch.setSize (2, blockSize);

    if (wetScratch.getNumChannels() != 2 || wetScratch.getNumSamples() != blockSize)
        wetScratch.setSize (2, blockSize);

    if (matchScratch.getNumChannels() != 2 || matchScratch.getNumSamples() != blockSize)
        matchScratch.setSize (2, blockSize);

    if (gainScratch.getNumChannels() != 2 || gainScratch.getNumSamples() != blockSize)
        gainScratch.setSize (2, blockSize);

    preparedBlockSize = blockSize;
    // 2 ms, or 96 samples at 48 kHz. blendOutgoingDry divides by it, hence the minimum of one.
    handOverLength = std::max (1, (int) std::lround (0.002 * fs));

    for (int a = 0; a < numDistAlgorithms; ++a)
        latencyByAlgorithm[(size_t) a] = latencyAtRate (getDistLatencyRow (a), fs);

    // Below the halfband rate TRANSFORMER IRON's compensated curve, and so its matched dry, take
    // about 3.3 samples where the post delay counts 4. The pad takes the shortfall and two whole
    // samples of the post delay, so that its allpass fraction lies between 1.5 and 2.5 as on the
    // latency-matched path: there its delay falls toward the top of the band, where the
    // resampler's rises, instead of adding to it.
    const int ironPath = matchedPathSamples (6, fs < halfbandRate);
    // With a dry delay of 3.3 counted as 4, the shortfall is 0.7 and the pad becomes 2.7 when both
    // whole samples fit. drySettingFor then takes floor(2.7) = 2 off the post delay, so 3.3 + 2.7
    // + (maxLatency - 4 - 2) is again maxLatency.
    const double ironShortfall = ironPath - compensatedDryDelay (fs);
    const int ironWhole = std::clamp (maxLatency - ironPath, 0, padWholeSamples);
    ironPad = ironShortfall >= FracDelay::smallestDelay ? ironShortfall + ironWhole : 0.0;

    replayLength = alignDelay + dryReplayMargin;
    int historySize = 1;

    // Rounded up to a power of two because the history is indexed with a mask. A replay length of
    // 572, for example, gets a ring of 1024.
    while (historySize < replayLength)
        historySize <<= 1;

    if (inputHistory.getNumChannels() != 2 || inputHistory.getNumSamples() != historySize)
        inputHistory.setSize (2, historySize);

    hiss.prepare (fs);
    motion.prepare (fs);
    tap.prepare (fs, maxBlockSize);

    outGain.reset (fs, 0.015);
    compGain.reset (fs, 0.02);

    ComponentDsp::prepare (fs, maxBlockSize);
}

void DistDsp::reset()
{
    for (auto& s : shapers)
    {
        s.reset();
        s.auxStage.reset();
        s.auxStage.restoreConstructionControls();
    }

    for (auto& d : dryMatch)
        d.reset();

    for (auto* pair : {&circuitAlign, &dryAlign, &wetAlign, &outgoingAlign})
        for (auto& line : *pair)
            line.reset();

    for (auto& d : outgoingMatch)
        d.reset();

    // A position of -1 means that no hand-over is running.
    handOverPosition = -1;

    for (auto* pair : {&fracDelay, &circuitPad, &outgoingPad})
        for (auto& f : *pair)
            f.reset();

    inputHistory.clear();
    historyWrite = 0;
    replayPending = false;
    // The next block takes its algorithm afresh and without a replay, as the cleared history holds
    // nothing to rebuild from. The snap flags below likewise make both gains start at their
    // targets.
    initialised = false;
    snapOutGain = true;
    snapCompGain = true;
    hiss.reseed();
    motion.reseed();
    ComponentDsp::reset();
}

void DistDsp::takeAlgorithm (const SlotRecord& slot)
{
    // Must read initialised before it is set below: the first algorithm has no predecessor and
    // needs no replay. The old algorithm is kept so that handOverDry can recreate its dry path.
    replayPending = initialised;
    previousAlgorithm = algorithm;
    initialised = true;
    algorithm = algorithmOf (slot);

    for (auto& s : shapers)
        s.reset();

    // The makeup gain belongs to the algorithm, so ramping from the old value would give the new
    // one a wrong level for the length of the ramp.
    snapCompGain = true;
}

bool DistDsp::needsGlide (const SlotRecord& slot)
{
    // Asks for a glide only if the algorithm changes, or is first set, while some wet signal is
    // audible. At Mix 0 applyStructuralIfSilent can take the change directly.
    if (initialised && algorithmOf (slot) == algorithm)
        return false;

    return slot.params[mixParam] > 0.0f;
}

void DistDsp::applyStructural (const SlotRecord& slot)
{
    if (!initialised || algorithmOf (slot) != algorithm)
        takeAlgorithm (slot);
}

void DistDsp::applyStructuralIfSilent (const SlotRecord& slot)
{
    if ((!initialised || algorithmOf (slot) != algorithm) && slot.params[mixParam] <= 0.0f)
        takeAlgorithm (slot);
}

void DistDsp::moveGain (GainSmoother& smoother, float target, bool snap) noexcept
{
    // A multiplicative ramp cannot start from or end at zero.
    if (snap || target == 0.0f || smoother.getCurrentValue() == 0.0f)
        smoother.setCurrentAndTargetValue (target);
    else
        smoother.setTargetValue (target);
}

void DistDsp::process (juce::AudioBuffer<float>& block, const SlotRecord& slot, const ProcessContext& ctx)
{
    const int total = block.getNumSamples();

    if (preparedBlockSize <= 0 || block.getNumChannels() <= 0 || total <= 0)
        return;

    // The scratch buffers hold preparedBlockSize samples, so a longer block must not reach
    // processChunk in one piece.
    if (total <= preparedBlockSize)
    {
        processChunk (block, slot, ctx);
        return;
    }

    // Longer than prepared: run in prepared-size pieces so every scratch buffer holds.
    for (int start = 0; start < total; start += preparedBlockSize)
    {
        const int length = std::min (preparedBlockSize, total - start);
        // Refers to the block's own memory, so each piece is processed in place. State carries
        // over from one piece to the next as it does between blocks.
        juce::AudioBuffer<float> piece (block.getArrayOfWritePointers(), block.getNumChannels(), start, length);
        processChunk (piece, slot, ctx);
    }
}

// Works out how the dry signal must be filtered and delayed for algorithm a. processChunk,
// replayHistory and handOverDry all take it from here, which keeps the live, rebuilt and outgoing
// paths in agreement.
DistDsp::DrySetting DistDsp::drySettingFor (int a) const noexcept
{
    const bool below = sampleRate < halfbandRate;
    DrySetting setting;
    // tapeHysteresis runs without the compensation at any rate, transformerIron with it at any
    // rate, and the rest only from the halfband rate up.
    setting.useFir = a != DistAlgorithm::tapeHysteresis && (!below || a == DistAlgorithm::transformerIron);

    // Reading dryMatch[0] is enough, because all matchers are prepared at the same rate. That also
    // holds after handOverDry has swapped them.
    if (a == DistAlgorithm::tape15Ips)
        setting.preDelay = dryMatch[0].latency3;
    else if (a == DistAlgorithm::tapeCrush)
        setting.preDelay = dryMatch[0].latency4;
    else if (a == DistAlgorithm::tapeHysteresis)
        setting.preDelay = below ? dryMatch[0].latency27 : dryMatch[0].latency27 - 0.5;

    if (isCircuitAlgorithm (a))
    {
        setting.matched = true;
        const bool tape =
            a == DistAlgorithm::tape15Ips || a == DistAlgorithm::tapeCrush || a == DistAlgorithm::tapeHysteresis;
        const int l = tape ? circuitLatency (a, sampleRate) : 0;
        setting.pad = a == DistAlgorithm::transformerIron ? ironPad : 0.0;
        const int padded = (int) std::floor (setting.pad);
        // What remains of maxLatency after the circuit's latency, the matched path and the pad's
        // whole samples. With a maxLatency of 40, a circuit latency of 10 and a path of 3, the
        // post delay is 27. The clamp keeps it within the prepared line.
        setting.postDelay =
            std::max (0, std::min (maxLatency, maxLatency - l - matchedPathSamples (a, below) - padded));
    }

    return setting;
}

void DistDsp::rememberInput (const juce::AudioBuffer<float>& block, int nch, int n) noexcept
{
    const int size = inputHistory.getNumSamples();

    if (size <= 0)
        return;

    const int mask = size - 1;

    // Copied in at most two runs, the second from the start of the ring where the first wraps.
    for (int c = 0; c < nch; ++c)
    {
        const float* source = block.getReadPointer (c);
        float* ring = inputHistory.getWritePointer (c);
        int done = 0;

        while (done < n)
        {
            // With a ring of 1024, a write position of 1000 and 100 new samples, the runs are 24
            // and 76 long and the position ends at 76.
            const int at = (historyWrite + done) & mask;
            const int run = std::min (n - done, size - at);
            std::copy (source + done, source + done + run, ring + at);
            done += run;
        }
    }

    // Advanced after the channel loop, since every channel has to start from the same position.
    historyWrite = (historyWrite + n) & mask;
}

// Runs the stored input through the new algorithm's shaper, matcher and delay lines and discards
// the output. What counts is the state left behind, as if the algorithm had been running all
// along. The shapers must be configured and the gains set beforehand; takeAlgorithm has already
// reset the shapers.
void DistDsp::replayHistory (const DrySetting& setting, int nch, float driveGain, float comp, float gain, float mix,
                             int wetDelay) noexcept
{
    const int size = inputHistory.getNumSamples();

    if (size <= 0)
        return;

    const int mask = size - 1;
    const int count = std::min (replayLength, size);

    for (int c = 0; c < nch; ++c)
    {
        const float* ring = inputHistory.getReadPointer (c);
        auto& dm = dryMatch[(size_t) c];
        auto& shaper = shapers[(size_t) c];
        dm.reset();
        dm.useFir = setting.useFir;
        dm.preDelay = setting.preDelay;
        circuitAlign[(size_t) c].reset();
        dryAlign[(size_t) c].reset();
        wetAlign[(size_t) c].reset();
        fracDelay[(size_t) c].reset();
        auto& pad = circuitPad[(size_t) c];
        pad.setDelay (setting.pad);
        pad.reset();

        for (int k = 0; k < count; ++k)
        {
            float x = ring[(historyWrite - count + k) & mask];
            // Starts count samples before the write position, which is the oldest sample replayed.
            // With a position of 100, a count of 600 and a ring of 1024, the first index is -500,
            // which the mask turns into 524.
            const float matched = dm.process (x);
            float wet = gain * shaper.processSampleDirect (x * driveGain) * comp;

            if (setting.matched)
            {
                // Circuit algorithms are mixed before the pad and the alignment, as in
                // processChunk, so those delays must be filled with the mixed signal.
                float y = matched + (wet - matched) * mix;

                if (setting.pad > 0.0)
                    y = pad.processSample (y);

                circuitAlign[(size_t) c].process (&y, 1, setting.postDelay);
            }
            else
            {
                // Here the wet and the undelayed dry signal have lines of their own, because
                // mixLatencyMatched mixes only after both delays.
                wet = fracDelay[(size_t) c].processSample (wet);
                wetAlign[(size_t) c].process (&wet, 1, wetDelay);
                dryAlign[(size_t) c].process (&x, 1, maxLatency);
            }
        }
    }
}

// Moves the old algorithm's running dry path into the outgoing set by swapping, so its delayed
// audio continues unbroken. The set swapped in holds leftover state, so replayHistory has to
// follow and reset it.
void DistDsp::handOverDry (int previous, int nch) noexcept
{
    outgoingSetting = drySettingFor (previous);

    for (int c = 0; c < nch; ++c)
    {
        if (outgoingSetting.matched)
        {
            std::swap (dryMatch[(size_t) c], outgoingMatch[(size_t) c]);
            std::swap (circuitAlign[(size_t) c], outgoingAlign[(size_t) c]);
            std::swap (circuitPad[(size_t) c], outgoingPad[(size_t) c]);
            // processChunk may already have given this matcher and pad the new algorithm's
            // settings, so the old ones are put back after the swap.
            outgoingMatch[(size_t) c].useFir = outgoingSetting.useFir;
            outgoingMatch[(size_t) c].preDelay = outgoingSetting.preDelay;
            outgoingPad[(size_t) c].setDelay (outgoingSetting.pad);
        }
        else
        {
            std::swap (dryAlign[(size_t) c], outgoingAlign[(size_t) c]);
        }
    }

    handOverPosition = 0;
}

// Renders the old algorithm's dry path into outgoingScratch. It reads the untouched input, so it
// must run before the block is overwritten. The position is left for blendOutgoingDry to advance,
// which keeps both on the same sample count.
void DistDsp::runOutgoingDry (const juce::AudioBuffer<float>& block, int nch, int n) noexcept
{
    const int count = std::min (n, handOverLength - handOverPosition);

    for (int c = 0; c < nch; ++c)
    {
        const float* input = block.getReadPointer (c);
        float* out = outgoingScratch.getWritePointer (c);

        for (int i = 0; i < count; ++i)
        {
            float y = outgoingSetting.matched ? outgoingMatch[(size_t) c].process (input[i]) : input[i];

            if (outgoingSetting.pad > 0.0)
                y = outgoingPad[(size_t) c].processSample (y);

            outgoingAlign[(size_t) c].process (&y, 1, outgoingSetting.matched ? outgoingSetting.postDelay : maxLatency);
            out[i] = y;
        }
    }
}

void DistDsp::blendOutgoingDry (juce::AudioBuffer<float>& block, int nch, int n) noexcept
{
    const int count = std::min (n, handOverLength - handOverPosition);

    for (int c = 0; c < nch; ++c)
    {
        float* out = block.getWritePointer (c);
        const float* old = outgoingScratch.getReadPointer (c);

        for (int i = 0; i < count; ++i)
        {
            // Rises from 1 / handOverLength to exactly 1, so the last blended sample is entirely
            // the new path. With a length of 96 and blocks of 64, the blend covers 64 samples and
            // then 32.
            const float t = (float) (handOverPosition + i + 1) / (float) handOverLength;
            out[i] = old[i] + (out[i] - old[i]) * t;
        }
    }

    handOverPosition += count;

    if (handOverPosition >= handOverLength)
        handOverPosition = -1;
}

void DistDsp::processChunk (juce::AudioBuffer<float>& block, const SlotRecord& slot, const ProcessContext& ctx)
{
    const int nch = std::min (2, block.getNumChannels());
    const int n = block.getNumSamples();
    const double fs = sampleRate;

    // Covers the first block after a reset when no structural call has set the algorithm yet.
    if (!initialised)
        takeAlgorithm (slot);

    const auto& behaviour = slot.behaviour;
    const bool compensated = behaviour.latencyCompensated;
    const bool circuit = isCircuitAlgorithm (algorithm);
    const auto setting = drySettingFor (algorithm);
    // Captured before anything writes to the block, since all later stages work in place.
    tap.captureInput (block, n, ctx.midSide);

    const float drive = slot.params[driveParam];
    const float character = slot.params[charParam];
    const float mix = slot.params[mixParam];
    const float driveGain = dbToGain (drive, -100.0f);
    const float outTarget = dbToGain (slot.params[outParam], -100.0f);

    moveGain (outGain, outTarget, snapOutGain);
    snapOutGain = false;

    for (int c = 0; c < nch; ++c)
    {
        auto& shaper = shapers[(size_t) c];
        shaper.behaviour = behaviour.shaper;
        shaper.setDriveDb (drive);

        if (compensated)
        {
            dryMatch[(size_t) c].useFir = setting.useFir;
            dryMatch[(size_t) c].preDelay = setting.preDelay;
            circuitPad[(size_t) c].setDelay (setting.pad);
        }

        shaper.configure (algorithm, character, slot.params[biasParam], slot.params[toneParam]);
    }

    const bool foldPath = behaviour.auxiliaryFolds && Shaper::hasAuxiliaryFold (algorithm);
    // Circuit algorithms get neither table makeup nor the fractional wet delay. Their dry path is
    // shaped to fit the wet one instead.
    const bool makeup = behaviour.makeupGain && !circuit;
    const bool latencyMatched = compensated && !circuit;

    if (makeup)
    {
        const float dB = lookUpDistMakeupDb (distGainCompTable, algorithm, drive, character);
        moveGain (compGain, dbToGain (dB, -100.0f), snapCompGain);
        snapCompGain = false;
    }

    if (latencyMatched)
    {
        const double g = lookUpDistGroupDelay (distGroupDelayTable, algorithm, fs, character);
        // The shaper's own group delay plus this fraction equals the algorithm's whole-sample
        // latency. For a latency of 5 and a group delay of 3.4 the fraction is 1.6, and wetAlign
        // then adds maxLatency - 5.
        const double delay = latencyByAlgorithm[(size_t) algorithm] - g;

        for (auto& f : fracDelay)
            f.setDelay (delay);
    }

    // A new algorithm takes over from the input it would have seen, so a change taken at Mix 0,
    // or faded in by the chain, neither drops out nor jumps in delay or matching.
    const bool handOver = replayPending && behaviour.algorithmHandOver && mix <= 0.0f;

    // The outgoing path is dry only, so a hand-over is dropped as soon as Mix rises above 0.
    // Otherwise the blend would cover the wet signal. It must also come before the replay, which
    // resets the lines that are swapped here.
    if (handOver)
        handOverDry (previousAlgorithm, nch);
    else if (mix > 0.0f || !behaviour.algorithmHandOver)
        handOverPosition = -1;

    if (replayPending && behaviour.algorithmHandOver)
        replayHistory (setting, nch, driveGain, makeup ? compGain.getCurrentValue() : 1.0f,
                       behaviour.smoothedOutGain ? outGain.getCurrentValue() : outTarget, mix,
                       std::max (0, std::min (maxLatency, maxLatency - latencyByAlgorithm[(size_t) algorithm])));

    replayPending = false;
    // Stored after the replay, so that the replay ends at the last sample before this block.
    // Stored earlier, this block would pass through the new state twice.
    rememberInput (block, nch, n);

    if (handOverPosition >= 0)
        runOutgoingDry (block, nch, n);

    float* channels[2] = {block.getWritePointer (0), nch > 1 ? block.getWritePointer (1) : nullptr};
    const bool matchedDry = compensated && circuit;
    float* shaped[2] = {wetScratch.getWritePointer (0), wetScratch.getWritePointer (1)};
    float* matched[2] = {matchScratch.getWritePointer (0), matchScratch.getWritePointer (1)};

    // Each stage runs over the whole block per channel: the channels share no state, so only the order of
    // independent work changes and the output stays the same. Only a circuit algorithm mixes the matched
    // dry; with the hand-over any other one leaves the matchers unused until the next change rebuilds them
    // from the input history, so they rest.
    if (compensated && (matchedDry || !behaviour.algorithmHandOver))
    {
        if (nch > 1)
            DryMatch::processStereo (dryMatch[0], dryMatch[1], channels[0], channels[1], matched[0], matched[1], n);
        else
            for (int i = 0; i < n; ++i)
                matched[0][i] = dryMatch[0].process (channels[0][i]);
    }

    if (nch > 1)
        Shaper::shapeBlocksForOutput (shapers[0], shapers[1], channels[0], channels[1], driveGain, foldPath, shaped[0],
                                      shaped[1], n);
    else
        shapers[0].shapeBlockForOutput (channels[0], driveGain, foldPath, shaped[0], n);

    if (nch > 1)
        Shaper::runOutputPaths (shapers[0], shapers[1], shaped[0], shaped[1], n);
    else
        shapers[0].runOutputPath (shaped[0], n);

    const float* dry[2] = {nullptr, nullptr};

    // Circuit algorithms mix against the filtered copy. The others use the raw input still in the
    // block, which shaping has left alone by writing to wetScratch.
    for (int c = 0; c < nch; ++c)
        dry[c] = matchedDry ? matched[c] : channels[c];

    mixShaped (channels, shaped, dry, nch, n, makeup, behaviour.smoothedOutGain, latencyMatched, outTarget, mix);

    if (latencyMatched)
    {
        mixLatencyMatched (block, nch, n, mix);
    }
    else if (compensated)
    {
        if (setting.pad > 0.0)
            runFracDelays (circuitPad, channels, nch, n);

        for (int c = 0; c < nch; ++c)
            circuitAlign[(size_t) c].process (channels[c], n, setting.postDelay);
    }

    // Blended after the delays, when the old and new dry paths both stand at maxLatency.
    if (handOverPosition >= 0)
        blendOutgoingDry (block, nch, n);

    const bool tapeOn = behaviour.tapeMotionAndHiss &&
                        (algorithm == DistAlgorithm::tape15Ips || algorithm == DistAlgorithm::tapeHysteresis);

    // Keeps running after the tape algorithm is left, until the ramps have come down to zero, so
    // neither effect is cut off abruptly.
    if (tapeOn || motion.amount != 0.0 || hiss.level != 0.0)
        processTapeMotion (block, n, slot, ctx, tapeOn);

    // Placed between motion and hiss, so the captured output contains the modulation but not the
    // added noise.
    tap.captureOutput (block, n, ctx.midSide);

    if (tapeOn || hiss.level != 0.0)
        processTapeHiss (block, n, slot, ctx, tapeOn);

    // An infinity or NaN would persist in the recursive filters and delay lines, so silencing the
    // block is not enough and all state is cleared too.
    if (clearIfNotFinite (block, nch, n))
        reset();
}

void DistDsp::mixShaped (float* const* channels, const float* const* shaped, const float* const* dry, int nch, int n,
                         bool makeup, bool smoothedOut, bool latencyMatched, float outTarget, float mix) noexcept
{
    const bool compRamps = makeup && compGain.isSmoothing();
    const bool outRamps = smoothedOut && outGain.isSmoothing();
    float* comps = gainScratch.getWritePointer (0);
    float* outs = gainScratch.getWritePointer (1);

    // A settled ramp gives its target at every sample, so only a moving one is stepped per sample; the
    // products keep the order of wet = shaped * comp, then out * wet, so every sample is unchanged.
    if (compRamps || outRamps)
    {
        for (int i = 0; i < n; ++i)
        {
            // Each smoother advances once per sample, and the values are stored because both
            // channels use them. Stepping inside the channel loop would move the ramps twice as
            // far and give the channels different gains.
            comps[i] = makeup ? compGain.getNextValue() : 1.0f;
            outs[i] = smoothedOut ? outGain.getNextValue() : outTarget;
        }
    }

    const float comp = makeup ? compGain.getTargetValue() : 1.0f;
    const float g = smoothedOut ? outGain.getTargetValue() : outTarget;
    const bool ramps = compRamps || outRamps;

    for (int c = 0; c < nch; ++c)
    {
        float* out = channels[c];
        const float* wet = shaped[c];

        // Saves the input before the wet signal overwrites it. The mix waits for
        // mixLatencyMatched, because the wet signal still has to pass its fractional delay.
        if (latencyMatched)
            std::copy (out, out + n, dryScratch.getWritePointer (c));

        if (latencyMatched)
        {
            if (ramps)
                for (int i = 0; i < n; ++i)
                    out[i] = outs[i] * (wet[i] * comps[i]);
            else
                for (int i = 0; i < n; ++i)
                    out[i] = g * (wet[i] * comp);
        }
        else
        {
            const float* d = dry[c];

            if (ramps)
                for (int i = 0; i < n; ++i)
                    out[i] = d[i] + (outs[i] * (wet[i] * comps[i]) - d[i]) * mix;
            else
                for (int i = 0; i < n; ++i)
                    out[i] = d[i] + (g * (wet[i] * comp) - d[i]) * mix;
        }
    }
}

void DistDsp::mixLatencyMatched (juce::AudioBuffer<float>& block, int nch, int n, float mix) noexcept
{
    float* channels[2] = {block.getWritePointer (0), nch > 1 ? block.getWritePointer (1) : nullptr};
    runFracDelays (fracDelay, channels, nch, n);

    const int d = latencyByAlgorithm[(size_t) algorithm];
    // The fractional delay has brought the wet signal to d samples, so it needs the rest of
    // maxLatency, while the dry signal needs all of it. Only then are the two mixed.
    const int wetDelay = std::max (0, std::min (maxLatency, maxLatency - d));

    for (int c = 0; c < nch; ++c)
    {
        float* dryChannel = dryScratch.getWritePointer (c);
        wetAlign[(size_t) c].process (channels[c], n, wetDelay);
        dryAlign[(size_t) c].process (dryChannel, n, maxLatency);

        for (int i = 0; i < n; ++i)
            channels[c][i] = dryChannel[i] + (channels[c][i] - dryChannel[i]) * mix;
    }
}

void DistDsp::runFracDelays (std::array<FracDelay, 2>& records, float* const* channels, int nch, int n) noexcept
{
    if (nch > 1)
        FracDelay::processStereo (records[0], records[1], channels[0], channels[1], n);
    else
        FracDelay::processMono (records[0], channels[0], n);
}

void DistDsp::rekeyTape (const SlotRecord& slot, const ProcessContext& ctx) noexcept
{
    // Combines channel and stage into one number, for example 3 * 256 + 5 = 773, so each place in
    // the chain has its own hiss and motion. Stage numbers from 0 to 255 stay distinct within a
    // channel.
    const auto key = (std::int32_t) ((std::uint32_t) ctx.channelKey * 256u + (std::uint32_t) slot.stageId());

    // Reseeding returns the level to zero and restarts the noise, so it happens only when the key
    // really changes, not at every block.
    if (hiss.key != key)
    {
        hiss.key = key;
        hiss.reseed();
    }

    if (motion.key != key)
    {
        motion.key = key;
        motion.reseed();
    }
}

void DistDsp::processTapeMotion (juce::AudioBuffer<float>& block, int n, const SlotRecord& slot,
                                 const ProcessContext& ctx, bool tapeOn)
{
    rekeyTape (slot, ctx);
    // Motion is either on or off. TapeMotion ramps between the two over 50 ms, and leaving the
    // tape algorithms counts as off.
    const double target = tapeOn && slot.params[motionParam] != 0.0f ? 1.0 : 0.0;
    float* second = block.getNumChannels() > 1 ? block.getWritePointer (1) : nullptr;
    motion.process (block.getWritePointer (0), second, n, ctx.midSide, target, slot.params[mixParam]);
}

void DistDsp::processTapeHiss (juce::AudioBuffer<float>& block, int n, const SlotRecord& slot,
                               const ProcessContext& ctx, bool tapeOn)
{
    rekeyTape (slot, ctx);
    const float hissDb = slot.params[hissParam];
    const float mix = slot.params[mixParam];
    double target = 0.0;

    // At -72 dB, 48 kHz and Mix 1 the target is hissReference itself, and at -52 dB ten times
    // that. The square root keeps the noise density in the audible band constant as the rate
    // spreads the power wider. Settings of -89.5 dB or lower count as off.
    if (tapeOn && hissDb > -89.5f && mix > 0.0f)
        target = std::pow (10.0, (hissDb + 72.0) / 20.0) * std::sqrt (hiss.rate / 48000.0) * hissReference * mix;

    float* second = block.getNumChannels() > 1 ? block.getWritePointer (1) : nullptr;
    hiss.process (block.getWritePointer (0), second, n, ctx.midSide, target);
}

bool DistDsp::clearIfNotFinite (juce::AudioBuffer<float>& block, int nch, int n) noexcept
{
    // An all-ones exponent marks infinity and NaN; or-ing the test over the block keeps the loop branch-free.
    std::uint32_t notFinite = 0;

    for (int c = 0; c < nch; ++c)
    {
        const float* data = block.getReadPointer (c);

        // For example, 1.0f has the bits 0x3f800000 and passes, while infinity is 0x7f800000 and
        // sets the flag. A NaN differs from infinity only in bits that the mask removes.
        for (int i = 0; i < n; ++i)
            notFinite |= (std::bit_cast<std::uint32_t> (data[i]) & 0x7f800000u) == 0x7f800000u;
    }

    if (notFinite == 0)
        return false;

    for (int k = 0; k < nch; ++k)
        juce::FloatVectorOperations::clear (block.getWritePointer (k), n);

    return true;
}

void DistDsp::processBypassed (juce::AudioBuffer<float>& block, const ProcessContext&)
{
    // Without compensation the module reports no latency, so the bypassed signal must not be
    // delayed either.
    if (!record.behaviour.latencyCompensated)
        return;

    const int nch = std::min (2, block.getNumChannels());

    // Delays by the full maxLatency, matching what getLatencySamples reports, so switching the
    // bypass does not shift the signal in time.
    for (int c = 0; c < nch; ++c)
        circuitAlign[(size_t) c].process (block.getWritePointer (c), block.getNumSamples(), maxLatency);
}

int DistDsp::getLatencySamples()
{
    return record.behaviour.latencyCompensated ? maxLatency : 0;
}

// The module factory makes this kind's module through this.
template std::unique_ptr<ComponentDsp> createModule<DistDsp>();

} // namespace kolvaray
