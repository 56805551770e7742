/*
 * Lays the parameters of all stages out on one flat index range, after the channel's own mix at 0
 * and gain at 1, and answers questions about a parameter by that index. The table is built once,
 * on first use, from the module type table and is only read afterwards. Text ids become indexes by
 * parsing, not by searching the table. The read functions take a property stored on the channel
 * first and fall back to the defaults, which for two FILTER parameters depend on the filter mode.
 */
#include "ParamCatalog.h"

#include "Identifiers.h"
#include "ModuleKinds.h"
#include "ModuleTypes.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace kolvaray
{

namespace
{
    // Ties the literal 88 in catalogIndexOf to kMaxParamsPerModule: one stage past the last must
    // land exactly on the size, 2 + 170 * 88 = 14962.
    static_assert (kParamCatalogSize == catalogIndexOf (kNumStageIds, 0));

    // Half-open index range of the FILTER stages, ending where instance 1 of the next type id
    // begins.
    constexpr int firstFilterIndex = catalogIndexOf (stageIdOf (ModuleType::filter, 1), 0);
    constexpr int endFilterIndex = catalogIndexOf (stageIdOf (ModuleType::filter + 1, 1), 0);
    constexpr int filterFreqParam = 2;
    constexpr int filterMixParam = 8;
    static_assert (namesRows (moduleParams::filter, {{filterFreqParam, "Freq"}, {filterMixParam, "Mix"}}));

    // The module parameter a catalogue place stands for; nullptr for "mix", "gain" and free places.
    const ParamSpec* specAt (int index, int& typeId, int& instance)
    {
        // Cleared first, so a caller that gets nullptr also sees type 0 and instance 0.
        typeId = 0;
        instance = 0;

        if (index < 2 || index >= kParamCatalogSize)
            return nullptr;

        // Undoes catalogIndexOf: index 271 gives 269 / 88 = stage 3 and 269 % 88 = parameter 5.
        const int stageId = (index - 2) / kMaxParamsPerModule;
        const int paramNumber = (index - 2) % kMaxParamsPerModule;
        const auto& info = getModuleTypeInfo (typeOfStage (stageId));

        // Each stage owns 88 places whatever its kind uses; those past paramCount stay free.
        if (!info.isModule || paramNumber >= info.paramCount)
            return nullptr;

        typeId = typeOfStage (stageId);
        instance = instanceOfStage (stageId);
        return info.params + paramNumber;
    }

    struct Catalogue
    {
        juce::StringArray texts; // id of entry i at 2i, its label at 2i + 1
        std::vector<ParamCatalogEntry> entries;

        Catalogue()
        {
            texts.ensureStorageAllocated (2 * kParamCatalogSize);
            texts.add ("mix");
            texts.add ("CHANNEL BLEND");
            texts.add ("gain");
            texts.add ("CHANNEL GAIN");

            // Each pass adds exactly two strings, empty ones for a free place, or the 2i positions
            // would shift for all later entries.
            for (int index = 2; index < kParamCatalogSize; ++index)
            {
                int typeId = 0, instance = 0;

                if (const auto* spec = specAt (index, typeId, instance))
                {
                    const auto& info = getModuleTypeInfo (typeId);
                    juce::String label (info.name);

                    // The first instance carries no number, so labels run "DISTORT DRIVE", then
                    // "DISTORT 2 DRIVE".
                    if (instance >= 2)
                        label << " " << instance;

                    // A parameter labelled like its module would otherwise repeat the word.
                    if (std::strcmp (spec->label, info.name) != 0)
                        label << " " << spec->label;

                    texts.add (makeSlotId (typeId, instance) + spec->name);
                    texts.add (label);
                }
                else
                {
                    texts.add ({});
                    texts.add ({});
                }
            }

            entries.resize ((size_t) kParamCatalogSize);

            for (int index = 0; index < kParamCatalogSize; ++index)
            {
                auto& entry = entries[(size_t) index];
                entry.id = texts[2 * index];
                entry.label = texts[2 * index + 1];

                int typeId = 0, instance = 0;

                if (const auto* spec = specAt (index, typeId, instance))
                {
                    entry.minValue = spec->minValue;
                    entry.maxValue = spec->maxValue;
                    entry.logScale = spec->logScale;
                    entry.followsEye = spec->followsEye;
                    entry.startValue = spec->startValue;
                }
            }

            entries[0].startValue = 1.0f;

            // Gain is in decibels and follows the eye from the default start of 0 dB.
            entries[1].minValue = -36.0f;
            entries[1].maxValue = 36.0f;
            entries[1].followsEye = true;
        }
    };

    const Catalogue& catalogue()
    {
        // A function-local static is initialised once even when several threads arrive together.
        static const Catalogue instance;
        return instance;
    }
} // namespace

const ParamCatalogEntry& getParamCatalogEntry (int index)
{
    return catalogue().entries[(size_t) juce::jlimit (0, kParamCatalogSize - 1, index)];
}

int catalogIndexForParam (const juce::String& id)
{
    if (id == "mix")
        return 0;

    if (id == "gain")
        return 1;

    int typeId = 0, instance = 0;
    juce::String name;

    if (!parseParamId (id, typeId, instance, &name))
        return -1;

    const auto& info = getModuleTypeInfo (typeId);

    for (int i = 0; i < info.paramCount; ++i)
    {
        const auto& spec = info.params[i];

        // Names are unique keys within a kind here: the first match decides, and a parameter that
        // is not continuous gives -1 although its id is valid.
        if (name == spec.name)
            return spec.kind == ParamKind::continuous ? catalogIndexOf (stageIdOf (typeId, instance), i) : -1;
    }

    return -1;
}

// Outside the band modes 2 and 3, Freq follows the eye, from 20 in mode 1 and from 20000
// otherwise. In the band modes Mix follows instead, from 0, and Freq stays still. All other
// parameters answer from their catalogue entry.
EyeDefaults eyeDefaultsFor (int index, int filterMode)
{
    const auto clamped = juce::jlimit (0, kParamCatalogSize - 1, index);

    if (clamped >= firstFilterIndex && clamped < endFilterIndex)
    {
        const int paramNumber = (clamped - 2) % kMaxParamsPerModule;
        const bool bandMode = filterMode == 2 || filterMode == 3;

        if (paramNumber == filterFreqParam)
            return {!bandMode, filterMode == 1 ? 20.0f : 20000.0f};

        if (paramNumber == filterMixParam)
            return {bandMode, 0.0f};
    }

    const auto& entry = getParamCatalogEntry (clamped);
    return {entry.followsEye, entry.startValue};
}

// A stored flag wins even when it is false; only a missing one lets the default decide. Free
// places have no id to form a property name from, so they go straight to the default.
bool readFollowsEye (const juce::ValueTree& channel, int index, int filterMode)
{
    const auto& entry = getParamCatalogEntry (index);

    if (entry.id.isNotEmpty())
    {
        const auto flagId = followsEyeId (entry.id);

        if (channel.hasProperty (flagId))
            return static_cast<bool> (channel.getProperty (flagId));
    }

    return eyeDefaultsFor (index, filterMode).followsEye;
}

// The order is stored start, then default start, then fallback. The default start counts only if
// the parameter follows the eye by default, so one switched on by a stored flag alone starts at
// the fallback.
float readParamStart (const juce::ValueTree& channel, int index, float fallback, int filterMode)
{
    const auto& entry = getParamCatalogEntry (index);

    if (entry.id.isNotEmpty())
    {
        const auto startId = startValueId (entry.id);

        // A stored start that is not a finite number reads as absent, so it never reaches the audio path.
        if (channel.hasProperty (startId))
        {
            const auto stored = static_cast<double> (channel.getProperty (startId));

            // Clamping happens in double, before narrowing, so a huge finite number such as 1e300
            // becomes maxValue instead of overflowing float.
            if (std::isfinite (stored))
                return static_cast<float> (juce::jlimit ((double) entry.minValue, (double) entry.maxValue, stored));
        }
    }

    const auto defaults = eyeDefaultsFor (index, filterMode);
    return defaults.followsEye ? defaults.startValue : fallback;
}

float readMacroRange (const juce::ValueTree& channel)
{
    static const juce::Identifier mr2Id ("mr2");
    // A missing property converts to 0 and so gives the single range.
    return static_cast<int> (channel.getProperty (mr2Id)) != 0 ? 2.0f : 1.0f;
}

} // namespace kolvaray
