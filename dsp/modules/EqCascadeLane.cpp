#include "EqCascadeLane.h"

#include <algorithm>

namespace kolvaray
{

void processCascadeLane (juce::AudioBuffer<float>& block, BiquadCascade& cascade, int lane, bool ms, int channels,
                         int start, int length) noexcept
{
    channels = std::min ({channels, 2, block.getNumChannels()});
    length = std::min (length, block.getNumSamples() - start);
    if (channels <= 0 || length <= 0 || start < 0 || cascade.count <= 0)
        return;

    const bool midLane = lane == EqLane::mid;
    const bool sideLane = lane == EqLane::side;

    if (!midLane && !sideLane)
    {
        for (int c = 0; c < channels; ++c)
        {
            float* x = block.getWritePointer (c, start);
            for (int i = 0; i < length; ++i)
                x[i] = tickCascade (cascade, c, x[i]);
        }
        return;
    }

    if (channels == 1)
    {
        if (sideLane)
            return;
        float* x = block.getWritePointer (0, start);
        for (int i = 0; i < length; ++i)
            x[i] = tickCascade (cascade, 0, x[i]);
        return;
    }

    if (ms)
    {
        const int c = midLane ? 0 : 1;
        float* x = block.getWritePointer (c, start);
        for (int i = 0; i < length; ++i)
            x[i] = tickCascade (cascade, c, x[i]);
        return;
    }

    float* left = block.getWritePointer (0, start);
    float* right = block.getWritePointer (1, start);
    for (int i = 0; i < length; ++i)
    {
        const float m = (left[i] + right[i]) * 0.5f;
        const float s = (left[i] - right[i]) * 0.5f;
        if (midLane)
        {
            const float mf = tickCascade (cascade, 0, m);
            left[i] = s + mf;
            right[i] = mf - s;
        }
        else
        {
            const float sf = tickCascade (cascade, 1, s);
            left[i] = m + sf;
            right[i] = m - sf;
        }
    }
}

} // namespace kolvaray
