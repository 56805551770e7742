/*
 * Fills in nine presets with one pattern: global parameters and macro names, then the destroy
 * scene, then the enhance scene. Seven destroy scenes work on the master channel and two on bands,
 * while the enhance scenes use two or three adjoining bands. The helpers write to whichever
 * channel they are given, and the macro number in a link is what ties it to a name set at the top.
 * Macro 3 is BODY in all nine, but the names of 1 and 2 change, so check them before copying
 * links.
 */
#include "presets/PresetBodies.h"

namespace kolvaray::presets
{

// DRIVE is twice as strong on the master as on the enhance bands, 0.4 against 0.2, and only the
// master takes level back, with dsOut at -0.1.
void buildVocalHalo (PresetBuild& build)
{
    setParam (build, "reactor", 40.0f);
    setMacroName (build, 1, "DRIVE");
    setMacroName (build, 2, "AIR");
    setMacroName (build, 3, "BODY");

    auto destroy = sceneD (build);

    auto master = masterOf (destroy);
    legacyDistA (master, "TAPE CRUSH", 12.0f, 0.8f, 0.6f, 0.0f, 0.0f, 0.0f);
    legacyDynamics (master, "OTT", -26.0f, 6.0f, 0.6f, 1.0f, 10.0f, 150.0f, 0.0f, false);
    addMacroLink (master, 1, "dsDrive", 0.4f);
    addMacroLink (master, 1, "dsOut", -0.1f);
    addMacroLink (master, 2, "dsTone", 0.4f);
    // BODY has a different target in each scene: dsBias here, and the gain of EQ band 1 in the
    // body band below.
    addMacroLink (master, 3, "dsBias", 0.3f);

    setCore (destroy, 0.8f);

    auto enhance = sceneE (build);

    auto body = addBand (enhance, 100.0f, 600.0f);
    legacyDistA (body, "TRIODE WARM", 4.0f, 0.5f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (body, 1, 200.0f, 1.5f, 0.7f);
    addMacroLink (body, 1, "dsDrive", 0.2f);
    addMacroLink (body, 3, "eq1g", 0.2f);

    auto presence = addBand (enhance, 600.0f, 6000.0f);
    legacyDistA (presence, "CONSOLE GLOW", 4.0f, 0.5f, 0.4f, 0.0f, 0.0f, 0.0f);
    // DRIVE is the only macro linked to this band, so these dynamics and the EQ lift at 3500 stay
    // fixed while the distortion changes.
    legacyDynamics (presence, "VOCAL", -22.0f, 3.0f, 0.4f, 1.0f, 10.0f, 150.0f, 0.0f, false);
    legacyEqBand (presence, 4, 3500.0f, 1.5f, 1.0f);
    addMacroLink (presence, 1, "dsDrive", 0.2f);

    auto air = addBand (enhance, 6000.0f, 20000.0f);
    setProp (air, "dsOn", false);
    legacyEqBand (air, 6, 12000.0f, 3.5f, 0.7f);
    addMacroLink (air, 2, "eq6g", 0.26f);

    setCoreAmount (enhance, "coreExciter", 1.2f);
    // setCoreAmount names one core per call, so this scene, which uses two cores, needs two calls.
    setCoreAmount (enhance, "corePresence", 1.0f);
}

// Both scenes are built from two bands, but the splits differ: 1000 in destroy and 500 in enhance.
// A tone at 700 is therefore in the lower band of one and the upper band of the other.
void buildWarmBreath (PresetBuild& build)
{
    setParam (build, "reactor", 15.0f);
    setMacroName (build, 1, "DRIVE");
    setMacroName (build, 2, "AIR");
    setMacroName (build, 3, "BODY");

    auto destroy = sceneD (build);

    auto body = addBand (destroy, 100.0f, 1000.0f);
    legacyDistA (body, "GERMANIUM", 10.0f, 0.5f, 0.5f, 0.0f, 0.0f, 0.0f);
    addMacroLink (body, 1, "dsDrive", 0.32f);
    addMacroLink (body, 1, "dsOut", -0.08f);
    addMacroLink (body, 3, "gain", 0.104f);

    auto breath = addBand (destroy, 1000.0f, 9000.0f);
    legacyDistA (breath, "RATE CRUSH", 6.0f, 0.3f, 0.4f, 0.0f, 0.0f, 0.0f);
    // Unlike the body band, this one has no dsOut link, so nothing offsets the level that DRIVE
    // adds here.
    addMacroLink (breath, 1, "dsDrive", 0.32f);
    addMacroLink (breath, 2, "dsTone", 0.4f);
    addMacroLink (breath, 2, "gain", 0.06f);

    setCore (destroy, 0.3f);

    auto enhance = sceneE (build);

    auto close = addBand (enhance, 80.0f, 500.0f);
    // Both enhance bands use an algorithm that markTapeSlots looks for. The Warm Breath row in the
    // trim table holds 0.51 dB for this scene, and it is added to each band separately, so a gain
    // of 0 becomes 0.51 on both.
    legacyDistA (close, "TAPE 15 IPS", 5.0f, 0.8f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (close, 1, 200.0f, 2.0f, 0.7f);
    addMacroLink (close, 1, "dsDrive", 0.2f);
    addMacroLink (close, 3, "eq1g", 0.2f);

    auto soft = addBand (enhance, 500.0f, 20000.0f);
    legacyDistA (soft, "TAPE 15 IPS", 3.0f, 0.5f, 0.4f, 0.0f, 0.0f, 0.0f);
    // Band 6 starts as a cut of 1, so AIR first undoes the cut before it can turn into a boost.
    legacyEqBand (soft, 6, 7000.0f, -1.0f, 0.7f);
    addMacroLink (soft, 1, "dsDrive", 0.2f);
    addMacroLink (soft, 2, "eq6g", 0.2f);

    setCoreAmount (enhance, "coreConsole", 0.9f);
}

// The strongest drive setting of the group, 18 on the master, goes with a global mix of 30. No
// other body here sets the mix, so judge changes to the drive with that low value in place.
void buildGravelBed (PresetBuild& build)
{
    setParam (build, "reactor", -30.0f);
    setParam (build, "mix", 30.0f);
    setMacroName (build, 1, "GRIT");
    setMacroName (build, 2, "AIR");
    setMacroName (build, 3, "BODY");

    auto destroy = sceneD (build);

    auto master = masterOf (destroy);
    legacyDistA (master, "GERMANIUM", 18.0f, 1.0f, 0.5f, 0.0f, 0.0f, 0.0f);
    // Bands 0 and 7 have no links, so they stay at 150 and 7500 whatever the macros do. BODY works
    // on band 1 instead.
    legacyEqBand (master, 0, 150.0f, 0.0f, 1.0f);
    legacyEqBand (master, 7, 7500.0f, 0.0f, 1.0f);
    addMacroLink (master, 1, "dsDrive", 0.2f);
    addMacroLink (master, 1, "dsOut", -0.05f);
    addMacroLink (master, 2, "dsTone", 0.4f);
    addMacroLink (master, 3, "eq1g", 0.2f);

    setCore (destroy, 0.6f);

    auto enhance = sceneE (build);

    auto body = addBand (enhance, 100.0f, 600.0f);
    legacyDistA (body, "TRANSFORMER IRON", 5.0f, 0.7f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (body, 1, 200.0f, 2.0f, 0.7f);
    addMacroLink (body, 1, "dsDrive", 0.2f);
    addMacroLink (body, 3, "eq1g", 0.2f);

    auto top = addBand (enhance, 600.0f, 20000.0f);
    legacyDistA (top, "CONSOLE GLOW", 4.0f, 0.5f, 0.4f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (top, 6, 9000.0f, 2.5f, 0.7f);
    addMacroLink (top, 1, "dsDrive", 0.2f);
    // This is the largest eq6g amount in the group, twice the 0.2 used in Warm Breath, so AIR has
    // a wide reach here.
    addMacroLink (top, 2, "eq6g", 0.4f);

    setCoreAmount (enhance, "coreAir", 1.0f);
}

// The master combines an amp, a distortion and two filter slots, and the macros spread over all
// three. The enhance scene below is an ordinary three-band layout with its top band undistorted.
void buildPhoneCall (PresetBuild& build)
{
    setParam (build, "reactor", -20.0f);
    setMacroName (build, 1, "DRIVE");
    setMacroName (build, 2, "TONE");
    setMacroName (build, 3, "BODY");

    auto destroy = sceneD (build);

    auto master = masterOf (destroy);
    legacyAmp (master, "TELEPHONE", 4.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f);
    legacyDistA (master, "BIT CRUSH", 6.0f, 0.3f, 0.3f, 0.0f, 0.0f, 0.0f);
    addMacroLink (master, 1, "dsDrive", 0.2f);
    // DRIVE raises dsMix by 0.4 next to its 0.2 of drive, so a turn mainly blends in more of the
    // crushed signal. There is no dsOut link to offset it.
    addMacroLink (master, 1, "dsMix", 0.4f);
    addMacroLink (master, 2, "amTreble", 0.32f);
    addMacroLink (master, 3, "amBass", 0.4f);
    addMacroLink (master, 3, "dsBias", 0.3f);
    // The ids in this string tie everything together: setSlot fills f1 and f2, and a link target
    // is the slot id plus the parameter name, so f1 and Freq give f1Freq. Renaming a slot means
    // changing the order, the setSlot call, the property and the link.
    withOrder (master, "f1,f2");
    setSlot (master, "f1", {{"Mode", 1.0f}, {"Slope", 1.0f}, {"Freq", 330.0f}});
    setSlot (master, "f2", {{"Mode", 0.0f}, {"Slope", 1.0f}, {"Freq", 3300.0f}});
    setProp (master, "f1Freq_f", false);
    setProp (master, "f2Freq_f", false);
    // BODY lowers f1 from 330 and TONE raises f2 from 3300, so turning up either one moves the two
    // filters further apart. The opposite signs are what make both macros widen the sound.
    addMacroLink (master, 3, "f1Freq", -0.2f);
    addMacroLink (master, 2, "f2Freq", 0.2f);

    // Only this body and the Radio Ghost one set the destroy core to 0; the others give it a
    // positive amount.
    setCore (destroy, 0.0f);

    auto enhance = sceneE (build);

    auto body = addBand (enhance, 80.0f, 500.0f);
    legacyDistA (body, "TRIODE WARM", 4.0f, 0.6f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (body, 1, 200.0f, 2.0f, 0.7f);
    addMacroLink (body, 1, "dsDrive", 0.2f);
    addMacroLink (body, 3, "eq1g", 0.2f);

    auto voice = addBand (enhance, 500.0f, 5000.0f);
    legacyDistA (voice, "CONSOLE GLOW", 5.0f, 0.5f, 0.4f, 0.0f, 0.0f, 0.0f);
    legacyDynamics (voice, "VOCAL", -22.0f, 3.0f, 0.4f, 1.0f, 10.0f, 150.0f, 0.0f, false);
    addMacroLink (voice, 1, "dsDrive", 0.2f);

    auto air = addBand (enhance, 5000.0f, 20000.0f);
    setProp (air, "dsOn", false);
    legacyEqBand (air, 6, 11000.0f, 3.0f, 0.7f);
    addMacroLink (air, 2, "eq6g", 0.2f);

    setCoreAmount (enhance, "corePresence", 1.0f);
}

// The layout follows the phone preset, with amp, distortion and two filters on the master, but the
// filters start closer together, at 400 and 3000 instead of 330 and 3300. An amp model is chosen
// here as well.
void buildRadioGhost (PresetBuild& build)
{
    setParam (build, "reactor", -40.0f);
    setMacroName (build, 1, "CRUSH");
    setMacroName (build, 2, "TONE");
    setMacroName (build, 3, "BODY");

    auto destroy = sceneD (build);

    auto master = masterOf (destroy);
    legacyAmp (master, "WALKIE TALKIE", 8.0f, 0.0f, 0.0f, 0.0f, 0.9f, 0.0f);
    legacyAmpModel (master, "GERMANIUM PRE", 0.5f);
    legacyDistA (master, "RATE CRUSH", 6.0f, 0.4f, 0.3f, 0.0f, 0.0f, 0.0f);
    addMacroLink (master, 1, "dsDrive", 0.2f);
    addMacroLink (master, 1, "dsMix", 0.4f);
    addMacroLink (master, 2, "amTreble", 0.4f);
    addMacroLink (master, 3, "amBass", 0.35f);
    // BODY has three targets on this channel, amBass, dsBias and f1Freq, so a change to any one of
    // these amounts shifts the balance of the whole macro.
    addMacroLink (master, 3, "dsBias", 0.3f);
    withOrder (master, "f1,f2");
    setSlot (master, "f1", {{"Mode", 1.0f}, {"Slope", 1.0f}, {"Freq", 400.0f}});
    setSlot (master, "f2", {{"Mode", 0.0f}, {"Slope", 1.0f}, {"Freq", 3000.0f}});
    addMacroLink (master, 3, "f1Freq", -0.2f);
    addMacroLink (master, 2, "f2Freq", 0.2f);

    setCore (destroy, 0.0f);

    auto enhance = sceneE (build);

    auto body = addBand (enhance, 100.0f, 800.0f);
    // Of the two enhance bands only this one uses an algorithm that markTapeSlots looks for. The
    // Radio Ghost trim of 0.27 dB therefore applies to this band, and the room band keeps its
    // gain.
    legacyDistA (body, "TAPE 15 IPS", 5.0f, 0.7f, 0.6f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (body, 1, 220.0f, 2.0f, 0.7f);
    addMacroLink (body, 1, "dsDrive", 0.2f);
    addMacroLink (body, 3, "eq1g", 0.32f);

    auto room = addBand (enhance, 800.0f, 20000.0f);
    legacyDistA (room, "CONSOLE GLOW", 3.0f, 0.5f, 0.4f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (room, 6, 8000.0f, 2.5f, 0.7f);
    addMacroLink (room, 1, "dsDrive", 0.2f);
    addMacroLink (room, 2, "eq6g", 0.2f);

    setCoreAmount (enhance, "coreAir", 1.1f);
}

// Macro 2 is BITE, and no macro is named AIR. BITE works on the upper destroy band and on the
// forward band, so the air band has no links at all.
void buildPresenceLift (PresetBuild& build)
{
    setParam (build, "reactor", 30.0f);
    setMacroName (build, 1, "DRIVE");
    setMacroName (build, 2, "BITE");
    setMacroName (build, 3, "BODY");

    auto destroy = sceneD (build);

    auto nasal = addBand (destroy, 400.0f, 2500.0f);
    legacyDistA (nasal, "JFET BOOST", 12.0f, 0.6f, 0.6f, -0.2f, 0.0f, 0.0f);
    addMacroLink (nasal, 1, "dsDrive", 0.26f);
    addMacroLink (nasal, 1, "dsOut", -0.065f);
    // The sign is negative on purpose: BODY lowers dsTone in this band while slightly raising its
    // gain, so the band gets fuller rather than brighter. BITE does the reverse to dsTone in the
    // band above.
    addMacroLink (nasal, 3, "dsTone", -0.4f);
    addMacroLink (nasal, 3, "gain", 0.06f);

    auto bite = addBand (destroy, 2500.0f, 9000.0f);
    legacyDistA (bite, "OP-AMP CLIP", 8.0f, 0.3f, 0.5f, -0.4f, 0.0f, 0.0f);
    addMacroLink (bite, 1, "dsDrive", 0.26f);
    addMacroLink (bite, 2, "dsTone", 0.4f);
    // BITE adds a little channel gain with the tone, so the band comes forward as it brightens.
    // DRIVE has no dsOut link here, unlike in the nasal band.
    addMacroLink (bite, 2, "gain", 0.08f);

    setCore (destroy, 0.4f);

    auto enhance = sceneE (build);

    auto body = addBand (enhance, 100.0f, 500.0f);
    legacyDistA (body, "TRIODE WARM", 4.0f, 0.5f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (body, 1, 200.0f, 1.5f, 0.7f);
    addMacroLink (body, 1, "dsDrive", 0.2f);
    addMacroLink (body, 3, "eq1g", 0.26f);

    auto forward = addBand (enhance, 500.0f, 6000.0f);
    legacyDistA (forward, "MID SCREAMER", 6.0f, 0.4f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (forward, 4, 3500.0f, 2.5f, 1.0f);
    legacyDynamics (forward, "VOCAL", -20.0f, 3.0f, 0.4f, 1.0f, 10.0f, 150.0f, 0.0f, false);
    addMacroLink (forward, 1, "dsDrive", 0.2f);
    addMacroLink (forward, 2, "eq4g", 0.2f);

    auto air = addBand (enhance, 6000.0f, 18000.0f);
    setProp (air, "dsOn", false);
    // This lift of 2.5 at 10000 is fixed, since no link targets eq6g in this preset.
    legacyEqBand (air, 6, 10000.0f, 2.5f, 0.7f);

    setCoreAmount (enhance, "corePresence", 1.3f);
}

void buildSilkLead (PresetBuild& build)
{
    setParam (build, "reactor", 25.0f);
    setMacroName (build, 1, "DRIVE");
    setMacroName (build, 2, "AIR");
    setMacroName (build, 3, "BODY");

    auto destroy = sceneD (build);

    auto master = masterOf (destroy);
    legacyDistA (master, "GERMANIUM", 9.0f, 0.6f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (master, 0, 120.0f, 0.0f, 1.0f);
    addMacroLink (master, 1, "dsDrive", 0.4f);
    addMacroLink (master, 1, "dsMix", 0.3f);
    // DRIVE raises both dsDrive and dsMix, so dsOut takes back more than usual: a quarter of 0.4
    // would be 0.1, and this is 0.125.
    addMacroLink (master, 1, "dsOut", -0.125f);
    addMacroLink (master, 2, "dsTone", 0.4f);
    addMacroLink (master, 3, "eq1g", 0.2f);

    setCore (destroy, 0.6f);

    auto enhance = sceneE (build);

    auto body = addBand (enhance, 60.0f, 400.0f);
    legacyDistA (body, "TRANSFORMER IRON", 5.0f, 0.7f, 0.4f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (body, 1, 150.0f, 1.5f, 0.7f);
    addMacroLink (body, 1, "dsDrive", 0.26f);
    addMacroLink (body, 3, "eq1g", 0.2f);

    // Both enhance bands use the same algorithm and the same 0.26 drive link, so DRIVE colours the
    // whole range evenly. The split at 400 mainly lets BODY and AIR act on separate EQ bands.
    auto sheen = addBand (enhance, 400.0f, 20000.0f);
    legacyDistA (sheen, "TRANSFORMER IRON", 4.0f, 0.6f, 0.4f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (sheen, 6, 10000.0f, 2.5f, 0.7f);
    addMacroLink (sheen, 1, "dsDrive", 0.26f);
    addMacroLink (sheen, 2, "eq6g", 0.2f);

    setCoreAmount (enhance, "coreConsole", 1.2f);
}

// SMASH works in three ways: it drives the distortions in both scenes, pushes the c1 slot on the
// master, and lowers the dynamics threshold in the top enhance band.
void buildVoxSqueeze (PresetBuild& build)
{
    setParam (build, "reactor", 35.0f);
    setMacroName (build, 1, "SMASH");
    setMacroName (build, 2, "AIR");
    setMacroName (build, 3, "BODY");

    auto destroy = sceneD (build);

    auto master = masterOf (destroy);
    legacyDistA (master, "TAPE CRUSH", 14.0f, 0.8f, 0.6f, 0.0f, 0.0f, 0.0f);
    withOrder (master, "c1");
    // The slot starts with an input of 10 against a ceiling of -3. SMASH raises the input and
    // leaves the ceiling alone, so a turn pushes the signal harder into the limit instead of just
    // making it louder.
    setSlot (master, "c1", {{"Input", 10.0f}, {"Ceil", -3.0f}, {"Knee", 0.6f}, {"Mix", 1.0f}});
    addMacroLink (master, 1, "dsDrive", 0.26f);
    addMacroLink (master, 1, "c1Input", 0.221f);
    addMacroLink (master, 2, "dsTone", 0.52f);
    addMacroLink (master, 3, "dsBias", 0.3f);

    setCoreAmount (destroy, "coreOtt", 1.2f);

    auto enhance = sceneE (build);

    auto body = addBand (enhance, 80.0f, 600.0f);
    legacyDistA (body, "TAPE CRUSH", 5.0f, 0.5f, 0.4f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (body, 1, 200.0f, 1.5f, 0.7f);
    addMacroLink (body, 1, "dsDrive", 0.2f);
    addMacroLink (body, 3, "eq1g", 0.26f);

    auto top = addBand (enhance, 600.0f, 20000.0f);
    legacyDistA (top, "TAPE CRUSH", 5.0f, 0.5f, 0.4f, 0.0f, 0.0f, 0.0f);
    legacyDynamics (top, "VOCAL", -26.0f, 5.0f, 0.6f, 1.0f, 8.0f, 120.0f, 2.0f, false);
    legacyEqBand (top, 6, 10000.0f, 2.0f, 0.7f);
    addMacroLink (top, 1, "dsDrive", 0.2f);
    // The amount must stay negative: it lowers the threshold from its start of -26, so more of the
    // signal is compressed as SMASH goes up. A positive amount would ease the compression while
    // the drive rises.
    addMacroLink (top, 1, "dyThr", -0.12f);
    addMacroLink (top, 2, "eq6g", 0.2f);

    setCore (enhance, 0.6f);
}

// Both scenes widen the sound with an s1 slot, on the master in destroy and on the sheen band in
// enhance. This is also the only body in the group that sets msMode.
void buildChoirBloom (PresetBuild& build)
{
    setParam (build, "reactor", 45.0f);
    setParam (build, "msMode", 1.0f);
    setMacroName (build, 1, "DRIVE");
    setMacroName (build, 2, "AIR");
    setMacroName (build, 3, "BODY");

    auto destroy = sceneD (build);

    auto master = masterOf (destroy);
    legacyDistA (master, "WEST COAST", 10.0f, 0.5f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (master, 7, 10000.0f, 0.0f, 1.0f);
    addMacroLink (master, 1, "dsDrive", 0.2f);
    addMacroLink (master, 1, "dsOut", -0.05f);
    addMacroLink (master, 2, "dsTone", 0.4f);
    addMacroLink (master, 3, "eq1g", 0.2f);
    withOrder (master, "s1");
    setSlot (master, "s1", {{"Delay", 20.0f}, {"Width", 1.0f}, {"LowMono", 140.0f}, {"Mix", 1.0f}});

    setCore (destroy, 0.6f);

    auto enhance = sceneE (build);

    auto body = addBand (enhance, 100.0f, 800.0f);
    legacyDistA (body, "TRIODE WARM", 4.0f, 0.5f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (body, 1, 250.0f, 1.5f, 0.7f);
    // DRIVE is stronger on the enhance bands, at 0.32, than on the destroy master, at 0.2. Vocal
    // Halo has it the other way round, so do not copy amounts between the two without checking the
    // scene.
    addMacroLink (body, 1, "dsDrive", 0.32f);
    addMacroLink (body, 3, "eq1g", 0.32f);

    auto sheen = addBand (enhance, 800.0f, 20000.0f);
    legacyDistA (sheen, "CONSOLE GLOW", 4.0f, 0.5f, 0.4f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (sheen, 6, 11000.0f, 3.0f, 0.6f);
    addMacroLink (sheen, 1, "dsDrive", 0.32f);
    addMacroLink (sheen, 2, "eq6g", 0.2f);
    withOrder (sheen, "s1");
    // Slots belong to a channel, so the id s1 can be used again: these values go to the sheen band
    // and leave the master's slot alone. Delay is 14 here against 20 there, and LowMono is 120
    // against 140.
    setSlot (sheen, "s1", {{"Delay", 14.0f}, {"Width", 1.0f}, {"LowMono", 120.0f}, {"Mix", 1.0f}});

    setCoreAmount (enhance, "coreAir", 1.4f);
}

} // namespace kolvaray::presets
