/*
 * Small builders for scene and engine trees that tests can fill further. They nest: makeEngine
 * takes scenes, makeScene makes a MASTER through makeChannel, and makeBand adds its limits to a
 * channel of the same kind.
 */
#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <limits>

namespace kolvaray::testing
{

inline const double nan = std::numeric_limits<double>::quiet_NaN();
inline const double inf = std::numeric_limits<double>::infinity();

// A channel in the current layout (no upgrade runs when it is read).
inline juce::ValueTree makeChannel (const char* type, const juce::String& order)
{
    juce::ValueTree channel (type);
    channel.setProperty ("order", order, nullptr);

    for (const char* mark : {"v8", "v9", "v10", "v12", "mr2"})
        channel.setProperty (mark, 1, nullptr);

    return channel;
}

// The band is returned without a parent, so the caller has to append it to a scene.
inline juce::ValueTree makeBand (double lo, double hi, int slot, const juce::String& order = {})
{
    auto band = makeChannel ("BAND", order);
    band.setProperty ("lo", lo, nullptr);
    band.setProperty ("hi", hi, nullptr);
    band.setProperty ("slot", slot, nullptr);
    return band;
}

// A scene whose MASTER holds the given chain.
inline juce::ValueTree makeScene (const char* type, const juce::String& masterOrder = {})
{
    juce::ValueTree scene (type);
    auto master = makeChannel ("MASTER", masterOrder);
    master.setProperty ("slot", 20, nullptr);
    scene.appendChild (master, nullptr);
    return scene;
}

// Returns a handle on the scene's own node, so edits through it change the scene. Without a MASTER
// the result is an invalid tree.
inline juce::ValueTree masterOf (const juce::ValueTree& scene)
{
    return scene.getChildWithName ("MASTER");
}

// The scenes become children, not copies. A tree can have one parent, so pass scenes that are not
// yet in another tree.
inline juce::ValueTree makeEngine (const juce::ValueTree& sceneD, const juce::ValueTree& sceneE)
{
    juce::ValueTree engine ("ENGINE");
    engine.setProperty ("v", 7, nullptr);
    engine.appendChild (sceneD, nullptr);
    engine.appendChild (sceneE, nullptr);
    return engine;
}

inline juce::ValueTree makeEngine()
{
    return makeEngine (makeScene ("SCENE_D", "l1"), makeScene ("SCENE_E", "l1"));
}

inline void addMacro (juce::ValueTree channel, const juce::String& paramId, int macro, double amount)
{
    juce::ValueTree mod ("MOD");
    mod.setProperty ("id", paramId, nullptr);
    mod.setProperty ("m", macro, nullptr);
    mod.setProperty ("amt", amount, nullptr);
    channel.appendChild (mod, nullptr);
}

} // namespace kolvaray::testing
