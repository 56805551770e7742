#pragma once

#include "AmpControls.h"
#include "AmpKernels.h"
#include "AmpModelVoices.h"
#include "dsp/base/BiquadCascade.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

namespace kolvaray
{

// One channel's memories of the low-latency kernels. A filter after a stack stage
// uses the entry of the stage it follows.
struct LowLatencyChannelState
{
    float inputHighPass = 0.0f;
    float outputLowPass = 0.0f;
    float envelope = 0.0f;
    float thermalLevel = 0.0f;
    float ironLowBand = 0.0f;
    float coupling[maxStackStages] = {};
    float stageLowPass[maxStackStages] = {};
};

// The AMP's voicing: the coefficients and tone stack of the low-latency path, the
// per-channel memories of its kernels, and the model path's kernel record.
struct AmpVoicing
{
    double rate = 96000.0;
    std::int32_t lastLowLatencyModel = 0;

    float gain = 1.0f;
    float character = 0.5f;

    // One-pole coefficients at the voicing's rate; 0 switches a filter off.
    float inputHighPass = 0.0f;
    float outputLowPass = 0.0f;
    float coupling = 0.0f;
    float stageLowPass = 0.0f;
    float envelopeAttack = 0.0f;
    float envelopeRelease = 0.0f;
    float thermalRelease = 0.0f;
    float ironSplit = 0.0f;

    float voltage = 1.0f;
    float crossoverWidth = 0.0f;
    float classAWindow = 0.04f;
    float headroom = 1.0f;
    float inverseHeadroom = 1.0f;
    float inverseVoltage = 1.0f;
    float ironDrive = 1.0f;
    float inverseIronDrive = 1.0f;

    float stackGains[maxStackStages] = {};
    float stackBiases[maxStackStages] = {};
    float stackBiasClips[maxStackStages] = {}; // S(bias), so a stage is silent at rest
    std::int32_t stackCount = 0;
    bool extraBellOn = false;

    BiquadCascade bass = initCascade();
    BiquadCascade mid = initCascade();
    BiquadCascade treble = initCascade();
    BiquadCascade extraBell = initCascade();
    BiquadCascade growl = initCascade();

    LowLatencyChannelState channelStates[2];

    AmpKernelState kernel;

    AmpVoicing() noexcept = default;

    // The voicing's rate and the kernel record's rates; a rate of 0 or less means 96 kHz.
    void setRate (double sampleRate) noexcept;

    // Recomputes every coefficient and the tone stack for one block. The filters keep
    // their memories while their shape stays.
    void design (int model, const AmpControls& controls) noexcept;

    // Clears all running state; coefficients and the last low-latency model stay.
    void reset() noexcept;

    // One block in place: the low-latency kernel of models 0 to 12 unless the controls
    // ask for the model path, else the model kernel.
    void process (juce::AudioBuffer<float>& block, int numChannels, int numSamples,
                  const AmpControls& controls) noexcept;

    // The model path: a new model starts from cleared state, then set-up and kernel.
    void runModelKernel (juce::AudioBuffer<float>& block, int numChannels, int numSamples,
                         const AmpControls& controls) noexcept;
};

// Designs one tone-stack filter at a rate and loads it into a running cascade without
// touching its memories.
void redesignToneFilter (BiquadCascade& cascade, int bandType, float frequency, float gainDb, float q,
                         double rate) noexcept;

} // namespace kolvaray
