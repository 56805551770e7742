#pragma once

#include "dsp/base/ProcessContext.h"
#include "dsp/drive/AlignDelay.h"
#include "engine/model/SceneRecord.h"
#include "engine/runtime/BandSplitter.h"
#include "engine/runtime/BandSumming.h"
#include "engine/runtime/ChainProcessor.h"
#include "engine/runtime/CoreResampler.h"
#include "engine/runtime/CoreStage.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cstdint>
#include <memory>

namespace kolvaray
{

constexpr int kNumSceneChains = kMaxBandsPerScene + 1;

// The live parameters of the scene's dominant DISTORT slot after links, for the core stage's voice.
using DominantSnapshot = DominantParameters;
constexpr int kMasterChain = kMaxBandsPerScene; // chains 0..19 render band slots

// One scene (SCENE_D or SCENE_E) of one engine instance, rendered at the engine rate: its
// MASTER chain or its bands followed by the MASTER, its character core stage behind the core
// resampler, and the fade against its own latency-aligned dry signal by the eye's depth.
class SceneRuntime
{
public:
    SceneRuntime();
    ~SceneRuntime();

    DominantSnapshot snapshot;
    double sampleRate = 96000.0;
    std::int32_t limiterLatency = 0;
    std::int32_t distLatency = 0;
    std::int32_t ampLatency = 0;

    std::array<std::unique_ptr<ChainProcessor>, kNumSceneChains> chains;

    float bandGain[kMaxBandsPerScene];
    bool skipped[kMaxBandsPerScene] = {};
    bool asleep[kMaxBandsPerScene] = {};
    std::int32_t quietSamples[kMaxBandsPerScene] = {};

    BandSplitter splitter;
    juce::AudioBuffer<float> bandBuffers[kMaxRegions];
    juce::AudioBuffer<float> sumBuffer;
    BandLines bandLines;

    CoreStage coreStage;
    CoreResampler coreResampler;
    std::int32_t coreLatency = 12;

    juce::AudioBuffer<float> dryBuffer;
    AlignDelay sceneLines[2];

    JUCE_DECLARE_NON_COPYABLE (SceneRuntime)
};

// Message thread: creates, prepares and resets what the record's channels need.
void syncSceneRuntime (SceneRuntime& scene, const SceneRecord& record);

// Message thread, while the engine instance is not rendering.
void prepareChainProcessors (SceneRuntime& scene, double engineRate, int engineBlockSize);
void prepareScene (SceneRuntime& scene, double engineRate, int engineBlockSize, int coreDecimation);

void resetScene (SceneRuntime& scene) noexcept;
void resetChainProcessors (SceneRuntime& scene) noexcept;

// Audio thread. depth: one value per sample of the block, the scene's side of the eye.
void processScene (SceneRuntime& scene, juce::AudioBuffer<float>& block, const SceneRecord& record, const float* depth,
                   const float* macroValues, const ProcessContext& context) noexcept;

void processMultiband (SceneRuntime& scene, juce::AudioBuffer<float>& block, const SceneRecord& record, float eyeDepth,
                       const float* macroValues, const ProcessContext& context) noexcept;
bool processBand (SceneRuntime& scene, juce::AudioBuffer<float>& view, const ChannelRecord& channel,
                  const BandRecord& band, const ProcessContext& context, bool skip) noexcept;
void processMasterAfterBands (SceneRuntime& scene, juce::AudioBuffer<float>& block, const SceneRecord& record,
                              float eyeDepth, const float* macroValues, const ProcessContext& context,
                              std::int32_t bandTarget) noexcept;

} // namespace kolvaray
