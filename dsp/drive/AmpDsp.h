#pragma once

#include "AlignDelay.h"
#include "AmpControls.h"
#include "AmpVoicing.h"
#include "AutoTrim.h"
#include "CabinetStage.h"
#include "DriveTables.h"
#include "FracDelay.h"
#include "HarmonicTap.h"
#include "LowKeep.h"
#include "dsp/base/ComponentDsp.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace kolvaray
{

class SpreadCore;

// The AMP module: one of fifteen amp models, then an optional cabinet, a clean low band past
// both, output gain, a loudness-matching trim, a Haas spread and its own dry/wet mix.
//
// A slot whose behaviour asks for the model kernels and latency compensation runs the model kernels
// and aligns dry, wet and kept lows to the largest model latency at the running rate, which it
// reports and keeps while bypassed; otherwise the low-latency kernels run (but for models 13 and
// 14) and no latency is reported.
class AmpDsp : public ComponentDsp
{
public:
    // The scene's convolution queue, which the cabinet no longer needs: its engines are built on the
    // message thread.
    AmpDsp();
    ~AmpDsp() override;

    void prepare (double newSampleRate, int maxBlockSize) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& block, const SlotRecord& slot, const ProcessContext& ctx) override;
    bool needsGlide (const SlotRecord& slot) override;
    void applyStructural (const SlotRecord& slot) override;
    void processBypassed (juce::AudioBuffer<float>& block, const ProcessContext& ctx) override;

    // Message thread: builds and installs the cabinet's response when cabinet or variant changed.
    // mode 0 and 1 choose the energy and the RMS-scaled response, 2 the balanced one.
    void refreshOffline (int cabinet, int mode) override;

    int getLatencySamples() override;

    std::int32_t getLatchedModel() const noexcept { return latchedModel; }
    bool isModelLatched() const noexcept { return modelLatched != 0; }
    std::int32_t getMaxLatency() const noexcept { return maxLatency; }
    std::int32_t getModelLatency (int model) const noexcept;
    std::int32_t getCabKey() const noexcept { return cabKey.load (std::memory_order_acquire); }
    float getAutoTrimDb() const noexcept { return autoTrim.getTrimDb(); }
    const CabStage& getCabStage() const noexcept { return cab; }

    // The harmonic analyzer of the AMP card reads it while attached.
    HarmonicTap tap;

private:
    using GainSmoother = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Multiplicative>;

    struct FadeIn
    {
        float position = 1.0f; // 1: finished
        float step = 0.0005f;
    };

    // The block's mix value at sample i, reaching `to` on the last sample.
    struct MixRamp
    {
        float from = 1.0f;
        float to = 1.0f;
        int numSamples = 1;

        float at (int i) const noexcept { return from + (to - from) * (float) (i + 1) / (float) numSamples; }
    };

    // The cabinet's share of the block, fading in and out when the cabinet is switched.
    struct CabBlend
    {
        float start = 0.0f;
        float step = 0.0f;
        bool fading = false;

        float at (int i) const noexcept { return juce::jlimit (0.0f, 1.0f, start + step * (float) (i + 1)); }
    };

    struct FinishSettings
    {
        float gain = 1.0f;
        float cabAmount = 1.0f;
        bool mixDone = false;
        bool smoothedOutGain = false;
        bool autoTrimOn = false;
    };

    void processChunk (juce::AudioBuffer<float>& block, const SlotRecord& slot, const ProcessContext& ctx);
    void latch (const SlotRecord& slot) noexcept;
    void alignModelPath (juce::AudioBuffer<float>& block, int nch, int n, int model, bool lowKeepOn) noexcept;
    void delayWet (juce::AudioBuffer<float>& block, int nch, int n, int requested) noexcept;
    void dcBlockAndTrim (juce::AudioBuffer<float>& block, int nch, int n, float gain) noexcept;
    CabBlend runCabinet (juce::AudioBuffer<float>& block, int nch, int n, bool cabinetOn) noexcept;
    void finishOutput (juce::AudioBuffer<float>& block, int nch, int n, const MixRamp& mix, const CabBlend& blend,
                       const FinishSettings& settings) noexcept;
    void moveOutGain (float target) noexcept;
    bool clearIfNotFinite (juce::AudioBuffer<float>& block, int nch, int n) noexcept;

    FadeIn fadeIn;

    // Owned through a pointer so that this header does not carry the spread core's filter types
    // into every file that creates modules.
    std::unique_ptr<SpreadCore> spread;
    AmpVoicing voicing;
    LowKeepStage lowKeep;
    GainSmoother outGain{1.0f};
    float dcIn[2] = {};
    float dcOut[2] = {};
    float dcCoefficient = 0.999f;
    std::int32_t latchedModel = 0;
    std::uint8_t modelLatched = 0;
    std::uint8_t snapOutGain = 1;
    std::uint8_t cabWasActive = 0;
    float previousMix = -1.0f;
    std::array<AlignDelay, 2> dryAlign;
    std::array<AlignDelay, 2> wetAlign;
    AlignDelay lowKeepAlign;
    std::uint8_t lowKeepWasOn = 0;
    std::array<FracDelay, 2> wetFrac;
    std::array<std::int32_t, numAmpModels> latencyByModel{};
    std::int32_t maxLatency = 0;
    CabStage cab;
    std::atomic<std::int32_t> cabKey{-1};
    AutoTrim autoTrim;
    juce::AudioBuffer<float> dryCopy{2, 0};

    // The cabinet's input while its share fades, and the share itself.
    juce::AudioBuffer<float> cabInput{2, 0};
    float cabShare = 0.0f;
    float cabShareStep = 1.0f;
    std::uint8_t snapCabShare = 1;
    int preparedBlockSize = 0;
};

} // namespace kolvaray
