#pragma once

namespace kolvaray
{

// How a DISTORT's shaper runs the algorithms whose stored forms differ. Each flag names what it
// changes; all clear is the oldest form.
struct ShaperBehaviour
{
    // The circuit set (0..6, 17, 25, 26, 27, 29) runs the circuit models, the composite set (7..16, 18,
    // 21..24, 41, 43) the composite anti-aliased forms.
    bool circuitModels = false;
    // The second versions of 10, 11, 12, 19 and 23, and the folds 14..16 toned at 9 kHz.
    bool secondVersionCurves = false;
    // OCTAVE UP rectifies against its own envelope.
    bool octaveSubtractsEnvelope = false;
    // BLOWN SPEAKER's rattle saturates instead of growing with the level.
    bool rattleSaturates = false;
    // LOCKHART FOLD's gain follows the input level.
    bool lockhartLevelGain = false;
    // The circuit tape models (TAPE 15 IPS, TAPE HYSTERESIS): the soft-knee saturation with its filter
    // set, gain and flutter rate.
    bool softKneeTape = false;
    // The circuit tape models' emphasis, de-emphasis and peak filters, with a shallower flutter.
    bool tapeEmphasis = false;
    // The circuit TRANSFORMER IRON: soft knee, higher saturation, no backlash, drive-dependent 50 Hz peak.
    bool softKneeIron = false;

    bool operator== (const ShaperBehaviour&) const = default;
};

// What a slot's module does where stored slots differ. The model layer reads it once from the
// version marks of the slot and its channel (SlotRecords); modules, chains and the render read only
// these fields. Flags of one kind mean nothing to the others.
struct SlotBehaviour
{
    // Every kind: a band whose every slot allows it sleeps through a long silence.
    bool allowsBandSleep = false;
    // Every kind: while the eye moves, the scene renders in short steps.
    bool shortEyeSteps = false;

    // DISTORT and AMP: the module reports its kind's largest latency and delays dry, wet and
    // bypassed signal to it.
    bool latencyCompensated = false;
    // DISTORT and AMP: OUT ramps to a new value instead of jumping to it.
    bool smoothedOutGain = false;

    // DISTORT: the folds 14..16 run through the shaper's auxiliary fold stage.
    bool auxiliaryFolds = false;
    // DISTORT: algorithms outside the circuit set take the measured makeup gain.
    bool makeupGain = false;
    // DISTORT: a new algorithm replays the recent input, and at MIX 0 hands the dry over.
    bool algorithmHandOver = false;
    // DISTORT: TAPE 15 IPS and TAPE HYSTERESIS add MOTION and HISS.
    bool tapeMotionAndHiss = false;
    // DISTORT: the shaper's forms.
    ShaperBehaviour shaper;

    // AMP: every model runs the model kernels (13 and 14 always do).
    bool ampModelKernels = false;
    // AMP: the cabinet runs on the stage's own convolution engine.
    bool ampOwnCabinetEngine = false;
    // AMP: the cabinet's response is the balanced one.
    bool ampBalancedCabinet = false;
    // AMP: without CabOld, the cabinet's response is the newer unbalanced one.
    bool ampNewerCabinet = false;
    // AMP: without CabOld, MIX applies ahead of the cabinet.
    bool ampMixBeforeCabinet = false;
    // AMP: the low-latency path takes the models' gain offsets, a DC blocker and its trim.
    bool ampTrimmedLowLatency = false;
    // AMP: after a model change the output fades in.
    bool ampFadeInAfterModelChange = false;
    // AMP: MIX ramps from the previous block's value.
    bool ampMixRamp = false;

    // CLIP: the anti-aliased form of the curve, blended in around clipping.
    bool clipAntiAliased = false;
    // EQ: static bands move between their forms smoothly.
    bool eqSmoothedStaticBands = false;
    // FILTER: the state-variable filter's damping falls exponentially with RESO, from a Q of 0.707.
    bool filterExponentialResonance = false;
    // FILTER: on two channels the envelope follows the sum of their magnitudes.
    bool filterSummedEnvelope = false;
    // PHASER: the allpass sections run in the normalised form.
    bool phaserNormalisedSections = false;
    // LIMITER: a low-frequency correction takes out the slow part of the gain modulation.
    bool limiterLowCorrection = false;

    bool operator== (const SlotBehaviour&) const = default;
};

} // namespace kolvaray
