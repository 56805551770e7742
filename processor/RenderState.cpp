/*
 * Sizes the state a block render keeps between blocks and resets parts of it when a rate changes:
 * prepare covers the work buffers and the host-rate guards, setEngineRate the eye and the
 * engine-rate clip, and both mark the scenes as not running.
 */
#include "processor/RenderState.h"

#include <algorithm>
#include <cmath>

namespace kolvaray
{

void RenderState::prepare (double hostRate, int hostBlockSize)
{
    const double rate = hostRate > 0.0 ? hostRate : 48000.0;
    // A host block of 512 gives 4096 samples, and a block size of 0 still gives 8.
    const int capacity = 8 * std::max (hostBlockSize, 1);

    for (auto* v : {&eyeValues, &morphWeights, &destroyDepth, &enhanceDepth})
        v->assign ((size_t) capacity, 0.0f);

    for (auto& buffer : sceneBuffers)
    {
        buffer.setSize (2, capacity, false, true, false);
        buffer.clear();
    }

    for (int i = 0; i < kNumMacros; ++i)
    {
        macroSmoothers[i].setRampLength ((int) std::floor (0.05 * rate));
        macroValues[i] = macroSmoothers[i].getCurrent();
    }

    safetyClips[1].setRamps (rate);
    ceilingGuard.prepare (rate);
    ceilingGuard.reset();
    sceneRunning[0] = sceneRunning[1] = false;
}

void RenderState::setEngineRate (double engineRate) noexcept
{
    eye.setEngineRate (engineRate);
    safetyClips[0].setRamps (engineRate);
    sceneRunning[0] = sceneRunning[1] = false;
}

void RenderState::setSceneGuards (bool clipCorrection, bool guardArmed) noexcept
{
    safetyClips[0].correctionOn = clipCorrection;
    safetyClips[1].correctionOn = clipCorrection;
    ceilingGuard.armed = guardArmed;
}

void RenderState::setMacroTarget (int index, float raw) noexcept
{
    if (index < 0 || index >= kNumMacros)
        return;

    // The finite test comes first because clamp would hand a NaN through.
    macroSmoothers[index].setTarget (std::isfinite (raw) ? std::clamp (raw, 0.0f, 1.0f) : 0.0f);
}

} // namespace kolvaray
