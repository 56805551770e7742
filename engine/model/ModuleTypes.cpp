#include "ModuleTypes.h"

#include <juce_core/juce_core.h>

#include <array>

namespace kolvaray
{

namespace
{
    struct TypeRow
    {
        const char* name;
        char code;
        bool selfMix;
        std::int32_t paramCount;
        std::int32_t mixIndex;
    };

    // Indexed by type id - 1.
    constexpr TypeRow typeRows[kNumModuleTypes] = {
        {"AMP", 'a', true, 15, 6},     {"CLIP", 'c', false, 4, 3},     {"COMP", 'k', true, 8, 7},
        {"DELAY", 'y', true, 8, 6},    {"DISTORT", 'd', true, 9, 5},   {"EQ", 'e', false, 87, 40},
        {"FILTER", 'f', true, 10, 8},  {"GATE", 'g', false, 6, 5},     {"LIMITER", 'l', true, 5, 3},
        {"OTT", 'o', true, 15, 4},     {"PHASER", 'p', true, 12, 9},   {"REVERB", 'r', true, 23, 5},
        {"SPREADER", 's', true, 5, 4}, {"TRANSIENT", 't', true, 3, 2}, {"UTILITY", 'u', false, 8, 7},
        {"WIDTH", 'w', false, 3, 2},
    };

    constexpr ModuleTypeInfo noneRow{"", '?', false, false, 0, nullptr, -1};

    using TypeTable = std::array<ModuleTypeInfo, kNumModuleTypes + 1>;

    TypeTable buildTypeTable()
    {
        TypeTable table;
        table[0] = noneRow;

        for (int typeId = 1; typeId <= kNumModuleTypes; ++typeId)
        {
            const auto& row = typeRows[typeId - 1];
            const auto* params = typeId == ModuleType::eq ? buildEqParamTable() : constantParamTable (typeId);
            jassert (params != nullptr && row.paramCount <= kMaxParamsPerModule);
            table[(size_t) typeId] = {row.name, row.code, true, row.selfMix, row.paramCount, params, row.mixIndex};
        }

        return table;
    }
} // namespace

const ModuleTypeInfo& getModuleTypeInfo (std::int32_t typeId) noexcept
{
    static const TypeTable table = buildTypeTable();

    if (static_cast<std::uint32_t> (typeId) >= static_cast<std::uint32_t> (table.size()))
        return table[0];

    return table[(size_t) typeId];
}

} // namespace kolvaray
