/*
 * Derives the follower's averaging pole and gain step from the rate and restarts its means and
 * gain.
 */
#include "LevelMatchFollower.h"

#include "RateFactor.h"

#include <cmath>

namespace kolvaray
{

void LevelMatchFollower::prepare (double sampleRate) noexcept
{
    const double rate = sampleRate > 0.0 ? sampleRate : 96000.0;
    const double r = getRateFactor();

    averagingPole = (float) std::exp (-1.0 / (0.3 * rate));
    // One step at factor 2 moves as far as two at factor 1: 1 - 0.9985^2 is about 0.003.
    gainStep = r == 1.0 ? 0.0015f : (float) (1.0 - std::pow (0.9985, r));
    referenceMeanSquare = 1e-6f;
    processedMeanSquare = 1e-6f;
    gain = 1.0f;
}

} // namespace kolvaray
