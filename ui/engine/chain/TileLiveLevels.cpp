/*
 * Turns a running chain's meters into the two 0..1 numbers a tile shows, its level and its heat.
 * The chain's peak first becomes a chain-wide level; a slot then takes its module's own reading
 * where there is a usable one and otherwise falls back on that chain level, scaled by its mix.
 * Heat comes last, because it is a product of the finished level. Nothing is kept between calls:
 * the caller holds the values it last showed and compares them with the new ones.
 */
#include "ui/engine/chain/TileLiveLevels.h"

#include "engine/model/ModuleTypes.h"
#include "engine/runtime/ChainProcessor.h"
#include "ui/cards/LiveSnapshot.h"

#include <algorithm>
#include <cmath>

namespace kolvaray::ui
{

namespace
{
    // How much of the scene's heat each kind carries: the drive kinds most, the level kinds a little.
    float heatWeight (int kind) noexcept
    {
        switch (kind)
        {
            case ModuleType::distort:
                return 1.0f;
            case ModuleType::amp:
                return 0.85f;
            case ModuleType::clip:
                return 0.8f;
            case ModuleType::ott:
                return 0.3f;
            case ModuleType::limiter:
                return 0.25f;
            default:
                return 0.0f;
        }
    }

    float stripOf (float db) noexcept
    {
        return (db + 60.0f) / 60.0f;
    }
} // namespace

float chainLevelOf (const ChainProcessor* chain)
{
    if (chain == nullptr)
        return 0.0f;

    const float peak = chain->peak.load (std::memory_order_relaxed);

    // Negated so that a NaN peak also ends here, before the logarithm.
    if (!(peak > 0.0f))
        return 0.0f;

    return std::clamp (stripOf (std::max (20.0f * std::log10 (peak), -90.0f)), 0.0f, 1.0f);
}

TileLevels slotTileLevels (const ChainProcessor* chain, const SlotRecord& slot, float chainLevel, bool destroySide,
                           float heatDrive)
{
    if (slot.bypassed)
        return {};

    const int kind = slot.typeId;
    const int stage = slot.stageId();
    ComponentDsp* module = chain != nullptr && stage < kNumStageIds ? chain->getModule (stage) : nullptr;

    Live live;
    bool metered = false;

    switch (kind)
    {
        case ModuleType::clip:
        case ModuleType::delay:
        case ModuleType::limiter:
        case ModuleType::ott:
        case ModuleType::reverb:
            fillLiveFromDsp (module, kind, live);
            metered = live.valid;
            break;

        case ModuleType::comp:
        case ModuleType::gate:
            live.meter = module != nullptr ? module->getMeter() : 0.0f;
            metered = true;
            break;

        default:
            break;
    }

    const auto& info = getModuleTypeInfo (kind);
    const float mix = info.mixIndex >= 0 ? slot.params[info.mixIndex] : 1.0f;
    // A fully dry slot still shows 35% of the chain level; a mix of 0.5 shows 67.5%.
    const float mixEstimate = (mix * 0.65f + 0.35f) * chainLevel;

    float level = mixEstimate;

    if (metered)
    {
        // The module's meter comes first, full at 12 (6 gives 0.5), then its output, then its wet
        // level; with none of them the estimate stays.
        if (live.meter > 0.05f)
            level = live.meter / 12.0f;
        else if (live.outputDb > -89.0f)
            level = stripOf (live.outputDb);
        else if (live.wetDb > -89.0f)
            level = stripOf (live.wetDb);
    }

    // A stale or broken module value must not reach the painters as NaN.
    level = std::isfinite (level) ? std::clamp (level, 0.0f, 1.0f) : 0.0f;

    float heat = 0.0f;

    // With heatDrive 0.5, a distort slot at level 0.5 gets (0.4 + 0.2) * 1 * 0.5 * 1.6 = 0.48.
    if (destroySide && heatDrive > heatThreshold)
        heat = std::clamp ((heatDrive * 0.8f + 0.2f) * heatWeight (kind) * level * 1.6f, 0.0f, 1.0f);

    return {level, heat};
}

bool tileLevelsMoved (const TileLevels& shown, const TileLevels& now) noexcept
{
    return std::abs (now.level - shown.level) > liveLevelStep || std::abs (now.heat - shown.heat) > liveLevelStep;
}

} // namespace kolvaray::ui
