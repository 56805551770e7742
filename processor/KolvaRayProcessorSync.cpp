#include "processor/KolvaRayProcessor.h"

#include "engine/model/EngineTree.h"
#include "engine/runtime/TailEstimate.h"

#include <thread>
#include <utility>

namespace
{
bool tryTake (std::atomic<int>& spin) noexcept
{
    int expected = 0;
    return spin.compare_exchange_strong (expected, 1, std::memory_order_acquire, std::memory_order_relaxed);
}

std::int64_t generationOf (const kolvaray::EngineConfig* config, std::int64_t fallback) noexcept
{
    return config != nullptr ? (std::int64_t) config->generation : fallback;
}

// The processor whose own writes of "multi" this thread is making, if any.
thread_local const KolvaRayProcessor* ownMultiWriter = nullptr;
} // namespace

KolvaRayProcessor::MessageSideScope::MessageSideScope (KolvaRayProcessor& ownerToUse) : owner (ownerToUse)
{
    owner.messageSideLock.enter();
    ++owner.messageSideDepth;
}

KolvaRayProcessor::MessageSideScope::~MessageSideScope()
{
    const bool outermost = --owner.messageSideDepth == 0;
    owner.messageSideLock.exit();

    if (outermost)
        owner.deliverHostCalls();
}

KolvaRayProcessor::OwnMultiWrites::OwnMultiWrites (const KolvaRayProcessor& owner) : previous (ownMultiWriter)
{
    ownMultiWriter = &owner;
}

KolvaRayProcessor::OwnMultiWrites::~OwnMultiWrites()
{
    ownMultiWriter = previous;
}

bool KolvaRayProcessor::hostCallsDue()
{
    const juce::ScopedLock lock (messageSideLock);
    return latencyReportDue || multiWriteDue >= 0;
}

// One thread delivers at a time and always the latest values; a thread that finds another delivering
// leaves its calls to that one, which looks again before it stops, so nothing waits and nothing is lost.
void KolvaRayProcessor::deliverHostCalls()
{
    while (hostCallsDue() && !hostCallsRunning.exchange (true, std::memory_order_acquire))
    {
        for (;;)
        {
            int latency = -1;
            int multi = -1;

            {
                const juce::ScopedLock lock (messageSideLock);

                if (std::exchange (latencyReportDue, false))
                    latency = std::max (reportedLatency, 0);

                multi = std::exchange (multiWriteDue, -1);
            }

            if (latency < 0 && multi < 0)
                break;

            if (latency >= 0 && latency != getLatencySamples())
                setLatencySamples (latency);

            if (multi >= 0)
                writeMultiParameter (multi == 1);
        }

        hostCallsRunning.store (false, std::memory_order_release);
    }
}

void KolvaRayProcessor::writeMultiParameter (bool on)
{
    auto* parameter = parameters.getParameter (kolvaray::HostParamIds::multi);

    if (parameter == nullptr || (rawValue (multiValue, 0.0f) > 0.5f) == on)
        return;

    const OwnMultiWrites own (*this);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (on ? 1.0f : 0.0f));
}

void KolvaRayProcessor::syncEngine (bool pushMulti)
{
    const MessageSideScope scope (*this);
    const kolvaray::EngineConfig::Ptr previous = pendingConfig;
    const int g = ++generation;

    auto config = kolvaray::buildEngineConfig (getEngineTree(), (std::uint32_t) g, previous.get());

    const int index = getOversamplingIndex();
    auto* engine = kolvaray::getOrCreateEngine (engines, index);
    engineSlots[index].store (engine, std::memory_order_release);
    engines.requestedIndex.store (index, std::memory_order_release);

    config->latencySamples = kolvaray::computeConfigLatency (*engine, *config);

    const bool lookaheadMode = stateUsesV13Limiter();
    limiterModeWord.store (g * 2 + (lookaheadMode ? 1 : 0), std::memory_order_release);
    const int lookahead = lookaheadMode ? kolvaray::CeilingLimiter::delayAtRate (sampleRate) : 0;

    gainAfterLimiter.store (stateUsesV144Output(), std::memory_order_release);

    const int total = kolvaray::engineLatency (*engine, config->latencySamples) + lookahead;

    if (total != reportedLatency)
    {
        reportedLatency = total;
        latencyReportDue = true;
    }

    for (auto& slot : engines.engines)
        if (slot != nullptr)
            kolvaray::syncEngineRuntime (*slot, *config);

    // The audio thread only ever tries once; here it is worth waiting for.
    bool taken = false;

    for (int attempt = 0; attempt < 21 && !taken; ++attempt)
        taken = tryTake (configSpin);

    while (!taken)
    {
        std::this_thread::yield();
        taken = tryTake (configSpin);
    }

    if (config != pendingConfig)
        pendingConfig = config;

    configSpin.exchange (0, std::memory_order_release);

    // Published only now: the engine it names exists and knows this configuration.
    oversamplingWord.store (g * 4 + index, std::memory_order_release);

    const double rate = getSampleRate() > 0.0 ? getSampleRate() : 48000.0;
    tailSeconds =
        std::max (kolvaray::sceneTailSeconds (config->scenes[1]), kolvaray::sceneTailSeconds (config->scenes[0])) +
        (double) std::max (total, 0) / rate;

    retiredConfigs.add (config.get());

    for (int i = retiredConfigs.size(); --i >= 0;)
    {
        auto* entry = retiredConfigs.getObjectPointerUnchecked (i);

        if (entry != config.get() && entry->getReferenceCount() == 1)
            retiredConfigs.remove (i);
    }

    if (pushMulti)
        pushMultiToEngine();
}

void KolvaRayProcessor::pushMultiToEngine()
{
    const MessageSideScope scope (*this);

    if (parameters.getParameter (kolvaray::HostParamIds::multi) == nullptr)
        return;

    auto scene = getScene (getEditScene());

    // The one place a user's change meets the scene. One taken here is in the scene before the parameter is
    // brought to the scene; one made later stays pending for the push its own trigger schedules, so the
    // last change wins whichever thread made it.
    if (const int pending = multiPending.exchange (-1, std::memory_order_acq_rel); pending >= 0)
        scene.setProperty (kolvaray::EngineIds::multi, pending == 1, nullptr);

    multiWriteDue = (bool) scene.getProperty (kolvaray::EngineIds::multi, false) ? 1 : 0;
}

void KolvaRayProcessor::treeChanged (const juce::ValueTree& tree)
{
    if (constructed.load (std::memory_order_acquire))
    {
        for (auto node = tree; node.isValid(); node = node.getParent())
        {
            if (node.hasType (kolvaray::EngineIds::engine))
            {
                hostNotifyPending.store (true);
                break;
            }
        }
    }

    triggerAsyncUpdate();
}

void KolvaRayProcessor::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier&)
{
    treeChanged (tree);
}

void KolvaRayProcessor::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree&)
{
    treeChanged (parent);
}

void KolvaRayProcessor::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree&, int)
{
    treeChanged (parent);
}

void KolvaRayProcessor::valueTreeRedirected (juce::ValueTree&)
{
    triggerAsyncUpdate();
}

// Hosts may call these from the audio thread: they only set a value and schedule the sync.
void KolvaRayProcessor::parameterChanged (const juce::String&, float)
{
    triggerAsyncUpdate();
}

// "multi" only, with the value its writer gave, which a write on another thread cannot replace.
void KolvaRayProcessor::parameterValueChanged (int, float newValue)
{
    if (ownMultiWriter == this)
        return;

    multiPending.store (newValue >= 0.5f ? 1 : 0, std::memory_order_release);
    triggerAsyncUpdate();
}

void KolvaRayProcessor::handleAsyncUpdate()
{
    {
        const MessageSideScope scope (*this);
        syncEngine (true);
    }

    // Outside the lock: the host may answer on a thread of its own that is about to call in.

    if (hostNotifyPending.exchange (false))
        updateHostDisplay (ChangeDetails().withNonParameterStateChanged (true));
}

bool KolvaRayProcessor::pickUpEngineConfig (int numSamples) noexcept
{
    const int requested = requestedSwitchGeneration.load (std::memory_order_acquire);
    bool waiting = activeConfig != nullptr && requested > honouredSwitchGeneration &&
                   (std::int64_t) activeConfig->generation < requested;
    bool switched = false;

    if (tryTake (configSpin))
    {
        if (pendingConfig != nullptr && pendingConfig != activeConfig)
        {
            const bool topologyChanged =
                activeConfig != nullptr && !kolvaray::sameTopology (*activeConfig, *pendingConfig);

            if (!waiting)
            {
                if (topologyChanged)
                    loudnessMeter.reset();

                activeConfig = pendingConfig;
            }
            else if ((std::int64_t) pendingConfig->generation >= requested && renderState.engineFade <= 0.0f)
            {
                if (topologyChanged)
                    loudnessMeter.reset();

                activeConfig = pendingConfig;
                waiting = false;
                renderState.sceneRunning[0] = renderState.sceneRunning[1] = false;
                switched = true;
            }
        }

        configSpin.exchange (0, std::memory_order_release);
    }

    if (waiting)
    {
        if (!switchWaiting)
            switchTimeout = (int) (sampleRate * 0.25);

        switchTimeout -= numSamples;

        if (switchTimeout < 1)
        {
            honouredSwitchGeneration = requested;
            switchWaiting = false;
            return false;
        }
    }

    switchWaiting = waiting;

    if (waiting || switched)
        switchFading = true;

    return switched;
}

void KolvaRayProcessor::applyPendingLimiterMode() noexcept
{
    const int word = limiterModeWord.load (std::memory_order_acquire);
    const bool mode = (word & 1) != 0;

    if (mode == limiterModeActive || generationOf (activeConfig.get(), 0) < word / 2)
        return;

    limiterModeActive = mode;
    renderState.lookaheadLimiter = mode;
    ceilingLimiter.reset (mode);

    if (processedOnce)
    {
        if (auto* engine = activeEngine())
            renderState.safetyClips[0].setRamps (engine->engineRate);

        renderState.safetyClips[1].setRamps (sampleRate);
        renderState.ceilingGuard.reset();
        kolvaray::resetActiveEngine (engines);
    }
}

void KolvaRayProcessor::applyPendingOversampling() noexcept
{
    const int word = oversamplingWord.load (std::memory_order_acquire);
    const int index = word & 3;

    if (index == engines.activeIndex.load (std::memory_order_relaxed) || renderState.engineFade > 0.0f ||
        generationOf (activeConfig.get(), -1) < word / 4)
        return;

    auto* engine = engineSlots[index].load (std::memory_order_acquire);

    if (engine == nullptr || !engine->prepared)
        return;

    kolvaray::resetEngineRuntime (*engine);
    engines.activeIndex.store (index, std::memory_order_release);
    activeOversamplingIndex.store (index, std::memory_order_release);

    const int latency = kolvaray::oversamplingLatency (index);
    engines.settleSamples = ((latency - 1 + engine->factor) / engine->factor) * 2 + 64;

    // Before the first block after a prepare the dry tap has played nothing yet: its latency jumps (the
    // block's own latency update sets it) instead of fading in from the 0 the prepare left.
    if (processedOnce)
    {
        engines.previousDryLatency = engines.dryLatency;
        engines.dryCrossfade = 1.0f;
    }

    // The eye lands on its target at the new engine's rate rather than sweeping in from the clean point.
    setRampRates (*engine);
}

kolvaray::EngineRuntime* KolvaRayProcessor::activeEngine() const noexcept
{
    return engineSlots[engines.activeIndex.load (std::memory_order_acquire) & 3].load (std::memory_order_acquire);
}

kolvaray::ChainProcessor* KolvaRayProcessor::liveChain (int oversamplingIndex, int scene, int channel) const noexcept
{
    if (oversamplingIndex < 0 || oversamplingIndex >= kolvaray::kNumOversamplingFactors)
        return nullptr;

    auto* engine = engineSlots[oversamplingIndex].load (std::memory_order_acquire);

    if (engine == nullptr)
        return nullptr;

    auto& chains = engine->scenes[scene == 1 ? 1 : 0].chains;
    return chains[(size_t) juce::jlimit (0, kolvaray::kMasterChain, channel)].get();
}

int KolvaRayProcessor::activeConfigLatency (const kolvaray::EngineRuntime& engine) const noexcept
{
    return activeConfig != nullptr ? kolvaray::computeConfigLatency (engine, *activeConfig) : 0;
}
