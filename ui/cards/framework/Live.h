#pragma once

namespace kolvaray
{
class ChainProcessor;
class ComponentDsp;
} // namespace kolvaray

namespace kolvaray::ui
{

// A card's view of one slot's module in the running engine, taken on the message thread without locks.
// The module pointer is borrowed from the chain's table: it is valid only while the module stays there.
struct Live
{
    float meter = 0.0f;
    float inputDb = -90.0f;
    float outputDb = -90.0f;
    float wetDb = -90.0f;
    float bandDb[3] = {0.0f, 0.0f, 0.0f};
    float liveHz = 0.0f;
    bool valid = false;
    ComponentDsp* module = nullptr;
};

// The snapshot of the module at a stage id (kind x 10 + instance - 1) of a chain, or the neutral one when
// there is no chain. Allocates nothing.
Live fetchLive (const ChainProcessor* chain, int kind, int stageId);

} // namespace kolvaray::ui
