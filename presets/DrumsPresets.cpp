#include "presets/PresetBodies.h"

// Not yet written: each body builds nothing.

namespace kolvaray::presets
{

void buildParallelSmash (PresetBuild&) {}
void buildKickAnvil (PresetBuild&) {}
void buildSnareCrack (PresetBuild&) {}
void buildOverheadSilk (PresetBuild&) {}
void buildBusSmack (PresetBuild&) {}
void buildTomThump (PresetBuild&) {}
void buildTapeKit (PresetBuild&) {}
void buildGarageKit (PresetBuild&) {}
void buildHatSizzle (PresetBuild&) {}

} // namespace kolvaray::presets
