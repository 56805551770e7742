#include "presets/PresetBodies.h"

// Not yet written: each body builds nothing.

namespace kolvaray::presets
{

void buildWireChoir (PresetBuild&) {}
void buildStairwellEcho (PresetBuild&) {}
void buildHalfWaveHush (PresetBuild&) {}
void buildGapTeeth (PresetBuild&) {}
void buildOctaveShimmer (PresetBuild&) {}
void buildSideways (PresetBuild&) {}

} // namespace kolvaray::presets
