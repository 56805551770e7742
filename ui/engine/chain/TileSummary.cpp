/*
 * Picks the one setting that best identifies a slot and formats it as a short text for its tile.
 * The slot's kind decides how the parameter array is read, so the same index means something
 * different in each case: a choice, a level, a time or a share. Choices are truncated to whole
 * numbers before they select a name. A new module kind needs its own case here, or its tile stays
 * without a summary.
 */
#include "ui/engine/chain/TileSummary.h"

#include "dsp/drive/DriveTables.h"
#include "dsp/modules/ReverbEngines.h"
#include "engine/model/ModuleTypes.h"
#include "ui/cards/NoteDivisions.h"
#include "ui/engine/chain/TilePainters.h"
#include "ui/toolkit/paint/PaintKit.h"

#include <algorithm>
#include <cmath>

namespace kolvaray::ui
{

namespace
{
    // A choice parameter as the engine reads it: truncated toward zero.
    int whole (float value) noexcept
    {
        return (int) value;
    }

    juce::String rounded (double value)
    {
        return juce::String ((long long) std::llround (value));
    }

    juce::String oneDecimal (double value)
    {
        return juce::String (value, 1);
    }

    template <size_t N> juce::String pick (const char* const (&names)[N], float choice)
    {
        // A choice outside the table shows its first or last name and does not read past it: 7 in
        // a table of four gives the fourth.
        return names[(size_t) std::clamp (whole (choice), 0, (int) N - 1)];
    }

    constexpr const char* compModes[] = {"DRUM", "GLUE", "VOCAL", "OTT"};
    constexpr const char* filterModes[] = {"LP", "HP", "BP", "NOTCH"};
    constexpr const char* phaserModes[] = {"CLASSIC", "STATIC", "ENV", "BARBER", "STEREO"};
} // namespace

juce::String chainTileSubtitle (const SlotRecord& slot)
{
    const float* p = slot.params;

    switch (slot.typeId)
    {
        case ModuleType::amp:
        {
            const juce::String cabinet (getCabinetName (whole (p[0])));

            // Model 0 shows the cabinet alone; other models come before it, split by a slash.
            if (whole (p[1]) == 0)
                return cabinet.toUpperCase();

            return (juce::String (getAmpModelInfo (whole (p[1])).name) + " / " + cabinet).toUpperCase();
        }

        case ModuleType::clip:
            return signedDbText (p[1]);

        case ModuleType::comp:
            return pick (compModes, p[0]);

        case ModuleType::delay:
            // p[1] decides whether the time is a note division from p[7] or milliseconds from
            // p[0].
            if (whole (p[1]) != 0)
                return juce::String (noteDivisionName (whole (p[7]))).toUpperCase();

            return rounded (p[0]) + " ms";

        case ModuleType::distort:
            return juce::String (getDistAlgorithmInfo (whole (p[0])).name).toUpperCase();

        case ModuleType::eq:
            return "SCULPT";

        case ModuleType::filter:
            return pick (filterModes, p[0]) + " " + formatHzShort (p[2]);

        case ModuleType::gate:
            return signedDbText (p[0]);

        case ModuleType::limiter:
            if (whole (p[0]) == 1)
                return "CLIP (LEGACY)";

            return "ceiling " + signedDbText (p[1]);

        case ModuleType::ott:
            return "depth " + rounded (100.0 * p[0]) + "%";

        case ModuleType::phaser:
            return pick (phaserModes, p[0]);

        case ModuleType::reverb:
        {
            // Clamped first, as both decay formulas below expect 0..1.
            const double decay = std::clamp (p[1], 0.0f, 1.0f);

            // This decay is exponential: 0 gives 0.2 s, 0.5 gives 1.1 s and 1 gives 6.0 s. The
            // other branch runs in a straight line from rtMin to rtMax.
            if (whole (p[8]) != 0)
                return oneDecimal (p[9]) + " m  " + oneDecimal (0.2 * std::pow (30.0, decay)) + " s";

            const auto engine = getReverbEngineInfo (1);
            return "decay " + oneDecimal (engine.rtMin + (engine.rtMax - engine.rtMin) * decay) + " s";
        }

        case ModuleType::spreader:
            return oneDecimal (p[0]) + " ms";

        case ModuleType::transient:
            // Only the plus is added by hand, since a negative number brings its own sign: 0.5
            // reads "attack +50%".
            return "attack " + juce::String (p[0] > 0.0f ? "+" : "") + rounded (100.0 * p[0]) + "%";

        case ModuleType::utility:
            return signedDbText (p[0]);

        case ModuleType::width:
            return rounded (100.0 * p[0]) + "%";

        default:
            return {};
    }
}

} // namespace kolvaray::ui
