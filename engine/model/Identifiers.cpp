/*
 * Builds and reads the text ids that name module slots, their parameters and the older fixed
 * stages. parseSlotPrefix does the parsing for parseParamId, slotIdOfParam and parseOrder, so all
 * three accept the same ids; makeSlotId goes the other way with code letters from the same
 * getModuleTypeInfo table. Older channels take a separate path, in which legacyStageList ranks
 * stages by their row in legacyStages. Trees are only read here, never changed.
 */
#include "Identifiers.h"

#include "ModuleTypes.h"

#include <iterator>

namespace kolvaray
{

namespace
{
    // Where the short name starts in a parsed id, in characters; -1 when the id does not parse.
    int parseSlotPrefix (const juce::String& id, int& typeId, int& instance)
    {
        typeId = 0;
        instance = 0;

        auto p = id.getCharPointer();
        const auto first = p.getAndAdvance();

        // An empty id has to stop here: getAndAdvance has already stepped past the terminator, so
        // another read would leave the text.
        if (first == 0)
            return -1;

        const auto second = p.getAndAdvance();

        if (second < '1' || second > '9')
            return -1;

        int type = 0;

        for (int t = 1; t <= kNumModuleTypes; ++t)
        {
            if (static_cast<juce::juce_wchar> (getModuleTypeInfo (t).code) == first)
            {
                type = t;
                break;
            }
        }

        int inst = static_cast<int> (second - '0');
        int nameStart = 2;
        const auto third = *p;

        // A second digit always counts towards the instance: "u10Gain" gives instance 10 with the
        // name from character 3, "d1Drive" gives instance 1 with the name from character 2. A
        // short name that began with a digit would lose it to the number.
        if (third >= '0' && third <= '9')
        {
            inst = inst * 10 + static_cast<int> (third - '0');
            nameStart = 3;
        }

        if (type == 0 || inst < 1 || inst > kMaxInstancesPerType)
            return -1;

        // Set only after every check has passed, so a failed parse leaves both outputs at 0.
        typeId = type;
        instance = inst;
        return nameStart;
    }

    struct LegacyStage
    {
        const char* key;
        const char* onProperty;
    };

    // Row order is the rank that places stages, so moving a row changes the chain rebuilt for
    // older channels.
    constexpr LegacyStage legacyStages[] = {
        {"util", "utOn"},   {"gate", "gtOn"},   {"eq", "eqOn"},    {"eq2", "e2On"},   {"eq3", "e3On"},
        {"filter", "ftOn"}, {"phaser", "phOn"}, {"distA", "dsOn"}, {"distB", "dbOn"}, {"amp", "amOn"},
        {"dyn", "dyOn"},    {"trans", "trOn"},  {"width", "wdOn"}, {"util2", "u2On"},
    };

    constexpr int numLegacyStages = (int) std::size (legacyStages);

    int legacyStagePosition (const juce::String& key)
    {
        for (int i = 0; i < numLegacyStages; ++i)
            if (key == legacyStages[i].key)
                return i;

        return -1;
    }

    juce::String legacyEqPrefix (int eqIndex)
    {
        switch (eqIndex)
        {
            case 1:
                return "e2";
            case 2:
                return "e3";
            default:
                return {};
        }
    }
} // namespace

juce::String makeSlotId (int typeId, int instance)
{
    return juce::String::charToString (static_cast<juce::juce_wchar> (getModuleTypeInfo (typeId).code)) +
           juce::String (instance);
}

bool parseParamId (const juce::String& id, int& typeId, int& instance, juce::String* name)
{
    const auto nameStart = parseSlotPrefix (id, typeId, instance);

    if (name != nullptr)
        *name = nameStart < 0 ? juce::String() : id.substring (nameStart);

    return nameStart >= 0;
}

juce::String slotIdOfParam (const juce::String& paramId)
{
    int typeId = 0, instance = 0;
    const auto nameStart = parseSlotPrefix (paramId, typeId, instance);
    return nameStart < 0 ? juce::String() : paramId.substring (0, nameStart);
}

juce::StringArray parseOrder (const juce::String& order)
{
    juce::StringArray tokens;
    tokens.addTokens (order, ",", "");

    juce::StringArray result;

    for (const auto& raw : tokens)
    {
        if (result.size() >= kMaxModulesPerChannel)
            break;

        const auto token = raw.trim();
        int typeId = 0, instance = 0;

        // The slot id must fill the whole token: "d1" parses to 2 and has length 2, while
        // "d1Drive" has length 7 and is skipped. An empty token fails too, as -1 never equals its
        // length of 0.
        if (parseSlotPrefix (token, typeId, instance) != token.length())
            continue;

        if (!result.contains (token, false))
            result.add (token);
    }

    return result;
}

juce::Identifier startValueId (const juce::String& paramId)
{
    return juce::Identifier (paramId + "_s");
}

juce::Identifier followsEyeId (const juce::String& paramId)
{
    return juce::Identifier (paramId + "_f");
}

juce::String eqDynParamName (int band, int field)
{
    static constexpr const char* fieldNames[] = {"DynOn", "DynThr", "DynRange", "DynAtk", "DynRel"};
    return "eq" + juce::String (band) + fieldNames[juce::jlimit (0, 4, field)];
}

juce::String legacyEqParamId (int eqIndex, int band, const juce::String& fieldLetter)
{
    return legacyEqPrefix (eqIndex) + "eq" + juce::String (band) + fieldLetter;
}

juce::String legacyEqModeId (int eqIndex)
{
    return eqIndex == 0 ? juce::String ("eqMode") : legacyEqPrefix (eqIndex) + "Mode";
}

juce::StringArray legacyStageList (const juce::ValueTree& channel, bool distADefaultOn)
{
    static const juce::Identifier orderId ("order");

    juce::StringArray tokens;
    tokens.addTokens (channel.getProperty (orderId, "eq,distA,amp,dyn").toString(), ",", "");

    juce::StringArray list;

    for (const auto& raw : tokens)
    {
        const auto token = raw.trim();

        // Stages named in the order text stay even when their on property is false; that property
        // is read only for stages left out of it.
        if (legacyStagePosition (token) >= 0 && !list.contains (token, false))
            list.add (token);
    }

    for (int position = 0; position < numLegacyStages; ++position)
    {
        const juce::String key (legacyStages[position].key);

        if (list.contains (key, false))
            continue;

        const bool defaultOn = distADefaultOn && key == "distA";

        if (!static_cast<bool> (channel.getProperty (legacyStages[position].onProperty, defaultOn)))
            continue;

        int insertAt = -1;

        // The stage goes before the first listed one of higher rank. With "eq,distA,amp,dyn", a
        // switched-on filter (rank 5) lands before distA (rank 7), at index 1. If none ranks
        // higher, insertAt stays -1 and StringArray::insert appends.
        for (int i = 0; i < list.size(); ++i)
        {
            if (legacyStagePosition (list[i]) > position)
            {
                insertAt = i;
                break;
            }
        }

        list.insert (insertAt, key);
    }

    return list;
}

} // namespace kolvaray
