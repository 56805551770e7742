/*
 * Holds constant per-model trims in dB and a table of fractional group delays, and reads the delay
 * for a given sample rate from that table. Rows are models and columns are reference rates, so
 * their order must match the model numbers and latencyReferenceRates. The lookup picks two
 * neighbouring columns and a weight between them, and one interpolation at the end serves all
 * cases.
 */
#include "AmpDspTables.h"

#include <algorithm>
#include <cmath>

namespace kolvaray
{

const std::array<float, numAmpModels> ampModelTrimDb{0.0f,  4.8f,  -2.6f, -7.7f, 1.5f,  6.2f,  4.5f, 4.3f,
                                                     -0.4f, -2.7f, 1.2f,  -0.5f, -3.9f, -5.5f, 0.3f};

const std::array<float, numAmpModels> lowLatencyTrimDb{0.0f,  3.5f,  -1.7f, -8.2f, 0.8f,  2.2f, 2.8f, 2.4f,
                                                       -1.1f, -3.4f, 2.1f,  -1.0f, -4.3f, 0.0f, 0.0f};

// clang-format off
const std::array<std::array<double, numReferenceRates>, numAmpModels> ampModelFracLatency{{
    {2.11, 2.49, 2.23, 2.21, 2.15, 2.14, 2.12, 2.12, 2.11, 2.11},
    {2.7, 2.69, 2.87, 2.93, 3.49, 3.57, 4.79, 5.02, 7.42, 7.89},
    {2.65, 2.65, 3.16, 3.27, 4.41, 4.63, 7.09, 7.53, 12.5, 13.51},
    {3.02, 3.0, 2.79, 2.77, 2.65, 2.63, 2.46, 2.43, 2.04, 1.96},
    {4.09, 4.18, 5.0, 5.19, 7.12, 7.52, 11.5, 12.24, 20.32, 21.93},
    {2.56, 2.55, 3.03, 3.14, 4.18, 4.41, 6.65, 7.07, 11.63, 12.56},
    {2.57, 2.5, 2.34, 2.35, 2.45, 2.47, 2.59, 2.61, 2.82, 2.86},
    {2.45, 2.42, 2.85, 2.95, 3.86, 4.06, 6.04, 6.4, 10.39, 11.19},
    {2.8, 2.79, 2.98, 3.04, 3.62, 3.76, 5.12, 5.37, 8.07, 8.61},
    {2.2, 2.54, 2.31, 2.3, 2.29, 2.3, 2.41, 2.43, 2.68, 2.73},
    {2.38, 2.34, 2.73, 2.83, 3.67, 3.86, 5.68, 6.02, 9.68, 10.41},
    {2.12, 2.49, 2.24, 2.22, 2.15, 2.15, 2.13, 2.13, 2.13, 2.13},
    {2.16, 2.52, 2.28, 2.26, 2.22, 2.23, 2.27, 2.28, 2.41, 2.44},
    {3.13, 3.17, 3.74, 3.93, 5.61, 5.98, 9.52, 10.18, 17.36, 18.79},
    {3.41, 3.47, 4.3, 4.5, 6.59, 7.05, 11.48, 12.31, 21.25, 23.01},
}};
// clang-format on

double ampModelFracLatencyAt (int model, double rate) noexcept
{
    const auto& row = ampModelFracLatency[(size_t) std::clamp (model, 0, numAmpModels - 1)];
    const auto& rates = latencyReferenceRates;

    // These starting values serve rates at or below the first reference: weight 0 returns column
    // 0.
    int i = 0;
    double t = 0.0;

    if (rate >= rates.back())
    {
        // The pair starts one column before the last, because the formula also reads i + 1; weight
        // 1 then selects the last entry.
        i = numReferenceRates - 2;
        t = 1.0;
    }
    else if (rate > rates.front())
    {
        while (i < numReferenceRates - 2 && rates[(size_t) i + 1] < rate)
            ++i;

        // The weight follows the ratio of rates: at the geometric mean of two references it is
        // 0.5, so entries 2.11 and 2.49 give 2.30.
        t = std::log (rate / rates[(size_t) i]) / std::log (rates[(size_t) i + 1] / rates[(size_t) i]);
    }

    return row[(size_t) i] + (row[(size_t) i + 1] - row[(size_t) i]) * t;
}

} // namespace kolvaray
