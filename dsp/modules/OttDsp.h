#pragma once

#include "CompressorCore.h"
#include "DynamicsBlocks.h"
#include "DynamicsTaps.h"
#include "dsp/base/ComponentDsp.h"
#include "dsp/base/MixHelpers.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <memory>

namespace kolvaray
{

// One block's OTT controls, as the slot gives them.
struct OttSettings
{
    float input = 0.0f;  // dB of drive
    float output = 0.0f; // dB of makeup
    float depth = 0.5f;
    float up = 1.0f;
    float down = 1.0f;
    float time = 0.5f;
    float lowSplit = 88.0f;
    float highSplit = 2500.0f;
    float mix = 1.0f;
    std::uint8_t legacyVoicing = 0;
    float attack = 10.0f;   // ms, legacy voicing
    float release = 150.0f; // ms, legacy voicing
    float lowGain = 0.0f;   // dB
    float midGain = 0.0f;
    float highGain = 0.0f;
};

OttSettings makeOttSettings (const SlotRecord& slot) noexcept;

// The OTT's signal path: drive, the compressor core's three-band upward/downward mode, makeup, and a
// dry/wet mix whose dry side runs through the allpasses of the band split so the two never comb.
class OttCore
{
public:
    // Message thread: sizes the mixer and the dry copy for the block size.
    void prepare (double newSampleRate, int maxBlockSize);
    void reset() noexcept;

    // At most the prepared block size.
    void process (juce::AudioBuffer<float>& buffer, const OttSettings& settings, bool midSide) noexcept;

    // The voicing of older states: fixed splits, its own attack and release, a mix inside the core.
    void processLegacyV8 (juce::AudioBuffer<float>& buffer, const OttSettings& settings) noexcept;

    int getMaxBlockSize() const noexcept { return dryCopy.getNumSamples(); }

    // Results of the last block.
    float bandGains[MultibandUpDown::numBands] = {}; // dB, signed
    float inputPeak = 0.0f;
    float outputPeak = 0.0f;

    double sampleRate = 48000.0;
    CompressorCore compressor;
    DryWetMixer mixer;
    juce::AudioBuffer<float> dryCopy{2, 0}; // the untouched input, for the fade to it at MIX 0
    float dryFade = -1.0f;                  // 1 while the output is the input; -1 unset
    Biquad dryAllpasses[4];                 // low split of channel 0, 1; high split of channel 0, 1
    float smoothedLowSplit = 120.0f;
    float smoothedHighSplit = 2500.0f;
    float designedLowSplit = -1.0f;
    float designedHighSplit = -1.0f;
    float lastInputGain = -1.0f;

private:
    void applyInputGain (juce::AudioBuffer<float>& buffer, float inputDb, int numSamples) noexcept;
    CompCoreSettings makeCoreSettings (const OttSettings& settings) const noexcept;
    void updateDryAllpasses (const OttSettings& settings) noexcept;
    void allpassDry (int numSamples) noexcept;
    void fadeToInput (juce::AudioBuffer<float>& buffer, float target, int numSamples) noexcept;
    void copyInput (const juce::AudioBuffer<float>& buffer, int numSamples) noexcept;
    void takeResults() noexcept;
};

// The OTT module: three-band upward and downward compression that mixes itself and feeds the OTT tap.
class OttDsp : public ComponentDsp
{
public:
    OttDsp() = default;
    ~OttDsp() override;

    void prepare (double newSampleRate, int maxBlockSize) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& block, const SlotRecord& slot, const ProcessContext& ctx) override;

    // The band gain of the largest magnitude, with its sign.
    float getMeter() override;

    OttTap tap;
    OttCore core;

private:
    void processChunk (juce::AudioBuffer<float>& block, const SlotRecord& slot, const OttSettings& settings,
                       const ProcessContext& ctx);
};

std::unique_ptr<OttDsp> makeOttDsp();

} // namespace kolvaray
