#pragma once

#include "dsp/modules/DynamicsBlocks.h"
#include "dsp/modules/ReverbEngines.h"
#include "dsp/modules/RoomModel.h"
#include "dsp/modules/RoomNetwork.h"

#include <juce_audio_basics/juce_audio_basics.h>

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

    double sampleRate = 48000.0;
    ReverbPrimitives::DelayLine earlyLeft, earlyRight;
    ReverbPrimitives::DelayLine preDelayLeft, preDelayRight;
    ReverbPrimitives::Allpass diffusers[8]; // left chain of four, then right chain of four
    RoomCore core;
    Biquad absorbLeft, absorbRight;
    Biquad shelfLeft, shelfRight;
    float lowCutState[2][2] = {};
    float lowCutCoefficient[2] = {1.0f, 1.0f};
    RoomTankState tuning;
    RoomParams designed{};
    float tapDelay[numTaps] = {};
    float tapGainLeft[numTaps] = {};
    float tapGainRight[numTaps] = {};
    float tapDelayTarget[numTaps] = {};
    float tapGainLeftTarget[numTaps] = {};
    float tapGainRightTarget[numTaps] = {};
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
