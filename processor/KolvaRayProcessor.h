#pragma once

#include "engine/model/EngineConfig.h"
#include "engine/runtime/EngineSet.h"
#include "processor/AnalysisRings.h"
#include "processor/BlockGuard.h"
#include "processor/CeilingLimiter.h"
#include "processor/HostParameters.h"
#include "processor/LinearSmoother.h"
#include "processor/LoudnessMeter.h"
#include "processor/PluginState.h"
#include "processor/RenderState.h"
#include "processor/WaitableAsyncUpdater.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <vector>

// The effect as a host or the standalone program sees it: the 18 host parameters, the engine pool with
// the hand-over of immutable engine configurations to the audio thread, the block processing around the
// engine render (input gain, dry delay, mid/side, dry/wet, level match, output ceiling), latency and
// tail, and the state.
class KolvaRayProcessor : public juce::AudioProcessor,
                          public juce::VST3ClientExtensions,
                          private juce::ValueTree::Listener,
                          private juce::AudioProcessorValueTreeState::Listener,
                          private juce::AudioProcessorParameter::Listener,
                          private kolvaray::WaitableAsyncUpdater
{
public:
    KolvaRayProcessor();
    ~KolvaRayProcessor() override;

    const juce::String getName() const override { return "Kolva Ray"; }

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds() const override { return tailSeconds; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool supportsMPE() const override { return false; }
    bool isMidiEffect() const override { return false; }

    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    int32_t queryIAudioProcessor (const Steinberg::TUID iid, void** obj) override
    {
        return blockGuard->queryIAudioProcessor (iid, obj);
    }

    // The ENGINE child of the state, created when missing and normalised on every call. Message thread.
    juce::ValueTree getEngineTree();

    // "SCENE_E" for 1, "SCENE_D" for anything else.
    juce::ValueTree getScene (int index);

    // The scene being edited: 1 when the ENGINE tree's "edit" is 1, else 0.
    int getEditScene();

    bool stateUsesV13Limiter() const;
    bool stateUsesV144Output() const;

    // The oversampling factor index 0..3 that "oversample" asks for; "AUTO" is none at 88 kHz and above.
    int getOversamplingIndex() const;

    // Message thread: builds, prepares and publishes the next engine configuration.
    void syncEngine (bool pushMulti);

    // Message thread: a moved "multi" parameter goes into the edited scene, otherwise the edited scene's
    // "multi" comes back into the parameter (written once the message-side lock is released).
    void pushMultiToEngine();

    // After the ENGINE tree was replaced (state restore, preset load): upgrades the chains, forces "msMode"
    // and may switch level match on. Returns the number of modules the upgrade placed.
    int applyEngineStateToParameters (bool mayEnableLevelMatch);

    // For the views: the live chain of a channel (0..19 a band's slot, 20 the MASTER) of a scene (1 SCENE_E,
    // else SCENE_D) in the engine at an oversampling index 0..3; null for another index or an engine not made.
    kolvaray::ChainProcessor* liveChain (int oversamplingIndex, int scene, int channel) const noexcept;

    int getGeneration() const noexcept { return generation; }
    int getReportedLatency() const noexcept { return reportedLatency; }

    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState parameters;
    kolvaray::undo::Session undoSession;
    kolvaray::AbSlots abSlots;

    // Set by the preset load and the state restore to the generation their sync will produce: the audio
    // thread fades the wet signal out and waits for that configuration.
    std::atomic<int> requestedSwitchGeneration{0};

    // Set as the constructor's last step; cleared for the span of a restore.
    std::atomic<bool> constructed{false};

    // Highest magnitudes since the editor last exchanged them with 0.
    std::atomic<float> inputPeak{0.0f};
    std::atomic<float> outputPeak{0.0f};

    juce::AudioProcessLoadMeasurer loadMeasurer;

    // The engine instance the audio thread renders with, for the views.
    std::atomic<int> activeOversamplingIndex{1};

    // For the ENGINE page: the input after the input gain and the output, one mean sample per frame,
    // and the final output per channel.
    kolvaray::AnalysisFifo inputFifo{8192};
    kolvaray::AnalysisFifo outputFifo{8192};
    kolvaray::OutputScopeRing outputScope;

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void valueTreeRedirected (juce::ValueTree& tree) override;
    void parameterChanged (const juce::String& parameterId, float newValue) override;
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}
    void handleAsyncUpdate() override;
    void treeChanged (const juce::ValueTree& tree);

    float rawValue (const std::atomic<float>* value, float fallback) const noexcept;
    kolvaray::StateHooks stateHooks();
    void requestSwitchFade() noexcept;

    // Audio thread, once per sub-block in this order.
    bool pickUpEngineConfig (int numSamples) noexcept;
    void applyPendingLimiterMode() noexcept;
    void applyPendingOversampling() noexcept;

    void fetchParameters() noexcept;
    void setRampRates (kolvaray::EngineRuntime& engine) noexcept;
    bool prepareBlock (juce::AudioBuffer<float>& buffer, int& numChannels) noexcept;
    void processBlockInternal (juce::AudioBuffer<float>& block) noexcept;
    void processBypassedSubBlock (juce::AudioBuffer<float>& block) noexcept;
    void updateDryLatency (bool switched, bool requireSwitch) noexcept;
    void runDryDelay (juce::AudioBuffer<float>& block, float* destination[2], bool withInputGain,
                      float& inputPeakCandidate) noexcept;
    void outputStage (juce::AudioBuffer<float>& block, int numChannels, int numSamples, bool engineIdle,
                      bool engineNeeded) noexcept;
    float ceilingStage (juce::AudioBuffer<float>& block, int numChannels, int numSamples) noexcept;
    void writeScope (const juce::AudioBuffer<float>& block) noexcept;
    void pushMeanTo (kolvaray::AnalysisFifo& fifo, const juce::AudioBuffer<float>& block) noexcept;
    kolvaray::EngineRuntime* activeEngine() const noexcept;
    int activeConfigLatency (const kolvaray::EngineRuntime& engine) const noexcept;

    static void convertMidSide (juce::AudioBuffer<float>& block, bool toMidSide) noexcept;
    static void sanitiseBuffer (juce::AudioBuffer<float>& buffer, int numChannels, int numSamples) noexcept;
    static void raisePeak (std::atomic<float>& peak, float candidate) noexcept;

    // Holds the message-side lock (see messageSideLock). Calls into the host that the work under it
    // decided on go out when the outermost scope on this thread has released the lock: a host may answer
    // synchronously on a thread of its own that waits for the lock.
    class MessageSideScope
    {
    public:
        explicit MessageSideScope (KolvaRayProcessor& ownerToUse);
        ~MessageSideScope();

    private:
        KolvaRayProcessor& owner;
        JUCE_DECLARE_NON_COPYABLE (MessageSideScope)
    };

    // While one lives, changes of "multi" on its thread are the processor's own rather than a user's.
    class OwnMultiWrites
    {
    public:
        explicit OwnMultiWrites (const KolvaRayProcessor& owner);
        ~OwnMultiWrites();

    private:
        const KolvaRayProcessor* previous;
        JUCE_DECLARE_NON_COPYABLE (OwnMultiWrites)
    };

    // Any message-side thread, without the lock: the latency and the "multi" value recorded for the host.
    void deliverHostCalls();
    bool hostCallsDue();
    void writeMultiParameter (bool on);

    // Serialises the message-side work (engine syncs, the "multi" push, state save and restore, the
    // engine preparation of prepareToPlay, the start-up load): a Linux host may call in on its own thread
    // while JUCE's message thread runs the async syncs. Recursive, as those call one another. Never taken
    // on the audio thread, which only ever tries the configuration spin flag. Taken through
    // MessageSideScope only.
    juce::CriticalSection messageSideLock;

    // Guarded by messageSideLock: the scopes held, and what the host is to be told afterwards.
    int messageSideDepth = 0;
    bool latencyReportDue = false;
    int multiWriteDue = -1;

    // Set by the thread delivering host calls; another thread leaves its calls to it.
    std::atomic<bool> hostCallsRunning{false};

    double tailSeconds = 0.0;
    std::atomic<bool> hostNotifyPending{false};

    // A user's or host's latest "multi" (0 or 1, -1 for none), from any thread, the audio thread
    // included; the next push puts it into the edited scene over the scene's own value.
    std::atomic<int> multiPending{-1};

    std::unique_ptr<juce::VST3ClientExtensions> blockGuard = kolvaray::createBlockGuard (*this);

    // Switch state: the audio thread's view of configuration switches and resets.
    bool switchWaiting = false;
    bool switchFading = false;
    bool engineResetRequested = false;
    bool processedOnce = false;
    int switchTimeout = 0;
    int honouredSwitchGeneration = 0;
    float switchFadeStepIdle = 0.01f;
    float switchFadeStepSwitching = 0.005f;
    bool gainAfterLimiterActive = false;

    kolvaray::LoudnessMeter loudnessMeter;

    const std::atomic<float>* outCeilingValue = nullptr;
    const std::atomic<float>* outCeilingOnValue = nullptr;
    const std::atomic<float>* levelMatchValue = nullptr;
    const std::atomic<float>* reactorValue = nullptr;
    const std::atomic<float>* mixValue = nullptr;
    const std::atomic<float>* inGainValue = nullptr;
    const std::atomic<float>* outGainValue = nullptr;
    const std::atomic<float>* oversampleValue = nullptr;
    const std::atomic<float>* multiValue = nullptr;

    // The render's eye, side, macros, work space, scene flags and guards.
    kolvaray::RenderState renderState;
    float switchFade = 0.0f;
    float switchFadeStep = 0.01f;

    kolvaray::CeilingLimiter ceilingLimiter;
    std::atomic<int> limiterModeWord{0};
    // The state's output stage as the last sync or prepare read it: the limiter at 0 dBTP, then the output
    // gain; otherwise the output gain, then the limiter at "outCeiling".
    std::atomic<bool> gainAfterLimiter{false};
    double sampleRate = 48000.0;
    bool limiterModeActive = false;
    bool limiterResetPending = true;

    kolvaray::EngineSet engines;
    // The audio thread's view of the engine slots: a slot is published once its engine exists.
    std::atomic<kolvaray::EngineRuntime*> engineSlots[kolvaray::kNumOversamplingFactors] = {};
    std::atomic<int> oversamplingWord{1};
    int reportedLatency = 0;

    std::atomic<int> configSpin{0};
    kolvaray::EngineConfig::Ptr pendingConfig, activeConfig;
    juce::ReferenceCountedArray<kolvaray::EngineConfig> retiredConfigs;
    int generation = 0;

    int preparedBlockSize = 0;
    juce::AudioBuffer<float> dryBuffer;
    std::vector<float> meanScratch;

    kolvaray::LinearSmoother mixSmoother, inGainSmoother, outGainSmoother;
    const std::atomic<float>* macroValues[kolvaray::kNumHostMacros] = {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KolvaRayProcessor)
};
