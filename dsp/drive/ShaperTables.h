#pragma once

#include <array>

namespace kolvaray
{

/** Wright omega w(x), the solution of w + ln w = x, sampled every 1/16 from -24 to 300.0625. */
struct WrightOmegaTable
{
    static constexpr int size = 5186;
    std::array<double, size> values{};
};

/** Langevin function L(x) = coth x - 1/x and its slope, sampled every 1/128 from 0. */
struct LangevinTable
{
    static constexpr int size = 2050;
    std::array<double, size> values{};
    std::array<double, size> slopes{};
};

struct LangevinValue
{
    double value = 0.0;
    double slope = 0.0;
};

/** Process-wide tables, built once on first use with thread-safe initialisation and read-only afterwards.
    Obtain them where a Shaper is constructed (message thread) so the audio thread never builds them. */
const WrightOmegaTable& getWrightOmegaTable();
const LangevinTable& getLangevinTable();

/** omega(x) by cubic Hermite interpolation of the table; exp(x) at or below -24. */
double wrightOmega (const WrightOmegaTable& table, double x) noexcept;

/** L(q) and L'(q) from the table; 1 - 1/|q| and 1/q^2 from |q| = 15.9921875 on. */
LangevinValue langevin (const LangevinTable& table, double q) noexcept;

/** The fold stage of LOCKHART FOLD: sign(v) * 0.026 * omega(76.92 |v| - 21.966) - v, and its antiderivative. */
double lockhartFold (const WrightOmegaTable& omega, double v) noexcept;
double lockhartFoldIntegral (const WrightOmegaTable& omega, double v) noexcept;

/** The level-dependent gain table of LOCKHART FOLD for one character: 41 gains over the input levels
    0.003 * 2000^(k/40), each the ratio of the fold's RMS at level 0.7 to its RMS at that level, never above 1. */
struct LockhartGainTable
{
    static constexpr int size = 41;
    std::array<float, size> gains{};
};

void computeLockhartGainTable (const WrightOmegaTable& omega, double character, LockhartGainTable& out) noexcept;

/** LOCKHART gain tables precomputed over a grid of characters, so that a change of character on the audio
    thread only interpolates between two rows instead of running the 8000-point RMS measurement. */
struct LockhartGainGrid
{
    static constexpr int steps = 64;
    std::array<LockhartGainTable, steps + 1> rows{};

    /** Fills out with the table for the character (clamped to 0..1), linear between the grid rows. */
    void interpolate (double character, LockhartGainTable& out) const noexcept;
};

const LockhartGainGrid& getLockhartGainGrid();

} // namespace kolvaray
