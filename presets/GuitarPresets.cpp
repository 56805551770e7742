/*
 * Sets up nine guitar presets, each as a function that fills the PresetBuild it receives. The
 * usual pattern is reactor and mix first, then the macro names, then sceneD and sceneE with their
 * channels, macro links and core amount. In most presets sceneD puts a distortion and an amp on
 * the master channel, while sceneE splits the signal into bands, some of which carry an amp of
 * their own. Macro 1 is the drive control in both scenes, and the remaining macros shape tone,
 * body or space. The channel handles share state with the build, so nothing has to be returned.
 */
#include "presets/PresetBodies.h"

namespace kolvaray::presets
{

// Macro 1 raises drive in two stages on the master, the distortion and the amp, and takes a little
// back through dsOut. On the other side it reaches the low band's distortion and the middle band's
// amp, but not the top band, which has neither.
void buildAmpInABox (PresetBuild& build)
{
    setParam (build, "reactor", -25.0f);

    setMacroName (build, 1, "DRIVE");
    setMacroName (build, 2, "TONE");
    setMacroName (build, 3, "BODY");

    auto d = sceneD (build);
    auto master = masterOf (d);
    legacyDistA (master, "TRIODE WARM", 8.0f, 0.7f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyAmp (master, "4x12 VINTAGE", 16.0f, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f);
    // The model is chosen separately from the cabinet named in legacyAmp and is set after it. The
    // same pairing appears wherever a cabinet other than SPRING TANK is used here.
    legacyAmpModel (master, "BRIT STACK", 0.5f);
    addMacroLink (master, 1, "dsDrive", 0.2f);
    addMacroLink (master, 1, "dsOut", -0.05f);
    addMacroLink (master, 1, "amGain", 0.15f);
    addMacroLink (master, 2, "amTreble", 0.35f);
    addMacroLink (master, 2, "dsTone", 0.5f);
    addMacroLink (master, 3, "amBass", 0.26f);
    setCore (d, 0.5f);

    auto e = sceneE (build);
    auto low = addBand (e, 80.0f, 400.0f);
    legacyDistA (low, "TRIODE WARM", 4.0f, 0.6f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (low, 1, 160.0f, 2.0f, 0.7f);
    addMacroLink (low, 1, "dsDrive", 0.26f);
    addMacroLink (low, 3, "eq1g", 0.2f);
    // BODY raises the band's own level as well as its EQ gain, so the low end grows by both
    // amounts.
    addMacroLink (low, 3, "gain", 0.08f);

    // Bands meet at shared edges, here 400 and 5000. Change both calls when moving one, or the
    // bands would overlap or leave a gap.
    auto mid = addBand (e, 400.0f, 5000.0f);
    legacyAmp (mid, "1x12 CLOSED BACK", 5.0f, 0.0f, 0.0f, 1.0f, 0.6f, 0.0f);
    legacyAmpModel (mid, "CLEAN TWO-STAGE", 0.5f);
    addMacroLink (mid, 1, "amGain", 0.26f);
    addMacroLink (mid, 2, "amTreble", 0.2f);

    auto top = addBand (e, 5000.0f, 16000.0f);
    // No distortion is set up on this band, so dsOn is cleared and only the EQ shapes it.
    setProp (top, "dsOn", false);
    legacyEqBand (top, 6, 8000.0f, 2.5f, 0.7f);
    addMacroLink (top, 2, "eq6g", 0.2f);
    setCoreAmount (e, "coreAir", 0.9f);
}

// Both scenes use the same cabinet and amp model with different settings, 12 on the master against
// 6 on the upper band. Changing the amp on one side alone would make the two sides differ in
// character as well as in strength.
void buildOpenBackChime (PresetBuild& build)
{
    setParam (build, "reactor", 25.0f);

    setMacroName (build, 1, "DRIVE");
    setMacroName (build, 2, "TONE");
    setMacroName (build, 3, "BODY");

    auto d = sceneD (build);
    auto master = masterOf (d);
    legacyDistA (master, "BLUES BREAK", 12.0f, 0.7f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyAmp (master, "2x10 OPEN BACK", 12.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f);
    legacyAmpModel (master, "CLEAN TWO-STAGE", 0.5f);
    addMacroLink (master, 1, "dsDrive", 0.2f);
    addMacroLink (master, 1, "dsOut", -0.05f);
    addMacroLink (master, 1, "amGain", 0.15f);
    addMacroLink (master, 2, "amTreble", 0.2f);
    addMacroLink (master, 3, "amBass", 0.2f);
    setCore (d, 0.5f);

    auto e = sceneE (build);
    auto low = addBand (e, 80.0f, 500.0f);
    legacyDistA (low, "TRIODE WARM", 4.0f, 0.6f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (low, 1, 200.0f, 1.5f, 0.7f);
    addMacroLink (low, 1, "dsDrive", 0.2f);
    addMacroLink (low, 3, "eq1g", 0.25f);
    addMacroLink (low, 3, "gain", 0.1f);

    auto top = addBand (e, 500.0f, 16000.0f);
    legacyAmp (top, "2x10 OPEN BACK", 6.0f, 0.0f, 0.0f, 2.0f, 1.0f, 0.0f);
    legacyAmpModel (top, "CLEAN TWO-STAGE", 0.5f);
    addMacroLink (top, 1, "amGain", 0.2f);
    addMacroLink (top, 2, "amTreble", 0.2f);
    setCoreAmount (e, "coreAir", 1.2f);
}

// The destroy side uses two bands instead of the master, so its two fuzzes each get their own
// range, split at 600. TONE reaches only the high band there and BODY only the low one.
void buildFuzzWall (PresetBuild& build)
{
    setParam (build, "reactor", -50.0f);
    setParam (build, "mix", 85.0f);

    setMacroName (build, 1, "FUZZ");
    setMacroName (build, 2, "TONE");
    setMacroName (build, 3, "BODY");

    auto d = sceneD (build);
    auto low = addBand (d, 80.0f, 600.0f);
    legacyDistA (low, "GERMANIUM", 18.0f, 1.0f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyAmp (low, "4x12 OFF-AXIS", 6.0f, 0.0f, 0.0f, 0.0f, 1.0f, -3.0f);
    legacyAmpModel (low, "STARVED PLATE", 0.5f);
    addMacroLink (low, 1, "dsDrive", 0.2f);
    addMacroLink (low, 3, "amBass", 0.2f);

    auto high = addBand (d, 600.0f, 8000.0f);
    legacyDistA (high, "SILICON SQUARE", 20.0f, 0.8f, 0.5f, 0.0f, 0.0f, 0.0f);
    addMacroLink (high, 1, "dsDrive", 0.2f);
    // Only the high band lowers its output as FUZZ goes up. The low band has no dsOut link, so its
    // level is not held back in the same way.
    addMacroLink (high, 1, "dsOut", -0.05f);
    addMacroLink (high, 2, "dsTone", 0.4f);
    setCore (d, 0.5f);

    auto e = sceneE (build);
    // The prefix in eLow and eTop keeps these handles apart from the destroy bands, which live in
    // the same function scope.
    auto eLow = addBand (e, 80.0f, 500.0f);
    legacyDistA (eLow, "TRIODE WARM", 4.0f, 0.6f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (eLow, 1, 200.0f, 1.5f, 0.7f);
    addMacroLink (eLow, 1, "dsDrive", 0.2f);
    addMacroLink (eLow, 3, "eq1g", 0.2f);

    auto eTop = addBand (e, 500.0f, 16000.0f);
    legacyAmp (eTop, "SPRING TANK", 4.0f, 0.0f, 0.0f, 1.5f, 0.5f, 0.0f);
    legacyEqBand (eTop, 6, 8000.0f, 2.5f, 0.7f);
    addMacroLink (eTop, 1, "amGain", 0.2f);
    addMacroLink (eTop, 2, "eq6g", 0.2f);
    setCoreAmount (e, "coreAir", 1.1f);
}

// MID SCREAMER appears on both sides, at 10 in front of the amp on the master and at 5 on the
// middle band alone. The enhance side has no amp at all, so TONE and BODY act there through EQ
// gains.
void buildBritCrunch (PresetBuild& build)
{
    setParam (build, "reactor", -20.0f);

    setMacroName (build, 1, "DRIVE");
    setMacroName (build, 2, "TONE");
    setMacroName (build, 3, "BODY");

    auto d = sceneD (build);
    auto master = masterOf (d);
    legacyDistA (master, "MID SCREAMER", 10.0f, 0.6f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyAmp (master, "2x12 ALNICO", 18.0f, 0.0f, 2.0f, 1.0f, 1.0f, 0.0f);
    legacyAmpModel (master, "BRIT CLASS-A", 0.5f);
    addMacroLink (master, 1, "dsDrive", 0.2f);
    addMacroLink (master, 1, "dsOut", -0.05f);
    addMacroLink (master, 1, "amGain", 0.15f);
    addMacroLink (master, 2, "amTreble", 0.26f);
    addMacroLink (master, 3, "amBass", 0.2f);
    setCore (d, 0.4f);

    auto e = sceneE (build);
    auto low = addBand (e, 80.0f, 400.0f);
    legacyDistA (low, "TRANSFORMER IRON", 4.0f, 0.6f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (low, 1, 150.0f, 1.5f, 0.7f);
    addMacroLink (low, 1, "dsDrive", 0.2f);
    addMacroLink (low, 3, "eq1g", 0.32f);

    auto mid = addBand (e, 400.0f, 5000.0f);
    legacyDistA (mid, "MID SCREAMER", 5.0f, 0.4f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (mid, 4, 2500.0f, 2.0f, 1.0f);
    // Macro 1 is the only one that reaches this band, so its lift of 2 at 2500 is fixed.
    addMacroLink (mid, 1, "dsDrive", 0.2f);

    auto top = addBand (e, 5000.0f, 16000.0f);
    setProp (top, "dsOn", false);
    legacyEqBand (top, 6, 9000.0f, 2.5f, 0.7f);
    addMacroLink (top, 2, "eq6g", 0.26f);
    setCoreAmount (e, "corePresence", 1.1f);
}

// The same small cabinet and model serve both sides, at 14 on the master and at 4 on the upper
// band, where an EQ band is added.
void buildTweedBreak (PresetBuild& build)
{
    setParam (build, "reactor", -20.0f);

    setMacroName (build, 1, "DRIVE");
    setMacroName (build, 2, "TONE");
    setMacroName (build, 3, "BODY");

    auto d = sceneD (build);
    auto master = masterOf (d);
    legacyDistA (master, "BLUES BREAK", 12.0f, 0.8f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyAmp (master, "1x8 TWEED", 14.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f);
    legacyAmpModel (master, "TWEED BREAKUP", 0.5f);
    addMacroLink (master, 1, "dsDrive", 0.2f);
    addMacroLink (master, 1, "dsOut", -0.05f);
    addMacroLink (master, 1, "amGain", 0.15f);
    addMacroLink (master, 2, "amTreble", 0.35f);
    addMacroLink (master, 2, "dsTone", 0.3f);
    addMacroLink (master, 3, "amBass", 0.35f);
    setCore (d, 0.5f);

    auto e = sceneE (build);
    auto low = addBand (e, 80.0f, 600.0f);
    legacyDistA (low, "TRIODE WARM", 5.0f, 0.7f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (low, 1, 180.0f, 2.0f, 0.7f);
    addMacroLink (low, 1, "dsDrive", 0.26f);
    addMacroLink (low, 3, "eq1g", 0.2f);
    addMacroLink (low, 3, "gain", 0.08f);

    auto top = addBand (e, 600.0f, 14000.0f);
    legacyAmp (top, "1x8 TWEED", 4.0f, 0.0f, 0.0f, 1.0f, 0.5f, 0.0f);
    legacyAmpModel (top, "TWEED BREAKUP", 0.5f);
    legacyEqBand (top, 6, 8000.0f, 2.0f, 0.7f);
    addMacroLink (top, 1, "amGain", 0.26f);
    // TONE is linked to the EQ gain here and not to amTreble, so on this side it moves only the
    // region around 8000.
    addMacroLink (top, 2, "eq6g", 0.2f);
    setCoreAmount (e, "coreAir", 0.9f);
}

// Has the strongest reactor setting in this group, -60, and the highest mix among the presets here
// that set one, 90. All three enhance bands avoid the amp, which is used on the master only.
void buildWallOfStacks (PresetBuild& build)
{
    setParam (build, "reactor", -60.0f);
    setParam (build, "mix", 90.0f);

    setMacroName (build, 1, "GRIT");
    setMacroName (build, 2, "TONE");
    setMacroName (build, 3, "BODY");

    auto d = sceneD (build);
    auto master = masterOf (d);
    legacyDistA (master, "HIGH GAIN STACK", 20.0f, 1.0f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyAmp (master, "4x12 MODERN", 12.0f, 1.0f, -1.0f, 1.0f, 1.0f, -4.0f);
    legacyAmpModel (master, "MODERN HIGH GAIN", 0.5f);
    legacyEqBand (master, 0, 90.0f, 0.0f, 1.0f);
    addMacroLink (master, 1, "dsDrive", 0.25f);
    addMacroLink (master, 1, "dsOut", -0.05f);
    // GRIT moves the amp's mid control, where the other presets here with an amp on the master
    // link macro 1 to amGain. The amp's gain therefore stays as set, and extra drive comes from
    // the distortion.
    addMacroLink (master, 1, "amMid", 0.25f);
    addMacroLink (master, 2, "amTreble", 0.4f);
    addMacroLink (master, 2, "dsTone", 0.3f);
    addMacroLink (master, 3, "amBass", 0.2f);
    setCore (d, 0.5f);

    auto e = sceneE (build);
    auto low = addBand (e, 60.0f, 300.0f);
    legacyDistA (low, "TRANSFORMER IRON", 10.0f, 0.7f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (low, 1, 140.0f, 2.0f, 0.7f);
    addMacroLink (low, 1, "dsDrive", 0.2f);
    addMacroLink (low, 3, "eq1g", 0.2f);

    auto mid = addBand (e, 300.0f, 4000.0f);
    legacyDistA (mid, "PENTODE PUSH", 10.0f, 0.5f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (mid, 4, 2000.0f, 2.0f, 1.0f);
    addMacroLink (mid, 1, "dsDrive", 0.2f);

    auto top = addBand (e, 4000.0f, 16000.0f);
    setProp (top, "dsOn", false);
    legacyEqBand (top, 6, 9000.0f, 3.0f, 0.7f);
    addMacroLink (top, 2, "eq6g", 0.338f);
    setCoreAmount (e, "corePresence", 1.2f);
}

// The one preset in this group with a fourth macro. SPACE needs both its name at index 4 and its
// two amMix links, one in each scene; without either link it would do nothing on that side.
void buildSpringSurf (PresetBuild& build)
{
    setParam (build, "reactor", 25.0f);

    setMacroName (build, 1, "DRIVE");
    setMacroName (build, 2, "TONE");
    setMacroName (build, 3, "BODY");
    setMacroName (build, 4, "SPACE");

    auto d = sceneD (build);
    auto master = masterOf (d);
    legacyDistA (master, "PENTODE PUSH", 14.0f, 0.7f, 0.6f, 0.0f, 0.0f, 0.0f);
    legacyAmp (master, "SPRING TANK", 8.0f, 0.0f, 0.0f, 1.0f, 0.7f, 0.0f);
    addMacroLink (master, 1, "dsDrive", 0.32f);
    addMacroLink (master, 1, "dsOut", -0.08f);
    addMacroLink (master, 1, "amGain", 0.24f);
    addMacroLink (master, 2, "amTreble", 0.32f);
    addMacroLink (master, 3, "amBass", 0.455f);
    // Raising amMix blends in more of the SPRING TANK, so SPACE changes how much of it is heard
    // while DRIVE changes how hard it is driven.
    addMacroLink (master, 4, "amMix", 0.3f);
    setCore (d, 0.5f);

    auto e = sceneE (build);
    auto low = addBand (e, 80.0f, 500.0f);
    legacyDistA (low, "TRIODE WARM", 4.0f, 0.5f, 0.4f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (low, 1, 180.0f, 1.5f, 0.7f);
    addMacroLink (low, 1, "dsDrive", 0.26f);
    addMacroLink (low, 3, "eq1g", 0.3f);

    auto top = addBand (e, 500.0f, 16000.0f);
    legacyAmp (top, "SPRING TANK", 4.0f, 0.0f, 0.0f, 1.5f, 0.5f, 0.0f);
    legacyEqBand (top, 6, 9000.0f, 3.0f, 0.7f);
    addMacroLink (top, 1, "amGain", 0.26f);
    addMacroLink (top, 2, "eq6g", 0.2f);
    addMacroLink (top, 4, "amMix", 0.4f);
    setCoreAmount (e, "coreAir", 1.2f);
}

// The three distortions sit in separate frequency bands on the destroy side, not one after
// another. Macro 1 uses the same pair of amounts on all three, 0.26 on drive and -0.065 on output,
// so they move together; changing one band alone would tilt the balance as DRIVE turns.
void buildPedalStack (PresetBuild& build)
{
    setParam (build, "reactor", -40.0f);

    setMacroName (build, 1, "DRIVE");
    setMacroName (build, 2, "TONE");
    setMacroName (build, 3, "BODY");

    auto d = sceneD (build);
    auto low = addBand (d, 80.0f, 600.0f);
    legacyDistA (low, "MID SCREAMER", 26.4f, 0.7f, 0.5f, 0.0f, 0.0f, 0.0f);
    addMacroLink (low, 1, "dsDrive", 0.26f);
    addMacroLink (low, 1, "dsOut", -0.065f);
    addMacroLink (low, 3, "gain", 0.08f);

    auto mid = addBand (d, 600.0f, 3000.0f);
    legacyDistA (mid, "SILICON SQUARE", 26.4f, 0.5f, 0.5f, -0.2f, 0.0f, 0.0f);
    addMacroLink (mid, 1, "dsDrive", 0.26f);
    addMacroLink (mid, 1, "dsOut", -0.065f);

    auto top = addBand (d, 3000.0f, 10000.0f);
    legacyDistA (top, "OP-AMP CLIP", 17.6f, 0.3f, 0.5f, -0.4f, 0.0f, 0.0f);
    addMacroLink (top, 1, "dsDrive", 0.26f);
    addMacroLink (top, 1, "dsOut", -0.065f);
    addMacroLink (top, 2, "dsTone", 0.4f);
    // TONE brightens the top band in two ways, through dsTone and through the level of the whole
    // band.
    addMacroLink (top, 2, "gain", 0.08f);
    setCore (d, 0.4f);

    auto e = sceneE (build);
    auto eLow = addBand (e, 80.0f, 600.0f);
    legacyDistA (eLow, "TRIODE WARM", 5.0f, 0.6f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (eLow, 1, 200.0f, 1.5f, 0.7f);
    addMacroLink (eLow, 1, "dsDrive", 0.2f);
    addMacroLink (eLow, 3, "eq1g", 0.26f);

    auto eMid = addBand (e, 600.0f, 3000.0f);
    legacyDistA (eMid, "MID SCREAMER", 5.0f, 0.4f, 0.5f, 0.0f, 0.0f, 0.0f);
    addMacroLink (eMid, 1, "dsDrive", 0.2f);

    auto eTop = addBand (e, 3000.0f, 12000.0f);
    setProp (eTop, "dsOn", false);
    legacyEqBand (eTop, 6, 8000.0f, 2.5f, 0.7f);
    addMacroLink (eTop, 2, "eq6g", 0.32f);
    // Uses the single core value for this scene, where the other guitar presets set one named core
    // amount.
    setCore (e, 0.8f);
}

// Both sides use bands only, with two on the destroy side and three on the enhance side. AIR
// reaches just the highest band of each, through dsTone on one and EQ gain on the other.
void buildAcousticBloom (PresetBuild& build)
{
    setParam (build, "reactor", 35.0f);

    setMacroName (build, 1, "DRIVE");
    setMacroName (build, 2, "AIR");
    setMacroName (build, 3, "BODY");

    auto d = sceneD (build);
    auto low = addBand (d, 100.0f, 800.0f);
    legacyDistA (low, "GERMANIUM", 10.0f, 0.5f, 0.5f, 0.0f, 0.0f, 0.0f);
    addMacroLink (low, 1, "dsDrive", 0.2f);
    addMacroLink (low, 1, "dsOut", -0.05f);
    addMacroLink (low, 3, "gain", 0.128f);

    auto high = addBand (d, 800.0f, 8000.0f);
    legacyDistA (high, "TAPE CRUSH", 12.0f, 0.6f, 0.6f, 0.0f, 0.0f, 0.0f);
    addMacroLink (high, 1, "dsDrive", 0.2f);
    addMacroLink (high, 1, "dsOut", -0.05f);
    addMacroLink (high, 2, "dsTone", 0.52f);
    setCore (d, 0.3f);

    auto e = sceneE (build);
    auto eLow = addBand (e, 60.0f, 300.0f);
    legacyDistA (eLow, "TAPE 15 IPS", 4.0f, 0.6f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (eLow, 1, 140.0f, 2.0f, 0.7f);
    addMacroLink (eLow, 1, "dsDrive", 0.2f);
    addMacroLink (eLow, 3, "eq1g", 0.2f);

    auto eMid = addBand (e, 300.0f, 6000.0f);
    legacyDistA (eMid, "TAPE 15 IPS", 4.0f, 0.5f, 0.4f, 0.0f, 0.0f, 0.0f);
    addMacroLink (eMid, 1, "dsDrive", 0.2f);

    auto eTop = addBand (e, 6000.0f, 20000.0f);
    setProp (eTop, "dsOn", false);
    // The gain starts slightly negative, so with AIR at rest this band is a cut of 1 at 11000. The
    // positive link below first works that cut off before it can become a boost.
    legacyEqBand (eTop, 6, 11000.0f, -1.0f, 0.7f);
    addMacroLink (eTop, 2, "eq6g", 0.2f);
    setCoreAmount (e, "coreAir", 1.2f);
}

} // namespace kolvaray::presets
