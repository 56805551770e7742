#include "presets/PresetLoader.h"

#include "presets/FactoryPresets.h"
#include "presets/PresetRevisions.h"
#include "presets/PresetVocabulary.h"
#include "processor/HostParameters.h"
#include "processor/KolvaRayProcessor.h"

#include "engine/model/EngineTree.h"
#include "engine/model/StageFolding.h"

namespace kolvaray::presets
{

namespace
{
    const juce::Identifier presetNameProperty{"presetName"};

    void setNormalised (KolvaRayProcessor& processor, const char* parameterId, float normalised)
    {
        if (auto* parameter = processor.parameters.getParameter (parameterId))
            parameter->setValueNotifyingHost (normalised);
    }

    // The reset returned "multi" to its default with host notification, and the sync after the load would
    // push that default into the edited scene over the bands the preset built. Agreeing the parameter with
    // the edited scene makes that push write the scene's own value back; the value is written out here as
    // well, so the loaded tree is the same whether or not a push follows.
    void agreeMultiWithEditedScene (KolvaRayProcessor& processor)
    {
        auto scene = processor.getScene (processor.getEditScene());
        const bool sceneMulti = (bool) scene.getProperty (EngineIds::multi, false);
        scene.setProperty (EngineIds::multi, sceneMulti, nullptr);
        setNormalised (processor, HostParamIds::multi, sceneMulti ? 1.0f : 0.0f);
    }
} // namespace

// Kept through every reset: they belong to the listening set-up, not to the sound.
bool isKeptThroughPresets (const juce::String& parameterId)
{
    return parameterId == HostParamIds::oversample || parameterId == HostParamIds::outCeiling ||
           parameterId == HostParamIds::outCeilingOn;
}

bool isGlobalParameter (const juce::String& parameterId)
{
    return parameterId == HostParamIds::levelMatch || parameterId == HostParamIds::mix ||
           parameterId == HostParamIds::inGain || parameterId == HostParamIds::outGain;
}

void storePresetName (PresetLoadTarget& target, const juce::String& name)
{
    if (target.processor != nullptr)
        target.processor->parameters.state.setProperty (presetNameProperty, name, nullptr);
}

void resetForPreset (PresetLoadTarget& target, bool keepGlobals)
{
    if (target.processor == nullptr)
        return;

    auto& processor = *target.processor;
    processor.requestedSwitchGeneration.store (processor.getGeneration() + 1, std::memory_order_release);

    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);

        if (ranged == nullptr)
            continue;

        const auto id = ranged->getParameterID();

        if (isKeptThroughPresets (id) || (keepGlobals && isGlobalParameter (id)))
            continue;

        ranged->setValueNotifyingHost (ranged->getDefaultValue());
    }

    auto engine = processor.getEngineTree();
    engine.removeAllProperties (nullptr);

    for (int i = engine.getNumChildren(); --i >= 0;)
        engine.removeChild (i, nullptr);

    for (const auto& sceneType : {EngineIds::sceneD, EngineIds::sceneE})
        processor.getEngineTree().getChildWithName (sceneType).setProperty (EngineIds::cv, 7, nullptr);

    storePresetName (target, "Init");
}

juce::StringArray loadFactoryPreset (PresetLoadTarget& target, int place)
{
    const auto& table = getFactoryPresets();

    if ((size_t) (unsigned int) place >= table.size() || target.processor == nullptr)
        return juce::StringArray ("no such preset");

    auto& processor = *target.processor;
    const auto& row = table[(size_t) place];

    resetForPreset (target, target.keepGlobals);
    clearMasterChains (processor);

    PresetBuild build;
    build.processor = &processor;

    if (row.build != nullptr)
        row.build (build);

    migrateEngineTree (processor.getEngineTree());
    processor.applyEngineStateToParameters (false);
    agreeMultiWithEditedScene (processor);
    markFactoryCabinets (processor.getEngineTree());

    applyPresetRevisions (processor, row.name);

    if (row.name != "Default")
    {
        stampFormatMarks (processor);
        reviseTapeSlots (processor, row.name);
    }

    reviseMacroDepths (processor, row.name);

    if (processor.stateUsesV144Output())
        setNormalised (processor, HostParamIds::outCeilingOn, 1.0f);

    storePresetName (target, row.name);
    return build.messages;
}

int findFactoryPreset (const juce::String& name)
{
    const auto& table = getFactoryPresets();

    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].name == name)
            return (int) i;

    return -1;
}

} // namespace kolvaray::presets
