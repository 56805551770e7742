#pragma once

#include "dsp/base/ComponentDsp.h"
#include "dsp/base/ProcessContext.h"
#include "dsp/drive/AlignDelay.h"
#include "engine/model/SlotRecords.h"
#include "engine/runtime/ModuleFactory.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace kolvaray
{

class FusedClipHost;
class LinkedToneHost;

// The live form of one channel (MASTER or a band) of one scene in one engine instance: it owns
// the channel's modules by stage id, runs them in the record's order, mixes the result against
// the channel's input, applies the channel gain, aligns the output to the latency it is given,
// and fades the channel out and in over 3 ms around every structural change.
//
// Modules are created and prepared only on the message thread, under the chain's lock. The audio
// thread reads the module table without locking: an entry is published only after its module is
// prepared, reset and given its record, and entries are never removed while the chain exists.
class ChainProcessor
{
public:
    using ModuleMaker = std::unique_ptr<ComponentDsp> (*) (std::int32_t typeId);

    // chainIndex: 0..19 for the band chains, 20 for MASTER.
    explicit ChainProcessor (int chainIndex, ModuleMaker maker = createDsp);
    ~ChainProcessor();

    // Message thread, while no audio runs through the chain.
    void prepare (double newSampleRate, int newMaxBlockSize);

    // Audio or message thread; allocates nothing. The next block applies the topology afresh,
    // which resets every module of its record.
    void reset();

    // Audio thread: the block in place, the record after the scene applied its links. A block
    // longer than the prepared size is run in pieces of the prepared size.
    void run (juce::AudioBuffer<float>& block, const ChannelRecord& record, const ProcessContext& ctx);

    // The module of a stage id, or null (also for ids outside 0..169). Any thread.
    ComponentDsp* getModule (int stageId) const noexcept;

    int getChainIndex() const noexcept { return chainIndex; }
    int getChainLatency() const noexcept { return chainLatency; }
    double getSampleRate() const noexcept { return sampleRate; }
    int getMaxBlockSize() const noexcept { return maxBlockSize; }
    bool isPrepared() const noexcept { return prepared; }

    // Written by the audio thread, read by the views.
    std::atomic<float> peak{0.0f};      // output peak, decaying by x 0.9 per block
    std::atomic<float> compMeter{0.0f}; // meter of the first COMP of the record
    std::atomic<float> gateMeter{0.0f}; // meter of the first GATE of the record

private:
    friend void syncChain (ChainProcessor& chain, const ChannelRecord& record);

    // Returns the output peak, or a negative value when the channel is off.
    float runPiece (juce::AudioBuffer<float>& block, const ChannelRecord& record, const ProcessContext& ctx);
    void applyTopology (const ChannelRecord& record);
    void runSlots (juce::AudioBuffer<float>& block, const ChannelRecord& record, const ProcessContext& ctx);
    bool structuralChangePending (const ChannelRecord& record);
    void undoLinkedTones (int distortEntry, juce::AudioBuffer<float>& block) noexcept;
    void publishMeters (const ChannelRecord& record, float blockPeak) noexcept;

    ModuleMaker maker;
    juce::CriticalSection moduleLock;

    std::array<std::unique_ptr<ComponentDsp>, kNumStageIds> owned;
    std::array<std::atomic<ComponentDsp*>, kNumStageIds> modules{};

    // Set together with a module, before its entry in modules is published.
    std::array<FusedClipHost*, kNumStageIds> fusedClipHosts{};
    std::array<LinkedToneHost*, kNumStageIds> linkedToneHosts{};

    double sampleRate = 96000.0;
    int maxBlockSize = 512;
    bool prepared = false;

    juce::AudioBuffer<float> dry{2, 0};
    std::array<AlignDelay, 2> dryLines, outLines;

    std::int32_t chainLatency = 0;
    const std::int32_t chainIndex;

    std::array<std::uint16_t, kMaxModulesPerChannel> signature{};
    std::int32_t signatureCount = 0;
    bool topologyApplied = false;

    float glideGain = 1.0f;
    float glideStep = 0.01f;
    std::int32_t glideDir = 0; // -1 fading out, 0 idle, +1 fading in

    JUCE_DECLARE_NON_COPYABLE (ChainProcessor)
};

// Message thread: creates, prepares and resets the modules the record needs that the chain does
// not own yet, then rebuilds the AMP cabinets of the record outside the lock.
void syncChain (ChainProcessor& chain, const ChannelRecord& record);

// The LIMITER module's latency at a rate (48 kHz for a rate that is not positive).
std::int32_t limiterLatencyBound (double sampleRate) noexcept;

// The most a chain of ten slots can delay: 20 x the largest of the AMP, DISTORT and LIMITER bounds.
std::int32_t maxChainLatency (double sampleRate);

// What a channel will report once its modules run: 0 when it is off, else the sum over its slots,
// bypassed ones included, of the LIMITER bound per LIMITER and the DISTORT or AMP bound per
// latency-compensated DISTORT or AMP.
std::int32_t channelLatency (const ChannelRecord& record, std::int32_t limiterLatency, std::int32_t distLatency,
                             std::int32_t ampLatency) noexcept;

} // namespace kolvaray
