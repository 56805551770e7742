#include "processor/KolvaRayProcessor.h"

#include "engine/model/EngineTree.h"
#include "presets/PresetLoader.h"
#include "ui/editor/window/KolvaRayEditor.h"

#include <cmath>

namespace
{
const juce::Identifier paramsType{"PARAMS"};
const juce::Identifier v13limMark{"v13lim"};
const juce::Identifier v144outMark{"v144out"};

} // namespace

// The parameter state gets no undo manager: JUCE's timer would record every value it copies into the tree, so
// an oversampling choice or host automation became an undo step. The undo session records the gestures.
KolvaRayProcessor::KolvaRayProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, paramsType, kolvaray::createParameterLayout()), undoSession (parameters, undoManager),
      abSlots (&undoSession)
{
    // Undo and redo of a preset load swap the whole sound, so they fade like the load itself.
    undoSession.setSwitchFadeRequest ([this] { requestSwitchFade(); });

    engineSlots[1].store (kolvaray::getOrCreateEngine (engines, 1), std::memory_order_release);

    // The start-up load's "multi" is the processor's own, not a user's change.
    const OwnMultiWrites own (*this);

    // Once the processor listens to its tree, every edit schedules a sync; a processor constructed on a
    // host's thread while JUCE runs its own message thread must not have those syncs run alongside the
    // start-up load. They wait here and then find a complete tree.
    const MessageSideScope scope (*this);

    getEngineTree();

    parameters.state.addListener (this);

    for (const char* id : {kolvaray::HostParamIds::oversample, kolvaray::HostParamIds::multi})
        if (parameters.getParameter (id) != nullptr)
            parameters.addParameterListener (id, this);

    if (auto* multi = parameters.getParameter (kolvaray::HostParamIds::multi))
        multi->addListener (this);

    for (int i = 0; i < kolvaray::kNumHostMacros; ++i)
        macroValues[i] = parameters.getRawParameterValue (kolvaray::macroParameterId (i));

    outCeilingValue = parameters.getRawParameterValue (kolvaray::HostParamIds::outCeiling);
    outCeilingOnValue = parameters.getRawParameterValue (kolvaray::HostParamIds::outCeilingOn);
    levelMatchValue = parameters.getRawParameterValue (kolvaray::HostParamIds::levelMatch);
    reactorValue = parameters.getRawParameterValue (kolvaray::HostParamIds::reactor);
    mixValue = parameters.getRawParameterValue (kolvaray::HostParamIds::mix);
    inGainValue = parameters.getRawParameterValue (kolvaray::HostParamIds::inGain);
    outGainValue = parameters.getRawParameterValue (kolvaray::HostParamIds::outGain);
    oversampleValue = parameters.getRawParameterValue (kolvaray::HostParamIds::oversample);
    multiValue = parameters.getRawParameterValue (kolvaray::HostParamIds::multi);

    renderState.outCeiling = outCeilingValue;
    renderState.outCeilingOn = outCeilingOnValue;

    syncEngine (true);

    // A new instance starts on the factory "Default" with the current output stage and the lookahead
    // ceiling limiter; without that row it stays on the empty tree with the older output stage.
    if (const int place = kolvaray::presets::findFactoryPreset ("Default"); place >= 0)
    {
        parameters.state.setProperty (v144outMark, 1, nullptr);

        kolvaray::presets::PresetLoadTarget target{this, false};
        kolvaray::presets::loadFactoryPreset (target, place);

        parameters.state.setProperty (v13limMark, 1, nullptr);
        getScene (1).setProperty (kolvaray::EngineIds::el, 13, nullptr);
        syncEngine (true);
    }

    constructed.store (true, std::memory_order_release);
}

KolvaRayProcessor::~KolvaRayProcessor()
{
    // A host may destroy the processor on its own thread while JUCE's message thread runs its update: that
    // update finishes, and no other starts, before anything goes.
    cancelAndWait();

    parameters.state.removeListener (this);

    if (auto* multi = parameters.getParameter (kolvaray::HostParamIds::multi))
        multi->removeListener (this);

    for (const char* id : {kolvaray::HostParamIds::oversample, kolvaray::HostParamIds::multi})
        if (parameters.getParameter (id) != nullptr)
            parameters.removeParameterListener (id, this);
}

bool KolvaRayProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();
    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();

    return (in == mono && out == mono) || (in == stereo && out == stereo) || (in == mono && out == stereo);
}

juce::AudioProcessorEditor* KolvaRayProcessor::createEditor()
{
    return new KolvaRayEditor (*this);
}

float KolvaRayProcessor::rawValue (const std::atomic<float>* value, float fallback) const noexcept
{
    if (value == nullptr)
        return fallback;

    const float v = value->load (std::memory_order_relaxed);
    return std::isfinite (v) ? v : fallback;
}

juce::ValueTree KolvaRayProcessor::getEngineTree()
{
    auto state = parameters.state;
    auto engine = state.getChildWithName (kolvaray::EngineIds::engine);

    if (!engine.isValid())
    {
        engine = juce::ValueTree (kolvaray::EngineIds::engine);
        state.appendChild (engine, nullptr);
    }

    kolvaray::normaliseEngineTree (engine, rawValue (reactorValue, 0.0f), rawValue (multiValue, 0.0f) > 0.5f);
    return engine;
}

juce::ValueTree KolvaRayProcessor::getScene (int index)
{
    return getEngineTree().getChildWithName (index == 1 ? kolvaray::EngineIds::sceneE : kolvaray::EngineIds::sceneD);
}

int KolvaRayProcessor::getEditScene()
{
    return kolvaray::readWholeNumber (getEngineTree().getProperty (kolvaray::EngineIds::edit), 0) == 1 ? 1 : 0;
}

bool KolvaRayProcessor::stateUsesV13Limiter() const
{
    return (bool) parameters.state.getProperty (v13limMark, false);
}

bool KolvaRayProcessor::stateUsesV144Output() const
{
    return (bool) parameters.state.getProperty (v144outMark, false);
}

int KolvaRayProcessor::getOversamplingIndex() const
{
    const float v = rawValue (oversampleValue, 1.0f);
    const int index = std::clamp ((int) std::lround (v), 0, 4);

    if (index == 4)
    {
        const double rate = getSampleRate();
        return rate > 0.0 && rate >= 88000.0 ? 0 : 1;
    }

    return index;
}

int KolvaRayProcessor::applyEngineStateToParameters (bool mayEnableLevelMatch)
{
    return kolvaray::applyEngineStateToParameters (parameters, getEngineTree(), mayEnableLevelMatch);
}

void KolvaRayProcessor::requestSwitchFade() noexcept
{
    requestedSwitchGeneration.store (generation + 1, std::memory_order_release);
}

kolvaray::StateHooks KolvaRayProcessor::stateHooks()
{
    kolvaray::StateHooks hooks;
    hooks.pushMultiToEngine = [this] { pushMultiToEngine(); };
    hooks.getEngineTree = [this] { return getEngineTree(); };
    hooks.requestSwitchFade = [this] { requestSwitchFade(); };
    hooks.keepListening = [this]
    {
        parameters.state.addListener (this);

        // A "multi" a user moved before the state was replaced is replaced with it.
        multiPending.store (-1, std::memory_order_release);
    };
    hooks.syncEngine = [this] (bool pushMulti) { syncEngine (pushMulti); };

    // The flag is shared with threads that may read it, so it is cleared around the restore here
    // rather than handed over as a plain flag.
    hooks.constructed = nullptr;
    return hooks;
}

void KolvaRayProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // The save's first step on its own: the "multi" it brings to the scene reaches the parameter once the
    // lock is released, before the copy.
    pushMultiToEngine();

    const MessageSideScope scope (*this);
    auto hooks = stateHooks();
    hooks.pushMultiToEngine = nullptr;
    kolvaray::saveState (parameters, abSlots, hooks, destData);
}

void KolvaRayProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // The restore's own "multi" is not a user's change.
    const OwnMultiWrites own (*this);
    const MessageSideScope scope (*this);

    const bool wasConstructed = constructed.exchange (false, std::memory_order_acq_rel);
    kolvaray::restoreState (undoSession, abSlots, stateHooks(), data, sizeInBytes);
    constructed.store (wasConstructed, std::memory_order_release);
}
