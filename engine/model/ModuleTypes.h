#pragma once

#include <cstdint>

namespace kolvaray
{

// Limits of the data model.
constexpr int kNumModuleTypes = 16;
constexpr int kMaxModulesPerChannel = 10;
constexpr int kMaxInstancesPerType = 10;
constexpr int kNumStageIds = (kNumModuleTypes + 1) * kMaxInstancesPerType; // 170
constexpr int kMaxParamsPerModule = 88;
constexpr int kMaxBandsPerScene = 20;
constexpr int kMaxLinksPerChannel = 2 + kMaxModulesPerChannel * kMaxParamsPerModule; // 882
constexpr int kNumMacros = 8;

// Type ids, alphabetical; 0 is "none".
namespace ModuleType
{
    enum : int
    {
        none = 0,
        amp = 1,
        clip = 2,
        comp = 3,
        delay = 4,
        distort = 5,
        eq = 6,
        filter = 7,
        gate = 8,
        limiter = 9,
        ott = 10,
        phaser = 11,
        reverb = 12,
        spreader = 13,
        transient = 14,
        utility = 15,
        width = 16
    };
}

// How a parameter's value is read and moved.
namespace ParamKind
{
    enum : std::uint8_t
    {
        continuous = 0,
        choice = 1,
        toggle = 2
    };
}

struct ParamSpec
{
    const char* name;  // short name, the tail of the parameter id ("Drive" in "d1Drive")
    const char* label; // capital label ("DRIVE")
    float minValue;
    float maxValue;
    float defaultValue;
    bool logScale;     // eye and macro movement in the log domain
    bool followsEye;   // follows the eye unless "_f" says otherwise
    float startValue;  // value at the clean point when following by default without "_s"
    std::uint8_t kind; // ParamKind
    bool clampOnRead;  // clamp to [min, max] when read from the tree
    bool hidden;       // left out of the EYE MAP list
};

struct ModuleTypeInfo
{
    const char* name; // "AMP"; empty in the "none" row
    char code;        // slot id letter; '?' in the "none" row
    bool isModule;
    bool selfMix;     // the module applies its own Mix
    std::int32_t paramCount;
    const ParamSpec* params;
    std::int32_t mixIndex; // -1 in the "none" row
};

// Any id outside 1..16 answers with the "none" row. Thread-safe.
const ModuleTypeInfo& getModuleTypeInfo (std::int32_t typeId) noexcept;

// Fills the EQ's generated table; runs once inside the first table build.
const ParamSpec* buildEqParamTable();

// The fixed parameter table of a kind, for every kind but the EQ (whose table is generated);
// nullptr for the EQ and for ids outside 1..16. Callers other than the type table use getModuleTypeInfo.
const ParamSpec* constantParamTable (std::int32_t typeId) noexcept;

} // namespace kolvaray
