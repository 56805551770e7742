#pragma once

#include "SlotRecords.h"

namespace kolvaray
{

// How long the REVERB slot keeps sounding after its input stops, in seconds; 0 when its MIX is
// at or below 0.001. The room engines (ENGINE 1 and 2) are estimated from their decay time and
// ratios with a fixed allowance for the late onset and the reflections, which errs long.
double reverbTailSeconds (const SlotRecord& slot) noexcept;

} // namespace kolvaray
