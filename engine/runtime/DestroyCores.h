#pragma once

#include "dsp/base/BiquadCascade.h"
#include "dsp/modules/MultibandUpDown.h"
#include "engine/runtime/DominantVoice.h"
#include "engine/runtime/DrivePrimitives.h"

namespace kolvaray
{

struct CoreStage;

// The fizz layer: a hard-clipped, band-passed copy of the input that follows the input's envelope.
struct FizzState
{
    double sampleRate = 96000.0;
    FloatSection highpass; // 2000 Hz
    FloatSection lowpass;  // 5000 Hz
    float envelope[2] = {};
    float attack = 0.0f;
    float release = 0.0f;
    float gain = 0.0f;
    float target = 0.0f; // the scene's "fizz", 0..1
};

// type 1: high-pass, 0: low-pass; designed for the record's rate.
void designFizzSection (FizzState& fizz, int type, double frequency) noexcept;
void prepareFizz (FizzState& fizz, double sampleRate) noexcept;
void resetFizz (FizzState& fizz) noexcept;

// The DESTROY side of a character core stage: one drive path whose controls are the five DESTROY cores. An
// equaliser and shelf in front, the lows split off, a 2x three-branch clipper (or the dominant voice), tone
// low-pass, fizz, the OTT compressor and a post equaliser.
struct DestroyCores
{
    DestroyRecord record;
    AdaaClipper clipper;

    // First-order high shelf at 2500 Hz, transposed form.
    double shelfB0 = 1.0, shelfB1 = 0.0, shelfA1 = 0.0;
    float shelfState[2] = {};

    BiquadCascade pre = initCascade();
    BiquadCascade post[2] = {initCascade(), initCascade()};

    FloatSection lowpass150, lowpass4500;
    HalfbandFir23 mainUp, branchUp, lowsUp, decimator;
    float pathDelay[2] = {};

    float dcCoefficient = 0.0f; // 10 Hz
    float dcInput[2] = {}, dcOutput[2] = {};
    float toneCoefficient = 0.0f;
    float tone[2] = {};

    MultibandUpDown ott;
    float ottAmount = 0.0f;
    float lowsKeep = 0.0f;

    FizzState fizz;
    DominantVoice voice;
};

// Message thread, at the core rate (the stage's DominantVoice and fizz included).
void prepareDestroyCores (DestroyCores& cores, double sampleRate);
void resetDestroyCores (DestroyCores& cores) noexcept;

// Per-sample control update from the eye depth d (0..1).
void updateDestroyControls (CoreStage& stage, float d) noexcept;

// Per-block filter design from the control p; in the legacy voicing it designs the ENHANCE equalisers too.
void designCoreFilters (CoreStage& stage, float p) noexcept;

// One sample of one or two channels through the drive path; 12 samples of delay.
void processDestroyCores (CoreStage& stage, const float* in, float* out, int channels) noexcept;

// The DESTROY side of one stage sample: dominant voice refresh, the optional band split, the cores and the
// voice's glides. wet gets the processed sample, reference the signal the level match and wet mix compare it
// with (the delayed dry, or its band part when the bands are split).
void processDestroySample (CoreStage& stage, int sampleIndex, float d, const float* x, const float* dry, float* wet,
                           float* reference, int channels) noexcept;

} // namespace kolvaray
