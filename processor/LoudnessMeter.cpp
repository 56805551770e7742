/*
 * Matches the output's loudness to a reference's by measuring both through the same two-stage
 * weighting filter. Each frame passed to measure adds weighted energy to a running block. When a
 * block is full, finishBlock folds it into a short sliding window, stores windows above the gate
 * in a history and derives a new target in dB. Between blocks, measure moves the current dB value
 * toward that target frame by frame and returns it as a linear gain. prepare must run first for
 * the filters and rates to suit the actual sample rate.
 */
#include "processor/LoudnessMeter.h"

#include <algorithm>
#include <cmath>

namespace kolvaray
{

namespace
{
    constexpr double gateLoudness = -60.0;
    constexpr double loudnessOffset = 0.691;
    // Bounds the correction both ways, to a factor of about 15.8 in amplitude.
    constexpr double ratioLimitDb = 24.0;

    double loudnessOf (double meanSquare) noexcept
    {
        // The tiny addend keeps the logarithm finite: a mean square of 0 gives about -300.7, far
        // below the gate.
        return 10.0 * std::log10 (meanSquare + 1.0e-30) - loudnessOffset;
    }

    double ratioDb (double reference, double output) noexcept
    {
        // An output with practically no energy would divide by zero, so it gets the full upward
        // limit. A silent reference goes the other way: log10 of 0 is minus infinity, which the
        // clamp turns into -24. A reference with four times the output's energy gives about +6 dB.
        if (output <= 1.0e-20)
            return ratioLimitDb;

        return std::clamp (10.0 * std::log10 (reference / output), -ratioLimitDb, ratioLimitDb);
    }

    double finiteOrZero (float x) noexcept
    {
        // A single NaN or infinity would stay in the recursive filter states and spoil each later
        // sum, so it is measured as silence.
        return std::isfinite (x) ? (double) x : 0.0;
    }
} // namespace

LoudnessMeter::LoudnessMeter()
    : stage1Coefficients (new juce::dsp::IIR::Coefficients<double> (1.0, 0.0, 0.0, 1.0, 0.0, 0.0)),
      stage2Coefficients (new juce::dsp::IIR::Coefficients<double> (1.0, 0.0, 0.0, 1.0, 0.0, 0.0))
{
    stages[0] = sectionOf (*stage1Coefficients);
    stages[1] = sectionOf (*stage2Coefficients);
}

LoudnessMeter::Section LoudnessMeter::sectionOf (const juce::dsp::IIR::Coefficients<double>& coefficients) noexcept
{
    const auto* c = coefficients.getRawCoefficients();
    // JUCE stores a second-order section already divided by a0, as b0, b1, b2, a1, a2, which is
    // why there are five values and no a0.
    return {c[0], c[1], c[2], c[3], c[4]};
}

void LoudnessMeter::prepare (double fs)
{
    sampleRate = fs > 0.0 ? fs : 48000.0;

    // The two stages of the BS.1770 K-weighting, designed for the running rate.
    stage1Coefficients = juce::dsp::IIR::Coefficients<double>::makeHighShelf (
        sampleRate, 1681.974450955533, 0.7071752369554196, std::pow (10.0, 0.19999219269866736));
    stage2Coefficients =
        juce::dsp::IIR::Coefficients<double>::makeHighPass (sampleRate, 38.13547087602444, 0.5003270373238773);
    stages[0] = sectionOf (*stage1Coefficients);
    stages[1] = sectionOf (*stage2Coefficients);

    // One-pole coefficients with time constants of 50 ms, 400 ms and 60 ms. The slews are in dB
    // per sample, so they cap the gain at 6 dB per second normally and 48 dB per second in the
    // initial phase.
    fastCoefficient = 1.0 - std::exp (-1.0 / (0.05 * sampleRate));
    slowGainCoefficient = 1.0 - std::exp (-1.0 / (0.4 * sampleRate));
    slowSlew = 6.0 / sampleRate;
    fastGainCoefficient = 1.0 - std::exp (-1.0 / (0.06 * sampleRate));
    fastSlew = 48.0 / sampleRate;

    blockLength = std::max ((int) std::lround (sampleRate * 0.1), 1);

    fullReset();
}

double LoudnessMeter::weigh (int signal, int channel, double x) noexcept
{
    for (int stage = 0; stage < 2; ++stage)
    {
        const auto& c = stages[stage];
        auto& s = states[signal][channel][stage];
        // Transposed direct form II: s1 has to take the old s2 before the next line overwrites it.
        const double y = c.b0 * x + s.s1;
        s.s1 = c.b1 * x - c.a1 * y + s.s2;
        s.s2 = c.b2 * x - c.a2 * y;
        x = y;
    }

    return x;
}

float LoudnessMeter::measure (const float* reference, const float* output, int numChannels) noexcept
{
    measuring = true;

    double r = 0.0, o = 0.0;

    // Channel energies are added, not averaged, and channels past the second are ignored.
    for (int c = 0; c < std::min (numChannels, 2); ++c)
    {
        const double rk = weigh (0, c, finiteOrZero (reference[c]));
        const double ok = weigh (1, c, finiteOrZero (output[c]));
        r += rk * rk;
        o += ok * ok;
    }

    referenceSum += r;
    outputSum += o;

    if (++blockSamples >= blockLength)
        finishBlock();

    // A quick envelope of the reference freezes the gain soon after the signal drops, without
    // waiting for the block to end.
    fastReference += (r - fastReference) * fastCoefficient;

    if (ready && loudnessOf (fastReference) > gateLoudness)
    {
        const double coefficient = initialPhase ? fastGainCoefficient : slowGainCoefficient;
        const double slew = initialPhase ? fastSlew : slowSlew;
        // At 48 kHz the slow slew is 0.000125 dB per sample, and it takes over from the
        // exponential approach once the distance exceeds about 2.4 dB (0.4 s times 6 dB/s).
        const double delta = std::clamp ((targetDb - currentDb) * coefficient, -slew, slew);

        if (delta != 0.0)
        {
            currentDb += delta;
            gain = (float) std::pow (10.0, currentDb / 20.0);
        }
    }

    return gain;
}

void LoudnessMeter::finishBlock() noexcept
{
    // Sums become means here, so blocks can be averaged with equal weight below.
    ring[ringPosition] = {referenceSum / blockSamples, outputSum / blockSamples};
    ringPosition = (ringPosition + 1) % ringSize;
    ringFill = std::min (ringFill + 1, ringSize);
    referenceSum = outputSum = 0.0;
    blockSamples = 0;

    double meanReference = 0.0, meanOutput = 0.0;

    // Averages just the filled entries, so the first windows after a reset are shorter than four
    // blocks.
    for (int i = 0; i < ringFill; ++i)
    {
        meanReference += ring[i].reference;
        meanOutput += ring[i].output;
    }

    meanReference /= ringFill;
    meanOutput /= ringFill;

    // A quiet window still occupies the ring but never enters the history, and the target stays as
    // it was.
    if (loudnessOf (meanReference) <= gateLoudness)
        return;

    history[historyPosition] = {meanReference, meanOutput};
    historyPosition = (historyPosition + 1) % historySize;
    historyCount = std::min (historyCount + 1, historySize);
    gatedBlocks += 1.0;

    // The first three gated windows stop here; the fourth is the first to use the history.
    if (gatedBlocks < 4.0)
    {
        // Until a gated window exists, the momentary ratio sets a first target.
        if (initialPhase)
        {
            targetDb = ratioDb (meanReference, meanOutput);
            ready = true;
        }

        return;
    }

    // From here on the gain moves at the slow rates until reset starts a new initial phase.
    initialPhase = false;
    integratedReference = gated (true);
    integratedOutput = gated (false);
    targetDb = ratioDb (integratedReference, integratedOutput);
    ready = true;
}

double LoudnessMeter::gated (bool reference) const noexcept
{
    if (historyCount == 0)
        return 0.0;

    auto valueOf = [reference] (const Pair& pair) { return reference ? pair.reference : pair.output; };

    double mean = 0.0;

    for (int i = 0; i < historyCount; ++i)
        mean += valueOf (history[i]);

    mean /= historyCount;

    // A relative gate 10 dB below the mean.
    double sum = 0.0;
    int passed = 0;

    for (int i = 0; i < historyCount; ++i)
    {
        const double value = valueOf (history[i]);

        // A factor of 0.1 in energy is 10 dB. With values 1, 1 and 0.01 the mean is 0.67 and the
        // threshold 0.067, so the third is dropped and the result is 1.
        if (value >= 0.1 * mean)
        {
            sum += value;
            ++passed;
        }
    }

    return passed > 0 ? sum / passed : mean;
}

void LoudnessMeter::reset() noexcept
{
    // With no frame measured since fullReset there is nothing to restart, and the initial phase is
    // not entered.
    if (!measuring)
        return;

    for (auto& entry : ring)
        entry = {};

    referenceSum = outputSum = 0.0;
    blockSamples = 0;
    ringPosition = 0;
    ringFill = 0;
    historyPosition = 0;
    // A count of zero is enough to retire the history, since gated reads no entry beyond it.
    historyCount = 0;
    gatedBlocks = 0.0;
    // Holds the gain where it is until a block above the gate supplies a new target.
    ready = false;
    initialPhase = true;
}

void LoudnessMeter::fullReset() noexcept
{
    for (auto& signal : states)
        for (auto& channel : signal)
            for (auto& stage : channel)
                stage = {};

    for (auto& entry : ring)
        entry = {};

    for (auto& entry : history)
        entry = {};

    historyPosition = 0;
    historyCount = 0;
    referenceSum = outputSum = 0.0;
    fastReference = 0.0;
    integratedReference = integratedOutput = 0.0;
    gatedBlocks = 0.0;
    targetDb = currentDb = 0.0;
    blockSamples = 0;
    ringPosition = 0;
    ringFill = 0;
    gain = 1.0f;
    measuring = false;
    ready = false;
    // Unlike after reset, no early target is taken: the gain stays at unity until four windows
    // have passed the gate.
    initialPhase = false;
}

} // namespace kolvaray
