#pragma once

#include "dsp/base/ComponentDsp.h"

#include <memory>

namespace kolvaray
{

// How the module factory makes the module class of a kind's row. Each module's source file instantiates it
// for its class, so the factory needs the class's name only, from the row.
template <class Module> std::unique_ptr<ComponentDsp> createModule()
{
    return std::make_unique<Module>();
}

} // namespace kolvaray
