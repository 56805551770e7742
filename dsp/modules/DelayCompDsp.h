#pragma once

#include "dsp/base/ComponentDsp.h"
#include "dsp/base/MixHelpers.h"
#include "dsp/base/StereoTap.h"
#include "engine/model/ModuleKinds.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <cstdint>

namespace kolvaray
{

// One note value of the synced time: its length in beats and the name the card shows.
struct DelayDivision
{
    float beats;
    const char* name;
};

inline constexpr int kNumDelayDivisions = 18;

inline constexpr DelayDivision kDelayDivisions[kNumDelayDivisions] = {
    {1.0f / 24.0f, "1/64T"}, {1.0f / 16.0f, "1/64"}, {1.0f / 12.0f, "1/32T"}, {3.0f / 32.0f, "1/64D"},
    {1.0f / 8.0f, "1/32"},   {1.0f / 6.0f, "1/16T"}, {3.0f / 16.0f, "1/32D"}, {1.0f / 4.0f, "1/16"},
    {1.0f / 3.0f, "1/8T"},   {3.0f / 8.0f, "1/16D"}, {1.0f / 2.0f, "1/8"},    {2.0f / 3.0f, "1/4T"},
    {3.0f / 4.0f, "1/8D"},   {1.0f, "1/4"},          {4.0f / 3.0f, "1/2T"},   {3.0f / 2.0f, "1/4D"},
    {2.0f, "1/2"},           {3.0f, "1/2D"},
};

struct DelayParams
{
    float timeMs = 250.0f;
    float feedback = 0.35f;
    float wetLevel = 1.0f;
    float highCutHz = 8000.0f;
    float lowCutHz = 100.0f;
    std::int32_t division = 10;
    bool sync = false;
    bool pingPong = false;
};

// Stereo feedback delay line with a low-pass and a high-pass on every repeat. Time, wet level and
// feedback glide linearly (150, 20 and 50 ms) so that no change clicks.
class DelayCore
{
public:
    static constexpr double maxSeconds = 4.0;

    void prepare (double newSampleRate, int maxBlockSize);
    void reset() noexcept;

    // bpm <= 0 means the host gives no tempo: a synced time then falls back to timeMs.
    void process (juce::AudioBuffer<float>& block, const DelayParams& params, double bpm) noexcept;

    // The delay in samples that params ask for at this rate and tempo, before the glide.
    double targetDelaySamples (const DelayParams& params, double bpm) const noexcept;

    double sampleRate = 48000.0;
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear> line;
    juce::dsp::StateVariableTPTFilter<float> highCut;
    juce::dsp::StateVariableTPTFilter<float> lowCut;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> delaySamples;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> wetLevel;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> feedback;
    bool idle = false; // cleared once while the mix rests at 0; the next audible block starts empty
};

// DELAY: free or tempo-synced echoes with feedback, filters and ping-pong. It mixes itself, and keeps
// the wet peak of each block as its meter and as the level its card reads from the tap.
class DelayCompDsp final : public ComponentDsp
{
public:
    enum Param : int
    {
        timeParam = 0,
        syncParam,
        feedbackParam,
        lowCutParam,
        highCutParam,
        pingParam,
        mixParam,
        divisionParam
    };
    static_assert (namesEveryRow (moduleParams::delay, {{timeParam, "Time"},
                                                        {syncParam, "Sync"},
                                                        {feedbackParam, "Fb"},
                                                        {lowCutParam, "LowCut"},
                                                        {highCutParam, "HighCut"},
                                                        {pingParam, "Ping"},
                                                        {mixParam, "Mix"},
                                                        {divisionParam, "Div"}}),
                   "the positions must name the rows of the DELAY's parameter table");

    DelayCompDsp();

    void prepare (double newSampleRate, int maxBlockSize) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& block, const SlotRecord& slot, const ProcessContext& ctx) override;
    float getMeter() override;
    StereoTap* getTap() override;

    static DelayParams paramsFrom (const SlotRecord& slot) noexcept;

    StereoTap tap;
    float meter = 0.0f;
    DelayCore core;
    DryWetMixer mixer;
};

} // namespace kolvaray
