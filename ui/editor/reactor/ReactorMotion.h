#pragma once

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <array>

namespace kolvaray::ui
{

// One mote of the reactor face: a drift particle or an ember (kind 0) or a spark (kind 1). Dead while its
// life is at or below 0.
struct Particle
{
    float x = 0.0f, y = 0.0f;   // face pixels
    float vx = 0.0f, vy = 0.0f; // pixels per second
    float life = 0.0f;          // seconds left
    float maxLife = 1.0f;
    float size = 1.0f;
    juce::uint8 wobble = 0; // an ember that jitters sideways
    juce::uint8 kind = 0;
};

// What the face hears of the output, 0..1 each.
struct FeelLevels
{
    float full = 0.0f, pulse = 0.0f, low = 0.0f;
};

// 0 outside 0..1 at the ends, x^2 (3 - 2x) between.
inline float smoothstep01 (float x) noexcept
{
    x = juce::jlimit (0.0f, 1.0f, x);
    return x * x * (3.0f - 2.0f * x);
}

// The animated state of the reactor face, advanced by one tick of a fixed 1/30 s: the eased eye, the
// clocks, the blink, the kick spring and the particles. Every random draw comes from one generator with a
// fixed seed, so the same eye and levels give the same animation.
struct ReactorMotion
{
    static constexpr int numParticles = 120;
    static constexpr float dt = 1.0f / 30.0f;

    // The eye value the face shows (-1..1) and the face's centre; the levels are the follower's newest
    // outputs, or null to keep the last ones.
    void tick (float eye, juce::Point<float> centre, const FeelLevels* newLevels);

    // How strongly the particles react to the audio (0 in silence or at the clean point).
    float intensity (float eye) const noexcept;

    float shownEye = 0.0f; // eased eye: drives the shape, the particles and the clocks
    float clock = 0.0f;    // seconds, in ticks
    float spin = 0.0f;     // radians, the rotation of the reactor picture
    float blink = 0.0f;    // 1 when a blink starts, falling to 0
    float nextBlinkAt = 2.0f;
    float kickOffset = 0.0f, kickVelocity = 0.0f; // pixels, pixels per second; positive moves the brow down
    float kickFlash = 0.0f;
    bool kickLatched = false;

    juce::Random random{77};
    std::array<Particle, numParticles> particles{};
    int nextParticle = 0;
    float spawnDebt = 0.0f;

    FeelLevels levels;

private:
    void spawn (float destroy, float enhance, juce::Point<float> centre);
};

} // namespace kolvaray::ui
