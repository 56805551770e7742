#pragma once

#include "dsp/base/ProcessContext.h"
#include "engine/runtime/EngineSet.h"
#include "processor/RenderState.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace kolvaray
{

// One host-rate sub-block through the active engine, in place (1 or 2 channels; more are left
// alone): up-sampling, the eye morph of the two scenes, alignment to whole host samples, the
// engine-rate safety clip, down-sampling, the host-rate safety clip and the ceiling guard.
// Audio thread; allocates nothing and takes no lock.
//
// skipScenes: the engine output is faded out and nothing needs rendering; time still passes for
// the eye and the macros. Once both safety clips have faded out, such a block is left as it came
// and the engine rests: its oversampler and alignment lines skip the block (see wakeEngine).
// sceneEndsInLimiter: the eye rests on a side whose MASTER ends in its own LIMITER, so the
// engine-rate clip and the guard stay off.
void renderEngine (RenderState& state, EngineRuntime& engine, juce::AudioBuffer<float>& block,
                   const ProcessContext& context, bool skipScenes, bool sceneEndsInLimiter) noexcept;

// Before a resting engine renders again: its oversampler and alignment lines restart from a reset
// and run over the settle length of host input that preceded this block, read from the set's dry
// lines (whose newest blockSamples are this block's), so that they stand exactly where they would
// had they never stopped. An engine that renders without being woken restarts from the reset alone.
// Audio thread; allocates nothing.
void wakeEngine (EngineSet& set, EngineRuntime& engine, int channels, int blockSamples,
                 const ProcessContext& context) noexcept;

// Engines on the calling thread rest while skipped unless a ScopedEnginesAwake is alive on it.
bool enginesMayRest() noexcept;

// Keeps every engine rendered on the calling thread running through skipped blocks for the scope,
// as a reference for what resting must not change.
class ScopedEnginesAwake
{
public:
    ScopedEnginesAwake() noexcept;
    ~ScopedEnginesAwake();

    ScopedEnginesAwake (const ScopedEnginesAwake&) = delete;
    ScopedEnginesAwake& operator= (const ScopedEnginesAwake&) = delete;

private:
    bool previous;
};

// The scene pass on the up-sampled view; resetSide makes the morph jump to the eye's side.
void renderScenes (RenderState& state, EngineRuntime& engine, juce::AudioBuffer<float>& view, bool resetSide,
                   const ProcessContext& context) noexcept;

// The eight macro smoothers advanced by this many host samples; macroValues follow.
void advanceMacroSmoothers (RenderState& state, int hostSamples) noexcept;

} // namespace kolvaray
