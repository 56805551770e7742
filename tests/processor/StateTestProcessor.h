/*
 * Supplies the processor, the parameter listener and the step counter that the undo and snapshot
 * tests run against. Parameters and ENGINE live in one state tree, and the save and restore
 * overrides hand its owners to saveState and restoreState together with a fresh set of hooks.
 * Those hooks run no engine; they only count or log what was asked for, apart from the one that
 * returns the ENGINE tree. HostView watches a single parameter from the host's side.
 */
#pragma once

#include "processor/ABStore.h"
#include "processor/PluginState.h"
#include "processor/Snapshot.h"
#include "processor/UndoSession.h"

#include "engine/model/EngineTree.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace kolvaray::testing
{

// A processor that holds the state the way the effect does: parameter state "PARAMS" with some of the
// host parameters and an ENGINE child, its undo manager, undo session and A/B store, and the restore
// hooks wired to counters a test can read.
class StateTestProcessor : public juce::AudioProcessor
{
public:
    // The parameter state is given no undo manager, so it records no parameter move itself. The
    // body runs once all members exist, and its call to getEngineTree makes sure that ENGINE is
    // there before a test looks into the state directly.
    StateTestProcessor()
        : juce::AudioProcessor (BusesProperties()
                                    .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                    .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
          parameters (*this, nullptr, "PARAMS", createLayout()), undoSession (parameters, undoManager),
          abSlots (&undoSession)
    {
        undoSession.setSwitchFadeRequest ([this] { ++switchFadeRequests; });
        getEngineTree();
    }

    // Static, because it runs while parameters is still being constructed and must not rely on any
    // member.
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
    {
        using namespace juce;
        AudioProcessorValueTreeState::ParameterLayout layout;
        layout.add (std::make_unique<AudioParameterFloat> (ParameterID ("reactor", 1), "Reactor",
                                                           NormalisableRange<float> (-100.0f, 100.0f, 0.1f), 0.0f));
        layout.add (std::make_unique<AudioParameterFloat> (ParameterID ("mix", 1), "Mix",
                                                           NormalisableRange<float> (0.0f, 100.0f, 0.1f), 100.0f));
        layout.add (
            std::make_unique<AudioParameterChoice> (ParameterID ("msMode", 1), "Mode", StringArray{"L/R", "M/S"}, 1));
        layout.add (std::make_unique<AudioParameterBool> (ParameterID ("levelMatch", 3), "Level Match", false));
        layout.add (std::make_unique<AudioParameterChoice> (ParameterID ("multi", 1), "Bands",
                                                            StringArray{"Single", "Multi"}, 0));
        // The value is an index into the list: the default 1 is "2x", which getValue reports as 1
        // / 4 = 0.25.
        layout.add (std::make_unique<AudioParameterChoice> (ParameterID ("oversample", 4), "Oversampling",
                                                            StringArray{"OFF", "2x", "4x", "8x", "AUTO"}, 1));
        layout.add (std::make_unique<AudioParameterFloat> (ParameterID ("macro1", 2), "Macro 1",
                                                           NormalisableRange<float> (0.0f, 1.0f), 0.0f));
        layout.add (std::make_unique<AudioParameterFloat> (ParameterID ("outCeiling", 5), "Output Ceiling",
                                                           NormalisableRange<float> (-12.0f, 0.0f, 0.1f), 0.0f));
        layout.add (std::make_unique<AudioParameterBool> (ParameterID ("outCeilingOn", 5), "Output Ceiling On", true));
        return layout;
    }

    // Returns the live ENGINE node, adds it when it is gone, and normalises it on each call. So
    // even a read can change the state: a test that checks for a missing ENGINE has to look in
    // parameters.state instead.
    juce::ValueTree getEngineTree()
    {
        auto engine = parameters.state.getChildWithName (EngineIds::engine);

        if (!engine.isValid())
        {
            engine = juce::ValueTree (EngineIds::engine);
            parameters.state.appendChild (engine, nullptr);
        }

        // multi is a choice of two whose raw value is its index, 0 or 1, so 0.5 splits them
        // without comparing floats for equality.
        normaliseEngineTree (engine, raw ("reactor"), raw ("multi") > 0.5f);
        return engine;
    }

    // Builds a new set on each call. The callbacks capture this, and one field points at the
    // constructed member, so a set must not be used after the processor is gone.
    StateHooks hooks()
    {
        StateHooks h;
        h.pushMultiToEngine = [this] { ++multiPushes; };
        h.getEngineTree = [this] { return getEngineTree(); };
        h.requestSwitchFade = [this] { ++switchFadeRequests; };
        h.keepListening = [this] { ++listenerChecks; };
        h.syncEngine = [this] (bool pushMulti)
        {
            ++generation;
            // The flag is copied at the moment of the call, so a later change to it does not alter
            // the log.
            syncs.push_back ({pushMulti, constructed});
        };
        h.constructed = &constructed;
        return h;
    }

    // Gives the value in the parameter's own units, such as -20 for reactor where getValue gives
    // 0.4. The id must be one from createLayout, as the pointer found is used without a null
    // check; the same holds for param.
    float raw (const char* id) const { return parameters.getRawParameterValue (id)->load(); }
    juce::RangedAudioParameter& param (const char* id) { return *parameters.getParameter (id); }

    // Takes a value in the parameter's own units and sends its 0 to 1 form: reactor 80 becomes (80
    // + 100) / 200 = 0.9. No gesture surrounds the change, so by itself it leaves no undo step.
    void setPlain (const char* id, float value)
    {
        auto& p = param (id);
        p.setValueNotifyingHost (p.convertTo0to1 (value));
    }

    juce::MemoryBlock save()
    {
        juce::MemoryBlock block;
        getStateInformation (block);
        return block;
    }

    void getStateInformation (juce::MemoryBlock& destData) override
    {
        saveState (parameters, abSlots, hooks(), destData);
    }

    void setStateInformation (const void* data, int sizeInBytes) override
    {
        restoreState (undoSession, abSlots, hooks(), data, sizeInBytes);
    }

    const juce::String getName() const override { return "StateTest"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    struct Sync
    {
        bool pushMulti;
        bool constructedDuringSync;
    };

    // The order of these four is also the order of their construction: the session is built from
    // the parameters and the undo manager, and the A/B store from the session. Destruction runs
    // backwards, so each is gone before what it was built from.
    juce::UndoManager undoManager;
    juce::AudioProcessorValueTreeState parameters;
    undo::Session undoSession;
    AbSlots abSlots;

    // hooks() gives out the address of this flag, and each logged sync notes its value.
    bool constructed = true;
    int generation = 0;
    int switchFadeRequests = 0;
    int multiPushes = 0;
    int listenerChecks = 0;
    std::vector<Sync> syncs;
};

// Records what a host would see of one parameter: gestures and value changes.
struct HostView : juce::AudioProcessorParameter::Listener
{
    // Listens from construction to destruction and keeps a reference, so it must be declared after
    // the processor it watches.
    explicit HostView (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~HostView() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float) override { ++valueChanges; }
    // True marks a begin and false an end, so one full gesture adds {true, false}.
    void parameterGestureChanged (int, bool starting) override { gestures.push_back (starting); }

    juce::AudioProcessorParameter& parameter;
    int valueChanges = 0;
    std::vector<bool> gestures;
};

// Counts only the steps that can still be undone: an undone step leaves this list and comes back
// with redo.
inline int countUndoSteps (const juce::UndoManager& manager)
{
    return manager.getUndoDescriptions().size();
}

} // namespace kolvaray::testing
