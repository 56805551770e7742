/*
 * Fills a PresetBuild with the settings of nine bass presets, one free function for each. Every
 * function names its macros, sets the "reactor" parameter, then works through the sceneD handle
 * and after it the sceneE handle, giving each scene its bands or master settings and ending with a
 * core amount. Macro links tie a macro number to a property key, so one knob can move settings in
 * both scenes. The functions run straight through with no branches or results, and the build
 * passed by reference is all they change. Property keys are plain strings, so the compiler does
 * not catch a misspelt one.
 */
#include "presets/PresetBodies.h"

namespace kolvaray::presets
{

// Keeps the bottom out of the dirt: the destroy bands meet at 180 and 1200 Hz without a gap, and
// the lowest has no distortion. GRIT reaches dsDrive in mids, top and body, and leaves both low
// bands alone.
void buildSubSafeGrit (PresetBuild& build)
{
    // The number given here is the one addMacroLink takes below, so moving a name to another
    // number means renumbering its links in both scenes.
    setMacroName (build, 1, "GRIT");
    setMacroName (build, 2, "TONE");
    setMacroName (build, 3, "BODY");
    setParam (build, "reactor", -25.0f);

    auto destroy = sceneD (build);

    auto sub = addBand (destroy, 20.0f, 180.0f);
    // A band in these presets either gets a legacyDistA call or has dsOn set to false. No macro is
    // linked to this one, so no knob moves its gain from 13.0.
    setProp (sub, "dsOn", false);
    setProp (sub, "gain", 13.0);

    auto mids = addBand (destroy, 180.0f, 1200.0f);
    legacyDistA (mids, "MID SCREAMER", 16.0f, 0.8f, 0.55f, 0.0f, 0.0f, 0.0f);
    legacyAmp (mids, "4x10 BASS + HORN", 4.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f);
    legacyAmpModel (mids, "BASS STACK", 0.5f);
    addMacroLink (mids, 1, "dsDrive", 0.2f);
    addMacroLink (mids, 2, "amTreble", 0.3f);
    // BODY has two targets in this band, the amp bass and the band gain, and a third in the
    // enhance scene's eq1g.
    addMacroLink (mids, 3, "amBass", 0.812f);
    addMacroLink (mids, 3, "gain", 0.125f);

    auto top = addBand (destroy, 1200.0f, 20000.0f);
    legacyDistA (top, "GERMANIUM", 14.0f, 0.5f, 0.5f, 0.0f, 0.0f, 0.0f);
    addMacroLink (top, 1, "dsDrive", 0.2f);
    // TONE acts here on the level of everything above 1200 Hz, not on dsTone.
    addMacroLink (top, 2, "gain", 0.08f);

    setCore (destroy, 0.5f);

    auto enhance = sceneE (build);

    auto low = addBand (enhance, 30.0f, 120.0f);
    legacyDistA (low, "TRANSFORMER IRON", 5.0f, 0.8f, 0.5f, 0.0f, 0.0f, 0.0f);
    // The band number comes back in the key linked below: band 1 at 70 Hz with a gain of 2.5 is
    // moved through "eq1g". Change one and the other must follow, or the macro addresses a
    // different EQ band.
    legacyEqBand (low, 1, 70.0f, 2.5f, 0.7f);
    addMacroLink (low, 3, "eq1g", 0.8f);

    auto body = addBand (enhance, 120.0f, 1500.0f);
    legacyDistA (body, "CONSOLE GLOW", 4.0f, 0.5f, 0.4f, 0.0f, 0.0f, 0.0f);
    legacyDynamics (body, "GLUE", -20.0f, 3.0f, 0.4f, 1.0f, 10.0f, 150.0f, 0.0f, false);
    addMacroLink (body, 1, "dsDrive", 0.26f);

    auto air = addBand (enhance, 1500.0f, 12000.0f);
    // With distortion off, this band is there for its EQ alone, whose gain TONE moves through
    // eq6g.
    setProp (air, "dsOn", false);
    legacyEqBand (air, 6, 4000.0f, 3.0f, 0.7f);
    addMacroLink (air, 2, "eq6g", 0.2f);

    // The key is one of the five in enhanceCoreKeys, so reviseCores replaces this amount if it
    // later runs on the scene that holds it.
    setCoreAmount (enhance, "corePresence", 1.0f);
}

// Uses two bands in each scene, and DRIVE is linked to dsDrive in all four. The positive reactor
// value sets this preset and buildPluckWarm apart from the other seven, which use negative ones.
void buildLowHearth (PresetBuild& build)
{
    setMacroName (build, 1, "DRIVE");
    setMacroName (build, 2, "TONE");
    setMacroName (build, 3, "BODY");
    setParam (build, "reactor", 30.0f);

    auto destroy = sceneD (build);

    auto low = addBand (destroy, 40.0f, 200.0f);
    legacyDistA (low, "TRIODE WARM", 12.0f, 0.8f, 0.5f, 0.0f, 0.0f, 0.0f);
    addMacroLink (low, 1, "dsDrive", 0.2f);
    // TONE works through dsTone in both destroy bands, with a larger link amount in the upper one
    // (0.8 against 0.6), and through eq6g in the enhance scene.
    addMacroLink (low, 2, "dsTone", 0.6f);
    addMacroLink (low, 3, "gain", 0.08f);

    auto high = addBand (destroy, 200.0f, 2000.0f);
    legacyDistA (high, "GERMANIUM", 16.0f, 0.6f, 0.5f, 0.0f, 0.0f, 0.0f);
    addMacroLink (high, 1, "dsDrive", 0.2f);
    addMacroLink (high, 2, "dsTone", 0.8f);

    setCore (destroy, 0.4f);

    auto enhance = sceneE (build);

    auto iron = addBand (enhance, 30.0f, 200.0f);
    legacyDistA (iron, "TRANSFORMER IRON", 6.0f, 0.8f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (iron, 1, 80.0f, 3.0f, 0.7f);
    addMacroLink (iron, 1, "dsDrive", 0.2f);
    addMacroLink (iron, 3, "eq1g", 0.2f);

    auto top = addBand (enhance, 200.0f, 12000.0f);
    legacyDistA (top, "CONSOLE GLOW", 3.0f, 0.5f, 0.4f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (top, 6, 5000.0f, 2.0f, 0.7f);
    addMacroLink (top, 1, "dsDrive", 0.2f);
    addMacroLink (top, 2, "eq6g", 0.26f);

    setCoreAmount (enhance, "coreConsole", 1.2f);
}

// The destroy bands cover 120 to 6000 Hz only, while the enhance bands run from 35 to 12000 Hz.
// The range from 35 to 120 Hz is therefore shaped by a band in the enhance scene alone.
void buildRustBloom (PresetBuild& build)
{
    setMacroName (build, 1, "DRIVE");
    setMacroName (build, 2, "TONE");
    setMacroName (build, 3, "BODY");
    setParam (build, "reactor", -50.0f);

    auto destroy = sceneD (build);

    auto fold = addBand (destroy, 120.0f, 800.0f);
    legacyDistA (fold, "SINE FOLD", 10.0f, 0.5f, 0.3f, 0.0f, 0.0f, 0.0f);
    legacyDynamics (fold, "GLUE", -20.0f, 4.0f, 0.5f, 1.0f, 10.0f, 150.0f, 0.0f, false);
    addMacroLink (fold, 1, "dsDrive", 0.2f);
    // DRIVE moves dsMix as well as dsDrive in this band, so retuning one link changes the feel of
    // the same knob as the other.
    addMacroLink (fold, 1, "dsMix", 0.3f);
    addMacroLink (fold, 3, "gain", 0.06f);

    auto stack = addBand (destroy, 800.0f, 6000.0f);
    legacyDistA (stack, "HIGH GAIN STACK", 14.0f, 0.5f, 0.5f, 0.0f, 0.0f, 0.0f);
    addMacroLink (stack, 1, "dsDrive", 0.2f);
    addMacroLink (stack, 2, "dsTone", 0.4f);
    // A second TONE target in the same band: the knob moves the distortion tone and the band level
    // together.
    addMacroLink (stack, 2, "gain", 0.08f);

    setCore (destroy, 0.5f);

    auto enhance = sceneE (build);

    auto low = addBand (enhance, 35.0f, 150.0f);
    legacyDistA (low, "TRIODE WARM", 5.0f, 0.8f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (low, 1, 80.0f, 2.5f, 0.7f);
    addMacroLink (low, 1, "dsDrive", 0.2f);
    addMacroLink (low, 3, "eq1g", 0.2f);

    auto mids = addBand (enhance, 150.0f, 1500.0f);
    legacyDistA (mids, "CONSOLE GLOW", 4.0f, 0.5f, 0.4f, 0.0f, 0.0f, 0.0f);
    // No macro is linked to eq3g, so this 600 Hz gain stays at 1.5 whatever the knobs do.
    legacyEqBand (mids, 3, 600.0f, 1.5f, 1.0f);
    addMacroLink (mids, 1, "dsDrive", 0.2f);

    auto air = addBand (enhance, 1500.0f, 12000.0f);
    setProp (air, "dsOn", false);
    legacyEqBand (air, 6, 4500.0f, 2.5f, 0.7f);
    addMacroLink (air, 2, "eq6g", 0.2f);

    // Passes a bare amount with no core key; only this preset and buildPluckWarm do so for the
    // enhance scene.
    setCore (enhance, 0.7f);
}

// Names and links just two macros, so nothing here answers to macro 3. The enhance bands leave 200
// to 700 Hz uncovered, the one place in these presets where neighbouring bands do not share an
// edge.
void buildToothFairy (PresetBuild& build)
{
    setMacroName (build, 1, "BITE");
    setMacroName (build, 2, "TONE");
    setParam (build, "reactor", -40.0f);

    auto destroy = sceneD (build);

    auto mids = addBand (destroy, 700.0f, 2500.0f);
    legacyDistA (mids, "OP-AMP CLIP", 26.0f, 0.8f, 0.5f, 0.0f, 0.2f, 0.0f);
    addMacroLink (mids, 1, "dsDrive", 0.2f);

    auto top = addBand (destroy, 2500.0f, 9000.0f);
    legacyDistA (top, "SILICON SQUARE", 28.0f, 0.6f, 0.5f, 0.0f, 0.0f, 0.0f);
    addMacroLink (top, 1, "dsDrive", 0.2f);
    addMacroLink (top, 2, "gain", 0.104f);

    setCore (destroy, 0.5f);

    auto enhance = sceneE (build);

    // Has no macro links, so its distortion and its 100 Hz EQ are fixed parts of the preset.
    auto low = addBand (enhance, 40.0f, 200.0f);
    legacyDistA (low, "TRANSFORMER IRON", 5.0f, 0.7f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (low, 1, 100.0f, 2.0f, 0.7f);

    // Covers the same 700 to 2500 Hz range as the destroy scene's mids, so BITE acts on that range
    // in both scenes.
    auto presence = addBand (enhance, 700.0f, 2500.0f);
    legacyDistA (presence, "CONSOLE GLOW", 5.0f, 0.5f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (presence, 4, 1500.0f, 2.5f, 1.2f);
    addMacroLink (presence, 1, "dsDrive", 0.2f);
    // BITE moves the 1500 Hz EQ gain along with the drive, since band 4 above is the one "eq4g"
    // names.
    addMacroLink (presence, 1, "eq4g", 0.2f);
    addMacroLink (presence, 2, "dsTone", 0.769f);
    addMacroLink (presence, 2, "gain", 0.078f);

    setCoreAmount (enhance, "corePresence", 1.3f);
}

// Macro 2 is SUB and macro 3 is TONE here, whereas the presets with a BODY macro keep it on 3.
// Links copied from those presets need their numbers swapped to match.
void buildSubGrind (PresetBuild& build)
{
    setMacroName (build, 1, "DRIVE");
    setMacroName (build, 2, "SUB");
    setMacroName (build, 3, "TONE");
    setParam (build, "reactor", -40.0f);

    auto destroy = sceneD (build);

    auto sub = addBand (destroy, 35.0f, 120.0f);
    legacyDistA (sub, "TRIODE WARM", 12.0f, 0.8f, 0.5f, 0.0f, 0.0f, 0.0f);
    addMacroLink (sub, 1, "dsDrive", 0.2f);
    // SUB moves this band's gain, and in the enhance scene the gain of the 60 Hz EQ band.
    addMacroLink (sub, 2, "gain", 0.143f);

    auto grind = addBand (destroy, 120.0f, 600.0f);
    legacyDistA (grind, "DESTRUCTOR", 20.0f, 0.9f, 0.5f, 0.0f, 0.0f, 0.0f);
    addMacroLink (grind, 1, "dsDrive", 0.2f);

    auto mids = addBand (destroy, 600.0f, 3000.0f);
    legacyDistA (mids, "GERMANIUM", 20.0f, 0.8f, 0.5f, -0.3f, 0.0f, 0.0f);
    addMacroLink (mids, 1, "dsDrive", 0.15f);
    addMacroLink (mids, 3, "gain", 0.24f);

    auto top = addBand (destroy, 3000.0f, 20000.0f);
    setProp (top, "dsOn", false);
    // A fixed gain of -18.0 with no distortion and no macro link holds down everything above 3000
    // Hz in the destroy scene. TONE works on the band below it instead.
    setProp (top, "gain", -18.0);

    setCore (destroy, 0.3f);

    auto enhance = sceneE (build);

    auto low = addBand (enhance, 30.0f, 120.0f);
    legacyDistA (low, "TRANSFORMER IRON", 7.0f, 0.9f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (low, 1, 60.0f, 3.5f, 0.7f);
    addMacroLink (low, 1, "dsDrive", 0.2f);
    addMacroLink (low, 2, "eq1g", 0.2f);

    auto tape = addBand (enhance, 120.0f, 800.0f);
    legacyDistA (tape, "TAPE 15 IPS", 5.0f, 0.6f, 0.5f, 0.0f, 0.0f, 0.0f);
    addMacroLink (tape, 1, "dsDrive", 0.2f);

    auto air = addBand (enhance, 800.0f, 8000.0f);
    setProp (air, "dsOn", false);
    legacyEqBand (air, 6, 3500.0f, 2.0f, 0.7f);
    addMacroLink (air, 3, "eq6g", 0.2f);

    setCoreAmount (enhance, "coreConsole", 1.1f);
}

// The destroy scene adds no bands: distortion and amp are set on its master, so one pair of
// settings serves the whole range. Only the enhance scene is split, at 160 Hz.
void buildFridgeBass (PresetBuild& build)
{
    setMacroName (build, 1, "DRIVE");
    setMacroName (build, 2, "TONE");
    setMacroName (build, 3, "BODY");
    setParam (build, "reactor", -30.0f);

    auto destroy = sceneD (build);

    auto master = masterOf (destroy);
    legacyDistA (master, "TRIODE WARM", 12.0f, 0.7f, 0.5f, 0.0f, 0.6f, 0.0f);
    legacyAmp (master, "8x10 FRIDGE", 5.0f, 2.0f, 0.0f, 0.0f, 0.9f, 0.0f);
    legacyAmpModel (master, "BASS TUBE", 0.5f);
    addMacroLink (master, 1, "dsDrive", 0.15f);
    // DRIVE feeds both stages on the master, the distortion drive and the amp gain, so the two
    // links add up on one knob.
    addMacroLink (master, 1, "amGain", 0.2f);
    addMacroLink (master, 2, "dsTone", 0.5f);
    addMacroLink (master, 2, "amTreble", 0.5f);
    addMacroLink (master, 3, "amBass", 0.3f);

    setCore (destroy, 0.6f);

    auto enhance = sceneE (build);

    auto low = addBand (enhance, 30.0f, 160.0f);
    legacyDistA (low, "TRIODE WARM", 5.0f, 0.7f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (low, 1, 80.0f, 2.5f, 0.7f);
    addMacroLink (low, 1, "dsDrive", 0.2f);
    addMacroLink (low, 3, "eq1g", 0.2f);

    auto cabinet = addBand (enhance, 160.0f, 12000.0f);
    legacyAmp (cabinet, "1x15 BASS", 3.0f, 1.0f, 0.0f, 1.0f, 0.5f, 0.0f);
    legacyDistA (cabinet, "CONSOLE GLOW", 3.0f, 0.5f, 0.4f, 0.0f, 0.0f, 0.0f);
    // A gain of 0.0 leaves this EQ band flat by itself; it is set up so that the TONE link to eq6g
    // has a band at 6000 Hz to move.
    legacyEqBand (cabinet, 6, 6000.0f, 0.0f, 0.7f);
    // DRIVE goes to the amp gain only in this band; the distortion drive beside it has no link.
    addMacroLink (cabinet, 1, "amGain", 0.2f);
    addMacroLink (cabinet, 2, "amTreble", 0.3f);
    addMacroLink (cabinet, 2, "eq6g", 0.25f);

    setCoreAmount (enhance, "coreConsole", 1.0f);
}

// The destroy bands start at 150 Hz, and the enhance scene's thump band ends there, so the range
// below is handled by the enhance scene. FUZZ has no link to thump, which keeps its drive steady
// as the knob turns.
void buildFuzzBass (PresetBuild& build)
{
    setMacroName (build, 1, "FUZZ");
    setMacroName (build, 2, "TONE");
    setMacroName (build, 3, "BODY");
    setParam (build, "reactor", -45.0f);

    auto destroy = sceneD (build);

    auto fuzz = addBand (destroy, 150.0f, 900.0f);
    legacyDistA (fuzz, "SILICON SQUARE", 20.0f, 0.9f, 0.6f, 0.0f, 0.0f, 0.0f);
    addMacroLink (fuzz, 1, "dsDrive", 0.2f);
    // FUZZ moves the mix together with the drive, but in this band only; the top band links
    // dsDrive alone.
    addMacroLink (fuzz, 1, "dsMix", 0.35f);
    addMacroLink (fuzz, 3, "gain", 0.078f);

    auto top = addBand (destroy, 900.0f, 8000.0f);
    legacyDistA (top, "DESTRUCTOR", 14.0f, 0.4f, 0.5f, 0.0f, 0.0f, 0.0f);
    addMacroLink (top, 1, "dsDrive", 0.2f);
    addMacroLink (top, 2, "gain", 0.08f);

    setCore (destroy, 0.4f);

    auto enhance = sceneE (build);

    auto thump = addBand (enhance, 30.0f, 150.0f);
    legacyDistA (thump, "TRANSFORMER IRON", 6.0f, 0.8f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (thump, 1, 70.0f, 3.0f, 0.7f);
    addMacroLink (thump, 3, "eq1g", 0.2f);

    auto mids = addBand (enhance, 150.0f, 2000.0f);
    legacyDistA (mids, "CONSOLE GLOW", 4.0f, 0.5f, 0.4f, 0.0f, 0.0f, 0.0f);
    addMacroLink (mids, 1, "dsDrive", 0.2f);

    auto sparkle = addBand (enhance, 2000.0f, 14000.0f);
    setProp (sparkle, "dsOn", false);
    legacyEqBand (sparkle, 6, 6000.0f, 3.0f, 0.7f);
    addMacroLink (sparkle, 2, "eq6g", 0.2f);

    setCoreAmount (enhance, "coreExciter", 1.0f);
}

// OCTAVE is linked to dsMix in both destroy bands and to nothing in the enhance scene, so it has
// no effect on the enhance settings. DRIVE and BODY have links in both scenes.
void buildOctaveGhost (PresetBuild& build)
{
    setMacroName (build, 1, "DRIVE");
    setMacroName (build, 2, "OCTAVE");
    setMacroName (build, 3, "BODY");
    setParam (build, "reactor", -50.0f);

    auto destroy = sceneD (build);

    auto octave = addBand (destroy, 100.0f, 400.0f);
    legacyDistA (octave, "OCTAVE UP", 14.0f, 0.4f, 0.5f, 0.0f, 0.0f, 0.0f);
    addMacroLink (octave, 1, "dsDrive", 0.2f);
    addMacroLink (octave, 2, "dsMix", 0.4f);
    addMacroLink (octave, 3, "gain", 0.096f);

    auto rectified = addBand (destroy, 400.0f, 4000.0f);
    legacyDistA (rectified, "FULL WAVE", 12.0f, 0.4f, 0.5f, 0.0f, 0.0f, 0.0f);
    addMacroLink (rectified, 1, "dsDrive", 0.2f);
    addMacroLink (rectified, 2, "dsMix", 0.4f);

    setCore (destroy, 0.4f);

    auto enhance = sceneE (build);

    auto low = addBand (enhance, 30.0f, 160.0f);
    legacyDistA (low, "TRIODE WARM", 6.0f, 0.8f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (low, 1, 70.0f, 3.0f, 0.7f);
    addMacroLink (low, 1, "dsDrive", 0.2f);
    addMacroLink (low, 3, "eq1g", 0.2f);

    auto body = addBand (enhance, 160.0f, 2500.0f);
    legacyDistA (body, "TAPE 15 IPS", 4.0f, 0.5f, 0.5f, 0.0f, 0.0f, 0.0f);
    // Stays fixed at 500 Hz with a gain of 1.5, because no macro is linked to eq3g.
    legacyEqBand (body, 3, 500.0f, 1.5f, 1.0f);
    addMacroLink (body, 1, "dsDrive", 0.2f);

    setCoreAmount (enhance, "coreAir", 0.8f);
}

// DRIVE is linked to dsDrive in all four bands. BITE acts on level instead, through the pick
// band's gain and the 5000 Hz EQ gain, and BODY does the same at the low end.
void buildPluckWarm (PresetBuild& build)
{
    setMacroName (build, 1, "DRIVE");
    setMacroName (build, 2, "BITE");
    setMacroName (build, 3, "BODY");
    setParam (build, "reactor", 35.0f);

    auto destroy = sceneD (build);

    auto low = addBand (destroy, 80.0f, 500.0f);
    legacyDistA (low, "BLUES BREAK", 12.0f, 0.7f, 0.5f, 0.0f, 0.0f, 0.0f);
    addMacroLink (low, 1, "dsDrive", 0.2f);
    addMacroLink (low, 3, "gain", 0.078f);

    auto pick = addBand (destroy, 500.0f, 5000.0f);
    legacyDistA (pick, "OP-AMP CLIP", 14.0f, 0.5f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyDynamics (pick, "GLUE", -20.0f, 4.0f, 0.5f, 1.0f, 10.0f, 150.0f, 0.0f, false);
    addMacroLink (pick, 1, "dsDrive", 0.2f);
    addMacroLink (pick, 2, "gain", 0.104f);

    setCore (destroy, 0.4f);

    auto enhance = sceneE (build);

    auto warmth = addBand (enhance, 30.0f, 200.0f);
    legacyDistA (warmth, "TRIODE WARM", 7.0f, 0.8f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (warmth, 1, 90.0f, 2.5f, 0.7f);
    addMacroLink (warmth, 1, "dsDrive", 0.2f);
    addMacroLink (warmth, 3, "eq1g", 0.2f);

    auto top = addBand (enhance, 200.0f, 12000.0f);
    legacyDistA (top, "CONSOLE GLOW", 3.0f, 0.5f, 0.4f, 0.0f, 0.0f, 0.0f);
    // Matches the pick band's GLUE settings except for the second and third numbers, 3.0 and 0.4
    // here against 4.0 and 0.5 there.
    legacyDynamics (top, "GLUE", -20.0f, 3.0f, 0.4f, 1.0f, 10.0f, 150.0f, 0.0f, false);
    legacyEqBand (top, 6, 5000.0f, 2.0f, 0.7f);
    addMacroLink (top, 1, "dsDrive", 0.2f);
    addMacroLink (top, 2, "eq6g", 0.2f);

    setCore (enhance, 0.7f);
}

} // namespace kolvaray::presets
