/*
 * Assembles the factory preset table and hands out one shared copy of it. Two constant arrays hold
 * the rows as plain text and function pointers, and appendRows turns them into FactoryPreset
 * entries. buildFactoryPresets joins the first array, the Bass Design rows from
 * appendBassDesignPresets and the second array, in that order. getFactoryPresets runs this once
 * and returns the same table from then on. Since a preset is loaded by its place in the table, the
 * order of the rows and of the three joins has to stay as it is. The build function for the Clean
 * preset is defined here as well.
 */
#include "presets/FactoryPresets.h"

#include "presets/PresetBodies.h"

namespace kolvaray::presets
{

namespace
{

    // A row made only of pointers, so the arrays below can be constexpr. FactoryPreset holds
    // juce::String members, which allocate and so cannot be used in a constant table. The fields
    // are filled by position, so their order has to match the braces in each row.
    struct Row
    {
        // Grouping depends on this text, not on neighbouring rows: Drums fills places 2 to 10 and
        // comes back at 99 and 103. A new row needs exactly the same spelling to join its
        // category.
        const char* category;
        // The name is not what identifies a preset for loading, so changing the text leaves its
        // place in the table alone.
        const char* name;
        // Most descriptions give one sound, then the other after a semicolon. Keep the text plain
        // ASCII, because juce::String built from a const char pointer expects that.
        const char* description;
        // Stored as a pointer and not called while the table is being made, so building the table
        // builds no preset.
        PresetBuildFunction build;
    };

    // Copies the half-open range from first up to, but not including, last onto the end of the
    // table, keeping its order. An empty range adds nothing. Rows are neither sorted nor checked
    // for repeats, so the arrays alone decide what the table holds.
    void appendRows (FactoryTable& table, const Row* first, const Row* last)
    {
        // Each push_back converts the three text pointers to juce::String, so the table owns its
        // text. The pointer to the build function is copied as it is.
        for (auto* row = first; row != last; ++row)
            table.push_back ({row->category, row->name, row->description, row->build});
    }

    // Rows before the "Bass Design" group, in table order.
    constexpr Row mainRows[] = {
        {"Init", "Clean", "Clean slate: nothing on either side, cores off - the input at every eye position",
         buildCleanPreset},
        {"Init", "Default", "First load: +100 = VXO Bright Notes, -100 = VXO Overload; a LIMITER on the master",
         buildDefault},
        {"Drums", "Parallel Smash", "Crushed drum bus under the dry kit; the other way, a polished bus",
         buildParallelSmash},
        {"Drums", "Kick Anvil", "Kick weight and click; break up the beater or bloom the thump", buildKickAnvil},
        {"Drums", "Snare Crack", "Body and a bright snap; or crushed and splattery", buildSnareCrack},
        {"Drums", "Overhead Silk", "Cymbals smoothed and brightened; or shredded to fizz", buildOverheadSilk},
        {"Drums", "Bus Smack", "Punchy iron-toned drum bus; or hit hard and gritty", buildBusSmack},
        {"Drums", "Tom Thump", "Low-end thud and pushed mids; or gnarled and grumbly", buildTomThump},
        {"Drums", "Tape Kit", "Tape-saturated glue for a whole kit; or the kit chewed to splatter", buildTapeKit},
        {"Drums", "Garage Kit", "Boxy crunchy garage room; or a warm, tidy practice room", buildGarageKit},
        {"Drums", "Hat Sizzle", "Fizz for dull hats; or cut-glass crushed hats", buildHatSizzle},
        {"Bass", "Sub Safe Grit", "Grit above 180 Hz, sub stays clean; or silk above, sub rounded", buildSubSafeGrit},
        {"Bass", "Low Hearth", "Warm iron lows, sweetened top; or the hearth burns down to fuzz", buildLowHearth},
        {"Bass", "Rust Bloom", "Gritty folded mids over clean lows; or rounded and open", buildRustBloom},
        {"Bass", "Tooth Fairy", "Presence for small speakers; or snarling tooth", buildToothFairy},
        {"Bass", "Sub Grind", "Harmonics that make a sub audible; or the sub, warm and fat", buildSubGrind},
        {"Bass", "Fridge Bass", "Big-cabinet amp with pushed tubes; or an open, clean cabinet", buildFridgeBass},
        {"Bass", "Fuzz Bass", "Square-wave fuzz above the lows; or a clean thump with sparkle", buildFuzzBass},
        {"Bass", "Octave Ghost", "A faint octave-up layer for synth bass; or a plush, full body", buildOctaveGhost},
        {"Bass", "Pluck Warm", "Round tube warmth for finger bass; or a gritty, raunchy pick", buildPluckWarm},
        {"Vocals", "Vocal Halo", "Forward, smooth halo; or a hot, blown-out halo", buildVocalHalo},
        {"Vocals", "Warm Breath", "Intimate close vocal, soft top; or breathy and gritty", buildWarmBreath},
        {"Vocals", "Gravel Bed", "Parallel grit behind the lead; or a smooth under-layer", buildGravelBed},
        {"Vocals", "Phone Call", "Band-limited telephone vocal; or the phone clears up to studio", buildPhoneCall},
        {"Vocals", "Radio Ghost", "Lo-fi vocal through a small box; or the ghost steps into the room", buildRadioGhost},
        {"Vocals", "Presence Lift", "Forward upper mids to cut through; or nasal and pushed", buildPresenceLift},
        {"Vocals", "Silk Lead", "Smooth transformer tone for polished leads; or a raw, singed lead", buildSilkLead},
        {"Vocals", "Vox Squeeze", "Even, steady vocal for loud choruses; or pushed hard and snarling", buildVoxSqueeze},
        {"Vocals", "Choir Bloom", "Lush widened sheen for stacked backings; or a grainy, wide wash", buildChoirBloom},
        {"Guitar", "Amp In A Box", "Crunchy rhythm guitar, closed cab; or a clean, glassy amp", buildAmpInABox},
        {"Guitar", "Open Back Chime", "Clean chiming amp for arpeggios; or the amp breaks into grit",
         buildOpenBackChime},
        {"Guitar", "Fuzz Wall", "Thick fuzz lead through a small stack; or a bell-like clean shimmer", buildFuzzWall},
        {"Guitar", "Brit Crunch", "Classic British crunch; or a tighter, glossy lift", buildBritCrunch},
        {"Guitar", "Tweed Break", "Small tweed breaking up warmly; or the tweed sings clean", buildTweedBreak},
        {"Guitar", "Wall Of Stacks", "Saturated high-gain rhythm, tight low end; or a hi-fi lift", buildWallOfStacks},
        {"Guitar", "Spring Surf", "Glassy, bright clean tone; or a washed-out, spitting surf", buildSpringSurf},
        {"Guitar", "Pedal Stack", "Overdrive into a fuzz, both held back; or a smooth boost chain", buildPedalStack},
        {"Guitar", "Acoustic Bloom", "Tape sheen for acoustic strums; or a thrashed, dirty acoustic",
         buildAcousticBloom},
        {"Synth & Keys", "Pad Smear", "Three bands folded to different depths; or a silken three-way polish",
         buildPadSmear},
        {"Synth & Keys", "Saw Teeth", "Bite for sawtooth leads and plucks; or sweetened, rounded saws", buildSawTeeth},
        {"Synth & Keys", "Acid Drive", "Squelchy resonant edge for acid lines; or a clean, fat 303", buildAcidDrive},
        {"Synth & Keys", "Glass Fold", "Bright wavefolder, top tamed; or polished glass", buildGlassFold},
        {"Synth & Keys", "Organ Grit", "Crunch for organs; or a rotary-sweet glow", buildOrganGrit},
        {"Synth & Keys", "Lead Bite", "Cuts through with a pushed upper mid; or a silky featured lead", buildLeadBite},
        {"Synth & Keys", "Super Pad", "Wide, silky pad lift; or a gritty, wide drone", buildSuperPad},
        {"Synth & Keys", "Digital Lava", "Hot crushed EDM lead; or a polished, clean version", buildDigitalLava},
        {"Mix Bus", "Clean Door", "Safe first move: sheen when the eye opens; grit the other way", buildCleanDoor},
        {"Mix Bus", "First Light", "Presence and cohesion that bloom to the right; scorched to the left",
         buildFirstLight},
        {"Mix Bus", "Velvet Lid", "Tape-flavoured bus warmth at a low blend; or a rough tape bus", buildVelvetLid},
        {"Mix Bus", "Console Lift", "Sweeten any bus with console shine; or push the desk into clip", buildConsoleLift},
        {"Mix Bus", "Bus Glue Plus", "Bus grip with a console edge; or hit hard and grabbing", buildBusGluePlus},
        {"Mix Bus", "Mastering Dust", "A hint of enhancement; or a hint of dirt", buildMasteringDust},
        {"Mix Bus", "Parallel Heat", "Classic parallel saturation; or a bright parallel sheen", buildParallelHeat},
        {"Mix Bus", "Wide Warmth", "Warm the sides, keep the centre clear; or grit the sides", buildWideWarmth},
        {"Mix Bus", "Iron Smile", "Silky lift to the right; gentle bite to the left", buildIronSmile},
        {"Lo-Fi & Character", "Broken Radio", "Crushed band-limited radio wreck; or a warm tabletop radio",
         buildBrokenRadio},
        {"Lo-Fi & Character", "Cardboard Cab", "Everything sounds like it is in a box; or the box has a warm bloom",
         buildCardboardCab},
        {"Lo-Fi & Character", "Dusty Cassette", "Worn tape deck, muffled top; or a freshly serviced deck",
         buildDustyCassette},
        {"Lo-Fi & Character", "Pillow Talk", "Soft smothered tone for dreamy beats; or the cover comes off",
         buildPillowTalk},
        {"Lo-Fi & Character", "Laptop Speaker", "Thin little speaker; or the speaker is rescued", buildLaptopSpeaker},
        {"Lo-Fi & Character", "Tin Can Telephone", "Nasal hollow voice-on-a-string; or a full-bodied call",
         buildTinCanTelephone},
        {"Lo-Fi & Character", "Crushed Sunday", "Mellow sample-rate crush for lo-fi beats; or a sunny, warm one",
         buildCrushedSunday},
        {"Lo-Fi & Character", "Basement Demo", "Raw demo-tape room sound; or the demo gets mastered",
         buildBasementDemo},
        {"Creative FX", "Wire Choir", "Two folded bands pulling opposite ways; or two polished ones", buildWireChoir},
        {"Creative FX", "Stairwell Echo", "Hard reflective space; or a soft, close room", buildStairwellEcho},
        {"Creative FX", "Half Wave Hush", "Rectified harmonic shimmer, subtle to extreme; or a hushed glow",
         buildHalfWaveHush},
        {"Creative FX", "Gap Teeth", "Crossover-gap notches that thin the signal; or gap-free sparkle", buildGapTeeth},
        {"Creative FX", "Octave Shimmer",
         "Faint octave-up sparkle that grows to the right; wrecked octaves to the left", buildOctaveShimmer},
        {"Creative FX", "Sideways", "Mid-side saturation swap, tilts as the eye moves", buildSideways},
        {"Multiband", "Three Bands Of Trouble", "Tube lows, gritty mids, folded highs; or warm, round and full",
         buildThreeBandsOfTrouble},
        {"Multiband", "Air Budget", "Top-end sheen, clean low half; or a crushed top over clean lows", buildAirBudget},
        {"Multiband", "Hairline", "One narrow band at 2.5 kHz for focused edge; or a focused, silky lift",
         buildHairline},
        {"Multiband", "Four Corners", "Four bands, four flavours of saturation; four flavours of polish",
         buildFourCorners},
        {"Multiband", "Smile Curve", "Boosted lows and highs, mids alone; or the lows and highs torched",
         buildSmileCurve},
        {"Multiband", "Mid Forward", "Push the 500 Hz to 3 kHz band; or tear it up", buildMidForward},
        {"Multiband", "High-Low Split", "Lows sweeten while highs bite; or lows bloom, highs sparkle",
         buildHighLowSplit},
        {"Multiband", "Tight And Dark", "Crush the highs, lows stay full; or open the highs up", buildTightAndDark},
        {"Multiband", "Presence Band", "A narrow band adds forward vocal edge; or grit in the same band",
         buildPresenceBand},
        {"Multiband", "Low Cut Heat", "Warm everything above 120 Hz, floor clean; or bright above, floor round",
         buildLowCutHeat},
        {"Sound Design", "Everything Burns", "Maximum destruction across four bands; or four bands of lush gloss",
         buildEverythingBurns},
        {"Sound Design", "Broken Glass", "Brittle fold and crush on the top; or glassy, polished top",
         buildBrokenGlass},
        {"Sound Design", "Black Hole", "Dark rumbling drone processor; or a deep, full swell", buildBlackHole},
        {"Sound Design", "Rattle Box", "Blown-speaker rattle for foley and impacts; or a polished impact",
         buildRattleBox},
        {"Sound Design", "Chaos Garden", "Unpredictable mid band, tame lows; or a calm, blooming garden",
         buildChaosGarden},
        {"Sound Design", "Dial Tone", "Hollow telephone fold for sci-fi comms; or a clear studio line", buildDialTone},
    };

    // Rows after it, one at a time.
    constexpr Row singleRows[] = {
        {"Bass Design", "Phased Riddim",
         "OTT-driven fold with a sweeping phaser over a clean sub; or a taped, rounded bass", buildPhasedRiddim},
        {"Bass Design", "Saw Ripper",
         "Hard multiband clip over a clean sub, with a FIZZ macro for the top; or a bright, soft-clipped lift",
         buildSawRipper},
        {"Bass Design", "Neuro Reese",
         "Bass amp and horn cab into a fold and OTT over a clean sub; or a bass stack with weight", buildNeuroReese},
        {"Vocals", "Tube Vocal Sheen",
         "Triode air and gentle leveling for a polished lead; or a hot, overdriven triode", buildTubeVocalSheen},
        {"Drums", "Tape Glue Drums", "Hysteresis-tape body with a head bump for a kit; or crushed hard and gritty",
         buildTapeGlueDrums},
        {"Synth & Keys", "Air Lift", "Bigger, brighter lift for synth and bass; or a dark, mellow crush", buildAirLift},
        {"Synth & Keys", "Wide Saturator", "A mono pad saturated and made wide; or a fuzzy, wide smear",
         buildWideSaturator},
        {"Creative FX", "Space Into Fuzz", "A reverb driven into a fuzz wall; or a dub echo melting into tape",
         buildSpaceIntoFuzz},
        {"Drums", "Gated Crush", "Gated, transient-shaped drums crushed digital; or a tight gated room",
         buildGatedCrush},
    };

} // namespace

// Makes a new table on each call, so use getFactoryPresets for lookups. The parts give 85 rows,
// then 10, then 9, which is 104 in all. Counting from zero, the first array takes places 0 to 84,
// the Bass Design rows 85 to 94 and the second array 95 to 103. A row inserted anywhere but at the
// very end moves all the rows after it, and a saved place would then load a different preset.
FactoryTable buildFactoryPresets()
{
    FactoryTable table;
    // These rows go in first and therefore fix the lowest places: Clean is 0, Default is 1 and
    // Dial Tone is 84.
    appendRows (table, std::begin (mainRows), std::end (mainRows));
    // The table is moved into the call and comes back with the extra rows. The result has to be
    // assigned, because the local table has been moved from and must not be relied on until it
    // receives the returned one.
    table = appendBassDesignPresets (std::move (table));
    // These rows have to follow the Bass Design group, which puts Phased Riddim at 95 and Gated
    // Crush at 103. A new preset that must not disturb existing places belongs at the end of
    // singleRows.
    appendRows (table, std::begin (singleRows), std::end (singleRows));
    return table;
}

// Callers share one const table, so a reference or pointer to an entry stays valid for as long as
// the program runs normally: nothing adds to the vector after it is built.
const FactoryTable& getFactoryPresets()
{
    // A local static is initialised when control first reaches it, and the language makes other
    // threads wait until that is finished. The first caller pays for the string allocations and
    // later callers only get the reference.
    static const FactoryTable table = buildFactoryPresets();
    return table;
}

// Sets the core amount to 0 on both scenes and adds no bands, slots, macros or parameters.
// Everything else keeps the value the build already had, so this preset relies on being handed a
// build in its starting state.
void buildCleanPreset (PresetBuild& build)
{
    // Both scenes need the call, since setting one leaves the other's core as it was.
    setCore (sceneD (build), 0.0f);
    setCore (sceneE (build), 0.0f);
}

} // namespace kolvaray::presets
