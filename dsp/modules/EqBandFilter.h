#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

namespace kolvaray
{

// One setting of the EQ's broadband style filter.
struct EqStyleSettings
{
    std::int32_t type = 0; // 0 none (POINTS), 1 TILT, 2 BAXANDALL; anything else designs nothing
    float tilt = 0.0f;     // dB
    float pivot = 800.0f;  // Hz
    float bass = 0.0f;     // dB
    float treble = 0.0f;   // dB

    bool operator== (const EqStyleSettings&) const = default;
};

// First-order shelving section: y = k (x + m lp(x)), lp a trapezoidal one-pole with coefficient g.
struct EqStyleSection
{
    float k = 1.0f;
    float m = 0.0f;
    float g = 0.5f;
};

struct EqStyleDesign
{
    EqStyleSection sections[2];
    std::int32_t count = 0; // sections beyond the count stay at the identity
};

// Pure; any thread. The EQ view draws its TILT and BAXANDALL curves from it.
EqStyleDesign designEqBandFilter (const EqStyleSettings& settings, double sampleRate) noexcept;

// The TILT or BAXANDALL filter of the EQ. The EQ runs it forward; when linked, the chain runs the
// same object inverted after the next DISTORT with the same from, target and block length, so the
// shaping is removed again behind the distortion. Both directions follow a moving setting in the
// same 16-sample steps. The inverse solves each section for its input, tracking that section's state
// in its own state set, so it undoes the forward filter exactly even while the setting sweeps; at a
// steady setting it is the first-order section with gain 1 / k, amount -m / (m + 1) and coefficient
// u' / (1 + u'), u' = (g / (1 - g)) (m + 1).
struct EqBandFilter
{
    static constexpr int stepLength = 16;

    double sampleRate = 96000.0;
    EqStyleSettings lastTarget;
    EqStyleSettings from;
    EqStyleSettings target;
    std::int32_t blockLength = 0;
    bool valid = false;
    bool armed = false;
    float forwardState[2][2] = {}; // [channel][section]
    float inverseState[2][2] = {};

    // Clears both state sets and the valid and armed flags.
    void clear() noexcept;

    // Filters the first two channels in place over min(buffer length, block length) samples.
    void process (juce::AudioBuffer<float>& block, bool inverse) noexcept;
};

} // namespace kolvaray
