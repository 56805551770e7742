/*
 * Fills in eight presets, one function each, by writing global parameters, macro names and two
 * scenes into the PresetBuild it is handed. Control runs straight down: sceneD and sceneE give the
 * scenes, masterOf or addBand gives a channel, and the helpers and macro links then act on that
 * channel. A link is tied to its macro name only by number, so the two must change together. In
 * the sceneD part every dsDrive link is paired with a dsOut link a quarter its size and of
 * opposite sign, while the sceneE links have no such offset.
 */
#include "presets/PresetBodies.h"

namespace kolvaray::presets
{

// Both scenes split at 400 and 3000, so the macros act on the same three ranges in each. A band
// starts where the one below it ends, so moving an edge means editing two calls, or a gap or
// overlap appears between them.
void buildPadSmear (PresetBuild& build)
{
    setParam (build, "reactor", -40.0f);

    setMacroName (build, 1, "FOLD");
    setMacroName (build, 2, "AIR");
    setMacroName (build, 3, "BODY");

    auto d = sceneD (build);
    auto low = addBand (d, 60.0f, 400.0f);
    legacyDistA (low, "LINEAR FOLD", 8.0f, 0.4f, 0.3f, 0.0f, 0.0f, 0.0f);
    // FOLD raises drive by 0.2 and lowers dsOut by 0.05, which takes back part of the level that
    // the extra drive adds. Scale both amounts together to keep that balance.
    addMacroLink (low, 1, "dsDrive", 0.2f);
    addMacroLink (low, 1, "dsOut", -0.05f);
    addMacroLink (low, 3, "gain", 0.08f);

    auto mid = addBand (d, 400.0f, 3000.0f);
    legacyDistA (mid, "SINE FOLD", 9.0f, 0.4f, 0.5f, -0.3f, 0.0f, 0.0f);
    addMacroLink (mid, 1, "dsDrive", 0.2f);
    addMacroLink (mid, 1, "dsOut", -0.05f);

    auto top = addBand (d, 3000.0f, 16000.0f);
    legacyDistA (top, "WEST COAST", 8.0f, 0.3f, 0.6f, -0.4f, 0.0f, 0.0f);
    addMacroLink (top, 1, "dsDrive", 0.2f);
    addMacroLink (top, 1, "dsOut", -0.05f);
    // AIR reaches only this band in the first scene. It lifts dsTone and, by a much smaller
    // amount, the channel gain.
    addMacroLink (top, 2, "dsTone", 0.4f);
    addMacroLink (top, 2, "gain", 0.08f);
    setCore (d, 0.4f);

    auto e = sceneE (build);
    auto eLow = addBand (e, 60.0f, 400.0f);
    legacyDistA (eLow, "TRIODE WARM", 8.0f, 0.6f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (eLow, 1, 160.0f, 2.0f, 0.7f);
    addMacroLink (eLow, 1, "dsDrive", 0.2f);
    addMacroLink (eLow, 3, "eq1g", 0.2f);

    auto eMid = addBand (e, 400.0f, 3000.0f);
    legacyDistA (eMid, "CONSOLE GLOW", 8.0f, 0.5f, 0.4f, 0.0f, 0.0f, 0.0f);
    addMacroLink (eMid, 1, "dsDrive", 0.2f);

    auto eTop = addBand (e, 3000.0f, 16000.0f);
    // With the distortion off, this band has no drive link, and AIR works through EQ band 6 alone.
    // The 0.8 link is the largest eq6g amount in this group, so AIR acts more strongly here than
    // in the presets that use 0.2.
    setProp (eTop, "dsOn", false);
    legacyEqBand (eTop, 6, 9000.0f, 3.0f, 0.7f);
    addMacroLink (eTop, 2, "eq6g", 0.8f);
    // setCore takes a bare amount for the scene, while setCoreAmount also names the core it
    // changes. This preset uses the first form for one scene and the second for the other.
    setCoreAmount (e, "coreAir", 1.2f);
}

// The scenes are cut at different points: the first splits at 600 and ends at 6000, the second
// splits at 300 and runs to 16000. A tone at 400 therefore falls in low in one and in eTop in the
// other, where TONE works through dsTone and eq6g respectively.
void buildSawTeeth (PresetBuild& build)
{
    setParam (build, "reactor", -25.0f);

    setMacroName (build, 1, "BITE");
    setMacroName (build, 2, "TONE");
    setMacroName (build, 3, "BODY");

    auto d = sceneD (build);
    auto low = addBand (d, 80.0f, 600.0f);
    legacyDistA (low, "SINE FOLD", 10.0f, 0.5f, 0.4f, 0.0f, 0.0f, 0.0f);
    addMacroLink (low, 1, "dsDrive", 0.2f);
    addMacroLink (low, 1, "dsOut", -0.05f);
    addMacroLink (low, 2, "dsTone", 0.5f);
    addMacroLink (low, 3, "gain", 0.08f);

    auto high = addBand (d, 600.0f, 6000.0f);
    legacyDistA (high, "HIGH GAIN STACK", 14.0f, 0.5f, 0.5f, 0.0f, 0.0f, 0.0f);
    addMacroLink (high, 1, "dsDrive", 0.2f);
    addMacroLink (high, 1, "dsOut", -0.05f);
    addMacroLink (high, 2, "dsTone", 0.4f);
    setCoreAmount (d, "coreDrive", 1.2f);

    auto e = sceneE (build);
    auto eLow = addBand (e, 50.0f, 300.0f);
    legacyDistA (eLow, "TRANSFORMER IRON", 5.0f, 0.7f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (eLow, 1, 120.0f, 2.0f, 0.7f);
    // BITE uses 0.26 in this scene against 0.2 in the first, so the same turn moves the drive
    // further here.
    addMacroLink (eLow, 1, "dsDrive", 0.26f);
    addMacroLink (eLow, 3, "eq1g", 0.2f);

    auto eTop = addBand (e, 300.0f, 16000.0f);
    // With only two bands in this scene, the upper one keeps its distortion and carries the EQ
    // lift as well. The presets here with three bands in this scene switch the distortion off in
    // the top one.
    legacyDistA (eTop, "CONSOLE GLOW", 4.0f, 0.5f, 0.4f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (eTop, 6, 8000.0f, 2.5f, 0.7f);
    addMacroLink (eTop, 1, "dsDrive", 0.26f);
    addMacroLink (eTop, 2, "eq6g", 0.26f);
    setCoreAmount (e, "coreExciter", 1.0f);
}

// The first scene is set up on its master alone and the second on three bands. SWEEP is a fourth
// macro that ties the two together through EQ band 3.
void buildAcidDrive (PresetBuild& build)
{
    setParam (build, "reactor", -30.0f);

    setMacroName (build, 1, "DRIVE");
    setMacroName (build, 2, "TONE");
    setMacroName (build, 3, "BODY");
    setMacroName (build, 4, "SWEEP");

    auto d = sceneD (build);
    auto master = masterOf (d);
    legacyDistA (master, "HIGH GAIN STACK", 14.0f, 0.7f, 0.5f, 0.0f, 0.0f, 0.0f);
    // This gives SWEEP a raised peak to move: band 3 starts at 900 with a gain of 5.
    legacyEqBand (master, 3, 900.0f, 5.0f, 3.0f);
    addMacroLink (master, 1, "dsDrive", 0.2f);
    addMacroLink (master, 1, "dsOut", -0.05f);
    addMacroLink (master, 2, "dsTone", 0.4f);
    addMacroLink (master, 3, "eq1g", 0.2f);
    // SWEEP moves band 3 here and in the mid band below. Both start at 900 and their amounts are
    // close, 0.195 and 0.2, so the two peaks travel together; changing one start or amount pulls
    // them apart.
    addMacroLink (master, 4, "eq3f", 0.195f);
    setCore (d, 0.6f);

    auto e = sceneE (build);
    auto low = addBand (e, 40.0f, 250.0f);
    legacyDistA (low, "TRIODE WARM", 10.0f, 0.7f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (low, 1, 100.0f, 2.5f, 0.7f);
    addMacroLink (low, 1, "dsDrive", 0.2f);
    addMacroLink (low, 3, "eq1g", 0.2f);

    auto mid = addBand (e, 250.0f, 4000.0f);
    legacyDistA (mid, "MID SCREAMER", 10.0f, 0.4f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (mid, 3, 900.0f, 2.5f, 2.0f);
    addMacroLink (mid, 1, "dsDrive", 0.2f);
    addMacroLink (mid, 4, "eq3f", 0.2f);
    // SWEEP also raises the gain of this peak from its start of 2.5, so it grows as it moves,
    // while the peak on the master keeps its gain of 5.
    addMacroLink (mid, 4, "eq3g", 0.15f);

    auto top = addBand (e, 4000.0f, 18000.0f);
    setProp (top, "dsOn", false);
    legacyEqBand (top, 6, 8000.0f, 2.0f, 0.7f);
    addMacroLink (top, 2, "eq6g", 0.26f);
    setCoreAmount (e, "coreGlue", 1.0f);
}

// One distortion on the master does the folding for the first scene, so FOLD has a single drive
// target there. In the second scene FOLD drives only low and mid, and the top band is left to AIR.
void buildGlassFold (PresetBuild& build)
{
    setParam (build, "reactor", -15.0f);

    setMacroName (build, 1, "FOLD");
    setMacroName (build, 2, "AIR");
    setMacroName (build, 3, "BODY");

    auto d = sceneD (build);
    auto master = masterOf (d);
    legacyDistA (master, "WEST COAST", 12.0f, 0.6f, 0.6f, 0.0f, 0.0f, 0.0f);
    // No link touches band 7, so it stays at 9000 wherever the macros stand.
    legacyEqBand (master, 7, 9000.0f, 0.0f, 1.0f);
    addMacroLink (master, 1, "dsDrive", 0.2f);
    addMacroLink (master, 1, "dsOut", -0.05f);
    addMacroLink (master, 2, "dsTone", 0.4f);
    addMacroLink (master, 3, "eq1g", 0.2f);
    // Core amounts go above 1 in these presets, as with 1.3 here, so do not take 1 as their upper
    // limit when editing.
    setCoreAmount (d, "coreFold", 1.3f);

    auto e = sceneE (build);
    auto low = addBand (e, 50.0f, 300.0f);
    legacyDistA (low, "TRIODE WARM", 4.0f, 0.5f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (low, 1, 140.0f, 2.0f, 0.7f);
    addMacroLink (low, 1, "dsDrive", 0.2f);
    addMacroLink (low, 3, "eq1g", 0.2f);

    auto mid = addBand (e, 300.0f, 5000.0f);
    legacyDistA (mid, "CONSOLE GLOW", 4.0f, 0.5f, 0.4f, 0.0f, 0.0f, 0.0f);
    addMacroLink (mid, 1, "dsDrive", 0.2f);

    auto top = addBand (e, 5000.0f, 20000.0f);
    setProp (top, "dsOn", false);
    legacyEqBand (top, 6, 11000.0f, 3.5f, 0.7f);
    addMacroLink (top, 2, "eq6g", 0.2f);
    setCoreAmount (e, "coreAir", 1.3f);
}

// The master carries both a distortion and an amp, and the macros are spread over the two. GRIT
// raises dsDrive by 0.26 and amGain by 0.195, with dsOut giving back 0.065.
void buildOrganGrit (PresetBuild& build)
{
    setParam (build, "reactor", -30.0f);

    setMacroName (build, 1, "GRIT");
    setMacroName (build, 2, "TONE");
    setMacroName (build, 3, "BODY");

    auto d = sceneD (build);
    auto master = masterOf (d);
    legacyDistA (master, "RECTIFIER SAG", 12.0f, 0.7f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyAmp (master, "1x10 COMBO", 8.0f, 0.0f, 0.0f, 0.0f, 0.6f, 0.0f);
    legacyAmpModel (master, "PUSH-PULL POWER", 0.5f);
    addMacroLink (master, 1, "dsDrive", 0.26f);
    addMacroLink (master, 1, "dsOut", -0.065f);
    addMacroLink (master, 1, "amGain", 0.195f);
    // TONE uses the amp's treble here instead of dsTone. Without the amp, the only other TONE
    // target would be eq6g in the second scene.
    addMacroLink (master, 2, "amTreble", 0.2f);
    addMacroLink (master, 3, "amBass", 0.4f);
    addMacroLink (master, 3, "amMid", 0.3f);
    addMacroLink (master, 3, "gain", 0.06f);
    setCore (d, 0.5f);

    auto e = sceneE (build);
    auto low = addBand (e, 40.0f, 300.0f);
    legacyDistA (low, "TRIODE WARM", 5.0f, 0.7f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (low, 1, 120.0f, 2.5f, 0.7f);
    addMacroLink (low, 1, "dsDrive", 0.2f);
    addMacroLink (low, 3, "eq1g", 0.2f);

    auto mid = addBand (e, 300.0f, 4000.0f);
    // This is one of the algorithms that markTapeSlots looks for, and the trim table has an Organ
    // Grit row with -0.03 dB for this scene. Choosing a non-tape algorithm would take this band
    // out of that correction.
    legacyDistA (mid, "TAPE 15 IPS", 4.0f, 0.5f, 0.5f, 0.0f, 0.0f, 0.0f);
    addMacroLink (mid, 1, "dsDrive", 0.2f);

    auto top = addBand (e, 4000.0f, 16000.0f);
    setProp (top, "dsOn", false);
    legacyEqBand (top, 6, 8000.0f, 2.5f, 0.7f);
    addMacroLink (top, 2, "eq6g", 0.2f);
    setCore (e, 0.7f);
}

// Macro 2 is BITE and AIR sits on macro 4, unlike the presets here that have AIR on 2. A link
// copied from one of those must be renumbered or it will answer to the wrong knob.
void buildLeadBite (PresetBuild& build)
{
    setParam (build, "reactor", -20.0f);

    setMacroName (build, 1, "DRIVE");
    setMacroName (build, 2, "BITE");
    setMacroName (build, 3, "BODY");
    setMacroName (build, 4, "AIR");

    auto d = sceneD (build);
    auto low = addBand (d, 200.0f, 1500.0f);
    legacyDistA (low, "PENTODE PUSH", 12.0f, 0.6f, 0.5f, 0.0f, 0.0f, 0.0f);
    addMacroLink (low, 1, "dsDrive", 0.2f);
    addMacroLink (low, 1, "dsOut", -0.05f);
    addMacroLink (low, 3, "gain", 0.104f);

    auto high = addBand (d, 1500.0f, 8000.0f);
    legacyDistA (high, "OP-AMP CLIP", 14.0f, 0.5f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (high, 4, 2500.0f, 3.0f, 1.0f);
    addMacroLink (high, 1, "dsDrive", 0.2f);
    addMacroLink (high, 1, "dsOut", -0.05f);
    // BITE raises band 4 in both scenes by the same 0.2, from different starts: gain 3 at 2500
    // here and gain 2 at 2800 in eMid.
    addMacroLink (high, 2, "eq4g", 0.2f);
    addMacroLink (high, 4, "dsTone", 0.6f);
    setCore (d, 0.5f);

    auto e = sceneE (build);
    auto eLow = addBand (e, 60.0f, 400.0f);
    legacyDistA (eLow, "TRANSFORMER IRON", 8.0f, 0.6f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (eLow, 1, 150.0f, 1.5f, 0.7f);
    addMacroLink (eLow, 1, "dsDrive", 0.2f);
    addMacroLink (eLow, 3, "eq1g", 0.2f);

    auto eMid = addBand (e, 400.0f, 6000.0f);
    legacyDistA (eMid, "CONSOLE GLOW", 10.0f, 0.5f, 0.4f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (eMid, 4, 2800.0f, 2.0f, 1.0f);
    addMacroLink (eMid, 1, "dsDrive", 0.2f);
    addMacroLink (eMid, 2, "eq4g", 0.2f);

    auto eTop = addBand (e, 6000.0f, 20000.0f);
    setProp (eTop, "dsOn", false);
    legacyEqBand (eTop, 6, 10000.0f, 2.5f, 0.7f);
    addMacroLink (eTop, 4, "eq6g", 0.2f);
    setCoreAmount (e, "corePresence", 1.2f);
}

// Both scenes add an s1 slot next to the distortion, and AIR and BODY reach the master through
// dsTone and dsBias rather than through EQ.
void buildSuperPad (PresetBuild& build)
{
    setParam (build, "reactor", 50.0f);
    // This is the one preset in the group that sets msMode; the others leave it as the build has
    // it.
    setParam (build, "msMode", 1.0f);

    setMacroName (build, 1, "FOLD");
    setMacroName (build, 2, "AIR");
    setMacroName (build, 3, "BODY");

    auto d = sceneD (build);
    auto master = masterOf (d);
    legacyDistA (master, "CASCADE FOLD", 12.0f, 0.6f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyDynamics (master, "OTT", -28.0f, 6.0f, 0.5f, 1.0f, 10.0f, 150.0f, 0.0f, false);
    addMacroLink (master, 1, "dsDrive", 0.2f);
    // FOLD also raises dsMix and dsChar, so a turn brings in more of the distorted signal and
    // changes its character as well as driving it harder.
    addMacroLink (master, 1, "dsMix", 0.2f);
    addMacroLink (master, 1, "dsChar", 0.3f);
    addMacroLink (master, 1, "dsOut", -0.05f);
    addMacroLink (master, 2, "dsTone", 0.4f);
    addMacroLink (master, 3, "dsBias", 0.3f);
    // The id must be the same in both calls: withOrder lists s1 for the channel, and setSlot fills
    // in the values of that slot.
    withOrder (master, "s1");
    setSlot (master, "s1", {{"Delay", 24}, {"Width", 1}, {"LowMono", 150}, {"Mix", 1}});
    setCoreAmount (d, "coreOtt", 1.1f);

    auto e = sceneE (build);
    auto low = addBand (e, 60.0f, 400.0f);
    legacyDistA (low, "TRIODE WARM", 4.0f, 0.5f, 0.5f, 0.0f, 0.0f, 0.0f);
    // Band 1 starts flat, with a gain of 0 at 160, so its boost comes from turning up BODY.
    legacyEqBand (low, 1, 160.0f, 0.0f, 0.7f);
    addMacroLink (low, 1, "dsDrive", 0.2f);
    addMacroLink (low, 3, "eq1g", 0.2f);

    auto top = addBand (e, 400.0f, 20000.0f);
    legacyDistA (top, "CHEBYSHEV", 8.0f, 0.4f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (top, 6, 9000.0f, 7.0f, 0.6f);
    addMacroLink (top, 1, "dsDrive", 0.2f);
    addMacroLink (top, 2, "eq6g", 0.195f);
    withOrder (top, "s1");
    // Delay and LowMono are 16 and 120 here against 24 and 150 on the master, so the two scenes do
    // not widen in the same way.
    setSlot (top, "s1", {{"Delay", 16}, {"Width", 1}, {"LowMono", 120}, {"Mix", 1}});
    setCoreAmount (e, "coreAir", 1.4f);
    setCoreAmount (e, "coreExciter", 1.1f);
}

// CRUSH has the largest drive amounts of the group, 0.32 in the first scene and 0.338 in the
// second, and this is the only body here that also sets the global mix.
void buildDigitalLava (PresetBuild& build)
{
    setParam (build, "reactor", -80.0f);
    setParam (build, "mix", 70.0f);

    setMacroName (build, 1, "CRUSH");
    setMacroName (build, 2, "AIR");
    setMacroName (build, 3, "BODY");

    auto d = sceneD (build);
    auto low = addBand (d, 100.0f, 800.0f);
    legacyDistA (low, "BIT CRUSH", 10.0f, 0.6f, 0.4f, 0.0f, 0.0f, 0.0f);
    // The last argument is true here and false in the other two legacyDynamics calls of this
    // group, so check it when copying the line.
    legacyDynamics (low, "OTT", -26.0f, 8.0f, 0.7f, 1.0f, 5.0f, 100.0f, 0.0f, true);
    addMacroLink (low, 1, "dsDrive", 0.32f);
    addMacroLink (low, 1, "dsOut", -0.08f);
    addMacroLink (low, 3, "gain", 0.104f);

    auto high = addBand (d, 800.0f, 12000.0f);
    legacyDistA (high, "DAC MELT", 12.0f, 0.6f, 0.5f, 0.0f, 0.0f, 0.0f);
    addMacroLink (high, 1, "dsDrive", 0.32f);
    addMacroLink (high, 1, "dsOut", -0.08f);
    addMacroLink (high, 2, "dsTone", 0.4f);
    addMacroLink (high, 2, "gain", 0.06f);
    setCoreAmount (d, "coreOtt", 1.2f);

    auto e = sceneE (build);
    auto eLow = addBand (e, 50.0f, 300.0f);
    legacyDistA (eLow, "TRANSFORMER IRON", 5.0f, 0.7f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (eLow, 1, 120.0f, 2.5f, 0.7f);
    addMacroLink (eLow, 1, "dsDrive", 0.338f);
    addMacroLink (eLow, 3, "eq1g", 0.2f);

    auto eMid = addBand (e, 300.0f, 5000.0f);
    legacyDistA (eMid, "CONSOLE GLOW", 4.0f, 0.5f, 0.4f, 0.0f, 0.0f, 0.0f);
    // No link targets these dynamics, so their settings hold while CRUSH raises the drive of the
    // same band.
    legacyDynamics (eMid, "DRUM", -22.0f, 3.0f, 0.4f, 1.0f, 10.0f, 150.0f, 0.0f, false);
    addMacroLink (eMid, 1, "dsDrive", 0.338f);

    auto eTop = addBand (e, 5000.0f, 20000.0f);
    setProp (eTop, "dsOn", false);
    legacyEqBand (eTop, 6, 11000.0f, 3.5f, 0.7f);
    // AIR lifts EQ gain here, on top of the dsTone and channel gain it raises in the first scene's
    // high band.
    addMacroLink (eTop, 2, "eq6g", 0.26f);
    setCoreAmount (e, "coreExciter", 1.2f);
}

} // namespace kolvaray::presets
