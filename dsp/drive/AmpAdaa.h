#pragma once

namespace kolvaray
{

// Memory of a double-precision first-order antiderivative evaluator.
struct AdaaMemory
{
    double previousInput = 0.0;
    double previousAntiderivative = 0.0;
    bool first = true;
};

// Twice the slope inside the class-A window p, the plain slope outside it.
double pushPullClip (double x, double p) noexcept;
double pushPullAntiderivative (double x, double p) noexcept;

// Silent inside the dead zone t, then slope 1.2 up to 1.
double crossoverClip (double x, double t) noexcept;
double crossoverAntiderivative (double x, double t) noexcept;

// A hard limit at p with a soft cubic part of weight 0.15 p.
double batteryClip (double x, double p) noexcept;
double batteryAntiderivative (double p, double x) noexcept;

// First-order ADAA of each curve: the first call after a reset returns the curve at
// its input; a step of 1e-6 or less falls back to the curve at the midpoint.
float tanhAdaa (AdaaMemory& memory, double x) noexcept;
float evenCubicAdaa (AdaaMemory& memory, double x) noexcept;
float pushPullAdaa (AdaaMemory& memory, double x, double p) noexcept;
float crossoverAdaa (AdaaMemory& memory, double x, double t) noexcept;
float batteryAdaa (AdaaMemory& memory, double x, double p) noexcept;
float germaniumAdaa (AdaaMemory& memory, double x) noexcept;
float gritAdaa (AdaaMemory& memory, double x) noexcept;

// The curve pairs of the germanium and grit stages, for their bias terms.
inline constexpr double germaniumPositiveScale = 1.3;
inline constexpr double germaniumNegativeScale = 0.6;
inline constexpr double gritPositiveScale = 1.0;
inline constexpr double gritNegativeScale = 1.5;

} // namespace kolvaray
