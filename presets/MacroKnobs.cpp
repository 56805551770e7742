/*
 * Gives presets extra macro knobs from two tables: templates say what a knob moves, and
 * assignments say which preset gets it, on which macro and how strongly. fillEmptyMacros goes
 * through the assignments for one preset, looks up each template by name and passes it to
 * applyKnobTemplate, which links it in both scenes and names the macro. The macro name doubles as
 * the marker for a macro in use, so the preset's own names must be set before fillEmptyMacros
 * runs.
 */
#include "presets/MacroKnobs.h"

#include "processor/KolvaRayProcessor.h"

namespace kolvaray::presets
{

namespace
{
    // Macro 4 gives "m4Name"; the check in fillEmptyMacros and the write in applyKnobTemplate both
    // use this id, so they always agree.
    juce::Identifier macroNameId (int macro)
    {
        return juce::Identifier ("m" + juce::String (macro) + "Name");
    }

    // The target list is copied once for each scene, while the EQ points are stored once because
    // both scenes use the same list.
    KnobTemplate sameInBothScenes (const char* name, std::vector<KnobTarget> targets, std::vector<EqPoint> points)
    {
        return {name, targets, targets, std::move (points)};
    }

    // The match is exact, including case. The pointer refers to an entry of the static table, so
    // it stays valid after the call; an unknown name gives nullptr.
    const KnobTemplate* findKnob (const juce::String& name)
    {
        for (const auto& knob : knobTemplates())
            if (name == knob.name)
                return &knob;

        return nullptr;
    }
} // namespace

// A target holds scope, module letter, parameter and depth; an EQ point holds frequency, q and
// depth. Depths are for an amount of 1 and are multiplied by the assignment's amount. A target
// whose module letter is absent from a channel is skipped there, so one template can serve presets
// with different chains.
const std::vector<KnobTemplate>& knobTemplates()
{
    // TILT shows the scopes at work: "Air Budget" uses it at 1.4, so the lowest band's gain gets
    // -0.08 * 1.4 = -0.112 and the highest band's +0.112, with nothing for bands between them or
    // for a lone channel.
    static const std::vector<KnobTemplate> table = {
        sameInBothScenes ("GRIT", {{'A', 'd', "Char", 0.4f}}, {}),
        sameInBothScenes ("BITE", {{'A', 'd', "Char", 0.2f}}, {{3200.0f, 0.8f, 0.25f}}),
        sameInBothScenes ("MIDS", {{'A', 'a', "Mid", 0.3f}}, {{1100.0f, 0.7f, 0.25f}}),
        sameInBothScenes ("WARMTH", {}, {{220.0f, 0.8f, 0.25f}}),
        sameInBothScenes ("SCOOP", {}, {{700.0f, 0.9f, -0.3f}}),
        sameInBothScenes ("CLEAR", {}, {{300.0f, 1.0f, -0.3f}}),
        sameInBothScenes ("SHIMMER", {}, {{7500.0f, 0.9f, 0.25f}}),
        sameInBothScenes ("EVEN", {{'A', 'd', "Bias", 0.5f}}, {}),
        sameInBothScenes ("PUSH", {{'A', 'd', "Out", 0.2f}}, {}),
        sameInBothScenes ("BLEND", {{'A', '*', "mix", -0.4f}}, {}),
        sameInBothScenes ("TILT", {{'L', '*', "gain", -0.08f}, {'H', '*', "gain", 0.08f}}, {}),
        sameInBothScenes ("PUNCH", {{'A', 'k', "Thr", -0.15f}}, {}),
    };

    return table;
}

// Each row gives preset, knob, amount and macro number. A preset may have one row per macro: "Hat
// Sizzle" has SHIMMER on 4 and BITE on 3. Row order matters, because the earlier row links first
// and the later one must pass over parameters and bells already taken.
const std::vector<MacroKnobAssignment>& macroKnobAssignments()
{
    static const std::vector<MacroKnobAssignment> table = {
        {"Snare Crack", "BITE", 0.75f, 4},
        {"Tape Kit", "BITE", 0.5f, 4},
        {"Fridge Bass", "MIDS", 0.5f, 4},
        {"Vocal Halo", "SHIMMER", 1.0f, 4},
        {"Radio Ghost", "MIDS", 0.5f, 4},
        {"Choir Bloom", "SHIMMER", 1.4f, 4},
        {"Brit Crunch", "MIDS", 0.75f, 4},
        {"Pedal Stack", "MIDS", 0.75f, 4},
        {"Super Pad", "SHIMMER", 1.0f, 4},
        {"Velvet Lid", "WARMTH", 1.4f, 4},
        {"Parallel Heat", "WARMTH", 1.4f, 4},
        {"Cardboard Cab", "SCOOP", 0.5f, 4},
        {"Tin Can Telephone", "MIDS", 0.5f, 4},
        {"Sideways", "SCOOP", 0.5f, 4},
        {"Tight And Dark", "BITE", 0.75f, 4},
        {"Broken Glass", "SHIMMER", 1.4f, 4},
        {"Dial Tone", "MIDS", 0.5f, 4},
        {"Saw Ripper", "MIDS", 0.75f, 4},
        {"Air Lift", "BITE", 2.0f, 4},
        {"Default", "SCOOP", 0.5f, 4},
        {"Overhead Silk", "SHIMMER", 0.75f, 4},
        {"Garage Kit", "MIDS", 0.65f, 4},
        {"Rust Bloom", "MIDS", 0.75f, 4},
        {"Warm Breath", "WARMTH", 0.75f, 4},
        {"Presence Lift", "SHIMMER", 1.0f, 4},
        {"Amp In A Box", "MIDS", 0.5f, 4},
        {"Tweed Break", "MIDS", 0.5f, 4},
        {"Acoustic Bloom", "WARMTH", 1.0f, 4},
        {"Glass Fold", "SHIMMER", 2.0f, 4},
        {"Digital Lava", "SCOOP", 0.75f, 4},
        {"Console Lift", "CLEAR", 0.75f, 4},
        {"Wide Warmth", "WARMTH", 0.75f, 4},
        {"Dusty Cassette", "WARMTH", 1.0f, 4},
        {"Crushed Sunday", "SHIMMER", 1.0f, 4},
        {"Half Wave Hush", "CLEAR", 1.4f, 4},
        {"Three Bands Of Trouble", "BITE", 0.75f, 4},
        {"Smile Curve", "SHIMMER", 0.75f, 4},
        {"Presence Band", "PUSH", 0.75f, 4},
        {"Black Hole", "WARMTH", 1.0f, 4},
        {"Tilt Fuzz", "MIDS", 0.75f, 4},
        {"Neuro Reese", "MIDS", 0.5f, 4},
        {"Wide Saturator", "SHIMMER", 0.75f, 4},
        {"Parallel Smash", "BITE", 0.5f, 4},
        {"Bus Smack", "BITE", 0.75f, 4},
        {"Hat Sizzle", "SHIMMER", 0.75f, 4},
        {"Tooth Fairy", "MIDS", 0.75f, 4},
        {"Gravel Bed", "BITE", 1.0f, 4},
        {"Silk Lead", "WARMTH", 1.0f, 4},
        {"Open Back Chime", "MIDS", 0.5f, 4},
        {"Wall Of Stacks", "SCOOP", 0.75f, 4},
        {"Pad Smear", "SHIMMER", 1.0f, 4},
        {"Organ Grit", "MIDS", 0.5f, 4},
        {"Clean Door", "CLEAR", 0.75f, 4},
        {"Iron Smile", "BITE", 1.4f, 4},
        {"Pillow Talk", "WARMTH", 1.0f, 4},
        {"Basement Demo", "WARMTH", 1.3f, 4},
        {"Gap Teeth", "BITE", 0.5f, 4},
        {"Air Budget", "TILT", 1.4f, 4},
        {"Mid Forward", "MIDS", 0.75f, 4},
        {"Low Cut Heat", "TILT", 0.75f, 4},
        {"Rattle Box", "BITE", 0.75f, 4},
        {"Tube Vocal Sheen", "BITE", 1.4f, 4},
        {"Space Into Fuzz", "SCOOP", 0.5f, 4},
        {"Kick Anvil", "SCOOP", 0.75f, 4},
        {"Tom Thump", "SCOOP", 0.5f, 4},
        {"Sub Safe Grit", "MIDS", 0.5f, 4},
        {"Phone Call", "MIDS", 0.75f, 4},
        {"Vox Squeeze", "BITE", 1.4f, 4},
        {"Fuzz Wall", "SCOOP", 0.5f, 4},
        {"Saw Teeth", "MIDS", 0.5f, 4},
        {"First Light", "CLEAR", 1.0f, 4},
        {"Mastering Dust", "SHIMMER", 1.4f, 4},
        {"Broken Radio", "MIDS", 0.5f, 4},
        {"Laptop Speaker", "MIDS", 0.5f, 4},
        {"Wire Choir", "SHIMMER", 0.75f, 4},
        {"Octave Shimmer", "WARMTH", 0.65f, 4},
        {"Hairline", "PUSH", 0.75f, 4},
        {"High-Low Split", "BITE", 0.5f, 4},
        {"Chaos Garden", "SCOOP", 0.5f, 4},
        {"Phased Riddim", "MIDS", 0.5f, 4},
        {"Tape Glue Drums", "BITE", 0.5f, 4},
        {"Gated Crush", "BITE", 0.5f, 4},
        {"Phat Rectifier", "WARMTH", 1.0f, 4},
        {"Overload Clip", "BITE", 2.0f, 4},
        {"Ring Metal", "MIDS", 0.65f, 4},
        {"Disperse Zap", "MIDS", 0.65f, 4},
        {"Riddim Fold", "SCOOP", 0.5f, 4},
        {"Scoop Fold", "BITE", 0.5f, 4},
        {"Low Hearth", "WARMTH", 1.4f, 4},
        {"Sub Grind", "BITE", 0.75f, 4},
        {"Pluck Warm", "MIDS", 0.5f, 4},
        {"Fuzz Bass", "SCOOP", 0.75f, 4},
        {"Octave Ghost", "MIDS", 0.5f, 4},
        {"Hat Sizzle", "BITE", 0.75f, 3},
        {"Tooth Fairy", "SCOOP", 1.2f, 3},
        {"Air Budget", "SHIMMER", 0.75f, 3},
        {"Hairline", "EVEN", 1.0f, 3},
        {"Presence Band", "SHIMMER", 0.75f, 3},
    };

    return table;
}

// Running this again for the same preset adds nothing, since each macro filled the first time now
// has a name and is skipped.
void fillEmptyMacros (KolvaRayProcessor& processor, const juce::String& presetName)
{
    for (const auto& row : macroKnobAssignments())
    {
        // The loop goes on after a match, because a second row for the same preset may fill
        // another macro.
        if (presetName != row.preset)
            continue;

        // A macro the build function named is the preset's own; the default knob never replaces it.
        if (processor.getEngineTree().getProperty (macroNameId (row.macro)).toString().isNotEmpty())
            continue;

        // A row whose knob name matches no template is passed over, leaving that macro unnamed and
        // without links.
        if (const auto* knob = findKnob (row.knob))
            applyKnobTemplate (processor, *knob, row.amount, row.macro);
    }
}

// Returns the number of links made in scene 0 and scene 1, in that order. The name is written
// whatever the counts are, so a knob that found nothing to link still occupies its macro.
std::pair<int, int> applyKnobTemplate (KolvaRayProcessor& processor, const KnobTemplate& knob, float amount, int macro)
{
    // Scene 0 takes the destroy targets and scene 1 the enhance targets. Conflicts are checked
    // within each channel, so a parameter taken in one scene does not block the same one in the
    // other.
    const int destroyLinks = linkKnobInScene (processor.getScene (0), knob.destroyTargets, knob.eqPoints, amount, macro);
    const int enhanceLinks = linkKnobInScene (processor.getScene (1), knob.enhanceTargets, knob.eqPoints, amount, macro);

    processor.getEngineTree().setProperty (macroNameId (macro), juce::String (knob.name), nullptr);

    return {destroyLinks, enhanceLinks};
}

} // namespace kolvaray::presets
