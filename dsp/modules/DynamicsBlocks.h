#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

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
    float process (float& left, float* right, float ceiling, float releaseCoefficient) noexcept;

    // The gain alone for one frame's peak, for a caller that delays the signal itself; the delay lines
    // stand still. 1 when not prepared.
    float nextGain (float peak, float ceiling, float releaseCoefficient) noexcept;

    // The reduction process reports for a gain.
    static float reductionDecibels (float gain) noexcept;

    int getLookahead() const noexcept { return lookahead; }
    float getEnvelope() const noexcept { return (float) envelope; }

private:
    void resetAverage() noexcept;
    bool isPrepared() const noexcept;
    float advance (float peak, float ceiling, float releaseCoefficient) noexcept;

    std::vector<float> windowValues;
    std::vector<std::int64_t> windowTimes;
    std::int32_t capacity = 1;
    std::int32_t windowLength = 1;
    std::int32_t head = 0;
    std::int32_t tail = 0;
    std::int32_t count = 0;
    std::int64_t clock = 0;

    std::vector<float> average;
    double averageSum = 0.0;
    std::int32_t averageLength = 1;
    std::int32_t averagePosition = 0;

    std::vector<float> delayLine[2];
    std::int32_t delayIndex[2] = {};

    std::int32_t lookahead = 96;
    // Double, so that the release reaches exactly 1 again: in single precision its last steps round away
    // and the gain would stay a few thousandths of a decibel down after every peak.
    double envelope = 1.0;
};

// Two cascaded 5 Hz smoothers of a gain, and the low-frequency error the gain's modulation leaves in a
// channel, for a caller to subtract.
struct GainFollower
{
    void prepare (double sampleRate) noexcept;

    // Once per sample, before correction: returns the smoothed gain.
    float advance (float target) noexcept;

    // y: the channel's gain-reduced output, d: its delayed input before reduction.
    float correction (int channel, float y, float d, float smoothedGain) noexcept;

    // Double for the same reason as the lookahead envelope: in single precision a 5 Hz pole stops short of
    // the snap to exactly 1.
    double gain1 = 1.0;
    double gain2 = 1.0;
    float outputLow[2][2] = {}; // per channel: first, second stage
    float inputLow[2][2] = {};
    float coefficient = 0.0f;
    float publishedGain = 1.0f;
};

} // namespace kolvaray
