/*
 * Builds and prepares the pool of audio engines, one slot per oversampling factor, and works out
 * the latencies that keep their output on whole host samples. prepareEngines stores the host rate
 * and block size, prepares the engines that already exist, creates the wanted one and only then
 * publishes its index, which active reads. Latencies are summed in engine-rate samples, and
 * alignmentDelay pads the sum so that engineLatency divides without a remainder. The oversampler's
 * share comes from one table that all engines use.
 */
#include "engine/runtime/EngineSet.h"

#include "dsp/drive/DriveTables.h"
#include "dsp/drive/RateFactor.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kolvaray
{

namespace
{
    int clampFactorIndex (int index) noexcept
    {
        return std::clamp (index, 0, kNumOversamplingFactors - 1);
    }

    int coreDecimationOf (int factorIndex) noexcept
    {
        // Index 2 gives 4 / 2 = 2 and index 3 gives 8 / 2 = 4. Must agree with
        // EngineRuntime::coreDecimation, since coreOffset and the dry line bound are computed from
        // this one.
        return factorIndex <= 1 ? 1 : (1 << factorIndex) / 2;
    }

    std::array<std::int32_t, kNumOversamplingFactors> buildOversamplingLatencyTable()
    {
        std::array<std::int32_t, kNumOversamplingFactors> table{};

        for (int k = 0; k < kNumOversamplingFactors; ++k)
        {
            EngineOversampler oversampler (2);
            oversampler.configure (k);
            // The oversampler reports base-rate samples, so the factor converts them to
            // engine-rate ones before rounding: 12.25 samples at 4x become 49.
            table[(size_t) k] =
                (std::int32_t) std::lround ((double) (1 << k) * (double) oversampler.getLatencyInSamples());
        }

        return table;
    }

    const std::array<std::int32_t, kNumOversamplingFactors>& oversamplingLatencyTable()
    {
        // Built once, on the first call. The EngineRuntime constructor makes that call, so the
        // latency queries on an existing engine only read the table.
        static const auto table = buildOversamplingLatencyTable();
        return table;
    }
} // namespace

void SampleDelay::resize (int n)
{
    // One sample is the least that tap can work with, since it clamps the delay to size - 1 and
    // reads at writeIndex.
    memory.assign ((size_t) std::max (n, 1), 0.0f);
    writeIndex = 0;
}

void SampleDelay::clear() noexcept
{
    std::fill (memory.begin(), memory.end(), 0.0f);
    writeIndex = 0;
}

// The initialisers read the member factorIndex, already clamped, so it has to stay declared before
// factor and coreOffset.
EngineRuntime::EngineRuntime (int index)
    : factorIndex (clampFactorIndex (index)), factor (1 << factorIndex),
      coreOffset (coreResamplerLatency (coreDecimationOf (factorIndex)))
{
    oversampler.configure (factorIndex);
    setEngineRate (*this, 48000.0);
    oversamplingLatencyTable();
}

EngineRuntime* EngineSet::active() const noexcept
{
    // The acquire pairs with the release store in prepareEngines, so a reader that sees the new
    // index also sees the engine behind it. The result is null while that slot is empty.
    return engines[clampFactorIndex (activeIndex.load (std::memory_order_acquire))].get();
}

void configureOversampling (juce::dsp::Oversampling<float>& oversampler, int stages)
{
    using Oversampler = juce::dsp::Oversampling<float>;
    oversampler.clearOversamplingStages();

    if (stages <= 0)
    {
        oversampler.addDummyOversamplingStage();
        return;
    }

    for (int s = 0; s < stages; ++s)
    {
        const auto& d = s == 0 ? kFirstHalfbandStage : kLaterHalfbandStage;
        oversampler.addOversamplingStage (Oversampler::filterHalfBandFIREquiripple, d.transitionUp, d.stopbandUpDb,
                                          d.transitionDown, d.stopbandDownDb);
    }
}

std::int32_t oversamplingLatency (int factorIndex)
{
    return oversamplingLatencyTable()[(size_t) clampFactorIndex (factorIndex)];
}

std::int32_t settleLength (int factorIndex)
{
    const int f = 1 << clampFactorIndex (factorIndex);
    // Twice the round trip, rounded up to host samples, plus 64. A latency of 50 at 4x gives (50 -
    // 1 + 4) / 4 = 13, then 13 * 2 + 64 = 90.
    return ((oversamplingLatency (factorIndex) - 1 + f) / f) * 2 + 64;
}

void setEngineRate (EngineRuntime& engine, double hostRate)
{
    // The three latency bounds below are taken at the engine rate, so it has to be updated first.
    engine.engineRate = engine.factor * hostRate;
    engine.limiterLatency = limiterLatencyBound (engine.engineRate);
    engine.distLatency = maxDistLatency (engine.engineRate);
    engine.ampLatency = maxAmpModelLatency (engine.engineRate);
}

void prepareEngineRuntime (EngineRuntime& engine, double hostRate, int hostBlockSize)
{
    const int block = std::max (hostBlockSize, 1);
    engine.oversampler.reset();
    engine.oversampler.initProcessing ((size_t) block);
    setEngineRate (engine, hostRate);

    // Stays in force until the function returns, so the scenes are prepared under it. The value is
    // relative to the 2x engine: 2 at 1x, 1 at 2x and 0.25 at 8x.
    const ScopedRateFactor rate (2.0 / engine.factor);

    for (auto& scene : engine.scenes)
        prepareScene (scene, engine.engineRate, block * engine.factor, engine.coreDecimation());

    // Nine samples allow delays of 0 to 8; alignmentDelay asks for at most factor - 1, which is 7
    // at 8x.
    for (auto& line : engine.alignLines)
        line.resize (9);

    engine.resting = false;
    engine.prepared = true;
}

void resetEngineRuntime (EngineRuntime& engine) noexcept
{
    engine.oversampler.reset();

    for (auto& scene : engine.scenes)
    {
        resetChainProcessors (scene);
        resetCoreStage (scene.coreStage);
        clearSceneFilters (scene.coreResampler);

        for (auto& line : scene.sceneLines)
            line.reset();
    }

    for (auto& line : engine.alignLines)
        line.clear();

    // With the lines cleared there is no stale state left to wake from.
    engine.resting = false;
}

void syncEngineRuntime (EngineRuntime& engine, const EngineConfig& config)
{
    const ScopedRateFactor rate (2.0 / engine.factor);

    for (int k = 0; k < 2; ++k)
        syncSceneRuntime (engine.scenes[k], config.scenes[k]);
}

std::int32_t alignmentDelay (const EngineRuntime& engine, std::int32_t configLatency) noexcept
{
    const int f = engine.factor;
    const int s = oversamplingLatency (engine.factorIndex) + engine.coreOffset + configLatency;
    // With f = 4 and s = 50 the remainder is 2, so 2 samples are added. The outer modulo turns a
    // full f into 0 when s is already a multiple.
    return (f - s % f) % f;
}

std::int32_t engineLatency (const EngineRuntime& engine, std::int32_t configLatency) noexcept
{
    const int s = oversamplingLatency (engine.factorIndex) + engine.coreOffset + configLatency;
    // Exact division: 50 + 2 samples at 4x are 13 host samples.
    return (s + alignmentDelay (engine, configLatency)) / engine.factor;
}

std::int32_t computeConfigLatency (const EngineRuntime& engine, const EngineConfig& config) noexcept
{
    std::int32_t latency = 0;

    for (const auto& scene : config.scenes)
    {
        // Bands run side by side, so only the slowest counts, and the master's latency adds to it.
        // A scene without bands contributes its master alone.
        std::int32_t slowestBand = 0;
        const int bands = std::clamp (scene.bandCount, 0, kMaxBandsPerScene);

        for (int b = 0; b < bands; ++b)
            slowestBand = std::max (slowestBand, channelLatency (scene.bands[b].channel, engine.limiterLatency,
                                                                 engine.distLatency, engine.ampLatency));

        latency = std::max (
            latency,
            channelLatency (scene.master, engine.limiterLatency, engine.distLatency, engine.ampLatency) + slowestBand);
    }

    return latency % 2 != 0 ? latency + 1 : latency;
}

EngineRuntime* getOrCreateEngine (EngineSet& set, int factorIndex)
{
    const juce::ScopedLock scoped (set.lock);
    auto& slot = set.engines[clampFactorIndex (factorIndex)];

    if (slot == nullptr)
    {
        slot = std::make_unique<EngineRuntime> (factorIndex);

        // Before the host rate is known the engine is left unprepared; prepareEngines prepares it
        // later.
        if (set.hostRate > 0.0)
            prepareEngineRuntime (*slot, set.hostRate, set.blockSize);
    }

    return slot.get();
}

void prepareEngines (EngineSet& set, double hostRate, int hostBlockSize, int factorIndex)
{
    {
        // The rate and block size are stored before getOrCreateEngine runs, because it prepares a
        // new engine from them.
        const juce::ScopedLock scoped (set.lock);
        set.hostRate = hostRate;
        set.blockSize = hostBlockSize;

        for (auto& engine : set.engines)
            if (engine != nullptr)
                prepareEngineRuntime (*engine, hostRate, hostBlockSize);
    }

    const int index = clampFactorIndex (factorIndex);
    getOrCreateEngine (set, index);
    // Published only after the engine exists, so active finds it in its slot.
    set.activeIndex.store (index, std::memory_order_release);
    set.requestedIndex.store (index, std::memory_order_release);

    set.settleSamples = 0;
    set.fadeHoldSamples = 0;
    set.dryLatency = 0;
    set.previousDryLatency = 0;
    set.dryCrossfade = 0.0f;
    // A full crossfade takes 5 ms: at 48000 Hz the step is 1 / 240.
    set.dryCrossfadeStep = (float) (1.0 / (0.005 * (hostRate > 0.0 ? hostRate : 48000.0)));

    int longest = 0;
    int longestSettle = 0;

    for (int k = 0; k < kNumOversamplingFactors; ++k)
    {
        longestSettle = std::max (longestSettle, (int) settleLength (k));
        const int f = 1 << k;
        const double r = f * hostRate;
        const int slowest = std::max ({maxAmpModelLatency (r), maxDistLatency (r), limiterLatencyBound (r)});
        // Adding f before the division keeps the bound from being rounded down. Taking the largest
        // over all factors lets the engine change without resizing the dry lines.
        const int bound =
            (oversamplingLatency (k) + coreResamplerLatency (coreDecimationOf (k)) + 20 * slowest + f) / f + 1;
        longest = std::max (longest, bound);
    }

    // The lines also keep a block and a settle length before it, from which a resting engine is woken.
    const int block = std::max (hostBlockSize, 1);
    // A block of 512 with a settle length of 90 needs 603 samples, which wins over a longest
    // latency of 300 with its 303.
    const int length = std::max (std::max (longest + 2, 1) + 1, block + longestSettle + 1);

    for (auto& line : set.dryLines)
        line.resize (length);

    set.wakeScratch.setSize (2, block);
    set.wakeScratch.clear();
}

void resetActiveEngine (EngineSet& set) noexcept
{
    auto* engine = set.active();

    if (engine == nullptr)
        return;

    resetEngineRuntime (*engine);
    // The engine restarts from silence, so the settle count starts again at the length for its own
    // factor.
    set.settleSamples = settleLength (engine->factorIndex);
}

} // namespace kolvaray
