#pragma once

#include "DriveTables.h"
#include "ShaperCurves.h"
#include "ShaperTables.h"

#include "engine/model/SlotBehaviour.h"

#include <array>
#include <cstdint>

namespace kolvaray
{

/** The memories and constants of the plain algorithms 0..24 and of their second versions.
    A Shaper owns one; its owner writes the pre-filter pole at configure and the linear drive at setDriveDb.
    Plain algorithms compute in single precision. */
struct ShaperPlainState
{
    ShaperPlainState();

    /** Derives the rate constants (sag, gap and sputter followers, octave follower, hold step) and resets. */
    void prepare (double sampleRate, double rateFactor);

    /** Clears every memory and reseeds both noise generators. */
    void reset() noexcept;

    void setPreFilterFrequency (double frequencyHz, double sampleRate) noexcept;

    /** The plain formula of algorithms 0..24; the behaviour chooses the forms of OCTAVE UP and BLOWN SPEAKER. */
    float shapePlain (int algorithm, float x, float character, const ShaperBehaviour& behaviour) noexcept;

    /** The second versions of 10, 11, 12, 19 and 23. */
    float shapeSecondVersion (int algorithm, float x, float character) noexcept;

    static bool hasSecondVersion (int algorithm) noexcept
    {
        return algorithm == DistAlgorithm::highGainStack || algorithm == DistAlgorithm::germanium ||
               algorithm == DistAlgorithm::siliconSquare || algorithm == DistAlgorithm::bitCrush ||
               algorithm == DistAlgorithm::crossoverGap;
    }

    float sagEnvelope = 0.0f;
    float sagAttackPole = 0.0f;
    float sagReleasePole = 0.0f;
    float previousInput = 0.0f;
    float preFilterState = 0.0f;
    float preFilterPole = 0.0f;
    double ratePhase = 0.0;
    double rateIncrement = 1.0;
    float heldSample = 0.0f;
    uint32_t noiseSeed = 0x1234567u;
    float octaveEnvelope = 0.0f;
    float octaveCoefficient = 0.0f;
    float driveLinear = 1.0f;
    float gapEnvelope = 0.0f;
    float gapReleasePole = 0.0f;
    float sputterEnvelope = 0.0f;
    float sputterAttackPole = 0.0f;
    float sputterReleasePole = 0.0f;
    uint32_t noiseSeed2 = 0x2545F491u;

private:
    float lowpass (float x) noexcept;

    // Kept as data so that both tanh calls of RECTIFIER SAG round alike and silence cancels exactly.
    float sagOffset = 0.12f;
};

/** The Chebyshev blend of CHEBYSHEV: c0..c8 of 0.5 * ((1 - f) T(n) + f T(n+1)) plus 0.6 u, without constant term. */
void computeChebyshevCoefficients (double character, std::array<double, 9>& coefficients) noexcept;

/** Algorithms 25..36, computed in double precision with first-order antiderivative anti-aliasing where the
    algorithm has it. */
class ShaperAdaaState
{
public:
    ShaperAdaaState();

    /** Rate constants; rateFactor scales the CMOS FUZZ envelope rise so it holds its time at every
        oversampling factor. Forces the next configure to recompute and resets. */
    void prepare (double sampleRate, double rateFactor);

    /** Stores the controls; a change of either clears the anti-aliasing memories and recomputes the
        derived constants. A change of character only interpolates the LOCKHART gains from the shared grid. */
    void configure (int algorithm, float character) noexcept;

    float process (float x) noexcept;

    void reset() noexcept;

    /** The curve without anti-aliasing of the memoryless algorithms (25, 28, 29, 31, 33, 35 and 32 without
        its level gain): what a constant input settles on. Other algorithms return 0. */
    double plainCurve (double x) const noexcept;

    static bool isMemoryless (int algorithm) noexcept;

    /** LOCKHART FOLD's gain follows the input level; written by the owner before configure. */
    bool lockhartLevelGain = false;

    int getAlgorithm() const noexcept { return algorithm; }
    const LockhartGainTable& getLockhartGains() const noexcept { return lockhartGain; }
    double getLockhartCharacter() const noexcept { return lockhartCharacter; }

    static double blockingCurve (double v) noexcept;
    static double blockingIntegral (double v) noexcept;
    static double diodeCurve (double x, double c) noexcept;
    static double diodeIntegral (double x, double c) noexcept;
    static double jfetCurve (double u, double c) noexcept;
    static double jfetIntegral (double u, double c) noexcept;
    static double chebyshevCurve (double x, const std::array<double, 9>& coefficients) noexcept;
    static double chebyshevIntegral (double x, const std::array<double, 9>& coefficients) noexcept;

private:
    static constexpr double tolerance = 1e-5;

    double cubicClipSlot (int slot, double x, double headroom) noexcept;
    double lockhartStage (int slot, double v) noexcept;
    double tapeHysteresisStep (double x) noexcept;

    double rate = 96000.0;
    int algorithm = -1;
    float character = -1.0f;
    const WrightOmegaTable* omegaTable = nullptr;
    const LangevinTable* langevinTable = nullptr;
    const LockhartGainGrid* lockhartGrid = nullptr;
    std::array<AntiAliasSlot, 6> slots{};
    float blockEnvelope = 0.0f;
    float blockAttackPole = 0.0f;
    float blockReleasePole = 0.0f;
    float fuzzEnvelope = 0.0f;
    float fuzzReleasePole = 0.0f;
    float fuzzRise = 0.98f;
    float fuzzStep = 0.02f;
    float slewState = 0.0f;
    float slewRate = 1.0f;
    float muLevels = 128.0f;
    float cascadeFraction = 1.0f;
    int cascadeStages = 1;
    int fuzzCounter = 0;
    LockhartGainTable lockhartGain{};
    float lockhartEnvelope = 0.0f;
    float lockhartRise = 0.0f;
    float lockhartFall = 0.0f;
    double lockhartCharacter = -1.0;
    std::array<double, 9> chebyshev{};
    double lockhartOutputGain = 0.5 / (2.75 * 0.35);
    double magnetisation = 0.0;
    double previousField = 0.0;
    double smoothedField = 0.0;
    double fieldSmoothing = 0.0;
    double hysteresisK = 0.42;
    double ringPhase = 0.0;
    double ringIncrement = 0.0;
    double fuzzScale = 1.0;
};

/** Algorithms 41..43: SOFT CLIP, SINE SHAPER and HARD CLIP with one anti-aliasing slot. */
class CleanStage
{
public:
    /** Memories zero, valid flag off, algorithm and character unset. */
    void clear() noexcept;

    /** A new algorithm clears the memories; a new character recomputes knee and offset and re-derives the memory. */
    void configure (int algorithm, float character) noexcept;

    float process (float x) noexcept;

    double value (double x) const noexcept;
    double integral (double x) const noexcept;

    int getAlgorithm() const noexcept { return algorithm; }

private:
    AntiAliasSlot slot;
    int algorithm = -1;
    float character = -1.0f;
    double knee = 0.5;
    double offset = 0.0;
    double offsetSine = 0.0;
};

} // namespace kolvaray
