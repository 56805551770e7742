/*
 * Checks the drive compensation tables on three levels: against published rows with wide
 * tolerances, against fresh measurements with narrow ones, and for limits that hold across whole
 * tables. The makeup table is indexed by algorithm, drive point and character point, the delay
 * table by algorithm, rate point and character point. The last test leaves the committed data
 * aside and runs the lookup functions on small hand-filled tables, so a failure there points to
 * the interpolation and not to the stored numbers.
 */
#include "dsp/drive/DistCompTables.h"
#include "tools/DistCompMeasure.h"

#include <gtest/gtest.h>

using namespace kolvaray;

namespace
{
struct PublishedMakeup
{
    int algorithm;
    // Index in 6 dB steps of drive: point 2 is 12 dB and point 8 is 48 dB.
    int drivePoint;
    // One makeup gain in dB per character point, from character 0 to 1 in steps of 0.25.
    float values[5];
    float toleranceDb;
};

// The published rows. The measurement's reference level follows the drive; the HARD CLIP row
// at 12 dB implies a hotter reference at the lowest character than at the others, which no
// single level reproduces, hence its wider tolerance.
const PublishedMakeup publishedMakeup[] = {
    {7, 0, {2.98f, 5.20f, 6.23f, 6.76f, 7.06f}, 0.5f},        {7, 8, {1.82f, 1.83f, 1.83f, 1.83f, 1.84f}, 0.5f},
    {43, 0, {0.04f, 0.04f, 0.04f, 0.04f, 0.04f}, 0.5f},       {43, 8, {0.27f, 0.06f, 0.01f, 0.01f, 0.01f}, 0.5f},
    {43, 2, {-2.25f, -4.13f, -4.88f, -4.91f, -4.92f}, 1.75f},
};

struct PublishedDelay
{
    int algorithm;
    int characterPoint;
    int firstRate;
    // Delays in samples at consecutive rate points starting at firstRate; the length sets how many
    // rates are checked, so a one-value row tests a single rate.
    std::vector<float> values;
};

const PublishedDelay publishedDelay[] = {
    {7, 0, 0, {0.49f, 0.54f, 0.76f, 0.79f, 1.22f, 1.27f, 1.49f, 1.51f, 1.65f, 1.66f}},
    {43, 0, 0, {0.18f, 0.19f, 0.20f, 0.21f, 0.34f, 0.37f, 0.57f, 0.60f, 0.81f, 0.83f}},
    {19, 0, 0, {0.06f}},
    {19, 4, 0, {0.00f}},
};

// An absolute margin: a published 1.66 accepts table entries from 1.26 to 2.06.
constexpr float delayToleranceSamples = 0.4f;
} // namespace

TEST (DistCompTables, PublishedMakeupRowsAreMet)
{
    for (const auto& row : publishedMakeup)
        for (int c = 0; c < 5; ++c)
            EXPECT_NEAR (distGainCompTable[(size_t) row.algorithm][(size_t) row.drivePoint][(size_t) c], row.values[c],
                         row.toleranceDb)
                << "algorithm " << row.algorithm << " drive point " << row.drivePoint << " character point " << c;
}

TEST (DistCompTables, PublishedDelayRowsAreMet)
{
    for (const auto& row : publishedDelay)
        for (size_t r = 0; r < row.values.size(); ++r)
            EXPECT_NEAR (
                distGroupDelayTable[(size_t) row.algorithm][(size_t) row.firstRate + r][(size_t) row.characterPoint],
                row.values[r], delayToleranceSamples)
                << "algorithm " << row.algorithm << " rate point " << row.firstRate + r;
}

TEST (DistCompTables, CircuitAlgorithmsHaveNoCompensation)
{
    // The list is written out by hand, so a change in which algorithms go without compensation has
    // to be repeated here.
    for (int a : {0, 1, 2, 3, 4, 5, 6, 17, 25, 26, 27, 29})
    {
        for (const auto& row : distGainCompTable[(size_t) a])
            for (float v : row)
                EXPECT_EQ (v, 0.0f) << a;

        for (const auto& row : distGroupDelayTable[(size_t) a])
            for (float v : row)
                EXPECT_EQ (v, 0.0f) << a;
    }
}

// Every delay fits into the latency the algorithm reports, so the fractional stage that tops
// the wet path up to it never needs a negative delay.
TEST (DistCompTables, DelaysStayWithinTheAlgorithmLatency)
{
    for (int a = 0; a < numDistAlgorithms; ++a)
        for (int r = 0; r < numReferenceRates; ++r)
            for (float v : distGroupDelayTable[(size_t) a][(size_t) r])
            {
                EXPECT_GE (v, 0.0f);
                EXPECT_LE (v, (float) getDistLatencyRow (a)[(size_t) r]) << a << " rate point " << r;
            }
}

// The committed tables still match the shaper: a handful of entries measured again.
TEST (DistCompTables, ReMeasuredEntriesMatchTheCommittedTables)
{
    // Table indices, not control values: {8, 3, 1} means algorithm 8 at 18 dB drive and character
    // 0.25.
    const struct
    {
        int algorithm, drivePoint, characterPoint;
    } makeups[] = {{8, 3, 1}, {12, 5, 4}, {28, 1, 2}, {31, 7, 0}, {41, 4, 3}, {38, 2, 2}};

    for (const auto& m : makeups)
        EXPECT_NEAR (distmeasure::measureMakeupDb (m.algorithm, m.drivePoint, m.characterPoint),
                     distGainCompTable[(size_t) m.algorithm][(size_t) m.drivePoint][(size_t) m.characterPoint], 0.01)
            << "algorithm " << m.algorithm;

    const struct
    {
        int algorithm, ratePoint, characterPoint;
    } delays[] = {{9, 0, 2}, {22, 3, 4}, {30, 1, 1}, {34, 5, 3}, {42, 2, 0}, {14, 4, 2}};

    // The measurement wants a rate in hertz where the table wants an index, so
    // latencyReferenceRates translates the rate point.
    for (const auto& d : delays)
        EXPECT_NEAR (
            distmeasure::measureGroupDelay (d.algorithm, latencyReferenceRates[(size_t) d.ratePoint], d.characterPoint),
            distGroupDelayTable[(size_t) d.algorithm][(size_t) d.ratePoint][(size_t) d.characterPoint], 0.002)
            << "algorithm " << d.algorithm;
}

TEST (DistCompTables, LookupsInterpolateBetweenThePoints)
{
    // Starts all zero, so each expected value comes only from the cells set below.
    DistGainCompTable gain{};
    gain[7][2][1] = 2.0f;
    gain[7][2][2] = 4.0f;
    gain[7][3][1] = 6.0f;
    gain[7][3][2] = 8.0f;
    EXPECT_FLOAT_EQ (lookUpDistMakeupDb (gain, 7, 12.0f, 0.25f), 2.0f);
    // 15 dB lies halfway between points 2 and 3 and 0.375 halfway between points 1 and 2, so the
    // result is the mean of all four cells: (2 + 4 + 6 + 8) / 4 = 5.
    EXPECT_FLOAT_EQ (lookUpDistMakeupDb (gain, 7, 15.0f, 0.375f), 5.0f);
    EXPECT_FLOAT_EQ (lookUpDistMakeupDb (gain, 7, 18.0f, 0.5f), 8.0f);
    gain[43][8][4] = 1.5f;
    EXPECT_FLOAT_EQ (lookUpDistMakeupDb (gain, 43, 96.0f, 3.0f), 1.5f) << "indexes clamp at the top";
    EXPECT_FLOAT_EQ (lookUpDistMakeupDb (gain, 99, -10.0f, -1.0f), 0.0f);

    DistGroupDelayTable delay{};
    delay[7][0][0] = 1.0f;
    delay[7][1][0] = 2.0f;
    delay[7][9][4] = 3.0f;
    // A rate below the first point takes the first row instead of extrapolating.
    EXPECT_DOUBLE_EQ (lookUpDistGroupDelay (delay, 7, 22050.0, 0.0f), 1.0);
    EXPECT_DOUBLE_EQ (lookUpDistGroupDelay (delay, 7, 48000.0, 0.0f), 2.0);
    // The geometric mean, about 46009 Hz, is the midpoint on a logarithmic scale; interpolating in
    // hertz would give about 1.489 and miss the tolerance.
    EXPECT_NEAR (lookUpDistGroupDelay (delay, 7, std::sqrt (44100.0 * 48000.0), 0.0f), 1.5, 1e-9)
        << "linear in the logarithm of the rate";
    // Far above the last rate point the lookup stays on row 9.
    EXPECT_DOUBLE_EQ (lookUpDistGroupDelay (delay, 7, 1.0e6, 1.0f), 3.0);
}
