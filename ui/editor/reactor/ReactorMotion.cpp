/*
 * Advances the reactor face's animation by one fixed step at a time. tick eases the eye first,
 * because the spin, blink, kick and particles after it all work from the eased value. The stored
 * levels and the eye then set how fast a fractional spawn debt grows, and whole units of it become
 * particles in a fixed ring of slots. Random draws share one generator, so adding, skipping or
 * reordering a draw changes the animation from there on.
 */
#include "ui/editor/reactor/ReactorMotion.h"
#include "dsp/base/DspMath.h"

#include <cmath>

namespace kolvaray::ui
{

float ReactorMotion::intensity (float eye) const noexcept
{
    if ((levels.full <= 0.0f && levels.pulse <= 0.0f && levels.low <= 0.0f) || std::abs (shownEye) < 0.01f)
        return 0.0f;

    // DESTROY answers loudness and hits, ENHANCE the bass and hits.
    const auto k = (0.35f + 0.65f * std::abs (eye)) * std::abs (shownEye);
    // With both eye values at -1 and full and pulse at 0.5, k is 1 and the result is 0.6 + 0.8 =
    // 1.4.
    return shownEye < 0.0f ? (1.2f * levels.pulse + 1.6f * levels.full) * k
                           : (2.2f * levels.low + 0.8f * levels.pulse) * k;
}

void ReactorMotion::tick (float eye, juce::Point<float> centre, const FeelLevels* newLevels)
{
    // Closes 22 % of the remaining gap per call: from 0 toward 1 it shows 0.22, then 0.39, then
    // 0.53.
    shownEye += (eye - shownEye) * 0.22f;
    clock += dt;

    const auto enhance = std::max (shownEye, 0.0f);
    const auto destroy = std::max (-shownEye, 0.0f);
    const auto bright = smoothstep01 (1.25f * enhance);

    // Faster toward DESTROY, slower toward ENHANCE.
    spin += shownEye < 0.0f ? dt * (1.6f * shownEye * shownEye + 0.08f) : dt * (0.08f - 0.04f * bright);

    // No blinking deep on the DESTROY side; blinks grow rarer and slower toward ENHANCE.
    if (shownEye > -0.15f && blink <= 0.0f && clock > nextBlinkAt)
    {
        blink = 1.0f;
        nextBlinkAt = clock + (3.5f + 4.0f * random.nextFloat()) * (1.0f + 1.6f * bright);
    }

    // A blink that started above already loses its first share here. It lasts 6 ticks at the
    // neutral eye and 28 at full ENHANCE.
    if (blink > 0.0f)
        blink = std::max (0.0f, blink - (5.5f - 4.39f * bright) * dt);

    // The kick latches near full ENHANCE and lets go a little lower, so it does not chatter.
    if (shownEye >= 0.85f)
    {
        // The flash fires only on the tick that sets the latch, not while the latch holds.
        if (!kickLatched)
            kickFlash = 1.0f;

        kickLatched = true;
    }
    else if (shownEye < 0.8f)
    {
        kickLatched = false;
    }

    const auto target = kickLatched ? 3.0f : 0.0f;
    // A damped spring that pulls the offset to 3 pixels while latched and back to 0 afterwards.
    // Its damping is below critical, so it overshoots a little before it settles.
    const auto acceleration = (target - kickOffset) * 484.0f - kickVelocity * 25.96f;
    // Runs after the latch, so a new flash leaves its first tick at about 0.72 and is gone after
    // four.
    kickFlash = std::max (0.0f, kickFlash - 0.2777778f); // per tick, not per second
    kickVelocity += acceleration * dt;
    kickOffset += kickVelocity * dt;

    if (newLevels != nullptr)
        levels = *newLevels;

    // Must follow the copy of the levels, which intensity reads.
    const auto i = intensity (eye);
    // The constants come to a quarter of the bracketed rate per tick: a silent neutral face gains
    // 0.125, one particle every 8 ticks. The fraction left over carries into later ticks.
    spawnDebt += (5.0f * destroy * destroy + 0.5f + 1.6f * enhance) * (1.0f + i) * dt * 30.0f * 0.25f;

    while (spawnDebt >= 1.0f)
    {
        spawn (destroy, enhance, centre);
        spawnDebt -= 1.0f;
    }

    for (auto& p : particles)
    {
        if (p.life <= 0.0f)
            continue;

        p.life -= dt;
        p.y += p.vy * dt;
        p.x += p.vx * dt;

        if (p.wobble != 0)
            p.vx += (random.nextFloat() - 0.5f) * 90.0f * dt;
    }
}

// The draws are separate statements: their order is part of the animation.
void ReactorMotion::spawn (float destroy, float enhance, juce::Point<float> centre)
{
    // Takes the next slot in the ring even if its particle is still alive, so the oldest one gives
    // way when all 120 are in use.
    auto& p = particles[(size_t) nextParticle];
    nextParticle = (nextParticle + 1) % numParticles;

    // Drawn before the ember branch, which does not use it. Moving it below would shift the draws
    // that follow.
    const auto angle = twoPiFloat * random.nextFloat();

    if (destroy > 0.2f && random.nextFloat() < destroy)
    {
        p.x = centre.x + (random.nextFloat() - 0.5f) * 640.0f;
        p.y = centre.y + 140.0f + 120.0f * random.nextFloat();
        p.vx = (random.nextFloat() - 0.5f) * 40.0f;
        p.vy = -(110.0f + 220.0f * destroy * random.nextFloat());
        p.size = 1.2f + 2.2f * random.nextFloat();
        p.wobble = 1;
        p.kind = 0;
        p.life = p.maxLife = 0.8f + random.nextFloat();
        return;
    }

    const auto radius = 230.0f + 140.0f * random.nextFloat();
    p.x = centre.x + 1.35f * radius * std::cos (angle);
    p.y = centre.y + 0.75f * radius * std::sin (angle);
    p.wobble = 0;

    if (enhance > 0.0f)
    {
        p.vy = -(14.0f + 26.0f * enhance);
        p.vx = (random.nextFloat() - 0.5f) * 12.0f;
        p.size = 0.6f + random.nextFloat();
        p.kind = 1;
        p.life = p.maxLife = 3.0f + 2.0f * random.nextFloat();
    }
    else
    {
        p.vx = 6.0f * std::cos (angle);
        p.vy = 4.0f * std::sin (angle) - 8.0f;
        p.size = 1.2f + 1.2f * random.nextFloat();
        p.kind = 0;
        p.life = p.maxLife = 2.5f + 2.5f * random.nextFloat();
    }
}

} // namespace kolvaray::ui
