#pragma once

namespace kolvaray
{

// Double-precision biquad section in transposed direct form II; identity until given
// coefficients.
struct DoubleBiquad
{
    double b0 = 1.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double a1 = 0.0;
    double a2 = 0.0;
    double s1 = 0.0;
    double s2 = 0.0;

    double process (double x) noexcept
    {
        const double y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        return y;
    }

    void clearState() noexcept { s1 = s2 = 0.0; }
};

} // namespace kolvaray
