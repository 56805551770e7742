#pragma once

#include <cstdint>

namespace kolvaray
{

// What the engine tells every module about the block it hands over.
struct ProcessContext
{
    // Channel 0 holds (L + R) / 2 and channel 1 (L - R) / 2; set for every stereo block.
    bool midSide = false;

    // Engine-rate samples to which the chain aligns its output.
    std::int32_t latency = 0;

    // Host tempo, 0 when the host gives none.
    double bpm = 0.0;

    // Scene index x 32 + chain index (bands 0..19, MASTER 20); keys per-chain noise.
    std::int32_t channelKey = 0;
};

} // namespace kolvaray
