#include "presets/PresetBodies.h"

// Not yet written: each body builds nothing.

namespace kolvaray::presets
{

void buildBrokenRadio (PresetBuild&) {}
void buildCardboardCab (PresetBuild&) {}
void buildDustyCassette (PresetBuild&) {}
void buildPillowTalk (PresetBuild&) {}
void buildLaptopSpeaker (PresetBuild&) {}
void buildTinCanTelephone (PresetBuild&) {}
void buildCrushedSunday (PresetBuild&) {}
void buildBasementDemo (PresetBuild&) {}

} // namespace kolvaray::presets
