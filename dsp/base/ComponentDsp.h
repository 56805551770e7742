#pragma once

#include "dsp/base/ProcessContext.h"
#include "engine/model/SlotRecords.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace kolvaray
{

struct StereoTap;

// Base of every module a channel chain runs. The chain talks to a module only through
// these virtual operations, in this order, and processes it only through processSlot.
//
// Construction, prepare and the first reset run on the message thread before the audio
// thread can see the module; everything else but refreshOffline runs on the audio thread,
// reset included, so none of it may allocate.
//
// A class that overrides prepare does its own set-up and ends with ComponentDsp::prepare,
// which sizes the dry copy and calls reset through the virtual table.
class ComponentDsp
{
public:
    ComponentDsp() = default;
    virtual ~ComponentDsp();

    virtual void prepare (double newSampleRate, int maxBlockSize);
    virtual void reset();
    virtual void process (juce::AudioBuffer<float>& block, const SlotRecord& slot, const ProcessContext& ctx) = 0;

    // True when the record asks for a discrete change that would be heard now; the chain
    // then fades the channel out, calls applyStructural at silence and fades back in.
    virtual bool needsGlide (const SlotRecord& slot);
    virtual void applyStructural (const SlotRecord& slot);

    // Every block, bypassed slots included: adopt discrete changes that cannot be heard.
    virtual void applyStructuralIfSilent (const SlotRecord& slot);

    // Instead of the slot step for a bypassed slot; modules with latency keep delaying.
    virtual void processBypassed (juce::AudioBuffer<float>& block, const ProcessContext& ctx);
    virtual void resetForBypass();

    // Message-thread rebuild of heavy data after a sync.
    virtual void refreshOffline (int cabinet, int mode);

    virtual float getMeter();
    virtual int getLatencySamples();
    virtual StereoTap* getTap();

    // The chain copies the slot's record here at creation and before every block.
    SlotRecord record{};
    double sampleRate = 96000.0;
    juce::AudioBuffer<float> dry{2, 0}; // the slot step's dry copy, 2 channels of the maximum block
    float lastMix = -1.0f;              // Mix the previous block ended on; -1 unset

    JUCE_DECLARE_NON_COPYABLE (ComponentDsp)
};

// The slot step: brackets the module with its stereo tap while a card listens, and
// crossfades dry and wet with the record's Mix for kinds that do not mix themselves.
void processSlot (ComponentDsp& module, juce::AudioBuffer<float>& block, const SlotRecord& slot,
                  const ProcessContext& ctx);

// The dry/wet part of the slot step. The Mix ramps linearly across the block from the
// previous block's value and reaches the new one on the last sample.
void processSlotWithMix (ComponentDsp& module, juce::AudioBuffer<float>& block, const SlotRecord& slot,
                         const ProcessContext& ctx);

} // namespace kolvaray
