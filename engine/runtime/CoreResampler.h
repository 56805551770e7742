#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <vector>

namespace kolvaray
{

struct CoreStage;

// One 2x half-band FIR stage: a decimator and an interpolator sharing one coefficient table.
// Each history stores every sample twice, so the newest N samples are always contiguous.
struct ResamplerStage
{
    std::vector<float> coefficients;
    std::vector<float> decimationHistory[2];
    std::vector<float> interpolationHistory[2];
    std::int32_t decimationPosition[2] = {};
    std::int32_t interpolationPosition[2] = {};
};

// Runs a scene's character core stage at no more than twice the host rate: in the 4x and 8x
// engines the block is halved once or twice around it.
struct CoreResampler
{
    std::int32_t factor = 1; // 1, 2 or 4
    std::int32_t stageCount = 0;
    ResamplerStage stages[2];
    juce::AudioBuffer<float> intermediate[2]; // stage s's output when decimating
    std::vector<float> control;
};

// The half-band tables, designed once per process: below 0.3 the 0.25 transition width, else 0.375.
const std::vector<float>& halfbandCoefficients (float transitionWidth);
std::vector<float> designHalfbandTable (float transitionWidth);

// Engine-rate samples the core stage adds behind a resampler of this factor (the stage's own 12 included).
std::int32_t coreResamplerLatency (int factor);

// Message thread. d is the core decimation: 4 gives two stages, 2 one, anything else none.
void prepareCoreResampler (CoreResampler& resampler, int decimation, int engineBlockSize);
void clearResamplerStage (ResamplerStage& stage) noexcept;
void clearSceneFilters (CoreResampler& resampler) noexcept;

// depth: one control value per engine-rate sample of the block.
void processCoreResampled (CoreResampler& resampler, CoreStage& stage, juce::AudioBuffer<float>& block,
                           const float* depth) noexcept;

} // namespace kolvaray
