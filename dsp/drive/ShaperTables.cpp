/*
 * Tabulates the Wright omega and Langevin functions, interpolates them, and builds on omega a fold
 * curve, its antiderivative and level-dependent gains. The gains are measured: a soft-clipped sine
 * goes through the fold twice, and the RMS at a reference level is divided by the RMS at the level
 * in question. Building the gain grid fetches the omega table first, so callers may ask for the
 * tables in any order. The evaluating functions take their table as an argument and keep no state.
 */
#include "ShaperTables.h"
#include "dsp/base/DspMath.h"

#include "ShaperCurves.h"

#include <algorithm>
#include <cmath>

namespace kolvaray
{

namespace
{
    WrightOmegaTable buildWrightOmegaTable()
    {
        WrightOmegaTable table;

        for (int i = 0; i < WrightOmegaTable::size; ++i)
        {
            const double x = i / 16.0 - 24.0;
            double w = x < 1.0 ? std::exp (x) : x - std::log (x);

            // Newton's method on w - exp (x - w) = 0, whose slope is 1 + w at the root because exp
            // (x - w) equals w there.
            for (int step = 0; step < 40; ++step)
                w -= (w - std::exp (x - w)) / (w + 1.0);

            table.values[(size_t) i] = w;
        }

        return table;
    }

    LangevinTable buildLangevinTable()
    {
        LangevinTable table;

        for (int i = 0; i < LangevinTable::size; ++i)
        {
            const double x = i / 128.0;

            // Only i = 0 and i = 1 (x = 0.0078125) take the series. It avoids 1 / 0 at the first
            // entry and the digits lost when coth x and 1 / x nearly cancel.
            if (x < 0.01)
            {
                table.values[(size_t) i] = x / 3.0 - x * x * x / 45.0;
                table.slopes[(size_t) i] = 1.0 / 3.0 - x * x / 15.0;
            }
            else
            {
                const double coth = 1.0 / std::tanh (x);
                table.values[(size_t) i] = coth - 1.0 / x;
                table.slopes[(size_t) i] = 1.0 / (x * x) - (coth * coth - 1.0);
            }
        }

        return table;
    }

    constexpr double lockhartScale = 76.92307692307692;
    constexpr double lockhartOffset = 21.966;

    double centralFold (const WrightOmegaTable& omega, double v) noexcept
    {
        // The quotient is the mean of the fold over v - h to v + h. The antiderivative is even, so
        // v = 0 gives exactly 0.
        constexpr double h = 1e-5;
        return (lockhartFoldIntegral (omega, v + h) - lockhartFoldIntegral (omega, v - h)) / (2.0 * h);
    }

    double lockhartRms (const WrightOmegaTable& omega, double amplitude, double stageGain) noexcept
    {
        constexpr int phases = 96;
        double sum = 0.0;

        for (int j = 0; j < phases; ++j)
        {
            const double theta = (j + 0.5) * 2.0 * pi / phases;
            const double clipped = 6.0 * ShaperCurves::clip3 (amplitude * std::sin (theta) / 6.0);
            const double y = centralFold (omega, stageGain * centralFold (omega, clipped));
            sum += y * y;
        }

        return std::sqrt (sum / phases);
    }

    LockhartGainGrid buildLockhartGainGrid()
    {
        const auto& omega = getWrightOmegaTable();
        LockhartGainGrid grid;

        for (int i = 0; i <= LockhartGainGrid::steps; ++i)
            computeLockhartGainTable (omega, (double) i / LockhartGainGrid::steps, grid.rows[(size_t) i]);

        return grid;
    }
} // namespace

const WrightOmegaTable& getWrightOmegaTable()
{
    static const WrightOmegaTable table = buildWrightOmegaTable();
    return table;
}

const LangevinTable& getLangevinTable()
{
    static const LangevinTable table = buildLangevinTable();
    return table;
}

const LockhartGainGrid& getLockhartGainGrid()
{
    static const LockhartGainGrid grid = buildLockhartGainGrid();
    return grid;
}

double wrightOmega (const WrightOmegaTable& table, double x) noexcept
{
    if (x <= -24.0)
        return std::exp (x);

    // The limit makes t at most 5183, so entry i + 1 exists; a larger x returns omega (299.9375).
    const double t = (std::min (x, 299.9375) + 24.0) * 16.0;
    const int i = (int) t;
    const double f = t - i;
    const double w0 = table.values[(size_t) i];
    const double w1 = table.values[(size_t) i + 1];
    // Because omega' = w / (w + 1), the Hermite slopes follow from the stored values; 1 / 16
    // scales them to one table cell.
    const double m0 = w0 / (w0 + 1.0) / 16.0;
    const double m1 = w1 / (w1 + 1.0) / 16.0;
    const double f2 = f * f;
    const double f3 = f2 * f;

    return (2.0 * f3 - 3.0 * f2 + 1.0) * w0 + (f3 - 2.0 * f2 + f) * m0 + (-2.0 * f3 + 3.0 * f2) * w1 + (f3 - f2) * m1;
}

LangevinValue langevin (const LangevinTable& table, double q) noexcept
{
    const double a = std::abs (q);
    LangevinValue result;

    if (a >= 15.9921875)
    {
        result.value = 1.0 - 1.0 / a;
        result.slope = 1.0 / (a * a);
    }
    else
    {
        const double t = 128.0 * a;
        const int i = (int) t;
        const double f = t - i;
        result.value = table.values[(size_t) i] + (table.values[(size_t) i + 1] - table.values[(size_t) i]) * f;
        result.slope = table.slopes[(size_t) i] + (table.slopes[(size_t) i + 1] - table.slopes[(size_t) i]) * f;
    }

    // L is odd and its slope is even, so only the value takes the sign of q.
    if (q < 0.0)
        result.value = -result.value;

    return result;
}

double lockhartFold (const WrightOmegaTable& omega, double v) noexcept
{
    // The sign is 0 at 0 so that silence folds to exact silence.
    const double s = v > 0.0 ? 1.0 : (v < 0.0 ? -1.0 : 0.0);
    return s * 0.026 * wrightOmega (omega, lockhartScale * std::abs (v) - lockhartOffset) - v;
}

double lockhartFoldIntegral (const WrightOmegaTable& omega, double v) noexcept
{
    const double w = wrightOmega (omega, lockhartScale * std::abs (v) - lockhartOffset);
    // Differentiating gives 0.026 w - |v| for v > 0, as 0.000169 * 2 * 76.923 = 0.026. These
    // constants must change together with those in lockhartFold.
    return 0.000169 * w * (w + 2.0) - v * v * 0.5;
}

void computeLockhartGainTable (const WrightOmegaTable& omega, double character, LockhartGainTable& out) noexcept
{
    const double stageGain = 2.5 * character + 1.5;
    const double reference = lockhartRms (omega, 0.7, stageGain);

    for (int k = 0; k < LockhartGainTable::size; ++k)
    {
        const double amplitude = 0.003 * std::pow (2000.0, k / 40.0);
        const double rms = lockhartRms (omega, amplitude, stageGain);
        // The floor of 1e-9 keeps a vanishing RMS from dividing by zero, and the cap means quiet
        // levels are never boosted.
        out.gains[(size_t) k] = (float) std::min (reference / std::max (rms, 1e-9), 1.0);
    }
}

void LockhartGainGrid::interpolate (double character, LockhartGainTable& out) const noexcept
{
    const double t = std::clamp (character, 0.0, 1.0) * steps;
    // A character of 1 gives t = 64; holding i at 63 with f = 1 lands on the last row without
    // reading past it.
    const int i = std::min ((int) t, steps - 1);
    const float f = (float) (t - i);
    const auto& a = rows[(size_t) i];
    const auto& b = rows[(size_t) i + 1];

    for (size_t k = 0; k < (size_t) LockhartGainTable::size; ++k)
        out.gains[k] = a.gains[k] + (b.gains[k] - a.gains[k]) * f;
}

} // namespace kolvaray
