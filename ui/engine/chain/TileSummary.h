#pragma once

#include "engine/model/SlotRecords.h"

#include <juce_core/juce_core.h>

namespace kolvaray::ui
{

// The one-line summary of a slot's main setting on its chain tile: the algorithm, the mode, a level or a time;
// empty for an unknown kind.
juce::String chainTileSubtitle (const SlotRecord& slot);

} // namespace kolvaray::ui
