#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
    #include <emmintrin.h>
#endif

namespace kolvaray
{

// softKneeClip's bend, for |x| beyond the knee start (1 - knee) x ceiling.
float softKneeClipAbove (float x, float ceiling, float kneeStart) noexcept;

// Passes |x| up to ceiling x (1 - knee) unchanged, then bends toward the ceiling with a tanh knee;
// knee 0 is a hard clip. ceiling is linear and above 0, knee is clamped to 0..1. Inline, so that the
// common case below the knee costs a comparison.
inline float softKneeClip (float x, float ceiling, float knee) noexcept
{
    const float t = (1.0f - std::clamp (knee, 0.0f, 1.0f)) * ceiling;
    return std::abs (x) <= t ? x : softKneeClipAbove (x, ceiling, t);
}

// Antiderivative of softKneeClip over |x| (t = knee start, w = knee width), for anti-aliased clipping.
double softKneeClipIntegral (float x, double t, double w) noexcept;

// Transposed direct form II section; the identity until designed.
struct Biquad
{
    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    float s1 = 0.0f, s2 = 0.0f;

    float process (float x) noexcept
    {
        const float y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        return y;
    }

    void clear() noexcept { s1 = s2 = 0.0f; }
};

// Second-order Butterworth low- or high-pass at frequency limited to 10 Hz .. 0.45 x rate (48 kHz when
// the rate is not positive). Writes the coefficients only; the states carry on.
void designButterworth2 (Biquad& section, float frequency, double sampleRate, bool highPass) noexcept;

// One channel's fourth-order Linkwitz-Riley split. Its two outputs sum to a second-order allpass.
struct Lr4Crossover
{
    struct Bands
    {
        float low = 0.0f;
        float high = 0.0f;
    };

    // Redesigns at a new frequency keeping the states, so a moving split does not click.
    void design (float frequency, double sampleRate) noexcept;
    void clear() noexcept;

    Bands split (float x) noexcept
    {
        return {lowPass2.process (lowPass1.process (x)), highPass2.process (highPass1.process (x))};
    }

    // The allpass a lower band runs through so that three bands share one phase response.
    float sumAllpass (float x) noexcept
    {
        const auto bands = split (x);
        return bands.low + bands.high;
    }

    Biquad lowPass1, lowPass2, highPass1, highPass2;
};

// Brickwall gain with 2 ms of lookahead: the gain reaches the reduction a peak needs exactly when the
// delayed peak leaves, after a linear ramp, so the output never exceeds the ceiling.
class LookaheadGain
{
public:
    // Message thread: allocates the window, the average and the delay lines.
    void prepare (double sampleRate);
    void reset() noexcept;

    // One frame in place (right may be null): returns the gain reduction in dB, 0 when none.
    float process (float& left, float* right, float ceiling, float releaseCoefficient) noexcept
    {
        // Not prepared: nothing to hold the window or the delay in, so pass the sample on.
        if (!prepared)
            return 0.0f;

        const float peak = right != nullptr ? std::max (std::abs (left), std::abs (*right)) : std::abs (left);
        const float gain = advance (peak, ceiling, releaseCoefficient);

        left = gain * delay (0, left);
        if (right != nullptr)
            *right = gain * delay (1, *right);

        // A held gain gives the same figure again, without the logarithm.
        if (gain != lastReportedGain)
        {
            lastReportedGain = gain;
            lastReportedDecibels = reductionDecibels (gain);
        }
        return lastReportedDecibels;
    }

    // The gain alone for one frame's peak, for a caller that delays the signal itself; the delay lines
    // stand still. 1 when not prepared.
    float nextGain (float peak, float ceiling, float releaseCoefficient) noexcept
    {
        return prepared ? advance (peak, ceiling, releaseCoefficient) : 1.0f;
    }

    // The reduction process reports for a gain.
    static float reductionDecibels (float gain) noexcept;

    int getLookahead() const noexcept { return lookahead; }
    float getEnvelope() const noexcept { return (float) envelope; }

private:
    struct WindowEntry
    {
        float value;
        std::uint32_t time;
    };

    void resetAverage() noexcept;

    // Inline: it runs once per sample inside the limiters' loops.
    float advance (float peak, float ceiling, float releaseCoefficient) noexcept
    {
        const float target = peak > ceiling ? ceiling / std::max (peak, 1e-9f) : 1.0f;

        // The sliding minimum as a monotonic queue in a ring of (value, time) pairs. Head and tail run
        // freely and are masked on use; the capacity is a power of two above the window's length.
        WindowEntry* const ring = window.data();
        while (tail != head && !(ring[(tail - 1) & windowMask].value < target))
            --tail;
        ring[tail & windowMask] = {target, clock};
        ++tail;

        // Differences of the wrapping clock stay exact while the queue spans less than 2^32 samples.
        while (tail != head && clock - ring[head & windowMask].time >= windowLength)
            ++head;
        ++clock;

        const double windowMinimum = ring[head & windowMask].value;
        const double r = releaseCoefficient;
        envelope = std::min (r * envelope + (1.0 - r), windowMinimum);

        const float held = (float) envelope;
        averageSum += (double) held - (double) average[(size_t) averagePosition];
        average[(size_t) averagePosition] = held;
        averagePosition = averagePosition + 1 < averageLength ? averagePosition + 1 : 0;

        // A full window of unity sums to exactly its length, and that over itself is exactly 1.
        if (averageSum == averageLengthValue)
            return 1.0f;
        return std::clamp ((float) (averageSum / averageLengthValue), 0.0f, 1.0f);
    }

    // The ring holds lookahead + 1 samples; the one lookahead - 1 behind the newest is two places ahead.
    float delay (int channel, float x) noexcept
    {
        float* const line = delayLine[channel].data();
        std::int32_t& index = delayIndex[channel];
        const std::int32_t ringSize = lookahead + 1;
        line[index] = x;
        std::int32_t read = index + 2;
        if (read >= ringSize)
            read -= ringSize;
        const float delayed = line[read];
        index = index + 1 < ringSize ? index + 1 : 0;
        return delayed;
    }

    std::vector<WindowEntry> window;
    std::uint32_t windowMask = 0;
    std::uint32_t windowLength = 1;
    std::uint32_t head = 0;
    std::uint32_t tail = 0;
    std::uint32_t clock = 0;

    std::vector<float> average;
    double averageSum = 0.0;
    double averageLengthValue = 1.0;
    std::int32_t averageLength = 1;
    std::int32_t averagePosition = 0;

    std::vector<float> delayLine[2];
    std::int32_t delayIndex[2] = {};

    std::int32_t lookahead = 96;
    bool prepared = false;
    float lastReportedGain = 1.0f;
    float lastReportedDecibels = 0.0f;
    // Double, so that the release reaches exactly 1 again: in single precision its last steps round away
    // and the gain would stay a few thousandths of a decibel down after every peak.
    double envelope = 1.0;
};

// Two cascaded 5 Hz smoothers of a gain, and the low-frequency error the gain's modulation leaves in a
// channel, for a caller to subtract.
struct GainFollower
{
    void prepare (double sampleRate) noexcept;

    // Back to unity gain with empty filters.
    void reset() noexcept;

    // Once per sample, before correction: returns the smoothed gain.
    float advance (float target) noexcept
    {
        gain1 += ((double) target - gain1) * coefficient;
        gain2 += (gain1 - gain2) * coefficient;

        if (target >= 1.0f && gain1 > 0.999999 && gain2 > 0.999999)
            gain1 = gain2 = 1.0;

        publishedGain = (float) gain2;
        return publishedGain;
    }

    // y: the channel's gain-reduced output, d: its delayed input before reduction.
    float correction (int channel, float y, float d, float smoothedGain) noexcept
    {
        const int out = channel, in = channel + 2;

        first[out] += (y - first[out]) * coefficient;
        second[out] += (first[out] - second[out]) * coefficient;
        first[in] += (d - first[in]) * coefficient;
        second[in] += (first[in] - second[in]) * coefficient;

        return settle (channel, smoothedGain);
    }

    // Both channels at once, the same operations per lane as correction.
    void correctionPair (float y0, float y1, float d0, float d1, float smoothedGain, float corrections[2]) noexcept
    {
#if defined(__SSE2__)
        const __m128 c = _mm_set1_ps (coefficient);
        const __m128 x = _mm_setr_ps (y0, y1, d0, d1);
        __m128 p = _mm_load_ps (first);
        __m128 q = _mm_load_ps (second);
        p = _mm_add_ps (p, _mm_mul_ps (_mm_sub_ps (x, p), c));
        q = _mm_add_ps (q, _mm_mul_ps (_mm_sub_ps (p, q), c));
        _mm_store_ps (first, p);
        _mm_store_ps (second, q);
        corrections[0] = settle (0, smoothedGain);
        corrections[1] = settle (1, smoothedGain);
#else
        corrections[0] = correction (0, y0, d0, smoothedGain);
        corrections[1] = correction (1, y1, d1, smoothedGain);
#endif
    }

    // Double for the same reason as the lookahead envelope: in single precision a 5 Hz pole stops short of
    // the snap to exactly 1.
    double gain1 = 1.0;
    double gain2 = 1.0;
    // By stage, the lanes: output left, output right, input left, input right.
    alignas (16) float first[4] = {};
    alignas (16) float second[4] = {};
    float coefficient = 0.0f;
    float publishedGain = 1.0f;

private:
    float settle (int channel, float smoothedGain) noexcept
    {
        const int out = channel, in = channel + 2;
        if (smoothedGain >= 1.0f && std::abs (first[out] - first[in]) < 1e-9f
            && std::abs (second[out] - second[in]) < 1e-9f)
        {
            first[out] = first[in];
            second[out] = second[in];
            return 0.0f;
        }
        return second[out] - second[in] * smoothedGain;
    }
};

} // namespace kolvaray
