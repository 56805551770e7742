/*
 * Measures the weighted power of a reference and a processed frame, averages both over fixed
 * blocks and steers a gain in dB by the ratio of their decayed energies. A frame passes through
 * the filters, the block sums, sometimes a new target, a faster gate and then one limited step of
 * the gain. Both energies advance only on blocks where the reference is loud enough, so they cover
 * the same stretch of time. prepare sets the coefficients and block length; the constructor runs
 * it for 48 kHz.
 */
#include "AutoTrim.h"

#include <algorithm>
#include <cmath>

namespace kolvaray
{
namespace
{
    constexpr double gateLufs = -60.0;
    constexpr double loudnessOffset = -0.691;
    constexpr float limitDb = 3.0f;
    constexpr double offsetDb = 6.5;
    constexpr int gatedBlocksBeforeTrim = 4;

    // The tiny addend keeps the logarithm finite: a power of 0 gives about -300 dB, well under the
    // gate.
    bool aboveGate (double power) noexcept
    {
        return 10.0 * std::log10 (power + 1e-30) + loudnessOffset > gateLufs;
    }
} // namespace

AutoTrim::AutoTrim()
{
    prepare (48000.0);
}

void AutoTrim::prepare (double sampleRate)
{
    const double rk = sampleRate > 0.0 ? sampleRate : 48000.0;
    shelfCoefficients = juce::dsp::IIR::Coefficients<double>::makeHighShelf (rk, 1681.974450955533, 0.7071752369554196,
                                                                             std::pow (10.0, 0.19999219269866736));
    highPassCoefficients =
        juce::dsp::IIR::Coefficients<double>::makeHighPass (rk, 38.13547087602444, 0.5003270373238773);

    const auto copy = [] (const juce::dsp::IIR::Coefficients<double>& c, Section& s)
    {
        const double* raw = c.getRawCoefficients();
        s = {raw[0], raw[1], raw[2], raw[3], raw[4]};
    };
    copy (*shelfCoefficients, shelf);
    copy (*highPassCoefficients, highPass);

    blockLength = std::max (1, (int) std::lround (0.1 * rk));
    // Applied once per 0.1 s block, so older blocks fade with a time constant of 0.1 / 0.0125 = 8
    // s.
    blockDecay = std::exp (-0.0125);
    gateCoefficient = 1.0 - std::exp (-1.0 / (0.05 * rk));
    approach = (float) (1.0 - std::exp (-1.0 / (0.4 * rk)));
    maxStepDb = (float) (6.0 / rk);
    reset();
}

void AutoTrim::reset() noexcept
{
    for (auto& signal : states)
        for (auto& channel : signal)
            for (auto& s : channel)
                s = {};
    referenceBlockSum = 0.0;
    processedBlockSum = 0.0;
    referenceEnergy = 0.0;
    processedEnergy = 0.0;
    gateLevel = 0.0;
    blockCount = 0;
    blocksCounted = 0;
    targetDb = 0.0f;
    currentDb = 0.0f;
    currentGain = 1.0f;
    gainDb = 0.0f;
    targetValid = 0;
}

double AutoTrim::weightedPower (int signal, const float* frame, int numChannels) noexcept
{
    double sum = 0.0;
    for (int ch = 0; ch < numChannels; ++ch)
    {
        const float v = frame[ch];
        // A NaN or infinity would stay in the recursive filter memories, so it enters as 0.
        const double x = std::isfinite (v) ? (double) v : 0.0;
        auto& st = states[signal][ch];
        const double y = st[1].run (highPass, st[0].run (shelf, x));
        sum += y * y;
    }
    return sum;
}

float AutoTrim::gainForCurrentDb() noexcept
{
    // The power function runs only when the dB value has moved since the last call.
    if (currentDb != gainDb)
    {
        gainDb = currentDb;
        currentGain = currentDb <= -100.0f ? 0.0f : std::pow (10.0f, currentDb / 20.0f);
    }
    return currentGain;
}

float AutoTrim::process (bool on, const float* reference, const float* processed, int numChannels) noexcept
{
    if (!on)
    {
        if (currentDb > 0.0f)
            currentDb = std::max (0.0f, currentDb - maxStepDb);
        else if (currentDb < 0.0f)
            currentDb = std::min (0.0f, currentDb + maxStepDb);
        // The max and min above land on exactly 0, so this comparison does come true at the end of
        // the glide.
        if (currentDb == 0.0f)
            reset();
        return gainForCurrentDb();
    }

    const int nch = std::clamp (numChannels, 0, 2);
    const double r = weightedPower (0, reference, nch);
    const double p = weightedPower (1, processed, nch);

    referenceBlockSum += r;
    processedBlockSum += p;
    if (++blockCount >= blockLength)
    {
        const double meanReference = referenceBlockSum / blockCount;
        const double meanProcessed = processedBlockSum / blockCount;
        referenceBlockSum = 0.0;
        processedBlockSum = 0.0;
        blockCount = 0;
        if (aboveGate (meanReference))
        {
            ++blocksCounted;
            referenceEnergy = blockDecay * referenceEnergy + meanReference;
            processedEnergy = blockDecay * processedEnergy + meanProcessed;
            if (blocksCounted >= gatedBlocksBeforeTrim)
            {
                // Processed energy 6.5 dB above the reference gives a target of 0 dB; 9.5 dB or
                // more above gives -3 dB. Near-silent processed energy skips the division and
                // takes the upper limit.
                targetDb = processedEnergy <= 1e-20
                               ? limitDb
                               : (float) std::clamp (10.0 * std::log10 (referenceEnergy / processedEnergy) + offsetDb,
                                                     (double) -limitDb, (double) limitDb);
                targetValid = 1;
            }
        }
    }

    gateLevel += (r - gateLevel) * gateCoefficient;

    // The trim holds still while the reference is quiet. An error above about 2.4 dB runs into the
    // step limit; a smaller one closes with a 0.4 s time constant.
    if (targetValid != 0 && aboveGate (gateLevel))
        currentDb += std::clamp ((targetDb - currentDb) * approach, -maxStepDb, maxStepDb);

    return gainForCurrentDb();
}

} // namespace kolvaray
