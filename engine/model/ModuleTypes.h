#pragma once

#include "engine/model/ModuleKinds.h"

#include <cstdint>

namespace kolvaray
{

// Type ids, from the rows of KOLVARAY_MODULE_KINDS; 0 is "none".
namespace ModuleType
{
    enum : int
    {
        none = 0,
#define KOLVARAY_KIND_ID(kind, id, ...) kind = id,
        KOLVARAY_MODULE_KINDS (KOLVARAY_KIND_ID)
#undef KOLVARAY_KIND_ID
    };
} // namespace ModuleType

// Limits of the data model.
#define KOLVARAY_COUNT_KIND(...) +1
constexpr int kNumModuleTypes = 0 KOLVARAY_MODULE_KINDS (KOLVARAY_COUNT_KIND); // 16
#undef KOLVARAY_COUNT_KIND
constexpr int kMaxModulesPerChannel = 10;
constexpr int kMaxInstancesPerType = 10;
constexpr int kNumStageIds = (kNumModuleTypes + 1) * kMaxInstancesPerType; // 170
constexpr int kMaxParamsPerModule = 88;
constexpr int kMaxBandsPerScene = 20;
constexpr int kMaxLinksPerChannel = 2 + kMaxModulesPerChannel * kMaxParamsPerModule; // 882
constexpr int kNumMacros = 8;

struct ModuleTypeInfo
{
    const char* name; // "AMP"; empty in the "none" row
    char code;        // slot id letter; '?' in the "none" row
    bool isModule;
    bool selfMix; // the module applies its own Mix
    std::int32_t paramCount;
    const ParamSpec* params;
    std::int32_t mixIndex; // -1 in the "none" row
};

// Any id outside 1..kNumModuleTypes answers with the "none" row. Thread-safe.
const ModuleTypeInfo& getModuleTypeInfo (std::int32_t typeId) noexcept;

// The fixed parameter table of a kind, for every kind but the EQ (whose table is generated); nullptr for
// the EQ and for ids outside 1..kNumModuleTypes. Callers other than the type table use getModuleTypeInfo.
const ParamSpec* constantParamTable (std::int32_t typeId) noexcept;

} // namespace kolvaray
