#include "presets/PresetBodies.h"

// Not yet written: each body builds nothing.

namespace kolvaray::presets
{

void buildSubSafeGrit (PresetBuild&) {}
void buildLowHearth (PresetBuild&) {}
void buildRustBloom (PresetBuild&) {}
void buildToothFairy (PresetBuild&) {}
void buildSubGrind (PresetBuild&) {}
void buildFridgeBass (PresetBuild&) {}
void buildFuzzBass (PresetBuild&) {}
void buildOctaveGhost (PresetBuild&) {}
void buildPluckWarm (PresetBuild&) {}

} // namespace kolvaray::presets
