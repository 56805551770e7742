/*
 * Computes one gain for up to two channels, or hands the samples to a multiband stage, then
 * applies makeup, an output limiter and the dry/wet mix. For each block, process derives voicing
 * and coefficients, lets configure set ramp targets and crossovers, and picks a specialised sample
 * loop. That loop takes the dry sample first, finds the reduction, shapes the output and mixes.
 * Envelopes, delay rings and ramps carry over between blocks, while the reduction and peak figures
 * are replaced by each processed block. prepare must run before process, since it sizes the dry
 * rings.
 */
#include "CompressorCore.h"
#include "dsp/base/DspMath.h"

#include <algorithm>
#include <cmath>

namespace kolvaray
{
namespace
{
    double usableRate (double sampleRate) noexcept
    {
        return sampleRate > 0.0 ? sampleRate : 48000.0;
    }

    // One-pole coefficient of a time constant in ms.
    float timeCoefficient (float ms, double sampleRate) noexcept
    {
        // The result is the weight of the old value per sample: 10 ms at 48000 Hz is 480 samples,
        // giving exp(-1/480), about 0.998. The floor of 0.01 ms keeps a time of 0 from dividing by
        // zero.
        return (float) std::exp (-1.0 / (std::max ((double) ms, 0.01) * 0.001 * sampleRate));
    }

    // Rows by mode: DRUM, GLUE, VOCAL, multiband. DRUM takes its knee and ratio from the settings and
    // GLUE its ratio from the ratio class; GLUE's dual release follows the settings.
    constexpr CompVoicing voicingTable[] = {
        {5.0f, 0.0f, 1.0f, -1.0f, false, 0.0f, 0.0f},
        {10.0f, 10.0f, 4.0f, -1.0f, true, 100.0f, 1200.0f},
        {20.0f, 16.0f, 3.0f, 10.0f, true, 60.0f, 2500.0f},
        {10.0f, 0.0f, 1.0f, -1.0f, false, 100.0f, 1200.0f},
    };

    constexpr float glueRatios[] = {2.0f, 4.0f, 10.0f};

    // Output-stage reduction above which the lookahead brickwall counts as working.
    constexpr float lookaheadActiveDb = 0.35f;
} // namespace

void initCompCoreSettings (CompCoreSettings& settings) noexcept
{
    settings = CompCoreSettings{};
}

// Copies the mode's table row and replaces the parts that the settings control. A mode outside the
// known ones gets the VOCAL row, so the table is not indexed by an unchecked number.
CompVoicing compVoicingFor (const CompCoreSettings& settings) noexcept
{
    switch (settings.mode)
    {
        case CompMode::drum:
        {
            auto v = voicingTable[CompMode::drum];
            v.kneeDb = std::max (settings.knee, 0.0f);
            v.ratio = std::max (settings.ratio, 1.0f);
            return v;
        }
        case CompMode::glue:
        {
            auto v = voicingTable[CompMode::glue];
            v.ratio = glueRatios[std::clamp (settings.ratioClass, 0, 2)];
            v.dualRelease = settings.dualRelease != 0;
            return v;
        }
        case CompMode::multiband:
            return voicingTable[CompMode::multiband];
        default:
            return voicingTable[CompMode::vocal];
    }
}

// Returns the reduction as a positive number of dB. At threshold -20, knee 2 and ratio 4, a level
// of -10 is 10 dB over and gives 0.75 * 10 = 7.5 dB. At the threshold itself the quadratic gives 1
// * 0.75 / 4, about 0.19 dB, and at the knee's upper edge it meets the straight line at 0.75 dB. A
// knee of 0 skips the quadratic and its division.
float kneeGainReduction (float x, float threshold, float knee, float ratio) noexcept
{
    const float d = x - threshold;
    const float slope = 1.0f - 1.0f / std::max (ratio, 1.0f);
    const float half = std::max (knee, 0.0f) / 2.0f;

    if (half > 0.0f && d > -half && d < half)
        return (d + half) * (d + half) * slope / (2.0f * knee);
    if (d >= half)
        return slope * d;
    return 0.0f;
}

CompressorCore::CompressorCore()
{
    makeupRamp.setCurrentAndTargetValue (1.0f);
    outputRamp.setCurrentAndTargetValue (1.0f);
    mixRamp.setCurrentAndTargetValue (1.0f);
    depthRamp.setCurrentAndTargetValue (0.0f);
}

void CompressorCore::prepare (double newSampleRate)
{
    sampleRate = usableRate (newSampleRate);
    lookahead.prepare (sampleRate);
    multiband.prepare (sampleRate);

    // The dry rings hold 2 ms, 96 samples at 48000 Hz, and at least two samples at very low rates.
    const auto length = (size_t) std::max (2L, std::lround (0.002 * sampleRate));
    for (auto& line : dryLines)
        line.assign (length, 0.0f);

    makeupRamp.reset (sampleRate, 0.05);
    depthRamp.reset (sampleRate, 0.05);
    outputRamp.reset (sampleRate, 0.02);
    mixRamp.reset (sampleRate, 0.02);
    makeupRamp.setCurrentAndTargetValue (1.0f);
    outputRamp.setCurrentAndTargetValue (1.0f);
    mixRamp.setCurrentAndTargetValue (1.0f);
    depthRamp.setCurrentAndTargetValue (0.0f);

    reset();
}

// Clears signal history and meters only. The ramps keep their current gains, and the coefficients
// and crossover settings stay as they are.
void CompressorCore::reset() noexcept
{
    envelope = fastEnvelope = slowEnvelope = meanSquare = 0.0f;
    lookahead.reset();
    multiband.reset();

    for (int c = 0; c < 2; ++c)
    {
        std::fill (dryLines[c].begin(), dryLines[c].end(), 0.0f);
        dryIndex[c] = 0;
    }

    largestReduction = largestOutputReduction = outputPeak = 0.0f;
    outputStageActive = false;
    std::fill (std::begin (bandGains), std::end (bandGains), 0.0f);
    strongestBandGain = 0.0f;
}

void CompressorCore::configure (const CompCoreSettings& settings) noexcept
{
    // Samples and gain left in the lookahead from its last use would otherwise sound when the
    // output stage changes back.
    if (settings.softClipOutput != lastSoftClipOutput)
    {
        lookahead.reset();
        lastSoftClipOutput = settings.softClipOutput;
    }

    // Changes between DRUM, GLUE and VOCAL keep the envelopes, so the reduction carries on from
    // where it was. Only a move into or out of multiband clears the detector that takes over.
    if (settings.mode != lastMode)
    {
        if (settings.mode == CompMode::multiband)
            multiband.reset();
        else if (lastMode == CompMode::multiband)
            envelope = fastEnvelope = slowEnvelope = meanSquare = 0.0f;
        lastMode = settings.mode;
    }

    // The splits glide a quarter of the way per block, so a moving control does not click.
    smoothedLowSplit += (std::clamp (settings.lowSplit, 30.0f, 600.0f) - smoothedLowSplit) * 0.25f;
    smoothedHighSplit += (std::clamp (settings.highSplit, 600.0f, 12000.0f) - smoothedHighSplit) * 0.25f;
    const float f1 = std::clamp (smoothedLowSplit, 30.0f, 600.0f);
    // The upper split stays at least an octave above the lower one, so 600 and 600 become 600 and
    // 1200. The limit of 0.45 of the rate is applied last and wins at low rates.
    const float f2 = std::min ((float) (0.45 * sampleRate), std::max (2.0f * f1, smoothedHighSplit));

    // The glide approaches its target in ever smaller steps, and this threshold stops the
    // crossovers from being designed again for changes under 0.01 Hz.
    if (std::abs (f1 - multiband.lowSplit) >= 0.01f || std::abs (f2 - multiband.highSplit) >= 0.01f)
    {
        multiband.lowSplit = f1;
        multiband.highSplit = f2;
        multiband.designCrossovers();
    }

    multiband.setup (attackCoefficient, releaseCoefficient, windowCoefficient, settings.upAmounts,
                     settings.downAmounts);

    for (int b = 0; b < MultibandUpDown::numBands; ++b)
        multiband.outputTargets[b] = settings.bandGains[b] == 0.0f
                                         ? 1.0f
                                         : std::pow (10.0f, std::clamp (settings.bandGains[b], -24.0f, 24.0f) / 20.0f);

    // Automatic makeup is the reduction a steady -6 dB level would get. With threshold -24 and
    // ratio 4, that level is 18 dB over, which gives 13.5 dB when the knee is narrow enough.
    const float automatic =
        settings.automaticMakeup != 0 && settings.mode != CompMode::multiband
            ? std::clamp (kneeGainReduction (-6.0f, settings.threshold, voicing.kneeDb, voicing.ratio), 0.0f, 24.0f)
            : 0.0f;
    makeupRamp.setTargetValue (dbToGainByQuotient (automatic + settings.makeup, -100.0f));
    outputRamp.setTargetValue (dbToGainByQuotient (settings.outputGain, -100.0f));
    mixRamp.setTargetValue (std::clamp (settings.mix, 0.0f, 1.0f));
    depthRamp.setTargetValue (std::clamp (settings.depth, 0.0f, 1.0f));
}

// Turns the squared signal into a smoothed level, the level into a wanted reduction, and smooths
// that reduction in dB. Stereo averages the power of both channels, so one shared reduction
// results. Each call advances the detector by one sample, so it must run once per frame, not once
// per channel.
inline float CompressorCore::detect (float x0, float x1) noexcept
{
    const float e = stereo ? (x0 * x0 + x1 * x1) * 0.5f : x0 * x0;
    const float w = windowCoefficient;
    meanSquare = (1.0f - w) * e + w * meanSquare;
    // The input is a power, hence the factor 10: a mean square of 0.25 reads about -6 dB. Silence
    // reads -100, which avoids the logarithm of 0.
    const float level = meanSquare > 0.0f ? std::max (-100.0f, 10.0f * std::log10 (meanSquare)) : -100.0f;

    float t = kneeGainReduction (level, threshold, voicing.kneeDb, voicing.ratio);

    if (!voicing.dualRelease)
    {
        const float k = t > envelope ? attackCoefficient : releaseCoefficient;
        envelope = (1.0f - k) * t + k * envelope;
        // The two halves follow along so that a switch to dual release starts from the same total
        // reduction.
        fastEnvelope = slowEnvelope = envelope / 2.0f;
        return envelope;
    }

    // Half the reduction recovers fast and half slowly: short peaks let go quickly, a long-term
    // reduction stays.
    t *= 0.5f;
    const float k1 = t > fastEnvelope ? attackCoefficient : fastReleaseCoefficient;
    fastEnvelope = (1.0f - k1) * t + k1 * fastEnvelope;
    const float k2 = t > slowEnvelope ? attackCoefficient : slowReleaseCoefficient;
    slowEnvelope = (1.0f - k2) * t + k2 * slowEnvelope;
    envelope = fastEnvelope + slowEnvelope;
    return envelope;
}

// Returns early on an empty buffer and then leaves the previous block's meters standing. Channels
// beyond the second are not touched.
void CompressorCore::process (juce::AudioBuffer<float>& buffer, const CompCoreSettings& settings) noexcept
{
    const int n = buffer.getNumSamples();
    const int c = std::min (buffer.getNumChannels(), 2);
    if (n <= 0 || c <= 0)
        return;

    stereo = c >= 2;
    voicing = compVoicingFor (settings);
    // A negative attack in the voicing means that the attack setting applies; VOCAL's fixed 10 ms
    // overrides it.
    attackCoefficient = timeCoefficient (voicing.attackMs >= 0.0f ? voicing.attackMs : settings.attack, sampleRate);
    releaseCoefficient = timeCoefficient (settings.release, sampleRate);
    fastReleaseCoefficient = timeCoefficient (voicing.fastReleaseMs, sampleRate);
    slowReleaseCoefficient = timeCoefficient (voicing.slowReleaseMs, sampleRate);
    windowCoefficient = timeCoefficient (voicing.windowMs, sampleRate);
    lookaheadReleaseCoefficient = timeCoefficient (settings.lookaheadRelease, sampleRate);
    threshold = settings.threshold;

    // Must follow the lines above, because it passes the fresh coefficients to the multiband stage
    // and uses the voicing for automatic makeup.
    configure (settings);

    const float ceiling = dbToGainByQuotient (settings.ceiling, -100.0f);
    const bool softClip = settings.softClipOutput != 0;
    const bool multibandMode = settings.mode == CompMode::multiband;
    // Read after configure, which sets the new ramp targets. A ramp that ends within the block
    // still runs the moving form to the block's end.
    const bool steady =
        !(makeupRamp.isSmoothing() || outputRamp.isSmoothing() || mixRamp.isSmoothing() || depthRamp.isSmoothing());

    float* ch0 = buffer.getWritePointer (0);
    float* ch1 = stereo ? buffer.getWritePointer (1) : nullptr;
    const float clipKnee = settings.clipKnee;

    // The three choices become template arguments here, which keeps them out of the per-sample
    // work.
    if (stereo)
    {
        if (softClip)
            steady ? run<true, true, true> (ch0, ch1, n, ceiling, clipKnee, multibandMode)
                   : run<true, true, false> (ch0, ch1, n, ceiling, clipKnee, multibandMode);
        else
            steady ? run<true, false, true> (ch0, ch1, n, ceiling, clipKnee, multibandMode)
                   : run<true, false, false> (ch0, ch1, n, ceiling, clipKnee, multibandMode);
    }
    else
    {
        if (softClip)
            steady ? run<false, true, true> (ch0, ch1, n, ceiling, clipKnee, multibandMode)
                   : run<false, true, false> (ch0, ch1, n, ceiling, clipKnee, multibandMode);
        else
            steady ? run<false, false, true> (ch0, ch1, n, ceiling, clipKnee, multibandMode)
                   : run<false, false, false> (ch0, ch1, n, ceiling, clipKnee, multibandMode);
    }

    if (multibandMode)
    {
        strongestBandGain = 0.0f;
        for (int b = 0; b < MultibandUpDown::numBands; ++b)
        {
            bandGains[b] = multiband.bandMeters[b];
            // Compares sizes but keeps the sign: gains of -3, 5 and -8 leave -8.
            if (std::abs (bandGains[b]) > std::abs (strongestBandGain))
                strongestBandGain = bandGains[b];
        }
    }
}

// In mono ch1 is null, so each access to it sits behind the stereo argument. Results gather in
// locals and reach the members after the loop.
template <bool stereo, bool softClip, bool steady>
void CompressorCore::run (float* ch0, float* ch1, int n, float ceiling, float clipKnee, bool multibandMode) noexcept
{
    // The soft clip adds no delay, so the dry path has none either. With the lookahead, the dry
    // signal is held back to line up with the wet one, since mixing them out of step would colour
    // the sound.
    const int dryDelay = softClip ? 0 : lookahead.getLookahead() - 1;

    // Both dry rings share a length; each channel keeps its own place.
    const int size = (int) dryLines[0].size();
    const int dryBack = std::min (dryDelay, size - 1);
    float* const dryLine0 = dryLines[0].data();
    float* const dryLine1 = dryLines[1].data();

    const auto delayDry = [size, dryBack] (float* line, std::int32_t& index, float x) noexcept
    {
        // Writing before reading lets a delay of 0 return the sample just stored. With 96 slots,
        // index 3 and a delay of 10, the read place is -7, which wraps to 89.
        line[index] = x;
        int read = index - dryBack;
        if (read < 0)
            read += size;
        index = index + 1 < size ? index + 1 : 0;
        return line[read];
    };

    // Without a moving ramp every sample reads the targets, as the ramps would return them.
    const float steadyMakeup = makeupRamp.getTargetValue();
    const float steadyOutput = outputRamp.getTargetValue();
    const float steadyMix = mixRamp.getTargetValue();
    const float steadyDepth = depthRamp.getTargetValue();

    float blockOutputReduction = 0.0f, blockReduction = 0.0f, blockPeak = 0.0f;
    bool active = false;

    for (int i = 0; i < n; ++i)
    {
        float x0 = ch0[i];
        float x1 = stereo ? ch1[i] : 0.0f;

        // Taken before the gain stage overwrites x0 and x1.
        const float dry0 = delayDry (dryLine0, dryIndex[0], x0);
        const float dry1 = stereo ? delayDry (dryLine1, dryIndex[1], x1) : 0.0f;

        // Each moving ramp advances once per frame, so both channels get the same value and the
        // ramp keeps its set duration.
        const float makeup = steady ? steadyMakeup : makeupRamp.getNextValue();
        const float output = steady ? steadyOutput : outputRamp.getNextValue();
        const float mix = steady ? steadyMix : mixRamp.getNextValue();
        const float depth = steady ? steadyDepth : depthRamp.getNextValue();

        float reduction;
        if (multibandMode)
        {
            multiband.processSample (x0, x1, stereo, depth);
            // Negative band meters are cuts. Meters of -8, 3 and -2 give 8, and when all bands are
            // boosted the result is 0.
            reduction = std::max ({0.0f, -multiband.bandMeters[0], -multiband.bandMeters[1], -multiband.bandMeters[2]});
        }
        else
        {
            reduction = detect (x0, x1);
            const float g = dbToGainByQuotient (-reduction, -100.0f);
            // The same factor on both channels keeps the stereo balance.
            x0 *= g;
            x1 *= g;
        }

        float y0 = output * makeup * x0;
        float y1 = output * makeup * x1;

        float outputReduction = 0.0f;
        if constexpr (softClip)
        {
            const float before = std::max (std::abs (y0), std::abs (y1));
            y0 = softKneeClip (y0, ceiling, clipKnee);
            if constexpr (stereo)
                y1 = softKneeClip (y1, ceiling, clipKnee);
            const float after = std::max (std::abs (y0), std::abs (y1));

            // The small margin keeps rounding from counting as clipping. A peak cut from 1.0 to
            // 0.5 reads about 6 dB, and the floor under the divisor covers a ceiling that silences
            // the output.
            if (before > after + 1e-5f)
            {
                outputReduction = std::max (-100.0f, 20.0f * std::log10 (before / std::max (after, 1e-7f)));
                active = true;
            }
        }
        else
        {
            outputReduction = lookahead.process (y0, stereo ? &y1 : nullptr, ceiling, lookaheadReleaseCoefficient);
            active = active || outputReduction > lookaheadActiveDb;
        }

        // The clip acts on the wet part only, so with a mix below 1 the output can still exceed
        // the ceiling.
        const float out0 = (1.0f - mix) * dry0 + mix * y0;
        ch0[i] = out0;
        float out1 = 0.0f;
        if constexpr (stereo)
        {
            out1 = (1.0f - mix) * dry1 + mix * y1;
            ch1[i] = out1;
        }

        blockOutputReduction = std::max (blockOutputReduction, outputReduction);
        // Adds both reductions within the same sample and keeps the largest sum, rather than
        // adding two maxima from different moments.
        blockReduction = std::max (blockReduction, outputReduction + reduction);
        blockPeak = std::max ({blockPeak, std::abs (out0), std::abs (out1)});
    }

    largestOutputReduction = blockOutputReduction;
    largestReduction = blockReduction;
    outputPeak = blockPeak;
    outputStageActive = active;
}

} // namespace kolvaray
