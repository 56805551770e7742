#pragma once

#include "dsp/base/ComponentDsp.h"
#include "dsp/base/MixHelpers.h"
#include "dsp/base/StereoTap.h"
#include "dsp/modules/ReverbEngines.h"
#include "dsp/modules/ReverbSettings.h"
#include "dsp/modules/RoomReverb.h"

namespace kolvaray
{

// REVERB: the algorithmic reverb (ENGINE 0) or the room reverb (ENGINE 1 and 2), one per block,
// with its own dry/wet mix. The engine not in use rests cleared.
class RoomDsp final : public ComponentDsp
{
public:
    RoomDsp() = default;
    ~RoomDsp() override;

    void prepare (double newSampleRate, int maxBlockSize) override;
    void reset() override;
    void process (juce::AudioBuffer<float>& block, const SlotRecord& slot, const ProcessContext& ctx) override;
    float getMeter() override;
    StereoTap* getTap() override;

    // One block with settings already read; the meter becomes the block's wet peak.
    void renderReverb (juce::AudioBuffer<float>& block, const ReverbSettings& s, bool midSide) noexcept;

    StereoTap tap;
    float meter = 0.0f;
    ReverbCore core;
    ReverbTail tail;
    DryWetMixer mixer;

private:
    void restCore() noexcept;
    void restTail() noexcept;
};

} // namespace kolvaray
