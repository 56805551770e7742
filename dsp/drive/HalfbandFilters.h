#pragma once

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

} // namespace kolvaray
