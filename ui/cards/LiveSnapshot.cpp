/*
 * Copies the meters of one running module into a plain record for the cards to draw. fetchLive
 * looks the module up in the chain, then either reads its general meter through the base class or
 * hands it to fillLiveFromDsp, which needs the concrete class for its peaks and reductions. The
 * values are separate atomics read one by one, so a record isn't a single consistent moment.
 */
#include "ui/cards/LiveSnapshot.h"

#include "dsp/modules/ClipDsp.h"
#include "dsp/modules/DelayCompDsp.h"
#include "dsp/modules/LimiterDsp.h"
#include "dsp/modules/OttDsp.h"
#include "dsp/modules/RoomDsp.h"
#include "engine/model/ModuleTypes.h"
#include "engine/runtime/ChainProcessor.h"

#include <algorithm>
#include <cmath>

namespace kolvaray::ui
{

// Half scale gives about -6 dB, and 0.00001 would be -100 but stops at -90. The test also sends a
// NaN to the floor, as it fails every comparison.
float levelDb (float peak) noexcept
{
    return peak > 0.0f ? std::max (20.0f * std::log10 (peak), -90.0f) : -90.0f;
}

void fillLiveFromDsp (ComponentDsp* module, int kind, Live& record)
{
    // The table may still hold a module of another kind for a moment after a sync: test the class, not the id.
    switch (kind)
    {
        case ModuleType::clip:
            // The cast gives null for a null module as well as for another class, so both cases
            // skip the reads. Relaxed loads are enough, as each number is shown by itself and
            // guards no other data.
            if (auto* clip = dynamic_cast<ClipDsp*> (module))
            {
                record.meter = clip->clipReduction.load (std::memory_order_relaxed);
                record.inputDb = levelDb (clip->inputPeak.load (std::memory_order_relaxed));
                record.outputDb = levelDb (clip->outputPeak.load (std::memory_order_relaxed));
                record.valid = true;
            }
            break;

        case ModuleType::limiter:
            if (auto* limiter = dynamic_cast<LimiterDsp*> (module))
            {
                record.meter = limiter->core.largestReduction.load (std::memory_order_relaxed);
                record.inputDb = levelDb (limiter->core.inputPeak.load (std::memory_order_relaxed));
                record.outputDb = levelDb (limiter->core.outputPeak.load (std::memory_order_relaxed));
                record.valid = true;
            }
            break;

        case ModuleType::ott:
            if (auto* ott = dynamic_cast<OttDsp*> (module))
            {
                record.inputDb = levelDb (ott->core.inputPeak.load (std::memory_order_relaxed));
                record.outputDb = levelDb (ott->core.outputPeak.load (std::memory_order_relaxed));

                // The three may come from neighbouring blocks, a difference no meter shows.
                for (size_t b = 0; b < record.bandDb.size(); ++b)
                    record.bandDb[b] = ott->core.bandGains[b].load (std::memory_order_relaxed);

                record.valid = true;
            }
            break;

        case ModuleType::delay:
            if (auto* delay = dynamic_cast<DelayCompDsp*> (module))
            {
                // The input and output levels keep their -90 dB defaults for this kind, since just
                // the wet level is read.
                record.wetDb = levelDb (delay->meter.load (std::memory_order_relaxed));
                record.valid = true;
            }
            break;

        case ModuleType::reverb:
            if (auto* reverb = dynamic_cast<RoomDsp*> (module))
            {
                record.wetDb = levelDb (reverb->meter.load (std::memory_order_relaxed));
                record.valid = true;
            }
            break;

        default:
            break;
    }
}

Live fetchLive (const ChainProcessor* chain, int kind, int stageId)
{
    Live live;

    if (chain == nullptr)
    {
        // Without a chain the record stays invalid with no module, but still carries a plausible
        // frequency to draw: 1000 Hz for a filter, 800 Hz otherwise.
        live.liveHz = kind == ModuleType::filter ? 1000.0f : 800.0f;
        return live;
    }

    // The pointer is stored before the class is tested, so it can be set in a record that isn't
    // valid.
    live.module = chain->getModule (stageId);

    switch (kind)
    {
        case ModuleType::clip:
        case ModuleType::delay:
        case ModuleType::limiter:
        case ModuleType::ott:
        case ModuleType::reverb:
            fillLiveFromDsp (live.module, kind, live);
            break;

        case ModuleType::comp:
        case ModuleType::gate:
            // getMeter is reached through the base class, so these kinds need no cast; an empty
            // table entry reads as 0.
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
