/*
 * Turns a slot's settings into a tail length in seconds, by one formula for the algorithmic engine
 * and another that designs the room and reads its delays.
 */
#include "ReverbTailEstimate.h"

#include "dsp/modules/ReverbEngines.h"
#include "dsp/modules/ReverbSettings.h"
#include "dsp/modules/RoomModel.h"

#include <algorithm>
#include <cmath>

namespace kolvaray
{
namespace
{
    // Time after the decay for the last audible part to fade.
    constexpr double releaseMarginSeconds = 0.25;
} // namespace

double reverbTailSeconds (const SlotRecord& slot) noexcept
{
    const auto settings = makeReverbSettings (slot);
    // The negated comparison also sends a NaN mix to 0.
    if (!(settings.mix > 0.001f))
        return 0.0;

    const double decay = std::clamp ((double) settings.decay, 0.0, 1.0);

    if (settings.model == 0)
    {
        const auto engine = getReverbEngineInfo (1);
        const double seconds = engine.rtMin + (engine.rtMax - engine.rtMin) * decay;
        const double preDelayMs = std::max ((double) settings.preDelayMs, 0.0) + engine.basePreDelayMs;
        return 1.5 * seconds + preDelayMs / 1000.0 + releaseMarginSeconds;
    }

    const auto room = makeRoomParams (slot);
    const auto tuning = computeReverbTuning (room);
    // Same curve as rt60 in makeRoomParams; decay 0.5 gives about 1.1 s.
    const double roomDecay = 0.2 * std::pow (30.0, decay);
    // The slowest band sets the tail; the floor of 1 stops ratios below 1 from cutting it under
    // the mid decay.
    const double ratio = std::max ({1.0, (double) room.lfRatio, (double) room.hfRatio});
    const double onsetMs = tuning[RoomTankState::latePreDelayMs];
    const double reflectionMs = tuning[RoomTankState::latestReflectionMs];
    return roomDecay * (ratio + 0.5) + std::max (onsetMs, reflectionMs) / 1000.0 + releaseMarginSeconds;
}

} // namespace kolvaray
