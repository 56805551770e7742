#pragma once

#include "engine/model/SceneRecord.h"

namespace kolvaray
{

// DELAY divisions in beats, by DIVISION 0..17.
inline constexpr double kDelayDivisionBeats[18] = {
    1.0 / 24.0, 1.0 / 16.0, 1.0 / 12.0, 3.0 / 32.0, 1.0 / 8.0, 1.0 / 6.0, 3.0 / 16.0, 1.0 / 4.0, 1.0 / 3.0,
    3.0 / 8.0,  1.0 / 2.0,  2.0 / 3.0,  3.0 / 4.0,  1.0,       4.0 / 3.0, 3.0 / 2.0,  2.0,       3.0,
};

// How long the DELAY slot keeps sounding after its input stops, in seconds (at most 30). A synced
// division is taken at 60 beats per minute.
double delayTailSeconds (const SlotRecord& slot) noexcept;

// 0 for a bypassed slot and for kinds without a tail.
double slotTailSeconds (const SlotRecord& slot) noexcept;

// The MASTER's tail plus, in a multiband scene, the longest band tail; channels that are off count 0.
double sceneTailSeconds (const SceneRecord& scene) noexcept;

} // namespace kolvaray
