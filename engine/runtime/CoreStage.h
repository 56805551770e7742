#pragma once

#include "dsp/drive/LevelMatchFollower.h"
#include "engine/model/SceneRecord.h"
#include "engine/runtime/DestroyCores.h"
#include "engine/runtime/DominantVoice.h"
#include "engine/runtime/EnhanceCores.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

namespace kolvaray
{

// A scene's ten character cores and its fizz layer, run at the core rate (min(factor, 2) x the host rate) on the
// scene's rendered signal. SCENE_D's stage is driven by the eye's negative half and runs the DESTROY cores,
// SCENE_E's by the positive half and runs the ENHANCE cores. Its latency is 12 core-rate samples whether it is
// active or idle, so that switching between the two never jumps.
struct CoreStage
{
    static constexpr int latencySamples = 12;
    static constexpr int ringSize = 16;

    // A control value no real eye position takes: the per-sample controls must be derived again.
    static constexpr float staleControl = 2.0f;

    double sampleRate = 96000.0;
    float amount = 0.0f;               // the scene's "core" clamped to 0..1: the stage's dry/wet
    float coreAmounts[kNumCores] = {}; // each amount times max("core", 1), in core-table order
    float el = 0.0f;                   // the scene's "el"
    bool active = false;
    float lastControl = staleControl;
    float depth = 0.0f;
    float wet = 0.0f;
    float outputGain = 1.0f;
    bool currentVoicing = false; // the scene's "cv" is 7

    LevelMatchFollower levelMatch;
    DestroyCores destroy;
    EnhanceCores enhance;

    float dryRing[2][ringSize] = {};
    std::int32_t dryPosition = 0;
};

// Message thread. sampleRate is the core rate; the caller has multiplied the thread's rate factor by the core
// decimation for the duration of the call, so that it reads 2 in the 1x engine and 1 in all others.
void prepareCoreStage (CoreStage& stage, double sampleRate);

// Clears every DSP state; the dry ring keeps running.
void resetCoreStage (CoreStage& stage) noexcept;

// The scene's inputs for the next block: "core", the ten stored amounts (0..1.5), "el", "fizz" and the voicing.
// Any change marks the per-sample controls stale.
void setCoreStageInputs (CoreStage& stage, float core, const float (&amounts)[kNumCores], float el, float fizz,
                         bool currentVoicing) noexcept;
void setCoreStageInputs (CoreStage& stage, const SceneRecord& scene) noexcept;

// Once per block, before the stage runs: hands the scene's dominant DISTORT (its multiband flag set from the
// scene) and the live slot's controls to the dominant voice, which is skipped while it has nothing to voice.
void updateCoreStageVoice (CoreStage& stage, const DominantShaperRecord& record,
                           const DominantParameters& liveParameters) noexcept;

// In place on channels 0 and 1 (a third is left alone); control holds one eye value per sample: -1..0 for
// SCENE_D, 0..1 for SCENE_E.
void processCoreStage (CoreStage& stage, juce::AudioBuffer<float>& buffer, const float* control) noexcept;
void processCoreStage (CoreStage& stage, float* const* channels, int numChannels, int numSamples,
                       const float* control) noexcept;

// How much of the DESTROY sound comes from a voice set that holds no algorithm; 0 in the legacy voicing.
float noShaperWeight (const CoreStage& stage) noexcept;

} // namespace kolvaray
