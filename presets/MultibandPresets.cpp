/*
 * Builds ten presets whose sound is shaped per frequency band, without touching a master channel.
 * Each function sets the reactor, names its macros and then adds bands to SCENE_D and SCENE_E,
 * linking macros to parameters band by band. The two scenes may use different band edges, and some
 * presets leave ranges without a band on purpose of their layout, so edges have to be checked per
 * scene. The band handles are const, but they refer to shared tree data, so the settings still
 * reach the build.
 */
#include "presets/PresetBodies.h"

namespace kolvaray::presets
{

// Both scenes use the same edges, 30, 200, 3000 and 18000 Hz, so each band of SCENE_D has a
// counterpart in SCENE_E. If an edge moves in one scene, the other has to follow to keep the pairs
// aligned.
void buildThreeBandsOfTrouble (PresetBuild& build)
{
    setParam (build, "reactor", -35.0f);
    setMacroName (build, 1, "DRIVE");
    setMacroName (build, 2, "AIR");
    setMacroName (build, 3, "BODY");

    const auto d = sceneD (build);
    const auto dLow = addBand (d, 30.0f, 200.0f);
    legacyDistA (dLow, "TRIODE WARM", 25.2f, 0.8f, 0.5f, 0.0f, 0.0f, 0.0f);
    addMacroLink (dLow, 1, "dsDrive", 0.2f);
    addMacroLink (dLow, 3, "gain", 0.08f);

    const auto dMid = addBand (d, 200.0f, 3000.0f);
    legacyDistA (dMid, "GERMANIUM", 30.2f, 0.6f, 0.5f, -0.2f, 0.0f, 0.0f);
    addMacroLink (dMid, 1, "dsDrive", 0.2f);

    const auto dHigh = addBand (d, 3000.0f, 18000.0f);
    legacyDistA (dHigh, "SINE FOLD", 17.6f, 0.3f, 0.4f, -0.4f, 0.0f, 0.0f);
    addMacroLink (dHigh, 1, "dsDrive", 0.2f);
    // AIR reaches only the top band in both scenes: through dsTone and gain here, and through the
    // gain of EQ band 6 in SCENE_E.
    addMacroLink (dHigh, 2, "dsTone", 0.4f);
    addMacroLink (dHigh, 2, "gain", 0.08f);
    setCore (d, 0.3f);

    const auto e = sceneE (build);
    const auto eLow = addBand (e, 30.0f, 200.0f);
    legacyDistA (eLow, "TRANSFORMER IRON", 12.0f, 0.8f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (eLow, 1, 90.0f, 3.0f, 0.7f);
    addMacroLink (eLow, 1, "dsDrive", 0.2f);
    addMacroLink (eLow, 3, "eq1g", 0.2f);

    const auto eMid = addBand (e, 200.0f, 3000.0f);
    legacyDistA (eMid, "CONSOLE GLOW", 8.0f, 0.5f, 0.4f, 0.0f, 0.0f, 0.0f);
    legacyDynamics (eMid, "GLUE", -20.0f, 2.5f, 0.4f, 1.0f, 10.0f, 150.0f, 0.0f, false);
    addMacroLink (eMid, 1, "dsDrive", 0.2f);

    const auto eHigh = addBand (e, 3000.0f, 18000.0f);
    // The distortion stage is off in this band, so DRIVE is linked in three bands of SCENE_D but
    // only in two of SCENE_E.
    setProp (eHigh, "dsOn", false);
    legacyEqBand (eHigh, 6, 9000.0f, 3.5f, 0.7f);
    addMacroLink (eHigh, 2, "eq6g", 0.26f);
    setCore (e, 0.5f);
}

// SCENE_D begins at 2500 Hz and has no band below that. SCENE_E has a band from 30 to 150 Hz and
// another from 6000 Hz, with none between them, and its upper band overlaps both bands of SCENE_D,
// which meet at 9000 Hz.
void buildAirBudget (PresetBuild& build)
{
    setParam (build, "reactor", 35.0f);
    setMacroName (build, 1, "CRUSH");
    setMacroName (build, 2, "AIR");

    const auto d = sceneD (build);
    const auto dLow = addBand (d, 2500.0f, 9000.0f);
    legacyDistA (dLow, "RATE CRUSH", 15.0f, 0.9f, 0.4f, 0.0f, 0.0f, 0.0f);
    addMacroLink (dLow, 1, "dsDrive", 0.325f);
    // CRUSH lowers dsOut as it raises dsDrive and dsChar. Both bands of SCENE_D carry the same
    // three amounts, so they change in step; edit them in pairs.
    addMacroLink (dLow, 1, "dsOut", -0.156f);
    addMacroLink (dLow, 1, "dsChar", 0.39f);

    const auto dHigh = addBand (d, 9000.0f, 20000.0f);
    legacyDistA (dHigh, "BIT CRUSH", 18.0f, 1.0f, 0.4f, 0.0f, 0.0f, 0.0f);
    addMacroLink (dHigh, 1, "dsDrive", 0.325f);
    addMacroLink (dHigh, 1, "dsOut", -0.156f);
    addMacroLink (dHigh, 1, "dsChar", 0.39f);
    addMacroLink (dHigh, 2, "gain", 0.065f);
    addMacroLink (dHigh, 2, "dsMix", 0.9f);
    setCore (d, 0.3f);

    const auto e = sceneE (build);
    const auto eLow = addBand (e, 30.0f, 150.0f);
    // This band holds a fixed EQ lift without distortion or macro links, so neither knob changes
    // it.
    setProp (eLow, "dsOn", false);
    legacyEqBand (eLow, 1, 80.0f, 1.5f, 0.7f);

    const auto eHigh = addBand (e, 6000.0f, 20000.0f);
    legacyDistA (eHigh, "CONSOLE GLOW", 5.0f, 0.5f, 0.4f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (eHigh, 6, 12000.0f, 3.5f, 0.7f);
    addMacroLink (eHigh, 1, "dsDrive", 0.325f);
    addMacroLink (eHigh, 1, "dsOut", -0.065f);
    addMacroLink (eHigh, 2, "eq6g", 0.2f);
    setCoreAmount (e, "coreAir", 1.4f);
}

// SCENE_D is a single narrow band from 1800 to 3400 Hz. SCENE_E repeats that range and adds a low
// band from 60 to 250 Hz that has no links and stays fixed.
void buildHairline (PresetBuild& build)
{
    setParam (build, "reactor", -50.0f);
    setMacroName (build, 1, "BITE");
    setMacroName (build, 2, "GRIT");

    const auto d = sceneD (build);
    const auto edge = addBand (d, 1800.0f, 3400.0f);
    legacyDistA (edge, "DIODE CLIPPER", 26.0f, 0.85f, 0.5f, 0.0f, 0.0f, 0.0f);
    addMacroLink (edge, 1, "dsDrive", 0.2f);
    addMacroLink (edge, 1, "gain", 0.06f);
    addMacroLink (edge, 2, "dsMix", 0.3f);
    addMacroLink (edge, 2, "dsChar", 0.5f);
    addMacroLink (edge, 2, "dsTone", 0.5f);
    setCore (d, 0.3f);

    const auto e = sceneE (build);
    const auto low = addBand (e, 60.0f, 250.0f);
    legacyDistA (low, "TRIODE WARM", 4.0f, 0.5f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (low, 1, 110.0f, 2.0f, 0.7f);

    const auto focus = addBand (e, 1800.0f, 3400.0f);
    legacyDistA (focus, "JFET BOOST", 12.0f, 0.7f, 0.5f, 0.0f, 0.0f, 0.0f);
    // The EQ centre of 2500 Hz lies close to the geometric middle of the band, the square root of
    // 1800 times 3400, or about 2474. If the band edges move, this centre should move with them.
    legacyEqBand (focus, 4, 2500.0f, 4.0f, 1.5f);
    addMacroLink (focus, 1, "eq4g", 0.3f);
    // The macros are split differently in the two scenes: dsDrive belongs to BITE in SCENE_D but
    // to GRIT here, where BITE moves the EQ gain instead.
    addMacroLink (focus, 2, "dsDrive", 0.25f);
    addMacroLink (focus, 2, "dsMix", 0.3f);
    addMacroLink (focus, 2, "dsChar", 0.5f);
    setCore (e, 0.6f);
}

// Four bands meet at 150, 800 and 4000 Hz in both scenes, and the reactor is at -100, the lowest
// value in these presets. DRIVE acts on every band whose distortion is on, while BODY, BITE and
// AIR take the low, high-mid and high bands.
void buildFourCorners (PresetBuild& build)
{
    setParam (build, "reactor", -100.0f);
    setMacroName (build, 1, "DRIVE");
    setMacroName (build, 2, "AIR");
    setMacroName (build, 3, "BODY");
    setMacroName (build, 4, "BITE");

    const auto d = sceneD (build);
    const auto dLow = addBand (d, 30.0f, 150.0f);
    legacyDistA (dLow, "TRANSFORMER IRON", 30.0f, 0.9f, 0.5f, 0.0f, 0.0f, 0.0f);
    addMacroLink (dLow, 1, "dsDrive", 0.26f);
    addMacroLink (dLow, 3, "gain", 0.128f);
    // The start value is set apart from the value given to legacyDistA, here 13 against 30.
    // Throughout this preset the start value is the lower of the two, so when one is changed,
    // check that the other still lies on the right side of it.
    setStartValue (dLow, "dsDrive", 13.0f);
    // The same call is made for dsMix in all seven bands that have distortion. The top band of
    // SCENE_E has its distortion off and goes without it.
    setFollowsEye (dLow, "dsMix", false);

    const auto dLowMid = addBand (d, 150.0f, 800.0f);
    legacyDistA (dLowMid, "TAPE 15 IPS", 30.0f, 0.85f, 0.5f, 0.0f, 0.0f, 0.0f);
    addMacroLink (dLowMid, 1, "dsDrive", 0.26f);
    setStartValue (dLowMid, "dsDrive", 13.0f);
    setFollowsEye (dLowMid, "dsMix", false);

    const auto dHighMid = addBand (d, 800.0f, 4000.0f);
    legacyDistA (dHighMid, "PENTODE PUSH", 28.0f, 0.8f, 0.5f, -0.2f, 0.0f, 0.0f);
    addMacroLink (dHighMid, 1, "dsDrive", 0.26f);
    addMacroLink (dHighMid, 4, "gain", 0.104f);
    setStartValue (dHighMid, "dsDrive", 12.0f);
    setFollowsEye (dHighMid, "dsMix", false);

    const auto dHigh = addBand (d, 4000.0f, 18000.0f);
    legacyDistA (dHigh, "HALF WAVE", 18.0f, 0.5f, 0.4f, -0.3f, 0.0f, 0.0f);
    addMacroLink (dHigh, 1, "dsDrive", 0.26f);
    addMacroLink (dHigh, 2, "dsTone", 0.4f);
    addMacroLink (dHigh, 2, "gain", 0.08f);
    setStartValue (dHigh, "dsDrive", 8.0f);
    setFollowsEye (dHigh, "dsMix", false);
    setCore (d, 0.3f);

    const auto e = sceneE (build);
    const auto eLow = addBand (e, 30.0f, 150.0f);
    legacyDistA (eLow, "TRANSFORMER IRON", 12.0f, 0.8f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (eLow, 1, 80.0f, 3.0f, 0.7f);
    addMacroLink (eLow, 1, "dsDrive", 0.2f);
    addMacroLink (eLow, 3, "eq1g", 0.2f);
    setStartValue (eLow, "dsDrive", 9.0f);
    // EQ gains get start values too: 2.0 against 3.0 here, 1.8 against 2.5 in the high-mid band
    // and 3.0 against 4.5 at the top.
    setStartValue (eLow, "eq1g", 2.0f);
    setFollowsEye (eLow, "dsMix", false);

    const auto eLowMid = addBand (e, 150.0f, 800.0f);
    legacyDistA (eLowMid, "TAPE 15 IPS", 10.0f, 0.6f, 0.5f, 0.0f, 0.0f, 0.0f);
    addMacroLink (eLowMid, 1, "dsDrive", 0.2f);
    setStartValue (eLowMid, "dsDrive", 7.0f);
    setFollowsEye (eLowMid, "dsMix", false);

    const auto eHighMid = addBand (e, 800.0f, 4000.0f);
    legacyDistA (eHighMid, "CONSOLE GLOW", 10.0f, 0.6f, 0.4f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (eHighMid, 4, 2500.0f, 2.5f, 1.0f);
    addMacroLink (eHighMid, 1, "dsDrive", 0.2f);
    addMacroLink (eHighMid, 4, "eq4g", 0.2f);
    setStartValue (eHighMid, "dsDrive", 7.0f);
    setStartValue (eHighMid, "eq4g", 1.8f);
    setFollowsEye (eHighMid, "dsMix", false);

    const auto eHigh = addBand (e, 4000.0f, 18000.0f);
    setProp (eHigh, "dsOn", false);
    legacyEqBand (eHigh, 6, 10000.0f, 4.5f, 0.7f);
    addMacroLink (eHigh, 2, "eq6g", 0.26f);
    setStartValue (eHigh, "eq6g", 3.0f);
    setCore (e, 0.4f);
}

// Both scenes have bands only at the two ends, 30 to 150 Hz and 5000 to 20000 Hz, and none for the
// range between.
void buildSmileCurve (PresetBuild& build)
{
    setParam (build, "reactor", 60.0f);
    setMacroName (build, 1, "DRIVE");
    setMacroName (build, 2, "AIR");
    setMacroName (build, 3, "BODY");

    const auto d = sceneD (build);
    const auto dLow = addBand (d, 30.0f, 150.0f);
    legacyDistA (dLow, "GERMANIUM", 22.0f, 0.8f, 0.5f, 0.0f, 0.0f, 0.0f);
    addMacroLink (dLow, 1, "dsDrive", 0.2f);
    addMacroLink (dLow, 3, "gain", 0.104f);

    const auto dHigh = addBand (d, 5000.0f, 20000.0f);
    legacyDistA (dHigh, "HARD CLIP", 20.0f, 0.7f, 0.5f, 0.0f, 0.0f, 0.0f);
    addMacroLink (dHigh, 1, "dsDrive", 0.2f);
    addMacroLink (dHigh, 2, "gain", 0.128f);
    setCore (d, 0.3f);

    const auto e = sceneE (build);
    const auto eLow = addBand (e, 30.0f, 150.0f);
    legacyDistA (eLow, "TRIODE WARM", 12.0f, 0.8f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (eLow, 1, 80.0f, 3.0f, 0.7f);
    // DRIVE is linked at 0.4 in both bands of SCENE_E, twice the 0.2 used in SCENE_D, so the knob
    // weighs more on this scene.
    addMacroLink (eLow, 1, "dsDrive", 0.4f);
    addMacroLink (eLow, 3, "eq1g", 0.2f);

    const auto eHigh = addBand (e, 5000.0f, 20000.0f);
    legacyDistA (eHigh, "CONSOLE GLOW", 10.0f, 0.7f, 0.4f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (eHigh, 6, 10000.0f, 3.5f, 0.7f);
    addMacroLink (eHigh, 1, "dsDrive", 0.4f);
    addMacroLink (eHigh, 2, "eq6g", 0.2f);
    setCore (e, 0.4f);
}

// SCENE_D is one band from 500 to 3000 Hz that carries all three macros. SCENE_E spreads them over
// three separate bands, with no band from 250 to 500 Hz or from 3000 to 6000 Hz.
void buildMidForward (PresetBuild& build)
{
    setParam (build, "reactor", -30.0f);
    setMacroName (build, 1, "DRIVE");
    setMacroName (build, 2, "TONE");
    setMacroName (build, 3, "BITE");

    const auto d = sceneD (build);
    const auto mids = addBand (d, 500.0f, 3000.0f);
    legacyDistA (mids, "MID SCREAMER", 14.0f, 0.7f, 0.6f, 0.0f, 0.0f, 0.0f);
    addMacroLink (mids, 1, "dsDrive", 0.2f);
    addMacroLink (mids, 1, "dsOut", -0.05f);
    addMacroLink (mids, 2, "dsTone", 0.4f);
    addMacroLink (mids, 3, "gain", 0.128f);
    setCore (d, 0.4f);

    const auto e = sceneE (build);
    const auto low = addBand (e, 50.0f, 250.0f);
    legacyDistA (low, "TRIODE WARM", 8.0f, 0.5f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (low, 1, 110.0f, 2.0f, 0.7f);
    addMacroLink (low, 1, "dsDrive", 0.2f);

    const auto focus = addBand (e, 500.0f, 3000.0f);
    legacyDistA (focus, "MID SCREAMER", 12.0f, 0.5f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (focus, 4, 1500.0f, 2.5f, 1.0f);
    addMacroLink (focus, 1, "dsDrive", 0.2f);
    addMacroLink (focus, 3, "eq4g", 0.26f);

    const auto high = addBand (e, 6000.0f, 20000.0f);
    setProp (high, "dsOn", false);
    legacyEqBand (high, 6, 11000.0f, 2.5f, 0.7f);
    // TONE moves dsTone in SCENE_D, but this band has its distortion off, so here the macro acts
    // on the gain of EQ band 6.
    addMacroLink (high, 2, "eq6g", 0.26f);
    setCore (e, 0.5f);
}

// Each scene has two bands that meet at 800 Hz, so four calls share that edge and have to change
// together. DRIVE reaches all four bands, BODY only the low ones and AIR only the high ones.
void buildHighLowSplit (PresetBuild& build)
{
    setParam (build, "reactor", -50.0f);
    setMacroName (build, 1, "DRIVE");
    setMacroName (build, 2, "AIR");
    setMacroName (build, 3, "BODY");

    const auto d = sceneD (build);
    const auto dLow = addBand (d, 30.0f, 800.0f);
    legacyDistA (dLow, "TAPE HYSTERESIS", 12.0f, 0.8f, 0.5f, 0.0f, 0.0f, 0.0f);
    addMacroLink (dLow, 1, "dsDrive", 0.2f);
    addMacroLink (dLow, 3, "gain", 0.08f);

    const auto dHigh = addBand (d, 800.0f, 18000.0f);
    legacyDistA (dHigh, "CMOS FUZZ", 16.0f, 0.7f, 0.5f, 0.0f, 0.0f, 0.0f);
    addMacroLink (dHigh, 1, "dsDrive", 0.2f);
    addMacroLink (dHigh, 2, "gain", 0.08f);
    setCore (d, 0.3f);

    const auto e = sceneE (build);
    const auto eLow = addBand (e, 30.0f, 800.0f);
    legacyDistA (eLow, "GRID BLOCKING", 8.0f, 0.7f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (eLow, 1, 120.0f, 3.0f, 0.7f);
    addMacroLink (eLow, 1, "dsDrive", 0.2f);
    addMacroLink (eLow, 3, "eq1g", 0.2f);

    const auto eHigh = addBand (e, 800.0f, 18000.0f);
    legacyDistA (eHigh, "CHEBYSHEV", 8.0f, 0.45f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (eHigh, 6, 10000.0f, 4.0f, 0.7f);
    addMacroLink (eHigh, 1, "dsDrive", 0.2f);
    addMacroLink (eHigh, 2, "eq6g", 0.26f);
    setCore (e, 0.4f);
}

// Both scenes have a band from 30 to 300 Hz and one from 3000 to 20000 Hz, with none between. BODY
// belongs to the low bands and AIR to the high ones, while CRUSH acts on both.
void buildTightAndDark (PresetBuild& build)
{
    setParam (build, "reactor", -30.0f);
    setMacroName (build, 1, "CRUSH");
    setMacroName (build, 2, "AIR");
    setMacroName (build, 3, "BODY");

    const auto d = sceneD (build);
    const auto dLow = addBand (d, 30.0f, 300.0f);
    legacyDistA (dLow, "TRANSFORMER IRON", 16.0f, 0.9f, 0.5f, 0.0f, 0.0f, 0.0f);
    // The channel gain starts from 2.5 instead of its default, and the BODY link two lines down
    // moves the same property.
    setProp (dLow, "gain", 2.5);
    addMacroLink (dLow, 1, "dsDrive", 0.15f);
    addMacroLink (dLow, 3, "gain", 0.08f);

    const auto dHigh = addBand (d, 3000.0f, 20000.0f);
    legacyDistA (dHigh, "MU-LAW CRUSH", 32.0f, 1.0f, 0.3f, 0.0f, 0.0f, 0.0f);
    addMacroLink (dHigh, 1, "dsDrive", 0.2f);
    addMacroLink (dHigh, 1, "dsMix", 0.3f);
    addMacroLink (dHigh, 2, "gain", 0.08f);
    withOrder (dHigh, "f1");
    // Slot f1 sits only in this band, and its Freq of 3500 lies just above the lower edge of 3000
    // Hz. Raising that edge past 3500 would put the frequency outside the band.
    setSlot (dHigh, "f1", {{"Mode", 0.0f}, {"Slope", 1.0f}, {"Freq", 3500.0f}});
    setCore (d, 0.3f);

    const auto e = sceneE (build);
    const auto eLow = addBand (e, 30.0f, 300.0f);
    legacyDistA (eLow, "TRIODE WARM", 10.0f, 0.7f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (eLow, 1, 100.0f, 2.5f, 0.7f);
    addMacroLink (eLow, 1, "dsDrive", 0.3f);
    addMacroLink (eLow, 3, "eq1g", 0.2f);

    const auto eHigh = addBand (e, 3000.0f, 20000.0f);
    legacyDistA (eHigh, "CONSOLE GLOW", 8.0f, 0.5f, 0.4f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (eHigh, 6, 9000.0f, 3.5f, 0.7f);
    addMacroLink (eHigh, 1, "dsDrive", 0.3f);
    addMacroLink (eHigh, 2, "eq6g", 0.2f);
    setCoreAmount (e, "coreAir", 1.0f);
}

// The main band of SCENE_D runs from 2000 to 10000 Hz, and that of SCENE_E lies inside it, from
// 3000 to 9000 Hz. The low band of SCENE_E has no links and stays as set.
void buildPresenceBand (PresetBuild& build)
{
    setParam (build, "reactor", 30.0f);
    setMacroName (build, 1, "BITE");
    setMacroName (build, 2, "GRIT");

    const auto d = sceneD (build);
    const auto edge = addBand (d, 2000.0f, 10000.0f);
    legacyDistA (edge, "SLEW CLIP", 30.0f, 1.0f, 0.5f, 0.0f, 0.0f, 0.0f);
    addMacroLink (edge, 1, "dsDrive", 0.2f);
    addMacroLink (edge, 1, "gain", 0.06f);
    addMacroLink (edge, 2, "dsMix", 0.3f);
    addMacroLink (edge, 2, "dsChar", 0.4f);
    setCore (d, 0.3f);

    const auto e = sceneE (build);
    const auto low = addBand (e, 60.0f, 300.0f);
    legacyDistA (low, "TRIODE WARM", 4.0f, 0.5f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (low, 1, 130.0f, 1.5f, 0.7f);

    const auto focus = addBand (e, 3000.0f, 9000.0f);
    legacyDistA (focus, "CHEBYSHEV", 10.0f, 0.55f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (focus, 4, 4500.0f, 3.5f, 1.2f);
    addMacroLink (focus, 1, "eq4g", 0.3f);
    // As in buildHairline, dsDrive answers to GRIT in SCENE_E and to BITE in SCENE_D, so the same
    // knob does not do the same thing in both scenes.
    addMacroLink (focus, 2, "dsDrive", 0.25f);
    addMacroLink (focus, 2, "dsMix", 0.3f);
    addMacroLink (focus, 2, "dsChar", 0.5f);
    setCore (e, 0.5f);
}

// SCENE_D has no band below 120 Hz, while SCENE_E has one from 30 to 120 Hz. The value 120 is
// therefore used in three band calls, and changing just one of them would open a gap or an
// overlap.
void buildLowCutHeat (PresetBuild& build)
{
    setParam (build, "reactor", -35.0f);
    setMacroName (build, 1, "DRIVE");
    setMacroName (build, 2, "AIR");
    setMacroName (build, 3, "BODY");

    const auto d = sceneD (build);
    const auto dLow = addBand (d, 120.0f, 1000.0f);
    legacyDistA (dLow, "TAPE CRUSH", 10.0f, 0.7f, 0.5f, 0.0f, 0.0f, 0.0f);
    addMacroLink (dLow, 1, "dsDrive", 0.4f);
    // The dsOut link of -0.1 is a quarter of the dsDrive link of 0.4, the same ratio as the pair
    // of 0.2 and -0.05 in buildMidForward.
    addMacroLink (dLow, 1, "dsOut", -0.1f);
    addMacroLink (dLow, 3, "gain", 0.104f);

    const auto dHigh = addBand (d, 1000.0f, 20000.0f);
    legacyDistA (dHigh, "HIGH GAIN STACK", 12.0f, 0.5f, 0.5f, 0.0f, 0.0f, 0.0f);
    addMacroLink (dHigh, 1, "dsDrive", 0.4f);
    addMacroLink (dHigh, 1, "dsOut", -0.1f);
    addMacroLink (dHigh, 2, "dsTone", 0.4f);
    setCore (d, 0.3f);

    const auto e = sceneE (build);
    const auto floorBand = addBand (e, 30.0f, 120.0f);
    legacyDistA (floorBand, "TRANSFORMER IRON", 5.0f, 0.8f, 0.5f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (floorBand, 1, 70.0f, 2.5f, 0.7f);
    addMacroLink (floorBand, 1, "dsDrive", 0.2f);
    // BODY moves the 70 Hz EQ gain of this band in SCENE_E, but the channel gain of the 120 to
    // 1000 Hz band in SCENE_D, so the macro covers different ranges in the two scenes.
    addMacroLink (floorBand, 3, "eq1g", 0.2f);

    const auto above = addBand (e, 120.0f, 20000.0f);
    legacyDistA (above, "CONSOLE GLOW", 4.0f, 0.5f, 0.4f, 0.0f, 0.0f, 0.0f);
    legacyEqBand (above, 6, 9000.0f, 3.0f, 0.7f);
    addMacroLink (above, 1, "dsDrive", 0.2f);
    addMacroLink (above, 2, "eq6g", 0.2f);
    setCore (e, 0.5f);
}

} // namespace kolvaray::presets
