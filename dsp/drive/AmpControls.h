#pragma once

#include <cmath>
#include <cstdint>

namespace kolvaray
{

// What the AMP hands its voicing once per block.
struct AmpControls
{
    std::int32_t model = 0; // the latched model
    float gainDb = 0.0f;
    float character = 0.5f; // Char as stored; clamped where it is used
    float bass = 0.0f;      // tone stack gains in dB
    float mid = 0.0f;
    float treble = 0.0f;
    std::uint8_t modelPath = 0; // every model runs the model kernels
};

// The cubic soft clip S: x - 4x^3/27 up to |x| = 1.5, then +-1. Single precision,
// as the kernels run it per sample.
inline float cubicSoftClip (float x) noexcept
{
    float c = x * (2.0f / 3.0f);
    c = c < -1.0f ? -1.0f : (c > 1.0f ? 1.0f : c);
    return 1.5f * c - 0.5f * c * c * c;
}

// S in double precision, for the ADAA evaluators and their bias terms.
inline double cubicSoftClipDouble (double x) noexcept
{
    double c = x * (2.0 / 3.0);
    c = c < -1.0 ? -1.0 : (c > 1.0 ? 1.0 : c);
    return 1.5 * c - 0.5 * c * c * c;
}

// Antiderivative of S for u >= 0 (S is odd, so this is even in the input).
double cubicSoftClipAntiderivative (double u) noexcept;

// ln cosh x without overflow: the antiderivative of tanh.
double logCoshAntiderivative (double x) noexcept;

// S(p x) / p for x >= 0, S(n x) / n below: a clip whose two halves break at
// different levels.
double asymCubicClip (double x, double p, double n) noexcept;
double asymCubicAntiderivative (double x, double p, double n) noexcept;

// S followed by a squashing of the positive half only, for even harmonics.
double evenCubicClip (double x) noexcept;
double evenCubicAntiderivative (double x) noexcept;

struct CubicAdaaMemory
{
    float previous = 0.0f;
    bool first = true;
};

// cubicSoftClipAdaa for a step that leaves the cubic part: the quotient in double precision.
float cubicSoftClipAdaaAcrossKnee (float p, float x) noexcept;

// First-order antiderivative anti-aliasing of S. The first call after a reset
// returns S of its input. Inline, since the kernels call it per sample and the step mostly
// stays within the cubic part.
inline float cubicSoftClipAdaa (CubicAdaaMemory& memory, float x) noexcept
{
    if (memory.first)
    {
        memory.previous = x;
        memory.first = false;
    }

    const float p = memory.previous;
    memory.previous = x;

    const float ax = std::abs (x);
    const float ap = std::abs (p);

    if (ax <= 1.5f && ap <= 1.5f)
        return (0.5f - (p * p + x * x) / 27.0f) * (p + x);

    return cubicSoftClipAdaaAcrossKnee (p, x);
}

} // namespace kolvaray
