#include "presets/PresetBodies.h"

// Not yet written: each body builds nothing.

namespace kolvaray::presets
{

void buildDefault (PresetBuild&) {}

} // namespace kolvaray::presets
