#pragma once

#include "AmpAdaa.h"
#include "AmpControls.h"
#include "AmpModelVoices.h"
#include "dsp/base/BiquadCascade.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

namespace kolvaray
{

// The memories of one nonlinear stage of a model core. A filter between two stages
// uses the memories of the stage it follows.
struct TubeStageState
{
    AdaaMemory adaa;
    CubicAdaaMemory cubic;
    float fastBias = 0.0f;
    float slowBias = 0.0f;
    float coupling = 0.0f;
    float smoothing = 0.0f;
};

struct AmpAllpassMemory
{
    float x1 = 0.0f;
    float y1 = 0.0f;
};

// One channel of the 2x halfband pair around the core.
struct AmpHalfbandState
{
    AmpAllpassMemory up[3];
    AmpAllpassMemory down[3];
    float delayedBranch = 0.0f; // the decimator's second branch, one input sample late
};

inline constexpr int maxAmpCoreStages = 5;

struct AmpChannelStageState
{
    TubeStageState stages[maxAmpCoreStages];
    float cathodeLevel = 0.0f;
    float thermalLevel = 0.0f;
    float ironLowBand = 0.0f;
    float sagGain = 1.0f;
};

struct AmpChannelFilterState
{
    float inputHighPass = 0.0f;
    float outputLowPass = 0.0f;
    float sagEnvelope = 0.0f;
};

// Everything one AMP's model kernels need: coefficients re-derived every block by
// setupAmpKernel, and the running state that carries from block to block.
struct AmpKernelState
{
    double moduleRate = 96000.0;
    double oversampledRate = 192000.0;
    std::int32_t model = -1; // the model whose running state is held; -1 resets on the first block

    float inputGain = 1.0f;
    float inputHighPass = 0.0f; // 0 switches it off
    float outputLowPass = 0.0f; // 0 switches it off
    float sagAmount = 0.0f;     // 0 switches sag off
    float sagAttack = 0.0f;
    float sagRelease = 0.0f;
    bool extraPeakOn = false;
    float character = 0.5f;

    // One-pole coefficients at the oversampled rate.
    float coupling = 0.0f;
    float stageLowPass = 0.0f;
    float cathodeAttack = 0.0f;
    float cathodeRelease = 0.0f;
    float biasAttack = 0.0f;
    float biasRelease = 0.0f;
    float thermalAttack = 0.0f;
    float thermalRelease = 0.0f;
    float ironSplit = 0.0f;

    float voltage = 1.0f;
    float inverseVoltage = 1.0f;
    float crossoverWidth = 0.0f;
    float classAWindow = 0.04f;
    float headroom = 1.0f;
    float inverseHeadroom = 1.0f;
    float ironDrive = 1.0f;
    float inverseIronDrive = 1.0f;
    float biasShift = 0.0f;
    float biasThreshold = 0.6f;
    float biasSmoothing = 0.0f;
    float smoothingLowPass = 0.0f;

    float stackGains[maxStackStages] = {};
    float stackBiases[maxStackStages] = {};
    std::int32_t stackCount = 0;

    AmpHalfbandState halfband[2];

    BiquadCascade bass = initCascade();
    BiquadCascade mid = initCascade();
    BiquadCascade treble = initCascade();
    BiquadCascade extraPeak = initCascade();
    BiquadCascade characterPeak = initCascade(); // at the oversampled rate

    AmpChannelStageState stageStates[2];
    AmpChannelFilterState filterStates[2];
};

// Clears all running state; coefficients, rates and the model field stay.
void resetAmpKernel (AmpKernelState& state) noexcept;

// Re-derives every coefficient of the record for one block. model is already 0..14.
void setupAmpKernel (AmpKernelState& state, int model, const AmpControls& controls) noexcept;

// The tone stack, the extra peak and the character peak; the memories of running
// sections survive the redesign.
void designAmpToneStack (AmpKernelState& state, int model, float c, const AmpControls& controls) noexcept;

// One block of one or two channels, in place. numChannels is 1 or 2.
using AmpModelKernel = void (*) (AmpKernelState&, juce::AudioBuffer<float>&, int, int) noexcept;

void kernelClassicTriode (AmpKernelState&, juce::AudioBuffer<float>& block, int numChannels, int numSamples) noexcept;
void kernelCleanTwoStage (AmpKernelState&, juce::AudioBuffer<float>& block, int numChannels, int numSamples) noexcept;
void kernelBritClassA (AmpKernelState&, juce::AudioBuffer<float>& block, int numChannels, int numSamples) noexcept;
void kernelBritStack (AmpKernelState&, juce::AudioBuffer<float>& block, int numChannels, int numSamples) noexcept;
void kernelModernHighGain (AmpKernelState&, juce::AudioBuffer<float>& block, int numChannels, int numSamples) noexcept;
void kernelTweedBreakup (AmpKernelState&, juce::AudioBuffer<float>& block, int numChannels, int numSamples) noexcept;
void kernelPushPullPower (AmpKernelState&, juce::AudioBuffer<float>& block, int numChannels, int numSamples) noexcept;
void kernelStarvedPlate (AmpKernelState&, juce::AudioBuffer<float>& block, int numChannels, int numSamples) noexcept;
void kernelBassTube (AmpKernelState&, juce::AudioBuffer<float>& block, int numChannels, int numSamples) noexcept;
void kernelSolidState (AmpKernelState&, juce::AudioBuffer<float>& block, int numChannels, int numSamples) noexcept;
void kernelGermaniumPre (AmpKernelState&, juce::AudioBuffer<float>& block, int numChannels, int numSamples) noexcept;
void kernelConsolePre (AmpKernelState&, juce::AudioBuffer<float>& block, int numChannels, int numSamples) noexcept;
void kernelPracticeAmp (AmpKernelState&, juce::AudioBuffer<float>& block, int numChannels, int numSamples) noexcept;
void kernelGritBass (AmpKernelState&, juce::AudioBuffer<float>& block, int numChannels, int numSamples) noexcept;
void kernelBassStack (AmpKernelState&, juce::AudioBuffer<float>& block, int numChannels, int numSamples) noexcept;

// The kernel of a model, by model 0..14; out-of-range models read the nearest end.
AmpModelKernel getAmpModelKernel (int model) noexcept;

} // namespace kolvaray
