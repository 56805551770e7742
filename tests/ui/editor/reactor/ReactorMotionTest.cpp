#include "ui/editor/reactor/ReactorMotion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace kolvaray
{
namespace
{
    using ui::FeelLevels;
    using ui::ReactorMotion;

    const juce::Point<float> centre (500.0f, 260.0f);

    // A motion that already shows this eye, as the face starts on the parameter's value.
    ReactorMotion settledAt (float eye)
    {
        ReactorMotion m;
        m.shownEye = eye;
        return m;
    }

    int liveParticles (const ReactorMotion& m)
    {
        int n = 0;

        for (const auto& p : m.particles)
            n += p.life > 0.0f ? 1 : 0;

        return n;
    }

    TEST (ReactorMotion, EasesTheShownEyeByAFifthOfTheWayPerTick)
    {
        ReactorMotion m;

        for (int tick = 1; tick <= 30; ++tick)
        {
            m.tick (1.0f, centre, nullptr);
            ASSERT_NEAR (m.shownEye, 1.0f - std::pow (0.78f, (float) tick), 1.0e-5f) << tick;
        }

        EXPECT_NEAR (m.clock, 1.0f, 1.0e-5f);
    }

    // Two motions fed the same eye and levels stay identical in every field and particle: the animation
    // is a function of its inputs and the fixed seed.
    TEST (ReactorMotion, SameInputsGiveTheSameAnimation)
    {
        ReactorMotion a, b;
        const FeelLevels loud{0.8f, 1.0f, 0.6f};

        for (int tick = 0; tick < 600; ++tick)
        {
            const auto eye = std::sin ((float) tick * 0.013f);
            const auto* levels = tick % 7 == 0 ? &loud : nullptr;
            a.tick (eye, centre, levels);
            b.tick (eye, centre, levels);
        }

        EXPECT_EQ (a.shownEye, b.shownEye);
        EXPECT_EQ (a.spin, b.spin);
        EXPECT_EQ (a.blink, b.blink);
        EXPECT_EQ (a.nextBlinkAt, b.nextBlinkAt);
        EXPECT_EQ (a.kickOffset, b.kickOffset);
        EXPECT_EQ (a.nextParticle, b.nextParticle);
        EXPECT_EQ (a.spawnDebt, b.spawnDebt);
        EXPECT_EQ (std::memcmp (a.particles.data(), b.particles.data(), sizeof (a.particles)), 0);
        EXPECT_GT (liveParticles (a), 0);
    }

    TEST (ReactorMotion, TheFirstBlinkComesAfterTwoSecondsAndLastsAboutASixthOfASecondAtNeutral)
    {
        auto m = settledAt (0.0f);
        int started = -1, ended = -1;

        for (int tick = 1; tick <= 120 && ended < 0; ++tick)
        {
            const auto before = m.blink;
            m.tick (0.0f, centre, nullptr);

            if (before <= 0.0f && m.blink > 0.0f)
                started = tick;

            if (started > 0 && m.blink <= 0.0f)
                ended = tick;
        }

        ASSERT_GT (started, 0);
        EXPECT_TRUE (started == 60 || started == 61) << started; // the first tick past 2 s
        // Falling by 5.5 per second from the tick it starts on, it is over after six ticks: 0.18 s.
        EXPECT_EQ (ended - started, 5);
        // The next one 3.5 .. 7.5 s later.
        EXPECT_GE (m.nextBlinkAt - m.clock, 3.5f - 0.2f);
        EXPECT_LE (m.nextBlinkAt - m.clock, 7.5f);
    }

    TEST (ReactorMotion, NoBlinkStartsDeepOnTheDestroySideButOneInProgressFinishes)
    {
        auto deep = settledAt (-0.15f);

        for (int tick = 0; tick < 600; ++tick)
        {
            deep.tick (-0.15f, centre, nullptr);
            ASSERT_EQ (deep.blink, 0.0f) << tick;
        }

        auto running = settledAt (-0.15f);
        running.blink = 0.5f;
        running.tick (-0.15f, centre, nullptr);
        EXPECT_NEAR (running.blink, 0.5f - 5.5f / 30.0f, 1.0e-6f);
    }

    TEST (ReactorMotion, TheKickLatchesOnceAboveTheUpperThresholdAndReleasesBelowTheLower)
    {
        auto m = settledAt (0.84f);
        m.tick (0.84f, centre, nullptr);
        EXPECT_FALSE (m.kickLatched);

        // Rising through 0.85 latches and flashes; the flash falls by a fixed step per tick.
        m.shownEye = 0.86f;
        std::vector<float> flashes;

        for (int tick = 0; tick < 4; ++tick)
        {
            m.tick (0.86f, centre, nullptr);
            flashes.push_back (m.kickFlash);
        }

        EXPECT_TRUE (m.kickLatched);
        EXPECT_NEAR (flashes[0], 0.722f, 1.0e-3f);
        EXPECT_NEAR (flashes[1], 0.444f, 1.0e-3f);
        EXPECT_NEAR (flashes[2], 0.167f, 1.0e-3f);
        EXPECT_EQ (flashes[3], 0.0f);

        // The spring overshoots 3 px and settles there.
        float peak = 0.0f;

        for (int tick = 0; tick < 90; ++tick)
        {
            m.tick (0.86f, centre, nullptr);
            peak = std::max (peak, m.kickOffset);
        }

        EXPECT_GT (peak, 3.005f);
        EXPECT_NEAR (m.kickOffset, 3.0f, 0.01f);

        // Between the thresholds the latch holds, without a second flash.
        m.shownEye = 0.81f;
        m.tick (0.81f, centre, nullptr);
        EXPECT_TRUE (m.kickLatched);
        EXPECT_EQ (m.kickFlash, 0.0f);

        m.shownEye = 0.79f;
        m.tick (0.79f, centre, nullptr);
        EXPECT_FALSE (m.kickLatched);

        for (int tick = 0; tick < 120; ++tick)
            m.tick (0.79f, centre, nullptr);

        EXPECT_NEAR (m.kickOffset, 0.0f, 0.01f);
    }

    TEST (ReactorMotion, SpinsFasterTowardDestroyAndSlowerTowardEnhance)
    {
        const struct
        {
            float eye, radiansPerSecond;
        } cases[] = {{0.0f, 0.08f}, {-1.0f, 1.68f}, {-0.5f, 0.48f}, {1.0f, 0.04f}};

        for (const auto& c : cases)
        {
            auto m = settledAt (c.eye);
            m.tick (c.eye, centre, nullptr);
            EXPECT_NEAR (m.spin * 30.0f, c.radiansPerSecond, 1.0e-4f) << c.eye;
        }
    }

    TEST (ReactorMotion, SpawnRatesAndKindsBySide)
    {
        // In silence at neutral one drift particle every eighth tick.
        auto neutral = settledAt (0.0f);

        for (int tick = 0; tick < 80; ++tick)
            neutral.tick (0.0f, centre, nullptr);

        EXPECT_EQ (neutral.nextParticle, 10);

        for (int i = 0; i < 10; ++i)
        {
            const auto& p = neutral.particles[(size_t) i];
            EXPECT_EQ (p.kind, 0);
            EXPECT_EQ (p.wobble, 0);
            EXPECT_GE (p.maxLife, 2.5f);
            EXPECT_LE (p.maxLife, 5.0f);
        }

        // At full DESTROY 1.375 per tick, all embers.
        auto destroy = settledAt (-1.0f);

        for (int tick = 0; tick < 8; ++tick)
            destroy.tick (-1.0f, centre, nullptr);

        EXPECT_EQ (destroy.nextParticle, 11);

        for (int i = 0; i < 11; ++i)
            EXPECT_EQ (destroy.particles[(size_t) i].wobble, 1) << i;

        // At exactly -0.2 no embers.
        auto edge = settledAt (-0.2f);

        for (int tick = 0; tick < 200; ++tick)
            edge.tick (-0.2f, centre, nullptr);

        for (const auto& p : edge.particles)
            EXPECT_EQ (p.wobble, 0);

        // On the ENHANCE side sparks rise.
        auto enhance = settledAt (0.5f);

        for (int tick = 0; tick < 20; ++tick)
            enhance.tick (0.5f, centre, nullptr);

        ASSERT_GT (enhance.nextParticle, 0);
        EXPECT_EQ (enhance.particles[0].kind, 1);
        EXPECT_NEAR (enhance.particles[0].vy, -(14.0f + 26.0f * 0.5f), 1.0e-4f);
    }

    TEST (ReactorMotion, ParticlesStartOnTheEllipseAroundTheCentre)
    {
        auto m = settledAt (0.0f);

        for (int tick = 0; tick < 8; ++tick)
            m.tick (0.0f, centre, nullptr);

        ASSERT_EQ (m.nextParticle, 1);
        const auto& p = m.particles[0];
        // Spawned on this tick and moved by one step of its own velocity.
        const auto x = p.x - p.vx / 30.0f, y = p.y - p.vy / 30.0f;
        const auto radius = std::hypot ((x - centre.x) / 1.35f, (y - centre.y) / 0.75f);
        EXPECT_GE (radius, 230.0f - 0.1f);
        EXPECT_LE (radius, 370.0f + 0.1f);
    }

    TEST (ReactorMotion, AudioRaisesTheSpawnRateAndThe121stParticleTakesSlotZero)
    {
        const FeelLevels loud{1.0f, 1.0f, 1.0f};
        auto quiet = settledAt (1.0f), heard = settledAt (1.0f);

        for (int tick = 0; tick < 30; ++tick)
        {
            quiet.tick (1.0f, centre, nullptr);
            heard.tick (1.0f, centre, &loud);
        }

        EXPECT_EQ (heard.intensity (1.0f), 3.0f); // 2.2 low + 0.8 pulse at full eye
        EXPECT_GT (heard.nextParticle, 3 * quiet.nextParticle);

        // Spawning fast enough that slot 0 is still alive when the pool wraps: it is overwritten all the same.
        auto wrap = settledAt (-1.0f);
        auto before = wrap.particles[0];

        for (int tick = 0, spawned = 0; tick < 100 && spawned <= ReactorMotion::numParticles; ++tick)
        {
            const auto previous = wrap.nextParticle;
            before = wrap.particles[0];
            wrap.tick (-1.0f, centre, &loud);
            spawned += (wrap.nextParticle - previous + ReactorMotion::numParticles) % ReactorMotion::numParticles;
        }

        const auto& after = wrap.particles[0];
        EXPECT_GT (before.life, 0.0f) << "the old occupant was alive";
        EXPECT_NE (after.maxLife, before.maxLife);
        EXPECT_NEAR (after.life, after.maxLife - ReactorMotion::dt, 1.0e-5f);
    }

    TEST (ReactorMotion, SilenceOrTheCleanPointGiveNoIntensity)
    {
        auto m = settledAt (-1.0f);
        EXPECT_EQ (m.intensity (-1.0f), 0.0f);

        m.levels = {0.5f, 0.0f, 0.0f};
        EXPECT_NEAR (m.intensity (-1.0f), 1.6f * 0.5f, 1.0e-6f);

        m.shownEye = 0.005f;
        EXPECT_EQ (m.intensity (0.005f), 0.0f);
    }
} // namespace
} // namespace kolvaray
