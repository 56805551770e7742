#pragma once

#include "FilterCharacters.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

namespace kolvaray
{

// What the FILTER core reads for a block: the structural settings in force and the slot's values.
struct FilterSettings
{
    std::int32_t mode = FilterMode::lowPass;
    std::int32_t slope = 1;
    std::int32_t character = FilterCharacter::svf;
    float cutoff = 4000.0f;    // Hz, as moved by the eye and the macros
    float storedCutoff = 0.0f; // Hz, as stored in the tree; 0 or below: no knob glide
    float resonance = 0.2f;
    float drive = 0.0f;          // dB
    float envelopeAmount = 0.0f; // octaves
    float attack = 5.0f;         // ms
    float release = 150.0f;      // ms
    float mix = 1.0f;
    bool exponentialResonance = false; // damping sqrt(2) 0.0354^RESO rather than 2 (1 - RESO)
    bool summedEnvelope = false;       // on two channels the envelope follows |L| + |R|
};

// Resonant filter with an envelope on the cutoff: a state-variable filter of 12 to 48 dB per octave, or
// one of the LADDER, MS-20 and FORMANT characters. The control maths runs every 8 samples; g and the
// character coefficients move linearly in between.
struct FilterCore
{
    double sampleRate = 96000.0;
    double characterSampleRate = 96000.0;
    std::int32_t character = 0;
    std::int32_t characterMode = 0;
    std::int32_t coefficientCount = 1;
    bool hasCoefficients = false;
    float coefficients[7] = {};
    float increments[7] = {};
    float smoothedResonance = -1.0f;
    float smoothedDrive = -1.0f;

    float ladderK = 0.4f;
    float ladderInputNormaliser = 1.0f;
    float ladderFeedbackNormaliser = 1.0f;
    float ladderInputDrive = 1.0f;
    float ladderFeedbackDrive = 1.0f;
    float ladderOutputGain = 1.2f;
    float ladderPassbandMix = 0.5f;
    float ladderA = 0.0f;
    float ladderB = 0.0f;

    float ms20K = 0.586f;
    float ms20D = 0.02f;
    float ms20InvD = 50.0f;
    float ms20Compensation = 1.0f;
    float ms20BandCompensation = 1.0f;

    float formantDamping = 0.25f;

    float ladderStates[2][5] = {};
    float ms20LowPassStates[2][3] = {};
    float ms20HighPassStates[2][3] = {};
    float ms20SecondHighPassStates[2][3] = {};
    float formantStates[2][4] = {};
    float svfStates[8][2] = {}; // main stage of channels 0 and 1, then pre-stage i of channel c at 2 + 2i + c

    float envelopeLevel = 0.0f;
    float attackFactor = 0.99f;
    float releaseFactor = 0.999f;
    float controlSmoothing = 0.9f;
    float mixStep = 0.001f;
    float smoothedMix = -1.0f;

    float g = 0.1f;
    float gStep = 0.0f;
    float gTarget = 0.1f;
    float damping = 1.6f;

    float smoothedLog2Cutoff = 12.0f;
    float log2CutoffTarget = 12.0f;
    float knobGlide[3] = {12.0f, 12.0f, 12.0f};
    float knobGlideFactor = 0.9f;

    float liveCutoff = 1000.0f;
    std::int32_t controlCountdown = 0;
    bool initialised = false;
    bool silent = true;

    void prepare (double newSampleRate) noexcept;
    void reset() noexcept;

    void process (juce::AudioBuffer<float>& block, const FilterSettings& settings) noexcept;

    void clearSvfStates() noexcept;
    void clearCharacterStates() noexcept;

    void updateControl (const FilterSettings& settings) noexcept;
    float tickSvf (int channel, float x, int mode, int preStages) noexcept;

    void designCharacter (int newCharacter, int mode, float cutoffHz, float resonance, float drive, float smoothing,
                          bool initial) noexcept;
    void stepCharacterCoefficients() noexcept;
    float tickCharacter (int channel, float x) noexcept;
    float tickLadder (int channel, float x) noexcept;
    float tickMs20LowPass (float* states, float x, float k, float compensation) const noexcept;
    float tickMs20HighPass (float* states, float x, float k, float compensation) const noexcept;
    float tickFormant (int channel, float x) noexcept;
    float saturate (float u) const noexcept;
};

} // namespace kolvaray
