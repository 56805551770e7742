/*
 * Holds the fixed name and latency tables for the drive algorithms, amp models and cabinets, and
 * answers lookups into them by index. The lookup functions clamp the index and hand out references
 * or pointers into constant tables, so results stay valid for the whole program and calls need no
 * order. Latency rows share one column order, that of the reference rates, and latencyAtRate turns
 * a row into one figure for an actual rate. The two families of maximum functions run it over
 * their rows to find the largest latency at that rate.
 */
#include "DriveTables.h"
#include "ShaperTape.h"

#include <algorithm>
#include <cmath>

namespace kolvaray
{

// Column order of every latency row, so a change here means changing all rows. The rates must rise
// strictly: the search in latencyAtRate stops at the first rate not below its input, and two equal
// neighbours would make its divisor log(1) = 0.
const std::array<double, numReferenceRates> latencyReferenceRates{44100.0,  48000.0,  88200.0,  96000.0,  176400.0,
                                                                  192000.0, 352800.0, 384000.0, 705600.0, 768000.0};

namespace
{
    // Names and latency share a row, so one algorithm number fetches both and they cannot drift
    // apart.
    struct DistAlgorithmRow
    {
        DistAlgorithmInfo info;
        LatencyRow latency;
    };

    // A row's position is its DistAlgorithm number, which stored state keeps, so inserting or
    // reordering rows would change what saved numbers select. The compiler rejects surplus rows
    // but not a shortage: rows left out would be filled with null names and zero latencies.
    constexpr DistAlgorithmRow distAlgorithms[numDistAlgorithms]{
        {{"TUBE", "TRIODE WARM", "ASYMMETRY"}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {{"TUBE", "PENTODE PUSH", "HARDNESS"}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {{"TUBE", "RECTIFIER SAG", "SAG"}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {{"TAPE", "TAPE 15 IPS", "WEAR"}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {{"TAPE", "TAPE CRUSH", "SQUASH"}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {{"CONSOLE", "CONSOLE GLOW", "2ND/3RD"}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {{"CONSOLE", "TRANSFORMER IRON", "LOW WEIGHT"}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {{"DRIVE", "MID SCREAMER", "MID FOCUS"}, {1, 1, 1, 1, 3, 3, 3, 3, 3, 3}},
        {{"DRIVE", "BLUES BREAK", "HARDNESS"}, {1, 1, 1, 1, 1, 1, 3, 3, 3, 3}},
        {{"DISTORTION", "OP-AMP CLIP", "DIODE EDGE"}, {1, 1, 1, 1, 3, 3, 3, 3, 3, 3}},
        {{"DISTORTION", "HIGH GAIN STACK", "STAGES"}, {1, 1, 1, 1, 3, 3, 3, 3, 3, 3}},
        {{"FUZZ", "GERMANIUM", "SPUTTER"}, {1, 1, 1, 1, 1, 1, 3, 3, 3, 3}},
        {{"FUZZ", "SILICON SQUARE", "SQUARENESS"}, {1, 1, 1, 1, 1, 1, 3, 3, 3, 3}},
        {{"FUZZ", "OCTAVE UP", "OCTAVE"}, {1, 1, 1, 1, 1, 1, 3, 3, 3, 3}},
        {{"FOLD", "SINE FOLD", "FOLDS"}, {1, 1, 1, 1, 1, 1, 3, 3, 3, 3}},
        {{"FOLD", "LINEAR FOLD", "FOLDS"}, {1, 1, 1, 1, 1, 1, 3, 3, 3, 3}},
        {{"FOLD", "WEST COAST", "HARMONICS"}, {1, 1, 1, 1, 1, 1, 3, 3, 3, 3}},
        {{"RECTIFY", "HALF WAVE", "RECTIFY"}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {{"RECTIFY", "FULL WAVE", "RECTIFY"}, {1, 1, 1, 1, 1, 1, 3, 3, 3, 3}},
        {{"DIGITAL", "BIT CRUSH", "BITS"}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {{"DIGITAL", "RATE CRUSH", "RATE"}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{"DIGITAL", "DAC MELT", "MELT"}, {1, 1, 1, 1, 1, 1, 3, 3, 3, 3}},
        {{"WRECK", "BLOWN SPEAKER", "RATTLE"}, {1, 1, 1, 1, 3, 3, 3, 3, 3, 3}},
        {{"WRECK", "CROSSOVER GAP", "GAP"}, {1, 1, 1, 1, 1, 1, 3, 3, 3, 3}},
        {{"WRECK", "DESTRUCTOR", "CHAOS"}, {1, 1, 1, 1, 1, 1, 3, 3, 3, 3}},
        {{"TUBE", "SINGLE-ENDED TRIODE", "GRID"}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {{"TUBE", "GRID BLOCKING", "BLOCK"}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {{"TAPE", "TAPE HYSTERESIS", "SPEED"}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {{"DRIVE", "DIODE CLIPPER", "KNEE"}, {2, 2, 2, 2, 2, 2, 2, 2, 2, 2}},
        {{"DRIVE", "JFET BOOST", "SQUARE-LAW"}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {{"FUZZ", "CMOS FUZZ", "STARVE"}, {2, 2, 2, 2, 2, 2, 2, 2, 2, 2}},
        {{"HARMONIC", "CHEBYSHEV", "ORDER"}, {2, 2, 2, 2, 2, 2, 2, 2, 2, 2}},
        {{"FOLD", "LOCKHART FOLD", "FOLDS"}, {3, 3, 3, 3, 3, 3, 3, 3, 3, 3}},
        {{"FOLD", "CASCADE FOLD", "STAGES"}, {4, 4, 4, 4, 4, 4, 4, 4, 5, 5}},
        {{"SLEW", "SLEW CLIP", "SLEW"}, {3, 3, 4, 4, 4, 5, 5, 5, 5, 6}},
        {{"DIGITAL", "MU-LAW CRUSH", "BITS"}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {{"WRECK", "RING BURN", "CARRIER"}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {{"FEEDBACK", "TEAR", "PITCH"}, {2, 2, 2, 2, 2, 2, 2, 2, 2, 2}},
        {{"PHASE", "PHASE WARP", "WARP TONE"}, {3, 3, 3, 3, 3, 3, 3, 3, 3, 3}},
        {{"FORMANT", "VOWEL GROWL", "VOWEL"}, {2, 2, 2, 2, 2, 2, 2, 2, 2, 2}},
        {{"FOLD", "DISPERSE FOLD", "DISPERSION"}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {{"CLEAN", "SOFT CLIP", "KNEE"}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {{"CLEAN", "SINE SHAPER", "ASYMMETRY"}, {2, 2, 2, 2, 2, 2, 2, 2, 2, 2}},
        {{"DISTORTION", "HARD CLIP", "HARDNESS"}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    };

    // Indexed by model number in parallel with ampModelLatency; a model added or moved here needs
    // the same change there.
    constexpr AmpModelInfo ampModels[numAmpModels]{
        {"TUBE", "CLASSIC TRIODE", "BIAS"},
        {"TUBE", "CLEAN TWO-STAGE", "HEADROOM"},
        {"TUBE", "BRIT CLASS-A", "CUT"},
        {"TUBE", "BRIT STACK", "PRESENCE"},
        {"TUBE", "MODERN HIGH GAIN", "TIGHT"},
        {"TUBE", "TWEED BREAKUP", "SAG"},
        {"TUBE", "PUSH-PULL POWER", "SAG"},
        {"TUBE", "STARVED PLATE", "VOLTAGE"},
        {"BASS", "BASS TUBE", "GROWL"},
        {"SOLID STATE", "SOLID STATE", "CROSSOVER"},
        {"SOLID STATE", "GERMANIUM PRE", "TEMPERATURE"},
        {"CONSOLE", "CONSOLE PRE", "IRON"},
        {"LO-FI", "PRACTICE AMP", "BATTERY"},
        {"BASS", "GRIT BASS", "GRUNT"},
        {"BASS", "BASS STACK", "BITE"},
    };

    // Three models per line, in ampModels order. Values may fall as the rate rises: the first row
    // goes from 4 to 3.
    constexpr LatencyRow ampModelLatency[numAmpModels]{
        {4, 3, 3, 3, 3, 3, 3, 3, 3, 3}, {4, 4, 4, 4, 4, 5, 6, 6, 8, 9},     {4, 4, 4, 4, 5, 6, 8, 9, 14, 15},
        {4, 4, 4, 4, 4, 4, 3, 3, 3, 3}, {5, 5, 6, 6, 8, 8, 13, 13, 21, 23}, {4, 4, 4, 4, 5, 5, 8, 8, 13, 14},
        {4, 4, 4, 4, 4, 4, 4, 4, 4, 4}, {4, 4, 4, 4, 5, 5, 7, 7, 11, 12},   {4, 4, 4, 4, 5, 5, 6, 6, 9, 10},
        {4, 3, 3, 3, 3, 3, 3, 3, 4, 4}, {4, 4, 4, 4, 5, 5, 7, 7, 11, 11},   {4, 3, 3, 3, 3, 3, 3, 3, 3, 3},
        {4, 3, 3, 3, 3, 3, 3, 3, 3, 3}, {4, 4, 5, 5, 7, 7, 11, 11, 18, 20}, {4, 4, 5, 5, 8, 8, 12, 13, 22, 24},
    };

    constexpr const char* cabinetNames[numCabinets]{
        "NO CAB (DI)",      "1x12 OPEN BACK",   "2x12 BRIT",    "4x12 CLOSED", "4x10 BASS",      "1x8 TWEED",
        "8x10 FRIDGE",      "AM RADIO",         "TELEPHONE",    "MEGAPHONE",   "LAPTOP SPEAKER", "TIN CAN",
        "VHS DECK",         "SPRING TANK",      "SMALL ROOM",   "STAIRWELL",   "CARDBOARD BOX",  "PILLOW",
        "1x12 CLOSED BACK", "2x10 OPEN BACK",   "4x12 VINTAGE", "4x12 MODERN", "4x12 OFF-AXIS",  "1x10 COMBO",
        "2x12 ALNICO",      "1x15 BASS",        "2x15 BASS",    "PA HORN",     "WALKIE TALKIE",  "CAR DOOR",
        "4x10 BASS + HORN", "1x15 BASS + HORN",
    };

    // The range test relies on numbers 0 to 6 being consecutive. DistDsp asks Shaper's function of
    // the same name, which is separate, so editing this set does not change that one.
    bool isCircuitAlgorithm (int algorithm) noexcept
    {
        return (algorithm >= DistAlgorithm::triodeWarm && algorithm <= DistAlgorithm::transformerIron) ||
               algorithm == DistAlgorithm::halfWave || algorithm == DistAlgorithm::singleEndedTriode ||
               algorithm == DistAlgorithm::gridBlocking || algorithm == DistAlgorithm::tapeHysteresis ||
               algorithm == DistAlgorithm::jfetBoost;
    }

    // Lies between the reference rates 96000 and 176400, so 96000 counts as oversampled and 176400
    // does not.
    constexpr double oversampledCircuitBelow = 150000.0;
} // namespace

// An index of -1 gives row 0 and 44 gives row 43, so no input reads outside the table.
const DistAlgorithmInfo& getDistAlgorithmInfo (int algorithm)
{
    return distAlgorithms[std::clamp (algorithm, 0, numDistAlgorithms - 1)].info;
}

const AmpModelInfo& getAmpModelInfo (int model)
{
    return ampModels[std::clamp (model, 0, numAmpModels - 1)];
}

const char* getCabinetName (int cabinet)
{
    return cabinetNames[std::clamp (cabinet, 0, numCabinets - 1)];
}

// Circuit algorithms get their row here too, although maxDistLatency leaves those rows out.
const LatencyRow& getDistLatencyRow (int algorithm)
{
    return distAlgorithms[std::clamp (algorithm, 0, numDistAlgorithms - 1)].latency;
}

const LatencyRow& getAmpModelLatencyRow (int model)
{
    return ampModelLatency[std::clamp (model, 0, numAmpModels - 1)];
}

// Picks a table value and never interpolates; the position between two rates only decides which
// neighbour counts. For the SLEW CLIP row at 60000, the neighbours are 48000 with 3 and 88200 with
// 4, so the result is 4.
std::int32_t latencyAtRate (const LatencyRow& row, double rate)
{
    const auto& rates = latencyReferenceRates;

    // Settling both ends first leaves the search a neighbour on each side, and keeps zero or
    // negative rates away from the logarithm.
    if (rate <= rates.front())
        return row.front();
    if (rate >= rates.back())
        return row.back();

    int i = 0;
    // The bound stops i at 8, so i + 1 stays within the ten columns. An exact match stops one
    // column early: 96000 ends with i = 2, and t = 1 then selects column 3.
    while (i < numReferenceRates - 2 && rates[(size_t) i + 1] < rate)
        ++i;

    const double t = std::log (rate / rates[(size_t) i]) / std::log (rates[(size_t) i + 1] / rates[(size_t) i]);
    if (t <= 0.0)
        return row[(size_t) i];
    if (t >= 1.0)
        return row[(size_t) i + 1];
    // Rows can fall as well as rise, so taking the maximum avoids reporting less than either
    // neighbour.
    return std::max (row[(size_t) i], row[(size_t) i + 1]);
}

// Every row has to be evaluated because the slowest model depends on the rate: at 352800 MODERN
// HIGH GAIN leads with 13, at 705600 BASS STACK with 22.
std::int32_t maxAmpModelLatency (double rate)
{
    std::int32_t largest = 0;
    for (const auto& row : ampModelLatency)
        largest = std::max (largest, latencyAtRate (row, rate));
    return largest;
}

std::int32_t maxDistLatency (double rate)
{
    // The oversampled tape models bring their own circuit latency, which grows with the rate.
    return maxDistLatency (rate, circuitLatency (DistAlgorithm::tape15Ips, rate),
                           circuitLatency (DistAlgorithm::tapeCrush, rate),
                           circuitLatency (DistAlgorithm::tapeHysteresis, rate));
}

// The three latencies have the same type, so swapped arguments would compile, yet the last is
// treated differently at high rates. With 5, 6 and 7, a rate of 96000 gives max(4, 8, 9, 10) = 10,
// while 192000 gives max(2, 7, 8, 7) = 8.
std::int32_t maxDistLatency (double rate, std::int32_t tape15Latency, std::int32_t tapeCrushLatency,
                             std::int32_t tapeHysteresisLatency)
{
    const bool oversampled = rate < oversampledCircuitBelow;
    // This floor holds even when the tape latencies are zero.
    std::int32_t largest = oversampled ? 4 : 2;

    if (oversampled)
    {
        largest = std::max ({largest, tape15Latency + 3, tapeCrushLatency + 3, tapeHysteresisLatency + 3});
    }
    else
    {
        largest = std::max ({largest, tape15Latency + 2, tapeCrushLatency + 2, tapeHysteresisLatency});
    }

    // Circuit algorithms count only through the floor and sums above. The others can still raise
    // the result: at 768000 SLEW CLIP brings 6.
    for (int a = 0; a < numDistAlgorithms; ++a)
        if (!isCircuitAlgorithm (a))
            largest = std::max (largest, latencyAtRate (distAlgorithms[a].latency, rate));

    return largest;
}

} // namespace kolvaray
