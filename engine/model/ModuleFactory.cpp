/*
 * Turns a module type id into a newly created processing object, which the caller then owns
 * through the base type ComponentDsp. One switch makes the choice and keeps no state between
 * calls, so two slots of the same type get separate objects.
 */
#include "ModuleFactory.h"

#include "dsp/drive/AmpDsp.h"
#include "dsp/drive/DistDsp.h"
#include "dsp/modules/ClipDsp.h"
#include "dsp/modules/CompDsp.h"
#include "dsp/modules/DelayCompDsp.h"
#include "dsp/modules/EqCompDsp.h"
#include "dsp/modules/FilterDsp.h"
#include "dsp/modules/GateDsp.h"
#include "dsp/modules/LimiterDsp.h"
#include "dsp/modules/OttDsp.h"
#include "dsp/modules/PhaserDsp.h"
#include "dsp/modules/RoomDsp.h"
#include "dsp/modules/SpreaderDsp.h"
#include "dsp/modules/TransientDsp.h"
#include "dsp/modules/UtilityDsp.h"
#include "dsp/modules/WidthDsp.h"
#include "engine/model/ModuleTypes.h"
#include "engine/runtime/StubDsp.h"

namespace kolvaray
{

// The make_unique cases allocate on the heap, so call this where allocation is acceptable. The
// cases are written out by hand: a new type id reaches StubDsp until it has a case of its own.
std::unique_ptr<ComponentDsp> createDsp (std::int32_t typeId, juce::dsp::ConvolutionMessageQueue& queue)
{
    juce::ignoreUnused (queue);

    switch (typeId)
    {
        case ModuleType::amp:
            // The one module that is handed the shared convolution queue.
            return std::make_unique<AmpDsp> (queue);

        case ModuleType::clip:
            return std::make_unique<ClipDsp>();

        case ModuleType::comp:
            return std::make_unique<CompDsp>();

        case ModuleType::delay:
            return std::make_unique<DelayCompDsp>();

        case ModuleType::distort:
            return std::make_unique<DistDsp>();

        case ModuleType::eq:
            return std::make_unique<EqCompDsp>();

        case ModuleType::filter:
            return std::make_unique<FilterDsp>();

        case ModuleType::gate:
            return std::make_unique<GateDsp>();

        case ModuleType::limiter:
            return std::make_unique<LimiterDsp>();

        case ModuleType::ott:
            return makeOttDsp();

        case ModuleType::phaser:
            return std::make_unique<PhaserDsp>();

        case ModuleType::reverb:
            return std::make_unique<RoomDsp>();

        case ModuleType::spreader:
            return std::make_unique<SpreaderDsp>();

        case ModuleType::transient:
            return std::make_unique<TransientDsp>();

        case ModuleType::utility:
            return makeUtilityDsp();

        case ModuleType::width:
            return std::make_unique<WidthDsp>();

        // Ids outside 1..16 end here, including the 0 that a failed parseParamId leaves behind, so
        // the caller gets a StubDsp instead of a null pointer.
        default:
            return std::make_unique<StubDsp>();
    }
}

} // namespace kolvaray
