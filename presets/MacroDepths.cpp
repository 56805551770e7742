/*
 * Rescales the macro links of named presets. reviseMacroDepths multiplies the stored depths in
 * place, so a second run on the same tree would scale them again, and links added after it keep
 * their depth.
 */
#include "presets/PresetRevisions.h"

#include "processor/KolvaRayProcessor.h"

#include "engine/model/EngineTree.h"

namespace kolvaray::presets
{

// Macro depth corrections: preset, macro, scene (nonzero SCENE_D), factor; half the factor is applied.
const std::vector<MacroDepthRevision>& macroDepthRevisions()
{
    static const std::vector<MacroDepthRevision> table{
        {"Default", 2, 1, 1.25f},     {"Default", 2, 0, 1.25f},       {"Radio Ghost", 2, 0, 1.0f},
        {"First Light", 2, 0, 1.25f}, {"Bus Glue Plus", 2, 0, 1.0f},  {"Air Budget", 2, 1, 1.0f},
        {"Hairline", 4, 1, 1.75f},    {"Smile Curve", 1, 1, 1.25f},   {"Smile Curve", 2, 1, 1.0f},
        {"Smile Curve", 4, 1, 1.75f}, {"Presence Band", 4, 1, 1.75f}, {"Broken Glass", 1, 1, 1.5f},
        {"Broken Glass", 2, 0, 1.0f}, {"Broken Glass", 3, 0, 1.0f},   {"Broken Glass", 4, 1, 1.0f},
        {"Ring Metal", 1, 0, 1.5f},   {"Saw Ripper", 2, 1, 1.75f},    {"Air Lift", 1, 0, 1.75f},
        {"Air Lift", 2, 0, 1.0f},     {"Air Lift", 4, 0, 1.75f},      {"Acid Drive", 4, 1, 1.0f},
        {"Acid Drive", 4, 0, 1.25f},  {"Wide Warmth", 1, 1, 1.25f},
    };

    return table;
}

void reviseMacroDepths (KolvaRayProcessor& processor, const juce::String& presetName)
{
    for (const auto& row : macroDepthRevisions())
    {
        if (presetName != row.preset)
            continue;

        // A factor of 2 would change nothing: 1.75 gives 0.875, turning a depth of 0.4 into 0.35,
        // and 1.0 halves it.
        const float multiplier = row.factor * 0.5f;
        auto scene =
            processor.getEngineTree().getChildWithName (row.destroyScene != 0 ? EngineIds::sceneD : EngineIds::sceneE);

        // A scene that is absent yields an invalid tree with no children, so the loop does
        // nothing.
        for (auto channel : scene)
        {
            for (auto link : channel)
            {
                // Channels of both types are visited, including those the scene's multi setting
                // leaves inactive.
                if (!link.hasType (EngineIds::mod) || (int) link.getProperty (EngineIds::m, 0) != row.macro)
                    continue;

                const auto depth = (float) (double) link.getProperty (EngineIds::amt, 0.0) * multiplier;
                link.setProperty (EngineIds::amt, (double) depth, nullptr);
            }
        }
    }
}

} // namespace kolvaray::presets
