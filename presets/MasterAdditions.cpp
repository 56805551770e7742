/*
 * Keeps extra modules for factory presets as short text rows, parses them into ModuleSpec lists
 * and appends such a list to the MASTER channel of one scene. masterAdditions() parses the whole
 * table on its first call and then hands out the same rows by reference, in the form
 * appendMasterModules() takes. That function numbers each module after those already in the chain
 * and writes its parameters straight into the scene tree. Appending is not idempotent: a second
 * call with the same specs adds the modules again under new numbers while there is room.
 */
#include "presets/MasterAdditions.h"

#include "presets/ChainEdits.h"
#include "presets/PresetVocabulary.h"
#include "processor/KolvaRayProcessor.h"

#include "engine/model/EngineTree.h"
#include "engine/model/Identifiers.h"
#include "engine/model/ModuleTypes.h"

namespace kolvaray::presets
{

namespace
{
    // Plain char pointers keep this a literal type, which the constexpr table below needs;
    // juce::String would not allow it.
    struct AdditionText
    {
        const char* preset;
        const char* modules;
    };

    // Algorithm, cabinet and amp names are plain text here and are resolved only when the table is
    // parsed, so a misspelt name still compiles.
    constexpr AdditionText additionTexts[] = {
        {"Acoustic Bloom", "f;Mode=0;Slope=1;Freq=3500;Reso=0.45;Mix=0.5;Char=2|trim=-0.15"},
        {"Basement Demo", "d;Algo=TAPE HYSTERESIS;Drive=14;Mix=0.9|trim=-8.82"},
        {"Broken Glass", "d;Algo=TRANSFORMER IRON;Drive=14;Mix=1.0|trim=-5.70"},
        {"Bus Glue Plus", "d;Algo=GERMANIUM;Drive=6;Mix=0.4|trim=-1.30"},
        {"Bus Smack", "f;Mode=0;Slope=1;Freq=9000;Reso=0.3;Mix=0.6;Char=0|trim=0.09"},
        {"Cardboard Cab", "c;Input=20;Ceil=-10;Knee=0.4;Mix=0.8|trim=-7.13"},
        {"Chaos Garden", "d;Algo=WEST COAST;Drive=10;Mix=0.6|trim=-7.09"},
        {"Choir Bloom", "d;Algo=SINGLE-ENDED TRIODE;Drive=14;Mix=0.8;Tone=-0.6|trim=-10.90"},
        {"Clean Door", "d;Algo=GERMANIUM;Drive=6;Mix=0.4|trim=0.21"},
        {"Console Lift", "d;Algo=GERMANIUM;Drive=6;Mix=0.4|trim=-0.84"},
        {"Dial Tone", "f;Mode=1;Slope=1;Freq=900;Reso=0.5;Mix=0.5;Char=2|trim=2.17"},
        {"Disperse Zap", "f;Mode=0;Slope=1;Freq=6000;Reso=0.35;Mix=0.5;Char=1|trim=0.26"},
        {"Everything Burns", "f;Mode=3;Slope=1;Freq=1000;Reso=0.45;Mix=0.6;Char=1|trim=1.45"},
        {"Four Corners", "d;Algo=TRANSFORMER IRON;Drive=14;Mix=1.0|trim=-6.98"},
        {"Fuzz Bass", "a;Model=BASS STACK;Type=1x15 BASS + HORN;Gain=6;Mix=0.22|trim=-3.89"},
        {"Gap Teeth", "d;Algo=GRID BLOCKING;Drive=16;Mix=0.8|trim=-8.85"},
        {"Garage Kit", "o;Depth=0.8;Mix=0.7|trim=0.69"},
        {"Gated Crush", "f;Mode=2;Slope=1;Freq=700;Reso=0.5;Mix=0.5;Char=2|trim=5.35"},
        {"Glass Fold", "c;Input=12;Ceil=-6;Knee=0.4;Mix=0.6|trim=-4.89"},
        {"Hairline", "f;Mode=3;Slope=1;Freq=1000;Reso=0.45;Mix=0.6;Char=1|trim=2.31"},
        {"Kick Anvil", "f;Mode=0;Slope=1;Freq=3500;Reso=0.45;Mix=0.5;Char=2|trim=0.18"},
        {"Lead Bite", "f;Mode=1;Slope=1;Freq=900;Reso=0.5;Mix=0.5;Char=2|trim=3.70"},
        {"Low Cut Heat", "d;Algo=CHEBYSHEV;Drive=14;Mix=0.7|trim=-6.30"},
        {"Low Hearth", "d;Algo=TRANSFORMER IRON;Drive=14;Mix=1.0|trim=-9.15"},
        {"Octave Ghost", "d;Algo=GERMANIUM;Drive=6;Mix=0.4|trim=-0.74"},
        {"Organ Grit", "d;Algo=GERMANIUM;Drive=6;Mix=0.4|trim=-1.11"},
        {"Overload Clip", "d;Algo=GERMANIUM;Drive=6;Mix=0.4|trim=-4.01"},
        {"Pad Smear", "c;Input=20;Ceil=-10;Knee=0.4;Mix=0.8|trim=-7.33"},
        {"Parallel Heat", "d;Algo=GERMANIUM;Drive=6;Mix=0.4|trim=0.00"},
        {"Parallel Smash", "a;Model=SOLID STATE;Type=1x10 COMBO;Gain=6;Mix=0.22|trim=1.38"},
        {"Pedal Stack", "d;Algo=JFET BOOST;Drive=16;Mix=0.8|trim=-9.85"},
        {"Phase Grinder", "f;Mode=1;Slope=1;Freq=900;Reso=0.5;Mix=0.5;Char=2|trim=3.36"},
        {"Phone Call", "d;Algo=CHEBYSHEV;Drive=14;Mix=0.7|trim=-8.54"},
        {"Pluck Warm", "f;Mode=1;Slope=1;Freq=900;Reso=0.5;Mix=0.5;Char=2|trim=4.57"},
        {"Presence Lift", "f;Mode=0;Slope=1;Freq=3500;Reso=0.45;Mix=0.5;Char=2|trim=0.01"},
        {"Rattle Box", "f;Mode=2;Slope=1;Freq=3000;Reso=0.55;Mix=0.45;Char=1|trim=6.96"},
        {"Riddim Fold", "d;Algo=WEST COAST;Drive=10;Mix=0.6|trim=-9.24"},
        {"Ring Metal", "d;Algo=MID SCREAMER;Drive=10;Mix=0.7|trim=-4.54"},
        {"Rust Bloom", "d;Algo=CHEBYSHEV;Drive=14;Mix=0.7|trim=-6.43"},
        {"Saw Teeth", "d;Algo=CHEBYSHEV;Drive=14;Mix=0.7|trim=-8.44"},
        {"Scoop Fold", "d;Algo=TAPE HYSTERESIS;Drive=14;Mix=0.9|trim=-10.10"},
        {"Silk Lead", "d;Algo=GERMANIUM;Drive=6;Mix=0.4|trim=-0.24"},
        {"Smile Curve", "d;Algo=SINE SHAPER;Drive=18;Mix=0.9|trim=-9.21"},
        {"Snare Crack", "c;Input=12;Ceil=-6;Knee=0.4;Mix=0.6|trim=-16.04"},
        {"Spring Surf", "f;Mode=0;Slope=1;Freq=3500;Reso=0.45;Mix=0.5;Char=2|trim=-0.42"},
        {"Sub Safe Grit", "a;Model=MODERN HIGH GAIN;Type=4x12 MODERN;Gain=6;Mix=0.22|trim=0.78"},
        {"Tight And Dark", "c;Input=12;Ceil=-6;Knee=0.4;Mix=0.6|trim=-5.65"},
        {"Tilt Fuzz", "d;Algo=SINE SHAPER;Drive=18;Mix=0.9|trim=-10.03"},
        {"Tom Thump", "f;Mode=2;Slope=1;Freq=700;Reso=0.5;Mix=0.5;Char=2|trim=5.18"},
        {"Tooth Fairy", "d;Algo=GERMANIUM;Drive=6;Mix=0.4|trim=-1.40"},
        {"Vocal Halo", "d;Algo=TRANSFORMER IRON;Drive=14;Mix=1.0|trim=-8.47"},
        {"Vowel Phase", "d;Algo=WEST COAST;Drive=10;Mix=0.6|trim=-6.77"},
        {"Vox Squeeze", "d;Algo=TAPE HYSTERESIS;Drive=14;Mix=0.9|trim=-7.07"},
        {"Wall Of Stacks", "d;Algo=TRANSFORMER IRON;Drive=14;Mix=1.0|trim=-4.24"},
        {"Warm Breath", "c;Input=20;Ceil=-10;Knee=0.4;Mix=0.8|trim=-6.83"},
        {"Wide Saturator", "d;Algo=WEST COAST;Drive=6;Mix=0.4|trim=0.29"},
        {"Wire Choir", "a;Model=BASS STACK;Type=1x15 BASS + HORN;Gain=10;Mix=0.5|trim=-7.97"},
        {"Air Budget", "p;Mode=0;Stages=2;Rate=0.3;Freq=1500;Depth=0.6;Fb=0.3;Mix=0.4|trim=1.10"},
        {"Brit Crunch", "d;Algo=MID SCREAMER;Drive=8;Mix=0.5;Tone=-0.6|trim=-3.60"},
        {"Laptop Speaker", "d;Algo=TAPE HYSTERESIS;Drive=20;Mix=1.0;Tone=0.5|trim=-10.40"},
        {"Radio Ghost", "f;Mode=1;Slope=1;Freq=3000;Reso=0.55;Mix=0.5;Char=1|trim=4.40"},
        {"Tape Kit", "f;Mode=1;Slope=1;Freq=400;Reso=0.4;Mix=0.5;Char=1|trim=4.36"},
        {"Wide Warmth", "f;Mode=0;Slope=1;Freq=6000;Reso=0.35;Mix=0.5;Char=1|trim=0.60"},
    };

    // The numeric test comes first and ignores the key: "0.45" is read as a number, while "1x15
    // BASS + HORN" holds letters outside the set and goes on to the lookup for its key. An empty
    // value reads as 0.
    float parseValue (const juce::String& key, const juce::String& value)
    {
        if (value.isEmpty() || value.containsOnly ("0123456789.-+eE"))
            return (float) value.getDoubleValue();

        // Parameters are stored as floats, so a name becomes its number cast to float.
        if (key == "Algo")
            return (float) distAlgorithmByName (value);

        if (key == "Type")
            return (float) cabinetByName (value);

        if (key == "Model")
            return ampModelValue (value);

        // Text under a key without a lookup gives 0 and raises no error.
        return 0.0f;
    }
} // namespace

// For example, "d;Algo=GERMANIUM;Drive=6;Mix=0.4|trim=-1.30" yields a "d" spec with three
// parameters, followed by a "u" spec whose Gain is -1.30. Parameters and modules keep the order of
// the text.
std::vector<ModuleSpec> parseModuleList (const juce::String& text)
{
    std::vector<ModuleSpec> specs;
    float trim = 0.0f;

    juce::StringArray parts;
    parts.addTokens (text, "|", "");

    for (const auto& part : parts)
    {
        juce::StringArray tokens;
        tokens.addTokens (part, ";", "");

        // Empty parts, as from a doubled or trailing "|", yield no module.
        if (tokens.isEmpty() || tokens[0].isEmpty())
            continue;

        // The trim is only remembered here, so it closes the list wherever it stands in the text.
        // If there are several, the last one wins.
        if (tokens.size() == 1 && tokens[0].startsWith ("trim="))
        {
            trim = (float) tokens[0].fromFirstOccurrenceOf ("=", false, false).getDoubleValue();
            continue;
        }

        ModuleSpec spec;
        spec.code = tokens[0];

        for (int i = 1; i < tokens.size(); ++i)
        {
            // Only the first "=" splits a token, so a value may contain more of them. A token
            // without "=" becomes a key with an empty value, which parses to 0.
            const auto key = tokens[i].upToFirstOccurrenceOf ("=", false, false);
            const auto value = tokens[i].fromFirstOccurrenceOf ("=", false, false);
            spec.params.emplace_back (key, parseValue (key, value));
        }

        specs.push_back (std::move (spec));
    }

    // A zero trim adds no module: "trim=0.00" in the Parallel Heat row leaves just its "d" module
    // and takes up no slot for a gain that changes nothing.
    if (trim != 0.0f)
        specs.push_back ({"u", {{"Gain", trim}}});

    return specs;
}

const std::vector<MasterAddition>& masterAdditions()
{
    // The static local is filled once, on first use, and the language makes that thread-safe. The
    // returned reference stays valid until the program's static objects are destroyed.
    static const std::vector<MasterAddition> table = []
    {
        std::vector<MasterAddition> rows;

        for (const auto& text : additionTexts)
            rows.push_back ({text.preset, parseModuleList (text.modules)});

        return rows;
    }();

    return table;
}

void appendMasterModules (KolvaRayProcessor& processor, const std::vector<ModuleSpec>& specs)
{
    // A ValueTree is a handle to shared data, so writing to this local changes the tree it came
    // from.
    auto master = processor.getScene (1).getChildWithName (EngineIds::master);

    if (!master.isValid())
        return;

    // The order property is a comma-separated list of slot ids such as "d1,e1,c1", and it decides
    // which slots form the chain.
    auto slotIds = nonEmptyEntries (master.getProperty (EngineIds::order).toString());

    for (const auto& spec : specs)
    {
        // Finds the lowest free number for this code letter. With "d1,e1,c1" in the chain, a "d"
        // module tries d1, finds it taken and becomes d2. If every number is taken, the loop ends
        // one past kMaxInstancesPerType, which the check below catches.
        int instance = 1;

        while (instance <= kMaxInstancesPerType && slotIds.contains (spec.code + juce::String (instance), false))
            ++instance;

        // A module that cannot join the chain writes nothing, so no stray parameters are left behind.
        if (instance > kMaxInstancesPerType || chainIsFull (slotIds))
            continue;

        // The slot id is also the prefix of the property names, so Drive of slot d2 is stored as
        // "d2Drive". The null undo manager keeps these writes out of any undo history.
        const auto slotId = spec.code + juce::String (instance);

        for (const auto& [name, value] : spec.params)
            master.setProperty (slotId + name, (double) value, nullptr);

        // Adding the id at once lets the next spec see it, both when choosing its number and when
        // testing for a full chain.
        slotIds.add (slotId);
    }

    // The order goes in last, so it does not name a new slot before that slot's parameters exist.
    master.setProperty (EngineIds::order, slotIds.joinIntoString (","), nullptr);
}

} // namespace kolvaray::presets
