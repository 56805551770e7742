/*
 * Builds six factory presets by writing host parameters, macro names and the two scenes of the
 * ENGINE tree. Each builder sets its parameters and names first, then fills SCENE_D and SCENE_E
 * with bands or MASTER settings, using older stage setters whose properties the upgrade later
 * turns into modules. Macros tie the scenes together: each macro a builder names has links in
 * both, and macro 1 drives "dsDrive" wherever a distortion is set. Nothing checks a result here,
 * so a mistyped name or knob does not halt a build; look in the build's messages.
 */
#include "presets/PresetBodies.h"

#include "engine/model/Identifiers.h"

namespace kolvaray::presets
{

// Both scenes use the same four ranges, 30-150, 150-800, 800-4000 and 4000-18000 Hz. Neighbours
// share an edge, so moving one means changing two bands per scene, or a gap or overlap appears.
void buildEverythingBurns (PresetBuild& build)
{
    setParam (build, "reactor", -100.0f);
    // Only this builder and buildBlackHole write "mix"; the other four leave it at whatever value
    // it had before the build.
    setParam (build, "mix", 100.0f);
    setMacroName (build, 1, "DRIVE");
    setMacroName (build, 2, "AIR");
    setMacroName (build, 3, "BODY");
    setMacroName (build, 4, "BITE");

    const auto d = sceneD (build);
    const auto dLow = addBand (d, 30.0f, 150.0f);
    // The floats are drive 14, mix 0.6, character 0.5, tone 0, bias 0 and out -4. They are
    // positional, so a swapped pair compiles without complaint.
    legacyDistA (dLow, "DESTRUCTOR", 14.0f, 0.6f, 0.5f, 0.0f, 0.0f, -4.0f);
    addMacroLink (dLow, 1, "dsDrive", 0.15f);
    // Opposite in sign to the drive link, so macro 1 lowers the output as it raises the drive.
    // Both links survive because a new one replaces an old one only when macro and knob both
    // match.
    addMacroLink (dLow, 1, "dsOut", -0.05f);
    addMacroLink (dLow, 3, "gain", 0.08f);

    const auto dLowMid = addBand (d, 150.0f, 800.0f);
    legacyDistA (dLowMid, "HIGH GAIN STACK", 16.0f, 0.7f, 0.5f, 0.0f, 0.0f, -4.0f);
    addMacroLink (dLowMid, 1, "dsDrive", 0.15f);
    addMacroLink (dLowMid, 1, "dsOut", -0.05f);

    const auto dHighMid = addBand (d, 800.0f, 4000.0f);
    legacyDistA (dHighMid, "SINE FOLD", 12.0f, 0.6f, 0.5f, -0.2f, 0.0f, -3.0f);
    addMacroLink (dHighMid, 1, "dsDrive", 0.15f);
    addMacroLink (dHighMid, 1, "dsOut", -0.05f);
    addMacroLink (dHighMid, 4, "gain", 0.08f);

    const auto dHigh = addBand (d, 4000.0f, 18000.0f);
    legacyDistA (dHigh, "BIT CRUSH", 8.0f, 0.35f, 0.4f, -0.3f, 0.0f, -3.0f);
    addMacroLink (dHigh, 1, "dsDrive", 0.15f);
    addMacroLink (dHigh, 1, "dsOut", -0.05f);
    addMacroLink (dHigh, 2, "dsTone", 0.4f);
    addMacroLink (dHigh, 2, "gain", 0.08f);
    setCore (d, 1.1f);

    const auto e = sceneE (build);
    const auto eLow = addBand (e, 30.0f, 150.0f);
    legacyDistA (eLow, "TRANSFORMER IRON", 12.0f, 0.8f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (eLow, 1, 80.0f, 3.5f, 0.7f);
    addMacroLink (eLow, 1, "dsDrive", 0.2f);
    // The digit in the knob name has to match the EQ band set above: band 1 goes with "eq1g", as
    // bands 4 and 6 go with "eq4g" and "eq6g" below.
    addMacroLink (eLow, 3, "eq1g", 0.2f);

    const auto eLowMid = addBand (e, 150.0f, 800.0f);
    legacyDistA (eLowMid, "TAPE 15 IPS", 10.0f, 0.6f, 0.5f, 0.0f, 0.0f, 0.0f);
    addMacroLink (eLowMid, 1, "dsDrive", 0.2f);

    const auto eHighMid = addBand (e, 800.0f, 4000.0f);
    legacyDistA (eHighMid, "CONSOLE GLOW", 10.0f, 0.5f, 0.4f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (eHighMid, 4, 2500.0f, 2.0f, 1.0f);
    addMacroLink (eHighMid, 1, "dsDrive", 0.2f);
    addMacroLink (eHighMid, 4, "eq4g", 0.2f);

    const auto eHigh = addBand (e, 4000.0f, 18000.0f);
    // Stored as a bool, since setProp keeps the type it is given. This band gets no legacyDistA
    // call, so its character comes from the EQ band and its macro 2 link.
    setProp (eHigh, "dsOn", false);
    legacyEqBand (eHigh, 6, 10000.0f, 4.0f, 0.7f);
    addMacroLink (eHigh, 2, "eq6g", 0.26f);
    setCoreAmount (e, "coreAir", 1.3f);
}

// The scenes split at different points: D at 2000 Hz within 100-18000, E at 300 and 5000 Hz within
// 60-20000. Edges therefore need to agree only inside a scene.
void buildBrokenGlass (PresetBuild& build)
{
    setParam (build, "reactor", -50.0f);
    setMacroName (build, 1, "FOLD");
    setMacroName (build, 2, "AIR");
    setMacroName (build, 3, "BODY");

    const auto d = sceneD (build);
    const auto dLow = addBand (d, 100.0f, 2000.0f);
    legacyDistA (dLow, "RATE CRUSH", 8.0f, 0.4f, 0.4f, 0.0f, 0.0f, 0.0f);
    addMacroLink (dLow, 1, "dsDrive", 0.15f);
    addMacroLink (dLow, 3, "gain", 0.128f);

    const auto dHigh = addBand (d, 2000.0f, 18000.0f);
    legacyDistA (dHigh, "LOCKHART FOLD", 14.0f, 0.7f, 0.5f, 0.0f, 0.0f, 0.0f);
    addMacroLink (dHigh, 1, "dsDrive", 0.2f);
    addMacroLink (dHigh, 2, "dsTone", 0.4f);
    setCore (d, 0.5f);

    const auto e = sceneE (build);
    const auto low = addBand (e, 60.0f, 300.0f);
    legacyDistA (low, "TRIODE WARM", 4.0f, 0.5f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (low, 1, 130.0f, 2.0f, 0.7f);
    addMacroLink (low, 1, "dsDrive", 0.2f);
    addMacroLink (low, 3, "eq1g", 0.2f);

    const auto mid = addBand (e, 300.0f, 5000.0f);
    legacyDistA (mid, "CONSOLE GLOW", 4.0f, 0.5f, 0.4f, 0.0f, 0.0f, 0.0f);
    addMacroLink (mid, 1, "dsDrive", 0.2f);

    const auto high = addBand (e, 5000.0f, 20000.0f);
    setProp (high, "dsOn", false);
    legacyEqBand (high, 6, 12000.0f, 4.0f, 0.7f);
    addMacroLink (high, 2, "eq6g", 0.25f);
    setCoreAmount (e, "coreAir", 1.4f);
    setCoreAmount (e, "coreExciter", 1.2f);
}

// SCENE_D adds no bands and works on its MASTER channel alone, while SCENE_E has three bands from
// 30 to 16000 Hz.
void buildBlackHole (PresetBuild& build)
{
    setParam (build, "reactor", -60.0f);
    setParam (build, "mix", 70.0f);
    setMacroName (build, 1, "DRIVE");
    setMacroName (build, 2, "TONE");
    setMacroName (build, 3, "SUB");

    const auto d = sceneD (build);
    const auto master = masterOf (d);
    legacyDistA (master, "DESTRUCTOR", 14.0f, 0.6f, 0.6f, 0.0f, 0.0f, 0.0f);
    // After the cabinet come gain 6, bass 3, mid 0, treble 0, mix 0.8 and out 0. The bass of 3 is
    // the starting point that macro 3 moves through "amBass".
    legacyAmp (master, "PILLOW", 6.0f, 3.0f, 0.0f, 0.0f, 0.8f, 0.0f);
    addMacroLink (master, 1, "dsDrive", 0.2f);
    addMacroLink (master, 1, "dsOut", -0.05f);
    addMacroLink (master, 2, "dsTone", 0.4f);
    addMacroLink (master, 3, "amBass", 0.2f);

    // The same MASTER node as above, because masterOf looks it up and never creates one. The order
    // and slot values land beside the distortion and amp properties already written.
    const auto filtered = masterOf (d);
    withOrder (filtered, "f2");
    // Slot id and short name are joined, so this writes "f2Mode" 0, "f2Slope" 2 and "f2Freq" 650,
    // all as doubles. The id has to be the one used in the order text.
    setSlot (filtered, "f2", {{"Mode", 0.0f}, {"Slope", 2.0f}, {"Freq", 650.0f}});
    setCore (d, 0.0f);

    const auto e = sceneE (build);
    const auto low = addBand (e, 30.0f, 160.0f);
    legacyDistA (low, "TRANSFORMER IRON", 7.0f, 0.9f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (low, 1, 60.0f, 6.0f, 0.7f);
    addMacroLink (low, 1, "dsDrive", 0.2f);
    addMacroLink (low, 3, "eq1g", 0.2f);

    const auto mid = addBand (e, 160.0f, 3000.0f);
    legacyDistA (mid, "TAPE 15 IPS", 5.0f, 0.6f, 0.5f, 0.0f, 0.0f, 0.0f);
    addMacroLink (mid, 1, "dsDrive", 0.2f);

    const auto high = addBand (e, 3000.0f, 16000.0f);
    setProp (high, "dsOn", false);
    // The gain starts at 0, where the other builders give band 6 a gain of 3 or 4, so a lift here
    // comes from the macro 2 link below.
    legacyEqBand (high, 6, 8000.0f, 0.0f, 0.7f);
    addMacroLink (high, 2, "eq6g", 0.26f);
    setCoreAmount (e, "coreConsole", 1.2f);
}

// SCENE_D covers 60-6000 Hz in two bands, a narrower span than the 30-16000 Hz of the three bands
// in SCENE_E.
void buildRattleBox (PresetBuild& build)
{
    setParam (build, "reactor", -40.0f);
    setMacroName (build, 1, "DRIVE");
    setMacroName (build, 2, "AIR");
    setMacroName (build, 3, "BODY");

    const auto d = sceneD (build);
    const auto dLow = addBand (d, 60.0f, 500.0f);
    legacyDistA (dLow, "BLOWN SPEAKER", 24.0f, 0.7f, 0.5f, 0.0f, 0.0f, 0.0f);
    addMacroLink (dLow, 1, "dsDrive", 0.2f);
    addMacroLink (dLow, 3, "gain", 0.08f);

    const auto dHigh = addBand (d, 500.0f, 6000.0f);
    legacyDistA (dHigh, "CROSSOVER GAP", 28.0f, 0.6f, 0.5f, 0.0f, 0.0f, 0.0f);
    addMacroLink (dHigh, 1, "dsDrive", 0.2f);
    addMacroLink (dHigh, 2, "dsTone", 0.4f);
    addMacroLink (dHigh, 2, "gain", 0.06f);
    setCore (d, 0.5f);

    const auto e = sceneE (build);
    const auto low = addBand (e, 30.0f, 160.0f);
    legacyDistA (low, "TRANSFORMER IRON", 6.0f, 0.8f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (low, 1, 70.0f, 3.0f, 0.7f);
    addMacroLink (low, 1, "dsDrive", 0.2f);
    addMacroLink (low, 3, "eq1g", 0.2f);

    const auto mid = addBand (e, 160.0f, 3000.0f);
    legacyDistA (mid, "CONSOLE GLOW", 4.0f, 0.5f, 0.4f, 0.0f, 0.0f, 0.0f);
    // In order: threshold -20, ratio 3, depth 0.5, mix 1, attack 10, release 150, makeup 0, clip
    // off.
    legacyDynamics (mid, "DRUM", -20.0f, 3.0f, 0.5f, 1.0f, 10.0f, 150.0f, 0.0f, false);
    addMacroLink (mid, 1, "dsDrive", 0.2f);

    const auto high = addBand (e, 3000.0f, 16000.0f);
    setProp (high, "dsOn", false);
    legacyEqBand (high, 6, 9000.0f, 3.0f, 0.7f);
    addMacroLink (high, 2, "eq6g", 0.26f);
    setCoreAmount (e, "coreGlue", 1.3f);
}

// Both scenes share the ranges 40-180, 180-2000 and 2000-9000 Hz, and all six bands carry a
// distortion. Macro 1 reaches further in SCENE_E, with drive links of 0.26 against 0.2 in SCENE_D.
void buildChaosGarden (PresetBuild& build)
{
    setParam (build, "reactor", -55.0f);
    setMacroName (build, 1, "DRIVE");
    setMacroName (build, 2, "TONE");
    setMacroName (build, 3, "BODY");

    const auto d = sceneD (build);
    const auto dLow = addBand (d, 40.0f, 180.0f);
    legacyDistA (dLow, "TRIODE WARM", 8.0f, 0.8f, 0.5f, 0.0f, 0.0f, 0.0f);
    addMacroLink (dLow, 1, "dsDrive", 0.2f);
    addMacroLink (dLow, 3, "gain", 0.104f);

    const auto dMid = addBand (d, 180.0f, 2000.0f);
    legacyDistA (dMid, "DESTRUCTOR", 14.0f, 0.6f, 0.6f, 0.0f, 0.0f, 0.0f);
    addMacroLink (dMid, 1, "dsDrive", 0.2f);
    addMacroLink (dMid, 2, "dsTone", 0.4f);

    const auto dHigh = addBand (d, 2000.0f, 9000.0f);
    legacyDistA (dHigh, "DAC MELT", 12.0f, 0.5f, 0.5f, 0.0f, 0.0f, 0.0f);
    addMacroLink (dHigh, 1, "dsDrive", 0.2f);
    addMacroLink (dHigh, 2, "dsTone", 0.4f);
    addMacroLink (dHigh, 2, "gain", 0.08f);
    setCore (d, 0.5f);

    const auto e = sceneE (build);
    const auto eLow = addBand (e, 40.0f, 180.0f);
    legacyDistA (eLow, "TRIODE WARM", 10.0f, 0.7f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (eLow, 1, 90.0f, 2.5f, 0.7f);
    addMacroLink (eLow, 1, "dsDrive", 0.26f);
    addMacroLink (eLow, 3, "eq1g", 0.2f);

    const auto eMid = addBand (e, 180.0f, 2000.0f);
    legacyDistA (eMid, "TAPE 15 IPS", 8.0f, 0.5f, 0.5f, 0.0f, 0.0f, 0.0f);
    addMacroLink (eMid, 1, "dsDrive", 0.26f);

    const auto eHigh = addBand (e, 2000.0f, 9000.0f);
    legacyDistA (eHigh, "CONSOLE GLOW", 8.0f, 0.5f, 0.4f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (eHigh, 4, 4000.0f, 2.0f, 1.0f);
    addMacroLink (eHigh, 1, "dsDrive", 0.26f);
    addMacroLink (eHigh, 2, "eq4g", 0.2f);
    setCoreAmount (e, "coreAir", 1.2f);
}

// Like buildBlackHole, this shapes SCENE_D on its MASTER channel without bands; SCENE_E has three
// bands from 60 to 18000 Hz.
void buildDialTone (PresetBuild& build)
{
    setParam (build, "reactor", -30.0f);
    setMacroName (build, 1, "FOLD");
    setMacroName (build, 2, "AIR");
    setMacroName (build, 3, "BODY");

    const auto d = sceneD (build);
    const auto master = masterOf (d);
    legacyDistA (master, "WEST COAST", 12.0f, 0.7f, 0.6f, 0.0f, 0.0f, 0.0f);
    legacyAmp (master, "TELEPHONE", 8.0f, 0.0f, 0.0f, 0.0f, 0.9f, 0.0f);
    legacyAmpModel (master, "CONSOLE PRE", 0.5f);
    addMacroLink (master, 1, "dsDrive", 0.2f);
    addMacroLink (master, 1, "dsOut", -0.05f);
    addMacroLink (master, 2, "amTreble", 0.3f);
    addMacroLink (master, 2, "dsTone", 0.4f);
    addMacroLink (master, 3, "amBass", 0.625f);
    addMacroLink (master, 3, "dsBias", 0.24f);

    const auto filtered = masterOf (d);
    withOrder (filtered, "f1,f2");
    // f1 at 400 Hz and f2 at 3200 Hz are a factor of 8, or three octaves, apart, and they use
    // different modes.
    setSlot (filtered, "f1", {{"Mode", 1.0f}, {"Slope", 1.0f}, {"Freq", 400.0f}});
    setSlot (filtered, "f2", {{"Mode", 0.0f}, {"Slope", 1.0f}, {"Freq", 3200.0f}});
    // Keeps the filter frequency from following the eye. buildBlackHole writes no such property
    // for its own f2.
    setProp (filtered, followsEyeId ("f1Freq"), false);
    setProp (filtered, followsEyeId ("f2Freq"), false);
    // The signs differ on purpose of direction: macro 3 pulls f1 down from 400 Hz and macro 2
    // pushes f2 up from 3200 Hz, so raising either widens the distance between them.
    addMacroLink (filtered, 3, "f1Freq", -0.2f);
    addMacroLink (filtered, 2, "f2Freq", 0.2f);
    setCore (d, 0.0f);

    const auto e = sceneE (build);
    const auto low = addBand (e, 60.0f, 300.0f);
    legacyDistA (low, "TRIODE WARM", 4.0f, 0.5f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (low, 1, 130.0f, 2.0f, 0.7f);
    addMacroLink (low, 1, "dsDrive", 0.2f);
    addMacroLink (low, 3, "eq1g", 0.2f);

    const auto mid = addBand (e, 300.0f, 5000.0f);
    legacyDistA (mid, "CONSOLE GLOW", 4.0f, 0.5f, 0.4f, 0.0f, 0.0f, 0.0f);
    // No link in this builder names "eq4g", so this gain of 1.5 stays put whatever the macros do.
    legacyEqBand (mid, 4, 2000.0f, 1.5f, 1.0f);
    addMacroLink (mid, 1, "dsDrive", 0.2f);

    const auto high = addBand (e, 5000.0f, 18000.0f);
    setProp (high, "dsOn", false);
    legacyEqBand (high, 6, 10000.0f, 3.0f, 0.7f);
    addMacroLink (high, 2, "eq6g", 0.26f);
    setCoreAmount (e, "coreAir", 1.1f);
}

} // namespace kolvaray::presets
