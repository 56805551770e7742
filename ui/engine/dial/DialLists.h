#pragma once

#include "engine/model/ModuleTypes.h"
#include "engine/model/ParamLinks.h"
#include "ui/toolkit/look/Palette.h"

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

// What the dial panel's two lists show of a scene: the settings that move with the eye and the macro links.
// Both are rebuilt from the scene tree at every paint, so they never hold on to a stale chain.
namespace kolvaray::ui
{

struct EyeMapRow
{
    int bandSlot = 0; // the channel's "slot"; 20 for the MASTER
    int catalogIndex = 0;
    float start = 0.0f;
    float end = 0.0f;
    ParamLink link;
};

struct MacroRow
{
    int bandSlot = 0;
    int catalogIndex = 0;
    int macroIndex = 0;      // 0..7
    float amount = 0.0f;     // -1..1
    juce::ValueTree channel; // the MASTER or BAND tree holding the link
};

// The scene's channels as the lists cover them: in MULTI its bands by rising "lo", else its MASTER alone.
std::vector<EyeMapRow> eyeMapRows (const juce::ValueTree& scene);
std::vector<MacroRow> macroRows (const juce::ValueTree& scene);

// The rows of one channel, appended. A channel that is off moves nothing with the eye; its macro links are
// listed all the same.
void collectEyeMapRows (std::vector<EyeMapRow>& rows, const juce::ValueTree& channel, int bandSlot, bool isBand);
void collectMacroRows (std::vector<MacroRow>& rows, const juce::ValueTree& channel, int bandSlot);

// What an EYE MAP row is now: its link at the snapshot's eye on the edited side, with the snapshot's macros
// (the clean point and no macros without a snapshot).
float eyeMapNowValue (const EyeMapRow& row, const ModulationSnapshot* snapshot);

// A scene amount ("core", a core, "fizz") as stored, not clamped; the fallback when it is missing, not a
// finite number, or the tree is invalid.
float sceneAmount (const juce::ValueTree& scene, const juce::Identifier& property, float fallback);

// A scene amount after a drag: pixelsForRange pixels cover 0..maximum (fine scales the rate), clamped to
// that range and rounded to the nearest hundredth.
double amountAfterDrag (float startValue, float pixelsMoved, float pixelsForRange, float maximum, float fine);

// "100%", "-35%".
juce::String percentText (float value);

// A module parameter's value with the unit its name implies.
juce::String paramValueText (int kind, const ParamSpec& spec, const juce::String& name, float value);

// A value of an EYE MAP row, by the parameter its catalogue entry names: the channel's "mix" in per cent,
// its "gain" in dB, a module parameter by paramValueText.
juce::String eyeMapValueText (int catalogIndex, float value);

// The footer of a list whose rows do not all fit.
juce::String hiddenRowsText (int above, int below);

} // namespace kolvaray::ui
