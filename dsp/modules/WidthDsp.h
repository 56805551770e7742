#pragma once

#include "dsp/base/ComponentDsp.h"
#include "dsp/base/StereoTap.h"
#include "engine/model/ModuleKinds.h"

namespace kolvaray
{

// Stereo width with an optional mono-below: the side is scaled by the width and, below the mono
// frequency, removed by a fourth-order high-pass while the mid runs through the matching second-order
// allpass, so mid and filtered side stay in phase.
struct WidthCore
{
    struct Stage
    {
        float i1 = 0.0f;
        float i2 = 0.0f;

        void clear() noexcept { i1 = i2 = 0.0f; }
    };

    double sampleRate = 48000.0;
    Stage sideHighPass1, sideHighPass2, midAllpass;
    float smoothing = 0.0f; // 10 ms glide of the filter frequency
    float fadeStep = 0.0f;  // 5 ms fade of mono in or out
    float lastWidth = -1.0f;
    float monoAmount = 0.0f;
    float g = -1.0f; // smoothed tan(pi f / fs); -1 unset
    float a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
    float coefficientG = -1.0f;
    bool firstBlock = true;

    void prepare (double newSampleRate) noexcept;
    void reset() noexcept;
    void process (juce::AudioBuffer<float>& buffer, float width, float monoFrequency, bool midSide) noexcept;
};

// WIDTH: the width core on the slot's parameters; the chain mixes it and captures its stereo tap.
class WidthDsp final : public ComponentDsp
{
public:
    enum Param : int
    {
        widthParam = 0,
        monoParam,
        mixParam
    };
    static_assert (namesEveryRow (moduleParams::width, {{widthParam, "Width"}, {monoParam, "Mono"}, {mixParam, "Mix"}}),
                   "the positions must name the rows of the WIDTH's parameter table");

    void prepare (double newSampleRate, int maxBlockSize) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& block, const SlotRecord& slot, const ProcessContext& ctx) override;
    StereoTap* getTap() override;

    StereoTap tap;
    WidthCore core;
};

} // namespace kolvaray
