#pragma once

#include "processor/LinearSmoother.h"

#include <algorithm>
#include <cmath>

namespace kolvaray
{

// The eye's position (-1 SCENE_D .. +1 SCENE_E) as the render follows it, and where the morph
// between the two scenes stands (0 SCENE_D .. 1 SCENE_E). Both move per engine-rate sample, so
// their ramps are derived again whenever the active engine changes.
struct EyeSmoother
{
    LinearSmoother position;
    float sideValue = 0.0f;
    float sideStep = 0.001f;

    // "reactor" runs -100..+100; anything not finite counts as the clean point.
    static float targetFromReactor (float reactor) noexcept
    {
        if (!std::isfinite (reactor))
            return 0.0f;

        return std::clamp (reactor / 100.0f, -1.0f, 1.0f);
    }

    void setTargetFromReactor (float reactor) noexcept { position.setTarget (targetFromReactor (reactor)); }

    // A 50 ms eye ramp and a 10 ms side change at the engine rate; the eye jumps to its target.
    void setEngineRate (double engineRate) noexcept
    {
        const double rate = engineRate > 0.0 ? engineRate : 48000.0;
        position.setRampLength ((int) std::floor (0.05 * rate));
        sideStep = (float) (1.0 / (0.01 * rate));
    }

    // At prepare the morph starts on the side the eye points to.
    void placeSideAtTarget() noexcept { sideValue = position.getTarget() > 0.0f ? 1.0f : 0.0f; }
};

} // namespace kolvaray
