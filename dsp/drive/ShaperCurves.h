#pragma once

#include <cmath>
#include <cstdint>

namespace kolvaray
{

/** The small closed-form curves and antiderivatives that the shaper stages share.
    Everything here is memoryless and allocation-free, so it may run on any thread. */
struct ShaperCurves
{
    static constexpr double ln2 = 0.69314718055994530942;

    template <typename T> static T signOf (T u) noexcept { return u < T (0) ? T (-1) : T (1); }

    /** u - u^3/3 inside [-1, 1], +-2/3 outside. */
    template <typename T> static T clip3 (T u) noexcept
    {
        if (std::abs (u) <= T (1))
            return u - u * u * u / T (3);

        return u < T (0) ? T (-2) / T (3) : T (2) / T (3);
    }

    /** First antiderivative of clip3 from 0. */
    static double clip3Integral (double u) noexcept
    {
        const double a = std::abs (u);

        if (a <= 1.0)
            return (0.5 - u * u / 12.0) * u * u;

        return (a - 1.0) * 2.0 / 3.0 + 5.0 / 12.0;
    }

    /** Second antiderivative of clip3 from 0. */
    static double clip3SecondIntegral (double u) noexcept
    {
        const double a = std::abs (u);
        const double s = u < 0.0 ? -1.0 : 1.0;

        if (a <= 1.0)
            return s * (a * a * a / 6.0 - a * a * a * a * a / 60.0);

        const double d = a - 1.0;
        return s * (d * d / 3.0 + d * 5.0 / 12.0 + 0.15);
    }

    /** Triangle of period 4 that equals u on [-1, 1]. */
    template <typename T> static T tri (T u) noexcept
    {
        T m = std::fmod (u + T (3), T (4));

        if (m < T (0))
            m += T (4);

        return std::abs (m - T (2)) - T (1);
    }

    /** log(cosh u) without overflow. */
    static double logcosh (double u) noexcept
    {
        const double a = std::abs (u);

        // From 18 on, log1p (exp (-2a)) < 2.4e-16 is below half a unit in the last place of a, so adding it
        // leaves a unchanged: skipping it gives the same result bit for bit.
        if (a >= logcoshLinearFrom)
            return a - ln2;

        return a + std::log1p (std::exp (-2.0 * a)) - ln2;
    }

    static constexpr double logcoshLinearFrom = 18.0;

    /** The linear congruential noise of the shaper algorithms: advances the seed and returns a value in [-1, 1). */
    static float nextNoise (uint32_t& seed) noexcept
    {
        seed = seed * 1664525u + 1013904223u;
        return (float) (seed >> 9) * (1.0f / 4194304.0f) - 1.0f;
    }

    /** x / (|x|^p + 1)^(1/p), written so that a large |x| saturates to +-1 instead of overflowing to 0. */
    static float powerClip (float x, float p) noexcept
    {
        const float a = std::abs (x);

        if (a <= 1.0f)
            return x / std::pow (std::pow (a, p) + 1.0f, 1.0f / p);

        const float s = x < 0.0f ? -1.0f : 1.0f;
        return s / std::pow (1.0f + std::pow (a, -p), 1.0f / p);
    }

    /** Knee clip: identity inside 1 - k, +-1 beyond 1 + k, a parabolic knee between. */
    static double kneeClip (double u, double k) noexcept
    {
        const double a = std::abs (u);

        if (a <= 1.0 - k)
            return u;

        const double s = u < 0.0 ? -1.0 : 1.0;

        if (a >= 1.0 + k)
            return s;

        const double d = a - (1.0 - k);
        return s * (a - d * d / (4.0 * k));
    }

    static double kneeClipIntegral (double u, double k) noexcept
    {
        const double a = std::abs (u);

        if (a <= 1.0 - k)
            return u * u * 0.5;

        if (a >= 1.0 + k)
            return (1.0 + k) * (1.0 + k) * 0.5 - 2.0 * k * k / 3.0 + a - (1.0 + k);

        const double d = a - (1.0 - k);
        return u * u * 0.5 - d * d * d / (12.0 * k);
    }

    static double kneeClipSecondIntegral (double u, double k) noexcept
    {
        const double a = std::abs (u);
        const double s = u < 0.0 ? -1.0 : 1.0;

        if (a <= 1.0 - k)
            return s * a * a * a / 6.0;

        if (a >= 1.0 + k)
        {
            const double d = a - 1.0 - k;
            return s * ((1.0 + k) * (1.0 + k) * (1.0 + k) / 6.0 - k * k * k / 3.0 +
                        ((1.0 + k) * (1.0 + k) * 0.5 - 2.0 * k * k / 3.0) * d + d * d * 0.5);
        }

        const double d = a - (1.0 - k);
        return s * (a * a * a / 6.0 - d * d * d * d / (48.0 * k));
    }

    /** mixClip(v; s, m): a blend of a tanh and a cubic clip with headroom s. */
    static double mixClip (double v, double s, double m) noexcept
    {
        return (1.0 - m) * s * std::tanh (v / s) + m * 1.5 * s * clip3 (v / (1.5 * s));
    }

    static double mixClipIntegral (double v, double s, double m) noexcept
    {
        return (1.0 - m) * s * s * logcosh (v / s) + m * 2.25 * s * s * clip3Integral (v / (1.5 * s));
    }
};

/** First-order antiderivative anti-aliasing memory: one previous input and its antiderivative. */
struct AntiAliasSlot
{
    double previousInput = 0.0;
    double previousIntegral = 0.0;
    uint8_t valid = 0;

    void clear() noexcept
    {
        previousInput = 0.0;
        previousIntegral = 0.0;
        valid = 0;
    }

    /** The difference quotient of the antiderivative between the previous and the current input, or the
        curve at the midpoint when they are within the tolerance. A slot whose valid flag is clear first
        re-derives its previous antiderivative from its stored input, so a change of curve never jumps. */
    template <typename Value, typename Integral>
    double process (double x, double tolerance, Value&& value, Integral&& integral) noexcept
    {
        if (valid == 0)
        {
            previousIntegral = integral (previousInput);
            valid = 1;
        }

        const double fx = integral (x);
        const double dx = x - previousInput;
        const double y = std::abs (dx) <= tolerance ? value ((x + previousInput) * 0.5) : (fx - previousIntegral) / dx;
        previousInput = x;
        previousIntegral = fx;
        return y;
    }
};

} // namespace kolvaray
