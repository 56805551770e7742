/*
 * Turns a model number and the amp controls into the coefficients and drive constants a kernel
 * runs on, clears running memories, and maps the number to its kernel. setupAmpKernel takes both
 * sample rates from the state, so they must be set first, and it finishes by designing the tone
 * stack. It replaces coefficients and leaves memories alone, so it can run between blocks without
 * restarting the filters; resetAmpKernel does the reverse.
 */
#include "AmpKernels.h"
#include "dsp/base/DspMath.h"

#include <cmath>

namespace kolvaray
{

namespace
{
    // The one-pole coefficient of a corner frequency; 0 Hz switches the filter off.
    float onePole (double frequency, double rate) noexcept
    {
        // The result is the fraction a one-pole moves per sample: 7000 Hz at 192000 Hz gives 1 -
        // exp(-0.229), about 0.205.
        return frequency > 0.0 ? (float) (1.0 - std::exp (-twoPi * frequency / rate)) : 0.0f;
    }

    float unitClamp (float x) noexcept
    {
        // Written so that NaN fails the first comparison and becomes 0.
        return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f;
    }

    void clearCascadeMemories (BiquadCascade& cascade) noexcept
    {
        // Covers the whole section array and not just the sections in use, so one that a later
        // design switches on starts from silence.
        for (auto& section : cascade.sections)
        {
            section.s1[0] = section.s1[1] = 0.0f;
            section.s2[0] = section.s2[1] = 0.0f;
        }
    }

    void redesign (BiquadCascade& cascade, int bandType, float frequency, float gainDb, float q, double rate) noexcept
    {
        CascadeRequest request;
        request.frequency = frequency;
        request.gainDb = gainDb;
        request.q = q;
        request.slope = 3;
        request.extraA = -30.0f;
        request.extraB = 0.0f;

        // Designed in a scratch cascade and then copied, so that the memories of the running one
        // are kept.
        BiquadCascade design;
        designCascade (design, bandType, request, rate);
        copyCascadeKeepingState (cascade, design);
    }

    // The position in this array is the model number. The assertion below checks the count but not
    // the order.
    constexpr AmpModelKernel kernels[] = {
        kernelClassicTriode, kernelCleanTwoStage, kernelBritClassA,   kernelBritStack, kernelModernHighGain,
        kernelTweedBreakup,  kernelPushPullPower, kernelStarvedPlate, kernelBassTube,  kernelSolidState,
        kernelGermaniumPre,  kernelConsolePre,    kernelPracticeAmp,  kernelGritBass,  kernelBassStack,
    };

    static_assert (std::size (kernels) == (size_t) numAmpModelVoices);
} // namespace

void resetAmpKernel (AmpKernelState& state) noexcept
{
    for (auto& h : state.halfband)
        h = AmpHalfbandState{};

    for (auto* cascade : {&state.bass, &state.mid, &state.treble, &state.extraPeak, &state.characterPeak})
        clearCascadeMemories (*cascade);

    // The defaults are not all zero: sagGain returns to 1, which means no sag.
    for (auto& s : state.stageStates)
        s = AmpChannelStageState{};

    for (auto& f : state.filterStates)
        f = AmpChannelFilterState{};
}

void setupAmpKernel (AmpKernelState& state, int model, const AmpControls& controls) noexcept
{
    const auto& voice = getAmpModelVoice (model);
    const double fs = state.moduleRate;
    const double fs2 = state.oversampledRate;
    const float c = unitClamp (controls.character);

    state.character = c;
    // A gain of -100 dB or less becomes exactly 0; 20 dB becomes 10.
    state.inputGain = controls.gainDb > -100.0f ? (float) std::pow (10.0, controls.gainDb / 20.0) : 0.0f;

    // Model 4 sweeps its corner exponentially with character: 60 Hz at 0, about 155 Hz at 0.5 and
    // 400 Hz at 1.
    const double highPass = model == 4 ? 60.0 * std::pow (20.0 / 3.0, (double) c) : (double) voice.inputHighPass;
    state.inputHighPass = onePole (highPass, fs);

    // Model 2 sweeps down from 12000 Hz at 0 to 2500 Hz at 1, about 5477 Hz in the middle.
    const double lowPass = model == 2 ? 12000.0 * std::pow (5.0 / 24.0, (double) c) : (double) voice.outputLowPass;
    // The cap keeps the corner below Nyquist, at 19845 Hz for a rate of 44100 Hz. A corner of 0
    // passes through it and still switches the filter off.
    state.outputLowPass = onePole (std::min (lowPass, 0.45 * fs), fs);

    // The core runs twice per input sample, so its filters take the oversampled rate.
    state.coupling = onePole (voice.coupling, fs2);
    state.stageLowPass = onePole (7000.0, fs2);
    state.cathodeAttack = onePole (50.0, fs2);
    state.cathodeRelease = onePole (1.2, fs2);
    state.biasAttack = onePole (80.0, fs2);
    state.biasRelease = onePole (4.0, fs2);
    state.thermalAttack = onePole (15.3, fs2);
    state.thermalRelease = onePole (0.4, fs2);
    state.ironSplit = onePole (150.0, fs2);
    state.biasSmoothing = onePole (30.0, fs2);
    state.smoothingLowPass = onePole (16000.0, fs2);

    state.biasShift = ampModelBiasShift[std::clamp (model, 0, numAmpModelVoices - 1)];
    state.biasThreshold = 0.6f;

    // The voltage stays at 0.2 or above, which keeps the inverse on the next line finite.
    state.voltage = model == 7 ? 0.2f + 0.8f * c : (model == 12 ? 0.25f + 0.75f * c : 1.0f);
    state.inverseVoltage = 1.0f / state.voltage;

    // The drive share reaches 1 from a gain of 15 dB upward.
    const float driveShare = std::min (1.0f, 0.17782836f * state.inputGain);
    state.headroom = 1.0f + 3.0f * c;
    state.inverseHeadroom = 1.0f / state.headroom;
    state.ironDrive = 1.0f + 8.0f * c;
    state.inverseIronDrive = 1.0f / state.ironDrive;
    // At 0 dB the drive share is about 0.178, so character 0.5 gives 0.042 * 0.178, about 0.0075.
    // A muted input makes the width 0.
    state.crossoverWidth = (0.002f + 0.08f * c) * driveShare;
    state.classAWindow = 0.04f * driveShare;

    const int stackRow = stackRowOfModel (model);
    state.stackCount = stackRow >= 0 ? stackStageCounts[stackRow] : 0;

    for (int j = 0; j < state.stackCount; ++j)
    {
        state.stackGains[j] = stackStageGains[stackRow][j];
        state.stackBiases[j] = stackStageBiases[stackRow][j];
    }

    // Model 7 runs the other way from models 5 and 6: its sag is strongest at character 0, where
    // its voltage is lowest. An amount of 0 makes the frame skip sag.
    state.sagAmount = model == 5    ? 11.0f * c
                      : model == 6  ? 6.0f * c
                      : model == 7  ? 6.0f * (1.0f - c)
                      : model == 14 ? 2.0f
                                    : 0.0f;
    // These exponents are plain rates without 2 pi: the time constants are 1/25 s for attack and
    // 1/4 s for release.
    state.sagAttack = (float) (1.0 - std::exp (-25.0 / fs));
    state.sagRelease = (float) (1.0 - std::exp (-4.0 / fs));

    designAmpToneStack (state, model, c, controls);
}

void designAmpToneStack (AmpKernelState& state, int model, float c, const AmpControls& controls) noexcept
{
    const auto& voice = getAmpModelVoice (model);
    const double fs = state.moduleRate;
    const bool merged = isMidMerged (voice);

    redesign (state.bass, BandType::lowShelf, voice.bass, controls.bass, 0.7f, fs);
    // A merged model folds its extra peak into the mid band: the gains add in dB, the extra peak's
    // Q applies, and the separate section stays off.
    redesign (state.mid, BandType::bell1, voice.mid, controls.mid + (merged ? voice.extraDb : 0.0f),
              merged ? voice.extraQ : 0.7f, fs);

    const float trebleLift = model == 3 ? 9.0f * c : (model == 14 ? 8.0f * c : 0.0f);
    redesign (state.treble, BandType::highShelf, voice.treble, controls.treble + trebleLift, 0.7f, fs);

    state.extraPeakOn = voice.extraDb != 0.0f && !merged;

    if (state.extraPeakOn)
        redesign (state.extraPeak, BandType::bell1, voice.extraFrequency, voice.extraDb, voice.extraQ, fs);

    // Designed at the oversampled rate because it belongs to the core. Other models leave this
    // cascade as it was.
    if (model == 8)
        redesign (state.characterPeak, BandType::bell1, 700.0f, 9.0f * c, 1.0f, state.oversampledRate);
    else if (model == 13)
        redesign (state.characterPeak, BandType::bell1, 250.0f, 9.0f * c, 0.8f, state.oversampledRate);
}

AmpModelKernel getAmpModelKernel (int model) noexcept
{
    return kernels[std::clamp (model, 0, numAmpModelVoices - 1)];
}

} // namespace kolvaray
