#include "presets/PresetBodies.h"

// Not yet written: each body builds nothing.

namespace kolvaray::presets
{

void buildCleanDoor (PresetBuild&) {}
void buildFirstLight (PresetBuild&) {}
void buildVelvetLid (PresetBuild&) {}
void buildConsoleLift (PresetBuild&) {}
void buildBusGluePlus (PresetBuild&) {}
void buildMasteringDust (PresetBuild&) {}
void buildParallelHeat (PresetBuild&) {}
void buildWideWarmth (PresetBuild&) {}
void buildIronSmile (PresetBuild&) {}

} // namespace kolvaray::presets
