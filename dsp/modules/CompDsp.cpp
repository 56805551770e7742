/*
 * Runs a compressor core over a slot's audio. Each block turns the slot's parameters and the fused
 * clip into one settings record, and the core then works through the audio in place. Blocks longer
 * than the dry copy are cut into chunks that share those settings. The core leaves its largest
 * reduction behind after each call, and the maximum over the block goes to the atomic meter that
 * getMeter reads.
 */
#include "CompDsp.h"

#include "dsp/base/ModuleCreation.h"
#include "engine/model/ModuleKinds.h"

#include <algorithm>

namespace kolvaray
{
namespace
{
    using enum CompDsp::Param;

    // The output clip's ceiling when no CLIP is fused: far above anything a chain carries.
    constexpr float unfusedCeilingDb = 24.0f;
    constexpr float unfusedKnee = 0.35f;
} // namespace

CompCoreSettings makeCompSettings (const SlotRecord& slot, const FusedClip& clip) noexcept
{
    const float* p = slot.params;
    CompCoreSettings s;
    initCompCoreSettings (s);

    // The cast drops the fraction, and the clamp keeps the core's fourth mode, multiband, out of
    // reach here.
    s.mode = std::clamp ((std::int32_t) p[modeParam], 0, 2);
    s.softClipOutput = 1;
    s.threshold = std::clamp (p[thresholdParam], -60.0f, 0.0f);
    s.ratio = std::max (p[ratioParam], 1.0f);
    // Only GLUE reads the class: a ratio of 2.9 gives class 0 and runs at 2:1, 4 gives class 1 and
    // 4:1, 7 gives class 2 and 10:1.
    s.ratioClass = p[ratioParam] < 3.0f ? 0 : p[ratioParam] < 7.0f ? 1 : 2;
    s.attack = p[attackParam];
    s.release = p[releaseParam];
    s.knee = 2.0f;
    s.depth = std::clamp (p[depthParam], 0.0f, 1.0f);
    // The tree does not clamp MAKEUP on read; beyond its range the gain would overflow.
    s.makeup = std::clamp (p[makeupParam], 0.0f, 24.0f);
    s.mix = std::clamp (p[mixParam], 0.0f, 1.0f);
    s.outputGain = 0.0f;
    s.ceiling = clip.on ? clip.ceilingDb : unfusedCeilingDb;
    s.clipKnee = clip.on ? clip.knee : unfusedKnee;
    s.lookaheadRelease = 100.0f;
    s.lowSplit = 120.0f;
    s.highSplit = 2500.0f;
    s.automaticMakeup = 0;
    // With 0 here GLUE follows the single release time, while VOCAL keeps the dual release of its
    // own voicing row.
    s.dualRelease = 0;
    return s;
}

CompDsp::~CompDsp() = default;

void CompDsp::prepare (double newSampleRate, int maxBlockSize)
{
    core.prepare (newSampleRate);
    tap.prepare (newSampleRate, maxBlockSize);
    ComponentDsp::prepare (newSampleRate, maxBlockSize);
}

void CompDsp::reset()
{
    core.reset();
    ComponentDsp::reset();
}

void CompDsp::process (juce::AudioBuffer<float>& block, const SlotRecord& slot, const ProcessContext& ctx)
{
    const int n = block.getNumSamples();
    if (n <= 0 || block.getNumChannels() <= 0)
        return;

    const auto settings = makeCompSettings (slot, fusedClip);
    const int chunk = dry.getNumSamples();

    // An empty dry copy also takes this path, because a chunk of 0 would keep the loop below from
    // advancing.
    if (n <= chunk || chunk <= 0)
    {
        processChunk (block, settings, ctx);
        meter.store (core.largestReduction, std::memory_order_relaxed);
        return;
    }

    // Longer than prepared: in chunks the dry copy holds.
    float largest = 0.0f;
    for (int start = 0; start < n; start += chunk)
    {
        // The slice points into the block's own samples, so the core's output lands in the block
        // without a copy back.
        juce::AudioBuffer<float> slice (block.getArrayOfWritePointers(), block.getNumChannels(), start,
                                        std::min (chunk, n - start));
        processChunk (slice, settings, ctx);
        // Each chunk overwrites the core's figure, so it is gathered before the next one runs.
        largest = std::max (largest, core.largestReduction);
    }
    meter.store (largest, std::memory_order_relaxed);
}

void CompDsp::processChunk (juce::AudioBuffer<float>& block, const CompCoreSettings& settings,
                            const ProcessContext& ctx)
{
    const int n = block.getNumSamples();
    const bool captured = tap.beginBlock (block, n, ctx.midSide);

    // At MIX 0 the block leaves unchanged while the detector keeps following the signal.
    const int channels = std::min (block.getNumChannels(), 2);
    if (settings.mix <= 0.0f && n <= dry.getNumSamples())
    {
        for (int ch = 0; ch < channels; ++ch)
            dry.copyFrom (ch, 0, block, ch, 0, n);
        core.process (block, settings);
        for (int ch = 0; ch < channels; ++ch)
            block.copyFrom (ch, 0, dry, ch, 0, n);
    }
    else
    {
        core.process (block, settings);
    }

    if (captured)
        tap.endBlock (block, n, ctx.midSide, 1.0f, 1.0f, core.largestReduction, false);
}

float CompDsp::getMeter()
{
    return meter.load (std::memory_order_relaxed);
}

// The module factory makes this kind's module through this.
template std::unique_ptr<ComponentDsp> createModule<CompDsp>();

} // namespace kolvaray
