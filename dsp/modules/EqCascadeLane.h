#pragma once

#include "dsp/base/BiquadCascade.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace kolvaray
{

// Where an EQ band works on a stereo block.
namespace EqLane
{
    enum : int
    {
        stereo = 0,
        mid = 1,
        side = 2
    };
}

// Runs a cascade over samples [start, start + length) of the block on a lane: Stereo filters each
// channel with its own state pair (any lane value but 1 and 2 counts as Stereo); Mid and Side filter
// the mid (first state pair) or side (second state pair) of the block, formed from left and right
// unless ms says the block already holds mid and side. On one channel, Mid filters it and Side
// leaves it alone.
void processCascadeLane (juce::AudioBuffer<float>& block, BiquadCascade& cascade, int lane, bool ms, int channels,
                         int start, int length) noexcept;

} // namespace kolvaray
