#pragma once

#include "DriveTables.h"

#include <array>
#include <cstdint>

namespace kolvaray
{

/** The anti-aliased forms that a shaper with circuit models runs for algorithms 7..16, 18, 21..24, 41 and 43:
    each curve is a sum of up to five weighted basic shapes with closed first and second antiderivatives,
    evaluated with second-order antiderivative anti-aliasing and a unity-DC output correction.
    Computes in double precision. */
class CompositeStage
{
public:
    /** A term a * g(s * v + b; k) with the antiderivatives of g at b, so that the term's own
        antiderivatives start at 0. */
    struct Term
    {
        uint8_t shape = 0;
        double a = 1.0;
        double s = 1.0;
        double b = 0.0;
        double k = 0.0;
        double f1b = 0.0;
        double f2b = 0.0;
    };

    struct Half
    {
        std::array<Term, 5> terms{};
        int count = 0;
        double deadZone = 0.0;
    };

    /** Basic shapes 0..7 (identity, algebraic sigmoid, knee clip, cubic clip, sine, triangle,
        rational sigmoid, rational bump) and their first and second antiderivatives from 0. */
    static double shapeValue (int shape, double u, double k) noexcept;
    static double shapeIntegral (int shape, double u, double k) noexcept;
    static double shapeSecondIntegral (int shape, double u, double k) noexcept;

    static bool handles (int algorithm) noexcept;

    CompositeStage() = default;

    /** Rate constants of the followers; clears every memory, reseeds and forces a rebuild. */
    void prepare (double sampleRate);

    /** Memories cleared, noise reseeded, algorithm unset. */
    void reset() noexcept;

    /** Anti-aliasing, output-filter and pre-filter memories to zero. */
    void clearMemories() noexcept;

    /** The linear drive (10^(dB/20), 0 at or below -100 dB). */
    void setDrive (double linearDrive) noexcept { drive = linearDrive; }

    /** Builds the terms of an algorithm for a character and a linear drive. */
    void configure (int algorithm, double character, double drive) noexcept;

    /** The incremental configuration a Shaper runs every block: a new algorithm clears the memories and
        rebuilds; the same algorithm rebuilds only when the character or the drive changed since the last
        build. A rebuild re-derives the anti-aliasing memory from the new terms. Then sets the pre-filter
        pole (350 + 900c Hz for MID SCREAMER, 140 Hz otherwise). Returns true when it rebuilt. */
    bool update (int algorithm, double character) noexcept;

    float process (float x) noexcept;

    /** The algorithms whose two-channel form runs both channels in one register: all but OCTAVE UP and
        CROSSOVER GAP, whose curves follow the signal sample by sample. */
    static bool pairsInLanes (int algorithm) noexcept
    {
        return handles (algorithm) && algorithm != DistAlgorithm::octaveUp && algorithm != DistAlgorithm::crossoverGap;
    }

    /** process of two stages over a block each, in place, as process gives it on each, bit for bit. */
    static void processPairs (CompositeStage& left, CompositeStage& right, float* l, float* r, int numSamples) noexcept;

    /** The composite curve without anti-aliasing, as configured (halves and dead zone included). */
    double compositeValue (double v) const noexcept;
    double compositeIntegral (double v) const noexcept;
    double compositeSecondIntegral (double v) const noexcept;

    int getAlgorithm() const noexcept { return algorithm; }
    double getPreFilterPole() const noexcept { return preFilterPole; }
    const Half& getHalf (bool negative) const noexcept { return halves[negative ? 1 : 0]; }
    bool isSymmetric() const noexcept { return symmetric != 0; }

private:
    void clearHalves() noexcept;
    void addTerm (Half& half, int shape, double a, double s, double b, double k) noexcept;
    void addSoftSaturation (Half& half, double a, double s, double b) noexcept;
    const Half* halfFor (double v, double& u) const noexcept;
    double firstDividedDifference (double p, double q, double f2p, double f2q) const noexcept;

    /** The second divided difference when the input returns to within the tolerance of the one two samples
        back (p1 and p2 the last two inputs, f2p1 the second antiderivative at p1). */
    double closeCurvature (double v, double p1, double p2, double f2p1) const noexcept;

    /** The per-algorithm treatment of the filtered output y of input x (sputter, speaker noise, DAC steps). */
    double finishSample (double x, double y) noexcept;

    double rate = 96000.0;
    double character = -1.0;
    double drive = 1.0;
    double lastDrive = 1.0;
    int algorithm = -1;
    std::array<Half, 2> halves{};
    uint8_t symmetric = 1;
    double x1 = 0.0;
    double x2 = 0.0;
    double f2x1 = 0.0;
    double divided = 0.0;
    uint8_t valid = 0;
    double y1 = 0.0;
    double y2 = 0.0;
    double preFilterState = 0.0;
    double preFilterPole = 0.99;
    double octaveEnvelope = 0.0;
    double octaveStep = 0.001;
    double gapEnvelope = 0.0;
    double gapReleasePole = 0.999;
    double sputterEnvelope = 0.0;
    double sputterAttackPole = 0.99;
    double sputterReleasePole = 0.999;
    uint32_t seed = 0x2545F491u;
};

} // namespace kolvaray
