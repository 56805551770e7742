/*
 * Limits peaks with a lookahead: the sound waits in delay lines while the gain it will need is
 * worked out. Per sample, process() stores the input in a doubled ring, estimates the peak from
 * detectors, interpolated points and high-frequency content, and passes the wanted gain through
 * slidingMinimum(), a logarithmic release envelope and smoothGain() before applying it to the
 * delayed sample. A follower correction is subtracted from the result and narrows the ceiling used
 * for the next sample. prepare() sizes the buffers, and keepDelayFilled() feeds the delay lines
 * without limiting.
 */
#include "processor/CeilingLimiter.h"
#include "dsp/base/DspMath.h"

#include "dsp/base/SimdLanes.h"
#include "processor/CeilingGuard.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace kolvaray
{

namespace
{
    // 0.05 dB under the ceiling, so that the follower's correction never reaches it.
    float ceilingGainForDb (float dB) noexcept
    {
        const float withMargin = dB - 0.05f;
        return withMargin <= -100.0f ? 0.0f : std::pow (10.0f, withMargin / 20.0f);
    }

    float finiteOrZero (float x) noexcept
    {
        return std::isfinite (x) ? x : 0.0f;
    }

    int lookaheadAtRate (double fs) noexcept
    {
        return std::max ((int) std::lround (0.001 * fs), 4);
    }
} // namespace

CeilingLimiter::CeilingLimiter()
{
    for (auto& detector : detectors)
        detector.design (5.0);

    const CeilingGuard guard;
    std::memcpy (interpolator, guard.interpolator, sizeof (interpolator));
    spreadInterpolator();

    allocate();
    reset (false);
}

// Must follow the same formula as prepare(), so that the answer matches the delay applied. At
// 48000 Hz the lookahead is 48 samples and the delay 2 * 48 + 14 = 110.
int CeilingLimiter::delayAtRate (double sampleRate) noexcept
{
    return 2 * lookaheadAtRate (sampleRate > 0.0 ? sampleRate : 48000.0) + 14;
}

void CeilingLimiter::allocate()
{
    // The queue holds at most window + 1 entries.
    std::uint32_t capacity = 1;
    // A power of two lets minimumMask wrap the free-running indices; a window of 576 needs 577
    // places and gets 1024.
    while (capacity < (std::uint32_t) window + 1)
        capacity *= 2;
    minimumRing.assign (capacity, MinimumEntry{1.0f, 0});
    minimumMask = capacity - 1;

    for (auto& ring : smoothingRings)
        ring.assign ((size_t) lookahead, 1.0f);

    for (auto& line : delayLines)
        line.assign ((size_t) delay + 1, 0.0f);

    delayWrite = 0;
}

void CeilingLimiter::prepare (double sampleRate)
{
    const double fs = sampleRate > 0.0 ? sampleRate : 48000.0;

    lookahead = lookaheadAtRate (fs);
    // An interpolated peak is found 16 samples late, so at 48000 Hz it leaves 110 - 16 = 94
    // samples later, just as the two averages of 48 reach the held value on their 95th sample.
    delay = 2 * lookahead + 14;
    // At least 2L - 1 samples, the reach of the two averages in smoothGain(): a shorter hold would
    // let the gain turn back before it had come down fully.
    window = std::max (2 * lookahead - 1, (int) std::lround (0.012 * fs));
    allocate();

    releaseFast = (float) (1.0 - std::exp (-1.0 / (0.03 * fs)));
    releaseSlow = (float) (1.0 - std::exp (-1.0 / (0.4 * fs)));
    followerCoefficient = (float) (1.0 - std::exp (-1.0 / (0.25 * fs)));

    follower.prepare (fs);

    const CeilingGuard guard;
    std::memcpy (interpolator, guard.interpolator, sizeof (interpolator));
    spreadInterpolator();

    amountStep = (float) (1.0 / (0.005 * fs));

    // A Hann-weighted alternating filter: it answers to content near half the sample rate, where the
    // peaks between samples grow past what the detectors can see in time.
    double norm = 0.0;

    // The weights are divided by their sum, so an input that alternates between A and -A measures
    // as A.
    for (int k = 1; k <= estimatorTaps; ++k)
        norm += 0.5 - 0.5 * std::cos (2.0 * pi * k / 10.0);

    for (int i = 0; i < estimatorTaps; ++i)
    {
        const double sign = (i % 2 == 0) ? 1.0 : -1.0;
        estimator[i] = (float) (sign * (0.5 - 0.5 * std::cos (2.0 * pi * (i + 1) / 10.0)) / norm);
        std::fill (std::begin (spreadEstimator[i]), std::end (spreadEstimator[i]), estimator[i]);
    }

    highFrequencyDecay = (float) std::exp (-1.0 / (0.0005 * fs));
    ceilingSmoothing = (float) (1.0 - std::exp (-1.0 / (0.02 * fs)));
    ceilingGain = ceilingTarget = ceilingGainForDb (ceilingDb);

    reset (false);
}

void CeilingLimiter::setCeilingDb (float dB) noexcept
{
    if (!std::isfinite (dB))
        dB = 0.0f;

    ceilingDb = std::clamp (dB, -24.0f, 0.0f);
    // process() glides ceilingGain toward this target, so a changed setting causes no step in the
    // gain.
    ceilingTarget = ceilingGainForDb (ceilingDb);
}

// Puts detection, envelope and smoothing back to no reduction; on decides whether limiting starts
// in full or faded out. The delay lines keep their sound here, as it is allocate() that zeroes
// them.
void CeilingLimiter::reset (bool on) noexcept
{
    for (auto& detector : detectors)
        detector.reset();

    std::memset (rings, 0, sizeof (rings));
    ringPosition = 0;
    heldPeak[0] = heldPeak[1] = 0.0f;
    highFrequencyEnvelope[0] = highFrequencyEnvelope[1] = 0.0f;

    minimumHead = minimumTail = 0;
    clock = 0;

    envelope = 0.0f;
    slowFollower = 0.0f;
    corrections[0] = corrections[1] = 0.0f;
    correctionActive = false;

    clearGainReduction();
    unityCounter = 2 * lookahead;
    amount = on ? 1.0f : 0.0f;
    follower.reset();
}

void CeilingLimiter::clearGainReduction() noexcept
{
    for (auto& ring : smoothingRings)
        std::fill (ring.begin(), ring.end(), 1.0f);

    smoothingPosition = 0;
    smoothingSums[0] = smoothingSums[1] = (double) lookahead;
}

void CeilingLimiter::keepDelayFilled (const juce::AudioBuffer<float>& buffer) noexcept
{
    const int channels = std::min (buffer.getNumChannels(), 2);

    if (channels == 0)
        return;

    const float* c0 = buffer.getReadPointer (0);
    const float* c1 = channels > 1 ? buffer.getReadPointer (1) : c0;
    const int lineLength = delay + 1;

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        delayLines[0][(size_t) delayWrite] = finiteOrZero (c0[i]);
        delayLines[1][(size_t) delayWrite] = finiteOrZero (c1[i]);

        if (++delayWrite >= lineLength)
            delayWrite = 0;
    }
}

void CeilingLimiter::spreadInterpolator() noexcept
{
    for (int j = 0; j < interpolatorTaps; ++j)
        for (int lane = 0; lane < 8; ++lane)
            pairedInterpolator[j][lane] = lane < 6 ? interpolator[lane / 2][j] : 0.0f;
}

// process() writes each pair into both halves of the ring, so reading backwards from the upper
// copy needs no wrapping. Both this and heldContributions() must run before ringPosition moves on.
void CeilingLimiter::highFrequencyContent (float content[2]) const noexcept
{
    // The newest pair sits at ringPosition + ringLength; older ones lie below it.
    const float* newest = rings[ringPosition + ringLength];
#if defined(__SSE2__)
    __m128 sum = _mm_setzero_ps();

    for (int i = 0; i < estimatorTaps; ++i)
        sum = _mm_add_ps (sum, _mm_mul_ps (_mm_load_ps (spreadEstimator[i]), loadPair (newest - 2 * i)));

    alignas (16) float sums[4];
    _mm_store_ps (sums, sum);
#else
    float sums[2] = {};

    for (int i = 0; i < estimatorTaps; ++i)
        for (int ch = 0; ch < 2; ++ch)
            sums[ch] += estimator[i] * newest[ch - 2 * i];
#endif
    content[0] = std::abs (sums[0]);
    content[1] = std::abs (sums[1]);
}

void CeilingLimiter::heldContributions (bool hold, float held[2]) noexcept
{
    // The interpolation is skipped while the level is well below the ceiling; clearing heldPeak
    // keeps an old peak from returning when it starts again.
    if (!hold)
    {
        heldPeak[0] = heldPeak[1] = held[0] = held[1] = 0.0f;
        return;
    }

    const float* newest = rings[ringPosition + ringLength];

    // Phase k's tap j (-7..8) multiplies the sample 16 - j back: the signal 16 - k/4 samples back.
    // Lanes: phase 0 left, right, phase 1 left, right; then phase 2 left, right.
    alignas (16) float sums[8];
#if defined(__SSE2__)
    __m128 first = _mm_setzero_ps(), second = _mm_setzero_ps();

    for (int j = 0; j < interpolatorTaps; ++j)
    {
        const __m128 pair = loadPair (newest - 2 * (23 - j));
        const __m128 twice = _mm_movelh_ps (pair, pair);
        first = _mm_add_ps (first, _mm_mul_ps (_mm_load_ps (pairedInterpolator[j]), twice));
        second = _mm_add_ps (second, _mm_mul_ps (_mm_load_ps (pairedInterpolator[j] + 4), twice));
    }

    _mm_store_ps (sums, first);
    _mm_store_ps (sums + 4, second);
#else
    std::fill (std::begin (sums), std::end (sums), 0.0f);

    for (int j = 0; j < interpolatorTaps; ++j)
        for (int lane = 0; lane < 6; ++lane)
            sums[lane] += pairedInterpolator[j][lane] * newest[lane % 2 - 2 * (23 - j)];
#endif

    for (int ch = 0; ch < 2; ++ch)
    {
        float m = 0.0f;

        for (int k = 0; k < 3; ++k)
            m = std::max (m, std::abs (sums[2 * k + ch]));

        // The current points lie between the samples 16 and 15 back, the held ones from the
        // previous call between 17 and 16, so the sample 16 back is judged together with the gaps
        // on both sides.
        held[ch] = std::max (heldPeak[ch], std::max (m, std::abs (newest[ch - 2 * 16])));
        heldPeak[ch] = m;
    }
}

float CeilingLimiter::slidingMinimum (float wanted) noexcept
{
    MinimumEntry* const ring = minimumRing.data();

    // An older entry that is not below the new value can no longer become the minimum and is
    // dropped, so values rise from head to tail. After 0.9, 0.7 and 0.8 the queue holds 0.7 and
    // 0.8; 0.8 takes over once 0.7 is window samples old.
    while (minimumTail != minimumHead && !(ring[(minimumTail - 1) & minimumMask].value < wanted))
        --minimumTail;

    ring[minimumTail & minimumMask] = {wanted, clock};
    ++minimumTail;

    // The newest entry stays, so at most the oldest leaves; differences of the wrapping clock stay exact.
    if (clock - ring[minimumHead & minimumMask].time >= (std::uint32_t) window)
        ++minimumHead;

    ++clock;
    return ring[minimumHead & minimumMask].value;
}

float CeilingLimiter::smoothGain (float g) noexcept
{
    const int full = 2 * lookahead;

    if (g >= 1.0f)
    {
        // After 2L samples of unity both rings hold 1 apart from rounding; clearing them also
        // removes the rounding left in the running sums and allows the early return below.
        if (unityCounter < full && ++unityCounter == full)
            clearGainReduction();
    }
    else
    {
        unityCounter = 0;
    }

    if (unityCounter >= full)
        return 1.0f;

    // Two cascaded box averages of the lookahead's length: the reduction ramps in over 2L samples.
    auto& ring1 = smoothingRings[0];
    auto& ring2 = smoothingRings[1];
    const auto p = (size_t) smoothingPosition;

    // Each running sum gains the new value and loses the one L samples old that it replaces, so
    // the cost does not depend on L. With L = 4, a drop from 1 to 0.5 reads 0.875, 0.75, 0.625,
    // 0.5 after the first average and arrives at 0.5 after the second on the seventh sample.
    smoothingSums[0] += (double) g - ring1[p];
    ring1[p] = g;
    const auto a1 = (float) (smoothingSums[0] / lookahead);
    smoothingSums[1] += (double) a1 - ring2[p];
    ring2[p] = a1;

    if (++smoothingPosition >= lookahead)
        smoothingPosition = 0;

    return std::min ((float) (smoothingSums[1] / lookahead), 1.0f);
}

void CeilingLimiter::process (juce::AudioBuffer<float>& buffer, bool on, bool forceOff) noexcept
{
    const int channels = std::min (buffer.getNumChannels(), 2);

    if (channels == 0)
        return;

    float* c0 = buffer.getWritePointer (0);
    float* c1 = channels > 1 ? buffer.getWritePointer (1) : nullptr;

    const float amountTarget = on && !forceOff ? 1.0f : 0.0f;

    // forceOff skips the fade: amount drops at once, while turning off through on alone takes the
    // 5 ms ramp. Analysis and delay run on in either case, so the latency stays the same.
    if (forceOff)
        amount = 0.0f;

    const int lineLength = delay + 1;

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        // A single NaN or infinity could stay in the envelopes and running sums long after it
        // passed, so it enters as zero.
        const float x0 = finiteOrZero (c0[i]);
        const float x1 = c1 != nullptr ? finiteOrZero (c1[i]) : x0;

        if (ceilingGain != ceilingTarget)
        {
            if (std::abs (ceilingTarget - ceilingGain) < 1.0e-7f)
                ceilingGain = ceilingTarget;
            else
                ceilingGain += (ceilingTarget - ceilingGain) * ceilingSmoothing;
        }

        const float c = ceilingGain;
        // The correction is subtracted from the output and may add its size to a peak, so the
        // ceiling gives way by the last one: 0.9 with a correction of 0.02 leaves 0.88. The floor
        // of a tenth keeps a large correction from taking the ceiling to zero or below.
        const float ce = std::max (c - std::max (std::abs (corrections[0]), std::abs (corrections[1])), 0.1f * c);

        // Each pair is stored whole, so the reads of the newest pair right after take it from the store.
#if defined(__SSE2__)
        const __m128 pair = _mm_unpacklo_ps (_mm_set_ss (x0), _mm_set_ss (x1));
        _mm_storel_pi (reinterpret_cast<__m64*> (rings[ringPosition]), pair);
        _mm_storel_pi (reinterpret_cast<__m64*> (rings[ringPosition + ringLength]), pair);
#else
        rings[ringPosition][0] = rings[ringPosition + ringLength][0] = x0;
        rings[ringPosition][1] = rings[ringPosition + ringLength][1] = x1;
#endif

        float content[2];
        highFrequencyContent (content);

        for (int ch = 0; ch < 2; ++ch)
            highFrequencyEnvelope[ch] = std::max (highFrequencyDecay * highFrequencyEnvelope[ch], content[ch]);

        const float headroom = 0.5f * std::max (highFrequencyEnvelope[0], highFrequencyEnvelope[1]);
        const float threshold = 0.5f * std::max (ce - headroom, 0.0f);
        const float p1 = detectors[1].process (x1, threshold);
        const float p0 = detectors[0].process (x0, threshold);
        const float peak = std::max (p1, p0);

        const bool hold = peak + headroom > 0.8f * ce;
        float held[2];
        heldContributions (hold, held);
        const float held0 = held[0], held1 = held[1];
        ringPosition = (ringPosition + 1) & (ringLength - 1);

        const float estimate = std::max (std::max (held0, held1), peak) + headroom;
        const float wanted = estimate > ce ? ce / estimate : 1.0f;
        const float minimum = slidingMinimum (wanted);

        // Natural-log gain: instant attack to the window's minimum, a fast release toward the slow
        // follower and a slow one back to unity.
        float e = envelope;

        // A short peak hardly moves the slow follower, so the gain recovers toward it with the 30
        // ms constant; after long limiting the follower lies low, and the rest of the way takes
        // the 400 ms one.
        if (slowFollower > e)
        {
            const float risen = e + (slowFollower - e) * releaseFast;
            // When the step is too small to change the float, e jumps to the follower instead of
            // sticking.
            e = risen > e ? risen : slowFollower;
        }
        else
        {
            e = e - e * releaseSlow;
        }

        if (e > -1.0e-9f)
            e = 0.0f;

        if (minimum < 1.0f)
        {
            if (minimum != lastMinimum)
            {
                lastMinimum = minimum;
                lastMinimumLog = std::log (minimum);
            }

            e = std::min (lastMinimumLog, e);
        }

        envelope = e;
        slowFollower += (envelope - slowFollower) * followerCoefficient;

        if (slowFollower > -1.0e-9f)
            slowFollower = 0.0f;

        float g = 1.0f;

        if (envelope < 0.0f)
        {
            if (envelope != lastEnvelope)
            {
                lastEnvelope = envelope;
                lastEnvelopeGain = std::exp (envelope);
            }

            g = lastEnvelopeGain;
        }

        const float smoothed = smoothGain (g);

        if (amount < amountTarget)
            amount = std::min (amount + amountStep, amountTarget);
        else if (amount > amountTarget)
            amount = std::max (amount - amountStep, amountTarget);

        // amount blends toward unity: a smoothed gain of 0.5 at amount 0.5 gives 0.75.
        const float gain = 1.0f - (1.0f - smoothed) * amount;

        delayLines[0][(size_t) delayWrite] = x0;
        delayLines[1][(size_t) delayWrite] = x1;

        if (++delayWrite >= lineLength)
            delayWrite = 0;

        // After the advance the write position holds the sample written D samples ago.
        const float d0 = delayLines[0][(size_t) delayWrite];
        const float d1 = delayLines[1][(size_t) delayWrite];

        if (amount > 0.0f)
        {
            const float smoothedGain = follower.advance (gain);
            float raw[2];
            follower.correctionPair (d0 * gain, d1 * gain, d0, d1, smoothedGain, raw);
            corrections[0] = raw[0] * amount;
            corrections[1] = raw[1] * amount;
            correctionActive = true;
        }
        else
        {
            // Resets once, on the first sample at zero amount, so the follower carries no old
            // state into the next limiting.
            if (correctionActive)
                follower.reset();

            correctionActive = false;
            corrections[0] = corrections[1] = 0.0f;
        }

        c0[i] = d0 * gain - corrections[0];

        if (c1 != nullptr)
            c1[i] = d1 * gain - corrections[1];
    }
}

} // namespace kolvaray
