#pragma once

// How the DISTORT compensation tables are measured from the shaper itself. Shared by the
// table generator and the test that re-measures a few entries against the committed tables.

#include "dsp/drive/DistCompTables.h"
#include "dsp/drive/DriveTables.h"
#include "dsp/drive/Shaper.h"
#include "engine/model/SlotRecords.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace kolvaray::distmeasure
{

constexpr double pi = 3.14159265358979323846;

// The makeup table has no rate axis; it is measured at the engine's usual 2x rate.
constexpr double makeupRate = 96000.0;
constexpr double makeupToneHz = 100.0;

// The reference input follows the drive: -18 dBFS RMS with no drive, rising dB for dB
// until full scale. This matches how hot a driven input is usually played and
// reproduces the published makeup at no drive and at full drive.
// Larger makeups only arise where the reference tone all but vanishes in the shaper
// (rectified to DC, or held inside a fold's quiet zone); they would turn louder material
// into a blast, so the makeup stays within the range of Out.
constexpr double maxMakeupDb = 24.0;

inline double makeupInputLevelDb (double driveDb)
{
    return std::min (0.0, driveDb - 18.0);
}

// Delays are timed on white noise at a low level and no drive, where every algorithm is
// closest to its linear part, which is what the dry signal has to line up with.
constexpr double delayNoiseLevelDb = -30.0;
constexpr int delayWarmUpMs = 200;
constexpr int delayLength = 1 << 15;

inline bool isCircuit (int algorithm)
{
    return Shaper::isCircuitAlgorithm (algorithm);
}

inline float characterAt (int point)
{
    return (float) point * 0.25f;
}
inline float driveAt (int point)
{
    return (float) point * 6.0f;
}

// A shaper as a current DISTORT slot runs it.
inline void setUpShaper (Shaper& shaper, double rate, int algorithm, float driveDb, float character)
{
    shaper.prepare (rate);
    shaper.behaviour = slotBehaviourFor (newestSlotMarks).shaper;
    shaper.setDriveDb (driveDb);
    shaper.configure (algorithm, character, 0.0f, 0.0f);
}

inline std::vector<float> runWetPath (double rate, int algorithm, float driveDb, float character,
                                      const std::vector<float>& input)
{
    Shaper shaper;
    setUpShaper (shaper, rate, algorithm, driveDb, character);
    const float driveGain = std::pow (10.0f, driveDb / 20.0f);
    std::vector<float> output (input.size());

    for (size_t i = 0; i < input.size(); ++i)
        output[i] = shaper.processSampleDirect (input[i] * driveGain);

    return output;
}

inline double rmsFrom (const std::vector<float>& x, size_t start)
{
    double sum = 0.0;

    for (size_t i = start; i < x.size(); ++i)
        sum += (double) x[i] * (double) x[i];

    return std::sqrt (sum / (double) std::max<size_t> (1, x.size() - start));
}

// dB that brings the wet output back to the level of its input; 0 for circuit algorithms.
inline double measureMakeupDb (int algorithm, int drivePoint, int characterPoint)
{
    if (isCircuit (algorithm))
        return 0.0;

    const double driveDb = driveAt (drivePoint);
    const double amplitude = std::sqrt (2.0) * std::pow (10.0, makeupInputLevelDb (driveDb) / 20.0);
    const int length = (int) makeupRate;
    std::vector<float> input ((size_t) length);

    for (int n = 0; n < length; ++n)
        input[(size_t) n] = (float) (amplitude * std::sin (2.0 * pi * makeupToneHz * n / makeupRate));

    const auto output = runWetPath (makeupRate, algorithm, (float) driveDb, characterAt (characterPoint), input);
    const size_t settled = (size_t) length / 4;
    const double out = rmsFrom (output, settled);
    const double in = rmsFrom (input, settled);

    if (!(out > 1e-9))
        return 0.0;

    return std::clamp (20.0 * std::log10 (in / out), -maxMakeupDb, maxMakeupDb);
}

inline std::vector<float> delayNoise (int length)
{
    std::vector<float> s ((size_t) length);
    std::uint32_t state = 0x12345u;
    const double amplitude = std::pow (10.0, delayNoiseLevelDb / 20.0) * std::sqrt (3.0);

    for (auto& v : s)
    {
        state = state * 1664525u + 1013904223u;
        v = (float) (amplitude * ((double) (state >> 8) * (2.0 / 16777216.0) - 1.0));
    }

    return s;
}

// The wet path's own delay in samples: the lag of the largest cross-correlation between
// input and wet output, refined by a parabola through the peak and its neighbours, at most
// the algorithm's latency.
inline double measureGroupDelay (int algorithm, double rate, int characterPoint)
{
    const int warmUp = (int) (rate * delayWarmUpMs / 1000.0);
    const int maxLag = latencyAtRate (getDistLatencyRow (algorithm), rate) + 4;
    const int length = warmUp + delayLength + maxLag + 2;
    const auto input = delayNoise (length);
    const auto output = runWetPath (rate, algorithm, 0.0f, characterAt (characterPoint), input);

    std::vector<double> correlation ((size_t) maxLag + 3, 0.0);

    for (int lag = -1; lag <= maxLag + 1; ++lag)
    {
        double sum = 0.0;

        for (int n = warmUp; n < warmUp + delayLength; ++n)
            sum += (double) input[(size_t) n] * (double) output[(size_t) (n + lag)];

        correlation[(size_t) (lag + 1)] = sum;
    }

    int best = 0;

    for (int lag = 0; lag <= maxLag; ++lag)
        if (correlation[(size_t) (lag + 1)] > correlation[(size_t) (best + 1)])
            best = lag;

    const double left = correlation[(size_t) best];
    const double centre = correlation[(size_t) (best + 1)];
    const double right = correlation[(size_t) (best + 2)];

    if (!(centre > 0.0))
        return 0.0;

    const double curvature = left - 2.0 * centre + right;
    const double offset = curvature < 0.0 ? std::clamp (0.5 * (left - right) / curvature, -0.5, 0.5) : 0.0;

    // The module tops the wet path up to the algorithm's latency and cannot take a longer
    // delay back: holding, dispersing or rectifying paths keep their delay beyond it.
    return std::clamp (best + offset, 0.0, (double) latencyAtRate (getDistLatencyRow (algorithm), rate));
}

} // namespace kolvaray::distmeasure
