/*
 * Edits a channel's chain by rewriting the "order" list of slot ids and the slot's own properties
 * in the channel tree. Add, remove and move convert an old layout first, read the ids, change that
 * list and store it again. Reset clears a slot and lays the fresh values over it, and add runs it
 * before the id joins the chain. Because removal leaves settings behind, the id checks here decide
 * what belongs to a slot.
 */
#include "ui/engine/chain/ChainOps.h"

#include "engine/model/EngineTree.h"
#include "engine/model/Identifiers.h"
#include "engine/model/ModuleTypes.h"
#include "engine/model/SlotRecords.h"
#include "engine/model/StageConversion.h"
#include "engine/model/StageFolding.h"
#include "processor/UndoSession.h"

namespace kolvaray::eng
{

const std::vector<InsertDefault>& insertDefaults()
{
    static const std::vector<InsertDefault> table{
        {ModuleType::amp, "Out", -6.5f},        {ModuleType::amp, "ATrim", 1.0f},
        {ModuleType::comp, "Thr", -12.0f},      {ModuleType::delay, "Mix", 0.08f},
        {ModuleType::distort, "Drive", 0.0f},   {ModuleType::distort, "Out", 0.3f},
        {ModuleType::distort, "Hiss", -72.0f},  {ModuleType::filter, "Freq", 8000.0f},
        {ModuleType::ott, "Depth", 0.15f},      {ModuleType::ott, "Out", 0.3f},
        {ModuleType::phaser, "Fb", 0.0f},       {ModuleType::reverb, "Model", 2.0f},
        {ModuleType::reverb, "Mix", 1.0f},      {ModuleType::reverb, "LowCut", 20.0f},
        {ModuleType::reverb, "Dist", 6.0f},     {ModuleType::reverb, "Size", 0.8135f},
        {ModuleType::reverb, "Decay", 0.54f},   {ModuleType::reverb, "Bal", 3.0f},
        {ModuleType::reverb, "Early", -12.0f},  {ModuleType::reverb, "LfHz", 511.0f},
        {ModuleType::reverb, "LfRatio", 1.37f}, {ModuleType::reverb, "HfHz", 7104.0f},
        {ModuleType::reverb, "HfRatio", 0.47f}, {ModuleType::reverb, "ShelfHz", 4095.0f},
        {ModuleType::reverb, "Shelf", -3.0f},   {ModuleType::reverb, "Absorb", -6.0f},
        {ModuleType::spreader, "Width", 0.4f},  {ModuleType::transient, "Atk", 0.15f},
    };

    return table;
}

const juce::StringArray& slotVersionMarkSuffixes()
{
    // Add writes these marks and reset skips them, both from this one list, so a suffix added here
    // reaches both.
    static const juce::StringArray suffixes{"V13", "V143", "V143b", "V143c", "V12"};
    return suffixes;
}

void applyInsertDefaults (juce::ValueTree channel, const juce::String& id, juce::UndoManager* undoManager)
{
    int kind = 0, instance = 0;

    if (!parseParamId (id, kind, instance))
        return;

    // The whole table is scanned, so the rows of a kind need not stand together.
    for (const auto& row : insertDefaults())
        if (row.kind == kind)
            channel.setProperty (id + row.suffix, static_cast<double> (row.value), undoManager);
}

void convertLegacyChannel (juce::ValueTree channel, bool isBand)
{
    // Either sign of the old layout is enough to convert. A channel with neither is left
    // untouched, which lets each edit call this first at little cost.
    if (!hasLegacyStageFlags (channel) && !isPreV9Channel (channel))
        return;

    migrateLegacyDynamics (channel, isBand);
    upgradeChannelTree (channel, isBand);
}

juce::StringArray chainSlotIds (const juce::ValueTree& channel, bool isBand)
{
    juce::StringArray ids;

    if (!channel.isValid())
        return ids;

    const auto record = readChannelRecord (channel, isBand);

    // The stored count is clamped before it indexes the slots: 12 reads as 10, and a negative
    // count gives an empty chain.
    for (int i = 0; i < juce::jlimit (0, kMaxModulesPerChannel, static_cast<int> (record.slotCount)); ++i)
        ids.add (makeSlotId (record.slots[i].typeId, record.slots[i].instance));

    return ids;
}

void writeChainOrder (juce::ValueTree channel, const juce::StringArray& ids)
{
    channel.setProperty (EngineIds::order, ids.joinIntoString (","), undo::undoManagerForEdit (channel));
}

juce::String addComponent (juce::ValueTree channel, bool isBand, int kind)
{
    if (!channel.isValid() || kind < 1 || kind > kNumModuleTypes)
        return {};

    convertLegacyChannel (channel, isBand);
    auto ids = chainSlotIds (channel, isBand);

    int instance = 0;

    // Takes the lowest free number: with instances 1 and 3 in the chain, the new one is 2. Zero
    // means none was found.
    for (int n = 1; n <= kMaxInstancesPerType && instance == 0; ++n)
        if (!ids.contains (makeSlotId (kind, n)))
            instance = n;

    if (ids.size() >= kMaxModulesPerChannel || instance == 0)
        return {};

    const auto id = makeSlotId (kind, instance);
    // A removed component's settings stay in the tree under its id, so a reused id must be cleared
    // before it joins the chain.
    resetComponent (channel, id);
    ids.add (id);

    // The marks go into the add's undo step: left behind by an undone add, they would give an older
    // component of this id, brought back by undoing its removal, a sound it never had.
    for (const auto& suffix : slotVersionMarkSuffixes())
        channel.setProperty (id + suffix, 1, undo::undoManagerForEdit (channel));

    writeChainOrder (channel, ids);
    return id;
}

void removeComponent (juce::ValueTree channel, bool isBand, const juce::String& id)
{
    convertLegacyChannel (channel, isBand);
    auto ids = chainSlotIds (channel, isBand);

    // Runs downwards so that a removal does not shift the ids still to be checked, and takes out
    // duplicates too.
    for (int i = ids.size(); --i >= 0;)
        if (ids[i] == id)
            ids.remove (i);

    writeChainOrder (channel, ids);
}

void moveComponent (juce::ValueTree channel, bool isBand, const juce::String& id, int index)
{
    convertLegacyChannel (channel, isBand);
    auto ids = chainSlotIds (channel, isBand);
    const int from = ids.indexOf (id);

    if (from < 0)
        return;

    ids.remove (from);
    // The index counts gaps with the component still in place, so a gap to its right drops by one.
    // In A B C, moving A to gap 3 gives 2 and the order B C A; gaps 0 and 1 both leave A where it
    // was.
    const int to = juce::jlimit (0, ids.size(), index > from ? index - 1 : index);
    ids.insert (to, id);
    writeChainOrder (channel, ids);
}

void resetComponent (juce::ValueTree channel, const juce::String& id)
{
    // Downwards again, as each removal moves the later properties up one index.
    for (int i = channel.getNumProperties(); --i >= 0;)
    {
        const auto name = channel.getPropertyName (i);

        if (isSlotProperty (id, name.toString()))
            channel.removeProperty (name, undo::undoManagerForEdit (channel));
    }

    for (int i = channel.getNumChildren(); --i >= 0;)
    {
        const auto child = channel.getChild (i);

        // A macro link is a child whose id names the parameter it drives, so the slot test works
        // on it as on a property name.
        if (child.hasType (EngineIds::mod) && isSlotProperty (id, child[EngineIds::id].toString()))
            channel.removeChild (i, undo::undoManagerForEdit (channel));
    }

    // Comes after the clearing, which would otherwise remove these values as well.
    applyInsertDefaults (channel, id, undo::undoManagerForEdit (channel));
}

bool isSlotProperty (const juce::String& id, const juce::String& name)
{
    if (id.isEmpty() || name.length() <= id.length() || !name.startsWith (id))
        return false;

    // A digit after the id means a longer instance number, so d1 does not claim the settings of
    // d10.
    if (juce::CharacterFunctions::isDigit (name[id.length()]))
        return false;

    for (const auto& suffix : slotVersionMarkSuffixes())
        if (name == id + suffix)
            return false;

    return true;
}

juce::String slotLabel (int kind, int instance)
{
    // The first instance carries no number; numbering starts at 2.
    const juce::String name (getModuleTypeInfo (kind).name);
    return instance >= 2 ? name + " " + juce::String (instance) : name;
}

juce::String slotDisplayName (const juce::String& id)
{
    int kind = 0, instance = 0;
    return parseParamId (id, kind, instance) ? slotLabel (kind, instance) : id;
}

juce::Identifier powerId (const juce::String& slotPrefix)
{
    return slotPrefix + "Power";
}

} // namespace kolvaray::eng
