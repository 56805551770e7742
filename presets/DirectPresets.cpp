#include "presets/PresetBodies.h"

// Not yet written: each body builds nothing.

namespace kolvaray::presets
{

void buildPhasedRiddim (PresetBuild&) {}
void buildSawRipper (PresetBuild&) {}
void buildNeuroReese (PresetBuild&) {}
void buildTubeVocalSheen (PresetBuild&) {}
void buildTapeGlueDrums (PresetBuild&) {}
void buildAirLift (PresetBuild&) {}
void buildWideSaturator (PresetBuild&) {}
void buildSpaceIntoFuzz (PresetBuild&) {}
void buildGatedCrush (PresetBuild&) {}

} // namespace kolvaray::presets
