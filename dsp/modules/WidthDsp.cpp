/*
 * Takes each sample as mid and side, filters the pair while mono-below is on or fading, scales the
 * side by a ramped width and writes back in the layout it came in. WidthCore holds the ramps, the
 * fade and the filter state between blocks, while WidthDsp hands it the slot's parameters. prepare
 * must come before process, since it derives the glide and fade steps from the sample rate and
 * ends in a reset.
 */
#include "WidthDsp.h"
#include "dsp/base/DspMath.h"

#include "dsp/base/ModuleCreation.h"

#include <algorithm>
#include <cmath>

namespace kolvaray
{

namespace
{
    constexpr float sqrt2 = 1.41421356237309504880f;

    struct SvfOut
    {
        float band, high;
    };

    // One step of a trapezoidal state-variable filter with Butterworth damping; i1 and i2 are its
    // two integrators. From cleared state with g = 1, a1, a2 and a3 are all about 0.293, so an
    // input of 1 gives band, low and high of about 0.293 each.
    SvfOut runStage (WidthCore::Stage& st, float x, float a1, float a2, float a3) noexcept
    {
        const float e = x - st.i2;
        const float band = a1 * st.i1 + a2 * e;
        const float low = st.i2 + a2 * st.i1 + a3 * e;
        st.i1 = 2.0f * band - st.i1;
        st.i2 = 2.0f * low - st.i2;
        return {band, x - sqrt2 * band - low};
    }
} // namespace

void WidthCore::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    smoothing = (float) std::exp (-1.0 / (0.01 * newSampleRate));
    fadeStep = (float) (1.0 / (0.005 * newSampleRate));
    reset();
}

void WidthCore::reset() noexcept
{
    // The negative width and g mean unset: the next block takes its values without a ramp.
    // coefficientG may stay, because a1 to a3 depend on g alone and still match it.
    lastWidth = -1.0f;
    sideHighPass1.clear();
    sideHighPass2.clear();
    midAllpass.clear();
    monoAmount = 0.0f;
    g = -1.0f;
    firstBlock = true;
}

void WidthCore::process (juce::AudioBuffer<float>& buffer, float width, float monoFrequency, bool midSide) noexcept
{
    const int n = buffer.getNumSamples();
    if (buffer.getNumChannels() < 2 || n <= 0)
        return;

    const float w = std::clamp (width, 0.0f, 2.0f);
    if (lastWidth < 0.0f)
        lastWidth = w;
    const bool monoOn = monoFrequency > 20.0f;

    if (firstBlock)
    {
        // The first block after a reset starts with mono fully on or fully off, without a fade.
        monoAmount = monoOn ? 1.0f : 0.0f;
        firstBlock = false;
    }

    // With mono off and faded out, the filters are cleared so that a later switch-on does not
    // replay old state. A width resting at 1 then leaves the block untouched, while a ramp towards
    // or away from 1 still has to run.
    if (!monoOn && monoAmount == 0.0f)
    {
        sideHighPass1.clear();
        sideHighPass2.clear();
        midAllpass.clear();
        g = -1.0f;
        if (lastWidth == 1.0f && w == 1.0f)
            return;
    }

    const double f = monoFrequency < 20.0f ? 20.0 : std::min ((double) monoFrequency, 0.45 * sampleRate);
    const float gt = (float) std::tan (pi * f / sampleRate);
    if (g < 0.0f)
        g = gt;
    const float widthStep = (w - lastWidth) / (float) n;

    float* c0 = buffer.getWritePointer (0);
    float* c1 = buffer.getWritePointer (1);

    for (int k = 1; k <= n; ++k)
    {
        const int i = k - 1;
        const float wk = lastWidth + (float) k * widthStep;

        float m, s;
        if (midSide)
        {
            m = c0[i];
            s = c1[i];
        }
        else
        {
            m = (c0[i] + c1[i]) * 0.5f;
            s = (c0[i] - c1[i]) * 0.5f;
        }

        if (monoOn || monoAmount > 0.0f)
        {
            // The coefficients are recomputed only when g has moved. The glide below ends exactly
            // on gt, so a steady frequency needs no further divisions.
            if (g != coefficientG)
            {
                a1 = 1.0f / (1.0f + g * (g + sqrt2));
                a2 = g * a1;
                a3 = g * a2;
                coefficientG = g;
            }

            g = std::abs (g - gt) <= 1.0e-6f * gt ? gt : gt + (g - gt) * smoothing;

            // Two second-order high-passes in series give the side its fourth order. The input
            // equals low + sqrt2 * band + high, so taking off 2 * sqrt2 * band leaves low - sqrt2
            // * band + high, the allpass for the mid.
            const float hs = runStage (sideHighPass2, runStage (sideHighPass1, s, a1, a2, a3).high, a1, a2, a3).high;
            const float am = m - 2.0f * sqrt2 * runStage (midAllpass, m, a1, a2, a3).band;

            // The limits make the fade stop at exactly 0 or 1, which the equality tests here and
            // at the start of the block depend on.
            if (!(monoOn && monoAmount == 1.0f))
                monoAmount = monoOn ? std::min (monoAmount + fadeStep, 1.0f) : std::max (monoAmount - fadeStep, 0.0f);

            if (monoOn && monoAmount == 1.0f)
            {
                s = hs;
                m = am;
            }
            else
            {
                s += (hs - s) * monoAmount;
                m += (am - m) * monoAmount;
            }
        }

        // Width 0 leaves the mid alone in both channels, 1 keeps the side as it is and 2 doubles
        // it.
        const float side = s * wk;
        if (midSide)
        {
            c0[i] = m;
            c1[i] = side;
        }
        else
        {
            c0[i] = m + side;
            c1[i] = m - side;
        }
    }

    lastWidth = w;
}

//==============================================================================
void WidthDsp::prepare (double newSampleRate, int maxBlockSize)
{
    core.prepare (newSampleRate);
    tap.prepare (newSampleRate, maxBlockSize);
    ComponentDsp::prepare (newSampleRate, maxBlockSize);
}

void WidthDsp::reset()
{
    core.reset();
    ComponentDsp::reset();
}

void WidthDsp::process (juce::AudioBuffer<float>& block, const SlotRecord& slot, const ProcessContext& ctx)
{
    core.process (block, slot.params[widthParam], slot.params[monoParam], ctx.midSide);
}

StereoTap* WidthDsp::getTap()
{
    return &tap;
}

// The module factory makes this kind's module through this.
template std::unique_ptr<ComponentDsp> createModule<WidthDsp>();

} // namespace kolvaray
