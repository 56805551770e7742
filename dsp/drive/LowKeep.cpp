/*
 * Splits off a mono low band before the amp and adds it back afterwards at a gain that follows the
 * amp's level change. split stores the lows and the input's energy above the crossover, and
 * recombine filters the processed signal the same way, compares the smoothed energies and ramps
 * the gain. The two must run in that order on the same block, because the lows and the block
 * energy are handed over through members. Filter memories and the smoothed energies persist until
 * reset.
 */
#include "LowKeep.h"
#include "dsp/base/DspMath.h"

#include <algorithm>
#include <cmath>

namespace kolvaray
{

void LowKeepStage::prepare (double rate, int maximumBlockSize)
{
    // A rate that is not positive would give the crossover no meaning; keep the unprepared rate.
    sampleRate = rate > 0.0 ? rate : 96000.0;
    const int size = std::max (1, maximumBlockSize);
    // Reallocates only when the size changes.
    if (lows.getNumChannels() != 1 || lows.getNumSamples() != size)
        lows.setSize (1, size);
    lows.clear();
    reset();
}

void LowKeepStage::reset() noexcept
{
    for (auto& s : lowState)
        s = {};
    for (auto& s : sideState)
        s = {};
    for (auto& channel : inputState)
        for (auto& s : channel)
            s = {};
    for (auto& channel : outputState)
        for (auto& s : channel)
            s = {};
    inputHighEnergy = 0.0;
    outputHighEnergy = 0.0;
    blockInputHighEnergy = 0.0;
    // Negative values mark both as unset: the first recombine takes its target gain without a
    // ramp, and the first split designs its filters because its clamped cutoff is at least 40.
    gain = -1.0f;
    cutoff = -1.0f;
}

void LowKeepStage::design (float frequency) noexcept
{
    // Butterworth pairs: two sections of each make the complementary fourth-order Linkwitz-Riley split.
    const double w = 2.0 * pi * frequency / sampleRate;
    const double cw = std::cos (w);
    // Equals sin (w) / (2 Q) with Q = 0.7071. Both filters share a1 and a2, which lets the squared
    // low-pass and high-pass responses add up to a flat magnitude.
    const double alpha = std::sin (w) / 1.41421356;
    const double a0 = 1.0 + alpha;
    const double a1 = -2.0 * cw / a0;
    const double a2 = (1.0 - alpha) / a0;

    lowPass.b0 = lowPass.b2 = (float) ((1.0 - cw) / (2.0 * a0));
    lowPass.b1 = (float) ((1.0 - cw) / a0);
    highPass.b0 = highPass.b2 = (float) ((1.0 + cw) / (2.0 * a0));
    highPass.b1 = (float) (-(1.0 + cw) / a0);
    lowPass.a1 = highPass.a1 = (float) a1;
    lowPass.a2 = highPass.a2 = (float) a2;
}

// Limits a block to what the low band can hold; a negative count becomes zero, and samples past
// the limit are left as they came.
int LowKeepStage::usableSamples (int numSamples) const noexcept
{
    return std::clamp (numSamples, 0, lows.getNumSamples());
}

void LowKeepStage::split (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples, float lowKeepHz,
                          bool midSide) noexcept
{
    const float fc = std::clamp (lowKeepHz, 40.0f, 250.0f);
    if (fc != cutoff)
    {
        cutoff = fc;
        design (fc);
    }

    const int nch = std::min ({numChannels, buffer.getNumChannels(), 2});
    const int n = usableSamples (numSamples);
    if (nch <= 0)
        return;

    const float* c0 = buffer.getReadPointer (0);
    const float* c1 = nch > 1 ? buffer.getReadPointer (1) : nullptr;
    const bool monoFromFirst = midSide || nch == 1;
    float* low = lows.getWritePointer (0);
    for (int i = 0; i < n; ++i)
    {
        const float m = monoFromFirst ? c0[i] : (c0[i] + c1[i]) * 0.5f;
        low[i] = lowState[1].run (lowPass, lowState[0].run (lowPass, m));
    }

    // Measures through a filtered copy and leaves the buffer alone. It must come before the side
    // is filtered below, or the side's energy would be taken after its lows are removed twice
    // over.
    double energy = 0.0;
    for (int ch = 0; ch < nch; ++ch)
    {
        const float* x = buffer.getReadPointer (ch);
        auto& st = inputState[ch];
        for (int i = 0; i < n; ++i)
        {
            const double h = st[1].run (highPass, st[0].run (highPass, x[i]));
            energy += h * h;
        }
    }
    blockInputHighEnergy = energy;

    // Four second-order sections give the side an eighth-order high-pass.
    if (midSide && nch == 2)
    {
        float* side = buffer.getWritePointer (1);
        for (int i = 0; i < n; ++i)
        {
            float v = side[i];
            for (auto& s : sideState)
                v = s.run (highPass, v);
            side[i] = v;
        }
    }
}

void LowKeepStage::recombine (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples, bool midSide) noexcept
{
    const int nch = std::min ({numChannels, buffer.getNumChannels(), 2});
    const int n = usableSamples (numSamples);

    double energy = 0.0;
    for (int ch = 0; ch < nch; ++ch)
    {
        float* x = buffer.getWritePointer (ch);
        auto& st = outputState[ch];
        for (int i = 0; i < n; ++i)
        {
            const float h = st[1].run (highPass, st[0].run (highPass, x[i]));
            x[i] = h;
            energy += (double) h * h;
        }
    }

    const double count = (double) std::max (n, 1);
    // The weight follows the block length, so the 300 ms smoothing does not depend on it: 480
    // samples at 48000 give exp (-1/30), about 0.967. An empty block gives 1 and leaves both
    // energies as they were.
    const double w = std::exp (-(double) n / (0.3 * sampleRate));
    inputHighEnergy = w * inputHighEnergy + (1.0 - w) * blockInputHighEnergy / count;
    outputHighEnergy = w * outputHighEnergy + (1.0 - w) * energy / count;

    float target;
    // The root of an energy ratio is an amplitude gain: four times the energy gives 2. The limits
    // are about -24 and +30 dB. Near silence the ratio means little, so the last gain holds, or 1
    // if there is none yet.
    if (inputHighEnergy > 1e-12)
        target = (float) std::clamp (std::sqrt (outputHighEnergy / inputHighEnergy), 0.063, 31.6);
    else
        target = gain < 0.0f ? 1.0f : gain;
    if (gain < 0.0f)
        gain = target;

    const float* low = lows.getReadPointer (0);
    const float from = gain;
    const float delta = target - from;
    // The kept lows are mono, so in mid/side they belong to the mid channel alone.
    const int receivers = midSide ? std::min (nch, 1) : nch;
    for (int ch = 0; ch < receivers; ++ch)
    {
        float* x = buffer.getWritePointer (ch);
        // Reaches the target on the last sample, so blocks join without a step: with n = 4 the
        // ramp covers 1/4, 1/2, 3/4 and 1 of the change.
        for (int i = 0; i < n; ++i)
            x[i] += low[i] * (from + delta * (float) (i + 1) / (float) n);
    }
    gain = target;
}

} // namespace kolvaray
