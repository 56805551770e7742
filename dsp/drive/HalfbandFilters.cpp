/*
 * Computes halfband allpass coefficients and manages the state of the filters that run on them.
 * PolyphaseHalfband designs its set from the sample rate and a transition frequency, while
 * HalfbandIir uses one fixed design made in its constructor. HalfbandIirPair takes a snapshot of
 * two HalfbandIir states into two-lane registers, and its results reach the scalar objects through
 * store.
 */
#include "HalfbandFilters.h"
#include "dsp/base/DspMath.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace kolvaray
{

void designHalfbandAllpass (double transition, int count, double* out, int terms)
{

    // Maps the transition width to the elliptic modulus k, then to the nome q by a short series in
    // e. A narrower transition brings k closer to 1 and raises q, which slows the convergence of
    // the sums below.
    const double kRoot = std::tan ((1.0 - 2.0 * transition) * pi / 4.0);
    const double k = kRoot * kRoot;
    const double kk = std::pow (1.0 - k * k, 0.25);
    const double e = 0.5 * (1.0 - kk) / (1.0 + kk);
    const double e4 = e * e * e * e;
    const double q = e * (1.0 + e4 * (2.0 + e4 * (15.0 + 150.0 * e4)));

    const int order = 2 * count + 1;
    const double qRoot4 = std::pow (q, 0.25);

    for (int j = 1; j <= count; ++j)
    {
        double num = 0.0;
        for (int i = 0; i < terms; ++i)
        {
            const double sign = (i & 1) ? -1.0 : 1.0;
            num += sign * std::pow (q, double (i * (i + 1))) * std::sin ((2 * i + 1) * j * pi / order);
        }

        // Starting at 0.5 halves the usual 1 + 2 * sum, and num leaves out the matching factor 2,
        // so the ratio is unchanged.
        double den = 0.5;
        for (int i = 1; i < terms; ++i)
        {
            const double sign = (i & 1) ? -1.0 : 1.0;
            den += sign * std::pow (q, double (i * i)) * std::cos (2 * i * j * pi / order);
        }

        const double ww = qRoot4 * num / den;
        const double ww2 = ww * ww;
        // Rounding can push the product slightly below zero, and the clamp keeps the square root
        // real.
        const double x = std::sqrt (std::max ((1.0 - ww2 / k) * (1.0 - ww2 * k), 0.0)) / (1.0 + ww2);
        out[j - 1] = (1.0 - x) / (1.0 + x);
    }
}

void PolyphaseHalfband::prepare (double sampleRate, double transitionHz)
{
    rate = sampleRate > 0.0 ? sampleRate : 96000.0;
    count = rate > 200000.0 ? 14 : 10;
    countA = count / 2;
    countB = count / 2;

    // The width is relative to the rate: 20 Hz at 96000 gives about 0.00042. To stay under the
    // design's limit of 0.5, transitionHz must be below a quarter of the rate.
    double design[2 * maxSectionsPerPath]{};
    designHalfbandAllpass (2.0 * transitionHz / rate, count, design);

    std::fill (std::begin (coefficientsA), std::end (coefficientsA), 0.0);
    std::fill (std::begin (coefficientsB), std::end (coefficientsB), 0.0);
    // Neighbouring coefficients go to opposite paths: with ten, A takes indices 0, 2, 4, 6, 8 and
    // B takes 1, 3, 5, 7, 9.
    for (int i = 0; i < count; ++i)
    {
        if ((i & 1) == 0)
            coefficientsA[i / 2] = design[i];
        else
            coefficientsB[i / 2] = design[i];
    }

    reset();
}

void PolyphaseHalfband::reset()
{
    std::fill (std::begin (wA), std::end (wA), 0.0);
    std::fill (std::begin (wA1), std::end (wA1), 0.0);
    std::fill (std::begin (wB), std::end (wB), 0.0);
    std::fill (std::begin (wB1), std::end (wB1), 0.0);
    previousInput = 0.0;
}

HalfbandIir::HalfbandIir()
{
    designHalfbandAllpass (0.18, 4, coefficients, 12);
    reset();
}

// Clears the memories of both directions and the odd sample down holds for its next call; the
// coefficients stay.
void HalfbandIir::reset() noexcept
{
    upA = {};
    upB = {};
    downA = {};
    downB = {};
    pendingOdd = 0.0;
}

#if defined(__SSE2__)
HalfbandIirPair::HalfbandIirPair (const HalfbandIir& low, const HalfbandIir& high) noexcept
{
    const HalfbandIir::Path* lowPaths[4] = {&low.upA, &low.upB, &low.downA, &low.downB};
    const HalfbandIir::Path* highPaths[4] = {&high.upA, &high.upB, &high.downA, &high.downB};

    for (int i = 0; i < 4; ++i)
    {
        // _mm_set_pd takes the high lane first. Path i fills state[4 * i] to state[4 * i + 3],
        // which gives the offsets 0, 4, 8 and 12 that up and down pass to runPath.
        coefficients[i] = _mm_set_pd (high.coefficients[i], low.coefficients[i]);
        const auto& l = *lowPaths[i];
        const auto& h = *highPaths[i];
        state[4 * i] = _mm_set_pd (h.first.x1, l.first.x1);
        state[4 * i + 1] = _mm_set_pd (h.first.y1, l.first.y1);
        state[4 * i + 2] = _mm_set_pd (h.second.x1, l.second.x1);
        state[4 * i + 3] = _mm_set_pd (h.second.y1, l.second.y1);
    }

    pendingOdd = _mm_set_pd (high.pendingOdd, low.pendingOdd);
}

// Writes back state only, as running the pair does not change the coefficients. The index layout
// must match the constructor's, and samples run on the scalar objects since construction would be
// overwritten here.
void HalfbandIirPair::store (HalfbandIir& low, HalfbandIir& high) const noexcept
{
    HalfbandIir::Path* lowPaths[4] = {&low.upA, &low.upB, &low.downA, &low.downB};
    HalfbandIir::Path* highPaths[4] = {&high.upA, &high.upB, &high.downA, &high.downB};

    for (int i = 0; i < 4; ++i)
    {
        auto& l = *lowPaths[i];
        auto& h = *highPaths[i];
        _mm_storel_pd (&l.first.x1, state[4 * i]);
        _mm_storeh_pd (&h.first.x1, state[4 * i]);
        _mm_storel_pd (&l.first.y1, state[4 * i + 1]);
        _mm_storeh_pd (&h.first.y1, state[4 * i + 1]);
        _mm_storel_pd (&l.second.x1, state[4 * i + 2]);
        _mm_storeh_pd (&h.second.x1, state[4 * i + 2]);
        _mm_storel_pd (&l.second.y1, state[4 * i + 3]);
        _mm_storeh_pd (&h.second.y1, state[4 * i + 3]);
    }

    _mm_storel_pd (&low.pendingOdd, pendingOdd);
    _mm_storeh_pd (&high.pendingOdd, pendingOdd);
}
#endif

} // namespace kolvaray
