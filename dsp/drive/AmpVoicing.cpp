/*
 * Turns the amp controls into filter and curve coefficients and sends each block to the kernel of
 * the chosen model. process takes one of two paths: the low-latency kernels, for which design
 * refills this object on every block, or runModelKernel, which sets up a separate kernel state.
 * Model 0 on the low-latency path skips design and builds its own tone stack. Filter memories
 * outlive a redesign, while a change of model clears the memories of the kernel about to run.
 * setRate has to come before processing, since all coefficients depend on the rate.
 */
#include "AmpVoicing.h"
#include "dsp/base/DspMath.h"

#include "AmpLowLatencyKernels.h"

#include <algorithm>
#include <cmath>

namespace kolvaray
{

namespace
{
    // The share of the distance a one-pole covers per sample: 7000 Hz at 48000 Hz gives 1 -
    // exp(-0.916), about 0.6. A frequency of 0 gives 0, which runFrame reads as filter off.
    float onePole (double frequency, double rate) noexcept
    {
        return frequency > 0.0 ? (float) (1.0 - std::exp (-twoPi * frequency / rate)) : 0.0f;
    }

    // NaN reads as 0 so that it can never reach a coefficient.
    float unitClamp (float x) noexcept
    {
        return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f;
    }

    // Clears both channels' delay values but keeps the coefficients, so the filter still has its
    // design.
    void clearMemories (BiquadCascade& cascade) noexcept
    {
        for (auto& section : cascade.sections)
        {
            section.s1[0] = section.s1[1] = 0.0f;
            section.s2[0] = section.s2[1] = 0.0f;
        }
    }

    using LowLatencyKernel = void (*) (AmpVoicing&, juce::AudioBuffer<float>&, int, int) noexcept;

    // Model 0 takes the controls and has no entry here.
    constexpr LowLatencyKernel lowLatencyKernels[] = {
        nullptr,
        lowLatencyCleanTwoStage,
        lowLatencyBritClassA,
        lowLatencyBritStack,
        lowLatencyModernHighGain,
        lowLatencyTweedBreakup,
        lowLatencyPushPullPower,
        lowLatencyStarvedPlate,
        lowLatencyBassTube,
        lowLatencySolidState,
        lowLatencyGermaniumPre,
        lowLatencyConsolePre,
        lowLatencyPracticeAmp,
    };

    // The table ends at model 12, so models 13 and 14 take the model kernel whichever path is
    // selected.
    constexpr int numLowLatencyModels = (int) std::size (lowLatencyKernels);
} // namespace

void redesignToneFilter (BiquadCascade& cascade, int bandType, float frequency, float gainDb, float q,
                         double rate) noexcept
{
    CascadeRequest request;
    request.frequency = frequency;
    request.gainDb = gainDb;
    request.q = q;
    request.slope = 3;
    request.extraA = -30.0f;
    request.extraB = 0.0f;

    BiquadCascade design;
    // The design goes into a scratch cascade and is then copied without touching the running
    // memories; designing in place could restart the filter on every block.
    designCascade (design, bandType, request, rate);
    copyCascadeKeepingState (cascade, design);
}

void AmpVoicing::setRate (double sampleRate) noexcept
{
    // Zero, negative and NaN rates fall back to 96000, which keeps the division in onePole valid.
    // Existing coefficients stay as they are until the next design.
    rate = sampleRate > 0.0 ? sampleRate : 96000.0;
    kernel.moduleRate = rate;
    kernel.oversampledRate = 2.0 * rate;
}

void AmpVoicing::design (int model, const AmpControls& controls) noexcept
{
    const int m = std::clamp (model, 0, numAmpModelVoices - 1);
    const auto& voice = getAmpModelVoice (m);
    const double fs = rate;
    const float c = unitClamp (controls.character);

    // Nothing of the previous model's design may survive into this one.
    gain = 1.0f;
    character = 0.5f;
    inputHighPass = outputLowPass = coupling = stageLowPass = 0.0f;
    envelopeAttack = envelopeRelease = thermalRelease = ironSplit = 0.0f;
    voltage = 1.0f;
    crossoverWidth = 0.0f;
    classAWindow = 0.04f;
    headroom = inverseHeadroom = inverseVoltage = ironDrive = inverseIronDrive = 1.0f;
    std::fill (std::begin (stackGains), std::end (stackGains), 0.0f);
    std::fill (std::begin (stackBiases), std::end (stackBiases), 0.0f);
    std::fill (std::begin (stackBiasClips), std::end (stackBiasClips), 0.0f);
    stackCount = 0;
    extraBellOn = false;

    gain = controls.gainDb > -100.0f ? (float) std::pow (10.0, controls.gainDb / 20.0) : 0.0f;
    character = c;

    // Model 4 slides its high-pass from 60 Hz at character 0 to 400 Hz at 1, in equal ratios: 0.5
    // gives about 155 Hz.
    const double highPass = m == 4 ? 60.0 * std::pow (20.0 / 3.0, (double) c) : (double) voice.inputHighPass;
    // Model 2 slides the other way, from 12000 Hz down to 2500 Hz.
    const double lowPass = m == 2 ? 12000.0 * std::pow (5.0 / 24.0, (double) c) : (double) voice.outputLowPass;

    inputHighPass = onePole (highPass, fs);
    // The cap keeps the corner below half the rate: at 16000 Hz, 12000 becomes 7200.
    outputLowPass = lowPass > 0.0 ? onePole (std::min (0.45 * fs, lowPass), fs) : 0.0f;
    coupling = onePole (voice.coupling, fs);
    stageLowPass = onePole (7000.0, fs);
    envelopeAttack = onePole (50.0, fs);
    envelopeRelease = onePole (1.2, fs);
    thermalRelease = onePole (0.4, fs);
    ironSplit = onePole (150.0, fs);

    // The lowest voltage is 0.2, so the inverse taken below stays finite, at most 5.
    voltage = m == 7 ? 0.2f + 0.8f * c : (m == 12 ? 0.25f + 0.75f * c : 1.0f);

    // The drive share reaches 1 from a gain of 15 dB upward.
    const float driveShare = std::min (gain * 0.17782836f, 1.0f);
    // Below 15 dB the dead zone shrinks along with the gain, so quiet settings do not lose more of
    // the signal to it. At 0 dB and character 1 the width is 0.082 * 0.178, about 0.0146.
    crossoverWidth = (0.08f * c + 0.002f) * driveShare;
    classAWindow = 0.04f * driveShare;
    headroom = 1.0f + 3.0f * c;
    inverseHeadroom = 1.0f / headroom;
    inverseVoltage = 1.0f / voltage;
    ironDrive = 1.0f + 8.0f * c;
    inverseIronDrive = 1.0f / ironDrive;

    const bool merged = isMidMerged (voice);

    redesignToneFilter (bass, BandType::lowShelf, voice.bass, controls.bass, 0.7f, fs);
    // For models 1, 3 and 4 the extra resonance shares the mid frequency, so its decibels are
    // added to the control: model 1 with mid at +2 gets one bell of -2 dB at a q of 0.6.
    redesignToneFilter (mid, BandType::bell1, voice.mid, controls.mid + (merged ? voice.extraDb : 0.0f),
                        merged ? voice.extraQ : 0.7f, fs);
    redesignToneFilter (treble, BandType::highShelf, voice.treble, controls.treble + (m == 3 ? 9.0f * c : 0.0f), 0.7f,
                        fs);

    // A merged resonance must not run again as its own bell, or its gain would count twice.
    extraBellOn = voice.extraDb != 0.0f && !merged;

    if (extraBellOn)
        redesignToneFilter (extraBell, BandType::bell1, voice.extraFrequency, voice.extraDb, voice.extraQ, fs);

    if (m == 8)
        redesignToneFilter (growl, BandType::bell1, 700.0f, 9.0f * c, 1.0f, fs);

    const int stackRow = stackRowOfModel (m);

    if (stackRow >= 0)
    {
        stackCount = stackStageCounts[stackRow];

        for (int k = 0; k < stackCount; ++k)
        {
            stackGains[k] = stackStageGains[stackRow][k];
            stackBiases[k] = stackStageBiases[stackRow][k];
            // Stored here so that stackCore need not clip the bias again for every sample; it has
            // to follow any change to stackBiases.
            stackBiasClips[k] = cubicSoftClip (stackBiases[k]);
        }
    }
}

void AmpVoicing::reset() noexcept
{
    // Designs survive a reset; what goes is the sound still ringing in the filters.
    for (auto* cascade : {&bass, &mid, &treble, &extraBell, &growl})
        clearMemories (*cascade);

    for (auto& state : channelStates)
        state = LowLatencyChannelState{};

    resetAmpKernel (kernel);
}

void AmpVoicing::process (juce::AudioBuffer<float>& block, int numChannels, int numSamples,
                          const AmpControls& controls) noexcept
{
    const int nch = std::clamp (numChannels, 0, std::min (2, block.getNumChannels()));
    const int n = std::min (numSamples, block.getNumSamples());

    if (nch <= 0 || n <= 0)
        return;

    const int m = std::clamp ((int) controls.model, 0, numAmpModelVoices - 1);

    if (controls.modelPath != 0 || m >= numLowLatencyModels)
    {
        runModelKernel (block, nch, n, controls);
        return;
    }

    // A kernel must never start from another model's memories.
    if (m != lastLowLatencyModel)
    {
        for (auto& state : channelStates)
            state = LowLatencyChannelState{};

        lastLowLatencyModel = m;
    }

    // This branch must return before the table lookup, where entry 0 is a null pointer.
    if (m == 0)
    {
        lowLatencyClassicTriode (*this, block, nch, n, controls);
        return;
    }

    design (m, controls);
    lowLatencyKernels[m](*this, block, nch, n);
}

void AmpVoicing::runModelKernel (juce::AudioBuffer<float>& block, int numChannels, int numSamples,
                                 const AmpControls& controls) noexcept
{
    const int nch = std::clamp (numChannels, 0, std::min (2, block.getNumChannels()));
    const int n = std::min (numSamples, block.getNumSamples());

    if (nch <= 0 || n <= 0)
        return;

    const int m = std::clamp ((int) controls.model, 0, numAmpModelVoices - 1);

    // Memories are cleared once per model change, before setup; the setup itself runs on every
    // block so that moved controls take effect.
    if (m != kernel.model)
    {
        resetAmpKernel (kernel);
        kernel.model = m;
    }

    setupAmpKernel (kernel, m, controls);
    getAmpModelKernel (m) (kernel, block, nch, n);
}

} // namespace kolvaray
