/*
 * Saves the plugin's parameters, engine tree and A/B slots as one binary block, and restores them
 * from blocks that may be older, incomplete or damaged. Restoring decodes and checks the block
 * first, repairs the loaded tree while it is still detached, and only then swaps it in as the live
 * parameter state. The engine tree inside is then migrated, the parameters that depend on its age
 * are set, and the engine is synchronised once with the result. The hooks let the owner take part
 * at fixed points, and a hook that is not set is skipped.
 */
#include "PluginState.h"

#include "XmlReader.h"

#include "engine/model/EngineTree.h"
#include "engine/model/PhaserDefaults.h"
#include "engine/model/StageConversion.h"
#include "engine/model/StageFolding.h"

#include <cmath>

namespace kolvaray
{

namespace
{
    const juce::Identifier paramsType{"PARAMS"};
    const juce::Identifier paramType{"PARAM"};
    const juce::Identifier abType{"AB"};
    const juce::Identifier idProperty{"id"};
    const juce::Identifier valueProperty{"value"};
    const juce::Identifier v13limMark{"v13lim"};

    constexpr juce::uint32 stateMagic = 0x21324356; // "VC2!"
    constexpr int headerBytes = 8;
    constexpr int kRestoredEngineLayout = 9;
    constexpr float legacyOutCeilingDb = -0.3f;

    juce::ValueTree fetchEngineTree (juce::AudioProcessorValueTreeState& parameters, const StateHooks& hooks)
    {
        // The owner's tree takes precedence; without that hook the engine child of the parameter
        // state is used, and created if absent.
        if (hooks.getEngineTree)
            return hooks.getEngineTree();

        return parameters.state.getOrCreateChildWithName (EngineIds::engine, nullptr);
    }

    // The loaded root under the parameter state's own type: the tag matched without regard to case, and
    // the parameter state must not change type when it is replaced.
    juce::ValueTree asParameterStateTree (const juce::ValueTree& loaded, const juce::Identifier& type)
    {
        if (loaded.getType() == type)
            return loaded;

        juce::ValueTree renamed (type);
        renamed.copyPropertiesAndChildrenFrom (loaded, nullptr);
        return renamed;
    }

    // JUCE 7 gives a parameter without a "PARAM" child its default when the state is replaced; a stored
    // state that predates a parameter must leave it where it is, so the child is added holding its value.
    void keepParametersMissingFrom (juce::AudioProcessorValueTreeState& parameters, juce::ValueTree loaded)
    {
        for (auto* parameter : parameters.processor.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);

            // Passes over parameters that this state object does not manage, for which it has no
            // value to keep.
            if (ranged == nullptr || parameters.getParameter (ranged->paramID) != ranged)
                continue;

            bool present = false;

            for (const auto& child : loaded)
                present = present || (child.hasType (paramType) && child[idProperty].toString() == ranged->paramID);

            if (present)
                continue;

            juce::ValueTree child (paramType);
            child.setProperty (idProperty, ranged->paramID, nullptr);
            child.setProperty (valueProperty, parameters.getRawParameterValue (ranged->paramID)->load(), nullptr);
            // ValueTree is a handle to shared data, so although it was passed by value, the child
            // lands in the caller's tree.
            loaded.appendChild (child, nullptr);
        }
    }
} // namespace

void setParameterPlainValue (juce::AudioProcessorValueTreeState& parameters, const juce::String& parameterId,
                             float plainValue)
{
    auto* parameter = parameters.getParameter (parameterId);

    if (parameter == nullptr)
        return;

    const auto& range = parameter->getNormalisableRange();
    // Snapping comes first, in plain units, so an out-of-range or off-step value becomes a legal
    // one before it is normalised.
    parameter->setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (plainValue)));
}

juce::ValueTree unwrapStateBlock (const void* data, int sizeInBytes)
{
    // The block starts with four bytes of magic and four of text length, both little-endian, the
    // layout copyXmlToBinary writes. A block with nothing after the header yields an invalid tree,
    // as do the other early returns.
    if (data == nullptr || sizeInBytes <= headerBytes)
        return {};

    if (juce::ByteOrder::littleEndianInt (data) != stateMagic)
        return {};

    const auto length = static_cast<int> (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4)));

    // Also catches stored lengths above the int range, which turn negative in the cast.
    if (length <= 0)
        return {};

    // The stored length is not allowed to reach past the data: a 100-byte block claiming 200 bytes
    // of text is read for 92.
    const auto textBytes = static_cast<size_t> (juce::jmin (length, sizeInBytes - headerBytes));
    return readXmlTree (juce::addBytesToPointer (data, headerBytes), textBytes);
}

// Changes only entries whose value is NaN or infinite, replacing them with the parameter's default
// as a legal plain value. Finite values, entries without a value and unknown ids stay as they are.
void readParamChildren (juce::AudioProcessorValueTreeState& parameters, juce::ValueTree loaded)
{
    for (auto child : loaded)
    {
        if (!child.hasType (paramType) || !child.hasProperty (valueProperty))
            continue;

        const auto value = static_cast<double> (child.getProperty (valueProperty));

        if (std::isfinite (value))
            continue;

        auto* parameter = parameters.getParameter (child.getProperty (idProperty).toString());

        if (parameter == nullptr)
            continue;

        const auto& range = parameter->getNormalisableRange();
        const auto plainDefault =
            range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter->getDefaultValue())));
        child.setProperty (valueProperty, static_cast<double> (plainDefault), nullptr);
    }
}

// Brings each band and master channel of each scene up to the current layout and returns how many
// upgrades upgradeChannelTree counted in total. Other children of a scene are left alone.
int restoreChainState (juce::ValueTree engine)
{
    int count = 0;

    for (auto scene : engine)
    {
        for (auto channel : scene)
        {
            const bool isBand = channel.hasType (EngineIds::band);

            if (!isBand && !channel.hasType (EngineIds::master))
                continue;

            migrateLegacyDynamics (channel, isBand);
            count += upgradeChannelTree (channel, isBand).count;
            applyV10PhaserDefaults (channel);
        }
    }

    // The layout number is only ever raised: 7 becomes 9, while 10 stays 10.
    if (readWholeNumber (engine.getProperty (EngineIds::v), 0) < kRestoredEngineLayout)
        engine.setProperty (EngineIds::v, kRestoredEngineLayout, nullptr);

    return count;
}

int applyEngineStateToParameters (juce::AudioProcessorValueTreeState& parameters, juce::ValueTree engine,
                                  bool mayEnableLevelMatch)
{
    const int count = restoreChainState (engine);

    // Set on every call, whatever was upgraded.
    setParameterPlainValue (parameters, "msMode", 1.0f);

    // Level match is only switched on here, never off, and only when at least one upgrade was
    // counted.
    if (mayEnableLevelMatch && count >= 1)
        setParameterPlainValue (parameters, "levelMatch", 1.0f);

    return count;
}

void saveState (juce::AudioProcessorValueTreeState& parameters, const AbSlots& abSlots, const StateHooks& hooks,
                juce::MemoryBlock& destData)
{
    // Runs before the copy is taken, so that whatever it changes in the state is saved too.
    if (hooks.pushMultiToEngine)
        hooks.pushMultiToEngine();

    auto copy = parameters.copyState();

    // The slots are added to the copy, so the live parameter state never holds them.
    if (auto ab = abSlots.write(); ab.isValid())
        copy.appendChild (ab, nullptr);

    if (const auto xml = copy.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, destData);
}

void restoreState (undo::Session& session, AbSlots& abSlots, const StateHooks& hooks, const void* data, int sizeInBytes)
{
    const auto stored = unwrapStateBlock (data, sizeInBytes);
    auto& parameters = session.getParameterState();
    const auto stateType = parameters.state.getType();

    // Nothing has been touched yet, so an unreadable block or one with a foreign root tag leaves
    // the current state as it was.
    if (!stored.isValid() || !stored.getType().toString().equalsIgnoreCase (stateType.toString()))
        return;

    // Gives the reference below something to bind to when the owner supplies no flag.
    bool unusedFlag = false;
    auto& constructed = hooks.constructed != nullptr ? *hooks.constructed : unusedFlag;
    // The flag is held false throughout the restore and put back as it was found, not simply set
    // to true.
    const bool wasConstructed = constructed;
    constructed = false;

    if (hooks.requestSwitchFade)
        hooks.requestSwitchFade();

    auto loaded = asParameterStateTree (stored, stateType);
    readParamChildren (parameters, loaded);

    // This handle keeps the subtree alive after its removal from the loaded tree, for the read at
    // the end.
    const auto ab = loaded.getChildWithName (abType);

    // Counts down because a removal shifts the later children. All children of this type go,
    // though only the first is read.
    for (int i = loaded.getNumChildren(); --i >= 0;)
        if (loaded.getChild (i).hasType (abType))
            loaded.removeChild (i, nullptr);

    // Has to be asked before the missing parameters are filled in, since that step may add this
    // very child and hide that the stored state lacked it.
    const bool hadOutCeiling = loaded.getChildWithProperty (idProperty, "outCeiling").isValid();
    keepParametersMissingFrom (parameters, loaded);

    parameters.replaceState (loaded);
    // Earlier undo steps refer to the tree just replaced.
    session.getUndoManager().clearUndoHistory();

    if (hooks.keepListening)
        hooks.keepListening();

    // Fetched only after the swap, because an engine child obtained earlier would belong to the
    // old tree.
    fetchEngineTree (parameters, hooks);
    migrateEngineTree (fetchEngineTree (parameters, hooks));

    applyEngineStateToParameters (parameters, fetchEngineTree (parameters, hooks), true);

    // A state with neither a stored ceiling nor the mark gets -0.3, overriding the current value
    // that was carried over for the missing parameter.
    if (!hadOutCeiling && !static_cast<bool> (parameters.state.getProperty (v13limMark, false)))
        setParameterPlainValue (parameters, "outCeiling", legacyOutCeilingDb);

    // Comes after the migration and the parameter writes, so the engine is built from the finished
    // state.
    if (hooks.syncEngine)
        hooks.syncEngine (true);

    abSlots.read (ab);
    constructed = wasConstructed;
}

} // namespace kolvaray
