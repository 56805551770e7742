/*
 * Holds the integrals behind the cubic and tanh clips and the part of the cubic evaluator that
 * handles steps beyond the knee at 1.5. The integrals are zero, or zero to rounding, at the
 * origin, and their pieces join at the knee, which the difference quotients rely on.
 */
#include "AmpControls.h"

#include <cmath>

namespace kolvaray
{

namespace
{
    constexpr double knee = 1.5;
    constexpr double antiderivativeAtKnee = 0.9375;      // G(1.5)
    constexpr double squareIntegralAtKnee = 51.0 / 70.0; // integral of S^2 from 0 to 1.5
} // namespace

// Needs u >= 0: a value below -1.5 would take the polynomial outside its range, so callers pass a
// magnitude.
double cubicSoftClipAntiderivative (double u) noexcept
{
    if (u <= knee)
    {
        const double u2 = u * u;
        return u2 * 0.5 - u2 * u2 / 27.0;
    }

    return u - knee + antiderivativeAtKnee;
}

double logCoshAntiderivative (double x) noexcept
{
    const double a = std::abs (x);
    return std::log1p (std::exp (-2.0 * a)) + a - 0.69314718055994530942;
}

double asymCubicClip (double x, double p, double n) noexcept
{
    const double a = x >= 0.0 ? p : n;
    return cubicSoftClipDouble (a * x) / a;
}

double asymCubicAntiderivative (double x, double p, double n) noexcept
{
    const double a = x >= 0.0 ? p : n;
    return cubicSoftClipAntiderivative (std::abs (a * x)) / (a * a);
}

double evenCubicClip (double x) noexcept
{
    const double y = cubicSoftClipDouble (x);
    return y > 0.0 ? y - 0.4 * y * y : y;
}

double evenCubicAntiderivative (double x) noexcept
{
    const double u = std::abs (x);
    const double f = cubicSoftClipAntiderivative (u);

    if (x <= 0.0)
        return f;

    // Integral of S^2 term by term, from S^2 = u^2 - 8 u^4 / 27 + 16 u^6 / 729. Past the knee S^2
    // is 1 and the integral grows linearly.
    if (u <= knee)
    {
        const double u2 = u * u;
        const double u3 = u2 * u;
        const double u5 = u3 * u2;
        const double u7 = u5 * u2;
        return f - 0.4 * (u3 / 3.0 - (8.0 / 135.0) * u5 + (16.0 / 5103.0) * u7);
    }

    return f - 0.4 * (u - knee + squareIntegralAtKnee);
}

float cubicSoftClipAdaaAcrossKnee (float p, float x) noexcept
{
    // With both ends on the same flat part the mean is exactly the limit, so no division is
    // needed. A step from -2 to 2 goes on to the quotient and gives 0, as the integral is even.
    if (x >= 1.5f && p >= 1.5f)
        return 1.0f;

    if (x <= -1.5f && p <= -1.5f)
        return -1.0f;

    const double xd = x;
    const double pd = p;
    const double dx = xd - pd;

    if (std::abs (dx) <= 1e-6)
        return (float) cubicSoftClipDouble ((xd + pd) * 0.5);

    return (float) ((cubicSoftClipAntiderivative (std::abs (xd)) - cubicSoftClipAntiderivative (std::abs (pd))) / dx);
}

} // namespace kolvaray
