#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

// What the macros strip reads of the ENGINE tree: which macros have links, which the user brought into the
// strip, what each is called and where its links go. Macros are 0..7 here and 1..8 wherever they are written
// down ("m" of a link, "m3Name", "macro:3", "M3").
namespace kolvaray::ui
{

// The macro number 1..8 a "MOD" link names, 0 for anything else (absent, not a number, out of range); a
// fractional number is truncated, as the engine reads it.
int macroNumberOfLink (const juce::ValueTree& link);

// Bit i set when some "MOD" link of either scene names macro i + 1.
int usedMacroMask (const juce::ValueTree& engine);

// "macrosAlive" cut to its low 8 bits; 15 (M1 to M4) when it is missing or not a number.
int macrosAliveMask (const juce::ValueTree& engine);

// The lowest macro index whose bit is clear, -1 when all eight are set.
int lowestClearMacro (int mask) noexcept;

juce::Identifier macroNameId (int index);

// The stored "m<n>Name", or "M<n>" when there is none (or it is blank).
juce::String macroDisplayName (const juce::ValueTree& engine, int index);

// What a typed rename stores: trimmed, at most 8 characters, upper case; "M<n>" when nothing is left.
juce::String macroNameFromInput (const juce::String& typed, int index);

// The place 1.. of a BAND among its scene's bands in the order of their "lo" (ties keep tree order), the name
// the ENGINE page gives it; 0 for a node that is not one of the scene's bands.
int bandNumberOf (const juce::ValueTree& scene, const juce::ValueTree& band);

// One link of a macro as its targets menu lists it.
struct MacroTarget
{
    juce::ValueTree channel; // the MASTER or BAND node holding the link
    juce::ValueTree link;    // the "MOD" node
    juce::String label;      // "DESTROY BAND 2 - DRIVE"
};

// The links of one macro, SCENE_D first, channels and links in tree order. A link whose parameter is unknown
// is labelled "?".
std::vector<MacroTarget> collectTargets (const juce::ValueTree& engine, int index);

// A link's amount as its amount bar starts: 0 when missing or not a number, at most 1 either way.
float linkAmountOf (const juce::ValueTree& link);

} // namespace kolvaray::ui
