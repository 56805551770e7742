/*
 * Copies a REVERB slot's parameters into per-block settings, turning the EARLY level into a linear
 * gain.
 */
#include "ReverbSettings.h"

#include <cmath>

namespace kolvaray
{

float earlyLevelToGain (float dB) noexcept
{
    if (dB <= -24.0f)
        return 0.0f;
    if (dB == 0.0f)
        return 1.0f;
    // Just above -24 dB this still gives about 0.063, so the cut to 0 is a step.
    return std::pow (10.0f, dB / 20.0f);
}

ReverbSettings makeReverbSettings (const SlotRecord& slot) noexcept
{
    ReverbSettings s;
    const float* p = slot.params;
    s.size = p[ReverbParam::size];
    s.decay = p[ReverbParam::decay];
    s.damp = p[ReverbParam::damp];
    s.preDelayMs = p[ReverbParam::preDelay];
    s.lowCut = p[ReverbParam::lowCut];
    s.mix = p[ReverbParam::mix];
    s.width = p[ReverbParam::width];
    s.earlyGain = earlyLevelToGain (p[ReverbParam::early]);
    // The cast drops the fraction: 0.9 selects model 0, which leaves room at its defaults.
    s.model = (std::int32_t) p[ReverbParam::model];

    if (s.model != 0)
        s.room = makeRoomParams (slot);

    return s;
}

} // namespace kolvaray
