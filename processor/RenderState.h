#pragma once

#include "engine/model/EngineConfig.h"
#include "engine/model/ModuleTypes.h"
#include "processor/CeilingGuard.h"
#include "processor/EyeSmoother.h"
#include "processor/LinearSmoother.h"
#include "processor/SafetyClip.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <vector>

namespace kolvaray
{

// What the block render reads and writes across blocks: the eye and the morph side, the macro
// values, the per-sample work vectors and scene buffers, and the guards around the down-sampling.
// The processor owns one, prepares it and fills in the per-block fields before each render.
struct RenderState
{
    EyeSmoother eye;

    // The output stage's fade of the engine output; at 0 the morph side jumps to the eye's side.
    float engineFade = 0.0f;

    // Per engine-rate sample of the block: eye, morph weight, SCENE_D depth, SCENE_E depth.
    std::vector<float> eyeValues;
    std::vector<float> morphWeights;
    std::vector<float> destroyDepth;
    std::vector<float> enhanceDepth;

    // A scene that did not run in the previous block is reset before it runs again.
    bool sceneRunning[2] = {};
    juce::AudioBuffer<float> sceneBuffers[2];

    LinearSmoother macroSmoothers[kNumMacros];
    float macroValues[kNumMacros] = {};

    // The configuration picked up for this sub-block; none means nothing can be rendered.
    const EngineConfig* config = nullptr;

    SafetyClip safetyClips[2] = {SafetyClip::engineRateStage(), SafetyClip::hostRateStage()};
    CeilingGuard ceilingGuard;

    // A lookahead limiter follows, so the render's guards stay off.
    bool lookaheadLimiter = false;

    // Raw "outCeiling" and "outCeilingOn"; either may be missing.
    const std::atomic<float>* outCeiling = nullptr;
    const std::atomic<float>* outCeilingOn = nullptr;

    // The larger of the output gain's current value and target: it is applied after the guard.
    float guardGainAhead = 1.0f;

    // Message thread, audio stopped. Sizes everything for eight times the host block, so that no
    // oversampling factor needs more on the audio thread.
    void prepare (double hostRate, int hostBlockSize);

    // Whenever the active engine changes: the eye jumps to its target, its ramp and the side step
    // follow the new engine rate, the engine-rate clip fades in afresh and both scenes reset.
    void setEngineRate (double engineRate) noexcept;

    // Once per sub-block, from the audible scene's MASTER: the safety clips' correction and the ceiling guard.
    void setSceneGuards (bool clipCorrection, bool guardArmed) noexcept;

    // Raw macro values; anything not finite counts as 0.
    void setMacroTarget (int index, float raw) noexcept;
};

} // namespace kolvaray
