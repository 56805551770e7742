#include "ClipDsp.h"

#include "DynamicsBlocks.h"

#include <algorithm>
#include <cmath>

namespace kolvaray
{

namespace
{
    constexpr float maxDriveDb = 36.0f;
} // namespace

void ClipDsp::prepare (double newSampleRate, int maxBlockSize)
{
    blendAttackStep = 0.0625f;
    blendReleaseStep = (float) (1.0 / (0.005 * newSampleRate));
    tap.prepare (newSampleRate, maxBlockSize);
    ComponentDsp::prepare (newSampleRate, maxBlockSize);
}

void ClipDsp::reset()
{
    lastDrive = -1.0f;
    previous[0] = previous[1] = 0.0f;
    blend[0] = blend[1] = 0.0f;
    ComponentDsp::reset();
}

float ClipDsp::clipAntiAliased (float x, int channel, float ceiling, float knee) noexcept
{
    const float p = previous[channel];
    previous[channel] = x;

    const float kneeStart = (1.0f - std::clamp (knee, 0.0f, 1.0f)) * ceiling;
    const float width = ceiling - kneeStart;

    float& b = blend[channel];
    if (std::abs (x) > kneeStart || std::abs (p) > kneeStart)
        b = std::min (b + blendAttackStep, 1.0f);
    else
        b = std::max (b - blendReleaseStep, 0.0f);

    const float y0 = softKneeClip (x, ceiling, knee);
    if (!(b > 0.0f && width > 1.0e-6f))
        return y0;

    const double dx = (double) x - (double) p;
    float ya;
    if (std::abs (dx) > 1.0e-6)
        ya = (float) ((softKneeClipIntegral (x, kneeStart, width) - softKneeClipIntegral (p, kneeStart, width)) / dx);
    else
        ya = softKneeClip ((p + x) * 0.5f, ceiling, knee);

    return y0 + (ya - y0) * b;
}

void ClipDsp::process (juce::AudioBuffer<float>& block, const SlotRecord& slot, const ProcessContext& ctx)
{
    const int n = block.getNumSamples();
    const bool capturing = tap.beginBlock (block, n, ctx.midSide);

    const float ceilingDb = slot.params[ceilingParam];
    const float ceiling = ceilingDb <= -100.0f ? 0.0f : std::pow (10.0f, ceilingDb * 0.05f);
    const float inputDb = slot.params[inputParam];
    const float drive = inputDb >= 0.0f ? std::pow (10.0f, std::min (inputDb, maxDriveDb) * 0.05f) : 1.0f;
    const float knee = slot.params[kneeParam];

    if (lastDrive < 0.0f)
        lastDrive = drive;
    const float startDrive = lastDrive;
    const float step = (drive - startDrive) / (float) (n < 2 ? 1 : n);

    float blockInputPeak = 0.0f;
    float blockOutputPeak = 0.0f;

    const int channels = std::min (block.getNumChannels(), 2);
    for (int ch = 0; ch < channels; ++ch)
    {
        float* data = block.getWritePointer (ch);
        for (int j = 1; j <= n; ++j)
        {
            const float gj = step == 0.0f ? drive : startDrive + (float) j * step;
            float x = data[j - 1];
            if (gj != 1.0f)
                x *= gj;

            const float y = slot.slotV12 ? clipAntiAliased (x, ch, ceiling, knee) : softKneeClip (x, ceiling, knee);

            data[j - 1] = y;
            blockInputPeak = std::max (blockInputPeak, std::abs (x));
            blockOutputPeak = std::max (blockOutputPeak, std::abs (y));
        }
    }

    lastDrive = drive;
    inputPeak = blockInputPeak;
    outputPeak = blockOutputPeak;
    clipReduction = (inputPeak > outputPeak && outputPeak > 0.0f) ? 20.0f * std::log10 (inputPeak / outputPeak) : 0.0f;

    if (capturing)
        tap.endBlock (block, n, ctx.midSide, startDrive, drive, 0.0f, true);
}

float ClipDsp::getMeter()
{
    return clipReduction;
}

} // namespace kolvaray
