#pragma once

#include "engine/model/EngineConfig.h"
#include "engine/runtime/EngineOversampler.h"
#include "engine/runtime/SceneRuntime.h"

#include <juce_core/juce_core.h>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace kolvaray
{

constexpr int kNumOversamplingFactors = 4; // factor index 0..3: 1x, 2x, 4x, 8x

// A per-sample delay of 0 to size - 1 samples.
struct SampleDelay
{
    std::vector<float> memory = std::vector<float> (2, 0.0f);
    std::int32_t writeIndex = 0;

    // Message thread: n zero samples.
    void resize (int n);
    void clear() noexcept;

    // The sample written delay places before the one written now; write comes first. Defined here,
    // since the processor calls them per sample.
    void write (float x) noexcept { memory[(size_t) writeIndex] = x; }

    float tap (int delay) const noexcept
    {
        const int size = (int) memory.size();
        int position = writeIndex - std::clamp (delay, 0, size - 1);

        if (position < 0)
            position += size;

        return memory[(size_t) position];
    }

    void advance() noexcept
    {
        if (++writeIndex >= (int) memory.size())
            writeIndex = 0;
    }

    float process (float x, int delay) noexcept
    {
        write (x);
        const float y = tap (delay);
        advance();
        return y;
    }
};

// The audio engine at one oversampling factor: the oversampler, both scenes and the delay that
// brings the total latency to whole host samples.
class EngineRuntime
{
public:
    explicit EngineRuntime (int factorIndex);

    std::int32_t factorIndex = 1;
    std::int32_t factor = 2;
    std::int32_t coreOffset = 12;
    EngineOversampler oversampler{2};
    double engineRate = 96000.0;
    bool prepared = false;
    SceneRuntime scenes[2];
    SampleDelay alignLines[2];
    std::int32_t limiterLatency = 0;
    std::int32_t distLatency = 0;
    std::int32_t ampLatency = 0;

    // The oversampler and the alignment lines have skipped input while nothing was rendered, so
    // their state is stale until they are woken on recent input.
    bool resting = false;

    // 1 for the 1x and 2x engines, else factor / 2: the core stage never runs above twice the host rate.
    int coreDecimation() const noexcept { return factorIndex <= 1 ? 1 : factor / 2; }

    JUCE_DECLARE_NON_COPYABLE (EngineRuntime)
};

// The processor's engine pool: up to four engines created on demand, and the dry delay the
// output stage mixes against.
struct EngineSet
{
    std::unique_ptr<EngineRuntime> engines[kNumOversamplingFactors];
    std::atomic<std::int32_t> requestedIndex{1};
    std::atomic<std::int32_t> activeIndex{1};
    juce::CriticalSection lock;
    double hostRate = 0.0;
    std::int32_t blockSize = 0;
    std::int32_t settleSamples = 0;
    // Host samples the wet fade stays at 0 after the scenes restarted from a reset: until their delay
    // lines have filled, the render holds silence where the dry sound plays.
    std::int32_t fadeHoldSamples = 0;
    std::int32_t dryLatency = 0;
    std::int32_t previousDryLatency = 0;
    float dryCrossfade = 0.0f;
    float dryCrossfadeStep = 0.004f;
    SampleDelay dryLines[2];

    // Host-rate room for waking a resting engine on the input the dry lines still hold.
    juce::AudioBuffer<float> wakeScratch;

    // The active engine; it exists and is prepared before it becomes active.
    EngineRuntime* active() const noexcept;
};

// The library cascade the engine's oversampler reproduces: the same stages, for comparison.
void configureOversampling (juce::dsp::Oversampling<float>& oversampler, int stages);

// Engine-rate samples of the oversampler's round trip at this factor index.
std::int32_t oversamplingLatency (int factorIndex);

// Host samples an engine at this factor index runs after a reset before its output is trusted;
// its oversampler's memory is shorter.
std::int32_t settleLength (int factorIndex);

void setEngineRate (EngineRuntime& engine, double hostRate);
void prepareEngineRuntime (EngineRuntime& engine, double hostRate, int hostBlockSize);
void resetEngineRuntime (EngineRuntime& engine) noexcept;

// Message thread: brings both scenes up to the configuration under this engine's rate factor.
void syncEngineRuntime (EngineRuntime& engine, const EngineConfig& config);

// Host samples from the engine's input to its output for a configuration latency L.
std::int32_t engineLatency (const EngineRuntime& engine, std::int32_t configLatency) noexcept;

// The delay that makes the engine's total a whole number of host samples, in engine samples.
std::int32_t alignmentDelay (const EngineRuntime& engine, std::int32_t configLatency) noexcept;

// Engine-rate samples: the larger scene's MASTER plus slowest stored band, made even.
std::int32_t computeConfigLatency (const EngineRuntime& engine, const EngineConfig& config) noexcept;

EngineRuntime* getOrCreateEngine (EngineSet& set, int factorIndex);
void prepareEngines (EngineSet& set, double hostRate, int hostBlockSize, int factorIndex);
void resetActiveEngine (EngineSet& set) noexcept;

} // namespace kolvaray
