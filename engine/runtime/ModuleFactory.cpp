#include "ModuleFactory.h"

#include "dsp/base/ModuleCreation.h"
#include "engine/model/ModuleTypes.h"
#include "engine/runtime/StubDsp.h"

namespace kolvaray
{

// Each module's source file instantiates createModule for its class; here the row's class name is enough.
#define KOLVARAY_DECLARE_MODULE(kind, id, name, code, selfMix, mixIndex, params, Module)                               \
    class Module;                                                                                                      \
    extern template std::unique_ptr<ComponentDsp> createModule<Module>();
KOLVARAY_MODULE_KINDS (KOLVARAY_DECLARE_MODULE)
#undef KOLVARAY_DECLARE_MODULE

namespace
{
    using Maker = std::unique_ptr<ComponentDsp> (*)();

    // Indexed by type id - 1, in the rows' order (whose ids the type table checks).
    constexpr Maker makers[] = {
#define KOLVARAY_MODULE_MAKER(kind, id, name, code, selfMix, mixIndex, params, Module) &createModule<Module>,
        KOLVARAY_MODULE_KINDS (KOLVARAY_MODULE_MAKER)
#undef KOLVARAY_MODULE_MAKER
    };

    static_assert (std::size (makers) == (size_t) kNumModuleTypes);
} // namespace

std::unique_ptr<ComponentDsp> createDsp (std::int32_t typeId)
{
    if (static_cast<std::uint32_t> (typeId) - 1u >= static_cast<std::uint32_t> (kNumModuleTypes))
        return std::make_unique<StubDsp>();

    return makers[typeId - 1]();
}

} // namespace kolvaray
