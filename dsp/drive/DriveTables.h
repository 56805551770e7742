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

// The DISTORT algorithms by their row in the algorithm table, named after it. Stored state keeps the numbers.
namespace DistAlgorithm
{
    enum : int
    {
        triodeWarm = 0,
        pentodePush = 1,
        rectifierSag = 2,
        tape15Ips = 3,
        tapeCrush = 4,
        consoleGlow = 5,
        transformerIron = 6,
        midScreamer = 7,
        bluesBreak = 8,
        opAmpClip = 9,
        highGainStack = 10,
        germanium = 11,
        siliconSquare = 12,
        octaveUp = 13,
        sineFold = 14,
        linearFold = 15,
        westCoast = 16,
        halfWave = 17,
        fullWave = 18,
        bitCrush = 19,
        rateCrush = 20,
        dacMelt = 21,
        blownSpeaker = 22,
        crossoverGap = 23,
        destructor = 24,
        singleEndedTriode = 25,
        gridBlocking = 26,
        tapeHysteresis = 27,
        diodeClipper = 28,
        jfetBoost = 29,
        cmosFuzz = 30,
        chebyshev = 31,
        lockhartFold = 32,
        cascadeFold = 33,
        slewClip = 34,
        muLawCrush = 35,
        ringBurn = 36,
        tear = 37,
        phaseWarp = 38,
        vowelGrowl = 39,
        disperseFold = 40,
        softClip = 41,
        sineShaper = 42,
        hardClip = 43
    };
}

static_assert (DistAlgorithm::hardClip + 1 == numDistAlgorithms);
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
