#include "ui/cards/framework/HarmonicTapReader.h"

#include "CardTestRig.h"
#include "dsp/drive/AmpDsp.h"
#include "dsp/drive/DistDsp.h"
#include "engine/model/Identifiers.h"
#include "engine/model/ModuleTypes.h"
#include "engine/runtime/ModuleFactory.h"

#include <gtest/gtest.h>

namespace kolvaray
{
namespace
{
    // Stands in for the harmonic analyzer: it reads the tap's count on its own, as the analyzer does, and has
    // "analysed" whenever the count moved.
    struct CountingAnalyzer
    {
        // Both counts start at zero, so a pull on a tap that has not been written reports nothing
        // new.
        bool pull (const HarmonicTap& tap)
        {
            ++pulls;
            const auto count = tap.writeCount.load();
            const bool moved = count != seen;
            seen = count;
            return moved;
        }

        int pulls = 0;
        std::uint32_t seen = 0;
    };

    using DistReader = ui::HarmonicTapReader<DistDsp, CountingAnalyzer>;

    // Only the module is set; the other fields of the snapshot keep their defaults.
    ui::Live snapshotOf (ComponentDsp* module)
    {
        ui::Live live;
        live.module = module;
        return live;
    }

    constexpr int distStage = stageIdOf (ModuleType::distort, 1);

    TEST (HarmonicTapReader, TheFirstPullAttachesAndReadsNothing)
    {
        testing::AudioRunner audio ({ModuleType::distort}, 0.5f);
        auto* dist = dynamic_cast<DistDsp*> (audio.module (distStage));
        ASSERT_NE (dist, nullptr);
        // These blocks run with no reader attached, so they leave the count at zero and cannot
        // show up in the first pull.
        audio.runBlocks (4);
        EXPECT_EQ (dist->tap.writeCount.load(), 0u) << "the tap is written only while a reader is attached";

        {
            // The reader lives in a scope of its own so that its destructor has run before the
            // reader count is checked again.
            DistReader reader;
            EXPECT_FALSE (reader.pull (snapshotOf (dist), 0.0));
            EXPECT_EQ (dist->tap.readers.load(), 1);
            EXPECT_TRUE (reader.justAttached);
            EXPECT_EQ (reader.inputDb, -90.0f);
            EXPECT_EQ (reader.outputDb, -90.0f);
            // The meters rest at -60 dB although the raw levels fall to -90 dB, so the two floors
            // must not be mixed up.
            EXPECT_FLOAT_EQ (reader.inputMeter.shownDb, -60.0f);
            EXPECT_FLOAT_EQ (reader.outputMeter.holdDb, -60.0f);
            EXPECT_EQ (reader.analyzer.pulls, 1) << "the analyzer reads the tap on every pull while attached";

            audio.runBlocks (8);
            EXPECT_EQ (dist->tap.writeCount.load(), 8u * testing::AudioRunner::blockSize);
            EXPECT_TRUE (reader.pull (snapshotOf (dist), 33.0));
            EXPECT_FALSE (reader.justAttached);
            // The level is a peak: a sine of amplitude 0.5 gives about -6 dB, where an RMS value
            // would be 3 dB lower. The 2048 samples hold some nine periods of 220 Hz, enough to
            // meet the crest.
            EXPECT_NEAR (reader.inputDb, ui::levelDb (0.5f), 0.2f) << "the input is the sine's mid";
            EXPECT_GT (reader.outputDb, -60.0f);
            EXPECT_LT (reader.outputDb, 24.0f);
            EXPECT_EQ (reader.lastCount, dist->tap.writeCount.load());
            EXPECT_DOUBLE_EQ (reader.sampleRate, dist->tap.decimatedRate);
            EXPECT_GT (reader.inputMeter.shownDb, -60.0f);
            EXPECT_FLOAT_EQ (reader.inputHoldDb, reader.inputDb);

            EXPECT_FALSE (reader.pull (snapshotOf (dist), 66.0)) << "nothing new, no analysis";
            EXPECT_EQ (reader.inputDb, -90.0f);
            // The level drops to its floor at once, but the hold fell for only 66 - 33 = 33 ms,
            // which at 30 dB/s is about 1 dB, from -6 to -7.
            EXPECT_NEAR (reader.inputHoldDb, ui::levelDb (0.5f) - 30.0f * 0.033f, 0.2f) << "the hold falls 30 dB/s";
        }

        EXPECT_EQ (dist->tap.readers.load(), 0) << "the reader's end detaches it";
    }

    TEST (HarmonicTapReader, APullReadsAtMostTheNewest8192Samples)
    {
        testing::AudioRunner audio ({ModuleType::distort}, 0.25f);
        auto* dist = dynamic_cast<DistDsp*> (audio.module (distStage));
        ASSERT_NE (dist, nullptr);

        DistReader reader;
        // Large enough to take everything this test reads, so the fill counts the samples read and
        // is not cut short by the history's own size.
        reader.setHistorySize (96000);
        reader.pull (snapshotOf (dist), 0.0);

        audio.runBlocks (2);
        reader.pull (snapshotOf (dist), 10.0);
        EXPECT_EQ (reader.historyFill, 2 * testing::AudioRunner::blockSize);

        audio.runBlocks (80); // 20480 samples
        reader.pull (snapshotOf (dist), 500.0);
        // The first 512 samples stay and 8192 of the 20480 new ones are added, 8704 in all. The
        // other 12288 are skipped for good, since lastCount moves on to the tap's current count
        // and the next pull starts there.
        EXPECT_EQ (reader.historyFill, 2 * testing::AudioRunner::blockSize + 8192);
        EXPECT_EQ (reader.lastCount, dist->tap.writeCount.load());
        EXPECT_NEAR (reader.inputDb, ui::levelDb (0.25f), 0.2f);
    }

    TEST (HarmonicTapReader, ANewModuleObjectIsFollowedAndOnlySynchronised)
    {
        testing::AudioRunner first ({ModuleType::distort}, 0.5f);
        testing::AudioRunner second ({ModuleType::distort}, 0.5f);
        auto* a = dynamic_cast<DistDsp*> (first.module (distStage));
        auto* b = dynamic_cast<DistDsp*> (second.module (distStage));
        ASSERT_TRUE (a != nullptr && b != nullptr);

        DistReader reader;
        reader.setHistorySize (4096);
        reader.pull (snapshotOf (a), 0.0);
        first.runBlocks (2);
        reader.pull (snapshotOf (a), 33.0);
        const auto fill = reader.historyFill;
        EXPECT_GT (fill, 0);

        // The second tap has no reader yet, so these three blocks are not written to it.
        second.runBlocks (3);
        reader.pull (snapshotOf (b), 66.0);
        EXPECT_EQ (a->tap.readers.load(), 0) << "the old tap loses its reader";
        EXPECT_EQ (b->tap.readers.load(), 1);
        EXPECT_TRUE (reader.justAttached);
        // Each tap counts for itself: the first stands at 512 and the second at 0, so a difference
        // between them would mean nothing. The reader takes over the new count, adds no samples,
        // and keeps the 512 it already has.
        EXPECT_EQ (reader.historyFill, fill) << "the move only synchronises";
        EXPECT_EQ (reader.inputDb, -90.0f);

        const auto comp = createDsp (ModuleType::comp);
        const struct
        {
            ComponentDsp* module;
            const char* what;
        } others[] = {{nullptr, "no module"}, {comp.get(), "a module of another class"}};

        for (const auto& other : others)
        {
            // A snapshot with no module, or with one of another class, leaves the reader where it
            // was. It stays attached to the last matching module and carries on when that one
            // comes back.
            reader.pull (snapshotOf (other.module), 99.0);
            EXPECT_EQ (reader.attachedModule, b) << other.what;
            EXPECT_EQ (b->tap.readers.load(), 1) << other.what;
        }

        // Both chains run, but the fill may grow by the second one's 512 samples only, to 1024.
        first.runBlocks (2);
        second.runBlocks (2);
        reader.pull (snapshotOf (b), 132.0);
        EXPECT_EQ (reader.historyFill, fill + 2 * testing::AudioRunner::blockSize) << "only the new tap is read";
    }

    TEST (HarmonicTapReader, TheAmpsTapIsReadTheSameWay)
    {
        testing::AudioRunner audio ({ModuleType::amp}, 0.5f);
        auto* amp = dynamic_cast<AmpDsp*> (audio.module (stageIdOf (ModuleType::amp, 1)));
        ASSERT_NE (amp, nullptr);

        ui::HarmonicTapReader<AmpDsp, CountingAnalyzer> reader;
        reader.pull (snapshotOf (amp), 0.0);
        EXPECT_EQ (amp->tap.readers.load(), 1);

        audio.runBlocks (8);
        EXPECT_TRUE (reader.pull (snapshotOf (amp), 33.0));
        EXPECT_NEAR (reader.inputDb, ui::levelDb (0.5f), 0.2f);
        EXPECT_GT (reader.outputDb, -90.0f);
        EXPECT_EQ (reader.historyFill, 0) << "no history unless the card sizes it";

        // A DISTORT reader takes no notice of an AMP.
        DistReader other;
        other.pull (snapshotOf (amp), 0.0);
        EXPECT_EQ (other.tap, nullptr);
        // The one reader counted here is still the amp's own, attached above.
        EXPECT_EQ (amp->tap.readers.load(), 1);
    }

    TEST (HarmonicTapReader, AReaderBehindTheAudioThreadReadsWholeSamples)
    {
        testing::AudioRunner audio ({ModuleType::distort}, 0.5f);
        auto* dist = dynamic_cast<DistDsp*> (audio.module (distStage));
        ASSERT_NE (dist, nullptr);

        DistReader reader;
        reader.setHistorySize (96000);
        // Attaching before the thread starts means the reader begins at a known position and the
        // tap is written from the first block on.
        reader.pull (snapshotOf (dist), 0.0);
        audio.start();

        double now = 0.0;
        float loudest = -90.0f;
        ASSERT_TRUE (testing::eventually (
            [&]
            {
                // Time moves on by 33 ms at each pull, however fast the loop really turns. A pull
                // may therefore find nothing new and report -90 dB, which is why the loudest level
                // is kept and not the last one.
                reader.pull (snapshotOf (dist), now += 33.0);
                loudest = std::max (loudest, reader.inputDb);
                // A pull adds at most 8192 samples, so the fill ends below 48000 + 8192 = 56192
                // and never reaches the history's 96000.
                return reader.historyFill >= 48000;
            }));
        audio.stop();

        EXPECT_NEAR (loudest, ui::levelDb (0.5f), 0.2f);

        // The history holds the input's mid, and both channels carry the same sine, so no sample
        // may exceed 0.5 beyond a small rounding margin. A value put together from two different
        // writes could break that bound.
        for (int i = 0; i < reader.historyFill; ++i)
            ASSERT_LE (std::abs (reader.historyMid[(size_t) i]), 0.5f + 1.0e-3f) << i;
    }

} // namespace
} // namespace kolvaray
