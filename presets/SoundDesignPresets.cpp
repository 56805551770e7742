#include "presets/PresetBodies.h"

// Not yet written: each body builds nothing.

namespace kolvaray::presets
{

void buildEverythingBurns (PresetBuild&) {}
void buildBrokenGlass (PresetBuild&) {}
void buildBlackHole (PresetBuild&) {}
void buildRattleBox (PresetBuild&) {}
void buildChaosGarden (PresetBuild&) {}
void buildDialTone (PresetBuild&) {}

} // namespace kolvaray::presets
