/*
 * Answers the strip's questions about macros by walking the tree afresh on each call, keeping no
 * state and changing nothing in the tree. Links lie two levels below the root: scene, then
 * channel, then link. The masks hold macro i in bit i, while stored numbers and names start at 1,
 * so conversions by one happen here. Stored values are checked or clamped on reading, so odd data
 * gives a default instead of a bad index.
 */
#include "ui/editor/macros/MacroModel.h"

#include "engine/model/EngineTree.h"
#include "engine/model/ModuleTypes.h"
#include "engine/model/ParamCatalog.h"

#include <cmath>

namespace kolvaray::ui
{

namespace
{
    constexpr int allMacros = (1 << kNumMacros) - 1;
    constexpr int defaultAliveMask = 15;

    struct SceneWord
    {
        const juce::Identifier& scene;
        const char* word;
    };

    // scene must be 0 or 1; nothing checks it. The table is built on the first call, when the
    // identifiers it refers to already exist.
    const SceneWord& sceneWord (int scene)
    {
        static const SceneWord words[] = {{EngineIds::sceneD, "DESTROY "}, {EngineIds::sceneE, "ENHANCE "}};
        return words[scene];
    }

    // A stored edge that is not a number sorts as a missing one, so the order stays a strict one.
    double bandLo (const juce::ValueTree& band)
    {
        const auto lo = (double) band.getProperty (EngineIds::lo, 0.0);
        return std::isfinite (lo) ? lo : 0.0;
    }

    juce::String parameterLabel (const juce::String& paramId)
    {
        const auto index = catalogIndexForParam (paramId);
        return index < 0 ? juce::String ("?") : getParamCatalogEntry (index).label;
    }
} // namespace

// Gives 1 to 8, or 0 for a link to ignore, so callers may shift by number - 1 once they have ruled
// out 0.
int macroNumberOfLink (const juce::ValueTree& link)
{
    const auto number = readWholeNumber (link.getProperty (EngineIds::m), 0);
    return number >= 1 && number <= kNumMacros ? number : 0;
}

int usedMacroMask (const juce::ValueTree& engine)
{
    int mask = 0;

    // A scene that is absent gives an invalid tree, which has no children, so its loop simply does
    // not run. A link naming macro 3 sets bit 2, adding 4 to the mask.
    for (int s = 0; s < 2; ++s)
        for (const auto& channel : engine.getChildWithName (sceneWord (s).scene))
            for (const auto& child : channel)
                if (child.hasType (EngineIds::mod))
                    if (const auto number = macroNumberOfLink (child); number > 0)
                        mask |= 1 << (number - 1);

    return mask;
}

int macrosAliveMask (const juce::ValueTree& engine)
{
    return readWholeNumber (engine.getProperty (EngineIds::macrosAlive), defaultAliveMask) & allMacros;
}

// For the default mask 15, bits 0 to 3 are set and the result is 4, which is M5.
int lowestClearMacro (int mask) noexcept
{
    for (int i = 0; i < kNumMacros; ++i)
        if ((mask & (1 << i)) == 0)
            return i;

    return -1;
}

juce::Identifier macroNameId (int index)
{
    return juce::Identifier ("m" + juce::String (index + 1) + "Name");
}

juce::String macroDisplayName (const juce::ValueTree& engine, int index)
{
    const auto stored = engine.getProperty (macroNameId (index)).toString();
    // Only the test for blankness trims; a stored name is returned just as it is.
    return stored.trim().isEmpty() ? "M" + juce::String (index + 1) : stored;
}

juce::String macroNameFromInput (const juce::String& typed, int index)
{
    // Trimmed before the cut, so leading blanks do not use up any of the 8 characters.
    const auto name = typed.trim().substring (0, 8).toUpperCase();
    return name.isEmpty() ? "M" + juce::String (index + 1) : name;
}

// Counts the bands that sort ahead instead of sorting them. With "lo" values 200, 20, 200 in tree
// order the bands get 2, 1 and 3: the last one counts both the 20 and the equal 200 before it.
int bandNumberOf (const juce::ValueTree& scene, const juce::ValueTree& band)
{
    if (!band.hasType (EngineIds::band) || band.getParent() != scene)
        return 0;

    const auto lo = bandLo (band);
    int number = 1;
    bool before = true; // siblings ahead of the band in tree order win ties

    for (const auto& other : scene)
    {
        if (other == band)
        {
            before = false;
            continue;
        }

        if (!other.hasType (EngineIds::band))
            continue;

        const auto otherLo = bandLo (other);

        if (otherLo < lo || (before && otherLo == lo))
            ++number;
    }

    return number;
}

std::vector<MacroTarget> collectTargets (const juce::ValueTree& engine, int index)
{
    std::vector<MacroTarget> targets;
    const auto number = index + 1;

    if (number < 1 || number > kNumMacros)
        return targets;

    for (int s = 0; s < 2; ++s)
    {
        const auto scene = engine.getChildWithName (sceneWord (s).scene);

        for (const auto& channel : scene)
        {
            for (const auto& link : channel)
            {
                if (!link.hasType (EngineIds::mod) || macroNumberOfLink (link) != number)
                    continue;

                const auto channelWord = channel.hasType (EngineIds::band)
                                             ? "BAND " + juce::String (bandNumberOf (scene, channel))
                                             : juce::String ("MASTER");

                // The entry holds handles to the live nodes, not copies of their content, so a
                // later menu choice acts on the tree itself.
                targets.push_back ({channel, link,
                                    sceneWord (s).word + channelWord + " - " +
                                        parameterLabel (link.getProperty (EngineIds::id).toString())});
            }
        }
    }

    return targets;
}

float linkAmountOf (const juce::ValueTree& link)
{
    const auto amount = (double) link.getProperty (EngineIds::amt, 0.0);
    // Tested before clamping, so an infinite amount becomes 0 and not 1.
    return std::isfinite (amount) ? (float) juce::jlimit (-1.0, 1.0, amount) : 0.0f;
}

} // namespace kolvaray::ui
