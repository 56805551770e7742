#pragma once

#include "DriveTables.h"

#include <array>
#include <complex>

namespace kolvaray
{

/** Bilinear first-order section (s/w1 + 1)/(s/w2 + 1) with prewarped corners; transposed direct form. */
struct FirstOrderSection
{
    double b0 = 1.0;
    double b1 = 0.0;
    double a1 = 0.0;
    double state = 0.0;

    /** Zero and pole frequencies in Hz, each limited to 0.49 of the rate; a zero of 0 makes a lowpass.
        Keeps the state, so coefficients may change while running. */
    void design (double zeroHz, double poleHz, double rate) noexcept;

    double process (double x) noexcept
    {
        const double y = b0 * x + state;
        state = b1 * x - a1 * y;
        return y;
    }

    void reset() noexcept { state = 0.0; }
    std::complex<double> response (double omega) const noexcept;
};

/** Cookbook biquad, transposed direct form II. Identity until designed. */
struct TapeBiquad
{
    double b0 = 1.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double a1 = 0.0;
    double a2 = 0.0;
    double s1 = 0.0;
    double s2 = 0.0;

    void designPeaking (double frequencyHz, double q, double gainDb, double rate) noexcept;
    void designHighpass (double frequencyHz, double q, double rate) noexcept;

    double process (double x) noexcept
    {
        const double y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        return y;
    }

    void reset() noexcept { s1 = s2 = 0.0; }
    std::complex<double> response (double omega) const noexcept;
};

/** The record and playback filters of a tape model: a record shelf before the saturation; after it the
    playback shelf, the head-bump sections and two lowpasses. */
struct TapeFilterSet
{
    FirstOrderSection recordShelf;
    FirstOrderSection playbackShelf;
    std::array<TapeBiquad, 3> heads{};
    int headCount = 0;
    FirstOrderSection lowpass1;
    FirstOrderSection lowpass2;

    double record (double x) noexcept { return recordShelf.process (x); }
    double playback (double x) noexcept;
    void reset() noexcept;
    std::complex<double> response (double omega) const noexcept;
};

/** The plain set for a tape speed in ips and a wear of 0..1. */
void designTapeFilters (TapeFilterSet& set, double ips, double wear, double rate) noexcept;

/** The set of the soft-knee tape; the bass option moves the emphasis corner up and narrows it. */
void designSoftKneeTapeFilters (TapeFilterSet& set, double ips, double wear, double rate, bool bassOption) noexcept;

/** -arg(H)/w at 12 kHz in samples, the figure the tape models align their delay lines to. */
double delayAt12k (std::complex<double> response, double rate) noexcept;
double omegaAt12k (double rate) noexcept;

/** Delays at 12 kHz of the plain and the soft-knee (bass option) filter sets. */
double tapeGroupDelay (double ips, double wear, double rate) noexcept;
double softKneeTapeGroupDelay (double ips, double wear, double rate) noexcept;

/** Delay of TAPE HYSTERESIS's 32 kHz input lowpass: designed at the doubled rate below 150 kHz (half its
    delay there), at the rate above, where the anti-aliased curve's half sample is counted too. */
double inputLowpassDelay (double rate) noexcept;

/** Delay at 12 kHz of TAPE CRUSH's 16 kHz one-pole at rest. */
double crushLowpassDelay (double rate) noexcept;

/** Delay of the filters of an oversampled circuit algorithm (3, 4, 27; 0 for the others). */
double circuitFilterDelay (int algorithm, double character, double wear, double rate) noexcept;

/** The fixed integer latencies of TAPE 15 IPS, TAPE CRUSH and TAPE HYSTERESIS (0 for every other algorithm).
    A rate at or below 0 means 96000. */
int circuitLatency (int algorithm, double rate) noexcept;

/** A 128-sample delay line read at base + depth1 sin(wow) + depth2 sin(flutter) with Catmull-Rom
    interpolation: wow and flutter, or with both depths 0 a plain fractional pad. */
struct WowFlutterLine
{
    std::array<double, 128> buffer{};
    int writeIndex = 0;
    double phase1 = 0.0;
    double phase2 = 1.3;
    double increment1 = 0.0;
    double increment2 = 0.0;
    double depth1 = 0.0;
    double depth2 = 0.0;
    double baseDelay = 1.0;

    void setRates (double wowHz, double flutterHz, double rate) noexcept;
    void reset() noexcept;
    double process (double x) noexcept;
};

double wowFlutterRead (WowFlutterLine& line, double x) noexcept;

/** The Jiles-Atherton style magnetisation of TAPE HYSTERESIS with its pull toward the anhysteretic line. */
struct TapeMagnetisation
{
    double magnetisation = 0.0;
    double previousField = 0.0;
    double coercivity = 0.3;
    double reversibility = 0.8;
    double saturation = 1.0;
    double pull = 0.0;

    /** b is twice the shaper's bias; oversampled tells the pull how often it runs per host sample. */
    void configure (double b, double rate, bool oversampled) noexcept;
    void reset() noexcept;
};

double tapeMagnetisationStep (TapeMagnetisation& state, double field) noexcept;

/** The steps of two independent models at once, as the two channels of a stereo stage take them: each result
    and each state as tapeMagnetisationStep gives them, bit for bit. */
void tapeMagnetisationStepPair (TapeMagnetisation& a, TapeMagnetisation& b, double fieldA, double fieldB, double& outA,
                                double& outB) noexcept;

/** The Langevin function coth q - 1/q and its slope 1/q^2 - 1/sinh^2 q, by their series near 0. */
struct LangevinPoint
{
    double value;
    double slope;
};

LangevinPoint langevinClosedForm (double q) noexcept;

/** The soft saturation of the soft-knee tape: quartic knee up to 0.5592, then a tanh approach to 0.9287. */
double tapeSoftKnee (double v) noexcept;
double tapeSoftKneeIntegral (double v) noexcept;

} // namespace kolvaray
