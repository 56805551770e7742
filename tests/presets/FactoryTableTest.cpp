/*
 * Pins the factory preset table to a hand-kept copy of its category, name and description texts,
 * row by row and in order. One test walks both tables in step, so a changed text, a moved row or a
 * missing one shows up at its place. The other works without that copy: it counts rows per
 * category, requires unique names and checks the index that findFactoryPreset returns. Adding,
 * removing or moving a preset therefore means updating expectedRows, the category counts and
 * possibly the fixed indices together. No preset is built or loaded here.
 */
#include "presets/FactoryPresets.h"
#include "presets/PresetLoader.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace kolvaray::presets;

namespace
{

// One row of the reference copy. It holds plain character pointers to string literals, which live
// for the whole program, so the array can be constexpr and needs no cleanup. The build function of
// a preset has no counterpart here, as the test only asks that one is set.
struct ExpectedRow
{
    // Rows of a category need not be adjacent. Drums, for example, fills places 2 to 10 and
    // returns at 99 and 103, so a new preset can go at the end without shifting the rows before
    // it.
    const char* category;
    // The text findFactoryPreset is given to look a row up. It must be unique across the whole
    // table and not just within its category, which the second test checks.
    const char* name;
    // Compared character for character, so a change of wording or punctuation in the factory table
    // has to be repeated here.
    const char* description;
};

// Every row in its place, texts as the rows hold them.
constexpr ExpectedRow expectedRows[] = {
    {"Init", "Clean", "Clean slate: nothing on either side, cores off - the input at every eye position"},
    {"Init", "Default", "First load: +100 = VXO Bright Notes, -100 = VXO Overload; a LIMITER on the master"},
    {"Drums", "Parallel Smash", "Crushed drum bus under the dry kit; the other way, a polished bus"},
    {"Drums", "Kick Anvil", "Kick weight and click; break up the beater or bloom the thump"},
    {"Drums", "Snare Crack", "Body and a bright snap; or crushed and splattery"},
    {"Drums", "Overhead Silk", "Cymbals smoothed and brightened; or shredded to fizz"},
    {"Drums", "Bus Smack", "Punchy iron-toned drum bus; or hit hard and gritty"},
    {"Drums", "Tom Thump", "Low-end thud and pushed mids; or gnarled and grumbly"},
    {"Drums", "Tape Kit", "Tape-saturated glue for a whole kit; or the kit chewed to splatter"},
    {"Drums", "Garage Kit", "Boxy crunchy garage room; or a warm, tidy practice room"},
    {"Drums", "Hat Sizzle", "Fizz for dull hats; or cut-glass crushed hats"},
    {"Bass", "Sub Safe Grit", "Grit above 180 Hz, sub stays clean; or silk above, sub rounded"},
    {"Bass", "Low Hearth", "Warm iron lows, sweetened top; or the hearth burns down to fuzz"},
    {"Bass", "Rust Bloom", "Gritty folded mids over clean lows; or rounded and open"},
    {"Bass", "Tooth Fairy", "Presence for small speakers; or snarling tooth"},
    {"Bass", "Sub Grind", "Harmonics that make a sub audible; or the sub, warm and fat"},
    {"Bass", "Fridge Bass", "Big-cabinet amp with pushed tubes; or an open, clean cabinet"},
    {"Bass", "Fuzz Bass", "Square-wave fuzz above the lows; or a clean thump with sparkle"},
    {"Bass", "Octave Ghost", "A faint octave-up layer for synth bass; or a plush, full body"},
    {"Bass", "Pluck Warm", "Round tube warmth for finger bass; or a gritty, raunchy pick"},
    {"Vocals", "Vocal Halo", "Forward, smooth halo; or a hot, blown-out halo"},
    {"Vocals", "Warm Breath", "Intimate close vocal, soft top; or breathy and gritty"},
    {"Vocals", "Gravel Bed", "Parallel grit behind the lead; or a smooth under-layer"},
    {"Vocals", "Phone Call", "Band-limited telephone vocal; or the phone clears up to studio"},
    {"Vocals", "Radio Ghost", "Lo-fi vocal through a small box; or the ghost steps into the room"},
    {"Vocals", "Presence Lift", "Forward upper mids to cut through; or nasal and pushed"},
    {"Vocals", "Silk Lead", "Smooth transformer tone for polished leads; or a raw, singed lead"},
    {"Vocals", "Vox Squeeze", "Even, steady vocal for loud choruses; or pushed hard and snarling"},
    {"Vocals", "Choir Bloom", "Lush widened sheen for stacked backings; or a grainy, wide wash"},
    {"Guitar", "Amp In A Box", "Crunchy rhythm guitar, closed cab; or a clean, glassy amp"},
    {"Guitar", "Open Back Chime", "Clean chiming amp for arpeggios; or the amp breaks into grit"},
    {"Guitar", "Fuzz Wall", "Thick fuzz lead through a small stack; or a bell-like clean shimmer"},
    {"Guitar", "Brit Crunch", "Classic British crunch; or a tighter, glossy lift"},
    {"Guitar", "Tweed Break", "Small tweed breaking up warmly; or the tweed sings clean"},
    {"Guitar", "Wall Of Stacks", "Saturated high-gain rhythm, tight low end; or a hi-fi lift"},
    {"Guitar", "Spring Surf", "Glassy, bright clean tone; or a washed-out, spitting surf"},
    {"Guitar", "Pedal Stack", "Overdrive into a fuzz, both held back; or a smooth boost chain"},
    {"Guitar", "Acoustic Bloom", "Tape sheen for acoustic strums; or a thrashed, dirty acoustic"},
    {"Synth & Keys", "Pad Smear", "Three bands folded to different depths; or a silken three-way polish"},
    {"Synth & Keys", "Saw Teeth", "Bite for sawtooth leads and plucks; or sweetened, rounded saws"},
    {"Synth & Keys", "Acid Drive", "Squelchy resonant edge for acid lines; or a clean, fat 303"},
    {"Synth & Keys", "Glass Fold", "Bright wavefolder, top tamed; or polished glass"},
    {"Synth & Keys", "Organ Grit", "Crunch for organs; or a rotary-sweet glow"},
    {"Synth & Keys", "Lead Bite", "Cuts through with a pushed upper mid; or a silky featured lead"},
    {"Synth & Keys", "Super Pad", "Wide, silky pad lift; or a gritty, wide drone"},
    {"Synth & Keys", "Digital Lava", "Hot crushed EDM lead; or a polished, clean version"},
    {"Mix Bus", "Clean Door", "Safe first move: sheen when the eye opens; grit the other way"},
    {"Mix Bus", "First Light", "Presence and cohesion that bloom to the right; scorched to the left"},
    {"Mix Bus", "Velvet Lid", "Tape-flavoured bus warmth at a low blend; or a rough tape bus"},
    {"Mix Bus", "Console Lift", "Sweeten any bus with console shine; or push the desk into clip"},
    {"Mix Bus", "Bus Glue Plus", "Bus grip with a console edge; or hit hard and grabbing"},
    {"Mix Bus", "Mastering Dust", "A hint of enhancement; or a hint of dirt"},
    {"Mix Bus", "Parallel Heat", "Classic parallel saturation; or a bright parallel sheen"},
    {"Mix Bus", "Wide Warmth", "Warm the sides, keep the centre clear; or grit the sides"},
    {"Mix Bus", "Iron Smile", "Silky lift to the right; gentle bite to the left"},
    {"Lo-Fi & Character", "Broken Radio", "Crushed band-limited radio wreck; or a warm tabletop radio"},
    {"Lo-Fi & Character", "Cardboard Cab", "Everything sounds like it is in a box; or the box has a warm bloom"},
    {"Lo-Fi & Character", "Dusty Cassette", "Worn tape deck, muffled top; or a freshly serviced deck"},
    {"Lo-Fi & Character", "Pillow Talk", "Soft smothered tone for dreamy beats; or the cover comes off"},
    {"Lo-Fi & Character", "Laptop Speaker", "Thin little speaker; or the speaker is rescued"},
    {"Lo-Fi & Character", "Tin Can Telephone", "Nasal hollow voice-on-a-string; or a full-bodied call"},
    {"Lo-Fi & Character", "Crushed Sunday", "Mellow sample-rate crush for lo-fi beats; or a sunny, warm one"},
    {"Lo-Fi & Character", "Basement Demo", "Raw demo-tape room sound; or the demo gets mastered"},
    {"Creative FX", "Wire Choir", "Two folded bands pulling opposite ways; or two polished ones"},
    {"Creative FX", "Stairwell Echo", "Hard reflective space; or a soft, close room"},
    {"Creative FX", "Half Wave Hush", "Rectified harmonic shimmer, subtle to extreme; or a hushed glow"},
    {"Creative FX", "Gap Teeth", "Crossover-gap notches that thin the signal; or gap-free sparkle"},
    {"Creative FX", "Octave Shimmer", "Faint octave-up sparkle that grows to the right; wrecked octaves to the left"},
    {"Creative FX", "Sideways", "Mid-side saturation swap, tilts as the eye moves"},
    {"Multiband", "Three Bands Of Trouble", "Tube lows, gritty mids, folded highs; or warm, round and full"},
    {"Multiband", "Air Budget", "Top-end sheen, clean low half; or a crushed top over clean lows"},
    {"Multiband", "Hairline", "One narrow band at 2.5 kHz for focused edge; or a focused, silky lift"},
    {"Multiband", "Four Corners", "Four bands, four flavours of saturation; four flavours of polish"},
    {"Multiband", "Smile Curve", "Boosted lows and highs, mids alone; or the lows and highs torched"},
    {"Multiband", "Mid Forward", "Push the 500 Hz to 3 kHz band; or tear it up"},
    {"Multiband", "High-Low Split", "Lows sweeten while highs bite; or lows bloom, highs sparkle"},
    {"Multiband", "Tight And Dark", "Crush the highs, lows stay full; or open the highs up"},
    {"Multiband", "Presence Band", "A narrow band adds forward vocal edge; or grit in the same band"},
    {"Multiband", "Low Cut Heat", "Warm everything above 120 Hz, floor clean; or bright above, floor round"},
    {"Sound Design", "Everything Burns", "Maximum destruction across four bands; or four bands of lush gloss"},
    {"Sound Design", "Broken Glass", "Brittle fold and crush on the top; or glassy, polished top"},
    {"Sound Design", "Black Hole", "Dark rumbling drone processor; or a deep, full swell"},
    {"Sound Design", "Rattle Box", "Blown-speaker rattle for foley and impacts; or a polished impact"},
    {"Sound Design", "Chaos Garden", "Unpredictable mid band, tame lows; or a calm, blooming garden"},
    {"Sound Design", "Dial Tone", "Hollow telephone fold for sci-fi comms; or a clear studio line"},
    {"Bass Design", "Tilt Fuzz", "VXO-style band-tilt fuzz with spit; or a fat soft-clipped saw"},
    {"Bass Design", "Phat Rectifier", "Dark, smooth, even-harmonic phat; or a round triode low end"},
    {"Bass Design", "Overload Clip", "Hard-clipped overload with fizz; or a taped, louder bass"},
    {"Bass Design", "Ring Metal", "Clangy ring-mod metal bass; or a sine-shaped bright saw"},
    {"Bass Design", "Scoop Fold", "Scooped, screaming fold; or a console-rounded bass"},
    {"Bass Design", "Riddim Fold", "Sine-fold riddim over a clean sub; or a sine-shaped push"},
    {"Bass Design", "Tear Growl", "Feedback snarl through an envelope band-pass; or pentode push"},
    {"Bass Design", "Vowel Phase", "Talking vowel growl through static notches; or a soft clip"},
    {"Bass Design", "Phase Grinder", "Phase-warp grind with an envelope phaser; or a tape-hysteresis"},
    {"Bass Design", "Disperse Zap", "Smeared fold and laser crush over a clean sub; or an airy triode lift"},
    {"Bass Design", "Phased Riddim",
     "OTT-driven fold with a sweeping phaser over a clean sub; or a taped, rounded bass"},
    {"Bass Design", "Saw Ripper",
     "Hard multiband clip over a clean sub, with a FIZZ macro for the top; or a bright, soft-clipped lift"},
    {"Bass Design", "Neuro Reese",
     "Bass amp and horn cab into a fold and OTT over a clean sub; or a bass stack with weight"},
    {"Vocals", "Tube Vocal Sheen", "Triode air and gentle leveling for a polished lead; or a hot, overdriven triode"},
    {"Drums", "Tape Glue Drums", "Hysteresis-tape body with a head bump for a kit; or crushed hard and gritty"},
    {"Synth & Keys", "Air Lift", "Bigger, brighter lift for synth and bass; or a dark, mellow crush"},
    {"Synth & Keys", "Wide Saturator", "A mono pad saturated and made wide; or a fuzzy, wide smear"},
    {"Creative FX", "Space Into Fuzz", "A reverb driven into a fuzz wall; or a dub echo melting into tape"},
    {"Drums", "Gated Crush", "Gated, transient-shaped drums crushed digital; or a tight gated room"},
};

} // namespace

// Compares both tables by position, so order is part of what is tested. If a row were inserted at
// place 5, every later row would be compared with the wrong neighbour and fail from there on; the
// first reported place is then the one to look at. Appending a row fails at the size check
// instead, until expectedRows gets the same row at its end.
TEST (FactoryTable, HoldsEveryRowInItsPlaceWithItsTexts)
{
    const auto& table = getFactoryPresets();
    // The sizes must match before the loop starts, because it is bounded by the factory table yet
    // indexes expectedRows with the same number. With a longer factory table it would read past
    // the end of the array, so this check is fatal where those inside the loop are not. Both sides
    // are 104 at present.
    ASSERT_EQ (table.size(), std::size (expectedRows));

    for (size_t place = 0; place < table.size(); ++place)
    {
        // Adds the zero-based place to every failure in this pass. A mismatch in the description
        // alone would otherwise not tell which row it came from. The trace ends with the loop
        // body, so places do not pile up.
        SCOPED_TRACE ("place " + std::to_string (place));
        // The expected side is a character pointer, so the text is compared only as long as the
        // factory row's field is a string class. With pointers on both sides EXPECT_EQ would
        // compare addresses, and EXPECT_STREQ would be needed. The same holds for the two checks
        // that follow.
        EXPECT_EQ (table[place].category, expectedRows[place].category);
        EXPECT_EQ (table[place].name, expectedRows[place].name);
        EXPECT_EQ (table[place].description, expectedRows[place].description);
        // Only the presence of a build function is checked. It is not called, so this test says
        // nothing about whether the preset it makes is right.
        EXPECT_NE (table[place].build, nullptr);
    }
}

// Guards properties that must hold wherever a row stands. The counts are gathered from the factory
// table itself and compared as a whole map, while uniqueness is checked row by row, so a duplicate
// is reported by name.
TEST (FactoryTable, CountsRowsPerCategoryAndKeepsNamesUnique)
{
    // The counts add up to 104, the number of rows in expectedRows. Drums has 11 because two rows
    // near the end of the table join the nine listed together; Vocals likewise has nine and one
    // more.
    const std::map<juce::String, int> expectedCounts = {
        {"Init", 2},        {"Drums", 11},        {"Bass", 9},         {"Vocals", 10},
        {"Guitar", 9},      {"Synth & Keys", 10}, {"Mix Bus", 9},      {"Lo-Fi & Character", 8},
        {"Creative FX", 7}, {"Multiband", 10},    {"Sound Design", 6}, {"Bass Design", 13},
    };

    std::map<juce::String, int> counts;
    std::set<juce::String> names;

    for (const auto& row : getFactoryPresets())
    {
        // Indexing the map creates a missing category at zero before the increment, so no category
        // has to be registered first. A misspelt one such as "Drum" would become an entry of its
        // own and make the maps differ.
        ++counts[row.category];
        // The second member of the insert result is false when the name is already in the set, so
        // the later of two equal names is the one that fails and gets printed.
        EXPECT_TRUE (names.insert (row.name).second) << row.name;
    }

    // Comparing whole maps catches categories that are absent or unexpected as well as wrong
    // counts, since both the keys and the values must agree.
    EXPECT_EQ (counts, expectedCounts);
    // Indices are zero-based: Init holds places 0 and 1, with Clean first and Default second.
    // Placing a row ahead of Default breaks this number.
    EXPECT_EQ (findFactoryPreset ("Default"), 1);
    // The last of the 104 rows, so a search that stops one row early fails here. Appending a
    // preset leaves the index valid, while inserting one anywhere before it does not.
    EXPECT_EQ (findFactoryPreset ("Gated Crush"), 103);
    // The search is case-sensitive and answers -1 when nothing matches, so a caller has to test
    // for that before using the result as an index.
    EXPECT_EQ (findFactoryPreset ("default"), -1);
    EXPECT_EQ (findFactoryPreset (""), -1);
}
