#include "presets/PresetBodies.h"

// Not yet written: each body builds nothing.

namespace kolvaray::presets
{

void buildVocalHalo (PresetBuild&) {}
void buildWarmBreath (PresetBuild&) {}
void buildGravelBed (PresetBuild&) {}
void buildPhoneCall (PresetBuild&) {}
void buildRadioGhost (PresetBuild&) {}
void buildPresenceLift (PresetBuild&) {}
void buildSilkLead (PresetBuild&) {}
void buildVoxSqueeze (PresetBuild&) {}
void buildChoirBloom (PresetBuild&) {}

} // namespace kolvaray::presets
