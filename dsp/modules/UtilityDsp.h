#pragma once

#include "GateDsp.h"
#include "WidthDsp.h"
#include "dsp/base/ComponentDsp.h"
#include "dsp/base/StereoTap.h"
#include "engine/model/ModuleKinds.h"

#include <memory>

namespace kolvaray
{

// Rate, 10 ms frequency glide and 5 ms fade shared by UTILITY's two filters.
struct OnePoleShared
{
    double sampleRate = 48000.0;
    float smoothing = 0.0f;
    float fadeStep = 0.0f;

    void prepare (double newSampleRate) noexcept;
};

// First-order low- or high-pass (trapezoidal one-pole) that fades in and out over 5 ms when switched.
struct OnePoleFilter
{
    float state[2] = {};
    float g = -1.0f; // smoothed tan(pi f / fs); -1 unset
    float fade = 0.0f;

    void reset() noexcept;
    void process (juce::AudioBuffer<float>& buffer, const OnePoleShared& shared, bool active, float frequency,
                  bool highPass) noexcept;
};

// UTILITY: mono bass, gain, balance and polarity, low-pass and high-pass, in that order. The chain mixes it
// and captures its stereo tap.
class UtilityDsp final : public ComponentDsp
{
public:
    enum Param : int
    {
        gainParam = 0,
        panParam,
        invertLeftParam,
        invertRightParam,
        monoParam,
        lowPassParam,
        highPassParam,
        mixParam
    };
    static_assert (namesEveryRow (moduleParams::utility, {{gainParam, "Gain"},
                                                          {panParam, "Pan"},
                                                          {invertLeftParam, "PolL"},
                                                          {invertRightParam, "PolR"},
                                                          {monoParam, "Mono"},
                                                          {lowPassParam, "Lpf"},
                                                          {highPassParam, "Hpf"},
                                                          {mixParam, "Mix"}}),
                   "the positions must name the rows of the UTILITY's parameter table");

    void prepare (double newSampleRate, int maxBlockSize) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& block, const SlotRecord& slot, const ProcessContext& ctx) override;
    StereoTap* getTap() override;

    void applyBalancePolarity (juce::AudioBuffer<float>& block, const SlotRecord& slot, bool midSide) noexcept;

    StereoTap tap;
    WidthCore width;
    GateCore gainStage;
    float lastLeftGain = 1.0f;
    float lastRightGain = 1.0f;

    struct Filters
    {
        OnePoleShared shared;
        OnePoleFilter lowPass;
        OnePoleFilter highPass;
    } filters;
};

std::unique_ptr<UtilityDsp> makeUtilityDsp();

} // namespace kolvaray
