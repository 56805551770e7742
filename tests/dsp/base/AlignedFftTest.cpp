/*
 * Checks AlignedFft against a plain double-precision Fourier sum. A seeded random signal goes
 * through both, and the results are compared bin by bin: one parameterised test does this for
 * sizes from 1 to 2048 and also runs the inverse, and a second repeats the forward check while
 * four threads create plans at once. The slow sum is the reference for both, so its sign and lack
 * of scaling define what a right forward transform is here.
 */
#include "dsp/base/AlignedFft.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <complex>
#include <random>
#include <thread>
#include <vector>

namespace kolvaray
{
namespace
{
    using Complex = AlignedFft::Complex;
    using Buffer = std::vector<Complex, AlignedAllocator<Complex>>;

    Buffer randomSignal (int n, unsigned seed)
    {
        std::mt19937 rng (seed);
        std::uniform_real_distribution<float> u (-1.0f, 1.0f);
        Buffer x ((size_t) n);
        for (auto& v : x)
            v = Complex (u (rng), u (rng));
        return x;
    }

    // The transform by its definition, in double precision: sign -1 forward, +1 inverse (unscaled).
    std::vector<std::complex<double>> dft (const Buffer& x, int sign)
    {
        const int n = (int) x.size();
        std::vector<std::complex<double>> y ((size_t) n);
        for (int k = 0; k < n; ++k)
            for (int j = 0; j < n; ++j)
            {
                // Reducing j * k modulo n keeps the angle within one turn, which leaves the exact
                // result alone but preserves precision: for n = 8, j = 3, k = 5 the product 15
                // becomes 7.
                const double angle = sign * 2.0 * 3.14159265358979323846 * (double) ((long long) j * k % n) / n;
                y[(size_t) k] += std::complex<double> (x[(size_t) j]) * std::polar (1.0, angle);
            }
        return y;
    }

    class AlignedFftSizes : public ::testing::TestWithParam<int>
    {
    };

    // Forward and inverse agree with the definition (the inverse scaled by 1 / size, as juce::dsp::FFT
    // scales it), and the inverse of the forward transform gives the signal back.
    TEST_P (AlignedFftSizes, MatchesTheDefinitionAndInvertsItself)
    {
        const int order = GetParam();
        const AlignedFft fft (order);
        const int n = fft.getSize();
        ASSERT_EQ (n, 1 << order);

        const auto x = randomSignal (n, 5u + (unsigned) order);
        Buffer forward ((size_t) n), back ((size_t) n);
        fft.perform (x.data(), forward.data(), false);
        fft.perform (forward.data(), back.data(), true);

        const auto wantForward = dft (x, -1);
        // Bins of a random signal grow about as sqrt (n), and rounding grows with the number of
        // passes, so order 11 allows 1e-5 * 45.25 * 12, about 0.0054. The inverse is back at the
        // input's scale, so its limit drops the square root.
        const double bound = 1e-5 * std::sqrt ((double) n) * (1.0 + order);
        for (int k = 0; k < n; ++k)
        {
            ASSERT_LT (std::abs (std::complex<double> (forward[(size_t) k]) - wantForward[(size_t) k]), bound)
                << "bin " << k;
            ASSERT_LT (std::abs (std::complex<double> (back[(size_t) k]) - std::complex<double> (x[(size_t) k])),
                       1e-5 * (1.0 + order))
                << "sample " << k;
        }
    }

    INSTANTIATE_TEST_SUITE_P (Orders, AlignedFftSizes, ::testing::Values (0, 1, 2, 5, 8, 11));

    // Plans made on other threads at the same time as this one's (JUCE's FFT plans for the views, say) leave
    // every transform whole.
    TEST (AlignedFft, PlansMadeOnSeveralThreadsAtOnceEachTransformRight)
    {
        const auto x = randomSignal (256, 9u);
        const auto want = dft (x, -1);
        std::vector<std::thread> threads;
        std::atomic<int> wrong{0};

        for (int t = 0; t < 4; ++t)
            threads.emplace_back (
                [&, t]
                {
                    for (int round = 0; round < 50; ++round)
                    {
                        // Both plans are built and destroyed in each round, so planning can
                        // overlap with the other threads' planning and transforms. The JUCE orders
                        // cycle through 6 to 9, shifted by t so that the threads start on
                        // different sizes.
                        const AlignedFft fft (8);
                        const juce::dsp::FFT juceFft (6 + (round + t) % 4);
                        Buffer y (256);
                        fft.perform (x.data(), y.data(), false);
                        for (int k = 0; k < 256; ++k)
                            if (std::abs (std::complex<double> (y[(size_t) k]) - want[(size_t) k]) > 1e-3)
                                ++wrong;
                    }
                });

        for (auto& thread : threads)
            thread.join();

        EXPECT_EQ (wrong.load(), 0);
    }
} // namespace
} // namespace kolvaray
