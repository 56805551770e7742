#pragma once

namespace kolvaray
{

/** The level-matching gain follower of a scene's character core stage. Its owner feeds both mean squares every
    sample (ms = pole * ms + (1 - pole) * s^2: the reference with the signal to match, the processed one with the
    shaped signal) and moves the gain by gainStep toward the ratio of the two, within minimumGain and limitGain. */
struct LevelMatchFollower
{
    /** Sets a 300 ms mean and a gain step that keeps its time at the preparing thread's rate factor; restarts
        the means and the gain. The two limits keep their constructed values. */
    void prepare (double sampleRate) noexcept;

    float averagingPole = 0.9999f;
    float referenceMeanSquare = 1e-6f;
    float processedMeanSquare = 1e-6f;
    float gain = 1.0f;
    float gainStep = 0.0015f;
    float minimumGain = 0.0630957344f;
    float limitGain = 3.98107171f;
};

} // namespace kolvaray
