/*
 * Checks a tap that turns audio into mid/side pairs, thinned by a whole factor at high sample
 * rates, and the reader that fetches them. While a reader is attached, push fills the mid and side
 * rings and advances a 32-bit counter; poll hands over the pairs between its own position and that
 * counter. The first poll only sets the position, so the tests poll once before the pairs they
 * want to receive. The last test runs push and poll on two threads.
 */
#include "dsp/modules/EqCaptureTaps.h"
#include "DynamicsTestTools.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace kolvaray;
using namespace dyntest;

namespace
{
// The change comes between 88197 and 88200 Hz. Above it the factor brings the stored rate back to
// 44.1 or 48 kHz, for example 768000 / 16 = 48000.
struct RateCase
{
    double rate;
    int factor;
    double decimatedRate;
};

class EqCaptureRate : public ::testing::TestWithParam<RateCase>
{
};

TEST_P (EqCaptureRate, DecimatesBelow88198Hz)
{
    const auto& c = GetParam();
    auto tap = std::make_unique<EqCaptureTap>();
    tap->prepare (c.rate);
    EXPECT_EQ (tap->factor, c.factor);
    EXPECT_DOUBLE_EQ (tap->decimatedRate, c.decimatedRate);

    // One pair per factor input samples.
    tap->attachReader();
    // The block grows with the factor, 1024 samples at factor 16, so each row has to give the same
    // 64 pairs.
    auto block = lcgNoiseFloatBuffer (2, 64 * c.factor, 3u, 0.5f);
    tap->push (block, block.getNumSamples(), false);
    EXPECT_EQ (tap->written(), 64u);
}

INSTANTIATE_TEST_SUITE_P (Rates, EqCaptureRate,
                          ::testing::Values (RateCase{48000.0, 1, 48000.0}, RateCase{88197.0, 1, 88197.0},
                                             RateCase{88200.0, 2, 44100.0}, RateCase{96000.0, 2, 48000.0},
                                             RateCase{192000.0, 4, 48000.0}, RateCase{768000.0, 16, 48000.0}));

TEST (EqCaptureTap, StoresMidAndSideOfEachBlockForm)
{
    struct Case
    {
        int channels;
        bool ms;
        float c0, c1, mid, side;
    };
    // Left and right become half their sum and half their difference: (0.5 + 0.1) / 2 = 0.3 and
    // (0.5 - 0.1) / 2 = 0.2. A mid/side block is stored as it is.
    const Case cases[] = {
        {2, false, 0.5f, 0.1f, 0.3f, 0.2f}, // left and right
        {2, true, 0.5f, 0.1f, 0.5f, 0.1f},  // already mid and side
        {1, false, 0.5f, 0.0f, 0.5f, 0.0f}, // one channel: itself as mid
    };

    for (const auto& c : cases)
    {
        auto tap = std::make_unique<EqCaptureTap>();
        tap->prepare (48000.0);
        tap->attachReader();
        juce::AudioBuffer<float> block (c.channels, 8);
        for (int i = 0; i < 8; ++i)
        {
            block.setSample (0, i, c.c0);
            if (c.channels > 1)
                block.setSample (1, i, c.c1);
        }
        tap->push (block, 8, c.ms);
        ASSERT_EQ (tap->written(), 8u);
        for (int i = 0; i < 8; ++i)
        {
            EXPECT_FLOAT_EQ (tap->mid[i], c.mid);
            EXPECT_FLOAT_EQ (tap->side[i], c.side);
        }
    }
}

TEST (EqCaptureTap, WritesNothingWithoutAReader)
{
    auto tap = std::make_unique<EqCaptureTap>();
    tap->prepare (48000.0);
    auto block = lcgNoiseFloatBuffer (2, 512, 1u, 0.5f);
    tap->push (block, 512, false);
    EXPECT_EQ (tap->written(), 0u);
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (tap->mid[i], 0.0f);

    tap->attachReader();
    tap->detachReader();
    tap->push (block, 512, false);
    EXPECT_EQ (tap->written(), 0u);
}

TEST (EqCaptureTap, AntiAliasFilterKeepsTheBandAndRemovesWhatWouldFold)
{
    struct Case
    {
        double frequency;
        double minDb, maxDb;
    };
    // At 96 kHz the tap keeps every second sample, so 40 kHz would fold down to 8 kHz unless it is
    // filtered out first. The -200 dB only leaves the lower side open for that row.
    const Case cases[] = {{1000.0, -0.1, 0.1}, {15000.0, -0.5, 0.1}, {40000.0, -200.0, -35.0}};

    for (const auto& c : cases)
    {
        auto tap = std::make_unique<EqCaptureTap>();
        tap->prepare (96000.0);
        tap->attachReader();
        auto block = sineBuffer (1, 16384, c.frequency, 96000.0, 0.5f);
        tap->push (block, 16384, true);

        double sum = 0.0;
        // 16384 samples give 8192 pairs, and the first half is left out while the filter settles.
        // The root mean square times the square root of 2 is the amplitude of a sine, which is
        // then compared with the 0.5 that went in.
        for (int i = 4096; i < 8192; ++i)
            sum += (double) tap->mid[i] * tap->mid[i];
        const double level = toDb (std::sqrt (sum / 4096.0) * std::sqrt (2.0) / 0.5);
        EXPECT_GE (level, c.minDb) << c.frequency;
        EXPECT_LE (level, c.maxDb) << c.frequency;
    }
}

// At 88.2 kHz the pair counter wraps after 13.5 hours: a reader polls straight across it.
TEST (EqCaptureReader, PollsAcrossTheCounterWrap)
{
    auto tap = std::make_unique<EqCaptureTap>();
    tap->prepare (48000.0);
    tap->attachReader();
    // 0x100 pairs remain before the wrap, so the 512 pairs pushed below run across it and the
    // counter ends at 0x100. The poll before the push takes this start value as its position.
    tap->writeCounter.store (0xFFFFFF00u);
    std::vector<float> mid (EqCaptureTap::maxRead), side (EqCaptureTap::maxRead);

    EqCaptureReader reader;
    reader.poll (*tap, mid.data(), side.data());

    juce::AudioBuffer<float> block (2, 512);
    for (int i = 0; i < 512; ++i)
    {
        block.setSample (0, i, (float) i);
        block.setSample (1, i, -(float) i);
    }
    // The mid/side flag keeps the samples unchanged, and at 48 kHz each one becomes a pair, so the
    // numbers can be compared exactly.
    tap->push (block, 512, true);

    ASSERT_EQ (reader.poll (*tap, mid.data(), side.data()), 512);
    EXPECT_EQ (reader.position, 0x100u);
    for (int i = 0; i < 512; ++i)
    {
        ASSERT_EQ (mid[(size_t) i], (float) i) << i;
        ASSERT_EQ (side[(size_t) i], -(float) i) << i;
    }
}

TEST (EqCaptureReader, StartsOverAtTheCounterAfterAPrepare)
{
    auto tap = std::make_unique<EqCaptureTap>();
    tap->prepare (48000.0);
    tap->attachReader();
    std::vector<float> mid (EqCaptureTap::maxRead), side (EqCaptureTap::maxRead);

    auto block = lcgNoiseFloatBuffer (2, 100, 2u, 0.5f);
    tap->push (block, 100, true);

    EqCaptureReader reader;
    EXPECT_EQ (reader.poll (*tap, mid.data(), side.data()), 0); // first poll only syncs
    tap->push (block, 100, true);
    EXPECT_EQ (reader.poll (*tap, mid.data(), side.data()), 100);
    // The newest pair comes last in the output.
    EXPECT_EQ (mid[99], block.getSample (0, 99));

    // More than maxRead behind: only the last maxRead pairs.
    for (int k = 0; k < 100; ++k)
        tap->push (block, 100, true);
    EXPECT_EQ (reader.poll (*tap, mid.data(), side.data()), EqCaptureTap::maxRead);

    // The stored rate is 48 kHz before and after, as 192000 / 4 = 48000, so the reader cannot
    // notice the new preparation by the rate. Its next poll drops the 25 pairs already pushed and
    // only takes a new position; the push after that delivers 100 / 4 = 25.
    tap->prepare (192000.0);
    tap->push (block, 100, true);
    EXPECT_EQ (reader.poll (*tap, mid.data(), side.data()), 0);
    EXPECT_DOUBLE_EQ (reader.rate, 48000.0);
    tap->push (block, 100, true);
    EXPECT_EQ (reader.poll (*tap, mid.data(), side.data()), 25);
}

// A writer thread publishes numbered pairs as fast as it can while a reader polls: every pair a poll
// hands over holds its own number, however far the writer runs ahead.
TEST (EqCaptureTap, PolledPairsAreWholeWhileTheWriterRunsAhead)
{
    auto tap = std::make_unique<EqCaptureTap>();
    tap->prepare (48000.0);
    tap->attachReader();

    // 2^20 is below 2^24, so a float holds each pair number exactly.
    constexpr int total = 1 << 20;
    constexpr int blockSize = 64;
    EqCaptureReader reader;
    std::vector<float> mid (EqCaptureTap::maxRead), side (EqCaptureTap::maxRead);
    // Has to happen before the writer starts, or the reader would take its position from wherever
    // the writer had got to.
    reader.poll (*tap, mid.data(), side.data()); // starts at pair 0

    std::atomic<bool> done{false};
    std::thread writer (
        [&]
        {
            juce::AudioBuffer<float> block (2, blockSize);
            for (int start = 0; start < total; start += blockSize)
            {
                for (int i = 0; i < blockSize; ++i)
                {
                    block.setSample (0, i, (float) (start + i));
                    block.setSample (1, i, -(float) (start + i));
                }
                tap->push (block, blockSize, true);
            }
            done.store (true, std::memory_order_release);
        });

    std::uint64_t polled = 0, wrong = 0;
    bool last = false;
    while (!last)
    {
        // Read before the poll, so that one more poll follows the writer's last push. The acquire
        // pairs with the release in the writer and makes all its pairs visible, which lets the
        // position reach total.
        last = done.load (std::memory_order_acquire);
        const int n = reader.poll (*tap, mid.data(), side.data());
        for (int i = 0; i < n; ++i)
        {
            // After a poll the position is one past the last pair handed over: at position 64 with
            // n = 64, entry 0 is pair 0 and entry 63 is pair 63.
            const float number = (float) (reader.position - (std::uint32_t) (n - i));
            if (mid[(size_t) i] != number || side[(size_t) i] != -number)
                ++wrong;
        }
        polled += (std::uint64_t) n;
    }
    writer.join();

    EXPECT_EQ (wrong, 0u);
    EXPECT_EQ (reader.position, (std::uint32_t) total);
    // Polled pairs may be fewer than total, as a reader that falls too far behind skips some.
    EXPECT_GT (polled, 0u);
}
} // namespace
