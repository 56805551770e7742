/*
 * Adjusts a freshly built preset according to its name. One function empties the MASTER chains
 * before the build; another runs after it, looks the name up in the revision tables and sends each
 * level change through a shared gain helper. A name without a row simply gets no offset or
 * addition from that table.
 */
#include "presets/PresetRevisions.h"

#include "presets/CoreRevisions.h"
#include "presets/MacroKnobs.h"
#include "presets/MasterAdditions.h"

#include "processor/KolvaRayProcessor.h"

#include "engine/model/EngineTree.h"

#include <algorithm>

namespace kolvaray::presets
{

namespace
{
    constexpr float maxChannelGainDb = 24.0f;
    constexpr int enhanceLevelMark = 12;

    const SceneGainOffset* findSceneGainOffset (const juce::String& presetName)
    {
        for (const auto& row : sceneGainOffsets())
            if (presetName == row.preset)
                return &row;

        return nullptr;
    }

    const MasterAddition* findMasterAddition (const juce::String& presetName)
    {
        for (const auto& row : masterAdditions())
            if (row.preset == presetName)
                return &row;

        return nullptr;
    }
} // namespace

void clearMasterChains (KolvaRayProcessor& processor)
{
    for (const auto& type : {EngineIds::sceneD, EngineIds::sceneE})
    {
        auto master = processor.getEngineTree().getChildWithName (type).getChildWithName (EngineIds::master);

        if (!master.isValid())
            continue;

        master.setProperty (EngineIds::order, juce::String(), nullptr);
        master.setProperty (EngineIds::v9, 1, nullptr);
    }
}

void applyPresetRevisions (KolvaRayProcessor& processor, const juce::String& presetName)
{
    processor.getScene (1).setProperty (EngineIds::el, enhanceLevelMark, nullptr);

    // reviseCores returns a level change in dB, which is applied to scene 1 alone; the per-name
    // offsets below add to it.
    offsetSceneGain (processor.getScene (1), reviseCores (processor, presetName));

    if (const auto* addition = findMasterAddition (presetName))
        appendMasterModules (processor, addition->modules);

    if (const auto* offset = findSceneGainOffset (presetName))
    {
        offsetSceneGain (processor.getEngineTree().getChildWithName (EngineIds::sceneD), offset->destroyDb);
        offsetSceneGain (processor.getEngineTree().getChildWithName (EngineIds::sceneE), offset->enhanceDb);
    }

    fillEmptyMacros (processor, presetName);
}

void offsetSceneGain (juce::ValueTree scene, float db)
{
    if (db == 0.0f)
        return;

    const bool multi = scene.getProperty (EngineIds::multi, false);
    const auto& channelType = multi ? EngineIds::band : EngineIds::master;

    for (auto channel : scene)
    {
        if (!channel.hasType (channelType))
            continue;

        // The clamp follows each addition, so offsets do not always cancel: 20 dB plus 6 stops at
        // 24, and a later -6 gives 18, not 20. A channel without a stored gain counts as 0 dB.
        auto gain = (float) (double) channel.getProperty (EngineIds::gain, 0.0) + db;
        gain = gain < -maxChannelGainDb ? -maxChannelGainDb : std::min (gain, maxChannelGainDb);
        channel.setProperty (EngineIds::gain, (double) gain, nullptr);
    }
}

} // namespace kolvaray::presets
