#pragma once

#include <array>
#include <cstdint>

namespace kolvaray
{

struct DistAlgorithmInfo
{
    const char* group;
    const char* name;
    const char* knobLabel;
};

struct AmpModelInfo
{
    const char* group;
    const char* name;
    const char* knobLabel;
};

constexpr int numDistAlgorithms = 44;
constexpr int numAmpModels = 15;
constexpr int numCabinets = 32;
constexpr int numReferenceRates = 10;

// One latency in samples per reference rate.
using LatencyRow = std::array<std::int32_t, numReferenceRates>;

extern const std::array<double, numReferenceRates> latencyReferenceRates;

// Indexes are clamped into the tables.
const DistAlgorithmInfo& getDistAlgorithmInfo (int algorithm);
const AmpModelInfo& getAmpModelInfo (int model);
const char* getCabinetName (int cabinet);

const LatencyRow& getDistLatencyRow (int algorithm);
const LatencyRow& getAmpModelLatencyRow (int model);

// At a reference rate the row's own value; between two the larger neighbour;
// below the first and above the last the end values.
std::int32_t latencyAtRate (const LatencyRow& row, double rate);

std::int32_t maxAmpModelLatency (double rate);

// The latency DISTORT reserves so every algorithm can be aligned to it. This
// form takes the circuit latencies of TAPE 15 IPS, TAPE CRUSH and TAPE
// HYSTERESIS from their latency rows.
std::int32_t maxDistLatency (double rate);

// The same with the circuit stage's own latencies of algorithms 3, 4 and 27.
std::int32_t maxDistLatency (double rate, std::int32_t tape15Latency, std::int32_t tapeCrushLatency,
                             std::int32_t tapeHysteresisLatency);

} // namespace kolvaray
