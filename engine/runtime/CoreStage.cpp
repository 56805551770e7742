/*
 * Turns a per-sample control into a blend of delayed dry signal and processed signal, in place.
 * The setters cache the scene's inputs and mark the derived controls stale. The block call then
 * either only delays the audio or, sample by sample, derives controls, runs the enhance path for
 * values at or above zero and the destroy path below, matches the level and mixes. Both routes
 * write and read the same dry ring, which keeps their delay equal. prepareCoreStage has to run
 * before processing, because it sets the rate the filter design reads.
 */
#include "CoreStage.h"

#include <algorithm>
#include <cmath>

namespace kolvaray
{
namespace
{
    constexpr float activeThreshold = 0.0001f;
    // The blend fades in over this depth: with amount 1, a control of -0.02 gives wet 0.5, and
    // anything beyond 0.04 either way is fully wet.
    constexpr float wetFadeDepth = 0.04f;
    constexpr float levelMatchHighLimit = 7.94328235f; // 10^0.9
    constexpr int redesignInterval = 32;

    void updateControls (CoreStage& stage, float p) noexcept
    {
        stage.lastControl = p;
        stage.depth = std::abs (p);
        stage.wet = std::clamp (stage.depth / wetFadeDepth, 0.0f, 1.0f) * stage.amount;
        if (p >= 0.0f)
        {
            updateEnhanceControls (stage.enhance, p, stage.coreAmounts, stage.el, stage.currentVoicing);
            stage.outputGain = stage.enhance.outputGain;
        }
        else
        {
            // The makeup grows to 1.5 dB at full depth; a depth of 0.5 gives 0.75 dB, a gain of
            // about 1.09.
            stage.outputGain = std::pow (10.0f, 1.5f * stage.depth / 20.0f);
            updateDestroyControls (stage, stage.depth);
        }
    }

    // Both channels feed the same two running mean squares, so one gain serves the pair and the
    // stereo balance is kept. Reference 0.04 against processed 0.16 gives a target of sqrt(0.25) =
    // 0.5, if minimumGain allows it.
    float levelMatchGain (LevelMatchFollower& follower, const float* reference, const float* wet, int channels) noexcept
    {
        const float a = follower.averagingPole;
        for (int c = 0; c < channels; ++c)
        {
            follower.referenceMeanSquare = a * follower.referenceMeanSquare + (1.0f - a) * reference[c] * reference[c];
            follower.processedMeanSquare = a * follower.processedMeanSquare + (1.0f - a) * wet[c] * wet[c];
        }

        // A nearly silent reference aims at unity, so the ratio of two tiny numbers never sets the
        // gain.
        float target = 1.0f;
        if (follower.referenceMeanSquare >= 1e-8f)
            target =
                std::clamp (std::sqrt ((follower.referenceMeanSquare + 1e-9f) / (follower.processedMeanSquare + 1e-9f)),
                            follower.minimumGain, levelMatchHighLimit);
        follower.gain += (target - follower.gain) * follower.gainStep;
        return follower.gain;
    }
} // namespace

void prepareCoreStage (CoreStage& stage, double sampleRate)
{
    const double fs = sampleRate > 0.0 ? sampleRate : 96000.0;
    stage.sampleRate = fs;
    stage.levelMatch.prepare (fs);
    prepareEnhanceCores (stage.enhance, fs);
    prepareDestroyCores (stage.destroy, fs);
    for (auto& channel : stage.dryRing)
        std::fill (std::begin (channel), std::end (channel), 0.0f);
    stage.dryPosition = 0;
    resetCoreStage (stage);
}

// The two mean squares restart equal, so the first ratio is near 1 and the gain does not lurch.
void resetCoreStage (CoreStage& stage) noexcept
{
    stage.levelMatch.referenceMeanSquare = 1e-6f;
    stage.levelMatch.processedMeanSquare = 1e-6f;
    stage.levelMatch.gain = 1.0f;
    resetDestroyCores (stage.destroy);
    resetEnhanceCores (stage.enhance);
    stage.lastControl = CoreStage::staleControl;
}

void setCoreStageInputs (CoreStage& stage, float core, const float (&amounts)[kNumCores], float el, float fizz,
                         bool currentVoicing) noexcept
{
    bool changed = false;
    // Inputs are made finite before they get here: a NaN never equals itself, so it would count as
    // a change on each call.
    auto store = [&changed] (auto& field, auto value)
    {
        if (field != value)
        {
            field = value;
            changed = true;
        }
    };

    const float safeCore = std::isfinite (core) ? core : 0.0f;
    store (stage.amount, std::clamp (safeCore, 0.0f, 1.0f));
    // A core value above 1 no longer raises the blend but drives the cores harder: 1.5 with a
    // stored amount of 0.8 gives wet amount 1 and core amount 1.2.
    const float scale = std::max (safeCore, 1.0f);
    for (int i = 0; i < kNumCores; ++i)
        store (stage.coreAmounts[i], (std::isfinite (amounts[i]) ? amounts[i] : 0.0f) * scale);
    store (stage.el, std::isfinite (el) ? el : 0.0f);
    store (stage.destroy.fizz.target, std::isfinite (fizz) ? fizz : 0.0f);
    store (stage.currentVoicing, currentVoicing);

    if (changed)
        stage.lastControl = CoreStage::staleControl;
}

void setCoreStageInputs (CoreStage& stage, const SceneRecord& scene) noexcept
{
    setCoreStageInputs (stage, scene.coreAmount, scene.coreAmounts, scene.coreRevision, scene.fizz,
                        scene.dominant.currentVoicing);
}

void updateCoreStageVoice (CoreStage& stage, const DominantShaperRecord& record,
                           const DominantParameters& liveParameters) noexcept
{
    auto& voice = stage.destroy.voice;
    // A legacy record still reaches the voice while it is voicing, so update can respond to the
    // change.
    if (!record.currentVoicing && !voice.isVoicing())
        return;
    if (voice.update (record, liveParameters))
        stage.lastControl = CoreStage::staleControl;
}

float noShaperWeight (const CoreStage& stage) noexcept
{
    return stage.currentVoicing ? stage.destroy.voice.emptySetWeight() : 0.0f;
}

void processCoreStage (CoreStage& stage, juce::AudioBuffer<float>& buffer, const float* control) noexcept
{
    const int channels = std::min (buffer.getNumChannels(), 2);
    float* pointers[2] = {};
    for (int c = 0; c < channels; ++c)
        pointers[c] = buffer.getWritePointer (c);
    processCoreStage (stage, pointers, channels, buffer.getNumSamples(), control);
}

void processCoreStage (CoreStage& stage, float* const* data, int numChannels, int numSamples,
                       const float* control) noexcept
{
    const int channels = std::min (numChannels, 2);
    const int n = numSamples;
    if (channels <= 0 || n <= 0)
        return;

    constexpr int mask = CoreStage::ringSize - 1;
    const int position = stage.dryPosition;

    // One sample at the threshold is enough to process the whole block; the scan stops there.
    bool wanted = false;
    if (stage.amount > 0.0f)
        for (int i = 0; i < n && !wanted; ++i)
            wanted = std::abs (control[i]) >= activeThreshold;

    if (!wanted)
    {
        // The state is cleared once, on the first idle block, so the next active block does not
        // resume old filter tails.
        if (stage.active)
        {
            resetCoreStage (stage);
            stage.active = false;
        }
        for (int c = 0; c < channels; ++c)
        {
            float* ring = stage.dryRing[c];
            float* x = data[c];
            for (int i = 0; i < n; ++i)
            {
                // Store before reading, as the buffer is overwritten in place. Slot i + 4 in a
                // ring of 16 was written 12 samples ago: from position 0, sample 12 reads slot 0.
                ring[(position + i) & mask] = x[i];
                x[i] = ring[(position + i + 4) & mask];
            }
        }
        stage.dryPosition = (position + n) & mask;
        return;
    }

    stage.active = true;
    // Filters are designed once per block from the middle control value, while the lighter
    // controls follow each change of p.
    designCoreFilters (stage, control[n / 2]);

    auto& voice = stage.destroy.voice;
    for (int i = 0; i < n; ++i)
    {
        const float p = control[i];
        // During a crossfade the voice's weights feed the filters and controls too, and comparing
        // p with lastControl cannot see those move, so both are derived again every 32 samples.
        if (i % redesignInterval == 0 && voice.crossfading != 0)
        {
            designCoreFilters (stage, p);
            updateControls (stage, p);
        }
        else if (p != stage.lastControl)
        {
            updateControls (stage, p);
        }

        float x[2] = {}, dry[2] = {};
        for (int c = 0; c < channels; ++c)
        {
            x[c] = data[c][i];
            stage.dryRing[c][(position + i) & mask] = x[c];
            dry[c] = stage.dryRing[c][(position + i + 4) & mask];
        }

        float wet[2] = {}, reference[2] = {};
        if (p >= 0.0f)
        {
            if (stage.currentVoicing)
                processEnhanceCurrent (stage.enhance, x, dry, wet, channels);
            else
                processEnhanceLegacy (stage.enhance, x, wet, channels);
            reference[0] = dry[0];
            reference[1] = dry[1];
        }
        else
        {
            processDestroySample (stage, i, stage.depth, x, dry, wet, reference, channels);
        }

        float g;
        // A control of exactly 0 runs the enhance path but keeps the follower running; wet is 0
        // there, so the output is the dry sample.
        if (p <= 0.0f || !stage.currentVoicing)
            g = levelMatchGain (stage.levelMatch, reference, wet, channels);
        else
            g = enhanceMatchGain (stage.enhance);

        const float gain = g * stage.outputGain;
        // Replaces the reference part of dry by the matched signal: with gained wet 0.8, reference
        // 0.4, dry 0.5 and blend 0.25 the output is (0.8 - 0.4) * 0.25 + 0.5 = 0.6. Whatever dry
        // holds beyond the reference passes unchanged.
        for (int c = 0; c < channels; ++c)
            data[c][i] = (gain * wet[c] - reference[c]) * stage.wet + dry[c];
    }

    stage.dryPosition = (position + n) & mask;
}

} // namespace kolvaray
