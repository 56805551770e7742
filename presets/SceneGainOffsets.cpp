/*
 * Supplies a read-only table that pairs preset names with two decibel corrections, one for each
 * scene. Nothing here applies a correction: the whole table goes out by reference, and finding a
 * row and using its numbers is left to the caller. The name is the only thing that ties a row to a
 * preset, so a renamed preset needs its row renamed as well.
 */
#include "presets/PresetRevisions.h"

namespace kolvaray::presets
{

// Level corrections in dB for SCENE_D and SCENE_E, by preset; 0 leaves that scene alone.
const std::vector<SceneGainOffset>& sceneGainOffsets()
{
    // Each row holds the name, the SCENE_D value, then the SCENE_E value; swapping the two floats
    // still compiles and corrects the wrong scene. As an amplitude factor a value is 10^(dB/20):
    // -6 for "Fuzz Bass" in D is about 0.5, and 24 for "Gravel Bed" about 15.8. Values are not
    // limited here: "Snare Crack" has 32.1 for E, a factor of about 40. Rows are unsorted, so a
    // binary search by name would miss entries. The table is built once, on the first call, and
    // C++ makes that initialisation thread-safe.
    static const std::vector<SceneGainOffset> table{
        {"Parallel Smash", -1.5f, 0.0f},     {"Dusty Cassette", -1.01f, -2.5f},
        {"Kick Anvil", -2.31f, -5.03f},      {"Pillow Talk", -8.93f, -2.9f},
        {"Overhead Silk", -1.0f, -0.6f},     {"Laptop Speaker", 1.36f, -6.8f},
        {"Bus Smack", 2.08f, -8.44f},        {"Tin Can Telephone", 0.6f, -2.8f},
        {"Tom Thump", -3.64f, -7.4f},        {"Crushed Sunday", 6.02f, 0.0f},
        {"Tape Kit", 6.36f, -5.2f},          {"Basement Demo", -3.56f, -5.3f},
        {"Garage Kit", -4.4f, 0.0f},         {"Wire Choir", -3.5f, 0.0f},
        {"Hat Sizzle", 9.54f, 0.0f},         {"Stairwell Echo", 2.56f, -4.07f},
        {"Sub Safe Grit", -9.3f, -6.4f},     {"Half Wave Hush", 6.4f, 2.5f},
        {"Low Hearth", -4.5f, -7.2f},        {"Gap Teeth", 0.49f, -4.8f},
        {"Rust Bloom", -2.8f, -3.24f},       {"Octave Shimmer", 1.9f, 2.9f},
        {"Tooth Fairy", -3.5f, -6.1f},       {"Three Bands Of Trouble", -9.15f, -5.3f},
        {"Sub Grind", -9.68f, -6.12f},       {"Air Budget", 5.27f, -0.24f},
        {"Fridge Bass", -10.24f, -4.2f},     {"Hairline", 2.6f, 0.0f},
        {"Fuzz Bass", -6.0f, -7.1f},         {"Four Corners", -8.73f, -5.8f},
        {"Octave Ghost", 0.0f, -5.03f},      {"Smile Curve", -1.82f, -6.12f},
        {"Pluck Warm", -1.2f, -4.83f},       {"High-Low Split", -3.75f, -4.8f},
        {"Vocal Halo", -4.1f, 0.0f},         {"Tight And Dark", -3.4f, -7.41f},
        {"Warm Breath", 3.41f, -1.4f},       {"Low Cut Heat", -4.8f, -3.14f},
        {"Gravel Bed", 24.0f, 8.46f},        {"Everything Burns", -7.5f, -7.3f},
        {"Radio Ghost", -2.64f, -4.4f},      {"Black Hole", -10.27f, -6.0f},
        {"Silk Lead", 8.95f, -5.6f},         {"Rattle Box", -9.39f, -7.1f},
        {"Vox Squeeze", -9.2f, -2.2f},       {"Chaos Garden", -6.62f, -7.21f},
        {"Amp In A Box", 2.44f, -8.4f},      {"Dial Tone", -5.4f, 0.0f},
        {"Open Back Chime", -7.58f, -11.6f}, {"Tilt Fuzz", -14.2f, 0.0f},
        {"Fuzz Wall", -7.48f, -2.0f},        {"Phat Rectifier", -6.93f, 0.0f},
        {"Brit Crunch", -7.97f, -3.2f},      {"Overload Clip", -13.5f, 0.0f},
        {"Tweed Break", -5.25f, -8.67f},     {"Ring Metal", -4.2f, 0.0f},
        {"Wall Of Stacks", -4.35f, -5.3f},   {"Scoop Fold", -8.64f, 0.0f},
        {"Spring Surf", -1.64f, -4.5f},      {"Riddim Fold", -8.4f, 0.0f},
        {"Pedal Stack", -8.03f, 0.0f},       {"Vowel Phase", -8.43f, 0.0f},
        {"Acoustic Bloom", 1.43f, 0.0f},     {"Phase Grinder", -12.7f, -4.07f},
        {"Pad Smear", -2.9f, -4.98f},        {"Disperse Zap", -14.51f, 0.0f},
        {"Saw Teeth", -9.5f, -5.8f},         {"Velvet Lid", 3.54f, 2.41f},
        {"Acid Drive", 1.6f, -7.78f},        {"Sideways", 0.0f, -8.81f},
        {"Glass Fold", -10.01f, -2.48f},     {"Presence Band", 2.32f, 0.0f},
        {"Organ Grit", -0.86f, -2.98f},      {"Phone Call", 5.7f, -3.16f},
        {"Lead Bite", 0.0f, -4.1f},          {"Saw Ripper", 0.0f, -12.53f},
        {"Super Pad", -3.6f, -2.95f},        {"Neuro Reese", -5.23f, -6.38f},
        {"Digital Lava", 4.15f, -3.0f},      {"Mid Forward", 0.0f, -2.69f},
        {"Clean Door", 3.4f, -1.8f},         {"Tube Vocal Sheen", -2.4f, -5.5f},
        {"First Light", 0.0f, -7.61f},       {"Tape Glue Drums", -10.0f, -5.3f},
        {"Console Lift", -5.7f, -5.5f},      {"Air Lift", -9.05f, -4.04f},
        {"Bus Glue Plus", 9.72f, -5.0f},     {"Wide Saturator", -9.37f, -7.53f},
        {"Mastering Dust", 2.52f, 10.83f},   {"Space Into Fuzz", -8.2f, -2.7f},
        {"Parallel Heat", 10.89f, 4.8f},     {"Gated Crush", -4.6f, 0.0f},
        {"Wide Warmth", -1.67f, -6.83f},     {"Phased Riddim", -11.93f, -4.87f},
        {"Iron Smile", 0.0f, -2.8f},         {"Snare Crack", 0.0f, 32.1f},
        {"Broken Radio", -3.98f, 0.0f},      {"Broken Glass", 0.0f, -1.5f},
        {"Cardboard Cab", 1.1f, -3.78f},
    };

    // The reference stays valid until static objects are destroyed at program exit, so a caller
    // may keep it, or pointers to its rows, without copying; the vector is const and cannot grow
    // and move them.
    return table;
}

} // namespace kolvaray::presets
