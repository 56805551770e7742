#pragma once

#if defined(__SSE2__)
 #include <emmintrin.h>
#endif

namespace kolvaray
{

// Elliptic halfband allpass design (theta-function series). transition is the
// normalised transition width, 0 < transition < 0.5; terms is the series length.
void designHalfbandAllpass (double transition, int count, double* out, int terms = 40);

struct QuadraturePair
{
    double a = 0.0;
    double b = 0.0;
};

struct PolyphasePair
{
    double even = 0.0;
    double odd = 0.0;
};

// Two allpass chains in z^-2 whose outputs form a quadrature pair; used as a
// 90-degree phase splitter down to the design's transition frequency.
class PolyphaseHalfband
{
public:
    static constexpr int maxSectionsPerPath = 12;

    PolyphaseHalfband() = default;

    void prepare (double sampleRate, double transitionHz);
    void reset();

    QuadraturePair split (double x) noexcept
    {
        const double a = runPath (x, coefficientsA, countA, wA, wA1);
        const double b = runPath (previousInput, coefficientsB, countB, wB, wB1);
        previousInput = x;
        return {a, b};
    }

    double getRate() const noexcept { return rate; }
    int getCount() const noexcept { return count; }
    int getCountA() const noexcept { return countA; }
    int getCountB() const noexcept { return countB; }
    double getCoefficientA (int i) const noexcept { return coefficientsA[i]; }
    double getCoefficientB (int i) const noexcept { return coefficientsB[i]; }

private:
    static double runPath (double x, const double* coeffs, int n, double* w1, double* w2) noexcept
    {
        for (int i = 0; i < n; ++i)
        {
            const double a = coeffs[i];
            const double w = x + a * w2[i];
            x = w2[i] - a * w;
            w2[i] = w1[i];
            w1[i] = w;
        }
        return x;
    }

    double rate = 96000.0;
    double previousInput = 0.0;
    int count = 14;
    int countA = 7;
    int countB = 7;
    double coefficientsA[maxSectionsPerPath]{};
    double coefficientsB[maxSectionsPerPath]{};
    // w[n-1] and w[n-2] of each section, per path.
    double wA[maxSectionsPerPath]{};
    double wA1[maxSectionsPerPath]{};
    double wB[maxSectionsPerPath]{};
    double wB1[maxSectionsPerPath]{};
};

// Fixed four-coefficient polyphase halfband: the 2x resampler of the
// oversampled nonlinearities. up() splits one sample into its two polyphase
// samples, down() recombines two processed samples into one.
class HalfbandIir
{
public:
    HalfbandIir();

    void reset() noexcept;

    PolyphasePair up (double x) noexcept
    {
        const double even = runPath (x, coefficients[0], coefficients[2], upA);
        const double odd = runPath (x, coefficients[1], coefficients[3], upB);
        return {even, odd};
    }

    double down (double even, double odd) noexcept
    {
        const double y = 0.5 * (runPath (even, coefficients[0], coefficients[2], downA) +
                                runPath (pendingOdd, coefficients[1], coefficients[3], downB));
        pendingOdd = odd;
        return y;
    }

    // Evaluates a memoryless curve at twice the rate: even phase before odd.
    template <typename Curve> double process2x (double x, Curve&& curve)
    {
        const auto p = up (x);
        const double e = curve (p.even);
        const double o = curve (p.odd);
        return down (e, o);
    }

    double getCoefficient (int i) const noexcept { return coefficients[i]; }

private:
    friend class HalfbandIirPair;

    struct Section
    {
        double x1 = 0.0;
        double y1 = 0.0;

        double process (double x, double a) noexcept
        {
            const double y = a * (x - y1) + x1;
            x1 = x;
            y1 = y;
            return y;
        }
    };

    struct Path
    {
        Section first;
        Section second;
    };

    static double runPath (double x, double a0, double a1, Path& p) noexcept
    {
        return p.second.process (p.first.process (x, a0), a1);
    }

    double coefficients[4]{};
    Path upA, upB, downA, downB;
    double pendingOdd = 0.0;
};

#if defined(__SSE2__)
/** Two HalfbandIir resamplers run side by side, the first in the low lane: each lane repeats the scalar
    operations in the same order, so both results are bit for bit those of up and down. Loads both states at
    construction; store writes them back. */
class HalfbandIirPair
{
public:
    HalfbandIirPair (const HalfbandIir& low, const HalfbandIir& high) noexcept;

    void store (HalfbandIir& low, HalfbandIir& high) const noexcept;

    void up (__m128d x, __m128d& even, __m128d& odd) noexcept
    {
        even = runPath (x, 0, 2, 0);
        odd = runPath (x, 1, 3, 4);
    }

    __m128d down (__m128d even, __m128d odd) noexcept
    {
        const __m128d y = _mm_mul_pd (_mm_set1_pd (0.5), _mm_add_pd (runPath (even, 0, 2, 8), runPath (pendingOdd, 1, 3, 12)));
        pendingOdd = odd;
        return y;
    }

private:
    // x1 and y1 of the first and second section of each path, in the order upA, upB, downA, downB.
    __m128d runPath (__m128d x, int first, int second, int at) noexcept
    {
        return section (section (x, coefficients[first], at), coefficients[second], at + 2);
    }

    __m128d section (__m128d x, __m128d a, int at) noexcept
    {
        const __m128d y = _mm_add_pd (_mm_mul_pd (a, _mm_sub_pd (x, state[at + 1])), state[at]);
        state[at] = x;
        state[at + 1] = y;
        return y;
    }

    __m128d coefficients[4];
    __m128d state[16];
    __m128d pendingOdd;
};
#endif

} // namespace kolvaray
