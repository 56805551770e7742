#pragma once

#include "dsp/base/BiquadCascade.h"
#include "engine/runtime/DrivePrimitives.h"
#include "engine/runtime/EnhanceEngine.h"

#include <cstdint>

namespace kolvaray
{

// Per-sample ENHANCE controls, derived from the eye position by updateEnhanceControls.
struct EnhanceParams
{
    float consoleWarmth = 0.0f;
    float warmthDrive = 3.98107171f; // +12 dB
    float warmthNormaliser = 0.0f;
    float warmthBias = 0.5f;
    float tanhWarmthBias = 0.46211716f;
    float glueExponent = 0.0f;
    float glueLimit = 4.0f;
    float airExpansion = 0.0f;
    float expansionExponent = 0.6f;
    float expansionLimit = 2.5f;
    float consoleDrive = 1.0f;
    float consoleBias = 0.0f;
    float tanhConsoleBias = 0.0f;
    float consoleNormaliser = 1.0f;
    float consoleSoftLimitGain = 1.0f;
    float consoleBlend = 0.0f;
    float exciterGain = 0.0f;
    float punchExponent = 0.0f;
};

// The legacy CONSOLE curve, (tanh(g u + bias) - tanh(bias)) x normaliser, with first-order antiderivative
// anti-aliasing in double precision.
struct ConsoleSaturator
{
    double drive = 1.0;
    double bias = 0.0;
    double normaliser = 1.0;
    double tanhBias = 0.0;
    double previousAntiderivative[2] = {};
    double previousInput[2] = {};
    std::uint8_t noPrevious[2] = {1, 1};

    // Stores a new shape when it differs and then recomputes the previous antiderivatives.
    void setShape (double g, double b, double n) noexcept;
    void clearMemory() noexcept;
    double step (int channel, double x) noexcept;
    double curve (double x) const noexcept;
    double antiderivative (double x) const noexcept;
};

// The filters and envelopes shared by both voicings: warmth, air expansion and glue.
struct EnhanceBank
{
    FloatSection lowpass250, lowpass600, highpass3000, lowpass12000;
    float airLowpassCoefficient = 0.0f; // exp(-2 pi 4000 / fs)
    float fastAttack = 0.0f, fastRelease = 0.0f, slowCoefficient = 0.0f, gainGlide = 0.0f;
    float airLow[2] = {}, fastEnvelope[2] = {}, slowEnvelope[2] = {}, expansionGain[2] = {1.0f, 1.0f};
    float glueFastAttack = 0.0f, glueFastRelease = 0.0f, glueSlowCoefficient = 0.0f, glueGainGlide = 0.0f;
    float glueFast = 0.0f, glueSlow = 0.0f, glueGain = 1.0f;

    void design (double sampleRate, double warmthLowpass, double warmthPostLowpass, double airLowpass,
                 double airHighpass, double airBandLowpass) noexcept;
    void reset() noexcept;
};

// Float Butterworth section of the ENHANCE filters.
void designEnhanceSection (FloatSection& section, double sampleRate, double frequency, bool highPass) noexcept;

// Everything the SCENE_E side of a character core stage runs: the legacy path with its 2x saturator,
// exciter and equalisers, the shared glue and transient gains, and the current voicing's engine.
struct EnhanceCores
{
    double sampleRate = 96000.0;
    float outputGain = 1.0f;
    EnhanceParams params;
    ConsoleSaturator console;
    EnhanceBank bank;
    HalfbandFir23 signalUp, exciterUp, decimator;
    float pathDelay[2] = {};
    BiquadCascade equalisers[5];
    float dcCoefficient = 0.0f; // 5 Hz
    float dcInput[2] = {}, dcOutput[2] = {};
    float punchFastAttack = 0.0f, punchSlowAttack = 0.0f, punchRelease = 0.0f;
    float punchFast = 0.0f, punchSlow = 0.0f;
    FloatSection highpass3000;
    EnhanceFloatSection highpass500;
    EnhanceEngine engine;
};

// Message thread: designs everything for the core rate and resets.
void prepareEnhanceCores (EnhanceCores& cores, double sampleRate) noexcept;

// Clears every filter, envelope and memory; the glue and expansion gains restart at 1.
void resetEnhanceCores (EnhanceCores& cores) noexcept;

// Per-sample update for an eye position p in 0..1; amounts are the ten scaled core amounts in core-table order.
void updateEnhanceControls (EnhanceCores& cores, float p, const float (&amounts)[10], float el,
                            bool currentVoicing) noexcept;

// Per-block design of the legacy equalisers from |p|; their histories carry on.
void designEnhanceFilters (EnhanceCores& cores, float p, const float (&amounts)[10]) noexcept;

// One sample of one or two channels, legacy voicing; the result lags the input by 12 samples.
void processEnhanceLegacy (EnhanceCores& cores, const float* in, float* out, int channels) noexcept;

// One sample, current voicing: x is the stage input, d the 12-sample delayed dry.
void processEnhanceCurrent (EnhanceCores& cores, const float* x, const float* d, float* out, int channels) noexcept;

// The glue gain on one sample of every channel; returns the gain applied.
float applyGlueGain (EnhanceBank& bank, const EnhanceParams& params, float* out, int channels) noexcept;

// PUNCH: lifts onsets by the ratio of a fast to a slow envelope of peak; returns the gain applied.
float punchTransientGain (EnhanceCores& cores, float* out, int channels, float peak) noexcept;

// The current voicing's level match for the stage: makeup gain x level gain.
inline float enhanceMatchGain (const EnhanceCores& cores) noexcept
{
    return cores.engine.getMakeupGain() * cores.engine.getLevelGain();
}

} // namespace kolvaray
