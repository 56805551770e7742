#include "presets/PresetBodies.h"

// Not yet written: each body builds nothing.

namespace kolvaray::presets
{

void buildThreeBandsOfTrouble (PresetBuild&) {}
void buildAirBudget (PresetBuild&) {}
void buildHairline (PresetBuild&) {}
void buildFourCorners (PresetBuild&) {}
void buildSmileCurve (PresetBuild&) {}
void buildMidForward (PresetBuild&) {}
void buildHighLowSplit (PresetBuild&) {}
void buildTightAndDark (PresetBuild&) {}
void buildPresenceBand (PresetBuild&) {}
void buildLowCutHeat (PresetBuild&) {}

} // namespace kolvaray::presets
