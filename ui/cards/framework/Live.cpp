#include "ui/cards/framework/Live.h"

#include "engine/model/ModuleTypes.h"
#include "engine/runtime/ChainProcessor.h"
#include "engine/runtime/ComponentDsp.h"

namespace kolvaray::ui
{

// The levels of CLIP, DELAY, LIMITER, OTT and REVERB are read from their module classes by the cards' own
// reader; until then their snapshots carry the module alone, not valid.
Live fetchLive (const ChainProcessor* chain, int kind, int stageId)
{
    Live live;

    if (chain == nullptr)
    {
        live.liveHz = kind == ModuleType::filter ? 1000.0f : 800.0f;
        return live;
    }

    live.module = chain->getModule (stageId);

    switch (kind)
    {
        case ModuleType::comp:
        case ModuleType::gate:
            live.meter = live.module != nullptr ? live.module->getMeter() : 0.0f;
            live.valid = true;
            break;

        case ModuleType::filter:
        case ModuleType::phaser:
            live.liveHz = live.module != nullptr ? live.module->getMeter() : 0.0f;
            live.valid = true;
            break;

        default:
            break;
    }

    return live;
}

} // namespace kolvaray::ui
