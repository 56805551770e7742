/*
 * Checks a block convolver against slow references that share none of its code: a double-precision
 * direct convolution, a plain DFT and an unprocessed copy of the input. Small helpers make
 * responses and expected outputs, and render feeds signals through in blocks, overwriting them in
 * place, so expected values are computed before it runs. A convolver is prepared first, then
 * handed an engine through publish, and the engine takes effect in a later process call. The
 * remaining tests watch that handover: how two engines cross-fade, how a third one queues, and how
 * publishing from one thread behaves while another processes.
 */
#include "dsp/drive/PartitionedConvolver.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <complex>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace kolvaray
{
namespace
{
    using namespace testsig;

    constexpr double rate = 48000.0;

    // A decaying noise burst: every tap matters and no partition is empty.
    std::vector<float> decayingIr (int length, unsigned seed)
    {
        auto v = uniformNoise (length, 1.0f, seed);
        // The envelope falls to about exp(-3) = 0.05 at the last tap, so an error in the tail is
        // still large enough to fail a comparison. Halfway through it is exp(-1.5), about 0.22.
        for (int i = 0; i < length; ++i)
            v[(size_t) i] *= (float) std::exp (-3.0 * i / std::max (length, 1));
        return v;
    }

    // Gives the causal response cut to the length of x; the ringing after the last input sample is
    // dropped, as it is for in-place processing.
    std::vector<double> directConvolution (const std::vector<float>& x, const std::vector<float>& h)
    {
        std::vector<double> y (x.size(), 0.0);
        for (size_t n = 0; n < x.size(); ++n)
        {
            double s = 0.0;
            // Limits the sum to inputs that exist, which also keeps the unsigned n - k from
            // wrapping. With three taps, y[1] uses two: h[0] * x[1] + h[1] * x[0].
            const size_t taps = std::min (h.size(), n + 1);
            for (size_t k = 0; k < taps; ++k)
                s += (double) h[k] * x[n - k];
            y[n] = s;
        }
        return y;
    }

    // Runs two channels through the convolver in blocks of blockSize.
    void render (CabConvolver& c, std::vector<float>& left, std::vector<float>* right, int blockSize)
    {
        const int total = (int) left.size();
        for (int start = 0; start < total; start += blockSize)
        {
            // The last block may be shorter: 5160 samples in blocks of 512 give ten full blocks
            // and one of 40.
            const int n = std::min (blockSize, total - start);
            // A null right selects mono, and the second pointer is then covered by the channel
            // count of 1.
            float* ch[2]{left.data() + start, right != nullptr ? right->data() + start : nullptr};
            c.process (ch, right != nullptr ? 2 : 1, n);
        }
    }

    // The loop runs over got, so want must be at least as long.
    double largestError (const std::vector<float>& got, const std::vector<double>& want)
    {
        double e = 0.0;
        for (size_t i = 0; i < got.size(); ++i)
            e = std::max (e, std::abs ((double) got[i] - want[i]));
        return e;
    }

    double peak (const std::vector<double>& v)
    {
        double p = 0.0;
        for (const double s : v)
            p = std::max (p, std::abs (s));
        return p;
    }

    // Mirrors eight bits, enough for the index of a 256-point transform: 1 becomes 128 and 6
    // becomes 96.
    unsigned bitReverse (unsigned i)
    {
        unsigned r = 0;
        for (int b = 0; b < 8; ++b)
            r |= ((i >> b) & 1u) << (7 - b);
        return r;
    }

    TEST (CabConvolverFft, ForwardIsTheDftInBitReversedOrderAndInverseUndoesIt)
    {
        const auto re0 = uniformNoise (cabFftSize, 1.0f, 1);
        const auto im0 = uniformNoise (cabFftSize, 1.0f, 2);
        std::vector<float> re = re0, im = im0;
        cabFftForward (re.data(), im.data());

        for (unsigned k = 0; k < (unsigned) cabFftSize; ++k)
        {
            // Sums the definition directly, with the negative exponent of a forward transform and
            // no scaling.
            std::complex<double> want = 0.0;
            for (int n = 0; n < cabFftSize; ++n)
                want += std::complex<double> (re0[(size_t) n], im0[(size_t) n]) *
                        std::polar (1.0, -2.0 * pi * k * n / cabFftSize);
            const unsigned at = bitReverse (k);
            ASSERT_NEAR (re[at], want.real(), 1e-3) << k;
            ASSERT_NEAR (im[at], want.imag(), 1e-3) << k;
        }

        // Exchanging real and imaginary parts reverses the sign of the exponent, so im goes in
        // before re. The results still land in the arrays they came from.
        cabFftInverse (im.data(), re.data());
        // Neither direction normalises, so a round trip multiplies the signal by cabFftSize and
        // the check divides it out. Natural sample order is back as well, since the inverse
        // accepts the bit-reversed bins.
        for (size_t n = 0; n < (size_t) cabFftSize; ++n)
        {
            ASSERT_NEAR (re[n] / cabFftSize, re0[n], 1e-5) << n;
            ASSERT_NEAR (im[n] / cabFftSize, im0[n], 1e-5) << n;
        }
    }

    struct ConvolutionCase
    {
        int irLength;
        int blockSize;
        int channels;
        // Both the request to prepare and the path that usesAvx must report; rows that set it are
        // skipped on processors without AVX.
        bool avx;
    };

    class CabConvolverMatchesDirectConvolution : public ::testing::TestWithParam<ConvolutionCase>
    {
    };

    TEST_P (CabConvolverMatchesDirectConvolution, SampleForSampleWithNoLatency)
    {
        const auto c = GetParam();
        if (c.avx && !cabCpuHasAvx())
            GTEST_SKIP() << "no AVX on this processor";

        const auto ir = decayingIr (c.irLength, 7);
        // The engine receives the full response, while the reference stops at cabMaxTaps. For a
        // longer response the test therefore requires the excess taps to have no effect.
        const int usedTaps = std::min (c.irLength, cabMaxTaps);
        const std::vector<float> used (ir.begin(), ir.begin() + usedTaps);

        CabConvolver conv;
        conv.prepare (rate, c.avx);
        ASSERT_EQ (conv.usesAvx(), c.avx);
        conv.publish (std::make_unique<CabEngine> (ir.data(), c.irLength));

        // A unit impulse first: the response itself must come out from sample 0.
        const size_t length = (size_t) usedTaps + 3000;
        std::vector<float> left (length, 0.0f);
        left[0] = 1.0f;
        // Silence follows the impulse until 500 samples past the response, so the response first
        // appears alone. Noise then fills the last 2500 samples; with 100 taps it starts at sample
        // 600.
        const auto tail = uniformNoise ((int) length, 0.5f, 11);
        std::copy (tail.begin() + (long) usedTaps + 500, tail.end(), left.begin() + (long) usedTaps + 500);
        std::vector<float> right = uniformNoise ((int) length, 0.5f, 13);

        const auto wantLeft = directConvolution (left, used);
        const auto wantRight = directConvolution (right, used);
        render (conv, left, c.channels == 2 ? &right : nullptr, c.blockSize);

        // Compares the start directly with the taps, which catches a delay or a gain error without
        // relying on directConvolution.
        for (int i = 0; i < std::min (usedTaps, 256); ++i)
            ASSERT_NEAR (left[(size_t) i], used[(size_t) i], 1e-5) << "impulse response at " << i;

        // Rounding error grows with the signal, so the limit scales with the peak, but not below
        // 2e-5. A peak of 8 allows 1.6e-4.
        const double tolerance = 2e-5 * std::max (1.0, peak (wantLeft));
        EXPECT_LT (largestError (left, wantLeft), tolerance);
        if (c.channels == 2)
            EXPECT_LT (largestError (right, wantRight), 2e-5 * std::max (1.0, peak (wantRight)));
    }

    // The lengths run from a single tap to 20000 and include the neighbours 128 and 129. Block
    // sizes 1 and 17 force work to be split at awkward points, while 512 delivers many samples at
    // once.
    INSTANTIATE_TEST_SUITE_P (
        Table, CabConvolverMatchesDirectConvolution,
        ::testing::Values (ConvolutionCase{1, 17, 1, false}, ConvolutionCase{100, 1, 2, false},
                           ConvolutionCase{128, 64, 2, false}, ConvolutionCase{129, 17, 2, false},
                           ConvolutionCase{300, 512, 1, false}, ConvolutionCase{2160, 1, 2, false},
                           ConvolutionCase{2160, 17, 2, true}, ConvolutionCase{2160, 64, 1, false},
                           ConvolutionCase{2160, 512, 2, true}, ConvolutionCase{16384, 64, 2, true},
                           ConvolutionCase{16384, 512, 2, false}, ConvolutionCase{20000, 512, 1, false}));

    TEST (CabConvolver, VectorAndScalarPathsAgree)
    {
        if (!cabCpuHasAvx())
            GTEST_SKIP() << "no AVX on this processor";

        const auto ir = decayingIr (4000, 3);
        std::vector<float> out[2][2];
        // Path 0 is scalar and path 1 is AVX. Equal seeds give both the same input, so a
        // difference can only come from the processing.
        for (int path = 0; path < 2; ++path)
        {
            CabConvolver conv;
            conv.prepare (rate, path == 1);
            conv.publish (std::make_unique<CabEngine> (ir.data(), (int) ir.size()));
            out[path][0] = uniformNoise (12000, 1.0f, 5);
            out[path][1] = uniformNoise (12000, 1.0f, 6);
            render (conv, out[path][0], &out[path][1], 100);
        }
        for (int ch = 0; ch < 2; ++ch)
            for (size_t i = 0; i < out[0][ch].size(); ++i)
                ASSERT_NEAR (out[0][ch][i], out[1][ch][i], 2e-5) << "channel " << ch << " sample " << i;
    }

    TEST (CabConvolver, PassesTheInputWithoutAnEngineAndLeavesItAloneUnprepared)
    {
        const auto input = uniformNoise (1000, 1.0f, 9);

        // An engine is published but prepare is not called, so the 300 taps must not touch the
        // signal. The comparison is exact.
        CabConvolver unprepared;
        unprepared.publish (std::make_unique<CabEngine> (input.data(), 300));
        auto a = input;
        render (unprepared, a, nullptr, 64);
        EXPECT_EQ (a, input);

        CabConvolver empty;
        empty.prepare (rate);
        auto b = input, c = input;
        render (empty, b, &c, 17);
        EXPECT_EQ (b, input);
        EXPECT_EQ (c, input);
    }

    TEST (CabConvolver, SwitchingEnginesCrossFadesOverFiftyMilliseconds)
    {
        // Two short responses with opposite polarity make a hard switch a full-scale step.
        std::vector<float> a (64, 0.0f), b (64, 0.0f);
        a[0] = 1.0f;
        b[0] = -1.0f;

        // At 150 Hz a period is 320 samples, so 4880 is 15.25 periods: a crest, where reversing
        // the polarity makes the largest step.
        const size_t switchAt = 4880; // a crest of the 150 Hz sine
        const size_t fadeLength = (size_t) (0.05 * rate);
        const auto input = sineFloatScaled ((int) (switchAt + fadeLength + 4800), 150.0, rate, 0.5f);

        CabConvolver conv;
        conv.prepare (rate);
        conv.publish (std::make_unique<CabEngine> (a.data(), 64));
        auto faded = input;
        float* head[1]{faded.data()};
        conv.process (head, 1, (int) switchAt);
        conv.publish (std::make_unique<CabEngine> (b.data(), 64));
        for (size_t start = switchAt; start < faded.size(); start += 64)
        {
            float* p[1]{faded.data() + start};
            conv.process (p, 1, (int) std::min<size_t> (64, faded.size() - start));
        }

        // The uncrossfaded reference jumps by about 1.0, from 0.5 to -0.5, while the sine itself
        // moves by at most about 0.0098 per sample.
        auto hard = input;
        for (size_t i = switchAt; i < hard.size(); ++i)
            hard[i] = -hard[i];

        const float steady = largestJump (faded, 1, switchAt);
        EXPECT_LT (largestJump (faded, switchAt, faded.size()), 1.1f * steady);
        EXPECT_GT (largestJump (hard, switchAt - 1, hard.size()), 5.0f * steady) << "the measure sees a hard switch";

        for (size_t i = 0; i < switchAt; ++i)
            ASSERT_NEAR (faded[i], input[i], 1e-6);
        // Halfway through, the two responses cancel; after the fade only the new one is left.
        EXPECT_LT (std::abs (faded[switchAt + fadeLength / 2]), 0.01f);
        for (size_t i = switchAt + fadeLength + 1; i < faded.size(); ++i)
            ASSERT_NEAR (faded[i], -input[i], 1e-6) << i;
    }

    TEST (CabConvolver, ASecondSwitchWaitsForTheRunningFade)
    {
        // One-tap responses act as plain gains, so with an input of ones the output directly shows
        // the mix of engines.
        std::vector<float> a (1, 1.0f), b (1, 0.5f), c (1, 0.25f);
        CabConvolver conv;
        conv.prepare (rate);
        conv.publish (std::make_unique<CabEngine> (a.data(), 1));

        std::vector<float> ones (64, 1.0f);
        const auto block = [&]
        {
            auto v = ones;
            float* ch[1]{v.data()};
            conv.process (ch, 1, 64);
            return v;
        };

        block();
        conv.publish (std::make_unique<CabEngine> (b.data(), 1));
        block();
        ASSERT_TRUE (conv.isFading());
        conv.publish (std::make_unique<CabEngine> (c.data(), 1));
        EXPECT_TRUE (conv.hasPending());

        // 50 ms at 48 kHz is 2400 samples: 37 more blocks still fade from a toward b.
        for (int i = 0; i < 36; ++i)
        {
            // With the block before the loop, 37 blocks cover 2368 of 2400 samples, so the output
            // has not quite reached b's 0.5 and c must still be waiting.
            const auto v = block();
            ASSERT_GT (v.back(), 0.5f) << "block " << i;
            ASSERT_TRUE (conv.hasPending());
        }
        // Relies on the call that ends the fade not taking c in the same step; otherwise isFading
        // would stay true into the second fade.
        while (conv.isFading())
            block();
        auto v = block(); // takes c and starts the second fade, from b
        EXPECT_TRUE (conv.isFading());
        EXPECT_LE (v.front(), 0.5f);
        EXPECT_GT (v.back(), 0.25f);
        // Forty blocks are 2560 samples, more than the 2400 of a fade.
        for (int i = 0; i < 40; ++i)
            v = block();
        EXPECT_FALSE (conv.isFading());
        EXPECT_FLOAT_EQ (v.back(), 0.25f);
    }

    TEST (CabConvolver, KeepsRunningWhileAnotherThreadKeepsSwitching)
    {
        std::vector<std::vector<float>> irs;
        for (const int length : {1, 128, 700, 2160, 9000})
            irs.push_back (decayingIr (length, (unsigned) length));

        CabConvolver conv;
        conv.prepare (rate);
        conv.publish (std::make_unique<CabEngine> (irs[0].data(), (int) irs[0].size()));

        std::atomic<bool> finite{true};
        std::atomic<bool> audioDone{false};
        std::thread audio (
            [&]
            {
                auto l = uniformNoise (64, 1.0f, 21), r = uniformNoise (64, 1.0f, 22);
                for (int block = 0; block < 20000; ++block)
                {
                    // Processing is in place, so each block starts from fresh copies; otherwise
                    // the output would be filtered again and again.
                    auto ll = l, rr = r;
                    float* ch[2]{ll.data(), rr.data()};
                    // One block in seven is mono, so the channel count also changes while engines
                    // are being replaced.
                    conv.process (ch, (block % 7) == 0 ? 1 : 2, 64);
                    for (int i = 0; i < 64; ++i)
                        if (!std::isfinite (ll[(size_t) i]) || !std::isfinite (rr[(size_t) i]) ||
                            std::abs (ll[(size_t) i]) > 100.0f)
                            finite = false;
                }
                audioDone = true;
            });

        // Stops when the audio thread has finished, or after 20000 engines if that comes first.
        for (int load = 0; load < 20000 && !audioDone.load(); ++load)
        {
            const auto& ir = irs[(size_t) load % irs.size()];
            conv.publish (std::make_unique<CabEngine> (ir.data(), (int) ir.size()));
        }
        // Joining comes before finite is read and before conv and irs, which the thread may still
        // use, are destroyed.
        audio.join();
        EXPECT_TRUE (finite.load());
    }

} // namespace
} // namespace kolvaray
