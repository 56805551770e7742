/*
 * Pins the two lookup tables indexed by algorithm, one for voicing and one for level, to known
 * numbers. Chosen voicing rows are compared field by field through one helper, and a loop over all
 * algorithms then checks the rules that tie category, fold path, core rate and rate code together,
 * so rows outside the list are partly covered too. Both tables are reached through table() and an
 * index that clamps, which the tests prove by comparing addresses. A change to a listed entry must
 * be repeated in the numbers here.
 */
#include "engine/model/AlgorithmVoicing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace kolvaray
{
namespace
{
    struct Row
    {
        int algorithm;
        // Filled by position in the rows below, so the numbers follow the declaration order of
        // AlgorithmVoicing; swapping two float fields there would still compile and put values in
        // the wrong place.
        AlgorithmVoicing expected;
    };

    // Rows of every distinct shape in the table.
    const Row rows[] = {
        {0, {1, 12.0f, 0.0f, 5500.0f, 7000.0f, 0.0f, 0, 0, 0.0f, 1.0f, 0.6f, 0.0f, 2, 1}},
        {1, {1, 12.0f, 0.0f, 3000.0f, 7000.0f, 0.0f, 0, 0, 0.0f, 1.0f, 0.6f, 0.0f, 4, 1}},
        {2, {0, 0.0f, 0.0f, 0.0f, 7000.0f, 0.0f, 0, 0, 0.0f, 1.0f, 0.6f, 0.0f, 2, 0}},
        {7, {1, 2.0f, 0.0f, 5500.0f, 7000.0f, 0.0f, 0, 0, 0.0f, 1.0f, 0.6f, 0.0f, 2, 1}},
        {10, {1, 0.0f, 0.0f, 3000.0f, 7000.0f, 0.0f, 0, 0, 0.0f, 0.5f, 0.15f, 0.0f, 4, 1}},
        {11, {1, 10.0f, 0.0f, 5500.0f, 7000.0f, 0.0f, 0, 0, 0.0f, 0.5f, 0.6f, 0.0f, 2, 1}},
        {12, {1, 1.5f, 0.0f, 5500.0f, 7000.0f, 0.0f, 0, 0, 0.0f, 1.0f, 0.6f, 0.0f, 2, 1}},
        {13, {2, 6.0f, 22.0f, 3000.0f, 8000.0f, 1.0f, 0, 0, 0.0f, 1.0f, 0.6f, 150.0f, 1, 1}},
        {14, {2, 4.0f, 26.0f, 3000.0f, 10000.0f, 1.0f, 1, 0, 0.0f, 1.0f, 0.6f, 150.0f, 1, 1}},
        {20, {2, 6.0f, 48.0f, 0.0f, 12000.0f, 0.0f, 0, 1, 0.0f, 1.0f, 0.6f, 300.0f, 1, 0}},
        {22, {2, 8.0f, 48.0f, 8000.0f, 8000.0f, 1.0f, 0, 0, 0.0f, 1.0f, 0.6f, 300.0f, 1, 0}},
        {23, {1, 2.0f, 0.0f, 5500.0f, 7000.0f, 0.0f, 0, 0, 0.0f, 0.0f, 0.3f, 0.0f, 2, 1}},
        {27, {1, 3.0f, 0.0f, 3000.0f, 7000.0f, 0.0f, 0, 0, 0.0f, 0.5f, 0.6f, 0.0f, 4, 1}},
        {32, {2, 12.0f, 60.0f, 3600.0f, 10000.0f, 1.0f, 0, 1, 0.0f, 1.0f, 0.6f, 150.0f, 1, 1}},
        {34, {2, 6.0f, 60.0f, 4000.0f, 7000.0f, 1.0f, 0, 0, 0.0f, 1.0f, 0.6f, 300.0f, 1, 1}},
        {37, {2, 10.0f, 40.0f, 3000.0f, 10000.0f, 1.0f, 0, 1, 0.0f, 1.0f, 0.6f, 150.0f, 1, 1}},
        {38, {2, 6.0f, 28.0f, 4500.0f, 10000.0f, 1.0f, 0, 1, 0.0f, 0.3f, 0.6f, 150.0f, 1, 1}},
        {39, {2, 14.0f, 60.0f, 0.0f, 10000.0f, 1.0f, 0, 0, 0.0f, 1.0f, 0.6f, 300.0f, 1, 0}},
        {40, {2, 8.0f, 34.0f, 3000.0f, 10000.0f, 1.0f, 1, 0, 0.0f, 1.0f, 0.6f, 150.0f, 1, 1}},
        {43, {2, 6.0f, 30.0f, 3000.0f, 8000.0f, 1.0f, 0, 0, 0.0f, 1.0f, 0.6f, 150.0f, 1, 1}},
    };

    // EXPECT is used rather than ASSERT, so a single run reports every field that differs in a
    // row. A field added to AlgorithmVoicing goes unchecked until it gets a line here.
    void expectRow (const AlgorithmVoicing& got, const AlgorithmVoicing& want, int algorithm)
    {
        // Adds the algorithm number to any failure below, which otherwise would only name the
        // field.
        SCOPED_TRACE (algorithm);
        EXPECT_EQ (got.category, want.category);
        EXPECT_FLOAT_EQ (got.driveDbHalf, want.driveDbHalf);
        EXPECT_FLOAT_EQ (got.driveDbFull, want.driveDbFull);
        EXPECT_FLOAT_EQ (got.lowPassHz, want.lowPassHz);
        EXPECT_FLOAT_EQ (got.postCornerHz, want.postCornerHz);
        EXPECT_FLOAT_EQ (got.characterTarget, want.characterTarget);
        EXPECT_EQ (got.foldPath, want.foldPath);
        EXPECT_EQ (got.coreRate, want.coreRate);
        EXPECT_FLOAT_EQ (got.clipScale, want.clipScale);
        EXPECT_FLOAT_EQ (got.trimFull, want.trimFull);
        EXPECT_FLOAT_EQ (got.trimHalf, want.trimHalf);
        EXPECT_FLOAT_EQ (got.highPassHz, want.highPassHz);
        EXPECT_EQ (got.rateCode, want.rateCode);
        EXPECT_EQ (got.steepLowPass, want.steepLowPass);
    }

    TEST (AlgorithmVoicing, ListedRows)
    {
        for (const auto& row : rows)
            expectRow (AlgorithmVoicing::table()[row.algorithm], row.expected, row.algorithm);
    }

    TEST (AlgorithmVoicing, IndexesClampToTheTable)
    {
        // Held by reference because the checks compare the addresses of entries: equal addresses
        // prove that -3 lands on the first entry and 50 on the last, where equal values could come
        // from two similar rows.
        const auto& table = AlgorithmVoicing::table();
        EXPECT_EQ (&table[-3], &table[0]);
        EXPECT_EQ (&table[50], &table[43]);
        EXPECT_EQ (AlgorithmVoicing::Table::size(), 44);
    }

    TEST (AlgorithmVoicing, CategoriesAndTheirRates)
    {
        const int direct[] = {13, 14, 15, 16, 20, 22, 24, 32, 34, 36, 37, 38, 39, 40, 43};
        const int folding[] = {14, 15, 16, 40};
        const int atCoreRate[] = {20, 32, 37, 38};
        const int halfRate[] = {1, 9, 10, 19, 21, 26, 27, 28, 30, 31, 33, 35};
        // The list is taken by reference to keep its array type; a by-value parameter would decay
        // to a pointer and std::begin would not compile.
        const auto contains = [] (const auto& list, int a)
        { return std::find (std::begin (list), std::end (list), a) != std::end (list); };

        for (int a = 0; a < kNumDistAlgorithms; ++a)
        {
            SCOPED_TRACE (a);
            const auto& row = AlgorithmVoicing::table()[a];
            // Algorithm 2 alone has category 0, those in the direct list have 2 and the rest have
            // 1: 14 gives 2, 5 gives 1.
            const int expectedCategory = a == 2 ? 0 : (contains (direct, a) ? 2 : 1);
            EXPECT_EQ (row.category, expectedCategory);
            EXPECT_EQ (row.foldPath != 0, contains (folding, a));
            EXPECT_EQ (row.coreRate != 0, contains (atCoreRate, a));
            EXPECT_FLOAT_EQ (row.clipScale, 0.0f);

            // A direct voice expects 1 whatever the lists say. Otherwise the halfRate list
            // decides: algorithm 1 expects 4, algorithm 0 expects 2, and algorithm 2, which is in
            // neither list, also expects 2.
            const int expectedRate =
                row.category == AlgorithmVoicing::directVoice ? 1 : (contains (halfRate, a) ? 4 : 2);
            EXPECT_EQ (row.rateCode, expectedRate);

            // These three values are fixed for category 1 only; direct voices vary them, for
            // example 13 with an 8000 Hz post corner and a 150 Hz high-pass.
            if (row.category == AlgorithmVoicing::residueVoice)
            {
                EXPECT_EQ (row.steepLowPass, 1);
                EXPECT_FLOAT_EQ (row.postCornerHz, 7000.0f);
                EXPECT_FLOAT_EQ (row.highPassHz, 0.0f);
            }
        }
    }

    TEST (AlgorithmLevel, ResidueRows)
    {
        struct LevelRow
        {
            int algorithm;
            // The loop below reads up to numSteps - 1, so this length must not fall below
            // numSteps.
            float levels[10];
        };

        // Levels need not rise at each step: algorithm 31 climbs to 3.269, dips to 2.971 and ends
        // at 5.423. That is why the check over all residue voices compares only the first and last
        // step.
        const LevelRow expected[] = {
            {0, {0.694f, 0.975f, 1.362f, 1.881f, 2.543f, 3.316f, 4.099f, 4.767f, 5.257f, 5.59f}},
            {10, {4.488f, 4.823f, 5.113f, 5.335f, 5.484f, 5.577f, 5.637f, 5.677f, 5.704f, 5.723f}},
            {23, {0.149f, 0.534f, 1.142f, 1.993f, 3.065f, 4.246f, 5.344f, 6.208f, 6.813f, 7.22f}},
            {31, {1.568f, 2.093f, 2.658f, 3.109f, 3.269f, 3.123f, 2.971f, 3.555f, 4.606f, 5.423f}},
            {42, {1.163f, 1.633f, 2.277f, 3.136f, 4.208f, 5.367f, 6.186f, 5.984f, 5.431f, 5.945f}},
        };

        for (const auto& row : expected)
            for (int i = 0; i < AlgorithmLevel::numSteps; ++i)
                EXPECT_FLOAT_EQ (AlgorithmLevel::table()[row.algorithm].levels[i], row.levels[i])
                    << row.algorithm << " " << i;

        // Every residue voice has a measured row: louder at full drive than at none.
        for (int a = 0; a < kNumDistAlgorithms; ++a)
            if (AlgorithmVoicing::table()[a].category == AlgorithmVoicing::residueVoice)
                EXPECT_GT (AlgorithmLevel::table()[a].levels[9], AlgorithmLevel::table()[a].levels[0]) << a;

        // One step outside either end is enough to show the clamp, and 44 is the first index past
        // the last row.
        EXPECT_EQ (&AlgorithmLevel::table()[-1], &AlgorithmLevel::table()[0]);
        EXPECT_EQ (&AlgorithmLevel::table()[44], &AlgorithmLevel::table()[43]);
    }

} // namespace
} // namespace kolvaray
