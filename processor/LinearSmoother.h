#pragma once

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace kolvaray
{

// A linear ramp toward a target over a fixed number of steps, with the steps left open to the
// caller: the render sub-divides its block while a ramp is running. A new target that equals
// the old one within float precision starts no ramp; a ramp length below 1 makes it jump.
class LinearSmoother
{
public:
    void setRampLength (int numSteps) noexcept
    {
        rampLength = std::max (0, numSteps);
        setCurrentAndTarget (target);
    }

    void setCurrentAndTarget (float value) noexcept
    {
        current = target = value;
        stepsLeft = 0;
        step = 0.0f;
    }

    void setTarget (float value) noexcept
    {
        if (nearlyEqual (value, target))
            return;

        if (rampLength <= 0)
        {
            setCurrentAndTarget (value);
            return;
        }

        target = value;
        stepsLeft = rampLength;
        step = (target - current) / (float) stepsLeft;
    }

    float next() noexcept
    {
        if (stepsLeft <= 0)
            return target;

        --stepsLeft;
        current = stepsLeft > 0 ? current + step : target;
        return current;
    }

    void skip (int numSamples) noexcept
    {
        if (numSamples >= stepsLeft)
        {
            setCurrentAndTarget (target);
            return;
        }

        current += step * (float) numSamples;
        stepsLeft -= numSamples;
    }

    float getCurrent() const noexcept { return current; }
    float getTarget() const noexcept { return target; }
    int getStepsLeft() const noexcept { return stepsLeft; }
    int getRampLength() const noexcept { return rampLength; }
    bool isMoving() const noexcept { return stepsLeft > 0; }

private:
    static bool nearlyEqual (float a, float b) noexcept
    {
        if (!(std::isfinite (a) && std::isfinite (b)))
            return a == b;

        return std::abs (a - b) <= std::max (FLT_MIN, FLT_EPSILON * std::max (std::abs (a), std::abs (b)));
    }

    float current = 0.0f;
    float target = 0.0f;
    float step = 0.0f;
    int stepsLeft = 0;
    int rampLength = 0;
};

} // namespace kolvaray
