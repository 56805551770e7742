/*
 * Folds the separate gate, transient, width and filter stages of an older channel into its
 * dynamics, utility and EQ stages. migrateEngineTree visits the MASTER and BAND channels, and
 * migrateLegacyDynamics takes the stage list of each through three fold functions. These edit the
 * list in memory but set switches and values on the node directly, so the older switches are
 * removed and the order is written back only after the last fold. The "v8" mark then keeps the
 * channel from being folded again.
 */
#include "StageFolding.h"

#include "EngineTree.h"
#include "Identifiers.h"

namespace kolvaray
{

namespace
{
    const juce::Identifier gtOn ("gtOn"), trOn ("trOn"), wdOn ("wdOn"), ftOn ("ftOn");
    const juce::Identifier dyOn ("dyOn"), dyGateOn ("dyGateOn"), dyTransOn ("dyTransOn"), dyCompOn ("dyCompOn");
    const juce::Identifier dyClip ("dyClip"), dyClipOn ("dyClipOn");
    const juce::Identifier gtTrim ("gtTrim"), utOn ("utOn"), u2On ("u2On");
    const juce::Identifier eqOn ("eqOn"), e2On ("e2On"), eqMode ("eqMode");

    constexpr const char* filterKeys[] = {"ftMode", "ftSlope", "ftFreq", "ftReso", "ftDrive",
                                          "ftEnv",  "ftAtk",   "ftRel",  "ftMix"};

    bool readFlag (const juce::ValueTree& channel, const juce::Identifier& key, bool defaultValue = false)
    {
        return static_cast<bool> (channel.getProperty (key, defaultValue));
    }
} // namespace

// A stage named in the order counts even when its switch is off, so its name does not stay behind
// in the list.
bool hasLegacyStageFlags (const juce::ValueTree& channel)
{
    if (!channel.isValid() || channel.hasProperty (EngineIds::v8))
        return false;

    for (const auto* key : {&gtOn, &ftOn, &trOn, &wdOn})
        if (readFlag (channel, *key))
            return true;

    juce::StringArray pieces;
    pieces.addTokens (channel.getProperty (EngineIds::order).toString(), ",", "");

    for (const auto& piece : pieces)
        if (piece == "gate" || piece == "filter" || piece == "trans" || piece == "width")
            return true;

    return false;
}

// Free means missing from the list or switched off, so a fold may take over a listed stage that is
// off, along with its place and its switch.
bool isStageFree (const juce::ValueTree& channel, const juce::StringArray& stages, const juce::String& key,
                  const juce::Identifier& onProperty)
{
    return !stages.contains (key) || !readFlag (channel, onProperty);
}

// The index refers to the list before the key is taken out. Moving util to 2 in util, eq, amp
// removes it at 0, lowers the index to 1 and gives eq, util, amp. A key not yet in the list is
// simply inserted.
void moveStageTo (juce::StringArray& stages, const juce::String& key, int index)
{
    if (const auto at = stages.indexOf (key); at >= 0)
    {
        stages.remove (at);

        if (at < index)
            --index;
    }

    stages.insert (index, key);
}

void moveParamCompanions (juce::ValueTree channel, const juce::String& oldKey, const juce::String& newKey)
{
    for (const auto* suffix : {"_s", "_f"})
    {
        const juce::Identifier from (oldKey + suffix);

        if (channel.hasProperty (from))
        {
            channel.setProperty (newKey + suffix, channel.getProperty (from), nullptr);
            channel.removeProperty (from, nullptr);
        }
    }

    for (auto child : channel)
        if (child.hasType (EngineIds::mod) && child.getProperty (EngineIds::id).toString() == oldKey)
            child.setProperty (EngineIds::id, newKey, nullptr);
}

// Writes the default when the older value is absent. The older value itself stays on the node
// until writeConvertedParams deletes it; only its companions and links are moved.
void copyLegacyParam (juce::ValueTree channel, const juce::String& oldKey, const juce::String& newKey,
                      const juce::var& defaultValue)
{
    channel.setProperty (newKey, channel.getProperty (oldKey, defaultValue), nullptr);
    moveParamCompanions (channel, oldKey, newKey);
}

void foldGateTransIntoDyn (juce::ValueTree channel, juce::StringArray& stages, bool dyOnBefore)
{
    bool any = dyOnBefore;

    if (const auto i = stages.indexOf ("gate"); i >= 0)
    {
        stages.remove (i);
        const bool g = readFlag (channel, gtOn);
        channel.setProperty (dyGateOn, g, nullptr);
        any = any || g;

        int target = i;

        // A missing dynamics stage takes the gate's place, and the trim's utility follows it: eq,
        // gate, amp becomes eq, dyn, amp with target 2, then eq, dyn, util, amp.
        if (!stages.contains ("dyn"))
        {
            stages.insert (i, "dyn");
            target = i + 1;
        }

        // The gate's trim lives on as a utility gain.
        if (static_cast<double> (channel.getProperty (gtTrim, 0)) != 0.0 && isStageFree (channel, stages, "util", utOn))
        {
            moveStageTo (stages, "util", target);
            channel.setProperty (utOn, g, nullptr);
            copyLegacyParam (channel, "gtTrim", "utGain", 0);
        }
    }

    if (const auto j = stages.indexOf ("trans"); j >= 0)
    {
        stages.remove (j);
        const bool t = readFlag (channel, trOn);
        channel.setProperty (dyTransOn, t, nullptr);
        any = any || t;

        if (!stages.contains ("dyn"))
            stages.insert (j, "dyn");
    }

    if (stages.contains ("dyn"))
    {
        // The compressor keeps the old switch of the dynamics stage.
        channel.setProperty (dyCompOn, dyOnBefore, nullptr);
        // With dynamics off and the gate on, "dyOn" ends up true while "dyCompOn" is false, so the
        // gate works without the compressor coming on.
        channel.setProperty (dyOn, any, nullptr);
    }
}

void foldWidthIntoUtility (juce::ValueTree channel, juce::StringArray& stages)
{
    const auto i = stages.indexOf ("width");

    if (i < 0)
        return;

    stages.remove (i);

    const bool toUtil2 = isStageFree (channel, stages, "util2", u2On);
    const juce::String target (toUtil2 ? "util2" : "util");
    const juce::String prefix (toUtil2 ? "u2" : "ut");

    channel.setProperty (prefix + "On", readFlag (channel, wdOn), nullptr);
    // The defaults are written out because buildModulesFromStages takes an absent width as 1.0 and
    // an absent mono as 20, both unused; without them an untouched width stage would yield no
    // module.
    copyLegacyParam (channel, "wdWidth", prefix + "Width", 1.3);
    copyLegacyParam (channel, "wdMono", prefix + "Mono", 120.0);
    moveStageTo (stages, target, i);
}

void foldFilterIntoEq (juce::ValueTree channel, juce::StringArray& stages)
{
    const auto i = stages.indexOf ("filter");

    if (i < 0)
        return;

    stages.remove (i);
    const bool f = readFlag (channel, ftOn);

    // The first EQ stage reads the filter settings under their own names in filter mode.
    if (isStageFree (channel, stages, "eq", eqOn))
    {
        moveStageTo (stages, "eq", i);
        channel.setProperty (eqOn, f, nullptr);
        channel.setProperty (eqMode, 1, nullptr);
        return;
    }

    const bool toEq2 = isStageFree (channel, stages, "eq2", e2On);
    const juce::String target (toEq2 ? "eq2" : "eq3");
    const juce::String prefix (toEq2 ? "e2" : "e3");

    channel.setProperty (prefix + "On", f, nullptr);
    channel.setProperty (prefix + "Mode", 1, nullptr);

    // Only stored keys are copied, under names such as "e2ftFreq" that filterLegacyMap lists for
    // that EQ.
    for (const auto* key : filterKeys)
        if (channel.hasProperty (key))
            copyLegacyParam (channel, key, prefix + key, {});

    moveStageTo (stages, target, i);
}

void migrateLegacyDynamics (juce::ValueTree channel, bool isBand)
{
    if (!hasLegacyStageFlags (channel))
        return;

    auto stages = legacyStageList (channel, isBand);
    // Kept from before the folds, which overwrite "dyOn" with the combined switch.
    const bool dyOnBefore = readFlag (channel, dyOn);

    if (channel.hasProperty (dyClip) && !channel.hasProperty (dyClipOn))
        channel.setProperty (dyClipOn, channel.getProperty (dyClip), nullptr);

    foldGateTransIntoDyn (channel, stages, dyOnBefore);
    foldWidthIntoUtility (channel, stages);
    foldFilterIntoEq (channel, stages);

    for (const auto* key : {&gtOn, &trOn, &wdOn, &ftOn})
        channel.removeProperty (*key, nullptr);

    channel.setProperty (EngineIds::order, stages.joinIntoString (","), nullptr);
    channel.setProperty (EngineIds::v8, 1, nullptr);
}

void migrateEngineTree (juce::ValueTree engine)
{
    for (auto scene : engine)
        for (auto channel : scene)
            if (channel.hasType (EngineIds::master) || channel.hasType (EngineIds::band))
                migrateLegacyDynamics (channel, channel.hasType (EngineIds::band));
}

// Replaces any stored order. "dsOn" is set outright because isV8StageOn assumes it on only in a
// band; eq, amp and dyn still depend on their own switches.
void applyLegacyDefaultOrder (juce::ValueTree channel)
{
    if (!channel.isValid())
        return;

    channel.setProperty (EngineIds::order, "util,eq,distA,amp,dyn,util2", nullptr);

    for (const auto* key : {"dsOn", "utOn", "u2On"})
        channel.setProperty (key, true, nullptr);
}

} // namespace kolvaray
