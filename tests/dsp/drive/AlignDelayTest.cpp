/*
 * Feeds known samples through AlignDelay in place and compares the output with the input shifted
 * by the expected delay. The parameterised test cuts the same signal into blocks of different
 * sizes, so history has to carry over from one process call to the next. Two further tests cover a
 * line that was never prepared and one that is reset between signals.
 */
#include "dsp/drive/AlignDelay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace kolvaray
{
namespace
{

    struct AlignCase
    {
        int maxDelay;
        int minimumSize;
        int requested;
        int blockSize;
        // The requested delay held to 0..maxDelay: with a maximum of 64, a request for 100 gives
        // 64 and one for -5 gives 0.
        int expectedDelay;
    };

    class AlignDelayBlocks : public ::testing::TestWithParam<AlignCase>
    {
    };

    TEST_P (AlignDelayBlocks, DelaysBySampleExactlyWhateverTheBlockSize)
    {
        const auto c = GetParam();
        AlignDelay line;
        line.prepare (c.maxDelay, c.minimumSize);
        EXPECT_GT (line.getSize(), c.maxDelay);
        EXPECT_GE (line.getSize(), c.minimumSize);
        // Clearing the lowest set bit leaves 0 only for a power of two or for 0 itself, and the
        // check against maxDelay has already ruled out 0.
        EXPECT_EQ (line.getSize() & (line.getSize() - 1), 0) << "size is a power of two";

        // Impulses plus noise so that both the position and the content of each sample are checked.
        std::mt19937 rng (3);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        const int length = 3000;
        std::vector<float> input ((size_t) length);
        for (auto& s : input)
            s = noise (rng);
        // Both impulses lie far outside the noise range, and are written after the noise so that
        // it can't overwrite them.
        input[0] = 10.0f;
        input[1234] = -10.0f;

        std::vector<float> output = input;
        // The last block may be shorter: 3000 samples in blocks of 7 end with one of 4.
        for (int start = 0; start < length; start += c.blockSize)
            line.process (output.data() + start, std::min (c.blockSize, length - start), c.requested);

        for (int n = 0; n < length; ++n)
        {
            const float expected = n >= c.expectedDelay ? input[(size_t) (n - c.expectedDelay)] : 0.0f;
            // Exact equality is right here, since a whole-sample delay moves values without any
            // arithmetic on them.
            ASSERT_EQ (output[(size_t) n], expected) << "sample " << n;
        }
    }

    INSTANTIATE_TEST_SUITE_P (Cases, AlignDelayBlocks,
                              ::testing::Values (AlignCase{64, 0, 10, 1, 10}, AlignCase{64, 0, 10, 7, 10},
                                                 AlignCase{64, 0, 10, 64, 10}, AlignCase{64, 0, 10, 500, 10},
                                                 AlignCase{64, 0, 64, 3, 64}, AlignCase{64, 0, 64, 1000, 64},
                                                 AlignCase{64, 0, 100, 17, 64}, AlignCase{64, 0, 100, 256, 64},
                                                 AlignCase{64, 0, 0, 33, 0}, AlignCase{64, 0, -5, 33, 0},
                                                 AlignCase{63, 0, 63, 200, 63}, AlignCase{100, 356, 37, 4096, 37},
                                                 AlignCase{1, 0, 1, 1, 1}, AlignCase{1, 0, 1, 2999, 1}));

    TEST (AlignDelay, UnpreparedLinePassesAudioThrough)
    {
        AlignDelay line;
        std::vector<float> samples{1.0f, -2.0f, 3.0f, 0.5f};
        const auto before = samples;
        line.process (samples.data(), (int) samples.size(), 8);
        EXPECT_EQ (samples, before);
    }

    TEST (AlignDelay, ResetDropsTheStoredHistory)
    {
        AlignDelay line;
        line.prepare (32);
        std::vector<float> loud (100, 1.0f);
        // This leaves ones in the history. Without the reset, the first 20 quiet outputs would be
        // 1.
        line.process (loud.data(), (int) loud.size(), 20);
        line.reset();

        std::vector<float> quiet (40, 0.0f);
        line.process (quiet.data(), (int) quiet.size(), 20);
        for (const float s : quiet)
            ASSERT_EQ (s, 0.0f);
    }

} // namespace
} // namespace kolvaray
