#pragma once

#include "dsp/base/BiquadCascade.h"
#include "engine/runtime/DrivePrimitives.h"
#include "engine/runtime/EnhanceLanes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kolvaray
{

// The current ENHANCE voicing. Where two values are given, the first holds at the middle of the eye's
// travel (a = 1, b = 0) and the second at its end (b = 1).
struct EnhanceVoicing
{
    struct Equaliser
    {
        float frequency;
        float q;
        int bandType;
        float gainA; // dB
        float gainB; // dB
    };

    float lowLowpass = 140.0f, lowHighpass = 70.0f, lowPostLowpass = 450.0f, lowBias = 0.5f;
    float lowDriveA = 7.0f, lowDriveB = 14.0f, lowGainA = -5.0f, lowGainB = -2.0f, lowInputScaleDb = -13.0f;
    float lowAttackMs = 5.0f, lowReleaseMs = 120.0f;

    float midHighpass = 150.0f, midLowpass = 800.0f, midPostLowpass = 2500.0f, midBias = 0.3f;
    float midDriveA = 6.0f, midDriveB = 10.0f, midGainA = -12.0f, midGainB = -6.0f, midInputScaleDb = -15.0f;
    float midAttackMs = 5.0f, midReleaseMs = 80.0f, midPostHighpass = 130.0f;

    float highHighpass = 5000.0f, highLowpass = 8000.0f, highPostHighpass = 8000.0f, highPostLowpass = 20000.0f;
    float highBias = 0.5f, highAttackMs = 5.0f, highReleaseMs = 50.0f;

    float levelFloor = 0.001f;
    float highGainA = -14.5f, highGainB = -11.5f;

    // 60 Hz, 11.3 kHz, 12 kHz shelf, 300 Hz, 3.5 kHz: the order they run in.
    Equaliser equalisers[5] = {
        {60.0f, 0.9f, BandType::bell1, 2.0f, 5.0f},
        {11300.0f, 0.38f, BandType::bell1, 2.4f, 2.55f},
        {12000.0f, 0.7071f, BandType::highShelf, 3.5f, 10.0f},
        {300.0f, 0.8f, BandType::bell1, 1.0f, 3.0f},
        {3500.0f, 0.7f, BandType::bell1, 0.3f, 1.5f},
    };

    float airLowpass = 9000.0f, airBandLow = 8000.0f, airBandHigh = 16000.0f;
    float airFactor = 0.6f, airExponent = 0.6f, airLimit = 2.2f;
    float glueFactor = 0.27f, glueLimit = 2.0f;
    float loudnessMs = 400.0f, gainLimitLowDb = -24.0f, gainLimitHighDb = 18.0f, loudnessStep = 0.0015f;
    float outputGainA = 1.5f, outputGainB = 2.0f;
    float loudnessExponent = 1.0f;
    float makeupA = 0.75f, makeupB = 2.0f;
    float lowShareLowpass = 150.0f;
    float octaveInputLowpass = 100.0f, octaveOutputLowpass = 300.0f, octaveGainA = -4.0f, octaveGainB = 0.0f;
    float amplitudeFloor = 0.0001f, allpassCorner = 48.3f, polarity = 1.0f;
};

inline constexpr EnhanceVoicing enhanceVoicing{};

// Drive, bias-derived constants and normaliser of one even-harmonic generator.
struct HarmonicSaturator
{
    double g = 1.0;
    double normaliser = 1.0;
    double tanhBeta = 0.0;
    double sinh2Beta = 0.0;
    double cosh2Beta = 1.0;

    void set (double drive, double beta) noexcept;
};

// Even-harmonic generator: (tanh(y + beta) + tanh(beta - y)) / 2 - tanh(beta) on the input scaled by its own
// envelope, so the shape does not depend on the level. Zero at zero and even in x.
double evenHarmonic (const HarmonicSaturator& set, double x, double& envelope, double attack, double release,
                     double scale, double levelFloor = 0.001) noexcept;

#if defined(__SSE2__)
// The same on two channels at once, lane c with envelope[c]; each lane's result equals the one-channel form's.
__m128d evenHarmonic (const HarmonicSaturator& set, __m128d x, double (&envelope)[2], double attack, double release,
                      double scale, double levelFloor = 0.001) noexcept;
#endif

// clamp (ratio^exponent, 1, limit) for the envelope-ratio gains. With 0 <= ratio <= 1 and a positive exponent the
// power is at most 1 and the clamp returns 1, so the power is not taken.
inline float clampedPowerGain (float ratio, float exponent, float limit) noexcept
{
    if (exponent > 0.0f && ratio >= 0.0f && ratio <= 1.0f && limit >= 1.0f)
        return 1.0f;
    return std::clamp (std::pow (ratio, exponent), 1.0f, limit);
}

// a x 10^((dB1 + (dB2 - dB1) b) / 20).
float interpolatedGain (float a, float b, float dB1, float dB2) noexcept;

// Single RBJ low- or high-pass section, frequency limited to 0.45 x rate.
void designRbjSection (EnhanceSection& section, double sampleRate, double frequency, double q, bool highPass) noexcept;

// Two sections in series with their own coefficients: a fourth-order Butterworth response.
using FourthOrderFilter = EnhanceFourthOrder;

void designFourthOrder (FourthOrderFilter& filter, double sampleRate, double frequency, bool highPass) noexcept;
void designButterworth4Lowpass (FourthOrderFilter& filter, double sampleRate, double frequency) noexcept;

// The current ENHANCE voicing: separately generated harmonic bands added to the delayed dry signal (CONSOLE,
// EXCITER), an expansion of the top and air equalisers (AIR), presence equalisers (PRESENCE) and a
// loudness-matched output. The stage applies makeup gain x level gain to its result.
class EnhanceEngine
{
public:
    EnhanceEngine() noexcept;

    // Message thread: designs for the core rate, resets and updates.
    void prepare (double sampleRate) noexcept;
    void reset() noexcept;

    // The eye position (0..1), the ten scaled core amounts and "el"; marks the inputs fresh and runs the
    // update when 64 samples have passed since the last one.
    void setInputs (float p, const float (&amounts)[10], float el) noexcept;

    void update() noexcept;

    // x: the stage input, d: the 12-sample delayed dry; out: the processed sample per channel.
    void process (const float* x, const float* d, float* out, int channels) noexcept;

    // Loudness measurement of the finished sample; runs inside process unless the caller marked that
    // it finishes the sample itself.
    void finish (const float* d, const float* out, int channels) noexcept;

    void designEq() noexcept;

    void setFinishedByCaller (bool value) noexcept { finishedByCaller = value; }

    float getMakeupGain() const noexcept { return makeupGain; }
    float getLevelGain() const noexcept { return levelGain; }
    float getLevellerGain() const noexcept { return levellerOn ? levellerGain : 1.0f; }
    float getBandGain (int band) const noexcept { return bandGains[band]; }
    bool isEqualiserEnabled (int index) const noexcept { return equaliserEnabled[index]; }
    float getEqualiserGain (int index) const noexcept { return equaliserGains[index]; }
    bool isOctaveEnabled() const noexcept { return octaveEnabled; }
    float getAirAmount() const noexcept { return airAmount; }
    const EnhanceVoicing& getVoicing() const noexcept { return voicing; }

    float midBand (int channel, float d) noexcept;
    float highBand (int channel, float x) noexcept;
    float octaveBand (int channel, float d) noexcept;

    void resetLeveller() noexcept;
    void resetOctaveFilters() noexcept;

    static constexpr float levellerLevelDb = -21.0f;
    static constexpr float levellerOffsetDb = -11.0f;

private:
#if defined(__SSE2__)
    void processStereo (const float* x, const float* d, float* out, float g, bool airTargets) noexcept;
    __m128 highPostPair (__m128d h) noexcept;
    __m128 octaveBandPair (__m128d d) noexcept;
    void finishPair (const float* d, const float* out, double& reference, double& processed, double& low) noexcept;
#endif

    struct Leveller
    {
        float slopeStart = 0.35f, slopeEnd = 0.8f;
        float steepSlopeStart = 0.8f, steepSlopeEnd = 1.2f;
        float consoleStart = 0.3f, consoleEnd = 1.5f;
        float gainHighDb = 8.0f, gainLowDb = -24.0f;
        float energyMs = 80.0f, gainMs = 5.0f;
        // The 60 Hz, 300 Hz and 3.5 kHz equalisers once the leveller is on.
        float lowEqA = 2.0f, lowEqB = 5.0f, lowMidEqA = 1.5f, lowMidEqB = 4.0f, presenceEqA = 1.5f, presenceEqB = 3.0f;
    };

    enum Band
    {
        lowBand = 0,
        midBandIndex = 1,
        highBandIndex = 2
    };

    EnhanceVoicing voicing;
    Leveller leveller;
    double midEnergy = 0.0, sideEnergy = 0.0;
    float levellerGain = 1.0f, levellerTarget = 1.0f, levellerSlope = 0.35f;
    std::int32_t levellerCounter = 0;
    float levellerEnergyCoefficient = 0.0f, levellerGainCoefficient = 0.0f;

    double sampleRate = 96000.0;

    float p = 0.0f;
    float amounts[10] = {};
    float el = 0.0f;
    bool inputFresh = false;
    bool finishedByCaller = false;
    bool levellerOn = false;
    std::int32_t updateCounter = 0;

    EnhanceSection lowInputLowpass, lowHighpass;
    FourthOrderFilter lowPostLowpass;
    FourthOrderFilter midHighpass;
    EnhanceSection midLowpass, midPostHighpass;
    FourthOrderFilter midPostLowpass;
    FourthOrderFilter highHighpass, highLowpass, highPostHighpass;
    EnhanceSection highPostLowpass;

    HarmonicSaturator saturators[3];
    float bandGains[3] = {};
    float equaliserGains[5] = {};
    bool equaliserEnabled[5] = {};

    double bandAttack[3] = {}, bandRelease[3] = {};
    double lowScale = 1.0, midScale = 1.0;
    alignas (16) double bandEnvelope[3][2] = {};

    float dcCoefficient = 0.0f;
    float dcInput[2] = {}, dcOutput[2] = {};

    HalfbandFir23 highResampler;
    float highDelay[2] = {};

    EnhanceQuadrature splitter;
    FourthOrderFilter octaveInputLowpass, octaveOutputLowpass;
    float octaveAllpassCoefficient = 0.0f;
    float octaveAllpassInput[2] = {}, octaveAllpassOutput[2] = {};
    float octavePolarity = 1.0f;
    float octaveGain = 0.0f;
    bool octaveEnabled = false;

    EnhanceFloatSection airHighpass, airLowpassBand;
    float airLowpassCoefficient = 0.0f, airFastAttack = 0.0f, airFastRelease = 0.0f, airSlow = 0.0f, airGlide = 0.0f;
    float airLow[2] = {}, airFast[2] = {}, airSlowEnvelope[2] = {}, airTarget[2] = {1.0f, 1.0f},
          airGain[2] = {1.0f, 1.0f};
    float airAmount = 0.0f, airExponent = 0.6f, airLimit = 2.2f;
    std::int32_t airCounter = 0;

    BiquadCascade equalisers[5];
    CascadeLanes equaliserLanes[5];

    EnhanceSection referencePre, referenceRlb, outputPre, outputRlb;
    EnhanceSection lowShare;
    double referenceMs = 1e-6, processedMs = 1e-6, lowMs = 0.0;
    float makeupGain = 1.0f, makeupTarget = 1.0f;
    std::int32_t loudnessCounter = 0;
    float loudnessCoefficient = 0.0f;
    float gainLimitLow = 0.0f, gainLimitHigh = 0.0f;
    float levelGain = 1.0f, smoothedLevelGain = 1.0f;
};

} // namespace kolvaray
