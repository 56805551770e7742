/*
 * Checks the helpers that tie listed enum positions to the rows of a parameter table, and the
 * lookup that goes from a name back to a row. One small table serves both tests. namesRows and
 * namesEveryRow get the same arguments in each case, so a case shows where a correct but partial
 * list parts the two answers.
 */
#include "engine/model/ModuleKinds.h"

#include <gtest/gtest.h>

#include <initializer_list>

using namespace kolvaray;

namespace
{
constexpr ParamSpec fixture[] = {
    {"Drive", "DRIVE", 0.0f, 1.0f, 0.0f, false, false, 0.0f, ParamKind::continuous, false, false},
    {"Tone", "TONE", 0.0f, 1.0f, 0.0f, false, false, 0.0f, ParamKind::continuous, false, false},
    {"Mix", "MIX", 0.0f, 1.0f, 1.0f, false, false, 0.0f, ParamKind::continuous, false, false},
};

// A listed position minus first must be the index of the row with that name. With first at 40,
// position 41 is row 1, "Tone", and passes, while 39 gives -1 and is refused.
struct TieCase
{
    const char* what;
    std::initializer_list<ParamPosition> positions;
    int first;
    bool namesRows;
    bool namesEveryRow;
};

// The guard that ties a module's parameter-position enum to its table: what it must accept and what it must stop.
const TieCase tieCases[] = {
    {"every row at its place", {{0, "Drive"}, {1, "Tone"}, {2, "Mix"}}, 0, true, true},
    {"listed out of order", {{2, "Mix"}, {0, "Drive"}, {1, "Tone"}}, 0, true, true},
    {"rows after an offset", {{40, "Drive"}, {41, "Tone"}, {42, "Mix"}}, 40, true, true},
    {"some rows only", {{0, "Drive"}, {2, "Mix"}}, 0, true, false},
    {"two positions swapped", {{0, "Tone"}, {1, "Drive"}, {2, "Mix"}}, 0, false, false},
    {"a name's case", {{0, "drive"}, {1, "Tone"}, {2, "Mix"}}, 0, false, false},
    {"a row named twice", {{0, "Drive"}, {0, "Drive"}, {2, "Mix"}}, 0, true, false},
    {"a position past the table", {{0, "Drive"}, {1, "Tone"}, {2, "Mix"}, {3, "Out"}}, 0, false, false},
    {"a position before the offset", {{39, "Drive"}, {41, "Tone"}, {42, "Mix"}}, 40, false, false},
    {"a prefix of a name", {{0, "Drive"}, {1, "Ton"}, {2, "Mix"}}, 0, false, false},
};
} // namespace

TEST (ModuleKinds, PositionTieAcceptsOnlyPositionsThatNameTheirRows)
{
    for (const auto& c : tieCases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (namesRows (fixture, c.positions, c.first), c.namesRows);
        // Counting entries would not be enough: Drive, Drive, Mix has three entries for three
        // rows, yet row 1 is never named, so the answer is false.
        EXPECT_EQ (namesEveryRow (fixture, c.positions, c.first), c.namesEveryRow);
    }
}

TEST (ModuleKinds, PositionOfFindsRowsByExactName)
{
    EXPECT_EQ (positionOf (fixture, "Drive"), 0);
    EXPECT_EQ (positionOf (fixture, "Mix"), 2);
    // The comparison is case-sensitive, and a miss gives -1, which no row index can equal.
    EXPECT_EQ (positionOf (fixture, "mix"), -1);
    EXPECT_EQ (positionOf (fixture, ""), -1);
}
