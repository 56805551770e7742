/*
 * Flags the tape distortion slots of the listed presets and corrects the gain of the channels that
 * hold them. reviseTapeSlots finds the preset's row in the trim table, then walks the channels of
 * both scenes; markTapeSlots writes the flags and returns a count, which decides whether the
 * scene's trim is added. A preset without a row is left untouched.
 */
#include "presets/PresetRevisions.h"

#include "processor/KolvaRayProcessor.h"

#include "engine/model/EngineTree.h"
#include "engine/model/Identifiers.h"
#include "engine/model/ModuleTypes.h"
#include "engine/model/SlotRecords.h"

#include <algorithm>
#include <utility>

namespace kolvaray::presets
{

namespace
{
    // The two DISTORT algorithms the marks are about: "TAPE 15 IPS" and "TAPE HYSTERESIS".
    constexpr int tapeAlgorithms[] = {3, 27};
    constexpr float maxChannelGainDb = 24.0f;

    bool isTapeAlgorithm (int algorithm)
    {
        return std::find (std::begin (tapeAlgorithms), std::end (tapeAlgorithms), algorithm) !=
               std::end (tapeAlgorithms);
    }
} // namespace

// Channel gain corrections in dB for SCENE_D and SCENE_E of the presets whose tape DISTORTs are marked.
const std::vector<TapeRevisionTrim>& tapeRevisionTrims()
{
    static const std::vector<TapeRevisionTrim> table{
        {"Snare Crack", 0.46f, 0.0f},      {"Tape Kit", 0.0f, 2.09f},       {"Sub Grind", 0.0f, 0.19f},
        {"Vox Squeeze", 0.0f, 0.34f},      {"Octave Ghost", 0.0f, 0.1f},    {"Acoustic Bloom", 0.0f, -0.23f},
        {"Warm Breath", 0.0f, 0.51f},      {"Velvet Lid", 0.0f, 1.08f},     {"Radio Ghost", 0.0f, 0.27f},
        {"Dusty Cassette", 0.75f, 0.88f},  {"Organ Grit", 0.0f, -0.03f},    {"Laptop Speaker", 0.0f, 2.31f},
        {"Broken Radio", 0.0f, 0.49f},     {"Crushed Sunday", 0.0f, 1.08f}, {"Pillow Talk", 0.0f, 0.1f},
        {"Basement Demo", 0.85f, 1.09f},   {"Four Corners", 0.7f, 0.33f},   {"High-Low Split", 1.28f, 0.0f},
        {"Everything Burns", 0.0f, 0.13f}, {"Scoop Fold", 0.0f, 2.12f},     {"Black Hole", 0.0f, 0.22f},
        {"Phased Riddim", 0.0f, 2.85f},    {"Chaos Garden", 0.0f, 0.06f},   {"Tape Glue Drums", 0.0f, 3.81f},
        {"Overload Clip", 0.0f, -0.15f},   {"Air Lift", 0.08f, 0.0f},       {"Phase Grinder", 0.0f, -0.13f},
        {"Space Into Fuzz", 0.0f, 0.73f},
    };

    return table;
}

// A ValueTree is a handle to shared data, so passing it by value still changes the caller's tree.
// The result is 0 when the order lists no tape distortion.
int markTapeSlots (juce::ValueTree channel)
{
    const auto& algoSpec = getModuleTypeInfo (ModuleType::distort).params[0];
    int count = 0;

    for (const auto& slotId : parseOrder (channel.getProperty (EngineIds::order).toString()))
    {
        int type = 0;
        int instance = 0;

        if (!parseParamId (slotId, type, instance) || type != ModuleType::distort)
            continue;

        if (!isTapeAlgorithm ((int) readModuleParam (channel, slotId + algoSpec.name, algoSpec)))
            continue;

        channel.setProperty (slotId + "V143", 1, nullptr);
        channel.setProperty (slotId + "V143b", 1, nullptr);
        ++count;
    }

    return count;
}

void reviseTapeSlots (KolvaRayProcessor& processor, const juce::String& presetName)
{
    const TapeRevisionTrim* trim = nullptr;

    // The pointer stays valid after the loop because the table is static. The loop does not stop
    // at a match, so with duplicate names the last row would win.
    for (const auto& row : tapeRevisionTrims())
        if (presetName == row.preset)
            trim = &row;

    if (trim == nullptr)
        return;

    const std::pair<const juce::Identifier*, float> scenes[] = {{&EngineIds::sceneD, trim->destroyDb},
                                                                {&EngineIds::sceneE, trim->enhanceDb}};

    for (const auto& [type, db] : scenes)
    {
        auto scene = processor.getEngineTree().getChildWithName (*type);

        for (auto channel : scene)
        {
            if (!channel.hasType (EngineIds::master) && !channel.hasType (EngineIds::band))
                continue;

            // Marking stands first so that it also runs when the trim is 0: Snare Crack has 0.46
            // and 0, so its sceneE slots are flagged but keep their gain. The trim is added once
            // per channel, however many tape slots it holds.
            if (markTapeSlots (channel) > 0 && db != 0.0f)
            {
                // The trim is added to the stored gain, so a second call on the same tree would
                // add it again. A gain of 22 with a trim of 2.85 gives 24.85, which is held at 24.
                const auto gain = (float) (double) channel.getProperty (EngineIds::gain, 0.0) + db;
                channel.setProperty (EngineIds::gain, (double) juce::jlimit (-maxChannelGainDb, maxChannelGainDb, gain),
                                     nullptr);
            }
        }
    }
}

} // namespace kolvaray::presets
