/*
 * Replaces the enhance core amounts of a named preset and adds an EQ to the end of its master
 * chain. reviseCores looks the preset up in one table, follows its template name into a second,
 * writes the five amounts to scene 1, then puts the template's bands in the first unused EQ
 * instance. It returns the level offset stored for the preset and leaves applying it to the
 * caller. The two tables are constant; the changes land in the processor's scene tree.
 */
#include "presets/CoreRevisions.h"

#include "presets/ChainEdits.h"

#include "processor/KolvaRayProcessor.h"

#include "engine/model/EngineTree.h"
#include "engine/model/Identifiers.h"
#include "engine/model/ModuleTypes.h"

#include <iterator>

namespace kolvaray::presets
{

namespace
{
    // Band indexes 0 to 7 are probed for leftovers, a wider range than the 1 to 6 the templates
    // use.
    constexpr int numEqBandIndexes = 8;

    // The five ENHANCE-side cores a template sets, in the order they are written.
    constexpr const char* enhanceCoreKeys[] = {"coreConsole", "coreExciter", "coreAir", "corePresence", "coreGlue"};

    // Names must match exactly, including case. The loop does not stop at a hit, so with duplicate
    // rows the last one would win. The returned pointer stays valid because it points into a
    // static table that never changes.
    const CoreRevision* findRevision (const juce::String& presetName)
    {
        const CoreRevision* found = nullptr;

        for (const auto& row : coreRevisions())
            if (presetName == row.preset)
                found = &row;

        return found;
    }

    // Returns null for an unknown name, which reviseCores treats like a preset without a revision.
    const CoreTemplate* findTemplate (const juce::String& name)
    {
        const CoreTemplate* found = nullptr;

        for (const auto& row : coreTemplates())
            if (name == row.name)
                found = &row;

        return found;
    }

    // A missing amount reads as 1.0, so 1.0 is written by leaving the property out.
    void writeCoreAmount (juce::ValueTree scene, const char* key, float amount)
    {
        // The exact float comparison works because the amounts come unchanged from literals in the
        // tables. Removing the property also clears any amount stored there earlier.
        if (amount == 1.0f)
            scene.removeProperty (key, nullptr);
        else
            scene.setProperty (key, (double) amount, nullptr);
    }
} // namespace

// Each row holds a name, its EQ bands as index, frequency, gain and q, the number of those bands,
// and five core amounts. The count must match the bands listed, because reviseCores loops up to
// it: too small a count would drop the last bands.
const std::vector<CoreTemplate>& coreTemplates()
{
    static const std::vector<CoreTemplate> table = {
        {"AIR", {{6, 10000.0f, 5.0f, 0.7f}}, 1, 0.3f, 1.0f, 1.0f, 0.4f, 1.0f},
        {"SPARKLE", {{4, 6000.0f, 5.0f, 0.7f}}, 1, 0.3f, 1.0f, 1.0f, 1.0f, 1.0f},
        {"GLOSS", {{3, 400.0f, -4.5f, 0.7f}, {6, 12000.0f, 2.0f, 0.7f}}, 2, 0.4f, 0.8f, 1.0f, 1.0f, 1.0f},
        {"SMILE",
         {{1, 100.0f, 5.0f, 0.7f}, {3, 1000.0f, -3.0f, 0.7f}, {6, 8000.0f, 5.0f, 0.7f}},
         3,
         0.8f,
         1.0f,
         1.0f,
         1.0f,
         1.0f},
        {"SILK", {{1, 250.0f, 1.5f, 0.7f}, {4, 2500.0f, -4.5f, 0.8f}}, 2, 0.4f, 1.0f, 0.9f, 0.2f, 1.0f},
        {"PRES", {{4, 3000.0f, 5.0f, 0.8f}}, 1, 0.3f, 1.0f, 0.8f, 1.5f, 1.0f},
        {"MID", {{3, 1200.0f, 6.0f, 0.7f}}, 1, 0.5f, 1.0f, 0.6f, 0.8f, 1.0f},
        {"BODY", {{2, 250.0f, 5.5f, 0.8f}}, 1, 1.1f, 1.0f, 0.5f, 0.3f, 1.0f},
        {"WARM", {{1, 160.0f, 5.0f, 0.7f}, {6, 6500.0f, -3.5f, 0.7f}}, 2, 1.4f, 0.3f, 0.4f, 0.4f, 1.0f},
        {"SUB", {{1, 70.0f, 6.0f, 1.0f}}, 1, 1.2f, 1.0f, 0.4f, 0.3f, 1.0f},
        {"TAPE", {{2, 80.0f, 3.0f, 1.0f}, {6, 8000.0f, -6.0f, 0.7f}}, 2, 0.35f, 0.0f, 0.0f, 0.3f, 0.3f},
        {"GLUE",
         {{1, 90.0f, -3.0f, 0.7f}, {3, 1800.0f, 3.0f, 0.5f}, {6, 12000.0f, 2.0f, 0.7f}},
         3,
         0.5f,
         1.0f,
         0.9f,
         0.6f,
         0.8f},
        {"PUNCH", {{2, 80.0f, 4.0f, 1.2f}, {4, 4000.0f, 4.0f, 1.0f}}, 2, 0.6f, 1.0f, 1.0f, 1.0f, 1.5f},
    };

    return table;
}

// Each row holds preset, template, console cap, level offset and EQ gain scale. The cap of 9.0 is
// above every template's console amount and so changes nothing, while 0.4 does bite: "Wide Warmth"
// takes BODY, whose 1.1 becomes 0.4.
const std::vector<CoreRevision>& coreRevisions()
{
    static const std::vector<CoreRevision> table = {
        {"Fridge Bass", "GLOSS", 9.0f, 1.68f, 1.0f},
        {"Fuzz Bass", "SPARKLE", 9.0f, -0.01f, 1.0f},
        {"Low Hearth", "WARM", 9.0f, -5.0f, 1.0f},
        {"Octave Ghost", "BODY", 9.0f, -1.74f, 1.0f},
        {"Pluck Warm", "WARM", 9.0f, -4.61f, 1.0f},
        {"Rust Bloom", "SILK", 9.0f, -1.52f, 1.0f},
        {"Sub Grind", "SUB", 9.0f, -4.19f, 1.0f},
        {"Sub Safe Grit", "AIR", 9.0f, 0.02f, 1.0f},
        {"Tooth Fairy", "PRES", 9.0f, -0.13f, 1.0f},
        {"Disperse Zap", "AIR", 9.0f, -1.16f, 1.0f},
        {"Overload Clip", "TAPE", 9.0f, -1.53f, 1.0f},
        {"Phase Grinder", "TAPE", 9.0f, 0.97f, 1.0f},
        {"Phat Rectifier", "SUB", 9.0f, -3.12f, 1.0f},
        {"Riddim Fold", "PRES", 9.0f, 0.2f, 1.0f},
        {"Ring Metal", "AIR", 9.0f, -0.04f, 1.0f},
        {"Scoop Fold", "GLUE", 9.0f, 1.03f, 0.4f},
        {"Tear Growl", "MID", 9.0f, -1.03f, 1.0f},
        {"Tilt Fuzz", "BODY", 9.0f, -2.31f, 1.0f},
        {"Vowel Phase", "MID", 9.0f, -1.9f, 1.0f},
        {"Gap Teeth", "PRES", 9.0f, -0.04f, 1.0f},
        {"Half Wave Hush", "SILK", 9.0f, -0.41f, 1.0f},
        {"Octave Shimmer", "AIR", 9.0f, 1.45f, 1.0f},
        {"Sideways", "PUNCH", 9.0f, -4.28f, 1.0f},
        {"Stairwell Echo", "WARM", 9.0f, -5.14f, 1.0f},
        {"Wire Choir", "PRES", 9.0f, -0.47f, 1.0f},
        {"Bus Smack", "PUNCH", 9.0f, -2.3f, 1.0f},
        {"Garage Kit", "BODY", 9.0f, -2.06f, 1.0f},
        {"Hat Sizzle", "SPARKLE", 9.0f, -1.01f, 1.0f},
        {"Kick Anvil", "SUB", 9.0f, -4.29f, 1.0f},
        {"Overhead Silk", "AIR", 9.0f, -1.67f, 1.0f},
        {"Parallel Smash", "GLUE", 9.0f, 1.31f, 1.0f},
        {"Snare Crack", "PRES", 9.0f, -0.54f, 1.0f},
        {"Tape Kit", "TAPE", 9.0f, -1.63f, 1.0f},
        {"Tom Thump", "WARM", 9.0f, -5.75f, 1.0f},
        {"Acoustic Bloom", "GLOSS", 9.0f, -2.24f, 1.0f},
        {"Amp In A Box", "GLOSS", 9.0f, 2.59f, 1.0f},
        {"Brit Crunch", "PRES", 9.0f, -0.11f, 1.0f},
        {"Fuzz Wall", "SPARKLE", 9.0f, -1.4f, 1.0f},
        {"Open Back Chime", "SMILE", 9.0f, -1.81f, 1.0f},
        {"Pedal Stack", "MID", 9.0f, -2.08f, 1.0f},
        {"Spring Surf", "SPARKLE", 9.0f, -1.06f, 1.0f},
        {"Tweed Break", "WARM", 9.0f, -4.41f, 1.0f},
        {"Wall Of Stacks", "BODY", 9.0f, -1.93f, 1.0f},
        {"Basement Demo", "GLOSS", 9.0f, 0.24f, 1.0f},
        {"Broken Radio", "MID", 9.0f, -2.77f, 1.0f},
        {"Cardboard Cab", "WARM", 9.0f, -5.54f, 1.0f},
        {"Crushed Sunday", "WARM", 9.0f, -3.82f, 1.0f},
        {"Dusty Cassette", "TAPE", 9.0f, -2.09f, 1.0f},
        {"Laptop Speaker", "SUB", 9.0f, -5.2f, 1.0f},
        {"Pillow Talk", "SILK", 9.0f, -0.96f, 1.0f},
        {"Tin Can Telephone", "BODY", 9.0f, -2.51f, 1.0f},
        {"Bus Glue Plus", "GLUE", 0.4f, 1.89f, 1.0f},
        {"Clean Door", "SMILE", 0.4f, -4.29f, 1.0f},
        {"Console Lift", "GLOSS", 0.4f, 0.45f, 1.0f},
        {"First Light", "PRES", 0.4f, -0.01f, 1.0f},
        {"Iron Smile", "SILK", 0.4f, -2.17f, 1.0f},
        {"Mastering Dust", "AIR", 0.4f, -2.04f, 1.0f},
        {"Parallel Heat", "SPARKLE", 0.4f, -0.35f, 1.0f},
        {"Velvet Lid", "TAPE", 0.4f, -2.75f, 1.0f},
        {"Wide Warmth", "BODY", 0.4f, -1.64f, 1.0f},
        {"Air Budget", "AIR", 9.0f, -1.18f, 0.45f},
        {"Four Corners", "GLOSS", 9.0f, -0.32f, 1.0f},
        {"Hairline", "PRES", 9.0f, -1.07f, 1.0f},
        {"High-Low Split", "SMILE", 9.0f, -4.87f, 1.0f},
        {"Low Cut Heat", "SPARKLE", 9.0f, -0.72f, 1.0f},
        {"Mid Forward", "MID", 9.0f, -2.71f, 1.0f},
        {"Presence Band", "PRES", 9.0f, -1.12f, 1.0f},
        {"Smile Curve", "SMILE", 9.0f, -4.83f, 1.0f},
        {"Three Bands Of Trouble", "WARM", 9.0f, -5.19f, 1.0f},
        {"Tight And Dark", "MID", 9.0f, -0.74f, 1.0f},
        {"Black Hole", "SUB", 9.0f, -4.77f, 1.0f},
        {"Broken Glass", "AIR", 9.0f, -0.42f, 0.55f},
        {"Chaos Garden", "BODY", 9.0f, -1.91f, 1.0f},
        {"Dial Tone", "GLOSS", 9.0f, 1.18f, 1.0f},
        {"Everything Burns", "SPARKLE", 9.0f, -0.01f, 1.0f},
        {"Rattle Box", "PUNCH", 9.0f, -2.23f, 1.0f},
        {"Acid Drive", "BODY", 9.0f, -1.73f, 1.0f},
        {"Digital Lava", "GLOSS", 9.0f, 0.91f, 1.0f},
        {"Glass Fold", "GLOSS", 9.0f, 0.8f, 1.0f},
        {"Lead Bite", "SILK", 9.0f, -1.73f, 1.0f},
        {"Organ Grit", "MID", 9.0f, -0.94f, 1.0f},
        {"Pad Smear", "SMILE", 9.0f, -4.99f, 1.0f},
        {"Saw Teeth", "WARM", 9.0f, -6.27f, 1.0f},
        {"Super Pad", "BODY", 9.0f, -1.74f, 1.0f},
        {"Choir Bloom", "SILK", 0.4f, -2.1f, 1.0f},
        {"Gravel Bed", "TAPE", 0.4f, -2.85f, 1.0f},
        {"Phone Call", "BODY", 0.4f, -1.51f, 1.0f},
        {"Presence Lift", "PRES", 0.4f, 0.28f, 1.0f},
        {"Radio Ghost", "SMILE", 0.4f, -6.43f, 1.0f},
        {"Silk Lead", "SILK", 0.4f, -1.82f, 1.0f},
        {"Vocal Halo", "SILK", 0.4f, -1.03f, 1.0f},
        {"Vox Squeeze", "MID", 0.4f, -1.43f, 1.0f},
        {"Warm Breath", "TAPE", 0.4f, -2.45f, 1.0f},
    };

    return table;
}

// An instance counts as taken if it is in the chain or if any band frequency for it is still
// stored on the master. Without the second test, a new EQ could pick up old bands from an instance
// no longer in the order.
bool eqInstanceTaken (const juce::ValueTree& master, const juce::StringArray& slotIds, int n)
{
    const auto id = makeSlotId (ModuleType::eq, n);

    for (int band = 0; band < numEqBandIndexes; ++band)
        if (master.hasProperty (id + "eq" + juce::String (band) + "f"))
            return true;

    return slotIds.contains (id, false);
}

// Works on the scene in place and returns 0.0 with nothing written when the preset or its template
// is not found. A second run sees the first run's EQ as taken and adds another while there is
// room, so call it once per loaded preset.
float reviseCores (KolvaRayProcessor& processor, const juce::String& presetName)
{
    const auto* revision = findRevision (presetName);

    if (revision == nullptr)
        return 0.0f;

    const auto* core = findTemplate (revision->templateName);

    if (core == nullptr)
        return 0.0f;

    auto scene = processor.getScene (1);
    // The order must match enhanceCoreKeys, as one index walks both arrays. For "Wide Warmth" this
    // gives 0.4, 1.0, 0.5, 0.3, 1.0, and the two 1.0 values are then written as missing
    // properties.
    const float amounts[] = {juce::jmin (revision->consoleCap, core->console), core->exciter, core->air, core->presence,
                             core->glue};

    for (size_t i = 0; i < std::size (enhanceCoreKeys); ++i)
        writeCoreAmount (scene, enhanceCoreKeys[i], amounts[i]);

    auto master = scene.getChildWithName (EngineIds::master);

    // The cores are already changed by now, so the offset is still returned even though there is
    // no master to hold an EQ.
    if (!master.isValid())
        return revision->offsetDb;

    auto slotIds = nonEmptyEntries (master.getProperty (EngineIds::order).toString());

    int instance = 1;

    // The limit is tested first, so no instance beyond it is probed. Ending one past the limit
    // means that none is free.
    while (instance <= kMaxInstancesPerType && eqInstanceTaken (master, slotIds, instance))
        ++instance;

    // A full chain or a kind with every instance in use cannot take the EQ; the cores still stand.
    if (instance > kMaxInstancesPerType || chainIsFull (slotIds))
        return revision->offsetDb;

    const auto slotId = makeSlotId (ModuleType::eq, instance);

    for (int i = 0; i < core->bandCount; ++i)
    {
        const auto& band = core->bands[i];
        const auto prefix = slotId + "eq" + juce::String (band.band);
        // Scales only the gain; frequency and q are used as listed. "Scoop Fold" has a scale of
        // 0.4, so GLUE's gains of -3.0, 3.0 and 2.0 become -1.2, 1.2 and 0.8.
        const float gain = band.gain * revision->eqGainScale;

        // This key is the one eqInstanceTaken looks for, so writing it is what marks the instance
        // as used. The null argument means no undo manager records the change.
        master.setProperty (prefix + "f", (double) band.frequency, nullptr);
        master.setProperty (prefix + "g", (double) gain, nullptr);
        master.setProperty (prefix + "q", (double) band.q, nullptr);
        master.setProperty (followsEyeId (prefix + "g"), false, nullptr);
    }

    // The EQ goes last, after the existing modules. Its bands are set before the order changes, so
    // a listener reacting to the new order finds them in place. Blank entries in the old order are
    // gone from the rewritten text.
    slotIds.add (slotId);
    master.setProperty (EngineIds::order, slotIds.joinIntoString (","), nullptr);

    return revision->offsetDb;
}

} // namespace kolvaray::presets
