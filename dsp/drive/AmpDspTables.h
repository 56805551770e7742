#pragma once

#include "DriveTables.h"

#include <array>

namespace kolvaray
{

// Post-amp trim in dB by model: the model path, and the low-latency path where it is trimmed.
extern const std::array<float, numAmpModels> ampModelTrimDb;
extern const std::array<float, numAmpModels> lowLatencyTrimDb;

// The true group delay in samples of each model kernel at the reference rates of the latency
// tables; each entry lies below the whole-sample latency of the same model and rate.
extern const std::array<std::array<double, numReferenceRates>, numAmpModels> ampModelFracLatency;

// The model's fractional latency at any rate: the table interpolated over ln(rate) between
// the two neighbouring reference rates, the end values outside them. Models are clamped.
double ampModelFracLatencyAt (int model, double rate) noexcept;

} // namespace kolvaray
