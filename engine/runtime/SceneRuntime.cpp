/*
 * Renders a scene in place: processScene keeps a dry copy, sends the block through the master
 * chain alone or through processMultiband, then through the core stage, and fades the result
 * against the delayed copy. processMultiband splits the block into regions, lets processBand
 * render the mapped ones, sums them and ends in processMasterAfterBands. The steps share the state
 * in SceneRuntime, above all the chains, the sleep flags and the snapshot, which must belong to
 * the current block when the core stage reads it. prepareScene has to run first, since it sizes
 * the buffers and delay lines and stores the latencies.
 */
#include "engine/runtime/SceneRuntime.h"

#include "dsp/drive/DriveTables.h"
#include "dsp/drive/RateFactor.h"
#include "engine/model/ModuleTypes.h"
#include "engine/model/ParamLinks.h"
#include "engine/model/SceneQueries.h"
#include "engine/model/SlotRecords.h"
#include "engine/runtime/BandSumming.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kolvaray
{

namespace
{
    constexpr float silenceLevel = 1.0e-6f;

    // Doubles from 1, so 1256 gives 2048, a power of two comes back unchanged and n of 1 or less
    // gives 1. n must not exceed 2^30, as the next doubling does not fit an int.
    int smallestPowerOfTwoAtLeast (int n)
    {
        int size = 1;

        while (size < n)
            size <<= 1;

        return size;
    }

    void prepareLine (AlignDelay& line, int capacity)
    {
        line.prepare (capacity, smallestPowerOfTwoAtLeast (capacity + 256));
    }

    // Finds a parameter by its exact table name, so the rows can be reordered without touching
    // this code. A missing name gives -1, which paramOr turns into the fallback.
    int distortParamIndex (const char* name)
    {
        const auto& info = getModuleTypeInfo (ModuleType::distort);

        for (int i = 0; i < info.paramCount; ++i)
            if (std::strcmp (info.params[i].name, name) == 0)
                return i;

        return -1;
    }

    struct DistortParamIndexes
    {
        int drive = distortParamIndex ("Drive");
        int character = distortParamIndex ("Char");
        int bias = distortParamIndex ("Bias");
        int tone = distortParamIndex ("Tone");
    };

    const DistortParamIndexes& distortIndexes()
    {
        static const DistortParamIndexes indexes;
        return indexes;
    }

    float paramOr (const SlotRecord& slot, int index, float fallback) noexcept
    {
        return index >= 0 && index < kMaxParamsPerModule ? slot.params[index] : fallback;
    }

    // The live parameters of the DISTORT with this instance in a channel whose links are applied.
    void takeSnapshot (DominantSnapshot& snapshot, const ChannelRecord& channel, int instance) noexcept
    {
        const int count = std::clamp (channel.slotCount, 0, kMaxModulesPerChannel);

        for (int i = 0; i < count; ++i)
        {
            const auto& slot = channel.slots[i];

            // Holds when typeId * 10 + slot.instance equals 50 + instance. For instance 2, a slot
            // with type id 5 and instance 2 matches: 52 - 51 is 1, and so is 2 - 1.
            if (slot.typeId * 10 + slot.instance - 51 == instance - 1)
            {
                const auto& ix = distortIndexes();
                snapshot.found = true;
                snapshot.drive = paramOr (slot, ix.drive, 0.0f);
                snapshot.character = paramOr (slot, ix.character, 0.5f);
                snapshot.bias = paramOr (slot, ix.bias, 0.0f);
                snapshot.tone = paramOr (slot, ix.tone, 0.0f);
                return;
            }
        }

        // No slot matched, so the snapshot returns to its defaults and values from an earlier
        // block cannot reach the core stage.
        snapshot = DominantSnapshot{};
    }

    float magnitude (const juce::AudioBuffer<float>& view) noexcept
    {
        float peak = 0.0f;

        for (int ch = 0; ch < view.getNumChannels(); ++ch)
            peak = std::max (peak, view.getMagnitude (ch, 0, view.getNumSamples()));

        return peak;
    }

    bool holdsRealModule (const ChannelRecord& channel) noexcept
    {
        const int count = std::clamp (channel.slotCount, 0, kMaxModulesPerChannel);

        for (int i = 0; i < count; ++i)
            if (getModuleTypeInfo (channel.slots[i].typeId).isModule)
                return true;

        return false;
    }

    bool everySlotAllowsSleep (const ChannelRecord& channel) noexcept
    {
        const int count = std::clamp (channel.slotCount, 0, kMaxModulesPerChannel);

        for (int i = 0; i < count; ++i)
            if (!channel.slots[i].behaviour.allowsBandSleep)
                return false;

        return true;
    }

    void storePeak (ChainProcessor& chain, float value) noexcept
    {
        chain.peak.store (value, std::memory_order_relaxed);
    }

    // Falls by a tenth per block and rises at once: after 1.0, silent blocks give 0.9 and then
    // 0.81, whatever the block length.
    void decayPeak (ChainProcessor& chain, float blockPeak) noexcept
    {
        storePeak (chain, std::max (chain.peak.load (std::memory_order_relaxed) * 0.9f, blockPeak));
    }

    // A view of c channels and n samples of a buffer, sharing its memory.
    juce::AudioBuffer<float> viewOf (juce::AudioBuffer<float>& buffer, int channels, int samples,
                                     int offset = 0) noexcept
    {
        // Two entries, so channels must not exceed 2. The returned buffer owns no samples: writing
        // to it changes the source, and it must not be used after the source is resized.
        float* pointers[2] = {};

        for (int ch = 0; ch < channels; ++ch)
            pointers[ch] = buffer.getWritePointer (ch, offset);

        return juce::AudioBuffer<float> (pointers, channels, samples);
    }

    void handCoreStageInputs (SceneRuntime& scene, const SceneRecord& record) noexcept
    {
        setCoreStageInputs (scene.coreStage, record);
        DominantShaperRecord dominant = record.dominant;
        dominant.multiband = record.multi;
        updateCoreStageVoice (scene.coreStage, dominant, scene.snapshot);
    }
} // namespace

SceneRuntime::SceneRuntime()
{
    for (int i = 0; i < kNumSceneChains; ++i)
        chains[(size_t) i] = std::make_unique<ChainProcessor> (i);

    std::fill (std::begin (bandGain), std::end (bandGain), 1.0f);
}

SceneRuntime::~SceneRuntime() = default;

void syncSceneRuntime (SceneRuntime& scene, const SceneRecord& record)
{
    syncChain (*scene.chains[kMasterChain], record.master);

    const int bands = std::clamp (record.bandCount, 0, kMaxBandsPerScene);

    for (int b = 0; b < bands; ++b)
    {
        // Chains are picked by chainSlot, not by the band's position, so a band that moves in the
        // list keeps its chain. A slot out of range is passed over here and in processMultiband
        // too.
        const int slot = record.bands[b].chainSlot;

        if (slot >= 0 && slot < kMaxBandsPerScene)
            syncChain (*scene.chains[(size_t) slot], record.bands[b].channel);
    }
}

void prepareChainProcessors (SceneRuntime& scene, double engineRate, int engineBlockSize)
{
    scene.sampleRate = engineRate;
    scene.splitter.sampleRate = engineRate;
    scene.limiterLatency = limiterLatencyBound (engineRate);
    scene.distLatency = maxDistLatency (engineRate);
    scene.ampLatency = maxAmpModelLatency (engineRate);

    for (auto& chain : scene.chains)
        chain->prepare (engineRate, engineBlockSize);

    const int block = std::max (engineBlockSize, 1);

    for (auto& buffer : scene.bandBuffers)
        buffer.setSize (2, block, false, true, false);

    scene.sumBuffer.setSize (2, block, false, true, false);

    scene.bandLines.prepare (engineRate);
    scene.splitter.plan.count = -1;
}

void prepareScene (SceneRuntime& scene, double engineRate, int engineBlockSize, int coreDecimation)
{
    prepareChainProcessors (scene, engineRate, engineBlockSize);

    const int decimation = std::max (coreDecimation, 1);

    {
        // The core runs decimation times slower than the chains, so the rate factor is multiplied
        // by the same number: at 192000 Hz and a decimation of 2 it is prepared for 96000 Hz. The
        // braces end coreRate before the resampler is prepared.
        const ScopedRateFactor coreRate (getRateFactor() * decimation);
        prepareCoreStage (scene.coreStage, engineRate / decimation);
    }

    prepareCoreResampler (scene.coreResampler, decimation, engineBlockSize);
    scene.coreLatency = coreResamplerLatency (scene.coreResampler.factor);

    if (scene.dryBuffer.getNumChannels() != 2 || scene.dryBuffer.getNumSamples() != engineBlockSize)
        scene.dryBuffer.setSize (2, std::max (engineBlockSize, 1), false, true, false);

    const int slowest = std::max ({scene.ampLatency, scene.distLatency, scene.limiterLatency});

    // The lines have to hold the core latency plus the chain latency that processScene adds, so
    // this comes after both are known. Bounds of 40, 100 and 60 with a core latency of 12 give 12
    // + 2 + 20 * 100 = 2014 samples.
    for (auto& line : scene.sceneLines)
        prepareLine (line, std::max (0, scene.coreLatency + 2 + 20 * slowest));

    resetScene (scene);
}

void resetChainProcessors (SceneRuntime& scene) noexcept
{
    for (auto& chain : scene.chains)
        chain->reset();

    scene.bandLines.reset();
    std::fill (std::begin (scene.asleep), std::end (scene.asleep), false);
    std::fill (std::begin (scene.quietSamples), std::end (scene.quietSamples), 0);
    scene.splitter.plan.count = -1;
}

void resetScene (SceneRuntime& scene) noexcept
{
    resetChainProcessors (scene);
    resetCoreStage (scene.coreStage);
    clearSceneFilters (scene.coreResampler);

    for (auto& line : scene.sceneLines)
        line.reset();
}

void processScene (SceneRuntime& scene, juce::AudioBuffer<float>& block, const SceneRecord& record, const float* depth,
                   const float* macroValues, const ProcessContext& context) noexcept
{
    const int n = block.getNumSamples();
    const int c = std::min (block.getNumChannels(), 2);

    if (n <= 0 || c <= 0)
        return;

    scene.dryBuffer.setSize (c, n, false, false, true);

    for (int ch = 0; ch < c; ++ch)
        scene.dryBuffer.copyFrom (ch, 0, block, ch, 0, n);

    // Links get one depth for the whole block, taken at its middle sample with the sign dropped,
    // while the fade at the end follows depth sample by sample.
    const float d = std::clamp (std::abs (depth[n / 2]), 0.0f, 1.0f);

    if (!record.multi)
    {
        scene.snapshot.found = false;
        ChannelRecord working = record.master;
        applyParamLinks (working, record.masterLinks, d, macroValues);

        // The key's last digit is the instance minus 1, so key 3 looks for instance 4. A negative
        // key names no source and leaves found false.
        if (record.dominant.sourceKey >= 0)
            takeSnapshot (scene.snapshot, working, record.dominant.sourceKey % 10 + 1);

        scene.chains[kMasterChain]->run (block, working, context);
    }
    else
    {
        processMultiband (scene, block, record, d, macroValues, context);
    }

    handCoreStageInputs (scene, record);
    processCoreResampled (scene.coreResampler, scene.coreStage, block, depth);

    // The dry copy waits for the chains and the core together; without the full delay the fade
    // would mix two shifted copies and comb-filter them.
    const int latency = scene.coreLatency + context.latency;

    for (int ch = 0; ch < c; ++ch)
    {
        float* dry = scene.dryBuffer.getWritePointer (ch);
        scene.sceneLines[ch].process (dry, n, latency);
        float* wet = block.getWritePointer (ch);

        for (int i = 0; i < n; ++i)
        {
            // Full wet is reached at half depth: 0.25 gives a weight of 0.5, and 0.5 or more gives
            // 1.
            const float weight = std::min (1.0f, 2.0f * std::abs (depth[i]));
            wet[i] = dry[i] + (wet[i] - dry[i]) * weight;
        }
    }
}

void processMultiband (SceneRuntime& scene, juce::AudioBuffer<float>& block, const SceneRecord& record, float eyeDepth,
                       const float* macroValues, const ProcessContext& context) noexcept
{
    scene.snapshot.found = false;
    const int c = std::min (block.getNumChannels(), 2);
    const int n = block.getNumSamples();

    // One latency for all bands keeps the regions in step when they are summed, and the cap at the
    // total leaves the master a remainder that is not negative.
    const std::int32_t bandTarget =
        std::min (maxBandLatency (record, scene.limiterLatency, scene.distLatency, scene.ampLatency), context.latency);
    ProcessContext bandContext = context;
    bandContext.latency = bandTarget;

    const int bandCount = std::clamp (record.bandCount, 0, kMaxBandsPerScene);

    if (bandCount == 0)
    {
        delayAndSumBand (scene.bandLines, block, block, c, n, bandTarget, true);
        processMasterAfterBands (scene, block, record, eyeDepth, macroValues, context, bandTarget);
        return;
    }

    const int k = planCrossovers (scene.splitter, record);

    splitBands (scene.splitter, c, n, k, block, scene.bandBuffers, k > 0 ? &scene.dryBuffer : nullptr);

    block.clear();

    if (bandTarget > 0)
        scene.sumBuffer.clear (0, n);

    for (int r = 0; r <= k; ++r)
    {
        auto view = viewOf (scene.bandBuffers[r], c, n);
        const int map = scene.splitter.plan.regionBand[(size_t) r];

        // A region without a band passes unprocessed. It has no chain to delay it, so it is
        // gathered in sumBuffer and delayed by bandTarget after the loop, or added straight to the
        // block when the target is 0. While a band is soloed it is dropped.
        if (map < 0 || map >= bandCount)
        {
            if (record.anyBandSolo)
                continue;

            auto& destination = bandTarget > 0 ? scene.sumBuffer : block;

            for (int ch = 0; ch < c; ++ch)
                destination.addFrom (ch, 0, view, ch, 0, n);

            continue;
        }

        const auto& band = record.bands[map];
        const int s = band.chainSlot;

        if (s < 0 || s >= kMaxBandsPerScene)
            continue;

        ChannelRecord working = band.channel;
        applyParamLinks (working, band.links, eyeDepth, macroValues);

        // Keys from 10 up name a band slot: key 23 gives slot (23 - 10) / 10 = 1 and instance 4.
        // The test for 10 is needed because integer division would also turn a master key such as
        // 3 into slot 0.
        if (record.dominant.sourceKey >= 10 && (record.dominant.sourceKey - 10) / 10 == s)
            takeSnapshot (scene.snapshot, working, record.dominant.sourceKey % 10 + 1);

        // Solo wins over mute. A freshly muted band is still rendered until its gain has ramped
        // down to 0 and is skipped from then on, while a band left out by another band's solo is
        // skipped at once.
        const bool mutedOnly = band.channel.mute && !band.channel.solo;
        const bool skip = (record.anyBandSolo && !band.channel.solo) || (mutedOnly && scene.bandGain[s] == 0.0f);

        if (!processBand (scene, view, working, band, bandContext, skip))
            continue;

        const float target = mutedOnly ? 0.0f : 1.0f;
        float& gain = scene.bandGain[s];

        // Exact comparison works because the min and max in the ramp below end on the target
        // itself.
        if (gain == target)
        {
            if (target == 1.0f)
                for (int ch = 0; ch < c; ++ch)
                    block.addFrom (ch, 0, view, ch, 0, n);

            continue;
        }

        // A full ramp takes 10 ms whatever the block size, which is 960 samples at 96000 Hz.
        const float step = (target > gain ? 1.0f : -1.0f) / (float) std::max (0.01 * scene.sampleRate, 1.0);
        float last = gain;

        for (int ch = 0; ch < c; ++ch)
        {
            // Each channel starts from the same stored gain so that both ramp alike; the new gain
            // is written back after the loop.
            float g = gain;
            const float* in = view.getReadPointer (ch);
            float* out = block.getWritePointer (ch);

            for (int i = 0; i < n; ++i)
            {
                g = step > 0.0f ? std::min (g + step, target) : std::max (g + step, target);
                out[i] += g * in[i];
            }

            last = g;
        }

        gain = last;
    }

    if (bandTarget > 0)
        delayAndSumBand (scene.bandLines, scene.sumBuffer, block, c, n, bandTarget, false);

    processMasterAfterBands (scene, block, record, eyeDepth, macroValues, context, bandTarget);
}

// Returns false when the view must not be summed. The checks run from the cheapest outcome to the
// dearest: skipped, neutral, a channel that may not sleep, asleep, and last a full run that also
// counts silence.
bool processBand (SceneRuntime& scene, juce::AudioBuffer<float>& view, const ChannelRecord& channel,
                  const BandRecord& band, const ProcessContext& context, bool skip) noexcept
{
    const int s = band.chainSlot;
    auto& chain = *scene.chains[(size_t) s];

    if (skip)
    {
        if (!scene.skipped[s])
            storePeak (chain, 0.0f);

        scene.skipped[s] = true;
        return false;
    }

    if (scene.skipped[s])
    {
        // The chain got no audio while skipped, so its state is out of date and is cleared before
        // it runs again.
        chain.reset();
        scene.skipped[s] = false;
    }

    // The band is tested with its links and again with the links applied, since a link can move a
    // neutral channel away from neutral. The chain still runs, on a copy, so that the view does
    // not bypass the band latency.
    if (channel.on && channel.mix == 1.0f && isChannelNeutral (band.channel, &band.links) &&
        isChannelNeutral (channel, nullptr) && !holdsRealModule (channel))
    {
        ChannelRecord delayOnly = channel;
        delayOnly.on = false;
        chain.run (view, delayOnly, context);
        decayPeak (chain, magnitude (view));
        return true;
    }

    if (!everySlotAllowsSleep (channel))
    {
        scene.quietSamples[s] = 0;
        scene.asleep[s] = false;
        chain.run (view, channel, context);
        return true;
    }

    const float in = magnitude (view);

    if (scene.asleep[s])
    {
        // A sleeping band puts out silence without running its chain. The first block that reaches
        // the level resets the chain and is rendered as usual.
        if (in < silenceLevel)
        {
            view.clear();
            storePeak (chain, 0.0f);
            return true;
        }

        chain.reset();
        scene.asleep[s] = false;
        scene.quietSamples[s] = 0;
    }

    chain.run (view, channel, context);
    const float out = magnitude (view);

    if (in < silenceLevel && out < silenceLevel)
        scene.quietSamples[s] += view.getNumSamples();
    else
        scene.quietSamples[s] = 0;

    // Silence must last unbroken at both input and output, so a ringing tail keeps the band awake.
    // At 96000 Hz sleep comes after 192000 samples, or after 1344000 with a DELAY slot, whose
    // repeats can have long gaps between them.
    const double seconds = countSlotsOfType (channel, ModuleType::delay) > 0 ? 14.0 : 2.0;
    scene.asleep[s] = (double) scene.quietSamples[s] >= seconds * scene.sampleRate;
    return true;
}

void processMasterAfterBands (SceneRuntime& scene, juce::AudioBuffer<float>& block, const SceneRecord& record,
                              float eyeDepth, const float* macroValues, const ProcessContext& context,
                              std::int32_t bandTarget) noexcept
{
    ProcessContext masterContext = context;
    // The bands have already used bandTarget of the total: with 300 samples in all and 120 in the
    // bands, 180 are left for the master.
    masterContext.latency = std::max (0, context.latency - bandTarget);

    ChannelRecord working = record.master;

    if (isChannelNeutral (record.master, &record.masterLinks))
    {
        working.on = false;
    }
    else
    {
        applyParamLinks (working, record.masterLinks, eyeDepth, macroValues);

        if (record.dominant.sourceKey >= 0 && record.dominant.sourceKey < 10)
            takeSnapshot (scene.snapshot, working, record.dominant.sourceKey + 1);
    }

    scene.chains[kMasterChain]->run (block, working, masterContext);
}

} // namespace kolvaray
