#include "presets/PresetBodies.h"

// Not yet written: each body builds nothing.

namespace kolvaray::presets
{

void buildAmpInABox (PresetBuild&) {}
void buildOpenBackChime (PresetBuild&) {}
void buildFuzzWall (PresetBuild&) {}
void buildBritCrunch (PresetBuild&) {}
void buildTweedBreak (PresetBuild&) {}
void buildWallOfStacks (PresetBuild&) {}
void buildSpringSurf (PresetBuild&) {}
void buildPedalStack (PresetBuild&) {}
void buildAcousticBloom (PresetBuild&) {}

} // namespace kolvaray::presets
