#pragma once

#include "dsp/modules/DynamicsBlocks.h"
#include "dsp/modules/ReverbEngines.h"
#include "dsp/modules/RoomModel.h"
#include "dsp/modules/RoomNetwork.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <vector>

namespace kolvaray
{

// The room reverb: 21 early reflections as taps on the dry input, a pre-delayed, shelved and
// diffused feed into the room network, a low cut and width on the wet sum, and the direct sound
// at its own level. Designed anew when the room changes; every audible setting glides.
class ReverbTail
{
public:
    static constexpr int numTaps = RoomTankState::numReflections;

    struct Early
    {
        float left = 0.0f;
        float right = 0.0f;
    };

    ReverbTail() noexcept;

    // Message thread: sizes every line for the rate.
    void prepare (double newSampleRate);

    // Clears the signal and forces a new design whose values are taken at once.
    void reset() noexcept;

    // Up to two channels in place; returns the block's largest wet sample.
    float process (juce::AudioBuffer<float>& block, const RoomParams& rp) noexcept;

    void design (const RoomParams& rp) noexcept;
    Early processEarly (float inL, float inR) noexcept;

    const RoomTankState& getTuning() const noexcept { return tuning; }
    float getPreDelayTarget() const noexcept { return preDelay.target; }

private:
    struct Smoothed
    {
        float current, target;
    };

    // The tap arrays hold whole registers of four; the lanes past the last tap stay 0 and are
    // never summed.
    static constexpr int paddedTaps = (numTaps + 3) / 4 * 4;

    // Both channels of a line in one ring of (left, right) pairs: the channels always read at the
    // same delay, so one load gives both.
    struct PairRing
    {
        std::vector<float> buffer;
        std::uint32_t mask = 0;
        std::uint32_t writeIndex = 0;

        void prepare (std::uint32_t size);
        void clear() noexcept;
    };

    double sampleRate = 48000.0;
    PairRing early, preDelayRing;
    // Left chain stage j beside right chain stage j, each at the position and limit of a ring of its
    // own length.
    PairRing diffuserRing[4];
    std::uint32_t diffuserOffset[4][2] = {};
    float diffuserFrac[4][2] = {};
    float diffuserGain = 0.5f; // the plain allpass's gain until the first design
    float preDelayLimit = 0.0f;
    RoomCore core;
    Biquad absorbLeft, absorbRight;
    Biquad shelfLeft, shelfRight;
    float lowCutState[2][2] = {};
    float lowCutCoefficient[2] = {1.0f, 1.0f};
    RoomTankState tuning;
    RoomParams designed{};
    alignas (16) float tapDelay[paddedTaps] = {};
    alignas (16) float tapDelayTarget[paddedTaps] = {};
    alignas (16) float tapGain[2 * paddedTaps] = {}; // (left, right) per tap
    alignas (16) float tapGainTarget[2 * paddedTaps] = {};
    float earlyLimit = 0.0f;
    Smoothed preDelay{0.0f, 0.0f}, direct{1.0f, 1.0f}, late{0.0f, 0.0f}, width{1.0f, 1.0f};
    float c30 = 0.001f, c50 = 0.001f, c80 = 0.001f;
    bool snap = true;
    bool isDesigned = false;

public:
    // Set by the module when it cleared this engine while resting, cleared by process.
    bool idle = false;

private:
    bool lowPassOn = false;
    float lowPassCoefficient = 1.0f;
    float lowPassState[2] = {};
};

} // namespace kolvaray
