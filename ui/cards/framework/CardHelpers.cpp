/*
 * Judges which of a module's parameters matter under its current settings, and places the knobs
 * that show them. A knob's id is parsed to a kind and a name, the name is looked up in the kind's
 * parameter table, and the resulting index is judged against the values in the slot's record. The
 * EQ is judged by index arithmetic, the other kinds by name, and a parameter that no rule covers
 * counts as relevant. The knob grid is cut from the bottom of the caller's rectangle, which
 * shrinks by what the rows take.
 */
#include "ui/cards/framework/CardHelpers.h"

#include "dsp/drive/DriveTables.h"
#include "engine/model/Identifiers.h"
#include "engine/model/ModuleTypes.h"
#include "ui/toolkit/knob/Knob.h"
#include "ui/toolkit/paint/PaintKit.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace kolvaray::ui
{

namespace
{
    // The EQ's table: five fields for each of its eight bands, its own seven, then five dynamics fields a band.
    constexpr int eqBands = 8;
    // The sums below hold only while the parameter table keeps this order: bands at 0 to 39, the
    // EQ's own fields at 40 to 46, dynamics from 47.
    constexpr int eqBandFields = 5;
    constexpr int eqMix = eqBands * eqBandFields;
    constexpr int eqStyle = eqMix + 1;
    constexpr int eqLink = eqMix + 2;
    constexpr int eqTilt = eqMix + 3;
    constexpr int eqPivot = eqMix + 4;
    constexpr int eqBass = eqMix + 5;
    constexpr int eqTreble = eqMix + 6;
    constexpr int eqDynamics = eqMix + 7;

    // A mode read as a whole number; a value that is not a number matches no mode.
    int truncated (float value) noexcept
    {
        if (!std::isfinite (value))
            return INT_MIN;

        // The upper limit is the largest float below 2^31, because (float) INT_MAX rounds up to
        // 2^31, which no int holds. The cast drops the fraction, so 2.7 reads as mode 2.
        return (int) std::clamp (value, (float) INT_MIN + 1.0f, (float) INT_MAX - 128.0f);
    }

    // Not a number counts as non-zero.
    bool isZero (float value) noexcept
    {
        return value == 0.0f;
    }

    // Reads a record's values by parameter name. It holds references, so it must not outlive the
    // record. An unknown name reads as 0.
    struct Params
    {
        const SlotRecord& record;
        const ModuleTypeInfo& info;

        int indexOf (const char* name) const noexcept
        {
            for (int i = 0; i < info.paramCount; ++i)
                if (std::strcmp (info.params[i].name, name) == 0)
                    return i;

            return -1;
        }

        float value (const char* name) const noexcept
        {
            const auto i = indexOf (name);
            return i >= 0 ? record.params[i] : 0.0f;
        }

        int mode (const char* name) const noexcept { return truncated (value (name)); }
    };

    bool named (const char* name, std::initializer_list<const char*> names) noexcept
    {
        return std::any_of (names.begin(), names.end(), [name] (const char* n) { return std::strcmp (name, n) == 0; });
    }

    // Expects an EQ record and an index already checked against the table.
    bool isEqParamRelevant (const SlotRecord& record, int index)
    {
        const auto style = truncated (record.params[eqStyle]);

        if (index < eqMix)
            return style == 0;

        switch (index)
        {
            case eqMix:
            case eqStyle:
                return true;
            case eqLink:
            case eqPivot:
                return style != 0;
            case eqTilt:
                return style == 1;
            case eqBass:
            case eqTreble:
                return style == 2;
            default:
                break;
        }

        // Index 58 is 11 past the start at 47, which makes it field 1 of band 2; that band's field
        // 0 is at 57.
        const auto band = (index - eqDynamics) / eqBandFields;
        const auto field = (index - eqDynamics) % eqBandFields;

        if (band < 0 || band >= eqBands)
            return true;

        if (style != 0 || band == 0 || band == eqBands - 1)
            return false;

        // Field 0 acts as the band's switch: the other four count only while it is non-zero.
        return field == 0 || !isZero (record.params[eqDynamics + band * eqBandFields]);
    }

    bool isPhaserParamRelevant (const Params& p, const char* name)
    {
        const auto mode = p.mode ("Mode");
        const bool lfoRuns = mode != 1 && p.value ("Rate") > 0.0f;

        if (named (name, {"Rate"}))
            return mode != 1;
        // Modes 2 and 3 use the depth even at a rate of 0; elsewhere it needs the running LFO.
        if (named (name, {"Depth"}))
            return mode == 2 || mode == 3 || lfoRuns;
        if (named (name, {"Shape"}))
            return lfoRuns && mode != 3;
        if (named (name, {"Dir"}))
            return lfoRuns && mode == 3;
        if (named (name, {"Spread"}))
            return lfoRuns || mode == 3;
        if (named (name, {"Atk", "Rel"}))
            return mode == 2;

        return true;
    }
} // namespace

bool isParamRelevant (const SlotRecord& record, int paramIndex)
{
    const auto& info = getModuleTypeInfo (record.typeId);

    if (paramIndex < 0 || paramIndex >= info.paramCount || info.params == nullptr)
        return true;

    // Must come before the lookups by name: the EQ's rules follow from the index alone.
    if (record.typeId == ModuleType::eq)
        return isEqParamRelevant (record, paramIndex);

    const Params p{record, info};
    const auto* name = info.params[paramIndex].name;

    switch (record.typeId)
    {
        case ModuleType::comp:
            if (named (name, {"Depth"}))
                return false;
            if (named (name, {"Ratio", "Atk", "Rel"}))
                return p.mode ("Mode") != 2;
            break;

        case ModuleType::delay:
            if (named (name, {"Time"}))
                return isZero (p.value ("Sync"));
            if (named (name, {"Div"}))
                return !isZero (p.value ("Sync"));
            break;

        case ModuleType::distort:
            if (named (name, {"Hiss", "Motion"}))
                return record.behaviour.tapeMotionAndHiss && (p.mode ("Algo") == DistAlgorithm::tape15Ips ||
                                                              p.mode ("Algo") == DistAlgorithm::tapeHysteresis);
            if (named (name, {"Bias"}))
                return p.mode ("Algo") != DistAlgorithm::highGainStack || record.behaviour.shaper.secondVersionCurves;
            break;

        case ModuleType::filter:
            if (named (name, {"Slope"}))
                return p.mode ("Char") == 0;
            if (named (name, {"Mode"}))
                return p.mode ("Char") != 3;
            if (named (name, {"Atk", "Rel"}))
                return !isZero (p.value ("Env"));
            break;

        case ModuleType::ott:
            // V8 swaps one set of controls for the other; parameters in neither list stay
            // relevant.
            if (named (name, {"Atk", "Rel"}))
                return !isZero (p.value ("V8"));
            if (named (name, {"Time", "Up", "Down", "In", "Lo", "Hi", "LoGain", "MidGain", "HiGain"}))
                return isZero (p.value ("V8"));
            break;

        case ModuleType::phaser:
            return isPhaserParamRelevant (p, name);

        default:
            break;
    }

    return true;
}

void updateKnobRelevance (const SlotRecord& record, const std::vector<Knob*>& knobs)
{
    for (auto* knob : knobs)
    {
        if (knob == nullptr)
            continue;

        int kind = 0, instance = 0;
        juce::String name;

        // The instance is not compared, so the caller must pass knobs of the record's own slot: a
        // "d2" knob would be judged by the values of "d1".
        if (!parseParamId (knob->getId().toString(), kind, instance, &name) || kind != record.typeId)
            continue;

        const Params p{record, getModuleTypeInfo (kind)};
        const auto index = p.indexOf (name.toRawUTF8());

        if (index >= 0)
            knob->setRelevant (isParamRelevant (record, index));
    }
}

std::vector<juce::Rectangle<int>> knobGridCells (juce::Rectangle<int>& area, int count, int maxPerRow, int maxRowHeight)
{
    std::vector<juce::Rectangle<int>> cells ((size_t) std::max (0, count));

    if (count <= 0)
        return cells;

    // Aims at 86 px or more a knob: six knobs in a width of 400 get 400 / 86 = 4 a row. The
    // minimum of 1 keeps the division below valid in a narrow area.
    auto perRow = std::max (1, std::min (count, area.getWidth() / 86));

    if (maxPerRow > 0)
        perRow = std::min (perRow, maxPerRow);

    // Rounds up: six knobs at 4 a row make (6 + 3) / 4 = 2 rows.
    const auto rows = (count + perRow - 1) / perRow;
    const auto rowLimit = maxRowHeight > 0 ? maxRowHeight : 118;
    // Less room than the fixed 60 px leaves rows of no height, never of a negative one.
    const auto rowHeight = std::max (0, std::min ((area.getHeight() - 60) / rows, rowLimit));

    auto end = count;

    // The bottom row comes first and takes the remainder. Of six knobs in a width of 400 it holds
    // two, each min (200, 132) = 132 px wide, starting at (400 - 264) / 2 = 68; the row above
    // holds four of 100 px.
    for (int row = rows - 1; row >= 0; --row)
    {
        const auto first = row * perRow;
        const auto inRow = end - first;
        const auto slice = area.removeFromBottom (std::min (area.getHeight(), rowHeight));
        const auto cellWidth = std::min (area.getWidth() / inRow, 132);
        auto x = area.getX() + (area.getWidth() - inRow * cellWidth) / 2;
        const auto y = slice.getY() + (slice.getHeight() - rowHeight) / 2;

        for (int i = first; i < end; ++i, x += cellWidth)
            cells[(size_t) i] = {x, y, cellWidth, rowHeight};

        end = first;
    }

    area.removeFromBottom (std::min (area.getHeight(), 8));
    return cells;
}

void layoutKnobGrid (juce::Rectangle<int>& area, const std::vector<juce::Component*>& knobs, int maxPerRow,
                     int maxRowHeight)
{
    // The explicit template argument is needed: without it the call would pick this very overload
    // and recurse without end.
    layoutKnobGrid<juce::Component> (area, knobs, maxPerRow, maxRowHeight);
}

juce::Rectangle<float> fitRectInside (juce::Rectangle<float> r, juce::Rectangle<float> b) noexcept
{
    // A width of 30 at x 90 in bounds from 0 to 100 moves to 70. A rectangle wider than the bounds
    // starts at their left edge and is cut to their width.
    const auto x =
        r.getX() < b.getX() ? b.getX() : std::min (r.getX(), b.getX() + std::max (0.0f, b.getWidth() - r.getWidth()));
    const auto y =
        r.getY() < b.getY() ? b.getY() : std::min (r.getY(), b.getY() + std::max (0.0f, b.getHeight() - r.getHeight()));
    return {x, y, std::min (r.getWidth(), b.getWidth()), std::min (r.getHeight(), b.getHeight())};
}

juce::String hzText (float value)
{
    return formatHz (value);
}

juce::String formatGainReduction (float db)
{
    // The negated test also catches a NaN, and negative values give the same text.
    if (!(db >= 0.05f))
        return "0.0 dB";

    return "-" + juce::String (db, 1) + " dB";
}

} // namespace kolvaray::ui
