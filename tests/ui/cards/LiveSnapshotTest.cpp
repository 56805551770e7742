/*
 * Tests how module meters become the ui::Live record that cards show. The first cases check
 * levelDb alone, then fillLiveFromDsp on single modules whose meter fields are set by hand,
 * including pairs of module and kind that must change nothing. The last test polls a whole chain
 * through fetchLive from a second thread while this one feeds it a sine. Once that thread has
 * joined, the final meter values are checked against what the tone should give.
 */
#include "ui/cards/LiveSnapshot.h"

#include "dsp/modules/ClipDsp.h"
#include "dsp/modules/DelayCompDsp.h"
#include "dsp/modules/LimiterDsp.h"
#include "dsp/modules/OttDsp.h"
#include "dsp/modules/RoomDsp.h"
#include "engine/model/ModuleTypes.h"
#include "engine/runtime/ChainTestTools.h"
#include "engine/runtime/ModuleFactory.h"

#include <gtest/gtest.h>

#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>

namespace kolvaray
{
namespace
{
    class LiveSnapshot : public ::testing::Test
    {
    protected:
        std::unique_ptr<ComponentDsp> make (int kind) { return createDsp (kind); }

        // True when the compared fields still equal those of a new record. Exact comparison is
        // right here, as an unwritten field has been through no arithmetic.
        static bool untouched (const ui::Live& live)
        {
            const ui::Live fresh;
            return live.meter == fresh.meter && live.inputDb == fresh.inputDb && live.outputDb == fresh.outputDb &&
                   live.wetDb == fresh.wetDb && live.bandDb == fresh.bandDb && !live.valid;
        }
    };

    TEST_F (LiveSnapshot, LevelsAreDecibelsFlooredAtMinusNinety)
    {
        // Decibels are 20 * log10 of the level, so half gives -6.02 and double +6.02. A level of
        // 1e-6 would be -120 and is raised to the floor.
        EXPECT_FLOAT_EQ (ui::levelDb (1.0f), 0.0f);
        EXPECT_NEAR (ui::levelDb (0.5f), -6.0206f, 1.0e-3f);
        EXPECT_NEAR (ui::levelDb (2.0f), 6.0206f, 1.0e-3f);
        EXPECT_FLOAT_EQ (ui::levelDb (1.0e-6f), -90.0f);
        EXPECT_FLOAT_EQ (ui::levelDb (0.0f), -90.0f);
        EXPECT_FLOAT_EQ (ui::levelDb (-1.0f), -90.0f);
        // NaN compares false with every number, so a floor made from a simple comparison could let
        // it through; it has to come out as -90 too.
        EXPECT_FLOAT_EQ (ui::levelDb (std::numeric_limits<float>::quiet_NaN()), -90.0f);
    }

    TEST_F (LiveSnapshot, FillsTheFiveMeteredKindsFromTheirModules)
    {
        auto clip = make (ModuleType::clip);
        // The cast is to a reference, so a factory that returned another type would throw and fail
        // the test here instead of giving a null pointer.
        auto& c = dynamic_cast<ClipDsp&> (*clip);
        c.inputPeak = 2.0f;
        c.outputPeak = 1.0f;
        // Differs slightly from the 6.0206 dB between the two peaks, so the meter check shows that
        // this value is copied as it is and not worked out from the levels.
        c.clipReduction = 6.0f;
        ui::Live live;
        ui::fillLiveFromDsp (clip.get(), ModuleType::clip, live);
        EXPECT_TRUE (live.valid);
        EXPECT_FLOAT_EQ (live.meter, 6.0f);
        EXPECT_NEAR (live.inputDb, 6.0206f, 1.0e-3f);
        EXPECT_NEAR (live.outputDb, 0.0f, 1.0e-5f);
        EXPECT_FLOAT_EQ (live.wetDb, -90.0f) << "fields of other kinds are left alone";

        auto limiter = make (ModuleType::limiter);
        auto& l = dynamic_cast<LimiterDsp&> (*limiter);
        l.core.largestReduction = 3.5f;
        l.core.inputPeak = 0.0f;
        l.core.outputPeak = 0.25f;
        // Clears what the previous module left, since a fill writes only its own kind's fields and
        // old values would hide a missing one.
        live = {};
        ui::fillLiveFromDsp (limiter.get(), ModuleType::limiter, live);
        EXPECT_TRUE (live.valid);
        EXPECT_FLOAT_EQ (live.meter, 3.5f);
        EXPECT_FLOAT_EQ (live.inputDb, -90.0f);
        EXPECT_NEAR (live.outputDb, -12.041f, 1.0e-3f);

        auto ott = make (ModuleType::ott);
        auto& o = dynamic_cast<OttDsp&> (*ott);
        o.core.inputPeak = 0.5f;
        o.core.outputPeak = 1.0f;
        o.core.bandGains[0] = -3.0f;
        // Band 1 is left unset and must read 0, so the expected array also proves that the bands
        // keep their order.
        o.core.bandGains[2] = 4.5f;
        live = {};
        // Set after the reset and before the fill, so that a write to the meter by the OTT branch
        // would show.
        live.meter = 7.0f;
        ui::fillLiveFromDsp (ott.get(), ModuleType::ott, live);
        EXPECT_TRUE (live.valid);
        EXPECT_FLOAT_EQ (live.meter, 7.0f) << "the OTT leaves the meter as it was";
        EXPECT_NEAR (live.inputDb, -6.0206f, 1.0e-3f);
        EXPECT_EQ (live.bandDb, (std::array<float, 3>{-3.0f, 0.0f, 4.5f}));

        auto delay = make (ModuleType::delay);
        // A linear level: 20 * log10(0.1) = -20 dB, which must reach wetDb and leave outputDb at
        // the floor.
        dynamic_cast<DelayCompDsp&> (*delay).meter = 0.1f;
        live = {};
        ui::fillLiveFromDsp (delay.get(), ModuleType::delay, live);
        EXPECT_TRUE (live.valid);
        EXPECT_NEAR (live.wetDb, -20.0f, 1.0e-4f);
        EXPECT_FLOAT_EQ (live.outputDb, -90.0f);

        auto reverb = make (ModuleType::reverb);
        // Shows that valid means a module was read, not that there was any sound: the level is at
        // the floor and the flag is still set.
        dynamic_cast<RoomDsp&> (*reverb).meter = 0.0f;
        live = {};
        ui::fillLiveFromDsp (reverb.get(), ModuleType::reverb, live);
        EXPECT_TRUE (live.valid) << "a silent reverb is still a reading";
        EXPECT_FLOAT_EQ (live.wetDb, -90.0f);
    }

    TEST_F (LiveSnapshot, LeavesTheRecordAloneForAMissingOrMismatchedModule)
    {
        auto clip = make (ModuleType::clip);
        auto comp = make (ModuleType::comp);

        // Covers a null module, modules whose type does not fit the kind, and the kind numbers 0
        // and 99. The comp paired with its own kind also leaves the record alone, though fetchLive
        // gives a valid reading for that kind in the threaded test.
        const struct
        {
            ComponentDsp* module;
            int kind;
        } cases[] = {
            {nullptr, ModuleType::clip},
            {comp.get(), ModuleType::clip},
            {clip.get(), ModuleType::limiter},
            {clip.get(), ModuleType::reverb},
            {comp.get(), ModuleType::comp},
            {clip.get(), ModuleType::distort},
            {clip.get(), 0},
            {clip.get(), 99},
        };

        for (const auto& c : cases)
        {
            ui::Live live;
            ui::fillLiveFromDsp (c.module, c.kind, live);
            EXPECT_TRUE (untouched (live)) << "kind " << c.kind;
        }
    }

    // False if one of the numeric fields, bands included, is NaN or infinite; the view thread
    // counts such a record as broken.
    bool finiteReading (const ui::Live& live)
    {
        bool finite = std::isfinite (live.meter) && std::isfinite (live.inputDb) && std::isfinite (live.outputDb) &&
                      std::isfinite (live.wetDb) && std::isfinite (live.liveHz);
        for (float band : live.bandDb)
            finite = finite && std::isfinite (band);
        return finite;
    }

    // A view polls every metered slot while the audio thread runs the chain: built with ThreadSanitizer, this
    // reports any meter the two threads share as a plain value.
    TEST (LiveSnapshotThread, ReadsEveryMeteredKindWhileTheChainRunsOnAnotherThread)
    {
        using namespace chaintest;

        constexpr double rate = 48000.0;
        constexpr int blockSize = 256;
        ChainProcessor chain (20);
        chain.prepare (rate, blockSize);

        // The CLIP first, so it meets the full-scale sine as it is and no COMP before it takes it over.
        const int kinds[] = {ModuleType::clip,   ModuleType::comp,   ModuleType::gate,
                             ModuleType::filter, ModuleType::phaser, ModuleType::limiter,
                             ModuleType::ott,    ModuleType::delay,  ModuleType::reverb};
        // Filled in before the view thread starts, as both threads use it from then on without a
        // lock.
        ChannelRecord record;
        for (int kind : kinds)
            record.slots[record.slotCount++] = slotOf (kind);
        // Must come before the view thread: a slot with no module yet would give a null module
        // pointer and count as a broken reading.
        syncChain (chain, record);

        const auto tone = sineFloatScaled ((int) rate, 1000.0, rate, 1.0f); // a sample every 1/48 cycle: peaks at 1
        std::atomic<int> passes{0};
        std::atomic<bool> done{false};
        // The view thread only counts failures, and the test checks the total once after the join,
        // so a fault that repeats on each pass gives one message.
        std::atomic<int> brokenReadings{0};

        // Captures the locals by reference, so the thread has to be joined before they go out of
        // scope.
        std::thread view (
            [&]
            {
                while (!done.load (std::memory_order_acquire))
                {
                    for (int s = 0; s < record.slotCount; ++s)
                    {
                        const auto live = ui::fetchLive (&chain, record.slots[s].typeId, record.slots[s].stageId());
                        if (!live.valid || live.module == nullptr || !finiteReading (live))
                            brokenReadings.fetch_add (1, std::memory_order_relaxed);
                    }
                    // Raised after a full round of the slots, so the wait below ends only when
                    // each slot has been read at least once.
                    passes.fetch_add (1, std::memory_order_release);
                }
            });

        // The blocks start once the view is reading, so the two overlap.
        while (passes.load (std::memory_order_acquire) == 0)
            std::this_thread::yield();

        juce::AudioBuffer<float> block (2, blockSize);
        ProcessContext ctx;
        // Runs whole blocks only: 48000 samples make 187 blocks of 256, and the last 128 samples
        // are not used.
        for (int start = 0; start + blockSize <= (int) tone.size(); start += blockSize)
        {
            for (int ch = 0; ch < 2; ++ch)
                block.copyFrom (ch, 0, tone.data() + start, blockSize);
            chain.run (block, record, ctx);
        }

        // Has to come before the join, since the view loop ends only on this flag. After the join
        // the meters are read from this thread alone.
        done.store (true, std::memory_order_release);
        view.join();

        EXPECT_GT (passes.load(), 0);
        EXPECT_EQ (brokenReadings.load(), 0) << "every reading of the view is a finite value from its module";

        // Passes the kind times 10 as the stage id, where the view thread took it from the slot
        // record.
        auto reading = [&] (int kind) { return ui::fetchLive (&chain, kind, kind * 10); };

        const auto clip = reading (ModuleType::clip);
        EXPECT_NEAR (clip.inputDb, 0.0f, 0.05f) << "a full-scale sine peaks at 0 dBFS";
        EXPECT_LT (clip.outputDb, -0.25f) << "under the -0.3 dB ceiling";
        // With the input near 0 dB and the output near -0.3 dB the meter should read about 0.3,
        // the difference between the two.
        EXPECT_NEAR (clip.meter, clip.inputDb - clip.outputDb, 1.0e-3f);

        for (int kind : {ModuleType::comp, ModuleType::gate})
        {
            const auto live = reading (kind);
            EXPECT_GE (live.meter, 0.0f) << kind;
            EXPECT_LT (live.meter, 60.0f) << kind;
        }
        EXPECT_GT (reading (ModuleType::comp).meter, 1.0f) << "0 dBFS is well over the -18 dB threshold";

        // These two kinds report a frequency instead of a level; 24000 Hz is half the sample rate,
        // the highest a 48 kHz signal can hold.
        for (int kind : {ModuleType::filter, ModuleType::phaser})
        {
            const auto live = reading (kind);
            EXPECT_GE (live.liveHz, 20.0f) << kind;
            EXPECT_LE (live.liveHz, 24000.0f) << kind;
        }

        // From here on the signal has passed through several other modules, so the bounds are wide
        // and only rule out silence or absurd levels.
        const auto limiter = reading (ModuleType::limiter);
        EXPECT_GT (limiter.inputDb, -40.0f);
        EXPECT_LT (limiter.outputDb, 0.0f) << "under its ceiling";
        EXPECT_GE (limiter.meter, 0.0f);

        const auto ott = reading (ModuleType::ott);
        EXPECT_GT (ott.inputDb, -40.0f);
        EXPECT_GT (ott.outputDb, -40.0f);
        // Band gains carry a sign, as a band can be turned up or down, so the limit is on their
        // size.
        for (float band : ott.bandDb)
            EXPECT_LT (std::abs (band), 40.0f);

        for (int kind : {ModuleType::delay, ModuleType::reverb})
        {
            const auto live = reading (kind);
            EXPECT_GT (live.wetDb, -60.0f) << kind << ": a second of tone reaches the wet path";
            EXPECT_LT (live.wetDb, 12.0f) << kind;
        }
    }

} // namespace
} // namespace kolvaray
