#pragma once

#include "presets/FactoryPresets.h"
#include "presets/PresetLoader.h"
#include "processor/KolvaRayProcessor.h"

#include "engine/model/EngineTree.h"
#include "engine/model/Identifiers.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace kolvaray::presettest
{

constexpr int destroyScene = 0;
constexpr int enhanceScene = 1;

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

    // Empties the ENGINE tree; reading it back normalises it to the two bare scenes a preset body starts from.
    void clearEngine()
    {
        auto engine = processor.getEngineTree();
        engine.removeAllProperties (nullptr);
        engine.removeAllChildren (nullptr);
        processor.getEngineTree();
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

    // The channels the engine runs: the bands of a split scene, else its MASTER alone.
    std::vector<juce::ValueTree> activeChannels (int sceneIndex)
    {
        if ((bool) scene (sceneIndex).getProperty (EngineIds::multi, false))
            return bands (sceneIndex);

        return {master (sceneIndex)};
    }

    juce::StringArray chain (const juce::ValueTree& channel)
    {
        return parseOrder (channel.getProperty (EngineIds::order).toString());
    }

    // The chain as its "order" text, so that a failure prints it.
    juce::String chainText (const juce::ValueTree& channel) { return chain (channel).joinIntoString (","); }

    // The first slots of the chain, ahead of what later revisions append.
    juce::String leadingSlots (const juce::ValueTree& channel, int count)
    {
        const auto slots = chain (channel);
        return juce::StringArray (slots.begin(), juce::jmin (count, slots.size())).joinIntoString (",");
    }

    // "lo-hi" of each band, lowest first: the layout the engine splits the scene by.
    juce::String bandLayout (int sceneIndex)
    {
        juce::StringArray edges;

        for (const auto& band : bands (sceneIndex))
            edges.add (juce::String ((int) band.getProperty (EngineIds::lo)) + "-" +
                       juce::String ((int) band.getProperty (EngineIds::hi)));

        return edges.joinIntoString (",");
    }

    juce::String macroName (int macro)
    {
        return processor.getEngineTree().getProperty ("m" + juce::String (macro) + "Name").toString();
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

// A stored number; NaN when the property is missing, so that no expected value matches it.
inline double number (const juce::ValueTree& node, const juce::Identifier& key)
{
    return (double) node.getProperty (key, std::numeric_limits<double>::quiet_NaN());
}

inline std::vector<juce::ValueTree> links (const juce::ValueTree& channel)
{
    std::vector<juce::ValueTree> list;

    for (const auto& child : channel)
        if (child.hasType (EngineIds::mod))
            list.push_back (child);

    return list;
}

inline int linkCount (const juce::ValueTree& channel)
{
    return (int) links (channel).size();
}

inline juce::ValueTree addLink (juce::ValueTree channel, int macro, const juce::String& id, double amount)
{
    juce::ValueTree link (EngineIds::mod);
    link.setProperty (EngineIds::m, macro, nullptr);
    link.setProperty (EngineIds::id, id, nullptr);
    link.setProperty (EngineIds::amt, amount, nullptr);
    channel.appendChild (link, nullptr);
    return link;
}

struct Value
{
    const char* id;
    float value;
};

struct Link
{
    int macro;
    const char* id;
    float depth;
};

// A missing property fails here instead of reading as 0.
inline void expectValues (const juce::ValueTree& channel, std::initializer_list<Value> values)
{
    for (const auto& v : values)
    {
        SCOPED_TRACE (v.id);

        if (!channel.hasProperty (v.id))
        {
            ADD_FAILURE() << "no property " << v.id;
            continue;
        }

        EXPECT_FLOAT_EQ ((float) (double) channel.getProperty (v.id), v.value);
    }
}

inline void expectLinks (const juce::ValueTree& channel, std::initializer_list<Link> expected)
{
    for (const auto& l : expected)
    {
        SCOPED_TRACE ("macro " + std::to_string (l.macro) + " " + l.id);
        EXPECT_FLOAT_EQ ((float) PresetRig::linkDepth (channel, l.macro, l.id), l.depth);
    }
}

// Macros 1, 2, ... carry these names; a nullptr leaves that macro to whatever the load fills in.
inline void expectMacroNames (PresetRig& rig, const char* const* names, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (names[i] != nullptr)
            EXPECT_EQ (rig.macroName ((int) i + 1), juce::String (names[i])) << "macro " << i + 1;
}

template <size_t count> void expectMacroNames (PresetRig& rig, const char* const (&names)[count])
{
    expectMacroNames (rig, names, count);
}

// The scene's bands carry the slot numbers 0, 1, ... in the order of their lower edges.
inline void expectBandSlotsInOrder (PresetRig& rig, int sceneIndex)
{
    const auto bands = rig.bands (sceneIndex);

    for (size_t i = 0; i < bands.size(); ++i)
        EXPECT_EQ ((int) bands[i].getProperty (EngineIds::slot), (int) i) << "scene " << sceneIndex;
}

// A scene is split exactly when it holds bands, and those carry their slot numbers in order.
inline void expectSplitMatchesBands (PresetRig& rig, int sceneIndex)
{
    EXPECT_EQ ((bool) rig.scene (sceneIndex).getProperty (EngineIds::multi, false), !rig.bands (sceneIndex).empty())
        << "scene " << sceneIndex;
    expectBandSlotsInOrder (rig, sceneIndex);
}

// What the table-driven tests of a category check of each preset: it loads without messages, with these
// macro names (a nullptr leaves the macro to the load), eye, global mix and bands ("lo-hi", lowest first;
// empty for a scene on its MASTER alone).
struct PresetLayout
{
    const char* name;
    const char* macros[4];
    float reactor, mix;
    const char* destroyBands;
    const char* enhanceBands;
};

inline void PrintTo (const PresetLayout& layout, std::ostream* os)
{
    *os << layout.name;
}

inline void expectPresetLayout (PresetRig& rig, const PresetLayout& layout)
{
    EXPECT_TRUE (rig.load (layout.name).isEmpty());

    expectMacroNames (rig, layout.macros);

    EXPECT_EQ (rig.plain ("reactor"), layout.reactor);
    EXPECT_EQ (rig.plain ("mix"), layout.mix);
    EXPECT_EQ (rig.bandLayout (destroyScene), layout.destroyBands);
    EXPECT_EQ (rig.bandLayout (enhanceScene), layout.enhanceBands);

    for (int scene : {destroyScene, enhanceScene})
        expectSplitMatchesBands (rig, scene);
}

// Every band of both scenes is still in the older layout, which keeps the older DSP versions ("v12" absent).
inline void expectBandsInOlderLayout (PresetRig& rig)
{
    for (int sceneIndex : {destroyScene, enhanceScene})
        for (const auto& band : rig.bands (sceneIndex))
            EXPECT_FALSE (band.hasProperty ("v12")) << "scene " << sceneIndex;
}

// The upgrade's chain, which a default macro knob may follow with one EQ when the channel had none.
inline void expectUpgradedChain (const juce::StringArray& chain, const juce::String& expected)
{
    const auto wanted = parseOrder (expected);
    const bool eqAppended = chain.size() == wanted.size() + 1 && chain[wanted.size()].startsWithChar ('e') &&
                            !wanted.joinIntoString (",").containsChar ('e');

    juce::StringArray leading (chain);
    if (eqAppended)
        leading.remove (leading.size() - 1);

    EXPECT_EQ (leading.joinIntoString (","), wanted.joinIntoString (","))
        << "whole chain: " << chain.joinIntoString (",");
}

struct BandShape
{
    float lo, hi;
    const char* chain; // the modules the upgrade makes of the band's older stages
};

// The scene's bands, lowest first: their edges and the chains the upgrade made of them.
inline void expectBands (PresetRig& rig, int sceneIndex, const std::vector<BandShape>& shapes)
{
    const auto bands = rig.bands (sceneIndex);
    ASSERT_EQ (bands.size(), shapes.size());

    for (size_t i = 0; i < shapes.size(); ++i)
    {
        SCOPED_TRACE ("band " + std::to_string ((int) shapes[i].lo) + "-" + std::to_string ((int) shapes[i].hi));
        EXPECT_FLOAT_EQ ((float) (double) bands[i].getProperty ("lo"), shapes[i].lo);
        EXPECT_FLOAT_EQ ((float) (double) bands[i].getProperty ("hi"), shapes[i].hi);
        expectUpgradedChain (rig.chain (bands[i]), shapes[i].chain);
    }
}

} // namespace kolvaray::presettest
