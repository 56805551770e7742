#include "presets/PresetBodies.h"

// Not yet written: each body builds nothing.

namespace kolvaray::presets
{

void buildPadSmear (PresetBuild&) {}
void buildSawTeeth (PresetBuild&) {}
void buildAcidDrive (PresetBuild&) {}
void buildGlassFold (PresetBuild&) {}
void buildOrganGrit (PresetBuild&) {}
void buildLeadBite (PresetBuild&) {}
void buildSuperPad (PresetBuild&) {}
void buildDigitalLava (PresetBuild&) {}

} // namespace kolvaray::presets
