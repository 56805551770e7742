/*
 * Scales samples as they pass, without delay, when their estimated peak would exceed the ceiling.
 * process() turns mid/side into left/right where asked, has channelFactor() estimate how far each
 * channel may rise between its samples, and derives one gain for both channels. A slow correction
 * is then taken from the gain's effect, and the result goes back in the layout it came in.
 * prepare() sets the time constants for a sample rate, and a disabled guard resets itself when
 * gain, crest or correction is left over.
 */
#include "processor/CeilingGuard.h"
#include "dsp/base/DspMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kolvaray
{

namespace
{
    // Builds three sets of 16 cosine-windowed sinc taps, for the points 1/4, 1/2 and 3/4 of the
    // way between two samples. The window reaches zero at 8 samples, just beyond the furthest tap
    // at 7.75.
    void designInterpolator (float (&table)[3][CeilingGuard::historyLength]) noexcept
    {
        for (int k = 1; k <= 3; ++k)
        {
            for (int j = -7; j <= 8; ++j)
            {
                const double t = (double) j - (double) k / 4.0;
                const double sinc = std::abs (t) < 1.0e-9 ? 1.0 : std::sin (pi * t) / (pi * t);
                table[k - 1][j + 7] = (float) (sinc * (0.5 + 0.5 * std::cos (pi * t / 8.0)));
            }
        }
    }
} // namespace

CeilingGuard::CeilingGuard() noexcept
{
    designInterpolator (interpolator);
}

void CeilingGuard::prepare (double sampleRate) noexcept
{
    const double fs = sampleRate > 0.0 ? sampleRate : 48000.0;
    designInterpolator (interpolator);
    peakDecay = (float) std::exp (-1.0 / (0.04 * fs));
    gainRelease = (float) (1.0 - std::exp (-1.0 / (0.004 * fs)));
    crestRelease = (float) std::exp (-1.0 / (0.005 * fs));
    correctionCoefficient = (float) (1.0 - std::exp (-2.0 * pi * 10.0 / fs));
}

void CeilingGuard::setCeilingDb (float dB) noexcept
{
    // Tested first, as NaN would pass through std::clamp and end up in the gain.
    if (std::isnan (dB))
    {
        ceiling = 0.0f;
        return;
    }

    if (std::abs (dB + 0.3f) < 0.005f)
    {
        ceiling = 0.96605f;
        return;
    }

    ceiling = std::pow (10.0f, std::clamp (dB, -24.0f, 0.0f) / 20.0f);
}

void CeilingGuard::reset() noexcept
{
    std::memset (history, 0, sizeof (history));
    peakFollower[0] = peakFollower[1] = 0.0f;
    correctionState[0] = correctionState[1] = 0.0f;
    crest = restingCrest;
    gain = 1.0f;
}

bool CeilingGuard::isAtRest() const noexcept
{
    return crest == restingCrest && gain == 1.0f && correctionState[0] == 0.0f && correctionState[1] == 0.0f;
}

float CeilingGuard::channelFactor (int channel, float x) noexcept
{
    float* h = history[channel];
    std::memmove (h + 1, h, sizeof (float) * (historyLength - 1));
    h[0] = x;

    float factor = restingCrest;
    // The two samples around the interpolated points, 7 and 8 back, so this ratio describes sound
    // that has already gone out; the slope test below covers the newest samples.
    const float centre = std::max (std::abs (h[7]), std::abs (h[8]));

    if (centre > 0.001f)
    {
        float m = 0.0f;

        for (int k = 0; k < 3; ++k)
        {
            float sum = 0.0f;

            // Tap j (-7..8) multiplies the sample 8 - j back.
            for (int j = 0; j < historyLength; ++j)
                sum += interpolator[k][j] * h[15 - j];

            m = std::max (m, std::abs (sum));
        }

        if (m > centre)
            factor = std::max (factor, std::min (m / centre, 1.5f));
    }

    const float peak4 =
        std::max (std::max (std::abs (h[0]), std::abs (h[1])), std::max (std::abs (h[2]), std::abs (h[3])));

    // Reacts to an onset, where one of the last four samples stands 15 percent above the recent
    // level. peakFollower must not yet include the newest sample, which is why process() updates
    // it after this call. A steepest step as large as the peak gives s = 0.5 and a factor of about
    // 1.08.
    if (peak4 > 0.001f && peak4 > 1.15f * peakFollower[channel])
    {
        const float steepest =
            std::max (std::max (std::abs (h[0] - h[1]), std::abs (h[1] - h[2])), std::abs (h[2] - h[3]));
        const float s = std::min (steepest / (2.0f * peak4), 1.0f);
        factor = std::max (factor, std::min (1.0f / std::sqrt (1.0f - 0.6f * s * s), 1.5f));
    }

    return factor;
}

void CeilingGuard::process (juce::AudioBuffer<float>& buffer, bool stereo, bool enabled, float gainAhead) noexcept
{
    if (!enabled)
    {
        if (!isAtRest())
            reset();

        return;
    }

    const int channels = std::min (buffer.getNumChannels(), 2);
    const int samples = buffer.getNumSamples();

    if (channels == 0)
        return;

    float* c0 = buffer.getWritePointer (0);
    float* c1 = channels > 1 ? buffer.getWritePointer (1) : nullptr;
    const bool midSide = stereo && c1 != nullptr;

    for (int i = 0; i < samples; ++i)
    {
        float a = c0[i];
        float b = c1 != nullptr ? c1[i] : a;

        if (midSide)
        {
            const float m = a;
            a = m + b;
            b = m - b;
        }

        const float factor = std::max (channelFactor (0, a), channelFactor (1, b));

        peakFollower[0] = std::max (peakDecay * peakFollower[0], std::abs (a));
        peakFollower[1] = std::max (peakDecay * peakFollower[1], std::abs (b));

        crest = factor > crest ? factor : restingCrest + (crest - restingCrest) * crestRelease;

        // With crest at rest and gainAhead at 1, a sample of 0.95 counts as 0.95 * 1.05 = 0.9975;
        // against a ceiling of 0.96605 the wanted gain is about 0.968.
        const float estimate = std::max (std::abs (a), std::abs (b)) * crest * gainAhead;
        const float wanted = estimate > ceiling ? ceiling / estimate : 1.0f;

        if (gain > wanted)
            gain = wanted;
        else
            gain += (1.0f - gain) * gainRelease;

        gain = std::min (gain, 1.0f);

        float out[2];
        const float in[2] = {a, b};

        for (int c = 0; c < 2; ++c)
        {
            const float y = gain * in[c];
            float& state = correctionState[c];
            // Follows the slow part of what the gain added, so that subtracting it keeps a gain
            // change from shifting the signal's mean.
            state += (y - in[c] - state) * correctionCoefficient;

            if (gain >= 1.0f && std::abs (state) < 1.0e-12f)
                state = 0.0f;

            out[c] = y - state;
        }

        // Leaving the sample unwritten keeps it bit-exact; in mid/side, the way to left/right and
        // back could round it.
        if (gain >= 1.0f && correctionState[0] == 0.0f && correctionState[1] == 0.0f)
            continue;

        if (c1 == nullptr)
        {
            c0[i] = out[0];
        }
        else if (midSide)
        {
            c0[i] = (out[0] + out[1]) * 0.5f;
            c1[i] = (out[0] - out[1]) * 0.5f;
        }
        else
        {
            c0[i] = out[0];
            c1[i] = out[1];
        }
    }
}

} // namespace kolvaray
