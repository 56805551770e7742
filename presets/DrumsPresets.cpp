/*
 * Sets up nine drum presets, each written as a function that fills the PresetBuild it is handed
 * and returns nothing. A function names its macros, sets reactor and sometimes mix, then
 * configures sceneD before sceneE. Within a scene it takes either the single master channel or a
 * row of frequency bands, gives each channel its processing, and links macros to that channel's
 * parameters. The channel handles are locals that are never written back, so their edits reach the
 * build through state they share with it. One macro usually has links on several channels in both
 * scenes, so its links have to be read together.
 */
#include "presets/PresetBodies.h"

namespace kolvaray::presets
{

// The destroy side runs the whole signal through one slot chain, while the enhance side splits it
// into three bands. AIR moves d1Tone on the first side and the high band's eq6g on the second, and
// BODY moves d1Bias on the first and the low band on the second.
void buildParallelSmash (PresetBuild& build)
{
    setMacroName (build, 1, "SMASH");
    setMacroName (build, 2, "AIR");
    setMacroName (build, 3, "BODY");
    setParam (build, "reactor", -35);
    setParam (build, "mix", 65);

    auto destroy = sceneD (build);
    auto master = masterOf (destroy);
    withOrder (master, "d1,c1,e1");
    // The algorithm is looked up by name when the preset is built and passed as a float, because a
    // slot takes one list of names paired with numbers.
    setSlot (master, "d1",
             {{"Algo", (float) distAlgorithmByName ("HARD CLIP")}, {"Drive", 34}, {"Char", 0.6}, {"Mix", 1}});
    setSlot (master, "k1", {{"Mode", 1}, {"Thr", -40}, {"Ratio", 20}, {"Atk", 0.5}, {"Rel", 80}, {"Makeup", 8}});
    setSlot (master, "c1", {{"Input", 24}, {"Ceil", -8}, {"Knee", 0.15}, {"Mix", 1}});
    // The gain rests at 0, so this EQ band stays flat until macro 1 moves it through the e1eq6g
    // link below.
    setSlot (master, "e1", {{"eq6f", 6000}, {"eq6g", 0}, {"eq6q", 0.7}});
    // On a channel built from slots, a link name is the slot id followed by the slot's parameter:
    // d1 and Drive give d1Drive, e1 and eq6g give e1eq6g. Renaming a slot means renaming its links
    // too.
    addMacroLink (master, 1, "d1Drive", 0.4f);
    // The amount is positive, so the ceiling rises from -8 as the drive goes up.
    addMacroLink (master, 1, "c1Ceil", 0.15f);
    addMacroLink (master, 1, "e1eq6g", 0.3f);
    addMacroLink (master, 2, "d1Tone", 0.4f);
    addMacroLink (master, 3, "d1Bias", 0.39f);
    // An amount of 0 switches the core off for this scene, as the Clean preset does for both of
    // its scenes.
    setCore (destroy, 0);

    auto enhance = sceneE (build);
    // Each band starts where the one before it ends, here 30 to 180, 180 to 5000 and 5000 to
    // 20000. Moving an edge means changing both calls that share it, or the bands would overlap or
    // leave a gap.
    auto low = addBand (enhance, 30, 180);
    legacyDistA (low, "TRANSFORMER IRON", 5, 0.7f, 0.5f, 0, 0, 0);
    legacyEqBand (low, 1, 90, 2.5f, 0.7f);
    addMacroLink (low, 1, "dsDrive", 0.15f);
    addMacroLink (low, 3, "eq1g", 0.25f);
    // dsDrive on this band now has two links, so macros 1 and 3 both move it.
    addMacroLink (low, 3, "dsDrive", 0.1f);

    auto mid = addBand (enhance, 180, 5000);
    legacyDistA (mid, "CONSOLE GLOW", 4, 0.5f, 0.4f, 0, 0, 0);
    legacyDynamics (mid, "DRUM", -20, 3, 0.4f, 1, 10, 150, 0, false);
    addMacroLink (mid, 1, "dsDrive", 0.2f);
    // A negative amount pulls the threshold down as the macro goes up, so the dynamics act on more
    // of the signal.
    addMacroLink (mid, 1, "dyThr", -0.12f);

    auto high = addBand (enhance, 5000, 20000);
    // This band gets EQ only. dsOn is cleared because no legacyDistA call sets up a distortion for
    // it.
    setProp (high, "dsOn", false);
    legacyEqBand (high, 6, 10000, 3, 0.7f);
    addMacroLink (high, 2, "eq6g", 0.4f);
    setCore (enhance, 0.6f);
}

// The two scenes are split independently, at 120 and 1500 on the destroy side but at 110 and 1200
// on the enhance side. BITE is the high band's level on the first side and the click band's EQ
// gain on the second.
void buildKickAnvil (PresetBuild& build)
{
    setMacroName (build, 1, "DRIVE");
    setMacroName (build, 2, "BITE");
    setMacroName (build, 3, "SUB");
    setParam (build, "reactor", -35);

    auto destroy = sceneD (build);
    auto low = addBand (destroy, 30, 120);
    legacyDistA (low, "TRIODE WARM", 8, 0.8f, 0.5f, 0, 0, 0);
    addMacroLink (low, 1, "dsDrive", 0.2f);
    // Drive and output are linked in opposite directions, so part of the level that extra drive
    // adds is taken back at the output.
    addMacroLink (low, 1, "dsOut", -0.05f);
    // gain carries no section prefix because it belongs to the band itself; SUB moves it without
    // touching dsDrive.
    addMacroLink (low, 3, "gain", 0.12f);

    auto mid = addBand (destroy, 120, 1500);
    legacyDistA (mid, "OP-AMP CLIP", 10, 0.4f, 0.5f, 0, 0, 0);
    addMacroLink (mid, 1, "dsDrive", 0.2f);

    auto high = addBand (destroy, 1500, 6000);
    legacyDistA (high, "SILICON SQUARE", 14, 0.5f, 0.4f, 0, 0, 0);
    addMacroLink (high, 1, "dsDrive", 0.2f);
    addMacroLink (high, 2, "gain", 0.1f);
    setCore (destroy, 0.5f);

    auto enhance = sceneE (build);
    auto sub = addBand (enhance, 30, 110);
    legacyDistA (sub, "TRANSFORMER IRON", 6, 0.9f, 0.5f, 0, 0, 0);
    legacyEqBand (sub, 1, 70, 3, 0.7f);
    addMacroLink (sub, 1, "dsDrive", 0.2f);
    addMacroLink (sub, 3, "eq1g", 0.4f);

    auto body = addBand (enhance, 110, 1200);
    setProp (body, "dsOn", false);
    // No macro is linked to this band, so the cut of 2 at 350 is fixed.
    legacyEqBand (body, 3, 350, -2, 1.2f);

    auto click = addBand (enhance, 1200, 8000);
    legacyDistA (click, "CONSOLE GLOW", 4, 0.5f, 0.4f, 0, 0, 0);
    legacyEqBand (click, 4, 3500, 2.5f, 1);
    addMacroLink (click, 1, "dsDrive", 0.2f);
    addMacroLink (click, 2, "eq4g", 0.2f);
    setCoreAmount (enhance, "coreGlue", 1.2f);
}

// SNAP works only on the top band of each scene: distortion mix and band level on the destroy
// side, EQ gain on the enhance side. Neither middle band has a link for macro 2 or 3.
void buildSnareCrack (PresetBuild& build)
{
    setMacroName (build, 1, "DRIVE");
    setMacroName (build, 2, "SNAP");
    setMacroName (build, 3, "BODY");
    setParam (build, "reactor", -25);

    auto destroy = sceneD (build);
    auto low = addBand (destroy, 150, 600);
    legacyDistA (low, "TAPE 15 IPS", 9, 0.8f, 0.5f, 0, 0, 0);
    addMacroLink (low, 1, "dsDrive", 0.2f);
    addMacroLink (low, 3, "gain", 0.156f);

    auto mid = addBand (destroy, 600, 3000);
    legacyDistA (mid, "HIGH GAIN STACK", 12, 0.5f, 0.5f, 0, 0, 0);
    legacyDynamics (mid, "DRUM", -24, 5, 0.6f, 1, 10, 150, 0, false);
    addMacroLink (mid, 1, "dsDrive", 0.2f);

    auto high = addBand (destroy, 3000, 12000);
    legacyDistA (high, "BIT CRUSH", 8, 0.4f, 0.4f, 0, 0, 0);
    // Macro 2 raises the mix of the crushed signal and, with the next link, the level of the whole
    // band, so the two changes add up.
    addMacroLink (high, 2, "dsMix", 0.52f);
    addMacroLink (high, 2, "gain", 0.078f);
    setCore (destroy, 0.6f);

    auto enhance = sceneE (build);
    auto body = addBand (enhance, 120, 500);
    legacyDistA (body, "TRIODE WARM", 5, 0.7f, 0.5f, 0, 0, 0);
    legacyEqBand (body, 1, 200, 2, 0.8f);
    addMacroLink (body, 1, "dsDrive", 0.2f);
    addMacroLink (body, 3, "eq1g", 0.2f);

    auto crack = addBand (enhance, 500, 4000);
    legacyDistA (crack, "CONSOLE GLOW", 4, 0.5f, 0.4f, 0, 0, 0);
    legacyDynamics (crack, "DRUM", -22, 3, 0.5f, 1, 10, 150, 0, false);
    addMacroLink (crack, 1, "dsDrive", 0.2f);

    auto snap = addBand (enhance, 4000, 18000);
    setProp (snap, "dsOn", false);
    legacyEqBand (snap, 6, 9000, 5, 0.7f);
    addMacroLink (snap, 2, "eq6g", 0.26f);
    setCoreAmount (enhance, "coreGlue", 1.3f);
}

// Where macro 1 raises dsDrive it also lowers dsOut by roughly a third of that depth: 0.26 against
// 0.078 on the destroy side, 0.25 against 0.08 on the enhance side. Keep the pair in proportion
// when changing either.
void buildOverheadSilk (PresetBuild& build)
{
    setMacroName (build, 1, "DRIVE");
    setMacroName (build, 2, "SIZZLE");
    setMacroName (build, 3, "BODY");
    setParam (build, "reactor", 35);

    auto destroy = sceneD (build);
    auto low = addBand (destroy, 200, 3000);
    legacyDistA (low, "TAPE CRUSH", 12, 0.6f, 0.6f, 0, 0, 0);
    legacyDynamics (low, "OTT", -26, 6, 0.6f, 1, 10, 150, 0, false);
    addMacroLink (low, 1, "dsDrive", 0.26f);
    addMacroLink (low, 1, "dsOut", -0.078f);
    addMacroLink (low, 3, "gain", 0.08f);

    auto high = addBand (destroy, 3000, 20000);
    legacyDistA (high, "BIT CRUSH", 9, 0.5f, 0.4f, 0, 0, 0);
    addMacroLink (high, 1, "dsDrive", 0.26f);
    addMacroLink (high, 1, "dsOut", -0.078f);
    addMacroLink (high, 2, "dsMix", 0.4f);
    addMacroLink (high, 2, "gain", 0.06f);
    setCore (destroy, 0.5f);

    auto enhance = sceneE (build);
    auto body = addBand (enhance, 60, 400);
    legacyDistA (body, "TRIODE WARM", 4, 0.5f, 0.5f, 0, 0, 0);
    legacyEqBand (body, 1, 150, 1.5f, 0.7f);
    addMacroLink (body, 1, "dsDrive", 0.25f);
    addMacroLink (body, 1, "dsOut", -0.08f);
    addMacroLink (body, 3, "eq1g", 0.2f);

    auto mid = addBand (enhance, 400, 5000);
    setProp (mid, "dsOn", false);
    // The middle band has no macro links, so this lift of 0.5 stays put while the bands around it
    // move.
    legacyEqBand (mid, 4, 3000, 0.5f, 1);

    auto air = addBand (enhance, 5000, 20000);
    legacyDistA (air, "CHEBYSHEV", 9, 0.5f, 0.5f, 0, 0, 0);
    legacyEqBand (air, 6, 11000, 8, 0.7f);
    addMacroLink (air, 1, "dsDrive", 0.25f);
    addMacroLink (air, 1, "dsOut", -0.08f);
    addMacroLink (air, 1, "dsMix", 0.3f);
    addMacroLink (air, 2, "eq6g", 0.2f);
    setCoreAmount (enhance, "coreAir", 1.3f);
}

// Both scenes use the master channel but set it up in two styles. The destroy side uses the legacy
// calls and links names such as dsDrive; the enhance side uses slots and links names such as
// d1Drive. A link has to follow the style its channel was built with.
void buildBusSmack (PresetBuild& build)
{
    setMacroName (build, 1, "SMASH");
    setMacroName (build, 2, "TONE");
    setMacroName (build, 3, "BODY");
    setParam (build, "reactor", -20);
    setParam (build, "mix", 70);

    auto destroy = sceneD (build);
    auto hit = masterOf (destroy);
    legacyDistA (hit, "TRANSFORMER IRON", 8, 0.8f, 0.5f, 0, 0, 0);
    legacyDynamics (hit, "DRUM", -20, 6, 0.6f, 1, 15, 120, 0, false);
    addMacroLink (hit, 1, "dsDrive", 0.2f);
    addMacroLink (hit, 1, "dyThr", -0.12f);
    // Makeup rises with the lowered threshold, giving back level that the heavier gain reduction
    // takes away.
    addMacroLink (hit, 1, "dyMakeup", 0.15f);
    addMacroLink (hit, 2, "dsTone", 0.4f);
    addMacroLink (hit, 3, "dsBias", 0.3f);
    setCoreAmount (destroy, "coreDrive", 1.2f);
    setCoreAmount (destroy, "coreGrunge", 0.8f);

    auto enhance = sceneE (build);
    auto polish = masterOf (enhance);
    // The EQ is placed before c1, so its boost at 80 is held by the ceiling. Parallel Smash puts
    // e1 last, where a boost comes after the ceiling.
    withOrder (polish, "d1,e1,c1");
    setSlot (polish, "d1", {{"Algo", (float) distAlgorithmByName ("TRANSFORMER IRON")}, {"Drive", 6}, {"Mix", 0.7}});
    setSlot (polish, "e1", {{"eq1f", 80}, {"eq1g", 2.5}, {"eq1q", 0.7}});
    setSlot (polish, "c1", {{"Input", 8}, {"Ceil", -2}, {"Knee", 0.6}, {"Mix", 1}});
    addMacroLink (polish, 1, "d1Drive", 0.25f);
    // More input is pushed against a ceiling that no macro moves, so macro 1 makes c1 work harder.
    addMacroLink (polish, 1, "c1Input", 0.17f);
    addMacroLink (polish, 2, "d1Tone", 0.5f);
    addMacroLink (polish, 3, "e1eq1g", 0.52f);
    setCoreAmount (enhance, "coreGlue", 1.4f);
}

// BODY is macro 2 and BITE is macro 3 here, while the other drum presets in this group that have a
// BODY macro keep it at 3. Links copied from them need their numbers changed.
void buildTomThump (PresetBuild& build)
{
    setMacroName (build, 1, "DRIVE");
    setMacroName (build, 2, "BODY");
    setMacroName (build, 3, "BITE");
    setParam (build, "reactor", -35);

    auto destroy = sceneD (build);
    auto low = addBand (destroy, 50, 250);
    legacyDistA (low, "TRIODE WARM", 10, 0.8f, 0.5f, 0, 0, 0);
    addMacroLink (low, 1, "dsDrive", 0.2f);
    addMacroLink (low, 1, "dsOut", -0.05f);
    addMacroLink (low, 2, "gain", 0.08f);

    auto mid = addBand (destroy, 250, 2500);
    legacyDistA (mid, "PENTODE PUSH", 12, 0.6f, 0.6f, 0, 0, 0);
    addMacroLink (mid, 1, "dsDrive", 0.2f);
    addMacroLink (mid, 3, "gain", 0.12f);
    addMacroLink (mid, 3, "dsChar", 0.4f);

    auto high = addBand (destroy, 2500, 9000);
    legacyDistA (high, "GERMANIUM", 12, 0.4f, 0.5f, 0, 0, 0);
    addMacroLink (high, 1, "dsDrive", 0.2f);
    addMacroLink (high, 3, "gain", 0.2f);
    // BITE raises the distortion mix as well as the band level on this band, whereas on the middle
    // band it raises dsChar with the level.
    addMacroLink (high, 3, "dsMix", 0.4f);
    setCore (destroy, 0.5f);

    auto enhance = sceneE (build);
    auto thud = addBand (enhance, 40, 220);
    legacyDistA (thud, "TRANSFORMER IRON", 6, 0.8f, 0.5f, 0, 0, 0);
    legacyEqBand (thud, 1, 100, 3, 0.7f);
    addMacroLink (thud, 1, "dsDrive", 0.2f);
    addMacroLink (thud, 2, "eq1g", 0.2f);

    auto push = addBand (enhance, 220, 2500);
    legacyDistA (push, "CONSOLE GLOW", 4, 0.5f, 0.4f, 0, 0, 0);
    legacyEqBand (push, 3, 800, 1.5f, 1);
    addMacroLink (push, 1, "dsDrive", 0.2f);

    auto top = addBand (enhance, 2500, 12000);
    setProp (top, "dsOn", false);
    legacyEqBand (top, 6, 7000, 2.5f, 0.7f);
    addMacroLink (top, 3, "eq6g", 0.32f);
    setCoreAmount (enhance, "coreGlue", 1.2f);
}

// The destroy side has a single channel, so each macro has several links there. The enhance side
// spreads the same controls over three bands, with one link per macro on each band it reaches.
void buildTapeKit (PresetBuild& build)
{
    setMacroName (build, 1, "DRIVE");
    setMacroName (build, 2, "GLUE");
    setMacroName (build, 3, "AIR");
    setParam (build, "reactor", 35);

    auto destroy = sceneD (build);
    auto chew = masterOf (destroy);
    legacyDistA (chew, "TAPE CRUSH", 9, 1, 0.8f, 0, 0, 0);
    legacyDynamics (chew, "DRUM", -22, 8, 0.7f, 1, 10, 150, 0, false);
    addMacroLink (chew, 1, "dsDrive", 0.55f);
    addMacroLink (chew, 1, "dsOut", -0.15f);
    // GLUE lowers the threshold, raises the ratio and adds makeup together. Changing one amount
    // alone shifts the balance between compression and loudness.
    addMacroLink (chew, 2, "dyThr", -0.4f);
    addMacroLink (chew, 2, "dyRatio", 0.25f);
    addMacroLink (chew, 2, "dyMakeup", 0.4f);
    addMacroLink (chew, 3, "dsTone", 0.4f);
    addMacroLink (chew, 1, "dsChar", 0.3f);
    addMacroLink (chew, 2, "dsBias", 0.3f);
    setCore (destroy, 0.35f);

    auto enhance = sceneE (build);
    auto low = addBand (enhance, 30, 200);
    legacyDistA (low, "TAPE 15 IPS", 7, 0.9f, 0.5f, 0, 0, 0);
    legacyEqBand (low, 1, 100, 2, 0.7f);
    addMacroLink (low, 1, "dsDrive", 0.2f);

    auto mid = addBand (enhance, 200, 6000);
    legacyDistA (mid, "TAPE 15 IPS", 8, 1, 0.5f, 0, 0, 0);
    legacyDynamics (mid, "GLUE", -18, 3, 0.4f, 1, 10, 150, 0, false);
    addMacroLink (mid, 1, "dsDrive", 0.2f);
    addMacroLink (mid, 2, "dyThr", -0.25f);

    auto air = addBand (enhance, 6000, 20000);
    setProp (air, "dsOn", false);
    legacyEqBand (air, 6, 12000, 2.5f, 0.7f);
    addMacroLink (air, 3, "eq6g", 0.2f);
    setCoreAmount (enhance, "coreGlue", 1.1f);
}

// The destroy side feeds the full signal through a distortion and an amp, and both are linked, so
// DRIVE and TONE each move two stages at once.
void buildGarageKit (PresetBuild& build)
{
    setMacroName (build, 1, "DRIVE");
    setMacroName (build, 2, "TONE");
    setMacroName (build, 3, "BODY");
    setParam (build, "reactor", -40);
    setParam (build, "mix", 60);

    auto destroy = sceneD (build);
    auto room = masterOf (destroy);
    legacyDistA (room, "BLUES BREAK", 12, 0.7f, 0.5f, 0, 0, 0);
    legacyAmp (room, "SMALL ROOM", 8, 0, 0, 0, 0.6f, 0);
    legacyAmpModel (room, "CONSOLE PRE", 0.5f);
    addMacroLink (room, 1, "dsDrive", 0.2f);
    addMacroLink (room, 1, "amGain", 0.2f);
    addMacroLink (room, 2, "amTreble", 0.45f);
    addMacroLink (room, 2, "dsTone", 0.5f);
    addMacroLink (room, 3, "amBass", 0.39f);
    setCore (destroy, 0.7f);

    auto enhance = sceneE (build);
    auto low = addBand (enhance, 40, 200);
    legacyDistA (low, "TRIODE WARM", 5, 0.7f, 0.5f, 0, 0, 0);
    legacyEqBand (low, 1, 110, 2, 0.7f);
    addMacroLink (low, 1, "dsDrive", 0.2f);
    addMacroLink (low, 3, "eq1g", 0.2f);

    auto high = addBand (enhance, 200, 6000);
    legacyDistA (high, "CONSOLE GLOW", 4, 0.5f, 0.4f, 0, 0, 0);
    legacyDynamics (high, "DRUM", -20, 3, 0.4f, 1, 10, 150, 0, false);
    addMacroLink (high, 1, "dsDrive", 0.2f);
    addMacroLink (high, 2, "dsTone", 1);
    // Core amounts can be set one by one by name; this scene sets two of them and the destroy
    // scene uses the single setCore value.
    setCoreAmount (enhance, "corePresence", 1);
    setCoreAmount (enhance, "coreAir", 0.8f);
}

// Only two macros are named and only those two are linked. The bands begin at 2000 and 2500, so
// none of this processing is aimed at the low end.
void buildHatSizzle (PresetBuild& build)
{
    setMacroName (build, 1, "CRUSH");
    setMacroName (build, 2, "SIZZLE");
    setParam (build, "reactor", 20);

    auto destroy = sceneD (build);
    auto low = addBand (destroy, 2000, 7000);
    legacyDistA (low, "RATE CRUSH", 8, 0.5f, 0.4f, 0, 0, 0);
    addMacroLink (low, 1, "dsDrive", 0.26f);
    addMacroLink (low, 1, "dsMix", 0.26f);
    // dsOut falls at half the depth at which drive and mix rise, 0.13 against 0.26, since both of
    // those make the band louder. The high band repeats the same three amounts, so the two bands
    // stay matched.
    addMacroLink (low, 1, "dsOut", -0.13f);

    auto high = addBand (destroy, 7000, 20000);
    legacyDistA (high, "BIT CRUSH", 12, 0.6f, 0.4f, 0, 0, 0);
    addMacroLink (high, 1, "dsDrive", 0.26f);
    addMacroLink (high, 1, "dsMix", 0.26f);
    addMacroLink (high, 1, "dsOut", -0.13f);
    addMacroLink (high, 2, "gain", 0.104f);
    setCore (destroy, 0.3f);

    auto enhance = sceneE (build);
    auto upper = addBand (enhance, 2500, 7000);
    legacyDistA (upper, "CONSOLE GLOW", 4, 0.5f, 0.4f, 0, 0, 0);
    legacyEqBand (upper, 4, 4500, 2, 1);
    addMacroLink (upper, 1, "dsDrive", 0.2f);

    auto top = addBand (enhance, 7000, 20000);
    legacyDistA (top, "HALF WAVE", 7, 0.3f, 0.3f, 0, 0, 0);
    legacyEqBand (top, 6, 12000, 3, 0.7f);
    addMacroLink (top, 1, "dsDrive", 0.2f);
    addMacroLink (top, 2, "eq6g", 0.2f);
    setCoreAmount (enhance, "coreAir", 1.4f);
}

} // namespace kolvaray::presets
