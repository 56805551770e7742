#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace kolvaray
{
struct OutputScopeRing;
}

namespace kolvaray::ui
{

// The reactor face's ear: follows the loudness, the bass and the hits of the final output from the
// processor's scope ring, once per animation tick, on the message thread.
class AudioFeel
{
public:
    // Reads what the audio thread wrote since the last call; relaxes toward silence when nothing came.
    void update (const OutputScopeRing& ring, double sampleRate, float dt);

    // Follows `count` new samples; `right` may be null for one channel.
    void process (const float* left, const float* right, int count, double sampleRate, float dt);

    // Outputs, 0..1.
    float full = 0.0f;  // loudness
    float pulse = 0.0f; // a hit, decaying over 0.1 s
    float low = 0.0f;   // loudness below 200 Hz

    float levelA = 0.0f, levelB = 0.0f, pulseEnv = 0.0f;
    float lp1 = 0.0f, lp2 = 0.0f; // two cascaded one-pole low-passes at 200 Hz
    float fastEnv = 0.0f, slowEnv = 0.0f;
    int samplesSinceHit = 1048576;
    std::uint32_t lastCount = 0;
    bool primed = false;

private:
    void relax (float dt);
    void followLevels (float targetA, float targetB, bool hit, float dt);

    // The newest samples; resized per tick, so they keep the ring's size as capacity.
    std::vector<float> left, right;
};

} // namespace kolvaray::ui
