#pragma once

#include "dsp/modules/DynamicsBlocks.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <vector>

namespace kolvaray
{

struct SpreadParams
{
    float delayMs = 10.0f;
    float width = 1.0f;
    float lowMonoHz = 150.0f;
    bool invert = false;
    float mix = 1.0f;
};

// Haas widening: the mono signal above the low-mono corner, delayed by up to 30 ms, is added to
// the side, so highs and mids spread while the bass stays centred. The amount ramps across each
// block, the delay glides with a 20 ms one-pole and the corner by a quarter of the way per block.
class SpreadCore
{
public:
    void prepare (double newSampleRate);
    void reset() noexcept;

    // Needs two channels; midSide means channel 0 holds mid and channel 1 side.
    void process (juce::AudioBuffer<float>& block, const SpreadParams& params, bool midSide) noexcept;

    double sampleRate = 48000.0;
    std::vector<float> delayBuffer;
    std::int32_t writeIndex = 0;
    Lr4Crossover crossover;
    float smoothing = 0.999f;
    float currentDelay = -1.0f;
    float currentAmount = 0.0f;
    float designedHz = -1.0f;
    float glidedHz = -1.0f;
    bool firstBlock = true;
};

} // namespace kolvaray
