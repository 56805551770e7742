/*
 * Turns the output samples that arrived since the last tick into three levels between 0 and 1:
 * loudness, hits and bass. update() copies the new samples out of the ring and hands them to
 * process(), or calls relax() when none came; both end in followLevels(), which smooths the levels
 * and writes the outputs. Filters, envelopes and the hold-off count carry over from call to call,
 * so samples must come in time order.
 */
#include "ui/editor/reactor/ReactorFeel.h"

#include "processor/AnalysisRings.h"

#include <algorithm>
#include <cmath>

namespace kolvaray::ui
{

namespace
{
    // 0 for silence, else the mean square in dB placed between lo and hi.
    float levelOf (double meanSquare, float lo, float hi)
    {
        // The floor of -120 dB keeps zero away from log10. A mean square of 0.01 is -20 dB, which
        // between -48 and -8 gives 28 / 40 = 0.7.
        if (meanSquare <= 1.0e-12)
            return 0.0f;

        const auto db = 10.0f * (float) std::log10 (meanSquare);
        return juce::jlimit (0.0f, 1.0f, (db - lo) / (hi - lo));
    }

    float follow (float value, float target, float dt, float tauUp, float tauDown)
    {
        // Rising and falling have their own time constants. With dt at 1/30 s, a tau of 0.04
        // closes about 57 % of the gap in one step, one of 0.25 about 12 %.
        const auto tau = target > value ? tauUp : tauDown;
        return value + (target - value) * (1.0f - std::exp (-dt / tau));
    }
} // namespace

void AudioFeel::update (const OutputScopeRing& ring, double sampleRate, float dt)
{
    if (!primed)
    {
        // The first call starts at the ring's present count, so older output is not taken for new
        // input.
        lastCount = ring.published();
        primed = true;
    }

    // The samples that arrived since the last tick, at most a ring's worth; left and right keep their
    // largest size, so a steady stream allocates only on the first ticks.
    const auto capacity = (size_t) std::max (ring.size, 0);
    left.resize (std::max (left.size(), capacity));
    right.resize (std::max (right.size(), capacity));

    const auto got = ring.read (lastCount, ring.size, left.data(), right.data());
    lastCount = got.first + (std::uint32_t) got.length;

    if (got.length > 0)
    {
        process (left.data(), right.data(), got.length, sampleRate, dt);
        return;
    }

    relax (dt);
}

void AudioFeel::relax (float dt)
{
    fastEnv *= 0.5f;
    slowEnv *= 0.8f;
    lp1 = lp2 = 0.0f;

    followLevels (0.0f, 0.0f, false, dt);
}

void AudioFeel::followLevels (float targetA, float targetB, bool hit, float dt)
{
    // A level that has all but faded into silence is silence.
    levelA = follow (levelA, targetA, dt, 0.04f, 0.25f);
    if (levelA < 0.004f && targetA <= 0.0f)
        levelA = 0.0f;

    levelB = follow (levelB, targetB, dt, 0.06f, 0.35f);
    if (levelB < 0.004f && targetB <= 0.0f)
        levelB = 0.0f;

    pulseEnv = hit ? 1.0f : std::max (0.0f, pulseEnv - dt / 0.1f);
    full = levelA;
    pulse = pulseEnv;
    low = levelB;
}

void AudioFeel::process (const float* l, const float* r, int count, double sampleRate, float dt)
{
    if (count <= 0)
        return;

    const auto fs = (float) (sampleRate > 1000.0 ? sampleRate : 48000.0);
    // 1256.6371 is 2 pi times 200 Hz.
    const auto a = std::exp (-1256.6371f / fs);
    const auto fastAttack = 1.0f - std::exp (-1.0f / (0.0005f * fs));
    const auto fastRelease = 1.0f - std::exp (-1.0f / (0.012f * fs));
    const auto slowAttack = 1.0f - std::exp (-1.0f / (0.08f * fs));
    const auto slowRelease = 1.0f - std::exp (-1.0f / (0.35f * fs));
    const auto holdOff = (int) (0.09f * fs);

    double sumLow = 0.0, sumAll = 0.0;
    bool hit = false;

    for (int i = 0; i < count; ++i)
    {
        const auto m = (l[i] + (r != nullptr ? r[i] : l[i])) * 0.5f;
        const auto magnitude = std::abs (m);
        lp1 += (m - lp1) * (1.0f - a);
        lp2 += (lp1 - lp2) * (1.0f - a);
        fastEnv += (magnitude - fastEnv) * (magnitude > fastEnv ? fastAttack : fastRelease);
        slowEnv += (magnitude - slowEnv) * (magnitude > slowEnv ? slowAttack : slowRelease);
        sumLow += (double) lp2 * (double) lp2;
        sumAll += (double) m * (double) m;

        // For 0.09 s of samples after a hit, 4320 at 48 kHz, no new one is looked for. After that
        // the fast envelope must stand clear of the slow one: with slowEnv at 0.1 it has to pass
        // 0.2.
        if (samplesSinceHit < holdOff)
        {
            ++samplesSinceHit;
        }
        else if (fastEnv > 0.04f && fastEnv > 1.8f * slowEnv + 0.02f)
        {
            hit = true;
            samplesSinceHit = 0;
        }
    }

    followLevels (levelOf (sumAll / count, -48.0f, -8.0f), levelOf (sumLow / count, -52.0f, -14.0f), hit, dt);
}

} // namespace kolvaray::ui
