/*
 * Turns a scene tree into the rows of two lists, and numbers into the text shown beside them.
 * eyeMapRows and macroRows both walk the channels through forEachListedChannel, which fixes their
 * order, and hand each one to a collect function that appends to a shared vector. eyeMapNowValue
 * later evaluates the link copied into a row, so it needs no tree. Nothing is cached between
 * calls, and the scene is only read.
 */
#include "ui/engine/dial/DialLists.h"

#include "engine/model/EngineTree.h"
#include "engine/model/Identifiers.h"
#include "engine/model/ParamCatalog.h"
#include "engine/model/SlotRecords.h"
#include "ui/editor/macros/MacroModel.h"
#include "ui/engine/chain/TilePainters.h"
#include "ui/toolkit/paint/PaintKit.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace kolvaray::ui
{

namespace
{
    constexpr int gainIndex = 1;

    // A stored edge that is not a number sorts as a missing one, so the order stays a strict one.
    float bandEdgeForOrder (const juce::ValueTree& band)
    {
        return readFiniteFloat (band.getProperty (EngineIds::lo), 0.0f);
    }

    // The channels a list covers, with their band slot and band flag, in the order the lists show them.
    template <class Visit> void forEachListedChannel (const juce::ValueTree& scene, Visit&& visit)
    {
        // The visitor can still get an invalid tree, when a scene without MULTI has no master
        // child. Both collect functions add no rows for it.
        if (!scene.isValid())
            return;

        if (!(bool) scene.getProperty (EngineIds::multi, false))
        {
            visit (scene.getChildWithName (EngineIds::master), kMasterChannelSlot, false);
            return;
        }

        std::vector<juce::ValueTree> bands;

        for (const auto& child : scene)
            if (child.hasType (EngineIds::band))
                bands.push_back (child);

        // A stable sort keeps bands with equal lower edges in their tree order, so rows do not
        // swap places between paints.
        std::stable_sort (bands.begin(), bands.end(),
                          [] (const auto& a, const auto& b) { return bandEdgeForOrder (a) < bandEdgeForOrder (b); });

        for (const auto& band : bands)
            visit (band, readWholeNumber (band.getProperty (EngineIds::slot), 0), true);
    }

    // The ParamSpec a module parameter's catalogue index names when its kind has that parameter, else null.
    const ParamSpec* specOfIndex (int catalogIndex, int& kind, int& instance)
    {
        // Indices 0 and 1 belong to the channel itself. From 2 on, each stage owns a block of
        // kMaxParamsPerModule indices, so index 2 is parameter 0 of stage 0 and index 2 +
        // kMaxParamsPerModule is parameter 0 of stage 1.
        if (catalogIndex < 2)
            return nullptr;

        const int stage = (catalogIndex - 2) / kMaxParamsPerModule;
        const int param = (catalogIndex - 2) % kMaxParamsPerModule;
        kind = typeOfStage (stage);
        instance = instanceOfStage (stage);
        const auto& info = getModuleTypeInfo (kind);

        // A block can be larger than the number of parameters its module has, so the tail of a
        // block names nothing and gives null.
        return info.isModule && param < info.paramCount ? &info.params[param] : nullptr;
    }

    juce::String millisecondsText (float value)
    {
        return juce::String (value, value < 10.0f ? 1 : 0) + " ms";
    }
} // namespace

void collectEyeMapRows (std::vector<EyeMapRow>& rows, const juce::ValueTree& channel, int bandSlot, bool isBand)
{
    if (!channel.isValid())
        return;

    // The record and the links are both built from the normalised tree, so they describe the same
    // chain.
    const auto normalised = normaliseChannelTree (channel, isBand);
    const auto record = readChannelRecord (normalised, isBand);

    if (!record.on)
        return;

    // Room for every parameter of a full chain: too large for the stack of a paint call.
    const auto links = std::make_unique<ParamLinkList>();
    buildParamLinks (normalised, record, *links);

    // The limit keeps the loop inside the range of links a channel can hold, whatever count says.
    for (int i = 0; i < juce::jlimit (0, kMaxLinksPerChannel, (int) links->count); ++i)
    {
        const auto& link = links->links[i];

        if (!link.followsEye)
            continue;

        const int index = link.catalogIndex;

        // Mix and gain exist in every channel and skip this test. A module parameter is listed
        // only when it has a visible spec and its stage is in this channel's chain.
        if (index > gainIndex)
        {
            int kind = 0, instance = 0;
            const auto* spec = specOfIndex (index, kind, instance);

            if (spec == nullptr || spec->hidden || findSlotByStageId (record, stageIdOf (kind, instance)) == nullptr)
                continue;
        }

        // The two ends must differ by more than a thousandth of the range: for a range of 0 to
        // 100, by more than 0.1. A link that barely moves is left out.
        if (std::abs (link.endValue - link.startValue) > (link.maxValue - link.minValue) * 0.001f)
            rows.push_back ({bandSlot, index, link.startValue, link.endValue, link});
    }
}

void collectMacroRows (std::vector<MacroRow>& rows, const juce::ValueTree& channel, int bandSlot)
{
    // Marks where this channel's rows begin, so the search for duplicates below cannot remove the
    // same pair from a channel collected earlier.
    const auto first = rows.size();

    for (const auto& child : channel)
    {
        if (!child.hasType (EngineIds::mod))
            continue;

        // A link to no macro of the eight, or to no continuous parameter, moves nothing: it is not listed.
        const int macro = macroNumberOfLink (child) - 1;
        const int index = catalogIndexForParam (child.getProperty (EngineIds::id).toString());

        if (macro < 0 || index < 0)
            continue;

        // The engine and every edit take the last child of a macro and parameter pair: that one is listed.
        const auto sameLink = [&] (const MacroRow& row)
        { return row.macroIndex == macro && row.catalogIndex == index; };
        // Erasing and then appending puts the surviving row at the place of the last child: links
        // A, B, A are listed as B, A.
        rows.erase (std::remove_if (rows.begin() + (std::ptrdiff_t) first, rows.end(), sameLink), rows.end());

        rows.push_back ({bandSlot, index, macro, linkAmountOf (child), channel});
    }
}

std::vector<EyeMapRow> eyeMapRows (const juce::ValueTree& scene)
{
    std::vector<EyeMapRow> rows;
    forEachListedChannel (scene, [&rows] (const juce::ValueTree& channel, int slot, bool isBand)
                          { collectEyeMapRows (rows, channel, slot, isBand); });
    return rows;
}

std::vector<MacroRow> macroRows (const juce::ValueTree& scene)
{
    std::vector<MacroRow> rows;
    forEachListedChannel (scene, [&rows] (const juce::ValueTree& channel, int slot, bool)
                          { collectMacroRows (rows, channel, slot); });
    return rows;
}

float eyeMapNowValue (const EyeMapRow& row, const ModulationSnapshot* snapshot)
{
    // The array is copied into a local, so the pointer given to evaluateParamLink stays valid in
    // both cases.
    const auto macros = snapshot != nullptr ? snapshot->macroValues : ModulationSnapshot{}.macroValues;
    return evaluateParamLink (row.link, eyeMapAmount (snapshot), macros.data());
}

float sceneAmount (const juce::ValueTree& scene, const juce::Identifier& property, float fallback)
{
    // The pointer tells a missing property from a stored zero, which must not turn into the
    // fallback.
    const auto* stored = scene.isValid() ? scene.getPropertyPointer (property) : nullptr;

    if (stored == nullptr)
        return fallback;

    const auto value = (double) *stored;
    return std::isfinite (value) ? (float) value : fallback;
}

double amountAfterDrag (float startValue, float pixelsMoved, float pixelsForRange, float maximum, float fine)
{
    // A negative maximum becomes 0, which keeps the limits below in order and makes the result 0.
    const auto top = (double) juce::jmax (0.0f, maximum);
    // With a start of 1.0, 33 of 200 px, a maximum of 1.5 and fine at 1, this is 1.2475, which
    // rounds to 1.25.
    const auto v = juce::jlimit (0.0, top, (double) startValue + (double) pixelsMoved / pixelsForRange * top * fine);
    return std::round (v * 100.0) / 100.0;
}

juce::String percentText (float value)
{
    return juce::String (juce::roundToInt (value * 100.0f)) + "%";
}

juce::String paramValueText (int kind, const ParamSpec& spec, const juce::String& name, float value)
{
    // EQ names are told apart by their last letter alone: f is a frequency, q a plain number and
    // the rest are decibels. This branch always returns, so the names below are not tested for an
    // EQ.
    if (kind == ModuleType::eq)
    {
        if (name.endsWithChar ('f'))
            return formatHzShort (value) + " Hz";

        return name.endsWithChar ('q') ? juce::String (value, 2) : signedDbText (value);
    }

    // Names are tested before ranges, so a Tone of 0.5 reads 0.50 even where its range would make
    // it 50%.
    if (name == "Ratio")
        return juce::String (value, 1) + ":1";
    if (name == "Env")
        return juce::String (value, 1) + " oct";
    if (name == "Decay")
        return juce::String (value, 2) + " s";
    if (name == "Rate")
        return juce::String (value, 2) + " Hz";
    if (name == "Spread")
        return juce::String (juce::roundToInt (value)) + " deg";
    if (name == "Tone" || name == "Bias")
        return juce::String (value, 2);
    if (name == "Pan")
        return percentText (value);

    // TRANSIENT's attack and release are amounts, not times.
    const bool isTime = name == "Atk" || name == "Rel" || name == "Hold" || name == "Pre" || name == "Delay";

    if ((isTime && kind != ModuleType::transient) || (name == "Time" && kind == ModuleType::delay))
        return millisecondsText (value);

    // What no name has settled is judged by its range: a logarithmic one reaching 500 or more
    // reads as a frequency, one within -1 to 2 as per cent, and the rest as decibels.
    if (spec.logScale && spec.maxValue >= 500.0f)
        return formatHzShort (value) + " Hz";

    if (spec.minValue >= -1.0f && spec.maxValue <= 2.0f)
        return percentText (value);

    return signedDbText (value);
}

juce::String eyeMapValueText (int catalogIndex, float value)
{
    const auto& id = getParamCatalogEntry (catalogIndex).id;

    if (id == "mix")
        return percentText (value);

    int kind = 0, instance = 0;
    juce::String name;

    // The channel's gain is not a module parameter id, so it ends here in decibels. "mix" has to
    // be caught earlier, or it would get the same unit.
    if (!parseParamId (id, kind, instance, &name))
        return signedDbText (value);

    const auto& info = getModuleTypeInfo (kind);

    // The spec is looked up by name because paramValueText needs its range and scale. A name the
    // module does not have falls through to decibels.
    for (int p = 0; p < info.paramCount; ++p)
        if (name == info.params[p].name)
            return paramValueText (kind, info.params[p], name, value);

    return signedDbText (value);
}

juce::String hiddenRowsText (int above, int below)
{
    return juce::String (above) + " ABOVE, " + juce::String (below) + " BELOW  -  SCROLL TO SEE THEM";
}

} // namespace kolvaray::ui
