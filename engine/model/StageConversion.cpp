/*
 * Turns a channel described by fixed stages into a chain of module slots, changing its node in
 * place. upgradeChannelTree drives the work: readV8StageList finds the switched-on stages in chain
 * order, buildModulesFromStages maps them to modules, slot ids are handed out, and
 * writeConvertedParams moves values and macro links to the new ids. Stages have to be read before
 * that last step, because it deletes the switches and keys they are read from. The rename maps
 * come from one LegacyTables object, built on first use and only read afterwards.
 */
#include "StageConversion.h"

#include "EngineTree.h"
#include "Identifiers.h"
#include "ModuleTypes.h"
#include "PhaserDefaults.h"

#include <map>

namespace kolvaray
{

namespace
{
    // The numbers are positions in v8Stages, so both must change together: readV8StageList yields
    // table indexes and buildModulesFromStages switches on them. Index 2, the second EQ, has no
    // name here and is reached as eqStage + 1.
    enum StageIndex
    {
        utilStage = 0,
        eqStage = 1,
        eq3Stage = 3,
        phaserStage = 4,
        distAStage = 5,
        distBStage = 6,
        ampStage = 7,
        dynStage = 8,
        util2Stage = 9
    };

    ParamMap prefixed (const juce::String& prefix, std::initializer_list<const char*> names)
    {
        ParamMap map;

        for (const auto* name : names)
            map.push_back ({prefix + name, name});

        return map;
    }

    // Matches the name exactly and returns a pointer into the type's own table. Null means the
    // type has no such parameter, which belongsToExistingSlot uses to tell real parameters from
    // lookalike keys.
    const ParamSpec* findParamSpec (int typeId, const juce::String& name)
    {
        const auto& info = getModuleTypeInfo (typeId);

        for (int i = 0; i < info.paramCount; ++i)
            if (name == info.params[i].name)
                return &info.params[i];

        return nullptr;
    }

    // The entries of "all" point at map members of this same object, so a copy would still point
    // into the original. tables() keeps one static instance, which keeps those pointers valid.
    struct LegacyTables
    {
        ParamMap distort[2], amp, phaser, gate, comp, ott, transient, clip, eq[3], filter[3], utility[2], width[2];
        std::vector<LegacyMapEntry> all;
        juce::StringArray stageFlagKeys, keys, knobKeys;

        LegacyTables()
        {
            static constexpr const char* utilPrefixes[] = {"ut", "u2"};
            static constexpr const char* eqPrefixes[] = {"", "e2", "e3"};

            for (int which = 0; which < 2; ++which)
            {
                distort[which] =
                    prefixed (which == 0 ? "ds" : "db", {"Algo", "Drive", "Tone", "Bias", "Char", "Mix", "Out"});

                const juce::String prefix (utilPrefixes[which]);
                // One older polarity switch drives both sides, so "utPol" appears twice and its
                // value lands in both PolL and PolR.
                utility[which] = {{prefix + "Gain", "Gain"},
                                  {prefix + "Pan", "Pan"},
                                  {prefix + "Pol", "PolL"},
                                  {prefix + "Pol", "PolR"}};
                width[which] = {{prefix + "Width", "Width"}, {prefix + "Mono", "Mono"}};
            }

            amp = prefixed ("am", {"Type", "Model", "Gain", "Bass", "Mid", "Treble", "Mix", "Out", "Char"});
            phaser = prefixed (
                "ph", {"Mode", "Stages", "Shape", "Dir", "Rate", "Freq", "Depth", "Fb", "Spread", "Mix", "Atk", "Rel"});
            gate = prefixed ("gt", {"Thr", "Range", "Atk", "Hold", "Rel"});
            comp = prefixed ("dy", {"Mode", "Thr", "Ratio", "Atk", "Rel", "Depth", "Makeup", "Mix"});
            ott = {{"dyDepth", "Depth"}, {"dyMix", "Mix"}, {"dyAtk", "Atk"}, {"dyRel", "Rel"}, {"dyMakeup", "Out"}};
            transient = prefixed ("tr", {"Atk", "Sus", "Mix"});
            clip = {{"dyClipCeil", "Ceil"}, {"dyClipKnee", "Knee"}};

            for (int index = 0; index < 3; ++index)
            {
                // Eight bands with five fields give 40 entries per EQ. The new name leaves out
                // which EQ it was, since the slot id carries that: bandNumber 3 with "g" becomes
                // "eq3g" for each of the three.
                for (int bandNumber = 0; bandNumber < 8; ++bandNumber)
                    for (const auto* field : {"f", "g", "q", "s", "m"})
                        eq[index].push_back (
                            {legacyEqParamId (index, bandNumber, field), "eq" + juce::String (bandNumber) + field});

                filter[index] = prefixed (juce::String (eqPrefixes[index]) + "ft",
                                          {"Mode", "Slope", "Freq", "Reso", "Drive", "Env", "Atk", "Rel", "Mix"});
            }

            all = {{ModuleType::distort, &distort[0]},  {ModuleType::distort, &distort[1]}, {ModuleType::amp, &amp},
                   {ModuleType::phaser, &phaser},       {ModuleType::gate, &gate},          {ModuleType::comp, &comp},
                   {ModuleType::transient, &transient}, {ModuleType::clip, &clip}};

            for (int index = 0; index < 3; ++index)
            {
                all.push_back ({ModuleType::eq, &eq[index]});
                all.push_back ({ModuleType::filter, &filter[index]});
            }

            for (int which = 0; which < 2; ++which)
            {
                all.push_back ({ModuleType::utility, &utility[which]});
                all.push_back ({ModuleType::width, &width[which]});
            }

            // The mere presence of one of these, even set to off, makes isPreV9Channel report the
            // channel as unconverted, also beside a "v9" mark. The conversion therefore has to
            // remove them.
            stageFlagKeys = {"utOn", "u2On", "eqOn", "e2On", "e3On", "phOn", "dsOn",
                             "dbOn", "amOn", "dyOn", "gtOn", "ftOn", "trOn", "wdOn"};

            keys = stageFlagKeys;
            keys.addArray (juce::StringArray{"dbPar", "dyClip", "dyGateOn", "dyCompOn", "dyTransOn", "dyClipOn",
                                             "eqMode", "e2Mode", "e3Mode", "gtTrim", "wdWidth", "wdMono", "utWidth",
                                             "utMono", "u2Width", "u2Mono"});

            knobKeys = {"mix", "gain", "gtTrim", "wdWidth", "wdMono"};

            // Runs last, because it walks the finished maps through "all". A key shared by two
            // renames, such as "utPol", is listed once, and one whose target is not a continuous
            // parameter joins keys but not knobKeys.
            for (const auto& entry : all)
            {
                for (const auto& rename : *entry.map)
                {
                    keys.addIfNotAlreadyThere (rename.oldKey);

                    const auto* spec = findParamSpec (entry.typeId, rename.name);

                    if (spec != nullptr && spec->kind == ParamKind::continuous)
                        knobKeys.addIfNotAlreadyThere (rename.oldKey);
                }
            }
        }
    };

    const LegacyTables& tables()
    {
        static const LegacyTables instance;
        return instance;
    }

    const juce::Identifier dbPar ("dbPar"), dyGateOn ("dyGateOn"), dyCompOn ("dyCompOn"), dyMode ("dyMode"),
        dyTransOn ("dyTransOn"), dyClipOn ("dyClipOn"), dyClip ("dyClip");

    bool readFlag (const juce::ValueTree& channel, const juce::Identifier& key, bool defaultValue = false)
    {
        return static_cast<bool> (channel.getProperty (key, defaultValue));
    }

    // An older key can look like a parameter id of a slot the chain already has ("e2On" reads as
    // EQ 2's "On"). It belongs to that slot only when the kind really has such a parameter; a
    // stage switch kept that way would start the conversion again on every read.
    bool belongsToExistingSlot (const juce::String& key, const juce::StringArray& existing)
    {
        int typeId = 0, instance = 0;
        juce::String name;

        if (!parseParamId (key, typeId, instance, &name) || !existing.contains (slotIdOfParam (key)))
            return false;

        return findParamSpec (typeId, name) != nullptr;
    }

    ConvertedModule makeModule (int typeId, const ParamMap& map)
    {
        return {typeId, {}, map};
    }
} // namespace

// Every value other than 1 selects the first stage's map; utilityLegacyMap and widthLegacyMap
// follow the same rule.
const ParamMap& distortLegacyMap (int which)
{
    return tables().distort[which == 1 ? 1 : 0];
}
const ParamMap& ampLegacyMap()
{
    return tables().amp;
}
const ParamMap& phaserLegacyMap()
{
    return tables().phaser;
}
const ParamMap& gateLegacyMap()
{
    return tables().gate;
}
const ParamMap& compLegacyMap()
{
    return tables().comp;
}
const ParamMap& ottLegacyMap()
{
    return tables().ott;
}
const ParamMap& transientLegacyMap()
{
    return tables().transient;
}
const ParamMap& clipLegacyMap()
{
    return tables().clip;
}
// An index out of range is clamped, not rejected: -1 gives the first EQ's map and 5 the third's.
const ParamMap& eqLegacyMap (int eqIndex)
{
    return tables().eq[juce::jlimit (0, 2, eqIndex)];
}
const ParamMap& filterLegacyMap (int eqIndex)
{
    return tables().filter[juce::jlimit (0, 2, eqIndex)];
}
const ParamMap& utilityLegacyMap (int which)
{
    return tables().utility[which == 1 ? 1 : 0];
}
const ParamMap& widthLegacyMap (int which)
{
    return tables().width[which == 1 ? 1 : 0];
}

const std::vector<LegacyMapEntry>& allLegacyMaps()
{
    return tables().all;
}
const juce::StringArray& legacyStageFlagKeys()
{
    return tables().stageFlagKeys;
}
const juce::StringArray& legacyKeys()
{
    return tables().keys;
}
const juce::StringArray& presetKnobKeys()
{
    return tables().knobKeys;
}

// A missing mark is enough on its own, so even an empty channel without "v9" counts as
// unconverted. With the mark, a single leftover stage switch still counts.
bool isPreV9Channel (const juce::ValueTree& channel)
{
    if (!channel.isValid())
        return false;

    if (!channel.hasProperty (EngineIds::v9))
        return true;

    for (const auto& key : legacyStageFlagKeys())
        if (channel.hasProperty (key))
            return true;

    return false;
}

// Stages are off unless their switch says otherwise. The exception is the first distortion in a
// band without "v9", which counts as on when "dsOn" is absent; in a MASTER the same absence means
// off.
bool isV8StageOn (const juce::ValueTree& channel, bool isBand, bool hasV9, int stageIndex)
{
    const auto index = juce::jlimit (0, kNumV8Stages - 1, stageIndex);
    const bool defaultOn = index == distAStage && isBand && !hasV9;
    return readFlag (channel, v8Stages[index].onProperty, defaultOn);
}

juce::Array<int> readV8StageList (const juce::ValueTree& channel, bool isBand)
{
    const bool hasV9 = channel.hasProperty (EngineIds::v9);
    // The fallback applies only when the property is missing; a stored but empty "order" gives no
    // listed stages. With "v9" present the fallback is empty as well, so only switches can bring
    // stages in.
    const auto text = channel.hasProperty (EngineIds::order) ? channel.getProperty (EngineIds::order).toString()
                                                             : juce::String (hasV9 ? "" : "eq,distA,amp,dyn");
    juce::StringArray pieces;
    pieces.addTokens (text, ",", "");

    juce::Array<int> list;

    for (const auto& raw : pieces)
    {
        const auto piece = raw.trim();

        for (int i = 0; i < kNumV8Stages; ++i)
            if (piece == v8Stages[i].key)
                list.addIfNotAlreadyThere (i);
    }

    // Adds stages that are on but not listed, each before the first listed stage with a higher
    // index, or at the end. With eq, distA, amp, dyn (1, 5, 7, 8) and the phaser on, 4 goes in
    // front of 5: eq, phaser, distA, amp, dyn.
    for (int i = 0; i < kNumV8Stages; ++i)
    {
        if (list.contains (i) || !isV8StageOn (channel, isBand, hasV9, i))
            continue;

        int insertAt = list.size();

        for (int j = 0; j < list.size(); ++j)
        {
            if (list[j] > i)
            {
                insertAt = j;
                break;
            }
        }

        list.insert (insertAt, i);
    }

    // Switched-off stages go last because they serve as position marks above. With "amp,eq", amp
    // off and only eq and phaser on, the phaser lands before amp and the result is phaser, eq;
    // removing amp first would give eq, phaser.
    list.removeIf ([&] (int index) { return !isV8StageOn (channel, isBand, hasV9, index); });
    return list;
}

// A companion property or a macro link counts as use even if the value sits at its default,
// because leaving the module out would lose it. Otherwise the stored value is compared exactly,
// and an absent one counts as default.
bool isParamUsed (const juce::ValueTree& channel, const juce::String& key, double defaultValue)
{
    if (channel.hasProperty (key + "_s") || channel.hasProperty (key + "_f"))
        return true;

    for (const auto& child : channel)
        if (child.hasType (EngineIds::mod) && child.getProperty (EngineIds::id).toString() == key)
            return true;

    return channel.hasProperty (key) && static_cast<double> (channel.getProperty (key)) != defaultValue;
}

std::vector<ConvertedModule> buildModulesFromStages (const juce::ValueTree& channel, const juce::Array<int>& stages)
{
    std::vector<ConvertedModule> modules;
    // In parallel mode the second distortion is placed right behind the first, wherever its own
    // stage stood, and its own case adds nothing: distA, amp, distB becomes distort, distort, amp.
    const bool parallel = stages.contains (distAStage) && stages.contains (distBStage) && readFlag (channel, dbPar);

    for (const auto stage : stages)
    {
        switch (stage)
        {
            case utilStage:
            case util2Stage:
            {
                const int which = stage == util2Stage ? 1 : 0;
                const juce::String prefix (which == 1 ? "u2" : "ut");

                // A stage whose knobs all sit at their defaults makes no module.
                if (isParamUsed (channel, prefix + "Width", 1.0) || isParamUsed (channel, prefix + "Mono", 20.0))
                    modules.push_back (makeModule (ModuleType::width, widthLegacyMap (which)));

                if (isParamUsed (channel, prefix + "Gain", 0.0) || isParamUsed (channel, prefix + "Pan", 0.0) ||
                    isParamUsed (channel, prefix + "Pol", 0.0))
                    modules.push_back (makeModule (ModuleType::utility, utilityLegacyMap (which)));
                break;
            }

            case eqStage:
            case eqStage + 1:
            case eq3Stage:
            {
                const int index = stage - eqStage;
                // Mode 1 turns the whole stage into a filter; every other mode, and a missing one,
                // gives an EQ. Settings of the side not chosen get no new id and are deleted with
                // the older keys.
                const auto mode = readWholeNumber (channel.getProperty (legacyEqModeId (index)), 0);

                if (mode == 1)
                    modules.push_back (makeModule (ModuleType::filter, filterLegacyMap (index)));
                else
                    modules.push_back (makeModule (ModuleType::eq, eqLegacyMap (index)));
                break;
            }

            case phaserStage:
                modules.push_back (makeModule (ModuleType::phaser, phaserLegacyMap()));
                break;

            case distAStage:
                modules.push_back (makeModule (ModuleType::distort, distortLegacyMap (0)));

                if (parallel)
                    modules.push_back (makeModule (ModuleType::distort, distortLegacyMap (1)));
                break;

            case distBStage:
                if (!parallel)
                    modules.push_back (makeModule (ModuleType::distort, distortLegacyMap (1)));
                break;

            case ampStage:
                modules.push_back (makeModule (ModuleType::amp, ampLegacyMap()));
                break;

            case dynStage:
                // One stage can yield up to four modules, in this fixed order: gate, compressor or
                // OTT, transient, clip. With no switches stored only the compressor appears, since
                // its flag alone defaults to on.
                if (readFlag (channel, dyGateOn))
                    modules.push_back (makeModule (ModuleType::gate, gateLegacyMap()));

                if (readFlag (channel, dyCompOn, true))
                {
                    if (readWholeNumber (channel.getProperty (dyMode), 1) == 3)
                        modules.push_back (makeModule (ModuleType::ott, ottLegacyMap()));
                    else
                        modules.push_back (makeModule (ModuleType::comp, compLegacyMap()));
                }

                if (readFlag (channel, dyTransOn))
                    modules.push_back (makeModule (ModuleType::transient, transientLegacyMap()));

                // "dyClipOn" wins when present; without it "dyClip" decides, and with neither
                // there is no clip module.
                if (readFlag (channel, dyClipOn, readFlag (channel, dyClip)))
                    modules.push_back (makeModule (ModuleType::clip, clipLegacyMap()));
                break;

            default:
                break;
        }
    }

    return modules;
}

void writeConvertedParams (juce::ValueTree channel, const std::vector<ConvertedModule>& modules,
                           const juce::StringArray& existing)
{
    struct Captured
    {
        juce::String newId;
        juce::var value, start, follow;
    };

    // Values are collected before anything is deleted or written, since a new id may be spelled
    // like an older key; writing first would let the deletion remove a fresh value.
    std::vector<Captured> captured;
    std::map<juce::String, juce::String> renames;

    const auto valueOf = [&] (const juce::String& key) -> juce::var
    {
        const juce::Identifier id (key);
        return channel.hasProperty (id) ? channel.getProperty (id) : juce::var();
    };

    for (const auto& module : modules)
    {
        if (module.slotId.isEmpty())
            continue;

        for (const auto& rename : module.params)
        {
            const auto newId = module.slotId + rename.name;
            captured.push_back (
                {newId, valueOf (rename.oldKey), valueOf (rename.oldKey + "_s"), valueOf (rename.oldKey + "_f")});

            // The first module wins, so links to a utility's polarity follow its left side.
            renames.emplace (rename.oldKey, newId);
        }
    }

    // Deletes the older keys of every stage, not only of those converted, so settings of
    // switched-off stages disappear here along with the switches.
    for (const auto& key : legacyKeys())
    {
        if (belongsToExistingSlot (key, existing))
            continue;

        channel.removeProperty (key, nullptr);
        channel.removeProperty (key + "_s", nullptr);
        channel.removeProperty (key + "_f", nullptr);
    }

    for (const auto& entry : captured)
    {
        if (!entry.value.isVoid())
            channel.setProperty (entry.newId, entry.value, nullptr);

        if (!entry.start.isVoid())
            channel.setProperty (entry.newId + "_s", entry.start, nullptr);

        if (!entry.follow.isVoid())
            channel.setProperty (entry.newId + "_f", entry.follow, nullptr);
    }

    // Runs backwards, since removing a child shifts the ones after it. Links to converted knobs
    // get the new id; links to an older key that no module took are removed.
    for (int i = channel.getNumChildren(); --i >= 0;)
    {
        auto child = channel.getChild (i);

        if (!child.hasType (EngineIds::mod))
            continue;

        const auto id = child.getProperty (EngineIds::id).toString();

        if (const auto found = renames.find (id); found != renames.end())
            child.setProperty (EngineIds::id, found->second, nullptr);
        else if (legacyKeys().contains (id) && !belongsToExistingSlot (id, existing))
            channel.removeChild (i, nullptr);
    }
}

UpgradeResult upgradeChannelTree (juce::ValueTree channel, bool isBand)
{
    UpgradeResult result;

    if (!isPreV9Channel (channel))
        return result;

    const auto existing = parseOrder (channel.getProperty (EngineIds::order).toString());
    auto modules = buildModulesFromStages (channel, readV8StageList (channel, isBand));

    // Starting from the existing ids keeps a converted module from taking over a slot: if the
    // first distort instance is already in the chain, the converted one becomes the second.
    juce::StringArray used (existing), order;

    for (auto& module : modules)
    {
        // A kind whose ten instances are all taken leaves the module out, unwritten.
        for (int instance = 1; instance <= kMaxInstancesPerType; ++instance)
        {
            const auto slotId = makeSlotId (module.typeId, instance);

            if (!used.contains (slotId))
            {
                module.slotId = slotId;
                used.add (slotId);
                order.add (slotId);
                break;
            }
        }
    }

    order.addArray (existing);

    // Cuts from the end, where the modules that were already in the chain stand. Ten slots lose
    // the tenth and then the ninth, and inserting at the front lists them as ninth, tenth.
    while (order.size() > kMaxConvertedChain)
    {
        result.dropped.insert (0, order[order.size() - 1]);
        order.remove (order.size() - 1);
    }

    // Modules cut from the chain still have their slot ids, so their settings are written too and
    // stay in the channel.
    writeConvertedParams (channel, modules, existing);

    for (const auto& module : modules)
    {
        if (module.slotId.isEmpty())
            continue;

        if (module.typeId == ModuleType::ott)
            channel.setProperty (module.slotId + "V8", 1, nullptr);
        else if (module.typeId == ModuleType::phaser)
            fillLegacyParams (channel, module.slotId);

        if ((module.typeId == ModuleType::distort || module.typeId == ModuleType::amp) &&
            order.contains (module.slotId))
            ++result.count;
    }

    channel.setProperty (EngineIds::order, order.joinIntoString (","), nullptr);
    channel.setProperty (EngineIds::v9, 1, nullptr);

    if (!result.dropped.isEmpty())
        channel.setProperty (EngineIds::v9dropped, result.dropped.joinIntoString (","), nullptr);

    return result;
}

} // namespace kolvaray
