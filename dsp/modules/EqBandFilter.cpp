/*
 * Shapes a block with one or two first-order shelving sections and can take the same shaping out
 * again. process turns the settings into a design, gliding between two settings in short steps,
 * and runChunk passes each channel through the sections, forward or inverted. Each direction keeps
 * its own state across blocks, so the inverse cancels the forward pass only if it gets the same
 * settings and step layout.
 */
#include "EqBandFilter.h"
#include "dsp/base/DspMath.h"

#include <algorithm>
#include <cmath>

namespace kolvaray
{

namespace
{
    double prewarp (double frequency, double fs) noexcept
    {
        // The upper limit keeps the tangent away from its pole at fs / 2: at 48000 Hz the
        // frequency stops at 21600, where the result is about 6.3.
        return std::tan (pi * std::clamp (frequency, 20.0, 0.45 * fs) / fs);
    }

    EqStyleSection makeSection (double k, double m, double u) noexcept
    {
        return {(float) k, (float) m, (float) (u / (1.0 + u))};
    }

    // The type cannot be blended, so the target's applies from the first step. The pivot moves by
    // equal ratios: halfway from 200 to 800 Hz is 400, not 500.
    EqStyleSettings interpolate (const EqStyleSettings& a, const EqStyleSettings& b, float p) noexcept
    {
        EqStyleSettings s;
        s.type = b.type;
        s.tilt = a.tilt + (b.tilt - a.tilt) * p;
        s.bass = a.bass + (b.bass - a.bass) * p;
        s.treble = a.treble + (b.treble - a.treble) * p;
        // A pivot that cannot move geometrically jumps to the target rather than turning into NaN.
        s.pivot = a.pivot > 0.0f && b.pivot > 0.0f ? a.pivot * std::pow (b.pivot / a.pivot, p) : b.pivot;
        return s;
    }

    // For a settled constant input lp equals x and the gain is k (1 + m); far above the corner lp
    // fades and the gain tends to k.
    inline float tickSection (const EqStyleSection& s, float& state, float x) noexcept
    {
        const float v = (x - state) * s.g;
        const float lp = v + state;
        state = lp + v;
        return s.k * (x + s.m * lp);
    }

    // Solves y = k (x + m lp) for x, where lp = g x + (1 - g) s, then advances s as the forward section would.
    inline float untickSection (const EqStyleSection& s, float& state, float y) noexcept
    {
        // The designs below keep k above 0, m above -1 and g between 0 and 1, so neither divisor
        // reaches 0.
        const float x = (y / s.k - s.m * (1.0f - s.g) * state) / (1.0f + s.m * s.g);
        const float v = (x - state) * s.g;
        state = v + state + v;
        return x;
    }

    void runChunk (juce::AudioBuffer<float>& block, int channels, int start, int length, const EqStyleDesign& design,
                   bool inverse, float (&states)[2][2]) noexcept
    {
        const int count = std::clamp ((int) design.count, 0, 2);
        if (count == 0)
            return;

        for (int c = 0; c < channels; ++c)
        {
            float* x = block.getWritePointer (c, start);
            for (int k = 0; k < count; ++k)
            {
                // The forward pass runs section 0 and then 1, so the inverse undoes 1 first to
                // hand section 0 the signal it had put out.
                const int i = inverse ? count - 1 - k : k;
                const auto& section = design.sections[i];
                float state = states[c][i];
                if (inverse)
                    for (int n = 0; n < length; ++n)
                        x[n] = untickSection (section, state, x[n]);
                else
                    for (int n = 0; n < length; ++n)
                        x[n] = tickSection (section, state, x[n]);
                states[c][i] = state;
            }
        }
    }
} // namespace

EqStyleDesign designEqBandFilter (const EqStyleSettings& settings, double sampleRate) noexcept
{
    EqStyleDesign design;
    const double fs = sampleRate;

    if (settings.type == 1)
    {
        const double t = std::clamp ((double) settings.tilt, -12.0, 12.0);
        const double G = std::pow (10.0, -t / 20.0);
        // A tilt of 6 dB makes G about 0.5: lows get k (1 + m) = G and highs 1 / G, so bass falls
        // and treble rises by 6 dB. Dividing the corner by G holds the gain at 1 at the pivot.
        design.sections[0] = makeSection (1.0 / G, G * G - 1.0, prewarp (settings.pivot, fs) / G);
        design.count = 1;
    }
    else if (settings.type == 2)
    {
        const double B = std::pow (10.0, std::clamp ((double) settings.bass, -24.0, 24.0) / 20.0);
        const double T = std::pow (10.0, std::clamp ((double) settings.treble, -24.0, 24.0) / 20.0);
        // A pivot of 800 Hz puts the shelves at 200 and 3200 Hz. The square roots shift each
        // corner so that half the shelf's dB gain is reached there.
        design.sections[0] = makeSection (1.0, B - 1.0, prewarp (0.25 * settings.pivot, fs) / std::sqrt (B));
        design.sections[1] = makeSection (T, -(T - 1.0) / T, prewarp (4.0 * settings.pivot, fs) * std::sqrt (T));
        design.count = 2;
    }

    return design;
}

void EqBandFilter::clear() noexcept
{
    for (auto& channel : forwardState)
        channel[0] = channel[1] = 0.0f;
    for (auto& channel : inverseState)
        channel[0] = channel[1] = 0.0f;
    valid = false;
    armed = false;
}

void EqBandFilter::process (juce::AudioBuffer<float>& block, bool inverse) noexcept
{
    const int n = std::min (block.getNumSamples(), (int) blockLength);
    const int channels = std::min (2, block.getNumChannels());
    // A blockLength of 0 also ends here, so p below never divides by 0.
    if (n <= 0 || channels <= 0)
        return;

    auto& states = inverse ? inverseState : forwardState;

    if (from == target)
    {
        const auto design = designEqBandFilter (target, sampleRate);
        for (int o = 0; o < n; o += stepLength)
            runChunk (block, channels, o, std::min (stepLength, n - o), design, inverse, states);
        return;
    }

    for (int o = 0; o < n; o += stepLength)
    {
        const int length = std::min (stepLength, n - o);
        // p is taken at the end of each step, so a block of 64 uses 0.25, 0.5, 0.75 and 1 and
        // finishes on the target.
        const float p = (float) (o + length) / (float) blockLength;
        runChunk (block, channels, o, length, designEqBandFilter (interpolate (from, target, p), sampleRate), inverse,
                  states);
    }
}

} // namespace kolvaray
