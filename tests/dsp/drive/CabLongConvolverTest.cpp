/*
 * Compares CabLongConvolver with a plain time-domain convolution computed in double precision.
 * Sparse input keeps that reference affordable: makeInput picks positions and values, dense
 * spreads them into an audio buffer, and convolve sums the scaled responses directly. The
 * convolver is prepared, given an engine through publish, and then rendered in place, so the
 * buffer that held the input ends up holding the output. Further tests cover a switch of response
 * during playback, missing engines and responses longer than the prepared capacity.
 */
#include "dsp/drive/CabLongConvolver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace kolvaray
{
namespace
{
    constexpr double rate = 96000.0;

    // The envelope falls only to about 0.135 at the last tap, so the tail stays loud and a late
    // partition that is missing or misplaced shows up well above the error limit.
    std::vector<float> decayingNoise (int length, unsigned seed)
    {
        std::mt19937 rng (seed);
        std::uniform_real_distribution<float> d (-1.0f, 1.0f);
        std::vector<float> v ((size_t) length);
        for (int i = 0; i < length; ++i)
            v[(size_t) i] = d (rng) * (float) std::exp (-2.0 * i / length);
        return v;
    }

    // Scattered impulses and one dense noise stretch: every partition and every age of the input
    // history is reached, while the direct convolution stays cheap.
    struct SparseInput
    {
        // Sorted sample positions without repeats; left[i] and right[i] are the values at at[i].
        std::vector<int> at;
        std::vector<float> left, right;
    };

    SparseInput makeInput (int length, unsigned seed)
    {
        std::mt19937 rng (seed);
        std::uniform_real_distribution<float> d (-1.0f, 1.0f);
        std::uniform_int_distribution<int> place (0, length - 1);
        SparseInput in;
        for (int i = 0; i < 40; ++i)
            in.at.push_back (place (rng));
        for (int i = 0; i < 200; ++i)
            in.at.push_back (length / 3 + i);
        std::sort (in.at.begin(), in.at.end());
        // dense assigns while convolve adds, so a position listed twice would make the two
        // disagree about the input.
        in.at.erase (std::unique (in.at.begin(), in.at.end()), in.at.end());
        for (size_t i = 0; i < in.at.size(); ++i)
        {
            in.left.push_back (d (rng));
            in.right.push_back (d (rng));
        }
        return in;
    }

    std::vector<float> dense (const SparseInput& in, const std::vector<float>& values, int length)
    {
        std::vector<float> x ((size_t) length, 0.0f);
        for (size_t i = 0; i < in.at.size(); ++i)
            x[(size_t) in.at[i]] = values[i];
        return x;
    }

    // The cost is at most 240 positions times the taps, about 74 million steps for 307200 taps.
    // Output past length is cut off, as the rendered buffer ends there too.
    std::vector<double> convolve (const SparseInput& in, const std::vector<float>& values, const std::vector<float>& h,
                                  int length)
    {
        std::vector<double> y ((size_t) length, 0.0);
        for (size_t i = 0; i < in.at.size(); ++i)
            for (int k = 0; k < (int) h.size() && in.at[i] + k < length; ++k)
                y[(size_t) (in.at[i] + k)] += (double) values[i] * h[(size_t) k];
        return y;
    }

    void render (CabLongConvolver& c, std::vector<float>& left, std::vector<float>* right, int blockSize, int from,
                 int to)
    {
        for (int start = from; start < to; start += blockSize)
        {
            // The last block may be shorter: from 70013 to 150000 in steps of 256, it has 115
            // samples.
            const int n = std::min (blockSize, to - start);
            // A null right buffer means mono, and the convolver is then told to use one channel.
            float* ch[2]{left.data() + start, right != nullptr ? right->data() + start : nullptr};
            c.process (ch, right != nullptr ? 2 : 1, n);
        }
    }

    // Walks the length of got, so want must be at least as long. Samples before from are ignored,
    // which lets a test leave out a fade.
    double largestError (const std::vector<float>& got, const std::vector<double>& want, int from = 0)
    {
        double e = 0.0;
        for (size_t i = (size_t) from; i < got.size(); ++i)
            e = std::max (e, std::abs ((double) got[i] - want[i]));
        return e;
    }

    struct LongCase
    {
        int taps;
        int blockSize;
        bool stereo;
        bool avx;
    };

    class CabLongConvolverMatchesDirectConvolution : public ::testing::TestWithParam<LongCase>
    {
    };

    // The head, every level and the work spread over blocks add up to the whole convolution from the
    // first sample, with no latency, whatever the host block size.
    TEST_P (CabLongConvolverMatchesDirectConvolution, FromSampleZeroWithNoLatency)
    {
        const auto c = GetParam();
        // Runs 30000 samples past the response length, so the oldest taps also meet real input.
        const int length = c.taps + 30000;
        const auto h = decayingNoise (c.taps, 7u);
        const auto in = makeInput (length, 3u);

        CabLongConvolver convolver;
        convolver.prepare (rate, c.taps, c.avx);
        // Published before the first block, and the error is measured from sample 0, so the first
        // engine has to work at full level without fading in.
        convolver.publish (convolver.makeEngine (h.data(), c.taps));

        auto left = dense (in, in.left, length);
        auto right = dense (in, in.right, length);
        render (convolver, left, c.stereo ? &right : nullptr, c.blockSize, 0, length);

        EXPECT_LT (largestError (left, convolve (in, in.left, h, length)), 2e-4);
        if (c.stereo)
            EXPECT_LT (largestError (right, convolve (in, in.right, h, length)), 2e-4);
    }

    INSTANTIATE_TEST_SUITE_P (Table, CabLongConvolverMatchesDirectConvolution,
                              ::testing::Values (LongCase{100, 64, true, true},      // the head alone
                                                 LongCase{3000, 1, true, true},      // one level
                                                 LongCase{20000, 17, true, false},   // two levels
                                                 LongCase{76801, 512, false, true},  // three
                                                 LongCase{307200, 1000, true, true}, // four
                                                 LongCase{40000, 4096, true, false}));

    // A response switched in while audio runs starts complete: once the 50 ms fade is over, the output
    // is the new response's whole convolution of everything played before and after the switch.
    TEST (CabLongConvolver, AResponseSwitchedInMidStreamIsWholeOnceTheFadeEnds)
    {
        constexpr int taps = 60000;
        constexpr int length = 150000;
        // Not a multiple of 256: the block before the switch has 125 samples, so the new engine
        // starts off the block grid. More than 60000 samples have been played by then, enough
        // input history for either response.
        constexpr int switchAt = 70013;
        const auto a = decayingNoise (taps, 11u);
        // 5000 taps shorter than the first, so the switch changes the length as well as the
        // samples.
        const auto b = decayingNoise (taps - 5000, 12u);
        const auto in = makeInput (length, 5u);

        CabLongConvolver convolver;
        convolver.prepare (rate, taps);
        convolver.publish (convolver.makeEngine (a.data(), taps));

        auto left = dense (in, in.left, length);
        auto right = dense (in, in.right, length);
        render (convolver, left, &right, 256, 0, switchAt);
        convolver.publish (convolver.makeEngine (b.data(), (int) b.size()));
        render (convolver, left, &right, 256, switchAt, length);

        // The fade is 4800 samples at this rate, with one extra block as margin.
        const int fadeEnd = switchAt + (int) (0.05 * rate) + 256;
        EXPECT_FALSE (convolver.isFading());
        EXPECT_LT (largestError (left, convolve (in, in.left, b, length), fadeEnd), 2e-4);
        EXPECT_LT (largestError (right, convolve (in, in.right, b, length), fadeEnd), 2e-4);

        // The output up to the switch was written by the first engine alone, so it must match the
        // first response right to its last sample.
        std::vector<float> before (left.begin(), left.begin() + switchAt);
        EXPECT_LT (largestError (before, convolve (in, in.left, a, switchAt)), 2e-4);
    }

    TEST (CabLongConvolver, PassesTheSignalWithoutAnEngineAndDoesNothingBeforeOne)
    {
        CabLongConvolver unprepared;
        std::vector<float> x (1000, 0.25f);
        render (unprepared, x, nullptr, 100, 0, 1000);
        EXPECT_EQ (x, std::vector<float> (1000, 0.25f));

        CabLongConvolver prepared;
        // Prepared but with no engine published: not ready, and the samples must come through bit
        // for bit. The buffer can be reused because the first render had to leave it unchanged.
        prepared.prepare (rate, 50000);
        EXPECT_FALSE (prepared.isReady());
        render (prepared, x, nullptr, 100, 0, 1000);
        EXPECT_EQ (x, std::vector<float> (1000, 0.25f));
    }

    TEST (CabLongConvolver, TapsBeyondTheCapacityAreDropped)
    {
        const auto h = decayingNoise (9000, 21u);
        CabLongConvolver convolver;
        // The engine is offered all 9000 taps against a capacity of 5000, and the result must
        // equal a convolution with the first 5000 alone.
        convolver.prepare (rate, 5000);
        convolver.publish (convolver.makeEngine (h.data(), (int) h.size()));

        const auto in = makeInput (20000, 9u);
        auto x = dense (in, in.left, 20000);
        render (convolver, x, nullptr, 128, 0, 20000);
        const std::vector<float> kept (h.begin(), h.begin() + 5000);
        EXPECT_LT (largestError (x, convolve (in, in.left, kept, 20000)), 2e-4);
    }
} // namespace
} // namespace kolvaray
