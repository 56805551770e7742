#pragma once

#include "dsp/base/ComponentDsp.h"

#include <cstdint>
#include <memory>

namespace kolvaray
{

// The one place the engine makes modules: a new object of the module class that the type id's row of
// KOLVARAY_MODULE_KINDS names, and a StubDsp, which leaves audio untouched, for every other id. Message
// thread, under the calling chain's module lock.
std::unique_ptr<ComponentDsp> createDsp (std::int32_t typeId);

} // namespace kolvaray
