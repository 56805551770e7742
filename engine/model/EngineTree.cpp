/*
 * Brings an ENGINE tree in place to the layout of two scenes, each with a MASTER child.
 * normaliseEngineTree runs the steps in order: drop bands that cannot be converted, move top-level
 * channels into one scene, settle the version, then complete both scenes. The steps test before
 * they write, so a tree already in shape stays as it is. ValueTree handles share their data, so
 * functions taking one by value still edit the caller's tree, and the null undo manager keeps
 * these edits out of any undo history.
 */
#include "EngineTree.h"

#include "Identifiers.h"
#include "ModuleTypes.h"

#include <cmath>
#include <limits>

namespace kolvaray
{

namespace
{
    void stampChannel (juce::ValueTree& channel, const juce::String& order)
    {
        if (!channel.isValid())
            return;

        channel.setProperty (EngineIds::order, order, nullptr);

        for (const auto* mark : {&EngineIds::v9, &EngineIds::v10, &EngineIds::v12, &EngineIds::mr2})
            channel.setProperty (*mark, 1, nullptr);
    }

    juce::ValueTree makeSceneMaster()
    {
        juce::ValueTree master (EngineIds::master);
        initLimiterChannel (master);
        return master;
    }

    // The child is taken by value so that this handle keeps the node alive between the two calls.
    // It must leave its old parent first, as a node can have only one; an index of -1 appends it.
    void moveChild (juce::ValueTree& from, juce::ValueTree child, juce::ValueTree& to, int index)
    {
        from.removeChild (child, nullptr);
        to.addChild (child, index, nullptr);
    }
} // namespace

int readWholeNumber (const juce::var& value, int defaultValue)
{
    if (value.isVoid())
        return defaultValue;

    // var's own integer conversion of a double is undefined for NaN and out-of-range values.
    const auto number = static_cast<double> (value);

    if (!std::isfinite (number))
        return defaultValue;

    constexpr auto lowest = static_cast<double> (std::numeric_limits<int>::min());
    constexpr auto highest = static_cast<double> (std::numeric_limits<int>::max());
    // Out-of-range numbers stop at the nearest int and fractions are cut off: 1e12 gives
    // 2147483647 and 3.9 gives 3, while NaN and infinity have already returned the default.
    return static_cast<int> (juce::jlimit (lowest, highest, number));
}

void initEmptyChannel (juce::ValueTree channel)
{
    stampChannel (channel, {});
}

void initLimiterChannel (juce::ValueTree channel)
{
    stampChannel (channel, makeSlotId (ModuleType::limiter, 1));
}

juce::ValueTree ensureScene (juce::ValueTree engine, int index)
{
    // Index 1 means SCENE_E; any other value means SCENE_D.
    const auto& type = index == 1 ? EngineIds::sceneE : EngineIds::sceneD;

    if (!engine.isValid())
    {
        // Without an engine the caller still gets a scene with a MASTER, but what is written to it
        // reaches no engine tree.
        juce::ValueTree detached (type);
        detached.addChild (makeSceneMaster(), 0, nullptr);
        return detached;
    }

    auto scene = engine.getChildWithName (type);

    if (!scene.isValid())
    {
        scene = juce::ValueTree (type);
        engine.appendChild (scene, nullptr);
    }

    auto master = scene.getChildWithName (EngineIds::master);

    if (!master.isValid())
    {
        master = makeSceneMaster();
        scene.addChild (master, 0, nullptr);
    }

    // The stored value is compared as a number, so one that already reads as the right slot is
    // left alone and the tree does not change.
    if (readWholeNumber (master.getProperty (EngineIds::slot), -1) != kMasterChannelSlot)
        master.setProperty (EngineIds::slot, kMasterChannelSlot, nullptr);

    return scene;
}

bool hasTopLevelChannels (const juce::ValueTree& engine)
{
    for (const auto& child : engine)
    {
        const auto type = child.getType();

        if (type == EngineIds::master || type == EngineIds::band || type == EngineIds::macro)
            return true;
    }

    return false;
}

void adoptTopLevelChannels (juce::ValueTree engine, double eyeValue, bool bandMode)
{
    if (!hasTopLevelChannels (engine))
        return;

    // Only an eye value above 0 selects SCENE_E; 0 and negative values select SCENE_D.
    const int side = eyeValue > 0.0 ? 1 : 0;
    auto scene = ensureScene (engine, side);

    if (auto topMaster = engine.getChildWithName (EngineIds::master); topMaster.isValid())
    {
        // ensureScene has just made sure the scene has a MASTER, so that one has to make way for
        // the adopted one. The closing ensureScene calls in normaliseEngineTree then give the
        // moved node its slot number.
        scene.removeChild (scene.getChildWithName (EngineIds::master), nullptr);
        moveChild (engine, topMaster, scene, 0);
    }

    // Walking backwards leaves the bands in reverse order; the scene build sorts them by edge.
    for (int i = engine.getNumChildren(); --i >= 0;)
    {
        // Removing a child shifts only the children behind it, so the indices still to be visited
        // stay valid.
        auto child = engine.getChild (i);

        if (child.hasType (EngineIds::band))
            moveChild (engine, child, scene, -1);
    }

    scene.setProperty (EngineIds::multi, bandMode, nullptr);

    if (auto macro = engine.getChildWithName (EngineIds::macro); macro.isValid())
    {
        for (int k = 0; k < 10; ++k)
        {
            const juce::Identifier key (sceneCoreAmountKeys[k]);

            // The amounts are split by key, not by the adopted side: the first five keys go to
            // SCENE_D and the last five to SCENE_E. Keys absent from the MACRO leave the scene's
            // own values alone.
            if (macro.hasProperty (key))
                ensureScene (engine, k < 5 ? 0 : 1).setProperty (key, macro.getProperty (key), nullptr);
        }
    }

    // That layout had one MASTER and one MACRO; like a scene's, only the first of each counts. The others
    // go with it, or the next run would adopt them and the tree would change again.
    for (int i = engine.getNumChildren(); --i >= 0;)
    {
        const auto type = engine.getChild (i).getType();

        if (type == EngineIds::master || type == EngineIds::macro)
            engine.removeChild (i, nullptr);
    }

    engine.setProperty (EngineIds::edit, side, nullptr);
}

void markUnversionedEngine (juce::ValueTree engine)
{
    if (engine.isValid() && !engine.hasProperty (EngineIds::v))
        engine.setProperty (EngineIds::v, kUnversionedEngineLayout, nullptr);
}

void raiseEngineVersion (juce::ValueTree engine)
{
    // The version is only ever raised: a tree with a higher one keeps it, and a missing or
    // unreadable value counts as 0.
    if (engine.isValid() && readWholeNumber (engine.getProperty (EngineIds::v), 0) < kNormalisedEngineLayout)
        engine.setProperty (EngineIds::v, kNormalisedEngineLayout, nullptr);
}

void normaliseEngineTree (juce::ValueTree engine, double eyeValue, bool bandMode)
{
    if (!engine.isValid())
        return;

    // The splits property marks the old layout and is removed at once, so this cleanup runs a
    // single time per tree.
    if (engine.hasProperty (EngineIds::splits))
    {
        engine.removeProperty (EngineIds::splits, nullptr);

        // Bands of that layout carry no edges and cannot be converted.
        for (int i = engine.getNumChildren(); --i >= 0;)
        {
            const auto child = engine.getChild (i);

            if (child.hasType (EngineIds::band) && !child.hasProperty (EngineIds::lo))
                engine.removeChild (i, nullptr);
        }
    }

    // Adoption moves the top-level bands into a scene, where the loop above would no longer find
    // them, so the cleanup has to come first.
    adoptTopLevelChannels (engine, eyeValue, bandMode);
    markUnversionedEngine (engine);
    raiseEngineVersion (engine);
    ensureScene (engine, 0);
    ensureScene (engine, 1);
}

} // namespace kolvaray
