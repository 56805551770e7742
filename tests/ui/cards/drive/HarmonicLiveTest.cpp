/*
 * Drives a real DistDsp inside a chain with a 220 Hz sine and checks the harmonics the analyzer
 * reads from the module's tap. One test pulls from the tap directly for several algorithms, the
 * other goes through HarmonicTapReader with simulated ticks. Both need the same order: play once
 * so that the chain holds the module, register a reader, pull once to synchronise, then play on
 * and pull again. Audio played before the synchronising pull is not analysed.
 */
#include "dsp/drive/DistDsp.h"
#include "engine/model/ModuleTypes.h"
#include "ui/cards/drive/HarmonicAnalyzer.h"
#include "ui/cards/framework/HarmonicTapReader.h"
#include "ui/engine/chain/TileRig.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kolvaray
{
namespace
{
    // A 220 Hz sine through a real DISTORT in a chain, read as the cards read it: through the module's tap.
    struct DistortCase
    {
        // Becomes the test name's suffix, so it must be unique and made of ASCII letters and
        // digits only, as GoogleTest requires.
        const char* name;
        int algorithm;
        double driveDb;
        // Selects the expectation: an even share below 5 % when true, above 10 % when false.
        bool oddOnly;
    };

    class HarmonicLive : public ::testing::TestWithParam<DistortCase>
    {
    };

    ui::HarmonicResult analyseThroughDistort (const DistortCase& c)
    {
        auto channel = testing::channelWith ({ModuleType::distort});
        channel.setProperty ("d1Algo", c.algorithm, nullptr);
        channel.setProperty ("d1Drive", c.driveDb, nullptr);

        testing::LiveChain live;
        live.play (channel, false, 0.5f, 1);
        auto* distort = dynamic_cast<DistDsp*> (live.chain.getModule (50));
        EXPECT_NE (distort, nullptr);
        // ASSERT macros return void and cannot be used in a function with a result, so the null
        // case needs EXPECT plus this explicit return. It leaves before the reader count is
        // raised, so nothing has to be undone.
        if (distort == nullptr)
            return {};

        ui::HarmonicAnalyzer analyzer;
        analyzer.prepare ({}, 48000.0);
        distort->tap.readers.fetch_add (1);
        EXPECT_FALSE (analyzer.pull (distort->tap)) << "the first pull synchronises";

        live.play (channel, false, 0.5f, 60);
        EXPECT_TRUE (analyzer.pull (distort->tap));
        // Balances the fetch_add above, leaving the count as it was found.
        distort->tap.readers.fetch_sub (1);
        return analyzer.getResult();
    }

    TEST_P (HarmonicLive, AHardDrivenDistortAddsHarmonicsTheAnalyzerSees)
    {
        const auto c = GetParam();
        const auto r = analyseThroughDistort (c);

        ASSERT_TRUE (r.valid);
        EXPECT_NEAR (r.fundamentalHz, 220.0, 0.5);
        EXPECT_NEAR (r.inputDb[0], -6.0, 0.5) << "the tap carries the input's mid";
        EXPECT_TRUE (r.somethingAdded);
        EXPECT_GT (r.addedThd, 10.0f) << "percent";
        // The limit of 30 dB below the output's fundamental means H3 has at least about 3 % of its
        // amplitude.
        EXPECT_GT (r.addedDb[2], r.outputDb[0] - 30.0f) << "H3, the first odd harmonic";

        // Converts the balance in dB to the even share in percent. The 5 % limit below matches a
        // balance of about -12.8 dB and the 10 % limit about -9.5 dB, so the two kinds of curve
        // cannot both pass on the same reading.
        const double even = 100.0 / (std::pow (10.0, -r.addedBalanceDb / 10.0) + 1.0);
        if (c.oddOnly)
        {
            EXPECT_LT (even, 5.0) << "a symmetric curve adds odd harmonics";
        }
        else
        {
            EXPECT_GT (even, 10.0) << "an asymmetric curve adds even harmonics";
            EXPECT_GT (r.addedDb[1], r.outputDb[0] - 40.0f) << "H2";
        }
    }

    INSTANTIATE_TEST_SUITE_P (Drives, HarmonicLive,
                              ::testing::Values (DistortCase{"opAmpClip", 9, 36.0, true},
                                                 DistortCase{"siliconSquare", 12, 30.0, true},
                                                 DistortCase{"triodeWarm", 0, 30.0, false},
                                                 DistortCase{"halfWave", 17, 24.0, false}),
                              [] (const auto& info) { return std::string (info.param.name); });

    // As a DISTORT card runs it: its tap reader attaches on the first tick, its analyzer follows the tap, and
    // the card's ticks get a new analysis while audio plays; the reader's end leaves the tap.
    TEST (HarmonicLive, TheCardsTapReaderFeedsTheAnalyzer)
    {
        auto channel = testing::channelWith ({ModuleType::distort});
        channel.setProperty ("d1Algo", 9, nullptr);
        channel.setProperty ("d1Drive", 36.0, nullptr);
        testing::LiveChain live;
        live.play (channel, false, 0.5f, 1);
        auto* distort = dynamic_cast<DistDsp*> (live.chain.getModule (50));
        ASSERT_NE (distort, nullptr);

        {
            // The enclosing braces set the reader's lifetime: it must be destroyed before the last
            // check of the count, and while the chain that owns the tap still exists.
            ui::HarmonicTapReader<DistDsp, ui::HarmonicAnalyzer> reader;
            reader.analyzer.prepare ({}, 48000.0);
            ui::Live snapshot;
            snapshot.module = distort;

            // The first pull attaches the reader and synchronises, so it returns false even though
            // one play has already gone through the module.
            EXPECT_FALSE (reader.pull (snapshot, 0.0));
            EXPECT_EQ (distort->tap.readers.load(), 1);

            // A sine that runs on across the ticks: 6 blocks of 256 samples, 32 ms, per 33 ms tick.
            juce::AudioBuffer<float> block (2, 256);
            ProcessContext ctx;
            ctx.channelKey = live.chain.getChainIndex();
            int played = 0, analysesSeen = 0;
            for (int tick = 1; tick <= 12; ++tick)
            {
                // Advancing played after each block keeps the sine's phase continuous over blocks
                // and ticks. A tick adds 1536 samples, so the rings fill during the sixth tick.
                for (int b = 0; b < 6; ++b, played += 256)
                {
                    for (int i = 0; i < 256; ++i)
                        for (int ch = 0; ch < 2; ++ch)
                            block.setSample (ch, i,
                                             0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 220.0 *
                                                                      (played + i) / 48000.0));
                    live.chain.run (block, live.record, ctx);
                }
                // Counts ticks that brought a new analysis, not analyses. From tick 6 to 12 each
                // tick adds more than one hop, so about seven are expected and the limit of 5
                // leaves some room.
                analysesSeen += reader.pull (snapshot, 33.0 * tick) ? 1 : 0;
            }

            EXPECT_GE (analysesSeen, 5) << "one or two analyses a tick once 8192 samples are in";
            const auto& r = reader.analyzer.getResult();
            ASSERT_TRUE (r.valid);
            EXPECT_NEAR (r.fundamentalHz, 220.0, 0.5);
            EXPECT_TRUE (r.somethingAdded);
            EXPECT_GT (r.addedDb[2], r.outputDb[0] - 30.0f);
            // An amplitude of 0.5 is a peak of -6.02 dB, which passes; its RMS level of about -9
            // dB would not.
            EXPECT_GT (reader.inputDb, -7.0f);
        }

        // The reader's destructor has to give back its registration, or the count would stay at 1
        // after the card is gone.
        EXPECT_EQ (distort->tap.readers.load(), 0);
    }
} // namespace
} // namespace kolvaray
