#include "ModuleTypes.h"

#include <juce_core/juce_core.h>

#include <array>
#include <string_view>

namespace kolvaray
{

namespace
{
    struct KindRow
    {
        std::int32_t typeId;
        const char* name;
        char code;
        bool selfMix;
        std::int32_t mixIndex;
        ParamTable params;
    };

    // Indexed by type id - 1.
    constexpr KindRow kindRows[] = {
#define KOLVARAY_KIND_ROW(kind, id, name, code, selfMix, mixIndex, params, Module)                                     \
    {id, name, code, selfMix, mixIndex, paramTableOf (params)},
        KOLVARAY_MODULE_KINDS (KOLVARAY_KIND_ROW)
#undef KOLVARAY_KIND_ROW
    };

    static_assert (std::size (kindRows) == (size_t) kNumModuleTypes);

    // The Mix position must name a "Mix" row; a generated table is checked by the tests once it is built.
    constexpr bool mixNamesMix (const KindRow& row)
    {
        if (row.params.rows == nullptr)
            return row.params.generate != nullptr;

        return row.mixIndex >= 0 && row.mixIndex < row.params.count &&
               std::string_view (row.params.rows[row.mixIndex].name) == "Mix";
    }

    // Type ids and code letters are stored in states and presets: ids run 1, 2, ... in row order, and every
    // kind has its own lower-case letter.
    constexpr bool rowsAreWellFormed()
    {
        for (std::int32_t i = 0; i < kNumModuleTypes; ++i)
        {
            const auto& row = kindRows[i];

            if (row.typeId != i + 1 || row.code < 'a' || row.code > 'z' || std::string_view (row.name).empty())
                return false;

            if (row.params.count < 1 || row.params.count > kMaxParamsPerModule || !mixNamesMix (row))
                return false;

            for (std::int32_t j = 0; j < i; ++j)
                if (kindRows[j].code == row.code || std::string_view (kindRows[j].name) == row.name)
                    return false;
        }

        return true;
    }

    static_assert (rowsAreWellFormed(), "a row of KOLVARAY_MODULE_KINDS breaks the rules above");

    // The EQ's rows are generated; its Mix is one of its own controls.
    static_assert (kindRows[ModuleType::eq - 1].mixIndex ==
                   moduleParams::firstEqOwnParam + positionOf (moduleParams::eqOwnParams, "Mix"));

    constexpr ModuleTypeInfo noneRow{"", '?', false, false, 0, nullptr, -1};

    using TypeTable = std::array<ModuleTypeInfo, kNumModuleTypes + 1>;

    TypeTable buildTypeTable()
    {
        TypeTable table;
        table[0] = noneRow;

        for (int typeId = 1; typeId <= kNumModuleTypes; ++typeId)
        {
            const auto& row = kindRows[typeId - 1];
            const auto* params = row.params.generate != nullptr ? row.params.generate() : row.params.rows;
            jassert (params != nullptr);
            table[(size_t) typeId] = {row.name, row.code, true, row.selfMix, row.params.count, params, row.mixIndex};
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

const ParamSpec* constantParamTable (std::int32_t typeId) noexcept
{
    if (static_cast<std::uint32_t> (typeId) - 1u >= static_cast<std::uint32_t> (kNumModuleTypes))
        return nullptr;

    return kindRows[typeId - 1].params.rows;
}

} // namespace kolvaray
