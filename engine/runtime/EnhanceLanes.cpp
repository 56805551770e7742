#include "EnhanceLanes.h"

#include <algorithm>

namespace kolvaray
{

void EnhanceSection::setCoefficients (double nb0, double nb1, double nb2, double na1, double na2) noexcept
{
    const double values[5] = {nb0, nb1, nb2, na1, na2};
    for (int k = 0; k < 5; ++k)
        coefficients[k][0] = coefficients[k][1] = values[k];
}

void EnhanceFloatSection::designButterworth (double sampleRate, double frequency, bool highPass) noexcept
{
    FloatSection design;
    design.designButterworth (sampleRate, frequency, highPass);
    const float values[5] = {design.b0, design.b1, design.b2, design.a1, design.a2};
    for (int k = 0; k < 5; ++k)
        for (auto& lane : coefficients[k])
            lane = values[k];
}

void CascadeLanes::load (const BiquadCascade& cascade) noexcept
{
    for (int i = 0; i < BiquadCascade::maxSections; ++i)
    {
        const auto& s = cascade.sections[i];
        const float values[5] = {s.b0, s.b1, s.b2, s.a1, s.a2};
        for (int k = 0; k < 5; ++k)
            for (auto& lane : coefficients[i][k])
                lane = values[k];
    }
}

void EnhanceQuadrature::prepare (double sampleRate, double transitionHz)
{
    PolyphaseHalfband design;
    design.prepare (sampleRate, transitionHz);
    countA = std::min (design.getCountA(), maxSections);
    countB = std::min (design.getCountB(), maxSections);
    for (int i = 0; i < maxSections; ++i)
    {
        coefficientsA[i] = design.getCoefficientA (i);
        coefficientsB[i] = design.getCoefficientB (i);
    }
    reset();
}

void EnhanceQuadrature::reset() noexcept
{
    previousInput[0] = previousInput[1] = 0.0;
    for (auto* w : {wA, wA1, wB, wB1})
        for (int i = 0; i < maxSections; ++i)
            w[i][0] = w[i][1] = 0.0;
}

namespace
{
    double runPath (double x, const double* coefficients, int n, double (*w1)[2], double (*w2)[2], int c) noexcept
    {
        for (int i = 0; i < n; ++i)
        {
            const double a = coefficients[i];
            const double w = x + a * w2[i][c];
            x = w2[i][c] - a * w;
            w2[i][c] = w1[i][c];
            w1[i][c] = w;
        }
        return x;
    }

#if defined(__SSE2__)
    __m128d runPath (__m128d x, const double* coefficients, int n, double (*w1)[2], double (*w2)[2]) noexcept
    {
        for (int i = 0; i < n; ++i)
        {
            const __m128d a = _mm_set1_pd (coefficients[i]);
            const __m128d previous = _mm_loadu_pd (w2[i]);
            const __m128d w = _mm_add_pd (x, _mm_mul_pd (a, previous));
            x = _mm_sub_pd (previous, _mm_mul_pd (a, w));
            _mm_storeu_pd (w2[i], _mm_loadu_pd (w1[i]));
            _mm_storeu_pd (w1[i], w);
        }
        return x;
    }
#endif
} // namespace

void EnhanceQuadrature::split (int channel, double x, double& a, double& b) noexcept
{
    a = runPath (x, coefficientsA, countA, wA, wA1, channel);
    b = runPath (previousInput[channel], coefficientsB, countB, wB, wB1, channel);
    previousInput[channel] = x;
}

#if defined(__SSE2__)
void EnhanceQuadrature::split (__m128d x, __m128d& a, __m128d& b) noexcept
{
    a = runPath (x, coefficientsA, countA, wA, wA1);
    b = runPath (_mm_loadu_pd (previousInput), coefficientsB, countB, wB, wB1);
    _mm_storeu_pd (previousInput, x);
}
#endif

} // namespace kolvaray
