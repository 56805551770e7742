/*
 * Evaluates waveshaping curves with first-order antiderivative anti-aliasing and defines three of
 * those curves with their integrals. The Adaa functions hand a curve f and its antiderivative F to
 * evaluate, which returns the mean of f between the previous input and the current one and stores
 * the input and F (x) in the caller's AdaaMemory. A memory therefore has to stay with one signal
 * and one curve. Each F must be the exact integral of its f and continuous where its branches
 * meet, or the quotient jumps.
 */
#include "AmpAdaa.h"

#include "AmpControls.h"

#include <algorithm>
#include <cmath>

namespace kolvaray
{

namespace
{
    // A curve with a parameter that the set-up may move between blocks takes the previous
    // antiderivative from its current shape: the difference quotient of two different curves
    // is no mean of either, and a slow input turns it into a click of many times full scale.
    // With the parameter held, this is exactly the stored value.
    enum class Shape
    {
        fixed,
        moving
    };

    template <Shape shape, typename Curve, typename Antiderivative>
    float evaluate (AdaaMemory& memory, double x, Curve&& f, Antiderivative&& F) noexcept
    {
        if (memory.first)
        {
            memory.previousInput = x;
            memory.previousAntiderivative = F (x);
            memory.first = false;
        }
        else if constexpr (shape == Shape::moving)
        {
            memory.previousAntiderivative = F (memory.previousInput);
        }

        const double F1 = F (x);
        const double dx = x - memory.previousInput;
        // For a tiny step the two antiderivatives agree in nearly all their digits, so the
        // quotient would be mostly rounding error, and 0 / 0 for a held input. The first call also
        // lands here, since it has just set the previous input to x.
        const double y =
            std::abs (dx) > 1e-6 ? (F1 - memory.previousAntiderivative) / dx : f ((x + memory.previousInput) * 0.5);

        memory.previousInput = x;
        memory.previousAntiderivative = F1;
        return (float) y;
    }

    double clampTo (double x, double limit) noexcept
    {
        return x < -limit ? -limit : (x > limit ? limit : x);
    }
} // namespace

double pushPullClip (double x, double p) noexcept
{
    return cubicSoftClipDouble (1.2 * (x + clampTo (x, p)));
}

// The outer branch subtracts F (2.4 p) / 2.4 to meet the inner one: at a = p it gives F (2.4 p) /
// 1.2 - F (2.4 p) / 2.4, which is the inner value.
double pushPullAntiderivative (double x, double p) noexcept
{
    const double a = std::abs (x);

    if (a <= p)
        return cubicSoftClipAntiderivative (2.4 * a) / 2.4;

    return cubicSoftClipAntiderivative (1.2 * (a + p)) / 1.2 - cubicSoftClipAntiderivative (2.4 * p) / 2.4;
}

double crossoverClip (double x, double t) noexcept
{
    const double y = std::min (1.2 * std::max (std::abs (x) - t, 0.0), 1.0);
    return x < 0.0 ? -y : y;
}

double crossoverAntiderivative (double x, double t) noexcept
{
    const double a = std::abs (x) - t;

    if (a <= 0.0)
        return 0.0;

    // The clip reaches 1 at a = 5/6, since 1.2 * 5/6 = 1. There 0.6 a^2 = 5/12, and the linear
    // branch gives 5/6 - 5/12, the same.
    if (a <= 5.0 / 6.0)
        return 0.6 * a * a;

    return a - 5.0 / 12.0;
}

double batteryClip (double x, double p) noexcept
{
    return clampTo (2.0 * x, p) + 0.15 * p * cubicSoftClipDouble (3.0 * x);
}

double batteryAntiderivative (double p, double x) noexcept
{
    const double a = 2.0 * std::abs (x);
    const double h = a <= p ? a * a * 0.5 : a * p - p * p * 0.5;
    return 0.5 * h + 0.05 * p * cubicSoftClipAntiderivative (3.0 * std::abs (x));
}

float tanhAdaa (AdaaMemory& memory, double x) noexcept
{
    return evaluate<Shape::fixed> (
        memory, x, [] (double v) { return std::tanh (v); }, [] (double v) { return logCoshAntiderivative (v); });
}

float evenCubicAdaa (AdaaMemory& memory, double x) noexcept
{
    return evaluate<Shape::fixed> (
        memory, x, [] (double v) { return evenCubicClip (v); }, [] (double v) { return evenCubicAntiderivative (v); });
}

float pushPullAdaa (AdaaMemory& memory, double x, double p) noexcept
{
    return evaluate<Shape::moving> (
        memory, x, [p] (double v) { return pushPullClip (v, p); },
        [p] (double v) { return pushPullAntiderivative (v, p); });
}

float crossoverAdaa (AdaaMemory& memory, double x, double t) noexcept
{
    return evaluate<Shape::moving> (
        memory, x, [t] (double v) { return crossoverClip (v, t); },
        [t] (double v) { return crossoverAntiderivative (v, t); });
}

float batteryAdaa (AdaaMemory& memory, double x, double p) noexcept
{
    return evaluate<Shape::moving> (
        memory, x, [p] (double v) { return batteryClip (v, p); },
        [p] (double v) { return batteryAntiderivative (p, v); });
}

// Both halves have slope 1 at zero but level off at 1 / scale: about 0.77 above and -1.67 below.
float germaniumAdaa (AdaaMemory& memory, double x) noexcept
{
    return evaluate<Shape::fixed> (
        memory, x, [] (double v) { return asymCubicClip (v, germaniumPositiveScale, germaniumNegativeScale); },
        [] (double v) { return asymCubicAntiderivative (v, germaniumPositiveScale, germaniumNegativeScale); });
}

float gritAdaa (AdaaMemory& memory, double x) noexcept
{
    return evaluate<Shape::fixed> (
        memory, x, [] (double v) { return asymCubicClip (v, gritPositiveScale, gritNegativeScale); },
        [] (double v) { return asymCubicAntiderivative (v, gritPositiveScale, gritNegativeScale); });
}

} // namespace kolvaray
