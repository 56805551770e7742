#pragma once

#include "dsp/base/ComponentDsp.h"

namespace kolvaray
{
class ChainProcessor;
}

#include <array>

// What the message thread sees of one running module: plain values the audio thread wrote for its last block,
// read without locks.
namespace kolvaray::ui
{

struct Live
{
    float meter = 0.0f;             // COMP and GATE: getMeter; CLIP and LIMITER: the block's gain reduction in dB
    float inputDb = -90.0f;         // CLIP, LIMITER, OTT
    float outputDb = -90.0f;        // CLIP, LIMITER, OTT
    float wetDb = -90.0f;           // DELAY, REVERB
    std::array<float, 3> bandDb{};  // OTT: low, mid and high gain change, signed
    float liveHz = 0.0f;            // FILTER and PHASER: the frequency the module runs at
    bool valid = false;             // the record carries values taken from a module
    ComponentDsp* module = nullptr; // borrowed from the chain's module table
};

// A linear peak in dB, floored at -90; -90 for silence.
float levelDb (float peak) noexcept;

// Fills the record from a CLIP, LIMITER, OTT, DELAY or REVERB module and marks it valid. A null module, a
// module of another class than the kind names, or any other kind leave the record as it was.
void fillLiveFromDsp (ComponentDsp* module, int kind, Live& record);

// The snapshot of the module at a stage id (kind x 10 + instance - 1) of a chain, or the neutral one when
// there is no chain. Allocates nothing.
Live fetchLive (const ChainProcessor* chain, int kind, int stageId);

} // namespace kolvaray::ui
