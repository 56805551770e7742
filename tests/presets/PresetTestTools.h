#pragma once

#include "presets/FactoryPresets.h"
#include "presets/PresetLoader.h"
#include "processor/KolvaRayProcessor.h"

#include "engine/model/EngineTree.h"
#include "engine/model/Identifiers.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace kolvaray::presettest
{

// One processor and the factory loader, with shortcuts to the channels a preset writes.
struct PresetRig
{
    juce::ScopedJuceInitialiser_GUI gui;
    KolvaRayProcessor processor;

    // Loads a factory preset by name; a name the table does not hold loads nothing.
    juce::StringArray load (const juce::String& name, bool keepGlobals = false)
    {
        presets::PresetLoadTarget target{&processor, keepGlobals};
        return presets::loadFactoryPreset (target, presets::findFactoryPreset (name));
    }

    juce::ValueTree scene (int index) { return processor.getScene (index); }
    juce::ValueTree master (int sceneIndex) { return scene (sceneIndex).getChildWithName (EngineIds::master); }

    // The scene's bands sorted by their lower edge, as the engine reads them.
    std::vector<juce::ValueTree> bands (int sceneIndex)
    {
        std::vector<juce::ValueTree> list;

        for (const auto& child : scene (sceneIndex))
            if (child.hasType (EngineIds::band))
                list.push_back (child);

        std::stable_sort (list.begin(), list.end(),
                          [] (const auto& a, const auto& b)
                          { return (double) a.getProperty (EngineIds::lo) < (double) b.getProperty (EngineIds::lo); });
        return list;
    }

    juce::StringArray chain (const juce::ValueTree& channel)
    {
        return parseOrder (channel.getProperty (EngineIds::order).toString());
    }

    float plain (const char* id)
    {
        auto* parameter = processor.parameters.getParameter (id);
        return parameter != nullptr ? parameter->convertFrom0to1 (parameter->getValue()) : 0.0f;
    }

    // The depth of the channel's link of that macro to that id; 0 when there is none.
    static double linkDepth (const juce::ValueTree& channel, int macro, const juce::String& id)
    {
        for (const auto& child : channel)
            if (child.hasType (EngineIds::mod) && (int) child.getProperty ("m") == macro &&
                child.getProperty ("id").toString() == id)
                return (double) child.getProperty ("amt");

        return 0.0;
    }
};

} // namespace kolvaray::presettest
