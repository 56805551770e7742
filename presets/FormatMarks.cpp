/*
 * Stamps format marks on the master and band channels of both scenes in a processor's engine tree,
 * one mark per channel and two for each slot in its order.
 */
#include "presets/PresetRevisions.h"

#include "processor/KolvaRayProcessor.h"

#include "engine/model/EngineTree.h"
#include "engine/model/Identifiers.h"

namespace kolvaray::presets
{

void stampFormatMarks (KolvaRayProcessor& processor)
{
    for (const auto& type : {EngineIds::sceneD, EngineIds::sceneE})
    {
        auto scene = processor.getEngineTree().getChildWithName (type);

        for (auto channel : scene)
            if (channel.hasType (EngineIds::master) || channel.hasType (EngineIds::band))
                stampChannelFormatMarks (channel);
    }
}

void stampChannelFormatMarks (juce::ValueTree channel)
{
    channel.setProperty (EngineIds::mr2, 1, nullptr);

    for (const auto& slotId : parseOrder (channel.getProperty (EngineIds::order).toString()))
    {
        // Slot d1 gets d1V12 and d1V13; the nullptr keeps these changes out of undo.
        channel.setProperty (slotId + "V12", 1, nullptr);
        channel.setProperty (slotId + "V13", 1, nullptr);
    }
}

} // namespace kolvaray::presets
