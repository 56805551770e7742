#pragma once

#include "engine/model/SlotRecords.h"

namespace kolvaray
{

// How long the REVERB slot keeps sounding after its input stops, in seconds; 0 when its MIX is
// at or below 0.001. The algorithmic engine from its decay range and pre-delay; the room engines
// from the room's decay time and ratios and the later of the late onset and the latest reflection
// of the designed room.
double reverbTailSeconds (const SlotRecord& slot) noexcept;

} // namespace kolvaray
