/*
 * Keeps a signal's peaks down to a ceiling with a lookahead gain fed by true-peak detectors, or
 * with a soft clipper, and crossfades between the two. process turns the settings into constants
 * and ramps for the block, then picks one of four builds of run by channel count and low-frequency
 * correction. run writes samples into delay rings and applies the gain to those leaving them, so
 * the gain can fall before a peak arrives. processBypassed feeds the same rings and returns the
 * input with equal delay. prepare must come first, as it sizes the rings.
 */
#include "LimiterCore.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace kolvaray
{
namespace
{
    constexpr double truePeakBeta = 5.0;
    constexpr float clipKnee = 0.35f;
    constexpr float tapTruePeakThreshold = 0.05f;

    // Samples the true-peak estimate lags its input by, beyond the lookahead.
    constexpr std::int32_t detectorDelay = 15;

    // A rate of zero or below counts as 48 kHz, which keeps the divisions by the rate in prepare
    // and process finite.
    double usableRate (double sampleRate) noexcept
    {
        return sampleRate > 0.0 ? sampleRate : 48000.0;
    }

    std::int32_t lookaheadLength (double sampleRate) noexcept
    {
        // Two milliseconds, rounded to whole samples and at least 2: 96 at 48 kHz, 88 at 44.1 kHz.
        return (std::int32_t) std::max (2L, std::lround (0.002 * usableRate (sampleRate)));
    }

    // The most any interpolated phase can exceed the largest sample of the window by. A window whose
    // samples stay below threshold / this factor cannot hold an estimate above the threshold, so the
    // detector's quick path may skip it without ever missing an inter-sample over.
    float interpolationGainBound (const TruePeakDetector& detector) noexcept
    {
        // The sum of a phase's absolute coefficients is its output for the worst input, where
        // every product has the same sign. If the largest sum were 2, a threshold of 0.5 would let
        // windows below about 0.25 be skipped. Starting at 1 keeps the scale made from this at or
        // below 1, and the extra 0.1 percent leaves room for rounding.
        float bound = 1.0f;
        for (int p = 0; p < TruePeakDetector::phases; ++p)
        {
            float sum = 0.0f;
            for (int k = 0; k < TruePeakDetector::taps; ++k)
                sum += std::abs (detector.coefficients[k * TruePeakDetector::phases + p]);
            bound = std::max (bound, sum);
        }
        return bound * 1.001f;
    }

    // The share of a low-frequency correction that keeps the limited sample within the ceiling (or where it already
    // was). At a loud onset the correction's slow follower still stands near unity gain while the limiter has
    // already pulled down hard, and the whole correction would carry bass content far past the ceiling.
    float appliedCorrection (float wet, float correction, float ceiling) noexcept
    {
        // With a ceiling of 1, a wet sample of 0.8 and a correction of -1.5, the full result would
        // be 2.3. It is held at 1, so the correction returned is -0.2. A wet sample already at 1.2
        // may stay there but not grow.
        const float bound = std::max (ceiling, std::abs (wet));
        return wet - std::clamp (wet - correction, -bound, bound);
    }
} // namespace

void LimiterCore::ChannelLines::allocate (size_t size)
{
    for (auto* line : {&bypass, &undriven, &driven})
        line->assign (size, 0.0f);
    index = 0;
}

void LimiterCore::ChannelLines::clear() noexcept
{
    for (auto* line : {&bypass, &undriven, &driven})
        std::fill (line->begin(), line->end(), 0.0f);
    index = 0;
}

LimiterCore::LimiterCore()
{
    for (auto& detector : truePeak)
        detector.design (truePeakBeta);
    // Both detectors get the same design, so the bound of the first serves for both.
    detectorThresholdScale = 1.0f / interpolationGainBound (truePeak[0]);
}

std::int32_t LimiterCore::latencyFor (double sampleRate) noexcept
{
    // At 48 kHz this is 96 + 15 = 111 samples. It needs no prepared object, and prepare sizes the
    // rings from it, so the reported and the real delay agree.
    return lookaheadLength (sampleRate) + detectorDelay;
}

void LimiterCore::prepare (double newSampleRate)
{
    sampleRate = usableRate (newSampleRate);
    lookahead.prepare (sampleRate);

    // One place more than the latency: after a write, the next place holds the sample from size -
    // 1 steps ago, so 112 places delay by 111.
    for (auto& channel : lines)
        channel.allocate ((size_t) latencyFor (sampleRate) + 1);

    // A full crossfade between limiting and clipping takes 10 ms, or 480 steps at 48 kHz.
    modeStep = (float) (1.0 / (0.01 * sampleRate));
    follower.prepare (sampleRate);
    reset();
}

void LimiterCore::reset() noexcept
{
    for (auto& channel : lines)
        channel.clear();

    resetForBypass();
}

// Clears the detectors, gain, ramps and meters but leaves the rings alone, so the delayed audio
// runs on without a gap. reset empties the rings first and then comes here.
void LimiterCore::resetForBypass() noexcept
{
    lookahead.reset();
    for (auto& detector : truePeak)
        detector.reset();

    // Negative means unset. The next process call then starts at its own mode, mix and input gain
    // instead of fading from old ones.
    modeAmount = lastMix = lastInputGain = -1.0f;

    follower.reset();

    corrections[0] = corrections[1] = 0.0f;
    largestReduction.store (0.0f, std::memory_order_relaxed);
    inputPeak.store (0.0f, std::memory_order_relaxed);
    outputPeak.store (0.0f, std::memory_order_relaxed);
}

void LimiterCore::process (juce::AudioBuffer<float>& buffer, const LimiterSettings& settings, bool midSide,
                           DynTap* tap) noexcept
{
    const int n = buffer.getNumSamples();
    if (n <= 0 || buffer.getNumChannels() <= 0)
        return;

    const bool stereo = buffer.getNumChannels() >= 2;

    BlockSettings block;
    block.numSamples = n;
    // Only a stereo pair can hold mid and side, so a mono buffer ignores the flag.
    block.toLeftRight = midSide && stereo;
    // The clamp keeps the linear ceiling between about 0.25 and 1.
    block.ceiling = std::pow (10.0f, std::clamp (settings.ceiling, -12.0f, 0.0f) / 20.0f);
    // Per-sample decay factor: 100 ms at 48 kHz gives exp(-1/4800), about 0.99979. The minimum of
    // 0.01 ms keeps a zero release from dividing by zero.
    block.release = (float) std::exp (-1.0 / (std::max ((double) settings.release, 0.01) * 0.001 * sampleRate));

    block.clipMode = settings.mode == 1;
    block.modeTarget = block.clipMode ? 1.0f : 0.0f;
    if (modeAmount < 0.0f)
        modeAmount = block.modeTarget;

    const float mix = std::clamp (settings.mix, 0.0f, 1.0f);
    if (lastMix < 0.0f)
        lastMix = mix;
    // run adds this step n times, counting from 1, so the last sample of the block lands on the
    // new mix. The input gain ramps the same way.
    block.mixStep = (mix - lastMix) / (float) n;

    // A negative input counts as 0 dB, so the drive can only raise the level, by a factor of at
    // most about 63.
    block.inputGain = settings.input >= 0.0f ? std::pow (10.0f, std::min (settings.input, 36.0f) / 20.0f) : 1.0f;
    if (lastInputGain < 0.0f)
        lastInputGain = block.inputGain;
    block.gainStep = (block.inputGain - lastInputGain) / (float) n;

    block.capturing = false;
    if (tap != nullptr)
    {
        block.capturing = tap->hasReader();
        tap->capturing = block.capturing;
        // With no reader, a half-filled interval is dropped, so a reader that comes later doesn't
        // get maxima from before its time.
        if (!block.capturing)
        {
            tap->count = 0;
            std::fill (std::begin (tap->maxima), std::end (tap->maxima), 0.0f);
        }
    }

    float* c0 = buffer.getWritePointer (0);
    float* c1 = stereo ? buffer.getWritePointer (1) : nullptr;
    const bool correct = settings.correction != 0;

    // Channel count and correction are settled here once per block, which keeps both tests out of
    // the sample loop.
    if (stereo)
    {
        if (correct)
            run<true, true> (c0, c1, block, tap);
        else
            run<true, false> (c0, c1, block, tap);
    }
    else
    {
        if (correct)
            run<false, true> (c0, c1, block, tap);
        else
            run<false, false> (c0, c1, block, tap);
    }

    // Storing the targets themselves, not the ramps' last values, keeps rounding from building up
    // over many blocks.
    lastInputGain = block.inputGain;
    lastMix = mix;
}

// For each sample, detects the peak, derives the gain, applies it to the delayed sample, then
// mixes, corrects and meters. All ring writes come before the matching reads, and the output
// overwrites the input in place, so a sample must be read before its turn to be written.
template <bool stereo, bool correct>
void LimiterCore::run (float* c0, float* c1, const BlockSettings& block, DynTap* tap) noexcept
{
    const int n = block.numSamples;
    const bool toLeftRight = stereo && block.toLeftRight;
    const bool clipMode = block.clipMode;
    const bool capturing = block.capturing;
    const float ceiling = block.ceiling;
    const float release = block.release;
    const float modeTarget = block.modeTarget;
    const float inputGain = block.inputGain;
    const float gainStep = block.gainStep;
    const float mixStep = block.mixStep;
    const float startGain = lastInputGain;
    const float startMix = lastMix;

    // The rings of both channels share a length; each channel keeps its own place in them.
    const auto size = (std::int32_t) lines[0].bypass.size();
    float* const bypass0 = lines[0].bypass.data();
    float* const undriven0 = lines[0].undriven.data();
    float* const driven0 = lines[0].driven.data();
    float* const bypass1 = lines[1].bypass.data();
    float* const undriven1 = lines[1].undriven.data();
    float* const driven1 = lines[1].driven.data();
    std::int32_t index0 = lines[0].index;
    std::int32_t index1 = lines[1].index;

    float blockReduction = 0.0f, blockInput = 0.0f, blockOutput = 0.0f;
    float smallestGain = 1.0f;

    // Without the correction the detectors' threshold holds over the block and their input is known ahead,
    // so they run first, a chunk at a time, each detector over its own samples in order: their long chains
    // of sums overlap one another instead of waiting on the gain's chain from sample to sample.
    constexpr int chunkLength = 64;
    float chunkInput[2][chunkLength];
    float chunkPeaks[chunkLength];
    // A fixed ceiling gives a fixed quick-path limit for the whole block, which is what allows the
    // detectors to run ahead.
    const float blockQuickPath = ceiling * detectorThresholdScale;

    // The pair at sample i as the detectors and the rings take it: left and right (from mid and side where
    // asked), before the drive.
    const auto readPair = [&] (int i, float& x0, float& x1)
    {
        x0 = c0[i];
        x1 = stereo ? c1[i] : x0;
        if (toLeftRight)
        {
            x0 = c0[i] + c1[i];
            x1 = c0[i] - c1[i];
        }
    };

    // The drive at step k (1 for the block's first sample), applied to both channels.
    const auto applyDrive = [&] (int k, float& x0, float& x1)
    {
        // A steady gain skips the ramp, and a gain of exactly 1 leaves the samples as they are.
        const float drive = gainStep == 0.0f ? inputGain : startGain + (float) k * gainStep;
        if (drive != 1.0f)
        {
            x0 *= drive;
            x1 *= drive;
        }
    };

    for (int k = 1; k <= n; ++k)
    {
        const int i = k - 1;

        if constexpr (!correct)
        {
            if (i % chunkLength == 0)
            {
                // Reading ahead works because the loop has written output only below i. A block of
                // 100 samples gives chunks of 64 and 36. The drive uses step k + j, the same one
                // these samples get again in the main loop.
                const int length = std::min (n - i, chunkLength);
                for (int j = 0; j < length; ++j)
                {
                    float x0, x1;
                    readPair (i + j, x0, x1);
                    applyDrive (k + j, x0, x1);
                    chunkInput[0][j] = x0;
                    chunkInput[1][j] = x1;
                }

                for (int j = 0; j < length; ++j)
                    chunkPeaks[j] = truePeak[0].process (chunkInput[0][j], blockQuickPath);
                if constexpr (stereo)
                    for (int j = 0; j < length; ++j)
                        chunkPeaks[j] =
                            std::max (truePeak[1].process (chunkInput[1][j], blockQuickPath), chunkPeaks[j]);
                else
                    for (int j = 0; j < length; ++j)
                        chunkPeaks[j] = std::max (0.0f, chunkPeaks[j]);
            }
        }

        // Each ring is written at its place, which then moves on to the oldest sample: the one read.
        const std::int32_t write0 = index0;
        index0 = index0 + 1 < size ? index0 + 1 : 0;
        std::int32_t write1 = 0;
        if constexpr (stereo)
        {
            write1 = index1;
            index1 = index1 + 1 < size ? index1 + 1 : 0;
        }

        // Stored as it came in, still mid and side where that applies, because processBypassed
        // returns this ring directly.
        bypass0[write0] = c0[i];
        if constexpr (stereo)
            bypass1[write1] = c1[i];

        float x0, x1;
        readPair (i, x0, x1);

        undriven0[write0] = x0;
        // The dry side of the mix: without drive, but delayed as long as the wet side, so the two
        // don't comb-filter when blended.
        const float u0 = undriven0[index0];
        float u1 = u0;
        if constexpr (stereo)
        {
            undriven1[write1] = x1;
            u1 = undriven1[index1];
        }

        applyDrive (k, x0, x1);
        const float samplePeak = std::max (std::abs (x0), std::abs (x1));

        // The correction is subtracted after the gain, so the threshold keeps room for it.
        float threshold = ceiling;
        // Uses the corrections of the previous sample, the latest known. With a ceiling of 1 and a
        // correction of 0.2 the limiter aims at 0.8. The lower limit of a tenth of the ceiling
        // keeps a large correction from driving the threshold to zero or below.
        if constexpr (correct)
            threshold =
                std::max (ceiling - std::max (std::abs (corrections[0]), std::abs (corrections[1])), 0.1f * ceiling);

        float peak = 0.0f;
        if constexpr (correct)
        {
            // Here the threshold depends on the previous sample's output, so the detectors have to
            // run in step with the loop.
            const float quickPath = threshold * detectorThresholdScale;
            const float peak0 = truePeak[0].process (x0, quickPath);
            const float peak1 = stereo ? truePeak[1].process (x1, quickPath) : 0.0f;
            peak = std::max (peak1, peak0);
        }
        else
        {
            peak = chunkPeaks[i % chunkLength];
        }

        // The reduction in dB turned back into a gain gives this gain again to within rounding: take it as it
        // is, and the logarithm only where a meter reads it. The block's largest reduction is that of its
        // smallest gain, the dB figure falling as the gain rises.
        const float lookaheadGain = lookahead.nextGain (peak, threshold, release);
        // Gains from 0.9999 up count as no reduction, and 1e-7 limits the reduction to 140 dB.
        const float gain = lookaheadGain < 0.9999f ? std::max (lookaheadGain, 1e-7f) : 1.0f;

        float reported = 0.0f;
        if (!clipMode)
        {
            smallestGain = std::min (smallestGain, gain);
            if (capturing)
                reported = LookaheadGain::reductionDecibels (gain);
        }

        driven0[write0] = x0;
        const float d0 = driven0[index0];
        float d1 = d0;
        if constexpr (stereo)
        {
            driven1[write1] = x1;
            d1 = driven1[index1];
        }
        // Both channels get the same gain, taken from the louder peak, so limiting one side
        // doesn't shift the stereo image.
        float y0 = d0 * gain;
        float y1 = d1 * gain;

        // Read before modeAmount moves on below, so the correction further down works with the
        // blend this sample really had.
        const float amount = modeAmount;
        if (amount > 0.0f)
        {
            // The clipper takes the driven sample before the limiter's gain. At an amount of 1 the
            // limiter's result is fully replaced, though its gain is still tracked for a switch
            // back.
            const float z0 = softKneeClip (d0, threshold, clipKnee);
            const float z1 = stereo ? softKneeClip (d1, threshold, clipKnee) : z0;
            y0 += (z0 - y0) * amount;
            y1 += (z1 - y1) * amount;

            if (clipMode)
            {
                const float before = std::max (std::abs (d0), std::abs (d1));
                const float after = std::max (std::abs (z0), std::abs (z1));
                // Clipping is metered as the level lost: a peak of 2 clipped to 1 reads about 6
                // dB. The small margin skips the logarithm when the knee changed nothing.
                if (before > after + 1e-6f)
                {
                    const float clipDb = 20.0f * std::log10 (before / std::max (after, 1e-9f));
                    reported = std::max (reported, clipDb);
                    blockReduction = std::max (blockReduction, clipDb);
                }
            }
        }

        // Steps toward the chosen mode and stops exactly on it, so a mode change in the middle of
        // a fade simply turns around.
        if (modeAmount < modeTarget)
            modeAmount = std::min (modeAmount + modeStep, modeTarget);
        else if (modeAmount > modeTarget)
            modeAmount = std::max (modeAmount - modeStep, modeTarget);

        const float mixNow = startMix + (float) k * mixStep;
        // The correction below must compare against the limited signal alone, so it is kept before
        // the dry part is mixed in.
        const float wet0 = y0, wet1 = y1;
        if (mixNow != 1.0f)
        {
            y0 = u0 + (y0 - u0) * mixNow;
            y1 = u1 + (y1 - u1) * mixNow;
        }

        if constexpr (correct)
        {
            const float a = std::max (amount, 0.0f);
            // In full clip mode the follower sees a gain of 1, since the limiter's gain isn't
            // applied then. In between it sees the blend.
            const float smoothed = follower.advance ((1.0f - a) * gain + a);
            if constexpr (stereo)
            {
                float raw[2];
                follower.correctionPair (wet0, wet1, d0, d1, smoothed, raw);
                // Scaling by the mix makes subtracting after the mix equal to mixing an already
                // corrected wet signal: at a mix of 0.5, half the correction comes off.
                corrections[0] = appliedCorrection (wet0, raw[0], ceiling) * mixNow;
                corrections[1] = appliedCorrection (wet1, raw[1], ceiling) * mixNow;
                y0 -= corrections[0];
                y1 -= corrections[1];
            }
            else
            {
                corrections[0] =
                    appliedCorrection (wet0, follower.correction (0, wet0, d0, smoothed), ceiling) * mixNow;
                y0 -= corrections[0];
            }
        }

        // The output peak and the tap read both sides, so mono reports its one channel on each.
        if constexpr (!stereo)
            y1 = y0;

        // The input peak is taken after the drive but before the delay, so it runs ahead of the
        // output peak by the latency.
        blockInput = std::max (blockInput, samplePeak);
        blockOutput = std::max ({blockOutput, std::abs (y0), std::abs (y1)});

        if (capturing)
        {
            auto& m = tap->maxima;
            m[DynTap::inputPeakLane] = std::max (m[DynTap::inputPeakLane], samplePeak);
            m[DynTap::outputPeakLeftLane] = std::max (m[DynTap::outputPeakLeftLane], std::abs (y0));
            m[DynTap::outputPeakRightLane] = std::max (m[DynTap::outputPeakRightLane], std::abs (y1));
            m[DynTap::gainReductionLane] = std::max (m[DynTap::gainReductionLane], reported);
            m[DynTap::truePeakLeftLane] =
                std::max (m[DynTap::truePeakLeftLane], tap->truePeak[0].process (y0, tapTruePeakThreshold));
            m[DynTap::truePeakRightLane] =
                std::max (m[DynTap::truePeakRightLane], tap->truePeak[1].process (y1, tapTruePeakThreshold));

            // The count carries over between blocks, so the published intervals don't depend on
            // the block size.
            if (++tap->count >= tap->interval)
            {
                tap->publish (tap->maxima);
                tap->count = 0;
                std::fill (std::begin (tap->maxima), std::end (tap->maxima), 0.0f);
            }
        }

        if (toLeftRight)
        {
            // Undoes the sum and difference of readPair: mid 0.3 and side 0.1 become 0.4 and 0.2,
            // and return as 0.3 and 0.1. Limiting in left and right matters because mid and side
            // can each stay under the ceiling while their sum exceeds it.
            c0[i] = 0.5f * (y0 + y1);
            c1[i] = 0.5f * (y0 - y1);
        }
        else
        {
            c0[i] = y0;
            if constexpr (stereo)
                c1[i] = y1;
        }
    }

    // In mono the second index is stored back unchanged, as only the first channel's rings moved.
    lines[0].index = index0;
    lines[1].index = index1;

    // Only one of the two figures moves in a block: clip mode leaves smallestGain at 1, and
    // limiting leaves blockReduction at 0.
    largestReduction.store (std::max (blockReduction, LookaheadGain::reductionDecibels (smallestGain)),
                            std::memory_order_relaxed);
    inputPeak.store (blockInput, std::memory_order_relaxed);
    outputPeak.store (blockOutput, std::memory_order_relaxed);
}

// Returns the input delayed by the limiter's latency, and keeps the driven and undriven rings
// filled so that process can take over with real audio in them. The detectors, gain and ramps
// don't advance here.
void LimiterCore::processBypassed (juce::AudioBuffer<float>& buffer, bool midSide) noexcept
{
    const int n = buffer.getNumSamples();
    if (n <= 0 || buffer.getNumChannels() <= 0)
        return;

    const bool stereo = buffer.getNumChannels() >= 2;
    const bool toLeftRight = midSide && stereo;
    // The rings go on with the last drive used, or none if it is unset, as after resetForBypass.
    const float gain = lastInputGain < 0.0f ? 1.0f : lastInputGain;
    float* c0 = buffer.getWritePointer (0);
    float* c1 = stereo ? buffer.getWritePointer (1) : nullptr;
    const auto size = (std::int32_t) lines[0].bypass.size();

    const auto push = [size] (ChannelLines& channel, float input, float x, float drive) noexcept
    {
        const std::int32_t write = channel.index;
        // Same order as in run: write, move on, then read the oldest place. Reading before moving
        // on would return the sample just written, with no delay.
        channel.index = channel.index + 1 < size ? channel.index + 1 : 0;
        channel.driven[(size_t) write] = x * drive;
        channel.undriven[(size_t) write] = x;
        channel.bypass[(size_t) write] = input;
        return channel.bypass[(size_t) channel.index];
    };

    for (int i = 0; i < n; ++i)
    {
        float x0 = c0[i];
        float x1 = stereo ? c1[i] : x0;
        if (toLeftRight)
        {
            // The driven and undriven rings hold left and right, as in run, while the bypass ring
            // keeps mid and side, so the output needs no conversion back.
            x0 = c0[i] + c1[i];
            x1 = c0[i] - c1[i];
        }

        c0[i] = push (lines[0], c0[i], x0, gain);
        if (stereo)
            c1[i] = push (lines[1], c1[i], x1, gain);
    }

    // No gain is applied on this path, so the reduction meter drops to zero instead of holding its
    // last figure.
    largestReduction.store (0.0f, std::memory_order_relaxed);
}

} // namespace kolvaray
