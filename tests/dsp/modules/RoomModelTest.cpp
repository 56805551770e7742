/*
 * Checks the design arithmetic of the room engines without rendering any audio. makeRoomParams
 * turns slot values into physical ones such as volume and decay time; designShoeboxReflections and
 * computeReverbTuning turn those into a RoomTankState, a flat table of floats. Its per-reflection
 * blocks are read as a base index plus a row, such as times + 6, while single results such as
 * lateGain have an index of their own. The tests change a few fields of a default RoomParams and
 * compare entries of the resulting tables.
 */
#include "dsp/modules/RoomModel.h"
#include "dsp/modules/DynamicsTestTools.h"
#include "dsp/modules/ReverbSettings.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kolvaray
{
namespace
{
    // Rows of the reflection table grouped by the tier that switches them on: 6, 8 and 7 rows.
    // They are offsets, to be added to RoomTankState::gains or RoomTankState::times.
    constexpr int tierOneRows[] = {0, 1, 2, 3, 4, 5};
    constexpr int tierTwoRows[] = {6, 7, 8, 9, 10, 11, 12, 13};
    constexpr int tierThreeRows[] = {14, 15, 16, 17, 18, 19, 20};

    TEST (RoomParams, VolumeAndDecayTimeFromSizeAndDecay)
    {
        struct Case
        {
            float size, decay, volume, rt60;
        };
        // Both controls are geometric: the volume is 20 * 1000^size and the decay 0.2 * 30^decay.
        // Half way gives 20 * 31.62 = 632.5 m3 and 0.2 * 5.477 = 1.095 s, far below the middle of
        // either range.
        const Case cases[] = {{0.0f, 0.0f, 20.0f, 0.2f}, {1.0f, 1.0f, 20000.0f, 6.0f}, {0.5f, 0.5f, 632.456f, 1.0954f}};
        for (const auto& c : cases)
        {
            const auto p = makeRoomParams (
                dyntest::slotOf (ModuleType::reverb, {{ReverbParam::size, c.size}, {ReverbParam::decay, c.decay}}));
            EXPECT_NEAR (p.volume, c.volume, 0.01f * c.volume) << c.size;
            EXPECT_NEAR (p.rt60, c.rt60, 1e-3f) << c.decay;
        }

        // RoomParams has to describe a room even when the slot selects the algorithmic engine, so
        // model 0 becomes 1 while 2 is kept.
        const auto other = makeRoomParams (dyntest::slotOf (ModuleType::reverb, {{ReverbParam::model, 0.0f}}));
        EXPECT_EQ (other.model, 1);
        const auto measured = makeRoomParams (dyntest::slotOf (ModuleType::reverb, {{ReverbParam::model, 2.0f}}));
        EXPECT_EQ (measured.model, 2);
    }

    // The default room (632 m3, listener 2 m from the source): the first reflections off the two x
    // walls and the far y wall, worked out by hand from the mirror images, less the direct path.
    TEST (RoomDesign, ReflectionTimesFollowTheGeometry)
    {
        RoomParams p;
        const auto s = designShoeboxReflections (p);
        EXPECT_NEAR (s[RoomTankState::times + 0], 25.796f, 0.01f);
        EXPECT_NEAR (s[RoomTankState::times + 1], 30.908f, 0.01f);
        EXPECT_NEAR (s[RoomTankState::times + 6], 28.303f, 0.01f);
        EXPECT_NEAR (s[RoomTankState::cubeRootVolume], 8.5817f, 1e-3f);

        // A room eight times the volume doubles every length (the source height is capped, so only
        // reflections off the walls): the path differences double too.
        RoomParams big = p;
        // Lengths go with the cube root of the volume, so 8 times the volume doubles them. The
        // distance is not derived from the volume and has to be doubled by hand.
        big.volume = 8.0f * p.volume;
        big.dist = 2.0f * p.dist;
        const auto b = designShoeboxReflections (big);
        for (int row : {0, 1, 6, 10})
        {
            const float small = s[RoomTankState::times + row], large = b[RoomTankState::times + row];
            // Times are bent by a soft floor of 5 ms, sqrt(path^2 + 25), so they do not double
            // themselves. Undoing it first: 25.796 ms gives a path of 25.307 ms, doubled 50.614
            // ms, which the floor turns into 50.860 ms.
            EXPECT_NEAR (std::sqrt (large * large - 25.0f), 2.0f * std::sqrt (small * small - 25.0f), 0.01f) << row;
        }
    }

    TEST (RoomDesign, DimensionChoosesTheTiersHeard)
    {
        RoomParams p;
        p.dim = 1.0f;
        const auto one = designShoeboxReflections (p);
        // An exact 0, not merely a low level: rows with no gain are skipped when the earliest
        // audible reflection is looked for.
        for (int row : tierTwoRows)
            EXPECT_EQ (one[RoomTankState::gains + row], 0.0f) << row;
        for (int row : tierThreeRows)
            EXPECT_EQ (one[RoomTankState::gains + row], 0.0f) << row;
        for (int row : tierOneRows)
            EXPECT_GT (one[RoomTankState::gains + row], 0.0f) << row;

        // Half weight on tier two, against tier one (the overall scale cancels).
        p.dim = 1.5f;
        const auto half = designShoeboxReflections (p);
        p.dim = 2.0f;
        const auto full = designShoeboxReflections (p);
        const float ratioHalf = half[RoomTankState::gains + 6] / half[RoomTankState::gains + 0];
        const float ratioFull = full[RoomTankState::gains + 6] / full[RoomTankState::gains + 0];
        EXPECT_NEAR (ratioHalf, 0.5f * ratioFull, 1e-5f);
    }

    // The shoebox's levels are normalised so that direct, early and late energy sum to 1.
    TEST (RoomDesign, BalanceMovesEnergyBetweenLateAndTheRestAndKeepsTheTotal)
    {
        auto total = [] (const RoomTankState& t)
        { return t[RoomTankState::directEnergy] + t[RoomTankState::earlyEnergy] + t[RoomTankState::lateEnergy]; };
        auto lateShare = [] (const RoomTankState& t)
        { return t[RoomTankState::lateEnergy] / (t[RoomTankState::directEnergy] + t[RoomTankState::earlyEnergy]); };

        RoomParams p;
        const auto flat = computeReverbTuning (p);
        EXPECT_NEAR (total (flat), 1.0f, 1e-4f);

        for (float balance : {-12.0f, 6.0f, 12.0f})
        {
            p.balanceDb = balance;
            const auto moved = computeReverbTuning (p);
            EXPECT_NEAR (total (moved), 1.0f, 1e-4f) << balance;
            // Balance is a ratio of energies, hence the division by 10 and not 20: 6 dB makes the
            // late share 3.98 times as large, -12 dB reduces it to 0.063 of what it was.
            const float expected = std::pow (10.0f, balance / 10.0f);
            EXPECT_NEAR (lateShare (moved) / lateShare (flat), expected, 1e-3f * expected) << balance;
        }
    }

    TEST (RoomDesign, UnlinkedPreDelayAndShortestReflections)
    {
        struct Case
        {
            int model;
            float expectedPreDelay;
            float shortestTime;
        };
        // Lower limits in milliseconds for the late pre-delay and the reflections. With link off
        // and 0 ms requested the pre-delay must sit exactly on its limit.
        const Case cases[] = {{1, 10.0f, 5.0f}, {2, 1.0f, 0.5f}};
        for (const auto& c : cases)
        {
            RoomParams p;
            p.model = c.model;
            p.link = 0;
            p.preDelayMs = 0.0f;
            for (float size : {0.0f, 0.5f, 1.0f})
            {
                // The same size law as in makeRoomParams, giving 20, 632 and 20000 m3. The small
                // room with the listener 0.5 m away has the shortest paths, which test the limits
                // hardest.
                p.volume = 20.0f * std::pow (1000.0f, size);
                p.dist = 0.5f;
                const auto t = computeReverbTuning (p);
                EXPECT_EQ (t[RoomTankState::latePreDelayMs], c.expectedPreDelay) << c.model;
                for (int row = 0; row < RoomTankState::numReflections; ++row)
                    EXPECT_GE (t[RoomTankState::times + row], c.shortestTime) << c.model << " row " << row;
            }
        }

        // Linked, the shoebox's late sound starts with its latest reflection, within 10 .. 200 ms.
        RoomParams linked;
        const auto t = computeReverbTuning (linked);
        // The limits matter at both ends: a latest reflection at 250 ms would still start the late
        // sound at 200 ms, one at 6 ms at 10 ms.
        EXPECT_EQ (t[RoomTankState::latePreDelayMs], std::clamp (t[RoomTankState::latestReflectionMs], 10.0f, 200.0f));
    }

    // -24 dB must switch a part off completely in both models. Comparing with 0 also fails for
    // NaN, so the tuning has to stay well defined when all three parts are off at once.
    TEST (RoomDesign, LevelsAtMinusTwentyFourAreSilent)
    {
        for (int model : {1, 2})
        {
            RoomParams p;
            p.model = model;
            p.directDb = -24.0f;
            p.earlyDb = -24.0f;
            p.revDb = -24.0f;
            const auto t = computeReverbTuning (p);
            EXPECT_EQ (t[RoomTankState::directGain], 0.0f);
            EXPECT_EQ (t[RoomTankState::lateGain], 0.0f);
            for (int row = 0; row < RoomTankState::numReflections; ++row)
                EXPECT_EQ (t[RoomTankState::gains + row], 0.0f);
        }
    }

} // namespace
} // namespace kolvaray
