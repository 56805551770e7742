#include "EqCascadeLane.h"

#include <algorithm>

namespace kolvaray
{

namespace
{
    // One channel's samples through every section, section by section, with coefficients and states in
    // locals: the samples could alias the cascade, which would otherwise keep them in memory.
    void runChannel (BiquadCascade& cascade, int channel, float* x, int length) noexcept
    {
        for (int k = 0; k < cascade.count; ++k)
        {
            auto& sec = cascade.sections[k];
            const float b0 = sec.b0, b1 = sec.b1, b2 = sec.b2, a1 = sec.a1, a2 = sec.a2;
            float s1 = sec.s1[channel], s2 = sec.s2[channel];
            for (int i = 0; i < length; ++i)
            {
                const float in = x[i];
                const float y = b0 * in + s1;
                s1 = b1 * in - a1 * y + s2;
                s2 = b2 * in - a2 * y;
                x[i] = y;
            }
            sec.s1[channel] = s1;
            sec.s2[channel] = s2;
        }
    }
} // namespace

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
            runChannel (cascade, c, block.getWritePointer (c, start), length);
        return;
    }

    if (channels == 1)
    {
        if (sideLane)
            return;
        runChannel (cascade, 0, block.getWritePointer (0, start), length);
        return;
    }

    if (ms)
    {
        const int c = midLane ? 0 : 1;
        runChannel (cascade, c, block.getWritePointer (c, start), length);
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
